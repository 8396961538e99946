/*
 * Checks the arithmetic of resizing a window by its border, without any window: SHitZone turns a
 * pointer position into a zone, SZoneCursor gives the zone's cursor, SGrabOffsets notes how far
 * the press was from the edges being moved, and SResizedRect uses these offsets to compute the new
 * rectangle. The offsets have to come from the press, so that the edge does not jump to the
 * pointer when the drag begins.
 */
#include "Framework/Views/Source/WindowResizeBorder.h"

#include <gtest/gtest.h>

namespace
{
  typedef TWindowResizeBorder B;

  // The window's size, the pointer relative to its top left corner, and the zone expected there.
  struct THitCase
  {
    int Width, Height, X, Y, Zone;
  };
}

TEST(WindowResizeBorderTest, ZonesOfStripsAndCorners)
{
  // In a window of 400 x 300 the right strip is x 397 to 399, and the bottom right grip starts at
  // 380, 280. So 390, 279 is in neither, while 398, 279 is just above the grip but still on the
  // strip. At the other corners a point has to lie on a strip and within 20 pixels of the corner:
  // 2, 10 is top left, 2, 25 is left. A position equal to the width, 400, is already outside.
  const THitCase Cases[] = {
    // The whole 20 x 20 bottom-right square is a grip.
    { 400, 300, 380, 280, B::kZoneBottomRight },
    { 400, 300, 399, 299, B::kZoneBottomRight },
    { 400, 300, 379, 280, B::kZoneNone },
    { 400, 300, 398, 279, B::kZoneRight },
    { 400, 300, 390, 279, B::kZoneNone },
    // Elsewhere only the 3-pixel strips count.
    { 400, 300, 10, 10, B::kZoneNone },
    { 400, 300, 10, 2, B::kZoneTopLeft },
    { 400, 300, 2, 10, B::kZoneTopLeft },
    { 400, 300, 2, 25, B::kZoneLeft },
    { 400, 300, 200, 0, B::kZoneTop },
    { 400, 300, 385, 1, B::kZoneTopRight },
    { 400, 300, 399, 15, B::kZoneTopRight },
    { 400, 300, 399, 100, B::kZoneRight },
    { 400, 300, 200, 299, B::kZoneBottom },
    { 400, 300, 5, 298, B::kZoneBottomLeft },
    { 400, 300, 0, 290, B::kZoneBottomLeft },
    { 400, 300, 200, 150, B::kZoneNone },
    { 400, 300, 3, 150, B::kZoneNone },
    { 400, 300, 400, 150, B::kZoneNone },
    // A window 30 wide has corner squares 15 wide.
    { 30, 300, 14, 0, B::kZoneTopLeft },
    { 30, 300, 15, 0, B::kZoneTopRight },
    { 30, 300, 15, 285, B::kZoneBottomRight },
    { 30, 300, 14, 285, B::kZoneNone },
  };
  for (const THitCase& Case : Cases)
  {
    EXPECT_EQ(B::SHitZone(Case.Width, Case.Height, Case.X, Case.Y), Case.Zone)
      << Case.Width << "x" << Case.Height << " at " << Case.X << "," << Case.Y;
  }
}

TEST(WindowResizeBorderTest, CursorsOfTheZones)
{
  // Indexed by zone number, so the order of the zone constants matters. Zones four apart have the
  // same cursor.
  const int Expected[] = { 18, 21, 19, 20, 18, 21, 19, 20 };
  for (int Zone = 0; Zone < 8; ++Zone)
  {
    EXPECT_EQ(B::SZoneCursor(Zone), Expected[Zone]) << Zone;
  }
  EXPECT_EQ(B::SZoneCursor(B::kZoneNone), -1);
}

TEST(WindowResizeBorderTest, LeftEdgeFollowsThePointerAndStopsAtTheMinimum)
{
  const TRectT<int> Start(100, 50, 300, 200);
  const TPointT<int> Press(101, 150);
  // The press is 1 right of the left edge, 101 - 100. The vertical offset is 0 because this zone
  // moves no horizontal edge.
  const TPointT<int> Offsets = B::SGrabOffsets(Start, B::kZoneLeft, Press);
  EXPECT_EQ(Offsets.X(), 1);
  EXPECT_EQ(Offsets.Y(), 0);

  // The left edge goes to 111 - 1 = 110 and the right one stays at 400, so the width is 290. The
  // pointer's move down to 170 changes nothing.
  const TRectT<int> Moved = B::SResizedRect(Start, B::kZoneLeft, Offsets.X(), Offsets.Y(),
    TPointT<int>(111, 170), TPointT<int>(200, 100));
  EXPECT_EQ(Moved.Left(), 110);
  EXPECT_EQ(Moved.Top(), 50);
  EXPECT_EQ(Moved.Width(), 290);
  EXPECT_EQ(Moved.Height(), 200);

  // Past the minimum the right edge stays where it was.
  const TRectT<int> Stopped = B::SResizedRect(Start, B::kZoneLeft, Offsets.X(), Offsets.Y(),
    TPointT<int>(351, 150), TPointT<int>(200, 100));
  // The edge would go to 351 - 1 = 350 and leave a width of 50. The minimum of 200 wins, and the
  // left edge stops at 200 instead of pushing the window to the right.
  EXPECT_EQ(Stopped.Width(), 200);
  EXPECT_EQ(Stopped.Right(), 400);
}

TEST(WindowResizeBorderTest, CornerGripMovesRightAndBottomKeepingTheGrabOffset)
{
  const TRectT<int> Start(0, 0, 400, 300);
  const TPointT<int> Press(390, 285);
  const TPointT<int> Offsets = B::SGrabOffsets(Start, B::kZoneBottomRight, Press);
  // The press was 10 before the right edge and 15 before the bottom one. These distances are kept:
  // 420 + 10 = 430 and 305 + 15 = 320.
  const TRectT<int> Rect = B::SResizedRect(Start, B::kZoneBottomRight, Offsets.X(),
    Offsets.Y(), TPointT<int>(420, 305), TPointT<int>(0, 0));
  EXPECT_EQ(Rect.Left(), 0);
  EXPECT_EQ(Rect.Top(), 0);
  EXPECT_EQ(Rect.Width(), 430);
  EXPECT_EQ(Rect.Height(), 320);
}

TEST(WindowResizeBorderTest, EdgesDraggedPastTheOppositeOneKeepOnePixel)
{
  // Without a minimum size a window of no size would be an X protocol error.
  const TRectT<int> Start(100, 100, 50, 40);
  for (int Zone = 0; Zone < 8; ++Zone)
  {
    // Zones that move the left or top edge get a pointer far to the bottom right, the others one
    // far to the top left, so each drag crosses the opposite edge.
    const TRectT<int> Rect = B::SResizedRect(Start, Zone, 0, 0,
      (Zone == B::kZoneTopLeft || Zone == B::kZoneLeft || Zone == B::kZoneBottomLeft ||
       Zone == B::kZoneTop || Zone == B::kZoneTopRight) ? TPointT<int>(400, 400) :
      TPointT<int>(-400, -400), TPointT<int>(0, 0));
    EXPECT_GE(Rect.Width(), 1) << Zone;
    EXPECT_GE(Rect.Height(), 1) << Zone;
  }
  // The left edge would go to 400, past the right edge at 150. It stops at 149, and the right edge
  // does not move.
  const TRectT<int> Left = B::SResizedRect(Start, B::kZoneLeft, 0, 0, TPointT<int>(400, 0),
    TPointT<int>(0, 0));
  EXPECT_EQ(Left.Width(), 1);
  EXPECT_EQ(Left.Right(), 150);
}
