/*
 * Shows a bound value as a row or column of buttons in which the button whose index equals the
 * value is selected. A click only writes the index; the selection follows from the change
 * notification through UpdateButtonStates.
 */
#include "Plugin/Editor/Source/SwitchButtonField.h"

template <class T>
TSwitchButtonField<T>::TSwitchButtonField(TValue<T>* pValue, int NumberOfButtons,
  int Orientation)
  : TButtonField(NumberOfButtons, Orientation),
    mpValue(pValue, this, &TSwitchButtonField::OnValueChanged)
{
  SetClickedFunction(TIndexFunction(this, &TSwitchButtonField::OnButtonClicked));
  // A right click selects just as a left click does.
  SetRightClickedFunction(TIndexFunction(this, &TSwitchButtonField::OnButtonClicked));
  SetSpacing(0);
  UpdateButtonStates();
  UpdateButtonShapes();
}

template <class T>
TSwitchButtonField<T>::~TSwitchButtonField() = default;

template <class T>
void TSwitchButtonField<T>::OnValueChanged(TObservable* pSender, int Message)
{
  if (Message == TObservable::kChanged)
  {
    UpdateButtonStates();
  }
}

template <class T>
void TSwitchButtonField<T>::OnButtonClicked(int Index)
{
  if (TValue<T>* pValue = mpValue.Object())
  {
    pValue->SetValue((T)Index);
  }
}

template <class T>
void TSwitchButtonField<T>::OnButtonsChanged()
{
  UpdateButtonStates();
  UpdateButtonShapes();
}

template <class T>
void TSwitchButtonField<T>::UpdateButtonShapes()
{
  const int Count = NumberOfButtons();
  // A lone button keeps its shape, as it would otherwise become a first segment with no neighbour.
  if (Count < 2)
  {
    return;
  }
  const bool Vertical = Orientation() == 1;
  for (int i = 0; i < Count; ++i)
  {
    // With four buttons in a row the shapes are left, plain, plain, right; with two there is no
    // plain one.
    int Shape = TButton::kPlain;
    if (i == 0)
    {
      Shape = Vertical ? TButton::kTopSegment : TButton::kLeftSegment;
    }
    else if (i == Count - 1)
    {
      Shape = Vertical ? TButton::kBottomSegment : TButton::kRightSegment;
    }
    Button(i)->SetShape(Shape);
  }
}

template <class T>
void TSwitchButtonField<T>::UpdateButtonStates()
{
  const TValue<T>* pValue = mpValue.Object();
  for (int i = 0; i < NumberOfButtons(); ++i)
  {
    // No button is selected when no value is bound or the value matches no index, such as 7 with
    // four buttons.
    const bool Pressed = pValue && (T)i == pValue->Value();
    Button(i)->SetState(Pressed ? TButton::kSelected : TButton::kNormal);
  }
}

template class TSwitchButtonField<int>;
