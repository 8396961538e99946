/*
 * Draws a bitmap aligned in the view and turns mouse presses and releases into calls of stored
 * functions; a second class adds recolouring and a highlight. The six button handlers all go
 * through Dispatch, which asks PassesGates first and then calls at most one function. Draw asks
 * the virtual DrawnBitmap what to show, so the recolourable view swaps in its highlight without
 * drawing code of its own. That view keeps its colours and colour key in its own fields and pushes
 * them to its bitmaps, so they outlast a change of bitmap.
 */
#include "Framework/Views/Source/BitmapView.h"

// TBitmapView

TBitmapView::TBitmapView(TBitmap* pBitmap)
  : mpBitmap(pBitmap), mOpacity(1.0f), mAlignment(2), mTriggerOnFlaggedRelease(false)
{
  // A null bitmap is accepted; the size then stays as the base class sets it.
  if (pBitmap)
  {
    SetSize(pBitmap->Size());
  }
}

TBitmapView::~TBitmapView()
{
}

bool TBitmapView::HasColorKey() const
{
  return mpBitmap && mpBitmap->HasColorKey();
}

TColor TBitmapView::ColorKey() const
{
  return mpBitmap ? mpBitmap->ColorKey() : TColor();
}

void TBitmapView::SetColorKey(bool On, const TColor& Color)
{
  if (mpBitmap)
  {
    mpBitmap->SetColorKey(On, Color);
  }
}

void TBitmapView::SetBitmap(TBitmap* pBitmap)
{
  if (pBitmap == mpBitmap.Object())
  {
    return;
  }
  mpBitmap = TPtr<TBitmap>(pBitmap);
  // The hook has to run after the assignment: TRecolorableBitmapView reads the new bitmap from
  // mpBitmap to apply its colours.
  OnBitmapChanged();
  if (pBitmap && (Width() <= 0 || Height() <= 0))
  {
    SetSize(pBitmap->Size());
  }
  Invalidate();
}

void TBitmapView::SetAlignment(int Alignment)
{
  if (Alignment != mAlignment)
  {
    mAlignment = Alignment;
    Invalidate();
  }
}

void TBitmapView::SetPressFunction(int Button, const TFunctionPtr<void>& Function)
{
  // Button must be kLeft, kRight or kMiddle, as it indexes an array of three; the two setters
  // below need the same.
  mPressFunctions[Button] = Function;
}

void TBitmapView::SetReleaseFunction(int Button, const TFunctionPtr<void>& Function)
{
  mReleaseFunctions[Button] = Function;
}

void TBitmapView::SetButtonFunction(int Button, const TButtonFunction& Function)
{
  mButtonFunctions[Button] = Function;
}

bool TBitmapView::WantsMouseCapture(int X, int Y, int Flags)
{
  const bool HasFunction = mPressFunctions[kLeft].IsSet() || mPressFunctions[kRight].IsSet() ||
    mReleaseFunctions[kLeft].IsSet() || mReleaseFunctions[kRight].IsSet() ||
    mButtonFunctions[kLeft].IsSet() || mButtonFunctions[kRight].IsSet();
  return HasFunction && TControl::WantsMouseCapture(X, Y, Flags);
}

bool TBitmapView::PassesGates(int X, int Y, int Flags, bool IsRelease) const
{
  // Repeated events are dropped unless the flag is set. Despite the flag's name, this holds for
  // presses as well as releases.
  if ((Flags & kMouseFlagAutoRepeat) && !mTriggerOnFlaggedRelease)
  {
    return false;
  }
  if (!IsEnabled())
  {
    return false;
  }
  // A release counts only while this view holds the capture, so a drag captured by another control
  // and let go here calls nothing.
  if (IsRelease && !HasMouseCapture())
  {
    return false;
  }
  return IsInside(X, Y);
}

bool TBitmapView::Dispatch(int Button, bool IsRelease, int X, int Y, int Flags)
{
  if (!PassesGates(X, Y, Flags, IsRelease))
  {
    return false;
  }
  const bool Repeated = (Flags & kMouseFlagAutoRepeat) != 0;
  const TFunctionPtr<void>* pSimple = IsRelease ? mReleaseFunctions : mPressFunctions;
  // The button's own functions first, then the left button's.
  const int Buttons[] = { Button, kLeft };
  // For kLeft the second entry would repeat the first. For kRight the order is the right button's
  // function, its plain press or release function, then the same two of the left button; the first
  // one set is called and ends the search.
  const int Count = Button == kLeft ? 1 : 2;
  for (int i = 0; i < Count; ++i)
  {
    if (mButtonFunctions[Buttons[i]].IsSet())
    {
      mButtonFunctions[Buttons[i]](IsRelease ? 1 : 0, Repeated);
      return true;
    }
    if (pSimple[Buttons[i]].IsSet())
    {
      pSimple[Buttons[i]]();
      return true;
    }
  }
  // An event that passed the gates counts as handled even if no function was found.
  return true;
}

bool TBitmapView::OnLeftMouseDown(int X, int Y, int Flags)
{
  return Dispatch(kLeft, false, X, Y, Flags);
}

bool TBitmapView::OnRightMouseDown(int X, int Y, int Flags)
{
  return Dispatch(kRight, false, X, Y, Flags);
}

bool TBitmapView::OnMiddleMouseDown(int X, int Y, int Flags)
{
  return Dispatch(kMiddle, false, X, Y, Flags);
}

bool TBitmapView::OnLeftMouseUp(int X, int Y, int Flags)
{
  return Dispatch(kLeft, true, X, Y, Flags);
}

bool TBitmapView::OnRightMouseUp(int X, int Y, int Flags)
{
  return Dispatch(kRight, true, X, Y, Flags);
}

bool TBitmapView::OnMiddleMouseUp(int X, int Y, int Flags)
{
  return Dispatch(kMiddle, true, X, Y, Flags);
}

TPointT<int> TBitmapView::BitmapOrigin(const TPointT<int>& BitmapSize) const
{
  const TPointT<int> Origin = AbsolutePosition();
  int X = Origin.X();
  // With a view 40 wide and a bitmap 16 wide, right alignment shifts by 24 and centring by 12;
  // values other than 1 and 2 keep the left edge. A bitmap larger than the view gets a negative
  // offset: 16 high in a view of 10 starts 3 pixels above it.
  if (mAlignment == 1)
  {
    X += Width() - BitmapSize.X();
  }
  else if (mAlignment == 2)
  {
    X += (Width() - BitmapSize.X()) / 2;
  }
  return TPointT<int>(X, Origin.Y() + (Height() - BitmapSize.Y()) / 2);
}

void TBitmapView::Draw(TSurface* pSurface)
{
  TBitmap* pBitmap = DrawnBitmap();
  if (!pBitmap)
  {
    return;
  }
  pBitmap->Draw(pSurface, BitmapOrigin(pBitmap->Size()), mOpacity);
}

// TRecolorableBitmapView

TRecolorableBitmapView::TRecolorableBitmapView(TRecolorableBitmap* pBitmap)
  : TBitmapView(pBitmap), mIsRecolored(pBitmap && pBitmap->IsRecolored()),
    mBrightColor(pBitmap ? pBitmap->BrightColor() : TColor()),
    mDarkColor(pBitmap ? pBitmap->DarkColor() : TColor()),
    mHasColorKey(pBitmap && pBitmap->HasColorKey()),
    mColorKey(pBitmap ? pBitmap->ColorKey() : TColor()), mHighlightFactor(1.25f),
    mIsHighlighted(false)
{
}

TRecolorableBitmapView::~TRecolorableBitmapView()
{
}

TRecolorableBitmap* TRecolorableBitmapView::RecolorableBitmap() const
{
  // The cast is unchecked. The constructor takes only recolourable bitmaps, but SetBitmap accepts
  // any TBitmap, so callers must pass this class a recolourable one or null.
  return static_cast<TRecolorableBitmap*>(mpBitmap.Object());
}

void TRecolorableBitmapView::SetHighlighted(bool Highlighted)
{
  if (Highlighted != mIsHighlighted)
  {
    mIsHighlighted = Highlighted;
    Invalidate();
  }
}

void TRecolorableBitmapView::OnMouseEnter(int X, int Y, int Flags)
{
  // While another view holds the capture the highlight stays off, so dragging a control across the
  // icon does not light it up.
  if (IsEnabled() && mpHighlightBitmap && (HasMouseCapture() || !SHasMouseCapture()))
  {
    SetHighlighted(true);
  }
}

void TRecolorableBitmapView::OnMouseLeave(int X, int Y, int Flags)
{
  // Unlike entering, leaving does not ask for an enabled view, so one disabled while highlighted
  // can still lose its highlight.
  if (mpHighlightBitmap && (HasMouseCapture() || !SHasMouseCapture()))
  {
    SetHighlighted(false);
  }
}

void TRecolorableBitmapView::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  TBitmapView::OnMouseCaptureEnded(X, Y, Flags);
  // Letting go outside ends the highlight; inside, it stays as it was.
  if (mpHighlightBitmap && !IsInside(X, Y))
  {
    SetHighlighted(false);
  }
}

void TRecolorableBitmapView::Moved()
{
  TBitmapView::Moved();
  if (mpHighlightBitmap)
  {
    // The view may have moved under a resting mouse, so the flag is taken afresh from the
    // pointer's position.
    mIsHighlighted = IsMouseOver();
  }
}

void TRecolorableBitmapView::OnVisibilityChanged()
{
  TBitmapView::OnVisibilityChanged();
  if (mpHighlightBitmap)
  {
    mIsHighlighted = IsMouseOver();
  }
}

TBitmap* TRecolorableBitmapView::DrawnBitmap() const
{
  if (mIsHighlighted && mpHighlightBitmap)
  {
    return mpHighlightBitmap.Object();
  }
  return mpBitmap.Object();
}

void TRecolorableBitmapView::OnBitmapChanged()
{
  TRecolorableBitmap* pBitmap = RecolorableBitmap();
  if (!pBitmap)
  {
    return;
  }
  // The view's stored values replace whatever key and colours the new bitmap brought along.
  pBitmap->SetColorKey(mHasColorKey, mColorKey);
  if (mIsRecolored)
  {
    pBitmap->SetColors(mBrightColor, mDarkColor);
  }
  else
  {
    pBitmap->ClearColors();
  }
}

void TRecolorableBitmapView::SetColorKey(bool On, const TColor& Color)
{
  if (On == mHasColorKey && Color == mColorKey)
  {
    return;
  }
  mHasColorKey = On;
  mColorKey = Color;
  if (mpBitmap)
  {
    mpBitmap->SetColorKey(On, Color);
  }
  if (mpHighlightBitmap)
  {
    mpHighlightBitmap->SetColorKey(On, Color);
  }
  Invalidate();
}

void TRecolorableBitmapView::SetColors(const TColor& BrightColor, const TColor& DarkColor)
{
  // Equal colours alone are not enough to leave early: before the first recolouring the fields may
  // already match while the bitmap has no colours applied.
  if (mIsRecolored && BrightColor == mBrightColor && DarkColor == mDarkColor)
  {
    return;
  }
  mIsRecolored = true;
  mBrightColor = BrightColor;
  mDarkColor = DarkColor;
  if (TRecolorableBitmap* pBitmap = RecolorableBitmap())
  {
    pBitmap->SetColors(BrightColor, DarkColor);
  }
  if (mpHighlightBitmap)
  {
    // Only the bright colour is scaled; both bitmaps share the dark one.
    mpHighlightBitmap->SetColors(BrightColor * mHighlightFactor, DarkColor);
  }
  Invalidate();
}

void TRecolorableBitmapView::SetHighlightBitmap(TRecolorableBitmap* pBitmap, float Factor)
{
  if (pBitmap == mpHighlightBitmap.Object() && Factor == mHighlightFactor)
  {
    return;
  }
  if (pBitmap != mpHighlightBitmap.Object())
  {
    mpHighlightBitmap = TPtr<TRecolorableBitmap>(pBitmap);
  }
  if (mpHighlightBitmap)
  {
    mpHighlightBitmap->SetColorKey(mHasColorKey, mColorKey);
  }
  mHighlightFactor = Factor;
  // A view that is not recoloured leaves the highlight bitmap's colours alone; a later SetColors
  // applies them with the factor stored here.
  if (mIsRecolored && mpHighlightBitmap)
  {
    mpHighlightBitmap->SetColors(mBrightColor * Factor, mDarkColor);
  }
  Invalidate();
}

void TRecolorableBitmapView::ClearHighlightBitmap()
{
  if (!mpHighlightBitmap)
  {
    return;
  }
  mpHighlightBitmap = TPtr<TRecolorableBitmap>();
  // The flag goes with the bitmap; left on, it would make a highlight bitmap set later show at
  // once, wherever the mouse is.
  mIsHighlighted = false;
  Invalidate();
}
