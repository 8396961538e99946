/*
 * Exercises a parameter whose value is kept by the active scene of the active program, so a write
 * is read back from that scene and switching scene or program changes what the parameter reads.
 * The fixture enters one parameter in a document without devices and records the will-change and
 * changed messages of its value bang and edit bang. The tests that draw at random seed the global
 * state first, so their draws repeat from run to run. The last test covers three master
 * parameters, whose values the program keeps instead of its scenes.
 */
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"

#include "Plugin/Engine/Test/DeviceTestDocument.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace
{
  // A document without devices and one parameter entered at host index 42.
  class TMorvexDeviceParameterTest : public ::testing::Test
  {
  protected:
    enum
    {
      // Has to stay below the document's kNumberOfHostParameters (210) and apart from 1 to 3,
      // which the master test enters itself.
      kHostIndex = 42
    };

    TMorvexDeviceParameterTest()
      : mpDocument(new TDeviceTestDocument(false)),
        mpParameter(new TMorvexDeviceParameter(mpDocument.Object(), "Feedback",
          TMorvexDeviceParameter::kKnobStylePlain, 0.25f))
    {
      // The document also passes the index on to the parameter through SetHostIndex, so this has
      // to come before a test compares the parameter with the scene's slot 42.
      mpDocument->SetHostParameter(kHostIndex, mpParameter);
      mRecorder.Observe(&mpParameter->ValueChangedBang());
      mRecorder.Observe(&mpParameter->EditBang());
      // Drops whatever the setup may have recorded, since the bracket tests compare the whole
      // list.
      mRecorder.mEvents.clear();
    }

    TMorvexScene* Scene(int Program, int Scene) const
    {
      return mpDocument->Program(Program)->Scene(Scene);
    }

    TPtr<TDeviceTestDocument> mpDocument;
    TPtr<TMorvexDeviceParameter> mpParameter;
    TPtr<TBangRecorder> mpRecorderHolder = new TBangRecorder();
    // Refers to the object that mpRecorderHolder owns. Members are initialised in declaration
    // order, so it must stay below the holder.
    TBangRecorder& mRecorder = *mpRecorderHolder;
  };

  // The alias gives the master test a suite name of its own while it runs on the same fixture.
  typedef TMorvexDeviceParameterTest TMorvexMasterMixParameterTest;
}

TEST_F(TMorvexDeviceParameterTest, ConstructionGivesTheDefaultConverter)
{
  EXPECT_EQ(mpParameter->HostIndex(), kHostIndex);
  EXPECT_EQ(mpParameter->DeviceIndex(), -1);
  EXPECT_EQ(gUtf8(mpParameter->DisplayName().Value()), "Feedback");
  EXPECT_FLOAT_EQ(mpParameter->DefaultValue(), 0.25f);

  float Min = -1.0f;
  float Max = -1.0f;
  // This is the normalised range; the 0 to 100 further down belongs to the converter and is used
  // for display.
  mpParameter->Range(Min, Max);
  EXPECT_EQ(Min, 0.0f);
  EXPECT_EQ(Max, 1.0f);

  TMorvexValueConverter* pConverter = mpParameter->Converter();
  ASSERT_NE(pConverter, nullptr);
  EXPECT_EQ(gUtf8(pConverter->Unit()), "%");
  EXPECT_EQ(pConverter->RangeMin(), 0.0f);
  EXPECT_EQ(pConverter->RangeMax(), 100.0f);
  // 0.123 of the range 0 to 100 is 12.3, shown with one decimal.
  EXPECT_EQ(gUtf8(mpParameter->DisplayTextOf(0.123f)), "12.3");
}

TEST_F(TMorvexDeviceParameterTest, ValueLivesInTheActiveSceneAndProgram)
{
  mpParameter->SetValue(0.75f);
  EXPECT_FLOAT_EQ(Scene(0, 0)->ParameterValue(kHostIndex), 0.75f);

  // These writes go past the parameter into scenes that are not active yet, so the reads below
  // succeed only if the parameter looks up the scene afresh.
  Scene(0, 5)->SetParameterValue(kHostIndex, 0.3f);
  Scene(1, 2)->SetParameterValue(kHostIndex, 0.9f);

  mpDocument->Program(0)->ActiveSceneIndex().SetValue(5);
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.3f);

  // Program 1 gets its scene while program 0 is still active: each program keeps its own active
  // scene index.
  mpDocument->Program(1)->ActiveSceneIndex().SetValue(2);
  mpDocument->ActiveProgramIndex().SetValue(1);
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.9f);
  mpParameter->SetValue(0.1f);
  EXPECT_FLOAT_EQ(Scene(1, 2)->ParameterValue(kHostIndex), 0.1f);

  mpDocument->ActiveProgramIndex().SetValue(0);
  mpDocument->Program(0)->ActiveSceneIndex().SetValue(0);
  // Scene 0 of program 0 still holds the first write; the 0.1 went to scene 2 of program 1.
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.75f);

  mpParameter->Init();
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.25f);
}

TEST_F(TMorvexDeviceParameterTest, HostValuesAreClampedToTheUnitRange)
{
  struct TCase
  {
    float mWritten;
    float mStored;
  };
  // NaN fails every ordered comparison, so a plain pair of limit checks would let it through. The
  // table expects 0 for it, while the infinities go to the nearest end.
  const TCase Cases[] = {
    { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.6f, 0.6f }, { 1.0f, 1.0f }, { 0.0f, 0.0f },
    { std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { std::numeric_limits<float>::infinity(), 1.0f },
    { -std::numeric_limits<float>::infinity(), 0.0f },
  };

  for (const TCase& Case : Cases)
  {
    mpParameter->SetValue(Case.mWritten);
    // Reads the scene rather than the parameter, so a clamp applied only on reading would not
    // pass.
    EXPECT_EQ(Scene(0, 0)->ParameterValue(kHostIndex), Case.mStored) << Case.mWritten;
  }

  // Display values beyond the range end up in [0, 1] as well.
  TMorvexValueConverter* pFrequency =
    new TMorvexFrequencyValueConverter(20.0f, 20000.0f, "Hz", TString(), "%.00f", "%f");
  mpParameter->SetConverter(pFrequency);
  mpParameter->SetDisplayValue(100000.0f);
  EXPECT_EQ(mpParameter->Value(), 1.0f);
}

TEST_F(TMorvexDeviceParameterTest, SetValueBracketsEveryWrite)
{
  mpParameter->SetValue(0.0f);
  mpParameter->SetValue(0.0f);

  TObservable* pValueBang = &mpParameter->ValueChangedBang();
  // The second write leaves the value at 0 and still sends its pair of 2 and 3: equal values are
  // not filtered out.
  const std::vector<std::pair<TObservable*, int> > Expected = {
    { pValueBang, 2 }, { pValueBang, 3 }, { pValueBang, 2 }, { pValueBang, 3 },
  };
  EXPECT_EQ(mRecorder.mEvents, Expected);
}

TEST_F(TMorvexDeviceParameterTest, UserEditsAreBracketedByTheEditBang)
{
  mpParameter->SetValueByUser(0.4f);

  TObservable* pValueBang = &mpParameter->ValueChangedBang();
  TObservable* pEditBang = &mpParameter->EditBang();
  // The edit pair encloses the value pair, so an observer of the edit bang knows of the gesture
  // before the value moves and until it has moved.
  const std::vector<std::pair<TObservable*, int> > Expected = {
    { pEditBang, 2 }, { pValueBang, 2 }, { pValueBang, 3 }, { pEditBang, 3 },
  };
  EXPECT_EQ(mRecorder.mEvents, Expected);
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.4f);

  mRecorder.mEvents.clear();
  // 60 on the display range 0 to 100 is 0.6, and the sequence of messages is the same as for a
  // normalised edit.
  mpParameter->SetDisplayValueByUser(60.0f);
  EXPECT_EQ(mRecorder.mEvents, Expected);
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.6f);
}

TEST_F(TMorvexDeviceParameterTest, DisplayTextsAndParsing)
{
  mpParameter->SetValue(0.5f);
  EXPECT_FLOAT_EQ(mpParameter->DisplayValue(), 50.0f);
  EXPECT_EQ(gUtf8(mpParameter->DisplayText()), "50.0");

  mpParameter->SetDisplayValue(12.5f);
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.125f);

  float Parsed = -1.0f;
  EXPECT_TRUE(mpParameter->ParseText("80 %", Parsed));
  EXPECT_FLOAT_EQ(Parsed, 0.8f);
  // Parsing fills only the argument; the parameter keeps its 0.125.
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.125f);
  // -1 lies outside the range, so finding it again shows that a failed parse leaves the argument
  // alone.
  Parsed = -1.0f;
  EXPECT_FALSE(mpParameter->ParseText("loud", Parsed));
  EXPECT_EQ(Parsed, -1.0f);

  mRecorder.mEvents.clear();
  mpParameter->SetDisplayText("loud");
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.125f);
  // A text that cannot be parsed must not even write the old value back, as that would send the
  // value bang.
  EXPECT_TRUE(mRecorder.mEvents.empty());

  // A typed text is no edit of the user's gesture: only the value bang.
  mpParameter->SetDisplayText("70");
  EXPECT_FLOAT_EQ(mpParameter->Value(), 0.7f);
  EXPECT_EQ(mRecorder.Count(&mpParameter->ValueChangedBang(), 3), 1);
  EXPECT_EQ(mRecorder.Count(&mpParameter->EditBang(), 3), 0);
}

TEST_F(TMorvexDeviceParameterTest, RandomizeValueDrawsOnceFromTheSharedState)
{
  gRandomState = 12345;
  mpParameter->RandomizeValue(0.2f, 0.7f);

  const int32_t Next = gRandomStateAfter(12345, 1);
  EXPECT_EQ(gRandomState.load(), Next);
  // The state is masked to 31 bits, so dividing by 2147483647 gives a number from 0 to 1 with both
  // ends possible.
  const double u = (double)Next / 2147483647.0;
  // Compared exactly, so the mix of types matters: the width is a float, the product a double, and
  // the sum a float again. With u at 0.5 the result would be about 0.2 + 0.25 = 0.45.
  EXPECT_EQ(mpParameter->Value(), 0.2f + (float)((double)(0.7f - 0.2f) * u));
}

TEST_F(TMorvexDeviceParameterTest, MutateStaysWithinTheAmountAndTheUnitRange)
{
  struct TCase
  {
    float mStart;
    float mLow;
    float mHigh;
  };
  // The bounds are the start plus and minus 0.1, cut to the unit range: 0.95 gives 0.85 to 1.05,
  // which ends at 1.0.
  const TCase Cases[] = { { 0.95f, 0.85f, 1.0f }, { 0.02f, 0.0f, 0.12f }, { 0.5f, 0.4f, 0.6f } };

  // The fixed seed makes all 1200 mutations repeatable, so the spread checks do not pass or fail
  // by chance.
  gRandomState = 777;
  for (const TCase& Case : Cases)
  {
    float Lowest = 1.0f;
    float Highest = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
      // Starts each round from the same value; otherwise the mutations would add up and leave the
      // interval.
      mpParameter->SetValue(Case.mStart);
      mpParameter->MutateValue(0.1f);
      const float Value = mpParameter->Value();
      ASSERT_GE(Value, Case.mLow - 1e-6f) << Case.mStart;
      ASSERT_LE(Value, Case.mHigh + 1e-6f) << Case.mStart;
      Lowest = std::min(Lowest, Value);
      Highest = std::max(Highest, Value);
    }
    // The whole interval is used.
    EXPECT_LT(Lowest, Case.mLow + 0.01f) << Case.mStart;
    EXPECT_GT(Highest, Case.mHigh - 0.01f) << Case.mStart;
  }
}

TEST_F(TMorvexDeviceParameterTest, RandomDisplayValuesSnapToQuantisedPowersOfTwo)
{
  TMorvexValueConverter* pTime =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  pTime->SetQuantized(true);
  // pTime stays in use after this call: the later SetQuantized(false) has to reach the draws of
  // the parameter.
  mpParameter->SetConverter(pTime);

  gRandomState = 4242;
  std::set<float> Seen;
  for (int i = 0; i < 300; ++i)
  {
    mpParameter->RandomizeDisplayValue(8.0f, 128.0f);
    Seen.insert(mpParameter->DisplayValue());
  }
  // The set compares floats exactly, so a value just beside 16 would show up as an extra element.
  // Both ends of the interval must be drawn too.
  EXPECT_EQ(Seen, (std::set<float>{ 8.0f, 16.0f, 32.0f, 64.0f, 128.0f }));

  // Unquantised, the divisions spread over the interval.
  pTime->SetQuantized(false);
  Seen.clear();
  for (int i = 0; i < 50; ++i)
  {
    mpParameter->RandomizeDisplayValue(8.0f, 128.0f);
    const float Division = mpParameter->DisplayValue();
    // The division is derived from the stored normalised value, so rounding may carry it slightly
    // past a bound.
    EXPECT_GE(Division, 8.0f - 1e-3f);
    EXPECT_LE(Division, 128.0f + 1e-3f);
    Seen.insert(Division);
  }
  // Snapped values would leave at most 5 elements; 50 draws may still repeat a few.
  EXPECT_GT(Seen.size(), 40u);
}

TEST_F(TMorvexDeviceParameterTest, RandomDisplayValuesOfQuantisedLinearConvertersAreWhole)
{
  TMorvexValueConverter* pSteps =
    new TMorvexValueConverter(2.0f, 16.0f, TString(), TString(), "%.01f", "%f");
  pSteps->SetQuantized(true);
  mpParameter->SetConverter(pSteps);

  gRandomState = 99;
  std::set<float> Seen;
  for (int i = 0; i < 200; ++i)
  {
    mpParameter->RandomizeDisplayValue(2.0f, 8.0f);
    Seen.insert(mpParameter->DisplayValue());
  }
  // The converter reaches up to 16, but the draws must stop at the requested 8, and each whole
  // number from 2 to 8 has to occur.
  EXPECT_EQ(Seen, (std::set<float>{ 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f }));
}

// =================================================================================================

TEST_F(TMorvexMasterMixParameterTest, MasterValuesLiveInTheProgram)
{
  const TPtr<TMorvexDeviceParameter> pMix(new TMorvexMasterMixParameter(mpDocument.Object(),
    "Mix", TMorvexDeviceParameter::kKnobStylePlain, 1.0f));
  const TPtr<TMorvexDeviceParameter> pPan(new TMorvexMasterPanningParameter(mpDocument.Object(),
    "Pan", TMorvexDeviceParameter::kKnobStyleCentered, 0.5f));
  const TPtr<TMorvexDeviceParameter> pVolume(new TMorvexMasterVolumeParameter(
    mpDocument.Object(), "Volume", TMorvexDeviceParameter::kKnobStylePlain, 0.5f));
  mpDocument->SetHostParameter(1, pMix);
  mpDocument->SetHostParameter(2, pPan);
  mpDocument->SetHostParameter(3, pVolume);

  TMorvexProgram* pProgram = mpDocument->Program(0);
  TPtr<TBangRecorder> pProgramRecorder = new TBangRecorder();
  pProgramRecorder->Observe(&pProgram->MasterMix());

  pMix->SetValue(0.3f);
  pPan->SetValue(0.8f);
  // 1.7 is above the range and must reach the program as 1.0, so master values are clamped as
  // well.
  pVolume->SetValue(1.7f);
  EXPECT_FLOAT_EQ(pProgram->MasterMix().Value(), 0.3f);
  EXPECT_FLOAT_EQ(pProgram->MasterPanning().Value(), 0.8f);
  EXPECT_FLOAT_EQ(pProgram->MasterVolume().Value(), 1.0f);
  // The program's own observers hear the change; the scene list is untouched.
  EXPECT_EQ(pProgramRecorder->Count(&pProgram->MasterMix(), 3), 1);
  // Slot 1 would hold 0.3 if the mix had also been written to the scene.
  EXPECT_FLOAT_EQ(Scene(0, 0)->ParameterValue(1), 0.0f);

  // Another scene of the same program: the same master values.
  pProgram->ActiveSceneIndex().SetValue(9);
  EXPECT_FLOAT_EQ(pMix->Value(), 0.3f);
  EXPECT_FLOAT_EQ(pPan->Value(), 0.8f);

  // Another program: its own values.
  mpDocument->Program(1)->MasterMix().SetValue(0.6f);
  mpDocument->ActiveProgramIndex().SetValue(1);
  EXPECT_FLOAT_EQ(pMix->Value(), 0.6f);

  // Restores the default of 1.0 in program 1, the active one, where 0.6 was set just before.
  pMix->Init();
  EXPECT_FLOAT_EQ(mpDocument->Program(1)->MasterMix().Value(), 1.0f);
}
