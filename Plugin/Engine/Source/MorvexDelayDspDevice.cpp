#include "Plugin/Engine/Source/MorvexDelayDspDevice.h"

#include "Framework/Audio/Source/DspHelpers.h"

#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

void TMorvexDelayDspDevice::OnClearAudio()
{
  // The send and return ramps are the parameters' and stay.
  mLeftLine.Clear();
  mRightLine.Clear();
  // A new device's times; a start snaps them to the targets.
  mLeftDelay = kInitialDelay;
  mRightDelay = kInitialDelay;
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

namespace
{
  // Frames per pass: the per-frame arrays stay on the stack and in the
  // first-level cache.
  const int kChunkFrames = 128;

  // One channel's line and what its frames read from.
  struct TLineRun
  {
    float* mpLine;
    int mWritePosition;
    int mMask;
    double mSize;
    // Per frame, or null for one delay over the chunk.
    const double* mpDelays;
    double mFixedDelay;
    // Per frame, or null for the fixed levels.
    const float* mpSends;
    const float* mpReturns;
    float mSend;
    float mReturn;
    double mFeedback;
  };

  // The line's reads and writes for one channel. Nothing carries from one
  // frame to the next but the write position: the glide and the ramps are
  // worked out before, so the frames overlap in the processor.
  template <bool kDelayMoves, bool kLevelsMove>
  void SRunLine(TLineRun& Run, float* pBuffer, int Frames)
  {
    float* const pLine = Run.mpLine;
    const int Mask = Run.mMask;
    const double Size = Run.mSize;
    const double Feedback = Run.mFeedback;
    int WritePosition = Run.mWritePosition;

    for (int i = 0; i < Frames; ++i)
    {
      const double Delay = kDelayMoves ? Run.mpDelays[i] : Run.mFixedDelay;
      const float Send = kLevelsMove ? Run.mpSends[i] : Run.mSend;
      const float Return = kLevelsMove ? Run.mpReturns[i] : Run.mReturn;

      double ReadPosition = (double)WritePosition - Delay;
      if (ReadPosition < 0.0)
      {
        ReadPosition += Size;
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

      const double Input = (double)pBuffer[i];
      // Even at feedback 0 a NaN would stay: 0 * NaN is NaN.
      pLine[WritePosition] = gFiniteOrZero((float)((double)Send * Input + Feedback * Echo));
      WritePosition = (WritePosition + 1) & Mask;
      pBuffer[i] = (float)(Input + (double)Return * Echo);
    }

    Run.mWritePosition = WritePosition;
  }

#if defined(__SSE2__) || defined(_M_X64)
  // True when the frames' reads, from FirstIndex - 1 on, one more per frame,
  // and the chunk's writes, from WritePosition on, are runs in the line that
  // do not wrap, and no frame reads the sample of the frame before it:
  // SRunApartLines then gives every frame what the frames before it wrote,
  // though it loads two frames' samples before it stores theirs.
  bool SReadsApart(int FirstIndex, int WritePosition, int Mask, int Frames)
  {
    const int FirstRead = FirstIndex - 1;
    const int LastRead = FirstIndex + Frames + 1;
    // A frame reads from Offset - 1 to Offset + 2 samples after its own
    // write; the frame before wrote at -1.
    const int Offset = FirstIndex - WritePosition;
    return FirstRead >= 0 && LastRead <= Mask && WritePosition + Frames - 1 <= Mask &&
      (Offset > 0 || Offset < -3);
  }

  // One step of SApartReads: frames First and First + 1, or First alone.
  template <bool kPair, bool kDelayMoves>
  __m128i SApartRead(const double* pDelays, __m128d FixedDelay, __m128d Size, int First,
    __m128d WritePosition, __m128i Expected, double* pFractions)
  {
    const __m128d Delay = !kDelayMoves ? FixedDelay :
      (kPair ? _mm_loadu_pd(&pDelays[First]) : _mm_load_sd(&pDelays[First]));
    __m128d ReadPosition = _mm_sub_pd(WritePosition, Delay);
    // Adding zero keeps the others as they are: a whole write position less
    // a positive delay is never -0.
    ReadPosition = _mm_add_pd(ReadPosition,
      _mm_and_pd(_mm_cmplt_pd(ReadPosition, _mm_setzero_pd()), Size));
    const __m128i Index = _mm_cvttpd_epi32(ReadPosition);
    const __m128d Fraction = _mm_sub_pd(ReadPosition, _mm_cvtepi32_pd(Index));
    const __m128i Step = _mm_xor_si128(Index, Expected);
    if (kPair)
    {
      _mm_storeu_pd(&pFractions[First], Fraction);
      return Step;
    }
    _mm_store_sd(&pFractions[First], Fraction);
    return _mm_and_si128(Step, _mm_cvtsi32_si128(-1));
  }

  // Where one channel's frames read, two frames per register, for a chunk
  // whose writes do not wrap: true when each frame reads one sample
  // further than the one before. The same operations as SRunLines' pass.
  template <bool kDelayMoves>
  bool SApartReads(const TLineRun& Run, int Frames, double* pFractions, int& FirstIndex)
  {
    double FirstRead = (double)Run.mWritePosition -
      (kDelayMoves ? Run.mpDelays[0] : Run.mFixedDelay);
    if (FirstRead < 0.0)
    {
      FirstRead += Run.mSize;
    }
    FirstIndex = (int)FirstRead;

    const double* const pDelays = Run.mpDelays;
    const __m128d FixedDelay = _mm_set1_pd(Run.mFixedDelay);
    const __m128d Size = _mm_set1_pd(Run.mSize);
    const __m128d Two = _mm_set1_pd(2.0);
    const __m128i TwoFrames = _mm_set1_epi32(2);
    __m128d WritePosition = _mm_set_pd((double)(Run.mWritePosition + 1),
      (double)Run.mWritePosition);
    __m128i Expected = _mm_set_epi32(0, 0, FirstIndex + 1, FirstIndex);
    __m128i Steps = _mm_setzero_si128();
    int i = 0;
    for (; i + 1 < Frames; i += 2)
    {
      Steps = _mm_or_si128(Steps,
        SApartRead<true, kDelayMoves>(pDelays, FixedDelay, Size, i, WritePosition, Expected,
          pFractions));
      Expected = _mm_add_epi32(Expected, TwoFrames);
      WritePosition = _mm_add_pd(WritePosition, Two);
    }
    if (i < Frames)
    {
      Steps = _mm_or_si128(Steps,
        SApartRead<false, kDelayMoves>(pDelays, FixedDelay, Size, i, WritePosition, Expected,
          pFractions));
    }
    // The low two lanes hold the frames.
    return (_mm_movemask_epi8(_mm_cmpeq_epi32(Steps, _mm_setzero_si128())) & 0xff) == 0xff;
  }

  // Two neighbouring samples, or one in the low lane when kPair is false.
  template <bool kPair>
  __m128 SLoad(const float* pSamples)
  {
    return kPair ? _mm_castsi128_ps(_mm_loadl_epi64((const __m128i*)pSamples)) :
      _mm_load_ss(pSamples);
  }

  template <bool kPair>
  void SStore(float* pSamples, __m128 Samples)
  {
    if (kPair)
    {
      _mm_storel_epi64((__m128i*)pSamples, _mm_castps_si128(Samples));
    }
    else
    {
      _mm_store_ss(pSamples, Samples);
    }
  }

  // The levels of a chunk, read before its loop: the loop's stores could
  // otherwise be taken to change them.
  struct TApartLevels
  {
    const float* mpSends;
    const float* mpReturns;
    __m128d mSend;
    __m128d mReturn;
    __m128d mFeedback;
  };

  // One channel's frames First and First + 1 (or First alone), in the
  // lanes, with the operations of SRunLines' loop in the same order.
  template <bool kPair, bool kLevelsMove>
  void SRunApartFrames(const TApartLevels& Levels, float* pBuffer, const float* pRead,
    float* pWrite, __m128d Fraction, int First)
  {
    const __m128d Half = _mm_set1_pd(0.5);
    const __m128d Two = _mm_set1_pd(2.0);
    const __m128d TwoAndAHalf = _mm_set1_pd(2.5);
    const __m128d OneAndAHalf = _mm_set1_pd(1.5);
    const __m128i Exponent = _mm_set1_epi32(0x7f800000);
    const __m128d Feedback = Levels.mFeedback;
    const __m128d Send = kLevelsMove ? _mm_cvtps_pd(SLoad<kPair>(&Levels.mpSends[First])) :
      Levels.mSend;
    const __m128d Return = kLevelsMove ? _mm_cvtps_pd(SLoad<kPair>(&Levels.mpReturns[First])) :
      Levels.mReturn;

    const __m128d YM1 = _mm_cvtps_pd(SLoad<kPair>(pRead - 1));
    const __m128d Y0 = _mm_cvtps_pd(SLoad<kPair>(pRead));
    const __m128d Y1 = _mm_cvtps_pd(SLoad<kPair>(pRead + 1));
    const __m128d Y2 = _mm_cvtps_pd(SLoad<kPair>(pRead + 2));
    const __m128d FirstTerm = _mm_mul_pd(_mm_sub_pd(Y1, YM1), Half);
    const __m128d Second = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(YM1, _mm_mul_pd(TwoAndAHalf, Y0)),
      _mm_mul_pd(Two, Y1)), _mm_mul_pd(Half, Y2));
    const __m128d Third = _mm_add_pd(_mm_mul_pd(OneAndAHalf, _mm_sub_pd(Y0, Y1)),
      _mm_mul_pd(Half, _mm_sub_pd(Y2, YM1)));
    const __m128d Echo = _mm_add_pd(Y0, _mm_mul_pd(Fraction, _mm_add_pd(FirstTerm,
      _mm_mul_pd(Fraction, _mm_add_pd(Second, _mm_mul_pd(Fraction, Third))))));

    const __m128d Input = _mm_cvtps_pd(SLoad<kPair>(&pBuffer[First]));
    const __m128i Fed = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(Send, Input),
      _mm_mul_pd(Feedback, Echo))));
    SStore<kPair>(pWrite, _mm_castsi128_ps(_mm_andnot_si128(
      _mm_cmpeq_epi32(_mm_and_si128(Fed, Exponent), Exponent), Fed)));
    SStore<kPair>(&pBuffer[First], _mm_cvtpd_ps(_mm_add_pd(Input, _mm_mul_pd(Return, Echo))));
  }

  // SRunLines for a chunk that SReadsApart allows: the lanes hold
  // neighbouring frames of one channel, the reads and writes are plain runs.
  template <bool kLevelsMove>
  void SRunApartLines(TLineRun* pRuns, float* pLeft, float* pRight, int Frames,
    const double (*pFractions)[kChunkFrames], const int* pIndices)
  {
    float* const pBuffers[2] = { pLeft, pRight };
    for (int Channel = 0; Channel < 2; ++Channel)
    {
      TLineRun& Run = pRuns[Channel];
      float* const pBuffer = pBuffers[Channel];
      const float* const pRead = Run.mpLine + pIndices[Channel];
      float* const pWrite = Run.mpLine + Run.mWritePosition;
      const double* const pChannelFractions = pFractions[Channel];
      const TApartLevels Levels = { Run.mpSends, Run.mpReturns,
        _mm_set1_pd((double)Run.mSend), _mm_set1_pd((double)Run.mReturn),
        _mm_set1_pd(Run.mFeedback) };

      int i = 0;
      for (; i + 1 < Frames; i += 2)
      {
        SRunApartFrames<true, kLevelsMove>(Levels, pBuffer, pRead + i, pWrite + i,
          _mm_loadu_pd(&pChannelFractions[i]), i);
      }
      if (i < Frames)
      {
        SRunApartFrames<false, kLevelsMove>(Levels, pBuffer, pRead + i, pWrite + i,
          _mm_load_sd(&pChannelFractions[i]), i);
      }
      Run.mWritePosition = (Run.mWritePosition + Frames) & Run.mMask;
    }
  }

  // SRunLine for both channels at once, the left in the low lanes and the
  // right in the high ones: the same operations in the same order, bit for
  // bit, in half the instructions. At most kChunkFrames frames.
  template <bool kDelayMoves, bool kLevelsMove>
  void SRunLines(TLineRun* pRuns, float* pLeft, float* pRight, int Frames)
  {
    TLineRun& Left = pRuns[0];
    TLineRun& Right = pRuns[1];
    float* const pLeftLine = Left.mpLine;
    float* const pRightLine = Right.mpLine;
    const int LeftMask = Left.mMask;
    const int RightMask = Right.mMask;
    const __m128d Size = _mm_set_pd(Right.mSize, Left.mSize);
    const __m128d Feedback = _mm_set_pd(Right.mFeedback, Left.mFeedback);
    const __m128d FixedDelay = _mm_set_pd(Right.mFixedDelay, Left.mFixedDelay);
    const __m128d Zero = _mm_setzero_pd();
    const __m128d Half = _mm_set1_pd(0.5);
    const __m128d Two = _mm_set1_pd(2.0);
    const __m128d TwoAndAHalf = _mm_set1_pd(2.5);
    const __m128d OneAndAHalf = _mm_set1_pd(1.5);
    const __m128i Exponent = _mm_set1_epi32(0x7f800000);
    int LeftWrite = Left.mWritePosition;
    int RightWrite = Right.mWritePosition;

    // The side-by-side loop runs one channel after the other: channels that
    // share samples keep the loop that reads both before it writes.
    const uintptr_t LeftStart = (uintptr_t)pLeft;
    const uintptr_t RightStart = (uintptr_t)pRight;
    const uintptr_t Bytes = (uintptr_t)Frames * sizeof(float);
    // Times that move by a sample or more over the chunk cannot read one
    // sample further per frame.
    const bool DelaysSteady = !kDelayMoves ||
      (std::fabs(Left.mpDelays[Frames - 1] - Left.mpDelays[0]) < 1.0 &&
        std::fabs(Right.mpDelays[Frames - 1] - Right.mpDelays[0]) < 1.0);
    if ((LeftStart + Bytes <= RightStart || RightStart + Bytes <= LeftStart) && DelaysSteady &&
      LeftWrite + Frames <= LeftMask + 1 && RightWrite + Frames <= RightMask + 1)
    {
      alignas(16) double ApartFractions[2][kChunkFrames];
      int FirstIndices[2];
      if (SApartReads<kDelayMoves>(Left, Frames, ApartFractions[0], FirstIndices[0]) &&
        SApartReads<kDelayMoves>(Right, Frames, ApartFractions[1], FirstIndices[1]) &&
        SReadsApart(FirstIndices[0], LeftWrite, LeftMask, Frames) &&
        SReadsApart(FirstIndices[1], RightWrite, RightMask, Frames))
      {
        SRunApartLines<kLevelsMove>(pRuns, pLeft, pRight, Frames, ApartFractions, FirstIndices);
        return;
      }
    }

    // Where each frame reads, in a pass of its own: the main loop's frames
    // then start with their loads, and more of them overlap.
    alignas(16) double Fractions[2 * kChunkFrames];
    alignas(16) int Indices[2 * kChunkFrames];
    for (int i = 0; i < Frames; ++i)
    {
      const __m128d Delay = kDelayMoves ?
        _mm_set_pd(Right.mpDelays[i], Left.mpDelays[i]) : FixedDelay;
      const __m128d WritePosition = _mm_cvtepi32_pd(_mm_unpacklo_epi32(
        _mm_cvtsi32_si128((LeftWrite + i) & LeftMask),
        _mm_cvtsi32_si128((RightWrite + i) & RightMask)));
      __m128d ReadPosition = _mm_sub_pd(WritePosition, Delay);
      const __m128d Below = _mm_cmplt_pd(ReadPosition, Zero);
      ReadPosition = _mm_or_pd(_mm_and_pd(Below, _mm_add_pd(ReadPosition, Size)),
        _mm_andnot_pd(Below, ReadPosition));
      const __m128i Index = _mm_cvttpd_epi32(ReadPosition);
      _mm_store_pd(&Fractions[2 * i], _mm_sub_pd(ReadPosition, _mm_cvtepi32_pd(Index)));
      _mm_storel_epi64((__m128i*)&Indices[2 * i], Index);
    }

    for (int i = 0; i < Frames; ++i)
    {
      const __m128d Send = kLevelsMove ?
        _mm_set_pd((double)Right.mpSends[i], (double)Left.mpSends[i]) :
        _mm_set_pd((double)Right.mSend, (double)Left.mSend);
      const __m128d Return = kLevelsMove ?
        _mm_set_pd((double)Right.mpReturns[i], (double)Left.mpReturns[i]) :
        _mm_set_pd((double)Right.mReturn, (double)Left.mReturn);

      const __m128d Fraction = _mm_load_pd(&Fractions[2 * i]);
      const int LeftIndex = Indices[2 * i];
      const int RightIndex = Indices[2 * i + 1];

      const __m128d YM1 = _mm_cvtps_pd(_mm_unpacklo_ps(
        _mm_load_ss(&pLeftLine[(LeftIndex - 1) & LeftMask]),
        _mm_load_ss(&pRightLine[(RightIndex - 1) & RightMask])));
      const __m128d Y0 = _mm_cvtps_pd(_mm_unpacklo_ps(
        _mm_load_ss(&pLeftLine[LeftIndex & LeftMask]),
        _mm_load_ss(&pRightLine[RightIndex & RightMask])));
      const __m128d Y1 = _mm_cvtps_pd(_mm_unpacklo_ps(
        _mm_load_ss(&pLeftLine[(LeftIndex + 1) & LeftMask]),
        _mm_load_ss(&pRightLine[(RightIndex + 1) & RightMask])));
      const __m128d Y2 = _mm_cvtps_pd(_mm_unpacklo_ps(
        _mm_load_ss(&pLeftLine[(LeftIndex + 2) & LeftMask]),
        _mm_load_ss(&pRightLine[(RightIndex + 2) & RightMask])));
      // A halving is exact, so x * 0.5 is x / 2.
      const __m128d First = _mm_mul_pd(_mm_sub_pd(Y1, YM1), Half);
      const __m128d Second = _mm_sub_pd(_mm_add_pd(_mm_sub_pd(YM1, _mm_mul_pd(TwoAndAHalf, Y0)),
        _mm_mul_pd(Two, Y1)), _mm_mul_pd(Half, Y2));
      const __m128d Third = _mm_add_pd(_mm_mul_pd(OneAndAHalf, _mm_sub_pd(Y0, Y1)),
        _mm_mul_pd(Half, _mm_sub_pd(Y2, YM1)));
      const __m128d Echo = _mm_add_pd(Y0, _mm_mul_pd(Fraction, _mm_add_pd(First,
        _mm_mul_pd(Fraction, _mm_add_pd(Second, _mm_mul_pd(Fraction, Third))))));

      const __m128d Input = _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(&pLeft[i]),
        _mm_load_ss(&pRight[i])));
      const __m128i Fed = _mm_castps_si128(_mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(Send, Input),
        _mm_mul_pd(Feedback, Echo))));
      // gFiniteOrZero in both lanes.
      const __m128 Stored = _mm_castsi128_ps(_mm_andnot_si128(
        _mm_cmpeq_epi32(_mm_and_si128(Fed, Exponent), Exponent), Fed));
      _mm_store_ss(&pLeftLine[LeftWrite], Stored);
      _mm_store_ss(&pRightLine[RightWrite], _mm_shuffle_ps(Stored, Stored, 1));
      LeftWrite = (LeftWrite + 1) & LeftMask;
      RightWrite = (RightWrite + 1) & RightMask;

      const __m128 Output = _mm_cvtpd_ps(_mm_add_pd(Input, _mm_mul_pd(Return, Echo)));
      _mm_store_ss(&pLeft[i], Output);
      _mm_store_ss(&pRight[i], _mm_shuffle_ps(Output, Output, 1));
    }

    Left.mWritePosition = LeftWrite;
    Right.mWritePosition = RightWrite;
  }
#endif

  template <bool kDelayMoves>
  void SRunLine(TLineRun& Run, float* pBuffer, int Frames, bool LevelsMove)
  {
    if (LevelsMove)
    {
      SRunLine<kDelayMoves, true>(Run, pBuffer, Frames);
    }
    else
    {
      SRunLine<kDelayMoves, false>(Run, pBuffer, Frames);
    }
  }

  void SRunChunk(TLineRun* pRuns, float* pLeft, float* pRight, int Frames, bool DelayMoves,
    bool LevelsMove)
  {
#if defined(__SSE2__) || defined(_M_X64)
    if (DelayMoves)
    {
      if (LevelsMove)
      {
        SRunLines<true, true>(pRuns, pLeft, pRight, Frames);
      }
      else
      {
        SRunLines<true, false>(pRuns, pLeft, pRight, Frames);
      }
    }
    else if (LevelsMove)
    {
      SRunLines<false, true>(pRuns, pLeft, pRight, Frames);
    }
    else
    {
      SRunLines<false, false>(pRuns, pLeft, pRight, Frames);
    }
#else
    float* const pBuffers[2] = { pLeft, pRight };
    for (int Channel = 0; Channel < 2; ++Channel)
    {
      if (DelayMoves)
      {
        SRunLine<true>(pRuns[Channel], pBuffers[Channel], Frames, LevelsMove);
      }
      else
      {
        SRunLine<false>(pRuns[Channel], pBuffers[Channel], Frames, LevelsMove);
      }
    }
#endif
  }
}

void TMorvexDelayDspDevice::ProcessEffect(float* pLeft, float* pRight, int Frames)
{
  const int Size = mLeftLine.Size();
  if (Size <= 0 || mRightLine.Size() != Size || Frames <= 0)
  {
    return;
  }

  const bool LevelsMoving = !mSend.IsSettled() || !mReturn.IsSettled();
  const double Glide = mGlide;
  const double GlideComplement = mGlideComplement;
  double Delays[2] = { mLeftDelay, mRightDelay };
  const double Targets[2] = { mLeftTarget, mRightTarget };

  // Once the glide has arrived where a step leaves the times as they are,
  // they stay for the block.
  const bool DelaysFixed =
    GlideComplement * Delays[0] + Glide * Targets[0] == Delays[0] &&
    GlideComplement * Delays[1] + Glide * Targets[1] == Delays[1];

  TLineRun Runs[2];
  TPowerOfTwoDelayLine* const pLines[2] = { &mLeftLine, &mRightLine };
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    TLineRun& Run = Runs[Channel];
    Run.mpLine = pLines[Channel]->Buffer();
    Run.mWritePosition = pLines[Channel]->WritePosition();
    Run.mMask = Size - 1;
    Run.mSize = (double)Size;
    Run.mpDelays = nullptr;
    Run.mFixedDelay = Delays[Channel];
    Run.mpSends = nullptr;
    Run.mpReturns = nullptr;
    Run.mSend = mSend.Current();
    Run.mReturn = mReturn.Current();
    Run.mFeedback = (double)mFeedback;
  }

  double ChunkDelays[2][kChunkFrames];
  float Sends[kChunkFrames];
  float Returns[kChunkFrames];

  for (int First = 0; First < Frames; First += kChunkFrames)
  {
    const int Count = (Frames - First < kChunkFrames) ? Frames - First : kChunkFrames;

    if (LevelsMoving)
    {
      for (int i = 0; i < Count; ++i)
      {
        Sends[i] = mSend.Step();
        Returns[i] = mReturn.Step();
      }
      for (TLineRun& Run : Runs)
      {
        Run.mpSends = Sends;
        Run.mpReturns = Returns;
      }
    }

    if (!DelaysFixed)
    {
      for (int i = 0; i < Count; ++i)
      {
        Delays[0] = GlideComplement * Delays[0] + Glide * Targets[0];
        Delays[1] = GlideComplement * Delays[1] + Glide * Targets[1];
        ChunkDelays[0][i] = Delays[0];
        ChunkDelays[1][i] = Delays[1];
      }
      Runs[0].mpDelays = ChunkDelays[0];
      Runs[1].mpDelays = ChunkDelays[1];
    }
    SRunChunk(Runs, pLeft + First, pRight + First, Count, !DelaysFixed, LevelsMoving);
  }

  mLeftLine.SetWritePosition(Runs[0].mWritePosition);
  mRightLine.SetWritePosition(Runs[1].mWritePosition);
  mLeftDelay = Delays[0];
  mRightDelay = Delays[1];
}
