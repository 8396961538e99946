/*
 * Drives audio effects the way a plug-in host does: the test host builds one through a factory
 * function, calls it through the function pointers of its AEffect record, and the tests compare
 * what comes out with what the C++ object saw. The spy classes log each operation as one line of
 * text and mostly answer with values unlike the defaults, so a forwarded answer can be told from a
 * built-in one. Calls in the other direction, from effect to host, are read back from the
 * callbacks the test host has recorded. Logs and callback records accumulate until something
 * clears them, so exact comparisons depend on what ran before.
 */
#include "Framework/PluginShell/Source/VstSdk.h"
#include "Framework/PluginShell/Test/VstTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

// Results longer than 255 characters are cut, since vsnprintf writes at most sizeof(text) bytes
// including the terminator. Nothing converts the arguments to fit the format, so a pointer-sized
// integer has to be cast to long long by the caller before it is printed with %lld.
std::string gFormat(const char* format, ...)
{
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  return text;
}

// These counters are shared by the whole test process and are never reset, and both the spy and
// the throwing effect add to the first. A test therefore has to remember the value at its start
// and check the difference, not an absolute number.
int sDeletedEffects = 0;
int sDeletedEditors = 0;

// -------------------------------------------------------------------------------------------------
// An effect with nothing but the mandatory processReplacing.

class TMinimalEffect : public AudioEffectX
{
public:
  // The arguments 4 and 3 are the program and parameter counts that the tests later read back as
  // numPrograms and numParams. Channel counts are not set here, so the record keeps the defaults
  // for them.
  explicit TMinimalEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 4, 3) { }

  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override { }
};

// Only the record leaves this function. The object made by new stays reachable through the
// record's object field, and closing the effect through the record is what deletes it, so a caller
// must not delete it as well.
AEffect* gCreateMinimalEffect(audioMasterCallback audioMaster)
{
  return (new TMinimalEffect(audioMaster))->getAeffect();
}

// -------------------------------------------------------------------------------------------------
// An editor that records what reaches it.

class TSpyEditor : public AEffEditor
{
public:
  explicit TSpyEditor(AudioEffect* effect) : AEffEditor(effect)
  {
    // Width and height differ, 400 by 300, so that a mix-up of right and bottom would show when
    // the rectangle is read back.
    mRect.top = 0;
    mRect.left = 0;
    mRect.bottom = 300;
    mRect.right = 400;
  }
  ~TSpyEditor() override { ++sDeletedEditors; }

  // The caller gets the address of a member, not a copy, so the rectangle stays valid only as long
  // as the editor lives. The test relies on this and compares the address itself.
  bool getRect(ERect** rect) override
  {
    mLog.push_back("getRect");
    *rect = &mRect;
    return true;
  }
  bool open(void* ptr) override
  {
    mLog.push_back(gFormat("open %p", ptr));
    // This override replaces the base version completely, so it has to keep the window itself;
    // isOpen() is expected to turn true after it and false again once close() has cleared the
    // field.
    systemWindow = ptr;
    return true;
  }
  void close() override
  {
    mLog.push_back("close");
    systemWindow = nullptr;
  }
  void idle() override { mLog.push_back("idle"); }
  bool onKeyDown(VstKeyCode& keyCode) override
  {
    mLog.push_back(gFormat("onKeyDown %d %d %d", keyCode.character, keyCode.virt,
      keyCode.modifier));
    return true;
  }
  // Answers false where onKeyDown answers true, so a test can see that the editor's own answer is
  // passed on and not a fixed one.
  bool onKeyUp(VstKeyCode& keyCode) override
  {
    mLog.push_back(gFormat("onKeyUp %d %d %d", keyCode.character, keyCode.virt,
      keyCode.modifier));
    return false;
  }
  bool setKnobMode(VstInt32 mode) override
  {
    mLog.push_back(gFormat("setKnobMode %d", mode));
    return true;
  }

  ERect mRect;
  std::vector<std::string> mLog;
};

// -------------------------------------------------------------------------------------------------
// An effect that records every virtual operation the dispatcher and the
// record's entries reach, with answers that differ from the defaults.

class TSpyEffect : public AudioEffectX
{
public:
  // Eight programs make 7 the last valid index and 8 the first refused one. The automation count
  // starts at -1 to keep "setParameter never ran with a host" apart from "it ran before any
  // callback", which gives 0.
  explicit TSpyEffect(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, 8, 5), mExpectedPtr(nullptr), mKeysRequired(0),
      mHostCallsAtSetParameter(-1), mHost(nullptr)
  {
    // Nine characters and the terminator fit well into the 32 bytes, and they also lie within the
    // 17 bytes that getChunk reports. That is why a copied chunk can be compared as a C string.
    std::strcpy(mChunk, "spy chunk");
  }
  ~TSpyEffect() override { ++sDeletedEffects; }

  // The object field is a void pointer to the AudioEffect base, so the way back must go through
  // that same type first and only then down to the spy. A direct cast from void would assume that
  // both share one address. It is valid only for records made by gCreateSpyEffect.
  static TSpyEffect* SOf(AEffect* effect)
  {
    return static_cast<TSpyEffect*>(static_cast<AudioEffect*>(effect->object));
  }

  // Replaces an address, which differs from run to run, by a fixed sign, so that expected log
  // lines can be literals: "@" for the one expected address, "?" for a different one. Null is
  // tested first, so a null mExpectedPtr can't turn a missing pointer into "@".
  std::string Ptr(const void* ptr) const
  {
    return !ptr ? "null" : (ptr == mExpectedPtr ? "@" : "?");
  }
  void Log(const std::string& line) { mLog.push_back(line); }
  // The separator is put in front of a line only if something has been joined already, so "open"
  // and "close" give "open|close". An empty log gives an empty string, which the tests take as
  // proof that no recorded operation was reached.
  std::string JoinedLog() const
  {
    std::string joined;
    for (const std::string& line : mLog)
    {
      joined += (joined.empty() ? "" : "|") + line;
    }
    return joined;
  }

  // AudioEffect
  void open() override { Log("open"); }
  void close() override { Log("close"); }
  void suspend() override { Log("suspend"); }
  void resume() override { Log("resume"); }
  // Logging alone would lose the value. The base call is needed because a later test reads the
  // rate back with getSampleRate(); setBlockSize below does the same for its size.
  void setSampleRate(float rate) override
  {
    Log(gFormat("setSampleRate %g", rate));
    AudioEffectX::setSampleRate(rate);
  }
  void setBlockSize(VstInt32 size) override
  {
    Log(gFormat("setBlockSize %d", size));
    AudioEffectX::setBlockSize(size);
  }
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
  {
    Log(gFormat("processReplacing %d", frames));
    // The level is asked for during processing because the host's answer depends on the moment:
    // the tests expect the realtime level here and the user level for a call made outside of
    // processing.
    mProcessLevel = getCurrentProcessLevel();
    for (VstInt32 i = 0; i < frames; ++i)
    {
      // The added 1.0 marks output that came through this method, since a plain copy of the input
      // would lack it. Only channel 0 is read and written, so one channel in each direction is
      // enough for a caller.
      outputs[0][i] = inputs[0][i] + 1.0f;
    }
  }
  void process(float** inputs, float** outputs, VstInt32 frames) override
  {
    Log(gFormat("process %d", frames));
    for (VstInt32 i = 0; i < frames; ++i)
    {
      // Adds to what the host left in the output, which is the difference from processReplacing.
      // Running it after that method thus gives twice the input plus 1.
      outputs[0][i] += inputs[0][i];
    }
  }
  void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override
  {
    Log(gFormat("processDoubleReplacing %d", frames));
    for (VstInt32 i = 0; i < frames; ++i)
    {
      outputs[0][i] = inputs[0][i] * 2.0;
    }
  }
  void setParameter(VstInt32 index, float value) override
  {
    Log(gFormat("setParameter %d %g", index, value));
    // The host pointer is null until the fixture has set it, and one test creates a spy without
    // doing so. The value is not stored; what counts is how many automation callbacks the host had
    // seen at this moment, which reveals the order of setting and notifying.
    if (mHost)
    {
      mHostCallsAtSetParameter = mHost->CallbackCount(audioMasterAutomate);
    }
  }
  // The answer depends on the index alone, not on a value set before: index 3 gives 0.75. This
  // shows that the right index arrived and that the float came back unchanged.
  float getParameter(VstInt32 index) override
  {
    Log(gFormat("getParameter %d", index));
    return 0.25f * (float)index;
  }
  VstInt32 getProgram() override { Log("getProgram"); return 3; }
  void setProgram(VstInt32 program) override { Log(gFormat("setProgram %d", program)); }
  void setProgramName(char* name) override { Log("setProgramName " + Ptr(name)); }
  void getProgramName(char* name) override { Log("getProgramName " + Ptr(name)); }
  void getParameterLabel(VstInt32 index, char* text) override
  {
    Log(gFormat("getParameterLabel %d ", index) + Ptr(text));
  }
  void getParameterDisplay(VstInt32 index, char* text) override
  {
    Log(gFormat("getParameterDisplay %d ", index) + Ptr(text));
  }
  void getParameterName(VstInt32 index, char* text) override
  {
    Log(gFormat("getParameterName %d ", index) + Ptr(text));
  }
  // Hands out the address of its own buffer, so the memory still belongs to the effect and must
  // not be freed by the host. It writes through data without a check and so relies on not being
  // called with a null pointer.
  VstInt32 getChunk(void** data, bool isPreset) override
  {
    Log("getChunk " + Ptr(data) + (isPreset ? " preset" : " bank"));
    *data = mChunk;
    return 17;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
  {
    Log("setChunk " + Ptr(data) + gFormat(" %d", size) + (isPreset ? " preset" : " bank"));
    return 5;
  }

  // AudioEffectX
  VstInt32 processEvents(VstEvents* events) override
  {
    Log("processEvents " + Ptr(events));
    return 1;
  }
  bool canParameterBeAutomated(VstInt32 index) override
  {
    Log(gFormat("canParameterBeAutomated %d", index));
    // Refuses exactly one index, so the cases for 2 and 4 cover both answers.
    return index != 4;
  }
  bool string2parameter(VstInt32 index, char* text) override
  {
    Log(gFormat("string2parameter %d ", index) + Ptr(text));
    return true;
  }
  bool getParameterProperties(VstInt32 index, VstParameterProperties* p) override
  {
    Log(gFormat("getParameterProperties %d ", index) + Ptr(p));
    return true;
  }
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override
  {
    Log(gFormat("getProgramNameIndexed %d %d ", category, index) + Ptr(text));
    return true;
  }
  VstInt32 getNumCategories() override { Log("getNumCategories"); return 3; }
  bool beginSetProgram() override { Log("beginSetProgram"); return true; }
  bool endSetProgram() override { Log("endSetProgram"); return true; }
  VstInt32 beginLoadBank(VstPatchChunkInfo* info) override
  {
    Log("beginLoadBank " + Ptr(info));
    return 1;
  }
  VstInt32 beginLoadProgram(VstPatchChunkInfo* info) override
  {
    Log("beginLoadProgram " + Ptr(info));
    return 1;
  }
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override
  {
    Log(gFormat("getInputProperties %d ", index) + Ptr(properties));
    return true;
  }
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override
  {
    Log(gFormat("getOutputProperties %d ", index) + Ptr(properties));
    return false;
  }
  bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override
  {
    Log("setSpeakerArrangement " + Ptr(input) + " " + Ptr(output));
    return true;
  }
  // Both results point into this object. The tests compare the addresses with the two members, so
  // handing out copies would fail.
  bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override
  {
    Log("getSpeakerArrangement " + Ptr(input) + " " + Ptr(output));
    *input = &mInputArrangement;
    *output = &mOutputArrangement;
    return true;
  }
  bool setBypass(bool onOff) override { Log(gFormat("setBypass %d", onOff)); return true; }
  bool setProcessPrecision(VstInt32 precision) override
  {
    Log(gFormat("setProcessPrecision %d", precision));
    // Accepts one precision and refuses the other, so that the dispatcher table can expect 1 for
    // 32 bit and 0 for 64 bit from the same opcode.
    return precision == kVstProcessPrecision32;
  }
  VstInt32 getNumMidiInputChannels() override { Log("getNumMidiInputChannels"); return 16; }
  VstInt32 getNumMidiOutputChannels() override { Log("getNumMidiOutputChannels"); return 1; }
  bool setPanLaw(VstInt32 type, float value) override
  {
    Log(gFormat("setPanLaw %d %g", type, value));
    return true;
  }
  VstInt32 startProcess() override { Log("startProcess"); return 1; }
  VstInt32 stopProcess() override { Log("stopProcess"); return 1; }
  VstInt32 setTotalSampleToProcess(VstInt32 value) override
  {
    Log(gFormat("setTotalSampleToProcess %d", value));
    return value;
  }
  VstInt32 getGetTailSize() override { Log("getGetTailSize"); return 1; }
  VstInt32 fxIdle() override { Log("fxIdle"); return 1; }
  bool getEffectName(char* name) override { Log("getEffectName " + Ptr(name)); return true; }
  bool getVendorString(char* text) override { Log("getVendorString " + Ptr(text)); return true; }
  bool getProductString(char* text) override { Log("getProductString " + Ptr(text)); return true; }
  VstInt32 getVendorVersion() override { Log("getVendorVersion"); return 99; }
  // Returning value + 1 proves both directions at once: 41 goes in and 42 has to come out. The
  // other three arguments are visible in the log line.
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
    Log(gFormat("vendorSpecific %d %lld ", index, (long long)value) + Ptr(ptr) +
      gFormat(" %g", opt));
    return value + 1;
  }
  // A missing text is replaced by "(null)" before it is logged, because building a std::string
  // from a null pointer is undefined. The odd answer -7 can be neither a default nor one of the
  // regular answers 1, 0 and -1, so it proves that the call really got here.
  VstInt32 canDo(char* text) override
  {
    Log(std::string("canDo ") + (text ? text : "(null)"));
    if (!text)
    {
      return -7;
    }
    return std::string(text) == "yes" ? 1 : (std::string(text) == "no" ? -1 : 0);
  }
  VstPlugCategory getPlugCategory() override { Log("getPlugCategory"); return kPlugCategEffect; }
  VstInt32 keysRequired() override { Log("keysRequired"); return mKeysRequired; }
  VstInt32 getNextShellPlugin(char* name) override
  {
    Log("getNextShellPlugin " + Ptr(name));
    return 0;
  }

  // Holds one address at a time and is only compared, never dereferenced. A test that passes two
  // pointers has to choose which of them shows up as "@".
  const void* mExpectedPtr;
  VstInt32 mKeysRequired;
  int mHostCallsAtSetParameter;
  TVstTestHost* mHost;
  VstInt32 mProcessLevel = -1;
  char mChunk[32];
  VstSpeakerArrangement mInputArrangement {};
  VstSpeakerArrangement mOutputArrangement {};
  std::vector<std::string> mLog;
};

AEffect* gCreateSpyEffect(audioMasterCallback audioMaster)
{
  return (new TSpyEffect(audioMaster))->getAeffect();
}

// An effect whose every operation throws.
class TThrowingEffect : public AudioEffectX
{
public:
  // Two channels each way are set explicitly because a fresh record has one input and two outputs,
  // while the test processes two by two buffers.
  explicit TThrowingEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 1)
  {
    setNumInputs(2);
    setNumOutputs(2);
  }
  ~TThrowingEffect() override { ++sDeletedEffects; }

  void processReplacing(float**, float**, VstInt32) override { throw std::runtime_error("p"); }
  void process(float**, float**, VstInt32) override { throw std::runtime_error("a"); }
  // Throws an int on purpose, so a guard that catches only std::exception would let this one
  // through.
  void processDoubleReplacing(double**, double**, VstInt32) override { throw 42; }
  void setParameter(VstInt32, float) override { throw std::runtime_error("s"); }
  float getParameter(VstInt32) override { throw std::runtime_error("g"); }
  VstInt32 getProgram() override { throw std::runtime_error("d"); }
  // Fails in the middle of closing, before the object is gone. The destructor's counter then tells
  // whether the effect was deleted nevertheless.
  void close() override { throw std::runtime_error("c"); }
};

AEffect* gCreateThrowingEffect(audioMasterCallback audioMaster)
{
  return (new TThrowingEffect(audioMaster))->getAeffect();
}

// -------------------------------------------------------------------------------------------------

class AudioEffectXSpyTest : public ::testing::Test
{
protected:
  // A failed assertion here ends the set-up and GoogleTest then skips the test body, so the tests
  // may use mEffect and mSpy without a null check. The host is linked to the spy only after
  // creation, because there is no object to hold it earlier.
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Instantiate(gCreateSpyEffect)) << mHost.LastError();
    mEffect = mHost.Effect();
    mSpy = TSpyEffect::SOf(mEffect);
    mSpy->mHost = &mHost;
    mSpy->mExpectedPtr = mBuffer;
    std::memset(mBuffer, 0, sizeof(mBuffer));
  }

  // Clears the log first, so afterwards it holds only what this one opcode caused. It calls the
  // record's entry directly. Tests that use the helpers of mHost instead get no such clearing and
  // see their log lines add up.
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
    void* ptr = nullptr, float opt = 0.0f)
  {
    mSpy->mLog.clear();
    return mEffect->dispatcher(mEffect, opcode, index, value, ptr, opt);
  }

  TVstTestHost mHost;
  // Both pointers lead to the same effect and own nothing. They dangle as soon as the effect is
  // closed through the record.
  AEffect* mEffect = nullptr;
  TSpyEffect* mSpy = nullptr;
  // Stands in for each kind of argument an opcode may carry, from text to structures. The
  // alignment matters because getChunk stores a pointer at its start.
  alignas(16) unsigned char mBuffer[1024];
};

} // namespace

// =================================================================================================

TEST(AudioEffectTest, FreshRecordCarriesTheInterfaceDefaults)
{
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateMinimalEffect)) << host.LastError();
  AEffect* effect = host.Effect();

  EXPECT_EQ(effect->magic, 0x56737450); // 'VstP'
  EXPECT_EQ(effect->numPrograms, 4);
  EXPECT_EQ(effect->numParams, 3);
  // One input and two outputs come from the base class, since the effect's constructor passes on
  // only the program and parameter counts.
  EXPECT_EQ(effect->numInputs, 1);
  EXPECT_EQ(effect->numOutputs, 2);
  // Compared as a whole and not bit by bit, so an additional flag that is set by default would
  // fail as well.
  EXPECT_EQ(effect->flags, effFlagsCanReplacing);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_EQ(effect->uniqueID, gVstFourCharConstant('N', 'o', 'E', 'f'));
  EXPECT_EQ(effect->version, 1);
  EXPECT_EQ(effect->resvd1, 0);
  EXPECT_EQ(effect->resvd2, 0);
  EXPECT_EQ(effect->user, nullptr);
  EXPECT_NE(effect->dispatcher, nullptr);
  EXPECT_NE(effect->process, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->processDoubleReplacing, nullptr);
  for (char byte : effect->future)
  {
    ASSERT_EQ(byte, 0);
  }

  // Follows the record to the object and back again. The two must refer to each other, because the
  // tests and the spy's SOf find the object only by this field.
  AudioEffect* object = static_cast<AudioEffect*>(effect->object);
  EXPECT_EQ(object->getAeffect(), effect);
  EXPECT_EQ(object->getSampleRate(), 44100.0f);
  EXPECT_EQ(object->getBlockSize(), 1024);
  EXPECT_EQ(object->getEditor(), nullptr);
}

TEST(AudioEffectTest, SettersChangeOnlyTheirRecordFields)
{
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateMinimalEffect));
  AEffect* effect = host.Effect();
  AudioEffectX* object = static_cast<AudioEffectX*>(static_cast<AudioEffect*>(effect->object));

  object->setUniqueID(0x5A76346B);
  object->setNumInputs(2);
  object->setNumOutputs(6);
  object->setInitialDelay(128);
  EXPECT_EQ(effect->uniqueID, 0x5A76346B);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 6);
  EXPECT_EQ(effect->initialDelay, 128);

  // The setters are plain function pointers, which works because the lambdas in the table capture
  // nothing.
  struct TFlagCase
  {
    const char* mName;
    void (*mSet)(AudioEffectX*, bool);
    VstInt32 mFlag;
  };
  const TFlagCase cases[] = {
    { "programsAreChunks", [](AudioEffectX* e, bool s) { e->programsAreChunks(s); },
      effFlagsProgramChunks },
    { "canDoubleReplacing", [](AudioEffectX* e, bool s) { e->canDoubleReplacing(s); },
      effFlagsCanDoubleReplacing },
    { "canProcessReplacing", [](AudioEffectX* e, bool s) { e->canProcessReplacing(s); },
      effFlagsCanReplacing },
    { "isSynth", [](AudioEffectX* e, bool s) { e->isSynth(s); }, effFlagsIsSynth },
    { "noTail", [](AudioEffectX* e, bool s) { e->noTail(s); }, effFlagsNoSoundInStop },
  };
  for (const TFlagCase& flagCase : cases)
  {
    SCOPED_TRACE(flagCase.mName);
    // Remembers the flags outside the one under test, so each step can demand that they stay as
    // they were. In the first case only effFlagsCanReplacing is set, so switching chunks on must
    // give both flags and switching it off must give back that one.
    const VstInt32 others = effect->flags & ~flagCase.mFlag;
    flagCase.mSet(object, true);
    EXPECT_EQ(effect->flags, others | flagCase.mFlag);
    flagCase.mSet(object, false);
    EXPECT_EQ(effect->flags, others);
    // Leaves the flag on, so the flags pile up from case to case. The comparison after the loop
    // needs all five.
    flagCase.mSet(object, true);
  }
  EXPECT_EQ(effect->flags, effFlagsProgramChunks | effFlagsCanDoubleReplacing |
    effFlagsCanReplacing | effFlagsIsSynth | effFlagsNoSoundInStop);

  // The category follows the synth flag.
  EXPECT_EQ(host.Dispatch(effGetPlugCategory), kPlugCategSynth);
  object->isSynth(false);
  EXPECT_EQ(host.Dispatch(effGetPlugCategory), kPlugCategUnknown);
}

TEST(AudioEffectXTest, UnhandledOpcodesAnswerAsTheInterfaceDefines)
{
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateMinimalEffect));
  char text[64];

  struct TCase
  {
    const char* mName;
    VstInt32 mOpcode;
    VstInt32 mIndex;
    VstIntPtr mValue;
    bool mWithBuffer;
    VstIntPtr mAnswer;
  };
  // The cases use an effect that overrides nothing but its audio method, so the answers are those
  // of the base classes. The 1 for effKeysRequired means that no keys are needed, as this opcode
  // answers in reverse. Opcodes that don't exist, even a negative one, must be harmless and give
  // 0.
  const TCase cases[] = {
    { "effGetVstVersion", effGetVstVersion, 0, 0, false, 2400 },
    { "effCanBeAutomated", effCanBeAutomated, 2, 0, false, 1 },
    { "effIdentify", effIdentify, 0, 0, false, gVstFourCharConstant('N', 'v', 'E', 'f') },
    { "effGetPlugCategory", effGetPlugCategory, 0, 0, false, kPlugCategUnknown },
    { "effGetTailSize", effGetTailSize, 0, 0, false, 0 },
    { "effKeysRequired (no keys needed)", effKeysRequired, 0, 0, false, 1 },
    { "effGetNumProgramCategories", effGetNumProgramCategories, 0, 0, false, 1 },
    { "effCanDo", effCanDo, 0, 0, true, 0 },
    { "effGetVendorVersion", effGetVendorVersion, 0, 0, false, 0 },
    { "effGetEffectName", effGetEffectName, 0, 0, true, 0 },
    { "effProcessEvents", effProcessEvents, 0, 0, true, 0 },
    { "effGetProgram", effGetProgram, 0, 0, false, 0 },
    { "effGetChunk", effGetChunk, 0, 0, true, 0 },
    { "effSetChunk", effSetChunk, 0, 4, true, 0 },
    { "effEditGetRect without editor", effEditGetRect, 0, 0, true, 0 },
    { "effEditOpen without editor", effEditOpen, 0, 0, true, 0 },
    { "effEditKeyDown without editor", effEditKeyDown, 'a', 0, false, 0 },
    { "effSetTotalSampleToProcess", effSetTotalSampleToProcess, 0, 4096, false, 4096 },
    { "effString2Parameter", effString2Parameter, 0, 0, true, 0 },
    { "effGetInputProperties", effGetInputProperties, 0, 0, true, 0 },
    { "effSetProcessPrecision", effSetProcessPrecision, 0, kVstProcessPrecision64, false, 0 },
    { "effStartProcess", effStartProcess, 0, 0, false, 0 },
    { "effIdle", effIdle, 0, 0, false, 0 },
    { "effGetMidiProgramName", effGetMidiProgramName, 0, 0, true, 0 },
    { "unknown opcode 200", 200, 0, 0, false, 0 },
    { "negative opcode", -1, 0, 0, false, 0 },
  };
  for (const TCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.mName);
    // Refilled for each case so that none of them sees what an earlier one wrote. For effCanDo it
    // is also the question asked, a capability the default doesn't know.
    std::strcpy(text, "canary");
    EXPECT_EQ(host.Dispatch(testCase.mOpcode, testCase.mIndex, testCase.mValue,
      testCase.mWithBuffer ? text : nullptr), testCase.mAnswer);
  }

  // Texts default to empty, getParameter to 0.
  for (VstInt32 opcode : { effGetParamName, effGetParamLabel, effGetParamDisplay,
         effGetProgramName })
  {
    EXPECT_EQ(host.QueryText(opcode, 1), "");
    EXPECT_EQ(host.LastTextExtent(), 1u);
  }
  EXPECT_EQ(host.GetParameter(0), 0.0f);

  // The default getSpeakerArrangement hands out nothing.
  VstSpeakerArrangement* input = reinterpret_cast<VstSpeakerArrangement*>(1);
  VstSpeakerArrangement* output = reinterpret_cast<VstSpeakerArrangement*>(1);
  EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, (VstIntPtr)&input, &output), 0);
  EXPECT_EQ(input, nullptr);
  EXPECT_EQ(output, nullptr);

  // The default program is stored and answered.
  host.Dispatch(effSetProgram, 0, 2);
  // Program 2 is below the four programs of this effect, so the range check in front of setProgram
  // lets it pass.
  EXPECT_EQ(host.Dispatch(effGetProgram), 2);
}

TEST_F(AudioEffectXSpyTest, DispatcherCallsTheMatchingOperation)
{
  struct TCase
  {
    VstInt32 mOpcode;
    VstInt32 mIndex;
    VstIntPtr mValue;
    float mOpt;
    bool mWithBuffer;
    const char* mLog;
    VstIntPtr mAnswer;
  };
  // Indexes and values differ where they could be confused: effGetProgramNameIndexed gets index 1
  // and value 4 and must log "4 1", so the category travels in the value. effMainsChanged resumes
  // on any non-zero value, here 1 and 5, and a non-zero index makes a chunk a preset. The combined
  // opcode must set the block size before the sample rate. An empty log means that no recorded
  // operation was involved, and operations without a result answer 0.
  const TCase cases[] = {
    { effOpen, 0, 0, 0, false, "open", 0 },
    { effSetProgram, 0, 7, 0, false, "setProgram 7", 0 },
    { effGetProgram, 0, 0, 0, false, "getProgram", 3 },
    { effSetProgramName, 0, 0, 0, true, "setProgramName @", 0 },
    { effGetProgramName, 0, 0, 0, true, "getProgramName @", 0 },
    { effGetParamLabel, 5, 0, 0, true, "getParameterLabel 5 @", 0 },
    { effGetParamDisplay, 6, 0, 0, true, "getParameterDisplay 6 @", 0 },
    { effGetParamName, 7, 0, 0, true, "getParameterName 7 @", 0 },
    { effSetSampleRate, 0, 0, 48000.0f, false, "setSampleRate 48000", 0 },
    { effSetBlockSize, 0, 256, 0, false, "setBlockSize 256", 0 },
    { effMainsChanged, 0, 1, 0, false, "resume", 0 },
    { effMainsChanged, 0, 5, 0, false, "resume", 0 },
    { effMainsChanged, 0, 0, 0, false, "suspend", 0 },
    { effGetChunk, 0, 0, 0, true, "getChunk @ bank", 17 },
    { effGetChunk, 1, 0, 0, true, "getChunk @ preset", 17 },
    { effGetChunk, 9, 0, 0, true, "getChunk @ preset", 17 },
    { effSetChunk, 0, 12, 0, true, "setChunk @ 12 bank", 5 },
    { effSetChunk, 1, 12, 0, true, "setChunk @ 12 preset", 5 },
    { effProcessEvents, 0, 0, 0, true, "processEvents @", 1 },
    { effCanBeAutomated, 2, 0, 0, false, "canParameterBeAutomated 2", 1 },
    { effCanBeAutomated, 4, 0, 0, false, "canParameterBeAutomated 4", 0 },
    { effString2Parameter, 3, 0, 0, true, "string2parameter 3 @", 1 },
    { effGetNumProgramCategories, 0, 0, 0, false, "getNumCategories", 3 },
    { effGetProgramNameIndexed, 1, 4, 0, true, "getProgramNameIndexed 4 1 @", 1 },
    { effGetInputProperties, 1, 0, 0, true, "getInputProperties 1 @", 1 },
    { effGetOutputProperties, 0, 0, 0, true, "getOutputProperties 0 @", 0 },
    { effGetPlugCategory, 0, 0, 0, false, "getPlugCategory", kPlugCategEffect },
    { effSetBlockSizeAndSampleRate, 0, 128, 96000.0f, false,
      "setBlockSize 128|setSampleRate 96000", 0 },
    { effSetBypass, 0, 1, 0, false, "setBypass 1", 1 },
    { effGetEffectName, 0, 0, 0, true, "getEffectName @", 1 },
    { effGetVendorString, 0, 0, 0, true, "getVendorString @", 1 },
    { effGetProductString, 0, 0, 0, true, "getProductString @", 1 },
    { effGetVendorVersion, 0, 0, 0, false, "getVendorVersion", 99 },
    { effVendorSpecific, 11, 41, 0.5f, true, "vendorSpecific 11 41 @ 0.5", 42 },
    { effGetTailSize, 0, 0, 0, false, "getGetTailSize", 1 },
    { effIdle, 0, 0, 0, false, "fxIdle", 1 },
    { effGetParameterProperties, 2, 0, 0, true, "getParameterProperties 2 @", 1 },
    { effKeysRequired, 0, 0, 0, false, "keysRequired", 1 },
    { effGetVstVersion, 0, 0, 0, false, "", 2400 },
    { effBeginSetProgram, 0, 0, 0, false, "beginSetProgram", 1 },
    { effEndSetProgram, 0, 0, 0, false, "endSetProgram", 1 },
    { effShellGetNextPlugin, 0, 0, 0, true, "getNextShellPlugin @", 0 },
    { effStartProcess, 0, 0, 0, false, "startProcess", 1 },
    { effStopProcess, 0, 0, 0, false, "stopProcess", 1 },
    { effSetTotalSampleToProcess, 0, 4096, 0, false, "setTotalSampleToProcess 4096", 4096 },
    { effSetPanLaw, 0, kEqualPowerPanLaw, 0.5f, false, "setPanLaw 1 0.5", 1 },
    { effBeginLoadBank, 0, 0, 0, true, "beginLoadBank @", 1 },
    { effBeginLoadProgram, 0, 0, 0, true, "beginLoadProgram @", 1 },
    { effSetProcessPrecision, 0, kVstProcessPrecision32, 0, false, "setProcessPrecision 0", 1 },
    { effSetProcessPrecision, 0, kVstProcessPrecision64, 0, false, "setProcessPrecision 1", 0 },
    { effGetNumMidiInputChannels, 0, 0, 0, false, "getNumMidiInputChannels", 16 },
    { effGetNumMidiOutputChannels, 0, 0, 0, false, "getNumMidiOutputChannels", 1 },
    { effIdentify, 0, 0, 0, false, "", gVstFourCharConstant('N', 'v', 'E', 'f') },
    { effEditGetRect, 0, 0, 0, true, "", 0 },
    { effGetVu, 0, 0, 0, false, "", 0 },
    { effGetMidiKeyName, 0, 0, 0, true, "", 0 },
  };
  for (const TCase& testCase : cases)
  {
    // Several cases share an opcode and differ only in index or value, so all three are needed to
    // identify a failing one.
    SCOPED_TRACE(gFormat("opcode %d index %d value %lld", testCase.mOpcode, testCase.mIndex,
      (long long)testCase.mValue));
    const VstIntPtr answer = Dispatch(testCase.mOpcode, testCase.mIndex, testCase.mValue,
      testCase.mWithBuffer ? mBuffer : nullptr, testCase.mOpt);
    // The complete log is compared, so one call too many fails just like a missing one.
    EXPECT_EQ(mSpy->JoinedLog(), testCase.mLog);
    EXPECT_EQ(answer, testCase.mAnswer);
  }
}

TEST_F(AudioEffectXSpyTest, DispatcherGuardsWhatTheOperationsCannotHandle)
{
  // Programs at or beyond numPrograms (8), and negative ones, never arrive.
  for (VstIntPtr program : { (VstIntPtr)8, (VstIntPtr)100, (VstIntPtr)-1 })
  {
    Dispatch(effSetProgram, 0, program);
    EXPECT_EQ(mSpy->JoinedLog(), "") << program;
  }
  // The counter-check: the lowest valid program does arrive, so the silence above was due to the
  // range and not to the opcode.
  Dispatch(effSetProgram, 0, 0);
  EXPECT_EQ(mSpy->JoinedLog(), "setProgram 0");

  // Opcodes whose operation takes a buffer are not called without one.
  for (VstInt32 opcode : std::initializer_list<VstInt32> { effGetProgramName, effGetParamName, effGetParamLabel,
         effGetParamDisplay, effGetChunk, effProcessEvents, effGetProgramNameIndexed,
         effGetInputProperties, effGetOutputProperties, effGetEffectName, effGetVendorString,
         effGetProductString, effGetParameterProperties, effSetSpeakerArrangement,
         effGetSpeakerArrangement })
  {
    // An answer of 0 alone would not be enough, as an operation could have returned it. The empty
    // log shows that the spy wasn't reached. For the two speaker opcodes the value is 0 too, so
    // both of their pointers are null.
    EXPECT_EQ(Dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    EXPECT_EQ(mSpy->JoinedLog(), "") << opcode;
  }

  // canDo passes a missing text on: the effect decides.
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, nullptr), -7);
  EXPECT_EQ(mSpy->JoinedLog(), "canDo (null)");
}

TEST_F(AudioEffectXSpyTest, CanDoPassesTheTextAndTheAnswer)
{
  EXPECT_EQ(mHost.CanDo("yes"), 1);
  EXPECT_EQ(mHost.CanDo("no"), -1);
  EXPECT_EQ(mHost.CanDo("maybe"), 0);
  // The questions went through the host's helper, which doesn't clear the log, so all three are
  // still there in order. The exact match also requires that creating the effect has logged
  // nothing.
  EXPECT_EQ(mSpy->JoinedLog(), "canDo yes|canDo no|canDo maybe");
}

TEST_F(AudioEffectXSpyTest, KeysRequiredIsAnsweredReversed)
{
  // The operation says whether keys are required, whereas the opcode reports whether they are not,
  // so 1 becomes 0 and 0 becomes 1.
  mSpy->mKeysRequired = 1;
  EXPECT_EQ(Dispatch(effKeysRequired), 0);
  mSpy->mKeysRequired = 0;
  EXPECT_EQ(Dispatch(effKeysRequired), 1);
}

TEST_F(AudioEffectXSpyTest, SpeakerArrangementsTravelThroughValueAndPointer)
{
  VstSpeakerArrangement input {};
  VstSpeakerArrangement output {};
  mSpy->mExpectedPtr = &output;
  // Two pointers have to fit into one call: the input's address is cast to an integer and travels
  // in the value, the output's address in the pointer argument. The get opcode below uses the same
  // places for the addresses of two pointer variables.
  EXPECT_EQ(Dispatch(effSetSpeakerArrangement, 0, (VstIntPtr)&input, &output), 1);
  // The spy only recognises one expected address; the input is the other one.
  EXPECT_EQ(mSpy->JoinedLog(), "setSpeakerArrangement ? @");

  VstSpeakerArrangement* inputOut = nullptr;
  VstSpeakerArrangement* outputOut = nullptr;
  mSpy->mExpectedPtr = &outputOut;
  EXPECT_EQ(Dispatch(effGetSpeakerArrangement, 0, (VstIntPtr)&inputOut, &outputOut), 1);
  EXPECT_EQ(mSpy->JoinedLog(), "getSpeakerArrangement ? @");
  EXPECT_EQ(inputOut, &mSpy->mInputArrangement);
  EXPECT_EQ(outputOut, &mSpy->mOutputArrangement);
}

TEST_F(AudioEffectXSpyTest, ChunkPointerIsHandedBackToTheHost)
{
  // The host's helpers use buffers of their own, whose addresses the test can't know. With no
  // expected address, every non-null pointer is logged as "?".
  mSpy->mExpectedPtr = nullptr;
  VstIntPtr size = 0;
  const std::vector<char> chunk = mHost.GetChunk(true, &size);
  EXPECT_EQ(size, 17);
  ASSERT_EQ(chunk.size(), 17u);
  EXPECT_STREQ(chunk.data(), "spy chunk");

  const std::vector<char> data { 'a', 'b', 'c' };
  EXPECT_EQ(mHost.SetChunk(data, false), 5);
  ASSERT_FALSE(mSpy->mLog.empty());
  // Only the last line is checked, because the getChunk call made above is still in the log.
  EXPECT_EQ(mSpy->mLog.back(), "setChunk ? 3 bank");
}

TEST_F(AudioEffectXSpyTest, RecordEntriesReachTheAudioAndParameterOperations)
{
  TVstAudioBuffers buffers(1, 1, 8);
  for (int i = 0; i < 8; ++i)
  {
    // Multiples of 0.125 have an exact binary representation, so the sums below carry no rounding
    // error.
    buffers.Input(0)[i] = 0.125f * (float)i;
  }
  mSpy->mLog.clear();
  mHost.ProcessReplacing(buffers);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_FLOAT_EQ(buffers.Output(0)[i], 0.125f * (float)i + 1.0f);
  }
  mHost.ProcessAccumulating(buffers, 4);
  // Frame 3 has the input 0.375. Replacing made it 1.375, and accumulating adds 0.375 again, which
  // gives 1.75. Frame 4 was only replaced and stays at 0.5 + 1.
  EXPECT_FLOAT_EQ(buffers.Output(0)[3], 2.0f * 0.375f + 1.0f);
  EXPECT_FLOAT_EQ(buffers.Output(0)[4], 0.5f + 1.0f); // beyond the 4 frames: untouched

  double input[3] = { 1.0, -0.5, 0.25 };
  double output[3] = { 0.0, 0.0, 0.0 };
  double* inputs[1] = { input };
  double* outputs[1] = { output };
  mEffect->processDoubleReplacing(mEffect, inputs, outputs, 3);
  EXPECT_EQ(output[1], -1.0);

  mHost.SetParameter(2, 0.75f);
  // The same number as the one just set, but by calculation: parameter 3 answers 0.25 * 3, while
  // 0.75 was given to parameter 2.
  EXPECT_EQ(mHost.GetParameter(3), 0.75f);
  EXPECT_EQ(mSpy->JoinedLog(), "processReplacing 8|process 4|processDoubleReplacing 3|"
    "setParameter 2 0.75|getParameter 3");

  // The audio thread is where a real host processes.
  EXPECT_EQ(mSpy->mProcessLevel, kVstProcessLevelRealtime);
}

TEST(AudioEffectTest, CloseThroughTheRecordDeletesEffectAndEditor)
{
  const int effectsBefore = sDeletedEffects;
  const int editorsBefore = sDeletedEditors;
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateSpyEffect));
  TSpyEffect* spy = TSpyEffect::SOf(host.Effect());
  // The effect takes over the editor here, which is why there is no delete in this test. After the
  // close below, both the editor and the spy pointer are gone and must not be used.
  spy->setEditor(new TSpyEditor(spy));

  EXPECT_EQ(host.Close(), 1);
  EXPECT_EQ(host.Effect(), nullptr);
  EXPECT_EQ(sDeletedEffects, effectsBefore + 1);
  EXPECT_EQ(sDeletedEditors, editorsBefore + 1);
}

TEST(AudioEffectTest, NoExceptionLeavesTheRecordEntries)
{
  const int deletedBefore = sDeletedEffects;
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateThrowingEffect));
  AEffect* effect = host.Effect();

  TVstAudioBuffers buffers(2, 2, 16);
  // The outputs are filled with a value other than 0 first, since zeros from a fresh buffer would
  // prove nothing about the clearing.
  buffers.FillOutputs(0.5f);
  host.ProcessReplacing(buffers);
  for (int channel = 0; channel < 2; ++channel)
  {
    for (float sample : buffers.Output(channel))
    {
      ASSERT_EQ(sample, 0.0f); // stale samples are cleared
    }
  }
  buffers.FillOutputs(0.5f);
  host.ProcessAccumulating(buffers);
  EXPECT_EQ(buffers.Output(1)[15], 0.5f); // accumulating leaves the host's samples

  double sample = 3.0;
  // Input and output of both channels are the same single sample, so this also covers processing
  // in place. The 3.0 must not survive the exception.
  double* doubles[2] = { &sample, &sample };
  effect->processDoubleReplacing(effect, doubles, doubles, 1);
  EXPECT_EQ(sample, 0.0);

  host.SetParameter(0, 1.0f);
  // With no value to return after the exception, the entry is expected to answer 0, and getProgram
  // through the dispatcher likewise.
  EXPECT_EQ(host.GetParameter(0), 0.0f);
  EXPECT_EQ(host.Dispatch(effGetProgram), 0);

  // effClose still deletes the effect when its close throws.
  EXPECT_EQ(host.Dispatch(effClose), 1);
  EXPECT_EQ(host.Effect(), nullptr);
  EXPECT_EQ(sDeletedEffects, deletedBefore + 1);
}

// -------------------------------------------------------------------------------------------------
// Host calls of AudioEffect and AudioEffectX

TEST_F(AudioEffectXSpyTest, SetParameterAutomatedSetsFirstThenTellsTheHost)
{
  // Drops the callbacks made while the effect was created, so that the list below holds only what
  // the automated set causes.
  mHost.ClearRecords();
  mSpy->setParameterAutomated(4, 0.625f);
  EXPECT_EQ(mSpy->JoinedLog(), "setParameter 4 0.625");
  // Zero says two things: setParameter did run with a host, or this would still be -1, and no
  // automation callback had gone out by then. Had the host been told first, this would be 1.
  EXPECT_EQ(mSpy->mHostCallsAtSetParameter, 0);

  const std::vector<TVstTestHost::TCallback> calls = mHost.Callbacks();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mEffect, mEffect);
  EXPECT_EQ(calls[0].mOpcode, audioMasterAutomate);
  EXPECT_EQ(calls[0].mIndex, 4);
  EXPECT_EQ(calls[0].mValue, 0);
  EXPECT_EQ(calls[0].mOpt, 0.625f);
}

TEST_F(AudioEffectXSpyTest, HostCallsUseTheirOpcodesAndArguments)
{
  struct TCase
  {
    const char* mName;
    // Each call casts its result to VstIntPtr, so bools, integers and versions fit in one table.
    std::function<VstIntPtr(TSpyEffect*)> mCall;
    VstInt32 mOpcode;
    VstInt32 mIndex;
    VstIntPtr mValue;
    VstIntPtr mAnswer;
  };
  // The answers are what the test host replies, handed through by the effect. sizeWindow shows the
  // split of two numbers over one call, with the width 640 in the index and the height 480 in the
  // value. masterIdle returns nothing, so its lambda supplies the 0 itself.
  const TCase cases[] = {
    { "beginEdit", [](TSpyEffect* e) { return (VstIntPtr)e->beginEdit(9); },
      audioMasterBeginEdit, 9, 0, 1 },
    { "endEdit", [](TSpyEffect* e) { return (VstIntPtr)e->endEdit(9); },
      audioMasterEndEdit, 9, 0, 1 },
    { "updateDisplay", [](TSpyEffect* e) { return (VstIntPtr)e->updateDisplay(); },
      audioMasterUpdateDisplay, 0, 0, 1 },
    { "ioChanged", [](TSpyEffect* e) { return (VstIntPtr)e->ioChanged(); },
      audioMasterIOChanged, 0, 0, 1 },
    { "sizeWindow", [](TSpyEffect* e) { return (VstIntPtr)e->sizeWindow(640, 480); },
      audioMasterSizeWindow, 640, 480, 1 },
    { "needIdle", [](TSpyEffect* e) { return (VstIntPtr)e->needIdle(); },
      audioMasterNeedIdle, 0, 0, 1 },
    { "wantEvents", [](TSpyEffect* e) { return (VstIntPtr)e->wantEvents(); },
      audioMasterWantMidi, 0, 1, 1 },
    { "getMasterVersion", [](TSpyEffect* e) { return (VstIntPtr)e->getMasterVersion(); },
      audioMasterVersion, 0, 0, 2400 },
    { "getCurrentUniqueId", [](TSpyEffect* e) { return (VstIntPtr)e->getCurrentUniqueId(); },
      audioMasterCurrentId, 0, 0, 0 },
    { "masterIdle", [](TSpyEffect* e) { e->masterIdle(); return (VstIntPtr)0; },
      audioMasterIdle, 0, 0, 0 },
    { "getHostVendorVersion", [](TSpyEffect* e) { return (VstIntPtr)e->getHostVendorVersion(); },
      audioMasterGetVendorVersion, 0, 0, 1000 },
    { "getCurrentProcessLevel",
      [](TSpyEffect* e) { return (VstIntPtr)e->getCurrentProcessLevel(); },
      audioMasterGetCurrentProcessLevel, 0, 0, kVstProcessLevelUser },
    { "getAutomationState", [](TSpyEffect* e) { return (VstIntPtr)e->getAutomationState(); },
      audioMasterGetAutomationState, 0, 0, kVstAutomationOff },
    { "getHostLanguage", [](TSpyEffect* e) { return (VstIntPtr)e->getHostLanguage(); },
      audioMasterGetLanguage, 0, 0, kVstLangEnglish },
    { "getInputLatency", [](TSpyEffect* e) { return (VstIntPtr)e->getInputLatency(); },
      audioMasterGetInputLatency, 0, 0, 0 },
    { "getOutputLatency", [](TSpyEffect* e) { return (VstIntPtr)e->getOutputLatency(); },
      audioMasterGetOutputLatency, 0, 0, 0 },
    { "hostVendorSpecific",
      [](TSpyEffect* e) { return e->hostVendorSpecific(3, 77, nullptr, 0.0f); },
      audioMasterVendorSpecific, 3, 77, 0 },
  };
  for (const TCase& testCase : cases)
  {
    SCOPED_TRACE(testCase.mName);
    // Must happen for each case, as the check below demands exactly one callback.
    mHost.ClearRecords();
    EXPECT_EQ(testCase.mCall(mSpy), testCase.mAnswer);
    const std::vector<TVstTestHost::TCallback> calls = mHost.Callbacks();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mEffect, mEffect);
    EXPECT_EQ(calls[0].mOpcode, testCase.mOpcode);
    EXPECT_EQ(calls[0].mIndex, testCase.mIndex);
    EXPECT_EQ(calls[0].mValue, testCase.mValue);
  }

  // A refused window size and a host without a version answer.
  mHost.SetAcceptSizeWindow(false);
  EXPECT_FALSE(mSpy->sizeWindow(10, 10));
  mHost.SetHostVersion(0);
  // A host version of 0 is turned into 1, so an effect never sees 0 from such a host.
  EXPECT_EQ(mSpy->getMasterVersion(), 1);
}

TEST_F(AudioEffectXSpyTest, HostTextsAndCapabilities)
{
  char vendor[kVstMaxVendorStrLen];
  char product[kVstMaxProductStrLen];
  mHost.SetHostStrings("Ombrafeld Labs", "Stage", 7);
  EXPECT_TRUE(mSpy->getHostVendorString(vendor));
  EXPECT_TRUE(mSpy->getHostProductString(product));
  EXPECT_STREQ(vendor, "Ombrafeld Labs");
  EXPECT_STREQ(product, "Stage");
  EXPECT_EQ(mSpy->getHostVendorVersion(), 7);

  // A host that fills the whole buffer still leaves a terminated text.
  mHost.SetUnterminatedHostStrings(true);
  EXPECT_TRUE(mSpy->getHostVendorString(vendor));
  // Rebuilds what the host writes when it repeats its vendor text until the buffer is full. The
  // text has 14 characters, so five rounds give 70, which are cut to 63; the last byte of the
  // buffer is left for the terminator.
  std::string cut;
  while (cut.size() < 63)
  {
    cut += "Ombrafeld Labs";
  }
  cut.resize(63);
  EXPECT_EQ(std::string(vendor), cut);
  mHost.SetUnterminatedHostStrings(false);

  char sizeWindow[] = "sizeWindow";
  char unknown[] = "teleport";
  EXPECT_EQ(mSpy->canHostDo(sizeWindow), 1);
  EXPECT_EQ(mSpy->canHostDo(unknown), 0);
  mHost.SetCanDoAnswer("teleport", -1);
  EXPECT_EQ(mSpy->canHostDo(unknown), -1);
  const std::vector<TVstTestHost::TCallback> asked = mHost.Callbacks({ audioMasterCanDo });
  // One question for the known capability and two for the unknown one, which was asked again after
  // its answer had changed. Index 2 below is that second question.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].mText, "sizeWindow");
  EXPECT_EQ(asked[2].mText, "teleport");
}

TEST_F(AudioEffectXSpyTest, TimeInfoIsTheHostsRecordForTheAskedFields)
{
  mHost.Start(48000.0f, 256);
  mHost.SetTransport(133.0, 16.0, true, 7, 8);
  mHost.ClearRecords();

  const VstInt32 mask = kVstPpqPosValid | kVstTempoValid | kVstCyclePosValid | kVstTimeSigValid;
  // Pins the numeric values of the flags as well, since hosts see the bits and not the names:
  // 0x200, 0x400, 0x1000 and 0x2000 add up to 0x3600.
  EXPECT_EQ(mask, 0x3600);
  const VstTimeInfo* time = mSpy->getTimeInfo(mask);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->sampleRate, 48000.0);
  EXPECT_EQ(time->tempo, 133.0);
  EXPECT_EQ(time->ppqPos, 16.0);
  EXPECT_EQ(time->timeSigNumerator, 7);
  EXPECT_EQ(time->timeSigDenominator, 8);
  // The playing flag was not part of the mask, so the transport state arrives without being asked
  // for.
  EXPECT_TRUE(time->flags & kVstTransportPlaying);
  const std::vector<TVstTestHost::TCallback> calls = mHost.Callbacks({ audioMasterGetTime });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mValue, mask);

  mHost.SetTimeInfoAvailable(false);
  // An effect has to be ready for a null pointer here, even if earlier calls on the same host
  // delivered a record.
  EXPECT_EQ(mSpy->getTimeInfo(mask), nullptr);
}

TEST_F(AudioEffectXSpyTest, SampleRateAndBlockSizeFromTheHost)
{
  mHost.Start(96000.0f, 64);
  EXPECT_EQ(mSpy->getSampleRate(), 96000.0f);
  EXPECT_EQ(mSpy->getBlockSize(), 64);
  // The getters above read what the effect has stored, while the update calls ask the host again
  // and are expected to return its current values.
  EXPECT_EQ(mSpy->updateSampleRate(), 96000.0);
  EXPECT_EQ(mSpy->updateBlockSize(), 64);

  // A host that answers 0 leaves the stored values.
  mHost.Start(0.0f, 0);
  // Sets the effect's values past the host's own settings. The host keeps answering 0, so 22050
  // and 32 can only come from what the effect has stored.
  mHost.Dispatch(effSetSampleRate, 0, 0, nullptr, 22050.0f);
  mHost.Dispatch(effSetBlockSize, 0, 32);
  EXPECT_EQ(mSpy->updateSampleRate(), 22050.0);
  EXPECT_EQ(mSpy->updateBlockSize(), 32);
}

TEST_F(AudioEffectXSpyTest, EventsSentToTheHostArriveWhole)
{
  std::vector<VstMidiEvent> midi(3);
  std::vector<VstEvent*> pointers(3);
  for (int i = 0; i < 3; ++i)
  {
    midi[i] = TVstTestHost::SMidiEvent(10 * i, 0x90, (uint8_t)(60 + i), 100);
    // The list refers to the elements of midi and doesn't copy them, so that vector must not grow
    // or go away before the events are sent.
    pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  }
  // VstEvents ends in an array that is larger than declared when there are more events, so the
  // memory is reserved by hand: two pointer-sized words for the count and the reserved field, and
  // one for each of the three pointers. VstIntPtr elements also give the right alignment.
  std::vector<VstIntPtr> storage(2 + 3, 0);
  VstEvents* events = reinterpret_cast<VstEvents*>(storage.data());
  events->numEvents = 3;
  std::memcpy(events->events, pointers.data(), 3 * sizeof(VstEvent*));

  EXPECT_TRUE(mSpy->sendVstEventsToHost(events));
  const std::vector<VstMidiEvent> sent = mHost.SentMidiEvents();
  ASSERT_EQ(sent.size(), 3u);
  // The third event has i = 2, hence the offset 10 * 2 and the note 60 + 2. Checking the last one
  // shows that the list wasn't cut at the declared array length.
  EXPECT_EQ(sent[2].deltaFrames, 20);
  EXPECT_EQ((unsigned char)sent[2].midiData[1], 62);
  // One batch of three, not three batches of one: the host must get the events in a single call.
  EXPECT_EQ(mHost.SentEventBatches(), std::vector<int> { 3 });
}

TEST(AudioEffectXTest, ResumeAsksOldHostsForEventsOnlyWhenTheEffectTakesThem)
{
  TVstTestHost host;
  ASSERT_TRUE(host.Instantiate(gCreateMinimalEffect));
  // The value 1 switches the effect on and so leads to resume. This effect doesn't claim to
  // receive events, so the host must not be asked for them.
  host.Dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(host.CallbackCount(audioMasterWantMidi), 0);

  class TEventEffect : public TMinimalEffect
  {
  public:
    using TMinimalEffect::TMinimalEffect;
    // Claims exactly the one capability that resume asks about. The text is used without a null
    // check, so it must be called with a valid one.
    VstInt32 canDo(char* text) override
    {
      return std::string(text) == "receiveVstEvents" ? 1 : 0;
    }
  };
  TVstTestHost eventHost;
  ASSERT_TRUE(eventHost.Instantiate([](audioMasterCallback audioMaster) {
    return (new TEventEffect(audioMaster))->getAeffect();
  }));
  eventHost.Dispatch(effMainsChanged, 0, 1);
  const std::vector<TVstTestHost::TCallback> calls = eventHost.Callbacks({ audioMasterWantMidi });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].mValue, 1);
}

// -------------------------------------------------------------------------------------------------
// The editor

TEST(AEffEditorTest, DefaultsKeepTheParentWindow)
{
  AEffEditor editor;
  // A marker address again, never dereferenced, so that the null below can only have been written
  // by getRect.
  ERect* rect = reinterpret_cast<ERect*>(1);
  EXPECT_FALSE(editor.getRect(&rect));
  EXPECT_EQ(rect, nullptr);
  EXPECT_EQ(editor.getEffect(), nullptr);
  EXPECT_FALSE(editor.isOpen());

  int parent = 0;
  // The base open answers false and yet keeps the window. Its result therefore doesn't tell
  // whether the editor is open; only isOpen() does.
  EXPECT_FALSE(editor.open(&parent));
  EXPECT_TRUE(editor.isOpen());
  editor.close();
  EXPECT_FALSE(editor.isOpen());

  VstKeyCode key { 'a', VKEY_RETURN, MODIFIER_SHIFT };
  EXPECT_FALSE(editor.onKeyDown(key));
  EXPECT_FALSE(editor.onKeyUp(key));
  EXPECT_FALSE(editor.onWheel(1.0f));
  EXPECT_FALSE(editor.setKnobMode(1));
}

TEST_F(AudioEffectXSpyTest, EditorOpcodesReachTheEditor)
{
  TSpyEditor* editor = new TSpyEditor(mSpy);
  EXPECT_EQ(editor->getEffect(), mSpy);
  // From here on the effect owns the editor, until it is taken away again at the end of the test.
  // The editor flag in the record follows both steps.
  mSpy->setEditor(editor);
  EXPECT_EQ(mEffect->flags & effFlagsHasEditor, effFlagsHasEditor);
  EXPECT_EQ(mSpy->getEditor(), editor);

  ERect* rect = nullptr;
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 1);
  ASSERT_EQ(rect, &editor->mRect);
  EXPECT_EQ(rect->right, 400);
  EXPECT_EQ(rect->bottom, 300);

  // A made-up window address. It is stored and printed but not dereferenced, so it needn't belong
  // to a real window.
  void* parent = reinterpret_cast<void*>(0x2a00001);
  EXPECT_EQ(Dispatch(effEditOpen, 0, 0, parent), 1);
  EXPECT_TRUE(editor->isOpen());
  Dispatch(effEditIdle);
  // A key is spread over three arguments: the character in the index, the virtual key in the value
  // and the modifiers as a float in the last one. They are logged as numbers, so 'a' shows as 97
  // and shift as 1.
  EXPECT_EQ(Dispatch(effEditKeyDown, 'a', VKEY_RETURN, nullptr, (float)MODIFIER_SHIFT), 1);
  EXPECT_EQ(Dispatch(effEditKeyUp, 0, VKEY_F12, nullptr,
    (float)(MODIFIER_CONTROL | MODIFIER_ALTERNATE)), 0);
  EXPECT_EQ(Dispatch(effEditKeyDown, 'b', 0, nullptr, -3.0f), 1); // nonsense modifiers: none
  EXPECT_EQ(Dispatch(effSetEditKnobMode, 0, 2), 1);
  Dispatch(effEditClose);
  EXPECT_FALSE(editor->isOpen());

  // The pointer is formatted by the same function as in the editor, because the look of %p depends
  // on the platform. Control and alternate together give 10, and the modifiers of -3 arrive as 0.
  const std::vector<std::string> expected = { "getRect", gFormat("open %p", parent), "idle",
    gFormat("onKeyDown 97 %d 1", VKEY_RETURN), gFormat("onKeyUp 0 %d 10", VKEY_F12),
    "onKeyDown 98 0 0", "setKnobMode 2", "close" };
  EXPECT_EQ(editor->mLog, expected);

  // Taking the editor away clears the flag; the effect no longer deletes it.
  mSpy->setEditor(nullptr);
  EXPECT_EQ(mEffect->flags & effFlagsHasEditor, 0);
  EXPECT_EQ(Dispatch(effEditGetRect, 0, 0, &rect), 0);
  // Allowed only after setEditor(nullptr). If the effect still held the editor, it would be
  // deleted a second time together with the effect.
  delete editor;
}
