#include "Framework/CoreTypes/Source/FileDialogs.h"

#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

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
    TSystem::ShowMessage(TStringTranslation::Translate(
      "Error: 'BrowseForFilenameToRead' Dialog is not available..."), TSystem::kError);
    return TString();
  }

  return gBrowseForFilenameToReadFunc(FileExtensions, InitialDirectory, InitialFileName, Title);
}

TString gBrowseForFilenameToWriteDialog(const TList<TString>& FileExtensions,
  const TDirectory& InitialDirectory, const TString& InitialFileName,
  const TString& Title)
{
  if (gBrowseForFilenameToWriteFunc == nullptr)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(
      "Error: 'BrowseForFilenameToWrite' is not available..."), TSystem::kError);
    return TString();
  }

  return gBrowseForFilenameToWriteFunc(FileExtensions, InitialDirectory, InitialFileName, Title);
}
