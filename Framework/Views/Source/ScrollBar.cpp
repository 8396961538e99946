/*
 * Turns mouse input on a thumb into new scroll positions and zoom factors, over values that belong
 * to the owner. The thumb works its place out anew from those values at each drawing and hit test,
 * and sends drags and clicks to the bar, which writes the position or, when zooming, the total. A
 * changed value comes back through an observer, which repaints the thumb and, for a length,
 * decides again whether the bar hides. Since the owner may grant less than was asked, the zoom
 * code reads the values again after writing them.
 */
#include "Framework/Views/Source/ScrollBar.h"

#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinRoutines.h"

#include <algorithm>
#include <cmath>

namespace
{
  const int kZoomHorizontalCursor = 23;
  const int kZoomVerticalCursor = 22;

  int gClamp(int Value, int Low, int High)
  {
    return std::max(Low, std::min(Value, High));
  }
}

// TScrollBarBase

TScrollBarBase::TScrollBarBase(int BackgroundType)
  : mOrientation(kVertical), mAutoHide(false), mAutoHidden(false), mStepSize(1),
    mPageStepFraction(1.0f), mpBackgroundView(new TBackgroundView(BackgroundType))
{
  AddSubview(mpBackgroundView.Object());
  // Two observers, because a new position only needs the thumb repainted while a new length can
  // also hide or show the bar. They must exist before SetValues, which registers them.
  mpPositionObserver = TPtr<TForwardingObserver<TScrollBarBase> >(
    new TForwardingObserver<TScrollBarBase>(this, &TScrollBarBase::OnPositionChanged));
  mpLengthObserver = TPtr<TForwardingObserver<TScrollBarBase> >(
    new TForwardingObserver<TScrollBarBase>(this, &TScrollBarBase::OnLengthChanged));
}

// The values are held weakly and may be gone before the bar, hence the tests. Those still alive
// must drop the observers, which belong to this bar.
TScrollBarBase::~TScrollBarBase()
{
  if (mpPositionValue)
  {
    mpPositionValue->RemoveObserver(mpPositionObserver.Object());
  }
  if (mpVisibleLengthValue)
  {
    mpVisibleLengthValue->RemoveObserver(mpLengthObserver.Object());
  }
  if (mpTotalLengthValue)
  {
    mpTotalLengthValue->RemoveObserver(mpLengthObserver.Object());
  }
  if (mpWritableTotalLengthValue)
  {
    mpWritableTotalLengthValue->RemoveObserver(mpLengthObserver.Object());
  }
}

// Each constructor passes either pTotal or pWritableTotal and leaves the other null. Call it once
// per bar: it registers the observers but takes them off no earlier value.
void TScrollBarBase::SetValues(TLinkedViewValue<int>* pPosition,
  TConstLinkedViewValue<int>* pVisible, TConstLinkedViewValue<int>* pTotal,
  TLinkedViewValue<int>* pWritableTotal)
{
  mpPositionValue = pPosition;
  mpVisibleLengthValue = pVisible;
  mpTotalLengthValue = pTotal;
  mpWritableTotalLengthValue = pWritableTotal;
  const TObservable::TObserverCallback OnPosition(mpPositionObserver.Object(),
    &TForwardingObserver<TScrollBarBase>::OnNotification);
  const TObservable::TObserverCallback OnLength(mpLengthObserver.Object(),
    &TForwardingObserver<TScrollBarBase>::OnNotification);
  if (pPosition)
  {
    pPosition->AddObserver(OnPosition, TObservable::kDeliverInObserverThread);
  }
  if (pVisible)
  {
    pVisible->AddObserver(OnLength, TObservable::kDeliverInObserverThread);
  }
  if (pTotal)
  {
    pTotal->AddObserver(OnLength, TObservable::kDeliverInObserverThread);
  }
  if (pWritableTotal)
  {
    pWritableTotal->AddObserver(OnLength, TObservable::kDeliverInObserverThread);
  }
}

void TScrollBarBase::SetThumbView(TScrollBarButtonBase* pThumb)
{
  mpThumbView = TPtr<TScrollBarButtonBase>(pThumb);
  AddSubview(pThumb);
}

void TScrollBarBase::OnPositionChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    InvalidateThumb();
  }
}

void TScrollBarBase::OnLengthChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    UpdateAutoHide();
    InvalidateThumb();
  }
}

void TScrollBarBase::InvalidateThumb()
{
  if (mpThumbView)
  {
    mpThumbView->Invalidate();
  }
}

bool TScrollBarBase::OnMouseWheelUp(int X, int Y, int Flags)
{
  ScrollBy(-mStepSize);
  return true;
}

bool TScrollBarBase::OnMouseWheelDown(int X, int Y, int Flags)
{
  ScrollBy(mStepSize);
  return true;
}

// A bar that has hidden itself contains no point, so a hit search goes on to the views beneath.
bool TScrollBarBase::ContainsPoint(int X, int Y) const
{
  return !IsHidden() && TControl::ContainsPoint(X, Y);
}

void TScrollBarBase::Resized()
{
  TControl::Resized();
  mpBackgroundView->SetSize(Width(), Height());
  if (mpThumbView)
  {
    mpThumbView->SetPosition(0, 0);
    mpThumbView->SetSize(Width(), Height());
  }
  UpdateAutoHide();
}

void TScrollBarBase::OnEnabledChanged()
{
  if (mpThumbView)
  {
    mpThumbView->SetEnabled(IsEnabled());
  }
}

void TScrollBarBase::SetAutoHide(bool AutoHide)
{
  mAutoHide = AutoHide;
  UpdateAutoHide();
}

// Hides the bar when everything fits: with 100 units visible, a total of 100 hides it and 101
// shows it. The flag and the children are updated before the functions run, so these read the new
// state, and a nested call does not report the same change twice.
void TScrollBarBase::UpdateAutoHide()
{
  const bool WasHidden = mAutoHidden;
  mAutoHidden = mAutoHide && TotalLength() <= VisibleLength();
  mpBackgroundView->SetVisible(!mAutoHidden);
  if (mpThumbView)
  {
    mpThumbView->SetVisible(!mAutoHidden);
  }
  if (WasHidden != mAutoHidden)
  {
    for (int i = 0; i < mVisibilityChangedFunctions.Size(); ++i)
    {
      mVisibilityChangedFunctions[i]();
    }
    Invalidate();
  }
}

void TScrollBarBase::AddVisibilityChangedFunction(const TFunctionPtr<void>& Function)
{
  mVisibilityChangedFunctions.Append(Function);
}

int TScrollBarBase::TotalLength() const
{
  if (mpWritableTotalLengthValue)
  {
    return mpWritableTotalLengthValue->Value();
  }
  return mpTotalLengthValue ? mpTotalLengthValue->Value() : 0;
}

int TScrollBarBase::VisibleLength() const
{
  return mpVisibleLengthValue ? mpVisibleLengthValue->Value() : 0;
}

int TScrollBarBase::ScrollPosition() const
{
  return mpPositionValue ? mpPositionValue->Value() : 0;
}

void TScrollBarBase::SetScrollPosition(int Position)
{
  if (!mpPositionValue)
  {
    return;
  }
  const int Maximum = std::max(0, TotalLength() - VisibleLength());
  mpPositionValue->SetValueAndNotify(gClamp(Position, 0, Maximum));
}

void TScrollBarBase::ScrollBy(int Amount)
{
  SetScrollPosition(ScrollPosition() + Amount);
}

// The visible length itself stays; the total changes by visible / Length. With 100 of 1000 units
// visible, a Length of 50 gives a total of 2000, and position 200 becomes 400. Without a writable
// total nothing happens, so a plain bar cannot zoom.
void TScrollBarBase::SetVisibleLength(int Length)
{
  const int Visible = VisibleLength();
  const int Total = TotalLength();
  // A zero length on either side would divide by zero and round NaN.
  if (!mpWritableTotalLengthValue || !mpVisibleLengthValue || Visible < 1 || Length < 1 ||
    Total < 1)
  {
    return;
  }
  const double Factor = double(Length) / double(Visible);
  if (Factor == 1.0)
  {
    return;
  }
  // The cap lies one below the largest int, so that adding a half in SRound cannot overflow the
  // conversion.
  const double NewTotal = std::max(0.0, std::min(double(Total) / Factor, 2147483646.0));
  mpWritableTotalLengthValue->SetValueAndNotify(TScrollBarButtonBase::SRound(NewTotal));
  if (!mpPositionValue)
  {
    return;
  }
  // Reads the total back, since the owner may have limited it, and scales the position by what was
  // granted: if 2000 was asked for but 1000 became only 1500, position 200 moves to 300.
  const int ReadTotal = TotalLength();
  const int ReadPosition = ScrollPosition();
  const int NewPosition = ReadTotal == 0 ? 0 :
    TScrollBarButtonBase::SRound(double(ReadPosition) / (double(Total) / double(ReadTotal)));
  mpPositionValue->SetValueAndNotify(NewPosition);
}

// TScrollBar

TScrollBar::TScrollBar(TLinkedViewValue<int>* pPosition,
  TConstLinkedViewValue<int>* pVisibleLength, TConstLinkedViewValue<int>* pTotalLength,
  int Orientation, int BackgroundType)
  : TScrollBarBase(BackgroundType)
{
  SetValues(pPosition, pVisibleLength, pTotalLength, nullptr);
  SetThumbView(new TScrollBarButton(this));
  SetOrientation(Orientation);
  if (Orientation == kHorizontal)
  {
    SetSize(60, 18);
  }
  else
  {
    SetSize(18, 60);
  }
}

// TZoomableScrollBar

TZoomableScrollBar::TZoomableScrollBar(TLinkedViewValue<int>* pPosition,
  TConstLinkedViewValue<int>* pVisibleLength, TLinkedViewValue<int>* pTotalLength,
  int Orientation, int BackgroundType)
  : TScrollBarBase(BackgroundType)
{
  SetValues(pPosition, pVisibleLength, nullptr, pTotalLength);
  SetThumbView(new TZoomableScrollBarButton(this));
  SetOrientation(Orientation);
}

// TScrollBarButtonBase

TScrollBarButtonBase::TScrollBarButtonBase(TScrollBarBase* pScrollBar)
  : mHighlighted(false), mDragging(false), mGrabOffset(0), mEndOffset(0),
    mpScrollBar(pScrollBar)
{
}

int TScrollBarButtonBase::SRound(double Value)
{
  return int(Value + (Value < 0.0 ? -0.5 : 0.5));
}

int TScrollBarButtonBase::Coordinate(int X, int Y) const
{
  return (mpScrollBar && mpScrollBar->IsHorizontal()) ? X : Y;
}

bool TScrollBarButtonBase::IsBarHidden() const
{
  return mpScrollBar && mpScrollBar->IsHidden();
}

void TScrollBarButtonBase::SetHighlighted(bool Highlighted)
{
  if (Highlighted != mHighlighted)
  {
    mHighlighted = Highlighted;
    Invalidate();
  }
}

int TScrollBarButtonBase::TrackStart() const
{
  return (mpScrollBar && mpScrollBar->IsHorizontal()) ? AbsolutePosition().X() :
    AbsolutePosition().Y();
}

int TScrollBarButtonBase::TrackLength() const
{
  return (mpScrollBar && mpScrollBar->IsHorizontal()) ? Width() : Height();
}

// The true share of the track: 100 of 1000 units on 200 pixels give 20. When everything fits, the
// thumb fills the track. A huge total can round the length to 0.
int TScrollBarButtonBase::RawThumbLength() const
{
  const int L = TrackLength();
  const int T = mpScrollBar ? mpScrollBar->TotalLength() : 0;
  const int V = mpScrollBar ? mpScrollBar->VisibleLength() : 0;
  const int Length = T > V ? SRound(double(V) / double(T) * L) : L;
  return std::max(0, Length);
}

int TScrollBarButtonBase::ThumbLength() const
{
  return std::max(RawThumbLength(), MinimumThumbLength());
}

// Spreads the scroll range over the room the thumb leaves free: with a track of 200, a thumb of 20
// and 100 of 1000 units visible, position 450 gives 450 * 180 / 900 = 90. A thumb longer than the
// track leaves negative room and stays at the start.
int TScrollBarButtonBase::ThumbStart() const
{
  const int T = mpScrollBar ? mpScrollBar->TotalLength() : 0;
  const int V = mpScrollBar ? mpScrollBar->VisibleLength() : 0;
  // Without a bar both lengths are 0, so this return also guards the pointer used below.
  if (V >= T)
  {
    return TrackStart();
  }
  const int Room = TrackLength() - ThumbLength();
  const int P = mpScrollBar->ScrollPosition();
  return TrackStart() + gClamp(SRound(double(P) * Room / double(T - V)), 0, std::max(0, Room));
}

// Like ThumbStart, but without the minimum length. With 100 of 10000 units visible on 200 pixels,
// position 4950 puts the raw thumb of 2 pixels at 99, while one drawn 12 pixels long starts at 94.
int TScrollBarButtonBase::RawThumbStart() const
{
  const int T = mpScrollBar ? mpScrollBar->TotalLength() : 0;
  const int V = mpScrollBar ? mpScrollBar->VisibleLength() : 0;
  if (V >= T)
  {
    return TrackStart();
  }
  const int Room = TrackLength() - RawThumbLength();
  const int P = mpScrollBar->ScrollPosition();
  return TrackStart() + gClamp(SRound(double(P) * Room / double(T - V)), 0, std::max(0, Room));
}

// Based on the whole track, not on the room beside the thumb: 1000 units on 200 pixels are 5 per
// pixel.
double TScrollBarButtonBase::UnitsPerPixel() const
{
  if (Width() < 1 || Height() < 1 || !mpScrollBar)
  {
    return 1.0;
  }
  return double(mpScrollBar->TotalLength()) / double(TrackLength());
}

// One twelfth of the thumb but at least 12 pixels: a thumb of 240 has handles of 20, and the
// shortest zoomable thumb of 40 has handles of 12 and a middle of 16.
int TScrollBarButtonBase::HandleLength() const
{
  return std::max(12, SRound(ThumbLength() * 0.08333333333333333));
}

int TScrollBarButtonBase::MiddleStart() const
{
  return ThumbStart() + HandleLength();
}

int TScrollBarButtonBase::MiddleLength() const
{
  return ThumbLength() - 2 * HandleLength();
}

bool TScrollBarButtonBase::WantsMouseCapture(int X, int Y, int Flags)
{
  return !IsBarHidden() && IsEnabled();
}

// A press beside the drawn thumb leaves mDragging false, and OnLeftMouseUp then pages. The offsets
// refer to the raw thumb, as the drags do: with a raw thumb from 99 to 101 drawn from 94 to 106, a
// press at 104 gives 5 and -3.
void TScrollBarButtonBase::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  const int C = Coordinate(X, Y);
  const int Start = ThumbStart();
  mDragging = Start <= C && C < Start + ThumbLength();
  if (mDragging)
  {
    const int RawStart = RawThumbStart();
    mGrabOffset = C - RawStart;
    mEndOffset = RawStart + RawThumbLength() - C;
  }
}

void TScrollBarButtonBase::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  SetCursor(0);
  if (!IsInside(X, Y) && mHighlighted)
  {
    SetHighlighted(false);
  }
  mDragging = false;
}

// Pages on release, and only if the press did not grab the thumb. With 200 units visible and a
// page fraction of 0.75, a click beside the thumb scrolls by 150.
bool TScrollBarButtonBase::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (IsBarHidden() || !HasMouseCapture() || !IsInside(X, Y) ||
    (Flags & kMouseFlagAutoRepeat) || mDragging || !mpScrollBar)
  {
    return false;
  }
  const int C = Coordinate(X, Y);
  const int Start = ThumbStart();
  const int Page = SRound(mpScrollBar->VisibleLength() * double(mpScrollBar->PageStepFraction()));
  if (Start + ThumbLength() < C && C < TrackStart() + TrackLength())
  {
    mpScrollBar->ScrollBy(Page);
    return true;
  }
  if (TrackStart() < C && C < Start)
  {
    mpScrollBar->ScrollBy(-Page);
    return true;
  }
  return false;
}

void TScrollBarButtonBase::OnMouseEnter(int X, int Y, int Flags)
{
  UpdateCursor(X, Y);
  if ((!SHasMouseCapture() || HasMouseCapture()) && IsEnabled())
  {
    SetHighlighted(true);
  }
}

void TScrollBarButtonBase::OnMouseLeave(int X, int Y, int Flags)
{
  SetCursor(0);
  SetHighlighted(false);
}

// TScrollBarButton

TScrollBarButton::TScrollBarButton(TScrollBar* pScrollBar)
  : TScrollBarButtonBase(pScrollBar)
{
}

bool TScrollBarButton::OnMouseDrag(int X, int Y, int Flags)
{
  if (!mDragging || !mpScrollBar)
  {
    return false;
  }
  SetHighlighted(true);
  const int C = Coordinate(X, Y);
  // Subtracting the grab offset keeps the grabbed point under the pointer: at pixel 54 of the
  // track, with offset 5 and 5 units per pixel, the position is 245.
  mpScrollBar->SetScrollPosition(SRound((C - TrackStart() - mGrabOffset) * UnitsPerPixel()));
  return true;
}

void TScrollBarButton::Draw(TSurface* pSurface)
{
  TSkin* pSkin = gCurrentSkin();
  if (!pSkin || !mpScrollBar)
  {
    return;
  }
  const TPointT<int> Origin = AbsolutePosition();
  if (mpScrollBar->IsHorizontal())
  {
    pSkin->DrawHScrollBarButton(pSurface,
      TRectT<int>(ThumbStart(), Origin.Y(), ThumbLength(), Height()), mHighlighted);
  }
  else
  {
    pSkin->DrawVScrollBarButton(pSurface,
      TRectT<int>(Origin.X(), ThumbStart(), Width(), ThumbLength()), mHighlighted);
  }
}

void TScrollBarButton::UpdateCursor(int X, int Y)
{
  SetCursor(0);
}

// TZoomableScrollBarButton

TZoomableScrollBarButton::TZoomableScrollBarButton(TZoomableScrollBar* pScrollBar)
  : TScrollBarButtonBase(pScrollBar), mDragZone(-1)
{
}

TZoomableScrollBar* TZoomableScrollBarButton::ZoomableScrollBar() const
{
  return static_cast<TZoomableScrollBar*>(mpScrollBar.Object());
}

int TZoomableScrollBarButton::SecondHandleStart() const
{
  return ThumbStart() + HandleLength() + MiddleLength();
}

// The base class clears the cursor, so UpdateCursor runs after it to bring the handle cursor back
// if the pointer still rests on a handle.
void TZoomableScrollBarButton::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  TScrollBarButtonBase::OnMouseCaptureEnded(X, Y, Flags);
  mDragZone = -1;
  UpdateCursor(X, Y);
}

bool TZoomableScrollBarButton::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  TZoomableScrollBar* pBar = ZoomableScrollBar();
  const int C = Coordinate(X, Y);
  if (!pBar || C < ThumbStart() || C >= ThumbStart() + ThumbLength())
  {
    return true;
  }
  if (pBar->ResetFunction().IsSet())
  {
    pBar->ResetFunction()();
  }
  else if (pBar->VisibleLength() != pBar->TotalLength())
  {
    pBar->SetScrollPosition(0);
    pBar->SetVisibleLength(pBar->TotalLength());
  }
  return true;
}

bool TZoomableScrollBarButton::OnMouseDrag(int X, int Y, int Flags)
{
  TZoomableScrollBar* pBar = ZoomableScrollBar();
  if (!mDragging || !pBar)
  {
    return false;
  }
  SetHighlighted(true);
  const int H = HandleLength();
  // The zone is chosen once per drag, from the place of the press, because the zoom moves the
  // handles while the pointer is down. A press in neither handle counts as the middle.
  if (mDragZone == -1)
  {
    const int Press = Coordinate(MouseCapturePosition().X(), MouseCapturePosition().Y());
    const int Start = ThumbStart();
    const int Second = SecondHandleStart();
    if (Start <= Press && Press < Start + H)
    {
      mDragZone = 0;
    }
    else if (Press < Second || Press >= Second + H)
    {
      mDragZone = 1;
    }
    else
    {
      mDragZone = 2;
    }
  }
  const int C = Coordinate(X, Y);
  const int S = TrackStart();
  const double U = UnitsPerPixel();
  const int T = pBar->TotalLength();
  const int V = pBar->VisibleLength();
  const int P = pBar->ScrollPosition();
  if (mDragZone == 1)
  {
    pBar->SetScrollPosition(SRound((C - S - mGrabOffset) * U));
  }
  else if (mDragZone == 2)
  {
    // The start stays and the end follows the pointer. With 400 of 1000 units visible from 100 on
    // a 200 pixel track, the raw thumb runs from 20 to 100; a press at 95 dragged to 105 gives
    // (105 - 20 + 5) * 5 = 450, and the total shrinks to 889.
    const int Length = gClamp(SRound((C - RawThumbStart() + std::min(mEndOffset, H)) * U), 1,
      std::max(T - P, 1));
    if (Length != V)
    {
      pBar->SetVisibleLength(Length);
    }
  }
  else
  {
    // Here the end of the visible range is the fixed side. In the same example a press at 25
    // dragged to 35 moves the start from 100 to 150, which leaves 500 - 150 = 350 units to show.
    const int End = P + V;
    const int Grab = std::min(mGrabOffset, H);
    const int NewStart = std::max(0, SRound((C - S - Grab) * U));
    const int Length = gClamp(End - NewStart, 1, std::max(T, 1));
    if (Length < V)
    {
      pBar->SetVisibleLength(Length);
      // Zooming in writes the total first and then places the start in the new units, here 30
      // pixels * 5.715 = 171. If the owner refused the zoom, the position is left alone.
      if (pBar->TotalLength() != T || pBar->VisibleLength() != V)
      {
        pBar->SetScrollPosition(std::max(0, SRound((C - S - Grab) * UnitsPerPixel())));
      }
    }
    else if (Length > V)
    {
      // Zooming out sets the start first, still in old units, and SetVisibleLength rescales it
      // with the total. If the zoom had no effect, the old position is put back below.
      pBar->SetScrollPosition(std::min(NewStart, T - Length));
      pBar->SetVisibleLength(Length);
      if (pBar->TotalLength() == T && pBar->VisibleLength() == V)
      {
        pBar->SetScrollPosition(P);
      }
    }
    // A range that reached the end of the total stays there; rounding could otherwise leave a gap.
    if (P + V >= T)
    {
      pBar->SetScrollPosition(pBar->TotalLength() - pBar->VisibleLength());
    }
  }
  return true;
}

bool TZoomableScrollBarButton::OnMouseMove(int X, int Y, int Flags)
{
  UpdateCursor(X, Y);
  return true;
}

// During a drag the cursor stays as it is, even when the pointer leaves the handle.
void TZoomableScrollBarButton::UpdateCursor(int X, int Y)
{
  if (HasMouseCapture())
  {
    return;
  }
  const bool Horizontal = mpScrollBar && mpScrollBar->IsHorizontal();
  const int C = Coordinate(X, Y);
  const int Start = ThumbStart();
  const int Length = ThumbLength();
  const int H = HandleLength();
  const int Second = SecondHandleStart();
  const bool OnThumb = IsInside(X, Y) && Start <= C && C < Start + Length;
  const bool OnHandle = (Start <= C && C < Start + H) || (Second <= C && C < Second + H);
  if (IsEnabled() && OnThumb && OnHandle)
  {
    SetCursor(Horizontal ? kZoomHorizontalCursor : kZoomVerticalCursor);
  }
  else
  {
    SetCursor(0);
  }
}

void TZoomableScrollBarButton::Draw(TSurface* pSurface)
{
  TSkin* pSkin = gCurrentSkin();
  if (!pSkin || !mpScrollBar)
  {
    return;
  }
  const TPointT<int> Origin = AbsolutePosition();
  const int H = HandleLength();
  if (mpScrollBar->IsHorizontal())
  {
    // The middle is drawn first and 2 pixels longer at each end, so the handles cover its ends.
    pSkin->DrawHScrollBarButton(pSurface,
      TRectT<int>(MiddleStart() - 2, Origin.Y(), MiddleLength() + 4, Height()), mHighlighted);
    pSkin->DrawHZoomableScrollBarButton(pSurface,
      TRectT<int>(ThumbStart(), Origin.Y(), H, Height()), mHighlighted);
    pSkin->DrawHZoomableScrollBarButton(pSurface,
      TRectT<int>(SecondHandleStart(), Origin.Y(), H, Height()), mHighlighted);
  }
  else
  {
    pSkin->DrawVScrollBarButton(pSurface,
      TRectT<int>(Origin.X(), MiddleStart() - 2, Width(), MiddleLength() + 4), mHighlighted);
    pSkin->DrawVZoomableScrollBarButton(pSurface,
      TRectT<int>(Origin.X(), ThumbStart(), Width(), H), mHighlighted);
    pSkin->DrawVZoomableScrollBarButton(pSurface,
      TRectT<int>(Origin.X(), SecondHandleStart(), Width(), H), mHighlighted);
  }
}
