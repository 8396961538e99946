/*
 * Checks a sequence of 64 steps, where a step is off, a trigger or a hold, and the sequencer that
 * owns several of them next to two length parameters and a loop switch. The sequence tests build
 * steps from text, edit them and compare the text form or the steps read one by one. Randomize and
 * Mutate draw from the global gRandomState, so it has to be seeded right before the call; the
 * tests with fixed expectations also compare the state left behind. The sequencer tests then cover
 * content detection, copying, the XML form and the limits applied on loading.
 */
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  // A sequence from its text form ("*" trigger, "+" hold, "-" off).
  TMorvexSequence SSequence(const std::string& Text)
  {
    TMorvexSequence Sequence;
    Sequence.FromString(TString(Text.c_str()));
    return Sequence;
  }

  // The text form cut after the last step that is set, easier to read in
  // expectations than 64 characters.
  std::string SShort(const TMorvexSequence& Sequence)
  {
    // A sequence without set steps gives an empty text, so the search below finds nothing and the
    // result is empty too.
    std::string Text = gUtf8(Sequence.ToString());
    const size_t Last = Text.find_last_not_of('-');
    return (Last == std::string::npos) ? std::string() : Text.substr(0, Last + 1);
  }

  // One digit per step: 0 for off, 1 for a trigger, 2 for a hold. It reads through Step() and not
  // ToString(), so a mistake in the text form can't hide itself when both sides of a comparison
  // are built here.
  std::string SSteps(const TMorvexSequence& Sequence)
  {
    std::string Steps;
    for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
    {
      Steps += (char)('0' + Sequence.Step(i));
    }
    return Steps;
  }

  std::string SPadded(const std::string& Text)
  {
    // Text may have at most 64 characters: the subtraction is unsigned and would wrap to a huge
    // count for a longer one.
    return Text + std::string(64 - Text.size(), '-');
  }
}

// -------------------------------------------------------------------------------------------------

TEST(TMorvexSequenceTest, SingleTriggerAtStepZeroIsWrittenAsOneStarAndSixtyThreeDashes)
{
  TMorvexSequence Sequence;
  Sequence.SetStep(0, TMorvexSequence::kTrigger);

  const std::string Text = gUtf8(Sequence.ToString());
  EXPECT_EQ(Text, "*" + std::string(63, '-'));

  TMorvexSequence ReadBack;
  // Gives the target a step that the text has off, so reading must replace the old steps and not
  // just add to them.
  ReadBack.SetStep(5, TMorvexSequence::kHold);
  ReadBack.FromString(Sequence.ToString());
  EXPECT_EQ(SSteps(ReadBack), SSteps(Sequence));
}

TEST(TMorvexSequenceTest, TextFormRoundTripsEveryStepKind)
{
  TMorvexSequence Sequence;
  for (int i = 0; i < TMorvexSequence::kNumberOfSteps; ++i)
  {
    // Repeats the kinds 0 1 2 0 1 every five steps, so all three occur. Step 5, for example, gives
    // (35 + 1) % 3 = 0.
    Sequence.SetStep(i, (i * 7 + i / 5) % 3);
  }
  // 453 % 3 is 0, so the last step is off and the size of 64 below also shows that trailing dashes
  // are written.
  ASSERT_EQ(Sequence.Step(63), (63 * 7 + 12) % 3);

  const TString Text = Sequence.ToString();
  EXPECT_EQ(Text.Size(), 64);
  EXPECT_EQ(gUtf8(Text).find_first_not_of("*+-"), std::string::npos);
  EXPECT_NE(gUtf8(Text).find('*'), std::string::npos);
  EXPECT_NE(gUtf8(Text).find('+'), std::string::npos);
  EXPECT_NE(gUtf8(Text).find('-'), std::string::npos);

  TMorvexSequence ReadBack;
  ReadBack.FromString(Text);
  EXPECT_EQ(SSteps(ReadBack), SSteps(Sequence));
  EXPECT_EQ(gUtf8(ReadBack.ToString()), gUtf8(Text));
}

TEST(TMorvexSequenceTest, EmptySequenceIsTheEmptyText)
{
  TMorvexSequence Sequence;
  EXPECT_FALSE(Sequence.HasContent());
  // No steps set means no text at all, not 64 dashes.
  EXPECT_TRUE(Sequence.ToString().IsEmpty());
  EXPECT_TRUE(Sequence.TextIsXmlSafe());

  Sequence = SSequence("*+*");
  ASSERT_TRUE(Sequence.HasContent());
  // Reading the empty text has to clear the steps, the counterpart of writing it; otherwise an
  // empty sequence would not survive a round trip.
  Sequence.FromString(TString());
  EXPECT_FALSE(Sequence.HasContent());
}

TEST(TMorvexSequenceTest, ReadingTakesStarAndPlusOnlyAndAtMostSixtyFourSteps)
{
  struct TCase
  {
    std::string mText;
    std::string mSteps;
  };
  // A character other than star or plus still takes up a step and leaves it off: in "x*y+ -" the
  // star lands on step 1 and the plus on step 3. In the third case the three stars come after step
  // 63 and are ignored.
  const TCase Cases[] =
  {
    { "x*y+ -", std::string("010200") + std::string(58, '0') },
    { "*", "1" + std::string(63, '0') },
    { std::string(64, '+') + "***", std::string(64, '2') },
    { std::string(63, '-') + "*", std::string(63, '0') + "1" },
  };

  for (const TCase& Case : Cases)
  {
    // Starts with all 64 steps set, so the steps after the end of a short text must be turned off
    // by the reading itself.
    TMorvexSequence Sequence = SSequence(std::string(64, '*'));
    Sequence.FromString(TString(Case.mText.c_str()));
    EXPECT_EQ(SSteps(Sequence), Case.mSteps) << Case.mText;
  }
}

TEST(TMorvexSequenceTest, CopyFromReplacesOrMerges)
{
  const TMorvexSequence Source = SSequence("--*+--*");

  TMorvexSequence Replaced = SSequence("*+++---+*");
  // Without merging, the source's off steps count as well: our steps 0, 1, 7 and 8 go off.
  Replaced.CopyFrom(Source, false);
  EXPECT_EQ(SShort(Replaced), "--*+--*");

  // Steps that are off in the source keep ours.
  TMorvexSequence Merged = SSequence("*+++---+*");
  // Set steps of the source win over ours: step 2 turns from hold to trigger and step 6 from off
  // to trigger, while 0, 1, 7 and 8 stay.
  Merged.CopyFrom(Source, true);
  EXPECT_EQ(SShort(Merged), "*+*+--*+*");
}

TEST(TMorvexSequenceTest, RandomizeGivesTheSameBlocksForTheSameSeed)
{
  // Computed step by step from the block algorithm: a length of
  // a + round((b - 1) u1), then on when u2 > 0.5.
  struct TCase
  {
    int32_t mSeed;
    // Shortest block, and below it how many different lengths can be drawn: 2 and 3 give blocks of
    // 2 to 4 steps.
    int mMinimumLength;
    int mRange;
    std::string mExpected;
    // Catches a change in how many numbers are drawn, even if the steps came out the same.
    int32_t mStateAfter;
  };
  // On and off blocks draw their lengths alike, and neighbours of the same kind simply follow each
  // other. The end of the sequence cuts the last block: for seed 2024 the minimum is 2, yet only
  // the trigger at step 63 fits.
  const TCase Cases[] =
  {
    { 12345, 1, 4, "-----------------*+*++---*++*+*++--*++--------*++--*++*+-------*", 1179132041 },
    { 2024, 2, 3, "----*+---------*++---*++*++*++*+++*++*+++---*++*++----*++*+++--*", 1392299148 },
  };

  for (const TCase& Case : Cases)
  {
    // The second run shows that the result depends on the seed alone and not on anything kept from
    // the first.
    for (int Run = 0; Run < 2; ++Run)
    {
      gRandomState = Case.mSeed;
      // These holds must vanish, since both expected texts begin with steps that are off.
      TMorvexSequence Sequence = SSequence("++++");
      Sequence.Randomize(Case.mMinimumLength, Case.mRange);
      EXPECT_EQ(gUtf8(Sequence.ToString()), Case.mExpected) << Case.mSeed;
      EXPECT_EQ(gRandomState.load(), Case.mStateAfter) << Case.mSeed;
    }
  }
}

TEST(TMorvexSequenceTest, MirrorReversesTheBlocksWithinThePlayingLength)
{
  // A block of 3 at 0 in 16 steps moves to 13; the hold at 8 follows no
  // trigger and is dropped; the trigger at 20 lies beyond the length.
  gRandomState = 777;
  TMorvexSequence Sequence = SSequence("*++-*+--+*----------*");
  // A block goes to length - start - size, keeping its trigger in front: (4, 2) moves to 16 - 4 -
  // 2 = 10 and (9, 1) to 6.
  Sequence.Mirror(16);
  EXPECT_EQ(SShort(Sequence), "------*---*+-*++");
  EXPECT_EQ(gRandomState.load(), 777) << "mirroring draws nothing";

  // Mirroring again brings the blocks back to their old places, but the hold and the trigger that
  // were dropped stay lost.
  Sequence.Mirror(16);
  EXPECT_EQ(SShort(Sequence), "*++-*+---*");

  TMorvexSequence Single = SSequence("*++");
  Single.Mirror(16);
  EXPECT_EQ(SShort(Single), "-------------*++");
}

TEST(TMorvexSequenceTest, MutateGivesTheSameBlocksForTheSameSeed)
{
  // Blocks (0, 2), (4, 3), (8, 1) of 16 steps, at most 4 long.
  // Seed 33: u1 0.958 -> grow (u2 0.835): (0, 3); u1 0.431 -> move
  // (u2 0.041, down): start 3, free; u1 0.855 -> shrink (u2 0.137): stays 1.
  // Seed 7: kind 2, then a move down of the second block, then kind 2.
  // Seed 99: the first block shrinks to 1, the others stay.
  struct TCase
  {
    int32_t mSeed;
    std::string mExpected;
    int32_t mStateAfter;
  };
  const TCase Cases[] =
  {
    { 33, "*++*++--*", 294024099 },
    { 7, "*+-*+++-*", 1486001571 },
    { 99, "*---*+++*", 1659387839 },
  };

  for (const TCase& Case : Cases)
  {
    for (int Run = 0; Run < 2; ++Run)
    {
      gRandomState = Case.mSeed;
      // The second block has 3 steps for seed 33. For the other seeds it has 4, which is already
      // the maximum, and it reaches right up to the trigger at 8.
      const std::string Start = (Case.mSeed == 33) ? "*+--*++-*" : "*+--*+++*";
      // The trigger at step 20 lies beyond the 16 steps: rebuilding drops it.
      TMorvexSequence Sequence = SSequence(Start + "-----------*");
      // 16 is the playing length, 4 the longest size a block may grow to.
      Sequence.Mutate(16, 4);
      EXPECT_EQ(SShort(Sequence), Case.mExpected) << Case.mSeed;
      EXPECT_EQ(gRandomState.load(), Case.mStateAfter) << Case.mSeed;
    }
  }
}

TEST(TMorvexSequenceTest, MutateStaysInsideTheLengthAndGrowsNoBlockBeyondTheMaximum)
{
  for (int32_t Seed = 1; Seed <= 300; ++Seed)
  {
    gRandomState = Seed;
    // A loaded block of 6 is longer than the maximum of 4 and may only shrink.
    TMorvexSequence Sequence = SSequence("*+++++--*+-*-*++---*+");
    Sequence.Mutate(20, 4);

    for (int i = 20; i < TMorvexSequence::kNumberOfSteps; ++i)
    {
      ASSERT_EQ(Sequence.Step(i), TMorvexSequence::kOff) << "seed " << Seed << " step " << i;
    }

    const std::string Text = gUtf8(Sequence.ToString());
    // A hold at step 0 would have no trigger to belong to. The test for an empty text comes first
    // because Text[0] is only worth reading when there is a step.
    ASSERT_TRUE(Text.empty() || Text[0] != '+') << Text;
    size_t Start = Text.find('*');
    while (Start != std::string::npos)
    {
      // Measures one block from its trigger over the holds that follow. The limit is 6 and not 4
      // because the loaded block may keep its size.
      size_t End = Start + 1;
      while (End < Text.size() && Text[End] == '+')
      {
        ++End;
      }
      ASSERT_LE(End - Start, 6u) << "seed " << Seed << ": " << Text;
      Start = Text.find('*', End);
    }
  }
}

// -------------------------------------------------------------------------------------------------

TEST(TMorvexSequencerTest, InitAndContent)
{
  TPtr<TMorvexSequencer> pSequencer(new TMorvexSequencer());
  EXPECT_EQ(pSequencer->NumBeats().Value(), 4);
  EXPECT_EQ(pSequencer->NumStepsPerBeat().Value(), 4);
  EXPECT_TRUE(pSequencer->LoopEnabled().Value());
  EXPECT_FALSE(pSequencer->HasContent());

  // The loop switch does not count.
  pSequencer->LoopEnabled().SetValue(false);
  EXPECT_FALSE(pSequencer->HasContent());

  // The lengths are changed one at a time and put back to 4 before the next check, so a single
  // difference from the defaults has to be enough.
  pSequencer->NumBeats().SetValue(3);
  EXPECT_TRUE(pSequencer->HasContent());
  pSequencer->NumBeats().SetValue(4);
  pSequencer->NumStepsPerBeat().SetValue(8);
  EXPECT_TRUE(pSequencer->HasContent());
  pSequencer->NumStepsPerBeat().SetValue(4);
  // Even a lone hold counts, and so does a step outside the 4 * 4 = 16 that play: otherwise it
  // would be lost on saving.
  pSequencer->Sequence(10).SetStep(63, TMorvexSequence::kHold);
  EXPECT_TRUE(pSequencer->HasContent());

  pSequencer->NumBeats().SetValue(7);
  // Has to undo the beats, the loop switch and the step at 63 together.
  pSequencer->Init();
  EXPECT_EQ(pSequencer->NumBeats().Value(), 4);
  EXPECT_TRUE(pSequencer->LoopEnabled().Value());
  EXPECT_FALSE(pSequencer->HasContent());
}

// The sequencer keeps what its sequences hold instead of reading their
// steps: every way of changing steps must keep that right, or a scene
// would be left out of the files.
TEST(TMorvexSequencerTest, ContentFollowsEveryChangeOfTheSteps)
{
  TPtr<TMorvexSequencer> pSequencer(new TMorvexSequencer());
  TPtr<TMorvexSequencer> pOther(new TMorvexSequencer());
  // Refers to the sequence inside the sequencer, so the edits below reach it without any call on
  // the sequencer.
  TMorvexSequence& Sequence = pSequencer->Sequence(7);

  struct TCase
  {
    const char* mpName;
    // A plain function pointer, so the lambdas can't capture anything and get what they need as
    // arguments.
    void (*mpEdit)(TMorvexSequence& Sequence, TMorvexSequencer& Other);
  };
  // The order matters: the cases share both sequencers and start from what the previous one left.
  // "SetStep off" needs the step 40 set before it, and "merge" needs the sequence emptied by the
  // case ahead of it to show that merging alone brings content.
  const TCase Cases[] =
  {
    { "SetStep on", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.SetStep(40, TMorvexSequence::kHold); } },
    { "SetStep off", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.SetStep(40, TMorvexSequence::kOff); } },
    { "FromString", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.FromString(TString("--+")); } },
    { "FromString empty", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.FromString(TString()); } },
    { "Randomize", [](TMorvexSequence& S, TMorvexSequencer&) {
      gRandomState = 12345;
      S.Randomize(1, 4); } },
    { "Mirror drops a lone hold", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.FromString(TString("-+"));
      // The hold at step 1 has no trigger and is dropped, so the content noted by FromString must
      // be taken back.
      S.Mirror(16); } },
    { "Mutate", [](TMorvexSequence& S, TMorvexSequencer&) {
      S.FromString(TString("*++-*"));
      gRandomState = 99;
      S.Mutate(16, 4); } },
    { "Clear", [](TMorvexSequence& S, TMorvexSequencer&) { S.Clear(); } },
    { "CopyFrom a set sequence", [](TMorvexSequence& S, TMorvexSequencer& O) {
      O.Sequence(7).SetStep(2, TMorvexSequence::kTrigger);
      S.CopyFrom(O.Sequence(7), false); } },
    { "CopyFrom an empty one", [](TMorvexSequence& S, TMorvexSequencer& O) {
      O.Sequence(7).Clear();
      S.CopyFrom(O.Sequence(7), false); } },
    { "merge", [](TMorvexSequence& S, TMorvexSequencer& O) {
      O.Sequence(7).SetStep(9, TMorvexSequence::kTrigger);
      S.CopyFrom(O.Sequence(7), true); } },
    { "assignment of an empty one", [](TMorvexSequence& S, TMorvexSequencer&) {
      S = TMorvexSequence(); } },
    { "assignment of a set one", [](TMorvexSequence& S, TMorvexSequencer&) {
      TMorvexSequence Set;
      Set.SetStep(0, TMorvexSequence::kTrigger);
      S = Set; } },
    { "sequencer CopyFrom", [](TMorvexSequence&, TMorvexSequencer& O) {
      // Still holds step 9 from the merge case. With it cleared, the copy empties our sequence 7
      // and the content has to come from sequence 3 instead.
      O.Sequence(7).Clear();
      O.Sequence(3).SetStep(1, TMorvexSequence::kTrigger); } },
  };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    Case.mpEdit(Sequence, *pOther);
    // The edit only prepared the other sequencer, because it has no access to ours; the copy is
    // made here.
    if (std::string(Case.mpName) == "sequencer CopyFrom")
    {
      pSequencer->CopyFrom(*pOther, false);
    }

    // Worked out from the steps themselves. Both sequencers keep the default lengths throughout,
    // so HasContent() can depend on steps only.
    bool AnyStep = false;
    for (int i = 0; i < TMorvexSequencer::kNumberOfSequences; ++i)
    {
      AnyStep = AnyStep || SSteps(pSequencer->Sequence(i)) != std::string(64, '0');
    }
    EXPECT_EQ(pSequencer->HasContent(), AnyStep);
  }

  // A copy of a sequence is not linked to the sequencer of the original.
  pSequencer->Init();
  TMorvexSequence Copy(pSequencer->Sequence(1));
  Copy.SetStep(5, TMorvexSequence::kTrigger);
  EXPECT_FALSE(pSequencer->HasContent());
  // The original must still report to its sequencer after having been copied from.
  pSequencer->Sequence(1).SetStep(5, TMorvexSequence::kTrigger);
  EXPECT_TRUE(pSequencer->HasContent());
  pSequencer->Init();
  EXPECT_FALSE(pSequencer->HasContent());
  EXPECT_EQ(SSteps(pSequencer->Sequence(1)), std::string(64, '0'));
}

TEST(TMorvexSequencerTest, CopyFromTakesTheLengthOnlyWithoutMerge)
{
  TPtr<TMorvexSequencer> pSource(new TMorvexSequencer());
  pSource->NumBeats().SetValue(2);
  pSource->NumStepsPerBeat().SetValue(6);
  pSource->LoopEnabled().SetValue(false);
  pSource->Sequence(3).FromString(TString("--*"));

  TPtr<TMorvexSequencer> pMerged(new TMorvexSequencer());
  pMerged->Sequence(3).FromString(TString("*"));
  // Merging joins the steps, "*" and "--*" giving "*-*", but leaves our lengths and loop switch
  // alone.
  pMerged->CopyFrom(*pSource, true);
  EXPECT_EQ(pMerged->NumBeats().Value(), 4);
  EXPECT_EQ(pMerged->NumStepsPerBeat().Value(), 4);
  EXPECT_TRUE(pMerged->LoopEnabled().Value());
  EXPECT_EQ(SShort(pMerged->Sequence(3)), "*-*");

  TPtr<TMorvexSequencer> pReplaced(new TMorvexSequencer());
  pReplaced->Sequence(3).FromString(TString("*"));
  pReplaced->CopyFrom(*pSource, false);
  EXPECT_EQ(pReplaced->NumBeats().Value(), 2);
  EXPECT_EQ(pReplaced->NumStepsPerBeat().Value(), 6);
  EXPECT_FALSE(pReplaced->LoopEnabled().Value());
  EXPECT_EQ(SShort(pReplaced->Sequence(3)), "--*");
}

TEST(TMorvexSequencerTest, XmlFormRoundTrips)
{
  TPtr<TMorvexSequencer> pSequencer(new TMorvexSequencer());
  pSequencer->NumBeats().SetValue(8);
  pSequencer->NumStepsPerBeat().SetValue(8);
  pSequencer->LoopEnabled().SetValue(false);
  pSequencer->Sequence(0).SetStep(0, TMorvexSequence::kTrigger);
  pSequencer->Sequence(10).FromString(TString("-*+"));

  TArray<char> Bytes;
  pSequencer->SaveToMemory(Bytes, true);
  const std::string Xml = gText(Bytes);
  EXPECT_NE(Xml.find("<MorvexSequencer"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<NumBeats>8</NumBeats>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<LoopEnabled>false</LoopEnabled>"), std::string::npos) << Xml;
  // Steps are written at full length, trailing dashes included.
  EXPECT_NE(Xml.find("<Sequence0>" + SPadded("*") + "</Sequence0>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<Sequence10>" + SPadded("-*+") + "</Sequence10>"), std::string::npos) << Xml;
  // The parameters come before the sequences, and the sequences go by number, not alphabetically.
  // The searched names stop before the bracket, so the form of an empty element doesn't matter; a
  // missing left one gives npos and fails.
  EXPECT_LT(Xml.find("<NumBeats>"), Xml.find("<Sequence0"));
  EXPECT_LT(Xml.find("<Sequence9"), Xml.find("<Sequence10"));

  TPtr<TMorvexSequencer> pLoaded(new TMorvexSequencer());
  // Is off in the saved data, so loading must clear it.
  pLoaded->Sequence(5).FromString(TString("*"));
  pLoaded->LoadFromMemory(Bytes);
  EXPECT_EQ(pLoaded->NumBeats().Value(), 8);
  EXPECT_EQ(pLoaded->NumStepsPerBeat().Value(), 8);
  EXPECT_FALSE(pLoaded->LoopEnabled().Value());
  for (int i = 0; i < TMorvexSequencer::kNumberOfSequences; ++i)
  {
    EXPECT_EQ(SSteps(pLoaded->Sequence(i)), SSteps(pSequencer->Sequence(i))) << i;
  }
}

TEST(TMorvexSequencerTest, LoadKeepsThePlayingLengthWithinSixtyFourSteps)
{
  struct TCase
  {
    const char* mBeats;
    const char* mStepsPerBeat;
    int mExpectedBeats;
    int mExpectedStepsPerBeat;
  };
  // Steps per beat are limited first, to 1 to 64, then the beats to what still fits: 100 beats of
  // 3 become 64 / 3 = 21, and 200 steps become 64, which leaves room for one beat. 8 by 8 fills
  // the 64 exactly and stays.
  const TCase Cases[] =
  {
    { "8", "8", 8, 8 },
    { "3", "1", 3, 1 },
    { "9", "8", 8, 8 },
    { "100", "3", 21, 3 },
    { "0", "-2", 1, 1 },
    { "2", "200", 1, 64 },
  };

  for (const TCase& Case : Cases)
  {
    // The values go in as raw text, so numbers outside the limits reach the loader just as a file
    // could hold them. The loop switch and the sequences are left out, and loading has to cope
    // without them.
    const std::string Xml = std::string("<?xml version=\"1.0\"?><MorvexSequencer>") +
      "<NumBeats>" + Case.mBeats + "</NumBeats>" +
      "<NumStepsPerBeat>" + Case.mStepsPerBeat + "</NumStepsPerBeat></MorvexSequencer>";
    const TArray<char> Bytes = gBytes(Xml);

    TPtr<TMorvexSequencer> pSequencer(new TMorvexSequencer());
    pSequencer->LoadFromMemory(Bytes);
    EXPECT_EQ(pSequencer->NumBeats().Value(), Case.mExpectedBeats) << Case.mBeats;
    EXPECT_EQ(pSequencer->NumStepsPerBeat().Value(), Case.mExpectedStepsPerBeat)
      << Case.mStepsPerBeat;
  }
}
