/*
 * Checks the eleven devices and their 210 host parameters, first against tables of expected names,
 * defaults and texts, then in use. Device values live in the active scene of the active program,
 * so the tests switch scenes and programs, copy through a separate clipboard scene and read values
 * back from either side. Random edits draw from the shared gRandomState. A test sets it to a known
 * seed, runs the edit and compares the state with gRandomStateAfter, which fixes the number of
 * draws as well as the values. Where exact values would be too narrow, many seeds are run and the
 * results are held to ranges.
 */
#include "Plugin/Engine/Source/MorvexDevice.h"

#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
  // Every test gets its own document, so edits to scenes and converters in one test cannot reach
  // the next. The generator state is global and does carry over, hence tests that depend on it set
  // it themselves.
  class TDeviceModelsFixture : public ::testing::Test
  {
  protected:
    TDeviceModelsFixture() : mpDocument(new TDeviceTestDocument()) { }

    TMorvexDevice* Device(int Index) const { return mpDocument->Device(Index); }
    TMorvexDeviceParameter* Host(int Index) const { return mpDocument->HostParameter(Index); }
    TMorvexScene* ActiveScene() const { return mpDocument->ActiveScene(); }

    // Values in list order, so positions 0 to 6 are the common parameters and a device's own ones
    // start at 7. The tests compare such snapshots taken before and after an edit.
    std::vector<float> ListValues(TMorvexDevice* pDevice) const
    {
      std::vector<float> Values;
      for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
      {
        Values.push_back(pDevice->Parameter(i)->Value());
      }
      return Values;
    }

    // Holds the reference that keeps the document alive; the device, parameter and scene pointers
    // handed out above are plain ones and are used only while it exists.
    TPtr<TDeviceTestDocument> mpDocument;
  };

  // GoogleTest groups tests by the name given to TEST_F. The aliases give one fixture several
  // suite names, so that each group can be run by a filter.
  typedef TDeviceModelsFixture TMorvexDeviceTest;
  typedef TDeviceModelsFixture TMorvexMasterDeviceTest;
  typedef TDeviceModelsFixture TMorvexGaterDeviceTest;
  typedef TDeviceModelsFixture TMorvexDeviceRandomizeTest;

  // One row of the golden parameter table.
  struct TParameterRow
  {
    // The absolute host index, except in kCommonEffectRows, where it is an offset from the first
    // index of the device.
    int mHostIndex;
    const char* mName;
    // The name of the member variable. The test converts it with SMemberNameToKey before comparing
    // it with the key in the device's list of children.
    const char* mMemberKey;
    // Every row with style 1 has a default of 0.5 that reads as zero or Center, so its knob starts
    // from the middle.
    int mKnobStyle;
    // Normalised to 0 to 1, as the host sees it, not in the unit of the display.
    float mDefault;
    const char* mUnit;
    // What the converter shows for mDefault, without the unit. It ties the scale to the default,
    // as a changed scale would alter the text.
    const char* mDefaultText;
  };

  // The two UTF-8 bytes of the degree sign, written as escapes so that the encoding of the source
  // file does not matter.
  const char* const kDegree = "\xC2\xB0";

  // The last three rows are named Unused like the placeholders, yet they belong to the master's
  // list and have member keys. They need rows here, because an index without a row is expected to
  // have no parent device.
  const TParameterRow kMasterRows[] = {
    { 0, "Weight", "mpRandomWeight", 0, 0.5f, "%", "50" },
    { 1, "Mix", "mpMixerMix", 0, 1.0f, "%", "100.0" },
    { 2, "Pan", "mpMixerPanning", 1, 0.5f, "", "Center" },
    { 3, "Volume", "mpMixerVolume", 0, 0.5f, "%", "100.0" },
    { 4, "Unused", "mpFilterType", 0, 0.0f, "%", "0.0" },
    { 5, "Unused", "mpFilterFrequency", 0, 0.0f, "%", "0.0" },
    { 6, "Unused", "mpFilterQ", 0, 0.0f, "%", "0.0" },
  };

  // Offsets from the first host index of every effect.
  const TParameterRow kCommonEffectRows[] = {
    { 0, "Weight", "mpRandomWeight", 0, 0.5f, "%", "50" },
    { 1, "Mix", "mpMixerMix", 0, 1.0f, "%", "100.0" },
    { 2, "Pan", "mpMixerPanning", 1, 0.5f, "", "Center" },
    { 3, "Volume", "mpMixerVolume", 0, 0.5f, "%", "100.0" },
    { 4, "Type", "mpFilterType", 0, 0.0f, "", "Off" },
    { 5, "Freq", "mpFilterFrequency", 0, 0.5f, "Hz", "1836" },
    { 6, "Q", "mpFilterQ", 0, 0.2f, "%", "20.0" },
  };

  // Own parameters start seven after the first host index of their device, so at 10 + 7 = 17 for
  // the Modulator and 170 + 7 = 177 for the Delay. Fractions show how a default falls on its
  // scale: an attack of 2.0 / 249.5 reads 2.50 ms and a release of 24.5 / 249.5 reads 25.00 ms,
  // which fits 0.5 + 249.5 * value.
  const TParameterRow kOwnRows[] = {
    // Modulator
    { 17, "Frequency", "mpFrequency", 0, 0.49326f, "Hz", "440" },
    { 18, "Depth", "mpAmount", 0, 1.0f, "%", "100.0" },
    { 19, "Osc Vol", "mpOscVolume", 0, 0.0f, "%", "0.0" },
    { 20, "FM Depth", "mpFMAmount", 1, 0.5f, "Hz", "0" },
    { 21, "FM Attack", "mpFMAttack", 0, 2.0f / 249.5f, "ms", "2.50" },
    { 22, "FM Release", "mpFMRelease", 0, 24.5f / 249.5f, "ms", "25.00" },
    { 23, "Spread", "mpSpread", 1, 0.5f, kDegree, "0.0" },
    // Tape Stop
    { 37, "Slow Down", "mpSlowDown", 0, 3.0f / 7.0f, "", "1 beat" },
    { 38, "Speed Up", "mpSpeedUp", 0, 1.0f / 7.0f, "", "4 beats" },
    { 39, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 40, "Play Mode", "mpPlayMode", 0, 1.0f / 3.0f, "", "Stop" },
    // Retrigger
    { 57, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 58, "Initial Speed", "mpTimeA", 0, 2.0f / 3.0f, "", "1 / 64th" },
    { 59, "Final Speed", "mpTimeB", 0, 1.0f / 3.0f, "", "1 / 16th" },
    { 60, "Transition", "mpABTime", 0, 0.5f, "", "1 beat" },
    { 61, "Decay", "mpDecay", 0, 0.0f, "%", "0.0" },
    // Reverser
    { 77, "Time", "mpTime", 0, 5.0f / 8.0f, "", "1 / 32nd" },
    { 78, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 79, "Point A", "mpPointA", 0, 0.0f, "%", "0.0" },
    { 80, "Point B", "mpPointB", 0, 1.0f, "%", "100.0" },
    // Stretcher
    { 97, "Speed", "mpSpeed", 0, 0.25f, "%", "25.0" },
    { 98, "Grain Size", "mpGrainSize", 0, 24.0f / 99.0f, "ms", "25.0" },
    { 99, "Smoothing", "mpSmoothing", 0, 0.5f, "%", "50.0" },
    { 100, "GM Depth", "mpFMAmount", 1, 0.5f, "ms", "0.0" },
    { 101, "GM Attack", "mpFMAttack", 0, 2.0f / 249.5f, "ms", "2.50" },
    { 102, "GM Release", "mpFMRelease", 0, 24.5f / 249.5f, "ms", "25.00" },
    { 103, "Jitter", "mpJitter", 0, 0.0f, "%", "+/- 0.0" },
    // Lofi
    { 117, "Frequency", "mpFrequency", 0, 0.85164f, "Hz", "11025" },
    { 118, "Bit Depth", "mpBitDepth", 0, 7.0f / 12.0f, "Bit", "8.00" },
    { 119, "Type", "mpType", 0, 0.0f, "", "Signed" },
    { 120, "FM Depth", "mpFMAmount", 1, 0.5f, "Hz", "0" },
    { 121, "FM Attack", "mpFMAttack", 0, 2.0f / 249.5f, "ms", "2.50" },
    { 122, "FM Release", "mpFMRelease", 0, 24.5f / 249.5f, "ms", "25.00" },
    // Distortion
    { 137, "Type", "mpType", 0, 0.0f, "", "Razor" },
    { 138, "Drive", "mpDrive", 0, 0.2f, "%", "20.0" },
    { 139, "Tone", "mpTone", 1, 0.5f, "%", "0.0" },
    { 140, "Wet", "mpWetOut", 0, 0.75f, "%", "75.0" },
    { 141, "Dry", "mpDryOut", 0, 0.0f, "%", "0.0" },
    // Gater
    { 157, "Smoothing", "mpSmoothing", 0, 0.05f, "%", "5.0" },
    { 158, "Step Time", "mpTime", 0, 0.5f, "", "1 / 32nd" },
    { 159, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 160, "Vol Steps", "mpNumVolumeSteps", 0, 6.0f / 14.0f, "", "8" },
    // Delay
    { 177, "Time", "mpTime", 0, 1.0f / 3.0f, "", "1 / 16th" },
    { 178, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 179, "Feedback", "mpFeedback", 0, 0.5f, "%", "50.0" },
    { 180, "Slew", "mpSlew", 0, 0.5f, "%", "50.0" },
    { 181, "Send", "mpSend", 0, 0.5f, "%", "50.0" },
    { 182, "Spread", "mpSpread", 1, 0.5f, "%", "0.0" },
    { 183, "Return", "mpReturn", 0, 1.0f, "%", "100.0" },
    // Shuffler
    { 197, "Mode", "mpTimeMode", 0, 1.0f / 3.0f, "", "Even" },
    { 198, "Min Time", "mpMinTime", 0, 1.0f / 3.0f, "", "1 / 16th" },
    { 199, "Max Time", "mpMaxTime", 0, 0.0f, "", "1 beat" },
    { 200, "Shuffle", "mpShuffleChance", 0, 1.0f, "%", "100.0" },
    { 201, "Range", "mpRange", 0, 1.0f / 7.0f, "beats", "2" },
    { 202, "Repeat", "mpRepeatChance", 0, 0.0f, "%", "0.0" },
    { 203, "Reverse", "mpReverseChance", 0, 0.0f, "%", "0.0" },
  };

  struct TDeviceRow
  {
    int mIndex;
    const char* mName;
    int mFirstHostIndex;
    // Counts what a device adds to the seven common parameters. The placeholders in the rest of
    // its block are not included.
    int mNumberOfOwnParameters;
  };

  // The master has a block of ten host indexes and every effect one of twenty, so effect i starts
  // at 10 + 20 * (i - 1).
  const TDeviceRow kDeviceRows[] = {
    { 0, "Randomizer", 0, 0 }, { 1, "Modulator", 10, 7 }, { 2, "Tape Stop", 30, 4 },
    { 3, "Retrigger", 50, 5 }, { 4, "Reverser", 70, 4 }, { 5, "Stretcher", 90, 7 },
    { 6, "Lofi", 110, 6 }, { 7, "Distortion", 130, 5 }, { 8, "Gater", 150, 4 },
    { 9, "Delay", 170, 7 }, { 10, "Shuffler", 190, 7 },
  };

  // The device that owns a host index.
  int SDeviceOfHostIndex(int HostIndex)
  {
    // Integer division picks the block: 177 gives 1 + 167 / 20 = 9, the Delay, and the last index
    // 209 gives 1 + 199 / 20 = 10. Only 0 to 209 are valid.
    return (HostIndex < 10) ? 0 : 1 + (HostIndex - 10) / 20;
  }

  // Every named parameter by host index; the rest are "Unused" slots.
  std::map<int, TParameterRow> SGoldenTable()
  {
    std::map<int, TParameterRow> Table;
    for (const TParameterRow& Row : kMasterRows)
    {
      Table[Row.mHostIndex] = Row;
    }
    // Starts at 1, since the master's first seven indexes have rows of their own.
    for (int Device = 1; Device < 11; ++Device)
    {
      for (const TParameterRow& Row : kCommonEffectRows)
      {
        // A copy, because the shared row must keep its offset for the next device. Offset 6
        // becomes 176 for the Delay.
        TParameterRow Effect = Row;
        Effect.mHostIndex = kDeviceRows[Device].mFirstHostIndex + Row.mHostIndex;
        Table[Effect.mHostIndex] = Effect;
      }
    }
    // These never overwrite a common row, as they start right behind the seven. The table ends up
    // with 7 + 10 * 7 + 56 = 133 entries, which leaves 77 placeholders among the 210 indexes.
    for (const TParameterRow& Row : kOwnRows)
    {
      Table[Row.mHostIndex] = Row;
    }
    return Table;
  }
}

// =================================================================================================

TEST_F(TMorvexDeviceTest, DevicesHaveTheirIndexesNamesAndBlocks)
{
  for (const TDeviceRow& Row : kDeviceRows)
  {
    TMorvexDevice* pDevice = Device(Row.mIndex);
    // An ASSERT, since all the checks below use the pointer.
    ASSERT_NE(pDevice, nullptr) << Row.mName;
    EXPECT_EQ(pDevice->Index(), Row.mIndex);
    EXPECT_EQ(gUtf8(pDevice->Name()), Row.mName);
    EXPECT_EQ(pDevice->FirstHostIndex(), Row.mFirstHostIndex);
    EXPECT_EQ(pDevice->NumberOfParameters(), 7 + Row.mNumberOfOwnParameters) << Row.mName;
    EXPECT_EQ(pDevice->Document(), mpDocument.Object());
    // A new document has program 0 active, and the devices must already hold it and its active
    // scene.
    EXPECT_EQ(pDevice->HeldProgram(), mpDocument->Program(0));
    EXPECT_EQ(pDevice->HeldScene(), ActiveScene());
  }

  // Name and index come from constructor arguments and could be right on the wrong class, so the
  // dynamic type is checked separately.
  EXPECT_NE(dynamic_cast<TMorvexMasterDevice*>(Device(0)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexModulatorDevice*>(Device(1)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexTapeStopDevice*>(Device(2)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexRetriggerDevice*>(Device(3)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexReverserDevice*>(Device(4)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexStretcherDevice*>(Device(5)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexLofiDevice*>(Device(6)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexDistortionDevice*>(Device(7)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexGaterDevice*>(Device(8)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexDelayDevice*>(Device(9)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexShufflerDevice*>(Device(10)), nullptr);
}

TEST_F(TMorvexDeviceTest, GoldenParameterTable)
{
  const std::map<int, TParameterRow> Table = SGoldenTable();

  // Per device, the list positions follow the host indexes.
  std::map<int, int> NextListPosition;

  // Ten indexes for the master and ten blocks of twenty make 210. The rising order matters for the
  // list positions counted below.
  for (int HostIndex = 0; HostIndex < 210; ++HostIndex)
  {
    SCOPED_TRACE("host index " + std::to_string(HostIndex));
    TMorvexDeviceParameter* pParameter = Host(HostIndex);
    ASSERT_NE(pParameter, nullptr);
    EXPECT_EQ(pParameter->HostIndex(), HostIndex);

    const TMorvexDevice* pDevice = Device(SDeviceOfHostIndex(HostIndex));
    const auto Found = Table.find(HostIndex);
    if (Found == Table.end())
    {
      // A placeholder outside the device's list.
      EXPECT_EQ(gUtf8(pParameter->DisplayName().Value()), "Unused");
      EXPECT_EQ(pParameter->DefaultValue(), 0.0f);
      EXPECT_EQ(pParameter->KnobStyle(), 0);
      EXPECT_EQ(gUtf8(pParameter->Converter()->Unit()), "%");
      EXPECT_EQ(pParameter->Parent(), nullptr);
      EXPECT_EQ(pParameter->DeviceIndex(), -1);
      // Placeholders take no list position, so the counter below must not see them.
      continue;
    }

    const TParameterRow& Row = Found->second;
    EXPECT_EQ(gUtf8(pParameter->DisplayName().Value()), Row.mName);
    // The tolerance is needed because some defaults, such as 0.49326, are written with five digits
    // only.
    EXPECT_NEAR(pParameter->DefaultValue(), Row.mDefault, 1e-5);
    EXPECT_EQ(pParameter->KnobStyle(), Row.mKnobStyle);
    EXPECT_EQ(gUtf8(pParameter->Converter()->Unit()), Row.mUnit);
    EXPECT_EQ(gUtf8(pParameter->DisplayTextOf(pParameter->DefaultValue())), Row.mDefaultText);
    // The scenes were initialised from the defaults.
    EXPECT_EQ(gUtf8(pParameter->DisplayText()), Row.mDefaultText);

    // Counts the listed parameters met so far for this device. Host index 17 is the eighth of the
    // Modulator and so gets position 7.
    const int Position = NextListPosition[pDevice->Index()]++;
    // Has to stop the test before Parameter is called with a position outside the list; the check
    // on the children below does the same for that array.
    ASSERT_LT(Position, pDevice->NumberOfParameters());
    EXPECT_EQ(pDevice->Parameter(Position), pParameter);
    EXPECT_EQ(pParameter->DeviceIndex(), Position);
    EXPECT_EQ(pParameter->Parent(), pDevice);
    ASSERT_LT(Position, pDevice->Children().Size());
    // Children and parameters must run in the same order, since both are addressed by the same
    // position.
    EXPECT_EQ(gUtf8(pDevice->Children()[Position].mName),
      gUtf8(TDocumentNode::SMemberNameToKey(Row.mMemberKey)));
    EXPECT_EQ(pDevice->Children()[Position].mFlags, 0);
  }

  for (const TDeviceRow& Row : kDeviceRows)
  {
    // Catches the opposite error: a device with fewer listed parameters than its row promises.
    EXPECT_EQ(NextListPosition[Row.mIndex], 7 + Row.mNumberOfOwnParameters) << Row.mName;
  }
}

TEST_F(TMorvexDeviceTest, CommonParametersAndSharedConverters)
{
  for (int i = 1; i < 11; ++i)
  {
    TMorvexDevice* pDevice = Device(i);
    // The accessors must return the very objects found at the host indexes, not equal copies.
    const int k = pDevice->FirstHostIndex();
    EXPECT_EQ(pDevice->RandomWeightParameter(), Host(k));
    EXPECT_EQ(pDevice->MixerMixParameter(), Host(k + 1));
    EXPECT_EQ(pDevice->MixerPanningParameter(), Host(k + 2));
    EXPECT_EQ(pDevice->MixerVolumeParameter(), Host(k + 3));
    EXPECT_EQ(pDevice->FilterTypeParameter(), Host(k + 4));
    EXPECT_EQ(pDevice->FilterFrequencyParameter(), Host(k + 5));
    EXPECT_EQ(pDevice->FilterQParameter(), Host(k + 6));
  }

  // On the master, mix, panning and volume belong to the program instead of a scene, hence their
  // own classes.
  EXPECT_NE(dynamic_cast<TMorvexMasterMixParameter*>(Host(1)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexMasterPanningParameter*>(Host(2)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexMasterVolumeParameter*>(Host(3)), nullptr);

  // Attack and release, and the pairs of times, share their converters.
  const std::pair<int, int> Shared[] = {
    { 21, 22 }, { 37, 38 }, { 58, 59 }, { 101, 102 }, { 121, 122 }, { 198, 199 },
  };
  // Compares pointers. Sharing matters because the quantised state sits in the converter, so one
  // switch takes effect for both parameters of a pair.
  for (const auto& Pair : Shared)
  {
    EXPECT_EQ(Host(Pair.first)->Converter(), Host(Pair.second)->Converter()) << Pair.first;
  }
  // The Transition time has its own converter, although the Retrigger's mode has to switch it
  // along with the two speeds.
  EXPECT_NE(Host(58)->Converter(), Host(60)->Converter());

  // The mode parameters are the classes that update their devices.
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(39)), nullptr);
  // Type checks for the parameters whose changes have to reach the device: six time modes and the
  // type of the Lofi.
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(57)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(78)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexLofiModeParameter*>(Host(119)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(159)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(178)), nullptr);
  EXPECT_NE(dynamic_cast<TMorvexTimeModeParameter*>(Host(197)), nullptr);
}

TEST_F(TMorvexDeviceTest, SceneChangesAreAnnouncedOncePerChange)
{
  TPtr<TBangRecorder> pRecorder = new TBangRecorder();
  std::vector<TObservable*> Bangs;
  for (int i = 0; i < 11; ++i)
  {
    // One weight bang per device stands for the whole device. The feedback of the Delay is added
    // below as an example of an own parameter.
    Bangs.push_back(&Device(i)->RandomWeightParameter()->ValueChangedBang());
    pRecorder->Observe(Bangs.back());
  }
  TObservable* pFeedbackBang = &Host(179)->ValueChangedBang();
  pRecorder->Observe(pFeedbackBang);

  // Compares the number of change messages since the last call and then clears the record, so
  // every stage counts from zero.
  auto ExpectAnnouncements = [&](int Count, const char* pWhat)
  {
    // Skips the master, which is checked below because its announcement comes about in a different
    // way.
    for (int i = 1; i < 11; ++i)
    {
      EXPECT_EQ(pRecorder->Count(Bangs[i], TObservable::kChanged), Count) << pWhat << ", device " << i;
    }
    EXPECT_EQ(pRecorder->Count(pFeedbackBang, TObservable::kChanged), Count) << pWhat;
    // The master re-announces its weight by setting it.
    EXPECT_EQ(pRecorder->Count(Bangs[0], TObservable::kChanged), Count) << pWhat;
    pRecorder->mEvents.clear();
  };

  TMorvexProgram* pProgram0 = mpDocument->Program(0);
  pProgram0->ActiveSceneIndex().SetValue(3);
  ExpectAnnouncements(1, "another scene");
  // Shows that the device itself moved to the new scene and did not just send a message.
  EXPECT_EQ(Device(5)->HeldScene(), pProgram0->Scene(3));

  // Setting the value it already has is no change and may not be announced.
  pProgram0->ActiveSceneIndex().SetValue(3);
  ExpectAnnouncements(0, "the same scene");

  // Brings a new program and a new scene at the same time, but listeners must hear of it only
  // once.
  mpDocument->ActiveProgramIndex().SetValue(1);
  ExpectAnnouncements(1, "another program");
  EXPECT_EQ(Device(5)->HeldProgram(), mpDocument->Program(1));
  // Scene 0, because program 1 keeps its own active scene; the 3 chosen in program 0 does not
  // carry over.
  EXPECT_EQ(Device(5)->HeldScene(), mpDocument->Program(1)->Scene(0));

  // The old program is no longer followed.
  pProgram0->ActiveSceneIndex().SetValue(7);
  ExpectAnnouncements(0, "a scene of the old program");

  // Fired without any actual switch, the document's bang alone must make every device announce its
  // values again.
  mpDocument->mSceneChangedBang.NotifyChanged();
  ExpectAnnouncements(1, "the document's scene bang");
}

TEST_F(TMorvexDeviceTest, StoreAndLoadRoundTripNotifiesEveryParameter)
{
  TMorvexDevice* pDelay = Device(9);
  // List position plus first host index gives the slot: 170 + 9 = 179 is the feedback and 170 + 1
  // = 171 the mix.
  pDelay->Parameter(9)->SetValue(0.3f);
  pDelay->Parameter(1)->SetValue(0.6f);
  const std::vector<float> Before = ListValues(pDelay);

  // A scene outside of any program, as used for copy and paste. Its slots read 0 until something
  // is written.
  const TPtr<TMorvexScene> pClipboard = new TMorvexScene();
  pDelay->StoreToScene(pClipboard);
  EXPECT_FLOAT_EQ(pClipboard->ParameterValue(179), 0.3f);
  EXPECT_FLOAT_EQ(pClipboard->ParameterValue(171), 0.6f);
  // Only the device's own slots are written.
  EXPECT_FLOAT_EQ(pClipboard->ParameterValue(150), 0.0f);

  // Created after the copy, so the recorder counts only what the load sends.
  TPtr<TBangRecorder> pRecorder = new TBangRecorder();
  for (int i = 0; i < pDelay->NumberOfParameters(); ++i)
  {
    pRecorder->Observe(&pDelay->Parameter(i)->ValueChangedBang());
  }

  pDelay->LoadFromScene(pClipboard);
  // The load writes the values that are already there, so nothing may differ afterwards.
  EXPECT_EQ(ListValues(pDelay), Before);
  // Although no value changed, each parameter must send exactly one pair of messages, so that
  // views refresh after every paste.
  for (int i = 0; i < pDelay->NumberOfParameters(); ++i)
  {
    TObservable* pBang = &pDelay->Parameter(i)->ValueChangedBang();
    EXPECT_EQ(pRecorder->Count(pBang, TObservable::kWillChange), 1) << i;
    EXPECT_EQ(pRecorder->Count(pBang, TObservable::kChanged), 1) << i;
  }

  // Pasting into another scene.
  pClipboard->SetParameterValue(180, 0.9f);
  // Changes the target: the same load must now write into scene 1, since a device always pastes
  // into the scene it holds.
  mpDocument->Program(0)->ActiveSceneIndex().SetValue(1);
  pDelay->LoadFromScene(pClipboard);
  EXPECT_FLOAT_EQ(ActiveScene()->ParameterValue(180), 0.9f);
  EXPECT_FLOAT_EQ(ActiveScene()->ParameterValue(179), 0.3f);
}

TEST_F(TMorvexDeviceTest, InitResetsTheListButNotThePlaceholders)
{
  TMorvexDevice* pModulator = Device(1);
  for (int i = 0; i < pModulator->NumberOfParameters(); ++i)
  {
    pModulator->Parameter(i)->SetValue(0.77f);
  }
  // Host index 29 is a placeholder at the end of the Modulator's block. It is not in the list, so
  // the value has to be set through the scene.
  ActiveScene()->SetParameterValue(29, 0.4f);

  pModulator->Init();
  for (int i = 0; i < pModulator->NumberOfParameters(); ++i)
  {
    EXPECT_EQ(pModulator->Parameter(i)->Value(), pModulator->Parameter(i)->DefaultValue()) << i;
  }
  // Init goes by the list of parameters and not by the block of host indexes, so the slot keeps
  // its 0.4.
  EXPECT_FLOAT_EQ(ActiveScene()->ParameterValue(29), 0.4f);
}

TEST_F(TMorvexDeviceTest, DefaultRandomizeAndMutateTouchOnlyOwnParameters)
{
  // An effect that keeps the default random edits.
  class TPlainEffect : public TMorvexDevice
  {
  public:
    // Takes the place of the Modulator: device index 1 with a block from 10 to 29.
    TPlainEffect(TMorvexDeviceDocument* pDocument) : TMorvexDevice("Plain", pDocument, 1, 10)
    {
      mpA = new TMorvexDeviceParameter(pDocument, "A", 0, 0.5f);
      EnterParameter(17, mpA, nullptr);
      mpB = new TMorvexDeviceParameter(pDocument, "B", 0, 0.5f);
      EnterParameter(18, mpB, nullptr);
      // The own parameters use 17 and 18, so placeholders have to fill 19 to 29 for the block to
      // be complete.
      AddUnusedParameters(19, 29);
      // The order of these calls sets the list positions, 7 for A and 8 for B, and with them the
      // order in which the draws are handed out.
      AddParameter(mpA, "mpA");
      AddParameter(mpB, "mpB");
      UpdateXmlElementName();
    }

    TPtr<TMorvexDeviceParameter> mpA;
    TPtr<TMorvexDeviceParameter> mpB;
  };

  const TPtr<TDeviceTestDocument> pDocument = new TDeviceTestDocument(false);
  TPlainEffect* pEffect = new TPlainEffect(pDocument.Object());
  pDocument->InitPrograms();

  for (int Seed : { 1, 2, 3, 1000, 123456789 })
  {
    const std::vector<float> Before = ListValues(pEffect);
    // Seeding right before the edit makes each draw predictable; anything drawn in between would
    // shift them.
    gRandomState = Seed;
    pEffect->Randomize();
    // Equality means exactly two draws, one per own parameter. An additional draw whose value was
    // thrown away would show here as well.
    EXPECT_EQ(gRandomState.load(), gRandomStateAfter(Seed, 2));

    // Worked through for seed 1: 1 * 1103515245 + 12345 = 1103527590, and divided by 2147483647
    // that is about 0.51387, the value A has to take.
    const double u1 = gRandomStateAfter(Seed, 1) / 2147483647.0;
    const double u2 = gRandomStateAfter(Seed, 2) / 2147483647.0;
    // Exact comparison is possible because the default edit stores the draw itself, rounded to
    // float.
    EXPECT_EQ(pEffect->mpA->Value(), (float)u1);
    EXPECT_EQ(pEffect->mpB->Value(), (float)u2);
    for (int i = 0; i < 7; ++i)
    {
      EXPECT_EQ(pEffect->Parameter(i)->Value(), Before[i]) << i;
    }

    const std::vector<float> Randomised = ListValues(pEffect);
    pEffect->Mutate();
    // The state was not set again, so the two draws of Mutate count on top of the two before, four
    // from the seed.
    EXPECT_EQ(gRandomState.load(), gRandomStateAfter(Seed, 4));
    for (int i = 0; i < pEffect->NumberOfParameters(); ++i)
    {
      // A mutation moves a value by 0.1 at most; the small addition allows for float rounding.
      EXPECT_NEAR(pEffect->Parameter(i)->Value(), Randomised[i], 0.1f + 1e-6f) << i;
      if (i < 7)
      {
        EXPECT_EQ(pEffect->Parameter(i)->Value(), Randomised[i]) << i;
      }
    }
  }
}

// =================================================================================================
// Randomising and mutating, per device

namespace
{
  // Draws taken by each effect's Randomize, by device index.
  const int kRandomizeDraws[] = { 11, 7, 4, 5, 4, 7, 6, 4, 20, 7, 7 };

  // Tests whether the base-2 logarithm is a whole number: 8 gives 3 and passes, 5.66 gives about
  // 2.5 and does not. Values below 1 such as 0.5 pass too, while zero and negative values fail.
  bool SIsPowerOfTwo(float Value)
  {
    const float Exponent = std::log2(Value);
    return std::fabs(Exponent - std::round(Exponent)) < 1e-5f;
  }
}

TEST_F(TMorvexDeviceRandomizeTest, EffectsDrawTheirOwnParametersOnly)
{
  for (int Index = 1; Index < 11; ++Index)
  {
    TMorvexDevice* pDevice = Device(Index);
    for (int Seed = 1; Seed <= 40; ++Seed)
    {
      SCOPED_TRACE(gUtf8(pDevice->Name()) + ", seed " + std::to_string(Seed));
      const std::vector<float> Before = ListValues(pDevice);

      // The factor spreads the start states, as neighbouring seeds would otherwise begin close
      // together.
      gRandomState = Seed * 7919;
      pDevice->Randomize();
      // The number of draws is fixed per device, whatever values come up. The Distortion takes
      // four for its five own parameters because dry is computed from wet, and the Gater takes 4 +
      // 16 = 20 to include its volume steps.
      EXPECT_EQ(gRandomState.load(), gRandomStateAfter(Seed * 7919, kRandomizeDraws[Index]));

      for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
      {
        const float Value = pDevice->Parameter(i)->Value();
        if (i < 7)
        {
          // The weight, mixer and filter settings are the user's choice and must come through a
          // random edit unchanged.
          EXPECT_EQ(Value, Before[i]) << "common parameter " << i;
        }
        EXPECT_GE(Value, 0.0f);
        EXPECT_LE(Value, 1.0f);
      }

      const std::vector<float> Randomised = ListValues(pDevice);
      // Mutate takes one draw for each own parameter, here also for the dry level of the
      // Distortion, so its count differs from that of Randomize. The Gater adds its 16 steps.
      const int MutateDraws = (Index == 8) ? 4 + 16 : pDevice->NumberOfParameters() - 7;
      gRandomState = Seed;
      pDevice->Mutate();
      EXPECT_EQ(gRandomState.load(), gRandomStateAfter(Seed, MutateDraws));
      for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
      {
        // Covers the common parameters too; the draw count above shows that none of them used a
        // draw.
        EXPECT_NEAR(pDevice->Parameter(i)->Value(), Randomised[i], 0.1f + 1e-6f) << i;
      }
    }
  }
}

TEST_F(TMorvexDeviceRandomizeTest, OverridesKeepTheirRanges)
{
  auto* pModulator = mpDocument->DeviceOf<TMorvexModulatorDevice>(1);
  auto* pTapeStop = mpDocument->DeviceOf<TMorvexTapeStopDevice>(2);
  auto* pRetrigger = mpDocument->DeviceOf<TMorvexRetriggerDevice>(3);
  auto* pReverser = mpDocument->DeviceOf<TMorvexReverserDevice>(4);
  auto* pStretcher = mpDocument->DeviceOf<TMorvexStretcherDevice>(5);
  auto* pLofi = mpDocument->DeviceOf<TMorvexLofiDevice>(6);
  auto* pDistortion = mpDocument->DeviceOf<TMorvexDistortionDevice>(7);
  auto* pDelay = mpDocument->DeviceOf<TMorvexDelayDevice>(9);
  auto* pShuffler = mpDocument->DeviceOf<TMorvexShufflerDevice>(10);

  // Collect what came up over all seeds. The ranges alone would also hold if only one choice were
  // ever taken.
  std::set<int> DistortionTypes;
  std::set<int> LofiTypes;
  std::set<int> ShufflerModes;
  bool SawHighFeedback = false;
  bool SawLowFeedback = false;

  for (int Seed = 1; Seed <= 200; ++Seed)
  {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    // Set once per seed, so all ten effects draw from one sequence. A different number of draws in
    // one device shifts the values of those after it, but the ranges must hold anyway.
    gRandomState = Seed * 104729;
    for (int Index = 1; Index < 11; ++Index)
    {
      Device(Index)->Randomize();
    }

    // Modulator: up to 2000 Hz, no oscillator, spread within +/- 50 degrees.
    EXPECT_GE(pModulator->FrequencyParameter()->DisplayValue(), 1.0f - 1e-3f);
    // The limits are in display units. The tolerance covers the way from hertz to the normalised
    // value and back.
    EXPECT_LE(pModulator->FrequencyParameter()->DisplayValue(), 2000.0f + 0.1f);
    EXPECT_GE(pModulator->DepthParameter()->Value(), 0.5f);
    EXPECT_EQ(pModulator->OscVolumeParameter()->Value(), 0.0f);
    EXPECT_GE(pModulator->FMDepthParameter()->Value(), 0.25f);
    EXPECT_LE(pModulator->FMDepthParameter()->Value(), 0.75f);
    EXPECT_LE(pModulator->FMAttackParameter()->Value(), 0.25f);
    EXPECT_GE(pModulator->FMReleaseParameter()->Value(), 0.125f);
    EXPECT_LE(pModulator->FMReleaseParameter()->Value(), 0.5f);
    // In degrees around the centre, where 0.5 is no spread.
    EXPECT_LE(std::fabs(pModulator->SpreadParameter()->DisplayValue()), 50.0f + 1e-3f);

    // Tape Stop: the times snap to powers of two unless the mode is Free.
    if ((int)pTapeStop->TimeModeParameter()->DisplayValue() != 0)
    {
      EXPECT_TRUE(SIsPowerOfTwo(pTapeStop->SlowDownParameter()->DisplayValue()));
    }

    // Retrigger: the decay follows the initial speed.
    const float InitialSpeed = pRetrigger->InitialSpeedParameter()->DisplayValue();
    EXPECT_GE(InitialSpeed, 8.0f - 1e-3f);
    EXPECT_LE(InitialSpeed, 128.0f + 1e-2f);
    // Compares normalised values: an initial speed at 0.8 allows a decay of up to 0.4, so fast
    // repeats may fade more.
    EXPECT_LE(pRetrigger->DecayParameter()->Value(),
      0.5f * pRetrigger->InitialSpeedParameter()->Value() + 1e-6f);
    // Mode 0 is Free, where odd speeds are allowed. In any other mode the shared converters snap
    // all three times.
    if ((int)pRetrigger->TimeModeParameter()->DisplayValue() != 0)
    {
      EXPECT_TRUE(SIsPowerOfTwo(InitialSpeed));
      EXPECT_TRUE(SIsPowerOfTwo(pRetrigger->FinalSpeedParameter()->DisplayValue()));
      EXPECT_TRUE(SIsPowerOfTwo(pRetrigger->TransitionParameter()->DisplayValue()));
    }

    // Reverser: point B lies at least 0.1 after point A.
    EXPECT_LE(pReverser->PointAParameter()->Value(), 0.5f);
    // With A at its highest, 0.5, B has to be 0.6 or more, so the range between the points never
    // vanishes or turns around.
    EXPECT_GE(pReverser->PointBParameter()->Value(),
      pReverser->PointAParameter()->Value() + 0.1f - 1e-6f);
    EXPECT_LE(pReverser->TimeParameter()->DisplayValue(), 64.0f + 1e-2f);

    // Stretcher.
    EXPECT_LE(pStretcher->SpeedParameter()->Value(), 0.66f);
    // In milliseconds, whereas the speed and smoothing limits around it are normalised values.
    EXPECT_LE(pStretcher->GrainSizeParameter()->DisplayValue(), 50.0f + 1e-3f);
    EXPECT_GE(pStretcher->SmoothingParameter()->Value(), 0.25f);
    EXPECT_LE(pStretcher->JitterParameter()->Value(), 0.5f);

    // Lofi: whole bit depths while Unsigned.
    const int LofiType = (int)pLofi->TypeParameter()->DisplayValue();
    LofiTypes.insert(LofiType);
    const float Bits = pLofi->BitDepthParameter()->DisplayValue();
    EXPECT_GE(Bits, 3.0f - 1e-4f);
    EXPECT_LE(Bits, 10.0f + 1e-4f);
    if (LofiType == TMorvexLofiDevice::kTypeUnsigned)
    {
      // Exact on purpose, since a quantised converter has to return the whole number itself.
      EXPECT_EQ(Bits, std::round(Bits));
    }
    EXPECT_GE(pLofi->FrequencyParameter()->DisplayValue(), 50.0f - 0.1f);
    EXPECT_LE(pLofi->FrequencyParameter()->DisplayValue(), 15000.0f + 1.0f);

    // Distortion: drive by type, dry from wet.
    const int DistortionType = (int)pDistortion->TypeParameter()->DisplayValue();
    DistortionTypes.insert(DistortionType);
    const float Drive = pDistortion->DriveParameter()->Value();
    if (DistortionType == TMorvexDistortionDevice::kTypeShape ||
        DistortionType == TMorvexDistortionDevice::kTypeFold)
    {
      EXPECT_GE(Drive, 0.2f);
      EXPECT_LE(Drive, 0.8f);
    }
    else
    {
      // The types other than Shape and Fold get a lower range of drive.
      EXPECT_GE(Drive, 0.1f);
      EXPECT_LE(Drive, 0.6f);
    }
    const float Wet = pDistortion->WetParameter()->Value();
    EXPECT_GE(Wet, 0.4f);
    EXPECT_LE(Wet, 0.8f);
    // The dry level fills part of what wet leaves: 0.5 wet gives (1 - 0.5) * 0.6 = 0.3 dry.
    EXPECT_FLOAT_EQ(pDistortion->DryParameter()->Value(), (1.0f - Wet) * 0.6f);
    EXPECT_LE(std::fabs(pDistortion->ToneParameter()->DisplayValue()), 50.0f + 1e-3f);

    // Delay: the return depends on the feedback.
    const float Feedback = pDelay->FeedbackParameter()->Value();
    const float Return = pDelay->ReturnParameter()->Value();
    EXPECT_GE(Feedback, 0.5f);
    EXPECT_LE(Feedback, 0.75f);
    // Above 0.66 the return must be turned down to between 0.66 and 0.75; below that it stays at
    // 0.8 or higher. The two flags show later that both sides were reached.
    if (Feedback > 0.66f)
    {
      SawHighFeedback = true;
      EXPECT_GE(Return, 0.66f);
      EXPECT_LE(Return, 0.75f);
    }
    else
    {
      SawLowFeedback = true;
      EXPECT_GE(Return, 0.8f);
    }
    EXPECT_GE(pDelay->SendParameter()->Value(), 0.6f);
    EXPECT_LE(pDelay->SendParameter()->Value(), 0.9f);
    EXPECT_LE(std::fabs(pDelay->SpreadParameter()->DisplayValue()), 50.0f + 1e-3f);
    const float DelayTime = pDelay->TimeParameter()->DisplayValue();
    // Display values are fractions of a bar, so these limits mean 1 / 8 down to 1 / 64.
    EXPECT_GE(DelayTime, 8.0f - 1e-3f);
    EXPECT_LE(DelayTime, 64.0f + 1e-2f);

    // Shuffler: Free or Even, a min time of 4, 8 or 16 and a max time of
    // one to three times that (snapped to a power of two unless Free).
    const int Mode = (int)pShuffler->TimeModeParameter()->DisplayValue();
    ShufflerModes.insert(Mode);
    const float MinTime = pShuffler->MinTimeParameter()->DisplayValue();
    const float MaxTime = pShuffler->MaxTimeParameter()->DisplayValue();
    // Compared with a tolerance, because the value has been stored in normalised form and
    // converted back.
    EXPECT_TRUE(std::fabs(MinTime - 4.0f) < 1e-3f || std::fabs(MinTime - 8.0f) < 1e-3f ||
      std::fabs(MinTime - 16.0f) < 1e-3f) << MinTime;
    if (Mode == TMorvexDevice::kTimeModeFree)
    {
      // In Free mode the multiple survives as drawn, for example 4 * 3 = 12.
      const float Ratio = MaxTime / MinTime;
      EXPECT_TRUE(std::fabs(Ratio - 1.0f) < 1e-3f || std::fabs(Ratio - 2.0f) < 1e-3f ||
        std::fabs(Ratio - 3.0f) < 1e-3f) << Ratio;
    }
    else
    {
      // Outside of Free mode 12 is no power of two and has to snap to one. Snapping may not bring
      // it below the min time.
      EXPECT_TRUE(SIsPowerOfTwo(MaxTime)) << MaxTime;
      EXPECT_GE(MaxTime, MinTime);
    }
    EXPECT_GE(pShuffler->ShuffleChanceParameter()->Value(), 0.5f);
    EXPECT_LE(pShuffler->RepeatChanceParameter()->Value(), 0.5f);
    EXPECT_LE(pShuffler->ReverseChanceParameter()->Value(), 0.5f);
  }

  // All four types must come up within the 200 seeds, or part of the drive check above would never
  // have run.
  EXPECT_EQ(DistortionTypes, (std::set<int>{ 0, 1, 2, 3 }));
  EXPECT_EQ(LofiTypes, (std::set<int>{ 0, 1 }));
  // Modes 0 and 1 only, so the random edit has to leave out the other two modes of the Shuffler.
  EXPECT_EQ(ShufflerModes, (std::set<int>{ 0, 1 }));
  EXPECT_TRUE(SawHighFeedback);
  EXPECT_TRUE(SawLowFeedback);
}

// =================================================================================================
// Time modes

TEST_F(TMorvexDeviceTest, TimeModesSwitchTheQuantisationOfTheTimes)
{
  struct TCase
  {
    // The host index of the mode parameter.
    int mModeHostIndex;
    // The times that this mode has to switch. Some share a converter, but the Retrigger's list
    // needs two of them to be switched.
    std::vector<int> mTimeHostIndexes;
  };
  const TCase Cases[] = {
    { 39, { 37, 38 } }, { 57, { 58, 59, 60 } }, { 78, { 77 } }, { 159, { 158 } },
    { 178, { 177 } }, { 197, { 198, 199 } },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE("mode " + std::to_string(Case.mModeHostIndex));
    TMorvexDeviceParameter* pMode = Host(Case.mModeHostIndex);

    for (int Mode = 0; Mode < 4; ++Mode)
    {
      // Goes through the parameter and not the scene, as an edit by the user would.
      pMode->SetDisplayValue((float)Mode);
      for (int TimeIndex : Case.mTimeHostIndexes)
      {
        EXPECT_EQ(Host(TimeIndex)->Converter()->IsQuantized(), Mode != 0) << Mode;
      }
    }

    // A scene change takes the mode of the new scene.
    mpDocument->Program(0)->Scene(4)->SetParameterValue(Case.mModeHostIndex, 0.0f);
    // Scene 4 was prepared with mode 0, Free, while another scene was active. The converters
    // belong to the devices and not to the scenes, so they have to be brought up to date on the
    // switch.
    mpDocument->Program(0)->ActiveSceneIndex().SetValue(4);
    EXPECT_FALSE(Host(Case.mTimeHostIndexes[0])->Converter()->IsQuantized());
    // Scene 0 was left in mode 3 by the loop above, so going back must turn quantisation on again.
    mpDocument->Program(0)->ActiveSceneIndex().SetValue(0);
    EXPECT_TRUE(Host(Case.mTimeHostIndexes[0])->Converter()->IsQuantized());
  }
}

TEST_F(TMorvexDeviceTest, FreeTimesSnapWhenTheModeIsEven)
{
  TMorvexDeviceParameter* pStepTime = Host(158);
  TMorvexDeviceParameter* pMode = Host(159);

  // Text input selects the mode, and Free has to come first so that the time below is shown
  // without snapping.
  pMode->SetDisplayText("Free");
  // On a scale of 2 ^ (2 + 6 * value), which also fits the default 0.5 shown as 1 / 32nd, this is
  // 2 ^ 2.5 = 5.66, exactly halfway between 4 and 8.
  pStepTime->SetValue(1.0f / 12.0f);
  EXPECT_EQ(gUtf8(pStepTime->DisplayText()), "1 / 5.66");

  pMode->SetDisplayText("Even");
  EXPECT_EQ(gUtf8(pStepTime->DisplayText()), "1 / 8th");
  // The halfway case goes up to 8, and the number read by the engine must agree with the text.
  EXPECT_FLOAT_EQ(pStepTime->DisplayValue(), 8.0f);

  TMorvexDeviceParameter* pDelayTime = Host(177);
  // Lower case on purpose: mode names are matched without regard to case.
  Host(178)->SetDisplayText("free");
  pDelayTime->SetValue(1.0f / 12.0f);
  EXPECT_EQ(gUtf8(pDelayTime->DisplayText()), "1 / 5.66");
  Host(178)->SetDisplayText("dotted");
  // Dotted snaps to the same base value as Even; the text shows the plain note length.
  EXPECT_EQ(gUtf8(pDelayTime->DisplayText()), "1 / 8th");
}

TEST_F(TMorvexDeviceTest, LofiTypeSwitchesWholeBitDepths)
{
  TMorvexDeviceParameter* pBits = Host(118);
  TMorvexDeviceParameter* pType = Host(119);

  // Fits the scale 1 + 12 * value: 1 + 12 * 0.55 = 7.6, just as the default 7 / 12 reads 8.00.
  pBits->SetValue(0.55f);
  EXPECT_EQ(gUtf8(pBits->DisplayText()), "7.60");

  pType->SetDisplayText("Unsigned");
  EXPECT_TRUE(pBits->Converter()->IsQuantized());
  EXPECT_EQ(gUtf8(pBits->DisplayText()), "8");
  // The value itself is rounded from 7.6 to 8 along with its text.
  EXPECT_FLOAT_EQ(pBits->DisplayValue(), 8.0f);

  pType->SetDisplayText("Signed");
  EXPECT_FALSE(pBits->Converter()->IsQuantized());
  // The old fraction is back, so Unsigned only rounds what is read and does not overwrite the
  // stored value.
  EXPECT_EQ(gUtf8(pBits->DisplayText()), "7.60");

  // The top of the range is shown as a word in place of a number.
  pBits->SetValue(1.0f);
  EXPECT_EQ(gUtf8(pBits->DisplayText()), "Original");
}

// =================================================================================================
// Master

TEST_F(TMorvexMasterDeviceTest, WeightsAreHandledAsOneGroup)
{
  TMorvexDevice* pMaster = Device(0);
  for (int i = 0; i < 11; ++i)
  {
    // A different weight for every device, 0 for the master up to 1.0 for the Shuffler, so a
    // mix-up of devices would show.
    Device(i)->RandomWeightParameter()->SetValue(0.1f * (float)i);
  }
  // This mix and the feedback below lie outside the group of weights and show whether an edit
  // reaches too far.
  pMaster->MixerMixParameter()->SetValue(0.3f);
  Host(179)->SetValue(0.9f);

  // Copy: every weight into the clipboard at its host index.
  const TPtr<TMorvexScene> pClipboard = new TMorvexScene();
  pMaster->StoreToScene(pClipboard);
  for (int i = 0; i < 11; ++i)
  {
    // The weight is the first parameter of each block, so the first host index is its slot.
    EXPECT_FLOAT_EQ(pClipboard->ParameterValue(Device(i)->FirstHostIndex()), 0.1f * (float)i);
  }
  // Still the 0 of the new scene: neither the Delay's own values nor the master mix may be copied
  // with the weights.
  EXPECT_FLOAT_EQ(pClipboard->ParameterValue(179), 0.0f);
  EXPECT_FLOAT_EQ(pClipboard->ParameterValue(1), 0.0f);

  // Init: weights back to 0.5, the master values stay.
  pMaster->Init();
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_FLOAT_EQ(Device(i)->RandomWeightParameter()->Value(), 0.5f) << i;
  }
  // Unlike the effects, the master does not reset its whole list, so the mix keeps its 0.3.
  EXPECT_FLOAT_EQ(pMaster->MixerMixParameter()->Value(), 0.3f);
  EXPECT_FLOAT_EQ(Host(179)->Value(), 0.9f);

  // Paste: every weight back, nothing else.
  Host(179)->SetValue(0.2f);
  pMaster->LoadFromScene(pClipboard);
  // Pasting reverses the Init above for all eleven weights at once.
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_FLOAT_EQ(Device(i)->RandomWeightParameter()->Value(), 0.1f * (float)i) << i;
  }
  EXPECT_FLOAT_EQ(Host(179)->Value(), 0.2f);

  // Randomise: eleven draws, one per weight in device order.
  gRandomState = 31337;
  pMaster->Randomize();
  EXPECT_EQ(gRandomState.load(), gRandomStateAfter(31337, 11));
  for (int i = 0; i < 11; ++i)
  {
    // Draw i + 1 belongs to device i, so the master takes the first draw and the Shuffler the
    // eleventh.
    const double u = gRandomStateAfter(31337, i + 1) / 2147483647.0;
    EXPECT_EQ(Device(i)->RandomWeightParameter()->Value(), (float)u) << i;
  }
  EXPECT_FLOAT_EQ(pMaster->MixerMixParameter()->Value(), 0.3f);

  // Mutate: eleven draws, each weight moves by 0.1 at most.
  std::vector<float> Before;
  for (int i = 0; i < 11; ++i)
  {
    Before.push_back(Device(i)->RandomWeightParameter()->Value());
  }
  pMaster->Mutate();
  // Eleven draws of Randomize and eleven of Mutate, counted from the one seed.
  EXPECT_EQ(gRandomState.load(), gRandomStateAfter(31337, 22));
  for (int i = 0; i < 11; ++i)
  {
    EXPECT_NEAR(Device(i)->RandomWeightParameter()->Value(), Before[i], 0.1f + 1e-6f) << i;
  }
}

TEST_F(TMorvexMasterDeviceTest, MasterValuesFollowTheProgram)
{
  TMorvexDevice* pMaster = Device(0);
  TMorvexProgram* pProgram1 = mpDocument->Program(1);
  // Written to the program directly while another one is active, so the parameters can only pick
  // the values up on the switch.
  pProgram1->MasterMix().SetValue(0.25f);
  pProgram1->MasterPanning().SetValue(0.75f);
  pProgram1->MasterVolume().SetValue(0.125f);

  TPtr<TBangRecorder> pRecorder = new TBangRecorder();
  pRecorder->Observe(&pMaster->MixerMixParameter()->ValueChangedBang());
  pRecorder->Observe(&pMaster->MixerVolumeParameter()->ValueChangedBang());

  // The recorder already listens, so the messages of the switch are counted.
  mpDocument->ActiveProgramIndex().SetValue(1);
  EXPECT_FLOAT_EQ(pMaster->MixerMixParameter()->Value(), 0.25f);
  // Panning is shown as the distance from the centre: (0.75 - 0.5) * 100 = 25 to the right.
  EXPECT_EQ(gUtf8(pMaster->MixerPanningParameter()->DisplayText()), "25 R");
  // Half the knob is full level: with the default 0.5 shown as 100.0, a value of 0.125 reads 25.0.
  EXPECT_EQ(gUtf8(pMaster->MixerVolumeParameter()->DisplayText()), "25.0");
  EXPECT_EQ(pRecorder->Count(&pMaster->MixerMixParameter()->ValueChangedBang(), 3), 1);
  EXPECT_EQ(pRecorder->Count(&pMaster->MixerVolumeParameter()->ValueChangedBang(), 3), 1);

  // A scene switch keeps the program's master values.
  pProgram1->ActiveSceneIndex().SetValue(2);
  // The scene has slots at the master's host indexes too, but they must not replace the values of
  // the program.
  EXPECT_FLOAT_EQ(pMaster->MixerMixParameter()->Value(), 0.25f);
  EXPECT_FLOAT_EQ(pProgram1->MasterMix().Value(), 0.25f);
}

// =================================================================================================
// Gater

TEST_F(TMorvexGaterDeviceTest, VolumeStepsLiveInTheScene)
{
  auto* pGater = mpDocument->DeviceOf<TMorvexGaterDevice>(8);
  // The initial pattern alternates between open and closed, starting with an open step.
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(pGater->VolumeStep(i), (i % 2 == 0) ? 1.0f : 0.0f) << i;
  }

  // The device keeps no separate copy to be stored later: the scene has the new value at once.
  pGater->SetVolumeStep(3, 0.5f);
  EXPECT_FLOAT_EQ(ActiveScene()->GaterVolumeStep(3), 0.5f);

  // Another scene brings its own steps.
  TPtr<TBangRecorder> pRecorder = new TBangRecorder();
  pRecorder->Observe(&pGater->VolumeStepsBang());
  TMorvexScene* pScene6 = mpDocument->Program(0)->Scene(6);
  // Changes scene 6 before it becomes active, so the device learns of the value only through the
  // switch.
  pScene6->SetGaterVolumeStep(0, 0.25f);
  mpDocument->Program(0)->ActiveSceneIndex().SetValue(6);
  EXPECT_FLOAT_EQ(pGater->VolumeStep(0), 0.25f);
  // Step 3 of scene 6 still has its default 0, so the 0.5 set in scene 0 did not leak into it.
  EXPECT_FLOAT_EQ(pGater->VolumeStep(3), 0.0f);
  EXPECT_EQ(pRecorder->Count(&pGater->VolumeStepsBang(), 2), 1);
  EXPECT_EQ(pRecorder->Count(&pGater->VolumeStepsBang(), 3), 1);

  // Copy and paste carry the steps.
  const TPtr<TMorvexScene> pClipboard = new TMorvexScene();
  pGater->StoreToScene(pClipboard);
  EXPECT_FLOAT_EQ(pClipboard->GaterVolumeStep(0), 0.25f);

  mpDocument->Program(0)->ActiveSceneIndex().SetValue(0);
  // Scene 0 kept its own edit while scene 6 was active.
  EXPECT_FLOAT_EQ(pGater->VolumeStep(3), 0.5f);
  pGater->LoadFromScene(pClipboard);
  EXPECT_FLOAT_EQ(pGater->VolumeStep(0), 0.25f);
  EXPECT_FLOAT_EQ(ActiveScene()->GaterVolumeStep(0), 0.25f);
  // The paste replaces the whole pattern. The clipboard has 0 for step 3, so the earlier 0.5 is
  // gone.
  EXPECT_FLOAT_EQ(ActiveScene()->GaterVolumeStep(3), 0.0f);
}

TEST_F(TMorvexGaterDeviceTest, InitRandomizeAndMutateTheSteps)
{
  auto* pGater = mpDocument->DeviceOf<TMorvexGaterDevice>(8);

  for (int Seed = 1; Seed <= 30; ++Seed)
  {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    gRandomState = Seed * 65537;
    pGater->Randomize();

    for (int i = 0; i < 16; ++i)
    {
      const float Step = pGater->VolumeStep(i);
      // Exact, since device and scene must give the same value and not two rounded ones.
      EXPECT_EQ(ActiveScene()->GaterVolumeStep(i), Step);
      // Odd steps stay at 0.4 or below and even ones at 0.6 or above, so a random pattern still
      // sounds gated.
      if (i % 2 == 1)
      {
        EXPECT_LE(Step, 0.4f) << i;
      }
      else
      {
        EXPECT_GE(Step, 0.6f) << i;
      }
    }
    // The 17th draw of the pass gives step 13 (after Mode, Step Time and
    // Smoothing come steps 0 to 15).
    const double u = gRandomStateAfter(Seed * 65537, 3 + 14) / 2147483647.0;
    // Step 13 is odd, so its draw is scaled to the range 0 to 0.4. The exact value fixes the order
    // of the draws, which the ranges above cannot show.
    EXPECT_EQ(pGater->VolumeStep(13), (float)(0.4 * u));

    const float Steps = pGater->NumVolumeStepsParameter()->DisplayValue();
    // The number of steps is a count and has to be whole, here from 2 to 8 although the device has
    // 16 steps.
    EXPECT_EQ(Steps, std::round(Steps));
    EXPECT_GE(Steps, 2.0f);
    EXPECT_LE(Steps, 8.0f);
    if ((int)pGater->ModeParameter()->DisplayValue() != 0)
    {
      // In Free mode the step time may take any length, so snapping is expected only for the other
      // modes.
      EXPECT_TRUE(SIsPowerOfTwo(pGater->StepTimeParameter()->DisplayValue()));
    }
    EXPECT_LE(pGater->SmoothingParameter()->Value(), 0.333f);

    // Snapshot of the steps, which ListValues would not include because they are no parameters.
    std::vector<float> Before;
    for (int i = 0; i < 16; ++i)
    {
      Before.push_back(pGater->VolumeStep(i));
    }
    pGater->Mutate();
    for (int i = 0; i < 16; ++i)
    {
      // Each step moves by 0.1 at most and is then limited, so a step at 0.95 can rise to 1 but no
      // further.
      EXPECT_NEAR(pGater->VolumeStep(i), Before[i], 0.1f + 1e-6f) << i;
      EXPECT_GE(pGater->VolumeStep(i), 0.0f);
      EXPECT_LE(pGater->VolumeStep(i), 1.0f);
    }
  }

  // Init comes after thirty rounds of random edits, so no step can be expected to hold its default
  // by itself.
  pGater->Init();
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_EQ(pGater->VolumeStep(i), (i % 2 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(ActiveScene()->GaterVolumeStep(i), pGater->VolumeStep(i)) << i;
  }
  // The parameters return as well: the default 6 / 14 of the step count reads 2 + 14 * 6 / 14 = 8.
  EXPECT_FLOAT_EQ(pGater->NumVolumeStepsParameter()->DisplayValue(), 8.0f);
  EXPECT_EQ(gUtf8(pGater->StepTimeParameter()->DisplayText()), "1 / 32nd");
}
