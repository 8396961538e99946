/*
 * Checks the generator of two- and three-word program names: its word lists, the names that fixed
 * seeds give, the mix of name forms and the rule that neighbouring words start differently. Random
 * draws come from the global gRandomState, which Generate and PickWord move on, so tests that
 * depend on the draws set it first. The word lists are part of the result: a pick is scaled by the
 * length of its list, so adding, removing or moving a word can change the name a seed gives.
 */
#include "Plugin/Engine/Source/ProgramNameGenerator.h"
#include "Plugin/Engine/Source/RandomState.h"
#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include "Framework/CoreTypes/Source/Pointer.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
  // A set drops repeated words, so comparing its size with the list's finds duplicates. It also
  // makes the many lookups cheap.
  std::set<std::string> SWordSet(const TList<TString>& Words)
  {
    std::set<std::string> Set;
    for (int i = 0; i < Words.Size(); ++i)
    {
      Set.insert(gUtf8(Words[i]));
    }
    return Set;
  }

  // Splits at white space only, so a hyphenated word stays one word. Runs of spaces count as one
  // and go unnoticed.
  std::vector<std::string> SSplit(const std::string& Name)
  {
    std::vector<std::string> Words;
    std::istringstream Stream(Name);
    std::string Word;
    while (Stream >> Word)
    {
      Words.push_back(Word);
    }
    return Words;
  }
}

TEST(TMorvexProgramNameGeneratorTest, WordListsHaveTheirSizesAndHoldCapitalisedWords)
{
  TPtr<TMorvexProgramNameGenerator> pGenerator(new TMorvexProgramNameGenerator());

  struct TCase
  {
    const char* mName;
    const TList<TString>& mWords;
    size_t mCount;
    std::vector<std::string> mExamples;
  };
  const TCase Cases[] =
  {
    { "adverbs", pGenerator->Adverbs(), 291, { "Absurdly", "Calmly", "Briefly" } },
    { "adjectives", pGenerator->Adjectives(), 683, { "Bouncy", "Fluffy", "Grumpy" } },
    { "nouns", pGenerator->Nouns(), 574, { "Asteroid", "Arpeggio", "Algorithm" } },
  };

  for (const TCase& Case : Cases)
  {
    // The exact length matters because picks are scaled by it. The ASSERT ends the test here, as
    // the checks below would only repeat the failure.
    ASSERT_EQ((size_t)Case.mWords.Size(), Case.mCount) << Case.mName;
    const std::set<std::string> Set = SWordSet(Case.mWords);
    EXPECT_EQ(Set.size(), Case.mCount) << Case.mName << ": no word twice";
    for (const std::string& Example : Case.mExamples)
    {
      EXPECT_EQ(Set.count(Example), 1u) << Case.mName << ": " << Example;
    }
    for (const std::string& Word : Set)
    {
      // Checked before the letters: the neighbour rule compares the first two characters of each
      // word.
      ASSERT_GE(Word.size(), 2u) << Case.mName;
      EXPECT_TRUE(Word[0] >= 'A' && Word[0] <= 'Z') << Case.mName << ": '" << Word << "'";
      // A space inside a word would make SSplit count too many words in a name.
      EXPECT_EQ(Word.find_first_not_of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-"), std::string::npos)
        << Case.mName << ": '" << Word << "'";
    }
  }
}

TEST(TMorvexProgramNameGeneratorTest, SameSeedGivesTheSameName)
{
  // Worked through the draws of each form by hand: k = round(3 u), then
  // one pick per word at round((count - 1) u).
  struct TCase
  {
    int32_t mSeed;
    const char* mName;
  };
  // The five names cover all four forms: adverb adjective, adjective noun, adverb adjective noun,
  // and adjective adjective noun.
  const TCase Cases[] =
  {
    { 6, "Shyly Glazed" },
    { 14, "Wandering Emerald" },
    { 7, "Feebly Sandy Zebra" },
    { 17, "Grungy Fond Frogs" },
    { 31337, "Madly Chilly Bison" },
  };

  TPtr<TMorvexProgramNameGenerator> pGenerator(new TMorvexProgramNameGenerator());
  for (const TCase& Case : Cases)
  {
    for (int Run = 0; Run < 2; ++Run)
    {
      // Set inside the inner loop because Generate moves the state on; without it the second run
      // would continue the sequence and give another name.
      gRandomState = Case.mSeed;
      EXPECT_EQ(gUtf8(pGenerator->Generate()), Case.mName) << Case.mSeed;
    }
  }
}

TEST(TMorvexProgramNameGeneratorTest, NamesUseListedWordsWithoutNeighboursOfTheSameStart)
{
  TPtr<TMorvexProgramNameGenerator> pGenerator(new TMorvexProgramNameGenerator());
  const std::set<std::string> Adverbs = SWordSet(pGenerator->Adverbs());
  const std::set<std::string> Adjectives = SWordSet(pGenerator->Adjectives());
  const std::set<std::string> Nouns = SWordSet(pGenerator->Nouns());

  // Counts by form: 0 is adverb adjective, 1 adjective noun, 2 adverb adjective noun, 3 adjective
  // adjective noun.
  int Forms[4] = {};
  gRandomState = 424242;
  for (int i = 0; i < 4000; ++i)
  {
    const std::string Name = gUtf8(pGenerator->Generate());
    const std::vector<std::string> Words = SSplit(Name);
    ASSERT_TRUE(Words.size() == 2 || Words.size() == 3) << Name;

    for (size_t w = 1; w < Words.size(); ++w)
    {
      ASSERT_NE(Words[w].substr(0, 2), Words[w - 1].substr(0, 2)) << Name;
    }

    const std::string& Last = Words.back();
    const std::string& BeforeLast = Words[Words.size() - 2];
    // The adverb list decides first. A word listed as both adverb and adjective could send an
    // adjective-noun name here, where its noun would fail the adjective check.
    if (Words.size() == 2 && Adverbs.count(Words[0]))
    {
      ASSERT_EQ(Adjectives.count(Last), 1u) << Name;
      ++Forms[0];
    }
    else
    {
      ASSERT_EQ(Adjectives.count(BeforeLast), 1u) << Name;
      ASSERT_EQ(Nouns.count(Last), 1u) << Name;
      if (Words.size() == 2)
      {
        ++Forms[1];
      }
      else
      {
        ASSERT_TRUE(Adverbs.count(Words[0]) || Adjectives.count(Words[0])) << Name;
        ++Forms[Adverbs.count(Words[0]) ? 2 : 3];
      }
    }
  }

  // One in six, one in three, one in four, one in four.
  EXPECT_NEAR(Forms[0], 4000 / 6, 120);
  // The two three-word forms share the remaining half, about 1000 names each. The margin of 120 is
  // at least four standard deviations for each form (about 30 at one in three), and the fixed seed
  // makes the counts repeat.
  EXPECT_NEAR(Forms[1], 4000 / 3, 120);
  EXPECT_NEAR(Forms[2], 4000 / 4, 120);
  EXPECT_NEAR(Forms[3], 4000 / 4, 120);
}

TEST(TMorvexProgramNameGeneratorTest, PickWordAvoidsTheStartOfThePreviousWord)
{
  TPtr<TMorvexProgramNameGenerator> pGenerator(new TMorvexProgramNameGenerator());
  const TList<TString>& Nouns = pGenerator->Nouns();

  gRandomState = 99;
  for (int i = 0; i < 500; ++i)
  {
    // "Ca" is the most common start among the nouns.
    const TString Word = pGenerator->PickWord(Nouns, TString("Cactus"));
    ASSERT_NE(gUtf8(Word.SubString(0, 2)), "Ca");
    ASSERT_NE(Nouns.Find(Word), -1);
  }

  // Without a previous word the first and the last word can come too.
  bool SawFirst = false;
  // Rounding gives the two ends half the share of other words: with 291 adverbs about 1 in 580
  // each. 20000 picks bring some 34 of each, and the loop stops once both were seen.
  bool SawLast = false;
  for (int i = 0; i < 20000 && !(SawFirst && SawLast); ++i)
  {
    const TString Word = pGenerator->PickWord(pGenerator->Adverbs(), TString());
    SawFirst = SawFirst || Word == pGenerator->Adverbs().First();
    SawLast = SawLast || Word == pGenerator->Adverbs().Last();
  }
  EXPECT_TRUE(SawFirst);
  EXPECT_TRUE(SawLast);
}
