/*
 * Opens an editing window over a text field, runs a second field inside it and hands the result
 * back on closing. The constructor copies the edited field's settings, places the window and
 * starts editing. The end of editing reaches OnFieldEditingChanged, which requests the close, and
 * OnClose cuts the links to the edited field and has it apply the text.
 */
#include "Framework/Views/Source/TextFieldWindow.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/TextField.h"

TTextFieldWindow::TTextFieldWindow(TWindow* pParentWindow, TTextField* pEditedField)
  : TViewWindow(pParentWindow, kWindowType), mpEditedField(pEditedField)
{
  SetClosesOnOutsideClick(true);
  mpField = TPtr<TTextField>(new TTextField(pEditedField->Value(),
    TBackgroundView::kMainPanel));
  mpField->mpOriginalField = pEditedField;
  mpField->SetFontIndex(pEditedField->FontIndex());
  mpField->mTakesTextInput = pEditedField->mTakesTextInput;
  mpField->mNumeric = pEditedField->mNumeric;
  mpField->mUpperCase = pEditedField->mUpperCase;
  mpField->mIgnoresRepeatedEdits = pEditedField->mIgnoresRepeatedEdits;
  mpField->mUpdatesValueWhileEditing = pEditedField->mUpdatesValueWhileEditing;
  mpField->mRightToLeft = pEditedField->mRightToLeft;
  mpField->SetSize(pEditedField->Size());
  mpField->SetChangedFunction(TTextField::TChangedFunction(this,
    &TTextFieldWindow::OnFieldEditingChanged));

  TPtr<TMainFrameView> pMainFrame(new TMainFrameView());
  pMainFrame->AddSubview(mpField.Object());
  pMainFrame->SetSize(pEditedField->Size());
  SetMainFrameView(pMainFrame.Object());

  TPointT<int> Position = pEditedField->AbsolutePosition();
  // The field's position counts from the parent's client area, so it is converted to screen
  // coordinates; without a parent it is used as it stands.
  if (pParentWindow)
  {
    Position = pParentWindow->ClientToScreen(Position);
  }
  SetClientPositionAndSize(Position, pEditedField->Size());
  Show(false, true);
  mpField->BeginEditing();
}

TTextFieldWindow::~TTextFieldWindow()
{
  mpEditedField = TPtr<TTextField>();
  mpField = TPtr<TTextField>();
}

void TTextFieldWindow::OnFieldEditingChanged()
{
  // A change reported while the field is still editing must not close the window.
  if (!mpField || mpField->IsEditing())
  {
    return;
  }
  // Kept alive until the GUI thread's next command pass: the field that
  // calls here still runs inside this window.
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  if (pCommunicator)
  {
    IncRef();
    pCommunicator->AddCommand(TThreadManager::kGui, new TDecRefCommand(this));
  }
  RequestClose();
}

void TTextFieldWindow::ForgetEditedField()
{
  mpEditedField = TPtr<TTextField>();
}

void TTextFieldWindow::OnClose()
{
  // Keeps this object alive until the base class has finished, whatever references the calls below
  // drop.
  const TPtr<TTextFieldWindow> pHold(this);
  if (TPtr<TTextField> pEdited = mpEditedField)
  {
    // Both links are cut before the text is applied, so ApplyEditedText runs on a field that has
    // no edit window. After ForgetEditedField the whole block is skipped.
    pEdited->StopObservingEditWindowField();
    pEdited->mpEditWindow = nullptr;
    pEdited->ApplyEditedText();
    mpEditedField = TPtr<TTextField>();
  }
  TViewWindow::OnClose();
}
