/*
 * Runs the engine or a whole plug-in instance inside a private temporary tree, and aborts the
 * process when an answer is wrong. A target either starts the engine's modules itself or takes the
 * one host, whose constructor makes the plug-in and records an empty bank and program as the
 * baseline. For an input, the scope object resets the random state, RestoreBaseline brings the
 * plug-in back, and Process feeds it a signal and checks what comes out. The plug-in calls back
 * through a static function that finds the host in a file-level pointer, so that pointer has to be
 * set before the plug-in exists.
 */
#include "fuzz/FuzzSupport.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Graphics/Test/NoDisplay.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Entry/Source/PluginEntry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace AVstSdk;

namespace
{
  // Empty until gFuzzPrepareProcess has made the folder; both the guard there and SRemoveRoot rely
  // on that.
  std::string sRoot;

  void SRemoveRoot()
  {
    if (!sRoot.empty())
    {
      // The error_code overload does not throw on file system errors, so a file that cannot be
      // removed does not stop the exit handler.
      std::error_code Ignored;
      std::filesystem::remove_all(sRoot, Ignored);
    }
  }

  // True while a TFuzzInputScope lives. SQuickExit reads it to tell an exit() inside an input from
  // the normal end of a run.
  bool sInInput = false;

  // libFuzzer ends a run with exit(). The plug-in's static data does not
  // survive exit() while an instance is open (hosts close their plug-ins
  // before they quit), so the process ends here, before any of it is
  // destroyed. exit() from inside an input is a fault of the code under test.
  void SQuickExit()
  {
    SRemoveRoot();
    if (sInInput)
    {
      std::fprintf(stderr, "==fuzz== the code under test called exit()\n");
      std::fflush(stderr);
      std::_Exit(1);
    }
    // _Exit() does not flush the stdio buffers, so output still held in them would be lost without
    // these calls.
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends with status 0 whatever value was passed to exit(), and skips the atexit handlers and
    // static destructors that have not run yet.
    std::_Exit(0);
  }

  // Limits are inclusive. NoteSampleRate stores any float unchecked, NaN and infinity included, so
  // MakeReadyToProcess asks here before audio runs.
  bool SIsSaneSampleRate(float Rate)
  {
    return std::isfinite(Rate) && Rate >= 8000.0f && Rate <= 384000.0f;
  }

  // Length of each channel buffer and the largest block size accepted; Process writes up to this
  // many frames without a further bounds check.
  constexpr int kMaxFrames = 4096;
  constexpr int kMaxChannels = 8;

  // The host the callbacks answer for: set before the instance exists, as
  // the plug-in calls back while it is made.
  TFuzzHost* spCurrentHost = nullptr;
}

void gFuzzPrepareProcess()
{
  // Both gFuzzStartEngine and the TFuzzHost constructor come through here. A second call must not
  // make another tree or register the exit handler twice.
  if (!sRoot.empty())
  {
    return;
  }
  // An empty TMPDIR counts as unset and falls back to /tmp.
  const char* pTemp = std::getenv("TMPDIR");
  std::string Template = std::string(pTemp && *pTemp ? pTemp : "/tmp") + "/morvex-fuzz-" +
    std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp replaces the six X characters in place, so Template holds the real folder name
  // afterwards. sRoot is assigned only once that has worked.
  if (!::mkdtemp(Template.data()))
  {
    gFuzzFail("cannot make the temporary folder");
  }
  sRoot = Template;
  std::atexit(SQuickExit);

  for (const char* pName : { "home", "config", "data", "cache", "tmp" })
  {
    // The folders are made before the variables below point at them, so code that reads a variable
    // finds an existing folder.
    std::filesystem::create_directories(sRoot + "/" + pName);
  }
  ::setenv("HOME", (sRoot + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (sRoot + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (sRoot + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (sRoot + "/cache").c_str(), 1);
  ::setenv("TMPDIR", (sRoot + "/tmp").c_str(), 1);
  // No display at all: an unset DISPLAY means ":0", which a test's Xvfb
  // running beside the fuzzers may hold; the editor would open there, and
  // the target die with that server.
  ::setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
}

namespace
{
  // Installed as the global message function, so a message raised by a malformed input opens no
  // dialog that would wait for a user.
  void SSwallowMessage(void*, const TString&, TSystem::TMessageType) { }

  void SStopEngine()
  {
    TMorvexPrefs::SDestroy();
    TSingleton<TBaseViewsPrefs>::SDestroy();
    // Pending commands run while the modules are still up; after the exits below, their code and
    // data could be gone.
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    // The exits mirror the order of the inits in gFuzzStartEngine: last started, first stopped.
    PluginExit();
    DocumentTypesExit();
    CoreTypesExit();
  }
}

void gFuzzStartEngine()
{
  gFuzzPrepareProcess();
  // Core types come first because the document types and the plug-in's classes build on them;
  // SStopEngine has to follow any change of this order in reverse.
  CoreTypesInit();
  DocumentTypesInit();
  PluginInit();
  TMorvexDocument::RegisterTranslators();
  TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
  pGlobals->mShowMessageFunc = SSwallowMessage;
  pGlobals->mShowMessageFuncContext = nullptr;
  // The toolkit's preferences, as the toolkit's start-up makes them.
  TSingleton<TBaseViewsPrefs>::SCreate(
    TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);
  TMorvexPrefs::SCreate();
}

void gFuzzStopEngine()
{
  SStopEngine();
}

TFuzzInputScope::TFuzzInputScope()
{
  sInInput = true;
  // The plug-in seeds its random edits from the clock; every input starts
  // from the same state so that a run (and the coverage it finds) depends on
  // the inputs alone.
  gRandomState.store(1, std::memory_order_relaxed);
}

TFuzzInputScope::~TFuzzInputScope()
{
  sInInput = false;
}

const std::string& gFuzzRoot()
{
  return sRoot;
}

void gFuzzFail(const char* pMessage)
{
  std::fprintf(stderr, "==fuzz== %s\n", pMessage);
  std::fflush(stderr);
  // abort() does not run atexit handlers, so SQuickExit cannot turn the failure into an ordinary
  // exit status.
  std::abort();
}

// =================================================================================================

TFuzzHost& TFuzzHost::SInstance()
{
  // Allocated and never deleted, so the plug-in instance stays open until SQuickExit ends the
  // process.
  static TFuzzHost* spHost = new TFuzzHost();
  return *spHost;
}

TFuzzHost::TFuzzHost()
  : mpEffect(nullptr), mResumed(false), mSampleRate(44100.0f), mBlockSize(kMaxFrames),
    mBankChanged(false)
{
  // These three steps precede gVstPluginMain: callbacks made during construction need the host
  // pointer and a filled time record, and the plug-in should see only the private folders.
  spCurrentHost = this;
  gFuzzPrepareProcess();
  ResetTimeInfo();

  mpEffect = gVstPluginMain(SAudioMaster);
  if (!mpEffect || mpEffect->magic != kEffectMagic)
  {
    gFuzzFail("the plug-in could not be instantiated");
  }
  // Process passes arrays of kMaxChannels pointers, so a plug-in with more channels would read or
  // write past them.
  MORVEX_FUZZ_CHECK(mpEffect->numInputs >= 0 && mpEffect->numInputs <= kMaxChannels);
  MORVEX_FUZZ_CHECK(mpEffect->numOutputs >= 0 && mpEffect->numOutputs <= kMaxChannels);
  MORVEX_FUZZ_CHECK(mpEffect->processReplacing != nullptr);

  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, mSampleRate);
  Dispatch(effSetBlockSize, 0, mBlockSize);
  Resume();

  mInputs.assign(kMaxChannels, std::vector<float>(kMaxFrames, 0.0f));
  mOutputs.assign(kMaxChannels, std::vector<float>(kMaxFrames, 0.0f));
  // The plug-in starts with randomised programs; inputs start from an empty
  // bank instead, so that a run depends on its input alone (and stays fast).
  static const char kInitBank[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<MorvexDocument doc_version=\"3\">\n"
    "  <ActiveProgramIndex>0</ActiveProgramIndex>\n"
    "</MorvexDocument>\n";
  // The size minus 1 leaves out the terminating zero, which is not part of the chunk.
  mBaselineBank.assign(kInitBank, kInitBank + sizeof(kInitBank) - 1);
  SetChunk(mBaselineBank, false);
  // The plug-in has to return the bank byte for byte, so kInitBank must match exactly what it
  // writes, down to spaces and line ends. A change of the saved format needs a change of this text
  // too.
  MORVEX_FUZZ_CHECK(GetChunk(false) == mBaselineBank);
  mBaselineProgram = GetChunk(true);
  // SetChunk has just set the flag, but the bank it loaded is the baseline itself.
  mBankChanged = false;
}

VstIntPtr TFuzzHost::Dispatch(VstInt32 Opcode, VstInt32 Index, VstIntPtr Value, void* pPtr,
  float Opt)
{
  return mpEffect->dispatcher(mpEffect, Opcode, Index, Value, pPtr, Opt);
}

void TFuzzHost::SetParameter(VstInt32 Index, float Value)
{
  mpEffect->setParameter(mpEffect, Index, Value);
}

float TFuzzHost::GetParameter(VstInt32 Index)
{
  return mpEffect->getParameter(mpEffect, Index);
}

void TFuzzHost::Suspend()
{
  // Does nothing when already suspended, so the plug-in gets balanced pairs of calls. Processing
  // stops before the mains go off; Resume does the reverse.
  if (mResumed)
  {
    Dispatch(effStopProcess);
    Dispatch(effMainsChanged, 0, 0);
    mResumed = false;
  }
}

void TFuzzHost::Resume()
{
  if (!mResumed)
  {
    Dispatch(effMainsChanged, 0, 1);
    Dispatch(effStartProcess);
    mResumed = true;
  }
}

void TFuzzHost::MakeReadyToProcess()
{
  // If either value is out of range, both go back to the defaults. A rate of 96000 with blocks of
  // 512 is kept, while a block size of 0 gives 44100 and 4096.
  if (!SIsSaneSampleRate(mSampleRate) || mBlockSize < 1 || mBlockSize > kMaxFrames)
  {
    Suspend();
    mSampleRate = 44100.0f;
    mBlockSize = kMaxFrames;
    Dispatch(effSetSampleRate, 0, 0, nullptr, mSampleRate);
    Dispatch(effSetBlockSize, 0, mBlockSize);
  }
  Resume();
}

void TFuzzHost::Process(int Frames, uint32_t SignalSeed)
{
  MakeReadyToProcess();
  MORVEX_FUZZ_CHECK(mpEffect->numInputs >= 0 && mpEffect->numInputs <= kMaxChannels);
  MORVEX_FUZZ_CHECK(mpEffect->numOutputs >= 0 && mpEffect->numOutputs <= kMaxChannels);
  if (Frames < 1)
  {
    Frames = 1;
  }
  // MakeReadyToProcess has limited mBlockSize to 1 to 4096, so the cast is lossless and the
  // clamped count fits the buffers.
  if (Frames > (int)mBlockSize)
  {
    Frames = (int)mBlockSize;
  }

  // A test signal: a few sines and some noise, different per call.
  uint32_t Noise = SignalSeed * 2654435761u + 1u;
  // Step runs from 0.01 to 0.298 radians per frame; seed 100 leaves remainder 3 and gives 0.019.
  const float Step = 0.01f + (float)(SignalSeed % 97) * 0.003f;
  float* Inputs[kMaxChannels];
  float* Outputs[kMaxChannels];
  for (int Channel = 0; Channel < kMaxChannels; ++Channel)
  {
    for (int i = 0; i < Frames; ++i)
    {
      Noise = Noise * 1664525u + 1013904223u;
      // The upper 24 bits scaled to -0.5 up to just under 0.5. With the factors below, the input
      // stays within about 0.8 either way.
      const float White = (float)(Noise >> 8) / (float)(1u << 24) - 0.5f;
      mInputs[Channel][i] = 0.7f * std::sin(Step * (float)(i + Channel)) + 0.2f * White;
      mOutputs[Channel][i] = 1.0e30f; // whatever the plug-in leaves unwritten shows
    }
    Inputs[Channel] = mInputs[Channel].data();
    Outputs[Channel] = mOutputs[Channel].data();
  }

  mpEffect->processReplacing(mpEffect, Inputs, Outputs, Frames);

  for (int Channel = 0; Channel < mpEffect->numOutputs; ++Channel)
  {
    for (int i = 0; i < Frames; ++i)
    {
      const float Sample = mOutputs[Channel][i];
      // The 1.0e30 filler is finite but above this limit, so a frame the plug-in never wrote fails
      // just as NaN does.
      if (!std::isfinite(Sample) || std::fabs(Sample) > 1.0e6f)
      {
        std::fprintf(stderr, "==fuzz== output %d frame %d of %d is %g\n", Channel, i, Frames,
          (double)Sample);
        gFuzzFail("processReplacing wrote a sample that is not finite or not written");
      }
    }
  }

  if (mTimeInfo.flags & kVstTransportPlaying)
  {
    mTimeInfo.samplePos += Frames;
    if (mTimeInfo.flags & kVstPpqPosValid)
    {
      // Frames to seconds to quarter notes: 4096 frames at 44100 Hz and 120 BPM advance the
      // position by about 0.186.
      mTimeInfo.ppqPos += (double)Frames / mTimeInfo.sampleRate * mTimeInfo.tempo / 60.0;
    }
  }
}

std::vector<char> TFuzzHost::GetChunk(bool IsPreset)
{
  void* pData = nullptr;
  const VstIntPtr Size = Dispatch(effGetChunk, IsPreset ? 1 : 0, 0, &pData);
  MORVEX_FUZZ_CHECK(Size >= 0);
  MORVEX_FUZZ_CHECK(Size == 0 || pData != nullptr);
  const char* pBytes = (const char*)pData;
  // Copied at once, as the memory belongs to the plug-in and a later call may change it. Size 0
  // gives an empty vector even with a null pointer.
  return std::vector<char>(pBytes, pBytes + Size);
}

void TFuzzHost::SetChunk(const std::vector<char>& Bytes, bool IsPreset)
{
  // An exact copy on the heap: reads past the end are caught.
  char* pCopy = new char[Bytes.size() ? Bytes.size() : 1];
  // data() of an empty vector may be null, which memcpy must not be given.
  if (!Bytes.empty())
  {
    std::memcpy(pCopy, Bytes.data(), Bytes.size());
  }
  Dispatch(effSetChunk, IsPreset ? 1 : 0, (VstIntPtr)Bytes.size(), pCopy);
  if (!IsPreset)
  {
    mBankChanged = true;
  }
  delete[] pCopy;
}

void TFuzzHost::ResetTimeInfo()
{
  std::memset(&mTimeInfo, 0, sizeof(mTimeInfo));
  mTimeInfo.sampleRate = mSampleRate;
  mTimeInfo.tempo = 120.0;
  mTimeInfo.timeSigNumerator = 4;
  mTimeInfo.timeSigDenominator = 4;
  mTimeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | kVstBarsValid;
}

void TFuzzHost::RestoreBaseline()
{
  ResetTimeInfo();
  MakeReadyToProcess();
  // Comes before the program chunk below, which applies to the current program.
  Dispatch(effSetProgram, 0, 0);
  if (mBankChanged)
  {
    // Reading a whole bank is slow: only after the bank was replaced.
    SetChunk(mBaselineBank, false);
    mBankChanged = false;
  }
  // Done for each input, as SetParameter and program chunks leave mBankChanged alone.
  SetChunk(mBaselineProgram, true);
}

VstIntPtr VSTCALLBACK TFuzzHost::SAudioMaster(AEffect* pEffect, VstInt32 Opcode, VstInt32 Index,
  VstIntPtr Value, void* pPtr, float Opt)
{
  TFuzzHost* pHost = spCurrentHost;

  switch (Opcode)
  {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterCurrentId:
      return 0;
    case audioMasterGetTime:
      if (pHost)
      {
        // Refreshed on each request, so a rate set through NoteSampleRate shows up without a call
        // of ResetTimeInfo.
        pHost->mTimeInfo.sampleRate = pHost->mSampleRate;
        return (VstIntPtr)&pHost->mTimeInfo;
      }
      return 0;
    case audioMasterGetSampleRate:
      return pHost ? (VstIntPtr)pHost->mSampleRate : 44100;
    case audioMasterGetBlockSize:
      return pHost ? pHost->mBlockSize : kMaxFrames;
    case audioMasterGetCurrentProcessLevel:
      return kVstProcessLevelUnknown;
    case audioMasterGetVendorString:
      if (pPtr)
      {
        std::strcpy((char*)pPtr, "Morvex Fuzz");
      }
      return 1;
    case audioMasterGetProductString:
      if (pPtr)
      {
        std::strcpy((char*)pPtr, "Fuzz Host");
      }
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    // Acknowledged but not acted on: returned MIDI is dropped and no window is resized.
    case audioMasterProcessEvents:
    case audioMasterIOChanged:
    case audioMasterSizeWindow:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterAutomate:
      return 1;
    case audioMasterCanDo:
      // In VST 2 a 0 here means "don't know", not a refusal.
      return 0;
    default:
      return 0;
  }
}
