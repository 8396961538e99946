#pragma once

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

#include <initializer_list>

class TBitmap;
class TMorvexDeviceParameter;
template <class T> class TLinkedViewValue;
class TButton;
class TTextView;
class TView;

// What the editor's panels build their headers and menus from.

// The texts of a menu or a switch, in order.
TList<TString> gEditorTexts(std::initializer_list<const char*> Texts);

// A recolourable picture of the resource folder; null when it is missing,
// which leaves the button without an image.
TPtr<TBitmap> gLoadEditorIcon(const char* pPath);

// A rounded button 20 high whose width is the text's width plus Extra.
TButton* gNewEditorButton(const TString& Text, int Extra, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked);
// A rounded button that keeps its text beside an arrow pointing down.
TButton* gNewEditorMenuButton(const TString& Text, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked);
// A rounded 20 x 20 button with the picture only.
TButton* gNewEditorIconButton(const char* pIconPath, const TString& ToolTip,
  const TFunctionPtr<void>& Clicked);

// A group caption ("SCENE") in the strong body colour and font 2, and a
// plain label in the body colour.
TTextView* gNewEditorCaption(const TString& Text);
TTextView* gNewEditorLabel(const TString& Text);

// A menu entry with its translated name, and a separator line above it
// when asked.
TPtr<TMenuEntry> gNewEditorMenuEntry(const char* pName, const TFunctionPtr<void>& Action,
  bool SeparatorAbove);

// Opens the entries as a context menu of the owner just below the button.
void gOpenEditorMenuBelow(TView* pOwner, TButton* pButton,
  const TList<TPtr<TMenuEntry> >& Entries);

// A parameter's display value as an integer: the getter and setter of a
// linked value for switch fields and value boxes. Button i sets display
// value i, as a user edit.
class TMorvexDisplayValueLink : public TReferenceCountable
{
public:
  explicit TMorvexDisplayValueLink(TMorvexDeviceParameter* pParameter);
  ~TMorvexDisplayValueLink() override;

  int Value() const;
  void SetValue(int Value);

  // A linked value on this link, owned by the view; the link must outlive
  // the view's use of it.
  TLinkedViewValue<int>* NewLinkedValue(TView* pOwner);

private:
  TPtr<TMorvexDeviceParameter> mpParameter;
};
