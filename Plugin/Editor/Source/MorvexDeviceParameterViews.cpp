/*
 * Shows one device parameter as a knob, a name and an editable text, in a large and a compact
 * layout. The base constructor makes the three subviews and a linked value; turning the knob
 * writes through that value, and a change seen on it refreshes the text. Typed text goes from the
 * field's string through OnTextEntered into the parameter. The derived classes place the subviews
 * in Resized, and the compact one also swaps name and text as the pointer enters and leaves.
 */
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"

#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"
#include "Plugin/Engine/Source/MorvexValueConverters.h"

#include <algorithm>

namespace
{
  enum
  {
    kLineHeight = 15,
    kLargeKnobInset = 34,
    kCompactKnobInset = 17
  };
}

// -- TMorvexDeviceParameterViewBase ---------------------------------------------------------------

TMorvexDeviceParameterViewBase::TMorvexDeviceParameterViewBase(
  TMorvexDeviceParameter* pParameter, const TString& ToolTip, bool Compact)
  : mpParameter(pParameter),
    mHovered(false)
{
  // The linked value is owned by this view and re-read every frame.
  TLinkedViewValue<float>* pValue = new TLinkedViewValue<float>(this,
    TFunctionPtr<float>(pParameter, &TMorvexDeviceParameter::Value),
    TFunctionPtr<void, float>(pParameter, &TMorvexDeviceParameter::SetValueByUser));
  pValue->AddObserver(TObservable::TObserverCallback(this,
    &TMorvexDeviceParameterViewBase::OnLinkedValueChanged), TObservable::kDeliverDirect);

  float Min = 0.0f;
  float Max = 1.0f;
  pParameter->Range(Min, Max);
  const int Style = pParameter->KnobStyle() == TMorvexDeviceParameter::kKnobStyleCentered
    ? TRotaryEncoder<float>::kCentered : TRotaryEncoder<float>::kPlain;
  mpKnob = new TRotaryEncoder<float>(pValue, Min, Max, pParameter->DefaultValue(), Style);
  if (!ToolTip.IsEmpty())
  {
    mpKnob->SetToolTipText(ToolTip);
  }
  AddSubview(mpKnob.Object());

  mpNameLabel = new TTextView(pParameter->DisplayName().Value(), 1, 2, 0);
  AddSubview(mpNameLabel.Object());

  mpValueTextField = new TTextField(&mValueText, TBackgroundView::kRoundedMainPanel);
  mpValueTextField->SetBackgroundType(TBackgroundView::kBodyLabel);
  mpValueTextField->SetBackgroundVariant(2);
  // OnTextEntered is virtual, and a pointer to a virtual member still calls the override, so the
  // compact view's version runs for its field.
  mpValueTextField->SetChangedFunction(
    TFunctionPtr<void>(this, &TMorvexDeviceParameterViewBase::OnTextEntered));
  if (Compact)
  {
    mpValueTextField->SetVisible(false);
  }
  AddSubview(mpValueTextField.Object());

  UpdateValueText();
}

TMorvexDeviceParameterViewBase::~TMorvexDeviceParameterViewBase() = default;

void TMorvexDeviceParameterViewBase::SetLabelText(const TString& Text)
{
  mpNameLabel->SetText(Text, false);
}

void TMorvexDeviceParameterViewBase::OnLinkedValueChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    UpdateValueText();
  }
}

void TMorvexDeviceParameterViewBase::UpdateValueText()
{
  // The field is still null when the constructor attaches the observer, so a message may come
  // before it exists. While the user types, a parameter change must not overwrite the entry;
  // RewriteValueText skips both tests.
  if (!mpValueTextField || mpValueTextField->IsEditing())
  {
    return;
  }
  RewriteValueText();
}

void TMorvexDeviceParameterViewBase::RewriteValueText()
{
  // A text of "440" with the unit "Hz" shows as "440 Hz"; without a converter or a unit the text
  // stays as it is.
  TString Text = mpParameter->DisplayText();
  if (const TMorvexValueConverter* pConverter = mpParameter->Converter())
  {
    if (!pConverter->Unit().IsEmpty())
    {
      Text += TString(" ") + pConverter->Unit();
    }
  }
  mpValueTextField->SetText(Text);
}

void TMorvexDeviceParameterViewBase::OnTextEntered()
{
  if (mpValueTextField->IsEditing())
  {
    return;
  }
  const TString Text = mValueText.Value();
  if (!Text.IsEmpty())
  {
    // A plain change: typed values are not reported as user edits.
    mpParameter->SetDisplayText(Text);
  }
  // Runs after an empty or rejected entry too, so the field goes back to the parameter's own text,
  // and an accepted entry gains its unit.
  UpdateValueText();
}

// -- TMorvexDeviceParameterViewRotary -------------------------------------------------------------

TMorvexDeviceParameterViewRotary::TMorvexDeviceParameterViewRotary(
  TMorvexDeviceParameter* pParameter, const TString& ToolTip, int Width, int Height)
  : TMorvexDeviceParameterViewBase(pParameter, ToolTip, false)
{
  // Sized here and not in the base constructor, where a virtual call would not yet reach this
  // class's Resized. The subviews it places exist by now.
  SetSize(Width, Height);
}

TMorvexDeviceParameterViewRotary::~TMorvexDeviceParameterViewRotary() = default;

void TMorvexDeviceParameterViewRotary::Resized()
{
  const int W = Width();
  const int H = Height();
  mpNameLabel->SetPosition(0, -2);
  mpNameLabel->SetSize(W, kLineHeight);
  // At 60 x 80 the knob gets min(60, 80 - 34) = 46 and sits at (7, 17), between the name, which
  // ends at 13, and the value, which starts at 65. The max keeps a very low view from giving a
  // negative size.
  const int b = std::max(0, std::min(W, H - kLargeKnobInset));
  mpKnob->SetPosition((W - b) / 2, (H - b) / 2);
  mpKnob->SetSize(b, b);
  mpValueTextField->SetPosition(0, H - kLineHeight);
  mpValueTextField->SetSize(W, kLineHeight);
}

// -- TMorvexDeviceParameterViewCompactRotary ------------------------------------------------------

TMorvexDeviceParameterViewCompactRotary::TMorvexDeviceParameterViewCompactRotary(
  TMorvexDeviceParameter* pParameter, const TString& ToolTip, int Width, int Height)
  : TMorvexDeviceParameterViewBase(pParameter, ToolTip, true)
{
  SetSize(Width, Height);
}

TMorvexDeviceParameterViewCompactRotary::~TMorvexDeviceParameterViewCompactRotary() = default;

void TMorvexDeviceParameterViewCompactRotary::Resized()
{
  const int W = Width();
  const int H = Height();
  // At 50 x 60 this gives min(50, 60 - 17) = 43, so the knob sits at x = 3 and ends 2 above the
  // line at 45 that name and value share.
  const int a = std::max(0, std::min(W, H - kCompactKnobInset));
  mpKnob->SetPosition((W - a) / 2, 0);
  mpKnob->SetSize(a, a);
  mpNameLabel->SetPosition(0, H - kLineHeight);
  mpNameLabel->SetSize(W, kLineHeight);
  mpValueTextField->SetPosition(0, H - kLineHeight);
  mpValueTextField->SetSize(W, kLineHeight);
}

void TMorvexDeviceParameterViewCompactRotary::OnMouseEnter(int X, int Y, int Flags)
{
  // A drag that comes in from elsewhere (a button or its repeat: the flags
  // above the modifiers) leaves the label alone.
  if (Flags >= kMouseFlagAutoRepeat)
  {
    return;
  }
  mHovered = true;
  mpNameLabel->SetVisible(false);
  mpValueTextField->SetVisible(true);
  Invalidate();
}

void TMorvexDeviceParameterViewCompactRotary::OnMouseLeave(int X, int Y, int Flags)
{
  if (Flags >= kMouseFlagAutoRepeat)
  {
    return;
  }
  // During editing the field stays up although the pointer is gone; OnTextEntered brings the name
  // back once the entry ends.
  if (!mpValueTextField->IsEditing())
  {
    mpNameLabel->SetVisible(true);
    mpValueTextField->SetVisible(false);
  }
  mHovered = false;
  Invalidate();
}

void TMorvexDeviceParameterViewCompactRotary::OnTextEntered()
{
  TMorvexDeviceParameterViewBase::OnTextEntered();
  // IsMouseOver is asked instead of mHovered, because a leave with a button held returns early and
  // keeps mHovered set.
  if (!mpValueTextField->IsEditing() && !IsMouseOver())
  {
    mpNameLabel->SetVisible(true);
    mpValueTextField->SetVisible(false);
    mHovered = false;
  }
}
