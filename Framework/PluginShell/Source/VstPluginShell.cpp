/*
 * Connects a VST 2 host to a document, an engine and a GUI by overriding the SDK's effect class.
 * Host calls come in through a static dispatcher or directly through the audio and parameter
 * entries; each path switches to the instance's global context before it touches shared objects.
 * Audio is cut into chunks no longer than the shell's own buffers, scaled into the engine's range,
 * processed and scaled back. Document changes return to the host through observers, with flags
 * that stop the host's own changes from echoing. A call counter with a pending bit decides which
 * caller releases the instance after the host has closed it.
 */
#include "Framework/PluginShell/Source/VstPluginShell.h"

#include "Framework/PluginShell/Source/VstPluginShellEditor.h"

#include "Framework/Audio/Source/DenormalGuard.h"
#include "Framework/Audio/Source/SampleBuffers.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/Observer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

using namespace AVstSdk;

namespace {

// One hook for the whole process, shared by all instances. When it is set, SRelease hands the
// instance over to it and does not drop the reference itself.
TVstPluginShell::TPCloseHook spCloseHook = nullptr;

const char* const kLogCategory = "VST Shell";

// Must be called from inside a catch block: it rethrows the current exception to find out its
// type. A std::exception is logged with its text; anything else, or no current exception, falls
// through to the second try block and is logged by place only.
void gLogException(const char* pWhere)
{
  try
  {
    std::exception_ptr pException = std::current_exception();
    if (pException)
    {
      std::rethrow_exception(pException);
    }
  }
  catch (const std::exception& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory, "Exception in %s: %s", pWhere, Exception.what());
    }
    return;
  }
  catch (...)
  {
  }
  try
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory, "Exception in %s", pWhere);
    }
  }
  catch (...)
  {
  }
}

// Raises a flag for a scope and puts the old value back, also on exceptions.
class TFlagScope
{
public:
  // Remembers the old value instead of assuming false, so nested scopes on one flag leave it
  // raised until the outermost one ends.
  TFlagScope(bool& rFlag) : mrFlag(rFlag), mOld(rFlag) { mrFlag = true; }
  ~TFlagScope() { mrFlag = mOld; }

private:
  bool& mrFlag;
  bool mOld;
};

// Also false while there is no thread manager, so callers then skip the GUI work instead of
// running it on an unknown thread.
bool gIsGuiThread()
{
  TThreadManager* pManager = TThreadManager::SThreadManager();
  return pManager && pManager->CurrentThreadIsA(TThreadManager::kGui);
}

// Destination = source * factor, for a host buffer and one of ours, which
// never overlap: the loop vectorises without run-time alias checks.
void gScaleCopy(const float* __restrict pSource, float* __restrict pDestination, int n,
  float Factor)
{
  for (int i = 0; i < n; ++i)
  {
    pDestination[i] = pSource[i] * Factor;
  }
}

void gProcessOwnCommands()
{
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommands();
  }
}

// gProcessOwnCommands for a thread that has just registered as the audio
// thread, without asking the manager again who it is.
void gProcessAudioCommands(const TThreadManager::TRegisterAudioThread& rRegistration)
{
  if (!rRegistration.Registered())
  {
    return;
  }
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommandsOf(TThreadManager::kAudio);
  }
}

// Many hosts never send effIdle: what other threads posted to the GUI
// thread is delivered at the start of every host call that arrives there.
void gProcessGuiCommands()
{
  if (gIsGuiThread())
  {
    gProcessOwnCommands();
  }
}

} // namespace

// =================================================================================================

TVstPluginShellIoChangedCommand::TVstPluginShellIoChangedCommand(TVstPluginShell* pShell)
  : mpShell(pShell)
{
}

TVstPluginShellIoChangedCommand::~TVstPluginShellIoChangedCommand() = default;

// The command waits in the GUI thread's queue after LatencyCheck posted it, so the state is tested
// on delivery: the host may have closed the instance in between.
void TVstPluginShellIoChangedCommand::OnProcess()
{
  if (mpShell && mpShell->IsOpened())
  {
    mpShell->ioChanged();
  }
}

// =================================================================================================

void TVstPluginShell::SSetCloseHook(TPCloseHook pHook)
{
  spCloseHook = pHook;
}

// The order matters: the engine's maxima determine the pin counts given to the host, and the
// engine is then set to the same maxima, so both sides start with the full configuration. The
// parameter map and the observers come last, when the members their callbacks use are ready.
TVstPluginShell::TVstPluginShell(audioMasterCallback HostCallback, TDocument* pDocument,
  TEngine* pEngine, TGui* pGui)
  : TAudioPluginShell(pDocument, pEngine, pGui),
    AudioEffectX(HostCallback, pDocument->NumberOfPrograms(), pDocument->NumberOfParameters()),
    mOpened(false),
    mHostProgramChange(false),
    mChunkLoading(false),
    mManeuverOpen(false),
    mHostSerializesParameters(false),
    mOwnIdleTimer(false),
    mpOutgoingEvents(nullptr),
    mpOutgoingMidiEvents(nullptr),
    mResumed(false),
    mHostSampleRate(sampleRate),
    mHostBlockSize(blockSize),
    mEngineHostSampleRate(0.0f),
    mEngineHostBlockSize(0),
    mListedInputs(-1),
    mListedOutputs(-1),
    mScaleBufferLength(0),
    mScaleBufferRequest(0),
    mObserversAttached(false)
{
  // Room for 512 event pointers: the record itself holds two.
  const size_t EventsBytes = sizeof(VstEvents) + (kMaxOutgoingEvents - 2) * sizeof(VstEvent*);
  mpOutgoingEvents = (VstEvents*)TMemory::Alloc("#VSTShell", EventsBytes);
  // Cleared as a whole, so the reserved fields and the unused event pointers start at zero.
  std::memset((void*)mpOutgoingEvents, 0, EventsBytes);
  mpOutgoingMidiEvents = (VstMidiEvent*)TMemory::Alloc("#VSTShell",
    kMaxOutgoingEvents * sizeof(VstMidiEvent));
  std::memset((void*)mpOutgoingMidiEvents, 0, kMaxOutgoingEvents * sizeof(VstMidiEvent));
  std::memset((void*)&mInputArrangement, 0, sizeof(mInputArrangement));
  std::memset((void*)&mOutputArrangement, 0, sizeof(mOutputArrangement));

  cEffect.version = getVendorVersion();
  // The SDK's own static entry deletes the effect as soon as effClose returns. SDispatcher takes
  // its place because the release may have to wait for a call that is still running.
  cEffect.dispatcher = SDispatcher;
  setUniqueID(pDocument->UniqueId());
  isSynth(pDocument->IsInstrument());
  canProcessReplacing(true);
  // The engine counts stereo pairs and the host counts single channels, hence the factor 2 here
  // and wherever the two meet: 3 engine inputs are 6 host inputs.
  setNumInputs(2 * pEngine->MaxNumberOfInputs());
  setNumOutputs(2 * pEngine->MaxNumberOfOutputs());
  // LatencyCheck compares later latencies with this value, so a change is reported only when the
  // engine departs from what the host was told.
  setInitialDelay(pEngine->Latency());

  pEngine->SetNumberOfInputs(pEngine->MaxNumberOfInputs());
  pEngine->SetNumberOfOutputs(pEngine->MaxNumberOfOutputs());

  programsAreChunks(true);

  if (pGui)
  {
    mpEditor = new TVstEditor(this, pGui);
    setEditor(mpEditor.Object());
  }

  // Space is reserved up front because processEvents fills this list on the audio path.
  if (pEngine->AcceptsMidiInput())
  {
    mIncomingMidiEvents.PreallocateSpace(kIncomingEventsReserve);
  }

  RefreshParameterMap();
  AttachDocumentObservers();
}

TVstPluginShell::~TVstPluginShell()
{
  // Closed and released here, on the instance's thread, before the roles go.
  editor = nullptr;
  // The base's plain pointer has just been cleared because the SDK's destructor deletes whatever
  // editor it still holds, while this object belongs to the reference in mpEditor.
  mpEditor = nullptr;
  // The observers have to go while the document can still be reached; otherwise a later change
  // would call back into a destroyed shell.
  DetachDocumentObservers();
  DetachParameterMap();
  TMemory::Free(mpOutgoingEvents);
  TMemory::Free(mpOutgoingMidiEvents);
  FreeScaleBuffers();
}

// -------------------------------------------------------------------------------------------------

TVstPluginShell* TVstPluginShell::SShellOf(AEffect* pEffect)
{
  if (!pEffect || !pEffect->object)
  {
    return nullptr;
  }
  // Two casts on purpose: the SDK stores its AudioEffect pointer as void*, and the shell has more
  // than one base class. Casting the void* straight to the shell would skip the address adjustment
  // between the base and the whole object.
  return static_cast<TVstPluginShell*>(static_cast<AudioEffect*>(pEffect->object));
}

// Entry for the host's opcodes. A normal call is counted in mCalls for its whole duration, and no
// exception leaves it, since the host could not handle one. effClose is not counted: it runs the
// close, sets the pending bit and releases the instance only if no counted call is under way.
// Example: a call holds the count at 1 and runs a dialog, from which the host sends effClose; the
// close finds the count at 1 and returns, and the first call releases the instance when it leaves.
VstIntPtr VSTCALLBACK TVstPluginShell::SDispatcher(AEffect* pEffect, VstInt32 Opcode,
  VstInt32 Index, VstIntPtr Value, void* pPtr, float Opt)
{
  TVstPluginShell* pShell = SShellOf(pEffect);
  if (!pShell)
  {
    return 0;
  }

  if (Opcode != effClose)
  {
    // The audio path does not count: it never runs a dialog, and the
    // instance must not be released on the audio thread.
    const bool Counted = Opcode != effProcessEvents;
    if (Counted ? !SEnterCall(pShell) : (pShell->mCalls.load() & kReleasePending) != 0)
    {
      // Closed by the host already; only the unwinding calls remain.
      return 0;
    }
    VstIntPtr Result = 0;
    try
    {
      const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
      // Not on the audio path: a host that sends its events on the thread
      // that opened the instance would run the GUI's work inside its block.
      if (Opcode != effProcessEvents)
      {
        gProcessGuiCommands();
      }
      // The context switch ends with this block, before SLeaveCall, so the instance's context is
      // no longer selected here when SRelease runs.
      Result = pShell->dispatcher(Opcode, Index, Value, pPtr, Opt);
    }
    catch (...)
    {
      gLogException("the dispatcher");
      Result = 0;
    }
    // Nothing may touch pShell after a release, which is why the result is kept in a local
    // variable.
    if (Counted && SLeaveCall(pShell))
    {
      SRelease(pShell);
    }
    return Result;
  }

  // The host forgets the record after effClose whatever happens, so the
  // instance goes in any case.
  const TGlobalStorage::TContextId ContextId = pShell->GlobalContextId();
  {
    const TGlobalStorage::TContextSwitch Switch(ContextId);
    try
    {
      gProcessGuiCommands();
      pShell->dispatcher(Opcode, Index, Value, pPtr, Opt);
    }
    catch (...)
    {
      gLogException("close");
    }
  }
  // Setting the bit and reading the count is one atomic step. A call that entered earlier is seen
  // in the old value, and a call that comes later is refused by SEnterCall, so exactly one side
  // does the release.
  if ((pShell->mCalls.fetch_or(kReleasePending) & kCallCountMask) != 0)
  {
    // Inside another call of this instance (its modal dialogs closed with
    // the editor above), or the editor timer's step: that call releases it
    // on its way out.
    return 1;
  }
  SRelease(pShell);
  return 1;
}

// Adds a call unless the close has already set the pending bit. Test and increment must be one
// exchange: with a plain increment after the test, a close in between would see a count of zero
// and release the instance under the new call.
bool TVstPluginShell::SEnterCall(TVstPluginShell* pShell)
{
  unsigned Calls = pShell->mCalls.load();
  do
  {
    if (Calls & kReleasePending)
    {
      return false;
    }
  } while (!pShell->mCalls.compare_exchange_weak(Calls, Calls + 1));
  return true;
}

// True for the caller that must release the instance: the old value was the pending bit plus a
// count of one, so this was the last call out after the close. With two calls inside, the first
// one to leave sees a count of 2 and gets false.
bool TVstPluginShell::SLeaveCall(TVstPluginShell* pShell)
{
  return pShell->mCalls.fetch_sub(1) == (kReleasePending | 1u);
}

// Unlike SEnterCall this can't refuse, so the owner of the scope must know that the instance still
// exists when the scope begins.
TVstPluginShell::TCallScope::TCallScope(TVstPluginShell* pShell)
  : mpShell(pShell)
{
  // Counted even after the close: the close waits for the step or leaves
  // the release to it.
  ++mpShell->mCalls;
}

TVstPluginShell::TCallScope::~TCallScope()
{
  if (SLeaveCall(mpShell))
  {
    SRelease(mpShell);
  }
}

// Last step in the life of an instance, reached once through the call counter. The context id is
// read first because the shell may be gone after the hook or DecRef. Exceptions are logged and
// dropped, as callers include a destructor.
void TVstPluginShell::SRelease(TVstPluginShell* pShell)
{
  const TGlobalStorage::TContextId ContextId = pShell->GlobalContextId();
  if (pShell->mEditorCloseLeft)
  {
    // The step that kept the editor has ended: its close runs here, on the
    // step's thread, before the instance goes.
    pShell->mEditorCloseLeft = false;
    // The calling thread may be outside the instance's context here, for example when a TCallScope
    // ends, so the close selects it again.
    const TGlobalStorage::TContextSwitch Switch(ContextId);
    try
    {
      pShell->CloseEditor();
    }
    catch (...)
    {
      gLogException("the editor's close");
    }
  }
  try
  {
    if (spCloseHook)
    {
      spCloseHook(pShell, ContextId);
    }
    else
    {
      const TGlobalStorage::TContextSwitch Switch(ContextId);
      pShell->DecRef();
    }
  }
  catch (...)
  {
    gLogException("the release");
  }
}

// -------------------------------------------------------------------------------------------------

bool TVstPluginShell::ResizeWindow(const TPointT<int>& CurrentSize,
  const TPointT<int>& RequestedSize)
{
  if (!mpEditor)
  {
    return false;
  }
  return mpEditor->ResizeWindow(CurrentSize, RequestedSize);
}

// A repeated open does no set-up again. It only registers the calling thread for the GUI role when
// it lacks it.
void TVstPluginShell::open()
{
  if (mOpened)
  {
    TThreadManager* pManager = TThreadManager::SThreadManager();
    if (pManager && !pManager->CurrentThreadIsA(TThreadManager::kGui))
    {
      pManager->RegisterThread(TThreadManager::kGui);
    }
    return;
  }
  mOpened = true;
  // Without a timer of our own the host's idle calls drive us.
  mOwnIdleTimer = TVstEditor::StartIdleTimer(this);
  if (!mOwnIdleTimer)
  {
    needIdle();
  }
}

// Stops the timer before the editor is closed, because a timer step may be running inside the
// editor on another thread. If StopIdleTimer reports such a step, the close is only noted in
// mEditorCloseLeft, and SRelease carries it out once the step has left its call scope.
void TVstPluginShell::close()
{
  if (mOpened)
  {
    mOpened = false;
  }
  if (mOwnIdleTimer)
  {
    mOwnIdleTimer = false;
    if (!TVstEditor::StopIdleTimer(this))
    {
      // The timer's step still runs in the editor's frame on its thread:
      // the editor stays until that step ends, which then closes it.
      mEditorCloseLeft = true;
      return;
    }
  }
  CloseEditor();
}

void TVstPluginShell::CloseEditor()
{
  // The editor goes first, and with it every dialog and modal loop it owns:
  // nothing may keep the host's close waiting.
  if (mpEditor && mpEditor->isOpen())
  {
    mpEditor->close();
  }
  // Whatever is still pending for the GUI thread is delivered now, while
  // the instance is whole.
  gProcessGuiCommands();
}

// The engine gets its rate, block size and buffers before OnResume runs. Besides the host, Process
// calls this when a host starts playing without a resume, so it can run on the audio thread too.
void TVstPluginShell::resume()
{
  mResumed = true;
  SetUpEngine(sampleRate, blockSize);
  Engine()->OnResume();
  AudioEffectX::resume();
}

void TVstPluginShell::suspend()
{
  mResumed = false;
  Engine()->OnSuspend();
}

// Only stores the value, for the base class and for FollowHostSetUp. The engine takes it over at
// the next resume or audio call, so its set-up does not change in the middle of a block.
void TVstPluginShell::setSampleRate(float SampleRate)
{
  AudioEffectX::setSampleRate(SampleRate);
  mHostSampleRate.store(SampleRate, std::memory_order_release);
}

void TVstPluginShell::setBlockSize(VstInt32 BlockSize)
{
  AudioEffectX::setBlockSize(BlockSize);
  mHostBlockSize.store(BlockSize, std::memory_order_release);
}

// Notes the host's raw values first, even if the engine then refuses them, so FollowHostSetUp does
// not repeat a failed set-up. Engine and buffers have separate try blocks: a refused rate still
// leaves the buffers matched to the block size the engine kept.
void TVstPluginShell::SetUpEngine(float HostSampleRate, VstInt32 HostBlockSize)
{
  mEngineHostSampleRate.store(HostSampleRate, std::memory_order_relaxed);
  mEngineHostBlockSize.store(HostBlockSize, std::memory_order_relaxed);

  // A rate that is not a number (or beyond int) counts as unset; the
  // engine clamps the rest to the rates it supports.
  int Rate = (std::isfinite(HostSampleRate) && HostSampleRate > 0.0f &&
    HostSampleRate < 2147483520.0f) ? (int)HostSampleRate : 0;
  // Catches the unset case and rates between 0 and 1 alike: 0.5 passes the range test above,
  // becomes 0 in the cast and ends up as 44100.
  if (Rate <= 0)
  {
    Rate = 44100;
  }
  const int Block = (HostBlockSize > 0) ? HostBlockSize : 1024;
  TEngine* pEngine = Engine();
  try
  {
    pEngine->SetBlockSize(Block);
    pEngine->SetSampleRate(Rate);
  }
  catch (...)
  {
    // The engine went back to its previous set-up and keeps working with it.
    gLogException("resume");
  }

  try
  {
    AllocateScaleBuffers();
  }
  catch (...)
  {
    gLogException("resume");
  }
  LatencyCheck();
}

void TVstPluginShell::FollowHostSetUp()
{
  // Compared as the host gave them, so that a set-up that failed is not
  // tried again on every block, only when the host sets something new.
  const float HostSampleRate = mHostSampleRate.load(std::memory_order_acquire);
  const VstInt32 HostBlockSize = mHostBlockSize.load(std::memory_order_acquire);
  const float EngineSampleRate = mEngineHostSampleRate.load(std::memory_order_relaxed);
  // The bits are compared, not the numbers: NaN differs from itself, so with a normal comparison a
  // host rate of NaN would start a new set-up on every block.
  if (std::memcmp(&HostSampleRate, &EngineSampleRate, sizeof(float)) != 0 ||
      HostBlockSize != mEngineHostBlockSize.load(std::memory_order_relaxed))
  {
    SetUpEngine(HostSampleRate, HostBlockSize);
  }
}

// Runs after each set-up and in every audible Process call, so a latency that changes while
// playing is noticed too. The new value is in the effect record at once, but the host is told
// through a command on the GUI thread, because this may be the audio thread.
void TVstPluginShell::LatencyCheck()
{
  const int Latency = Engine()->Latency();
  if (Latency != cEffect.initialDelay)
  {
    cEffect.initialDelay = Latency;
    if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
    {
      pCommunicator->AddCommand(TThreadManager::kGui, new TVstPluginShellIoChangedCommand(this));
    }
  }
}

// Returns 0 on a thread without the GUI role, where the queued GUI commands must not be run.
VstInt32 TVstPluginShell::fxIdle()
{
  if (gIsGuiThread())
  {
    gProcessOwnCommands();
    return 1;
  }
  return 0;
}

// -------------------------------------------------------------------------------------------------
// Audio

void TVstPluginShell::AllocateScaleBuffers()
{
  TEngine* pEngine = Engine();
  const int Length = pEngine->BlockSize();
  const int Inputs = 2 * pEngine->MaxNumberOfInputs();
  const int Outputs = 2 * pEngine->MaxNumberOfOutputs();
  // Noted before anything can fail. Process compares this with the engine's block size, so a
  // length that can't be had is not tried again on each block.
  mScaleBufferRequest = Length;
  if (Length == mScaleBufferLength && mScaledInputs.Size() == Inputs &&
      mScaledOutputs.Size() == Outputs)
  {
    return;
  }

  // All new buffers first: when one can't be had the old ones stay.
  TList<float*> NewBuffers;
  try
  {
    // The space in all lists is reserved before the first buffer is made. Otherwise an Append that
    // fails right after AlignedAlloc would lose the buffer, since SFreeBuffers only sees what is
    // in the list.
    NewBuffers.PreallocateSpace(Inputs + Outputs);
    mScaledInputs.PreallocateSpace(Inputs);
    mScaledOutputs.PreallocateSpace(Outputs);
    mLeftInputs.PreallocateSpace(Inputs);
    mRightInputs.PreallocateSpace(Inputs);
    mLeftOutputs.PreallocateSpace(Outputs);
    mRightOutputs.PreallocateSpace(Outputs);
    for (int i = 0; i < Inputs + Outputs; ++i)
    {
      float* pBuffer = (float*)TMemory::AlignedAlloc("#VSTShell", Length * sizeof(float), 32);
      NewBuffers.Append(pBuffer);
      gClearSamples(pBuffer, Length);
    }
  }
  catch (...)
  {
    SFreeBuffers(NewBuffers);
    throw;
  }

  // The lists keep their space, so the appends below can't fail.
  SFreeBuffers(mScaledInputs);
  SFreeBuffers(mScaledOutputs);
  for (int i = 0; i < Inputs; ++i)
  {
    mScaledInputs.Append(NewBuffers[i]);
  }
  // NewBuffers holds the inputs first and the outputs after them: with 4 inputs, output 0 is entry
  // 4.
  for (int i = 0; i < Outputs; ++i)
  {
    mScaledOutputs.Append(NewBuffers[Inputs + i]);
  }
  mScaleBufferLength = Length;
  // The left and right lists still point to the freed buffers. A count of -1 matches no real count
  // and makes SetUpChannelLists rebuild them before the next chunk.
  mListedInputs = -1;
  mListedOutputs = -1;
}

void TVstPluginShell::SFreeBuffers(TList<float*>& Buffers)
{
  for (int i = 0; i < Buffers.Size(); ++i)
  {
    TMemory::AlignedFree(Buffers[i]);
  }
  Buffers.ClearEntries();
}

void TVstPluginShell::FreeScaleBuffers()
{
  SFreeBuffers(mScaledInputs);
  SFreeBuffers(mScaledOutputs);
  mScaledInputs.Empty();
  mScaledOutputs.Empty();
  mScaleBufferLength = 0;
  mListedInputs = -1;
  mListedOutputs = -1;
}

// Goes by the channel count announced to the host, not by the engine's active outputs, so channels
// the engine doesn't use are silenced as well. Null channel pointers are skipped.
void TVstPluginShell::ClearOutputs(float** ppOutputs, int Frames)
{
  if (!ppOutputs || Frames <= 0)
  {
    return;
  }
  for (int i = 0; i < cEffect.numOutputs; ++i)
  {
    if (ppOutputs[i])
    {
      gClearSamples(ppOutputs[i], Frames);
    }
  }
}

void TVstPluginShell::processReplacing(float** ppInputs, float** ppOutputs, VstInt32 Frames)
{
  Process(ppInputs, ppOutputs, Frames, false);
}

void TVstPluginShell::process(float** ppInputs, float** ppOutputs, VstInt32 Frames)
{
  Process(ppInputs, ppOutputs, Frames, true);
}

// Common path of both audio entries. The host calls these directly and not through the dispatcher,
// so the context switch and the exception barrier are needed here again. Pending commands run
// first, then set-up changes, then the buffer check, and only then are the chunk length and
// channel counts read, since each earlier step can change them.
void TVstPluginShell::Process(float** ppInputs, float** ppOutputs, int Frames, bool Accumulate)
{
  if (Frames <= 0)
  {
    return;
  }
  try
  {
    const TGlobalStorage::TContextSwitch Switch(GlobalContextId());
    TEngine* pEngine = Engine();

    // Tested before the thread takes the audio role, so a silent engine costs neither commands nor
    // set-up.
    if (pEngine->IsSilent())
    {
      ClearOutputs(ppOutputs, Frames);
      return;
    }

    const TThreadManager::TRegisterAudioThread RegisterAudio;
    // The notifications below may move ramps already.
    pEngine->SelectSampleRateScale();
    gProcessAudioCommands(RegisterAudio);

    // Some hosts play without resuming first. resume sets the engine up with the current host
    // values, so FollowHostSetUp below normally finds nothing left to do.
    if (!mResumed)
    {
      resume();
    }
    FollowHostSetUp();
    LatencyCheck();
    // A change of the engine's block size without a resume, or buffers that
    // could not be had at resume.
    if (mScaleBufferRequest != pEngine->BlockSize())
    {
      AllocateScaleBuffers();
    }

    // No buffers were ever allocated when this is below 1. Returning here also keeps the loop
    // below from advancing by zero frames forever.
    const int MaxFrames = mScaleBufferLength;
    if (MaxFrames < 1)
    {
      if (!Accumulate)
      {
        ClearOutputs(ppOutputs, Frames);
      }
      return;
    }
    // Null, or a pointer to mTransportInfo itself: what the loop changes in that member reaches
    // the engine through this pointer.
    const TTransportInfo* pTransport = UpdateTimeInfo();
    // The same channels for every chunk of the call.
    const int Inputs = std::min(2 * pEngine->NumberOfInputs(), (int)mScaledInputs.Size());
    const int Outputs = std::min(2 * pEngine->NumberOfOutputs(), (int)mScaledOutputs.Size());
    SetUpChannelLists(Inputs, Outputs);
    for (int Offset = 0; Offset < Frames; Offset += MaxFrames)
    {
      // With 1000 frames and buffers of 512 the loop makes two chunks: 512 frames at offset 0 and
      // 488 at offset 512.
      const int n = (Frames - Offset < MaxFrames) ? Frames - Offset : MaxFrames;
      if (pTransport && Offset > 0)
      {
        // Later chunks of one host call start later in the host's timeline.
        mTransportInfo.mSamplePosition += MaxFrames;
        if (mTransportInfo.IsValid(TTransportInfo::kMusicalPositionValid |
              TTransportInfo::kTempoValid) && mTransportInfo.mSampleRate > 0)
        {
          // Musical positions count quarter notes. At 120 BPM and 44100 Hz a step of 512 frames
          // adds 512 * 120 / 60 / 44100, about 0.0232.
          mTransportInfo.mMusicalPosition +=
            (double)MaxFrames * mTransportInfo.mTempo / 60.0 / mTransportInfo.mSampleRate;
        }
      }
      ProcessChunk(ppInputs, ppOutputs, Offset, n, Inputs, Outputs, pTransport, Accumulate);
    }
  }
  catch (...)
  {
    // Some chunks may be written already, so the whole host block is silenced. When accumulating,
    // the buffers hold other sources' audio too and are left as they are.
    if (!Accumulate)
    {
      ClearOutputs(ppOutputs, Frames);
    }
    gLogException("process");
  }
}

// Splits the interleaved pairs into the engine's left and right lists: of channels 0 to 3, the
// left list gets 0 and 2 and the right list 1 and 3. The lists are kept while the counts stay the
// same, as the buffers behind them change only in AllocateScaleBuffers, which resets the counts.
void TVstPluginShell::SetUpChannelLists(int Inputs, int Outputs)
{
  if (Inputs == mListedInputs && Outputs == mListedOutputs)
  {
    return;
  }
  // The lists' space was reserved with the buffers: no append allocates.
  mLeftInputs.ClearEntries();
  mRightInputs.ClearEntries();
  mLeftOutputs.ClearEntries();
  mRightOutputs.ClearEntries();
  for (int i = 0; i < Inputs; ++i)
  {
    ((i % 2 == 0) ? mLeftInputs : mRightInputs).Append(mScaledInputs[i]);
  }
  for (int i = 0; i < Outputs; ++i)
  {
    ((i % 2 == 0) ? mLeftOutputs : mRightOutputs).Append(mScaledOutputs[i]);
  }
  mListedInputs = Inputs;
  mListedOutputs = Outputs;
}

// Handles one chunk of at most mScaleBufferLength frames. Offset applies to the host's buffers
// only; our own are filled from their start for each chunk.
void TVstPluginShell::ProcessChunk(float** ppInputs, float** ppOutputs, int Offset, int Frames,
  int Inputs, int Outputs, const TTransportInfo* pTransport, bool Accumulate)
{
  TEngine* pEngine = Engine();

  // The scaling runs with denormals flushed, as gScaleSamples does; the
  // copies and scalings of the channels are one pass each.
  const TDenormalGuard DenormalGuard;

  // Read every host input before any output is written: outputs may alias
  // inputs, and inputs may share one buffer.
  for (int i = 0; i < Inputs; ++i)
  {
    float* pScaled = mScaledInputs[i];
    if (ppInputs && i < cEffect.numInputs && ppInputs[i])
    {
      gScaleCopy(ppInputs[i] + Offset, pScaled, Frames, (float)kSampleScale);
    }
    else
    {
      // A missing host channel must be cleared, or the engine would hear the previous chunk again.
      gClearSamples(pScaled, Frames);
    }
  }

  // ProcessGuarded's own guard would set the same mode again.
  pEngine->Process(mLeftInputs, mRightInputs, mLeftOutputs, mRightOutputs, Frames, pTransport);

  if (!ppOutputs)
  {
    return;
  }
  // Exact counterpart of the factor applied to the inputs, so a signal the engine passes through
  // comes back at its original level.
  const float Unscale = 1.0f / (float)kSampleScale;
  for (int i = 0; i < cEffect.numOutputs; ++i)
  {
    float* pHost = ppOutputs[i];
    if (!pHost)
    {
      continue;
    }
    pHost += Offset;
    if (i < Outputs)
    {
      float* pScaled = mScaledOutputs[i];
      if (Accumulate)
      {
        // Scaling in place is fine here: the buffer is ours and the engine's output in it is not
        // needed again after the addition.
        gScaleSamples(pScaled, Frames, Unscale);
        gAddSamples(pScaled, pHost, Frames);
      }
      else
      {
        gScaleCopy(pScaled, pHost, Frames, Unscale);
      }
    }
    else if (!Accumulate)
    {
      // The host counts more outputs than the engine has active. In replacing mode these must not
      // keep old data; when accumulating, adding nothing is correct.
      gClearSamples(pHost, Frames);
    }
  }
}

// -------------------------------------------------------------------------------------------------
// MIDI and time

VstInt32 TVstPluginShell::processEvents(VstEvents* pEvents)
{
  TEngine* pEngine = Engine();
  // A silent engine still answers whether it takes MIDI, but the events themselves are dropped.
  if (pEngine->IsSilent())
  {
    return pEngine->AcceptsMidiInput() ? 1 : 0;
  }

  // The same order as in Process: register the thread, select the rate scale, then deliver
  // commands. A host may send events before the block they belong to, so this can be the first
  // audio call of a cycle.
  const TThreadManager::TRegisterAudioThread RegisterAudio;
  pEngine->SelectSampleRateScale();
  gProcessAudioCommands(RegisterAudio);

  if (!pEngine->AcceptsMidiInput())
  {
    return 0;
  }
  // The events' offsets and quantised changes count in the rate the
  // block will play at.
  if (mResumed)
  {
    FollowHostSetUp();
  }

  // The list is rebuilt for each call, and ScheduleMidiEvents gets it even when it is empty.
  mIncomingMidiEvents.ClearEntries();
  if (pEvents)
  {
    // The host's array is longer than the two declared slots.
    VstEvent* const* ppEvents = pEvents->events;
    for (int i = 0; i < pEvents->numEvents; ++i)
    {
      const VstEvent* pEvent = ppEvents[i];
      // Only short MIDI messages fit the engine's three-byte event. Other types, such as system
      // exclusive, and null entries are skipped.
      if (pEvent && pEvent->type == kVstMidiType)
      {
        const VstMidiEvent* pMidi = (const VstMidiEvent*)pEvent;
        TEngine::TMidiEvent Event;
        // The SDK's bytes are plain char, often signed: a note-on 0x90 reads as -112 there, and
        // the cast turns it back into 144.
        Event.mStatus = (uint8_t)pMidi->midiData[0];
        Event.mData1 = (uint8_t)pMidi->midiData[1];
        Event.mData2 = (uint8_t)pMidi->midiData[2];
        Event.mSampleOffset = pMidi->deltaFrames;
        mIncomingMidiEvents.Append(Event);
      }
    }
  }
  pEngine->ScheduleMidiEvents(mIncomingMidiEvents);
  return 1;
}

// Sends the list to the host in batches built in preallocated records, so nothing is allocated
// here. 600 events go out as one batch of 512 and one of 88; an empty list sends nothing. The
// records are filled again for the next batch, so their content holds only during the host call.
void TVstPluginShell::SendMidiEvents(const TEngine::TMidiEventList& Events)
{
  std::memset((void*)mpOutgoingEvents, 0, 32);
  int Slot = 0;
  for (int i = 0; i < Events.Size(); ++i)
  {
    VstMidiEvent* pMidi = &mpOutgoingMidiEvents[Slot];
    mpOutgoingEvents->events[Slot] = (VstEvent*)pMidi;
    std::memset((void*)pMidi, 0, 32);
    pMidi->type = kVstMidiType;
    pMidi->midiData[0] = (char)Events[i].mStatus;
    pMidi->midiData[1] = (char)Events[i].mData1;
    pMidi->midiData[2] = (char)Events[i].mData2;
    pMidi->deltaFrames = Events[i].mSampleOffset;
    ++Slot;
    if (Slot == kMaxOutgoingEvents)
    {
      mpOutgoingEvents->numEvents = kMaxOutgoingEvents;
      sendVstEventsToHost(mpOutgoingEvents);
      Slot = 0;
    }
  }
  if (Slot > 0)
  {
    mpOutgoingEvents->numEvents = Slot;
    sendVstEventsToHost(mpOutgoingEvents);
  }
}

// Fills mTransportInfo from the host's time info and returns it, or null if the host gives none or
// no positive sample rate; the negated test catches NaN too. The flags are assigned afresh at each
// call: a field the host no longer supplies may keep its old value, but is not marked valid.
const TTransportInfo* TVstPluginShell::UpdateTimeInfo()
{
  const VstTimeInfo* pInfo =
    getTimeInfo(kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | kVstTimeSigValid);
  if (!pInfo || !(pInfo->sampleRate > 0.0))
  {
    return nullptr;
  }

  TTransportInfo& rInfo = mTransportInfo;
  rInfo.mFlags = TTransportInfo::kSampleRateValid | TTransportInfo::kBlockSizeValid |
    TTransportInfo::kPlayingValid;
  // Rate and block size come from what the host set on the effect, not from the time record.
  rInfo.mSampleRate = (int32_t)sampleRate;
  rInfo.mBlockSize = blockSize;
  // Recording counts as playing, for hosts that set only the recording flag.
  rInfo.mPlaying = (pInfo->flags & (kVstTransportPlaying | kVstTransportRecording)) != 0;
  rInfo.mFlags |= TTransportInfo::kOfflineValid;
  rInfo.mOffline = (getCurrentProcessLevel() == kVstProcessLevelOffline) ? 1 : 0;

  // Tempos outside the open range from 0 to 9999 are treated as not supplied, which also keeps
  // zero and NaN away from the position arithmetic in Process.
  if ((pInfo->flags & kVstTempoValid) && pInfo->tempo > 0.0 && pInfo->tempo < 9999.0)
  {
    rInfo.mTempo = (float)pInfo->tempo;
    rInfo.mFlags |= TTransportInfo::kTempoValid;
  }
  if ((pInfo->flags & kVstTimeSigValid) && pInfo->timeSigNumerator >= 1 &&
      pInfo->timeSigNumerator <= 998 && pInfo->timeSigDenominator >= 1 &&
      pInfo->timeSigDenominator <= 998)
  {
    rInfo.mTimeSignatureNumerator = pInfo->timeSigNumerator;
    rInfo.mTimeSignatureDenominator = pInfo->timeSigDenominator;
    rInfo.mFlags |= TTransportInfo::kTimeSignatureValid;
  }
  rInfo.mSamplePosition = pInfo->samplePos;
  rInfo.mFlags |= TTransportInfo::kSamplePositionValid;
  if (pInfo->flags & kVstPpqPosValid)
  {
    rInfo.mMusicalPosition = pInfo->ppqPos;
    rInfo.mFlags |= TTransportInfo::kMusicalPositionValid;
  }
  if (pInfo->flags & kVstCyclePosValid)
  {
    rInfo.mCycleActive = (pInfo->flags & kVstTransportCycleActive) != 0;
    rInfo.mCycleStart = pInfo->cycleStartPos;
    rInfo.mCycleEnd = pInfo->cycleEndPos;
    rInfo.mFlags |= TTransportInfo::kCycleValid;
  }
  return &rInfo;
}

// -------------------------------------------------------------------------------------------------
// Pins

bool TVstPluginShell::GetPinProperties(bool Input, VstInt32 Index, VstPinProperties* pProperties)
{
  if (!pProperties)
  {
    return false;
  }
  TEngine* pEngine = Engine();
  const int Active = 2 * (Input ? pEngine->NumberOfInputs() : pEngine->NumberOfOutputs());
  const int Max = 2 * (Input ? pEngine->MaxNumberOfInputs() : pEngine->MaxNumberOfOutputs());
  // With one of two possible inputs active, indices 0 and 1 get a name and the active flag, 2 and
  // 3 a zeroed record that still counts as answered, and 4 is logged and refused.
  if (Index >= 0 && Index < Active)
  {
    std::memset((void*)pProperties, 0, sizeof(VstPinProperties));
    const TString Name = Input ? pEngine->InputPinName(Index) : pEngine->OutputPinName(Index);
    SCopyText(Name, pProperties->label, 64);
    // The limits include the terminator, so the short label keeps at most 7 bytes of the same
    // name.
    SCopyText(Name, pProperties->shortLabel, 8);
    pProperties->flags = kVstPinIsActive | kVstPinIsStereo;
    pProperties->arrangementType = 0;
    return true;
  }
  if (Index >= 0 && Index < Max)
  {
    std::memset((void*)pProperties, 0, sizeof(VstPinProperties));
    return true;
  }
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine(kLogCategory,
      Input ? "Host queries unregistered input pin: %d" : "Host queries unregistered output pin: %d",
      (int)Index);
  }
  return false;
}

bool TVstPluginShell::getInputProperties(VstInt32 Index, VstPinProperties* pProperties)
{
  return GetPinProperties(true, Index, pProperties);
}

bool TVstPluginShell::getOutputProperties(VstInt32 Index, VstPinProperties* pProperties)
{
  return GetPinProperties(false, Index, pProperties);
}

// The host gets pointers to members, not copies. They stay owned by the shell, and the next call
// overwrites what they point to.
bool TVstPluginShell::getSpeakerArrangement(VstSpeakerArrangement** ppInput,
  VstSpeakerArrangement** ppOutput)
{
  std::memset((void*)&mInputArrangement, 0, sizeof(mInputArrangement));
  std::memset((void*)&mOutputArrangement, 0, sizeof(mOutputArrangement));
  mInputArrangement.type = kSpeakerArrStereo;
  mInputArrangement.numChannels = 2 * Engine()->NumberOfInputs();
  mOutputArrangement.type = kSpeakerArrStereo;
  mOutputArrangement.numChannels = 2 * Engine()->NumberOfOutputs();
  if (ppInput)
  {
    *ppInput = &mInputArrangement;
  }
  if (ppOutput)
  {
    *ppOutput = &mOutputArrangement;
  }
  return true;
}

// Accepts or refuses a channel configuration as a whole; a refused one leaves the engine
// unchanged. The full configuration is accepted at any time, others only while suspended. An
// instrument may take any even counts up to its maxima, including zero. An effect must keep all
// its inputs and at least one output pair: with maxima of 1 input and 4 outputs, 2 in and 4 out
// passes, 0 in and 4 out does not.
bool TVstPluginShell::setSpeakerArrangement(VstSpeakerArrangement* pInput,
  VstSpeakerArrangement* pOutput)
{
  if (!pInput || !pOutput)
  {
    return false;
  }
  TEngine* pEngine = Engine();
  const int MaxIn = pEngine->MaxNumberOfInputs();
  const int MaxOut = pEngine->MaxNumberOfOutputs();
  const int In = pInput->numChannels;
  const int Out = pOutput->numChannels;

  if (In == 2 * MaxIn && Out == 2 * MaxOut)
  {
    pEngine->SetNumberOfInputs(In / 2);
    pEngine->SetNumberOfOutputs(Out / 2);
    return true;
  }
  if (mResumed)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory,
        "Host requests channel config change while plugin is running");
    }
    return false;
  }
  if (Document()->IsInstrument())
  {
    if (In >= 0 && Out >= 0 && In % 2 == 0 && Out % 2 == 0 && In / 2 <= MaxIn &&
        Out / 2 <= MaxOut)
    {
      pEngine->SetNumberOfInputs(In / 2);
      pEngine->SetNumberOfOutputs(Out / 2);
      return true;
    }
    return false;
  }
  if (In == 2 * MaxIn && Out % 2 == 0 && Out >= 2 && Out <= 2 * MaxOut)
  {
    pEngine->SetNumberOfInputs(MaxIn);
    pEngine->SetNumberOfOutputs(Out / 2);
    return true;
  }
  return false;
}

// -------------------------------------------------------------------------------------------------
// Texts

void TVstPluginShell::SCopyText(const TString& Text, char* pBuffer, int Limit)
{
  if (!pBuffer || Limit <= 0)
  {
    return;
  }
  TArray<char> Bytes;
  Text.CreateCStringArray(Bytes, TString::kPlatformEncoding);
  int Count = Bytes.Size();
  // The encoded bytes may carry their terminator already.
  while (Count > 0 && Bytes[Count - 1] == 0)
  {
    --Count;
  }
  // One byte is kept for the terminator: a limit of 8 leaves 7 bytes of text.
  if (Count > Limit - 1)
  {
    Count = Limit - 1;
  }
  if (Count > 0)
  {
    std::memcpy(pBuffer, Bytes.FirstRead(), (size_t)Count);
  }
  pBuffer[Count] = 0;
}

// Writes a text that any host can show, whatever encoding it expects: the degree sign becomes
// "deg", so "45°" reads "45deg", and other characters outside printable ASCII become a question
// mark. Append stops at Limit - 1, so the terminator always has room.
void TVstPluginShell::SCopyAsciiText(const TString& Text, char* pBuffer, int Limit)
{
  if (!pBuffer || Limit <= 0)
  {
    return;
  }
  int Count = 0;
  const auto Append = [&](const char* pPart) {
    for (; *pPart && Count < Limit - 1; ++pPart)
    {
      pBuffer[Count++] = *pPart;
    }
  };
  for (int Index = 0; Index < Text.Size(); ++Index)
  {
    const char16_t Char = Text[Index];
    if (Char == u'\u00B0')
    {
      Append("deg");
    }
    else if (Char >= 32 && Char < 127)
    {
      const char Plain[2] = { (char)Char, 0 };
      Append(Plain);
    }
    else if (Char >= 0xDC00 && Char < 0xE000)
    {
      // The second half of a surrogate pair: its first half gave the '?' already.
    }
    else
    {
      Append("?");
    }
  }
  pBuffer[Count] = 0;
}

// Reads at most Limit bytes, so the host's text need not be terminated. Limit must stay below 512,
// because the terminator goes into the local array after the last byte; the callers here use 64
// and 256.
TString TVstPluginShell::SReadText(const char* pBuffer, int Limit)
{
  if (!pBuffer)
  {
    return TString();
  }
  int Length = 0;
  while (Length < Limit && pBuffer[Length] != 0)
  {
    ++Length;
  }
  char Text[512];
  std::memcpy(Text, pBuffer, (size_t)Length);
  Text[Length] = 0;
  return TString(Text, TString::kPlatformEncoding);
}

// -------------------------------------------------------------------------------------------------
// Names and capabilities

bool TVstPluginShell::getEffectName(char* pName)
{
  SCopyText(TProductDescription::ProductName(), pName, 64);
  return true;
}

bool TVstPluginShell::getProductString(char* pText)
{
  SCopyText(TProductDescription::ProductName(), pText, 64);
  return true;
}

bool TVstPluginShell::getVendorString(char* pText)
{
  SCopyText(TProductDescription::ProductVendorName(), pText, 64);
  return true;
}

VstInt32 TVstPluginShell::getVendorVersion()
{
  // Version 1.2.3 becomes 123. The constructor stores the same number in the effect record.
  return TProductDescription::MajorVersion() * 100 + TProductDescription::MinorVersion() * 10 +
    TProductDescription::RevisionVersion();
}

VstInt32 TVstPluginShell::keysRequired()
{
  TGui* pGui = Gui();
  if (!pGui)
  {
    return 0;
  }
  return (pGui->KeyboardFocusObservable() || pGui->WantsKeyboardFocus()) ? 1 : 0;
}

VstPlugCategory TVstPluginShell::getPlugCategory()
{
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategEffect;
}

// Follows the SDK's convention: 1 is yes, -1 is no and 0 is don't know.
VstInt32 TVstPluginShell::canDo(char* pText)
{
  if (!pText)
  {
    return -1;
  }
  const auto Is = [pText](const char* pCandidate) { return std::strcmp(pText, pCandidate) == 0; };

  if (Is("receiveVstEvents") || Is("receiveVstMidiEvent") || Is("receiveVstMidiEvents"))
  {
    return Engine()->AcceptsMidiInput() ? 1 : -1;
  }
  if (Is("sendVstEvents") || Is("sendVstMidiEvent") || Is("sendVstMidiEvents"))
  {
    return Engine()->SendsMidiOutput() ? 1 : -1;
  }
  if (Is("receiveVstTimeInfo"))
  {
    return 1;
  }
  if (Is("canSerializeParameters"))
  {
    // The question itself has an effect: a host that asks this is taken to know the extension, and
    // vendorSpecific answers its requests from then on.
    mHostSerializesParameters = true;
    return 1;
  }
  if (Is("openCloseAnyThread") || Is("midiProgramNames"))
  {
    return -1;
  }
  if (Is("conformsToWindowRules") || Is("supportsViewDpiScaling"))
  {
    return 1;
  }
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine(kLogCategory, "Unsupported host canDo: %s", pText);
  }
  return 0;
}

// Serves the parameter text extension. The support query is answered at any time, the conversions
// only after the host has asked canDo for them. Index then carries an ordinary opcode number and
// Value the parameter index. Both conversions work on the value or text passed in and leave the
// parameter itself alone.
VstIntPtr TVstPluginShell::vendorSpecific(VstInt32 Index, VstIntPtr Value, void* pPtr,
  float Float)
{
  // Made once: hosts may ask from any thread, the audio thread included.
  static const int32_t kSerializeParameters = TString("SerP").FourCharCode();
  static const int32_t kSerializeParametersQuery = TString("sCeA").FourCharCode();
  if (Index == kSerializeParameters && Value == kSerializeParametersQuery)
  {
    return 1;
  }
  if (!mHostSerializesParameters)
  {
    return 0;
  }
  TDocument* pDocument = Document();
  const bool Valid = pPtr && Value >= 0 && Value < pDocument->NumberOfParameters();
  if (Index == effGetParamDisplay)
  {
    if (!Valid)
    {
      return 0;
    }
    SCopyAsciiText(pDocument->ParameterValueToText((int)Value, Float), (char*)pPtr, 256);
    return 1;
  }
  if (Index == effString2Parameter)
  {
    if (!Valid)
    {
      return 0;
    }
    const TString Text = SReadText((const char*)pPtr, 256);
    float Result = 0.0f;
    if (!pDocument->ParameterTextToValue((int)Value, Text, Result))
    {
      // Tells a text that can't be converted apart from the 0 for an invalid request.
      return -1;
    }
    char Formatted[256];
    std::snprintf(Formatted, sizeof(Formatted), "%f", (double)Result);
    // The result replaces the host's input text in the same buffer, as decimal text: 0.5 comes
    // back as "0.500000".
    std::memcpy(pPtr, Formatted, std::strlen(Formatted) + 1);
    return 1;
  }
  return 0;
}

int TVstPluginShell::SHostWorkaroundFlags()
{
  static int sFlags = 0;
  static std::once_flag sOnce;
  // The program's name can't change while it runs, so the test is made once for the process and
  // later calls just read the flags. Only the first six letters count, in either case, so a suffix
  // or file extension makes no difference; a shorter name fails at its terminator.
  std::call_once(sOnce, []() {
    const TString Name = gCutPath(TSystem::ApplicationPathAndFileName(false));
    const char* pName = Name.CString(TString::kPlatformEncoding);
    static const char kReaper[] = "reaper";
    bool Matches = true;
    for (int i = 0; i < 6; ++i)
    {
      if (!pName[i] || std::tolower((unsigned char)pName[i]) != kReaper[i])
      {
        Matches = false;
        break;
      }
    }
    if (Matches)
    {
      sFlags |= kForceSettingFocus;
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine(kLogCategory, "Enabled ForceSettingFocus workaround for %s", pName);
      }
    }
  });
  return sFlags;
}

// -------------------------------------------------------------------------------------------------
// Programs and parameters

VstInt32 TVstPluginShell::getProgram()
{
  return Document()->GetActiveProgramIndex();
}

void TVstPluginShell::setProgram(VstInt32 Program)
{
  // The active program observer is delivered directly, inside the call below. It sees this flag
  // and does not report the change back to the host that asked for it.
  const TFlagScope Scope(mHostProgramChange);
  Document()->SetActiveProgramIndex(Program);
}

void TVstPluginShell::setProgramName(char* pName)
{
  Document()->SetProgramName(Document()->GetActiveProgramIndex(), SReadText(pName, 64));
}

void TVstPluginShell::getProgramName(char* pName)
{
  getProgramNameIndexed(0, Document()->GetActiveProgramIndex(), pName);
}

// Category is ignored: there is a single list of programs. The text buffer is left untouched when
// the index is out of range.
bool TVstPluginShell::getProgramNameIndexed(VstInt32 Category, VstInt32 Index, char* pText)
{
  if (Index < 0 || Index >= Document()->NumberOfPrograms())
  {
    return false;
  }
  SCopyText(Document()->ProgramName(Index), pText, 24);
  return true;
}

float TVstPluginShell::getParameter(VstInt32 Index)
{
  // The host reaches this and setParameter through the effect record without the dispatcher, so
  // both need their own context switch and must catch everything themselves.
  try
  {
    const TGlobalStorage::TContextSwitch Switch(GlobalContextId());
    gProcessGuiCommands();
    if (Index < 0 || Index >= Document()->NumberOfParameters())
    {
      return 0.0f;
    }
    return Document()->ParameterValue(Index);
  }
  catch (...)
  {
    gLogException("getParameter");
    return 0.0f;
  }
}

void TVstPluginShell::setParameter(VstInt32 Index, float Value)
{
  try
  {
    const TGlobalStorage::TContextSwitch Switch(GlobalContextId());
    gProcessGuiCommands();
    TDocument* pDocument = Document();
    if (Index < 0 || Index >= pDocument->NumberOfParameters())
    {
      return;
    }
    // Also catches NaN.
    if (!(Value >= 0.0f))
    {
      Value = 0.0f;
    }
    else if (Value > 1.0f)
    {
      Value = 1.0f;
    }
    // A parameter without an edit object has no entry in the map and can't be set from here.
    TParameterMap::iterator Iter = mParameterMap.find(pDocument->ParameterEditBang(Index));
    if (Iter == mParameterMap.end())
    {
      return;
    }
    // The edit observer is called directly from SetParameterValue. While this flag is up
    // OnParameterEdited returns early, so the host doesn't get its own value back as automation.
    const TFlagScope Scope(Iter->second.mSetByHost);
    pDocument->SetParameterValue(Index, Value);
  }
  catch (...)
  {
    gLogException("setParameter");
  }
}

void TVstPluginShell::getParameterName(VstInt32 Index, char* pText)
{
  if (Index < 0 || Index >= Document()->NumberOfParameters())
  {
    return;
  }
  SCopyAsciiText(Document()->ParameterNameAndLabel(Index).first, pText, 16);
}

void TVstPluginShell::getParameterLabel(VstInt32 Index, char* pText)
{
  if (Index < 0 || Index >= Document()->NumberOfParameters())
  {
    return;
  }
  SCopyAsciiText(Document()->ParameterNameAndLabel(Index).second, pText, 16);
}

// Returns the value without its unit, since hosts append the text from getParameterLabel
// themselves: "440.0 Hz" with the label "Hz" becomes "440.0", so the unit isn't shown twice.
void TVstPluginShell::getParameterDisplay(VstInt32 Index, char* pText)
{
  TDocument* pDocument = Document();
  if (Index < 0 || Index >= pDocument->NumberOfParameters())
  {
    return;
  }
  TString Text = pDocument->ParameterValueToText(Index, pDocument->ParameterValue(Index));
  const TString Label = pDocument->ParameterNameAndLabel(Index).second;
  if (!Label.IsEmpty() && Text.EndsWith(Label))
  {
    Text.RemoveLast(Label);
    Text.Strip();
  }
  SCopyAsciiText(Text, pText, 24);
}

// -------------------------------------------------------------------------------------------------
// Chunks

VstInt32 TVstPluginShell::getChunk(void** ppData, bool IsPreset)
{
  // The host gets a pointer into this member, so the data has to outlive the call. It is valid
  // until the next getChunk or setChunk.
  mChunkBytes.SetSize(0);
  if (IsPreset)
  {
    Document()->GetProgramChunk(mChunkBytes);
  }
  else
  {
    Document()->GetBankChunk(mChunkBytes);
  }
  if (ppData)
  {
    *ppData = mChunkBytes.FirstWrite();
  }
  return mChunkBytes.Size();
}

VstInt32 TVstPluginShell::setChunk(void* pData, VstInt32 ByteSize, bool IsPreset)
{
  if (ByteSize > 0 && pData)
  {
    try
    {
      // Loading moves many parameters at once. The flag keeps OnParameterEdited from sending each
      // of them to the host as a user edit.
      const TFlagScope Scope(mChunkLoading);
      // Copied before mChunkBytes is touched, as the host may pass back the very block that
      // getChunk gave it.
      TArray<char> Copy(ByteSize);
      std::memcpy(Copy.FirstWrite(), pData, (size_t)ByteSize);
      if (IsPreset)
      {
        Document()->SetProgramChunk(Copy);
      }
      else
      {
        Document()->SetBankChunk(Copy);
      }
    }
    catch (...)
    {
      mChunkBytes.SetSize(0);
      // Passed on after the cleanup; SDispatcher logs it and returns 0 to the host.
      throw;
    }
  }
  mChunkBytes.SetSize(0);
  return 0;
}

// -------------------------------------------------------------------------------------------------
// Parameter map, edits and document observers

void TVstPluginShell::RefreshParameterMap()
{
  TDocument* pDocument = Document();
  const int Count = pDocument->NumberOfParameters();
  // Leaves a map that still fits alone, which also keeps the open gestures in its records. Missing
  // or shared edit objects make the map smaller than the parameter count, so in that case it is
  // rebuilt each time.
  if ((int)mParameterMap.size() == Count)
  {
    bool Matches = true;
    for (int i = 0; i < Count && Matches; ++i)
    {
      Matches = mParameterMap.count(pDocument->ParameterEditBang(i)) != 0;
    }
    if (Matches)
    {
      return;
    }
  }
  DetachParameterMap();
  for (int i = 0; i < Count; ++i)
  {
    TObservable* pObject = pDocument->ParameterEditBang(i);
    if (!pObject)
    {
      continue;
    }
    pObject->AddObserver(TObservable::TObserverCallback(this, &TVstPluginShell::OnParameterEdited),
      TObservable::kDeliverDirect);
    // When several parameters share one edit object, the first index is kept. The observer has
    // been added once for each of them, though.
    if (mParameterMap.count(pObject) == 0)
    {
      TVstPluginShellParameterInfo& rInfo = mParameterMap[pObject];
      rInfo.mpEditObject = pObject;
      rInfo.mIndex = i;
    }
  }
}

void TVstPluginShell::DetachParameterMap()
{
  const TObservable::TObserverCallback Callback(this, &TVstPluginShell::OnParameterEdited);
  for (TParameterMap::iterator Iter = mParameterMap.begin(); Iter != mParameterMap.end(); ++Iter)
  {
    if (TObservable* pObject = Iter->second.mpEditObject.Object())
    {
      // Removal is repeated because a shared edit object carries the callback more than once. One
      // left behind would call a shell that no longer expects it.
      while (pObject->HasObserver(Callback))
      {
        pObject->RemoveObserver(Callback);
      }
    }
  }
  mParameterMap.clear();
}

// The program and the all-parameters notifications are delivered directly, so they arrive while
// setProgram still holds its flag. The two others only refresh the host's display and are
// delivered in the observer's own thread.
void TVstPluginShell::AttachDocumentObservers()
{
  TDocument* pDocument = Document();
  if (TObservable* p = pDocument->ActiveProgramObservable())
  {
    p->AddObserver(TObservable::TObserverCallback(this, &TVstPluginShell::OnActiveProgramChanged),
      TObservable::kDeliverDirect);
  }
  if (TObservable* p = pDocument->ProgramNamesChangedBang())
  {
    p->AddObserver(TObservable::TObserverCallback(this, &TVstPluginShell::OnProgramNamesChanged),
      TObservable::kDeliverInObserverThread);
  }
  if (TObservable* p = pDocument->AllParametersChangedBang())
  {
    p->AddObserver(TObservable::TObserverCallback(this, &TVstPluginShell::OnAllParametersChanged),
      TObservable::kDeliverDirect);
  }
  if (TObservable* p = pDocument->HostDisplayChangedBang())
  {
    p->AddObserver(TObservable::TObserverCallback(this, &TVstPluginShell::OnHostDisplayChanged),
      TObservable::kDeliverInObserverThread);
  }
  mObserversAttached = true;
}

void TVstPluginShell::DetachDocumentObservers()
{
  if (!mObserversAttached)
  {
    return;
  }
  mObserversAttached = false;
  TDocument* pDocument = Document();
  TObservable* Observables[] = { pDocument->ActiveProgramObservable(),
    pDocument->ProgramNamesChangedBang(), pDocument->AllParametersChangedBang(),
    pDocument->HostDisplayChangedBang() };
  for (TObservable* p : Observables)
  {
    if (p)
    {
      // Removes by observer, not by callback, so one loop covers all four objects although each
      // has its own callback.
      p->RemoveObserver(static_cast<const TObserver*>(this));
    }
  }
}

void TVstPluginShell::OnActiveProgramChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kWillChange)
  {
    // Closes the maneuver before the new program's values arrive, so OnParameterEdited doesn't
    // report them as edits by the user.
    mManeuverOpen = false;
  }
  else if (Message == TObservable::kChanged)
  {
    // A different program can bring other edit objects, so the map is checked even when the host
    // made the change.
    RefreshParameterMap();
    if (!mHostProgramChange)
    {
      updateDisplay();
    }
  }
}

void TVstPluginShell::OnProgramNamesChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged && !mHostProgramChange)
  {
    updateDisplay();
  }
}

void TVstPluginShell::OnAllParametersChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  RefreshParameterMap();
  if (!mHostProgramChange)
  {
    TDocument* pDocument = Document();
    for (int i = 0; i < pDocument->NumberOfParameters(); ++i)
    {
      // The SDK's setParameterAutomated first calls our setParameter and then notifies the host.
      // The value is the one already set, and setParameter's flag keeps OnParameterEdited quiet
      // meanwhile.
      setParameterAutomated(i, pDocument->ParameterValue(i));
    }
    updateDisplay();
  }
}

void TVstPluginShell::OnHostDisplayChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    updateDisplay();
  }
}

// Reports a user's edit to the host as automation. It counts only within a maneuver and when
// notified from the GUI thread; chunk loading and the host's own changes are left out. The first
// edit of a parameter opens its gesture, so a maneuver that moves two parameters gives two
// beginEdit calls, however many values follow.
void TVstPluginShell::OnParameterEdited(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  TParameterMap::iterator Iter = mParameterMap.find(pSender);
  if (Iter == mParameterMap.end())
  {
    return;
  }
  TVstPluginShellParameterInfo& rInfo = Iter->second;
  if (mChunkLoading || rInfo.mSetByHost || !mManeuverOpen ||
      TObserver::SNotifyingThreadId() != TThreadManager::kGui)
  {
    return;
  }
  if (!rInfo.mGestureOpen)
  {
    rInfo.mGestureOpen = true;
    beginEdit(rInfo.mIndex);
  }
  setParameterAutomated(rInfo.mIndex, Document()->ParameterValue(rInfo.mIndex));
}

// No beginEdit here, because it isn't known yet which parameters will move; OnParameterEdited
// sends it with the first change.
void TVstPluginShell::OnBeginManeuver()
{
  mManeuverOpen = true;
}

// Ends the gesture of each parameter that was really moved, so every endEdit sent here follows a
// beginEdit. Without an open maneuver it does nothing.
void TVstPluginShell::OnEndManeuver()
{
  if (!mManeuverOpen)
  {
    return;
  }
  mManeuverOpen = false;
  for (TParameterMap::iterator Iter = mParameterMap.begin(); Iter != mParameterMap.end(); ++Iter)
  {
    if (Iter->second.mGestureOpen)
    {
      Iter->second.mGestureOpen = false;
      endEdit(Iter->second.mIndex);
    }
  }
}
