/*
 * Draws a push button through the skin and runs its click functions when a mouse button is
 * released. mDefaultState is the look the button rests in, mState the one it shows: mouse, capture
 * and move events change mState through SetCurrentState, while SetState sets both. A click needs
 * the mouse capture, whose start gives the pressed look; the release handlers then call a function
 * if ReleaseCounts agrees. Draw picks the bitmap by mState and the skin routine by shape and
 * background colour.
 */
#include "Framework/Views/Source/Button.h"

#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"

#include <algorithm>

TButton::TButton()
  : mShape(kPlain), mFont(0), mTextAlignment(2), mState(kNormal), mDefaultState(kNormal),
    mTriggerOnFlaggedRelease(false)
{
}

TButton::~TButton()
{
}

bool TButton::IsInsideHitArea(int X, int Y) const
{
  if (!IsVisibleInTree())
  {
    return false;
  }
  const TPointT<int> Origin = AbsolutePosition();
  // A button 20 wide at x = 100 takes x from 101 to 118. One that is 2 pixels or less in either
  // direction cannot be hit.
  return X >= Origin.X() + 1 && X < Origin.X() + Width() - 1 &&
    Y >= Origin.Y() + 1 && Y < Origin.Y() + Height() - 1;
}

bool TButton::ContainsPoint(int X, int Y) const
{
  return IsInsideHitArea(X, Y);
}

void TButton::OnMouseEnter(int X, int Y, int Flags)
{
  if (IsEnabled() && (!SHasMouseCapture() || HasMouseCapture()))
  {
    SetCurrentState(MouseOverState());
  }
}

void TButton::OnMouseLeave(int X, int Y, int Flags)
{
  if (IsEnabled())
  {
    SetCurrentState(mDefaultState);
  }
}

void TButton::OnMouseCaptureStarted(int X, int Y, int Flags)
{
  // A button that rests selected keeps the look it has while it is held.
  if (mDefaultState != kSelected)
  {
    SetCurrentState(kSelected);
  }
}

void TButton::OnMouseCaptureEnded(int X, int Y, int Flags)
{
  TView* pRoot = RootView();
  // Without a root view, or under one that is not the main frame's, the state is left alone.
  if (pRoot && pRoot->IsMainFrameView())
  {
    SetCurrentState(IsInsideHitArea(X, Y) ? MouseOverState() : mDefaultState);
  }
}

bool TButton::OnLeftMouseDown(int X, int Y, int Flags)
{
  // Only reports whether the press is taken; the pressed look comes from OnMouseCaptureStarted.
  return IsEnabled() && HasMouseCapture();
}

bool TButton::ReleaseCounts(int X, int Y, int Flags) const
{
  // For a repeated release the setting alone decides, before the position is looked at.
  if (Flags & kMouseFlagAutoRepeat)
  {
    return mTriggerOnFlaggedRelease;
  }
  return IsInsideHitArea(X, Y);
}

bool TButton::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (!IsEnabled() || !HasMouseCapture())
  {
    return false;
  }
  // A release that does not count is still reported as handled, which lets the user abandon a
  // click by moving off the button.
  if (!ReleaseCounts(X, Y, Flags))
  {
    return true;
  }
  if (!mClickedFunction.IsSet())
  {
    return false;
  }
  mClickedFunction();
  return true;
}

bool TButton::OnRightMouseUp(int X, int Y, int Flags)
{
  if (!IsEnabled() || !HasMouseCapture())
  {
    return false;
  }
  if (!ReleaseCounts(X, Y, Flags))
  {
    return true;
  }
  // Without a function of its own the right button uses the left one's, so a button with only a
  // clicked function answers to both.
  if (mRightClickedFunction.IsSet())
  {
    mRightClickedFunction();
    return true;
  }
  if (mClickedFunction.IsSet())
  {
    mClickedFunction();
    return true;
  }
  return false;
}

void TButton::Moved()
{
  SetCurrentState(IsMouseOver() ? MouseOverState() : mDefaultState);
}

void TButton::OnVisibilityChanged()
{
  SetCurrentState(IsMouseOver() ? MouseOverState() : mDefaultState);
}

void TButton::OnEnabledChanged()
{
  // Drops any mouse-over or pressed look, since a disabled button ignores the enter and leave
  // events that would change it.
  SetCurrentState(mDefaultState);
}

void TButton::Resized()
{
  TControl::Resized();
}

void TButton::UpdateLayout()
{
  if (Width() > 0 && Height() > 0 && OverlayView())
  {
    Resized();
  }
}

void TButton::Draw(TSurface* pSurface)
{
  TSkin* pSkin = gCurrentSkin();
  if (!pSkin)
  {
    return;
  }
  TBitmap* pBitmap = (mState == kNormal || mState == kNormalMouseOver) ?
    mpReleasedBitmap.Object() : mpPressedBitmap.Object();
  const TRectT<int> Rect = AbsoluteRect();
  const bool Enabled = IsEnabled();
  const bool Square = Width() == Height();
  // A kRound button that is not square, say 20 by 18, goes on to the code below and gets corner
  // style 1, the same as kRounded.
  if (mShape == kRound && Square)
  {
    pSkin->DrawRoundButton(pSurface, Rect, mState, pBitmap, mText, mTextAlignment, mFont, false,
      Enabled);
    return;
  }
  if (mShape == kFlat)
  {
    pSkin->DrawPlainButton(pSurface, Rect, mState, pBitmap, mText, mTextAlignment, mFont,
      Enabled);
    return;
  }
  // Indexed by shape from kPlain to kBottomSegment: kLeftSegment (3) gives 2. kFlat has returned
  // above, and the range test keeps other numbers out of the table.
  static const int kCornerStyles[] = { 0, 1, 1, 2, 3, 4, 5 };
  if (mShape < kPlain || mShape > kBottomSegment)
  {
    return;
  }
  const int CornerStyle = kCornerStyles[mShape];
  // Black stands for no colour of its own, so the foreground colour has an effect only with a
  // background other than black.
  if (mBackgroundColor != TColor(0, 0, 0))
  {
    pSkin->DrawColoredButton(pSurface, Rect, mState, CornerStyle, mForegroundColor,
      mBackgroundColor, pBitmap, mText, mTextAlignment, mFont, Enabled);
  }
  else
  {
    pSkin->DrawButton(pSurface, Rect, mState, CornerStyle, pBitmap, mText, mTextAlignment, mFont,
      false, Enabled);
  }
}

void TButton::SetText(const TString& Text)
{
  if (Text != mText)
  {
    mText = Text;
    Invalidate();
  }
  // Kept outside the change test, so that setting the same text again can still size an unsized
  // button. A text 50 wide gives 54 by 18.
  if ((Width() <= 0 || Height() <= 0) && !mText.IsEmpty())
  {
    SetSize(gTextWidth(mText, 0) + 4, 18);
  }
}

void TButton::SetBitmaps(TBitmap* pPressed, TBitmap* pReleased, bool ClearText)
{
  if (pPressed == mpPressedBitmap.Object() && pReleased == mpReleasedBitmap.Object())
  {
    return;
  }
  mpPressedBitmap = TPtr<TBitmap>(pPressed);
  mpReleasedBitmap = TPtr<TBitmap>(pReleased);
  if (pPressed)
  {
    // This changes the caller's bitmap itself, so others showing the same bitmap get the black
    // colour key too.
    pPressed->SetColorKey(true, TColor(0, 0, 0));
  }
  if (pReleased)
  {
    pReleased->SetColorKey(true, TColor(0, 0, 0));
  }
  // For a caption beside the bitmaps, pass false or call SetText afterwards.
  if (ClearText)
  {
    mText = TString();
  }
  if ((Width() <= 0 || Height() <= 0) && pPressed && pReleased)
  {
    SetSize(std::max(pPressed->Size().X(), pReleased->Size().X()) + 4, 18);
  }
  SetCurrentState(mDefaultState);
  // Needed besides SetCurrentState, which redraws only when the state changes, not for new
  // bitmaps.
  Invalidate();
}

void TButton::SetShape(int Shape)
{
  if (Shape != mShape)
  {
    mShape = Shape;
    Invalidate();
  }
}

void TButton::SetFont(int Font)
{
  if (Font != mFont)
  {
    mFont = Font;
    Invalidate();
  }
}

void TButton::SetTextAlignment(int Alignment)
{
  if (Alignment != mTextAlignment)
  {
    mTextAlignment = Alignment;
    Invalidate();
  }
}

void TButton::SetForegroundColor(const TColor& Color)
{
  if (Color != mForegroundColor)
  {
    mForegroundColor = Color;
    Invalidate();
  }
}

void TButton::SetBackgroundColor(const TColor& Color)
{
  if (Color != mBackgroundColor)
  {
    mBackgroundColor = Color;
    Invalidate();
  }
}

void TButton::SetState(int State)
{
  // Both must match: under the mouse mState differs from the resting state, and setting that state
  // again still brings its look back.
  if (State == mDefaultState && State == mState)
  {
    return;
  }
  mDefaultState = State;
  mState = State;
  Invalidate();
}

void TButton::SetCurrentState(int State)
{
  if (State != mState)
  {
    mState = State;
    Invalidate();
  }
}
