#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/PluginShell/Source/TransportInfo.h"

#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cstdint>
#include <functional>
#include <vector>

// Drives a document and its audio engine offline the way the VST shell
// does: every block runs on the calling thread registered as the audio
// thread, which first processes the commands posted to it, then hands the
// block's MIDI events to the engine and processes the block with the
// host's transport record. Samples are at the engine's scale (+-32768).
//
// The test thread stays the GUI thread between blocks: document edits made
// there reach the engine as posted notifications before the next block.
class TEngineRenderHarness
{
public:
  // One MIDI message at an absolute sample of the rendering.
  struct TMidiMessage
  {
    int64_t mSample;
    uint8_t mStatus;
    uint8_t mData1;
    uint8_t mData2;
  };

  // What the host reports before every block.
  struct THostTransport
  {
    // Without a record the engine keeps its own transport state.
    bool mGiven = true;
    bool mPlaying = false;
    float mTempo = 120.0f;
    // Quarter notes at sample 0 of the rendering.
    double mStartPosition = 0.0;
    // From the block that starts at or after this sample on, the transport
    // stands; -1 for never.
    int64_t mStopSample = -1;
  };

  explicit TEngineRenderHarness(int SampleRate = 44100, int MaximumBlockSize = 4096);
  ~TEngineRenderHarness();

  TEngineRenderHarness(const TEngineRenderHarness&) = delete;
  TEngineRenderHarness& operator=(const TEngineRenderHarness&) = delete;

  TMorvexDocument* Document() const { return mpDocument; }
  TMorvexAudioEngine* Engine() const { return mpEngine; }
  // The document's active program and its active scene.
  TMorvexProgram* Program() const;
  TMorvexScene* Scene() const;

  // Host index of a device's common parameter: 0 weight, 1 mix, 2 pan,
  // 3 volume, 4 filter type, 5 frequency, 6 Q.
  static int SCommonParameterIndex(int DeviceIndex, int Offset);

  THostTransport mTransport;
  std::vector<TMidiMessage> mMidi;

  // Renders the input in blocks of BlockSize (the last one shorter),
  // continuing at the harness's sample position. The outputs are resized to
  // the input's length. AfterBlock, when given, runs after every block with
  // the sample the block started at.
  void Render(const std::vector<float>& Left, const std::vector<float>& Right,
    std::vector<float>& OutLeft, std::vector<float>& OutRight, int BlockSize,
    const std::function<void(int64_t BlockStart)>& AfterBlock = nullptr);
  // Renders Frames samples of silence.
  void RenderSilence(int Frames, int BlockSize,
    const std::function<void(int64_t BlockStart)>& AfterBlock = nullptr);

  // The sample the next block starts at.
  int64_t SamplePosition() const { return mSamplePosition; }
  // The transport record the host gives for a block starting at Sample.
  TTransportInfo TransportAt(int64_t Sample) const;

  // Runs Function as the audio thread, after the commands posted to it.
  template <class TFunction>
  void OnAudioThread(TFunction Function)
  {
    const TThreadManager::TRegisterThread Audio(TThreadManager::kAudio);
    TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
    Function();
  }

  // Lets the GUI thread catch up with what the audio thread posted.
  void ProcessGuiCommands();

private:
  void RenderBlock(const float* pLeft, const float* pRight, float* pOutLeft, float* pOutRight,
    int Frames);

  int mSampleRate;
  int64_t mSamplePosition;
  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexAudioEngine> mpEngine;
  TList<float*> mLeftInputs;
  TList<float*> mRightInputs;
  TList<float*> mLeftOutputs;
  TList<float*> mRightOutputs;
  TTransportInfo mTransportInfo;
  TAudioPluginShell::TEngine::TMidiEventList mBlockEvents;
};
