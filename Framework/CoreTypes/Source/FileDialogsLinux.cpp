// Linux has no chooser of its own: the toolkit's is installed at start-up.

#include "Framework/CoreTypes/Source/FileDialogs.h"

#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

TString gPlatformBrowseForFilenameToReadDialog(const TList<TString>& /*FileExtensions*/,
  const TDirectory& /*InitialDirectory*/, const TString& /*InitialFileName*/,
  const TString& /*Title*/)
{
  TSystem::ShowMessage(TStringTranslation::Translate(
    "Error: 'BrowseForFilenameToRead' Dialog is not available..."), TSystem::kError);
  return TString();
}

TString gPlatformBrowseForFilenameToWriteDialog(const TList<TString>& /*FileExtensions*/,
  const TDirectory& /*InitialDirectory*/, const TString& /*InitialFileName*/,
  const TString& /*Title*/)
{
  TSystem::ShowMessage(TStringTranslation::Translate(
    "Error: 'BrowseForFilenameToWrite' is not available..."), TSystem::kError);
  return TString();
}
