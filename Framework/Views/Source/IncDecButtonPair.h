#pragma once

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/DynamicLayoutView.h"

// The small increment/decrement control of value boxes and pop-up menus:
// a left and a right arrow view in a row, 27 × 18, with arrow images
// shared by all pairs and recoloured from the skin colours.
class TIncDecButtonPair : public TControl
{
public:
  TIncDecButtonPair();
  ~TIncDecButtonPair() override;

  // The arrow views take the presses and hold the click functions.
  bool WantsMouseCapture(int X, int Y, int Flags) override { return false; }
  void Resized() override;
  void UpdateAppearance() override;
  void OnEnabledChanged() override;

  void SetClickedFunctions(const TFunctionPtr<void>& Increment,
    const TFunctionPtr<void>& Decrement);
  void SetRightClickedFunctions(const TFunctionPtr<void>& Increment,
    const TFunctionPtr<void>& Decrement);
  void SetShowBackground(bool Show);

  TRecolorableBitmapView* IncrementView() const { return mpIncrementView.Object(); }
  TRecolorableBitmapView* DecrementView() const { return mpDecrementView.Object(); }
  TDynamicRowLayoutView* RowView() const { return mpRowView.Object(); }

private:
  enum
  {
    kLeftNormal = 0,
    kLeftDisabled,
    kLeftHighlight,
    kRightNormal,
    kRightDisabled,
    kRightHighlight,
    kNumberOfArrowBitmaps
  };

  TRecolorableBitmapView* CreateArrowView(int NormalIndex);

  TPtr<TRecolorableBitmapView> mpIncrementView;
  TPtr<TRecolorableBitmapView> mpDecrementView;
  TPtr<TDynamicRowLayoutView> mpRowView;

  static int sInstanceCount;
  static TPtr<TRecolorableBitmap> sArrowBitmaps[kNumberOfArrowBitmaps];
};
