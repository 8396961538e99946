#include "Framework/Graphics/Source/DirtyScanlines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

std::vector<TRectT<int> > SDirtyRects(const TRectT<int>& Area,
  std::initializer_list<TRectT<int> > Added)
{
  TDirtyScanlines Scanlines(Area);
  for (const TRectT<int>& Rect : Added)
  {
    Scanlines.AddRect(Rect);
  }
  TList<TRectT<int> > Rects;
  Rects.Append(TRectT<int>(1, 2, 3, 4)); // emptied first
  Scanlines.GetDirtyRects(Rects);
  return std::vector<TRectT<int> >(Rects.Begin(), Rects.End());
}

} // namespace

TEST(TDirtyScanlinesTest, BandsMergeIntoRects)
{
  const TRectT<int> Area(0, 0, 100, 10);
  typedef std::vector<TRectT<int> > TRects;

  // the bottom edge on a band boundary marks the band below, the right
  // column is reported inclusive
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(10, 0, 5, 4) }),
    TRects({ TRectT<int>(10, 0, 6, 8) }));
  // separate runs; the last one cut to the area's height
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(0, 0, 3, 2), TRectT<int>(50, 8, 10, 1) }),
    TRects({ TRectT<int>(0, 0, 4, 4), TRectT<int>(50, 8, 11, 2) }));
  // one run takes the widest extent of its bands
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(20, 1, 5, 2), TRectT<int>(5, 5, 2, 1) }),
    TRects({ TRectT<int>(5, 0, 21, 8) }));
  // reaching the right edge ends exactly there
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(90, 0, 20, 1) }),
    TRects({ TRectT<int>(90, 0, 10, 4) }));
  // wholly right of the area, or nothing added: no rectangle
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(100, 0, 5, 5) }), TRects());
  EXPECT_EQ(SDirtyRects(Area, {}), TRects());
  // above and left of the area clip to it
  EXPECT_EQ(SDirtyRects(Area, { TRectT<int>(-5, -5, 8, 6) }),
    TRects({ TRectT<int>(0, 0, 4, 4) }));
}

TEST(TDirtyScanlinesTest, DirtyStateAndPoints)
{
  TDirtyScanlines Scanlines(TRectT<int>(0, 0, 100, 10));
  EXPECT_FALSE(Scanlines.HasDirtyAreas());

  Scanlines.AddPoint(TPointT<int>(7, 9));
  EXPECT_TRUE(Scanlines.HasDirtyAreas());
  TList<TRectT<int> > Rects;
  Scanlines.GetDirtyRects(Rects);
  ASSERT_EQ(Rects.Size(), 1);
  EXPECT_EQ(Rects[0], TRectT<int>(7, 8, 1, 2));

  Scanlines.Clear();
  EXPECT_FALSE(Scanlines.HasDirtyAreas());
  Scanlines.GetDirtyRects(Rects);
  EXPECT_TRUE(Rects.IsEmpty());

  // marked, but outside to the right: dirty flag set, no band area
  Scanlines.AddRect(TRectT<int>(200, 0, 5, 5));
  EXPECT_TRUE(Scanlines.HasDirtyAreas());
  Scanlines.GetDirtyRects(Rects);
  EXPECT_TRUE(Rects.IsEmpty());
}
