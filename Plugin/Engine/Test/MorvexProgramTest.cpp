/*
 * Checks how a program sets up, copies, orders, saves, loads and repairs its state: the order of
 * its eleven devices, the master values, and its scenes with their seeds and sequences. Programs
 * stand alone, sit inside a bank document, or are loaded from small XML texts through a translator
 * registered here. SExpectInitialState is the common yardstick for creation, for Init and for a
 * program that a loaded file leaves out. Message recorders observe the bang of the device order to
 * see that edits are announced before and after.
 */
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"
#include "Plugin/Engine/Test/MorvexTestDocuments.h"

#include "Framework/Document/Source/DocumentTranslator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// A program under a root name of its own, so that the test can give it the
// three upgrade steps without touching the translators of real documents.
class TUpgradeTestProgram : public TMorvexProgram
{
public:
  // While the base constructor runs, the object is not yet of this class, so the element name is
  // brought up to date here. It must be the root name that SProgramXml writes and the translator
  // is registered for.
  TUpgradeTestProgram() { UpdateXmlElementName(); }
};

namespace
{
  std::vector<int> SDeviceOrder(const TMorvexProgram& Program)
  {
    std::vector<int> Order;
    for (int i = 0; i < TMorvexProgram::kNumberOfDevices; ++i)
    {
      Order.push_back(Program.DeviceAtPosition(i));
    }
    return Order;
  }

  const std::vector<int> kDefaultOrder = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

  template <int sStep>
  void SUpgrade(TDocumentNode* pNode)
  {
    // The step is a template argument so that each one is a plain function without captured state.
    // The cast holds because the translator is registered only for the root name of
    // TUpgradeTestProgram.
    static_cast<TMorvexProgram*>(pNode)->UpgradeToVersion(sStep);
  }

  void SRegisterUpgradeTranslator()
  {
    static bool sRegistered = false;
    // The registration outlives the test, so a repeated run in the same process must not register
    // a second time.
    if (sRegistered)
    {
      return;
    }
    sRegistered = true;

    TDocumentTranslator* pTranslator = new TDocumentTranslator();
    // Each Begin and End pair is one version, in ascending order: a text without a version passes
    // steps 1, 2 and 3, version 1 passes 2 and 3, version 3 none.
    pTranslator->BeginVersion();
    pTranslator->AddUpgradeFunction(SUpgrade<1>);
    pTranslator->EndVersion();
    pTranslator->BeginVersion();
    pTranslator->AddUpgradeFunction(SUpgrade<2>);
    pTranslator->EndVersion();
    pTranslator->BeginVersion();
    pTranslator->AddUpgradeFunction(SUpgrade<3>);
    pTranslator->EndVersion();
    TDocumentTranslator::SRegister(TString("UpgradeTestProgram"), pTranslator);
  }

  std::string SProgramXml(const std::string& Version, const std::string& Inner)
  {
    return "<?xml version=\"1.0\"?><UpgradeTestProgram" +
      (Version.empty() ? std::string() : " doc_version=\"" + Version + "\"") + ">" + Inner +
      "</UpgradeTestProgram>";
  }

  void SExpectInitialState(TMorvexProgram& Program, const char* pContext)
  {
    EXPECT_EQ(gUtf8(Program.Name().Value()), "Init") << pContext;
    EXPECT_EQ(Program.QuantizeFactor().Value(), 0) << pContext;
    EXPECT_EQ(Program.TriggerMode().Value(), 0) << pContext;
    EXPECT_EQ(Program.MasterMix().Value(), 1.0f) << pContext;
    EXPECT_EQ(Program.MasterPanning().Value(), 0.5f) << pContext;
    EXPECT_EQ(Program.MasterVolume().Value(), 0.5f) << pContext;
    EXPECT_FALSE(Program.SoftClip().Value()) << pContext;
    EXPECT_EQ(Program.ActiveSceneIndex().Value(), 0) << pContext;
    EXPECT_EQ(SDeviceOrder(Program), kDefaultOrder) << pContext;
    for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
    {
      // Scene 0 has 31337 and scene 127 has 4011136. A failed assertion leaves this helper at the
      // first bad scene instead of reporting all 128.
      ASSERT_EQ(Program.Scene(n)->Seed().Value(), 31337 * (n + 1)) << pContext << " scene " << n;
      ASSERT_FALSE(Program.Scene(n)->HasContent()) << pContext << " scene " << n;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TEST(TMorvexProgramTest, NewProgramIsInitialisedWithSceneSeedsByNumber)
{
  TPtr<TMorvexProgram> pProgram(new TMorvexProgram());
  SExpectInitialState(*pProgram, "new");
  // A program outside any bank document reads 0 here; inside the bank below, the same parameter
  // has the value from TDefaultsRoot.
  EXPECT_EQ(pProgram->Scene(0)->ParameterValue(5), 0.0f);
  EXPECT_EQ(pProgram->ActiveScene(), pProgram->Scene(0));
  EXPECT_FALSE(pProgram->HasContent());

  TPtr<TBankTestDocument> pBank(new TBankTestDocument());
  TMorvexProgram& Program = *pBank->mpPrograms[0];
  // These changes touch the name, a master value, the active scene, the device order and scenes up
  // to the last, so that Init has something to undo in each.
  Program.Name().SetValue(TString("Other"));
  Program.MasterMix().SetValue(0.25f);
  Program.ActiveSceneIndex().SetValue(9);
  Program.SwapDevices(2, 3);
  Program.Scene(127)->Sequencer()->NumBeats().SetValue(1);
  Program.Scene(4)->Seed().SetValue(1);

  Program.Init(true);
  SExpectInitialState(Program, "after Init");
  EXPECT_EQ(Program.Scene(17)->ParameterValue(5), TDefaultsRoot::SDefault(5));
}

TEST(TMorvexProgramTest, HasContentIgnoresOnlyTheNameAndTheActiveScene)
{
  struct TCase
  {
    const char* mName;
    std::function<void(TMorvexProgram&)> mChange;
    bool mHasContent;
  };
  // Within a scene only the sequencer's steps and lengths count as content here: changed scene
  // parameters and seeds do not.
  const TCase Cases[] =
  {
    { "name", [](TMorvexProgram& P) { P.Name().SetValue(TString("Renamed")); }, false },
    { "active scene", [](TMorvexProgram& P) { P.ActiveSceneIndex().SetValue(64); }, false },
    { "scene parameter", [](TMorvexProgram& P) { P.Scene(3)->SetParameterValue(9, 1.0f); }, false },
    { "scene seed", [](TMorvexProgram& P) { P.Scene(3)->Seed().SetValue(12); }, false },
    { "device order", [](TMorvexProgram& P) { P.SwapDevices(9, 10); }, true },
    { "quantise", [](TMorvexProgram& P) { P.QuantizeFactor().SetValue(2); }, true },
    { "trigger mode", [](TMorvexProgram& P) { P.TriggerMode().SetValue(1); }, true },
    { "master mix", [](TMorvexProgram& P) { P.MasterMix().SetValue(0.999f); }, true },
    { "master panning", [](TMorvexProgram& P) { P.MasterPanning().SetValue(0.0f); }, true },
    { "master volume", [](TMorvexProgram& P) { P.MasterVolume().SetValue(0.51f); }, true },
    { "soft clip", [](TMorvexProgram& P) { P.SoftClip().SetValue(true); }, true },
    { "scene steps", [](TMorvexProgram& P) {
        P.Scene(127)->Sequencer()->Sequence(7).SetStep(0, TMorvexSequence::kHold); }, true },
    { "scene length", [](TMorvexProgram& P) {
        P.Scene(60)->Sequencer()->NumStepsPerBeat().SetValue(2); }, true },
  };

  for (const TCase& Case : Cases)
  {
    TPtr<TMorvexProgram> pProgram(new TMorvexProgram());
    Case.mChange(*pProgram);
    EXPECT_EQ(pProgram->HasContent(), Case.mHasContent) << Case.mName;
    // The two are opposites: a program without content is left out of the file, and changes that
    // are no content go with it.
    EXPECT_EQ(pProgram->OmitWhenSaving(), !Case.mHasContent) << Case.mName;
  }
}

TEST(TMorvexProgramTest, DeviceOrderEditsAreBracketedByTheBang)
{
  TPtr<TMorvexProgram> pProgram(new TMorvexProgram());
  TMessageRecorder Recorder;
  Recorder.Observe(&pProgram->DeviceOrderChangedBang());

  pProgram->MoveDevice(3, 7);
  // The device at position 3 is taken out and put back at position 7; the devices at 4 to 7 each
  // move down by one.
  EXPECT_EQ(SDeviceOrder(*pProgram), (std::vector<int> { 0, 1, 2, 4, 5, 6, 7, 3, 8, 9, 10 }));
  // 2 is sent before the change and 3 after it, one pair per edit.
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));
  EXPECT_EQ(pProgram->PositionOfDevice(3), 7);
  EXPECT_EQ(pProgram->PositionOfDevice(4), 3);
  EXPECT_EQ(pProgram->PositionOfDevice(11), -1);

  Recorder.mMessages.clear();
  pProgram->MoveDevice(9, 1);
  EXPECT_EQ(SDeviceOrder(*pProgram), (std::vector<int> { 0, 9, 1, 2, 4, 5, 6, 7, 3, 8, 10 }));
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));

  Recorder.mMessages.clear();
  // The arguments are positions, not device numbers: position 1 now holds device 9, so 9 and 10
  // change places and device 1 stays at position 2.
  pProgram->SwapDevices(1, 10);
  EXPECT_EQ(SDeviceOrder(*pProgram), (std::vector<int> { 0, 10, 1, 2, 4, 5, 6, 7, 3, 8, 9 }));
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));

  Recorder.mMessages.clear();
  pProgram->ResetDeviceOrder();
  EXPECT_EQ(SDeviceOrder(*pProgram), kDefaultOrder);
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));
  // Recorder is declared after pProgram and destroyed before it, so it stops observing while both
  // still exist.
  Recorder.Forget(&pProgram->DeviceOrderChangedBang());
}

TEST(TMorvexProgramTest, ShuffleDeviceOrderKeepsTheMasterFirstAndIsRepeatable)
{
  // Seed 1 draws j = 6, 3, 4, 6, 10, 3, 7 (the position itself: again) 3,
  // 5, 2, 2 for the positions 1 to 10.
  for (int Run = 0; Run < 2; ++Run)
  {
    TPtr<TMorvexProgram> pProgram(new TMorvexProgram());
    // The shuffle draws from this global and leaves it advanced, so it is set just before each
    // call.
    gRandomState = 1;
    pProgram->ShuffleDeviceOrder();
    // Each position from 1 upwards swaps with its draw: 1 with 6 gives 0 6 2 3 4 5 1 7 8 9 10,
    // then 2 with 3 gives 0 6 3 2 4 5 1 7 8 9 10, and so on up to position 10.
    EXPECT_EQ(SDeviceOrder(*pProgram), (std::vector<int> { 0, 6, 5, 7, 1, 8, 4, 2, 10, 3, 9 }));
    // The final state fixes the number of draws too: one more or one less would change it, even
    // with the order right.
    EXPECT_EQ(gRandomState.load(), 180171308);
  }

  TPtr<TMorvexProgram> pProgram(new TMorvexProgram());
  for (int32_t Seed = 2; Seed < 200; ++Seed)
  {
    pProgram->ResetDeviceOrder();
    gRandomState = Seed;
    pProgram->ShuffleDeviceOrder();
    std::vector<int> Order = SDeviceOrder(*pProgram);
    ASSERT_EQ(Order[0], 0) << Seed;
    // Sorted, the order must again hold each device once: none lost and none doubled.
    std::sort(Order.begin(), Order.end());
    ASSERT_EQ(Order, kDefaultOrder) << Seed;
  }
}

TEST(TMorvexProgramTest, CopyFromTakesEverything)
{
  TPtr<TMorvexProgram> pSource(new TMorvexProgram());
  pSource->Name().SetValue(TString("Source"));
  pSource->QuantizeFactor().SetValue(3);
  pSource->TriggerMode().SetValue(2);
  pSource->MasterMix().SetValue(0.1f);
  pSource->MasterPanning().SetValue(0.2f);
  pSource->MasterVolume().SetValue(0.3f);
  pSource->SoftClip().SetValue(true);
  pSource->ActiveSceneIndex().SetValue(77);
  pSource->MoveDevice(10, 1);
  pSource->Scene(77)->Seed().SetValue(5);
  pSource->Scene(77)->Sequencer()->Sequence(3).FromString(TString("*++"));

  TPtr<TMorvexProgram> pTarget(new TMorvexProgram());
  // Gives the target content that the source does not have; the copy must clear it and not merely
  // add.
  pTarget->Scene(5)->Sequencer()->Sequence(1).FromString(TString("*"));
  TMessageRecorder Recorder;
  Recorder.Observe(&pTarget->DeviceOrderChangedBang());
  pTarget->CopyFrom(*pSource);

  EXPECT_EQ(gUtf8(pTarget->Name().Value()), "Source");
  EXPECT_EQ(pTarget->QuantizeFactor().Value(), 3);
  EXPECT_EQ(pTarget->TriggerMode().Value(), 2);
  EXPECT_EQ(pTarget->MasterMix().Value(), 0.1f);
  EXPECT_EQ(pTarget->MasterPanning().Value(), 0.2f);
  EXPECT_EQ(pTarget->MasterVolume().Value(), 0.3f);
  EXPECT_TRUE(pTarget->SoftClip().Value());
  EXPECT_EQ(pTarget->ActiveSceneIndex().Value(), 77);
  // The active scene must be the target's own scene 77, not a pointer to the source's.
  EXPECT_EQ(pTarget->ActiveScene(), pTarget->Scene(77));
  EXPECT_EQ(SDeviceOrder(*pTarget), SDeviceOrder(*pSource));
  EXPECT_EQ(Recorder.mMessages, (std::vector<int> { 2, 3 }));
  EXPECT_EQ(pTarget->Scene(77)->Seed().Value(), 5);
  EXPECT_TRUE(pTarget->Scene(77)->HasContent());
  EXPECT_FALSE(pTarget->Scene(5)->HasContent());
  Recorder.Forget(&pTarget->DeviceOrderChangedBang());
}

TEST(TMorvexProgramTest, LoadRepairsTriggerModeDeviceOrderAndActiveScene)
{
  SRegisterUpgradeTranslator();

  struct TCase
  {
    std::string mVersion;
    std::string mDeviceOrder;
    std::vector<int> mExpectedOrder;
  };
  // An order is good only with the master at position 0 and each of the devices 0 to 10 exactly
  // once. A displaced master, a double, 11 or -1, twelve entries or none are not mended entry by
  // entry: the whole order returns to the default.
  const TCase Cases[] =
  {
    { "3", "0 2 1 3 4 5 6 7 8 9 10", { 0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10 } },
    { "3", "1 0 2 3 4 5 6 7 8 9 10", kDefaultOrder },
    { "3", "0 2 2 3 4 5 6 7 8 9 10", kDefaultOrder },
    { "3", "0 1 2 3 4 5 6 7 8 9 11", kDefaultOrder },
    { "3", "0 1 2 3 4 5 6 7 8 10 -1", kDefaultOrder },
    { "3", "0 1 2 3 4 5 6 7 8 10 9 3", kDefaultOrder },
    { "3", "", kDefaultOrder },
    // Ten entries in a file of the current version are damaged...
    { "3", "0 3 1 2 5 4 6 7 9 8", kDefaultOrder },
    // ...but in a file from before the Shuffler the Shuffler is appended.
    { "1", "0 3 1 2 5 4 6 7 9 8", { 0, 3, 1, 2, 5, 4, 6, 7, 9, 8, 10 } },
    { "", "0 3 1 2 5 4 6 7 9 8", { 0, 3, 1, 2, 5, 4, 6, 7, 9, 8, 10 } },
    { "2", "0 3 1 2 5 4 6 7 9 8", kDefaultOrder },
  };

  for (const TCase& Case : Cases)
  {
    TPtr<TUpgradeTestProgram> pProgram(new TUpgradeTestProgram());
    TMessageRecorder Recorder;
    Recorder.Observe(&pProgram->DeviceOrderChangedBang());

    // Ten entries gain device 10 when loaded as version 1 but not as version 2, so it is step 2
    // that appends it; without that step, ten entries are a damaged order.
    pProgram->LoadFromMemory(gBytes(SProgramXml(Case.mVersion,
      "<DeviceOrder>" + Case.mDeviceOrder + "</DeviceOrder>")));

    const std::string Context = "v" + Case.mVersion + " '" + Case.mDeviceOrder + "'";
    EXPECT_EQ(SDeviceOrder(*pProgram), Case.mExpectedOrder) << Context;
    // The reset at the start brackets its change; the end of the load
    // announces the order once more, repaired or not.
    ASSERT_FALSE(Recorder.mMessages.empty()) << Context;
    EXPECT_EQ(Recorder.mMessages.back(), 3) << Context;
    // The reset gives 2, 3 and the end of the load a single 3: one 2 against two 3s.
    EXPECT_EQ(std::count(Recorder.mMessages.begin(), Recorder.mMessages.end(), 2),
      (long)std::count(Recorder.mMessages.begin(), Recorder.mMessages.end(), 3) - 1) << Context;
    Recorder.Forget(&pProgram->DeviceOrderChangedBang());
  }

  struct TValueCase
  {
    const char* mTriggerMode;
    const char* mActiveSceneIndex;
    int mExpectedTriggerMode;
    int mExpectedActiveSceneIndex;
  };
  // Unlike the device order, these numbers are clamped to the nearest valid one: trigger mode 7
  // becomes 2, scene 500 becomes 127 and negative values become 0.
  const TValueCase ValueCases[] =
  {
    { "2", "127", 2, 127 },
    { "-3", "-1", 0, 0 },
    { "7", "500", 2, 127 },
    { "1", "64", 1, 64 },
  };

  for (const TValueCase& Case : ValueCases)
  {
    TPtr<TUpgradeTestProgram> pProgram(new TUpgradeTestProgram());
    pProgram->LoadFromMemory(gBytes(SProgramXml("3",
      std::string("<TriggerMode>") + Case.mTriggerMode + "</TriggerMode>" +
      "<ActiveSceneIndex>" + Case.mActiveSceneIndex + "</ActiveSceneIndex>")));
    EXPECT_EQ(pProgram->TriggerMode().Value(), Case.mExpectedTriggerMode) << Case.mTriggerMode;
    EXPECT_EQ(pProgram->ActiveSceneIndex().Value(), Case.mExpectedActiveSceneIndex)
      << Case.mActiveSceneIndex;
    EXPECT_EQ(pProgram->ActiveScene(), pProgram->Scene(Case.mExpectedActiveSceneIndex));
  }
}

TEST(TMorvexProgramTest, UpgradeRunsOnEveryScene)
{
  TPtr<TBankTestDocument> pBank(new TBankTestDocument());
  TMorvexProgram& Program = *pBank->mpPrograms[1];
  for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
  {
    Program.Scene(n)->SetParameterValue(23, 0.5f);
    // The neighbour serves as a control: step 1 resets parameter 23 and must leave 22 alone.
    Program.Scene(n)->SetParameterValue(22, 0.5f);
  }

  Program.UpgradeToVersion(1);
  for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
  {
    ASSERT_EQ(Program.Scene(n)->ParameterValue(23), TDefaultsRoot::SDefault(23)) << n;
    ASSERT_EQ(Program.Scene(n)->ParameterValue(22), 0.5f) << n;
  }
  EXPECT_EQ(SDeviceOrder(Program), kDefaultOrder);
}

TEST(TMorvexProgramTest, BankKeepsOnlyProgramsWithContent)
{
  TPtr<TBankTestDocument> pBank(new TBankTestDocument());
  pBank->mpPrograms[0]->Init(true);
  pBank->mpPrograms[1]->Init(true);

  // A fresh bank writes no program at all.
  TArray<char> Bytes;
  pBank->SaveToMemory(Bytes, false);
  EXPECT_EQ(gText(Bytes).find("<Program"), std::string::npos) << gText(Bytes);

  // A changed name alone is no content, and is lost on reload.
  pBank->mpPrograms[0]->Name().SetValue(TString("Only A Name"));
  pBank->mpPrograms[1]->Name().SetValue(TString("Steps"));
  pBank->mpPrograms[1]->Scene(5)->Sequencer()->Sequence(2).FromString(TString("*+*"));
  pBank->mpPrograms[1]->Scene(5)->Seed().SetValue(8);
  pBank->SaveToMemory(Bytes, false);
  const std::string Xml = gText(Bytes);
  EXPECT_EQ(Xml.find("<Program0"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<Program1"), std::string::npos) << Xml;
  // The closing bracket is needed: without it Scene50 to Scene59 would match as well.
  EXPECT_NE(Xml.find("<Scene5>"), std::string::npos) << Xml;
  EXPECT_EQ(Xml.find("<Scene0>"), std::string::npos) << Xml;
  EXPECT_EQ(Xml.find("<Scene6>"), std::string::npos) << Xml;
  const char* const Keys[] =
  {
    "<Name>Steps</Name>", "<QuantizeFactor>0</QuantizeFactor>", "<TriggerMode>0</TriggerMode>",
    "<MasterMix>", "<MasterPanning>0.5</MasterPanning>",
    "<MasterVolume>0.5</MasterVolume>", "<DeviceOrder>0 1 2 3 4 5 6 7 8 9 10</DeviceOrder>",
    "<ActiveSceneIndex>0</ActiveSceneIndex>", "<SoftClip>false</SoftClip>", "<Scene5>",
  };
  size_t Position = Xml.find("<Program1");
  for (const char* pKey : Keys)
  {
    // Each search starts where the last key was found, so this checks the order of the elements as
    // well as their presence.
    const size_t Found = Xml.find(pKey, Position);
    ASSERT_NE(Found, std::string::npos) << pKey << "\n" << Xml;
    Position = Found;
  }

  TPtr<TBankTestDocument> pLoaded(new TBankTestDocument());
  // The receiving bank is changed in every ninth scene first, so that initial values after the
  // load must come from the load itself and not from construction.
  for (int p = 0; p < 2; ++p)
  {
    for (int n = 0; n < TMorvexProgram::kNumberOfScenes; n += 9)
    {
      pLoaded->mpPrograms[p]->Scene(n)->Seed().SetValue(3);
      pLoaded->mpPrograms[p]->Scene(n)->SetParameterValue(0, 0.75f);
    }
    pLoaded->mpPrograms[p]->SoftClip().SetValue(true);
  }
  pLoaded->LoadFromMemory(Bytes);

  // Scenes and programs that the file leaves out come back in their
  // initial state, seeds by scene number included.
  SExpectInitialState(*pLoaded->mpPrograms[0], "program 0");
  EXPECT_EQ(pLoaded->mpPrograms[0]->Scene(9)->ParameterValue(0), TDefaultsRoot::SDefault(0));

  TMorvexProgram& Loaded = *pLoaded->mpPrograms[1];
  EXPECT_EQ(gUtf8(Loaded.Name().Value()), "Steps");
  EXPECT_FALSE(Loaded.SoftClip().Value());
  EXPECT_EQ(gUtf8(Loaded.Scene(5)->Sequencer()->Sequence(2).ToString()),
    gUtf8(pBank->mpPrograms[1]->Scene(5)->Sequencer()->Sequence(2).ToString()));
  EXPECT_EQ(Loaded.Scene(5)->Seed().Value(), 8);
  for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
  {
    // Scene 5 is the only one in the file; the others must be reset although their program is
    // present.
    if (n != 5)
    {
      ASSERT_EQ(Loaded.Scene(n)->Seed().Value(), 31337 * (n + 1)) << n;
      ASSERT_FALSE(Loaded.Scene(n)->HasContent()) << n;
    }
  }
}
