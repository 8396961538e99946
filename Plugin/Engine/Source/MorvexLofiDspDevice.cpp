#include "Plugin/Engine/Source/MorvexLofiDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/Audio/Source/FastRemainder.h"

#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

  // Frames per pass of the block loops: the per-frame arrays stay on the
  // stack and in the first-level cache.
  const int kChunkFrames = 128;

  // SRound of a finite value, the same answers bit for bit, in integer
  // masks instead of conditions: floating point conditions keep the
  // compiler from vectorising the loops (they could raise exceptions).
  // Non-negative floats order as their bit patterns do.
  float SRoundFinite(float Value)
  {
    const uint32_t Bits = std::bit_cast<uint32_t>(Value);
    const uint32_t MagnitudeBits = Bits & 0x7fffffffu;
    // Below 2^23, whole from there on.
    const uint32_t InRange = (MagnitudeBits < 0x4b000000u) ? ~0u : 0u;
    const float Magnitude = std::bit_cast<float>(MagnitudeBits & InRange);
    const float Truncated = (float)(int32_t)Magnitude;
    const uint32_t FractionBits = std::bit_cast<uint32_t>(Magnitude - Truncated);
    const uint32_t Up = (FractionBits >= 0x3f000000u) ? 0x3f800000u : 0u;
    const uint32_t RoundedBits = std::bit_cast<uint32_t>(Truncated + std::bit_cast<float>(Up)) |
      (Bits & 0x80000000u);
    return std::bit_cast<float>((RoundedBits & InRange) | (Bits & ~InRange));
  }

  // One step of the follower and its smoothing. Whether the level rises
  // or falls is a selection, not a branch: on noise a branch mispredicts
  // often. With SSE2 the values sit in both lanes of a register, which
  // keeps the selection out of the general registers (the same operations,
  // bit for bit).
#if defined(__SSE2__) || defined(_M_X64)
  class TFollowerStep
  {
  public:
    TFollowerStep(double Attack, double Release, double Smoothing, double Level,
      double Envelope)
      : mAttack(_mm_set1_pd(Attack)), mRelease(_mm_set1_pd(Release)),
        mSmoothing(_mm_set1_pd(Smoothing)), mFloor(_mm_set1_pd(kReleaseFloor)),
        mLevel(_mm_set1_pd(Level)), mEnvelope(_mm_set1_pd(Envelope))
    {
    }

    void Step(double Input)
    {
      const __m128d Level = _mm_set1_pd(Input);
      // The coefficient is chosen before the multiplication, off the chain
      // from one level to the next.
      const __m128d Rising = _mm_cmpge_pd(Level, mLevel);
      const __m128d Coefficient = _mm_or_pd(_mm_and_pd(Rising, mAttack),
        _mm_andnot_pd(Rising, mRelease));
      const __m128d Next = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(mLevel, Level), Coefficient), Level);
      // A falling level at the floor stays: rare, and a branch then costs
      // less than a selection on the chain.
      if (_mm_movemask_pd(_mm_or_pd(Rising, _mm_cmpgt_pd(mLevel, mFloor))) != 0)
      {
        mLevel = Next;
      }
      mEnvelope = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(mEnvelope, mLevel), mSmoothing), mLevel);
    }

    double Level() const { return _mm_cvtsd_f64(mLevel); }
    double Envelope() const { return _mm_cvtsd_f64(mEnvelope); }

  private:
    __m128d mAttack;
    __m128d mRelease;
    __m128d mSmoothing;
    __m128d mFloor;
    __m128d mLevel;
    __m128d mEnvelope;
  };
#else
  class TFollowerStep
  {
  public:
    TFollowerStep(double Attack, double Release, double Smoothing, double Level,
      double Envelope)
      : mAttack(Attack), mRelease(Release), mSmoothing(Smoothing), mLevel(Level),
        mEnvelope(Envelope)
    {
    }

    void Step(double Input)
    {
      const double Difference = mLevel - Input;
      const double Attacked = Difference * mAttack + Input;
      const double Released = Difference * mRelease + Input;
      mLevel = (Input >= mLevel) ? Attacked : ((mLevel > kReleaseFloor) ? Released : mLevel);
      mEnvelope = (mEnvelope - mLevel) * mSmoothing + mLevel;
    }

    double Level() const { return mLevel; }
    double Envelope() const { return mEnvelope; }

  private:
    double mAttack;
    double mRelease;
    double mSmoothing;
    double mLevel;
    double mEnvelope;
  };
#endif

  // The level itself when finite (it is never negative), otherwise 0; as
  // gFiniteOrZero, in a form the vectoriser takes.
  double SFiniteLevel(double Level)
  {
    return (Level < HUGE_VAL) ? Level : 0.0;
  }

  // The clock's step for a modulated frequency.
  double SStep(double Frequency, double SampleRate)
  {
    Frequency = (Frequency < kMinimumFrequency) ? kMinimumFrequency :
      ((Frequency > kMaximumFrequency) ? kMaximumFrequency : Frequency);
    if (!(Frequency >= kMinimumFrequency))
    {
      // A level that was not a number.
      Frequency = kMinimumFrequency;
    }
    double Ratio = SampleRate / Frequency;
    if (Ratio < 1.0)
    {
      Ratio = 1.0;
    }
    return 1.0 / Ratio;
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

    // Apply for Count finite samples, in loops the compiler vectorises.
    void ApplyAll(const float* pHeld, float* pOutput, int Count) const
    {
      switch (mMode)
      {
        case kUnsigned:
        {
          const float Quantum = mQuantum;
          for (int i = 0; i < Count; ++i)
          {
            pOutput[i] = SRoundFinite((kFullScale + pHeld[i]) * 0.5f / Quantum) * Quantum *
              2.0f - kFullScale;
          }
          break;
        }
        case kSigned:
        {
          const float Steps = mSteps;
          for (int i = 0; i < Count; ++i)
          {
            pOutput[i] = SRoundFinite(pHeld[i] / kFullScale * Steps) / Steps * kFullScale;
          }
          break;
        }
        default:
          std::memcpy(pOutput, pHeld, sizeof(float) * (size_t)Count);
          break;
      }
    }

  private:
    enum { kPassThrough, kSigned, kUnsigned };
    int mMode;
    float mSteps;
    float mQuantum;
  };

  // What the frame loop carries from one frame to the next.
  struct TState
  {
    double mFollowerLevel;
    double mEnvelope;
    double mPhase;
    float mHeldLeft;
    float mHeldRight;
  };

  struct TCoefficients
  {
    double mAttack;
    double mRelease;
    double mSmoothing;
    double mModulation;
    double mBaseFrequency;
    double mSampleRate;
    double mFixedStep;
  };

  // One chunk's per-frame inputs, and what the frame loop leaves: the held
  // samples one after the other (the one held before the chunk first), and
  // for each frame the index of the one it plays.
  struct TChunk
  {
    const double* mpLevels;
    const float* mpFiniteLeft;
    const float* mpFiniteRight;
    float* mpHeldLeft;
    float* mpHeldRight;
    int* mpSources;
    int mFrames;
  };

  // The follower, the clock and the hold; returns the number of held
  // samples. With a fixed frequency the step is one for the block.
  template <bool kFrequencyMoves>
  int SRunChunk(const TChunk& Chunk, const TCoefficients& Coefficients, TState& State)
  {
    TFollowerStep Follower(Coefficients.mAttack, Coefficients.mRelease,
      Coefficients.mSmoothing, State.mFollowerLevel, State.mEnvelope);
    double Phase = State.mPhase;
    double Step = Coefficients.mFixedStep;
    Chunk.mpHeldLeft[0] = State.mHeldLeft;
    Chunk.mpHeldRight[0] = State.mHeldRight;
    int Held = 1;

    for (int i = 0; i < Chunk.mFrames; ++i)
    {
      Follower.Step(Chunk.mpLevels[i]);

      if constexpr (kFrequencyMoves)
      {
        Step = SStep(Follower.Envelope() * Coefficients.mModulation + Coefficients.mBaseFrequency,
          Coefficients.mSampleRate);
      }

      // The clock wrapped since the last frame (or runs at the full rate).
      // Written every frame, kept by moving on.
      Chunk.mpHeldLeft[Held] = Chunk.mpFiniteLeft[i];
      Chunk.mpHeldRight[Held] = Chunk.mpFiniteRight[i];
      Held += (Step > Phase) ? 1 : 0;
      Chunk.mpSources[i] = Held - 1;

      Phase = gFastRemainder(Step + Phase, 1.0);
    }

    State.mFollowerLevel = Follower.Level();
    State.mEnvelope = Follower.Envelope();
    State.mPhase = Phase;
    State.mHeldLeft = Chunk.mpHeldLeft[Held - 1];
    State.mHeldRight = Chunk.mpHeldRight[Held - 1];
    return Held;
  }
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

void TMorvexLofiDspDevice::OnClearAudio()
{
  // What runs on across stop and start; the follower's coefficients stay.
  mPhase = 0.0;
  mHeldLeft = 0.0f;
  mHeldRight = 0.0f;
  mFollowerLevel = 0.0;
  mEnvelope = 0.0;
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

  TState State;
  State.mFollowerLevel = mFollowerLevel;
  State.mEnvelope = mEnvelope;
  State.mPhase = mPhase;
  State.mHeldLeft = mHeldLeft;
  State.mHeldRight = mHeldRight;

  // With the depth at its centre the frequency cannot move: envelope * 0
  // adds a zero to it as long as the envelope stays finite, which it does
  // while the state is finite and the coefficients no larger than 1.
  const bool FrequencyFixed = Modulation == 0.0 &&
    std::isfinite(State.mFollowerLevel) && std::isfinite(State.mEnvelope) &&
    std::fabs(AttackCoefficient) <= 1.0 && std::fabs(ReleaseCoefficient) <= 1.0 &&
    std::fabs(SmoothingCoefficient) <= 1.0;
  const double FixedStep = SStep(0.0 * Modulation + BaseFrequency, SampleRate);

  // The levels are computed for every frame in loops without dependencies
  // from one frame to the next (vectorised); the recurrences (follower,
  // clock, hold) then run over the chunk alone, and the held samples alone
  // are quantised, again vectorised.
  double Levels[kChunkFrames];
  float FiniteLeft[kChunkFrames];
  float FiniteRight[kChunkFrames];
  float HeldLeft[kChunkFrames + 1];
  float HeldRight[kChunkFrames + 1];
  float QuantizedLeft[kChunkFrames + 1];
  float QuantizedRight[kChunkFrames + 1];
  int Sources[kChunkFrames];

  for (int First = 0; First < Frames; First += kChunkFrames)
  {
    const int Count = (Frames - First < kChunkFrames) ? Frames - First : kChunkFrames;
    float* const pChunkLeft = pLeft + First;
    float* const pChunkRight = pRight + First;

    for (int i = 0; i < Count; ++i)
    {
      // A NaN or infinite level would stay in the follower for good.
      Levels[i] = SFiniteLevel(std::fabs(((double)std::fabs(pChunkRight[i]) +
        (double)std::fabs(pChunkLeft[i])) * 0.5 / 32767.0));
    }
    for (int i = 0; i < Count; ++i)
    {
      // A held NaN would sound until the slow clock wraps again.
      FiniteLeft[i] = gFiniteOrZero(pChunkLeft[i]);
      FiniteRight[i] = gFiniteOrZero(pChunkRight[i]);
    }

    const TChunk Chunk = { Levels, FiniteLeft, FiniteRight, HeldLeft, HeldRight, Sources,
      Count };
    const TCoefficients Coefficients = { AttackCoefficient, ReleaseCoefficient,
      SmoothingCoefficient, Modulation, BaseFrequency, SampleRate, FixedStep };
    const int Held = FrequencyFixed ? SRunChunk<false>(Chunk, Coefficients, State) :
      SRunChunk<true>(Chunk, Coefficients, State);

    // The quantised samples change only when new ones are held.
    Quantizer.ApplyAll(HeldLeft, QuantizedLeft, Held);
    Quantizer.ApplyAll(HeldRight, QuantizedRight, Held);
    for (int i = 0; i < Count; ++i)
    {
      pChunkLeft[i] = QuantizedLeft[Sources[i]];
      pChunkRight[i] = QuantizedRight[Sources[i]];
    }
  }

  mFollowerLevel = State.mFollowerLevel;
  mEnvelope = State.mEnvelope;
  mPhase = State.mPhase;
  mHeldLeft = State.mHeldLeft;
  mHeldRight = State.mHeldRight;
}
