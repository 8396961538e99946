#pragma once

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TDynamicColumnLayoutView;
class TMorvexDocument;
class TMorvexProgramMenu;
class TMorvexQuantizeMenu;
class TMorvexTriggerMenu;
class TTextField;

// The middle of the editor's top row: the program chooser with its file
// and edit menus, renaming in place, and the active program's trigger mode
// and quantisation. It keeps nothing of the document but the renaming flag.
class TMorvexProgramPanelView : public TView
{
public:
  explicit TMorvexProgramPanelView(TMorvexDocument* pDocument);
  ~TMorvexProgramPanelView() override;

  TMorvexProgramMenu* ProgramMenu() const { return mpProgramMenu.Object(); }
  TMorvexTriggerMenu* TriggerMenu() const { return mpTriggerMenu.Object(); }
  TMorvexQuantizeMenu* QuantizeMenu() const { return mpQuantizeMenu.Object(); }
  TTextField* NameField() const { return mpNameField.Object(); }
  TButton* FileButton() const { return mpFileButton.Object(); }
  TButton* EditButton() const { return mpEditButton.Object(); }
  TObservableBaseType<bool>& Renaming() { return mRenaming; }

  // The entries of the two menus, as the buttons open them.
  TList<TPtr<TMenuEntry> > FileMenuEntries();
  TList<TPtr<TMenuEntry> > EditMenuEntries();

  void ShowFileMenu();
  void ShowEditMenu();
  void LoadProgramFromDisk();
  void SaveProgramToDisk();
  void LoadBankFromDisk();
  void SaveBankToDisk();

  // What the program save dialog offers: the active program's name
  // without surrounding blanks, or "Morvex 2 Program".
  TString DefaultProgramFileName() const;

  void Resized() override;

private:
  void OnRenamingChanged(TObservable* pSender, int Message);
  void OnNameEdited();
  void ResetDeviceOrder();
  void ShuffleDeviceOrder();

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TDynamicColumnLayoutView> mpColumnLayout;
  TPtr<TMorvexProgramMenu> mpProgramMenu;
  TPtr<TTextField> mpNameField;
  // What the name field edits: the active program's name while renaming.
  TObservableBaseType<TString> mNameText;
  TObservableBaseType<bool> mRenaming;
  TPtr<TMorvexTriggerMenu> mpTriggerMenu;
  TPtr<TMorvexQuantizeMenu> mpQuantizeMenu;
  TPtr<TButton> mpFileButton;
  TPtr<TButton> mpEditButton;
};
