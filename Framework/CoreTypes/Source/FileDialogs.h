#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"

// The file choosers are supplied by the toolkit's file browser, which installs
// them when the plug-in's interface starts. Until then there is no dialog.

// Initial folder, title -> chosen folder, or the empty folder when cancelled.
typedef TDirectory (*TPBrowseForDirectoryDialogFunc)(
  const TDirectory& InitialDirectory, const TString& Title);

// -> the chosen file's full path, or the empty text when cancelled.
typedef TString (*TPBrowseForFilenameToReadDialogFunc)(
  const TList<TString>& FileExtensions, const TDirectory& InitialDirectory,
  const TString& InitialFileName, const TString& Title);

// -> the chosen paths.
typedef TList<TString> (*TPBrowseForMultipleFilenamesToReadDialogFunc)(
  const TList<TString>& FileExtensions, const TDirectory& InitialDirectory,
  const TString& InitialFileName, const TString& Title);

typedef TString (*TPBrowseForFilenameToWriteDialogFunc)(
  const TList<TString>& FileExtensions, const TDirectory& InitialDirectory,
  const TString& InitialFileName, const TString& Title);

// The installed functions; null until installed.
extern TPBrowseForDirectoryDialogFunc gBrowseForDirectoryDialogFunc;
extern TPBrowseForFilenameToReadDialogFunc gBrowseForFilenameToReadFunc;
extern TPBrowseForMultipleFilenamesToReadDialogFunc gBrowseForMultipleFilenamesToReadFunc;
extern TPBrowseForFilenameToWriteDialogFunc gBrowseForFilenameToWriteFunc;

// Replaces all four (null pointers are stored too).
void gRegisterFileDialogCallbacks(
  TPBrowseForDirectoryDialogFunc pBrowseForDirectoryDialogFunc,
  TPBrowseForFilenameToReadDialogFunc pBrowseForFilenameToReadFunc,
  TPBrowseForMultipleFilenamesToReadDialogFunc pBrowseForMultipleFilenamesToReadFunc,
  TPBrowseForFilenameToWriteDialogFunc pBrowseForFilenameToWriteFunc);

// The platform's own choosers, used while none is installed: the system's
// common dialogs on Windows; on Linux an error message and the empty text.
TString gPlatformBrowseForFilenameToReadDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title);
TString gPlatformBrowseForFilenameToWriteDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title);

// Run the installed chooser; without one, the platform's.
TString gBrowseForFilenameToReadDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title);

TString gBrowseForFilenameToWriteDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title);
