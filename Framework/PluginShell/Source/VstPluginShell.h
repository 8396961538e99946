#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/PluginShell/Source/AudioPluginShell.h"
#include "Framework/PluginShell/Source/TransportInfo.h"
#include "Framework/PluginShell/Source/VstSdk.h"

#include <atomic>
#include <map>

class TVstPluginShell;

// One host parameter as the binding tracks it, keyed by the parameter's
// edit object.
class TVstPluginShellParameterInfo
{
public:
  TVstPluginShellParameterInfo() : mIndex(-1), mGestureOpen(false), mSetByHost(false) { }

  TWeakPtr<TObservable> mpEditObject;
  int mIndex;
  // beginEdit was sent, endEdit is still due.
  bool mGestureOpen;
  // The current change of this parameter comes from the host.
  bool mSetByHost;
};

// Tells the host on the GUI thread that the latency changed.
class TVstPluginShellIoChangedCommand : public TCommand
{
public:
  explicit TVstPluginShellIoChangedCommand(TVstPluginShell* pShell);
  ~TVstPluginShellIoChangedCommand() override;

  void OnProcess() override;

private:
  TPtr<TVstPluginShell> mpShell;
};

// The plug-in shell bound to the VST 2.4 interface. The effect record's
// entries all end up here: the dispatcher entry switches into the
// instance's storage context for every opcode, the audio and parameter
// entries switch for themselves. No exception leaves any of them.
class TVstPluginShell : public TAudioPluginShell, public AVstSdk::AudioEffectX
{
public:
  class TVstEditor;

  enum
  {
    kMaxOutgoingEvents = 512,
    kIncomingEventsReserve = 512,

    // Host buffers use +-1, the engine +-32768.
    kSampleScale = 32768
  };

  // What the dispatcher entry does after the close of an instance: release
  // the instance, take down what the entry point set up for it and destroy
  // its storage context (the entry point installs it; it switches into the
  // context itself). Without a hook the binding only drops the host's
  // reference.
  typedef void (*TPCloseHook)(TVstPluginShell* pShell, TGlobalStorage::TContextId ContextId);
  static void SSetCloseHook(TPCloseHook pHook);

  // pGui may be null: the plug-in then has no editor; else the record
  // declares one.
  TVstPluginShell(AVstSdk::audioMasterCallback HostCallback, TDocument* pDocument,
    TEngine* pEngine, TGui* pGui);
  ~TVstPluginShell() override;

  // TAudioPluginShell
  bool IsHostBinding() const override { return true; }
  bool HasHostConnection() const override { return true; }
  bool ResizeWindow(const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize) override;
  void OnBeginManeuver() override;
  void OnEndManeuver() override;
  void SendMidiEvents(const TEngine::TMidiEventList& Events) override;

  // State
  void open() override;
  void close() override;
  void resume() override;
  void suspend() override;
  // Stored as the SDK does; while resumed the engine takes a new value
  // before the next block (on the audio thread, which owns the engine).
  void setSampleRate(float SampleRate) override;
  void setBlockSize(AVstSdk::VstInt32 BlockSize) override;

  // Names and capabilities
  bool getEffectName(char* pName) override;
  bool getVendorString(char* pText) override;
  bool getProductString(char* pText) override;
  AVstSdk::VstInt32 getVendorVersion() override;
  AVstSdk::VstInt32 keysRequired() override;
  AVstSdk::VstInt32 canDo(char* pText) override;
  // An effect (hosts sort their plug-in lists by it), a synth when flagged so.
  AVstSdk::VstPlugCategory getPlugCategory() override;
  AVstSdk::VstIntPtr vendorSpecific(AVstSdk::VstInt32 Index, AVstSdk::VstIntPtr Value,
    void* pPtr, float Float) override;

  // Pins
  bool getInputProperties(AVstSdk::VstInt32 Index, AVstSdk::VstPinProperties* pProperties) override;
  bool getOutputProperties(AVstSdk::VstInt32 Index,
    AVstSdk::VstPinProperties* pProperties) override;
  bool getSpeakerArrangement(AVstSdk::VstSpeakerArrangement** ppInput,
    AVstSdk::VstSpeakerArrangement** ppOutput) override;
  bool setSpeakerArrangement(AVstSdk::VstSpeakerArrangement* pInput,
    AVstSdk::VstSpeakerArrangement* pOutput) override;

  // Audio and events
  AVstSdk::VstInt32 processEvents(AVstSdk::VstEvents* pEvents) override;
  void process(float** ppInputs, float** ppOutputs, AVstSdk::VstInt32 Frames) override;
  void processReplacing(float** ppInputs, float** ppOutputs, AVstSdk::VstInt32 Frames) override;

  // Unused constant queries.
  virtual int ReservedQueryA() const { return 0; }
  virtual int ReservedQueryB() const { return 0; }

  // Programs and parameters
  AVstSdk::VstInt32 getProgram() override;
  void setProgram(AVstSdk::VstInt32 Program) override;
  void setProgramName(char* pName) override;
  void getProgramName(char* pName) override;
  bool getProgramNameIndexed(AVstSdk::VstInt32 Category, AVstSdk::VstInt32 Index,
    char* pText) override;
  float getParameter(AVstSdk::VstInt32 Index) override;
  void setParameter(AVstSdk::VstInt32 Index, float Value) override;
  void getParameterName(AVstSdk::VstInt32 Index, char* pText) override;
  void getParameterDisplay(AVstSdk::VstInt32 Index, char* pText) override;
  void getParameterLabel(AVstSdk::VstInt32 Index, char* pText) override;

  // Chunks
  AVstSdk::VstInt32 getChunk(void** ppData, bool IsPreset = false) override;
  AVstSdk::VstInt32 setChunk(void* pData, AVstSdk::VstInt32 ByteSize,
    bool IsPreset = false) override;

  // Unused constant query.
  virtual bool ReservedQueryC() const { return true; }

  AVstSdk::VstInt32 fxIdle() override;

  // Reads the host's time information into the transport record; null
  // when the host gave none.
  const TTransportInfo* UpdateTimeInfo();

  bool IsOpened() const { return mOpened; }
  // Null without a GUI.
  TVstEditor* Editor() const { return mpEditor.Object(); }
  bool IsResumed() const { return mResumed; }

  // The effect record's dispatcher.
  static AVstSdk::VstIntPtr VSTCALLBACK SDispatcher(AVstSdk::AEffect* pEffect,
    AVstSdk::VstInt32 Opcode, AVstSdk::VstInt32 Index, AVstSdk::VstIntPtr Value, void* pPtr,
    float Opt);

  // Host workaround bits, computed once per process.
  enum { kForceSettingFocus = 1 << 1 };
  static int SHostWorkaroundFlags();

  // Counts as one of the host's calls in progress while it lives: an
  // effClose that comes meanwhile releases the instance when the last one
  // ends. The platform's editor timer runs its step in one; a close whose
  // wait for that step ran out leaves the editor's close to its end too.
  class TCallScope
  {
  public:
    explicit TCallScope(TVstPluginShell* pShell);
    ~TCallScope();

    TCallScope(const TCallScope&) = delete;
    TCallScope& operator=(const TCallScope&) = delete;

  private:
    TVstPluginShell* const mpShell;
  };

private:
  typedef std::map<TObservable*, TVstPluginShellParameterInfo> TParameterMap;

  static TVstPluginShell* SShellOf(AVstSdk::AEffect* pEffect);

  void LatencyCheck();
  // The engine's block size, then its rate, from the host's values (rates
  // that are no number or not above 0 count as 44100, block sizes not above
  // 0 as 1024), then the scale buffers and the latency check.
  void SetUpEngine(float HostSampleRate, AVstSdk::VstInt32 HostBlockSize);
  // Audio thread, while resumed: a rate or block size that the host set
  // since the engine was set up takes effect now.
  void FollowHostSetUp();
  // Both process calls: the whole call in engine-sized chunks; Accumulate
  // adds the results to the host's outputs.
  void Process(float** ppInputs, float** ppOutputs, int Frames, bool Accumulate);
  void ProcessChunk(float** ppInputs, float** ppOutputs, int Offset, int Frames, int Inputs,
    int Outputs, const TTransportInfo* pTransport, bool Accumulate);
  // The engine's left and right channel lists over the first Inputs and
  // Outputs scaled buffers; built again only when a count or the buffers
  // changed.
  void SetUpChannelLists(int Inputs, int Outputs);
  void ClearOutputs(float** ppOutputs, int Frames);
  // Keeps the previous buffers when the new ones can't be had (and raises).
  void AllocateScaleBuffers();
  void FreeScaleBuffers();
  // Frees every buffer of the list and empties it (keeping its space).
  static void SFreeBuffers(TList<float*>& Buffers);
  bool GetPinProperties(bool Input, AVstSdk::VstInt32 Index,
    AVstSdk::VstPinProperties* pProperties);

  void RefreshParameterMap();
  void DetachParameterMap();
  void AttachDocumentObservers();
  void DetachDocumentObservers();

  // Observer callbacks.
  void OnActiveProgramChanged(TObservable* pSender, int Message);
  void OnProgramNamesChanged(TObservable* pSender, int Message);
  void OnAllParametersChanged(TObservable* pSender, int Message);
  void OnHostDisplayChanged(TObservable* pSender, int Message);
  void OnParameterEdited(TObservable* pSender, int Message);

  static void SCopyText(const TString& Text, char* pBuffer, int Limit);
  // Parameter texts: hosts read them in no agreed encoding, so they get 7-bit ASCII.
  static void SCopyAsciiText(const TString& Text, char* pBuffer, int Limit);
  static TString SReadText(const char* pBuffer, int Limit);

  // The host's dispatcher calls in progress: an effClose that arrives
  // inside one (a host serving its events from a modal dialog's frame)
  // closes the editor at once and releases the instance when the last
  // call returns. The count and the close's mark are one word, read and
  // changed in one step: whichever side sees the other gone releases.
  static const unsigned kReleasePending = 1u << 31;
  static const unsigned kCallCountMask = kReleasePending - 1;
  // False once the host closed the instance.
  static bool SEnterCall(TVstPluginShell* pShell);
  // True when this was the last call of a closed instance: the caller
  // releases it.
  static bool SLeaveCall(TVstPluginShell* pShell);
  static void SRelease(TVstPluginShell* pShell);
  // The editor's close and the GUI thread's last commands, as close runs
  // them.
  void CloseEditor();
  std::atomic<unsigned> mCalls{ 0 };
  // Set by a close that left the editor to the timer's running step:
  // the release closes it first, on the releasing thread.
  bool mEditorCloseLeft = false;

  bool mOpened;
  bool mHostProgramChange;
  bool mChunkLoading;
  bool mManeuverOpen;
  TArray<char> mChunkBytes;
  TParameterMap mParameterMap;
  bool mHostSerializesParameters;
  bool mOwnIdleTimer;
  AVstSdk::VstEvents* mpOutgoingEvents;
  AVstSdk::VstMidiEvent* mpOutgoingMidiEvents;
  bool mResumed;
  // What the host set last and what the engine was last set up from; the
  // host may set them on its GUI thread while the audio thread runs.
  std::atomic<float> mHostSampleRate;
  std::atomic<AVstSdk::VstInt32> mHostBlockSize;
  std::atomic<float> mEngineHostSampleRate;
  std::atomic<AVstSdk::VstInt32> mEngineHostBlockSize;
  AVstSdk::VstSpeakerArrangement mInputArrangement;
  AVstSdk::VstSpeakerArrangement mOutputArrangement;
  TEngine::TMidiEventList mIncomingMidiEvents;
  TList<float*> mLeftInputs;
  TList<float*> mRightInputs;
  TList<float*> mLeftOutputs;
  TList<float*> mRightOutputs;
  // The counts the four lists were built for, -1 when they are to be built.
  int mListedInputs;
  int mListedOutputs;
  TTransportInfo mTransportInfo;

  // The engine's own scaled copies of the host's channels, so that shared
  // and aliased host buffers are read once and never changed: one per
  // input and output channel, the engine's maximum block size each.
  TList<float*> mScaledInputs;
  TList<float*> mScaledOutputs;
  int mScaleBufferLength;
  // The length last asked for: a failed allocation is not retried on every
  // block, only when the engine's block size changes again.
  int mScaleBufferRequest;
  bool mObserversAttached;
  // Also the SDK's editor pointer; the shell, not the SDK's base, releases it.
  TPtr<TVstEditor> mpEditor;
};
