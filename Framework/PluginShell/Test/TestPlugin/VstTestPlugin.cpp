// A tiny VST 2 effect built as a shared object for the test host's tests:
// a stereo gain with two programs, text chunks, MIDI echo (one octave up)
// and probes through effVendorSpecific.

#include "Framework/PluginShell/Source/VstSdk.h"
#include "Framework/PluginShell/Test/TestPlugin/VstTestPluginProbes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

// Shared by all instances in this library: the constructor raises it, the destructor lowers it,
// and kProbeLiveInstances reads it, so a test can tell whether closing an effect really destroyed
// it.
std::atomic<int> sLiveInstances { 0 };

// Copies at most limit - 1 bytes and a terminator.
void gCopyText(char* buffer, const char* text, size_t limit)
{
  // The limit counts the terminator and must be at least 1, as limit - 1 is unsigned. With a limit
  // of 8 a longer text is cut to 7 bytes and the 0 goes to index 7.
  const size_t length = std::min(std::strlen(text), limit - 1);
  std::memcpy(buffer, text, length);
  buffer[length] = 0;
}

// The audio calls store what the host told them in the mLast fields, and vendorSpecific reads
// these back later; the fields have no locking, so audio and probe calls must not overlap.
class TVstTestPlugin : public AudioEffectX
{
public:
  // Parameter 0 starts at 0.5, which is a gain of 1. The -1 values mean that no time information
  // has been seen yet.
  explicit TVstTestPlugin(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kTestPluginPrograms, kTestPluginParameters),
      mParameters { 0.5f, 0.0f },
      mProgramNames { "Init", "Second" },
      mLastTempo(-1.0), mLastPpq(-1.0), mLastSamplePos(-1.0), mLastTimeFlags(-1),
      mLastProcessLevel(-1), mLastTimeRequest(0), mReceivedMidiEvents(0)
  {
    ++sLiveInstances;
    setUniqueID(kTestPluginUniqueId);
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    programsAreChunks();
    cEffect.version = kTestPluginVersion;

    std::memset(mOutgoing, 0, sizeof(mOutgoing));
    // Counted in VstIntPtr units, which also gives the pointer slots their alignment. On a 64-bit
    // build the header before the slots takes 16 bytes, thus 2 + 512 = 514 elements.
    mOutgoingEvents.resize(offsetof(VstEvents, events) / sizeof(VstIntPtr) + 512, 0);
  }

  ~TVstTestPlugin() override { --sLiveInstances; }

  // -----------------------------------------------------------------------------------------------

  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
  {
    // Asked before the samples are touched and once per block, even for a block of 0 frames.
    ReadTime();
    const float gain = 2.0f * mParameters[0];
    for (int channel = 0; channel < 2; ++channel)
    {
      for (VstInt32 i = 0; i < frames; ++i)
      {
        outputs[channel][i] = inputs[channel][i] * gain;
      }
    }
  }

  // Unlike processReplacing this adds to the outputs, so what the host left in the buffers stays
  // in the result.
  void process(float** inputs, float** outputs, VstInt32 frames) override
  {
    ReadTime();
    const float gain = 2.0f * mParameters[0];
    for (int channel = 0; channel < 2; ++channel)
    {
      for (VstInt32 i = 0; i < frames; ++i)
      {
        outputs[channel][i] += inputs[channel][i] * gain;
      }
    }
  }

  VstInt32 processEvents(VstEvents* events) override
  {
    std::vector<VstMidiEvent> echo;
    // The record is declared with a short slot array but is variable in length; numEvents says how
    // many slots are filled.
    VstEvent* const* received = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i)
    {
      VstEvent* event = received[i];
      // Other types, such as SysEx, are neither counted nor echoed.
      if (event->type != kVstMidiType)
      {
        continue;
      }
      ++mReceivedMidiEvents;
      // Works on a copy, so the host's own event stays as it was.
      VstMidiEvent copy = *reinterpret_cast<VstMidiEvent*>(event);
      // Note 60 comes back as 72; status, velocity and deltaFrames are those received.
      copy.midiData[1] = (char)(copy.midiData[1] + 12);
      echo.push_back(copy);
    }
    // The echo goes to the host before this call returns, so the host must accept events while it
    // is delivering some. Without MIDI events nothing is sent.
    Send(echo);
    return 1;
  }

  // -----------------------------------------------------------------------------------------------

  void setParameter(VstInt32 index, float value) override
  {
    // An index outside the range is ignored here and reads as 0 in getParameter.
    if (index >= 0 && index < kTestPluginParameters)
    {
      mParameters[index] = value;
    }
  }

  float getParameter(VstInt32 index) override
  {
    return (index >= 0 && index < kTestPluginParameters) ? mParameters[index] : 0.0f;
  }

  void getParameterName(VstInt32 index, char* text) override
  {
    gCopyText(text, index == 0 ? "Gain" : "Spare", kVstMaxParamStrLen);
  }

  void getParameterLabel(VstInt32 index, char* text) override
  {
    gCopyText(text, index == 0 ? "x" : "", kVstMaxParamStrLen);
  }

  void getParameterDisplay(VstInt32 index, char* text) override
  {
    char display[32];
    // Shows the gain rather than the raw value: 0.5 is displayed as "1.00".
    std::snprintf(display, sizeof(display), "%.2f", 2.0 * getParameter(index));
    gCopyText(text, display, kVstMaxParamStrLen);
  }

  void setProgramName(char* name) override
  {
    // curProgram belongs to the base class and is used as an index here without a check.
    mProgramNames[curProgram] = name;
  }

  void getProgramName(char* name) override
  {
    gCopyText(name, mProgramNames[curProgram].c_str(), kVstMaxProgNameLen);
  }

  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override
  {
    // The index comes from the host, so it is checked before it reaches the array.
    if (index < 0 || index >= kTestPluginPrograms)
    {
      return false;
    }
    gCopyText(text, mProgramNames[index].c_str(), kVstMaxProgNameLen);
    return true;
  }

  // Chunks are text: "bank" or "program", then the parameter values and, for
  // a bank, the program names.
  VstInt32 getChunk(void** data, bool isPreset) override
  {
    char values[64];
    // A new instance gives "bank 0.500000 0.000000 Init Second" as its bank and "program 0.500000
    // 0.000000" as its program.
    std::snprintf(values, sizeof(values), " %.6f %.6f", mParameters[0], mParameters[1]);
    // Kept in a member because the host gets a pointer into the string, which has to outlive this
    // call. The next getChunk replaces the text and ends the validity of the old pointer.
    mChunk = std::string(isPreset ? "program" : "bank") + values;
    if (!isPreset)
    {
      mChunk += " " + mProgramNames[0] + " " + mProgramNames[1];
    }
    *data = mChunk.data();
    return (VstInt32)mChunk.size();
  }

  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override
  {
    // The host passes bytes and a size without promising a terminator, while sscanf needs one; the
    // string supplies it.
    const std::string text(static_cast<const char*>(data), (size_t)byteSize);
    // Each array is one byte longer than its width in the format, which leaves room for the
    // terminator sscanf writes.
    char kind[16], first[32] = "", second[32] = "";
    float values[2];
    const int fields = std::sscanf(text.c_str(), "%15s %f %f %31s %31s", kind, &values[0],
      &values[1], first, second);
    // A chunk needs its kind and both values. A bank chunk offered as a program is refused, and
    // nothing has been changed at this point.
    if (fields < 3 || std::string(kind) != (isPreset ? "program" : "bank"))
    {
      return 0;
    }
    mParameters[0] = values[0];
    mParameters[1] = values[1];
    // Names are taken as a pair. A bank with fewer than five fields still sets the parameters and
    // keeps the old names.
    if (!isPreset && fields == 5)
    {
      mProgramNames[0] = first;
      mProgramNames[1] = second;
    }
    return 1;
  }

  // -----------------------------------------------------------------------------------------------

  bool getEffectName(char* name) override
  {
    gCopyText(name, "VstTestPlugin", kVstMaxEffectNameLen);
    return true;
  }

  bool getVendorString(char* text) override
  {
    gCopyText(text, "Morvex Tests", kVstMaxVendorStrLen);
    return true;
  }

  bool getProductString(char* text) override
  {
    gCopyText(text, "Test Gain", kVstMaxProductStrLen);
    return true;
  }

  VstInt32 getVendorVersion() override { return 1234; }

  VstInt32 canDo(char* text) override
  {
    if (!text)
    {
      return -1;
    }
    const std::string asked(text);
    if (asked == "receiveVstEvents" || asked == "receiveVstMidiEvent" ||
        asked == "sendVstEvents" || asked == "sendVstMidiEvent" ||
        asked == "receiveVstTimeInfo")
    {
      return 1;
    }
    // In canDo 1 means yes, -1 means no and 0 means not known, so "offline" is refused outright
    // while other unlisted texts stay undecided.
    return asked == "offline" ? -1 : 0;
  }

  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
    switch (index)
    {
      // The answer is an integer, so the tempo is scaled first: 120.5 becomes 120500, and the -1
      // marker becomes -1000.
      case kProbeLastTempoMilli: return (VstIntPtr)(mLastTempo * 1000.0);
      case kProbeLastSamplePos: return (VstIntPtr)mLastSamplePos;
      case kProbeLastTimeFlags: return mLastTimeFlags;
      case kProbeLastProcessLevel: return mLastProcessLevel;
      // The cast cuts towards zero, so half a unit is added away from zero to round to the
      // nearest. The -1 marker gives -1000000.5 and then -1000000.
      case kProbeLastPpqMicro: return (VstIntPtr)(mLastPpq * 1000000.0 + (mLastPpq < 0 ? -0.5 : 0.5));
      case kProbeLastTimeRequest: return mLastTimeRequest;
      case kProbeReceivedMidiEvents: return mReceivedMidiEvents;
      // Asks the host now, from the dispatcher, whereas kProbeLastProcessLevel answers what was
      // stored during the last audio call.
      case kProbeDispatcherProcessLevel: return getCurrentProcessLevel();

      case kProbeAutomate:
        // The begin and end calls enclose the change, so the host can treat it as one gesture.
        beginEdit((VstInt32)value);
        setParameterAutomated((VstInt32)value, opt);
        endEdit((VstInt32)value);
        return 1;
      case kProbeSizeWindow: return sizeWindow((VstInt32)value, (VstInt32)opt) ? 1 : 0;
      case kProbeSetDelayAndIoChanged:
        // The delay is set before ioChanged, so a host that rereads the effect record in that call
        // finds the new value.
        setInitialDelay((VstInt32)value);
        return ioChanged() ? 1 : 0;
      case kProbeUpdateDisplay: return updateDisplay() ? 1 : 0;
      case kProbeSendMidiEvents: return SendNumbered((int)value);
      case kProbeHostVendorString: return getHostVendorString(static_cast<char*>(ptr)) ? 1 : 0;
      case kProbeHostProductString: return getHostProductString(static_cast<char*>(ptr)) ? 1 : 0;
      case kProbeHostVendorVersion: return getHostVendorVersion();
      case kProbeMasterVersion: return getMasterVersion();
      case kProbeCanHostDo: return canHostDo(static_cast<char*>(ptr));
      case kProbeNeedIdle: return needIdle() ? 1 : 0;
      case kProbeUpdateSampleRate: return (VstIntPtr)updateSampleRate();
      case kProbeUpdateBlockSize: return updateBlockSize();

      case kProbeLiveInstances: return sLiveInstances.load();
      default: return 0;
    }
  }

private:
  void ReadTime()
  {
    // Stored as well as sent, so a test can compare the request with the flags the host answered.
    mLastTimeRequest = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    mLastProcessLevel = getCurrentProcessLevel();
    const VstTimeInfo* time = getTimeInfo(mLastTimeRequest);
    if (!time)
    {
      // Resets the fields, so values from an earlier block cannot pass for new ones.
      mLastTempo = mLastPpq = mLastSamplePos = -1.0;
      mLastTimeFlags = -1;
      return;
    }
    // Copies the fields at once, as the record belongs to the host and may change after this
    // block.
    mLastTempo = time->tempo;
    mLastPpq = time->ppqPos;
    mLastSamplePos = time->samplePos;
    mLastTimeFlags = time->flags;
  }

  // Sends in batches of at most 512 events, like a plug-in with a fixed
  // event buffer; answers the number of batches.
  int Send(const std::vector<VstMidiEvent>& events)
  {
    VstEvents* record = reinterpret_cast<VstEvents*>(mOutgoingEvents.data());
    VstEvent** slots = record->events;
    int batches = 0;
    size_t next = 0;
    // 1300 events go out as 512, 512 and 276, which answers 3. An empty list makes no call and
    // answers 0.
    while (next < events.size())
    {
      int count = 0;
      for (; count < 512 && next < events.size(); ++count, ++next)
      {
        mOutgoing[count] = events[next];
        slots[count] = reinterpret_cast<VstEvent*>(&mOutgoing[count]);
      }
      record->numEvents = count;
      // The next round overwrites the same events and slots, so the host has to copy what it wants
      // to keep during this call.
      sendVstEventsToHost(record);
      ++batches;
    }
    return batches;
  }

  int SendNumbered(int count)
  {
    // A negative count is taken as 0 and sends nothing.
    std::vector<VstMidiEvent> events((size_t)(count > 0 ? count : 0));
    for (size_t i = 0; i < events.size(); ++i)
    {
      std::memset(&events[i], 0, sizeof(VstMidiEvent));
      events[i].type = kVstMidiType;
      events[i].byteSize = sizeof(VstMidiEvent);
      events[i].deltaFrames = (VstInt32)i;
      events[i].midiData[0] = (char)0xB0;
      // The two data bytes carry the event's number in base 128, so a test can check order and
      // completeness: event 300 has 44 here and 2 in the next byte.
      events[i].midiData[1] = (char)(i % 128);
      events[i].midiData[2] = (char)(i / 128);
    }
    return Send(events);
  }

  // There is one set of values for both programs; changing the program changes the name in use but
  // not the gain.
  float mParameters[kTestPluginParameters];
  std::string mProgramNames[kTestPluginPrograms];
  std::string mChunk;

  double mLastTempo;
  double mLastPpq;
  double mLastSamplePos;
  VstInt32 mLastTimeFlags;
  VstInt32 mLastProcessLevel;
  VstInt32 mLastTimeRequest;
  VstInt32 mReceivedMidiEvents;

  // The slots in mOutgoingEvents point into this array, so it must stay in place while the host
  // reads a batch.
  VstMidiEvent mOutgoing[512];
  std::vector<VstIntPtr> mOutgoingEvents; // a VstEvents record with 512 slots
};

AEffect* gCreateTestPlugin(audioMasterCallback audioMaster)
{
  // Hosts that do not speak VST 2 answer 0.
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
  {
    return nullptr;
  }
  return (new TVstTestPlugin(audioMaster))->getAeffect();
}

} // namespace

#if defined(_WIN32)
// The DLLs' .def files name their exports ("main" for gVstTestPluginMain).
#define MORVEX_TEST_PLUGIN_EXPORT extern "C"
#else
// Keeps the entry points visible to dlsym even when the library is built with hidden symbols by
// default.
#define MORVEX_TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifndef MORVEX_TEST_PLUGIN_MAIN_ONLY
// Left out when MORVEX_TEST_PLUGIN_MAIN_ONLY is defined, which yields a library that a host can
// enter only through the older name.
MORVEX_TEST_PLUGIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster)
{
  return gCreateTestPlugin(audioMaster);
}
#endif

// Older hosts look for "main"; the name cannot be used for a C++ function
// directly, so the symbol is given by an assembler name.
#if !defined(_WIN32)
MORVEX_TEST_PLUGIN_EXPORT AEffect* gVstTestPluginMain(audioMasterCallback audioMaster)
  __asm__("main");
#endif
// Outside Windows the declaration above must come first, since it gives this definition the symbol
// name "main".
MORVEX_TEST_PLUGIN_EXPORT AEffect* gVstTestPluginMain(audioMasterCallback audioMaster)
{
  return gCreateTestPlugin(audioMaster);
}
