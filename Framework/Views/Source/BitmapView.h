#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/Control.h"

// A control that shows one skin bitmap placed in its rectangle and can act
// as a clickable icon. It takes the mouse capture only when it has
// something to call.
class TBitmapView : public TControl
{
public:
  // Called with (0 press or 1 release, whether the release was repeated).
  typedef TFunctionPtr<void, int, bool> TButtonFunction;

  enum
  {
    kLeft = 0,
    kRight = 1,
    kMiddle = 2
  };

  explicit TBitmapView(TBitmap* pBitmap);
  ~TBitmapView() override;

  bool WantsMouseCapture(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnRightMouseDown(int X, int Y, int Flags) override;
  bool OnMiddleMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  bool OnMiddleMouseUp(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;

  virtual TBitmap* DrawnBitmap() const { return mpBitmap.Object(); }
  virtual void OnBitmapChanged() { }
  virtual bool HasColorKey() const;
  virtual TColor ColorKey() const;
  virtual void SetColorKey(bool On, const TColor& Color);

  TBitmap* Bitmap() const { return mpBitmap.Object(); }
  // An unsized view takes the new bitmap's size.
  void SetBitmap(TBitmap* pBitmap);
  // 0 left, 1 right, 2 centred; always centred vertically.
  void SetAlignment(int Alignment);
  int Alignment() const { return mAlignment; }

  void SetClickedFunction(const TFunctionPtr<void>& Function) { mReleaseFunctions[kLeft] = Function; }
  void SetRightClickedFunction(const TFunctionPtr<void>& Function)
  {
    mReleaseFunctions[kRight] = Function;
  }
  void SetPressFunction(int Button, const TFunctionPtr<void>& Function);
  void SetReleaseFunction(int Button, const TFunctionPtr<void>& Function);
  void SetButtonFunction(int Button, const TButtonFunction& Function);
  void SetTriggerOnFlaggedRelease(bool Trigger) { mTriggerOnFlaggedRelease = Trigger; }

  // Where the bitmap's top-left corner goes for the view's frame.
  TPointT<int> BitmapOrigin(const TPointT<int>& BitmapSize) const;

protected:
  TPtr<TBitmap> mpBitmap;

private:
  bool PassesGates(int X, int Y, int Flags, bool IsRelease) const;
  bool Dispatch(int Button, bool IsRelease, int X, int Y, int Flags);

  float mOpacity;
  int mAlignment;
  TFunctionPtr<void> mPressFunctions[3];
  TFunctionPtr<void> mReleaseFunctions[3];
  TButtonFunction mButtonFunctions[3];
  bool mTriggerOnFlaggedRelease;
};

// A bitmap view for icon buttons: its bitmaps are recoloured with two
// colours, follow the view's transparent colour, and a lighter highlight
// bitmap shows while the mouse is over the view.
class TRecolorableBitmapView : public TBitmapView
{
public:
  explicit TRecolorableBitmapView(TRecolorableBitmap* pBitmap);
  ~TRecolorableBitmapView() override;

  void OnMouseCaptureEnded(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  void Moved() override;
  void OnVisibilityChanged() override;
  TBitmap* DrawnBitmap() const override;
  void OnBitmapChanged() override;
  bool HasColorKey() const override { return mHasColorKey; }
  TColor ColorKey() const override { return mColorKey; }
  void SetColorKey(bool On, const TColor& Color) override;

  void SetColors(const TColor& BrightColor, const TColor& DarkColor);
  // The highlight bitmap's bright colour is the view's scaled by Factor.
  void SetHighlightBitmap(TRecolorableBitmap* pBitmap, float Factor = 1.25f);
  void ClearHighlightBitmap();
  TRecolorableBitmap* HighlightBitmap() const { return mpHighlightBitmap.Object(); }
  bool IsHighlighted() const { return mIsHighlighted; }
  bool IsRecolored() const { return mIsRecolored; }
  TColor BrightColor() const { return mBrightColor; }
  TColor DarkColor() const { return mDarkColor; }

private:
  TRecolorableBitmap* RecolorableBitmap() const;
  void SetHighlighted(bool Highlighted);

  bool mIsRecolored;
  TColor mBrightColor;
  TColor mDarkColor;
  bool mHasColorKey;
  TColor mColorKey;
  TPtr<TRecolorableBitmap> mpHighlightBitmap;
  float mHighlightFactor;
  bool mIsHighlighted;
};
