#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/ControlValueBinding.h"

class TButton;
class TTextView;

// An on/off control: an "On" and an "Off" button side by side (style 0) or
// stacked (style 1), or one toggle image (styles 2 to 5, button shapes 7,
// 0, 1 and 2). The pair styles set the value, the image styles invert it.
// Instantiated for bool.
template <class T>
class TSwitchButton : public TControl
{
public:
  enum TStyle
  {
    kHorizontalPair = 0,
    kVerticalPair = 1,
    kFlatImage = 2,
    kPlainImage = 3,
    kRoundImage = 4,
    kRoundedImage = 5
  };

  // Called after a click changed the value: 0 left, 1 right click.
  typedef TFunctionPtr<void, int> TChangeFunction;

  TSwitchButton(TValue<T>* pValue, int Style);
  ~TSwitchButton() override;

  void Resized() override;
  void OnEnabledChanged() override;

  // Shows the value.
  void Update();

  T Value() const;
  void SetValue(T Value);
  // Inverts the value (what a click on an image switch does).
  void Toggle();

  int Style() const { return mStyle; }
  bool IsImageStyle() const { return mStyle >= kFlatImage; }
  TButton* OnButton() const { return mpOnButton.Object(); }
  TButton* OffButton() const { return mpOffButton.Object(); }
  void SetChangeFunction(const TChangeFunction& Function) { mChangeFunction = Function; }
  // Called at the end of every update of the buttons.
  void SetUpdateFunction(const TFunctionPtr<void>& Function) { mUpdateFunction = Function; }

private:
  void OnValueChanged(TObservable* pSender, int Message);
  void Clicked(bool OnButton, int Button);
  void OnLeftClicked();
  void OnRightClicked();
  void OffLeftClicked();
  void OffRightClicked();

  TControlValueBinding<T> mpValue;
  TPtr<TButton> mpOnButton;
  TPtr<TButton> mpOffButton;
  int mStyle;
  TChangeFunction mChangeFunction;
  TFunctionPtr<void> mUpdateFunction;
};

// A text label before a switch: a click on the label toggles the switch.
// A disabled pair draws its label in colour style 3 and ignores clicks.
template <class T>
class TSwitchButtonViewPair : public TControl
{
public:
  // A label width of -1 takes the label's natural width.
  TSwitchButtonViewPair(const TString& LabelText, TSwitchButton<T>* pSwitch,
    int LabelWidth = -1);
  ~TSwitchButtonViewPair() override;

  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  void OnEnabledChanged() override;
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;

  // Label at the left, the switch after it; the pair takes their size.
  void Layout();

  TTextView* Label() const { return mpLabel.Object(); }
  TSwitchButton<T>* Switch() const { return mpSwitch.Object(); }

private:
  bool mInLayout;
  TPtr<TTextView> mpLabel;
  TPtr<TSwitchButton<T> > mpSwitch;
};

extern template class TSwitchButton<bool>;
extern template class TSwitchButtonViewPair<bool>;
