/*
 * Works out which kind of installation the plug-in runs from and supplies the name parts used in
 * versioned folder names. The detection starts from the application folder, tries the development
 * layout first and then compares against the two system folders, with anything else counting as an
 * installation folder. The result is kept for the life of the process, so the detection and its
 * log line happen once.
 */
#include "Framework/CoreTypes/Source/FolderLocations.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/System.h"

#include <string>

// -------------------------------------------------------------------------------------------------

namespace
{
  // The invalid value means "not determined yet"; it is never the result of a detection.
  TInstallationPath sInstallationPath = kInvalidInstallationPath;

  void SLog(const TString& Text)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("System", Text);
    }
  }
}

// -------------------------------------------------------------------------------------------------

TString gVersionFolderNumbers()
{
  const auto Decimal = [](int Value) { return TString(std::to_string(Value).c_str()); };
  return Decimal(TProductDescription::MajorVersion()) + "." +
    Decimal(TProductDescription::MinorVersion()) + "." +
    Decimal(TProductDescription::RevisionVersion());
}

TString gLowerProductName()
{
  TString Name = TProductDescription::ProductName();
  Name.ToLower();
  return Name;
}

TDirectory gDeveloperProjectsDir()
{
  TDirectory Dir = gApplicationDir();
  // Ascend and Descend change Dir in place. From /w/x/y/z/ three steps up give /w/, so the result
  // is /w/Projects/. SInstallationPath climbs the same three levels, and the two must stay in
  // step.
  Dir.Ascend().Ascend().Ascend();
  Dir.Descend("Projects");
  return Dir;
}

TInstallationPath SInstallationPath()
{
  if (sInstallationPath != kInvalidInstallationPath)
  {
    return sInstallationPath;
  }

  const TDirectory ApplicationDir = gApplicationDir();

  // Makes sure there are enough levels above the folder for the three steps up.
  if (ApplicationDir.ParentDirCount() >= 4)
  {
    TDirectory Top(ApplicationDir);
    Top.Ascend().Ascend().Ascend();

    TDirectory Git(Top);
    Git.Descend(".git");

    TDirectory Projects(Top);
    Projects.Descend("Projects");

    TDirectory ProjectLocation(Projects);
    ProjectLocation.Descend(TProductDescription::ProductProjectsLocation());

    // All four folders must exist, so a plug-in that merely sits deep enough in some other tree is
    // not mistaken for a development build.
    if (Top.Exists() && Git.Exists() && Projects.Exists() && ProjectLocation.Exists())
    {
      sInstallationPath = kDevEnvironment;
      SLog("Running in dev environment...");
      return sInstallationPath;
    }
  }

  if (ApplicationDir == TDirectory("/usr/bin/"))
  {
    sInstallationPath = kUser;
    SLog("Running from '/usr/bin/'...");
  }
  else if (ApplicationDir == TDirectory("/usr/local/bin/"))
  {
    sInstallationPath = kUserLocal;
    SLog("Running from '/usr/local/bin'...");
  }
  else
  {
    sInstallationPath = kInstallationFolder;
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("System", "Running from directory '%s'...",
        ApplicationDir.Path().StdCString(TString::kPlatformEncoding).c_str());
    }
  }

  return sInstallationPath;
}

bool gRunningInDeveloperEnvironment()
{
  return SInstallationPath() == kDevEnvironment;
}
