/*
 * Routes the file choosers through four replaceable function pointers. Registration overwrites the
 * whole set, and the two browse functions look at their own pointer on every call, so a newly
 * registered chooser takes effect with the next dialog. While a pointer is null, the call goes
 * with the same arguments to the platform's chooser instead.
 */
#include "Framework/CoreTypes/Source/FileDialogs.h"


// Null is a constant initializer, so these are set before any constructor of a global object runs.
// The directory and multiple-file pointers get no fallback in the functions below: whoever calls
// them directly has to test for null first.
TPBrowseForDirectoryDialogFunc gBrowseForDirectoryDialogFunc = nullptr;
TPBrowseForFilenameToReadDialogFunc gBrowseForFilenameToReadFunc = nullptr;
TPBrowseForMultipleFilenamesToReadDialogFunc gBrowseForMultipleFilenamesToReadFunc = nullptr;
TPBrowseForFilenameToWriteDialogFunc gBrowseForFilenameToWriteFunc = nullptr;

void gRegisterFileDialogCallbacks(
  TPBrowseForDirectoryDialogFunc pBrowseForDirectoryDialogFunc,
  TPBrowseForFilenameToReadDialogFunc pBrowseForFilenameToReadFunc,
  TPBrowseForMultipleFilenamesToReadDialogFunc pBrowseForMultipleFilenamesToReadFunc,
  TPBrowseForFilenameToWriteDialogFunc pBrowseForFilenameToWriteFunc)
{
  gBrowseForDirectoryDialogFunc = pBrowseForDirectoryDialogFunc;
  gBrowseForFilenameToReadFunc = pBrowseForFilenameToReadFunc;
  gBrowseForMultipleFilenamesToReadFunc = pBrowseForMultipleFilenamesToReadFunc;
  gBrowseForFilenameToWriteFunc = pBrowseForFilenameToWriteFunc;
}

TString gBrowseForFilenameToReadDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title)
{
  if (gBrowseForFilenameToReadFunc == nullptr)
  {
    return gPlatformBrowseForFilenameToReadDialog(FileExtensions, InitialDirectory,
      InitialFileName, Title);
  }

  return gBrowseForFilenameToReadFunc(FileExtensions, InitialDirectory, InitialFileName, Title);
}

TString gBrowseForFilenameToWriteDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title)
{
  if (gBrowseForFilenameToWriteFunc == nullptr)
  {
    return gPlatformBrowseForFilenameToWriteDialog(FileExtensions, InitialDirectory,
      InitialFileName, Title);
  }

  return gBrowseForFilenameToWriteFunc(FileExtensions, InitialDirectory, InitialFileName, Title);
}
