/*
 * Arranges the program controls in nested row and column layouts and passes their actions on to
 * the document. Menu entries call the document directly, or go through methods here when the
 * active program has to be looked up or a file dialog must supply a path first. Renaming hangs on
 * one observable flag, mRenaming: the switch button changes it, and OnRenamingChanged swaps the
 * program chooser for the name field or back. While the field is in use, OnNameEdited copies its
 * text into the active program, and it clears the flag once editing has ended.
 */
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextView.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexEditorControls.h"
#include "Plugin/Editor/Source/MorvexProgramMenus.h"
#include "Plugin/Editor/Source/SwitchButton.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

namespace
{
  const char* const kProgramExtension = "qvprg";
  const char* const kBankExtension = "qvbnk";

  // Turns a bare extension into a list with one wildcard, so "qvprg" becomes "*.qvprg". The
  // extension constants therefore carry no dot.
  TList<TString> SFilter(const char* pExtension)
  {
    TList<TString> Filters;
    Filters.Append(TString("*.") + TString(pExtension));
    return Filters;
  }

  // Wraps both policies in smart pointers at once, so callers can pass newly made objects without
  // holding on to them.
  void SSetPolicy(TView* pView, TLengthPolicy* pHorizontal, TLengthPolicy* pVertical)
  {
    pView->SetSizePolicy(TPtr<TLengthPolicy>(pHorizontal), TPtr<TLengthPolicy>(pVertical));
  }

  // A label above a chooser, with the group's tool tip.
  TView* SNewLabelledGroup(const char* pLabel, TView* pChooser, int Width, const char* pToolTip)
  {
    TColumnRack* pGroup = new TColumnRack(0, 0);
    pGroup->SetSpacing(0, 0);
    pGroup->SetMargins(0);
    pGroup->SetToolTipText(TString(pToolTip));
    pGroup->AddSubview(gNewEditorLabel(TString(pLabel)));
    // Overrides the height of 18 that CreatePopUpMenu gave the chooser, so that it matches the 20
    // of the controls in the program row.
    pChooser->SetSize(Width, 20);
    pGroup->AddSubview(pChooser);
    return pGroup;
  }
}

// Builds from the outside in: the column layout, a row that positions the content, the row of
// groups, then the program, trigger and quantise groups. The order of the AddSubview calls is the
// order of the controls in their row. The members set on the way are used later by the menus, the
// renaming and Resized.
TMorvexProgramPanelView::TMorvexProgramPanelView(TMorvexDocument* pDocument)
  : mpDocument(pDocument),
    mRenaming(false)
{
  mpColumnLayout = new TDynamicColumnLayoutView();
  mpColumnLayout->SetSpacing(0);
  mpColumnLayout->SetMargins(10);
  mpColumnLayout->SetVerticalAlignment(5);

  TDynamicRowLayoutView* pCentering = new TDynamicRowLayoutView();
  pCentering->SetSpacing(0);
  pCentering->SetMargins(0);
  pCentering->SetHorizontalAlignment(3);
  pCentering->SetVerticalAlignment(4);
  // Dynamic lengths both ways let this row grow with the panel, which gives the alignments set
  // above room to work in.
  SSetPolicy(pCentering, new TDynamicLength(0, -1), new TDynamicLength(0, -1));

  TDynamicRowLayoutView* pGroups = new TDynamicRowLayoutView();
  pGroups->SetSpacing(10);
  pGroups->SetMargins(0);

  // Program group.
  TDynamicColumnLayoutView* pProgramGroup = new TDynamicColumnLayoutView();
  pProgramGroup->SetSpacing(0);
  pProgramGroup->SetMargins(0);
  pProgramGroup->AddSubview(gNewEditorCaption(TString("PROGRAM")));

  TDynamicRowLayoutView* pProgramRow = new TDynamicRowLayoutView();
  pProgramRow->SetSpacing(3);
  pProgramRow->SetMargins(0);

  mpFileButton = gNewEditorMenuButton(TString("File"), TString("Open the Program file menu..."),
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::ShowFileMenu));
  // Pins the button to the width it was created with, so the row's layout does not stretch or
  // squeeze it.
  SSetPolicy(mpFileButton, new TFixedLength(mpFileButton->Width()), new TFixedLength(20));
  pProgramRow->AddSubview(mpFileButton);

  mpProgramMenu = new TMorvexProgramMenu(mpDocument);
  mpProgramMenu->SetToolTipText(TString("Set the current program."));
  // The chooser is dynamic between fixed neighbours, so it takes up the changes in the row's
  // width. The name field has the same policy and can fill the same place during renaming.
  SSetPolicy(mpProgramMenu, new TDynamicLength(20, -1), new TFixedLength(20));
  pProgramRow->AddSubview(mpProgramMenu);

  // Sits in the row next to the chooser but starts hidden, in step with mRenaming being false.
  // OnRenamingChanged shows one of the two and hides the other.
  mpNameField = new TTextField(&mNameText, TBackgroundView::kRoundedMainPanel);
  mpNameField->SetVisible(false);
  mpNameField->SetChangedFunction(TFunctionPtr<void>(this,
    &TMorvexProgramPanelView::OnNameEdited));
  SSetPolicy(mpNameField, new TDynamicLength(20, -1), new TFixedLength(20));
  pProgramRow->AddSubview(mpNameField);

  // The switch works on mRenaming itself, so a press and a change made in code both arrive at
  // OnRenamingChanged.
  TSwitchButton<bool>* pRenameSwitch = new TSwitchButton<bool>(&mRenaming, 5);
  const TPtr<TBitmap> pRename = gLoadEditorIcon("Icons/Rename.bmp");
  // Without the icon the two faces just keep the bitmaps they were made with; the switch is still
  // added and usable. Both states share one picture.
  if (pRename)
  {
    pRenameSwitch->OnButton()->SetBitmaps(pRename, pRename, true);
    pRenameSwitch->OffButton()->SetBitmaps(pRename, pRename, true);
  }
  pRenameSwitch->SetToolTipText(TString("Rename the current program."));
  pRenameSwitch->SetSize(20, 20);
  SSetPolicy(pRenameSwitch, new TFixedLength(20), new TFixedLength(20));
  pProgramRow->AddSubview(pRenameSwitch);

  // Calls the same document method as the matching entry of the edit menu, with no detour through
  // this view.
  TButton* pRandomise = gNewEditorIconButton("Icons/Randomise.bmp",
    TString("Randomize the program name."),
    TFunctionPtr<void>(mpDocument.Object(), &TMorvexDocument::RandomizeProgramName));
  SSetPolicy(pRandomise, new TFixedLength(20), new TFixedLength(20));
  pProgramRow->AddSubview(pRandomise);

  mpEditButton = gNewEditorMenuButton(TString("Edit"), TString("Open the Program edit menu..."),
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::ShowEditMenu));
  SSetPolicy(mpEditButton, new TFixedLength(mpEditButton->Width()), new TFixedLength(20));
  pProgramRow->AddSubview(mpEditButton);

  pProgramGroup->AddSubview(pProgramRow);
  pGroups->AddSubview(pProgramGroup);

  // Trigger and quantise groups.
  mpTriggerMenu = new TMorvexTriggerMenu(mpDocument);
  pGroups->AddSubview(SNewLabelledGroup("Trigger", mpTriggerMenu, TMorvexTriggerMenu::kWidth,
    "Host: Sequencer starts in sync with the host transport.\n"
    "Gate: Sequencer starts when a MIDI note is triggered, stops when the MIDI note is "
    "released.\n"
    "Latch: Sequencer starts when a MIDI note is triggered, continues to run until stopped."));
  mpQuantizeMenu = new TMorvexQuantizeMenu(mpDocument);
  pGroups->AddSubview(SNewLabelledGroup("Quantize", mpQuantizeMenu, TMorvexQuantizeMenu::kWidth,
    "Quantize the timing of scene changes triggered by incoming MIDI notes."));

  pCentering->AddSubview(pGroups);
  mpColumnLayout->AddSubview(pCentering);
  AddSubview(mpColumnLayout);

  // Added at the end because the handler dereferences mpNameField and mpProgramMenu, which must
  // exist by then.
  mRenaming.AddObserver(TObservable::TObserverCallback(this,
    &TMorvexProgramPanelView::OnRenamingChanged), TObservable::kDeliverInObserverThread);
}

TMorvexProgramPanelView::~TMorvexProgramPanelView()
{
  // The controls are released first and the document last, so this reference still holds the
  // document while the views that work on it go.
  mpFileButton = nullptr;
  mpEditButton = nullptr;
  mpQuantizeMenu = nullptr;
  mpTriggerMenu = nullptr;
  mpNameField = nullptr;
  mpProgramMenu = nullptr;
  mpColumnLayout = nullptr;
  mpDocument = nullptr;
}

void TMorvexProgramPanelView::Resized()
{
  // Only the outer layout is sized here; the nested rows get their sizes from it through their
  // policies.
  mpColumnLayout->SetSize(Size());
}

// -------------------------------------------------------------------------------------------------

TList<TPtr<TMenuEntry> > TMorvexProgramPanelView::FileMenuEntries()
{
  // These entries all point at this view, because each action needs a path from a dialog before
  // the document can act.
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(gNewEditorMenuEntry("Load a program from disk.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::LoadProgramFromDisk), false));
  Entries.Append(gNewEditorMenuEntry("Save the current program to disk.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::SaveProgramToDisk), false));
  Entries.Append(gNewEditorMenuEntry("Load a bank of programs from disk.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::LoadBankFromDisk), true));
  Entries.Append(gNewEditorMenuEntry("Save the current bank of programs to disk.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::SaveBankToDisk), false));
  return Entries;
}

TList<TPtr<TMenuEntry> > TMorvexProgramPanelView::EditMenuEntries()
{
  // Most entries bind to the document itself. The two for the effect order go through this view
  // instead, so that the active program is looked up when the entry is chosen and not when the
  // menu is built.
  TMorvexDocument* pDocument = mpDocument.Object();
  TList<TPtr<TMenuEntry> > Entries;
  Entries.Append(gNewEditorMenuEntry("Init program.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitProgram), false));
  Entries.Append(gNewEditorMenuEntry("Copy program.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::CopyProgram), true));
  Entries.Append(gNewEditorMenuEntry("Paste program.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::PasteProgram), false));
  Entries.Append(gNewEditorMenuEntry("Randomize program name.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::RandomizeProgramName), true));
  Entries.Append(gNewEditorMenuEntry("Init effect processing order.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::ResetDeviceOrder), true));
  Entries.Append(gNewEditorMenuEntry("Randomize effect processing order.",
    TFunctionPtr<void>(this, &TMorvexProgramPanelView::ShuffleDeviceOrder), false));
  Entries.Append(gNewEditorMenuEntry("Init all programs.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::InitBank), true));
  Entries.Append(gNewEditorMenuEntry("Randomize all programs.",
    TFunctionPtr<void>(pDocument, &TMorvexDocument::RandomizeAllPrograms), false));
  return Entries;
}

void TMorvexProgramPanelView::ShowFileMenu()
{
  // The entries are put together at each opening, and the button is passed along as the anchor for
  // the menu's position.
  gOpenEditorMenuBelow(this, mpFileButton, FileMenuEntries());
}

void TMorvexProgramPanelView::ShowEditMenu()
{
  gOpenEditorMenuBelow(this, mpEditButton, EditMenuEntries());
}

void TMorvexProgramPanelView::ResetDeviceOrder()
{
  // Changes the program active at the time of the call.
  mpDocument->ActiveProgram()->ResetDeviceOrder();
}

void TMorvexProgramPanelView::ShuffleDeviceOrder()
{
  mpDocument->ActiveProgram()->ShuffleDeviceOrder();
}

// -------------------------------------------------------------------------------------------------

void TMorvexProgramPanelView::LoadProgramFromDisk()
{
  const TString Path = gBrowseForFilenameToReadDialog(SFilter(kProgramExtension),
    TDirectory(TMorvexDocument::SLastUsedPath()), TString(),
    TStringTranslation::Translate(TString("Load a Morvex 2 program")));
  // An empty path means that no file was chosen. The existence test also stops a name with no file
  // behind it, so the document is not asked to load in either case.
  if (Path.IsNotEmpty() && TFile(Path, TByteOrder::kSystemByteOrder).Exists())
  {
    mpDocument->LoadProgram(Path);
  }
}

void TMorvexProgramPanelView::LoadBankFromDisk()
{
  const TString Path = gBrowseForFilenameToReadDialog(SFilter(kBankExtension),
    TDirectory(TMorvexDocument::SLastUsedPath()), TString(),
    TStringTranslation::Translate(TString("Load a Morvex 2 bank")));
  // The same two tests as for a single program, made before the document is touched: a dialog left
  // without a choice keeps the current bank.
  if (Path.IsNotEmpty() && TFile(Path, TByteOrder::kSystemByteOrder).Exists())
  {
    mpDocument->LoadBank(Path);
  }
}

TString TMorvexProgramPanelView::DefaultProgramFileName() const
{
  TString Name = mpDocument->ActiveProgram()->Name().Value();
  // Trims a local copy, so the program's own name keeps its blanks. A name of " Deep Pad " is
  // offered as "Deep Pad", while one of three spaces trims to nothing and gives the fallback.
  Name.StripLeadingWhitespace();
  Name.StripTraillingWhitespace();
  return Name.IsEmpty() ? TString("Morvex 2 Program") : Name;
}

void TMorvexProgramPanelView::SaveProgramToDisk()
{
  const TString Path = gBrowseForFilenameToWriteDialog(SFilter(kProgramExtension),
    TDirectory(TMorvexDocument::SLastUsedPath()), DefaultProgramFileName(),
    TStringTranslation::Translate(TString("Save a Morvex 2 program")));
  // There is no existence test as in loading, since saving to a new file is a normal case.
  if (Path.IsNotEmpty())
  {
    mpDocument->SaveProgram(Path);
  }
}

void TMorvexProgramPanelView::SaveBankToDisk()
{
  // The bank dialog offers a fixed name, whereas the program dialog derives its own from the
  // active program.
  const TString Path = gBrowseForFilenameToWriteDialog(SFilter(kBankExtension),
    TDirectory(TMorvexDocument::SLastUsedPath()), TString("Morvex 2 Bank"),
    TStringTranslation::Translate(TString("Save a Morvex 2 bank")));
  if (Path.IsNotEmpty())
  {
    mpDocument->SaveBank(Path);
  }
}

// -------------------------------------------------------------------------------------------------

void TMorvexProgramPanelView::OnRenamingChanged(TObservable* pSender, int Message)
{
  if (!gIsObservedMessage(Message))
  {
    return;
  }
  if (mRenaming.Value())
  {
    // Fills the field before it appears, so editing starts from the current name and not from the
    // text of an earlier renaming.
    mNameText.SetValue(mpDocument->ActiveProgram()->Name().Value());
    mpProgramMenu->SetVisible(false);
    mpNameField->SetVisible(true);
    // Follows SetVisible so that editing begins in a field that is already shown.
    mpNameField->BeginEditing();
  }
  else
  {
    // The flag can fall in two ways. If the field finished editing, OnNameEdited cleared the flag
    // and nothing is left to end; if the switch was pressed during typing, the edit is still open
    // and is closed here. Should closing it call OnNameEdited, that method sets a flag that is
    // already false.
    if (mpNameField->IsEditing())
    {
      mpNameField->EndEditing();
    }
    mpNameField->SetVisible(false);
    // Rebuilds the list while the chooser is still hidden, so that it comes back with the new
    // name.
    mpProgramMenu->UpdateEntries();
    mpProgramMenu->SetVisible(true);
  }
}

void TMorvexProgramPanelView::OnNameEdited()
{
  // The name is set as typed, blanks included.
  mpDocument->ActiveProgram()->Name().SetValue(mNameText.Value());
  // A change reported while the field is still being edited updates the name but leaves the field
  // open. Once editing is over, clearing the flag brings the chooser back through
  // OnRenamingChanged.
  if (!mpNameField->IsEditing())
  {
    mRenaming.SetValue(false);
  }
}
