/*
 * Drives the graphics preferences through real saves and loads of the application preferences, and
 * checks the XML text, the window metrics kept by a load and the modes a graph port is asked for.
 * A test creates the graphics preferences first and the application preferences over them, changes
 * members directly, then destroys the application preferences to write the file. To test loading,
 * both singletons are destroyed and created again, so that values set before can only survive
 * through the file.
 */
#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Test/GraphPortTestDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The graphics preferences as the application preferences load and save
// them in "Config.xml".
namespace
{
  class TGraphPortPrefsTest : public TGraphPortPrefsFixture
  {
  protected:
    // Runs after a failed ASSERT too, when the application preferences may still exist. They save
    // the graphics preferences when destroyed, so they go before the base fixture's clean-up.
    void TearDown() override
    {
      TSingleton<TApplicationPreferences>::SDestroy();
      TGraphPortPrefsFixture::TearDown();
    }

    // The application preferences over the graphics preferences; they load
    // "Config.xml" when created and save it when destroyed.
    static TApplicationPreferences* SCreateApplicationPrefs()
    {
      return TSingleton<TApplicationPreferences>::SCreate(
        TApplicationPreferences::SCreateCounted<TApplicationPreferences>,
        TApplicationPreferences::SReleaseCounted);
    }
  };
}

TEST_F(TGraphPortPrefsTest, ApplicationPreferencesSaveTheNodeInCategoriesAsNotTheFirstStart)
{
  TGraphPortPrefs* pPrefs = SCreatePrefs();
  SCreateApplicationPrefs();
  pPrefs->mRecentFiles.Append(TObservableBaseType<TString>(TString("/tmp/a.qvbnk")));
  // The destruction writes the file, so it has to come before the read below.
  TSingleton<TApplicationPreferences>::SDestroy();

  const std::string Xml = gReadPreferencesFile();
  ASSERT_NE(Xml.find("<GraphPortPrefs"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<ApplicationStartsFirstTime>false</ApplicationStartsFirstTime>"),
    std::string::npos) << Xml;
  // Nothing in this test sets a scale or a window size, so these two are the values that fresh
  // preferences bring with them.
  EXPECT_NE(Xml.find("<UIScaleFactor>Auto</UIScaleFactor>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<WindowedModeSize>1824,936</WindowedModeSize>"), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("/tmp/a.qvbnk"), std::string::npos) << Xml;

  // Every category comment comes before its first member, in this order.
  const char* const Order[] = {
    "<!--DPI scaling-->", "<EnableHiDPIDisplay>", "<UIScaleFactor>",
    "<!--Window Metrics-->", "<WindowedMode>", "<FullScreenMonitorMatchPos>",
    "<!--Window Performance-->", "<VisualEffects>", "<WarnWhenRunningInXcompmgr>",
    "<!--Keyboard Handling-->", "<OverrideSystemShortcuts>", "<CapsLockKeyWorkaround>",
    "<!--Mouse Handling-->", "<ApplyMouseWheelAcceleration>",
    "<!--Application Prefs-->", "<RecentFiles", "<ApplicationStartsFirstTime>",
  };
  // Each search starts at the previous hit, so a part that occurs only earlier in the file gives
  // npos and fails.
  size_t Last = 0;
  for (const char* pPart : Order)
  {
    const size_t Pos = Xml.find(pPart, Last);
    ASSERT_NE(Pos, std::string::npos) << pPart << "\n" << Xml;
    Last = Pos;
  }
}

TEST_F(TGraphPortPrefsTest, LoadingForgetsPositionsOffTheWorkAreasAndShrinksTheSize)
{
  // The kept values fit a work area of x 0 to 1919 and y 0 to 1039. The top left corner alone
  // decides about the position: 0,1039 is kept although the window reaches far below, 0,1040
  // becomes -1,-1. The size is cut per axis, whatever happens to the position, so 800 by 2000
  // becomes 800 by 1040.
  const struct { int mX, mY; int mWidth, mHeight; int mKeptX, mKeptY; int mKeptWidth, mKeptHeight; }
  Cases[] = {
    { 5000, 5000, 800, 600, -1, -1, 800, 600 },
    { 100, 100, 800, 600, 100, 100, 800, 600 },
    { 1920, 0, 3000, 600, -1, -1, 1920, 600 },
    { 0, 1039, 800, 2000, 0, 1039, 800, 1040 },
    { 0, 1040, 4000, 4000, -1, -1, 1920, 1040 },
    { -1, -1, 800, 600, -1, -1, 800, 600 },
  };
  for (const auto& Case : Cases)
  {
    std::error_code Ignored;
    // Without the removal a case would start by loading the metrics of the case before it.
    std::filesystem::remove(gPreferencesFilePath(), Ignored);
    TGraphPortPrefs* pPrefs = SCreatePrefs();
    SCreateApplicationPrefs();
    pPrefs->mWindowedModePosition = TPointT<int>(Case.mX, Case.mY);
    pPrefs->mWindowedModeSize = TPointT<int>(Case.mWidth, Case.mHeight);
    // The application preferences go first, since they save the object that the next line
    // destroys.
    TSingleton<TApplicationPreferences>::SDestroy();
    TSingleton<TGraphPortPrefs>::SDestroy();

    pPrefs = SCreatePrefs();
    SCreateApplicationPrefs();
    EXPECT_EQ(pPrefs->mWindowedModePosition.Value(), TPointT<int>(Case.mKeptX, Case.mKeptY))
      << Case.mX << "," << Case.mY;
    EXPECT_EQ(pPrefs->mWindowedModeSize.Value(), TPointT<int>(Case.mKeptWidth, Case.mKeptHeight))
      << Case.mWidth << "x" << Case.mHeight;
    TSingleton<TApplicationPreferences>::SDestroy();
    TSingleton<TGraphPortPrefs>::SDestroy();
  }
}

namespace
{
  // A graph port that can claim to be initialised, as an application's is
  // once it has a main window; it records the modes it is asked for and may
  // refuse fullscreen.
  class TModeRecordingGraphPort : public TTestGraphPort
  {
  public:
    static TGraphPort* SCreateInstance() { return new TModeRecordingGraphPort(); }

    bool IsInitialized() const override { return mInitialized; }
    int WindowedMode() const override { return mMode; }
    void SetWindowedMode(int Mode) override
    {
      // Recorded before the refusal is decided, so that a refused request can be told from one
      // that was never made.
      mRequestedModes.push_back(Mode);
      if (!(Mode == 1 && mRefusesFullscreen))
      {
        mMode = Mode;
      }
    }

    bool mInitialized = false;
    bool mRefusesFullscreen = false;
    // 0 is windowed and 1 is fullscreen. A refused switch leaves the old value for WindowedMode()
    // to report.
    int mMode = 0;
    std::vector<int> mRequestedModes;
  };
}

// Loading ends by applying the stored window metrics, but only to a graph
// port that is initialised; a refused switch is written back.
TEST_F(TGraphPortPrefsTest, LoadingAppliesTheWindowMetricsToAnInitialisedGraphPort)
{
  // In the last row fullscreen is stored, mode 1 is requested, the port stays at 0, and the
  // preference ends as true although false was loaded. An uninitialised port gets no request, and
  // the stored value stays.
  const struct
  {
    const char* mName;
    bool mInitialized;
    bool mStoredWindowed;
    bool mRefusesFullscreen;
    std::vector<int> mRequestedModes;
    bool mWindowedAfterLoad;
  } Cases[] = {
    { "uninitialised, windowed", false, true, false, {}, true },
    { "uninitialised, fullscreen", false, false, false, {}, false },
    { "initialised, windowed", true, true, false, { 0 }, true },
    { "initialised, fullscreen", true, false, false, { 1 }, false },
    { "initialised, fullscreen refused", true, false, true, { 1 }, true },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    std::error_code Ignored;
    std::filesystem::remove(gPreferencesFilePath(), Ignored);
    TGraphPortPrefs* pPrefs = SCreatePrefs();
    SCreateApplicationPrefs();
    pPrefs->mWindowedMode = Case.mStoredWindowed;
    TSingleton<TApplicationPreferences>::SDestroy();
    TSingleton<TGraphPortPrefs>::SDestroy();

    pPrefs = SCreatePrefs();
    TModeRecordingGraphPort* pGraphPort = static_cast<TModeRecordingGraphPort*>(
      TSingleton<TGraphPort>::SCreate(TModeRecordingGraphPort::SCreateInstance));
    // Both switches must be set before SCreateApplicationPrefs(), because the load inside it is
    // what consults the port.
    pGraphPort->mInitialized = Case.mInitialized;
    pGraphPort->mRefusesFullscreen = Case.mRefusesFullscreen;
    SCreateApplicationPrefs();
    EXPECT_EQ(pGraphPort->mRequestedModes, Case.mRequestedModes);
    EXPECT_EQ(pPrefs->mWindowedMode.Value(), Case.mWindowedAfterLoad);
    TSingleton<TApplicationPreferences>::SDestroy();
    TSingleton<TGraphPort>::SDestroy();
    TSingleton<TGraphPortPrefs>::SDestroy();
  }
}
