/*
 * Checks the defaults of the preferences and the early read, in which the graph port takes the UI
 * scale choice straight from the preferences file. SUIScaleFactor triggers that read and copies a
 * choice it finds into the existing preferences, so the order is: write the file, reset the read,
 * create the preferences, then ask. The fixture prepares a test only once. Tests that loop over
 * cases therefore renew the static state themselves and destroy the singleton after each case.
 */
#include "Framework/Graphics/Test/GraphPortTestSupport.h"

#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
  class TGraphPortPrefsTest : public TGraphPortPrefsFixture
  {
  };
}

TEST_F(TGraphPortPrefsTest, DefaultWindowSizeIsMostOfTheWorkAreaInLogicalUnits)
{
  // The width is 95 % of the work area's 1920 and the height 90 % of its 1040, giving 1824 x 936.
  // From 168 dpi on the scale is 200 %, so the logical size is half of that, 912 x 468.
  const struct { int mDpi; int mWidth; int mHeight; } Cases[] = {
    { 96, 1824, 936 },
    { 167, 1824, 936 },
    { 168, 912, 468 },
    { 240, 912, 468 },
  };
  for (const auto& Case : Cases)
  {
    // The resolution is cached, so without this the second case would still see the first one's
    // dpi.
    TTestGraphPort::SForgetResolution();
    SUseLayout(TRectT<int>(0, 0, 1920, 1080), TRectT<int>(0, 0, 1920, 1040), Case.mDpi);
    TGraphPortPrefs* pPrefs = SCreatePrefs();
    EXPECT_EQ(pPrefs->mWindowedModeSize.Value(), TPointT<int>(Case.mWidth, Case.mHeight))
      << Case.mDpi;
    // The default size is worked out for a new instance, so the next case needs one of its own.
    TSingleton<TGraphPortPrefs>::SDestroy();
  }
}

TEST_F(TGraphPortPrefsTest, DefaultsAndSingletonLife)
{
  // The fixture creates no preferences; a test has to ask for them.
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  TGraphPortPrefs* pPrefs = SCreatePrefs();
  ASSERT_NE(pPrefs, nullptr);
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), pPrefs);

  EXPECT_TRUE(pPrefs->mEnableHiDPIDisplay.Value());
  EXPECT_EQ(pPrefs->mUIScaleFactor.Value(), TGraphPort::kScaleFactorAuto);
  EXPECT_TRUE(pPrefs->mWindowedMode.Value());
  EXPECT_EQ(pPrefs->mWindowedModePosition.Value(), TPointT<int>(-1, -1));
  EXPECT_FALSE(pPrefs->mWindowedModeIsMaximized.Value());
  EXPECT_EQ(pPrefs->mFullScreenMonitorMatchPos.Value(), TPointT<int>(0, 0));
  EXPECT_TRUE(pPrefs->mVisualEffects.Value());
  EXPECT_FALSE(pPrefs->mEnableExternEditorKeyboardAccess.Value());
  EXPECT_TRUE(pPrefs->mApplyFrameRate.Value());
  EXPECT_EQ(pPrefs->mMaxFrameRate.Value(), 60);
  EXPECT_FALSE(pPrefs->mForceUsingSystemWindowDecorations.Value());
  EXPECT_TRUE(pPrefs->mEnableSharedMemorySurfaces.Value());
  EXPECT_TRUE(pPrefs->mWarnWhenRunningInXcompmgr.Value());
  EXPECT_FALSE(pPrefs->mOverrideSystemShortcuts.Value());
  EXPECT_FALSE(pPrefs->mUseRightSideModifiersAsMappableKeys.Value());
  EXPECT_FALSE(pPrefs->mCapsLockKeyWorkaround.Value());
  EXPECT_TRUE(pPrefs->mApplyMouseWheelAcceleration.Value());
  EXPECT_EQ(pPrefs->mRecentFiles.Count(), 0);
  EXPECT_EQ(pPrefs->mRecentLoadedFiles.Count(), 0);
  EXPECT_EQ(pPrefs->mRecentSavedFiles.Count(), 0);
  EXPECT_EQ(pPrefs->mDisabledScriptingTools.Count(), 0);
  EXPECT_TRUE(pPrefs->mWarnAboutUnsavedDocumentChanges.Value());
  EXPECT_TRUE(pPrefs->mQuitAndSaveBackupOnFatalError.Value());
  EXPECT_FALSE(pPrefs->mShowScriptingDevelopmentTools.Value());
  EXPECT_TRUE(pPrefs->mApplicationStartsFirstTime.Value());

  // Someone else's reference keeps the node after the singleton went.
  TPtr<TGraphPortPrefs> pHeld(pPrefs);
  TSingleton<TGraphPortPrefs>::SDestroy();
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_EQ(pHeld->mMaxFrameRate.Value(), 60);
}

TEST_F(TGraphPortPrefsTest, EarlyReadTakesTheScaleChoiceFromThePreferencesFile)
{
  // Numerators count quarters: 8 is 200 % and 4 is 100 %. "Auto" gives 4 because the fixture's
  // monitor has 96 dpi, below the limit of 168.
  const struct { const char* mText; int mChoice; int mNumerator; } Cases[] = {
    { "200%", TGraphPort::kScaleFactor200, 8 },
    { "100%", TGraphPort::kScaleFactor100, 4 },
    { "Auto", TGraphPort::kScaleFactorAuto, 4 },
    // no value name: "Auto"
    { "200 %", TGraphPort::kScaleFactorAuto, 4 },
    { "200", TGraphPort::kScaleFactorAuto, 4 },
    { "", TGraphPort::kScaleFactorAuto, 4 },
    // the reader trims the text around the value
    { "  200%\n", TGraphPort::kScaleFactor200, 8 },
  };
  for (const auto& Case : Cases)
  {
    // The comment and the empty element in front show that the read finds its value by the nesting
    // of elements, not by position.
    gWritePreferencesFile(std::string("<?xml version=\"1.0\"?>\n<MorvexPrefs doc_version=\"1\">"
      "<!-- a comment --><DefaultBankFilename/><GraphPortPrefs><EnableHiDPIDisplay>true"
      "</EnableHiDPIDisplay><UIScaleFactor>") + Case.mText +
      "</UIScaleFactor></GraphPortPrefs></MorvexPrefs>\n");
    // The fixture's reset covers only one read, and each case needs its own.
    TGraphPort::SResetEarlyScaleFactorRead();
    TGraphPortPrefs* pPrefs = SCreatePrefs();
    // A choice other than the file's, to see that the file's wins.
    pPrefs->mUIScaleFactor = TGraphPort::kScaleFactor100;

    // This call does the reading, so it has to come before the check of the copied choice.
    EXPECT_EQ(TGraphPort::SUIScaleFactor(), TFraction(Case.mNumerator, 4)) << Case.mText;
    EXPECT_EQ(pPrefs->mUIScaleFactor.Value(), Case.mChoice) << Case.mText;
    TSingleton<TGraphPortPrefs>::SDestroy();
  }
}

TEST_F(TGraphPortPrefsTest, EarlyReadHappensOncePerProcess)
{
  gWritePreferencesFile("<MorvexPrefs><GraphPortPrefs><UIScaleFactor>200%</UIScaleFactor>"
    "</GraphPortPrefs></MorvexPrefs>");
  // Without preferences to copy the choice to, the read waits for them.
  EXPECT_EQ(TGraphPort::SUIScaleFactor(), TFraction(4, 4));
  TGraphPortPrefs* pPrefs = SCreatePrefs();
  // The first call did not use up the single read: now that preferences exist, the file's 200%
  // arrives.
  EXPECT_EQ(TGraphPort::SUIScaleFactor(), TFraction(8, 4));

  // A second instance takes its choice from its own preferences.
  pPrefs->mUIScaleFactor = TGraphPort::kScaleFactorAuto;
  // The file still says 200%, yet the result is that of Auto at 96 dpi, so it was not read a
  // second time.
  EXPECT_EQ(TGraphPort::SUIScaleFactor(), TFraction(4, 4));
  EXPECT_EQ(pPrefs->mUIScaleFactor.Value(), TGraphPort::kScaleFactorAuto);
}

TEST_F(TGraphPortPrefsTest, EarlyReadLeavesTheChoiceWhenTheFileHasNone)
{
  // A null text means that no file is written, while "" leaves an existing file of length zero.
  const struct { const char* mName; const char* mContents; bool mLogged; } Cases[] = {
    { "no file", nullptr, false },
    // the reader finds no root element, which is no error
    { "empty file", "", false },
    { "broken file", "<MorvexPrefs><GraphPortPrefs><UIScaleFactor>200%</GraphPortPrefs>", true },
    { "element elsewhere", "<MorvexPrefs><UIScaleFactor>200%</UIScaleFactor></MorvexPrefs>",
      false },
    { "element at the root", "<GraphPortPrefs><UIScaleFactor>200%</UIScaleFactor>"
      "</GraphPortPrefs>", false },
  };
  const std::string Line = "Failed to parse preferences file: ";
  for (const auto& Case : Cases)
  {
    std::error_code Ignored;
    // The file may not exist, which is no failure here; the error code overload keeps remove from
    // throwing.
    std::filesystem::remove(gPreferencesFilePath(), Ignored);
    if (Case.mContents)
    {
      gWritePreferencesFile(Case.mContents);
    }
    const int Before = gCountOf(gLogText(), Line);
    TGraphPort::SResetEarlyScaleFactorRead();
    TGraphPortPrefs* pPrefs = SCreatePrefs();
    // At 96 dpi both Auto and 100% give 4 / 4, so the factor alone could not show a choice that
    // was overwritten. The check of the stored value does.
    pPrefs->mUIScaleFactor = TGraphPort::kScaleFactor100;

    EXPECT_EQ(TGraphPort::SUIScaleFactor(), TFraction(4, 4)) << Case.mName;
    EXPECT_EQ(pPrefs->mUIScaleFactor.Value(), TGraphPort::kScaleFactor100) << Case.mName;
    // Only text that is not well-formed is reported. A missing element is silent.
    EXPECT_EQ(gCountOf(gLogText(), Line), Before + (Case.mLogged ? 1 : 0)) << Case.mName;
    TSingleton<TGraphPortPrefs>::SDestroy();
  }
}
