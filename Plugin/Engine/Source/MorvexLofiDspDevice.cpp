#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/Audio/Source/FastRemainder.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexLofiDevice;

  const float kInitialBitDepth = 8.0f;
  const double kInitialFrequency = 11025.0;
  const double kInitialAttack = 2.5;
  const double kInitialRelease = 25.0;

  // 13 bits and more leave the samples as they are.
  const float kOriginalBitDepth = 13.0f;

  const float kFullScale = 32767.0f;

  // The modulated resampling frequency stays within 1 Hz to half of 44100.
  const double kMinimumFrequency = 1.0;
  const double kMaximumFrequency = 22050.0;
  const float kFMRange = 10000.0f;

  // A falling level stops decaying here, so it never turns denormal.
  const double kReleaseFloor = (double)0.00001f;

  // Rounded to the nearest integer, halves away from zero; out of range
  // values only need to stay finite. The same answers as std::round, bit
  // for bit (signed zeros and NaNs included), without its library call,
  // which the quantiser paid for every held sample.
  float SRound(float Value)
  {
    const float Magnitude = std::fabs(Value);
    if (!(Magnitude < 8388608.0f))
    {
      // Whole already (from 2^23 on), infinite or not a number.
      return std::isnan(Value) ? Value + Value : Value;
    }
    // No branch on the fraction: noise would mispredict it half the time.
    const float Truncated = (float)(int32_t)Magnitude;
    const float Up = (Magnitude - Truncated >= 0.5f) ? 1.0f : 0.0f;
    return std::copysign(Truncated + Up, Value);
  }

  // SQuantize with what depends on depth and type worked out once per
  // block; the arithmetic per sample is SQuantize's own, in its order.
  class TBlockQuantizer
  {
  public:
    TBlockQuantizer(float BitDepth, int Type)
      : mMode(kPassThrough), mSteps(0.0f), mQuantum(0.0f)
    {
      if (BitDepth >= kOriginalBitDepth)
      {
        return;
      }
      if (Type == TMorvexLofiDspDevice::kTypeUnsigned)
      {
        const int Bits = (int)SRound(BitDepth);
        const int Levels = (int)std::pow(2.0f, (float)Bits);
        const int Quantum = (Levels > 1) ? 32767 / (Levels - 1) : 32767;
        mQuantum = (float)Quantum;
        mMode = kUnsigned;
        return;
      }
      const float Steps = SRound(std::pow(2.0f, BitDepth) * 0.5f);
      if (Steps > 0.0f)
      {
        mSteps = Steps;
        mMode = kSigned;
      }
    }

    float Apply(float Held) const
    {
      switch (mMode)
      {
        case kUnsigned:
          return SRound((kFullScale + Held) * 0.5f / mQuantum) * mQuantum * 2.0f - kFullScale;
        case kSigned:
          return SRound(Held / kFullScale * mSteps) / mSteps * kFullScale;
        default:
          return Held;
      }
    }

  private:
    enum { kPassThrough, kSigned, kUnsigned };
    int mMode;
    float mSteps;
    float mQuantum;
  };
}

// =================================================================================================

TMorvexLofiDspDevice::TMorvexLofiDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mPhase(0.0),
    mHeldLeft(0.0f),
    mHeldRight(0.0f),
    mBitDepth(kInitialBitDepth),
    mType(kTypeSigned),
    mSampleRate((double)TMorvexDspDevice::SampleRate()),
    mFrequency(kInitialFrequency),
    mFMDepth(0.0f),
    mFMAttack(kInitialAttack),
    mFMRelease(kInitialRelease),
    mEnvelope(0.0),
    mFollowerLevel(0.0),
    mFollowerAttack(kInitialAttack),
    mFollowerRelease(kInitialRelease),
    mFollowerSampleRate(mSampleRate)
{
  if (const TMorvexLofiDevice* pLofi = dynamic_cast<const TMorvexLofiDevice*>(pDeviceModel))
  {
    mpFrequencyConverter = pLofi->FrequencyParameter()->Converter();
    mpBitDepthConverter = pLofi->BitDepthParameter()->Converter();
    mpTypeConverter = pLofi->TypeParameter()->Converter();
    mpFMAttackConverter = pLofi->FMAttackParameter()->Converter();
    mpFMReleaseConverter = pLofi->FMReleaseParameter()->Converter();
  }

  mFollower.SetAttack(mFMAttack, mSampleRate);
  mFollower.SetRelease(mFMRelease, mSampleRate);
}

TMorvexLofiDspDevice::~TMorvexLofiDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexLofiDspDevice::OnSampleRateChanged(int SampleRate)
{
  mSampleRate = (double)SampleRate;
  UpdateFollowerTimes();
}

namespace
{
  bool SSameBits(double A, double B)
  {
    return std::memcmp(&A, &B, sizeof(A)) == 0;
  }
}

void TMorvexLofiDspDevice::UpdateFollowerTimes()
{
  const bool NewRate = !SSameBits(mSampleRate, mFollowerSampleRate);
  if (NewRate || !SSameBits(mFMAttack, mFollowerAttack))
  {
    mFollower.SetAttack(mFMAttack, mSampleRate);
    mFollowerAttack = mFMAttack;
  }
  if (NewRate || !SSameBits(mFMRelease, mFollowerRelease))
  {
    mFollower.SetRelease(mFMRelease, mSampleRate);
    mFollowerRelease = mFMRelease;
  }
  mFollowerSampleRate = mSampleRate;
}

void TMorvexLofiDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mpFrequencyConverter)
  {
    mFrequency = (double)mFrequencyDisplay.Display(mpFrequencyConverter,
      SceneValue(pScene, TModel::kFrequencyOffset));
  }
  if (mpTypeConverter)
  {
    mType = (int)mTypeDisplay.Display(mpTypeConverter, SceneValue(pScene, TModel::kTypeOffset));
  }
  if (mpBitDepthConverter)
  {
    // Whole bits for the scene's own type, as the model's flag will be.
    mBitDepth = mBitDepthDisplay.Display(mpBitDepthConverter,
      SceneValue(pScene, TModel::kBitDepthOffset), mType == kTypeUnsigned);
  }

  mFMDepth = SceneValue(pScene, TModel::kFMDepthOffset);

  if (mpFMAttackConverter)
  {
    mFMAttack = (double)mFMAttackDisplay.Display(mpFMAttackConverter,
      SceneValue(pScene, TModel::kFMAttackOffset));
  }
  if (mpFMReleaseConverter)
  {
    mFMRelease = (double)mFMReleaseDisplay.Display(mpFMReleaseConverter,
      SceneValue(pScene, TModel::kFMReleaseOffset));
  }
  UpdateFollowerTimes();
}

// -------------------------------------------------------------------------------------------------

float TMorvexLofiDspDevice::SQuantize(float Held, float BitDepth, int Type)
{
  if (BitDepth >= kOriginalBitDepth)
  {
    return Held;
  }

  if (Type == kTypeUnsigned)
  {
    // Levels spread evenly from -32767 to +32767.
    const int Bits = (int)SRound(BitDepth);
    const int Levels = (int)std::pow(2.0f, (float)Bits);
    const int Quantum = (Levels > 1) ? 32767 / (Levels - 1) : 32767;
    return SRound((kFullScale + Held) * 0.5f / (float)Quantum) * (float)Quantum * 2.0f - kFullScale;
  }

  // Signed: steps of 1 / s of full scale around 0; the depth may be
  // fractional.
  const float Steps = SRound(std::pow(2.0f, BitDepth) * 0.5f);
  if (!(Steps > 0.0f))
  {
    return Held;
  }
  return SRound(Held / kFullScale * Steps) / Steps * kFullScale;
}

void TMorvexLofiDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const double AttackCoefficient = mFollower.AttackCoefficient();
  const double ReleaseCoefficient = mFollower.ReleaseCoefficient();
  const double SmoothingCoefficient = mFollower.SmoothingCoefficient();
  const double Modulation = (double)((mFMDepth - 0.5f) * 2.0f * kFMRange);
  const double SampleRate = mSampleRate;
  const double BaseFrequency = mFrequency;
  const TBlockQuantizer Quantizer(mBitDepth, mType);

  // The state lives in locals for the loop: with the sample pointers free
  // to alias the members, every member would go through memory per sample.
  double FollowerLevel = mFollowerLevel;
  double Envelope = mEnvelope;
  double Phase = mPhase;
  float HeldLeft = mHeldLeft;
  float HeldRight = mHeldRight;

  // The quantised samples change only when new ones are held, and the
  // clock's step only when the frequency does: both are computed again
  // only then.
  float OutputLeft = Quantizer.Apply(HeldLeft);
  float OutputRight = Quantizer.Apply(HeldRight);
  double LastFrequency = -1.0;
  double Step = 1.0;

  for (int i = 0; i < Frames; ++i)
  {
    const float InputLeft = pLeft[i];
    const float InputRight = pRight[i];

    // A NaN or infinite level would stay in the follower for good.
    const double Level = gFiniteOrZero(std::fabs(((double)std::fabs(InputRight) +
      (double)std::fabs(InputLeft)) * 0.5 / 32767.0));
    if (Level >= FollowerLevel)
    {
      FollowerLevel = (FollowerLevel - Level) * AttackCoefficient + Level;
    }
    else if (FollowerLevel > kReleaseFloor)
    {
      FollowerLevel = (FollowerLevel - Level) * ReleaseCoefficient + Level;
    }
    Envelope = (Envelope - FollowerLevel) * SmoothingCoefficient + FollowerLevel;

    double Frequency = Envelope * Modulation + BaseFrequency;
    Frequency = (Frequency < kMinimumFrequency) ? kMinimumFrequency :
      ((Frequency > kMaximumFrequency) ? kMaximumFrequency : Frequency);
    if (!(Frequency >= kMinimumFrequency))
    {
      // A level that was not a number.
      Frequency = kMinimumFrequency;
    }

    if (Frequency != LastFrequency)
    {
      LastFrequency = Frequency;
      double Ratio = SampleRate / Frequency;
      if (Ratio < 1.0)
      {
        Ratio = 1.0;
      }
      Step = 1.0 / Ratio;
    }

    // The clock wrapped since the last frame (or runs at the full rate).
    if (Step > Phase)
    {
      // A held NaN would sound until the slow clock wraps again.
      const float NewLeft = gFiniteOrZero(InputLeft);
      const float NewRight = gFiniteOrZero(InputRight);
      if (NewLeft != HeldLeft || std::signbit(NewLeft) != std::signbit(HeldLeft))
      {
        OutputLeft = Quantizer.Apply(NewLeft);
      }
      if (NewRight != HeldRight || std::signbit(NewRight) != std::signbit(HeldRight))
      {
        OutputRight = Quantizer.Apply(NewRight);
      }
      HeldLeft = NewLeft;
      HeldRight = NewRight;
    }

    Phase = gFastRemainder(Step + Phase, 1.0);

    pLeft[i] = OutputLeft;
    pRight[i] = OutputRight;
  }

  mFollowerLevel = FollowerLevel;
  mEnvelope = Envelope;
  mPhase = Phase;
  mHeldLeft = HeldLeft;
  mHeldRight = HeldRight;
}
