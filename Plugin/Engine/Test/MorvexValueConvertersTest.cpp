/*
 * Checks how value converters turn a normalised parameter value from 0 to 1 into a display number
 * and a text, and how typed text becomes a value again. A test builds a converter over a display
 * range, then runs tables through ExpectTexts for the way out and ExpectParses for the way in,
 * with single calls for the numbers in between. Numbers typed outside the range are clamped, while
 * a text that does not parse must leave the output as it was. Quantising is state kept in the
 * converter, so SetQuantized changes what the later checks of the same test expect. The last test
 * covers the cache that stands in front of a converter.
 */
#include "Plugin/Engine/Source/MorvexValueConverters.h"

#include "Framework/CoreTypes/Source/Pointer.h"

#include "Plugin/Engine/Test/EngineTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
  // A value no parse would write.
  const float kUntouched = -12345.0f;

  // One row of a text table: the text must match exactly, decimals and spaces included.
  struct TTextCase
  {
    float mValue;
    const char* mText;
  };

  // One row of a parse table. mValue counts only where mParses is true; the 0.0f in failing rows
  // is a filler that is not compared.
  struct TParseCase
  {
    const char* mText;
    bool mParses;
    float mValue;
  };

  // A wrong row does not end the loop, so one run reports every bad row. The value is printed
  // because the failure points at this shared line and not at the table.
  void ExpectTexts(const TMorvexValueConverter& Converter, const TTextCase* pCases, int Count)
  {
    for (int i = 0; i < Count; ++i)
    {
      EXPECT_EQ(gUtf8(Converter.ValueToText(pCases[i].mValue)), pCases[i].mText)
        << "value " << pCases[i].mValue;
    }
  }

  // Checks the result flag and the output together: a parsed text must give the expected value,
  // and a refused one must not touch the output.
  void ExpectParses(const TMorvexValueConverter& Converter, const TParseCase* pCases, int Count)
  {
    for (int i = 0; i < Count; ++i)
    {
      // Set again for each row, or the value of an earlier row could pass for the result of this
      // one.
      float Value = kUntouched;
      const bool Parsed = Converter.TextToValue(TString(pCases[i].mText), Value);
      EXPECT_EQ(Parsed, pCases[i].mParses) << "text '" << pCases[i].mText << "'";
      if (pCases[i].mParses)
      {
        // Expected values such as 0.55 or 1/3 have no exact float, so a small difference is
        // allowed.
        EXPECT_NEAR(Value, pCases[i].mValue, 1e-6) << "text '" << pCases[i].mText << "'";
      }
      else
      {
        // An exact comparison works here, as nothing may have been computed into Value.
        EXPECT_EQ(Value, kUntouched) << "text '" << pCases[i].mText << "' wrote a value";
      }
    }
  }

  // The order of the names matters: a name's index is its display value, so moving one changes the
  // values the tables expect.
  TList<TString> SNames(std::initializer_list<const char*> Names)
  {
    TList<TString> Result;
    for (const char* pName : Names)
    {
      Result.Append(TString(pName));
    }
    return Result;
  }

  // Each call makes a new converter, so a quantise flag set by one test cannot reach another.
  TPtr<TMorvexValueConverter> SPercent()
  {
    return new TMorvexValueConverter(0.0f, 100.0f, "%", TString(), "%.01f", "%f");
  }
}

// =================================================================================================

TEST(TMorvexValueConverterTest, LinearTextsAndParsing)
{
  const TPtr<TMorvexValueConverter> pConverter = SPercent();

  const TTextCase Texts[] = {
    { 0.123f, "12.3" }, { 0.0f, "0.0" }, { 1.0f, "100.0" },
    // Display values are clamped to the range.
    { 1.5f, "100.0" }, { -0.5f, "0.0" },
  };
  ExpectTexts(*pConverter, Texts, (int)std::size(Texts));

  // A text is read as a display number, clamped to 0..100 and then scaled: "150" becomes 100 and
  // gives 1.0, "-20" becomes 0 and gives 0.0. Leading spaces, a trailing unit and a decimal comma
  // are accepted; a text without a number is refused.
  const TParseCase Parses[] = {
    { "55", true, 0.55f }, { "55 %", true, 0.55f }, { "  12.5", true, 0.125f },
    { "12,5", true, 0.125f }, { "150", true, 1.0f }, { "-20", true, 0.0f },
    { "abc", false, 0.0f }, { "", false, 0.0f },
  };
  ExpectParses(*pConverter, Parses, (int)std::size(Parses));

  EXPECT_EQ(gUtf8(pConverter->Unit()), "%");
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(0.25f), 25.0f);
  EXPECT_FLOAT_EQ(pConverter->DisplayToValue(25.0f), 0.25f);
  // The linear conversion clamps by itself, unlike the frequency converter's, which goes past 1
  // for large inputs.
  EXPECT_FLOAT_EQ(pConverter->DisplayToValue(250.0f), 1.0f);
}

TEST(TMorvexValueConverterTest, QuantisedValuesRoundHalvesAwayFromZero)
{
  // The range is symmetric about zero so that halves of both signs can be tested. One display step
  // is 1/200 of the value range.
  const TPtr<TMorvexValueConverter> pConverter =
    new TMorvexValueConverter(-100.0f, 100.0f, "%", TString(), "%.01f", "%f");
  EXPECT_FALSE(pConverter->IsQuantized());
  // Possible through the const TPtr, because the const is on the pointer and not on the converter.
  pConverter->SetQuantized(true);

  // -2.5 rounds to -3 and 2.5 to 3.
  EXPECT_FLOAT_EQ(pConverter->DisplayToValue(-2.5f), 97.0f / 200.0f);
  EXPECT_FLOAT_EQ(pConverter->DisplayToValue(2.5f), 103.0f / 200.0f);
  // -100 + 200 * 0.5125 = 2.5, which rounds to 3.
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(0.5125f), 3.0f);
  // Quantised texts use no decimals, whatever the display format.
  EXPECT_EQ(gUtf8(pConverter->ValueToText(0.5125f)), "3");

  // The halves go away from zero on both sides. Adding 0.5 and taking the floor would turn -0.5
  // into 0 instead of -1.
  EXPECT_FLOAT_EQ(TMorvexValueConverter::SRound(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(TMorvexValueConverter::SRound(-0.5f), -1.0f);
  EXPECT_FLOAT_EQ(TMorvexValueConverter::SRound(0.49f), 0.0f);
  EXPECT_FLOAT_EQ(TMorvexValueConverter::SRound(-1.49f), -1.0f);
}

TEST(TMorvexValueConverterTest, PrefixIsWrittenAndRemovedAgain)
{
  const TPtr<TMorvexValueConverter> pJitter =
    new TMorvexValueConverter(0.0f, 100.0f, "%", "+/- ", "%.01f", "%f");

  EXPECT_EQ(gUtf8(pJitter->ValueToText(0.25f)), "+/- 25.0");
  EXPECT_EQ(gUtf8(pJitter->Unit()), "%");

  // The prefix is optional when reading, but it is no number itself: "+/- " alone leaves nothing
  // to parse and must fail, even though it holds sign characters.
  const TParseCase Parses[] = {
    { "+/- 30", true, 0.3f }, { "+/- 30 %", true, 0.3f }, { "30", true, 0.3f },
    { "+/- ", false, 0.0f },
  };
  ExpectParses(*pJitter, Parses, (int)std::size(Parses));
}

TEST(TMorvexValueConverterTest, NonFiniteValuesReadAsSpecialTexts)
{
  // NaN has no place in the range, so the text must name it instead of showing a clamped or
  // formatted number.
  const TPtr<TMorvexValueConverter> pConverter = SPercent();
  EXPECT_EQ(gUtf8(pConverter->ValueToText(std::nanf(""))), "NaN");
}

// =================================================================================================

TEST(TMorvexEnumValueConverterTest, IndexesNamesAndParsing)
{
  // Five names give the display range 0 to 4, so neighbouring names lie 0.25 apart in value.
  const TPtr<TMorvexValueConverter> pFilter = new TMorvexEnumValueConverter(
    SNames({ "Off", "Lowpass", "Bandpass", "Bandstop", "Highpass" }));

  EXPECT_FLOAT_EQ(pFilter->RangeMin(), 0.0f);
  EXPECT_FLOAT_EQ(pFilter->RangeMax(), 4.0f);
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(0.5f), 2.0f);
  // 4 * 0.49 = 1.96 rounds to 2.
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(0.49f), 2.0f);
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(1.7f), 4.0f);
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(-0.3f), 0.0f);
  EXPECT_FLOAT_EQ(pFilter->DisplayToValue(2.0f), 0.5f);
  // Only the way to the display rounds to an index. Back from the display, 1.5 stays between two
  // names: 1.5 / 4 = 0.375.
  EXPECT_FLOAT_EQ(pFilter->DisplayToValue(1.5f), 0.375f);
  EXPECT_FLOAT_EQ(pFilter->DisplayToValue(7.0f), 1.0f);

  const TTextCase Texts[] = {
    { 0.0f, "Off" }, { 0.25f, "Lowpass" }, { 0.5f, "Bandpass" }, { 0.49f, "Bandpass" },
    { 0.75f, "Bandstop" }, { 1.0f, "Highpass" }, { 1.7f, "Highpass" }, { -0.3f, "Off" },
  };
  ExpectTexts(*pFilter, Texts, (int)std::size(Texts));

  // Upper and lower case count as equal. "band" fits both Bandpass and Bandstop and takes the
  // earlier one, index 2 of 4 = 0.5. "pass" occurs only inside names, and "Lowpass filter" is
  // longer than the name it starts with, so both fail.
  const TParseCase Parses[] = {
    // The first name that begins with the text.
    { "band", true, 0.5f }, { "BANDSTOP", true, 0.75f }, { "high", true, 1.0f },
    { "o", true, 0.0f },
    { "pass", false, 0.0f }, { "", false, 0.0f }, { "Lowpass filter", false, 0.0f },
  };
  ExpectParses(*pFilter, Parses, (int)std::size(Parses));
}

TEST(TMorvexEnumValueConverterTest, EveryNameReadsBackAsItself)
{
  // "Stop" begins "Stop / Start" too: the equal name must win.
  const TPtr<TMorvexValueConverter> pPlayMode = new TMorvexEnumValueConverter(
    SNames({ "Stop / Start", "Stop", "Start / Stop", "Start" }));

  // Four names lie 1/3 apart. The ASSERT stops the test on a refused text, since Parsed would then
  // still hold kUntouched.
  for (int i = 0; i < 4; ++i)
  {
    const float Value = (float)i / 3.0f;
    float Parsed = kUntouched;
    ASSERT_TRUE(pPlayMode->TextToValue(pPlayMode->ValueToText(Value), Parsed));
    EXPECT_FLOAT_EQ(Parsed, Value) << gUtf8(pPlayMode->ValueToText(Value));
  }

  // "stop" equals the second name and gives 1/3, although the first name also begins with it.
  // "Sto" equals none, so the first name that begins with it wins, at 0. "Start /" rules out plain
  // "Start" and leaves index 2.
  const TParseCase Parses[] = {
    { "stop", true, 1.0f / 3.0f }, { "Sto", true, 0.0f }, { "start", true, 1.0f },
    { "Start /", true, 2.0f / 3.0f },
  };
  ExpectParses(*pPlayMode, Parses, (int)std::size(Parses));
}

// =================================================================================================

TEST(TMorvexPowerOfTwoValueConverterTest, DisplayValuesAndTexts)
{
  // The value moves linearly through the exponent, from 2 (4) to 8 (256): display = 2^(2 + 6 *
  // value). So 0.5 gives 2^5 = 32 and not the middle of 4 and 256.
  const TPtr<TMorvexValueConverter> pConverter =
    new TMorvexPowerOfTwoValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");

  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(0.0f), 4.0f);
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(0.5f), 32.0f);
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(1.0f), 256.0f);
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(1.5f), 256.0f);
  // log2(50) is about 5.644, so the value is about 3.644 / 6 = 0.607.
  EXPECT_NEAR(pConverter->DisplayToValue(50.0f), (std::log2(50.0) - 2.0) / 6.0, 1e-6);
  // Unquantised texts carry two decimals here, although the format passed in asks for one.
  EXPECT_EQ(gUtf8(pConverter->ValueToText(0.5f)), "32.00");
  EXPECT_EQ(gUtf8(pConverter->ValueToText(1.0f / 12.0f)), "5.66");

  pConverter->SetQuantized(true);
  // The exponent is rounded: 2 + 6 * 0.55 = 5.3 gives 2^5.
  EXPECT_FLOAT_EQ(pConverter->ValueToDisplay(0.55f), 32.0f);
  // The exponent of 50, about 5.64, rounds to 6, so the value is that of 64: (6 - 2) / 6.
  EXPECT_FLOAT_EQ(pConverter->DisplayToValue(50.0f), 4.0f / 6.0f);
  EXPECT_EQ(gUtf8(pConverter->ValueToText(0.55f)), "32");

  // Clamping applies to the display number: "1000" ends at 256 and "1" at 4. Zero or less is
  // outside the range as well.
  const TParseCase Parses[] = {
    { "64", true, 4.0f / 6.0f }, { "1000", true, 1.0f }, { "1", true, 0.0f },
    { "x", false, 0.0f },
  };
  ExpectParses(*pConverter, Parses, (int)std::size(Parses));
}

// =================================================================================================

TEST(TMorvexBeatTimeValueConverterTest, QuantisedTexts)
{
  // The display value is a note division d. Up to 4 it reads as 4 / d beats, above that as "1 /
  // d".
  const TPtr<TMorvexValueConverter> pTime =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  pTime->SetQuantized(true);

  const TTextCase Texts[] = {
    { 0.0f, "1 beat" }, { 1.0f / 6.0f, "1 / 8th" }, { 2.0f / 6.0f, "1 / 16th" },
    { 0.5f, "1 / 32nd" }, { 4.0f / 6.0f, "1 / 64th" }, { 5.0f / 6.0f, "1 / 128th" },
    { 1.0f, "1 / 256th" },
    // 2 + 6 / 12 = 2.5 rounds up to a division of 8.
    { 1.0f / 12.0f, "1 / 8th" },
  };
  ExpectTexts(*pTime, Texts, (int)std::size(Texts));

  // Divisions of a quarter note and longer read in beats.
  const TPtr<TMorvexValueConverter> pTransition =
    new TMorvexBeatTimeValueConverter(1.0f, 16.0f, TString(), TString(), "%.01f", "%f");
  pTransition->SetQuantized(true);
  // The exponent runs from 0 to 4, so each step of 0.25 doubles the division: 1, 2, 4, 8, 16. The
  // text changes its form between 4, "1 beat", and 8, "1 / 8th".
  const TTextCase TransitionTexts[] = {
    { 0.0f, "4 beats" }, { 0.25f, "2 beats" }, { 0.5f, "1 beat" }, { 0.75f, "1 / 8th" },
    { 1.0f, "1 / 16th" },
  };
  ExpectTexts(*pTransition, TransitionTexts, (int)std::size(TransitionTexts));

  const TPtr<TMorvexValueConverter> pSlowDown =
    new TMorvexBeatTimeValueConverter(0.5f, 64.0f, TString(), TString(), "%.01f", "%f");
  pSlowDown->SetQuantized(true);
  // A range may start below 1: exponents -1 to 6 make seven steps. Value 0 is division 0.5, thus 4
  // / 0.5 = 8 beats, and 3/7 is 2^2 = 4, one beat.
  const TTextCase SlowDownTexts[] = {
    { 0.0f, "8 beats" }, { 1.0f / 7.0f, "4 beats" }, { 3.0f / 7.0f, "1 beat" },
    { 1.0f, "1 / 64th" },
  };
  ExpectTexts(*pSlowDown, SlowDownTexts, (int)std::size(SlowDownTexts));
}

TEST(TMorvexBeatTimeValueConverterTest, FreeTextsCarryDecimalsAndNoSuffix)
{
  const TPtr<TMorvexValueConverter> pTime =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");

  // 2^2.5 is about 5.66, which is no whole division, so an ordinal ending such as "th" would make
  // no sense. The singular "beat" is kept with decimals too.
  const TTextCase Texts[] = {
    { 1.0f / 12.0f, "1 / 5.66" }, { 0.5f, "1 / 32.00" }, { 0.0f, "1.00 beat" },
  };
  ExpectTexts(*pTime, Texts, (int)std::size(Texts));

  const TPtr<TMorvexValueConverter> pSlowDown =
    new TMorvexBeatTimeValueConverter(0.5f, 64.0f, TString(), TString(), "%.01f", "%f");
  EXPECT_EQ(gUtf8(pSlowDown->ValueToText(1.0f / 7.0f)), "4.00 beats");
  // 3/7 has no exact float, so the division may land a hair beside 4. The text must still use the
  // beat form and the singular.
  EXPECT_EQ(gUtf8(pSlowDown->ValueToText(3.0f / 7.0f)), "1.00 beat");
  EXPECT_EQ(gUtf8(pSlowDown->ValueToText(2.0f / 7.0f)), "2.00 beats");
}

TEST(TMorvexBeatTimeValueConverterTest, TextsParseBackToDivisions)
{
  const TPtr<TMorvexValueConverter> pTime =
    new TMorvexBeatTimeValueConverter(4.0f, 256.0f, TString(), TString(), "%.01f", "%f");
  pTime->SetQuantized(true);

  // Beats are turned into a division by 4 / beats: "0.5 beats" is 8 = 2^3, value (3 - 2) / 6. A
  // bare number is taken as the division itself, so "16" equals "1 / 16th". Zero and negative
  // beats have no division and fail instead of being clamped.
  const TParseCase Parses[] = {
    // 2 beats is a division of 2, clamped up to 4.
    { "2 beats", true, 0.0f }, { "1 beat", true, 0.0f }, { "BEATS 1", true, 0.0f },
    { "0.5 beats", true, 1.0f / 6.0f },
    { "1 / 16th", true, 2.0f / 6.0f }, { "1/64", true, 4.0f / 6.0f },
    { "1 / 1000", true, 1.0f }, { "16", true, 2.0f / 6.0f },
    { "0 beats", false, 0.0f }, { "-1 beats", false, 0.0f }, { "some beats", false, 0.0f },
    { "1 / 2 / 3", false, 0.0f }, { "1 / x", false, 0.0f }, { "x", false, 0.0f },
  };
  ExpectParses(*pTime, Parses, (int)std::size(Parses));

  // Every text the converter writes reads back as its value.
  for (int Exponent = 2; Exponent <= 8; ++Exponent)
  {
    const float Value = (float)(Exponent - 2) / 6.0f;
    float Parsed = kUntouched;
    ASSERT_TRUE(pTime->TextToValue(pTime->ValueToText(Value), Parsed));
    EXPECT_NEAR(Parsed, Value, 1e-6) << gUtf8(pTime->ValueToText(Value));
  }

  const TPtr<TMorvexValueConverter> pSlowDown =
    new TMorvexBeatTimeValueConverter(0.5f, 64.0f, TString(), TString(), "%.01f", "%f");
  pSlowDown->SetQuantized(true);
  // Here "2 beats" lies inside the range, unlike above: division 2 = 2^1, value (1 + 1) / 7.
  const TParseCase SlowDownParses[] = {
    { "8 beats", true, 0.0f }, { "2 beats", true, 2.0f / 7.0f }, { "1 beat", true, 3.0f / 7.0f },
  };
  ExpectParses(*pSlowDown, SlowDownParses, (int)std::size(SlowDownParses));
}

// =================================================================================================

TEST(TMorvexFrequencyValueConverterTest, AudioTaperCurve)
{
  // The curve is min + (max - min) * (10^(2 * value) - 1) / 99, which gives the low frequencies
  // more of the travel.
  const TPtr<TMorvexValueConverter> pFilter =
    new TMorvexFrequencyValueConverter(20.0f, 20000.0f, "Hz", TString(), "%.00f", "%f");

  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(0.0f), 20.0f);
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(-0.5f), 20.0f);
  EXPECT_FLOAT_EQ(pFilter->ValueToDisplay(1.0f), 20000.0f);
  EXPECT_NEAR(pFilter->ValueToDisplay(0.5f), 20.0 + 19980.0 * 9.0 / 99.0, 0.01);
  // 20 + 19980 * 9 / 99 is about 1836.4, written without decimals.
  EXPECT_EQ(gUtf8(pFilter->ValueToText(0.5f)), "1836");

  for (float Value : { 0.01f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
  {
    EXPECT_NEAR(pFilter->DisplayToValue(pFilter->ValueToDisplay(Value)), Value, 1e-6);
  }

  // Not clamped: the text parse clamps before converting.
  EXPECT_FLOAT_EQ(pFilter->DisplayToValue(10.0f), 0.0f);
  // Only the upper side is open: 10 Hz, below the range, gives 0, while 40000 Hz gives more than
  // 1.
  EXPECT_GT(pFilter->DisplayToValue(40000.0f), 1.0f);
  float Parsed = kUntouched;
  ASSERT_TRUE(pFilter->TextToValue("40000 Hz", Parsed));
  EXPECT_FLOAT_EQ(Parsed, 1.0f);

  const TPtr<TMorvexValueConverter> pModulator =
    new TMorvexFrequencyValueConverter(1.0f, 5000.0f, "Hz", TString(), "%.00f", "%f");
  // (440 - 1) / 4999 * 99 + 1 is about 9.694, and half its base-10 logarithm is about 0.4933.
  const float Value440 = pModulator->DisplayToValue(440.0f);
  EXPECT_NEAR(Value440, 0.4933, 1e-4);
  EXPECT_EQ(gUtf8(pModulator->ValueToText(Value440)), "440");
  // Parsed still holds 1.0 from the filter, so the next check can only pass if this call writes
  // it.
  ASSERT_TRUE(pModulator->TextToValue("440", Parsed));
  EXPECT_FLOAT_EQ(Parsed, Value440);
}

// =================================================================================================

TEST(TMorvexPanningValueConverterTest, TextsAndParsing)
{
  const TPtr<TMorvexValueConverter> pPan = new TMorvexPanningValueConverter();

  EXPECT_FLOAT_EQ(pPan->ValueToDisplay(0.0f), -100.0f);
  EXPECT_FLOAT_EQ(pPan->ValueToDisplay(0.75f), 50.0f);
  EXPECT_TRUE(pPan->Unit().IsEmpty());

  // Texts show half the display value and a side letter: 0.75 is display 50 and reads "25 R". That
  // is why the unit is empty.
  const TTextCase Texts[] = {
    { 0.75f, "25 R" }, { 0.25f, "25 L" }, { 0.5f, "Center" }, { 0.0f, "50 L" },
    { 1.0f, "50 R" }, { 0.6f, "10 R" },
  };
  ExpectTexts(*pPan, Texts, (int)std::size(Texts));

  // A number other than zero needs its side, so "12" is refused, and a word such as "left" is not
  // taken for a side. "30 l" is display -60, value 40 / 200 = 0.2; "80 r" is clamped to the right
  // end.
  const TParseCase Parses[] = {
    { "Center", true, 0.5f }, { "center", true, 0.5f }, { " 0 ", true, 0.5f },
    { "30 l", true, 0.2f }, { "25 R", true, 0.75f }, { "80 r", true, 1.0f },
    { "60 L", true, 0.0f },
    { "left", false, 0.0f }, { "12", false, 0.0f }, { "abc", false, 0.0f }, { "", false, 0.0f },
  };
  ExpectParses(*pPan, Parses, (int)std::size(Parses));
}

// =================================================================================================

TEST(TMorvexLofiBitDepthConverterTest, OriginalAtTheTop)
{
  // The range 1 to 13 has 12 steps, so a value shows 1 + 12 * value bits. The top end is shown as
  // a word instead of a number.
  const TPtr<TMorvexValueConverter> pBits =
    new TMorvexLofiBitDepthConverter(1.0f, 13.0f, "Bit", TString(), "%.02f", "%f");

  const TTextCase Texts[] = {
    { 1.0f, "Original" }, { 7.0f / 12.0f, "8.00" }, { 0.0f, "1.00" }, { 0.55f, "7.60" },
  };
  ExpectTexts(*pBits, Texts, (int)std::size(Texts));

  pBits->SetQuantized(true);
  const TTextCase QuantisedTexts[] = {
    { 0.5f, "7" }, { 0.55f, "8" },
    // 12.88 rounds to the top of the range.
    { 0.99f, "Original" },
  };
  ExpectTexts(*pBits, QuantisedTexts, (int)std::size(QuantisedTexts));

  // The word is accepted with text after it and in either case. "7" gives (7 - 1) / 12 = 0.5, and
  // "40" is clamped to 13, the top.
  const TParseCase Parses[] = {
    { "original", true, 1.0f }, { "ORIGINAL bits", true, 1.0f }, { "7", true, 0.5f },
    { "7 Bit", true, 0.5f }, { "40", true, 1.0f }, { "abc", false, 0.0f },
  };
  ExpectParses(*pBits, Parses, (int)std::size(Parses));
}

// A DSP device converts a scene value again only when it changed: the
// cache must follow the value, the converter's quantise flag and the
// quantisation asked for, and answer what the converter answers.
TEST(TMorvexDisplayValueCacheTest, FollowsValueAndQuantisation)
{
  const TPtr<TMorvexValueConverter> pSteps =
    new TMorvexValueConverter(0.0f, 10.0f, TString(), TString(), "%.01f", "%f");
  // One cache serves all the steps, since a stale answer can only show after an earlier
  // conversion.
  TMorvexDisplayValueCache Cache;

  struct TStep
  {
    float mValue;
    bool mFlag;       // the converter's quantise flag
    float mDisplay;   // the one-argument conversion
  };
  // The order matters: each row is judged against what the row before left in the cache. Going
  // from 0.36 quantised to 0.36 free changes the flag alone, and 4.0 must not survive it. The last
  // two rows compare equal as floats and share one answer.
  const TStep kSteps[] =
  {
    { 0.25f, false, 2.5f },
    { 0.25f, false, 2.5f },
    { 0.25f, true, 3.0f },     // only the flag changed
    { 0.34f, true, 3.0f },
    { 0.36f, true, 4.0f },
    { 0.36f, false, 3.6f },
    { 0.0f, false, 0.0f },
    { -0.0f, false, 0.0f },
  };
  for (const TStep& Step : kSteps)
  {
    pSteps->SetQuantized(Step.mFlag);
    EXPECT_FLOAT_EQ(Cache.Display(pSteps, Step.mValue), Step.mDisplay)
      << "value " << Step.mValue << " flag " << Step.mFlag;
  }

  // The two-argument conversion follows the quantisation it is given,
  // whatever the flag says.
  TMorvexDisplayValueCache Given;
  // The flag stays on for all three calls, so the results of 2.5 can only come from the argument.
  pSteps->SetQuantized(true);
  EXPECT_FLOAT_EQ(Given.Display(pSteps, 0.25f, false), 2.5f);
  EXPECT_FLOAT_EQ(Given.Display(pSteps, 0.25f, true), 3.0f);
  // Going back to the first question after a different one shows that the answer for true is not
  // kept for false.
  EXPECT_FLOAT_EQ(Given.Display(pSteps, 0.25f, false), 2.5f);

  // The audio-taper curve: 20 Hz to 20 kHz, 0.5 is (10 - 1) / 99 of it.
  const TPtr<TMorvexValueConverter> pFrequency =
    new TMorvexFrequencyValueConverter(20.0f, 20000.0f, "Hz", TString(), "%.0f", "%f");
  TMorvexDisplayValueCache FrequencyCache;
  EXPECT_NEAR(FrequencyCache.Display(pFrequency, 0.5f), 20.0 + 19980.0 * 9.0 / 99.0, 0.01);
  EXPECT_NEAR(FrequencyCache.Display(pFrequency, 1.0f), 20000.0, 0.01);
  EXPECT_NEAR(FrequencyCache.Display(pFrequency, 0.0f), 20.0, 0.001);
}
