/*
 * Checks the 210 parameters a document shows to the host: their order, names, labels, defaults,
 * texts and the place where a written value is stored. An expected table is built by host index
 * from literals, ten slots for device 0 and twenty for each of ten effects, and compared with a
 * fresh document. Further tests cover the index arithmetic, parsing of typed text, clamping, and
 * the split between program and scene. The mix, pan and volume at 1 to 3 belong to the active
 * program, while a value such as index 20 follows the active scene.
 */
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
  // What the host sees of one parameter in a fresh document.
  struct THostRow
  {
    // Full name with the device tag in front, as in "MOD:Depth".
    std::string mName;
    std::string mLabel;
    // Normalised to 0..1, not in the unit that mLabel gives.
    double mDefault;
    // Text shown for the default, without the unit.
    std::string mText;
  };

  // The position is the effect's device number less one, so the order here fixes which block of
  // host indexes each tag is expected in.
  const char* const kEffectTags[10] =
  {
    "MOD", "TAP", "RET", "REV", "STR", "LFI", "DIS", "GAT", "DLY", "SHF"
  };

  THostRow SRow(const std::string& Tag, const std::string& Name, const std::string& Label,
    double Default, const std::string& Text)
  {
    // Joins tag and name with a colon, so "MOD" and "Depth" give "MOD:Depth".
    return THostRow { Tag + ":" + Name, Label, Default, Text };
  }

  // The whole table, written out from the device descriptions rather than
  // read back from the devices.
  std::vector<THostRow> SGoldenTable()
  {
    // 10 slots for device 0 plus 10 effects of 20 make 210. The vector has its full size from the
    // start because the rows below are assigned by index, not appended.
    std::vector<THostRow> Table(210);

    Table[0] = SRow("RND", "Weight", "%", 0.5, "50");
    Table[1] = SRow("MST", "Mix", "%", 1.0, "100.0");
    Table[2] = SRow("MST", "Pan", "", 0.5, "Center");
    // The range runs to 200 %, so the middle value 0.5 reads 100.0.
    Table[3] = SRow("MST", "Volume", "%", 0.5, "100.0");
    for (int i = 4; i <= 9; ++i)
    {
      Table[i] = SRow("MST", "Unused", "%", 0.0, "0.0");
    }

    for (int Device = 1; Device <= 10; ++Device)
    {
      const std::string Tag = kEffectTags[Device - 1];
      // Start of the device's block: device 1 gives 10, device 3 gives 50 and device 10 gives 190,
      // whose last slot is 209.
      const int k = 10 + (Device - 1) * 20;
      Table[k + 0] = SRow(Tag, "Weight", "%", 0.5, "50");
      Table[k + 1] = SRow(Tag, "Mix", "%", 1.0, "100.0");
      Table[k + 2] = SRow(Tag, "Pan", "", 0.5, "Center");
      Table[k + 3] = SRow(Tag, "Volume", "%", 0.5, "100.0");
      Table[k + 4] = SRow(Tag, "Type", "", 0.0, "Off");
      // 20 + 19980 * (10^1 - 1) / 99
      Table[k + 5] = SRow(Tag, "Freq", "Hz", 0.5, "1836");
      Table[k + 6] = SRow(Tag, "Q", "%", 0.2, "20.0");
      // Fills the 13 slots after the seven common ones. The assignments further down replace those
      // an effect really uses, so they must come after this loop.
      for (int i = k + 7; i < k + 20; ++i)
      {
        Table[i] = SRow(Tag, "Unused", "%", 0.0, "0.0");
      }
    }

    // 0.5 * log10(99 * 439 / 4999 + 1)
    Table[17] = SRow("MOD", "Frequency", "Hz", 0.49325, "440");
    // From here on each effect's own rows start at the eighth slot of its block, 17 for the first
    // effect, 37 for the second, and so on.
    Table[18] = SRow("MOD", "Depth", "%", 1.0, "100.0");
    Table[19] = SRow("MOD", "Osc Vol", "%", 0.0, "0.0");
    Table[20] = SRow("MOD", "FM Depth", "Hz", 0.5, "0");
    // A linear range from 0.5 to 250 ms fits both times: 0.5 + 249.5 * (2 / 249.5) = 2.5 here, and
    // 24.5 / 249.5 gives 25 for the release.
    Table[21] = SRow("MOD", "FM Attack", "ms", 2.0 / 249.5, "2.50");
    Table[22] = SRow("MOD", "FM Release", "ms", 24.5 / 249.5, "25.00");
    // The label is written as escaped UTF-8 bytes, which makes the comparison with the result of
    // gUtf8 independent of the encoding of this source.
    Table[23] = SRow("MOD", "Spread", "\xC2\xB0", 0.5, "0.0");

    // Defaults of list parameters are fractions of the last item's position: 3 / 7 fits item 3 of
    // a list numbered 0 to 7.
    Table[37] = SRow("TAP", "Slow Down", "", 3.0 / 7.0, "1 beat");
    Table[38] = SRow("TAP", "Speed Up", "", 1.0 / 7.0, "4 beats");
    Table[39] = SRow("TAP", "Mode", "", 1.0 / 3.0, "Even");
    Table[40] = SRow("TAP", "Play Mode", "", 1.0 / 3.0, "Stop");

    Table[57] = SRow("RET", "Mode", "", 1.0 / 3.0, "Even");
    Table[58] = SRow("RET", "Initial Speed", "", 2.0 / 3.0, "1 / 64th");
    Table[59] = SRow("RET", "Final Speed", "", 1.0 / 3.0, "1 / 16th");
    Table[60] = SRow("RET", "Transition", "", 0.5, "1 beat");
    Table[61] = SRow("RET", "Decay", "%", 0.0, "0.0");

    Table[77] = SRow("REV", "Time", "", 5.0 / 8.0, "1 / 32nd");
    Table[78] = SRow("REV", "Mode", "", 1.0 / 3.0, "Even");
    Table[79] = SRow("REV", "Point A", "%", 0.0, "0.0");
    Table[80] = SRow("REV", "Point B", "%", 1.0, "100.0");

    Table[97] = SRow("STR", "Speed", "%", 0.25, "25.0");
    // 1 + 99 * (24 / 99) = 25 ms.
    Table[98] = SRow("STR", "Grain Size", "ms", 24.0 / 99.0, "25.0");
    Table[99] = SRow("STR", "Smoothing", "%", 0.5, "50.0");
    // Signed amounts rest at 0.5, which reads as zero; values below and above it are the two
    // directions.
    Table[100] = SRow("STR", "GM Depth", "ms", 0.5, "0.0");
    Table[101] = SRow("STR", "GM Attack", "ms", 2.0 / 249.5, "2.50");
    Table[102] = SRow("STR", "GM Release", "ms", 24.5 / 249.5, "25.00");
    Table[103] = SRow("STR", "Jitter", "%", 0.0, "+/- 0.0");

    // 0.5 * log10(99 * 11024 / 22049 + 1)
    Table[117] = SRow("LFI", "Frequency", "Hz", 0.85164, "11025");
    // 1 + 12 * (7 / 12) = 8 bits, on a range from 1 to 13.
    Table[118] = SRow("LFI", "Bit Depth", "Bit", 7.0 / 12.0, "8.00");
    Table[119] = SRow("LFI", "Type", "", 0.0, "Signed");
    Table[120] = SRow("LFI", "FM Depth", "Hz", 0.5, "0");
    Table[121] = SRow("LFI", "FM Attack", "ms", 2.0 / 249.5, "2.50");
    Table[122] = SRow("LFI", "FM Release", "ms", 24.5 / 249.5, "25.00");

    Table[137] = SRow("DIS", "Type", "", 0.0, "Razor");
    Table[138] = SRow("DIS", "Drive", "%", 0.2, "20.0");
    Table[139] = SRow("DIS", "Tone", "%", 0.5, "0.0");
    Table[140] = SRow("DIS", "Wet", "%", 0.75, "75.0");
    Table[141] = SRow("DIS", "Dry", "%", 0.0, "0.0");

    Table[157] = SRow("GAT", "Smoothing", "%", 0.05, "5.0");
    Table[158] = SRow("GAT", "Step Time", "", 0.5, "1 / 32nd");
    Table[159] = SRow("GAT", "Mode", "", 1.0 / 3.0, "Even");
    // 2 + 14 * (6 / 14) = 8 steps.
    Table[160] = SRow("GAT", "Vol Steps", "", 6.0 / 14.0, "8");

    Table[177] = SRow("DLY", "Time", "", 1.0 / 3.0, "1 / 16th");
    Table[178] = SRow("DLY", "Mode", "", 1.0 / 3.0, "Even");
    Table[179] = SRow("DLY", "Feedback", "%", 0.5, "50.0");
    Table[180] = SRow("DLY", "Slew", "%", 0.5, "50.0");
    Table[181] = SRow("DLY", "Send", "%", 0.5, "50.0");
    Table[182] = SRow("DLY", "Spread", "%", 0.5, "0.0");
    Table[183] = SRow("DLY", "Return", "%", 1.0, "100.0");

    Table[197] = SRow("SHF", "Mode", "", 1.0 / 3.0, "Even");
    Table[198] = SRow("SHF", "Min Time", "", 1.0 / 3.0, "1 / 16th");
    Table[199] = SRow("SHF", "Max Time", "", 0.0, "1 beat");
    Table[200] = SRow("SHF", "Shuffle", "%", 1.0, "100.0");
    // 1 + 7 * (1 / 7) = 2 beats.
    Table[201] = SRow("SHF", "Range", "beats", 1.0 / 7.0, "2");
    Table[202] = SRow("SHF", "Repeat", "%", 0.0, "0.0");
    Table[203] = SRow("SHF", "Reverse", "%", 0.0, "0.0");

    return Table;
  }

  // googletest constructs this fixture anew for each test, so values written by one test are not
  // seen by the next.
  class THostParameterTableTest : public ::testing::Test
  {
  protected:
    THostParameterTableTest() : mpDocument(new TMorvexDocument()) { }

    // Looked up on each call, since the tests switch programs and scenes; a stored pointer would
    // go on naming the scene that was active before.
    TMorvexScene* ActiveScene() const { return mpDocument->ActiveProgram()->ActiveScene(); }

    TPtr<TMorvexDocument> mpDocument;
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(THostParameterTableTest, GoldenTableOfAllParameters)
{
  const std::vector<THostRow> Table = SGoldenTable();
  // Fatal on a mismatch, because the loop below indexes both the table and the document up to 209.
  ASSERT_EQ(mpDocument->NumberOfParameters(), 210);

  for (int i = 0; i < 210; ++i)
  {
    SCOPED_TRACE("host index " + std::to_string(i));
    const THostRow& Row = Table[i];
    TMorvexDeviceParameter* pParameter = mpDocument->HostParameter(i);
    // Fatal, since the pointer is dereferenced in the next checks.
    ASSERT_NE(pParameter, nullptr);
    EXPECT_EQ(pParameter->HostIndex(), i);

    const std::pair<TString, TString> NameAndLabel = mpDocument->ParameterNameAndLabel(i);
    EXPECT_EQ(gUtf8(NameAndLabel.first), Row.mName);
    EXPECT_EQ(gUtf8(NameAndLabel.second), Row.mLabel);

    // The tolerance is needed because the two logarithmic defaults, 0.49325 and 0.85164, are
    // written to five decimals only.
    EXPECT_NEAR(pParameter->DefaultValue(), Row.mDefault, 1e-5);
    // A fresh document holds every default.
    EXPECT_FLOAT_EQ(mpDocument->ParameterValue(i), pParameter->DefaultValue());
    // The text is asked for twice, from the document for a given value and from the parameter for
    // its current one; both must agree with the table.
    EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(i, mpDocument->ParameterValue(i))),
      Row.mText);
    EXPECT_EQ(gUtf8(pParameter->DisplayText()), Row.mText);
  }
}

// Repeats a few rows as plain literals, so that a slip in the loops that build the table cannot
// hide here. The names are taken at the block borders 9/10 and 29/30 and at the last index.
TEST_F(THostParameterTableTest, SpotValues)
{
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(0).first), "RND:Weight");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(1).first), "MST:Mix");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(9).first), "MST:Unused");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(10).first), "MOD:Weight");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(29).first), "MOD:Unused");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(30).first), "TAP:Weight");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(209).first), "SHF:Unused");

  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(17).first), "MOD:Frequency");
  EXPECT_EQ(gUtf8(mpDocument->ParameterNameAndLabel(17).second), "Hz");
  EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(17, mpDocument->ParameterValue(17))), "440");
  EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(12, mpDocument->ParameterValue(12))),
    "Center");
  EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(177, mpDocument->ParameterValue(177))),
    "1 / 16th");
  EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(137, mpDocument->ParameterValue(137))),
    "Razor");
}

// Needs no document, as the index functions are static; hence TEST and not the fixture.
TEST(TMorvexHostParametersTest, BlocksAndTags)
{
  struct TCase
  {
    int mHostIndex;
    const char* mTag;
    int mDevice;
  };
  // The indexes sit on both sides of block borders, where an offset by one would show: 69 is the
  // last slot of device 3 and 70 the first of device 4. Indexes 0 and 1 differ in tag although
  // both belong to device 0.
  const TCase Cases[] =
  {
    { 0, "RND", 0 }, { 1, "MST", 0 }, { 9, "MST", 0 }, { 10, "MOD", 1 }, { 29, "MOD", 1 },
    { 30, "TAP", 2 }, { 69, "RET", 3 }, { 70, "REV", 4 }, { 109, "STR", 5 }, { 110, "LFI", 6 },
    { 149, "DIS", 7 }, { 150, "GAT", 8 }, { 189, "DLY", 9 }, { 190, "SHF", 10 }, { 209, "SHF", 10 }
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mHostIndex);
    EXPECT_EQ(gUtf8(TMorvexHostParameters::STag(Case.mHostIndex)), Case.mTag);
    EXPECT_EQ(TMorvexHostParameters::SDeviceIndex(Case.mHostIndex), Case.mDevice);
  }

  // Written out rather than computed: 0 for the short first block, then 10 and steps of 20.
  const int FirstIndexes[11] = { 0, 10, 30, 50, 70, 90, 110, 130, 150, 170, 190 };
  for (int Device = 0; Device < 11; ++Device)
  {
    EXPECT_EQ(TMorvexHostParameters::SFirstHostIndex(Device), FirstIndexes[Device]);
  }
}

TEST_F(THostParameterTableTest, EveryDeviceOwnsItsBlock)
{
  for (int Device = 0; Device < 11; ++Device)
  {
    SCOPED_TRACE(Device);
    TMorvexDevice* pDevice = mpDocument->Device(Device);
    ASSERT_NE(pDevice, nullptr);
    const int First = TMorvexHostParameters::SFirstHostIndex(Device);
    EXPECT_EQ(pDevice->FirstHostIndex(), First);

    // Device 0 has ten slots and the effects twenty: device 0 ends at 0 + 10 - 1 = 9, device 3 at
    // 50 + 20 - 1 = 69.
    const int Last = First + ((Device == 0) ? 10 : 20) - 1;
    for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
    {
      TMorvexDeviceParameter* pParameter = pDevice->Parameter(i);
      EXPECT_GE(pParameter->HostIndex(), First);
      EXPECT_LE(pParameter->HostIndex(), Last);
      // Compares pointers: the way from the device and the way from the host index must lead to
      // the same object, not to an equal copy.
      EXPECT_EQ(mpDocument->HostParameter(pParameter->HostIndex()), pParameter);
    }
  }
}

// Parses a text, then formats the resulting value again. The last column differs from the input
// where the text is completed, such as "band", or limited to the range.
TEST_F(THostParameterTableTest, TextToValueAndBack)
{
  struct TCase
  {
    int mHostIndex;
    const char* mText;
    const char* mShownAgain;
  };
  const TCase Cases[] =
  {
    { 17, "1000", "1000" },       // Modulator frequency, Hz
    { 12, "25 L", "25 L" },       // Modulator pan
    { 14, "band", "Bandpass" },   // Modulator filter type
    { 137, "fold", "Fold" },      // Distortion type
    { 177, "1 / 32nd", "1 / 32nd" },
    { 177, "2 beats", "1 beat" }, // clamped to a quarter note
    { 103, "+/- 12.5", "+/- 12.5" },
    { 118, "original", "Original" },
    { 3, "150", "150.0" },        // master volume, 0 to 200 %
    { 0, "150", "100" }           // clamped to the range
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::to_string(Case.mHostIndex) + " " + Case.mText);
    // Starts outside 0..1, so a call that reports success without writing the value fails the
    // range check below.
    float Value = -1.0f;
    ASSERT_TRUE(mpDocument->ParameterTextToValue(Case.mHostIndex, TString(Case.mText), Value));
    EXPECT_GE(Value, 0.0f);
    EXPECT_LE(Value, 1.0f);
    EXPECT_EQ(gUtf8(mpDocument->ParameterValueToText(Case.mHostIndex, Value)), Case.mShownAgain);
  }

  // Parsing alone never changes the parameter.
  const float Before = mpDocument->ParameterValue(17);
  // The parameter shows 440 at this point, so a parser that also stored its result would move it
  // to 20 and fail the exact comparison.
  float Value = 0.0f;
  ASSERT_TRUE(mpDocument->ParameterTextToValue(17, TString("20"), Value));
  EXPECT_EQ(mpDocument->ParameterValue(17), Before);

  // Text that does not parse leaves the out value alone.
  const char* const BadTexts[] = { "abc", "", "left" };
  // Paired with the texts by position: "abc" goes to the frequency at 17 and "left" to the pan at
  // 12, which does accept a form like "25 L".
  const int Indexes[] = { 17, 14, 12 };
  for (int i = 0; i < 3; ++i)
  {
    float Untouched = 0.125f;
    EXPECT_FALSE(mpDocument->ParameterTextToValue(Indexes[i], TString(BadTexts[i]), Untouched));
    EXPECT_EQ(Untouched, 0.125f);
  }
}

TEST_F(THostParameterTableTest, HostValuesAreClampedToTheUnitRange)
{
  // NaN compares false with every number, so a clamp made of plain comparisons can let it through.
  // It is expected to be stored as 0.
  const float NaN = std::numeric_limits<float>::quiet_NaN();
  const float Infinity = std::numeric_limits<float>::infinity();
  struct TCase
  {
    float mWritten;
    float mStored;
  };
  const TCase Cases[] =
  {
    { 1.5f, 1.0f }, { -0.25f, 0.0f }, { 10.0f, 1.0f }, { -10.0f, 0.0f }, { NaN, 0.0f },
    { Infinity, 1.0f }, { -Infinity, 0.0f }, { 0.3f, 0.3f }
  };

  // Covers list and unused parameters too. The 0.3 must come back exactly from them as well, so
  // the stored value is not snapped to a list item.
  for (int i = 0; i < 210; ++i)
  {
    for (const TCase& Case : Cases)
    {
      mpDocument->SetParameterValue(i, Case.mWritten);
      ASSERT_EQ(mpDocument->ParameterValue(i), Case.mStored)
        << "host index " << i << " written " << Case.mWritten;
    }
  }

  // What is stored, in the scene or the program, is the clamped value.
  mpDocument->SetParameterValue(20, 7.0f);
  // Reads from the place of storage and not through the document, which shows that the clamp is
  // applied on writing and not just on reading.
  EXPECT_EQ(ActiveScene()->ParameterValue(20), 1.0f);
  mpDocument->SetParameterValue(1, -7.0f);
  EXPECT_EQ(mpDocument->ActiveProgram()->MasterMix().Value(), 0.0f);
}

TEST_F(THostParameterTableTest, MasterValuesLiveInTheProgram)
{
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  // The scene has an entry for index 2 as well. It is remembered to prove that a write to the
  // master pan goes past it.
  const float SceneEntry = ActiveScene()->ParameterValue(2);

  mpDocument->SetParameterValue(2, 0.8f);
  EXPECT_FLOAT_EQ(pProgram->MasterPanning().Value(), 0.8f);
  EXPECT_EQ(ActiveScene()->ParameterValue(2), SceneEntry);

  mpDocument->SetParameterValue(1, 0.25f);
  mpDocument->SetParameterValue(3, 0.75f);
  EXPECT_FLOAT_EQ(pProgram->MasterMix().Value(), 0.25f);
  EXPECT_FLOAT_EQ(pProgram->MasterVolume().Value(), 0.75f);

  // Another scene of the same program: the master values stay.
  pProgram->ActiveSceneIndex().SetValue(5);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(1), 0.25f);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(2), 0.8f);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(3), 0.75f);

  // Another program has its own.
  mpDocument->SetActiveProgramIndex(1);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(1), 1.0f);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(2), 0.5f);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(3), 0.5f);
}

// Writes through the document with scene 0 active, then switches scenes to see which value the
// document reports.
TEST_F(THostParameterTableTest, SceneValuesLiveInTheActiveScene)
{
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  TMorvexScene* pScene0 = pProgram->Scene(0);
  TMorvexScene* pScene1 = pProgram->Scene(1);

  mpDocument->SetParameterValue(20, 0.9f);
  EXPECT_FLOAT_EQ(pScene0->ParameterValue(20), 0.9f);
  // Nothing else of the scene changed, and no other scene.
  for (int i = 0; i < 210; ++i)
  {
    if (i != 20)
    {
      // Compared with the default for each index, so a write that also touched a neighbouring slot
      // would be found.
      EXPECT_FLOAT_EQ(pScene0->ParameterValue(i), mpDocument->DefaultParameterValue(i)) << i;
    }
    EXPECT_FLOAT_EQ(pScene1->ParameterValue(i), mpDocument->DefaultParameterValue(i)) << i;
  }

  // Written straight into a scene that is not active; the document must pick it up once that scene
  // is selected, and find 0.9 again on the way back.
  pScene1->SetParameterValue(20, 0.1f);
  pProgram->ActiveSceneIndex().SetValue(1);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(20), 0.1f);
  pProgram->ActiveSceneIndex().SetValue(0);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(20), 0.9f);
}

// A shared object would make an edit of one parameter look like an edit of another, so each
// address is compared with those collected before it.
TEST_F(THostParameterTableTest, EditBangsAreDistinctPerParameter)
{
  std::vector<TObservable*> Bangs;
  for (int i = 0; i < 210; ++i)
  {
    TObservable* pBang = mpDocument->ParameterEditBang(i);
    ASSERT_NE(pBang, nullptr);
    // The document must hand out the parameter's own object, or observers registered through one
    // path would miss signals sent through the other.
    EXPECT_EQ(pBang, &mpDocument->HostParameter(i)->EditBang());
    for (TObservable* pOther : Bangs)
    {
      ASSERT_NE(pBang, pOther) << i;
    }
    Bangs.push_back(pBang);
  }
}
