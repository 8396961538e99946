#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TKeyboardKey;
class TMenuEntry;
class TMultilineTextField;
class TRowRack;
class TTextField;

// The one-row find and replace bar a multi-line field shows along its
// bottom edge: a find field, a replace field and their buttons.
class TFindAndReplacePanel : public TView
{
public:
  explicit TFindAndReplacePanel(TMultilineTextField* pField);
  ~TFindAndReplacePanel() override;

  TTextField* FindField() const { return mpFindField.Object(); }
  TTextField* ReplaceField() const { return mpReplaceField.Object(); }
  TButton* CloseButton() const { return mpCloseButton.Object(); }
  TButton* OptionsButton() const { return mpOptionsButton.Object(); }
  TButton* FindNextButton() const { return mpFindNextButton.Object(); }
  TButton* ReplaceNextButton() const { return mpReplaceNextButton.Object(); }
  TButton* ReplaceAllButton() const { return mpReplaceAllButton.Object(); }

  void BeginEditingFindField();
  void BeginEditingReplaceField();
  bool IsEditing() const;

  // The entries of the options menu: case sensitivity, whole words.
  static TList<TPtr<TMenuEntry> > SNewOptionsMenuEntries();

  void Resized() override;

private:
  // The key handler of both text fields; the object is the field it serves.
  static bool SFieldKeyHandler(void* pObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);
  bool HandleFieldKey(TTextField* pTextField, const TKeyboardKey& Key, int Type);

  void OnClose();
  void OnOptions();
  void OnFindNext();
  void OnReplaceNext();
  void OnReplaceAll();

  TPtr<TRowRack> mpRack;
  TPtr<TTextField> mpFindField;
  TPtr<TTextField> mpReplaceField;
  TPtr<TButton> mpCloseButton;
  TPtr<TButton> mpOptionsButton;
  TPtr<TButton> mpFindNextButton;
  TPtr<TButton> mpReplaceNextButton;
  TPtr<TButton> mpReplaceAllButton;
  TWeakPtr<TMultilineTextField> mpField;
};
