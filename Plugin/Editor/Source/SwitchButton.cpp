/*
 * Presents a bound value as two buttons, and pairs such a switch with a clickable label. A click
 * on either button ends in Clicked, which writes the value; the change notification then brings
 * Update to set the buttons, so they follow writes from elsewhere in the same way. In the pair
 * styles both buttons are visible and one is selected, while in the image styles they lie on top
 * of each other and only one is visible. The label pair keeps its own size and its children's in
 * step, using mInLayout to stop one adjustment from setting off another.
 */
#include "Plugin/Editor/Source/SwitchButton.h"

#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/TextView.h"

#include <algorithm>

namespace
{
  // Indexed by style minus kFlatImage, so the order must match the image styles in TStyle:
  // kRoundImage (4) reads entry 2, TButton::kRound.
  const int kImageShapes[4] = {
    TButton::kFlat, TButton::kPlain, TButton::kRound, TButton::kRounded };
}

// -- TSwitchButton --------------------------------------------------------------------------------

template <class T>
TSwitchButton<T>::TSwitchButton(TValue<T>* pValue, int Style)
  : mpValue(pValue, this, &TSwitchButton::OnValueChanged),
    mStyle(std::clamp(Style, (int)kHorizontalPair, (int)kRoundedImage))
{
  // Both buttons are created in every style, because Update and Resized use them without a null
  // check.
  mpOnButton = new TButton();
  mpOffButton = new TButton();
  mpOnButton->SetClickedFunction(TFunctionPtr<void>(this, &TSwitchButton::OnLeftClicked));
  mpOnButton->SetRightClickedFunction(TFunctionPtr<void>(this, &TSwitchButton::OnRightClicked));
  mpOffButton->SetClickedFunction(TFunctionPtr<void>(this, &TSwitchButton::OffLeftClicked));
  mpOffButton->SetRightClickedFunction(
    TFunctionPtr<void>(this, &TSwitchButton::OffRightClicked));
  if (IsImageStyle())
  {
    TPtr<TRecolorableBitmap> pOn = gLoadOptionalBitmap<TRecolorableBitmap>("Icons/SwitchOn.bmp");
    TPtr<TRecolorableBitmap> pOff = gLoadOptionalBitmap<TRecolorableBitmap>("Icons/SwitchOff.bmp");
    mpOnButton->SetBitmaps(pOn.Object(), nullptr, true);
    mpOffButton->SetBitmaps(nullptr, pOff.Object(), true);
  }
  else
  {
    mpOnButton->SetText(TStringTranslation::Translate(TString("On")));
    mpOffButton->SetText(TStringTranslation::Translate(TString("Off")));
  }
  AddSubview(mpOnButton.Object());
  AddSubview(mpOffButton.Object());

  Update();
  if (mStyle == kHorizontalPair)
  {
    SetSize(60, 18);
  }
  else if (mStyle == kVerticalPair)
  {
    SetSize(18, 60);
  }
  else
  {
    SetSize(18, 18);
  }
}

template <class T>
TSwitchButton<T>::~TSwitchButton() = default;

template <class T>
void TSwitchButton<T>::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    Update();
  }
}

template <class T>
T TSwitchButton<T>::Value() const
{
  const TValue<T>* pValue = mpValue.Object();
  // With no bound value the switch reads as T(), which is false for bool, and so shows Off.
  return pValue ? pValue->Value() : T();
}

template <class T>
void TSwitchButton<T>::SetValue(T Value)
{
  if (TValue<T>* pValue = mpValue.Object())
  {
    pValue->SetValue(Value);
  }
}

template <class T>
void TSwitchButton<T>::Toggle()
{
  // Writes the value without calling the change function; only Clicked calls that.
  SetValue(Value() ? T(false) : T(true));
}

template <class T>
void TSwitchButton<T>::Clicked(bool OnButton, int Button)
{
  // An image switch ignores which button was hit, since only the one for the present state is
  // visible. In a pair, clicking On while the value is already true writes true again.
  if (IsImageStyle())
  {
    Toggle();
  }
  else
  {
    SetValue(OnButton ? T(true) : T(false));
  }
  // Runs after every click, whether or not the value differs from before.
  mChangeFunction(Button);
}

template <class T>
void TSwitchButton<T>::OnLeftClicked()
{
  Clicked(true, 0);
}

template <class T>
void TSwitchButton<T>::OnRightClicked()
{
  Clicked(true, 1);
}

template <class T>
void TSwitchButton<T>::OffLeftClicked()
{
  Clicked(false, 0);
}

template <class T>
void TSwitchButton<T>::OffRightClicked()
{
  Clicked(false, 1);
}

template <class T>
void TSwitchButton<T>::Update()
{
  const bool On = Value() ? true : false;
  if (IsImageStyle())
  {
    // The states stay fixed here, as each button carries only its own picture; visibility alone
    // tells on from off.
    mpOnButton->SetState(TButton::kSelected);
    mpOffButton->SetState(TButton::kNormal);
    mpOnButton->SetVisible(On);
    mpOffButton->SetVisible(!On);
  }
  else
  {
    mpOnButton->SetVisible(true);
    mpOffButton->SetVisible(true);
    mpOnButton->SetState(On ? TButton::kSelected : TButton::kNormal);
    mpOffButton->SetState(On ? TButton::kNormal : TButton::kSelected);
  }
  mUpdateFunction();
}

template <class T>
void TSwitchButton<T>::Resized()
{
  TControl::Resized();
  const int w = Width();
  const int h = Height();
  if (mStyle == kHorizontalPair)
  {
    // The halves overlap by two pixels.
    mpOnButton->SetShape(TButton::kLeftSegment);
    mpOnButton->SetPosition(0, 0);
    mpOnButton->SetSize(w / 2 + 1, h);
    mpOffButton->SetShape(TButton::kRightSegment);
    mpOffButton->SetPosition(w / 2 - 1, 0);
    // The remainder gives an odd width's spare pixel to the second button. At 61 the first covers
    // 0 to 30 and the second starts at 29 with a width of 32, ending exactly at the edge.
    mpOffButton->SetSize(w % 2 + w / 2 + 1, h);
  }
  else if (mStyle == kVerticalPair)
  {
    mpOnButton->SetShape(TButton::kTopSegment);
    mpOnButton->SetPosition(0, 0);
    mpOnButton->SetSize(w, h / 2 + 1);
    mpOffButton->SetShape(TButton::kBottomSegment);
    mpOffButton->SetPosition(0, h / 2 - 1);
    mpOffButton->SetSize(w, h % 2 + h / 2 + 1);
  }
  else
  {
    const int Shape = kImageShapes[mStyle - kFlatImage];
    for (TButton* pButton : { mpOnButton.Object(), mpOffButton.Object() })
    {
      pButton->SetShape(Shape);
      pButton->SetPosition(0, 0);
      pButton->SetSize(w, h);
    }
  }
  Update();
}

template <class T>
void TSwitchButton<T>::OnEnabledChanged()
{
  mpOnButton->SetEnabled(IsEnabled());
  mpOffButton->SetEnabled(IsEnabled());
}

// -- TSwitchButtonViewPair ------------------------------------------------------------------------

template <class T>
TSwitchButtonViewPair<T>::TSwitchButtonViewPair(const TString& LabelText,
  TSwitchButton<T>* pSwitch, int LabelWidth)
  : mInLayout(false),
    mpSwitch(pSwitch)
{
  mpLabel = new TTextView(LabelText, 1, 0, 0);
  // Set before the first Layout, which takes the pair's size from the label's width.
  if (LabelWidth != -1)
  {
    mpLabel->SetSize(LabelWidth, mpLabel->Height());
  }
  AddSubview(mpLabel.Object());
  AddSubview(mpSwitch.Object());
  Layout();
}

template <class T>
TSwitchButtonViewPair<T>::~TSwitchButtonViewPair() = default;

template <class T>
void TSwitchButtonViewPair<T>::Layout()
{
  // Moving and sizing the children and the pair can call back into Resized and OnSubviewResized.
  // The flag makes both leave the layout alone until this one is done.
  mInLayout = true;
  mpLabel->SetPosition(0, 0);
  mpSwitch->SetPosition(mpLabel->Width(), 0);
  SetSize(mpLabel->Width() + mpSwitch->Width(), std::max(mpLabel->Height(), mpSwitch->Height()));
  mInLayout = false;
}

template <class T>
void TSwitchButtonViewPair<T>::Resized()
{
  TControl::Resized();
  if (mInLayout)
  {
    return;
  }
  mInLayout = true;
  // When the pair is resized from outside, the switch keeps its width and the label takes the
  // rest: 200 with a switch of 60 leaves 140. A pair narrower than its switch gives the label a
  // width of 0, not a negative one.
  mpLabel->SetSize(std::max(0, Width() - mpSwitch->Width()), mpSwitch->Height());
  mpSwitch->SetPosition(mpLabel->Width(), 0);
  mInLayout = false;
}

template <class T>
void TSwitchButtonViewPair<T>::OnSubviewResized(TView* pChild)
{
  if (!mInLayout)
  {
    Layout();
  }
}

template <class T>
void TSwitchButtonViewPair<T>::OnEnabledChanged()
{
  mpLabel->SetColorStyle(IsEnabled() ? 1 : 3);
  mpSwitch->SetEnabled(IsEnabled());
}

template <class T>
bool TSwitchButtonViewPair<T>::WantsMouseCapture(int X, int Y, int Flags)
{
  // Claims the mouse over the label only, which leaves presses on the switch to its own buttons.
  return IsEnabled() && mpSwitch->IsEnabled() && mpLabel->IsInside(X, Y);
}

template <class T>
bool TSwitchButtonViewPair<T>::OnLeftMouseDown(int X, int Y, int Flags)
{
  return false;
}

template <class T>
bool TSwitchButtonViewPair<T>::OnLeftMouseUp(int X, int Y, int Flags)
{
  // The capture test ties the release to a press that began on the pair or its switch. Releasing
  // outside the pair leaves the value as it is.
  if (IsEnabled() && mpSwitch->IsEnabled() && (HasMouseCapture() || mpSwitch->HasMouseCapture())
    && IsInside(X, Y) && !(Flags & kMouseFlagAutoRepeat))
  {
    mpSwitch->Toggle();
    return true;
  }
  return false;
}

// The template bodies are in this file, so another value type needs its own instantiation here.
template class TSwitchButton<bool>;
template class TSwitchButtonViewPair<bool>;
