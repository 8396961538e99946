#pragma once

// What every fuzz target shares: a private home for the run, a tiny VST 2
// host that drives the plug-in through its C entry point, and checks that
// abort the run (so that libFuzzer records the input) when an answer is
// wrong rather than merely unusual.

#include "Framework/PluginShell/Source/VstSdkTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// HOME, XDG folders and TMPDIR point into a temporary tree that is removed
// when the process ends; no display. Call once, before the core types start.
// The process ends with exit() without destroying its static data (see
// FuzzSupport.cpp).
void gFuzzPrepareProcess();
// The temporary tree of gFuzzPrepareProcess.
const std::string& gFuzzRoot();

// The core types, the document types and the plug-in's classes started as
// the plug-in starts them, for targets that use the engine without the
// plug-in; messages to the user are swallowed.
void gFuzzStartEngine();
// Stops what gFuzzStartEngine started (for programs that end normally).
void gFuzzStopEngine();

// Marks the run of one input: exit() while it lasts is a failure. Resets
// the plug-in's random state.
class TFuzzInputScope
{
public:
  TFuzzInputScope();
  ~TFuzzInputScope();
};

// Prints the message and aborts.
[[noreturn]] void gFuzzFail(const char* pMessage);
#define MORVEX_FUZZ_CHECK(Condition) \
  do { if (!(Condition)) { gFuzzFail("check failed: " #Condition); } } while (0)

// One plug-in instance for the whole process, made through the library's
// entry point with a host callback of our own. The host answers like a
// simple real host: version 2400, its sample rate and block size, the time
// info below, accepts MIDI sent back.
class TFuzzHost
{
public:
  // Instantiates, opens and resumes at 44.1 kHz with 4096 frame blocks.
  // Aborts when no instance could be made.
  static TFuzzHost& SInstance();

  AVstSdk::AEffect* Effect() const { return mpEffect; }
  int NumParams() const { return mpEffect->numParams; }
  int NumPrograms() const { return mpEffect->numPrograms; }

  AVstSdk::VstIntPtr Dispatch(AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index = 0,
    AVstSdk::VstIntPtr Value = 0, void* pPtr = nullptr, float Opt = 0.0f);
  void SetParameter(AVstSdk::VstInt32 Index, float Value);
  float GetParameter(AVstSdk::VstInt32 Index);

  // effMainsChanged with the host's bookkeeping of the state.
  void Suspend();
  void Resume();
  bool Resumed() const { return mResumed; }

  // What a host does before it processes: resumed, with a sample rate and
  // block size it could have set; sets them (suspending for it) otherwise.
  void MakeReadyToProcess();
  float SampleRate() const { return mSampleRate; }
  int BlockSize() const { return mBlockSize; }
  // Remembers what the host told the plug-in last.
  void NoteSampleRate(float Rate) { mSampleRate = Rate; }
  void NoteBlockSize(AVstSdk::VstIntPtr Size) { mBlockSize = Size; }

  // processReplacing of the frames (1 to 4096) on a test signal, then checks
  // that every output sample is finite. Ready to process first.
  void Process(int Frames, uint32_t SignalSeed);

  // The chunk the plug-in hands out (copied).
  std::vector<char> GetChunk(bool IsPreset);
  void SetChunk(const std::vector<char>& Bytes, bool IsPreset);

  // The record audioMasterGetTime answers with.
  AVstSdk::VstTimeInfo& TimeInfo() { return mTimeInfo; }
  void ResetTimeInfo();

  // The sane start of a fuzz input: an empty bank (read again only when a
  // bank chunk was set since), program 0, a stopped transport, resumed at
  // 44.1 kHz and 4096 frames.
  void RestoreBaseline();

private:
  TFuzzHost();

  static AVstSdk::VstIntPtr VSTCALLBACK SAudioMaster(AVstSdk::AEffect* pEffect,
    AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index, AVstSdk::VstIntPtr Value, void* pPtr,
    float Opt);

  AVstSdk::AEffect* mpEffect;
  bool mResumed;
  float mSampleRate;
  AVstSdk::VstIntPtr mBlockSize;
  AVstSdk::VstTimeInfo mTimeInfo;
  std::vector<char> mBaselineBank;
  std::vector<char> mBaselineProgram;
  bool mBankChanged;
  std::vector<std::vector<float>> mInputs;
  std::vector<std::vector<float>> mOutputs;
};
