#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/Dialog.h"

class TDiskBrowserView;
class TTextField;

// Asks for the name of a new folder in a parent folder and creates it.
// Shows itself from its constructor; the window system owns it. It closes
// when its browser goes.
class TNewDirectoryDialog : public TDialog
{
public:
  TNewDirectoryDialog(TDiskBrowserView* pDiskBrowser, const TDirectory& ParentDirectory);
  ~TNewDirectoryDialog() override;

  TTextField* NameField() const { return mpNameField.Object(); }
  TObservableBaseType<TString>* NewName() { return &mNewName; }

  void OnCreate();
  // Lets the dialog go that kept itself while it was open.
  void OnClose() override;

  // 40 more than the path's width, within 200 ... 600.
  static int SDialogWidth(const TDirectory& ParentDirectory);
  // What the create action does with a name (without closing anything).
  // "." and ".." and names with a '/' are refused with a message.
  static void SCreateDirectory(TDiskBrowserView* pDiskBrowser,
    const TDirectory& ParentDirectory, const TString& Name);

private:
  TPtr<TTextField> mpNameField;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
  TDirectory mParentDirectory;
  TObservableBaseType<TString> mNewName;
  // A dialog without an owner window keeps itself until it closes.
  TPtr<TDialog> mpSelf;
};

// Asks for a new name of a file or folder and renames it, asking before it
// replaces an existing file. Shows itself from its constructor and closes
// when its browser goes.
class TRenameDirOrFileDialog : public TDialog
{
public:
  TRenameDirOrFileDialog(TDiskBrowserView* pDiskBrowser, const TDirectory& Directory,
    const TString& OldName);
  ~TRenameDirOrFileDialog() override;

  TTextField* NameField() const { return mpNameField.Object(); }
  TObservableBaseType<TString>* NewName() { return &mNewName; }

  void OnRename();
  void OnClose() override;

  // 40 more than the width of path and name (500 from 461 on), within
  // 200 ... 500.
  static int SDialogWidth(const TDirectory& Directory, const TString& OldName);
  // The proposed name without a trailing backslash.
  static TString SProposedName(const TString& OldName);
  // What the rename action does with a name (without closing anything).
  // "." and ".." and names with a '/' are refused with a message.
  static void SRename(TDiskBrowserView* pDiskBrowser, const TDirectory& Directory,
    const TString& OldName, const TString& NewName);

private:
  TPtr<TTextField> mpNameField;
  TWeakPtr<TDiskBrowserView> mpDiskBrowser;
  TDirectory mDirectory;
  TString mOldName;
  TObservableBaseType<TString> mNewName;
  // A dialog without an owner window keeps itself until it closes.
  TPtr<TDialog> mpSelf;
};
