#pragma once

// A graph port without a display, a monitor layout, the preferences file
// and the preferences tests' fixture, for tests of the graph port and its
// preferences. Registers no test
// environment, so programs with a start-up of their own can use it.

#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// The path of "Config.xml" in the per-user configuration folder.
inline std::string gPreferencesFilePath()
{
  return gUserConfigsDir().Path().StdCString(TString::kUtf8) + "Config.xml";
}

inline void gWritePreferencesFile(const std::string& Contents)
{
  std::filesystem::create_directories(gUserConfigsDir().Path().StdCString(TString::kUtf8));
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
  TGraphPortWindow* MainWindow() const override { return nullptr; }
  void* PlatformDisplay() const override { return nullptr; }
  void UpdateScaleFactor() override { }
  void FlushBitmapCache() override { ++mFlushCount; }
  TSurface* CreateWindowSurface(TGraphPortWindow*, const TPointT<int>&) override
  {
    return nullptr;
  }
  TSurface* CreateOffscreenSurface(const TPointT<int>&, int,
    const TSurface::TPresentCallback&) override { return nullptr; }
  TSurface* CreateSurfaceFromFile(const TString&, int, const TSurface::TPresentCallback&,
    bool) override { return nullptr; }
  void PresentDirtyAreas(TGraphPortWindow*, const TList<TRectT<int> >&) override { }
  void PresentRect(TGraphPortWindow*, const TPointT<int>&, TSurface*,
    const TRectT<int>&) override { }
  TFont* Font(int) const override { return nullptr; }
  TFont* CreateFont(const TFontDescription&, bool) override { return nullptr; }
  TFont* CreateFontFromFile(const TString&, const TPointT<int>&, bool, bool) override
  {
    return nullptr;
  }
  void ResetInitialized() override { }

  int mFlushCount = 0;
};

// The preferences tests' start: no preferences file, a forgotten
// resolution and one 1920 x 1080 monitor; everything undone at the end.
class TGraphPortPrefsFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::error_code Ignored;
    std::filesystem::remove(gPreferencesFilePath(), Ignored);
    TTestGraphPort::SForgetResolution();
    TGraphPort::SResetEarlyScaleFactorRead();
    SUseLayout(TRectT<int>(0, 0, 1920, 1080), TRectT<int>(0, 0, 1920, 1040), 96);
  }

  void TearDown() override
  {
    TSingleton<TGraphPortPrefs>::SDestroy();
    TGraphPort::SSetMonitorLayout(nullptr);
    TTestGraphPort::SForgetResolution();
    TGraphPort::SResetEarlyScaleFactorRead();
    std::error_code Ignored;
    std::filesystem::remove(gPreferencesFilePath(), Ignored);
  }

  // One monitor with the given rectangle, work area and resolution.
  static void SUseLayout(const TRectT<int>& Monitor, const TRectT<int>& WorkArea, int Dpi)
  {
    const TGraphPort::TMonitorLayout Layout = gSingleMonitor(Monitor, WorkArea, Dpi);
    TGraphPort::SSetMonitorLayout(&Layout);
  }

  static TGraphPortPrefs* SCreatePrefs()
  {
    return TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
      TGraphPortPrefs::SReleaseCounted);
  }
};
