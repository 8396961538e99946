/*
 * Ties pop-up menus to values of the document through pairs of getter and setter functions. A
 * subclass constructor calls CreatePopUpMenu first, because entries can be set only once the menu
 * exists. A choice runs through the setter into the document or its active program, and the getter
 * reads the value back from there, so these classes hold no copy of the selection. Trigger and
 * quantise entries are fixed, while the program list is rebuilt when the document signals a
 * change.
 */
#include "Plugin/Editor/Source/MorvexProgramMenus.h"

#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Plugin/Editor/Source/MorvexEditorBindings.h"
#include "Plugin/Editor/Source/MorvexEditorControls.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

// =================================================================================================

TMorvexDocumentMenu::TMorvexDocumentMenu(TMorvexDocument* pDocument)
  : mpDocument(pDocument)
{
}

void TMorvexDocumentMenu::CreatePopUpMenu(int Width, bool ShowIncDecButtons,
  const TFunctionPtr<int>& Getter, const TFunctionPtr<void, int>& Setter)
{
  TLinkedViewValue<int>* pValue = new TLinkedViewValue<int>(this, Getter, Setter);
  mpPopUpMenu = new TPopUpMenu(pValue);
  mpPopUpMenu->SetIncDecButtonsVisible(ShowIncDecButtons);
  mpPopUpMenu->SetSize(Width, 18);
  AddSubview(mpPopUpMenu.Object());
  // The view's own size is set after the menu exists, since Resized dereferences mpPopUpMenu.
  SetSize(Width, 18);
}

TMorvexDocumentMenu::~TMorvexDocumentMenu()
{
  // The menu goes before the document, because its linked value calls back into this object, which
  // reads mpDocument.
  mpPopUpMenu = nullptr;
  mpDocument = nullptr;
}

void TMorvexDocumentMenu::Resized()
{
  // Replaces the initial height of 18: a chooser that its panel sets to 60 x 20 gets a menu of 60
  // x 20.
  mpPopUpMenu->SetSize(Size());
}

TMorvexProgram* TMorvexDocumentMenu::ActiveProgram() const
{
  return mpDocument->ActiveProgram();
}

// =================================================================================================

TMorvexProgramMenu::TMorvexProgramMenu(TMorvexDocument* pDocument)
  : TMorvexDocumentMenu(pDocument)
{
  CreatePopUpMenu(290, true, TFunctionPtr<int>(this, &TMorvexProgramMenu::ActiveProgramIndex),
    TFunctionPtr<void, int>(this, &TMorvexProgramMenu::SetActiveProgramIndex));
  const TObservable::TObserverCallback Observer(this, &TMorvexProgramMenu::OnProgramsChanged);
  // One handler serves both signals, as either can make the listed names out of date.
  mpDocument->ProgramChangedBang().AddObserver(Observer, TObservable::kDeliverInObserverThread);
  // Hosts rename programs without a program change.
  mpDocument->ProgramNamesChangedBang()->AddObserver(Observer,
    TObservable::kDeliverInObserverThread);
}

void TMorvexProgramMenu::UpdateEntries()
{
  TList<TString> Entries;
  TList<TString> Names;
  // Both lists get one item per program in index order and must stay parallel. The number shown is
  // one above the index: index 4 with the name Pad gives "005: Pad" in Entries and "Pad" in Names.
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    const TString Name = mpDocument->Program(i)->Name().Value();
    Entries.Append(ToString(i + 1, TString("%03d")) + TString(": ") + Name);
    Names.Append(Name);
  }
  mpPopUpMenu->SetEntries(Entries, Names);
}

int TMorvexProgramMenu::ActiveProgramIndex() const
{
  return mpDocument->ActiveProgramIndex().Value();
}

void TMorvexProgramMenu::SetActiveProgramIndex(int Index)
{
  mpDocument->ActiveProgramIndex().SetValue(Index);
}

void TMorvexProgramMenu::OnProgramsChanged(TObservable* pSender, int Message)
{
  if (gIsObservedMessage(Message))
  {
    UpdateEntries();
  }
}

// =================================================================================================

TMorvexTriggerMenu::TMorvexTriggerMenu(TMorvexDocument* pDocument)
  : TMorvexDocumentMenu(pDocument)
{
  CreatePopUpMenu(kWidth, false, TFunctionPtr<int>(this, &TMorvexTriggerMenu::TriggerMode),
    TFunctionPtr<void, int>(this, &TMorvexTriggerMenu::SetTriggerMode));
  // The menu exchanges a number with the program, not a text, so the order of the entries decides
  // which mode a choice sets.
  mpPopUpMenu->SetEntries(gEditorTexts({ "Host", "Gate", "Latch" }), TList<TString>());
}

int TMorvexTriggerMenu::TriggerMode() const
{
  return ActiveProgram()->TriggerMode().Value();
}

void TMorvexTriggerMenu::SetTriggerMode(int Mode)
{
  // Writes to whichever program is active at the moment of the choice, so a program change needs
  // no new binding.
  ActiveProgram()->TriggerMode().SetValue(Mode);
}

// =================================================================================================

TMorvexQuantizeMenu::TMorvexQuantizeMenu(TMorvexDocument* pDocument)
  : TMorvexDocumentMenu(pDocument)
{
  CreatePopUpMenu(kWidth, false, TFunctionPtr<int>(this, &TMorvexQuantizeMenu::QuantizeFactor),
    TFunctionPtr<void, int>(this, &TMorvexQuantizeMenu::SetQuantizeFactor));
  // The order matters here too: an entry inserted in the middle would shift the factors that the
  // later entries stand for.
  mpPopUpMenu->SetEntries(gEditorTexts({ "Off", "Beat", "1/8th", "1/16th" }), TList<TString>());
}

int TMorvexQuantizeMenu::QuantizeFactor() const
{
  return ActiveProgram()->QuantizeFactor().Value();
}

void TMorvexQuantizeMenu::SetQuantizeFactor(int Factor)
{
  ActiveProgram()->QuantizeFactor().SetValue(Factor);
}
