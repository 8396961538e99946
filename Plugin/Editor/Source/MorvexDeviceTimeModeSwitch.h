#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"
#include "Plugin/Editor/Source/SwitchButtonField.h"

class TMorvexDeviceParameter;

// The four-way switch of an effect's time mode: "Free", "Even", "Triplet"
// and "Dotted" for the display values 0 to 3. Clicks are user edits.
class TMorvexDeviceTimeModeSwitch : public TView
{
public:
  TMorvexDeviceTimeModeSwitch(TMorvexDeviceParameter* pParameter, int Width, int Height);
  ~TMorvexDeviceTimeModeSwitch() override;

  void Resized() override;

  TMorvexDeviceParameter* Parameter() const { return mpParameter.Object(); }
  TSwitchButtonField<int>* SwitchField() const { return mpSwitchField.Object(); }

private:
  int TimeMode() const;
  void SetTimeMode(int Index);

  TPtr<TMorvexDeviceParameter> mpParameter;
  TPtr<TSwitchButtonField<int> > mpSwitchField;
};
