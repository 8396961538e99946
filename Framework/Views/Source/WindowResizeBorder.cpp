/*
 * Turns a press on the window's frame into a resize. The press fixes the zone, the start rectangle
 * in pixels and the grab offsets of the moving edges; each drag event computes the new rectangle
 * from these and the current pointer, not from the previous event, so rounding does not add up.
 * The static functions hold the geometry and need no window. Sizes go to the window in logical
 * units, while the pointer arithmetic is done in pixels.
 */
#include "Framework/Views/Source/WindowResizeBorder.h"

#include "Framework/Application/Source/Window.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/Skin.h"

#include <algorithm>

namespace
{
  enum
  {
    kCursorResizeVertical = 18,
    kCursorResizeHorizontal = 19,
    kCursorResizeDiagonalLeft = 20,
    kCursorResizeDiagonalRight = 21
  };

  bool gMovesRight(int Zone)
  {
    return Zone == TWindowResizeBorder::kZoneTopRight || Zone == TWindowResizeBorder::kZoneRight ||
      Zone == TWindowResizeBorder::kZoneBottomRight;
  }

  bool gMovesLeft(int Zone)
  {
    return Zone == TWindowResizeBorder::kZoneBottomLeft || Zone == TWindowResizeBorder::kZoneLeft ||
      Zone == TWindowResizeBorder::kZoneTopLeft;
  }

  bool gMovesTop(int Zone)
  {
    return Zone == TWindowResizeBorder::kZoneTop || Zone == TWindowResizeBorder::kZoneTopRight ||
      Zone == TWindowResizeBorder::kZoneTopLeft;
  }

  bool gMovesBottom(int Zone)
  {
    return Zone == TWindowResizeBorder::kZoneBottomRight ||
      Zone == TWindowResizeBorder::kZoneBottom || Zone == TWindowResizeBorder::kZoneBottomLeft;
  }

  // Multiplies before it divides, so only the final result is cut to a whole number: 15 at a scale
  // of 3/2 is 45 / 2 = 22.
  int gToPixels(int Logical, const TFraction& Scale)
  {
    return Logical * Scale.Numerator() / Scale.Denominator();
  }

  int gToLogical(int Pixels, const TFraction& Scale)
  {
    return Pixels * Scale.Denominator() / Scale.Numerator();
  }

  TPointT<int> gPointerPosition()
  {
    TCursor* pCursor = TCursor::SInstance();
    return pCursor ? pCursor->MousePosition() : TPointT<int>(0, 0);
  }
}

TWindowResizeBorder::TWindowResizeBorder(TWindow* pWindow)
  : mGrabOffsetX(0), mGrabOffsetY(0), mZone(kZoneNone), mpWindow(pWindow)
{
}

TWindowResizeBorder::~TWindowResizeBorder() = default;

// Corners reach at most 20 pixels along each side and at most half of it, so opposite corners do
// not overlap in a small window. For 100 x 50 both limits are 20.
int TWindowResizeBorder::SHitZone(int Width, int Height, int X, int Y)
{
  const int CornerWidth = std::min(Width / 2, (int)kMaxCornerSize);
  const int CornerHeight = std::min(Height / 2, (int)kMaxCornerSize);
  const bool InLeftColumn = X < CornerWidth;
  const bool InRightColumn = X >= Width - CornerWidth;
  const bool InTopRow = Y < CornerHeight;
  const bool InBottomRow = Y >= Height - CornerHeight;

  if (X < 0 || Y < 0 || X >= Width || Y >= Height)
  {
    return kZoneNone;
  }
  // Tested before the strips because this corner is a full square: in a 100 x 50 border (85, 35)
  // belongs to it, while (15, 15) near the opposite corner is in no zone, as the other corners
  // exist only inside the 3-pixel strips.
  if (InRightColumn && InBottomRow)
  {
    return kZoneBottomRight;
  }
  if (Y < kBorderWidth)
  {
    return (InLeftColumn && InTopRow) ? kZoneTopLeft :
      (InRightColumn && InTopRow) ? kZoneTopRight : kZoneTop;
  }
  if (Y >= Height - kBorderWidth)
  {
    return (InLeftColumn && InBottomRow) ? kZoneBottomLeft : kZoneBottom;
  }
  if (X < kBorderWidth)
  {
    return (InLeftColumn && InTopRow) ? kZoneTopLeft :
      (InLeftColumn && InBottomRow) ? kZoneBottomLeft : kZoneLeft;
  }
  if (X >= Width - kBorderWidth)
  {
    return (InRightColumn && InTopRow) ? kZoneTopRight : kZoneRight;
  }
  return kZoneNone;
}

int TWindowResizeBorder::SZoneCursor(int Zone)
{
  switch (Zone)
  {
    case kZoneTop:
    case kZoneBottom:
      return kCursorResizeVertical;
    case kZoneRight:
    case kZoneLeft:
      return kCursorResizeHorizontal;
    case kZoneBottomRight:
    case kZoneTopLeft:
      return kCursorResizeDiagonalLeft;
    case kZoneTopRight:
    case kZoneBottomLeft:
      return kCursorResizeDiagonalRight;
    default:
      return -1;
  }
}

// Offsets are measured so that they are positive with the pointer inside the rectangle.
// SResizedRect adds them for the right and bottom edges and subtracts them for the left and top
// ones, so the signs must match there. An axis that the zone does not move gets 0.
TPointT<int> TWindowResizeBorder::SGrabOffsets(const TRectT<int>& StartRect, int Zone,
  const TPointT<int>& Pointer)
{
  int OffsetX = 0;
  int OffsetY = 0;
  if (gMovesRight(Zone))
  {
    OffsetX = StartRect.Right() - Pointer.X();
  }
  else if (gMovesLeft(Zone))
  {
    OffsetX = Pointer.X() - StartRect.Left();
  }
  if (gMovesTop(Zone))
  {
    OffsetY = Pointer.Y() - StartRect.Top();
  }
  else if (gMovesBottom(Zone))
  {
    OffsetY = StartRect.Bottom() - Pointer.Y();
  }
  return TPointT<int>(OffsetX, OffsetY);
}

TRectT<int> TWindowResizeBorder::SResizedRect(const TRectT<int>& StartRect, int Zone,
  int GrabOffsetX, int GrabOffsetY, const TPointT<int>& Pointer,
  const TPointT<int>& MinimumSize)
{
  int Left = StartRect.Left();
  int Top = StartRect.Top();
  int Right = StartRect.Right();
  int Bottom = StartRect.Bottom();
  if (gMovesRight(Zone))
  {
    Right = Pointer.X() + GrabOffsetX;
  }
  if (gMovesLeft(Zone))
  {
    Left = Pointer.X() - GrabOffsetX;
  }
  if (gMovesTop(Zone))
  {
    Top = Pointer.Y() - GrabOffsetY;
  }
  if (gMovesBottom(Zone))
  {
    Bottom = Pointer.Y() + GrabOffsetY;
  }

  // A window of no size is an X protocol error, so one pixel is the least.
  const int Width = std::max({ Right - Left, MinimumSize.X(), 1 });
  const int Height = std::max({ Bottom - Top, MinimumSize.Y(), 1 });
  // After the width was limited, the left edge is set again from the fixed right one. With edges
  // 100 and 300, the left edge dragged to 289 and a minimum of 50, the width 11 becomes 50 and
  // Left becomes 250.
  if (gMovesLeft(Zone))
  {
    Left = Right - Width;
  }
  if (gMovesTop(Zone))
  {
    Top = Bottom - Height;
  }
  return TRectT<int>(Left, Top, Width, Height);
}

bool TWindowResizeBorder::CanResize() const
{
  TWindow* pWindow = mpWindow;
  return pWindow && pWindow->IsResizable() && !pWindow->IsMaximized();
}

int TWindowResizeBorder::HitZone(int X, int Y) const
{
  if (!CanResize())
  {
    return kZoneNone;
  }
  return SHitZone(Width(), Height(), X - AbsolutePosition().X(), Y - AbsolutePosition().Y());
}

bool TWindowResizeBorder::ContainsPoint(int X, int Y) const
{
  // Leaves the inside of the frame out of the view, and the whole view when the window cannot be
  // resized, so that events there go to other views.
  return TView::ContainsPoint(X, Y) && IsOnBorder(X, Y);
}

bool TWindowResizeBorder::WantsMouseCapture(int X, int Y, int Flags)
{
  return CanResize() && IsOnBorder(X, Y);
}

void TWindowResizeBorder::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  TWindow* pWindow = mpWindow;
  if (!pWindow)
  {
    mZone = kZoneNone;
    return;
  }
  const TFraction Scale = pWindow->ScaleFactor();
  const TPointT<int> Position = pWindow->ClientPosition();
  const TPointT<int> Size = pWindow->ClientSize();
  // The size is converted to pixels because the pointer is in pixels; the position is used as it
  // comes. The zone is stored once here, so a drag keeps its edges even when the pointer leaves
  // the strip.
  mStartRect = TRectT<int>(Position.X(), Position.Y(), gToPixels(Size.X(), Scale),
    gToPixels(Size.Y(), Scale));
  mZone = HitZone(X, Y);
  const TPointT<int> Offsets = SGrabOffsets(mStartRect, mZone, gPointerPosition());
  mGrabOffsetX = Offsets.X();
  mGrabOffsetY = Offsets.Y();
}

bool TWindowResizeBorder::OnMouseDrag(int X, int Y, int Flags)
{
  TWindow* pWindow = mpWindow;
  if (!pWindow || mZone == kZoneNone)
  {
    return true;
  }
  const TFraction Scale = pWindow->ScaleFactor();
  const TPointT<int> Minimum = pWindow->MinimumSize();
  const TRectT<int> Rect = SResizedRect(mStartRect, mZone, mGrabOffsetX, mGrabOffsetY,
    gPointerPosition(), TPointT<int>(gToPixels(Minimum.X(), Scale), gToPixels(Minimum.Y(), Scale)));
  // The conversion back rounds down, so one pixel at a scale of 2 would give a logical size of 0.
  // The lower limit of 1 prevents that.
  pWindow->SetClientPositionAndSize(TPointT<int>(Rect.Left(), Rect.Top()),
    TPointT<int>(std::max(1, gToLogical(Rect.Width(), Scale)),
      std::max(1, gToLogical(Rect.Height(), Scale))));
  return true;
}

void TWindowResizeBorder::UpdateZoneCursor(int X, int Y)
{
  SetCursor(SZoneCursor(HitZone(X, Y)));
}

bool TWindowResizeBorder::OnMouseMove(int X, int Y, int Flags)
{
  UpdateZoneCursor(X, Y);
  return IsOnBorder(X, Y);
}

void TWindowResizeBorder::OnMouseEnter(int X, int Y, int Flags)
{
  UpdateZoneCursor(X, Y);
}

void TWindowResizeBorder::OnMouseLeave(int X, int Y, int Flags)
{
  // A point that has left the frame has no zone, so this passes -1 and drops the resize cursor.
  UpdateZoneCursor(X, Y);
}

void TWindowResizeBorder::Draw(TSurface* pSurface)
{
  TSkin* pSkin = TSkin::SInstance();
  if (!pSkin)
  {
    return;
  }
  const TColor Color = pSkin->SeparatorColor();
  const TRectT<int> Rect = AbsoluteRect();
  // A view narrower or lower than 3 pixels gets thinner strips, which keeps the fills inside its
  // rectangle.
  const int Border = std::min<int>(kBorderWidth, std::min(Rect.Width(), Rect.Height()));
  pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top(), Rect.Width(), Border), Color, 1.0f);
  pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Bottom() - Border, Rect.Width(), Border),
    Color, 1.0f);
  pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top(), Border, Rect.Height()), Color, 1.0f);
  pSurface->FillRect(TRectT<int>(Rect.Right() - Border, Rect.Top(), Border, Rect.Height()),
    Color, 1.0f);
}
