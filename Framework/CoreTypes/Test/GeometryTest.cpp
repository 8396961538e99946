/*
 * Checks the value types for points and rectangles with integer and float coordinates. Most of the
 * work is a table of rectangle pairs, where each row is run through the in-place Intersect on a
 * copy and then through Intersects on the untouched pair, so both answers are held to the same
 * expected numbers.
 */
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"

#include <gtest/gtest.h>

namespace {

void SExpectRect(const TRectT<int>& Rect, int Left, int Top, int Width, int Height)
{
  EXPECT_EQ(Rect.Left(), Left);
  EXPECT_EQ(Rect.Top(), Top);
  EXPECT_EQ(Rect.Width(), Width);
  EXPECT_EQ(Rect.Height(), Height);
}

// Intersect changes the rectangle it is called on, so the first operand comes by value and the
// const table row stays as it was.
TRectT<int> SIntersected(TRectT<int> First, const TRectT<int>& Second)
{
  return First.Intersect(Second);
}

} // namespace

TEST(TPointTTest, ValuesAndEquality)
{
  const TPointT<int> Origin;
  EXPECT_EQ(Origin.X(), 0);
  EXPECT_EQ(Origin.Y(), 0);

  TPointT<float> Point(1.5f, -2.0f);
  EXPECT_EQ(Point.X(), 1.5f);
  Point.SetY(3.0f);
  EXPECT_TRUE(Point == TPointT<float>(1.5f, 3.0f));
  EXPECT_TRUE(Point != TPointT<float>(1.5f, 3.5f));
}

TEST(TRectTTest, EdgesAndEmptiness)
{
  const TRectT<int> Rect(2, 3, 10, 20);
  EXPECT_EQ(Rect.Right(), 12);
  EXPECT_EQ(Rect.Bottom(), 23);
  EXPECT_FALSE(Rect.IsEmpty());
  EXPECT_TRUE(TRectT<int>().IsEmpty());
  EXPECT_TRUE(TRectT<int>(0, 0, 5, 0).IsEmpty());
  // A negative size counts as empty, just like a zero one.
  EXPECT_TRUE(TRectT<int>(0, 0, -5, 5).IsEmpty());
}

TEST(TRectTTest, Intersect)
{
  struct TCase
  {
    TRectT<int> mFirst, mSecond;
    int mLeft, mTop, mWidth, mHeight;
  };
  // In the last row the sides run from -10 to 5 and from -5 to 15, giving left -5 and width 10.
  // Down the page they run from -10 to 5 and from -20 to 0, giving top -10 and height 10.
  const TCase kCases[] = {
    // overlapping corners, in both orders
    { TRectT<int>(0, 0, 10, 10), TRectT<int>(5, 5, 10, 10), 5, 5, 5, 5 },
    { TRectT<int>(5, 5, 10, 10), TRectT<int>(0, 0, 10, 10), 5, 5, 5, 5 },
    // one inside the other
    { TRectT<int>(0, 0, 100, 100), TRectT<int>(10, 20, 30, 40), 10, 20, 30, 40 },
    // disjoint: empty, at the larger left and top
    { TRectT<int>(0, 0, 10, 10), TRectT<int>(20, 20, 5, 5), 20, 20, 0, 0 },
    { TRectT<int>(0, 30, 10, 10), TRectT<int>(20, 0, 5, 5), 20, 30, 0, 0 },
    // touching edges are exclusive
    { TRectT<int>(0, 0, 10, 10), TRectT<int>(10, 0, 10, 10), 10, 0, 0, 10 },
    // an empty operand gives (0, 0, 0, 0)
    { TRectT<int>(0, 0, 10, 10), TRectT<int>(5, 5, 0, 10), 0, 0, 0, 0 },
    { TRectT<int>(5, 5, 10, -1), TRectT<int>(0, 0, 10, 10), 0, 0, 0, 0 },
    // negative coordinates
    { TRectT<int>(-10, -10, 15, 15), TRectT<int>(-5, -20, 20, 20), -5, -10, 10, 10 },
  };

  for (const TCase& Case : kCases)
  {
    SExpectRect(SIntersected(Case.mFirst, Case.mSecond), Case.mLeft, Case.mTop,
      Case.mWidth, Case.mHeight);
    // Intersects answers whether that intersection has an area.
    EXPECT_EQ(Case.mFirst.Intersects(Case.mSecond), Case.mWidth > 0 && Case.mHeight > 0);
  }

  // in place, returning the rectangle itself
  TRectT<int> Rect(0, 0, 10, 10);
  EXPECT_EQ(&Rect.Intersect(TRectT<int>(2, 2, 4, 4)), &Rect);
  EXPECT_TRUE(Rect == TRectT<int>(2, 2, 4, 4));
}
