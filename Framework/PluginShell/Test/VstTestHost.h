#pragma once

#include "Framework/PluginShell/Source/VstSdkTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How often `what` occurs in `text` (a line in a plug-in's log, say).
int gCountOccurrences(const std::string& text, const std::string& what);

// Channel buffers for one process call: one float vector per channel and the
// pointer arrays a host hands to the effect.
class TVstAudioBuffers
{
public:
  TVstAudioBuffers(int numInputs, int numOutputs, int frames);

  int Frames() const { return mFrames; }
  int NumInputs() const { return (int)mInputPointers.size(); }
  int NumOutputs() const { return (int)mOutputPointers.size(); }

  std::vector<float>& Input(int channel) { return mInputs[channel]; }
  std::vector<float>& Output(int channel) { return mOutputs[channel]; }

  // The samples the effect sees, through the pointers (in-place or shared
  // channels included).
  float* InputPointer(int channel) { return mInputPointers[channel]; }
  float* OutputPointer(int channel) { return mOutputPointers[channel]; }

  float** Inputs() { return mInputPointers.data(); }
  float** Outputs() { return mOutputPointers.data(); }

  // Output channel i uses input channel i's buffer, as in-place hosts do.
  void SetInPlace();
  // Input channel `channel` uses the buffer of input channel `sameAs`.
  void ShareInput(int channel, int sameAs);
  // Fills every output buffer with the value (to see what the effect wrote).
  void FillOutputs(float value);
  // Fills every input buffer with a test signal, a different pattern per
  // channel.
  void FillInputsWithTestSignal();

private:
  int mFrames;
  std::vector<std::vector<float>> mInputs;
  std::vector<std::vector<float>> mOutputs;
  std::vector<float*> mInputPointers;
  std::vector<float*> mOutputPointers;
};

// A VST 2 host for tests. It loads a plug-in from a shared object (dlopen,
// "VSTPluginMain", else "main") or from an entry function linked into the
// test, drives the effect only through the record's C entry points, answers
// the plug-in's host callbacks like a real host and records every one of them.
//
// Like a real host it calls the dispatcher on the calling thread and the
// audio calls (process, processReplacing, effProcessEvents) on an audio
// thread of its own, unless told otherwise.
class TVstTestHost
{
public:
  // One host callback made by the plug-in.
  struct TCallback
  {
    AVstSdk::AEffect* mEffect;
    AVstSdk::VstInt32 mOpcode;
    AVstSdk::VstInt32 mIndex;
    AVstSdk::VstIntPtr mValue;
    float mOpt;
    bool mOnAudioThread;
    std::string mText; // the text asked for by audioMasterCanDo
  };

  TVstTestHost();
  // Suspends and closes a loaded effect, then unloads the library.
  ~TVstTestHost();

  TVstTestHost(const TVstTestHost&) = delete;
  TVstTestHost& operator=(const TVstTestHost&) = delete;

  // -----------------------------------------------------------------------------------------------
  // Loading

  // dlopen, resolve the entry and instantiate; false with LastError() set on failure.
  bool Load(const std::string& path);
  // Instantiates from an entry function; the record must carry the VST magic.
  bool Instantiate(AVstSdk::PluginEntryProc entry);

  const std::string& LastError() const { return mLastError; }
  bool EntryIsMain() const { return mEntryIsMain; }
  AVstSdk::AEffect* Effect() const { return mEffect; }

  // effClose (once), answering the effect's answer (0 when nothing is loaded);
  // the record is gone afterwards.
  AVstSdk::VstIntPtr Close();
  // Close, then dlclose.
  void Unload();

  // -----------------------------------------------------------------------------------------------
  // The record's entries

  AVstSdk::VstIntPtr Dispatch(AVstSdk::VstInt32 opcode, AVstSdk::VstInt32 index = 0,
    AVstSdk::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  void SetParameter(AVstSdk::VstInt32 index, float value);
  float GetParameter(AVstSdk::VstInt32 index);

  // On the audio thread; afterwards a playing transport moves on by the frames.
  void ProcessReplacing(float** inputs, float** outputs, AVstSdk::VstInt32 frames);
  void ProcessReplacing(TVstAudioBuffers& buffers, int frames = -1);
  void ProcessAccumulating(float** inputs, float** outputs, AVstSdk::VstInt32 frames);
  void ProcessAccumulating(TVstAudioBuffers& buffers, int frames = -1);

  // effProcessEvents with a VstEvents record built from the events, on the audio thread.
  AVstSdk::VstIntPtr ProcessEvents(const std::vector<AVstSdk::VstEvent*>& events);
  AVstSdk::VstIntPtr SendMidi(std::vector<AVstSdk::VstMidiEvent> events);
  static AVstSdk::VstMidiEvent SMidiEvent(AVstSdk::VstInt32 deltaFrames, uint8_t status,
    uint8_t data1, uint8_t data2);

  // Runs the function on the host's audio thread (or here when there is none).
  void RunOnAudioThread(const std::function<void()>& function);
  void SetUseAudioThread(bool use);

  // -----------------------------------------------------------------------------------------------
  // Host sequences and queries

  // effOpen, effSetSampleRate, effSetBlockSize, effMainsChanged 1, effStartProcess.
  void Start(float sampleRate = 44100.0f, AVstSdk::VstInt32 blockSize = 512);
  // effStopProcess, effMainsChanged 0.
  void Stop();

  // A text query into a 512-byte buffer pre-filled with a guard pattern: the
  // text up to its first zero. LastTextExtent() is the number of bytes the
  // plug-in wrote (up to and including the last changed byte).
  std::string QueryText(AVstSdk::VstInt32 opcode, AVstSdk::VstInt32 index = 0,
    AVstSdk::VstIntPtr value = 0, AVstSdk::VstIntPtr* answer = nullptr);
  size_t LastTextExtent() const { return mLastTextExtent; }

  std::string EffectName() { return QueryText(AVstSdk::effGetEffectName); }
  std::string VendorString() { return QueryText(AVstSdk::effGetVendorString); }
  std::string ProductString() { return QueryText(AVstSdk::effGetProductString); }
  std::string ParameterName(int index) { return QueryText(AVstSdk::effGetParamName, index); }
  std::string ParameterLabel(int index) { return QueryText(AVstSdk::effGetParamLabel, index); }
  std::string ParameterDisplay(int index) { return QueryText(AVstSdk::effGetParamDisplay, index); }
  std::string ProgramName() { return QueryText(AVstSdk::effGetProgramName); }
  std::string ProgramNameIndexed(int index, AVstSdk::VstIntPtr* answer = nullptr)
  {
    return QueryText(AVstSdk::effGetProgramNameIndexed, index, -1, answer);
  }
  AVstSdk::VstIntPtr CanDo(const std::string& text);

  // The plug-in's chunk, copied; the answer of effGetChunk in `size` when given.
  std::vector<char> GetChunk(bool isPreset, AVstSdk::VstIntPtr* size = nullptr);
  AVstSdk::VstIntPtr SetChunk(const std::vector<char>& data, bool isPreset);

  // -----------------------------------------------------------------------------------------------
  // What the host answers

  void SetHostVersion(AVstSdk::VstIntPtr version) { mHostVersion = version; } // 2400
  void SetHostStrings(const std::string& vendor, const std::string& product, int version);
  // Fill all 64 bytes of the vendor and product buffers, with no terminating zero.
  void SetUnterminatedHostStrings(bool unterminated) { mUnterminatedStrings = unterminated; }
  void SetCanDoAnswer(const std::string& text, AVstSdk::VstIntPtr answer);
  void SetAcceptSizeWindow(bool accept) { mAcceptSizeWindow = accept; }
  // -1 (default): realtime on the audio thread, user elsewhere.
  void SetProcessLevel(AVstSdk::VstInt32 level) { mProcessLevel = level; }

  float SampleRate() const { return mSampleRate; }
  AVstSdk::VstInt32 BlockSize() const { return mBlockSize; }

  // The record audioMasterGetTime answers with; change fields and flags freely.
  AVstSdk::VstTimeInfo& TimeInfo() { return mTimeInfo; }
  // false: audioMasterGetTime answers null.
  void SetTimeInfoAvailable(bool available) { mTimeInfoAvailable = available; }
  // Tempo, musical position, 4/4-style time signature and play state, with their flags.
  void SetTransport(double tempo, double ppqPos, bool playing, int numerator = 4,
    int denominator = 4);
  // Playing transport moves samplePos (and a valid ppqPos) on after each process call.
  void SetAdvanceTransport(bool advance) { mAdvanceTransport = advance; }

  // -----------------------------------------------------------------------------------------------
  // What the plug-in did

  std::vector<TCallback> Callbacks() const;
  std::vector<TCallback> Callbacks(std::initializer_list<AVstSdk::VstInt32> opcodes) const;
  int CallbackCount(AVstSdk::VstInt32 opcode) const;

  // Events the plug-in sent with audioMasterProcessEvents: MIDI events in
  // order, the number of events of every call and the types of other events.
  std::vector<AVstSdk::VstMidiEvent> SentMidiEvents() const;
  std::vector<int> SentEventBatches() const;
  std::vector<AVstSdk::VstInt32> SentOtherEventTypes() const;

  void ClearRecords();

private:
  static AVstSdk::VstIntPtr VSTCALLBACK SAudioMaster(AVstSdk::AEffect* effect,
    AVstSdk::VstInt32 opcode, AVstSdk::VstInt32 index, AVstSdk::VstIntPtr value, void* ptr,
    float opt);
  static TVstTestHost* SHostFor(AVstSdk::AEffect* effect);

  AVstSdk::VstIntPtr HandleCallback(AVstSdk::AEffect* effect, AVstSdk::VstInt32 opcode,
    AVstSdk::VstInt32 index, AVstSdk::VstIntPtr value, void* ptr, float opt);
  void WriteHostString(char* buffer, const std::string& text) const;
  bool OnAudioThread() const;
  void AdvanceTransport(int frames);

  void StartAudioThread();
  void StopAudioThread();
  void AudioThreadMain();

  void* mLibrary;
  bool mEntryIsMain;
  AVstSdk::AEffect* mEffect;
  bool mStarted;
  std::string mLastError;
  std::string mDirectory;
  size_t mLastTextExtent;

  AVstSdk::VstIntPtr mHostVersion;
  std::string mVendor;
  std::string mProduct;
  int mVendorVersion;
  bool mUnterminatedStrings;
  std::map<std::string, AVstSdk::VstIntPtr> mCanDoAnswers;
  bool mAcceptSizeWindow;
  AVstSdk::VstInt32 mProcessLevel;
  float mSampleRate;
  AVstSdk::VstInt32 mBlockSize;

  AVstSdk::VstTimeInfo mTimeInfo;
  AVstSdk::VstTimeInfo mTimeInfoAnswer;
  bool mTimeInfoAvailable;
  bool mAdvanceTransport;

  mutable std::mutex mRecordMutex;
  std::vector<TCallback> mCallbacks;
  std::vector<AVstSdk::VstMidiEvent> mSentMidiEvents;
  std::vector<int> mSentEventBatches;
  std::vector<AVstSdk::VstInt32> mSentOtherEventTypes;

  bool mUseAudioThread;
  std::thread mAudioThread;
  std::thread::id mAudioThreadId;
  std::mutex mAudioMutex;
  std::condition_variable mAudioCondition;
  const std::function<void()>* mAudioTask;
  bool mAudioTaskDone;
  bool mAudioQuit;
};

// The platform's loader of plug-in libraries (Test/Linux/VstTestHostLinux.cpp).
// Loading answers the library's handle, or null with the reason in error.
void* gVstTestHostLoadLibrary(const std::string& path, std::string& error);
// Null when the library does not export the name.
void* gVstTestHostFindSymbol(void* library, const char* name);
void gVstTestHostUnloadLibrary(void* library);
