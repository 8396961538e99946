#include "Framework/Audio/Source/PowerOfTwoDelayLine.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TPowerOfTwoDelayLineTest, SizesAreThePowerOfTwoAtOrAboveTheLength)
{
  TPowerOfTwoDelayLine Line;
  EXPECT_EQ(Line.Size(), 0);

  const struct { int mLength; int mSize; } kCases[] = {
    { 1, 1 }, { 2, 2 }, { 3, 4 }, { 1024, 1024 }, { 1025, 2048 }, { 124031, 131072 }, { 0, 0 },
    { -5, 0 }
  };
  for (const auto& Case : kCases)
  {
    Line.SetLength(Case.mLength);
    EXPECT_EQ(Line.Length(), Case.mLength);
    EXPECT_EQ(Line.Size(), Case.mSize) << Case.mLength;
    EXPECT_EQ(Line.Buffer() == nullptr, Case.mSize == 0);
    if (Case.mSize)
    {
      EXPECT_EQ((uintptr_t)Line.Buffer() % 32, 0u) << "32-byte aligned";
      EXPECT_EQ(Line.Mask(), Case.mSize - 1);
    }
  }
}

TEST(TPowerOfTwoDelayLineTest, KeepsItsContentsWhileTheSizeStays)
{
  TPowerOfTwoDelayLine Line;
  Line.SetLength(124031);
  ASSERT_EQ(Line.Size(), 131072);
  for (int i = 0; i < 131072; ++i)
  {
    ASSERT_EQ(Line.Buffer()[i], 0.0f);
  }

  for (int i = 0; i < 1000; ++i)
  {
    Line.Write((float)i + 1.0f);
  }
  const float* pBuffer = Line.Buffer();

  // 130000 fits the same size: contents and position stay.
  Line.SetLength(130000);
  EXPECT_EQ(Line.Buffer(), pBuffer);
  EXPECT_EQ(Line.WritePosition(), 1000);
  EXPECT_EQ(Line.At(999), 1000.0f);

  // The same length again does nothing either.
  Line.SetLength(130000);
  EXPECT_EQ(Line.WritePosition(), 1000);

  // A new size: zeroed, rewound.
  Line.SetLength(131073);
  EXPECT_EQ(Line.Size(), 262144);
  EXPECT_EQ(Line.WritePosition(), 0);
  EXPECT_EQ(Line.At(999), 0.0f);

  Line.Write(5.0f);
  Line.Clear();
  EXPECT_EQ(Line.WritePosition(), 0);
  EXPECT_EQ(Line.At(0), 0.0f);

  // Freed below 1; clearing an empty line is harmless.
  Line.SetLength(0);
  EXPECT_EQ(Line.Size(), 0);
  EXPECT_EQ(Line.WritePosition(), 0);
  Line.Clear();
}

TEST(TPowerOfTwoDelayLineTest, DelaysByExactlyTheReadOffsetAcrossTheWrap)
{
  // An impulse written at sample 0 comes back exactly D samples later when
  // reading at write position - D, also long after the ring wrapped.
  TPowerOfTwoDelayLine Line;
  Line.SetLength(1000);
  ASSERT_EQ(Line.Size(), 1024);

  for (int Delay : { 1, 37, 999, 1023 })
  {
    Line.Clear();
    int FirstNonZero = -1;
    for (int n = 0; n < 5000; ++n)
    {
      const float Input = (n % 2000 == 0) ? 1.0f : 0.0f;
      // Read before writing: the sample written Delay steps ago.
      const float Output = Line.At(Line.WritePosition() - Delay);
      Line.Write(Input);
      if (Output != 0.0f)
      {
        if (FirstNonZero < 0)
        {
          FirstNonZero = n;
        }
        EXPECT_EQ((n - Delay) % 2000, 0) << "delay " << Delay << " at " << n;
      }
    }
    EXPECT_EQ(FirstNonZero, Delay);
    EXPECT_LT(Line.WritePosition(), 1024);
    EXPECT_EQ(Line.WritePosition(), 5000 % 1024);
  }

  // Negative and large indexes wrap with the mask.
  Line.Clear();
  Line.Write(9.0f);
  EXPECT_EQ(Line.At(-1024), 9.0f);
  EXPECT_EQ(Line.At(1024 * 7), 9.0f);
  Line.SetWritePosition(1030);
  EXPECT_EQ(Line.WritePosition(), 6);
}
