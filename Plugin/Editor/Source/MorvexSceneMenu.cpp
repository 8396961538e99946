/*
 * Fills a pop-up menu with one entry per scene and links its value to the active program through a
 * getter and a setter, so the scene index is read from and written to the program and no copy is
 * kept here.
 */
#include "Plugin/Editor/Source/MorvexSceneMenu.h"

#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

namespace
{
  const char* const kNoteNames[12] =
  {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"
  };
}

// Index 60 gives "061: C-5": the number counts from 1, 60 % 12 = 0 picks "C-" and 60 / 12 = 5 is
// the octave.
TString TMorvexSceneMenu::SEntryName(int SceneIndex)
{
  return ToString(SceneIndex + 1, TString("%03d")) + TString(": ") +
    TString(kNoteNames[SceneIndex % 12]) + ToString(SceneIndex / 12, TString("%d"));
}

TMorvexSceneMenu::TMorvexSceneMenu(TMorvexDocument* pDocument)
  : mpDocument(pDocument)
{
  TLinkedViewValue<int>* pValue = new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TMorvexSceneMenu::ActiveSceneIndex),
    TFunctionPtr<void, int>(this, &TMorvexSceneMenu::SetActiveSceneIndex));

  mpPopUpMenu = new TPopUpMenu(pValue);
  mpPopUpMenu->SetIncDecButtonsVisible(true);
  mpPopUpMenu->SetSize(100, 18);
  TList<TString> Entries;
  for (int i = 0; i < kNumberOfScenes; ++i)
  {
    Entries.Append(SEntryName(i));
  }
  mpPopUpMenu->SetEntries(Entries, TList<TString>());
  AddSubview(mpPopUpMenu.Object());
  SetSize(mpPopUpMenu->Width(), 18);
}

TMorvexSceneMenu::~TMorvexSceneMenu()
{
  mpPopUpMenu = nullptr;
  mpDocument = nullptr;
}

void TMorvexSceneMenu::Resized()
{
  mpPopUpMenu->SetSize(Size());
}

// The active program is looked up at each call, so a program change needs no rebinding here.
int TMorvexSceneMenu::ActiveSceneIndex() const
{
  return mpDocument->ActiveProgram()->ActiveSceneIndex().Value();
}

void TMorvexSceneMenu::SetActiveSceneIndex(int Index)
{
  mpDocument->ActiveProgram()->ActiveSceneIndex().SetValue(Index);
}
