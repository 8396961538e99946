/*
 * Holds the vector drawings of the icons, logo and cursors, the formulas of the textures, and the
 * three tables that tie them to file names. The tables only hand out function pointers with sizes
 * or hot spots; drawing happens when a caller invokes them with a painter or canvas. Icons are
 * drawn in the units of their smallest size, so one function serves several scales. Cursor
 * functions run twice, first for the black outline and then for the coloured shape, and must issue
 * the same shapes in both passes. The painter keeps its colour and erasing mode between calls, so
 * the order of calls inside a drawing matters.
 */
#include "Plugin/Entry/ResourceGenerator/Pictures.h"

#include <cmath>

namespace {

// The plug-in's own colours.
const TRgb kWhite = gRgb(255, 255, 255);
const TRgb kBlack = gRgb(0, 0, 0);
const TRgb kKnobBackground = gRgb(19, 20, 21);
const TRgb kBodyBack = gRgb(39, 42, 43);
const TRgb kPaletteRed = gRgb(255, 79, 69);
const TRgb kPaletteGreen = gRgb(9, 212, 101);
const TRgb kPaletteBlue = gRgb(17, 207, 255);
const TRgb kPaletteYellow = gRgb(255, 212, 39);
// The logo uses all ten in this order, and the window icon picks entries 0, 4 and 6, so reordering
// them changes both.
const TRgb kPositionColors[10] = {
  gRgb(255, 79, 69), gRgb(255, 115, 26), gRgb(255, 212, 39), gRgb(159, 206, 38),
  gRgb(9, 212, 101), gRgb(10, 223, 200), gRgb(17, 207, 255), gRgb(136, 147, 255),
  gRgb(206, 117, 255), gRgb(255, 94, 162) };

using TCap = TPainter::TCap;
using TJoin = TPainter::TJoin;

// ---------------------------------------------------------------------------
// Toolkit masks: white shapes, the loader recolours them.

void gDrawArrowUp(TPainter& P)
{
  P.SetColor(kWhite);
  // Y grows downwards, so the tip has the smaller Y. At x 4.5 it sits on the centre of the middle
  // column of a picture 9 wide, which keeps both flanks alike.
  P.Polygon({ { 4.5, 2 }, { 8.5, 6.75 }, { 0.5, 6.75 } });
}

void gDrawArrowDown(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 0.5, 2.25 }, { 8.5, 2.25 }, { 4.5, 7 } });
}

void gDrawArrowLeft(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 2, 4.5 }, { 6.75, 0.5 }, { 6.75, 8.5 } });
}

void gDrawArrowRight(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 2.25, 0.5 }, { 7, 4.5 }, { 2.25, 8.5 } });
}

void gDrawRandomise(TPainter& P)
{
  // A die showing five.
  P.SetColor(kWhite);
  P.RoundRect(1, 1, 12, 12, 2.5);
  // The pips are cut out as holes, because a mask only knows coverage and has no dark colour. The
  // outer four lie 2.75 from the centre (7, 7) on each axis.
  P.SetErasing(true);
  for (TPoint Pip : { TPoint { 4.25, 4.25 }, TPoint { 9.75, 4.25 }, TPoint { 7, 7 },
         TPoint { 4.25, 9.75 }, TPoint { 9.75, 9.75 } })
  {
    P.Circle(Pip.mX, Pip.mY, 1.3);
  }
}

void gDrawRename(TPainter& P)
{
  // A pencil writing on a line.
  P.SetColor(kWhite);
  P.Polygon({ { 5.1, 11.1 }, { 2.9, 8.9 }, { 9.9, 1.9 }, { 12.1, 4.1 } });
  // The point is a separate triangle. Its base runs parallel to the shaft's lower end and leaves a
  // gap of about 0.85.
  P.Polygon({ { 2.4, 9.6 }, { 4.4, 11.6 }, { 1.2, 12.8 } });
  P.SetErasing(true);
  // This cut crosses the shaft at (10, 4) and sets the upper end apart from the rest.
  P.Line(8.2, 2.2, 11.8, 5.8, 0.8, TCap::kButtCap);
  // The colour is set again after erasing and before the next visible part; keep that order in
  // drawings that go on after a cut.
  P.SetColor(kWhite);
  P.Line(7.5, 12.75, 13, 12.75, 1.2, TCap::kButtCap);
}

void gDrawSwitchOn(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polyline({ { 2.75, 7.5 }, { 5.75, 10.5 }, { 11.5, 3.75 } }, 2.2, TCap::kRoundCap,
    TJoin::kRoundJoin);
}

void gDrawSwitchOff(TPainter& P)
{
  P.SetColor(kWhite);
  P.Line(3.75, 3.75, 10.25, 10.25, 2.0);
  P.Line(10.25, 3.75, 3.75, 10.25, 2.0);
}

void gDrawFolderClosed(TPainter& P)
{
  P.SetColor(kWhite);
  // The tab reaches down to y 4 while the body starts at 2.5; the overlap prevents a seam between
  // them.
  P.Polygon({ { 1, 1 }, { 5.5, 1 }, { 7, 2.5 }, { 7, 4 }, { 1, 4 } });
  P.RoundRect(1, 2.5, 12, 8.5, 1.2);
}

void gDrawFolderOpen(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 1, 1 }, { 5.5, 1 }, { 7, 2.5 }, { 12, 2.5 }, { 12, 5 }, { 1, 5 } });
  // The left spine, x 1 to 2.5, lies outside the erased band below and so still joins the back to
  // the front flap.
  P.Rect(1, 4, 1.5, 7);
  P.SetErasing(true);
  // Erasing from y 4.2 before the flap is drawn from 5.25 leaves a gap that parts the front of the
  // folder from its back. Drawn the other way round, the band would cut into the flap.
  P.Polygon({ { 2.5, 4.2 }, { 14, 4.2 }, { 14, 6 }, { 2, 6 } });
  P.SetColor(kWhite);
  P.Polygon({ { 3.25, 5.25 }, { 13.5, 5.25 }, { 11, 11 }, { 1, 11 } });
}

void gDrawNodeCollapsed(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 3.5, 1.75 }, { 8.25, 5.5 }, { 3.5, 9.25 } });
}

void gDrawNodeExpanded(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 1.75, 3.5 }, { 9.25, 3.5 }, { 5.5, 8.25 } });
}

void gDrawBrowserRoot(TPainter& P)
{
  // A drive with its light.
  P.SetColor(kWhite);
  P.RoundRect(0.5, 3.5, 13, 7, 1.8);
  P.SetErasing(true);
  P.Circle(10.5, 7, 1.1);
  P.Line(2.75, 7, 7, 7, 1.1, TCap::kRoundCap);
}

void gDrawBrowserVolumes(TPainter& P)
{
  // The eject sign: removable media.
  P.SetColor(kWhite);
  P.Polygon({ { 7, 1.75 }, { 12.75, 8 }, { 1.25, 8 } });
  P.RoundRect(1.25, 9.75, 11.5, 2.5, 0.6);
}

void gDrawBrowserHome(TPainter& P)
{
  P.SetColor(kWhite);
  P.Polygon({ { 7, 1 }, { 13.5, 7 }, { 11.75, 7 }, { 11.75, 13 }, { 2.25, 13 },
    { 2.25, 7 }, { 0.5, 7 } });
  P.SetErasing(true);
  // The door ends at y 13.25, a little below the wall's edge at 13, so that no thin line remains
  // under it.
  P.Rect(5.75, 8.75, 2.5, 4.5);
}

void gDrawBrowserUserLibrary(TPainter& P)
{
  // A person.
  P.SetColor(kWhite);
  P.Circle(7, 4.25, 3);
  agg::path_storage Body;
  Body.move_to(1.5, 13.25);
  // Both curves have their control point at y 8.25, the height at which they meet, so the
  // shoulders join without a kink. The head ends at 7.25, which leaves a gap of 1 for the neck.
  Body.curve3(1.75, 8.25, 7, 8.25);
  Body.curve3(12.25, 8.25, 12.5, 13.25);
  Body.close_polygon();
  P.FillPath(Body);
}

void gDrawBrowserLibrary(TPainter& P)
{
  // Books on a shelf.
  P.SetColor(kWhite);
  P.RoundRect(1, 2.5, 2.75, 10, 0.5);
  P.RoundRect(4.5, 1, 2.75, 11.5, 0.5);
  // The third book leans, so it is a polygon with its corners given directly.
  P.Polygon({ { 8.2, 3.6 }, { 10.8, 2.7 }, { 13.7, 11.6 }, { 11.1, 12.5 } });
  P.Rect(1, 12.5, 12, 1);
  P.SetErasing(true);
  P.Line(1.5, 4.5, 3.25, 4.5, 0.7, TCap::kButtCap);
  P.Line(5, 3, 6.75, 3, 0.7, TCap::kButtCap);
}

void gDrawClear(TPainter& P)
{
  P.SetColor(kWhite);
  P.Circle(5, 5, 4.75);
  P.SetErasing(true);
  P.Line(3.25, 3.25, 6.75, 6.75, 1.3);
  P.Line(6.75, 3.25, 3.25, 6.75, 1.3);
}

void gDrawExit(TPainter& P)
{
  P.SetColor(kWhite);
  P.Line(2, 2, 8, 8, 1.5);
  P.Line(8, 2, 2, 8, 1.5);
}

void gDrawMaximize(TPainter& P)
{
  P.SetColor(kWhite);
  P.Rect(1, 1, 8, 2);
  // The stroke is 1.2 wide and centred on 1.6 and 8.4, so its outer edges fall on 1 and 9, flush
  // with the title bar.
  P.Polyline({ { 1.6, 2 }, { 8.4, 2 }, { 8.4, 8.4 }, { 1.6, 8.4 } }, 1.2,
    TCap::kButtCap, TJoin::kMiterJoin, true);
}

void gDrawMinimize(TPainter& P)
{
  P.SetColor(kWhite);
  P.Rect(1.5, 7, 7, 1.75);
}

void gDrawRestore(TPainter& P)
{
  P.SetColor(kWhite);
  // The window behind.
  P.Polyline({ { 3.5, 3 }, { 3.5, 1.6 }, { 8.4, 1.6 }, { 8.4, 6.5 }, { 7, 6.5 } }, 1.2,
    TCap::kButtCap, TJoin::kMiterJoin);
  // The outline above stays open where the front window hides it: it starts at y 3, just over the
  // front title bar at 3.5, and ends at x 7, the front window's outer right edge.
  P.Rect(3, 1, 6, 1.4);
  // The window in front.
  P.Rect(1, 3.5, 6, 1.8);
  P.Polyline({ { 1.6, 4 }, { 6.4, 4 }, { 6.4, 8.4 }, { 1.6, 8.4 } }, 1.2,
    TCap::kButtCap, TJoin::kMiterJoin, true);
}

void gDrawOptions(TPainter& P)
{
  // A cog wheel.
  P.SetColor(kWhite);
  P.Circle(6, 6, 3.9);
  // Eight teeth, 45 degrees apart. Each starts at radius 3, inside the disc of 3.9, so that no gap
  // shows at its root, and ends at 5.4, within the half size of 6.
  for (int Tooth = 0; Tooth < 8; ++Tooth)
  {
    const double Angle = Tooth * agg::pi / 4.0;
    P.Line(6 + std::cos(Angle) * 3, 6 + std::sin(Angle) * 3, 6 + std::cos(Angle) * 5.4,
      6 + std::sin(Angle) * 5.4, 2.0, TCap::kButtCap);
  }
  P.SetErasing(true);
  P.Circle(6, 6, 1.7);
}

void gDrawKeyCommand(TPainter& P)
{
  // The caret of the Control key.
  P.SetColor(kWhite);
  P.Polyline({ { 2.5, 8 }, { 6, 3.75 }, { 9.5, 8 } }, 1.6, TCap::kRoundCap,
    TJoin::kMiterJoin);
}

void gDrawKeyAlt(TPainter& P)
{
  P.SetColor(kWhite);
  // One stroke runs from the top left down to the bottom right; the short bar at the top right is
  // separate because it does not touch it.
  P.Polyline({ { 0.75, 3.5 }, { 4, 3.5 }, { 7.75, 8.75 }, { 11.25, 8.75 } }, 1.4,
    TCap::kButtCap, TJoin::kMiterJoin);
  P.Line(7.25, 3.5, 11.25, 3.5, 1.4, TCap::kButtCap);
}

void gDrawKeyShift(TPainter& P)
{
  P.SetColor(kWhite);
  // The last argument closes the outline. The points mirror each other about x 6, so move them in
  // pairs.
  P.Polyline({ { 6, 1.25 }, { 11, 6.25 }, { 8.25, 6.25 }, { 8.25, 10.75 }, { 3.75, 10.75 },
    { 3.75, 6.25 }, { 1, 6.25 } }, 1.3, TCap::kButtCap, TJoin::kMiterJoin, true);
}

void gDrawKeyMetaLinux(TPainter& P)
{
  // The diamond of the meta key.
  P.SetColor(kWhite);
  P.Polygon({ { 6, 1.5 }, { 10.5, 6 }, { 6, 10.5 }, { 1.5, 6 } });
  P.SetErasing(true);
  // Cutting out the smaller diamond leaves a frame about 1.8 thick.
  P.Polygon({ { 6, 4.1 }, { 7.9, 6 }, { 6, 7.9 }, { 4.1, 6 } });
}

void gDrawKeyMetaPc(TPainter& P)
{
  // Four panes of the system key.
  P.SetColor(kWhite);
  // The panes keep a gap of 1 between the columns and 0.8 between the rows. Only the outer top and
  // bottom edges slant.
  P.Polygon({ { 1.5, 2.5 }, { 5.5, 1.9 }, { 5.5, 5.6 }, { 1.5, 5.6 } });
  P.Polygon({ { 6.5, 1.75 }, { 10.5, 1.2 }, { 10.5, 5.6 }, { 6.5, 5.6 } });
  P.Polygon({ { 1.5, 6.4 }, { 5.5, 6.4 }, { 5.5, 10.1 }, { 1.5, 9.5 } });
  P.Polygon({ { 6.5, 6.4 }, { 10.5, 6.4 }, { 10.5, 10.8 }, { 6.5, 10.25 } });
}

// ---------------------------------------------------------------------------
// The plug-in's own images.

void gDrawDragHandle(TPainter& P)
{
  P.SetColor(kWhite);
  for (int Row = 0; Row < 4; ++Row)
  {
    for (int Column = 0; Column < 2; ++Column)
    {
      // Dots of size 2 at a spacing of 3 leave gaps of 1. The columns span x 1.5 to 6.5, which
      // centres them in the width of 8.
      P.RoundRect(1.5 + Column * 3, 2 + Row * 3, 2, 2, 0.5);
    }
  }
}

// Uses the colour the caller has set and leaves the painter erasing, so it has to be the last step
// of a lock drawing.
void gDrawLockBody(TPainter& P)
{
  P.RoundRect(1.5, 6, 9, 7.5, 1.5);
  P.SetErasing(true);
  P.Circle(6, 9.1, 1.2);
  P.Rect(5.45, 9.1, 1.1, 2.4);
}

void gDrawLocked(TPainter& P)
{
  P.SetColor(kWhite);
  // With Y downwards, 180 to 360 degrees is the upper half circle. Its ends at x 2.9 and 9.1 (6
  // minus and plus 3.1) are where the two legs start. The legs run on to y 7, inside the body that
  // begins at 6.
  P.Arc(6, 5, 3.1, 180, 360, 1.7, TCap::kButtCap);
  P.Line(2.9, 5, 2.9, 7, 1.7, TCap::kButtCap);
  P.Line(9.1, 5, 9.1, 7, 1.7, TCap::kButtCap);
  gDrawLockBody(P);
}

void gDrawUnlocked(TPainter& P)
{
  P.SetColor(kWhite);
  P.Arc(6, 4, 3.1, 180, 360, 1.7, TCap::kButtCap);
  // The shackle sits 1 higher than in the locked picture. This leg stops at 4.75, clear of the
  // body, while the other still reaches into it; that difference is what reads as open.
  P.Line(2.9, 4, 2.9, 4.75, 1.7, TCap::kButtCap);
  P.Line(9.1, 4, 9.1, 7, 1.7, TCap::kButtCap);
  gDrawLockBody(P);
}

void gDrawLoop(TPainter& P)
{
  P.SetColor(kWhite);
  agg::path_storage Upper;
  Upper.move_to(12, 2.5);
  Upper.line_to(7, 2.5);
  Upper.curve4(4.2, 2.5, 3, 4.2, 3, 6);
  Upper.curve4(3, 7.8, 4.2, 9.5, 6.5, 9.5);
  P.StrokePath(Upper, 1.6, TCap::kButtCap);
  // The lower half is the upper one turned by 180 degrees about the centre (11, 6): (12, 2.5)
  // becomes (10, 9.5). The arrow heads follow the same rule, so a change to one half needs its
  // counterpart in the other.
  agg::path_storage Lower;
  Lower.move_to(10, 9.5);
  Lower.line_to(15, 9.5);
  Lower.curve4(17.8, 9.5, 19, 7.8, 19, 6);
  Lower.curve4(19, 4.2, 17.8, 2.5, 15.5, 2.5);
  P.StrokePath(Lower, 1.6, TCap::kButtCap);
  // Each head covers the blunt start of its stroke.
  P.Polygon({ { 11.5, 0 }, { 15, 2.5 }, { 11.5, 5 } });
  P.Polygon({ { 10.5, 7 }, { 7, 9.5 }, { 10.5, 12 } });
}

void gDrawDialogAlert(TPainter& P)
{
  P.SetColor(kPaletteYellow);
  // The wide stroke with round joins gives the triangle its rounded corners and adds 3.5 on each
  // side, so the base reaches y 58.5 of 64. The stroke covers only the edges; the polygon after it
  // fills the inside.
  P.Polyline({ { 32, 6 }, { 59, 55 }, { 5, 55 } }, 7, TCap::kRoundCap, TJoin::kRoundJoin,
    true);
  P.Polygon({ { 32, 6 }, { 59, 55 }, { 5, 55 } });
  // The mark is painted dark and not cut out, so it looks the same on any background.
  P.SetColor(kKnobBackground);
  P.Line(32, 23, 32, 39, 6.5, TCap::kRoundCap);
  P.Circle(32, 48, 3.75);
}

void gDrawDialogStandard(TPainter& P)
{
  P.SetColor(kPaletteBlue);
  P.Circle(32, 32, 28.5);
  P.SetColor(kKnobBackground);
  P.Circle(32, 18.5, 4.25);
  P.Line(32, 29, 32, 45, 7, TCap::kRoundCap);
}

void gDrawWindowIcon(TPainter& P)
{
  // A small step matrix in the plug-in's position colours.
  P.SetColor(kBodyBack);
  P.RoundRect(0.25, 0.25, 15.5, 15.5, 3.5);
  const bool kSteps[3][3] = { { true, false, true }, { false, true, true },
    { true, true, false } };
  const TRgb kRows[3] = { kPositionColors[0], kPositionColors[4], kPositionColors[6] };
  for (int Row = 0; Row < 3; ++Row)
  {
    for (int Column = 0; Column < 3; ++Column)
    {
      // Steps that are off keep their row's colour at 0.28, so the whole grid still shows.
      P.SetColor(kRows[Row], kSteps[Row][Column] ? 1.0 : 0.28);
      // Cells of 3 at a spacing of 4 span 2.5 to 13.5, which leaves equal margins in the width of
      // 16.
      P.RoundRect(2.5 + Column * 4, 2.5 + Row * 4, 3, 3, 0.6);
    }
  }
}

void gDrawLogo(TPainter& P)
{
  // The word mark: geometric strokes, a row of steps in the position
  // colours below it.
  const double kStroke = 4.5, kHalf = kStroke / 2;
  const double kTop = 3, kBottom = 29, kLetter = 20, kGap = 4.8;
  // X is the left edge of the current letter and moves on by 24.8 after each one. The letters
  // start at 2.5, 27.3, 52.1, 76.9, 101.7 and 126.5, and the last ends at 146.5 in a picture 150
  // wide. Strokes are inset by kHalf so that their outer edges, not their centre lines, meet the
  // letter's box.
  double X = 2.5;
  P.SetColor(kWhite);

  // M
  P.Polyline({ { X + kHalf, kBottom }, { X + kHalf, kTop + kHalf }, { X + kLetter / 2, 16 },
    { X + kLetter - kHalf, kTop + kHalf }, { X + kLetter - kHalf, kBottom } }, kStroke,
    TCap::kButtCap, TJoin::kRoundJoin);
  X += kLetter + kGap;
  // O
  P.RoundFrame(X + kHalf, kTop + kHalf, kLetter - kStroke, kBottom - kTop - kStroke,
    (kLetter - kStroke) / 2, kStroke);
  X += kLetter + kGap;
  // R
  {
    // The radius comes to 7.25, while the arc's ends are 12.25 apart. Half of that is 6.125, so
    // the radius spans the ends, and the smaller arc chosen below is somewhat flatter than a half
    // circle.
    const double Middle = 17.5, Radius = (Middle - kTop - kStroke / 2) / 2 + kHalf / 2;
    agg::path_storage Path;
    Path.move_to(X + kHalf, kBottom);
    Path.line_to(X + kHalf, kTop + kHalf);
    Path.line_to(X + kLetter - kHalf - Radius, kTop + kHalf);
    Path.arc_to(Radius, Radius, 0, false, true, X + kLetter - kHalf - Radius, Middle);
    Path.line_to(X + kHalf, Middle);
    P.StrokePath(Path, kStroke, TCap::kButtCap, TJoin::kRoundJoin);
    // The leg is a polygon, because a slanted stroke would not end level with the base line.
    P.Polygon({ { X + 8, Middle }, { X + 13.2, Middle }, { X + kLetter, kBottom },
      { X + kLetter - 5.2, kBottom } });
  }
  X += kLetter + kGap;
  // V
  P.Polyline({ { X + kHalf - 0.5, kTop }, { X + kLetter / 2, kBottom - kHalf },
    { X + kLetter - kHalf + 0.5, kTop } }, kStroke, TCap::kButtCap, TJoin::kRoundJoin);
  X += kLetter + kGap;
  // E
  P.Polyline({ { X + kLetter - 1, kTop + kHalf }, { X + kHalf, kTop + kHalf },
    { X + kHalf, kBottom - kHalf }, { X + kLetter - 1, kBottom - kHalf } }, kStroke,
    TCap::kButtCap, TJoin::kMiterJoin);
  // The middle bar lies at 16, halfway between top and bottom, and ends 2.5 before the outer bars.
  P.Line(X + kHalf, 16, X + kLetter - 3.5, 16, kStroke, TCap::kButtCap);
  X += kLetter + kGap;
  // X
  P.Polygon({ { X, kTop }, { X + 5.2, kTop }, { X + kLetter, kBottom },
    { X + kLetter - 5.2, kBottom } });
  P.Polygon({ { X + kLetter - 5.2, kTop }, { X + kLetter, kTop }, { X + 5.2, kBottom },
    { X, kBottom } });

  // X still holds the left edge of the last letter here, so the row runs from the first letter's
  // left edge to the last one's right edge. That is 144 wide; nine gaps of 2.5 leave 12.15 for
  // each of the ten cells.
  const double kRowLeft = 2.5, kRowWidth = X + kLetter - kRowLeft;
  const double kCell = (kRowWidth - 9 * 2.5) / 10;
  for (int Position = 0; Position < 10; ++Position)
  {
    P.SetColor(kPositionColors[Position]);
    P.RoundRect(kRowLeft + Position * (kCell + 2.5), 35, kCell, 5, 1.25);
  }
}

// ---------------------------------------------------------------------------
// Cursors: white shapes with a black outline, drawn in two passes (outline
// first) so that touching parts share one outline.

class TCursorPen
{
public:
  // Starts with white, so a drawing needs a Fill only for other colours. The pen keeps a
  // reference, and the painter must outlive it.
  TCursorPen(TPainter& Painter, bool Outline) : mP(Painter), mOutline(Outline)
  {
    Fill(kWhite);
  }

  // The outline pass replaces every colour by black, so drawings can name their colours without
  // asking which pass is running.
  void Fill(const TRgb& Color)
  {
    mP.SetColor(mOutline ? kBlack : Color);
  }

  void Shape(const std::vector<TPoint>& Points)
  {
    if (mOutline)
    {
      // The stroke is centred on the edge, so only half of its width, 1.25, shows outside. The
      // inner half is covered when the second pass fills the shape.
      mP.Polyline(Points, kOutline * 2, TCap::kRoundCap, TJoin::kMiterJoin, true);
    }
    mP.Polygon(Points);
  }

  void Lines(const std::vector<TPoint>& Points, double Width,
    TCap Cap = TCap::kButtCap, TJoin Join = TJoin::kMiterJoin)
  {
    mP.Polyline(Points, Width + (mOutline ? kOutline * 2 : 0), Cap, Join);
  }

  void Circle(double X, double Y, double Radius)
  {
    // The radius grows by the outline once, not twice, as it is measured from the centre: 5.5
    // becomes 6.75.
    mP.Circle(X, Y, Radius + (mOutline ? kOutline : 0));
  }

  void Ring(double X, double Y, double Radius, double Width)
  {
    mP.Ring(X, Y, Radius, Width + (mOutline ? kOutline * 2 : 0));
  }

  // Lets a drawing keep inner details to the second pass, where they get no outline of their own.
  bool IsOutline() const { return mOutline; }
  // Drawing through this bypasses the black colour and the widening, so callers use it only when
  // IsOutline is false.
  TPainter& Painter() { return mP; }

private:
  static constexpr double kOutline = 1.25;
  TPainter& mP;
  bool mOutline;
};

// The pointer, tip at (0, 0).
void gPointer(TCursorPen& Pen)
{
  // The tip lies 0.6 inside the corner, and the outline around it covers pixel (0, 0), the hot
  // spot.
  Pen.Shape({ { 0.6, 0.6 }, { 0.6, 15.5 }, { 4.3, 12 }, { 6.9, 17.6 }, { 9.2, 16.6 },
    { 6.7, 11.1 }, { 11.6, 11.1 } });
}

// A round badge beside the pointer.
void gBadge(TCursorPen& Pen, const TRgb& Color)
{
  Pen.Fill(Color);
  Pen.Circle(16.5, 16.5, 5.5);
  // Goes back to white so that the sign drawn on the badge next stands out from it.
  Pen.Fill(kWhite);
}

void gCursorDefault(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gPointer(Pen);
}

// Hands: the palm with fingers, open (spread out) or closed (curled in).
void gHand(TCursorPen& Pen, double Left, double Top, bool Open)
{
  // Fingers differ between the two hands only in length; their roots and the palm stay the same.
  const double FingerLength = Open ? 6.5 : 2.5;
  for (int Finger = 0; Finger < 4; ++Finger)
  {
    const double X = Left + 1.6 + Finger * 3.1;
    // Y grows downwards, so adding the lift shortens the two outer fingers by 1.2: 5.3 instead of
    // 6.5 when open, 1.3 instead of 2.5 when closed.
    const double Lift = (Finger == 0 || Finger == 3) ? 1.2 : 0;
    // Fingers start at Top + 6, inside the palm that begins at Top + 5. They are 2.5 wide at a
    // spacing of 3.1, and the outline pass widens them to 5, so the gaps between them come out
    // black.
    Pen.Lines({ { X, Top + 6 }, { X, Top + 6 - FingerLength + Lift } }, 2.5, TCap::kRoundCap);
  }
  // Only the open hand has a thumb.
  if (Open)
  {
    Pen.Lines({ { Left - 1.6, Top + 7.5 }, { Left + 0.8, Top + 10.5 } }, 2.5, TCap::kRoundCap);
  }
  Pen.Shape({ { Left + 0.2, Top + 5 }, { Left + 12.6, Top + 5 }, { Left + 12.6, Top + 10.5 },
    { Left + 10.5, Top + 14.2 }, { Left + 2.4, Top + 14.2 }, { Left + 0.2, Top + 10.5 } });
}

void gCursorDrag(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gHand(Pen, 1.5, 1.5, false);
}

void gCursorCanDrag(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gHand(Pen, 2.5, 5.5, true);
}

void gCursorCanDrop(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gPointer(Pen);
  gBadge(Pen, kPaletteBlue);
  // In the outline pass the widened arrow merges with the badge's black disc. The second pass then
  // puts the blue disc over it, which leaves a plain white arrow on blue.
  Pen.Lines({ { 16.5, 13.2 }, { 16.5, 18.8 } }, 1.6);
  Pen.Lines({ { 14, 16.8 }, { 16.5, 19.3 }, { 19, 16.8 } }, 1.6);
}

void gCursorCanCopy(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gPointer(Pen);
  gBadge(Pen, kPaletteGreen);
  Pen.Lines({ { 16.5, 13.5 }, { 16.5, 19.5 } }, 1.8);
  Pen.Lines({ { 13.5, 16.5 }, { 19.5, 16.5 } }, 1.8);
}

void gCursorCanCreateAlias(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gPointer(Pen);
  gBadge(Pen, kPaletteYellow);
  // Black in both passes, since white would hardly show on the yellow badge.
  Pen.Fill(kBlack);
  Pen.Lines({ { 14, 19 }, { 18.5, 14.5 } }, 1.6);
  Pen.Lines({ { 15.2, 14.2 }, { 18.8, 14.2 }, { 18.8, 17.8 } }, 1.6);
}

void gCursorCanClone(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gPointer(Pen);
  gBadge(Pen, kPaletteBlue);
  if (!Pen.IsOutline())
  {
    // Back square, blue front square, then the front square's white frame, in this order: the blue
    // one hides the corner of the one behind. The frame is 1 wide and centred on 15.6 and 18.8, so
    // its outer edge matches the blue square at 15.1 and 19.3.
    Pen.Painter().SetColor(kWhite);
    Pen.Painter().Rect(13.6, 13.6, 4.2, 4.2);
    Pen.Painter().SetColor(kPaletteBlue);
    Pen.Painter().Rect(15.1, 15.1, 4.2, 4.2);
    Pen.Painter().SetColor(kWhite);
    Pen.Painter().Polyline({ { 15.6, 15.6 }, { 18.8, 15.6 }, { 18.8, 18.8 },
      { 15.6, 18.8 } }, 1.0, TCap::kButtCap, TJoin::kMiterJoin, true);
  }
}

void gCursorCanNotDrop(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  Pen.Fill(kPaletteRed);
  Pen.Ring(11.5, 11.5, 8, 3);
  // The slash ends about 7.8 from the centre, close to the ring's radius of 8, so its blunt ends
  // vanish in the ring.
  Pen.Lines({ { 6, 17 }, { 17, 6 } }, 3);
}

void gCursorBusy(TPainter& Painter, bool Outline)
{
  // An hourglass.
  TCursorPen Pen(Painter, Outline);
  Pen.Lines({ { 1.5, 1.5 }, { 11.5, 1.5 } }, 2, TCap::kRoundCap);
  Pen.Lines({ { 1.5, 21.5 }, { 11.5, 21.5 } }, 2, TCap::kRoundCap);
  Pen.Shape({ { 2.5, 2 }, { 10.5, 2 }, { 10.5, 5 }, { 7.4, 11.5 }, { 10.5, 18 },
    { 10.5, 21 }, { 2.5, 21 }, { 2.5, 18 }, { 5.6, 11.5 }, { 2.5, 5 } });
  // The sand lies inside the glass and is left out of the outline pass, so it gets no black
  // border.
  if (!Pen.IsOutline())
  {
    Pen.Painter().SetColor(kPaletteBlue);
    Pen.Painter().Polygon({ { 4.2, 6 }, { 8.8, 6 }, { 6.5, 10.5 } });
    Pen.Painter().Polygon({ { 6.5, 15.5 }, { 9.5, 20 }, { 3.5, 20 } });
  }
}

// Draws nothing in either pass. It lets the invisible cursor go through the same table as the
// others.
void gCursorEmpty(TPainter&, bool)
{
}

void gCursorEditText(TPainter& Painter, bool Outline)
{
  // The text beam.
  TCursorPen Pen(Painter, Outline);
  Pen.Lines({ { 1.5, 1 }, { 3.5, 1 }, { 5.5, 2.5 }, { 7.5, 1 }, { 9.5, 1 } }, 1.3,
    TCap::kButtCap, TJoin::kRoundJoin);
  Pen.Lines({ { 1.5, 14 }, { 3.5, 14 }, { 5.5, 12.5 }, { 7.5, 14 }, { 9.5, 14 } }, 1.3,
    TCap::kButtCap, TJoin::kRoundJoin);
  // The stem joins the middle points of both serifs. At x 5.5 it is centred on pixel column 5, the
  // hot spot's column.
  Pen.Lines({ { 5.5, 2.5 }, { 5.5, 12.5 } }, 1.3);
}

void gCursorValueChooser(TPainter& Painter, bool Outline)
{
  // The pointer, tip at (0, 1), with an up and down arrow.
  TCursorPen Pen(Painter, Outline);
  // The same points as gPointer except for the tip, which is 0.8 lower so that it falls in pixel
  // row 1.
  Pen.Shape({ { 0.6, 1.4 }, { 0.6, 15.5 }, { 4.3, 12 }, { 6.9, 17.6 }, { 9.2, 16.6 },
    { 6.7, 11.1 }, { 11.6, 11.1 } });
  Pen.Shape({ { 17, 3.5 }, { 21, 8.5 }, { 13, 8.5 } });
  Pen.Shape({ { 13, 12 }, { 21, 12 }, { 17, 17 } });
}

void gCursorPencil(TPainter& Painter, bool Outline)
{
  // A pencil whose point is at (6, 21).
  TCursorPen Pen(Painter, Outline);
  Pen.Shape({ { 6.4, 21.4 }, { 7.3, 16 }, { 18.5, 4.8 }, { 22.6, 8.9 }, { 11.4, 20.1 } });
  if (!Pen.IsOutline())
  {
    // The yellow is inset from the shape's edges, so a white rim stays between it and the outline.
    // The black tip covers the corner at the hot spot.
    Pen.Painter().SetColor(kPaletteYellow);
    Pen.Painter().Polygon({ { 9.3, 16.4 }, { 18.5, 7.2 }, { 20.2, 8.9 }, { 11, 18.1 } });
    Pen.Painter().SetColor(kBlack);
    Pen.Painter().Polygon({ { 6.4, 21.4 }, { 6.8, 19 }, { 8.8, 21 } });
  }
}

void gCursorPlaceMarker(TPainter& Painter, bool Outline)
{
  // A marker whose point is at (6, 11).
  TCursorPen Pen(Painter, Outline);
  Pen.Shape({ { 1, 1 }, { 11, 1 }, { 11, 5.5 }, { 6, 11.2 }, { 1, 5.5 } });
}

void gCursorCrosshair(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  // Lines of width 1 centred on 8.5 fill exactly pixel column or row 8. The arms stop 2 short of
  // the centre to leave the target visible around the dot.
  Pen.Lines({ { 8.5, 1 }, { 8.5, 6.5 } }, 1);
  Pen.Lines({ { 8.5, 10.5 }, { 8.5, 16 } }, 1);
  Pen.Lines({ { 1, 8.5 }, { 6.5, 8.5 } }, 1);
  Pen.Lines({ { 10.5, 8.5 }, { 16, 8.5 } }, 1);
  Pen.Circle(8.5, 8.5, 0.6);
}

// A double arrow along a direction, centred, with an optional bar across its
// middle (the edge being moved).
void gDoubleArrow(TCursorPen& Pen, double X, double Y, double DirX, double DirY,
  double HalfLength, bool Bar)
{
  // The direction turned by a quarter: (1, 0) gives (0, 1). The direction must have length 1, or
  // all the lengths below would be scaled with it.
  const double NormalX = -DirY, NormalY = DirX;
  const double Head = 3.6, HeadWidth = 3.5, Shaft = 1.4;
  // Maps a distance along the arrow and one across it to the picture. With centre (3.5, 8.5) and
  // direction (0, 1), Point(7.8, 0) is (3.5, 16.3).
  auto Point = [&](double Along, double Across) {
    return TPoint { X + DirX * Along + NormalX * Across, Y + DirY * Along + NormalY * Across };
  };
  // One outline of ten points: tip, head and shaft on one side, the other tip, then back on the
  // other side.
  Pen.Shape({ Point(HalfLength, 0), Point(HalfLength - Head, HeadWidth),
    Point(HalfLength - Head, Shaft / 2), Point(-HalfLength + Head, Shaft / 2),
    Point(-HalfLength + Head, HeadWidth), Point(-HalfLength, 0),
    Point(-HalfLength + Head, -HeadWidth), Point(-HalfLength + Head, -Shaft / 2),
    Point(HalfLength - Head, -Shaft / 2), Point(HalfLength - Head, -HeadWidth) });
  if (Bar)
  {
    Pen.Shape({ Point(-0.9, -HeadWidth - 0.5), Point(0.9, -HeadWidth - 0.5),
      Point(0.9, HeadWidth + 0.5), Point(-0.9, HeadWidth + 0.5) });
  }
}

void gCursorMove(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  // Both arrows share one centre. Since the whole outline is drawn before any white, no black line
  // crosses the middle.
  gDoubleArrow(Pen, 8.5, 8.5, 1, 0, 7.8, false);
  gDoubleArrow(Pen, 8.5, 8.5, 0, 1, 7.8, false);
}

// The double arrows of the resize cursors: centre, direction, half length
// and whether an edge bar crosses them.
struct TDoubleArrowCursor
{
  double mX, mY, mDirX, mDirY, mHalfLength;
  bool mBar;
};
// gCursorPictures refers to these rows by number, so their order counts. The hot spot given there
// is the pixel that contains the centre: (3.5, 8.5) goes with (3, 8).
const TDoubleArrowCursor kDoubleArrowCursors[] = {
  { 3.5, 8.5, 0, 1, 7.8, false },      // ResizeVertical
  { 8.5, 3.5, 1, 0, 7.8, false },      // ResizeHorizontal
  { 4.5, 10.5, 0, 1, 9.5, true },      // ResizeEdgeVertical
  { 10.5, 4.5, 1, 0, 9.5, true },      // ResizeEdgeHorizontal
  { 7.5, 7.5, 0.70710678, 0.70710678, 8.5, false },  // ResizeEdgeDiagonalLeft
  { 7.5, 7.5, 0.70710678, -0.70710678, 8.5, false }, // ResizeEdgeDiagonalRight
};

// The index is a template argument so that each row yields a plain function with the signature the
// cursor table stores.
template <int kIndex> void gCursorDoubleArrow(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  const TDoubleArrowCursor& Arrow = kDoubleArrowCursors[kIndex];
  gDoubleArrow(Pen, Arrow.mX, Arrow.mY, Arrow.mDirX, Arrow.mDirY, Arrow.mHalfLength,
    Arrow.mBar);
}

// A lens centred on the hot spot with arrow heads pointing outwards.
void gZoomLens(TCursorPen& Pen, double X, double Y, bool Vertical, bool Horizontal)
{
  if (Vertical)
  {
    // The tips lie 8 from the centre and the bases 5.2, far enough out to stay clear of the ring
    // drawn last.
    Pen.Shape({ { X, Y - 8 }, { X + 3, Y - 5.2 }, { X - 3, Y - 5.2 } });
    Pen.Shape({ { X, Y + 8 }, { X + 3, Y + 5.2 }, { X - 3, Y + 5.2 } });
  }
  if (Horizontal)
  {
    Pen.Shape({ { X - 8, Y }, { X - 5.2, Y + 3 }, { X - 5.2, Y - 3 } });
    Pen.Shape({ { X + 8, Y }, { X + 5.2, Y + 3 }, { X + 5.2, Y - 3 } });
  }
  Pen.Ring(X, Y, 3.2, 1.6);
}

void gCursorZoomVertical(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gZoomLens(Pen, 6.5, 8.5, true, false);
}

void gCursorZoomHorizontal(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  gZoomLens(Pen, 8.5, 6.5, false, true);
}

void gCursorZoom(TPainter& Painter, bool Outline)
{
  // A magnifying glass, the lens centred on (7, 7).
  TCursorPen Pen(Painter, Outline);
  // The handle starts at the lens's rim, and its round cap runs into the ring so that the two
  // join.
  Pen.Lines({ { 12, 12 }, { 18.5, 18.5 } }, 3.2, TCap::kRoundCap);
  Pen.Ring(7.5, 7.5, 5.6, 1.8);
  Pen.Lines({ { 7.5, 5 }, { 7.5, 10 } }, 1.3);
  Pen.Lines({ { 5, 7.5 }, { 10, 7.5 } }, 1.3);
}

// An edge with an arrow pushing it outwards; the hot spot is on the edge.
void gExtend(TCursorPen& Pen, double X, double Y, double DirX, double DirY, double BarHalf,
  double Length, bool Alias)
{
  const double NormalX = -DirY, NormalY = DirX;
  auto Point = [&](double Along, double Across) {
    return TPoint { X + DirX * Along + NormalX * Across, Y + DirY * Along + NormalY * Across };
  };
  // The edge itself: a bar 1.2 thick, centred on the hot spot and at right angles to the push.
  Pen.Shape({ Point(-0.6, -BarHalf), Point(0.6, -BarHalf), Point(0.6, BarHalf),
    Point(-0.6, BarHalf) });
  // The head takes the last 4 of the length and the shaft starts at 2.2, so Length has to stay
  // above 6.2. The shortest in the table, 6.5, leaves a shaft of 0.3.
  const double Head = Length - 4;
  Pen.Shape({ Point(Length, 0), Point(Head, 3.8), Point(Head, 0.8), Point(2.2, 0.8),
    Point(2.2, -0.8), Point(Head, -0.8), Point(Head, -3.8) });
  if (Alias)
  {
    // The alias badge in the corner that every direction leaves free.
    Pen.Fill(kPaletteYellow);
    const TPoint Centre { 17.5, 17.5 };
    Pen.Circle(Centre.mX, Centre.mY, 3.6);
    Pen.Fill(kBlack);
    // The small arrow goes straight to the painter in the second pass only; at this size a black
    // outline would fill the badge.
    if (!Pen.IsOutline())
    {
      Pen.Painter().SetColor(kBlack);
      Pen.Painter().Line(Centre.mX - 1.4, Centre.mY + 1.4, Centre.mX + 1.5, Centre.mY - 1.5,
        1.1, TCap::kButtCap);
      Pen.Painter().Polyline({ { Centre.mX - 0.4, Centre.mY - 1.7 },
        { Centre.mX + 1.7, Centre.mY - 1.7 }, { Centre.mX + 1.7, Centre.mY + 0.4 } }, 1.1,
        TCap::kButtCap, TJoin::kMiterJoin);
    }
    // Leaves the pen white again, as it was on entry.
    Pen.Fill(kWhite);
  }
}

// The edge cursors: the edge's point (the hot spot), the direction of the
// push, the edge's half length and the arrow's length.
struct TExtendCursor
{
  double mX, mY, mDirX, mDirY, mBarHalf, mLength;
};
// Used by row number from gCursorPictures. Each point is the centre of its hot spot pixel, such as
// (9.5, 4.5) for (9, 4), and length and direction together keep the tip inside: 9.5 - 9 = 0.5 for
// the first row.
const TExtendCursor kExtendCursors[] = {
  { 9.5, 4.5, -1, 0, 4.3, 9 },  // ExtendLeft
  { 7.5, 6.5, 1, 0, 5.5, 9.5 }, // ExtendRight
  { 6.5, 7.5, 0, -1, 5.5, 6.5 }, // ExtendTop
  { 4.5, 9.5, 0, 1, 4.3, 9.5 }, // ExtendBottom
};

// kAlias only adds the badge, so an alias cursor keeps the shape and hot spot of its plain one.
template <int kIndex, bool kAlias> void gCursorExtend(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  const TExtendCursor& Edge = kExtendCursors[kIndex];
  gExtend(Pen, Edge.mX, Edge.mY, Edge.mDirX, Edge.mDirY, Edge.mBarHalf, Edge.mLength, kAlias);
}

void gCursorPlay(TPainter& Painter, bool Outline)
{
  TCursorPen Pen(Painter, Outline);
  Pen.Fill(kPaletteGreen);
  Pen.Shape({ { 4, 1 }, { 17, 7.5 }, { 4, 14 } });
}

// ---------------------------------------------------------------------------
// Textures: grey shading ramps around middle grey, which the recolouring
// turns into the tint itself.

double gSmooth(double Value)
{
  // Eases a ramp in and out: 0, 0.5 and 1 stay as they are, while 0.25 becomes about 0.156. The
  // input must lie in 0 to 1, as the curve turns back outside that range.
  return Value * Value * (3 - 2 * Value);
}

void gSetGrey(TCanvas& Canvas, int X, int Y, double Grey)
{
  Canvas.At(X, Y) = TPixel { float(Grey), float(Grey), float(Grey), 1.0f };
}

// A ramp across the bar: light at the top or left edge, dark at the other.
template <bool kVertical> void gRamp(TCanvas& Canvas, double Light, double Dark)
{
  for (int Y = 0; Y < Canvas.Height(); ++Y)
  {
    for (int X = 0; X < Canvas.Width(); ++X)
    {
      // kVertical describes the bar, so the ramp then runs across it, along X. Half a pixel is
      // added to sample at the pixel's centre. The position is divided by kTextureSize and not by
      // the canvas size, so the canvas has to have that size for a full ramp.
      const double Along = ((kVertical ? X : Y) + 0.5) / kTextureSize;
      gSetGrey(Canvas, X, Y, Light + (Dark - Light) * gSmooth(Along));
    }
  }
}

void gTextureButton(TCanvas& Canvas) { gRamp<false>(Canvas, 0.60, 0.44); }
// Light and dark change places here, which makes the button look sunk in.
void gTexturePressedButton(TCanvas& Canvas) { gRamp<false>(Canvas, 0.44, 0.56); }
void gTextureHScrollBar(TCanvas& Canvas) { gRamp<false>(Canvas, 0.58, 0.46); }
void gTextureVScrollBar(TCanvas& Canvas) { gRamp<true>(Canvas, 0.58, 0.46); }
void gTextureHSlider(TCanvas& Canvas) { gRamp<false>(Canvas, 0.62, 0.42); }
void gTextureVSlider(TCanvas& Canvas) { gRamp<true>(Canvas, 0.62, 0.42); }
void gTexturePanel(TCanvas& Canvas) { gRamp<false>(Canvas, 0.54, 0.48); }
void gTextureControlBar(TCanvas& Canvas) { gRamp<false>(Canvas, 0.56, 0.46); }

template <bool kPressed> void gTextureRoundButton(TCanvas& Canvas)
{
  // Lit from the top left: the round button's shading.
  for (int Y = 0; Y < Canvas.Height(); ++Y)
  {
    for (int X = 0; X < Canvas.Width(); ++X)
    {
      // Offset from the brightest point, which lies at 35 percent of the width and 30 percent of
      // the height.
      const double DX = (X + 0.5) / kTextureSize - 0.35, DY = (Y + 0.5) / kTextureSize - 0.3;
      // The far corner is about 0.955 away, a little over 1 after the division; the limit keeps
      // gSmooth within its range.
      const double Distance = std::min(1.0, std::sqrt(DX * DX + DY * DY) / 0.95);
      const double Shade = gSmooth(Distance);
      // Normal goes from 0.62 at the light down to 0.42; pressed goes the other way, from 0.44 up
      // to 0.56.
      gSetGrey(Canvas, X, Y, kPressed ? 0.44 + 0.12 * Shade : 0.62 - 0.2 * Shade);
    }
  }
}

// A faint, even grain so that large bodies do not look like plastic. The
// pattern comes from a fixed hash, the same on every run.
template <int kLevel> void gTextureBody(TCanvas& Canvas)
{
  for (int Y = 0; Y < Canvas.Height(); ++Y)
  {
    for (int X = 0; X < Canvas.Width(); ++X)
    {
      // Unsigned arithmetic wraps round by definition, so the pattern does not depend on overflow
      // behaviour.
      unsigned Hash = unsigned(X) * 73856093u ^ unsigned(Y) * 19349663u;
      Hash ^= Hash >> 13;
      Hash *= 0x5bd1e995u;
      Hash ^= Hash >> 15;
      // The low byte becomes an offset between -0.015 and 0.015, about four steps of 255 either
      // way.
      const double Grain = ((Hash & 0xff) / 255.0 - 0.5) * 0.03;
      // The level is a percentage because a template argument has to be an integer here: 46 means
      // a mean grey of 0.46.
      gSetGrey(Canvas, X, Y, kLevel / 100.0 + Grain);
    }
  }
}

} // namespace

std::vector<TPicture> gPictures()
{
  struct TEntry
  {
    // Path below the skin folder, without extension; the loop below adds both, and the scale
    // suffix.
    const char* mName;
    TFileFormat mFormat;
    // The size at scale 1, in the units of the drawing's coordinates. Changing it does not rescale
    // the drawing.
    int mWidth, mHeight;
    void (*mpDraw)(TPainter&);
  };
  // Keys that look alike on both platforms share one drawing under two names; only the meta key
  // has two.
  static const TEntry kEntries[] = {
    { "Icons/ArrowUp", kFormatMaskBmp, 9, 9, gDrawArrowUp },
    { "Icons/ArrowDown", kFormatMaskBmp, 9, 9, gDrawArrowDown },
    { "Icons/ArrowLeft", kFormatMaskBmp, 9, 9, gDrawArrowLeft },
    { "Icons/ArrowRight", kFormatMaskBmp, 9, 9, gDrawArrowRight },
    { "Icons/Randomise", kFormatMaskBmp, 14, 14, gDrawRandomise },
    { "Icons/Rename", kFormatMaskBmp, 14, 14, gDrawRename },
    { "Icons/SwitchOn", kFormatMaskBmp, 14, 14, gDrawSwitchOn },
    { "Icons/SwitchOff", kFormatMaskBmp, 14, 14, gDrawSwitchOff },
    { "Icons/Folder_closed", kFormatMaskBmp, 14, 12, gDrawFolderClosed },
    { "Icons/Folder_open", kFormatMaskBmp, 14, 12, gDrawFolderOpen },
    { "Icons/Node_Collapsed", kFormatMaskBmp, 11, 11, gDrawNodeCollapsed },
    { "Icons/Node_Expanded", kFormatMaskBmp, 11, 11, gDrawNodeExpanded },
    { "Icons/Browser_Root", kFormatMaskBmp, 14, 14, gDrawBrowserRoot },
    { "Icons/Browser_Volumes", kFormatMaskBmp, 14, 14, gDrawBrowserVolumes },
    { "Icons/Browser_Home", kFormatMaskBmp, 14, 14, gDrawBrowserHome },
    { "Icons/Browser_UserLibrary", kFormatMaskBmp, 14, 14, gDrawBrowserUserLibrary },
    { "Icons/Browser_Library", kFormatMaskBmp, 14, 14, gDrawBrowserLibrary },
    { "Icons/Clear", kFormatMaskBmp, 10, 10, gDrawClear },
    { "Icons/Exit", kFormatMaskBmp, 10, 10, gDrawExit },
    { "Icons/Maximize", kFormatMaskBmp, 10, 10, gDrawMaximize },
    { "Icons/Minimize", kFormatMaskBmp, 10, 10, gDrawMinimize },
    { "Icons/Restore", kFormatMaskBmp, 10, 10, gDrawRestore },
    { "Icons/Options", kFormatMaskBmp, 12, 12, gDrawOptions },
    { "Icons/KeyCommand_Linux", kFormatMaskBmp, 12, 12, gDrawKeyCommand },
    { "Icons/KeyCommand_Pc", kFormatMaskBmp, 12, 12, gDrawKeyCommand },
    { "Icons/KeyAlt_Linux", kFormatMaskBmp, 12, 12, gDrawKeyAlt },
    { "Icons/KeyAlt_Pc", kFormatMaskBmp, 12, 12, gDrawKeyAlt },
    { "Icons/KeyMeta_Linux", kFormatMaskBmp, 12, 12, gDrawKeyMetaLinux },
    { "Icons/KeyMeta_Pc", kFormatMaskBmp, 12, 12, gDrawKeyMetaPc },
    { "Icons/KeyShift_Linux", kFormatMaskBmp, 12, 12, gDrawKeyShift },
    { "Icons/KeyShift_Pc", kFormatMaskBmp, 12, 12, gDrawKeyShift },
    { "Icons/DragHandle", kFormatPng, 8, 14, gDrawDragHandle },
    { "Icons/Locked", kFormatPng, 12, 14, gDrawLocked },
    { "Icons/Unlocked", kFormatPng, 12, 14, gDrawUnlocked },
    { "Icons/Loop", kFormatPng, 22, 12, gDrawLoop },
    { "Icons/Dialog_Alert", kFormatPng, 64, 64, gDrawDialogAlert },
    { "Icons/Dialog_Standard", kFormatPng, 64, 64, gDrawDialogStandard },
    { "Logos/Logo", kFormatPng, 150, 44, gDrawLogo },
  };

  std::vector<TPicture> Pictures;
  for (const TEntry& Entry : kEntries)
  {
    const std::string Extension = Entry.mFormat == kFormatPng ? ".png" : ".bmp";
    const std::string Base = std::string("Skin/") + Entry.mName;
    Pictures.push_back(TPicture { Entry.mFormat, Entry.mWidth, Entry.mHeight, Entry.mpDraw,
      { { Base + Extension, 1.0 }, { Base + "@2x" + Extension, 2.0 } } });
  }
  // The window icons come in the four sizes the window layer asks for, all
  // from one drawing.
  Pictures.push_back(TPicture { kFormatPng, 16, 16, gDrawWindowIcon,
    { { "Skin/Icons/WindowIcon16.png", 1.0 }, { "Skin/Icons/WindowIcon32.png", 2.0 },
      { "Skin/Icons/WindowIcon16@4x.png", 4.0 }, { "Skin/Icons/WindowIcon32@4x.png", 8.0 } } });
  return Pictures;
}

// The two numbers are the hot spot as a whole pixel. They repeat positions that are built into the
// drawings, so moving a shape means changing its entry here too. The template arguments are row
// numbers in kDoubleArrowCursors and kExtendCursors and must follow the order of those tables. The
// two names in an entry are the same except for "CanNotDrop" and "CannotDrop".
std::vector<TCursorPicture> gCursorPictures()
{
  return {
    { "Default", "Default", 0, 0, gCursorDefault },
    { "Drag", "Drag", 7, 5, gCursorDrag },
    { "CanDrag", "CanDrag", 8, 7, gCursorCanDrag },
    { "CanDrop", "CanDrop", 0, 0, gCursorCanDrop },
    { "CanCopy", "CanCopy", 0, 0, gCursorCanCopy },
    { "CanCreateAlias", "CanCreateAlias", 0, 0, gCursorCanCreateAlias },
    { "CanClone", "CanClone", 0, 0, gCursorCanClone },
    { "CanNotDrop", "CannotDrop", 11, 11, gCursorCanNotDrop },
    { "Busy", "Busy", 6, 11, gCursorBusy },
    { "Empty", "Empty", 0, 0, gCursorEmpty },
    { "EditText", "EditText", 5, 7, gCursorEditText },
    { "ValueChooser", "ValueChooser", 0, 1, gCursorValueChooser },
    { "Pencil", "Pencil", 6, 21, gCursorPencil },
    { "PlaceMarker", "PlaceMarker", 6, 11, gCursorPlaceMarker },
    { "Crosshair", "Crosshair", 8, 8, gCursorCrosshair },
    { "Move", "Move", 8, 8, gCursorMove },
    { "ResizeVertical", "ResizeVertical", 3, 8, gCursorDoubleArrow<0> },
    { "ResizeHorizontal", "ResizeHorizontal", 8, 3, gCursorDoubleArrow<1> },
    { "ResizeEdgeVertical", "ResizeEdgeVertical", 4, 10, gCursorDoubleArrow<2> },
    { "ResizeEdgeHorizontal", "ResizeEdgeHorizontal", 10, 4, gCursorDoubleArrow<3> },
    { "ResizeEdgeDiagonalLeft", "ResizeEdgeDiagonalLeft", 7, 7, gCursorDoubleArrow<4> },
    { "ResizeEdgeDiagonalRight", "ResizeEdgeDiagonalRight", 7, 7,
      gCursorDoubleArrow<5> },
    { "ZoomVertical", "ZoomVertical", 6, 8, gCursorZoomVertical },
    { "ZoomHorizontal", "ZoomHorizontal", 8, 6, gCursorZoomHorizontal },
    { "Zoom", "Zoom", 7, 7, gCursorZoom },
    { "ExtendLeft", "ExtendLeft", 9, 4, gCursorExtend<0, false> },
    { "ExtendRight", "ExtendRight", 7, 6, gCursorExtend<1, false> },
    { "ExtendTop", "ExtendTop", 6, 7, gCursorExtend<2, false> },
    { "ExtendBottom", "ExtendBottom", 4, 9, gCursorExtend<3, false> },
    { "ExtendLeftAlias", "ExtendLeftAlias", 9, 4, gCursorExtend<0, true> },
    { "ExtendRightAlias", "ExtendRightAlias", 7, 6, gCursorExtend<1, true> },
    { "ExtendTopAlias", "ExtendTopAlias", 6, 7, gCursorExtend<2, true> },
    { "ExtendBottomAlias", "ExtendBottomAlias", 4, 9, gCursorExtend<3, true> },
    { "Play", "Play", 9, 7, gCursorPlay },
  };
}

// The names carry no folder, unlike those from gPictures. Variants of one formula are template
// instances: false and true for the normal and pressed round button, 46 and 50 for the grey levels
// of the two body textures.
std::vector<TTexture> gTextures()
{
  return {
    { "ButtonBlending.bmp", gTextureButton },
    { "RoundButtonBlending.bmp", gTextureRoundButton<false> },
    { "PressedRoundButtonBlending.bmp", gTextureRoundButton<true> },
    { "PressedButtonBlending.bmp", gTexturePressedButton },
    { "HScrollBarBlending.bmp", gTextureHScrollBar },
    { "VScrollBarBlending.bmp", gTextureVScrollBar },
    { "HSliderBlending.bmp", gTextureHSlider },
    { "VSliderBlending.bmp", gTextureVSlider },
    { "PanelBlending.bmp", gTexturePanel },
    { "ControlBarBlending.bmp", gTextureControlBar },
    { "InnerBodyTexture.bmp", gTextureBody<46> },
    { "BodyTexture.bmp", gTextureBody<50> },
  };
}
