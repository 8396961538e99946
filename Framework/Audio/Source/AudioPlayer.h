#pragma once

#include "Framework/Audio/Source/AudioObject.h"
#include "Framework/Audio/Source/SampleRateScale.h"
#include "Framework/CoreTypes/Source/List.h"

// The host's transport record for one block (defined with the plug-in
// shell's engine role).
class TTransportInfo;

// The audio processor interface: stereo pairs in and out, sample rate,
// maximum block size, the hooks that tell of their changes, and Process.
// Channel counts count stereo pairs.
class TAudioPlayer : public TAudioObject
{
public:
  // A host's announced block size is a hint: buffers are sized for at most
  // this many frames, and longer calls are processed in slices.
  static constexpr int kMaximumBlockSize = 8192;
  // The rates the DSP is built for; buffers sized from the rate stay bounded.
  static constexpr int kMinimumSampleRate = 8000;
  static constexpr int kMaximumSampleRate = 768000;

  // Starts uninitialised with no inputs and no outputs.
  TAudioPlayer(int SampleRate, int BlockSize);
  ~TAudioPlayer() override;

  // True for the plug-in shell's engine role.
  virtual bool IsPluginEngine() const = 0;

  virtual void OnNumberOfInputsChanged(int Pairs) = 0;
  virtual void OnNumberOfOutputsChanged(int Pairs) = 0;
  virtual void OnSampleRateChanged(int SampleRate) = 0;
  virtual void OnBlockSizeChanged(int Frames) = 0;

  // Spare hooks for players that want them; nothing in the shell calls them.
  virtual void OnProcessingStarted() { }
  virtual void OnProcessingStopped() { }

  // Called by MarkInitialized.
  virtual void OnInitialized() { }

  // Processes Frames samples (at most BlockSize). The lists hold one buffer
  // per stereo pair; pTransport is null when the host gave no time
  // information.
  virtual void Process(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
    const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
    const TTransportInfo* pTransport) = 0;

  int NumberOfInputs() const { return mNumberOfInputs; }
  int NumberOfOutputs() const { return mNumberOfOutputs; }
  int SampleRate() const { return mSampleRate; }
  // The maximum number of frames per Process call.
  int BlockSize() const { return mBlockSize; }
  bool IsInitialized() const { return mInitialized; }

  // Each setter stores the value and calls its hook only when it changed.
  void SetNumberOfInputs(int Pairs);
  void SetNumberOfOutputs(int Pairs);
  // Clamped to kMinimumSampleRate..kMaximumSampleRate. Also sets
  // gSampleRateScale := 44100 / SampleRate.
  // When the hook fails (out of memory) the previous rate is set up again
  // and the exception goes on to the caller.
  void SetSampleRate(int SampleRate);
  // gSampleRateScale := 44100 / this player's rate, when it holds another
  // value: a host may run one instance after another at other rates in one
  // process, and a new instance at 44100 Hz sets no rate. Called before the
  // player's ramps run.
  void SelectSampleRateScale() const;
  // A size of 0 or less keeps the current one; larger sizes than
  // kMaximumBlockSize set the maximum. A failing hook is undone as with
  // SetSampleRate.
  void SetBlockSize(int Frames);

  // Initialised := true, then OnInitialized.
  void MarkInitialized();

  // Process with denormals flushed: what the host binding calls per block.
  void ProcessGuarded(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
    const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
    const TTransportInfo* pTransport);

private:
  int mNumberOfOutputs;
  int mNumberOfInputs;
  int mSampleRate;
  int mBlockSize;
  bool mInitialized;
};
