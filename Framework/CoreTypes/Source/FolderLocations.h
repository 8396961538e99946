#pragma once

#include "Framework/CoreTypes/Source/Directory.h"

// The kind of installation the plug-in runs from.
enum TInstallationPath
{
  kInvalidInstallationPath = -1,

  kDevEnvironment = 0,
  kUser,                 // /usr/bin/
  kUserLocal,            // /usr/local/bin/
  kInstallationFolder,   // anywhere else

  kNumberOfInstallationPaths
};

// Asked again on every call: HOME, the password entry, /home/<login>, "~",
// then the plug-in's folder.
TDirectory gUserHomeDir();

// $XDG_CONFIG_HOME (or ~/.config) / ProductName / Vmajor.minor.revision,
// created on first use; migrates the older folders and preferences once.
TDirectory gUserConfigsDir();
// The log lives in the configuration folder.
TDirectory gUserLogDir();

// $XDG_DATA_HOME (not created), else ~/.local/share (created).
TDirectory gUserDataDir();

// The per-process temporary folder $TMPDIR (or /tmp) / gTempDirName(), private
// to the user (0700, owned by us, not a link; when that name is taken by
// someone else, a fresh mkdtemp name beside it). Made anew when it vanished.
// Never the shared base folder itself: when no private folder can be made, the
// returned path does not exist.
TDirectory gTempDir();
// Nothing to do on Linux.
void gCleanUpTempDir();

TDirectory gApplicationResourceDir();
// Replaces the folder found beside the plug-in: test programs give each
// process a resource folder of its own, since processes side by side would
// change one shared folder under each other's feet.
void gSetApplicationResourceDir(const TDirectory& Directory);
// The folder of the plug-in's shared library.
TDirectory gApplicationDir();
TDirectory gDeveloperProjectsDir();

TInstallationPath SInstallationPath();
bool gRunningInDeveloperEnvironment();

// "2.1.3": the version in the folder names.
TString gVersionFolderNumbers();
// The product's name in lower case, as in "/usr/share/<name>-2.1.3".
TString gLowerProductName();
