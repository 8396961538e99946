#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"

#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexScene.h"

namespace
{
  // The model whose offsets place the parameters in the scene's list.
  using TModel = TMorvexDelayDevice;

  const float kRampCoefficient = 1.0f / 64.0f;

  const int kInitialTimeMode = TMorvexDevice::kTimeModeEven;
  const double kInitialSamplesPerBeat = 22050.0;
  const float kInitialDivision = 16.0f;
  const float kInitialFeedback = 0.5f;
  const float kInitialSend = 0.5f;
  const float kInitialReturn = 1.0f;
  const float kInitialSlew = 0.5f;
  const double kInitialDelay = 22050.0;
  const int kInitialMinimumDelay = 44;
  const int kInitialLineLength = 44100;

  // The slowest and the fastest glide of the delay times, per sample at
  // 44100 Hz.
  const double kMinimumGlide = 0.00001;
  const double kMaximumGlide = 0.002;

  double SClamp(double Value, double Min, double Max)
  {
    return (Value < Min) ? Min : ((Value > Max) ? Max : Value);
  }
}

// =================================================================================================

TMorvexDelayDspDevice::TMorvexDelayDspDevice(TMorvexDevice* pDeviceModel,
  TMorvexAudioEngine* pEngine)
  : TMorvexDspDevice(pDeviceModel, pEngine, kDeviceIndex),
    mTimeMode(kInitialTimeMode),
    mSamplesPerBeat(kInitialSamplesPerBeat),
    mDivision(kInitialDivision),
    mFeedback(kInitialFeedback),
    mSend(kInitialSend, kRampCoefficient),
    mReturn(kInitialReturn, kRampCoefficient),
    mSpread(0.0f),
    mSlew(kInitialSlew),
    mLeftTarget(kInitialDelay),
    mLeftDelay(kInitialDelay),
    mRightTarget(kInitialDelay),
    mRightDelay(kInitialDelay),
    mGlide(kMinimumGlide),
    mGlideComplement(1.0 - kMinimumGlide),
    mMinimumDelay(kInitialMinimumDelay),
    mLineLength(kInitialLineLength)
{
  if (const TMorvexDelayDevice* pDelay = dynamic_cast<const TMorvexDelayDevice*>(pDeviceModel))
  {
    mpTimeConverter = pDelay->TimeParameter()->Converter();
    mpTimeModeConverter = pDelay->TimeModeParameter()->Converter();
  }

  // The base's constructor reached only its own empty hook.
  OnSampleRateChanged(TMorvexDspDevice::SampleRate());
}

TMorvexDelayDspDevice::~TMorvexDelayDspDevice() = default;

// -------------------------------------------------------------------------------------------------

void TMorvexDelayDspDevice::OnSampleRateChanged(int SampleRate)
{
  mMinimumDelay = (int)((double)SampleRate * 0.001);
  // Room for a dotted quarter note at 32 beats per minute.
  mLineLength = (int)((double)SampleRate * 60.0 * 0.03125 * 1.5);
  mLeftLine.SetLength(mLineLength);
  mRightLine.SetLength(mLineLength);

  OnTempoChanged(Tempo());
  UpdateGlide();
}

void TMorvexDelayDspDevice::OnTempoChanged(float BeatsPerMinute)
{
  // The host's tempo is checked before it reaches us; an unusable one must
  // still not turn the times into infinities.
  if (!(BeatsPerMinute > 0.0f))
  {
    return;
  }
  mSamplesPerBeat = (double)TMorvexDspDevice::SampleRate() * 60.0 / (double)BeatsPerMinute;
  UpdateDelayTimes();
}

void TMorvexDelayDspDevice::OnStart()
{
  mLeftLine.Clear();
  mRightLine.Clear();

  // No glide from the times of an earlier run.
  mLeftDelay = mLeftTarget;
  mRightDelay = mRightTarget;
}

void TMorvexDelayDspDevice::OnRetrigger()
{
}

void TMorvexDelayDspDevice::OnSceneParametersApplied()
{
  const TMorvexScene* pScene = Scene();
  if (!pScene)
  {
    return;
  }

  if (mpTimeConverter && mpTimeModeConverter)
  {
    const int Mode = (int)mpTimeModeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTimeModeOffset));
    // Quantised by the scene's own mode, as the model's flag will be.
    const float Division = mpTimeConverter->ValueToDisplay(
      SceneValue(pScene, TModel::kTimeOffset), Mode != TMorvexDevice::kTimeModeFree);
    const float Spread = SceneValue(pScene, TModel::kSpreadOffset);
    if (Mode != mTimeMode || Division != mDivision || Spread != mSpread)
    {
      mTimeMode = Mode;
      mDivision = Division;
      mSpread = Spread;
      UpdateDelayTimes();
    }
  }

  mFeedback = SceneValue(pScene, TModel::kFeedbackOffset);

  const float Slew = SceneValue(pScene, TModel::kSlewOffset);
  if (Slew != mSlew)
  {
    mSlew = Slew;
    UpdateGlide();
  }

  mSend.SetTarget(SceneValue(pScene, TModel::kSendOffset));
  mReturn.SetTarget(SceneValue(pScene, TModel::kReturnOffset));
}

// -------------------------------------------------------------------------------------------------

void TMorvexDelayDspDevice::UpdateDelayTimes()
{
  // A whole note, divided into the chosen note value.
  double Time = 4.0 * mSamplesPerBeat;
  const double Division = (mDivision > 0.0f) ? (double)mDivision : 1.0;
  switch (mTimeMode)
  {
    case TMorvexDevice::kTimeModeTriplet:
      Time = Time / 1.5 / Division;
      break;
    case TMorvexDevice::kTimeModeDotted:
      Time = Time * 1.5 / Division;
      break;
    default:
      Time = Time / Division;
      break;
  }

  mLeftTarget = Time;
  mRightTarget = Time;

  // The spread delays one channel by up to half the time more.
  const double Spread = (2.0 * (double)mSpread - 1.0) * Time / 2.0;
  if (Spread > 0.0)
  {
    mRightTarget = Time + Spread;
  }
  else if (Spread < 0.0)
  {
    mLeftTarget = Time - Spread;
  }

  const double Min = (double)mMinimumDelay;
  const double Max = (double)(mLineLength - 1);
  mLeftTarget = SClamp(mLeftTarget, Min, Max);
  mRightTarget = SClamp(mRightTarget, Min, Max);
}

void TMorvexDelayDspDevice::UpdateGlide()
{
  const int SampleRate = TMorvexDspDevice::SampleRate();
  const double RateScale = (SampleRate > 0) ? 44100.0 / (double)SampleRate : 1.0;
  const double Slew = (double)mSlew;
  mGlide = SClamp(RateScale * Slew * Slew * 0.002, kMinimumGlide, kMaximumGlide);
  mGlideComplement = 1.0 - mGlide;
}

// -------------------------------------------------------------------------------------------------

void TMorvexDelayDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const int Size = mLeftLine.Size();
  if (Size <= 0 || mRightLine.Size() != Size || Frames <= 0)
  {
    return;
  }

  const bool LevelsMoving = !mSend.IsSettled() || !mReturn.IsSettled();
  float Send = mSend.Current();
  float Return = mReturn.Current();
  const double Feedback = (double)mFeedback;
  const double Glide = mGlide;
  const double GlideComplement = mGlideComplement;

  // The lines' state and the delay times live in locals for the loop: with
  // the sample pointers free to alias the members, they would go through
  // memory per sample.
  float* const pLineBuffers[2] = { mLeftLine.Buffer(), mRightLine.Buffer() };
  int WritePositions[2] = { mLeftLine.WritePosition(), mRightLine.WritePosition() };
  const int Mask = Size - 1;
  double Delays[2] = { mLeftDelay, mRightDelay };
  const double Targets[2] = { mLeftTarget, mRightTarget };
  float* const pBuffers[2] = { pLeft, pRight };

  for (int i = 0; i < Frames; ++i)
  {
    if (LevelsMoving)
    {
      Send = mSend.Step();
      Return = mReturn.Step();
    }

    for (int Channel = 0; Channel < 2; ++Channel)
    {
      float* const pLine = pLineBuffers[Channel];
      int& WritePosition = WritePositions[Channel];
      double& Delay = Delays[Channel];
      Delay = GlideComplement * Delay + Glide * Targets[Channel];

      double ReadPosition = (double)WritePosition - Delay;
      if (ReadPosition < 0.0)
      {
        ReadPosition += (double)Size;
      }
      const int Index = (int)ReadPosition;
      const double Fraction = ReadPosition - (double)Index;

      const double YM1 = pLine[(Index - 1) & Mask];
      const double Y0 = pLine[Index & Mask];
      const double Y1 = pLine[(Index + 1) & Mask];
      const double Y2 = pLine[(Index + 2) & Mask];
      // Four-point Catmull-Rom: smooth enough for gliding times.
      const double Echo = Y0 + Fraction * ((Y1 - YM1) / 2.0 + Fraction * ((YM1 - 2.5 * Y0 +
        2.0 * Y1 - 0.5 * Y2) + Fraction * (1.5 * (Y0 - Y1) + 0.5 * (Y2 - YM1))));

      const double Input = (double)pBuffers[Channel][i];
      // Even at feedback 0 a NaN would stay: 0 * NaN is NaN.
      pLine[WritePosition] = gFiniteOrZero((float)((double)Send * Input + Feedback * Echo));
      WritePosition = (WritePosition + 1) & Mask;
      pBuffers[Channel][i] = (float)(Input + (double)Return * Echo);
    }
  }

  mLeftLine.SetWritePosition(WritePositions[0]);
  mRightLine.SetWritePosition(WritePositions[1]);
  mLeftDelay = Delays[0];
  mRightDelay = Delays[1];
}
