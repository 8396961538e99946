#pragma once

// What the graph port, preferences and cursor tests share: one core and
// document start-up for the test program inside a throw-away HOME and XDG
// tree (the preferences file and the log land there), a monitor layout
// helper, a graph port without a display that counts its cache flushes, and
// a reader for the log.

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Graphics/Source/GraphPort.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

class TGraphPortTestEnvironment : public ::testing::Environment
{
public:
  void SetUp() override
  {
    std::string Template = "/tmp/MorvexGraphPortTest-" + std::to_string(::getpid()) + "-XXXXXX";
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    sRoot = Template;
    for (const char* pFolder : { "/home", "/config", "/data", "/tmp" })
    {
      std::filesystem::create_directories(sRoot + pFolder);
    }
    ::setenv("HOME", (sRoot + "/home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (sRoot + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (sRoot + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (sRoot + "/home/.cache").c_str(), 1);
    ::setenv("TMPDIR", (sRoot + "/tmp").c_str(), 1);

    mStartedCore = (TThreadManager::SThreadManager() == nullptr);
    if (mStartedCore)
    {
      CoreTypesInit();
      DocumentTypesInit();
    }
  }

  void TearDown() override
  {
    if (mStartedCore)
    {
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      DocumentTypesExit();
      CoreTypesExit();
    }
    std::error_code Ignored;
    std::filesystem::remove_all(sRoot, Ignored);
  }

  static inline std::string sRoot;

private:
  bool mStartedCore = false;
};

inline ::testing::Environment* const gpGraphPortTestEnvironment =
  ::testing::AddGlobalTestEnvironment(new TGraphPortTestEnvironment());

inline std::string gUtf8(const TString& Text)
{
  return Text.StdCString(TString::kUtf8);
}

// The log file's text so far.
inline std::string gLogText()
{
  std::ifstream File(gUtf8(TLog::SLog()->FileName()), std::ios::binary);
  std::stringstream Contents;
  Contents << File.rdbuf();
  return Contents.str();
}

inline int gCountOf(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  for (size_t Pos = Text.find(Part); Pos != std::string::npos; Pos = Text.find(Part, Pos + 1))
  {
    ++Count;
  }
  return Count;
}

// The path of "Config.xml" in the per-user configuration folder.
inline std::string gPreferencesFilePath()
{
  return gUtf8(gUserConfigsDir().Path()) + "Config.xml";
}

inline void gWritePreferencesFile(const std::string& Contents)
{
  std::filesystem::create_directories(gUtf8(gUserConfigsDir().Path()));
  std::ofstream File(gPreferencesFilePath(), std::ios::binary | std::ios::trunc);
  File << Contents;
}

inline std::string gReadPreferencesFile()
{
  std::ifstream File(gPreferencesFilePath(), std::ios::binary);
  std::stringstream Contents;
  Contents << File.rdbuf();
  return Contents.str();
}

// One monitor with the given rectangle, work area and resolution.
inline TGraphPort::TMonitorLayout gSingleMonitor(const TRectT<int>& Monitor,
  const TRectT<int>& WorkArea, int Dpi)
{
  TGraphPort::TMonitorLayout Layout;
  Layout.mDesktopWorkArea = WorkArea;
  Layout.mMonitors.Append(Monitor);
  Layout.mWorkAreas.Append(WorkArea);
  Layout.mResolutions.Append(Dpi);
  return Layout;
}

// A graph port without a display: it stays uninitialised, as in the plug-in,
// and counts the flushes of its bitmap cache.
class TTestGraphPort : public TGraphPort
{
public:
  static TGraphPort* SCreateInstance() { return new TTestGraphPort(); }

  // Forgets the measured resolution, as at the start of a process.
  static void SForgetResolution() { SSetCachedDpi(-1); }
  static int SMeasuredResolution() { return SCachedDpi(); }

  bool IsInitialized() const override { return false; }
  int WindowedMode() const override { return 2; }
  void SetWindowedMode(int Mode) override { }
  void UpdateScaleFactor() override { }
  void FlushBitmapCache() override { ++mFlushCount; }
  void ResetInitialized() override { }

  int mFlushCount = 0;
};
