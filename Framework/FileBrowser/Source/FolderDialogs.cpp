/*
 * Builds and runs two small modal-style prompts, one that creates a folder and one that renames an
 * entry. Each constructor lays out its content through a shared helper, shows the dialog at once
 * and starts editing the name field, which is built on mNewName. Confirming ends the edit, reads
 * mNewName and hands copies of the dialog's data to a static function that checks the name,
 * touches the disk and refreshes the browser. Those static functions use no dialog state, so they
 * also work without an open dialog.
 */
#include "Framework/FileBrowser/Source/FolderDialogs.h"

#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/WindowCaption.h"

#include <algorithm>

namespace
{
  // The button row takes the bottom 38 of this height, so it starts at 82 - 38 = 44, exactly where
  // the name field ends (26 + 18). Changing one of these numbers means adjusting the others.
  const int kContentHeight = 82;

  // The path label, the name field and the button row of both dialogs.
  TPtr<TTextField> SBuildContent(TDialog* pDialog, int Width, const TString& Label,
    TObservableBaseType<TString>* pName, const TString& DefaultText,
    const TFunctionPtr<void>& DefaultAction, const TFunctionPtr<void>& CancelAction)
  {
    TView* pContent = pDialog->ContentView();
    TPtr<TTextField> pField(new TTextField(pName, TBackgroundView::kRoundedMainPanel));
    // The field is returned even when there is no content view, because both constructors go on to
    // call BeginEditing on it without a check.
    if (!pContent)
    {
      return pField;
    }
    pContent->AddTextView(TPointT<int>(8, 8), TPointT<int>(Width - 40, 14), Label, 0, 0, 0);
    pField->SetPosition(8, 26);
    pField->SetSize(Width - 16, 18);
    pContent->AddSubview(pField.Object());

    THorizontalAligner* pAligner = pDialog->NewButtonAligner(8);
    pAligner->SetSize(Width, 38);
    pAligner->SetPosition(0, kContentHeight - 38);
    pAligner->AddTextButton(TPointT<int>(0, 0), TPointT<int>(80, 22), DefaultText, DefaultAction,
      TFunctionPtr<void>(), false);
    pAligner->AddTextButton(TPointT<int>(0, 0), TPointT<int>(80, 22),
      TStringTranslation::Translate(TString("Cancel")), CancelAction, TFunctionPtr<void>(), false);
    pContent->AddSubview(pAligner);
    return pField;
  }

  // A typed name must stay one entry of the folder shown: "." and ".." name
  // other folders, and a separator would reach into or out of it. Shows
  // why a name cannot be used and answers false.
  bool SAcceptName(const TString& Name)
  {
    // Only exact matches of the two dot names are refused, so "..." or ".config" pass, while "a/b"
    // fails on the separator. An empty name passes too, which is why both callers test for it
    // first.
    TString Message;
    if (Name == TString(".") || Name == TString(".."))
    {
      Message = TStringTranslation::Translate(TString("'%s' cannot be used as a name: it "
        "stands for the directory itself or its parent."), Name);
    }
    else if (Name.Find(u'/') >= 0)
    {
      Message = TStringTranslation::Translate(TString("'%s' cannot be used as a name: names "
        "of files and directories cannot contain '/'."), Name);
    }
    else
    {
      return true;
    }
    TSystem::ShowMessage(Message, TSystem::kError);
    return false;
  }
}

// -- TNewDirectoryDialog --------------------------------------------------------------

TNewDirectoryDialog::TNewDirectoryDialog(TDiskBrowserView* pDiskBrowser,
  const TDirectory& ParentDirectory)
  : TDialog(nullptr, 2, TWindowCaption::kCaptionClose, true),
    mpDiskBrowser(pDiskBrowser),
    mParentDirectory(ParentDirectory)
{
  // The same two actions are given to the dialog here and to its buttons below, so both ways end
  // in OnCreate or Close.
  SetActions(TFunctionPtr<void>(this, &TNewDirectoryDialog::OnCreate), 0,
    TFunctionPtr<void>(static_cast<TWindow*>(this), &TWindow::Close), 0);
  const int Width = SDialogWidth(ParentDirectory);
  const TPointT<int> Size = SetTitleAndContentSize(TStringTranslation::Translate(
    TString("Create a new directory")), TPointT<int>(Width, kContentHeight));
  mpNameField = SBuildContent(this, Width,
    gShortenTextInMiddle(ParentDirectory.Path(), Width - 40, 0), &mNewName,
    TStringTranslation::Translate(TString("Create")),
    TFunctionPtr<void>(this, &TNewDirectoryDialog::OnCreate),
    TFunctionPtr<void>(static_cast<TWindow*>(this), &TWindow::Close));
  // Without a parent window the dialog holds a reference to itself, taken before it is shown.
  // OnClose gives it up again.
  if (!ParentWindow())
  {
    mpSelf = TPtr<TDialog>(this);
  }
  ShowCentered(Size, false, true);
  if (pDiskBrowser)
  {
    pDiskBrowser->CloseWithBrowser(this);
  }
  mpNameField->BeginEditing();
}

TNewDirectoryDialog::~TNewDirectoryDialog() = default;

void TNewDirectoryDialog::OnClose()
{
  // The base class finishes first, since dropping mpSelf may release the last reference and
  // destroy this object. Nothing may touch members after that.
  TDialog::OnClose();
  mpSelf = TPtr<TDialog>();
}

int TNewDirectoryDialog::SDialogWidth(const TDirectory& ParentDirectory)
{
  // A path 300 wide gives 340, and the label, being 40 narrower than the dialog, then shows it in
  // full. A path 100 wide is raised from 140 to 200, and one 700 wide is held at 600, so its label
  // is shortened in the middle to 560.
  return std::max(200, std::min(600, gTextWidth(ParentDirectory.Path(), 0) + 40));
}

void TNewDirectoryDialog::SCreateDirectory(TDiskBrowserView* pDiskBrowser,
  const TDirectory& ParentDirectory, const TString& Name)
{
  if (Name.IsEmpty() || !SAcceptName(Name))
  {
    return;
  }
  TDirectory Path = ParentDirectory;
  Path.Descend(Name);
  // An existing entry ends the action silently, with neither a message nor a refresh.
  if (Path.Exists())
  {
    return;
  }
  const bool Created = Path.Create(false);
  if (pDiskBrowser)
  {
    // The refresh runs whether or not creation succeeded, and before the error message, so the
    // list is already up to date when the message appears.
    pDiskBrowser->Refresh(false);
  }
  if (!Created)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(TString("Failed to create a new "
      "directory in '%s'.\n\nPlease make sure that you have permissions to modify the given "
      "directory."), ParentDirectory.Path()), TSystem::kError);
  }
}

void TNewDirectoryDialog::OnCreate()
{
  // Editing has to end before mNewName is read, so that text still being typed counts.
  if (mpNameField && mpNameField->IsEditing())
  {
    mpNameField->EndEditing();
  }
  // The values are copied to locals because RequestClose can lead to OnClose, which drops the
  // dialog's own reference. After that call only locals and a static function are used.
  const TString Name = mNewName.Value();
  const TDirectory Parent = mParentDirectory;
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  RequestClose();
  SCreateDirectory(pBrowser, Parent, Name);
}

// -- TRenameDirOrFileDialog -----------------------------------------------------------

TRenameDirOrFileDialog::TRenameDirOrFileDialog(TDiskBrowserView* pDiskBrowser,
  const TDirectory& Directory, const TString& OldName)
  : TDialog(nullptr, 2, TWindowCaption::kCaptionClose, true),
    mpDiskBrowser(pDiskBrowser),
    mDirectory(Directory),
    mOldName(OldName),
    mNewName(SProposedName(OldName))
{
  SetActions(TFunctionPtr<void>(this, &TRenameDirOrFileDialog::OnRename), u'r',
    TFunctionPtr<void>(static_cast<TWindow*>(this), &TWindow::Close), u'c');
  const int Width = SDialogWidth(Directory, OldName);
  const TPointT<int> Size = SetTitleAndContentSize(TStringTranslation::Translate(
    TString("Rename a file")), TPointT<int>(Width, kContentHeight));
  mpNameField = SBuildContent(this, Width,
    gShortenTextInMiddle(Directory.Path() + OldName, Width - 44, 0), &mNewName,
    TStringTranslation::Translate(TString("Rename")),
    TFunctionPtr<void>(this, &TRenameDirOrFileDialog::OnRename),
    TFunctionPtr<void>(static_cast<TWindow*>(this), &TWindow::Close));
  if (!ParentWindow())
  {
    mpSelf = TPtr<TDialog>(this);
  }
  ShowCentered(Size, false, true);
  if (pDiskBrowser)
  {
    pDiskBrowser->CloseWithBrowser(this);
  }
  mpNameField->BeginEditing();
  // Preselects the part before the extension, so typing replaces the name and keeps the ending:
  // for "report.txt" the range is 0 to 6. A name without an extension gets no explicit selection
  // here.
  const TString WithoutExtension = gCutExtension(OldName);
  if (WithoutExtension != OldName)
  {
    mpNameField->SetSelection(0, WithoutExtension.Size());
  }
}

TRenameDirOrFileDialog::~TRenameDirOrFileDialog() = default;

void TRenameDirOrFileDialog::OnClose()
{
  TDialog::OnClose();
  mpSelf = TPtr<TDialog>();
}

TString TRenameDirOrFileDialog::SProposedName(const TString& OldName)
{
  // The literal is a single backslash, so "Docs\" is proposed as "Docs". Only one is removed, and
  // mOldName keeps the original spelling for the rename itself.
  return OldName.EndsWith(TString("\\")) ? OldName.SubString(0, OldName.Size() - 1) : OldName;
}

int TRenameDirOrFileDialog::SDialogWidth(const TDirectory& Directory, const TString& OldName)
{
  const int TextWidth = gTextWidth(Directory.Path() + OldName, 0);
  // Text 460 wide gives 500, and anything wider stays at 500. Text 100 wide gives 140, which the
  // lower limit raises to 200.
  const int Width = TextWidth >= 461 ? 500 : TextWidth + 40;
  return std::max(200, std::min(600, Width));
}

void TRenameDirOrFileDialog::SRename(TDiskBrowserView* pDiskBrowser, const TDirectory& Directory,
  const TString& OldName, const TString& NewName)
{
  // An empty or unchanged name ends the action without a message; only SAcceptName explains a
  // refusal.
  if (NewName.IsEmpty() || NewName == OldName || !SAcceptName(NewName))
  {
    return;
  }
  // Folder and name are joined directly, which relies on Path() ending in a separator.
  const TString Target = Directory.Path() + NewName;
  // The question is asked only when the target exists, and any answer other than yes leaves both
  // files as they are.
  if (gFileExists(Target) && TSystem::ShowYesNoDialog(TStringTranslation::Translate(
        TString("The file '%s' already exists. Would you like to overwrite it?"),
        gCutPath(Target)), TStringTranslation::Translate(TString("Overwrite File"))) !=
      TSystem::kYes)
  {
    return;
  }
  // The rename is the first operand, so it is carried out even without a browser; the refresh
  // follows only if it succeeded.
  if (gRenameDirOrFile(Directory.Path() + OldName, Target) && pDiskBrowser)
  {
    pDiskBrowser->Refresh(false);
  }
}

void TRenameDirOrFileDialog::OnRename()
{
  if (mpNameField && mpNameField->IsEditing())
  {
    mpNameField->EndEditing();
  }
  const TString NewName = mNewName.Value();
  const TString OldName = mOldName;
  const TDirectory Directory = mDirectory;
  TDiskBrowserView* pBrowser = mpDiskBrowser.Object();
  // Unlike OnCreate, this closes the dialog last, so it stays open while the overwrite question is
  // shown. It then closes whatever the outcome, including a refused name.
  SRename(pBrowser, Directory, OldName, NewName);
  RequestClose();
}
