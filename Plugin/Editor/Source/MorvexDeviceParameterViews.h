#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/View.h"
#include "Plugin/Editor/Source/RotaryEncoder.h"

class TMorvexDeviceParameter;
class TTextField;
class TTextView;

// What both knob views share: a knob on one device parameter, its name and
// an editable value text. Drags are user edits (SetValueByUser); typed
// values are plain changes (SetDisplayText), and text that does not parse
// reverts to the parameter's text.
class TMorvexDeviceParameterViewBase : public TView
{
public:
  ~TMorvexDeviceParameterViewBase() override;

  void SetLabelText(const TString& Text);

  TMorvexDeviceParameter* Parameter() const { return mpParameter.Object(); }
  TRotaryEncoder<float>* Knob() const { return mpKnob.Object(); }
  TTextView* NameLabel() const { return mpNameLabel.Object(); }
  TTextField* ValueTextField() const { return mpValueTextField.Object(); }
  const TString& ValueText() const { return mValueText.Value(); }
  // Writes the parameter's text into the value field, also while it is
  // edited: for texts that depend on another parameter of the device.
  void RewriteValueText();

protected:
  // The tool tip, when not empty, shows over the knob only. The compact
  // form starts with its value field hidden.
  TMorvexDeviceParameterViewBase(TMorvexDeviceParameter* pParameter, const TString& ToolTip,
    bool Compact);

  virtual void OnTextEntered();

  TPtr<TMorvexDeviceParameter> mpParameter;
  TPtr<TRotaryEncoder<float> > mpKnob;
  TPtr<TTextView> mpNameLabel;
  TPtr<TTextField> mpValueTextField;
  TObservableBaseType<TString> mValueText;
  bool mHovered;

private:
  void OnLinkedValueChanged(TObservable* pSender, int Message);
  void UpdateValueText();
};

// The large knob of the effect pages: name above, value below.
class TMorvexDeviceParameterViewRotary : public TMorvexDeviceParameterViewBase
{
public:
  TMorvexDeviceParameterViewRotary(TMorvexDeviceParameter* pParameter,
    const TString& ToolTip, int Width, int Height);
  ~TMorvexDeviceParameterViewRotary() override;

  void Resized() override;
};

// The compact knob: the name below the knob; the value text takes the
// name's place while the pointer is over the view and no button is held.
class TMorvexDeviceParameterViewCompactRotary : public TMorvexDeviceParameterViewBase
{
public:
  TMorvexDeviceParameterViewCompactRotary(TMorvexDeviceParameter* pParameter,
    const TString& ToolTip, int Width, int Height);
  ~TMorvexDeviceParameterViewCompactRotary() override;

  void Resized() override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;

  bool IsHovered() const { return mHovered; }

protected:
  void OnTextEntered() override;
};
