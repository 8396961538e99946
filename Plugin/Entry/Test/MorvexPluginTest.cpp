// The built plug-in, loaded with dlopen and driven only through its C entry
// point, as a host does.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/PluginTestHome.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace AVstSdk;

// The address sanitizer's own bookkeeping for a second, copied instance of
// the instrumented library (made by its module constructor while the copy
// loads) is never freed; nothing of ours allocates there. fontconfig keeps
// its cache for the life of the process (FcFini is never called).
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:dl-init.c\nleak:libfontconfig.so\n";
}

namespace {

// Stays empty until the test environment's SetUp has run; gReadLog and the copied library's folder
// depend on it, so neither may be used during static initialization.
std::string gTempRoot;

// A private home for everything the plug-in writes (preferences, log), no X
// display, and the library kept loaded for the whole run so that its log
// and counters carry on from test to test.
class TPluginEnvironment : public ::testing::Environment
{
public:
  // The home is made before the library is loaded, so code that runs while it loads already finds
  // the private place. A fatal failure here keeps GoogleTest from running the tests at all.
  void SetUp() override
  {
    gTempRoot = gMakePrivatePluginHome("/tmp/morvex-entry-test-");
    ASSERT_FALSE(gTempRoot.empty());
    // RTLD_NOW makes a missing symbol fail here and not in the middle of a test. RTLD_LOCAL keeps
    // the library's symbols out of the lookup for the renamed copy that a later test loads. The
    // handle is never closed, and that reference is what keeps the library mapped.
    mpLibrary = dlopen(MORVEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(mpLibrary, nullptr) << dlerror();
  }

  void TearDown() override
  {
    // The library stays loaded until the process ends, as in a host:
    // reports of the sanitizers then still resolve its symbols.
    std::error_code Error;
    // The overload with an error code does not throw, so leftovers that cannot be removed do not
    // turn a finished run into a failure.
    std::filesystem::remove_all(gTempRoot, Error);
  }

private:
  void* mpLibrary = nullptr;
};

// GoogleTest takes ownership of the environment and deletes it itself. The variable exists so that
// the registration happens during static initialization, ahead of the test run.
const ::testing::Environment* const gpEnvironment =
  ::testing::AddGlobalTestEnvironment(new TPluginEnvironment);

// Searched anew on each call, because the log may not exist yet when a test first asks. The result
// is empty in that case.
std::string gLogPath()
{
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(gTempRoot))
  {
    if (Entry.path().filename() == "Log.txt")
    {
      return Entry.path().string();
    }
  }
  return std::string();
}

// Tests take the size of this text before they act and later look only at what follows that
// offset, so messages of earlier tests do not count. This relies on the log only growing: substr
// throws if the text has become shorter than the offset. A log that does not exist yet gives
// offset 0.
std::string gReadLog()
{
  const std::string Path = gLogPath();
  if (Path.empty())
  {
    return std::string();
  }
  // Binary mode keeps every byte as it is in the file, so sizes serve as offsets from one read to
  // the next.
  std::ifstream File(Path, std::ios::binary);
  std::stringstream Contents;
  Contents << File.rdbuf();
  return Contents.str();
}

// Each test gets a fresh instance in its own host, so parameters, programs and the answers a host
// has unlocked do not carry over. If loading fails, the fatal assertion in SetUp skips the test
// body, which may therefore use Effect() without a check.
class TVstPluginShellTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Load(MORVEX_PLUGIN_PATH)) << mHost.LastError();
  }

  AEffect* Effect() { return mHost.Effect(); }

  TVstTestHost mHost;
};

} // namespace

// -------------------------------------------------------------------------------------------------

TEST_F(TVstPluginShellTest, RecordFieldsAndNames)
{
  AEffect* pEffect = Effect();
  EXPECT_FALSE(mHost.EntryIsMain());
  EXPECT_EQ(pEffect->magic, kEffectMagic);
  EXPECT_EQ(pEffect->numPrograms, 16);
  // Hosts address parameters by index in automation and saved projects, so the count and the order
  // behind it are a contract with existing songs.
  EXPECT_EQ(pEffect->numParams, 210);
  EXPECT_EQ(pEffect->numInputs, 2);
  EXPECT_EQ(pEffect->numOutputs, 2);
  // effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks
  EXPECT_EQ(pEffect->flags, 49);
  // Hosts store this number in projects to find the plug-in again; with another value old projects
  // would no longer match it.
  EXPECT_EQ(pEffect->uniqueID, 0x5A76346B);
  EXPECT_EQ(pEffect->version, 213);
  // No latency is reported, so a host compensates nothing. The audio tests rely on the same thing
  // when they compare input and output at equal sample positions.
  EXPECT_EQ(pEffect->initialDelay, 0);

  EXPECT_EQ(mHost.EffectName(), "Morvex2");
  EXPECT_EQ(mHost.VendorString(), "Ombrafeld");
  EXPECT_EQ(mHost.ProductString(), "Morvex2");
  EXPECT_EQ(mHost.Dispatch(effGetVendorVersion), 213);
  EXPECT_EQ(mHost.Dispatch(effGetVstVersion), 2400);
  EXPECT_EQ(mHost.Dispatch(effKeysRequired), 1); // the SDK answers "keys not needed" reversed
}

TEST_F(TVstPluginShellTest, WithoutDisplayTheEditorHasItsSizeButDoesNotOpen)
{
  // The plug-in hands back a pointer to its own rectangle, hence the address of a pointer as
  // argument.
  ERect* pRect = nullptr;
  ASSERT_EQ(mHost.Dispatch(effEditGetRect, 0, 0, &pRect), 1);
  ASSERT_NE(pRect, nullptr);
  EXPECT_EQ(pRect->right - pRect->left, 962);
  EXPECT_EQ(pRect->bottom - pRect->top, 595);

  // Any window id: there is no server to show anything on, not even a
  // message.
  const int Before = gCountOccurrences(gReadLog(), "No X display: the plugin editor cannot open");
  // The window id travels as the pointer's value; it is not an address that may be read.
  EXPECT_EQ(mHost.Dispatch(effEditOpen, 0, 0, (void*)(uintptr_t)0x400001), 0);
  EXPECT_EQ(gCountOccurrences(gReadLog(), "No X display: the plugin editor cannot open"), Before + 1);
  // A host may still send idle and close after a refused open. Both are sent here on purpose, and
  // the audio that follows shows that the instance survived them.
  mHost.Dispatch(effEditIdle);
  mHost.Dispatch(effEditClose);

  mHost.Start();
  TVstAudioBuffers Buffers(2, 2, 512);
  Buffers.FillInputsWithTestSignal();
  for (int Block = 0; Block < 4; ++Block)
  {
    mHost.ProcessReplacing(Buffers);
  }
  EXPECT_NEAR(Buffers.Output(0)[100], Buffers.Input(0)[100], 1e-3f);
  mHost.Stop();
}

TEST_F(TVstPluginShellTest, ParameterNamesAndDisplayTexts)
{
  for (int Index = 0; Index < 210; ++Index)
  {
    SCOPED_TRACE(Index);
    const std::string Name = mHost.ParameterName(Index);
    EXPECT_FALSE(Name.empty());
    // The extent is what the call wrote into the host's buffer, so it has to be read directly
    // after the call it belongs to. That is why the label is fetched once here for its size and
    // again further down for its text.
    EXPECT_LE(mHost.LastTextExtent(), 16u);
    mHost.ParameterLabel(Index);
    EXPECT_LE(mHost.LastTextExtent(), 16u);
    const std::string Display = mHost.ParameterDisplay(Index);
    EXPECT_FALSE(Display.empty());
    EXPECT_LE(mHost.LastTextExtent(), 24u);
    const std::string Label = mHost.ParameterLabel(Index);
    // The length check keeps the subtraction from wrapping below zero. With the display "90.0" and
    // the label "deg" the compared tail starts at 4 - 3 = 1 and is "0.0", which differs from the
    // label as wanted.
    if (!Label.empty() && Display.size() >= Label.size())
    {
      // The unit goes to the label, not into the display text.
      EXPECT_NE(Display.substr(Display.size() - Label.size()), Label) << Display;
    }
    // The string rebuilt from c_str() ends at the first zero byte, so the two differ when the
    // returned text has a zero inside it.
    EXPECT_EQ(Display, std::string(Display.c_str())); // no stray bytes
    EXPECT_NE(Display.front(), ' ');
    EXPECT_NE(Display.back(), ' ');
  }
  // Unused slots keep their index and still answer with a name, as the loop above asks of all 210.
  EXPECT_EQ(mHost.ParameterName(4), "MST:Unused");
  EXPECT_EQ(mHost.ParameterName(9), "MST:Unused");

  // Out of range: the host's buffer stays untouched.
  mHost.ParameterName(210);
  EXPECT_EQ(mHost.LastTextExtent(), 0u);
  mHost.ParameterDisplay(-1);
  EXPECT_EQ(mHost.LastTextExtent(), 0u);
}

// VST 2 hosts read these short strings in no agreed encoding: a byte above 127 blanks a
// parameter in some hosts' generic views.
TEST_F(TVstPluginShellTest, HostParameterTextsArePlainAscii)
{
  const auto IsAscii = [](const std::string& Text) {
    for (const char Char : Text)
    {
      // Without the cast a char above 127 would be negative where char is signed, and the test
      // would never find one.
      if ((unsigned char)Char > 127)
      {
        return false;
      }
    }
    return true;
  };
  // Asking this question is what unlocks the vendor-specific text calls. Without it they would
  // return 0 and leave the buffer empty, and the check for plain characters below would pass
  // without testing anything.
  ASSERT_EQ(mHost.CanDo("canSerializeParameters"), 1);
  for (int Index = 0; Index < 210; ++Index)
  {
    SCOPED_TRACE(Index);
    EXPECT_TRUE(IsAscii(mHost.ParameterName(Index))) << mHost.ParameterName(Index);
    EXPECT_TRUE(IsAscii(mHost.ParameterLabel(Index))) << mHost.ParameterLabel(Index);
    // Both ends and some values between are tried, since a parameter may switch to another text or
    // unit along its range.
    for (const float Value : { 0.0f, 0.25f, 0.5f, 0.9f, 1.0f })
    {
      mHost.SetParameter(Index, Value);
      EXPECT_TRUE(IsAscii(mHost.ParameterDisplay(Index))) << mHost.ParameterDisplay(Index);
      char Buffer[300] = {};
      // In this call the index argument selects the operation, the value argument the parameter,
      // and the float argument the normalised value to be shown.
      mHost.Dispatch(effVendorSpecific, effGetParamDisplay, Index, Buffer, Value);
      EXPECT_TRUE(IsAscii(Buffer)) << Buffer;
    }
  }

  // The Modulator's stereo spread is an angle: -180 to 180 degrees.
  const int kSpread = 23;
  EXPECT_EQ(mHost.ParameterName(kSpread), "MOD:Spread");
  EXPECT_EQ(mHost.ParameterLabel(kSpread), "deg");
  // The range spans 360 degrees, so 0.75 gives -180 + 0.75 * 360 = 90. The ordinary display call
  // and the vendor-specific one must agree on the text.
  mHost.SetParameter(kSpread, 0.75f);
  EXPECT_EQ(mHost.ParameterDisplay(kSpread), "90.0");
  char Buffer[300] = {};
  ASSERT_EQ(mHost.Dispatch(effVendorSpecific, effGetParamDisplay, kSpread, Buffer, 0.75f), 1);
  EXPECT_STREQ(Buffer, "90.0");
}

TEST_F(TVstPluginShellTest, CanDoAnswers)
{
  // By the VST convention 1 means yes, -1 means no and 0 means that the plug-in does not know the
  // text. "receiveVstMidiEventX" must give 0, which shows that whole strings are compared and not
  // just their beginnings.
  const struct
  {
    const char* mText;
    VstIntPtr mAnswer;
  } kCases[] = {
    { "receiveVstEvents", 1 }, { "receiveVstMidiEvent", 1 }, { "receiveVstMidiEvents", 1 },
    { "sendVstEvents", -1 }, { "sendVstMidiEvent", -1 }, { "sendVstMidiEvents", -1 },
    { "receiveVstTimeInfo", 1 }, { "canSerializeParameters", 1 }, { "openCloseAnyThread", -1 },
    { "midiProgramNames", -1 }, { "conformsToWindowRules", 1 }, { "supportsViewDpiScaling", 1 },
    { "bypass", 0 }, { "receiveVstMidiEventX", 0 }, { "", 0 },
  };
  for (const auto& Case : kCases)
  {
    EXPECT_EQ(mHost.CanDo(Case.mText), Case.mAnswer) << Case.mText;
  }
  // A null text is answered with a plain no, unlike an unknown text, which gives 0.
  EXPECT_EQ(mHost.Dispatch(effCanDo, 0, 0, nullptr), -1);
}

TEST_F(TVstPluginShellTest, VendorSpecificParameterTexts)
{
  // Packs four characters with the first one in the lowest byte: "SerP" becomes 0x50726553. The
  // step through uint8_t prevents sign extension, and shifting as uint32_t keeps the top byte out
  // of a signed shift.
  const auto Code = [](const char* pCode) {
    uint32_t Value = 0;
    for (int i = 0; i < 4; ++i)
    {
      Value |= (uint32_t)(uint8_t)pCode[i] << (8 * i);
    }
    return (VstInt32)Value;
  };
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, Code("SerP"), Code("sCeA")), 1);

  char Buffer[300];
  std::strcpy(Buffer, "xyz");
  // This has to come before the host asks for "canSerializeParameters" below: until then the
  // display call is refused and the buffer keeps its content.
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effGetParamDisplay, 1, Buffer, 0.5f), 0);
  EXPECT_STREQ(Buffer, "xyz");

  ASSERT_EQ(mHost.CanDo("canSerializeParameters"), 1);
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effGetParamDisplay, 1, Buffer, 0.5f), 1);
  EXPECT_GT(std::strlen(Buffer), 0u);
  // Once unlocked, a call is still refused with 0 when the index is past the last parameter or
  // when there is no buffer to write to.
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effGetParamDisplay, 210, Buffer, 0.5f), 0);
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effGetParamDisplay, 1, nullptr, 0.5f), 0);

  // The master mix is a percentage: "25" is the normalised value 0.25.
  std::strcpy(Buffer, "25");
  // One buffer serves both ways: the host's text goes in and the normalised value comes back as
  // text with six decimals.
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effString2Parameter, 1, Buffer), 1);
  EXPECT_STREQ(Buffer, "0.250000");

  // A text the parameter cannot read is refused and the buffer kept.
  std::strcpy(Buffer, "not a value at all");
  // The answers differ by cause: -1 for a text that cannot be read, 0 for an unknown parameter or
  // an unknown operation.
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effString2Parameter, 1, Buffer), -1);
  EXPECT_STREQ(Buffer, "not a value at all");
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, effString2Parameter, 210, Buffer), 0);
  EXPECT_EQ(mHost.Dispatch(effVendorSpecific, 12345, 1, Buffer), 0);
}

TEST_F(TVstPluginShellTest, ParametersClampAndAreNotEchoed)
{
  mHost.Start();
  // Cleared after the start, so that callbacks made while starting up are not counted below.
  mHost.ClearRecords();
  mHost.SetParameter(1, 1.7f);
  EXPECT_FLOAT_EQ(mHost.GetParameter(1), 1.0f);
  mHost.SetParameter(1, -3.0f);
  EXPECT_FLOAT_EQ(mHost.GetParameter(1), 0.0f);
  mHost.SetParameter(1, 0.25f);
  EXPECT_NEAR(mHost.GetParameter(1), 0.25f, 1e-6f);
  mHost.SetParameter(1000, 0.5f);
  EXPECT_EQ(mHost.GetParameter(1000), 0.0f);
  // These changes came from the host. Reporting them back as edits could make it record automation
  // that nobody played.
  EXPECT_EQ(mHost.CallbackCount(audioMasterAutomate), 0);
  EXPECT_EQ(mHost.CallbackCount(audioMasterBeginEdit), 0);
}

TEST_F(TVstPluginShellTest, ProgramsAndNames)
{
  EXPECT_EQ(mHost.Dispatch(effGetProgram), 0);
  mHost.ClearRecords();
  mHost.Dispatch(effSetProgram, 0, 3);
  EXPECT_EQ(mHost.Dispatch(effGetProgram), 3);
  // The host chose the program itself, so it is not told to refresh its display.
  EXPECT_EQ(mHost.CallbackCount(audioMasterUpdateDisplay), 0);
  mHost.Dispatch(effSetProgram, 0, 16); // out of range: ignored
  EXPECT_EQ(mHost.Dispatch(effGetProgram), 3);

  char Name[] = "A name far longer than twenty-four bytes";
  mHost.Dispatch(effSetProgramName, 0, 0, Name);
  // 23 characters and the terminator fill the 24 bytes that VST 2 allows for a program name. The
  // cut falls right after "than ", and the trailing space is kept.
  EXPECT_EQ(mHost.ProgramName(), std::string(Name).substr(0, 23));
  EXPECT_LE(mHost.LastTextExtent(), 24u);

  VstIntPtr Answer = 0;
  EXPECT_EQ(mHost.ProgramNameIndexed(3, &Answer), std::string(Name).substr(0, 23));
  EXPECT_EQ(Answer, 1);
  // The program after the last one gives 0 and leaves the buffer untouched, as with parameter
  // texts.
  mHost.ProgramNameIndexed(16, &Answer);
  EXPECT_EQ(Answer, 0);
  EXPECT_EQ(mHost.LastTextExtent(), 0u);
}

TEST_F(TVstPluginShellTest, BankChunkRoundTripsAndGarbageLeavesTheBank)
{
  VstIntPtr Size = 0;
  const std::vector<char> Bank = mHost.GetChunk(false, &Size);
  if (Size == 0)
  {
    GTEST_SKIP() << "the document gives no bank chunk yet";
  }
  EXPECT_EQ(mHost.SetChunk(Bank, false), 0);
  EXPECT_EQ(mHost.GetChunk(false), Bank);

  // The last candidate is the front half of a real bank. It begins correctly, so a loader that
  // applied values while still reading would have changed programs before it met the break.
  for (const std::vector<char>& Garbage :
       { std::vector<char>(100, 'x'), std::vector<char>{ '<', '?', 'x', 'm', 'l' },
         std::vector<char>(Bank.begin(), Bank.begin() + Bank.size() / 2) })
  {
    // The call answers 0 for good and bad data alike, so only reading the bank back shows whether
    // the data was taken.
    EXPECT_EQ(mHost.SetChunk(Garbage, false), 0);
    EXPECT_EQ(mHost.GetChunk(false), Bank);
  }
  EXPECT_EQ(mHost.SetChunk(std::vector<char>(), false), 0);
  EXPECT_EQ(mHost.GetChunk(false), Bank);

  const std::vector<char> Program = mHost.GetChunk(true);
  EXPECT_FALSE(Program.empty());
  EXPECT_EQ(mHost.SetChunk(Program, true), 0);
  EXPECT_EQ(mHost.GetChunk(true), Program);
}

TEST_F(TVstPluginShellTest, PinsAndSpeakerArrangement)
{
  VstPinProperties Pin;
  EXPECT_EQ(mHost.Dispatch(effGetInputProperties, 1, 0, &Pin), 1);
  EXPECT_EQ(Pin.flags, kVstPinIsActive | kVstPinIsStereo);
  EXPECT_GT(std::strlen(Pin.label), 0u);
  // The short label has room for 8 bytes in the SDK's structure, so at most 7 characters and the
  // terminator fit.
  EXPECT_LT(std::strlen(Pin.shortLabel), 8u);
  EXPECT_EQ(mHost.Dispatch(effGetOutputProperties, 0, 0, &Pin), 1);
  EXPECT_EQ(mHost.Dispatch(effGetOutputProperties, 2, 0, &Pin), 0);
  EXPECT_EQ(mHost.Dispatch(effGetInputProperties, -1, 0, &Pin), 0);

  VstSpeakerArrangement* pIn = nullptr;
  VstSpeakerArrangement* pOut = nullptr;
  // The plug-in returns pointers to its own records: the address for the input side goes through
  // the integer argument, the one for the output side through the pointer argument. When an
  // arrangement is set, the same two arguments point to the records directly.
  EXPECT_EQ(mHost.Dispatch(effGetSpeakerArrangement, 0, (VstIntPtr)&pIn, &pOut), 1);
  ASSERT_TRUE(pIn && pOut);
  EXPECT_EQ(pIn->numChannels, 2);
  EXPECT_EQ(pOut->type, kSpeakerArrStereo);

  VstSpeakerArrangement In {};
  VstSpeakerArrangement Out {};
  // Only the channel counts are filled in and the types stay zero, so a matching count is enough
  // to be accepted.
  In.numChannels = 2;
  Out.numChannels = 2;
  EXPECT_EQ(mHost.Dispatch(effSetSpeakerArrangement, 0, (VstIntPtr)&In, &Out), 1);
  In.numChannels = 6;
  EXPECT_EQ(mHost.Dispatch(effSetSpeakerArrangement, 0, (VstIntPtr)&In, &Out), 0);
}

// -------------------------------------------------------------------------------------------------
// Audio

TEST_F(TVstPluginShellTest, IdleSequencerPassesAudioThroughInAnyCallSize)
{
  mHost.Start(44100.0f, 512);
  enum { kSeparate, kInPlace, kSharedInput, kAccumulating };
  for (int Mode : { kSeparate, kInPlace, kSharedInput, kAccumulating })
  {
    // The host announced blocks of 512, yet longer calls must work too. 513 is one frame over that
    // size, and 4097 leaves a single frame after eight full blocks.
    for (int Frames : { 1, 2, 31, 511, 512, 513, 1000, 2048, 4097, 8192 })
    {
      SCOPED_TRACE(testing::Message() << "mode " << Mode << ", frames " << Frames);
      TVstAudioBuffers Buffers(2, 2, Frames);
      Buffers.FillInputsWithTestSignal();
      if (Mode == kInPlace)
      {
        Buffers.SetInPlace();
      }
      if (Mode == kSharedInput)
      {
        Buffers.ShareInput(1, 0);
      }
      // Copied before processing, because with shared buffers the output overwrites the input. The
      // pointers are used so that a shared input is read the way the plug-in will see it.
      std::vector<std::vector<float>> Expected;
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        Expected.emplace_back(Buffers.InputPointer(Channel),
          Buffers.InputPointer(Channel) + Frames);
      }
      const float Before = 0.125f;
      if (Mode == kAccumulating)
      {
        Buffers.FillOutputs(Before);
        mHost.ProcessAccumulating(Buffers);
      }
      else
      {
        // In place, the outputs are the inputs, and filling them would destroy the signal under
        // test.
        if (Mode != kInPlace)
        {
          Buffers.FillOutputs(1234.0f); // must all be overwritten
        }
        mHost.ProcessReplacing(Buffers);
      }
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        const float* pOut = Buffers.OutputPointer(Channel);
        const float Offset = (Mode == kAccumulating) ? Before : 0.0f;
        // Deviations are counted and reported once per channel; a check per sample could print
        // thousands of failures.
        int Wrong = 0;
        for (int i = 0; i < Frames; ++i)
        {
          if (std::fabs(pOut[i] - Offset - Expected[Channel][i]) > 1e-6f)
          {
            ++Wrong;
          }
        }
        EXPECT_EQ(Wrong, 0) << "channel " << Channel;
        if (Mode != kInPlace)
        {
          // The host's input is left as it was.
          EXPECT_TRUE(std::equal(Expected[Channel].begin(), Expected[Channel].end(),
            Buffers.InputPointer(Channel)));
        }
      }
    }
  }
}

// The Modulator at volume 0 in an otherwise empty program: while it runs, its
// de-click fade takes the dry signal down to silence, so the output shows
// the exact sample where the sequencer started it.
namespace {

const int kModulatorSequence = 1;
const int kModulatorVolume = 13;
const int kDeClickLength = 44; // 1 ms at 44.1 kHz
// Exactly representable as a float, so untouched samples can be compared for equality.
const float kLevel = 0.5f;

// Starts from the host's current program and changes only what the tests need. It returns the
// edited chunk without loading it; the caller passes it to SetChunk.
std::vector<char> gModulatorProgram(TVstTestHost& Host, int TriggerMode, int Scene,
  const std::string& Steps)
{
  TProgramChunkEditor Editor(Host.GetChunk(true));
  Editor.SetProgramValue("TriggerMode", std::to_string(TriggerMode));
  Editor.SetProgramValue("QuantizeFactor", "0");
  // Four steps to a beat make each step a quarter beat long, which the expected sample positions
  // in the tempo test are built on. Four beats give a loop of 16 steps.
  Editor.SetSequencerValue(Scene, "NumBeats", "4");
  Editor.SetSequencerValue(Scene, "NumStepsPerBeat", "4");
  Editor.SetSequencerValue(Scene, "LoopEnabled", "true");
  // Has to come before the one sequence is set, or it would clear that as well. With the others
  // empty, only the Modulator can alter the signal.
  Editor.ClearAllSequences();
  Editor.SetSequence(Scene, kModulatorSequence, Steps);
  Editor.SetParameter(Scene, kModulatorVolume, 0.0f);
  return Editor.Chunk();
}

// Renders a constant level in calls of BlockSize frames; Before(Start) runs
// before each call (MIDI for that call).
std::vector<float> gRenderLevel(TVstTestHost& Host, int Frames, int BlockSize,
  const std::function<void(int)>& Before = nullptr)
{
  std::vector<float> Output;
  for (int Start = 0; Start < Frames; Start += BlockSize)
  {
    // The last call may be shorter. For 8908 frames in blocks of 97, the 92nd call starts at 8827
    // and gets the remaining 81.
    const int Count = std::min(BlockSize, Frames - Start);
    TVstAudioBuffers Buffers(2, 2, Count);
    std::fill(Buffers.Input(0).begin(), Buffers.Input(0).end(), kLevel);
    std::fill(Buffers.Input(1).begin(), Buffers.Input(1).end(), kLevel);
    if (Before)
    {
      // Runs before the audio call because VST events apply to the block that is processed next.
      Before(Start);
    }
    Host.ProcessReplacing(Buffers);
    // Both channels get the same input and have to stay equal, so returning the first one is
    // enough.
    EXPECT_EQ(Buffers.Output(0), Buffers.Output(1));
    Output.insert(Output.end(), Buffers.Output(0).begin(), Buffers.Output(0).end());
  }
  return Output;
}

// The first sample of the fade is still dry, the fade ends in silence.
void gExpectModulatorStartsAt(const std::vector<float>& Output, int Start, int End)
{
  // Includes the start sample itself, because the fade begins at full level and first shows one
  // sample later. A start at 100 means dry up to 100, a value between 0 and 0.5 at 101, and
  // silence from 144 on.
  for (int i = 0; i <= Start; ++i)
  {
    ASSERT_EQ(Output[(size_t)i], kLevel) << "sample " << i;
  }
  EXPECT_LT(Output[(size_t)Start + 1], kLevel);
  EXPECT_GT(Output[(size_t)Start + 1], 0.0f);
  for (int i = Start + kDeClickLength; i <= End; ++i)
  {
    ASSERT_EQ(Output[(size_t)i], 0.0f) << "sample " << i;
  }
}

} // namespace

TEST_F(TVstPluginShellTest, MidiNoteSwitchesTheSceneAtItsSampleOffset)
{
  // Gate mode: scene 5 runs the Modulator from its first step; scene 0 is empty.
  mHost.Start(44100.0f, 512);
  // With no transport from the host, the note alone decides where the scene begins.
  mHost.SetTimeInfoAvailable(false);
  ASSERT_EQ(mHost.SetChunk(gModulatorProgram(mHost, 1, 5, "*" + std::string(63, '+')), true), 0);

  const std::vector<float> Output = gRenderLevel(mHost, 2048, 512, [&](int Start)
  {
    if (Start == 0)
    {
      // Sample offset 100, note-on on the first channel, note 5 and velocity 100. Note 5 picks
      // scene 5, and the empty scene 0 leaves the signal dry until then.
      mHost.SendMidi({ TVstTestHost::SMidiEvent(100, 0x90, 5, 100) });
    }
  });
  gExpectModulatorStartsAt(Output, 100, 2047);
}

TEST_F(TVstPluginShellTest, HostTempoAndPositionDriveTheSteps)
{
  struct TCase
  {
    double mTempo;
    double mStartPosition; // beats
    int mBlockSize;
    int mTriggerStep;
    int mStart; // (step / 4 - position) * 60 / tempo * 44100
    // One step, a quarter beat, after mStart.
    int mEnd;
  };
  // First row: at 90 bpm a beat lasts 29400 samples. Step 1 lies at beat 0.25, so it is 0.125
  // beats ahead, which is 3675 samples; the step lasts another 7350 and ends at 11025.
  const TCase Cases[] = {
    { 90.0, 0.125, 512, 1, 3675, 11025 },
    { 150.0, 1.5, 97, 7, 4410, 8820 },
    { 60.0, 3.0, 1000, 13, 11025, 22050 },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mTempo << " bpm from beat " << Case.mStartPosition);
    // A host of its own for each case, so no fade or position is left over from the one before.
    TVstTestHost Host;
    ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
    Host.Start(44100.0f, 1024);
    std::string Steps(64, '-');
    Steps[(size_t)Case.mTriggerStep] = '*';
    ASSERT_EQ(Host.SetChunk(gModulatorProgram(Host, 0, 0, Steps), true), 0);
    Host.SetTransport(Case.mTempo, Case.mStartPosition, true);
    // The host's position has to move on with each call; otherwise every block would report the
    // same beat and the step might never be reached.
    Host.SetAdvanceTransport(true);

    // Two fade lengths past the end leave room for the fade back in to finish, so the very last
    // sample is at full level again.
    const std::vector<float> Output = gRenderLevel(Host, Case.mEnd + 2 * kDeClickLength,
      Case.mBlockSize);
    gExpectModulatorStartsAt(Output, Case.mStart, Case.mEnd);
    // The next step is off: the dry signal fades back in from its first sample.
    EXPECT_GT(Output[(size_t)Case.mEnd + 1], 0.0f);
    EXPECT_EQ(Output.back(), kLevel);
  }
}

TEST_F(TVstPluginShellTest, ProcessWithoutResumeStartsTheEngine)
{
  // No effOpen, no effMainsChanged: the first block resumes at 44100 / 1024.
  TVstAudioBuffers Buffers(2, 2, 300);
  Buffers.FillInputsWithTestSignal();
  // An output that was not written would keep 99 and fail the comparison.
  Buffers.FillOutputs(99.0f);
  mHost.ProcessReplacing(Buffers);
  for (int i = 0; i < 300; ++i)
  {
    ASSERT_NEAR(Buffers.Output(0)[i], Buffers.Input(0)[i], 1e-6f) << i;
  }
}

// -------------------------------------------------------------------------------------------------
// Entry and factory

TEST(TPluginEntryTest, TwoInstancesStartAndStopTheApiOnce)
{
  const size_t Start = gReadLog().size();
  {
    TVstTestHost First;
    // Vendor and product are the same here and are logged just once, as 'Same 7'. The third host
    // below has two different names and gets both.
    First.SetHostStrings("Same", "Same", 7);
    ASSERT_TRUE(First.Load(MORVEX_PLUGIN_PATH)) << First.LastError();
    TVstTestHost Second;
    Second.SetHostStrings("Other", "Host", 8);
    ASSERT_TRUE(Second.Load(MORVEX_PLUGIN_PATH)) << Second.LastError();
    EXPECT_NE(First.Effect(), Second.Effect());

    std::string Log = gReadLog().substr(Start);
    EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), 1);
    EXPECT_EQ(gCountOccurrences(Log, "Creating plugin shell instance..."), 2);
    // The second instance finds the API already running, so its host is not asked and 'Other Host
    // 8' does not appear.
    EXPECT_EQ(gCountOccurrences(Log, "Running in '"), 1);
    EXPECT_EQ(gCountOccurrences(Log, "Running in 'Same 7'"), 1);

    EXPECT_EQ(First.Close(), 1);
    Log = gReadLog().substr(Start);
    EXPECT_EQ(gCountOccurrences(Log, "Releasing plugin shell instance..."), 1);
    // One instance is still open, so the API must stay up; only the last close takes it down.
    EXPECT_EQ(gCountOccurrences(Log, "Finalizing the API..."), 0);

    EXPECT_EQ(Second.Close(), 1);
    Log = gReadLog().substr(Start);
    EXPECT_EQ(gCountOccurrences(Log, "Releasing plugin shell instance..."), 2);
    EXPECT_EQ(gCountOccurrences(Log, "Finalizing the API..."), 1);
    EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), 1);
  }
  // Everything went down: the next instance starts it all again and asks
  // the host again.
  TVstTestHost Third;
  Third.SetHostStrings("Vendor", "Product", 9);
  ASSERT_TRUE(Third.Load(MORVEX_PLUGIN_PATH));
  const std::string Log = gReadLog().substr(Start);
  // Counted from the same offset as before, so the first start is included in the 2.
  EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), 2);
  EXPECT_EQ(gCountOccurrences(Log, "Running in 'Vendor Product 9'"), 1);
}

TEST(TPluginEntryTest, UnterminatedHostStringsAreCut)
{
  const size_t Start = gReadLog().size();
  TVstTestHost Host;
  // 64 characters fill the whole field and leave no room for a terminator. Two different letters
  // make it visible if one text runs into the other.
  Host.SetHostStrings(std::string(64, 'v'), std::string(64, 'p'), 5);
  Host.SetUnterminatedHostStrings(true);
  ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
  const std::string Log = gReadLog().substr(Start);
  EXPECT_EQ(gCountOccurrences(Log, "Running in '" + std::string(63, 'v') + " " + std::string(63, 'p') +
    " 5'"), 1) << Log;
}

TEST(TPluginEntryTest, HostWithoutVst2GetsNoEffectAndLeavesNothingBehind)
{
  {
    TVstTestHost Old;
    // A host that reports version 0 does not speak VST 2, and the entry point then has to return
    // no effect.
    Old.SetHostVersion(0);
    EXPECT_FALSE(Old.Load(MORVEX_PLUGIN_PATH));
  }
  // A proper host afterwards starts everything as the first instance.
  const size_t Start = gReadLog().size();
  TVstTestHost Host;
  ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH));
  // Had the refused attempt left the API running or counted, no new start would be logged here.
  EXPECT_EQ(gCountOccurrences(gReadLog().substr(Start), "Initializing the API..."), 1);
}

TEST(TPluginEntryTest, InstancesMadeAndClosedOnSeveralThreads)
{
  const size_t Start = gReadLog().size();
  constexpr int kThreads = 4;
  std::atomic<int> Loaded { 0 };
  std::vector<std::thread> Threads;
  for (int t = 0; t < kThreads; ++t)
  {
    Threads.emplace_back([&Loaded]() {
      for (int Round = 0; Round < 2; ++Round)
      {
        TVstTestHost Host;
        // Failures are not asserted inside the thread; they show as a missing count after the
        // join.
        if (Host.Load(MORVEX_PLUGIN_PATH))
        {
          ++Loaded;
          Host.Start();
          TVstAudioBuffers Buffers(2, 2, 256);
          Buffers.FillInputsWithTestSignal();
          Host.ProcessReplacing(Buffers);
        }
      }
    });
  }
  // Every host is gone once its thread has ended, so the log is complete when it is read below.
  for (std::thread& Thread : Threads)
  {
    Thread.join();
  }
  EXPECT_EQ(Loaded.load(), 2 * kThreads);
  const std::string Log = gReadLog().substr(Start);
  EXPECT_EQ(gCountOccurrences(Log, "Creating plugin shell instance..."), 2 * kThreads);
  // How often the API starts depends on how the lifetimes overlap: once if they always do, up to
  // eight times if they never do. Only the balance of starts and stops is fixed.
  EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), gCountOccurrences(Log, "Finalizing the API..."));
}

TEST(TPluginEntryTest, MissingResourceFolderRefusesTheInstanceAndUndoesEverything)
{
  // A copy of the library without its resource folder beside it.
  const std::string Folder = gTempRoot + "/moved";
  std::filesystem::create_directories(Folder);
  // The new name shows that the resource folder is derived from the library's file name and not
  // from the product name. Being a separate file, the copy is also loaded as a library of its own,
  // with its own static data.
  const std::string Copy = Folder + "/Renamed.so";
  std::filesystem::copy_file(MORVEX_PLUGIN_PATH, Copy,
    std::filesystem::copy_options::overwrite_existing);

  // Kept loaded to the end of the run, as the original is.
  static void* const spCopy = dlopen(Copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(spCopy, nullptr) << dlerror();

  size_t Start = gReadLog().size();
  {
    TVstTestHost Host;
    EXPECT_FALSE(Host.Load(Copy));
  }
  std::string Log = gReadLog().substr(Start);
  EXPECT_EQ(gCountOccurrences(Log, "Failed to locate the resource directory for Morvex2."), 1) << Log;
  EXPECT_EQ(gCountOccurrences(Log, "'Renamed.res' folder as well."), 1) << Log;
  // The refusal comes before any instance is created, but after the API was started, so that start
  // has to be undone.
  EXPECT_EQ(gCountOccurrences(Log, "Creating plugin shell instance..."), 0);
  EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), 1);
  EXPECT_EQ(gCountOccurrences(Log, "Finalizing the API..."), 1);

  // Both counters went back to 0: the next attempt starts the API again
  // (and fails again, the resource folder is looked up once per process).
  Start = gReadLog().size();
  {
    TVstTestHost Host;
    EXPECT_FALSE(Host.Load(Copy));
  }
  Log = gReadLog().substr(Start);
  EXPECT_EQ(gCountOccurrences(Log, "Initializing the API..."), 1);
  EXPECT_EQ(gCountOccurrences(Log, "Finalizing the API..."), 1);
}

TEST(TPluginEntryTest, ProcessMayEndWithAnInstanceStillOpen)
{
  // Some hosts quit without closing their plug-ins: the library's static
  // data is then torn down under a live instance.
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0)
  {
    // Allocated and never deleted, so the instance is still open when the process ends.
    static TVstTestHost* spHost = new TVstTestHost;
    spHost->SetUseAudioThread(false);
    if (!spHost->Load(MORVEX_PLUGIN_PATH))
    {
      // Leaves at once without running static destructors. The code 3 tells a failed load apart
      // from trouble during the teardown.
      _exit(3);
    }
    spHost->Start(44100.0f, 256);
    TVstAudioBuffers Buffers(2, 2, 256);
    Buffers.FillInputsWithTestSignal();
    spHost->ProcessReplacing(Buffers);
    // Runs the exit handlers and static destructors, which is what this test is about; _exit would
    // skip them. It also keeps the child from returning into the test runner.
    std::exit(0);
  }
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  // A crash during the teardown ends the child by a signal, so it did not exit normally and the
  // signal number is reported.
  ASSERT_TRUE(WIFEXITED(Status)) << "signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
  EXPECT_EQ(WEXITSTATUS(Status), 0);
}

TEST(TPluginEntryTest, WithoutADisplayInstancesStartProcessAndClose)
{
  // Unset names ":0.0"; a name without a server fails the same way.
  const struct { const char* mName; bool mUnset; } Cases[] = {
    { "unset", true },
    { "naming no server", false },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    if (Case.mUnset && !gDefaultDisplayIsFree())
    {
      // A server holds ":0" here; the plug-in would rightly use it.
      continue;
    }
    // For the unset case the name is only the one expected in the log; nothing is put into the
    // environment.
    const std::string Name = Case.mUnset ? std::string(":0.0") : gDisplayNamingNoServer();
    if (Case.mUnset)
    {
      unsetenv("DISPLAY");
    }
    else
    {
      // Set before the host loads the plug-in, because each new instance looks the display up
      // again.
      setenv("DISPLAY", Name.c_str(), 1);
    }

    const size_t Start = gReadLog().size();
    {
      TVstTestHost Host;
      ASSERT_TRUE(Host.Load(MORVEX_PLUGIN_PATH)) << Host.LastError();
      Host.Start();
      TVstAudioBuffers Buffers(2, 2, 256);
      Buffers.FillInputsWithTestSignal();
      for (int Block = 0; Block < 4; ++Block)
      {
        Host.ProcessReplacing(Buffers);
      }
      EXPECT_NEAR(Buffers.Output(1)[200], Buffers.Input(1)[200], 1e-3f);
      Host.Stop();
      EXPECT_EQ(Host.Close(), 1);
    }

    // Each new instance tries the display once more.
    const std::string Log = gReadLog().substr(Start);
    EXPECT_EQ(gCountOccurrences(Log, Case.mUnset ? std::string("Opening the default XDisplay (:0.0)...") :
      "Opening XDisplay '" + Name + "' (configured via 'DISPLAY' env)..."), 1);
    // The failure is logged, yet loading succeeded and audio ran: the missing display costs the
    // instance only its editor.
    EXPECT_EQ(gCountOccurrences(Log, "X ERROR: Failed to open the X Display. Bailing out..."), 1);
    EXPECT_EQ(gCountOccurrences(Log, "Finalizing the API..."), 1);
  }
  // Leaves a name without a server behind, so that whatever runs afterwards in this process does
  // not reach a real display.
  setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
}
