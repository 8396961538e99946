/*
 * Keeps the stream settings and tells the derived player of changes through hooks. A setter stores
 * the new value before it calls the hook, so a hook that reads the getters already sees it. If the
 * rate or block size hook throws, the old value is restored and the hook runs again with it.
 */
#include "Framework/Audio/Source/AudioPlayer.h"

#include "Framework/Audio/Source/DenormalGuard.h"

#include <algorithm>

TAudioPlayer::TAudioPlayer(int SampleRate, int BlockSize)
  : mNumberOfOutputs(0),
    mNumberOfInputs(0),
    mSampleRate(SampleRate),
    mBlockSize(BlockSize),
    mInitialized(false)
{
}

TAudioPlayer::~TAudioPlayer()
{
}

void TAudioPlayer::SetNumberOfInputs(int Pairs)
{
  if (Pairs != mNumberOfInputs)
  {
    mNumberOfInputs = Pairs;
    OnNumberOfInputsChanged(Pairs);
  }
}

void TAudioPlayer::SetNumberOfOutputs(int Pairs)
{
  if (Pairs != mNumberOfOutputs)
  {
    mNumberOfOutputs = Pairs;
    OnNumberOfOutputsChanged(Pairs);
  }
}

void TAudioPlayer::SetSampleRate(int SampleRate)
{
  // Clamping comes before the comparison, so asking for 4000 on a player already at 8000 calls no
  // hook.
  SampleRate = std::clamp(SampleRate, (int)kMinimumSampleRate, (int)kMaximumSampleRate);
  if (SampleRate != mSampleRate)
  {
    const int Previous = mSampleRate;
    mSampleRate = SampleRate;
    // Set ahead of the hook, so code run from it finds the new scale, for example 0.5 at 88200 Hz.
    gSampleRateScale = 44100.0f / (float)SampleRate;
    try
    {
      OnSampleRateChanged(SampleRate);
    }
    catch (...)
    {
      // Back to the rate whose buffers the players could still have.
      mSampleRate = Previous;
      // The constructor stores its rate unclamped, so the previous one can be 0 or less; the scale
      // is then 1.
      gSampleRateScale = (Previous > 0) ? 44100.0f / (float)Previous : 1.0f;
      try
      {
        // A second failure is swallowed, so the throw below still passes on the first exception.
        OnSampleRateChanged(Previous);
      }
      catch (...)
      {
      }
      throw;
    }
  }
}

void TAudioPlayer::SelectSampleRateScale() const
{
  const float Scale = (mSampleRate > 0) ? 44100.0f / (float)mSampleRate : 1.0f;
  // Instances at one rate find the value set and write nothing.
  if (gSampleRateScale != Scale)
  {
    gSampleRateScale = Scale;
  }
}

void TAudioPlayer::SetBlockSize(int Frames)
{
  if (Frames <= 0)
  {
    return;
  }
  Frames = std::min(Frames, (int)kMaximumBlockSize);
  if (Frames != mBlockSize)
  {
    const int Previous = mBlockSize;
    mBlockSize = Frames;
    try
    {
      OnBlockSizeChanged(Frames);
    }
    catch (...)
    {
      mBlockSize = Previous;
      try
      {
        OnBlockSizeChanged(Previous);
      }
      catch (...)
      {
      }
      throw;
    }
  }
}

void TAudioPlayer::MarkInitialized()
{
  mInitialized = true;
  OnInitialized();
}

void TAudioPlayer::ProcessGuarded(const TList<float*>& LeftInputs,
  const TList<float*>& RightInputs, const TList<float*>& LeftOutputs,
  const TList<float*>& RightOutputs, int Frames, const TTransportInfo* pTransport)
{
  // The guard needs a name: an unnamed temporary would end before Process runs.
  const TDenormalGuard Guard;
  Process(LeftInputs, RightInputs, LeftOutputs, RightOutputs, Frames, pTransport);
}
