/*
 * Builds a row of buttons and two text fields, and turns clicks and keys in it into calls on the
 * multi-line field it serves. It does no searching itself: the search and close actions fetch that
 * field from the weak mpField and do nothing once it is gone. Keys of both text fields arrive in
 * one static handler, which climbs the view tree to the panel and passes them to HandleFieldKey.
 * The two search options live in the shared TBaseViewsPrefs, not in the panel. As the width
 * shrinks, Resized drops first the replace part, then the find part.
 */
#include "Framework/Views/Source/FindAndReplacePanel.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextField.h"

namespace
{
  enum
  {
    kIconButtonSize = 18,
    kControlHeight = 18,
    kFieldWidth = 60,
    kTextButtonWidth = 40,
    // Room of everything but the two fields, and of everything but the find field.
    kFixedWidthAll = 176,
    kFixedWidthFind = 92,
    // Least width of both fields together; the next value is for the find field alone.
    kMinimumFieldsWidth = 120,
    kMinimumFindWidth = 40
  };

  TPtr<TBitmap> gLoadRecolorable(const char* pPath)
  {
    return TPtr<TBitmap>(gLoadOptionalBitmap<TRecolorableBitmap>(pPath).Object());
  }

  TString gTranslated(const char16_t* pText)
  {
    return TStringTranslation::Translate(TString(pText));
  }

  // The member pointer lets one function flip either option. Without a prefs object the call does
  // nothing.
  void gToggle(TObservableBaseType<bool> TBaseViewsPrefs::*pMember)
  {
    if (TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance())
    {
      (pPrefs->*pMember).SetValue(!(pPrefs->*pMember).Value());
    }
  }

  // Gives false when there is no prefs object, so a menu entry built then shows unchecked.
  bool gPrefValue(TObservableBaseType<bool> TBaseViewsPrefs::*pMember)
  {
    const TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    return pPrefs && (pPrefs->*pMember).Value();
  }

  void gToggleCaseSensitive() { gToggle(&TBaseViewsPrefs::mFindAndReplaceCaseSensitive); }
  void gToggleWholeWord() { gToggle(&TBaseViewsPrefs::mFindAndReplaceMatchWholeWord); }
}

// pField must not be null, as its find and replace texts are read during construction. Afterwards
// it is held weakly: the panel does not keep it alive, and every handler has to test it before
// use.
TFindAndReplacePanel::TFindAndReplacePanel(TMultilineTextField* pField)
  : mpField(pField)
{
  SetCursor(TCursor::kDefault);

  mpRack = new TRowRack(0, 0);
  mpRack->SetBackgroundType(TBackgroundView::kTexturedPanel);
  mpRack->SetMargins(4);
  mpRack->SetSpacing(2, 2);

  const TPointT<int> Origin(0, 0);
  TPtr<TBitmap> pExit = gLoadRecolorable("Icons/Exit.bmp");
  mpCloseButton = mpRack->AddBitmapButton(Origin, TPointT<int>(kIconButtonSize, kIconButtonSize),
    pExit, pExit, TFunctionPtr<void>(this, &TFindAndReplacePanel::OnClose), TFunctionPtr<void>(),
    false);
  TPtr<TBitmap> pOptions = gLoadRecolorable("Icons/Options.bmp");
  mpOptionsButton = mpRack->AddBitmapButton(Origin,
    TPointT<int>(kIconButtonSize, kIconButtonSize), pOptions, pOptions,
    TFunctionPtr<void>(this, &TFindAndReplacePanel::OnOptions), TFunctionPtr<void>(), false);

  mpFindField = new TTextField(pField->FindText(), TBackgroundView::kRoundedMainPanel);
  // Return is handled while the field is still being edited, so its value has to follow the typing
  // and not wait for the edit to end.
  mpFindField->SetUpdatesValueWhileEditing(true);
  // The field passes itself as the handler's object, which lets the shared handler tell the find
  // field from the replace field.
  mpFindField->SetKeyHandler(mpFindField.Object(), &TFindAndReplacePanel::SFieldKeyHandler);
  mpFindField->SetEmptyText(gTranslated(u"Find what"));
  mpFindField->SetSize(kFieldWidth, kControlHeight);
  mpRack->AddSubview(mpFindField.Object());

  const TPointT<int> TextButtonSize(kTextButtonWidth, kControlHeight);
  mpFindNextButton = mpRack->AddTextButton(Origin, TextButtonSize, gTranslated(u"Next"),
    TFunctionPtr<void>(this, &TFindAndReplacePanel::OnFindNext), TFunctionPtr<void>(), false);

  mpReplaceField = new TTextField(pField->ReplaceText(), TBackgroundView::kRoundedMainPanel);
  mpReplaceField->SetUpdatesValueWhileEditing(true);
  mpReplaceField->SetKeyHandler(mpReplaceField.Object(),
    &TFindAndReplacePanel::SFieldKeyHandler);
  mpReplaceField->SetEmptyText(gTranslated(u"Replace with"));
  mpReplaceField->SetSize(kFieldWidth, kControlHeight);
  mpRack->AddSubview(mpReplaceField.Object());

  mpReplaceNextButton = mpRack->AddTextButton(Origin, TextButtonSize, gTranslated(u"Next"),
    TFunctionPtr<void>(this, &TFindAndReplacePanel::OnReplaceNext), TFunctionPtr<void>(),
    false);
  mpReplaceAllButton = mpRack->AddTextButton(Origin, TextButtonSize, gTranslated(u"All"),
    TFunctionPtr<void>(this, &TFindAndReplacePanel::OnReplaceAll), TFunctionPtr<void>(),
    false);

  AddSubview(mpRack.Object());
  // Resized uses the rack, both fields and the text buttons without null checks, so the panel
  // takes its size only after all of them exist.
  SetSize(mpRack->Width(), mpRack->Height());
}

TFindAndReplacePanel::~TFindAndReplacePanel()
{
  // The fields call back into the panel; they must not outlive it.
  if (mpFindField)
  {
    mpFindField->SetKeyHandler(nullptr, nullptr);
  }
  if (mpReplaceField)
  {
    mpReplaceField->SetKeyHandler(nullptr, nullptr);
  }
}

void TFindAndReplacePanel::BeginEditingFindField()
{
  mpFindField->BeginEditing();
}

void TFindAndReplacePanel::BeginEditingReplaceField()
{
  mpReplaceField->BeginEditing();
}

bool TFindAndReplacePanel::IsEditing() const
{
  return mpFindField->IsEditing() || mpReplaceField->IsEditing();
}

// Needs no panel, since the entries act on the shared prefs. The check marks are read while the
// list is built, so a fresh list is needed to show a later change.
TList<TPtr<TMenuEntry> > TFindAndReplacePanel::SNewOptionsMenuEntries()
{
  TList<TPtr<TMenuEntry> > Entries;
  TPtr<TMenuEntry> pCase(new TMenuEntry(TFunctionPtr<void>(&gToggleCaseSensitive)));
  pCase->SetName(gTranslated(u"Case Sensitive"));
  pCase->SetChecked(gPrefValue(&TBaseViewsPrefs::mFindAndReplaceCaseSensitive));
  Entries.Append(pCase);
  TPtr<TMenuEntry> pWord(new TMenuEntry(TFunctionPtr<void>(&gToggleWholeWord)));
  pWord->SetName(gTranslated(u"Match Whole Word"));
  pWord->SetChecked(gPrefValue(&TBaseViewsPrefs::mFindAndReplaceMatchWholeWord));
  Entries.Append(pWord);
  return Entries;
}

void TFindAndReplacePanel::Resized()
{
  const int W = Width();
  // 176 is 8 for the margins, 36 for the icon buttons, 120 for three text buttons and 12 for six
  // gaps. Everything therefore shows from 176 + 120 = 296 on, and the find part alone from 92 + 40
  // = 132 on; below that only the close and options buttons stay.
  const bool ShowAll = W - kFixedWidthAll >= kMinimumFieldsWidth;
  const bool ShowFind = ShowAll || W - kFixedWidthFind >= kMinimumFindWidth;
  if (ShowAll)
  {
    // At a width of 300 each field gets (300 - 176) / 2 = 62. An odd remainder leaves one unit
    // unused.
    const int FieldWidth = (W - kFixedWidthAll) / 2;
    mpFindField->SetSize(FieldWidth, mpFindField->Height());
    mpReplaceField->SetSize(FieldWidth, mpReplaceField->Height());
  }
  else if (ShowFind)
  {
    mpFindField->SetSize(W - kFixedWidthFind, mpFindField->Height());
  }
  mpReplaceField->SetVisible(ShowAll);
  mpReplaceNextButton->SetVisible(ShowAll);
  mpReplaceAllButton->SetVisible(ShowAll);
  mpFindField->SetVisible(ShowFind);
  mpFindNextButton->SetVisible(ShowFind);
  mpRack->SetSize(W, Height());
}

bool TFindAndReplacePanel::SFieldKeyHandler(void* pObject, const TKeyboardKey& Key, int Type,
  bool IsAutoRepeat)
{
  auto* pTextField = static_cast<TTextField*>(pObject);
  // Relies on the nesting field, rack, panel. With another view in between, the cast gives null
  // and the key counts as not handled.
  auto* pPanel = pTextField ? dynamic_cast<TFindAndReplacePanel*>(
    pTextField->Parent() ? pTextField->Parent()->Parent() : nullptr) : nullptr;
  return pPanel && pPanel->HandleFieldKey(pTextField, Key, Type);
}

bool TFindAndReplacePanel::HandleFieldKey(TTextField* pTextField, const TKeyboardKey& Key,
  int Type)
{
  const int Modifiers = Key.Modifiers();
  const int Scan = Key.ScanCode();
  const bool Plain = Modifiers == 0;
  // Shift may be held with Tab, but any other modifier leaves the key to others. Return and Escape
  // must come without modifiers.
  const bool Tab = Scan == TKeyboardKey::kKeyTab &&
    (Modifiers & ~TKeyboardKey::kShift) == 0;
  const bool Return = Plain && Scan == TKeyboardKey::kKeyReturn;
  const bool Escape = Plain && Scan == TKeyboardKey::kKeyEscape;
  if (!Tab && !Return && !Escape)
  {
    return false;
  }
  // The release of a handled key is consumed too, without acting, so one keystroke neither runs
  // the action twice nor leaks its release elsewhere.
  if (Type == TKeyboardEvent::kKeyUp)
  {
    return true;
  }
  // A search or the hiding may release the panel.
  const TPtr<TFindAndReplacePanel> pKeep(this);
  TMultilineTextField* pField = mpField.Object();
  if (Return && pField)
  {
    if (pTextField == mpFindField.Object())
    {
      pField->FindNext();
    }
    else
    {
      pField->ReplaceAndFindNext();
    }
  }
  else if (Tab)
  {
    // With just two fields, forward and backward lead to the same place, so Shift needs no case of
    // its own.
    mpFindField->IsEditing() ? BeginEditingReplaceField() : BeginEditingFindField();
  }
  else if (Escape && pField)
  {
    pField->HideFindAndReplacePanel();
  }
  // The key is consumed even when the multi-line field is gone and nothing was done.
  return true;
}

void TFindAndReplacePanel::OnClose()
{
  // The call comes from a button inside this panel, so the panel must stay alive until the hiding
  // has returned.
  const TPtr<TFindAndReplacePanel> pKeep(this);
  if (TMultilineTextField* pField = mpField.Object())
  {
    pField->HideFindAndReplacePanel();
  }
}

void TFindAndReplacePanel::OnOptions()
{
  // Opens the menu directly under the options button: a button at (24, 4) gives the point (25,
  // 22).
  const TPointT<int> Point(mpOptionsButton->Position().X() + 1,
    mpOptionsButton->Position().Y() + kIconButtonSize);
  // The menu's window owns it from here on.
  new TContextMenu(this, TString(), SNewOptionsMenuEntries(), Point, false, false);
}

void TFindAndReplacePanel::OnFindNext()
{
  if (TMultilineTextField* pField = mpField.Object())
  {
    pField->FindNext();
  }
}

void TFindAndReplacePanel::OnReplaceNext()
{
  if (TMultilineTextField* pField = mpField.Object())
  {
    pField->ReplaceAndFindNext();
  }
}

void TFindAndReplacePanel::OnReplaceAll()
{
  if (TMultilineTextField* pField = mpField.Object())
  {
    pField->ReplaceAll();
  }
}
