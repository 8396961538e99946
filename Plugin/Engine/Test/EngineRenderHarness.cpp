/*
 * Runs a document and its audio engine offline, block by block, in place of a host. Render cuts
 * the input into blocks and hands each to RenderBlock, which picks the MIDI due in that block,
 * fills in the transport record for its first sample and runs the engine inside OnAudioThread.
 * mSamplePosition ties these together: it selects the messages, dates the record and moves on only
 * after the engine has returned. Edits made between blocks arrive because OnAudioThread processes
 * the posted commands first, while commands posted for the GUI thread wait for ProcessGuiCommands.
 */
#include "Plugin/Engine/Test/EngineRenderHarness.h"

#include "Plugin/Engine/Source/MorvexHostParameters.h"

#include <algorithm>

TEngineRenderHarness::TEngineRenderHarness(int SampleRate, int MaximumBlockSize)
  : mSampleRate(SampleRate),
    mSamplePosition(0),
    mpDocument(new TMorvexDocument())
{
  mpEngine = new TMorvexAudioEngine(mpDocument);

  // What the shell does at construction and resume.
  mpEngine->SetNumberOfInputs(1);
  mpEngine->SetNumberOfOutputs(1);
  mpEngine->SetSampleRate(SampleRate);
  mpEngine->SetBlockSize(MaximumBlockSize);

  // One entry for the single stereo input and output; RenderBlock only overwrites index 0, so the
  // entries must exist first.
  mLeftInputs.Append(nullptr);
  mRightInputs.Append(nullptr);
  mLeftOutputs.Append(nullptr);
  mRightOutputs.Append(nullptr);
  mBlockEvents.PreallocateSpace(64);
}

// Gives up the engine before the document it was built on. The queues are drained before, between
// and after, so commands posted during the engine's release still run while the document is held.
TEngineRenderHarness::~TEngineRenderHarness()
{
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  pCommunicator->ProcessCommandsForAllThreads();
  mpEngine = nullptr;
  pCommunicator->ProcessCommandsForAllThreads();
  mpDocument = nullptr;
  pCommunicator->ProcessCommandsForAllThreads();
}

// Looks the program up by the index value, which a MIDI program change moves at once, not through
// the document's ActiveProgram, which follows on the GUI thread.
TMorvexProgram* TEngineRenderHarness::Program() const
{
  return mpDocument->Program(mpDocument->ActiveProgramIndex().Value());
}

TMorvexScene* TEngineRenderHarness::Scene() const
{
  return Program()->ActiveScene();
}

int TEngineRenderHarness::SCommonParameterIndex(int DeviceIndex, int Offset)
{
  return TMorvexHostParameters::SFirstHostIndex(DeviceIndex) + Offset;
}

void TEngineRenderHarness::ProcessGuiCommands()
{
  TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
}

TTransportInfo TEngineRenderHarness::TransportAt(int64_t Sample) const
{
  TTransportInfo Info;
  const bool Playing = mTransport.mPlaying &&
    (mTransport.mStopSample < 0 || Sample < mTransport.mStopSample);

  Info.mFlags = TTransportInfo::kSampleRateValid | TTransportInfo::kSamplePositionValid |
    TTransportInfo::kMusicalPositionValid | TTransportInfo::kPlayingValid |
    TTransportInfo::kTempoValid;
  Info.mSampleRate = mSampleRate;
  Info.mSamplePosition = (double)Sample;
  Info.mTempo = mTransport.mTempo;
  Info.mPlaying = Playing;

  // The host's song position: where the transport stands it is reported
  // as standing at the stop.
  const double SamplesPerBeat = (double)mSampleRate * 60.0 / (double)mTransport.mTempo;
  // At 44100 Hz and 120 beats per minute a beat has 22050 samples, so sample 33075 reports the
  // start position plus 1.5. With a stop at 8192, later blocks keep reporting the position of
  // 8192.
  const int64_t At = (Playing || mTransport.mStopSample < 0) ? Sample : mTransport.mStopSample;
  Info.mMusicalPosition = mTransport.mStartPosition + (double)At / SamplesPerBeat;
  return Info;
}

void TEngineRenderHarness::RenderBlock(const float* pLeft, const float* pRight,
  float* pOutLeft, float* pOutRight, int Frames)
{
  // The block's MIDI, with offsets into the block, in list order.
  // Keeps its buffer: a block allocates nothing of its own.
  mBlockEvents.DeleteRange(0, mBlockEvents.Size());
  for (const TMidiMessage& Message : mMidi)
  {
    // The whole list is scanned, so it needs no order. In a block of 256 from sample 256, a
    // message at 300 gets offset 44 and one at 512 waits for the next block.
    if (Message.mSample >= mSamplePosition && Message.mSample < mSamplePosition + Frames)
    {
      TAudioPluginShell::TEngine::TMidiEvent Event;
      Event.mStatus = Message.mStatus;
      Event.mData1 = Message.mData1;
      Event.mData2 = Message.mData2;
      Event.mSampleOffset = (int32_t)(Message.mSample - mSamplePosition);
      mBlockEvents.Append(Event);
    }
  }

  mLeftInputs[0] = const_cast<float*>(pLeft);
  mRightInputs[0] = const_cast<float*>(pRight);
  mLeftOutputs[0] = pOutLeft;
  mRightOutputs[0] = pOutRight;

  if (mTransport.mGiven)
  {
    mTransportInfo = TransportAt(mSamplePosition);
  }

  OnAudioThread([&]()
  {
    if (!mBlockEvents.IsEmpty())
    {
      mpEngine->ScheduleMidiEvents(mBlockEvents);
    }
    mpEngine->ProcessGuarded(mLeftInputs, mRightInputs, mLeftOutputs, mRightOutputs, Frames,
      mTransport.mGiven ? &mTransportInfo : nullptr);
  });

  mSamplePosition += Frames;
}

void TEngineRenderHarness::Render(const std::vector<float>& Left,
  const std::vector<float>& Right, std::vector<float>& OutLeft, std::vector<float>& OutRight,
  int BlockSize, const std::function<void(int64_t BlockStart)>& AfterBlock)
{
  const int Length = (int)std::min(Left.size(), Right.size());
  OutLeft.assign((size_t)Length, 0.0f);
  OutRight.assign((size_t)Length, 0.0f);

  for (int Start = 0; Start < Length; Start += BlockSize)
  {
    // BlockSize must be at least 1, or Start would not advance. 1000 samples in blocks of 333 give
    // 333, 333, 333 and 1.
    const int Frames = std::min(BlockSize, Length - Start);
    const int64_t BlockStart = mSamplePosition;
    RenderBlock(Left.data() + Start, Right.data() + Start, OutLeft.data() + Start,
      OutRight.data() + Start, Frames);
    if (AfterBlock)
    {
      AfterBlock(BlockStart);
    }
  }
}

void TEngineRenderHarness::RenderSilence(int Frames, int BlockSize,
  const std::function<void(int64_t BlockStart)>& AfterBlock)
{
  const std::vector<float> Silence((size_t)Frames, 0.0f);
  std::vector<float> OutLeft;
  std::vector<float> OutRight;
  Render(Silence, Silence, OutLeft, OutRight, BlockSize, AfterBlock);
}
