#pragma once

#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/View.h"

class TWindow;

// A 3-pixel frame over a whole window that the window manager does not
// decorate: its edges and corners resize the window, the bottom-right
// corner square is a grip. Only the frame is part of the view, so events
// inside the window reach the views below. GUI thread only.
class TWindowResizeBorder : public TView
{
public:
  enum
  {
    kZoneNone = -1,
    kZoneTop = 0,
    kZoneTopRight = 1,
    kZoneRight = 2,
    kZoneBottomRight = 3,
    kZoneBottom = 4,
    kZoneBottomLeft = 5,
    kZoneLeft = 6,
    kZoneTopLeft = 7
  };

  // Thickness of the edge strips, and the largest corner square.
  enum { kBorderWidth = 3, kMaxCornerSize = 20 };

  explicit TWindowResizeBorder(TWindow* pWindow);
  ~TWindowResizeBorder() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  bool ContainsPoint(int X, int Y) const override;
  void Draw(TSurface* pSurface) override;

  // Resizable and not maximized.
  bool CanResize() const;
  // Window coordinates, as the event slots get them.
  int HitZone(int X, int Y) const;
  bool IsOnBorder(int X, int Y) const { return HitZone(X, Y) != kZoneNone; }

  // The zone of a point, relative to a Width x Height border.
  static int SHitZone(int Width, int Height, int X, int Y);
  // The cursor shape of a zone, -1 for none.
  static int SZoneCursor(int Zone);
  // The edges the zone moves follow the pointer at their grab offsets; a
  // side below the minimum (and never below one pixel) is made up on the
  // moving edge, so the opposite edge stays. Pixels.
  static TRectT<int> SResizedRect(const TRectT<int>& StartRect, int Zone,
    int GrabOffsetX, int GrabOffsetY, const TPointT<int>& Pointer,
    const TPointT<int>& MinimumSize);
  // The offsets of the moving edges to the pointer at the press.
  static TPointT<int> SGrabOffsets(const TRectT<int>& StartRect, int Zone,
    const TPointT<int>& Pointer);

private:
  void UpdateZoneCursor(int X, int Y);

  int mGrabOffsetX;
  int mGrabOffsetY;
  int mZone;
  TRectT<int> mStartRect;
  TWeakPtr<TWindow> mpWindow;
};
