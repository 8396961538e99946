/*
 * Drives test plug-in libraries through TVstTestHost and checks both ends of the exchange: what
 * the plug-in returns or writes, and which callbacks the host recorded while it ran. Tests on the
 * fixture start with a loaded plug-in, while the plain tests build their own hosts because they
 * need failing loads or two instances at once. What the plug-in saw inside an audio call is read
 * back afterwards with a vendor-specific dispatcher call. Such probes report the latest state, so
 * each must come after the call it is meant to observe and before the next one changes it.
 */
#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Framework/PluginShell/Test/TestPlugin/VstTestPluginProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

// GoogleTest builds a new fixture object for each test, so parameters, transport settings and
// recorded callbacks never carry over from one test to the next.
class TVstTestHostTest : public ::testing::Test
{
protected:
  // Loading happens here and not in a constructor because ASSERT_TRUE returns from the enclosing
  // function, which a constructor does not allow. A fatal failure here also makes GoogleTest skip
  // the test body, so the tests can use the effect without checking the load again.
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Load(MORVEX_VST_TEST_PLUGIN)) << mHost.LastError();
  }

  // The probe number travels in the dispatcher's index argument and the answer is its integer
  // return value. Fractional quantities therefore come back scaled: a tempo of 120 bpm reads as
  // 120000 from the milli probe, and 8.0 quarter notes as 8000000 from the micro probe.
  VstIntPtr Probe(VstInt32 probe, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return mHost.Dispatch(effVendorSpecific, probe, value, ptr, opt);
  }

  // A ramp per channel, different for left and right.
  static void FillRamps(TVstAudioBuffers& buffers)
  {
    for (int channel = 0; channel < buffers.NumInputs(); ++channel)
    {
      for (int i = 0; i < buffers.Frames(); ++i)
      {
        // The ramp runs from 0 to 0.99 and repeats every 100 frames. Frame 5 is 0.05 on the left
        // and -0.05 on the right, so swapped channels show up as a wrong sign.
        buffers.Input(channel)[i] = (channel == 0 ? 1.0f : -1.0f) * (float)(i % 100) / 100.0f;
      }
    }
  }

  TVstTestHost mHost;
};

} // namespace

TEST_F(TVstTestHostTest, LoadsThroughVSTPluginMainAndReadsTheRecord)
{
  EXPECT_FALSE(mHost.EntryIsMain());
  AEffect* effect = mHost.Effect();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->uniqueID, kTestPluginUniqueId);
  EXPECT_EQ(effect->version, kTestPluginVersion);
  EXPECT_EQ(effect->numPrograms, kTestPluginPrograms);
  EXPECT_EQ(effect->numParams, kTestPluginParameters);
  EXPECT_EQ(effect->numInputs, 2);
  EXPECT_EQ(effect->numOutputs, 2);
  // Compared as a whole and not bit by bit, so an additional flag fails the test just as a missing
  // one does.
  EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks);

  EXPECT_EQ(mHost.EffectName(), "VstTestPlugin");
  EXPECT_EQ(mHost.VendorString(), "Morvex Tests");
  EXPECT_EQ(mHost.ProductString(), "Test Gain");
  EXPECT_EQ(mHost.Dispatch(effGetVendorVersion), 1234);
  EXPECT_EQ(mHost.Dispatch(effGetVstVersion), kVstVersion);
  EXPECT_EQ(mHost.ParameterName(0), "Gain");
  EXPECT_EQ(mHost.ParameterLabel(0), "x");
  // Parameter 0 starts at 0.5 and the gain is twice the parameter, hence 1.00. The extent check
  // that follows refers to this call, so no other text query may come between them: four
  // characters and the terminator make 5.
  EXPECT_EQ(mHost.ParameterDisplay(0), "1.00");
  // The text and its terminator are all the plug-in wrote.
  EXPECT_EQ(mHost.LastTextExtent(), 5u);
  EXPECT_EQ(mHost.ProgramName(), "Init");
  VstIntPtr answer = 0;
  EXPECT_EQ(mHost.ProgramNameIndexed(1, &answer), "Second");
  EXPECT_EQ(answer, 1);
  // Index 2 lies past the two programs. The earlier call left answer at 1, so the 0 below proves
  // that it was written again, and an extent of 0 tells an untouched buffer from an empty text,
  // whose terminator would count as 1.
  EXPECT_EQ(mHost.ProgramNameIndexed(2, &answer), "");
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(mHost.LastTextExtent(), 0u);

  // The three possible answers of the interface: 1 for yes, -1 for a definite no, 0 for a string
  // the plug-in does not know.
  EXPECT_EQ(mHost.CanDo("receiveVstMidiEvent"), 1);
  EXPECT_EQ(mHost.CanDo("offline"), -1);
  EXPECT_EQ(mHost.CanDo("somethingElse"), 0);
}

TEST(TVstTestHostLoadTest, FallsBackToMainAndReportsFailures)
{
  TVstTestHost mainOnly;
  ASSERT_TRUE(mainOnly.Load(MORVEX_VST_TEST_PLUGIN_MAIN_ONLY)) << mainOnly.LastError();
  EXPECT_TRUE(mainOnly.EntryIsMain());
  EXPECT_EQ(mainOnly.EffectName(), "VstTestPlugin");

  TVstTestHost missing;
  EXPECT_FALSE(missing.Load("/nonexistent/NoSuchPlugin.so"));
  // The platform loader's own words ("dlopen failed: ...").
  EXPECT_NE(missing.LastError().find(" failed"), std::string::npos) << missing.LastError();
  EXPECT_EQ(missing.Effect(), nullptr);

  // A host that does not answer the version query gets no effect from
  // plug-ins that check it, and nothing stays loaded.
  TVstTestHost old;
  // Has to be set before Load, because the plug-in asks for the version while its entry function
  // is still running.
  old.SetHostVersion(0);
  EXPECT_FALSE(old.Load(MORVEX_VST_TEST_PLUGIN));
  EXPECT_EQ(old.LastError(), "the entry returned no effect");
  const std::vector<TVstTestHost::TCallback> calls = old.Callbacks();
  ASSERT_EQ(calls.size(), 1u);
  // The query comes before the plug-in has created its effect, so the callback carries a null
  // effect pointer.
  EXPECT_EQ(calls[0].mOpcode, audioMasterVersion);
  EXPECT_EQ(calls[0].mEffect, nullptr);
  // The same host object is used again to show that a failed load does not block a later one.
  old.SetHostVersion(kVstVersion);
  EXPECT_TRUE(old.Load(MORVEX_VST_TEST_PLUGIN)) << old.LastError();
}

TEST_F(TVstTestHostTest, ProcessesSeparateInPlaceAndAccumulatingBuffers)
{
  mHost.Start(44100.0f, 512);

  TVstAudioBuffers separate(2, 2, 300);
  FillRamps(separate);
  // With gain 1.5 the outputs stay below 1.5 in magnitude, so a 9 that survives, or is added to,
  // cannot pass for a processed sample.
  separate.FillOutputs(9.0f);
  mHost.SetParameter(0, 0.75f); // gain 1.5
  EXPECT_EQ(mHost.GetParameter(0), 0.75f);
  mHost.ProcessReplacing(separate);
  for (int channel = 0; channel < 2; ++channel)
  {
    for (int i = 0; i < separate.Frames(); ++i)
    {
      // ASSERT ends the test at the first wrong sample, where EXPECT could report hundreds of
      // them.
      ASSERT_FLOAT_EQ(separate.Output(channel)[i], 1.5f * separate.Input(channel)[i]);
    }
  }

  TVstAudioBuffers inPlace(2, 2, 300);
  FillRamps(inPlace);
  // A copy, taken before processing, because the output is about to overwrite the input it has to
  // be compared with.
  const std::vector<float> original = inPlace.Input(1);
  inPlace.SetInPlace();
  EXPECT_EQ(inPlace.OutputPointer(1), inPlace.InputPointer(1));
  mHost.ProcessReplacing(inPlace);
  for (int i = 0; i < inPlace.Frames(); ++i)
  {
    ASSERT_FLOAT_EQ(inPlace.Input(1)[i], 1.5f * original[i]);
  }

  TVstAudioBuffers shared(2, 2, 16);
  FillRamps(shared);
  // Both inputs now read channel 0. Output 1 at frame 5 must be 1.5 * 0.05 = 0.075; channel 1's
  // own ramp would have given -0.075.
  shared.ShareInput(1, 0);
  mHost.ProcessReplacing(shared);
  EXPECT_FLOAT_EQ(shared.Output(1)[5], 1.5f * shared.Input(0)[5]);

  TVstAudioBuffers accumulate(2, 2, 64);
  FillRamps(accumulate);
  accumulate.FillOutputs(0.25f);
  // Only 32 of the 64 frames are processed. Frame 31 becomes 0.25 + 1.5 * 0.31 = 0.715, while
  // frame 32 must keep its 0.25. The gain is still the one set at the top of the test.
  mHost.ProcessAccumulating(accumulate, 32);
  EXPECT_FLOAT_EQ(accumulate.Output(0)[31], 0.25f + 1.5f * accumulate.Input(0)[31]);
  EXPECT_FLOAT_EQ(accumulate.Output(0)[32], 0.25f);
}

TEST_F(TVstTestHostTest, AudioCallsRunOnTheAudioThreadAndDispatcherCallsHere)
{
  mHost.Start();
  TVstAudioBuffers buffers(2, 2, 32);
  mHost.ProcessReplacing(buffers);
  // By default the host answers according to the calling thread: realtime for a query made during
  // an audio call, user for one made from the dispatcher on the test's thread.
  EXPECT_EQ(Probe(kProbeLastProcessLevel), kVstProcessLevelRealtime);
  EXPECT_EQ(Probe(kProbeDispatcherProcessLevel), kVstProcessLevelUser);

  // A level set explicitly replaces the answer by thread, even though the block still runs on the
  // audio thread.
  mHost.SetProcessLevel(kVstProcessLevelOffline);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastProcessLevel), kVstProcessLevelOffline);

  // -1 returns to the answer by thread. With the audio thread switched off, the block runs on the
  // test's thread and so reports the user level.
  mHost.SetProcessLevel(-1);
  mHost.SetUseAudioThread(false);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastProcessLevel), kVstProcessLevelUser);
  mHost.SetUseAudioThread(true);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastProcessLevel), kVstProcessLevelRealtime);

  for (const TVstTestHost::TCallback& call : mHost.Callbacks({ audioMasterGetTime }))
  {
    EXPECT_EQ(call.mEffect, mHost.Effect());
  }
}

TEST_F(TVstTestHostTest, TransportAdvancesWhilePlaying)
{
  mHost.Start(48000.0f, 480);
  TVstAudioBuffers buffers(2, 2, 480);

  mHost.SetTransport(120.0, 8.0, false);
  mHost.ProcessReplacing(buffers);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastTempoMilli), 120000);
  EXPECT_EQ(Probe(kProbeLastSamplePos), 0); // stopped: the position stays
  EXPECT_EQ(Probe(kProbeLastPpqMicro), 8000000);
  EXPECT_EQ(Probe(kProbeLastTimeRequest), kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid);
  const std::vector<TVstTestHost::TCallback> asked = mHost.Callbacks({ audioMasterGetTime });
  ASSERT_FALSE(asked.empty());
  // The mask of requested fields arrives as the callback's value, so the host's record must agree
  // with what the plug-in says it asked for.
  EXPECT_EQ(asked.back().mValue, kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid);

  mHost.SetTransport(120.0, 8.0, true);
  mHost.ProcessReplacing(buffers);
  const VstIntPtr flags = Probe(kProbeLastTimeFlags);
  EXPECT_TRUE(flags & kVstTransportPlaying);
  EXPECT_TRUE(flags & kVstTransportChanged);
  mHost.ProcessReplacing(buffers);
  // The third playing block. The plug-in reads the time before the host moves on, so it sees the
  // start of this block, two blocks in. The changed flag belonged to the first block alone and is
  // gone by now.
  mHost.ProcessReplacing(buffers);
  // Two blocks of 480 frames at 48 kHz and 120 bpm: 0.02 s, 0.04 quarter notes.
  EXPECT_EQ(Probe(kProbeLastSamplePos), 960);
  EXPECT_EQ(Probe(kProbeLastPpqMicro), 8040000);
  EXPECT_FALSE(Probe(kProbeLastTimeFlags) & kVstTransportChanged);

  // Replaces all flags, including the valid bits. The position stands at 1440 here, so the two
  // blocks start at 1440 and 1920.
  mHost.TimeInfo().flags = kVstTransportRecording;
  mHost.ProcessReplacing(buffers);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastSamplePos), 1920); // recording moves on too; ppq is not valid
  EXPECT_EQ(Probe(kProbeLastTimeFlags), kVstTransportRecording);

  // Without time info the plug-in reports -1 as its flags. This block starts at 2400 and still
  // takes the position to 2880.
  mHost.SetTimeInfoAvailable(false);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastTimeFlags), -1);

  // The transport still moved on during that block.
  mHost.SetTimeInfoAvailable(true);
  // With advancing off both blocks start at 2880; otherwise the second would read 3360.
  mHost.SetAdvanceTransport(false);
  mHost.TimeInfo().flags = kVstTransportPlaying;
  mHost.ProcessReplacing(buffers);
  mHost.ProcessReplacing(buffers);
  EXPECT_EQ(Probe(kProbeLastSamplePos), 2880);
}

TEST_F(TVstTestHostTest, RecordsAutomationGesturesInOrder)
{
  mHost.Start();
  mHost.ClearRecords();
  // The value argument picks the parameter and opt carries its new setting.
  EXPECT_EQ(Probe(kProbeAutomate, 1, nullptr, 0.3f), 1);
  EXPECT_EQ(mHost.GetParameter(1), 0.3f);

  const std::vector<TVstTestHost::TCallback> gestures =
    mHost.Callbacks({ audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit });
  ASSERT_EQ(gestures.size(), 3u);
  EXPECT_EQ(gestures[0].mOpcode, audioMasterBeginEdit);
  EXPECT_EQ(gestures[1].mOpcode, audioMasterAutomate);
  // Exact comparison works because the float is handed on without any arithmetic.
  EXPECT_EQ(gestures[1].mOpt, 0.3f);
  EXPECT_EQ(gestures[2].mOpcode, audioMasterEndEdit);
  for (const TVstTestHost::TCallback& gesture : gestures)
  {
    EXPECT_EQ(gesture.mIndex, 1);
    EXPECT_EQ(gesture.mEffect, mHost.Effect());
    EXPECT_FALSE(gesture.mOnAudioThread);
  }
}

TEST_F(TVstTestHostTest, AnswersWindowDisplayIdleAndIoRequests)
{
  // Width goes in as value and height as opt; in the recorded callback they are index and value.
  EXPECT_EQ(Probe(kProbeSizeWindow, 800, nullptr, 600.0f), 1);
  mHost.SetAcceptSizeWindow(false);
  EXPECT_EQ(Probe(kProbeSizeWindow, 1600, nullptr, 1200.0f), 0);
  const std::vector<TVstTestHost::TCallback> sizes = mHost.Callbacks({ audioMasterSizeWindow });
  // The refused request is recorded too, so a count of two does not mean that both were accepted.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[1].mIndex, 1600);
  EXPECT_EQ(sizes[1].mValue, 1200);

  EXPECT_EQ(Probe(kProbeSetDelayAndIoChanged, 64), 1);
  // Read straight from the effect record, which the plug-in changes in place; no reload is needed
  // to see the new delay.
  EXPECT_EQ(mHost.Effect()->initialDelay, 64);
  EXPECT_EQ(mHost.CallbackCount(audioMasterIOChanged), 1);
  EXPECT_EQ(Probe(kProbeUpdateDisplay), 1);
  EXPECT_EQ(mHost.CallbackCount(audioMasterUpdateDisplay), 1);
  EXPECT_EQ(Probe(kProbeNeedIdle), 1);
  EXPECT_EQ(mHost.CallbackCount(audioMasterNeedIdle), 1);

  mHost.Start(88200.0f, 128);
  EXPECT_EQ(Probe(kProbeUpdateSampleRate), 88200);
  EXPECT_EQ(Probe(kProbeUpdateBlockSize), 128);
}

TEST_F(TVstTestHostTest, HostStringsFitTheirBuffers)
{
  EXPECT_EQ(Probe(kProbeMasterVersion), kVstVersion);
  mHost.SetHostStrings(std::string(100, 'v'), "Product", 4711);
  EXPECT_EQ(Probe(kProbeHostVendorVersion), 4711);

  unsigned char buffer[128];
  // The fill pattern makes any write visible. The buffer is twice the size of the interface's 64
  // bytes, so an overrun lands in memory the test owns.
  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_EQ(Probe(kProbeHostVendorString, 0, buffer), 1);
  EXPECT_EQ(std::string((const char*)buffer), std::string(63, 'v'));
  EXPECT_EQ(buffer[64], 0x55); // nothing beyond the 64 bytes of the interface

  std::memset(buffer, 0x55, sizeof(buffer));
  EXPECT_EQ(Probe(kProbeHostProductString, 0, buffer), 1);
  EXPECT_STREQ((const char*)buffer, "Product");

  // The careless host fills all 64 bytes and leaves out the terminator; the
  // plug-in's side of the interface cuts the text at the last byte.
  mHost.SetUnterminatedHostStrings(true);
  std::memset(buffer, 0x55, sizeof(buffer));
  Probe(kProbeHostProductString, 0, buffer);
  // Nine times "Product" is exactly 63 characters; the byte after them, where a tenth would begin,
  // must hold the terminator.
  EXPECT_EQ(std::string((const char*)buffer), std::string("ProductProductProductProductProduct"
    "ProductProductProductProduct").substr(0, 63));
  EXPECT_EQ(buffer[64], 0x55);

  char sizeWindow[] = "sizeWindow";
  char unknown[] = "flyToTheMoon";
  EXPECT_EQ(Probe(kProbeCanHostDo, 0, sizeWindow), 1);
  EXPECT_EQ(Probe(kProbeCanHostDo, 0, unknown), 0);
  mHost.SetCanDoAnswer("flyToTheMoon", -1);
  EXPECT_EQ(Probe(kProbeCanHostDo, 0, unknown), -1);
}

TEST_F(TVstTestHostTest, MidiTravelsBothWays)
{
  mHost.Start();
  std::vector<VstMidiEvent> notes = {
    TVstTestHost::SMidiEvent(0, 0x90, 60, 100),
    TVstTestHost::SMidiEvent(100, 0x80, 60, 0),
    TVstTestHost::SMidiEvent(511, 0x90, 64, 90),
  };
  EXPECT_EQ(mHost.SendMidi(notes), 1);
  EXPECT_EQ(Probe(kProbeReceivedMidiEvents), 3);

  // The plug-in echoes from the audio thread, one octave up.
  const std::vector<VstMidiEvent> echoed = mHost.SentMidiEvents();
  ASSERT_EQ(echoed.size(), 3u);
  for (size_t i = 0; i < echoed.size(); ++i)
  {
    EXPECT_EQ(echoed[i].deltaFrames, notes[i].deltaFrames);
    EXPECT_EQ(echoed[i].midiData[0], notes[i].midiData[0]);
    // One octave is 12 semitones: 60 comes back as 72 and 64 as 76.
    EXPECT_EQ(echoed[i].midiData[1], notes[i].midiData[1] + 12);
    EXPECT_EQ(echoed[i].midiData[2], notes[i].midiData[2]);
  }
  const std::vector<TVstTestHost::TCallback> sent = mHost.Callbacks({ audioMasterProcessEvents });
  // All three notes must return in a single callback, not one callback each.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].mOnAudioThread);

  // Events of other types reach the plug-in too; it skips them.
  char dump[4] = { (char)0xF0, 0x7E, 0x01, (char)0xF7 };
  VstMidiSysexEvent sysex {};
  sysex.type = kVstSysExType;
  sysex.byteSize = sizeof(sysex);
  sysex.dumpBytes = 4;
  sysex.sysexDump = dump;
  VstMidiEvent note = TVstTestHost::SMidiEvent(3, 0x90, 1, 1);
  // The list holds generic event pointers and the type field tells the receiver what each one is.
  // The dump and both events are locals that have to outlive this call. The counter is cumulative,
  // so 3 notes plus this one make 4, with the sysex left out.
  EXPECT_EQ(mHost.ProcessEvents({ reinterpret_cast<VstEvent*>(&sysex),
    reinterpret_cast<VstEvent*>(&note) }), 1);
  EXPECT_EQ(Probe(kProbeReceivedMidiEvents), 4);
  EXPECT_EQ(mHost.ProcessEvents({}), 1);

  // Drops the earlier echoes, which would otherwise be mixed into the batches and events counted
  // below.
  mHost.ClearRecords();
  // 1300 events are split into 512 + 512 + 276, and the probe returns the number of batches.
  EXPECT_EQ(Probe(kProbeSendMidiEvents, 1300), 3);
  EXPECT_EQ(mHost.SentEventBatches(), (std::vector<int> { 512, 512, 276 }));
  const std::vector<VstMidiEvent> numbered = mHost.SentMidiEvents();
  ASSERT_EQ(numbered.size(), 1300u);
  EXPECT_EQ(numbered[1299].deltaFrames, 1299);
  // MIDI data bytes hold 7 bits, so the numbering wraps at 128: 1299 % 128 is 19.
  EXPECT_EQ(numbered[1299].midiData[1], 1299 % 128);
  EXPECT_TRUE(mHost.SentOtherEventTypes().empty());
}

TEST_F(TVstTestHostTest, ChunksRoundTripAndBadOnesAreRefused)
{
  mHost.Start();
  mHost.SetParameter(0, 0.25f);
  mHost.SetParameter(1, 0.5f);
  char name[] = "Renamed";
  mHost.Dispatch(effSetProgramName, 0, 0, name);

  const std::vector<char> bank = mHost.GetChunk(false);
  const std::vector<char> program = mHost.GetChunk(true);
  // A bank holds both parameters and both program names; a program chunk holds the parameters
  // alone.
  EXPECT_EQ(std::string(bank.begin(), bank.end()), "bank 0.250000 0.500000 Renamed Second");
  EXPECT_EQ(std::string(program.begin(), program.end()), "program 0.250000 0.500000");

  // Parameter and name are changed first, so that a SetChunk without effect could not pass the
  // checks after it.
  mHost.SetParameter(0, 1.0f);
  mHost.Dispatch(effSetProgramName, 0, 0, const_cast<char*>("Other"));
  EXPECT_EQ(mHost.SetChunk(bank, false), 1);
  EXPECT_EQ(mHost.GetParameter(0), 0.25f);
  EXPECT_EQ(mHost.ProgramName(), "Renamed");
  EXPECT_EQ(mHost.GetChunk(false), bank);

  // A program chunk offered as a bank, garbage and nothing change nothing.
  mHost.SetParameter(0, 0.75f);
  EXPECT_EQ(mHost.SetChunk(program, false), 0);
  EXPECT_EQ(mHost.SetChunk({ 'x', 'y', 'z' }, true), 0);
  EXPECT_EQ(mHost.GetParameter(0), 0.75f);
  // The chunk refused as a bank is accepted as a program, so it was the kind that was wrong and
  // not the content.
  EXPECT_EQ(mHost.SetChunk(program, true), 1);
  EXPECT_EQ(mHost.GetParameter(0), 0.25f);
}

TEST(TVstTestHostLoadTest, InstancesSideBySideKeepTheirOwnCallbacks)
{
  TVstTestHost first;
  ASSERT_TRUE(first.Load(MORVEX_VST_TEST_PLUGIN)) << first.LastError();
  {
    TVstTestHost second;
    ASSERT_TRUE(second.Load(MORVEX_VST_TEST_PLUGIN)) << second.LastError();
    EXPECT_NE(first.Effect(), second.Effect());
    // Asked through the first instance, yet it counts both: the two hosts share one loaded library
    // and its counter.
    EXPECT_EQ(first.Dispatch(effVendorSpecific, kProbeLiveInstances), 2);

    first.ClearRecords();
    second.ClearRecords();
    second.Dispatch(effVendorSpecific, kProbeAutomate, 0, nullptr, 0.9f);
    first.Dispatch(effVendorSpecific, kProbeUpdateDisplay);
    // Unfiltered on purpose. One display update here and three gesture callbacks there would not
    // add up if either host received the other's.
    EXPECT_EQ(first.Callbacks().size(), 1u);
    EXPECT_EQ(second.Callbacks().size(), 3u);
    EXPECT_EQ(second.GetParameter(0), 0.9f);
    EXPECT_EQ(first.GetParameter(0), 0.5f);

    // Leaves the second host running, so that its destructor has to stop the plug-in as well as
    // close it.
    second.Start();
  }
  // The second host suspended, closed and unloaded its instance; the library
  // stays for the first.
  EXPECT_EQ(first.Dispatch(effVendorSpecific, kProbeLiveInstances), 1);
  TVstAudioBuffers buffers(2, 2, 8);
  buffers.Input(0)[3] = 0.5f;
  first.ProcessReplacing(buffers);
  // The first instance still has its starting gain of 2 * 0.5 = 1, so the sample passes through
  // unchanged.
  EXPECT_EQ(buffers.Output(0)[3], 0.5f);
}
