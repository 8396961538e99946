// TMorvexAudioEngine: processing a host block in sub-blocks between the
// scheduled commands, the devices in order, and the clocks.

#include "Plugin/Engine/Source/MorvexAudioEngineInternal.h"

#include <cstring>

// =================================================================================================
// Block processing

namespace
{
  // Destination = source with NaN and infinity made +0, on the bits and
  // without a branch so that the loop vectorises; in place when both are
  // the same buffer.
  void SCopyFiniteSamples(const float* pSource, float* pDestination, int n)
  {
    for (int i = 0; i < n; ++i)
    {
      uint32_t Bits;
      std::memcpy(&Bits, &pSource[i], sizeof(Bits));
      const uint32_t Keep = ((Bits & 0x7f800000u) != 0x7f800000u) ? 0xffffffffu : 0u;
      Bits &= Keep;
      std::memcpy(&pDestination[i], &Bits, sizeof(Bits));
    }
  }
}

void TMorvexAudioEngine::Process(const TList<float*>& LeftInputs,
  const TList<float*>& RightInputs, const TList<float*>& LeftOutputs,
  const TList<float*>& RightOutputs, int Frames, const TTransportInfo* pTransport)
{
  // Other holders of the mutex are a load that is about to start (it
  // passes through once after raising its flag) and a notification on
  // another thread following the document for a moment: the block never
  // waits for them and passes through as it would during a load.
  const TDocumentTryLock Lock(mpDocument);

  if (NumberOfInputs() < 1 || NumberOfOutputs() < 1)
  {
    return;
  }
  if (LeftInputs.Size() < 1 || RightInputs.Size() < 1 || LeftOutputs.Size() < 1 ||
      RightOutputs.Size() < 1)
  {
    return;
  }

  const float* pLeftIn = LeftInputs[0];
  const float* pRightIn = RightInputs[0];
  float* pLeftOut = LeftOutputs[0];
  float* pRightOut = RightOutputs[0];
  if (!pLeftIn || !pRightIn || !pLeftOut || !pRightOut || Frames < 1)
  {
    return;
  }

  // A NaN or infinity from the host would stay for ever in every feedback
  // path behind it: the host gets silence for that sample instead. Copy and
  // scan are one pass per channel.
  SCopyFiniteSamples(pLeftIn, pLeftOut, Frames);
  SCopyFiniteSamples(pRightIn, pRightOut, Frames);

  // A load is replacing the bank: the block passes through and nothing
  // scheduled moves.
  if (!Lock.Locked() || (mpDocument && mpDocument->LoadingFlag()) || !mDevicesSetUp)
  {
    return;
  }

  const TLockedSection Section(this);

  // The dry copies hold one maximum block; a longer call is processed as
  // several blocks.
  const int MaximumFrames = (mBlockSize > 0) ? mBlockSize : Frames;
  const TTransportInfo* pBlockTransport = pTransport;
  for (int Done = 0; Done < Frames; )
  {
    const int Count = std::min(Frames - Done, MaximumFrames);
    ProcessSubBlocks(pLeftOut + Done, pRightOut + Done, Count, pBlockTransport);
    pBlockTransport = nullptr;
    Done += Count;
  }
}

void TMorvexAudioEngine::ProcessSubBlocks(float* pLeft, float* pRight, int Frames,
  const TTransportInfo* pTransport)
{
  if (pTransport)
  {
    UpdateTransport(*pTransport);
  }

  float* pSubLeft = pLeft;
  float* pSubRight = pRight;
  int Remaining = Frames;
  while (Remaining > 0)
  {
    // Runs what is due now (steps, MIDI, quantised scene changes) and
    // tells how far the audio may run until the next command.
    const int Count = mpScheduler->ProcessCommands(Remaining);

    // The master stage runs per sub-block: a program change inside the
    // block takes its master values from its own sample on.
    if (mpMasterDspDevice)
    {
      mpMasterDspDevice->PreProcess(pSubLeft, pSubRight, Count);
    }
    ProcessDevices(pSubLeft, pSubRight, Count);
    if (mpMasterDspDevice)
    {
      mpMasterDspDevice->Process(pSubLeft, pSubRight, Count);
    }

    AdvanceClocks(Count);

    pSubLeft += Count;
    pSubRight += Count;
    Remaining -= Count;
  }
}

void TMorvexAudioEngine::ProcessDevices(float* pLeft, float* pRight, int Frames)
{
  for (int Done = 0; Done < Frames; )
  {
    // A device that ends its fade-out inside this run would go on computing
    // its effect up to the end of the run, and its state then depended on
    // where the host's blocks end: the run is cut where the fade ends.
    int Count = Frames - Done;
    bool AnyRunning = false;
    for (int Position = 1; Position < kNumberOfDevices; ++Position)
    {
      const int DeviceIndex = mDeviceOrder[Position];
      if (DeviceIndex <= kMasterDeviceIndex || DeviceIndex >= kNumberOfDevices)
      {
        continue;
      }
      const TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
      if (pDevice && pDevice->IsRunning())
      {
        AnyRunning = true;
        if (pDevice->DeClickState() == TMorvexDspDevice::kDeClickFadingOut)
        {
          const int FadeLeft = pDevice->DeClickLength() - pDevice->DeClickPosition();
          if (FadeLeft >= 1 && FadeLeft < Count)
          {
            Count = FadeLeft;
          }
        }
      }
    }
    // Nothing runs (the idle case): the rest of the run has nothing to do.
    if (!AnyRunning)
    {
      return;
    }

    // Each device takes the previous one's output as its dry input.
    for (int Position = 1; Position < kNumberOfDevices; ++Position)
    {
      const int DeviceIndex = mDeviceOrder[Position];
      if (DeviceIndex <= kMasterDeviceIndex || DeviceIndex >= kNumberOfDevices)
      {
        continue;
      }
      TMorvexDspDevice* pDevice = mDeviceTable[DeviceIndex];
      if (pDevice && pDevice->IsRunning())
      {
        pDevice->PreProcess(pLeft + Done, pRight + Done, Count);
        pDevice->Process(pLeft + Done, pRight + Done, Count);
      }
    }

    Done += Count;
  }
}

void TMorvexAudioEngine::AdvanceClocks(int Frames)
{
  mClock += Frames;

  // The loop length is read from the scene only when a position moves.
  if (mHostPlaying)
  {
    mHostPosition = mHostAnchorPosition +
      (double)(mClock - mHostAnchorClock) / mSamplesPerBeat;
    mSequencerPosition = SWrap(mHostPosition - mStartOffset, (double)NumberOfBeats());
  }
  else if (mSequencerRunning)
  {
    mSequencerPosition = SWrap(mSequencerAnchorPosition +
      (double)(mClock - mSequencerAnchorClock) / mSamplesPerBeat, (double)NumberOfBeats());
  }
}

void TMorvexAudioEngine::SetHostPosition(double Position)
{
  mHostPosition = Position;
  mHostAnchorPosition = Position;
  mHostAnchorClock = mClock;
}

void TMorvexAudioEngine::SetSequencerPosition(double Position)
{
  mSequencerPosition = Position;
  mSequencerAnchorPosition = Position;
  mSequencerAnchorClock = mClock;
}

void TMorvexAudioEngine::SetTempo(float BeatsPerMinute)
{
  const float Tempo = SValidTempo(BeatsPerMinute);
  mTempo.store(Tempo, std::memory_order_relaxed);

  const double SamplesPerBeat = (double)((int64_t)mSampleRate * 60) / (double)Tempo;
  if (SamplesPerBeat != mSamplesPerBeat)
  {
    // The positions counted so far used the old beat length.
    SetHostPosition(mHostPosition);
    SetSequencerPosition(mSequencerPosition);
    mSamplesPerBeat = SamplesPerBeat;
  }
  mSamplesPerStep = mSamplesPerBeat / (double)StepsPerBeat();

  for (int i = 0; i < kNumberOfDevices; ++i)
  {
    if (mDeviceTable[i])
    {
      mDeviceTable[i]->SetTempo(Tempo);
    }
  }
}

int TMorvexAudioEngine::StepsPerBeat() const
{
  if (!mpPlayingScene)
  {
    return kDefaultStepsPerBeat;
  }
  return std::clamp(mpPlayingScene->Sequencer()->NumStepsPerBeat().Value(), 1,
    (int)kMaximumNumberOfSteps);
}

int TMorvexAudioEngine::NumberOfBeats() const
{
  return NumberOfBeats(StepsPerBeat());
}

int TMorvexAudioEngine::NumberOfBeats(int Steps) const
{
  if (!mpPlayingScene)
  {
    return kDefaultNumberOfBeats;
  }
  return std::clamp(mpPlayingScene->Sequencer()->NumBeats().Value(), 1,
    (int)kMaximumNumberOfSteps / Steps);
}

int TMorvexAudioEngine::TriggerMode() const
{
  return mpPlayingProgram ? mpPlayingProgram->TriggerMode().Value() :
    (int)TMorvexProgram::kTriggerModeHost;
}
