/*
 * Checks how a document keeps its programs, scenes and devices in step with what the host reads
 * and what observers are told. A typical test brings the data into a known state, attaches
 * observers that log the moment a change is announced, makes the change and compares the log with
 * the document's own values. The observers come after the preparation, because its writes could
 * otherwise end up in the log. Further tests cover saving and loading, the loading flag shared
 * with a second thread, the upgrade of stored values and the bank path when no settings exist.
 */
#include "Plugin/Engine/Source/MorvexDocument.h"

#include "Plugin/Engine/Source/MorvexDelayDevice.h"
#include "Plugin/Engine/Source/MorvexDevice.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDistortionDevice.h"
#include "Plugin/Engine/Source/MorvexEngineSettings.h"
#include "Plugin/Engine/Source/MorvexGaterDevice.h"
#include "Plugin/Engine/Source/MorvexLofiDevice.h"
#include "Plugin/Engine/Source/MorvexMasterDevice.h"
#include "Plugin/Engine/Source/MorvexModulatorDevice.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexRetriggerDevice.h"
#include "Plugin/Engine/Source/MorvexReverserDevice.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/MorvexShufflerDevice.h"
#include "Plugin/Engine/Source/MorvexStretcherDevice.h"
#include "Plugin/Engine/Source/MorvexTapeStopDevice.h"

#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Document/Source/Observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
  // Records, in order, the changes of the observables it watches (GUI
  // thread, delivered directly).
  class TDocumentEventLog : public TObserver
  {
  public:
    TDocumentEventLog() : TObserver(TThreadManager::kGui) { }

    // The name is stored before the observer is attached, so that a message arriving from then on
    // finds its entry; OnMessage looks the sender up by its address.
    void Watch(TObservable* pObservable, const std::string& Name)
    {
      mNames[pObservable] = Name;
      pObservable->AddObserver(TObservable::TObserverCallback(this, &TDocumentEventLog::OnMessage),
        TObservable::kDeliverDirect);
    }

    // Delivery is direct, so the entry is in mEvents by the time the call that made the change
    // returns. Tests can therefore compare right away, without running a message loop.
    void OnMessage(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kChanged)
      {
        mEvents.push_back(mNames[pSender]);
      }
    }

    int Count(const std::string& Name) const
    {
      int Result = 0;
      for (const std::string& Event : mEvents)
      {
        Result += (Event == Name) ? 1 : 0;
      }
      return Result;
    }

    std::map<TObservable*, std::string> mNames;
    // Names in order of arrival; comparing the whole vector checks order and number of events at
    // once.
    std::vector<std::string> mEvents;
  };

  // Every announcement ("changed") of every host parameter, with the value
  // the host would read at that moment.
  class TParameterAnnouncements : public TObserver
  {
  public:
    // mValues gets its 210 slots up front, one per host parameter, because OnMessage indexes it
    // without growing it.
    explicit TParameterAnnouncements(TMorvexDocument* pDocument)
      : TObserver(TThreadManager::kGui), mpDocument(pDocument), mValues(210)
    {
      for (int i = 0; i < 210; ++i)
      {
        TObservable* pBang = &pDocument->HostParameter(i)->ValueChangedBang();
        mIndexes[pBang] = i;
        pBang->AddObserver(
          TObservable::TObserverCallback(this, &TParameterAnnouncements::OnMessage),
          TObservable::kDeliverDirect);
      }
    }

    void OnMessage(TObservable* pSender, int Message)
    {
      if (Message == TObservable::kChanged)
      {
        const int Index = mIndexes[pSender];
        // Reads through the document during the announcement, not later. A parameter that
        // announces before the document has switched over is caught this way: the old value stays
        // in the list and fails the comparison in ExpectEveryParameterAnnouncedWith.
        mValues[Index].push_back(mpDocument->ParameterValue(Index));
      }
    }

    void Clear()
    {
      for (std::vector<float>& Values : mValues)
      {
        Values.clear();
      }
    }

    int Total() const
    {
      int Result = 0;
      for (const std::vector<float>& Values : mValues)
      {
        Result += (int)Values.size();
      }
      return Result;
    }

    TMorvexDocument* mpDocument;
    std::map<TObservable*, int> mIndexes;
    std::vector<std::vector<float> > mValues;
  };

  // Google Test builds a new fixture object for each test, so no test sees the document another
  // one has changed.
  class TMorvexDocumentTest : public ::testing::Test
  {
  protected:
    TMorvexDocumentTest() : mpDocument(new TMorvexDocument()) { }

    // The host indexes whose parameters are in a device's list.
    std::set<int> ListedParameters() const
    {
      std::set<int> Result;
      for (int d = 0; d < 11; ++d)
      {
        TMorvexDevice* pDevice = mpDocument->Device(d);
        for (int i = 0; i < pDevice->NumberOfParameters(); ++i)
        {
          Result.insert(pDevice->Parameter(i)->HostIndex());
        }
      }
      return Result;
    }

    // Gives a scene values that differ from the defaults and from other
    // scenes: Salt picks the pattern.
    static void Fill(TMorvexScene* pScene, int Salt)
    {
      // The remainder runs from 0 to 96, so the quotient stays within 0 and 1. Since 7 and 97
      // share no factor, neighbouring entries differ and the pattern repeats after 97 entries.
      // Example: entry 20 with Salt 60 gives 140 + 780 = 920, remainder 47, value 47/96 or about
      // 0.49. Filled must keep the same formula.
      for (int i = 0; i < 210; ++i)
      {
        pScene->SetParameterValue(i, (float)((i * 7 + Salt * 13) % 97) / 96.0f);
      }
    }

    static float Filled(int HostIndex, int Salt)
    {
      return (float)((HostIndex * 7 + Salt * 13) % 97) / 96.0f;
    }

    // What host parameter i reads: the scene's entry, or for 1 to 3 the
    // program's master value.
    static float Expected(TMorvexProgram* pProgram, int HostIndex)
    {
      // Fill writes entries 1 to 3 of the scene as well, so a document that read them from there
      // would be noticed. For program 5 filled with Salt 5, entry 1 of the scene holds 72/96 =
      // 0.75 while the test sets the master mix to 0.3.
      switch (HostIndex)
      {
        case 1: return pProgram->MasterMix().Value();
        case 2: return pProgram->MasterPanning().Value();
        case 3: return pProgram->MasterVolume().Value();
        default: return pProgram->ActiveScene()->ParameterValue(HostIndex);
      }
    }

    // Checks both directions: a listed parameter must have announced at least once, and the others
    // must have stayed silent. The log must be new or cleared just before the switch, since the
    // recorded values are compared with the state after it.
    void ExpectEveryParameterAnnouncedWith(const TParameterAnnouncements& Log,
      TMorvexProgram* pProgram)
    {
      const std::set<int> Listed = ListedParameters();
      for (int i = 0; i < 210; ++i)
      {
        SCOPED_TRACE("host index " + std::to_string(i));
        EXPECT_FLOAT_EQ(mpDocument->ParameterValue(i), Expected(pProgram, i));

        // The master announces its weight and the program's values; its
        // filter slots and every "Unused" slot have nothing to tell.
        const bool Announced = Listed.count(i) && !(i >= 4 && i <= 9);
        if (!Announced)
        {
          EXPECT_TRUE(Log.mValues[i].empty());
          continue;
        }
        // A failed ASSERT ends this helper at the first missing announcement, but the test that
        // called it goes on.
        ASSERT_FALSE(Log.mValues[i].empty());
        // Whoever listens reads the new value at every announcement.
        for (float Value : Log.mValues[i])
        {
          EXPECT_FLOAT_EQ(Value, Expected(pProgram, i));
        }
      }
    }

    TPtr<TMorvexDocument> mpDocument;
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TMorvexDocumentTest, FreshDocument)
{
  EXPECT_EQ(mpDocument->Version(), 131331);
  EXPECT_EQ(mpDocument->UniqueId(), 0x5A76346B);
  // The same id spelled as four characters, the first in the top byte: 0x5A, 0x76, 0x34, 0x6B.
  EXPECT_EQ(mpDocument->UniqueId(), ('Z' << 24) | ('v' << 16) | ('4' << 8) | 'k');
  EXPECT_FALSE(mpDocument->IsInstrument());
  EXPECT_EQ(mpDocument->NumberOfPrograms(), 16);
  EXPECT_EQ(mpDocument->NumberOfParameters(), 210);

  EXPECT_EQ(mpDocument->GetActiveProgramIndex(), 0);
  EXPECT_EQ(mpDocument->ActiveProgram(), mpDocument->Program(0));
  EXPECT_EQ(mpDocument->ActiveProgram()->ActiveSceneIndex().Value(), 0);
  EXPECT_FALSE(mpDocument->SceneLock().Value());
  EXPECT_EQ(mpDocument->SelectedDevice().Value(), 0);
  EXPECT_EQ(mpDocument->SoloDevice().Value(), -1);
  EXPECT_FALSE(mpDocument->LoadingFlag());

  EXPECT_EQ(mpDocument->ActiveProgramObservable(), &mpDocument->ActiveProgramIndex());
  // Asked for twice to show that the accessor hands out one lasting object and not a new one per
  // call.
  EXPECT_EQ(mpDocument->ProgramNamesChangedBang(), mpDocument->ProgramNamesChangedBang());
  EXPECT_NE(mpDocument->ProgramNamesChangedBang(), nullptr);
  EXPECT_EQ(mpDocument->AllParametersChangedBang(), nullptr);
  EXPECT_EQ(mpDocument->HostDisplayChangedBang(), nullptr);

  for (int p = 0; p < 16; ++p)
  {
    SCOPED_TRACE(p);
    TMorvexProgram* pProgram = mpDocument->Program(p);
    EXPECT_EQ(gUtf8(mpDocument->ProgramName(p)), "Init");
    EXPECT_FALSE(pProgram->HasContent());
    // Every scene holds the parameter defaults and its own seed.
    for (int s : { 0, 1, 127 })
    {
      TMorvexScene* pScene = pProgram->Scene(s);
      // Scene 0 has seed 31337 and scene 127 has 31337 * 128 = 4011136, so the seeds tell scenes
      // apart even while their parameter entries are equal.
      EXPECT_EQ(pScene->Seed().Value(), 31337 * (s + 1));
      for (int i = 0; i < 210; ++i)
      {
        ASSERT_FLOAT_EQ(pScene->ParameterValue(i),
          mpDocument->HostParameter(i)->DefaultValue()) << "scene " << s << " entry " << i;
      }
    }
  }

  EXPECT_NE(mpDocument->RandomGenerator(), nullptr);
  EXPECT_NE(mpDocument->ProgramNameGenerator(), nullptr);
}

TEST_F(TMorvexDocumentTest, RegistersItsProgramsForSaving)
{
  // The temporary program comes first and lacks the kSave flag, so the sixteen numbered programs
  // are shifted by one: Program0 sits at index 1 and Program15 at index 16.
  EXPECT_EQ(gUtf8(mpDocument->ClassName()), "TMorvexDocument");

  const auto& Children = mpDocument->Children();
  ASSERT_EQ(Children.Size(), 17);
  EXPECT_EQ(gUtf8(Children[0].mName), "TempProgram");
  EXPECT_EQ(Children[0].mFlags, 0);
  EXPECT_EQ(Children[0].mpObject, mpDocument->TempProgram());
  for (int p = 0; p < 16; ++p)
  {
    EXPECT_EQ(gUtf8(Children[p + 1].mName), "Program" + std::to_string(p));
    EXPECT_EQ(Children[p + 1].mFlags, (int)TDocumentNode::kSave);
    EXPECT_EQ(Children[p + 1].mpObject, mpDocument->Program(p));
  }

  bool FoundActiveProgramIndex = false;
  for (int i = 0; i < mpDocument->Members().Size(); ++i)
  {
    if (mpDocument->Members()[i].mpObject == &mpDocument->ActiveProgramIndex())
    {
      FoundActiveProgramIndex = true;
      EXPECT_EQ(gUtf8(mpDocument->Members()[i].mName), "ActiveProgramIndex");
      EXPECT_EQ(mpDocument->Members()[i].mFlags, (int)TDocumentNode::kSave);
    }
  }
  EXPECT_TRUE(FoundActiveProgramIndex);
}

TEST_F(TMorvexDocumentTest, DevicesInDeviceIndexOrder)
{
  const char* const Names[11] =
  {
    "Randomizer", "Modulator", "Tape Stop", "Retrigger", "Reverser", "Stretcher", "Lofi",
    "Distortion", "Gater", "Delay", "Shuffler"
  };
  // The typed accessors are compared with the indexed ones by pointer, so both routes must lead to
  // the same objects. The one behind MasterDevice() has index 0 and the name "Randomizer".
  const TMorvexDevice* const Typed[11] =
  {
    mpDocument->MasterDevice(), mpDocument->ModulatorDevice(), mpDocument->TapeStopDevice(),
    mpDocument->RetriggerDevice(), mpDocument->ReverserDevice(), mpDocument->StretcherDevice(),
    mpDocument->LofiDevice(), mpDocument->DistortionDevice(), mpDocument->GaterDevice(),
    mpDocument->DelayDevice(), mpDocument->ShufflerDevice()
  };
  for (int d = 0; d < 11; ++d)
  {
    SCOPED_TRACE(d);
    TMorvexDevice* pDevice = mpDocument->Device(d);
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice, Typed[d]);
    EXPECT_EQ(pDevice->Index(), d);
    EXPECT_EQ(gUtf8(pDevice->Name()), Names[d]);
    EXPECT_EQ(pDevice->HeldProgram(), mpDocument->ActiveProgram());
    EXPECT_EQ(pDevice->HeldScene(), mpDocument->ActiveProgram()->ActiveScene());
  }
}

TEST_F(TMorvexDocumentTest, ClipboardsStartAsCopiesOfTheActiveProgram)
{
  // A clipboard must be an object of its own with equal content. If it shared a scene with the
  // program, a later edit of the program would change the clipboard too.
  TMorvexProgram* pProgram = mpDocument->Program(0);
  TMorvexScene* pScene = pProgram->ActiveScene();

  ASSERT_NE(mpDocument->ProgramClipboard(), nullptr);
  EXPECT_NE(mpDocument->ProgramClipboard(), pProgram);
  EXPECT_EQ(gUtf8(mpDocument->ProgramClipboard()->Name().Value()), "Init");
  // Scene 5 is not the active one, so this shows that the copy took in more than the active scene:
  // 31337 * 6 = 188022.
  EXPECT_EQ(mpDocument->ProgramClipboard()->Scene(5)->Seed().Value(), 31337 * 6);

  for (TMorvexScene* pClip : { mpDocument->SceneClipboard(), mpDocument->DeviceClipboard(),
         mpDocument->ProgramClipboard()->Scene(0) })
  {
    ASSERT_NE(pClip, nullptr);
    EXPECT_NE(pClip, pScene);
    for (int i = 0; i < 210; ++i)
    {
      ASSERT_FLOAT_EQ(pClip->ParameterValue(i), pScene->ParameterValue(i)) << i;
    }
    EXPECT_EQ(pClip->Seed().Value(), pScene->Seed().Value());
  }
  EXPECT_NE(mpDocument->SceneClipboard(), mpDocument->DeviceClipboard());

  ASSERT_NE(mpDocument->SequencerClipboard(), nullptr);
  EXPECT_NE(mpDocument->SequencerClipboard(), pScene->Sequencer());
  EXPECT_FALSE(mpDocument->SequencerClipboard()->HasContent());
}

TEST_F(TMorvexDocumentTest, SettingTheActiveProgramToItselfDoesNothing)
{
  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(&mpDocument->ProgramChangedBang(), "program");
  pLog->Watch(&mpDocument->SceneChangedBang(), "scene");
  pLog->Watch(&mpDocument->SequencerChangedBang(), "sequencer");
  pLog->Watch(&mpDocument->ActiveProgramIndex(), "index");
  TPtr<TParameterAnnouncements> pAnnouncements = new TParameterAnnouncements(mpDocument);

  // Both indexes are 0 already, so neither call may reach the observers.
  mpDocument->SetActiveProgramIndex(0);
  mpDocument->ActiveProgram()->ActiveSceneIndex().SetValue(0);

  EXPECT_TRUE(pLog->mEvents.empty());
  EXPECT_EQ(pAnnouncements->Total(), 0);
  EXPECT_EQ(mpDocument->ActiveProgram(), mpDocument->Program(0));
}

TEST_F(TMorvexDocumentTest, SwitchingProgramSwitchesEveryParameter)
{
  // Program 5 is prepared while it is inactive and the logs are attached afterwards, so what they
  // hold comes from the switch alone.
  TMorvexProgram* pProgram0 = mpDocument->Program(0);
  TMorvexProgram* pProgram5 = mpDocument->Program(5);
  Fill(pProgram5->ActiveScene(), 5);
  pProgram5->MasterMix().SetValue(0.3f);
  pProgram5->MasterPanning().SetValue(0.6f);
  pProgram5->MasterVolume().SetValue(0.7f);

  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(&mpDocument->ProgramChangedBang(), "program");
  pLog->Watch(&mpDocument->SceneChangedBang(), "scene");
  pLog->Watch(&mpDocument->SequencerChangedBang(), "sequencer");
  TPtr<TParameterAnnouncements> pAnnouncements = new TParameterAnnouncements(mpDocument);

  mpDocument->SetActiveProgramIndex(5);

  EXPECT_EQ(mpDocument->GetActiveProgramIndex(), 5);
  EXPECT_EQ(mpDocument->ActiveProgram(), pProgram5);
  // The comparison fixes the order as well as the count: scene and sequencer are announced before
  // the program, once each.
  EXPECT_EQ(pLog->mEvents, (std::vector<std::string> { "scene", "sequencer", "program" }));
  ExpectEveryParameterAnnouncedWith(*pAnnouncements, pProgram5);
  for (int d = 0; d < 11; ++d)
  {
    EXPECT_EQ(mpDocument->Device(d)->HeldScene(), pProgram5->ActiveScene());
  }

  // Back and forth: neither program took over the other's values.
  pAnnouncements->Clear();
  // The log had to be emptied first, because values recorded for program 5 would now be held
  // against those of program 0.
  mpDocument->SetActiveProgramIndex(0);
  ExpectEveryParameterAnnouncedWith(*pAnnouncements, pProgram0);
  mpDocument->SetActiveProgramIndex(5);
  mpDocument->SetActiveProgramIndex(0);

  EXPECT_FLOAT_EQ(pProgram5->MasterMix().Value(), 0.3f);
  EXPECT_FLOAT_EQ(pProgram5->MasterPanning().Value(), 0.6f);
  EXPECT_FLOAT_EQ(pProgram5->MasterVolume().Value(), 0.7f);
  EXPECT_FLOAT_EQ(pProgram0->MasterMix().Value(), 1.0f);
  EXPECT_FLOAT_EQ(pProgram0->MasterPanning().Value(), 0.5f);
  EXPECT_FLOAT_EQ(pProgram0->MasterVolume().Value(), 0.5f);
  for (int i = 0; i < 210; ++i)
  {
    // This includes scene entries 1 to 3, which the master values must not have overwritten.
    ASSERT_FLOAT_EQ(pProgram5->ActiveScene()->ParameterValue(i), Filled(i, 5)) << i;
    ASSERT_FLOAT_EQ(pProgram0->ActiveScene()->ParameterValue(i),
      mpDocument->DefaultParameterValue(i)) << i;
  }
}

TEST_F(TMorvexDocumentTest, SwitchingSceneSwitchesEveryParameter)
{
  // Scene 60 belongs to the program that is already active; "program" is watched to prove that it
  // stays out of the log.
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  Fill(pProgram->Scene(60), 60);
  pProgram->MasterPanning().SetValue(0.25f);

  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(&mpDocument->ProgramChangedBang(), "program");
  pLog->Watch(&mpDocument->SceneChangedBang(), "scene");
  pLog->Watch(&mpDocument->SequencerChangedBang(), "sequencer");
  TPtr<TParameterAnnouncements> pAnnouncements = new TParameterAnnouncements(mpDocument);

  pProgram->ActiveSceneIndex().SetValue(60);

  EXPECT_EQ(pLog->mEvents, (std::vector<std::string> { "scene", "sequencer" }));
  ExpectEveryParameterAnnouncedWith(*pAnnouncements, pProgram);
  // The master values are the program's, whatever the scene.
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(2), 0.25f);
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(20), Filled(20, 60));

  pAnnouncements->Clear();
  pProgram->ActiveSceneIndex().SetValue(0);
  ExpectEveryParameterAnnouncedWith(*pAnnouncements, pProgram);
  for (int i = 0; i < 210; ++i)
  {
    ASSERT_FLOAT_EQ(pProgram->Scene(60)->ParameterValue(i), Filled(i, 60)) << i;
  }
}

TEST_F(TMorvexDocumentTest, SceneOfAnInactiveProgramChangesNothingVisible)
{
  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(&mpDocument->SceneChangedBang(), "scene");
  TPtr<TParameterAnnouncements> pAnnouncements = new TParameterAnnouncements(mpDocument);

  // The inactive program stores its new scene index without any announcement, and activating it
  // later picks the scene up. Entry 57 with Salt 9 gives 399 + 117 = 516, remainder 31, so the
  // host then reads 31/96, about 0.32.
  mpDocument->Program(3)->ActiveSceneIndex().SetValue(9);
  EXPECT_TRUE(pLog->mEvents.empty());
  EXPECT_EQ(pAnnouncements->Total(), 0);

  // It is taken up when the program becomes active.
  Fill(mpDocument->Program(3)->Scene(9), 9);
  mpDocument->SetActiveProgramIndex(3);
  EXPECT_EQ(mpDocument->ActiveProgram()->ActiveScene(), mpDocument->Program(3)->Scene(9));
  EXPECT_FLOAT_EQ(mpDocument->ParameterValue(57), Filled(57, 9));
}

TEST_F(TMorvexDocumentTest, ProgramNames)
{
  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(mpDocument->ProgramNamesChangedBang(), "names");

  // The program already has this name, so setting it must be silent.
  mpDocument->SetProgramName(4, TString("Init"));
  EXPECT_TRUE(pLog->mEvents.empty());

  mpDocument->SetProgramName(4, TString("Glass Onion"));
  EXPECT_EQ(pLog->Count("names"), 1);
  EXPECT_EQ(gUtf8(mpDocument->ProgramName(4)), "Glass Onion");
  EXPECT_EQ(gUtf8(mpDocument->Program(4)->Name().Value()), "Glass Onion");
  EXPECT_EQ(gUtf8(mpDocument->ProgramName(3)), "Init");

  // A rename made on the program itself (the editor) is announced too.
  mpDocument->Program(15)->Name().SetValue(TString("Last"));
  EXPECT_EQ(pLog->Count("names"), 2);

  // The name handed out is a copy.
  TString Copy = mpDocument->ProgramName(4);
  Copy = TString("Changed");
  EXPECT_EQ(gUtf8(mpDocument->ProgramName(4)), "Glass Onion");
}

TEST_F(TMorvexDocumentTest, LoadingScopeWaitsForTheBlockInProgress)
{
  // Two threads share the document's mutex and loading flag, and these atomics put their steps in
  // order. The audio thread holds the mutex first, the main thread then opens the loading scope,
  // and the audio thread takes the mutex again while the scope is still open. If the scope kept
  // the mutex until its end, that last step could not happen and the test would hang instead of
  // failing.
  std::atomic<bool> Locked(false);
  std::atomic<bool> Released(false);
  std::atomic<bool> SawFlag(false);

  // Stands in for the engine: holds the mutex for one block.
  std::thread Audio([&]()
  {
    mpDocument->Mutex().Acquire();
    Locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the mutex is released, so that a scope which waited for the mutex is bound to see
    // true. Set afterwards, it would race with the main thread.
    Released = true;
    mpDocument->Mutex().Release();

    // The next block sees the flag and would pass its input through.
    while (!mpDocument->LoadingFlag() && !SawFlag)
    {
      std::this_thread::yield();
    }
    const TCriticalSection::TLock Lock(&mpDocument->Mutex());
    SawFlag = mpDocument->LoadingFlag();
  });

  // Without this wait the scope could open before the audio thread has taken the mutex, and there
  // would be no block to wait for.
  while (!Locked)
  {
    std::this_thread::yield();
  }

  {
    const TMorvexDocument::TLoadingScope Scope(mpDocument);
    EXPECT_TRUE(Released) << "the scope must wait for the block in progress";
    EXPECT_TRUE(mpDocument->LoadingFlag());
    while (!SawFlag)
    {
      std::this_thread::yield();
    }
    // The load runs without the mutex: another thread can take it.
    EXPECT_TRUE(SawFlag);
  }
  EXPECT_FALSE(mpDocument->LoadingFlag());
  // Joined before the captured locals go out of scope; destroying a thread that is still joinable
  // would end the process. For the same reason the checks since its start use EXPECT: an ASSERT
  // could return past this line.
  Audio.join();
}

TEST_F(TMorvexDocumentTest, LoadingScopeClearsTheFlagOnEveryExit)
{
  try
  {
    // The destructor has to clear the flag, since the exception skips the rest of the block.
    const TMorvexDocument::TLoadingScope Scope(mpDocument);
    ASSERT_TRUE(mpDocument->LoadingFlag());
    throw std::runtime_error("the load failed");
  }
  catch (const std::runtime_error&)
  {
  }
  EXPECT_FALSE(mpDocument->LoadingFlag());

  // A document that goes away during the load leaves nothing to clear.
  TPtr<TMorvexDocument> pOther = new TMorvexDocument();
  // Held by pointer so that the order of destruction can be chosen: the document is let go first,
  // then the scope. No expectation follows; the test passes if the destructor copes with that.
  auto pScope = std::make_unique<TMorvexDocument::TLoadingScope>(pOther);
  EXPECT_TRUE(pOther->LoadingFlag());
  pOther = nullptr;
  pScope.reset();
}

TEST_F(TMorvexDocumentTest, EndOfLoadAnnouncesProgramSceneAndSequencer)
{
  // Both values are saved, changed and loaded again, so "Kept" and 2 can only come from the load.
  // The counts of one below mean that the load announces once as a whole, not once per value read.
  mpDocument->SetProgramName(2, TString("Kept"));
  mpDocument->Program(2)->QuantizeFactor().SetValue(2);
  TArray<char> Saved;
  mpDocument->SaveToMemory(Saved, false);

  mpDocument->SetProgramName(2, TString("Lost"));
  mpDocument->Program(2)->QuantizeFactor().SetValue(0);

  TPtr<TDocumentEventLog> pLog = new TDocumentEventLog();
  pLog->Watch(&mpDocument->ProgramChangedBang(), "program");
  pLog->Watch(&mpDocument->SceneChangedBang(), "scene");
  pLog->Watch(&mpDocument->SequencerChangedBang(), "sequencer");

  mpDocument->LoadFromMemory(Saved);

  EXPECT_EQ(gUtf8(mpDocument->ProgramName(2)), "Kept");
  EXPECT_EQ(mpDocument->Program(2)->QuantizeFactor().Value(), 2);
  EXPECT_EQ(pLog->Count("program"), 1);
  EXPECT_EQ(pLog->Count("scene"), 1);
  EXPECT_EQ(pLog->Count("sequencer"), 1);
  EXPECT_FALSE(mpDocument->CanUndo());
}

TEST_F(TMorvexDocumentTest, SceneUpgradeReexpressesTimesAndFrequency)
{
  TMorvexScene* pScene = mpDocument->Program(7)->Scene(40);

  // Stored value, then what it becomes: the display value of the old
  // mapping expressed in the new one.
  struct TCase
  {
    int mHostIndex;
    float mStored;
    double mUpgraded;
  };
  // The division ranges are powers of two, so a stored value is a position on the exponent's
  // range. For entry 37, 0.5 on exponents 0 to 6 is 3, division 8; the new exponents run from -1
  // to 6, where 3 lies at 4/7. For entry 77, 0.5 on 2 to 8 is 5, division 32, which lies at 5/8 of
  // 0 to 8.
  const TCase Cases[] =
  {
    // linear 1 to 5000 -> frequency curve 1 to 5000: 2500.5 Hz
    { 17, 0.5f, 0.5 * std::log10(99.0 * 0.5 + 1.0) },
    // power of two 1 to 64 -> 0.5 to 64: division 8
    { 37, 0.5f, 4.0 / 7.0 },
    // division 1 keeps the lowest value of the old range
    { 38, 0.0f, 1.0 / 7.0 },
    // power of two 4 to 256 -> 1 to 256: division 32, then 4 and 256
    { 77, 0.5f, 5.0 / 8.0 }
  };

  for (const TCase& Case : Cases)
  {
    pScene->SetParameterValue(Case.mHostIndex, Case.mStored);
  }
  // Entry 103 must come back as its default, while the other two must survive, so they get values
  // to be recognised by.
  pScene->SetParameterValue(103, 0.7f);
  pScene->SetParameterValue(18, 0.3f);
  pScene->SetParameterValue(190, 0.9f);

  pScene->UpgradeToVersion(3);

  for (const TCase& Case : Cases)
  {
    EXPECT_NEAR(pScene->ParameterValue(Case.mHostIndex), Case.mUpgraded, 1e-5)
      << Case.mHostIndex;
  }
  EXPECT_FLOAT_EQ(pScene->ParameterValue(103), mpDocument->DefaultParameterValue(103));
  // Entries no step names stay as stored; the Shuffler reset is step 2's.
  EXPECT_FLOAT_EQ(pScene->ParameterValue(18), 0.3f);
  EXPECT_FLOAT_EQ(pScene->ParameterValue(190), 0.9f);

  // The ends of each range stay the ends.
  const int Ends[] = { 17, 37, 38, 77 };
  for (int HostIndex : Ends)
  {
    pScene->SetParameterValue(HostIndex, 1.0f);
  }
  // Replaces the 1.0 from the loop. The lowest old value of entry 77 is division 4, exponent 2,
  // which is 2/8 = 0.25 of the new range. The step converts whatever is stored at each call, so
  // the entries had to be set anew before this second one.
  pScene->SetParameterValue(77, 0.0f);
  pScene->UpgradeToVersion(3);
  EXPECT_NEAR(pScene->ParameterValue(17), 1.0, 1e-5);
  EXPECT_NEAR(pScene->ParameterValue(37), 1.0, 1e-5);
  EXPECT_NEAR(pScene->ParameterValue(38), 1.0, 1e-5);
  EXPECT_NEAR(pScene->ParameterValue(77), 0.25, 1e-5);
}

// -------------------------------------------------------------------------------------------------

TEST(TMorvexDocumentWithoutPrefsTest, FallsBackToTheResourceFolder)
{
  // Precondition: no engine settings object is alive in the process. ASSERT stops here if there is
  // one, because the fallback could not be observed then.
  ASSERT_EQ(TMorvexEngineSettings::SCurrent(), nullptr);
  EXPECT_EQ(gUtf8(TMorvexDocument::SDefaultBankPath()),
    gUtf8(gApplicationResourceDir().Path()) + "DefaultBank.qvbnk");
  EXPECT_TRUE(TMorvexDocument::SLastUsedPath().IsEmpty());
}
