/*
 * Ties four buttons to one device parameter: the field's linked value asks TimeMode which button
 * is down, and a click passes its index to SetTimeMode as the new display value.
 */
#include "Plugin/Editor/Source/MorvexDeviceTimeModeSwitch.h"

#include "Framework/Document/Source/LinkedViewValue.h"
#include "Plugin/Engine/Source/MorvexDeviceParameter.h"

#include <cmath>

TMorvexDeviceTimeModeSwitch::TMorvexDeviceTimeModeSwitch(TMorvexDeviceParameter* pParameter,
  int Width, int Height)
  : mpParameter(pParameter)
{
  TLinkedViewValue<int>* pValue = new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMorvexDeviceTimeModeSwitch::TimeMode),
    TFunctionPtr<void, int>(this, &TMorvexDeviceTimeModeSwitch::SetTimeMode));
  mpSwitchField = new TSwitchButtonField<int>(pValue, 4, 1);
  const char* const kNames[4] = { "Free", "Even", "Triplet", "Dotted" };
  for (int i = 0; i < 4; ++i)
  {
    mpSwitchField->SetButtonText(i, TString(kNames[i]));
  }
  AddSubview(mpSwitchField.Object());
  // Comes last because Resized uses mpSwitchField, which must exist by then.
  SetSize(Width, Height);
}

TMorvexDeviceTimeModeSwitch::~TMorvexDeviceTimeModeSwitch() = default;

// A display value of 1.9999 selects button 2; a plain cast to int would cut it to 1 and show the
// wrong mode.
int TMorvexDeviceTimeModeSwitch::TimeMode() const
{
  // The display value rounded to the button index.
  return (int)std::lround(mpParameter->DisplayValue());
}

void TMorvexDeviceTimeModeSwitch::SetTimeMode(int Index)
{
  mpParameter->SetDisplayValueByUser((float)Index);
}

void TMorvexDeviceTimeModeSwitch::Resized()
{
  mpSwitchField->SetPosition(0, 0);
  mpSwitchField->SetSize(Width(), Height());
}
