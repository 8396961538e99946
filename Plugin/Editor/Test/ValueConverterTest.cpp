// The value converters' arithmetic and texts, on plain numbers.

#include "Plugin/Editor/Source/ValueConverter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
  // A display range and the two steps the converter must derive from it. In each row the large
  // step is ten times the small one.
  struct TFloatStepCase
  {
    float mDisplayMin;
    float mDisplayMax;
    float mSmall;
    float mLarge;
  };

  class TFloatSteps : public ::testing::TestWithParam<TFloatStepCase> { };
}

TEST_P(TFloatSteps, FollowTheDisplayRange)
{
  const TFloatStepCase& Case = GetParam();
  TPtr<TValueConverter<float> > pConverter(new TValueConverter<float>(Case.mDisplayMin,
    Case.mDisplayMax, TString("%"), TString(), TString("%.1f"), TString("%g")));
  EXPECT_FLOAT_EQ(pConverter->SmallStep(), Case.mSmall);
  EXPECT_FLOAT_EQ(pConverter->LargeStep(), Case.mLarge);
  // On a value range equal to the display range the steps are the stored ones.
  EXPECT_FLOAT_EQ(pConverter->StepSize(0.0f, Case.mDisplayMin, Case.mDisplayMax), Case.mSmall);
  // Dragging shares the large step: the drag call is held to the same number as LargeStep().
  EXPECT_FLOAT_EQ(pConverter->LargeDragStepSize(0.0f, Case.mDisplayMin, Case.mDisplayMax),
    Case.mLarge);
}

// The small step is a hundredth of the span: 10.4 is rounded to 10 and gives 0.1, not 0.104. A
// span of 0.4 stays as it is, since rounding would make it 0 and leave no step. For -50..50 the
// maximum of 50 gives 0.5.
INSTANTIATE_TEST_SUITE_P(Ranges, TFloatSteps, ::testing::Values(
  TFloatStepCase { 0.0f, 100.0f, 1.0f, 10.0f },
  // Around zero only the maximum counts.
  TFloatStepCase { -50.0f, 50.0f, 0.5f, 5.0f },
  // Spans above 0.5 are rounded first.
  TFloatStepCase { 0.0f, 10.4f, 0.1f, 1.0f },
  TFloatStepCase { 0.0f, 0.4f, 0.004f, 0.04f },
  TFloatStepCase { 3.0f, 3.0f, 0.0f, 0.0f }),
  [](const ::testing::TestParamInfo<TFloatStepCase>& Info)
  {
    // The index keeps the names unique and free of points and minus signs, which the test
    // framework does not accept in a name.
    return "Range" + std::to_string(Info.index);
  });

TEST(TValueConverterTest, StepsScaleToTheValueRangeAndVanishWithoutADisplayRange)
{
  TValueConverter<float> Percent(0.0f, 100.0f, TString("%"), TString(), TString("%.3f"),
    TString("%g"));
  // A knob's 0..1 range: one percent of it.
  EXPECT_FLOAT_EQ(Percent.StepSize(0.5f, 0.0f, 1.0f), 0.01f);
  // The stored large step of 10, scaled by the value span over the display span: 10 × 1 / 100.
  EXPECT_FLOAT_EQ(Percent.LargeStepSize(0.5f, 0.0f, 1.0f), 0.1f);

  // With equal ends the display span is 0 and cannot serve as a divisor; the steps must come out
  // as exactly 0, not as infinity or NaN.
  TValueConverter<float> Flat(7.0f, 7.0f, TString(), TString(), TString("%g"), TString("%g"));
  EXPECT_EQ(Flat.StepSize(0.5f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Flat.LargeDragStepSize(0.5f, 0.0f, 1.0f), 0.0f);

  // Integer steps are 1 and 10 here, although a hundredth of the span of 14 would be less than 1.
  TValueConverter<int> Count(2, 16, TString(), TString(), TString("%d"), TString("%d"));
  EXPECT_EQ(Count.StepSize(8, 2, 16), 1);
  EXPECT_EQ(Count.LargeStepSize(8, 2, 16), 10);
  // Truncated: 1 × 7 / 14 and 10 × 7 / 14.
  EXPECT_EQ(Count.StepSize(3, 0, 7), 0);
  EXPECT_EQ(Count.LargeStepSize(3, 0, 7), 5);
  // The same empty span for integers, where a division by zero would be undefined behaviour and
  // not just a wrong number.
  TValueConverter<int> FlatInt(5, 5, TString(), TString(), TString("%d"), TString("%d"));
  EXPECT_EQ(FlatInt.LargeStepSize(8, 2, 16), 0);
}

TEST(TValueConverterTest, LogarithmicStepsGrowWithTheValue)
{
  TValueConverter<float> Converter(0.0f, 100.0f, TString(), TString(), TString("%g"),
    TString("%g"));
  Converter.SetLogarithmic(true);
  // The expected steps fit (100^v - 1) / 99: 1 at v = 1 and 9 / 99 at v = 0.5. At v = 0 that would
  // be 0 and a knob could never leave its lower end, so 0.001 is expected there.
  EXPECT_FLOAT_EQ(Converter.StepSize(0.0f, 0.0f, 1.0f), 0.001f);
  EXPECT_FLOAT_EQ(Converter.StepSize(1.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(Converter.StepSize(0.5f, 0.0f, 1.0f), 9.0f / 99.0f);
}

TEST(TValueConverterTest, MapsBetweenValueAndDisplayRanges)
{
  TValueConverter<float> Converter(-50.0f, 50.0f, TString(), TString(), TString("%g"),
    TString("%g"));
  // -50 + 0.25 × 100 = -25, and back (25 + 50) / 100 = 0.75.
  EXPECT_FLOAT_EQ(Converter.ValueToDisplay(0.25f, 0.0f, 1.0f), -25.0f);
  EXPECT_FLOAT_EQ(Converter.DisplayToValue(25.0f, 0.0f, 1.0f), 0.75f);
  // An empty value range has no proportion to map; the result is the display minimum.
  EXPECT_FLOAT_EQ(Converter.ValueToDisplay(0.3f, 0.5f, 0.5f), -50.0f);
  // A drag over the full 250 pixels covers the whole value range, so 2 pixels are 2 / 250 of it. A
  // drag length of 0 yields no change.
  EXPECT_FLOAT_EQ(Converter.DragDelta(2, 250, 0.0f, 1.0f), 2.0f / 250.0f);
  EXPECT_EQ(Converter.DragDelta(0, 250, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Converter.DragDelta(5, 0, 0.0f, 1.0f), 0.0f);

  // Positions run from 0 to the given length of 10. Position 14 is held at the end of the range,
  // as is the value 2.0 on the way back.
  EXPECT_FLOAT_EQ(Converter.PositionToValue(10, 3, 0.0f, 1.0f), 0.3f);
  EXPECT_FLOAT_EQ(Converter.PositionToValue(10, 14, 0.0f, 1.0f), 1.0f);
  // 5.5 is cut to 5, not rounded to 6.
  EXPECT_EQ(Converter.ValueToPosition(10, 0.55f, 0.0f, 1.0f), 5);
  EXPECT_EQ(Converter.ValueToPosition(10, 2.0f, 0.0f, 1.0f), 10);
  EXPECT_EQ(Converter.ValueToPosition(10, 0.5f, 1.0f, 1.0f), 0);
}

TEST(TValueConverterTest, TextsCarryPrefixAndUnit)
{
  TValueConverter<float> Converter(0.0f, 100.0f, TString("ms"), TString("~"), TString("%.1f"),
    TString("%g"));
  EXPECT_EQ(Converter.ValueToText(0.25f, 0.0f, 1.0f), TString("~25.0 ms"));

  struct TCase
  {
    const char* mpText;
    bool mParses;
    // For rejected texts this is the -1 that Value starts with. It lies outside 0..1, so it cannot
    // be mistaken for a parsed value.
    float mValue;
  };
  const TCase kCases[] = {
    { "~40", true, 0.4f },
    // The prefix is optional, the unit is ignored by the scan.
    { "60 ms", true, 0.6f },
    { "~ 10", true, 0.1f },
    { "abc", false, -1.0f },
    { "", false, -1.0f } };
  for (const TCase& Case : kCases)
  {
    float Value = -1.0f;
    EXPECT_EQ(Converter.TextToValue(TString(Case.mpText), Value, 0.0f, 1.0f), Case.mParses)
      << Case.mpText;
    EXPECT_FLOAT_EQ(Value, Case.mValue) << Case.mpText;
  }

  TValueConverter<int> Plural(0, 10, TString("bars"), TString(), TString("%d"), TString("%d"));
  // The unit stays as given until the singular is switched on; then only the count of 1 loses the
  // final "s".
  EXPECT_EQ(Plural.ValueToText(1, 0, 10), TString("1 bars"));
  Plural.SetSingularUnit(true);
  EXPECT_EQ(Plural.ValueToText(1, 0, 10), TString("1 bar"));
  EXPECT_EQ(Plural.ValueToText(2, 0, 10), TString("2 bars"));
}

TEST(TValueConverterTest, IntegerTextsBeyondIntEndAtItsNearestEnd)
{
  TValueConverter<int> Decimal(1, 99999999, TString(), TString(), TString("%d"), TString("%d"));
  TValueConverter<int> Hex(0, 255, TString(), TString(), TString("%02X"), TString("%X"));
  EXPECT_EQ(Hex.ValueToText(10, 0, 255), TString("0A"));

  struct TCase
  {
    const TValueConverter<int>* mpConverter;
    const char* mpText;
    int mValue;
  };
  const TCase kCases[] = {
    { &Decimal, "123", 123 },
    { &Decimal, "99999999999999", INT_MAX },
    { &Decimal, "-99999999999999999999999", INT_MIN },
    { &Decimal, "2147483648", INT_MAX },
    { &Hex, "ff", 255 },
    { &Hex, "1F", 31 },
    { &Hex, "FFFFFFFFFFFF", INT_MAX } };
  for (const TCase& Case : kCases)
  {
    int Value = 0;
    // Passing the display range as the value range makes the mapping one to one, so the parsed
    // number itself is compared.
    EXPECT_TRUE(Case.mpConverter->TextToValue(TString(Case.mpText), Value,
      Case.mpConverter->DisplayMin(), Case.mpConverter->DisplayMax())) << Case.mpText;
    EXPECT_EQ(Value, Case.mValue) << Case.mpText;
  }
  // A text that fails to parse must leave the caller's variable alone.
  int Untouched = 7;
  EXPECT_FALSE(Decimal.TextToValue(TString("x1"), Untouched, 1, 99999999));
  EXPECT_EQ(Untouched, 7);
}
