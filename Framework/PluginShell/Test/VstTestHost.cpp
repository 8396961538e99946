/*
 * Plays the host side of VST 2 for tests: it drives an effect through its record's function
 * pointers and logs every call the effect makes back. Load or Instantiate obtains the record,
 * Start switches processing on, and Stop and Close undo that in reverse. Callbacks enter through
 * one static function, which finds the owning host in a registry shared by all hosts and lets it
 * log and answer. Process and event calls are handed to a worker thread while the caller waits for
 * the result. Separate mutexes cover the registry, the logs and the handover to the worker.
 */
#include "Framework/PluginShell/Test/VstTestHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace AVstSdk;

// =================================================================================================
// TVstAudioBuffers

TVstAudioBuffers::TVstAudioBuffers(int numInputs, int numOutputs, int frames)
  : mFrames(frames),
    mInputs((size_t)numInputs, std::vector<float>((size_t)frames, 0.0f)),
    mOutputs((size_t)numOutputs, std::vector<float>((size_t)frames, 0.0f)),
    mInputPointers((size_t)numInputs),
    mOutputPointers((size_t)numOutputs)
{
  // These raw pointers hold only while the channel vectors keep their storage, so resizing a
  // vector obtained from Input or Output would leave them dangling.
  for (int channel = 0; channel < numInputs; ++channel)
  {
    mInputPointers[channel] = mInputs[channel].data();
  }
  for (int channel = 0; channel < numOutputs; ++channel)
  {
    mOutputPointers[channel] = mOutputs[channel].data();
  }
}

void TVstAudioBuffers::SetInPlace()
{
  // Stops at the smaller channel count: with 1 input and 2 outputs, output 0 shares input 0 and
  // output 1 keeps its own buffer. Only pointers change, so Output(0) still answers the old
  // vector; read the result through OutputPointer.
  for (int channel = 0; channel < NumOutputs() && channel < NumInputs(); ++channel)
  {
    mOutputPointers[channel] = mInputPointers[channel];
  }
}

void TVstAudioBuffers::ShareInput(int channel, int sameAs)
{
  // The channel's own vector stays allocated and is still filled by FillInputsWithTestSignal, but
  // the effect no longer sees it.
  mInputPointers[channel] = mInputPointers[sameAs];
}

void TVstAudioBuffers::FillOutputs(float value)
{
  // Writes through the pointers, so after SetInPlace this overwrites the shared inputs as well.
  // Fill the outputs first and the test signal afterwards.
  for (float* pointer : mOutputPointers)
  {
    std::fill(pointer, pointer + mFrames, value);
  }
}

void TVstAudioBuffers::FillInputsWithTestSignal()
{
  for (size_t channel = 0; channel < mInputs.size(); ++channel)
  {
    std::vector<float>& input = mInputs[channel];
    for (size_t i = 0; i < input.size(); ++i)
    {
      // The channel number changes the frequency of the first sine and the phase of the second, so
      // swapped channels show up. At i = 0 channel 0 is 0 and channel 1 is 0.25 * sin(1), about
      // 0.21; the sum stays within 0.75 either way.
      input[i] = 0.5f * std::sin(0.01f * (float)i * (float)(channel + 1)) +
        0.25f * std::sin(0.173f * (float)i + (float)channel);
    }
  }
}

int gCountOccurrences(const std::string& text, const std::string& what)
{
  int count = 0;
  // Resuming one character further on counts overlapping matches: "aa" occurs twice in "aaa". An
  // empty `what` matches at every position including the end, so it gives the text's length plus
  // one.
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
  {
    ++count;
  }
  return count;
}

// =================================================================================================
// Which host a callback belongs to: the record's host once instantiated, the
// host whose entry call runs on this thread while the plug-in is being made,
// else the newest living host.

namespace {

std::mutex sRegistryMutex;
// An entry exists from the moment the magic has been checked until effClose has returned, so
// callbacks made during effClose still find their host.
std::map<AEffect*, TVstTestHost*> sHostOfEffect;
std::vector<TVstTestHost*> sLivingHosts;
// Per thread, so entry calls running on different threads do not see each other's host, and it
// needs no lock.
thread_local TVstTestHost* tInstantiatingHost = nullptr;

} // namespace

TVstTestHost* TVstTestHost::SHostFor(AEffect* effect)
{
  // The lock covers the lookup alone; the callback itself is handled after it is released.
  std::lock_guard<std::mutex> lock(sRegistryMutex);
  if (effect)
  {
    auto found = sHostOfEffect.find(effect);
    if (found != sHostOfEffect.end())
    {
      return found->second;
    }
  }
  if (tInstantiatingHost)
  {
    return tInstantiatingHost;
  }
  return sLivingHosts.empty() ? nullptr : sLivingHosts.back();
}

VstIntPtr VSTCALLBACK TVstTestHost::SAudioMaster(AEffect* effect, VstInt32 opcode,
  VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  TVstTestHost* host = SHostFor(effect);
  // Happens only when no host is alive. The version is still answered, because plug-ins commonly
  // ask for it first and give up on 0.
  if (!host)
  {
    return opcode == audioMasterVersion ? kVstVersion : 0;
  }
  return host->HandleCallback(effect, opcode, index, value, ptr, opt);
}

// =================================================================================================

TVstTestHost::TVstTestHost()
  : mLibrary(nullptr),
    mEntryIsMain(false),
    mEffect(nullptr),
    mStarted(false),
    mLastTextExtent(0),
    mHostVersion(kVstVersion),
    mVendor("Morvex Test"),
    mProduct("VstTestHost"),
    mVendorVersion(1000),
    mUnterminatedStrings(false),
    mAcceptSizeWindow(true),
    mProcessLevel(-1),
    mSampleRate(44100.0f),
    mBlockSize(512),
    mTimeInfoAvailable(true),
    mAdvanceTransport(true),
    mUseAudioThread(true),
    mAudioTask(nullptr),
    mAudioTaskDone(false),
    mAudioQuit(false)
{
  // With all flags zero, tempo, position and time signature count as not valid until SetTransport
  // or TimeInfo sets them.
  std::memset(&mTimeInfo, 0, sizeof(mTimeInfo));
  std::memset(&mTimeInfoAnswer, 0, sizeof(mTimeInfoAnswer));
  mTimeInfo.sampleRate = mSampleRate;

  // What a typical VST 2.4 host says it can do.
  for (const char* text : { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo",
         "receiveVstEvents", "receiveVstMidiEvent", "sizeWindow", "startStopProcess",
         "supplyIdle", "acceptIOChanges" })
  {
    mCanDoAnswers[text] = 1;
  }

  {
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    sLivingHosts.push_back(this);
  }
  // By now all members are constructed, including the mutex and condition variable declared after
  // mAudioThread, which the new thread uses at once.
  StartAudioThread();
}

TVstTestHost::~TVstTestHost()
{
  // The effect is stopped and closed while this host is still registered and its audio thread
  // still runs, so callbacks made on the way down are answered as usual.
  if (mEffect && mStarted)
  {
    Stop();
  }
  Unload();
  StopAudioThread();

  std::lock_guard<std::mutex> lock(sRegistryMutex);
  sLivingHosts.erase(std::remove(sLivingHosts.begin(), sLivingHosts.end(), this),
    sLivingHosts.end());
}

// -------------------------------------------------------------------------------------------------

bool TVstTestHost::Load(const std::string& path)
{
  // Close alone leaves the library loaded, so Unload must come before another Load.
  if (mEffect || mLibrary)
  {
    mLastError = "a plug-in is already loaded";
    return false;
  }

  mLibrary = gVstTestHostLoadLibrary(path, mLastError);
  if (!mLibrary)
  {
    return false;
  }

  // Set before the entry runs, so the plug-in can already ask for its directory there. "/a/b/p.so"
  // gives "/a/b" and a bare "p.so" gives ".".
  const size_t slash = path.find_last_of('/');
  mDirectory = slash == std::string::npos ? std::string(".") : path.substr(0, slash);

  void* symbol = gVstTestHostFindSymbol(mLibrary, "VSTPluginMain");
  mEntryIsMain = false;
  if (!symbol)
  {
    symbol = gVstTestHostFindSymbol(mLibrary, "main");
    mEntryIsMain = symbol != nullptr;
  }
  if (!symbol)
  {
    mLastError = "the library exports neither VSTPluginMain nor main";
    gVstTestHostUnloadLibrary(mLibrary);
    mLibrary = nullptr;
    return false;
  }

  PluginEntryProc entry;
  static_assert(sizeof(entry) == sizeof(symbol), "function and data pointers differ in size");
  // Copies the bits, since C++ does not guarantee a cast from a data pointer to a function
  // pointer.
  std::memcpy(&entry, &symbol, sizeof(entry));

  // On failure mEffect is still null, so nothing refers to the library's code when it is unloaded.
  // The error text set by Instantiate is kept.
  if (!Instantiate(entry))
  {
    gVstTestHostUnloadLibrary(mLibrary);
    mLibrary = nullptr;
    return false;
  }
  return true;
}

bool TVstTestHost::Instantiate(PluginEntryProc entry)
{
  if (mEffect)
  {
    mLastError = "an effect is already instantiated";
    return false;
  }

  // The plug-in may call back before its record is known to the registry; this routes such calls
  // here. The previous value is restored so that an entry call nested inside another host's entry
  // call leaves the outer one intact.
  TVstTestHost* previous = tInstantiatingHost;
  tInstantiatingHost = this;
  AEffect* effect = entry(&TVstTestHost::SAudioMaster);
  tInstantiatingHost = previous;

  if (!effect)
  {
    mLastError = "the entry returned no effect";
    return false;
  }
  if (effect->magic != kEffectMagic)
  {
    // Not a VST effect: nothing of it may be called, not even effClose.
    mLastError = "the entry returned a record without the VST magic";
    return false;
  }

  {
    std::lock_guard<std::mutex> lock(sRegistryMutex);
    sHostOfEffect[effect] = this;
  }
  mEffect = effect;
  mStarted = false;
  mLastError.clear();
  return true;
}

VstIntPtr TVstTestHost::Close()
{
  if (!mEffect)
  {
    return 0;
  }
  AEffect* effect = mEffect;
  // mEffect and the registry entry are cleared only after this returns, since the effect may call
  // back while closing. The entry must then go, because a later effect could be created at the
  // same address.
  const VstIntPtr answer = effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  mEffect = nullptr;
  mStarted = false;

  std::lock_guard<std::mutex> lock(sRegistryMutex);
  sHostOfEffect.erase(effect);
  return answer;
}

void TVstTestHost::Unload()
{
  // Must precede the unload: the dispatcher's code lives in the library. Does nothing when no
  // effect is present.
  Close();
  if (mLibrary)
  {
    gVstTestHostUnloadLibrary(mLibrary);
    mLibrary = nullptr;
  }
}

// -------------------------------------------------------------------------------------------------

VstIntPtr TVstTestHost::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
  float opt)
{
  if (!mEffect)
  {
    return 0;
  }
  // Sent through Close so that mEffect and the registry do not keep a record that has been closed,
  // and a second effClose never reaches it.
  if (opcode == effClose)
  {
    return Close();
  }
  return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
}

void TVstTestHost::SetParameter(VstInt32 index, float value)
{
  if (mEffect)
  {
    mEffect->setParameter(mEffect, index, value);
  }
}

float TVstTestHost::GetParameter(VstInt32 index)
{
  return mEffect ? mEffect->getParameter(mEffect, index) : 0.0f;
}

void TVstTestHost::ProcessReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  if (!mEffect)
  {
    return;
  }
  AEffect* effect = mEffect;
  // Capturing by reference is sound because RunOnAudioThread returns only when the call is done.
  // The transport moves afterwards, so during the block the effect reads the time of its first
  // sample.
  RunOnAudioThread([&] { effect->processReplacing(effect, inputs, outputs, frames); });
  AdvanceTransport(frames);
}

void TVstTestHost::ProcessReplacing(TVstAudioBuffers& buffers, int frames)
{
  // A negative count means the whole buffer. Other counts pass unchecked and must not exceed
  // buffers.Frames().
  ProcessReplacing(buffers.Inputs(), buffers.Outputs(), frames < 0 ? buffers.Frames() : frames);
}

void TVstTestHost::ProcessAccumulating(float** inputs, float** outputs, VstInt32 frames)
{
  // Without an accumulating entry in the record nothing is called and the transport stays where it
  // is.
  if (!mEffect || !mEffect->process)
  {
    return;
  }
  AEffect* effect = mEffect;
  RunOnAudioThread([&] { effect->process(effect, inputs, outputs, frames); });
  AdvanceTransport(frames);
}

void TVstTestHost::ProcessAccumulating(TVstAudioBuffers& buffers, int frames)
{
  ProcessAccumulating(buffers.Inputs(), buffers.Outputs(), frames < 0 ? buffers.Frames() : frames);
}

VstIntPtr TVstTestHost::ProcessEvents(const std::vector<VstEvent*>& events)
{
  if (!mEffect)
  {
    return 0;
  }

  // VstEvents declares two pointer slots; a host allocates as many as it needs.
  const size_t slots = std::max<size_t>(2, events.size());
  const size_t bytes = offsetof(VstEvents, events) + slots * sizeof(VstEvent*);
  // Rounds the bytes up to whole VstIntPtr elements, which also align the record. With 8-byte
  // pointers and the array at offset 16, three events need 16 + 24 = 40 bytes, hence 5 elements.
  std::vector<VstIntPtr> storage((bytes + sizeof(VstIntPtr) - 1) / sizeof(VstIntPtr), 0);
  VstEvents* record = reinterpret_cast<VstEvents*>(storage.data());
  record->numEvents = (VstInt32)events.size();
  record->reserved = 0;
  VstEvent** pointers = record->events;
  for (size_t i = 0; i < events.size(); ++i)
  {
    pointers[i] = events[i];
  }

  VstIntPtr answer = 0;
  AEffect* effect = mEffect;
  // The record lives in local storage that ends with this method, so the effect can use it only
  // during the call. The answer is written on the audio thread and read here after the wait.
  RunOnAudioThread([&] {
    answer = effect->dispatcher(effect, effProcessEvents, 0, 0, record, 0.0f);
  });
  return answer;
}

VstIntPtr TVstTestHost::SendMidi(std::vector<VstMidiEvent> events)
{
  std::vector<VstEvent*> pointers;
  pointers.reserve(events.size());
  // The pointers refer to this method's own copy of the events, which outlives the ProcessEvents
  // call below. Iterating by reference matters: a loop copy would leave them dangling.
  for (VstMidiEvent& event : events)
  {
    pointers.push_back(reinterpret_cast<VstEvent*>(&event));
  }
  return ProcessEvents(pointers);
}

VstMidiEvent TVstTestHost::SMidiEvent(VstInt32 deltaFrames, uint8_t status, uint8_t data1,
  uint8_t data2)
{
  VstMidiEvent event;
  // Fields not set below stay zero.
  std::memset(&event, 0, sizeof(event));
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  // Where char is signed, a status of 0x90 is stored as -112, so readers must cast back to
  // unsigned char before comparing.
  event.midiData[0] = (char)status;
  event.midiData[1] = (char)data1;
  event.midiData[2] = (char)data2;
  return event;
}

// -------------------------------------------------------------------------------------------------

void TVstTestHost::Start(float sampleRate, VstInt32 blockSize)
{
  // Stored before the first dispatch, so an effect that asks for the rate or block size while
  // opening gets the new values.
  mSampleRate = sampleRate;
  mBlockSize = blockSize;
  mTimeInfo.sampleRate = sampleRate;

  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
  Dispatch(effStartProcess);
  // Stays false without an effect, and the destructor then skips Stop.
  mStarted = mEffect != nullptr;
}

void TVstTestHost::Stop()
{
  Dispatch(effStopProcess);
  Dispatch(effMainsChanged, 0, 0);
  mStarted = false;
}

std::string TVstTestHost::QueryText(VstInt32 opcode, VstInt32 index, VstIntPtr value,
  VstIntPtr* answer)
{
  constexpr unsigned char kGuard = 0xA5;
  unsigned char buffer[512];
  // The guard shows how far the plug-in wrote. "Gain" with its zero gives an extent of 5 and a
  // text of length 4; if nothing is written, both are 0. A trailing byte that happens to equal the
  // guard is not counted.
  std::memset(buffer, kGuard, sizeof(buffer));

  const VstIntPtr result = Dispatch(opcode, index, value, buffer);
  if (answer)
  {
    *answer = result;
  }

  mLastTextExtent = 0;
  for (size_t i = sizeof(buffer); i > 0; --i)
  {
    if (buffer[i - 1] != kGuard)
    {
      mLastTextExtent = i;
      break;
    }
  }
  const void* zero = std::memchr(buffer, 0, mLastTextExtent);
  // Without a terminating zero the text is everything up to the last changed byte.
  const size_t length = zero ? (size_t)((const unsigned char*)zero - buffer) : mLastTextExtent;
  return std::string((const char*)buffer, length);
}

VstIntPtr TVstTestHost::CanDo(const std::string& text)
{
  // The dispatcher takes a non-const pointer, so the plug-in gets a writable, zero-terminated
  // copy.
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  return Dispatch(effCanDo, 0, 0, copy.data());
}

std::vector<char> TVstTestHost::GetChunk(bool isPreset, VstIntPtr* size)
{
  void* data = nullptr;
  // The effect stores the address of its own memory in `data`; it is copied below and not freed
  // here.
  const VstIntPtr answer = Dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
  if (size)
  {
    *size = answer;
  }
  // `size` has already received the raw answer, so a caller can tell a negative answer from an
  // empty chunk.
  if (answer <= 0 || !data)
  {
    return {};
  }
  const char* bytes = static_cast<const char*>(data);
  return std::vector<char>(bytes, bytes + answer);
}

VstIntPtr TVstTestHost::SetChunk(const std::vector<char>& data, bool isPreset)
{
  // The plug-in gets a copy that dies after the call, as with hosts that
  // free the project's chunk once it is restored.
  std::vector<char> copy(data);
  return Dispatch(effSetChunk, isPreset ? 1 : 0, (VstIntPtr)copy.size(),
    copy.empty() ? nullptr : copy.data());
}

// -------------------------------------------------------------------------------------------------

void TVstTestHost::SetHostStrings(const std::string& vendor, const std::string& product,
  int version)
{
  mVendor = vendor;
  mProduct = product;
  mVendorVersion = version;
}

void TVstTestHost::SetCanDoAnswer(const std::string& text, VstIntPtr answer)
{
  mCanDoAnswers[text] = answer;
}

void TVstTestHost::SetTransport(double tempo, double ppqPos, bool playing, int numerator,
  int denominator)
{
  mTimeInfo.tempo = tempo;
  mTimeInfo.ppqPos = ppqPos;
  mTimeInfo.timeSigNumerator = numerator;
  mTimeInfo.timeSigDenominator = denominator;
  // Adds to the flags already present, so a recording or cycle flag set through TimeInfo survives.
  // The change flag lasts until AdvanceTransport clears it.
  mTimeInfo.flags |= kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstTransportChanged;
  if (playing)
  {
    mTimeInfo.flags |= kVstTransportPlaying;
  }
  else
  {
    mTimeInfo.flags &= ~kVstTransportPlaying;
  }
}

void TVstTestHost::AdvanceTransport(int frames)
{
  // HandleCallback copies mTimeInfo under the same mutex, so an effect never gets a half-advanced
  // time from here.
  std::lock_guard<std::mutex> lock(mRecordMutex);
  if (!mAdvanceTransport || frames <= 0)
  {
    return;
  }
  // After the first block the change flag goes, as in real hosts.
  mTimeInfo.flags &= ~kVstTransportChanged;
  // Recording alone also counts as moving.
  if (!(mTimeInfo.flags & (kVstTransportPlaying | kVstTransportRecording)))
  {
    return;
  }
  mTimeInfo.samplePos += frames;
  if ((mTimeInfo.flags & kVstPpqPosValid) && (mTimeInfo.flags & kVstTempoValid) &&
      mTimeInfo.sampleRate > 0.0)
  {
    // Frames to seconds to quarter notes: 22050 frames at 44100 Hz and tempo 120 are 0.5 s, so
    // ppqPos grows by 0.5 * 120 / 60 = 1.
    mTimeInfo.ppqPos += frames / mTimeInfo.sampleRate * mTimeInfo.tempo / 60.0;
  }
}

// -------------------------------------------------------------------------------------------------

std::vector<TVstTestHost::TCallback> TVstTestHost::Callbacks() const
{
  // Answers a copy, so a test can walk it while the plug-in goes on calling. The mEffect pointers
  // inside may outlive their record and then serve for comparison only.
  std::lock_guard<std::mutex> lock(mRecordMutex);
  return mCallbacks;
}

std::vector<TVstTestHost::TCallback> TVstTestHost::Callbacks(
  std::initializer_list<VstInt32> opcodes) const
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  std::vector<TCallback> result;
  for (const TCallback& callback : mCallbacks)
  {
    if (std::find(opcodes.begin(), opcodes.end(), callback.mOpcode) != opcodes.end())
    {
      result.push_back(callback);
    }
  }
  return result;
}

int TVstTestHost::CallbackCount(VstInt32 opcode) const
{
  return (int)Callbacks({ opcode }).size();
}

std::vector<VstMidiEvent> TVstTestHost::SentMidiEvents() const
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  return mSentMidiEvents;
}

std::vector<int> TVstTestHost::SentEventBatches() const
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  return mSentEventBatches;
}

std::vector<VstInt32> TVstTestHost::SentOtherEventTypes() const
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  return mSentOtherEventTypes;
}

void TVstTestHost::ClearRecords()
{
  std::lock_guard<std::mutex> lock(mRecordMutex);
  mCallbacks.clear();
  mSentMidiEvents.clear();
  mSentEventBatches.clear();
  mSentOtherEventTypes.clear();
}

// -------------------------------------------------------------------------------------------------

void TVstTestHost::WriteHostString(char* buffer, const std::string& text) const
{
  if (mUnterminatedStrings)
  {
    // A careless host: the whole buffer, no terminator.
    for (size_t i = 0; i < (size_t)kVstMaxVendorStrLen; ++i)
    {
      // Repeats the text to fill the field: "ab" becomes "abab" and so on. The buffer must hold
      // kVstMaxVendorStrLen bytes.
      buffer[i] = text.empty() ? 'x' : text[i % text.size()];
    }
    return;
  }
  // Longer text is cut so that the zero still fits.
  const size_t length = std::min(text.size(), (size_t)kVstMaxVendorStrLen - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = 0;
}

bool TVstTestHost::OnAudioThread() const
{
  return mUseAudioThread && std::this_thread::get_id() == mAudioThreadId;
}

VstIntPtr TVstTestHost::HandleCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
  VstIntPtr value, void* ptr, float opt)
{
  TCallback callback { effect, opcode, index, value, opt, OnAudioThread(), std::string() };
  if (opcode == audioMasterCanDo && ptr)
  {
    // Copied because the plug-in's text need only last for the call; the scan stops at 256 bytes
    // if no zero is found.
    callback.mText = std::string(static_cast<const char*>(ptr),
      strnlen(static_cast<const char*>(ptr), 256));
  }

  // Held through the whole switch and not recursive, so no case may call Callbacks, ClearRecords
  // or AdvanceTransport. The call is logged before it is answered, unknown opcodes included.
  std::lock_guard<std::mutex> lock(mRecordMutex);
  mCallbacks.push_back(callback);

  switch (opcode)
  {
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterUpdateDisplay:
    case audioMasterIdle:
    case audioMasterWantMidi:
    case audioMasterNeedIdle:
    case audioMasterIOChanged:
      return 1;

    case audioMasterVersion:
      return mHostVersion;
    case audioMasterCurrentId:
      return 0;

    case audioMasterGetTime:
      if (!mTimeInfoAvailable)
      {
        return 0;
      }
      // The effect gets a pointer to a separate copy, so the transport can advance without
      // changing what it is reading. The next audioMasterGetTime overwrites that copy.
      mTimeInfoAnswer = mTimeInfo;
      return reinterpret_cast<VstIntPtr>(&mTimeInfoAnswer);

    case audioMasterProcessEvents:
    {
      const VstEvents* events = static_cast<const VstEvents*>(ptr);
      if (!events)
      {
        return 0;
      }
      // Records the announced count, so null entries skipped below are still included here.
      mSentEventBatches.push_back(events->numEvents);
      VstEvent* const* pointers = events->events;
      for (VstInt32 i = 0; i < events->numEvents; ++i)
      {
        const VstEvent* event = pointers[i];
        if (!event)
        {
          continue;
        }
        if (event->type == kVstMidiType)
        {
          VstMidiEvent copy;
          // Takes a full VstMidiEvent whatever byteSize says; the plug-in's event need not outlive
          // the call.
          std::memcpy(&copy, event, sizeof(copy));
          mSentMidiEvents.push_back(copy);
        }
        else
        {
          mSentOtherEventTypes.push_back(event->type);
        }
      }
      return 1;
    }

    case audioMasterSizeWindow:
      return mAcceptSizeWindow ? 1 : 0;
    case audioMasterGetSampleRate:
      // Fractions are dropped: 44100.5 answers 44100.
      return (VstIntPtr)mSampleRate;
    case audioMasterGetBlockSize:
      return mBlockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
      return 0;

    case audioMasterGetCurrentProcessLevel:
      if (mProcessLevel >= 0)
      {
        return mProcessLevel;
      }
      // With the audio thread switched off, process calls run on the caller's thread and this
      // answers the user level even during them.
      return callback.mOnAudioThread ? kVstProcessLevelRealtime : kVstProcessLevelUser;
    case audioMasterGetAutomationState:
      return kVstAutomationOff;

    case audioMasterGetVendorString:
      if (!ptr)
      {
        return 0;
      }
      WriteHostString(static_cast<char*>(ptr), mVendor);
      return 1;
    case audioMasterGetProductString:
      if (!ptr)
      {
        return 0;
      }
      WriteHostString(static_cast<char*>(ptr), mProduct);
      return 1;
    case audioMasterGetVendorVersion:
      return mVendorVersion;

    case audioMasterCanDo:
    {
      auto found = mCanDoAnswers.find(callback.mText);
      return found == mCanDoAnswers.end() ? 0 : found->second;
    }
    case audioMasterGetLanguage:
      return kVstLangEnglish;
    case audioMasterGetDirectory:
      // Points into mDirectory, so it holds until the next Load changes that string. It is empty
      // when no library has been loaded.
      return mDirectory.empty() ? 0 : reinterpret_cast<VstIntPtr>(mDirectory.c_str());

    default:
      return 0;
  }
}

// -------------------------------------------------------------------------------------------------
// The audio thread: runs one task at a time for the calling thread, which waits.

void TVstTestHost::SetUseAudioThread(bool use)
{
  if (use == mUseAudioThread)
  {
    return;
  }
  if (use)
  {
    // Must be set first, since StartAudioThread returns at once while it is false.
    mUseAudioThread = true;
    StartAudioThread();
  }
  else
  {
    // Must not be reached from the audio thread, which would then try to join itself.
    StopAudioThread();
    mUseAudioThread = false;
  }
}

void TVstTestHost::RunOnAudioThread(const std::function<void()>& function)
{
  // A task already on the audio thread runs nested work directly; queuing it would make the thread
  // wait for itself.
  if (!mUseAudioThread || std::this_thread::get_id() == mAudioThreadId)
  {
    function();
    return;
  }
  std::unique_lock<std::mutex> lock(mAudioMutex);
  // There is a single task slot, so one thread at a time may hand over work. Storing a pointer is
  // enough because the function outlives the wait below.
  mAudioTask = &function;
  mAudioTaskDone = false;
  mAudioCondition.notify_all();
  mAudioCondition.wait(lock, [this] { return mAudioTaskDone; });
  mAudioTask = nullptr;
}

void TVstTestHost::StartAudioThread()
{
  if (!mUseAudioThread || mAudioThread.joinable())
  {
    return;
  }
  // Cleared so that a thread can be started again after an earlier stop.
  mAudioQuit = false;
  mAudioThread = std::thread([this] { AudioThreadMain(); });
  mAudioThreadId = mAudioThread.get_id();
}

void TVstTestHost::StopAudioThread()
{
  if (!mAudioThread.joinable())
  {
    return;
  }
  {
    // Setting the flag under the mutex keeps the worker from missing it between testing its
    // condition and going to sleep.
    std::lock_guard<std::mutex> lock(mAudioMutex);
    mAudioQuit = true;
  }
  mAudioCondition.notify_all();
  mAudioThread.join();
  // A finished thread's id may be reused, so it is reset to the id that matches no running thread.
  mAudioThreadId = std::thread::id();
}

void TVstTestHost::AudioThreadMain()
{
  std::unique_lock<std::mutex> lock(mAudioMutex);
  for (;;)
  {
    // The done flag keeps a finished task from running twice, as the worker can get back here
    // before the caller has cleared mAudioTask. Both sides wait on one condition variable, hence
    // the predicates.
    mAudioCondition.wait(lock, [this] { return mAudioQuit || (mAudioTask && !mAudioTaskDone); });
    if (mAudioQuit)
    {
      return;
    }
    const std::function<void()>* task = mAudioTask;
    // The task runs without the mutex. The pointer stays valid because the caller waits for
    // mAudioTaskDone; an exception leaving the task would end the process.
    lock.unlock();
    (*task)();
    lock.lock();
    mAudioTaskDone = true;
    mAudioCondition.notify_all();
  }
}
