#include "Framework/Audio/Source/AudioPlayer.h"

#include "Framework/Audio/Source/DenormalGuard.h"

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
  if (SampleRate != mSampleRate)
  {
    mSampleRate = SampleRate;
    // The shell substitutes 44100 for rates below 1; keep the scale
    // defined for any other caller too.
    gSampleRateScale = (SampleRate > 0) ? 44100.0f / (float)SampleRate : 1.0f;
    OnSampleRateChanged(SampleRate);
  }
}

void TAudioPlayer::SetBlockSize(int Frames)
{
  if (Frames != mBlockSize)
  {
    mBlockSize = Frames;
    OnBlockSizeChanged(Frames);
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
  const TDenormalGuard Guard;
  Process(LeftInputs, RightInputs, LeftOutputs, RightOutputs, Frames, pTransport);
}
