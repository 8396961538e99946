#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/ViewWindow.h"

class TTextField;

// The borderless window that a field of the plug-in's editor window opens
// exactly over itself: its own field edits, the edited field mirrors it and
// applies the result when the window closes. Closes on outside clicks.
class TTextFieldWindow : public TViewWindow
{
public:
  enum { kWindowType = 4 };

  TTextFieldWindow(TWindow* pParentWindow, TTextField* pEditedField);
  ~TTextFieldWindow() override;

  TTextField* Field() const { return mpField; }
  TTextField* EditedField() const { return mpEditedField; }

  // The changed function of the window's own field.
  void OnFieldEditingChanged();
  // The edited field applied on its own: closing writes nothing to it.
  void ForgetEditedField();

  void OnClose() override;

private:
  TPtr<TTextField> mpEditedField;
  TPtr<TTextField> mpField;
};
