#pragma once

#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/ButtonField.h"
#include "Framework/Views/Source/ControlValueBinding.h"

// A row or column of buttons of which the one at the bound value's index
// shows pressed; a left or right click on button i sets the value to i. The
// buttons touch and draw as one segmented control. Instantiated for int.
template <class T>
class TSwitchButtonField : public TButtonField
{
public:
  // Orientation 1 stacks the buttons vertically.
  TSwitchButtonField(TValue<T>* pValue, int NumberOfButtons, int Orientation);
  ~TSwitchButtonField() override;

  void OnButtonsChanged() override;
  virtual void UpdateButtonShapes();
  virtual void UpdateButtonStates();

private:
  void OnValueChanged(TObservable* pSender, int Message);
  void OnButtonClicked(int Index);

  TControlValueBinding<T> mpValue;
};

extern template class TSwitchButtonField<int>;
