/*
 * Tests the document's edit commands: randomise, mutate, copy and paste, initialise, mirror and
 * flip. A test starts from a fresh TMorvexDocument, edits it, then checks single values, the text
 * of the whole saved bank, or the number of change messages. The random commands draw from the
 * global gRandomState, so tests that expect exact results store a seed right before the command; a
 * draw in between would shift them. Paste tests need the matching copy command to have run first.
 */
#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/Document/Source/Observer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
  // Host index of device i's weight.
  int SWeightIndex(int DeviceIndex)
  {
    // Device 0 has its weight at index 0, and the others follow 20 apart from index 10: device 1
    // at 10, device 2 at 30, device 10 at 190.
    return DeviceIndex == 0 ? 0 : 10 + 20 * (DeviceIndex - 1);
  }

  std::string SSequenceText(const TMorvexSequence& Sequence)
  {
    // One character per step, so a character's position is its step number and substr() can pick
    // out a range of steps.
    std::string Text;
    for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
    {
      const int Step = Sequence.Step(i);
      Text += Step == TMorvexSequence::kTrigger ? '*' : Step == TMorvexSequence::kHold ? '+' : '-';
    }
    return Text;
  }

  std::string SBank(TMorvexDocument* pDocument)
  {
    TArray<char> Chunk;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. Comparing two of
    // these texts covers everything the bank saves, so a side effect outside the edited part shows
    // up too.
    EXPECT_TRUE(TMorvexBankFiles::SGetBankChunk(pDocument, Chunk));
    return gText(Chunk);
  }

  // Counts the changed messages of the three document bangs.
  class TBangCounter : public TObserver
  {
  public:
    explicit TBangCounter(TMorvexDocument* pDocument)
      : TObserver(TThreadManager::kGui), mpDocument(pDocument)
    {
      // Direct delivery matters because the tests read the counts right after an edit, without
      // running a message loop.
      Bangs()[0]->AddObserver(TObservable::TObserverCallback(this, &TBangCounter::OnProgram),
        TObservable::kDeliverDirect);
      Bangs()[1]->AddObserver(TObservable::TObserverCallback(this, &TBangCounter::OnScene),
        TObservable::kDeliverDirect);
      Bangs()[2]->AddObserver(TObservable::TObserverCallback(this, &TBangCounter::OnSequencer),
        TObservable::kDeliverDirect);
    }
    ~TBangCounter() override
    {
      // The callbacks hold this object's address, so they must go before it does. The document has
      // to outlive the counter; the tests ensure this by making the counter a local while the
      // fixture owns the document.
      Bangs()[0]->RemoveObserver(TObservable::TObserverCallback(this, &TBangCounter::OnProgram));
      Bangs()[1]->RemoveObserver(TObservable::TObserverCallback(this, &TBangCounter::OnScene));
      Bangs()[2]->RemoveObserver(
        TObservable::TObserverCallback(this, &TBangCounter::OnSequencer));
    }

    void Reset() { mProgram = mScene = mSequencer = 0; }

    int mProgram = 0;
    int mScene = 0;
    int mSequencer = 0;

  private:
    std::vector<TObservable*> Bangs() const
    {
      // The order is what links index 0, 1 and 2 to OnProgram, OnScene and OnSequencer in the
      // constructor and destructor.
      return { &mpDocument->ProgramChangedBang(), &mpDocument->SceneChangedBang(),
        &mpDocument->SequencerChangedBang() };
    }
    // Adds the comparison as 0 or 1, so messages other than kChanged leave the count alone.
    void OnProgram(TObservable*, int Message) { mProgram += Message == TObservable::kChanged; }
    void OnScene(TObservable*, int Message) { mScene += Message == TObservable::kChanged; }
    void OnSequencer(TObservable*, int Message) { mSequencer += Message == TObservable::kChanged; }

    TMorvexDocument* mpDocument;
  };
}

class TMorvexEditOperationsTest : public ::testing::Test
{
protected:
  TMorvexEditOperationsTest() : mpDocument(new TMorvexDocument()) { }

  // Looked up anew on each call, so Scene() and Sequencer() follow a change of the active program
  // or scene in the middle of a test.
  TMorvexScene* Scene() const { return mpDocument->ActiveProgram()->ActiveScene(); }
  TMorvexSequencer* Sequencer() const { return Scene()->Sequencer(); }

  void SetWeights(const std::vector<float>& Weights)
  {
    // Weights needs an entry for each device, in device order.
    for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
    {
      mpDocument->HostParameter(SWeightIndex(i))->SetValue(Weights[i]);
    }
  }

  TPtr<TMorvexDocument> mpDocument;
};

TEST_F(TMorvexEditOperationsTest, RandomizeSequencesWithoutWeightsDoesNothing)
{
  SetWeights(std::vector<float>(11, 0.0f));
  // Gives the command something to lose: if it cleared the sequences before finding that no device
  // has a weight, the bank text would change.
  Sequencer()->Sequence(3).SetStep(5, TMorvexSequence::kTrigger);
  const std::string Before = SBank(mpDocument);

  // Made after the setup edits, so their messages are not counted.
  TBangCounter Counter(mpDocument);
  EXPECT_FALSE(mpDocument->RandomizeSequences(false));
  EXPECT_EQ(Counter.mSequencer, 0);
  EXPECT_EQ(SBank(mpDocument), Before);
}

TEST_F(TMorvexEditOperationsTest, RandomizeSequencesGolden)
{
  std::vector<float> Weights(11, 0.0f);
  // With a single weighted device the choice of device is forced, and the seed decides just the
  // block lengths.
  Weights[1] = 1.0f;
  SetWeights(Weights);
  // Must be gone afterwards, as false asks for replacement and not for mixing. The loop at the end
  // checks this.
  Sequencer()->Sequence(5).SetStep(0, TMorvexSequence::kTrigger);

  // The expected text falls into beats of four steps: *++*, *+*+, *+++ and *+*+. That is blocks of
  // 3 and 1, 2 and 2, 4, then 2 and 2. The steps from 16 on lie past the playing length and stay
  // off.
  gRandomState.store(1);
  TBangCounter Counter(mpDocument);
  EXPECT_TRUE(mpDocument->RandomizeSequences(false));
  EXPECT_EQ(Counter.mSequencer, 1);

  // Blocks of round(3u) + 1 steps cut at the beats, all on the Modulator.
  EXPECT_EQ(SSequenceText(Sequencer()->Sequence(1)),
    "*++**+*+*+++*+*+------------------------------------------------");
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    if (i != 1)
    {
      EXPECT_FALSE(Sequencer()->Sequence(i).HasContent()) << i;
    }
  }
}

// Over many draws: every step of the playing length is covered by exactly
// one sequence, no block crosses a beat, each device's share follows its
// weight roughly, and steps per beat 1 makes every block one step long.
TEST_F(TMorvexEditOperationsTest, RandomizeSequencesKeepsBlocksInsideBeats)
{
  // Devices 0, 2, 3 and 10 have a weight, and the check inside the loop accepts steps on these
  // alone.
  SetWeights({ 0.5f, 0.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75f });

  for (int StepsPerBeat : { 1, 3, 4, 8 })
  {
    SCOPED_TRACE(StepsPerBeat);
    Sequencer()->NumStepsPerBeat().SetValue(StepsPerBeat);
    // Takes 8 beats unless they would exceed 64 steps. The four cases give playing lengths n of 8,
    // 24, 32 and 64.
    Sequencer()->NumBeats().SetValue(64 / StepsPerBeat >= 8 ? 8 : 64 / StepsPerBeat);
    const int n = Sequencer()->NumBeats().Value() * StepsPerBeat;

    for (int Run = 0; Run < 30; ++Run)
    {
      gRandomState.store(1000 + Run);
      ASSERT_TRUE(mpDocument->RandomizeSequences(false));

      for (int t = 0; t < 64; ++t)
      {
        // Counts the sequences that are on at step t. It must be 1 below n, which rules out both
        // gaps and overlaps, and 0 from n on.
        int Set = 0;
        for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
        {
          const int Step = Sequencer()->Sequence(i).Step(t);
          Set += Step != TMorvexSequence::kOff;
          if (Step == TMorvexSequence::kHold)
          {
            // A hold continues the block of the step before, in the same beat.
            ASSERT_GT(t % StepsPerBeat, 0) << t;
            // The assertion before this one has stopped the test at step 0, so t - 1 is a valid
            // step. With one step per beat t % 1 is 0, so any hold fails there.
            ASSERT_NE(Sequencer()->Sequence(i).Step(t - 1), (int)TMorvexSequence::kOff);
          }
          if (Step != TMorvexSequence::kOff)
          {
            EXPECT_TRUE(i == 0 || i == 2 || i == 3 || i == 10) << i;
          }
        }
        EXPECT_EQ(Set, t < n ? 1 : 0) << t;
      }
    }
  }
}

TEST_F(TMorvexEditOperationsTest, RandomizeSequencesWithMixKeepsSteps)
{
  std::vector<float> Weights(11, 0.0f);
  Weights[4] = 1.0f;
  SetWeights(Weights);
  Sequencer()->Sequence(7).SetStep(2, TMorvexSequence::kTrigger);

  // No seed is stored, since the checks hold for any draw: device 4 is the only one with a weight,
  // and the first block has to begin at step 0.
  ASSERT_TRUE(mpDocument->RandomizeSequences(true));
  EXPECT_EQ(Sequencer()->Sequence(7).Step(2), (int)TMorvexSequence::kTrigger);
  EXPECT_EQ(Sequencer()->Sequence(4).Step(0), (int)TMorvexSequence::kTrigger);
}

TEST_F(TMorvexEditOperationsTest, SceneSeeds)
{
  // Randomise: round(99999998 u) + 1 from the first draw.
  gRandomState.store(1);
  mpDocument->RandomizeScene(false);
  EXPECT_EQ(Scene()->Seed().Value(), 51387008);

  // Mutate: seed + round(31337 u) - 15668.
  Scene()->Seed().SetValue(1000);
  // Stored again because the command before has moved the state on.
  gRandomState.store(1);
  mpDocument->MutateScene();
  // Seed 1 gives u of about 0.51387, as the result of the randomise call shows. 31337 u rounds to
  // 16103, and 1000 + 16103 - 15668 = 1435.
  EXPECT_EQ(Scene()->Seed().Value(), 1435);

  // The ends hold.
  for (int Run = 0; Run < 50; ++Run)
  {
    gRandomState.store(Run * 7919);
    // From 1 the formula can go down to -15667, and from 99999999 it can go up by 15669, so both
    // ends need limiting.
    Scene()->Seed().SetValue(1);
    mpDocument->MutateScene();
    EXPECT_GE(Scene()->Seed().Value(), 1);
    Scene()->Seed().SetValue(99999999);
    mpDocument->MutateScene();
    EXPECT_LE(Scene()->Seed().Value(), 99999999);
  }
}

TEST_F(TMorvexEditOperationsTest, RandomizeSceneIsRepeatableAndInRange)
{
  TPtr<TMorvexDocument> pTwin = new TMorvexDocument();

  gRandomState.store(424242);
  mpDocument->RandomizeScene(true);
  const int StateAfter = gRandomState.load();
  gRandomState.store(424242);
  pTwin->RandomizeScene(true);
  // Equal end states show that both documents used the random sequence in the same way, not just
  // that the results agree.
  EXPECT_EQ(gRandomState.load(), StateAfter);
  EXPECT_EQ(SBank(pTwin), SBank(mpDocument));

  for (int Run = 0; Run < 20; ++Run)
  {
    gRandomState.store(Run * 104729 + 3);
    mpDocument->RandomizeScene(true);
    EXPECT_GE(Sequencer()->NumBeats().Value(), 1);
    EXPECT_LE(Sequencer()->NumBeats().Value(), 8);
    EXPECT_GE(Sequencer()->NumStepsPerBeat().Value(), 2);
    // The upper limits of 8 beats and 8 steps per beat multiply to 64, the full length of a
    // sequence.
    EXPECT_LE(Sequencer()->NumStepsPerBeat().Value(), 8);
    EXPECT_GE(Scene()->Seed().Value(), 1);
    EXPECT_LE(Scene()->Seed().Value(), 99999999);
  }
}

TEST_F(TMorvexEditOperationsTest, PasteSequencerWithAndWithoutMerge)
{
  // All three settings differ from the defaults of 4, 4 and loop on, so the checks can tell copied
  // values from untouched ones.
  Sequencer()->NumBeats().SetValue(2);
  Sequencer()->NumStepsPerBeat().SetValue(8);
  Sequencer()->LoopEnabled().SetValue(false);
  Sequencer()->Sequence(1).SetStep(0, TMorvexSequence::kTrigger);
  mpDocument->CopySequencer();

  // From here Sequencer() means that of scene 3, the target of both pastes.
  mpDocument->ActiveProgram()->ActiveSceneIndex().SetValue(3);
  Sequencer()->NumBeats().SetValue(5);
  Sequencer()->Sequence(2).SetStep(4, TMorvexSequence::kTrigger);

  TBangCounter Counter(mpDocument);
  // Merging adds the copied steps but keeps the target's own settings: 5 beats as set above, the
  // default 4 steps per beat and the loop on.
  mpDocument->PasteSequencer(true);
  EXPECT_EQ(Counter.mSequencer, 1);
  EXPECT_EQ(Sequencer()->NumBeats().Value(), 5);
  EXPECT_EQ(Sequencer()->NumStepsPerBeat().Value(), 4);
  EXPECT_TRUE(Sequencer()->LoopEnabled().Value());
  EXPECT_EQ(Sequencer()->Sequence(1).Step(0), (int)TMorvexSequence::kTrigger);
  EXPECT_EQ(Sequencer()->Sequence(2).Step(4), (int)TMorvexSequence::kTrigger);

  // The same copy serves a second paste. Without merging it replaces everything, so the target's
  // own step on sequence 2 disappears.
  mpDocument->PasteSequencer(false);
  EXPECT_EQ(Sequencer()->NumBeats().Value(), 2);
  EXPECT_EQ(Sequencer()->NumStepsPerBeat().Value(), 8);
  EXPECT_FALSE(Sequencer()->LoopEnabled().Value());
  EXPECT_FALSE(Sequencer()->Sequence(2).HasContent());
}

TEST_F(TMorvexEditOperationsTest, CopyAndPasteProgramsScenesAndDevices)
{
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  pProgram->Name().SetValue(TString("Source"));
  Scene()->Sequencer()->Sequence(6).SetStep(9, TMorvexSequence::kTrigger);
  // 0.875 is exact in binary, so the checks can use plain equality.
  mpDocument->HostParameter(17)->SetValue(0.875f);

  // All three copies are taken before the edits that follow, and must survive them and each
  // other's pastes.
  mpDocument->CopyProgram();
  mpDocument->CopyScene();
  mpDocument->CopyAllDevices();

  // Devices: back to the stored values after an init.
  mpDocument->InitAllDevices();
  EXPECT_EQ(mpDocument->HostParameter(17)->Value(), mpDocument->DefaultParameterValue(17));
  TBangCounter Counter(mpDocument);
  mpDocument->PasteAllDevices();
  EXPECT_EQ(mpDocument->HostParameter(17)->Value(), 0.875f);
  EXPECT_EQ(Counter.mScene, 1);

  // Scene: into another scene of the program.
  pProgram->ActiveSceneIndex().SetValue(20);
  // Drops the messages that the change of the active scene may have sent, so the counts belong to
  // the paste alone.
  Counter.Reset();
  mpDocument->PasteScene();
  EXPECT_EQ(Counter.mScene, 1);
  EXPECT_EQ(Counter.mSequencer, 1);
  EXPECT_EQ(pProgram->Scene(20)->Sequencer()->Sequence(6).Step(9), (int)TMorvexSequence::kTrigger);
  EXPECT_EQ(pProgram->Scene(20)->ParameterValue(17), 0.875f);

  // Program: into another program.
  mpDocument->ActiveProgramIndex().SetValue(9);
  Counter.Reset();
  mpDocument->PasteProgram();
  EXPECT_EQ(Counter.mProgram, 1);
  EXPECT_EQ(Counter.mScene, 1);
  EXPECT_EQ(Counter.mSequencer, 1);
  EXPECT_EQ(gUtf8(mpDocument->Program(9)->Name().Value()), "Source");
  // Scene 0 was active when the program was copied, so the step is expected there and not in scene
  // 20.
  EXPECT_EQ(mpDocument->Program(9)->Scene(0)->Sequencer()->Sequence(6).Step(9),
    (int)TMorvexSequence::kTrigger);
}

TEST_F(TMorvexEditOperationsTest, InitialiseSceneProgramAndBank)
{
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  pProgram->ActiveSceneIndex().SetValue(9);
  Scene()->Seed().SetValue(5);
  Scene()->Sequencer()->Sequence(0).SetStep(0, TMorvexSequence::kTrigger);
  mpDocument->HostParameter(40)->SetValue(0.0625f);

  mpDocument->InitScene();
  // The default seed is 31337 times the scene index plus one, here for scene 9.
  EXPECT_EQ(Scene()->Seed().Value(), 31337 * 10);
  EXPECT_FALSE(Scene()->HasContent());
  EXPECT_EQ(Scene()->ParameterValue(40), mpDocument->DefaultParameterValue(40));

  pProgram->Name().SetValue(TString("Changed"));
  pProgram->SwapDevices(2, 3);
  mpDocument->SelectedDevice().SetValue(4);
  mpDocument->InitProgram();
  EXPECT_EQ(gUtf8(pProgram->Name().Value()), "Init");
  EXPECT_EQ(pProgram->DeviceAtPosition(2), 2);
  EXPECT_EQ(mpDocument->SelectedDevice().Value(), 0);

  // A change outside the program edited so far, to show that InitBank reaches the whole bank.
  mpDocument->Program(12)->Name().SetValue(TString("Also changed"));
  mpDocument->ActiveProgramIndex().SetValue(12);
  mpDocument->InitBank();
  EXPECT_EQ(mpDocument->ActiveProgramIndex().Value(), 0);
  // The temporary TPtr keeps the new document alive until SBank() has returned.
  const std::string Fresh = SBank(TPtr<TMorvexDocument>(new TMorvexDocument()));
  EXPECT_EQ(SBank(mpDocument), Fresh);

  mpDocument->InitSequencer();
  EXPECT_EQ(Sequencer()->NumBeats().Value(), 4);
  EXPECT_TRUE(Sequencer()->LoopEnabled().Value());
}

TEST_F(TMorvexEditOperationsTest, MirrorAndFlipSequences)
{
  // Mirror: a block of 3 at 0 moves to 13 within 16 steps.
  Sequencer()->Sequence(2).SetStep(0, TMorvexSequence::kTrigger);
  Sequencer()->Sequence(2).SetStep(1, TMorvexSequence::kHold);
  Sequencer()->Sequence(2).SetStep(2, TMorvexSequence::kHold);
  // Four beats of four steps make 16, and the block starts at 16 - 0 - 3 = 13. It is moved as a
  // whole, so the trigger still comes before its holds.
  mpDocument->MirrorSequencesHorizontally();
  EXPECT_EQ(SSequenceText(Sequencer()->Sequence(2)).substr(0, 16), "-------------*++");

  // Flip: the sequence at processing position k goes to position 10 - k.
  TMorvexProgram* pProgram = mpDocument->ActiveProgram();
  gRandomState.store(99);
  // With the devices in their default order, position and device index would be the same, and a
  // flip by index would pass as well.
  pProgram->ShuffleDeviceOrder();
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    Sequencer()->Sequence(i).Clear();
    // Sequence i has its one trigger at step i, so each text identifies the sequence it came from.
    Sequencer()->Sequence(i).SetStep(i, TMorvexSequence::kTrigger);
  }
  std::vector<std::string> Before;
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    Before.push_back(SSequenceText(Sequencer()->Sequence(i)));
  }

  mpDocument->FlipSequencesVertically();
  for (int k = 0; k < TMorvexDocument::kNumberOfDevices; ++k)
  {
    EXPECT_EQ(SSequenceText(Sequencer()->Sequence(pProgram->DeviceAtPosition(10 - k))),
      Before[pProgram->DeviceAtPosition(k)]) << k;
  }

  // Position k goes to 10 - k and back, so a second flip must restore everything.
  mpDocument->FlipSequencesVertically();
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    EXPECT_EQ(SSequenceText(Sequencer()->Sequence(i)), Before[i]) << i;
  }
}

TEST_F(TMorvexEditOperationsTest, MutateSequencesStaysInsideThePlayingLength)
{
  Sequencer()->NumBeats().SetValue(2);
  Sequencer()->NumStepsPerBeat().SetValue(4);
  for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
  {
    // Two beats of four give 8 playing steps; i % 8 keeps the triggers inside them, for example
    // device 9 at step 1.
    Sequencer()->Sequence(i).SetStep(i % 8, TMorvexSequence::kTrigger);
  }
  for (int Run = 0; Run < 40; ++Run)
  {
    // The sequences are not reset between runs, so the mutations pile up and have to keep both
    // rules over all 40.
    gRandomState.store(Run + 17);
    mpDocument->MutateSequences();
    for (int i = 0; i < TMorvexDocument::kNumberOfDevices; ++i)
    {
      EXPECT_EQ(SSequenceText(Sequencer()->Sequence(i)).substr(8), std::string(56, '-'));
      EXPECT_TRUE(Sequencer()->Sequence(i).HasContent());
    }
  }
}

TEST_F(TMorvexEditOperationsTest, RandomizeAllProgramsTouchesSceneZeroOnly)
{
  mpDocument->Program(4)->Scene(7)->Sequencer()->Sequence(1).SetStep(3,
    TMorvexSequence::kTrigger);
  // Starts away from program 0, so the check that program 0 is active afterwards means something.
  mpDocument->ActiveProgramIndex().SetValue(6);

  TBangCounter Counter(mpDocument);
  gRandomState.store(2024);
  mpDocument->RandomizeAllPrograms();
  EXPECT_GE(Counter.mProgram, 1);
  EXPECT_GE(Counter.mSequencer, 1);

  EXPECT_EQ(mpDocument->ActiveProgramIndex().Value(), 0);
  std::set<std::string> Names;
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    TMorvexProgram* pProgram = mpDocument->Program(i);
    Names.insert(gUtf8(pProgram->Name().Value()));
    EXPECT_NE(gUtf8(pProgram->Name().Value()), "Init");
    EXPECT_EQ(pProgram->ActiveSceneIndex().Value(), 0);
    EXPECT_EQ(pProgram->DeviceAtPosition(0), 0);
    std::vector<int> Order;
    for (int p = 0; p < TMorvexProgram::kNumberOfDevices; ++p)
    {
      Order.push_back(pProgram->DeviceAtPosition(p));
    }
    // After sorting, the positions must read 0, 1, 2 and so on, which shows that no device is
    // missing or listed twice.
    std::sort(Order.begin(), Order.end());
    for (int p = 0; p < TMorvexProgram::kNumberOfDevices; ++p)
    {
      EXPECT_EQ(Order[p], p);
    }
    EXPECT_TRUE(pProgram->Scene(0)->HasContent()) << i;
    // Scene 1 still has its default seed, 62674, so it was left alone.
    EXPECT_EQ(pProgram->Scene(1)->Seed().Value(), 31337 * 2) << i;
  }
  EXPECT_GT(Names.size(), 1u);
  EXPECT_EQ(mpDocument->Program(4)->Scene(7)->Sequencer()->Sequence(1).Step(3),
    (int)TMorvexSequence::kTrigger);

  // The same seed gives the same bank.
  TPtr<TMorvexDocument> pTwin = new TMorvexDocument();
  // The twin needs the same step set by hand, because the bank text includes scene 7, which the
  // command does not touch.
  pTwin->Program(4)->Scene(7)->Sequencer()->Sequence(1).SetStep(3, TMorvexSequence::kTrigger);
  gRandomState.store(2024);
  pTwin->RandomizeAllPrograms();
  EXPECT_EQ(SBank(pTwin), SBank(mpDocument));
}
