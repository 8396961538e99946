/*
 * Checks what a scene holds after construction, reset, copying, XML loading and saving, and single
 * upgrade steps. Tests that look for a reset or an overwrite first put other values in place, so
 * that an entry left untouched shows up. Defaults come from the root above the scene: either the
 * shared test document, compared through TDefaultsRoot::SDefault, or the root defined below, whose
 * table a test can change between two resets. Input lists of a chosen length are built as text by
 * two small helpers.
 */
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"
#include "Plugin/Engine/Test/MorvexTestDocuments.h"

#include "Framework/Document/Source/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  void SExpectInitialVolumeSteps(const TMorvexScene& Scene)
  {
    for (int i = 0; i < TMorvexScene::kNumberOfGaterVolumeSteps; ++i)
    {
      EXPECT_EQ(Scene.GaterVolumeStep(i), (i % 2 == 0) ? 1.0f : 0.0f) << i;
    }
  }

  // "v v v ..." with Count copies of Value.
  std::string SRepeated(const std::string& Value, int Count)
  {
    std::string Text;
    for (int i = 0; i < Count; ++i)
    {
      // The blank goes before each copy but the first, so 3 copies give "v v v" and 0 copies an
      // empty text, which the { 0, 0 } case of the list test relies on.
      Text += (i ? " " : "") + Value;
    }
    return Text;
  }

  // Inner goes in unescaped and has to be well-formed XML itself.
  std::string SSceneXml(const std::string& Inner)
  {
    return "<?xml version=\"1.0\"?><SceneTestDocument><Scene>" + Inner +
      "</Scene></SceneTestDocument>";
  }
}

// The scene stands alone here, with no root to ask for defaults. Its parameters are therefore 0,
// while the seed and the volume steps have start values of their own.
TEST(TMorvexSceneTest, NewSceneHoldsZerosTheStartSeedAndAlternatingVolumeSteps)
{
  TPtr<TMorvexScene> pScene(new TMorvexScene());

  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    ASSERT_EQ(pScene->ParameterValue(i), 0.0f) << i;
  }
  EXPECT_EQ(pScene->Seed().Value(), 31337);
  SExpectInitialVolumeSteps(*pScene);
  EXPECT_FALSE(pScene->HasContent());
  EXPECT_TRUE(pScene->OmitWhenSaving());
}

TEST(TMorvexSceneTest, InitTakesTheDefaultsOfTheDocumentAbove)
{
  TPtr<TSceneTestDocument> pDocument(new TSceneTestDocument());
  TMorvexScene& Scene = *pDocument->mpScene;

  // The seed and the volume steps of a new scene already have their reset values. Without these
  // edits their checks would pass even if Init did nothing.
  Scene.SetParameterValue(7, 0.75f);
  Scene.SetGaterVolumeStep(1, 0.5f);
  Scene.Seed().SetValue(5);
  Scene.Sequencer()->NumBeats().SetValue(2);
  Scene.Sequencer()->Sequence(4).SetStep(3, TMorvexSequence::kTrigger);

  Scene.Init(true);
  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    ASSERT_EQ(Scene.ParameterValue(i), TDefaultsRoot::SDefault(i)) << i;
  }
  EXPECT_EQ(Scene.Seed().Value(), 31337);
  EXPECT_EQ(Scene.Sequencer()->NumBeats().Value(), 4);
  EXPECT_FALSE(Scene.HasContent());
  SExpectInitialVolumeSteps(Scene);

  // Init(false) gives zeros although the document above has defaults. Entries 0 and 209 are the
  // two ends of the list.
  Scene.Init(false);
  EXPECT_EQ(Scene.ParameterValue(0), 0.0f);
  EXPECT_EQ(Scene.ParameterValue(209), 0.0f);

  // Without a document above there are no defaults to take.
  TPtr<TMorvexScene> pLoose(new TMorvexScene());
  pLoose->SetParameterValue(3, 0.25f);
  pLoose->Init(true);
  EXPECT_EQ(pLoose->ParameterValue(3), 0.0f);
}

// A root whose defaults change, with a new stamp each time.
class TChangingDefaultsRoot : public TDocumentRoot, public TMorvexParameterDefaults
{
public:
  TChangingDefaultsRoot() : mStamp(SNewDefaultsStamp()), mpScene(new TMorvexScene()),
    mpOther(new TMorvexScene())
  {
    for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
    {
      mDefaults[i] = 0.5f;
    }
    PrepareMemberRegistration();
    // Adding the scenes does not fill them from the table: they count as holding the defaults only
    // after Init(true).
    AddChild(mpScene, TString("Scene"), kSave, -1);
    AddChild(mpOther, TString("Other"), kSave, -1);
    UpdateXmlElementName();
  }

  // The table and the stamp have to change together, otherwise a scene filled from the earlier
  // table would still count as holding the defaults. The value is stored without a clamp, which
  // the test with 1.5 needs, and HostIndex is not checked: it must be 0 to 209.
  void SetDefault(int HostIndex, float Value)
  {
    mDefaults[HostIndex] = Value;
    mStamp = SNewDefaultsStamp();
  }

  float DefaultParameterValue(int HostIndex) const override { return mDefaults[HostIndex]; }
  unsigned DefaultsStamp() const override { return mStamp; }

  float mDefaults[TMorvexScene::kNumberOfParameters];
  unsigned mStamp;
  TPtr<TMorvexScene> mpScene;
  TPtr<TMorvexScene> mpOther;
};

// Scenes that hold the defaults are not written again by the next reset or
// copy; a changed table, a write or a default outside of 0 to 1 ends that.
TEST(TMorvexSceneTest, ScenesKnowWhenTheyHoldTheDefaults)
{
  TPtr<TChangingDefaultsRoot> pRoot(new TChangingDefaultsRoot());
  TMorvexScene& Scene = *pRoot->mpScene;
  TMorvexScene& Other = *pRoot->mpOther;
  // The two claims are separate: a new scene holds zeros instead of the table's 0.5, but its
  // volume steps are already the initial ones.
  EXPECT_FALSE(Scene.HoldsDefaultParameterValues());
  EXPECT_TRUE(Scene.HoldsInitialGaterVolumeSteps());

  Scene.Init(true);
  EXPECT_TRUE(Scene.HoldsDefaultParameterValues());
  EXPECT_EQ(Scene.ParameterValue(5), 0.5f);

  pRoot->SetDefault(5, 0.25f);
  EXPECT_FALSE(Other.HoldsDefaultParameterValues());
  // Scene was filled from the earlier table. Entry 5 goes from 0.5 to 0.25 only if Init notices
  // the change and writes again.
  Scene.Init(true);
  EXPECT_EQ(Scene.ParameterValue(5), 0.25f);
  EXPECT_TRUE(Scene.HoldsDefaultParameterValues());

  // Copies between scenes that hold the same defaults, and from edited ones.
  Other.Init(true);
  Other.CopyFrom(Scene);
  EXPECT_TRUE(Other.HoldsDefaultParameterValues());
  Other.SetParameterValue(5, 0.75f);
  Other.SetGaterVolumeStep(0, 0.5f);
  EXPECT_FALSE(Other.HoldsDefaultParameterValues());
  EXPECT_FALSE(Other.HoldsInitialGaterVolumeSteps());
  // The copy has to bring the edits and also end both claims of the target. A claim left standing
  // would let the next Init skip its write, and entry 5 would stay at 0.75 instead of going back
  // to 0.25.
  Scene.CopyFrom(Other);
  EXPECT_EQ(Scene.ParameterValue(5), 0.75f);
  EXPECT_EQ(Scene.GaterVolumeStep(0), 0.5f);
  EXPECT_FALSE(Scene.HoldsDefaultParameterValues());
  EXPECT_FALSE(Scene.HoldsInitialGaterVolumeSteps());
  Scene.Init(true);
  EXPECT_EQ(Scene.ParameterValue(5), 0.25f);
  SExpectInitialVolumeSteps(Scene);
  // The opposite direction: Other still has its edits, so the copy must really write, and it takes
  // over both claims of the source.
  Other.CopyFrom(Scene);
  EXPECT_EQ(Other.ParameterValue(5), 0.25f);
  SExpectInitialVolumeSteps(Other);
  EXPECT_TRUE(Other.HoldsDefaultParameterValues());
  EXPECT_TRUE(Other.HoldsInitialGaterVolumeSteps());

  // Read values are never taken for defaults, even when equal.
  const std::string RootName = gUtf8(pRoot->XmlDocument()->RootElementName());
  // The volume steps in this text equal the initial pattern, yet reading them ends that claim too.
  // The parameters are 0.5 throughout, which differs from the table at entry 5. Other has no
  // element here and still ends up with the defaults.
  const std::string Xml = "<?xml version=\"1.0\"?><" + RootName + "><Scene>"
    "<GaterVolumeSteps>1 0 1 0 1 0 1 0 1 0 1 0 1 0 1 0</GaterVolumeSteps>"
    "<ParameterValues>" + SRepeated("0.5", 210) + "</ParameterValues>"
    "</Scene></" + RootName + ">";
  pRoot->LoadFromMemory(gBytes(Xml));
  EXPECT_FALSE(Scene.HoldsDefaultParameterValues());
  EXPECT_FALSE(Scene.HoldsInitialGaterVolumeSteps());
  EXPECT_EQ(Scene.ParameterValue(5), 0.5f);
  EXPECT_TRUE(Other.HoldsDefaultParameterValues());

  // A default that a clamp would change is not promised.
  pRoot->SetDefault(7, 1.5f);
  Scene.Init(true);
  EXPECT_EQ(Scene.ParameterValue(7), 1.5f);
  EXPECT_FALSE(Scene.HoldsDefaultParameterValues());
}

TEST(TMorvexSceneTest, CopyFromTakesEverythingAndReplacesTheSequencer)
{
  TPtr<TMorvexScene> pSource(new TMorvexScene());
  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    // Falls from 1 at entry 0 to 0.164 at entry 209. No two entries are equal, so a shifted or
    // swapped entry is found.
    pSource->SetParameterValue(i, 1.0f - 0.004f * (float)i);
  }
  for (int i = 0; i < TMorvexScene::kNumberOfGaterVolumeSteps; ++i)
  {
    pSource->SetGaterVolumeStep(i, 0.0625f * (float)i);
  }
  pSource->Seed().SetValue(4711);
  pSource->Sequencer()->NumStepsPerBeat().SetValue(3);
  pSource->Sequencer()->Sequence(2).FromString(TString("*+"));

  TPtr<TMorvexScene> pTarget(new TMorvexScene());
  // These steps lie where the source has none: the fifth place of sequence 2, where the source's
  // text has only two signs, and sequence 9. A copy that merged the sequencers would leave them
  // behind.
  pTarget->Sequencer()->Sequence(2).FromString(TString("----*"));
  pTarget->Sequencer()->Sequence(9).FromString(TString("*"));

  TMessageRecorder Recorder;
  Recorder.Observe(&pTarget->Seed());
  pTarget->CopyFrom(*pSource);
  // Only the seed is observed, so these two messages, in this order, stem from its change to 4711
  // and not from the other copied members.
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));

  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    ASSERT_EQ(pTarget->ParameterValue(i), pSource->ParameterValue(i)) << i;
  }
  for (int i = 0; i < TMorvexScene::kNumberOfGaterVolumeSteps; ++i)
  {
    EXPECT_EQ(pTarget->GaterVolumeStep(i), pSource->GaterVolumeStep(i)) << i;
  }
  EXPECT_EQ(pTarget->Seed().Value(), 4711);
  EXPECT_EQ(pTarget->Sequencer()->NumStepsPerBeat().Value(), 3);
  EXPECT_EQ(pTarget->Sequencer()->Sequence(2).ToString(), pSource->Sequencer()->Sequence(2).ToString());
  EXPECT_FALSE(pTarget->Sequencer()->Sequence(9).HasContent());

  // The same seed again notifies nothing.
  Recorder.mMessages.clear();
  pTarget->CopyFrom(*pSource);
  EXPECT_TRUE(Recorder.mMessages.empty());
  // Ends the observation while the recorder and the seed both still exist.
  Recorder.Forget(&pTarget->Seed());
}

TEST(TMorvexSceneTest, ParameterListTextIsAlwaysReadAsTwoHundredTenValues)
{
  struct TCase
  {
    int mCount;
    // Number of leading entries that must be 0.5; the entries behind them must be 0.
    int mExpectedNonZero;
  };
  // 200 values are padded with 10 zeros, 230 lose their last 20, and an empty text still gives 210
  // zeros.
  const TCase Cases[] = { { 200, 200 }, { 210, 210 }, { 230, 210 }, { 0, 0 } };

  for (const TCase& Case : Cases)
  {
    TMorvexScene::TParameterList List;
    List.FromString(TString(SRepeated("0.5", Case.mCount).c_str()));
    // Stops the test on a wrong size, since the loop below would otherwise read past the end of a
    // shorter list.
    ASSERT_EQ(List.Size(), 210) << Case.mCount;
    for (int i = 0; i < 210; ++i)
    {
      ASSERT_EQ(List[i], (i < Case.mExpectedNonZero) ? 0.5f : 0.0f) << Case.mCount << " " << i;
    }
  }
}

TEST(TMorvexSceneTest, LoadingNormalisesBothListsAndResetsWhatTheFileLacks)
{
  struct TCase
  {
    int mParameterCount;
    int mVolumeStepCount;
  };
  const TCase Cases[] = { { 200, 3 }, { 215, 20 } };

  for (const TCase& Case : Cases)
  {
    TPtr<TSceneTestDocument> pDocument(new TSceneTestDocument());
    TMorvexScene& Scene = *pDocument->mpScene;
    // In the first case entry 205 lies behind the 200 values read, so 0.9 must give way to 0. In
    // the second case it is overwritten with 0.25.
    Scene.SetParameterValue(205, 0.9f);
    Scene.Sequencer()->Sequence(1).FromString(TString("*"));

    const std::string Xml = SSceneXml(
      "<ParameterValues>" + SRepeated("0.25", Case.mParameterCount) + "</ParameterValues>"
      "<GaterVolumeSteps>" + SRepeated("0.5", Case.mVolumeStepCount) + "</GaterVolumeSteps>");
    pDocument->LoadFromMemory(gBytes(Xml));

    for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
    {
      // Missing parameters become 0, not the document's defaults, whereas missing volume steps
      // continue the alternating pattern: after 3 values read, step 3 is 0 and step 4 is 1.
      ASSERT_EQ(Scene.ParameterValue(i), (i < Case.mParameterCount) ? 0.25f : 0.0f)
        << Case.mParameterCount << " " << i;
    }
    for (int i = 0; i < TMorvexScene::kNumberOfGaterVolumeSteps; ++i)
    {
      const float Padding = (i % 2 == 0) ? 1.0f : 0.0f;
      EXPECT_EQ(Scene.GaterVolumeStep(i), (i < Case.mVolumeStepCount) ? 0.5f : Padding) << i;
    }
    // The sequencer is not in the file: it was reset before the values came.
    EXPECT_FALSE(Scene.HasContent());
    EXPECT_EQ(Scene.Seed().Value(), 31337);
  }
}

TEST(TMorvexSceneTest, SceneWithoutStepsIsLeftOutOfFilesAndComesBackWithItsDefaults)
{
  TPtr<TSceneTestDocument> pDocument(new TSceneTestDocument());
  // A changed parameter does not count as content, only sequencer steps do. The 0.875 is therefore
  // not saved, and loading into the same document replaces it with the default.
  pDocument->mpScene->SetParameterValue(12, 0.875f);

  TArray<char> Bytes;
  pDocument->SaveToMemory(Bytes, false);
  EXPECT_EQ(gText(Bytes).find("<Scene>"), std::string::npos) << gText(Bytes);

  pDocument->LoadFromMemory(Bytes);
  EXPECT_EQ(pDocument->mpScene->ParameterValue(12), TDefaultsRoot::SDefault(12));
}

TEST(TMorvexSceneTest, SceneWithStepsRoundTripsThroughXml)
{
  TPtr<TSceneTestDocument> pDocument(new TSceneTestDocument());
  TMorvexScene& Scene = *pDocument->mpScene;
  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    // Runs from 0 to 1 with a different value in each entry. Values such as 1/209 have no short
    // decimal form, so the exact comparison after loading also tests the digits written.
    Scene.SetParameterValue(i, (float)i / 209.0f);
  }
  Scene.SetGaterVolumeStep(3, 0.3f);
  Scene.Seed().SetValue(99999999);
  // Without a step the scene would be left out of the file.
  Scene.Sequencer()->Sequence(0).FromString(TString("*+-*"));

  TArray<char> Bytes;
  pDocument->SaveToMemory(Bytes, false);
  const std::string Xml = gText(Bytes);
  EXPECT_LT(Xml.find("<ParameterValues>"), Xml.find("<Sequencer>"));
  EXPECT_LT(Xml.find("<Sequencer>"), Xml.find("<Seed>99999999</Seed>"));
  // Nine significant digits are enough to get the same float back, which is why 0.3f can be
  // compared exactly after loading.
  EXPECT_LT(Xml.find("<Seed>"), Xml.find("<GaterVolumeSteps>1 0 1 0.300000012"));

  // A second document, so that the values can only come from the bytes.
  TPtr<TSceneTestDocument> pLoaded(new TSceneTestDocument());
  pLoaded->LoadFromMemory(Bytes);
  const TMorvexScene& Loaded = *pLoaded->mpScene;
  for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
  {
    ASSERT_EQ(Loaded.ParameterValue(i), Scene.ParameterValue(i)) << i;
  }
  EXPECT_EQ(Loaded.GaterVolumeStep(3), 0.3f);
  EXPECT_EQ(Loaded.Seed().Value(), 99999999);
  EXPECT_EQ(gUtf8(Loaded.Sequencer()->Sequence(0).ToString()),
    gUtf8(Scene.Sequencer()->Sequence(0).ToString()));
}

TEST(TMorvexSceneTest, UpgradeStepsResetTheirEntriesToTheDefaults)
{
  struct TCase
  {
    int mStep;
    std::vector<int> mResetIndexes;
  };
  std::vector<int> Shuffler;
  for (int i = 190; i <= 203; ++i)
  {
    Shuffler.push_back(i);
  }
  std::vector<int> StepOne = { 23, 160 };
  // Step 1 resets 16 entries: 23, 160 and the 14 from 190 to 203. Step 2 resets those 14 again,
  // without the first two.
  StepOne.insert(StepOne.end(), Shuffler.begin(), Shuffler.end());
  const TCase Cases[] = { { 1, StepOne }, { 2, Shuffler }, { 3, { 103 } } };

  for (const TCase& Case : Cases)
  {
    TPtr<TSceneTestDocument> pDocument(new TSceneTestDocument());
    TMorvexScene& Scene = *pDocument->mpScene;
    for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
    {
      Scene.SetParameterValue(i, 0.5f);
    }

    // Runs the given step alone, not the ones before it: in case 3 entry 23 must still be 0.5,
    // although step 1 resets it. A new document for each case keeps the steps apart.
    Scene.UpgradeToVersion(Case.mStep);

    for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
    {
      // Step 3 also re-expresses these four through the converters; the
      // document's tests check their values.
      if (Case.mStep == 3 && (i == 17 || i == 37 || i == 38 || i == 77))
      {
        continue;
      }
      const bool IsReset = std::find(Case.mResetIndexes.begin(), Case.mResetIndexes.end(), i) !=
        Case.mResetIndexes.end();
      ASSERT_EQ(Scene.ParameterValue(i), IsReset ? TDefaultsRoot::SDefault(i) : 0.5f)
        << "step " << Case.mStep << " entry " << i;
    }
  }
}
