#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/Control.h"

// The toolkit's push button: a caption and/or two bitmaps in one of eight
// shapes. A click completes on the release inside the button; the press
// only changes the look. The outermost pixel ring does not count as
// inside, so neighbouring buttons can share their borders.
class TButton : public TControl
{
public:
  enum TState
  {
    kSelected = 0,
    kNormal = 1,
    kNormalMouseOver = 2,
    kSelectedMouseOver = 3
  };

  enum TShape
  {
    kPlain = 0,
    kRound = 1,
    kRounded = 2,
    kLeftSegment = 3,
    kRightSegment = 4,
    kTopSegment = 5,
    kBottomSegment = 6,
    kFlat = 7
  };

  TButton();
  ~TButton() override;

  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  // A held button keeps the pointer inside for the tree; leaving and
  // re-entering its hit area changes the look here.
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool ContainsPoint(int X, int Y) const override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void Moved() override;
  void OnVisibilityChanged() override;
  void OnEnabledChanged() override;
  void UpdateLayout() override;

  // An unsized button takes the text's width in font 0 plus 4 by 18.
  void SetText(const TString& Text);
  TString Text() const { return mText; }
  // An unsized button with both bitmaps takes the wider one's width plus 4
  // by 18.
  void SetBitmaps(TBitmap* pPressed, TBitmap* pReleased, bool ClearText = true);
  TBitmap* PressedBitmap() const { return mpPressedBitmap.Object(); }
  TBitmap* ReleasedBitmap() const { return mpReleasedBitmap.Object(); }

  void SetShape(int Shape);
  int Shape() const { return mShape; }
  void SetFont(int Font);
  int Font() const { return mFont; }
  void SetTextAlignment(int Alignment);
  int TextAlignment() const { return mTextAlignment; }
  // Black keeps the skin's own button colours.
  void SetForegroundColor(const TColor& Color);
  void SetBackgroundColor(const TColor& Color);
  TColor ForegroundColor() const { return mForegroundColor; }
  TColor BackgroundColor() const { return mBackgroundColor; }

  // Sets the state the button rests in and shows it.
  void SetState(int State);
  int State() const { return mState; }
  int DefaultState() const { return mDefaultState; }
  void SetCurrentState(int State);

  void SetClickedFunction(const TFunctionPtr<void>& Function) { mClickedFunction = Function; }
  void SetRightClickedFunction(const TFunctionPtr<void>& Function)
  {
    mRightClickedFunction = Function;
  }
  // Repeated releases of a held button click too, wherever the pointer is.
  void SetTriggerOnFlaggedRelease(bool Trigger) { mTriggerOnFlaggedRelease = Trigger; }

private:
  int MouseOverState() const
  {
    return mDefaultState == kNormal ? kNormalMouseOver : kSelectedMouseOver;
  }
  bool IsInsideHitArea(int X, int Y) const;
  bool ReleaseCounts(int X, int Y, int Flags) const;

  TFunctionPtr<void> mClickedFunction;
  TFunctionPtr<void> mRightClickedFunction;
  int mShape;
  TString mText;
  int mFont;
  int mTextAlignment;
  TColor mBackgroundColor;
  TColor mForegroundColor;
  int mState;
  int mDefaultState;
  bool mTriggerOnFlaggedRelease;
  bool mHeldPointerInside;
  TPtr<TBitmap> mpPressedBitmap;
  TPtr<TBitmap> mpReleasedBitmap;
};
