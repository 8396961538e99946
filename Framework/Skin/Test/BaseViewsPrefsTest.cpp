/*
 * Tests the view preferences through their singleton: default values, the reset of the colour
 * picker's colours, the XML form and the check of dialog positions on loading. The fixture makes a
 * new instance for each test and destroys it afterwards. Saving and loading go through byte arrays
 * in memory. A monitor function of the test's own counts its calls, which shows not just what a
 * load decides but how many positions it asks about.
 */
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  // Shared by the free function below and the tests, as that function has no object to keep state
  // in; SetUp returns it to zero.
  int sWorkAreaLookups = 0;

  // One monitor of 1920 x 1080 at the origin.
  TRectT<int> SWorkAreaAt(const TPointT<int>& Point)
  {
    ++sWorkAreaLookups;
    // The same rectangle answers for a point off the monitor too, so the caller itself has to test
    // whether the point lies inside.
    return TRectT<int>(0, 0, 1920, 1080);
  }

  class TBaseViewsPrefsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSingleton<TBaseViewsPrefs>::SCreate(
        TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);
      mpPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
      sWorkAreaLookups = 0;
    }

    void TearDown() override
    {
      // The work area function is static and would outlive the instance, so it is cleared here to
      // keep one test from passing it on to the next.
      TBaseViewsPrefs::SSetWorkAreaFunction(nullptr);
      TSingleton<TBaseViewsPrefs>::SDestroy();
    }

    std::string Xml()
    {
      TArray<char> Bytes;
      mpPrefs->SaveToMemory(Bytes, true);
      // The bytes are taken with their size, so the text doesn't depend on a terminating zero.
      return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
    }

    // Puts the elements into a minimal document under the root BaseViewsPrefs, so that a test
    // names just the settings it is about.
    void Load(const std::string& Elements)
    {
      const std::string Text = "<?xml version=\"1.0\"?><BaseViewsPrefs>" + Elements +
        "</BaseViewsPrefs>";
      TArray<char> Bytes;
      Bytes.SetSize((int)Text.size());
      for (size_t i = 0; i < Text.size(); ++i)
      {
        Bytes[(int)i] = Text[i];
      }
      mpPrefs->LoadFromMemory(Bytes);
    }

    // Belongs to the singleton; valid between SetUp and TearDown.
    TBaseViewsPrefs* mpPrefs = nullptr;
  };
}

// Reads a new instance before the test loads or sets anything. A default changed in the
// preferences must be changed here as well.
TEST_F(TBaseViewsPrefsTest, Defaults)
{
  ASSERT_NE(mpPrefs, nullptr);
  TBaseViewsPrefs& r = *mpPrefs;
  EXPECT_EQ(r.mMappingFrameMode.EnumValue(), TBaseViewsPrefs::kMappingNone);
  EXPECT_FALSE(r.mMidiLearnModeAllowMultiAssignment.Value());
  EXPECT_TRUE(r.mMidiLearnModePreferSecondaryMappings.Value());
  EXPECT_TRUE(r.mShowTooltips.Value());
  EXPECT_EQ(r.mLastShownPreferencePane.Value(), 0);
  EXPECT_TRUE(r.mWarpCursorOnDrag.Value());
  EXPECT_TRUE(r.mLockFocusToMiddleFrame.Value());
  EXPECT_EQ(r.mRightMouseButtonRepeatRate.Value(), 60);
  EXPECT_EQ(r.mLeftMouseButtonRepeatRate.Value(), 20);
  EXPECT_EQ(r.mKeyboardRepeatRate.Value(), 40);
  EXPECT_FALSE(r.mFindAndReplaceCaseSensitive.Value());
  EXPECT_FALSE(r.mFindAndReplaceMatchWholeWord.Value());
  EXPECT_FALSE(r.mScriptingDialogMaximized.Value());
  // The pair -1,-1 serves as "no stored position"; a load that rejects a position goes back to it.
  EXPECT_EQ(r.mScriptingDialogPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(r.mScriptingDialogSize.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(r.mScriptingDialogSplitterSize.Value(), 240);
  EXPECT_EQ(r.mScriptTerminalHistory.Count(), 0);
  EXPECT_FALSE(r.mScriptingToolBrowserMaximized.Value());
  EXPECT_EQ(r.mScriptingToolBrowserPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(r.mScriptingToolBrowserSize.Value(), TPointT<int>(-1, -1));
  EXPECT_FALSE(r.mCreateEnvelopePointsWithSingleClicks.Value());
  EXPECT_FALSE(r.mEnvelopeEditorDialogMaximized.Value());
  EXPECT_EQ(r.mEnvelopeEditorDialogPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(r.mEnvelopeEditorDialogSize.Value(), TPointT<int>(-1, -1));
  EXPECT_FALSE(r.mEnvelopeEditorViewDrawModeEnabled.Value());
  EXPECT_FALSE(r.mEnvelopeEditorViewSnapXEnabled.Value());
  EXPECT_EQ(r.mEnvelopeEditorViewSnapXQuantum.Value(), 16);
  EXPECT_FALSE(r.mEnvelopeEditorViewSnapYEnabled.Value());
  EXPECT_EQ(r.mEnvelopeEditorViewSnapYQuantum.Value(), 24);
  EXPECT_FALSE(r.mEnvelopeEditorIsDetached.Value());
  EXPECT_TRUE(r.mPresetChooserDialogAutoClose.Value());
  EXPECT_EQ(r.mPresetChooserDialogSize.Value(), TPointT<int>(-1, -1));
  EXPECT_FALSE(r.mColorPickerApplyAll.Value());

  // 32 user colours, from red to white.
  ASSERT_EQ(r.mColorPickerUserColors.Count(), 32);
  EXPECT_EQ(r.mColorPickerUserColors.ElementAt(0)->Value(), TColor(255, 0, 0));
  EXPECT_EQ(r.mColorPickerUserColors.ElementAt(1)->Value(), TColor(153, 0, 0));
  EXPECT_EQ(r.mColorPickerUserColors.ElementAt(28)->Value(), TColor(0, 0, 0));
  EXPECT_EQ(r.mColorPickerUserColors.ElementAt(31)->Value(), TColor(255, 255, 255));
}

// Covers both ways the list can differ from its defaults: extra entries and a changed one. The
// defaults are read from the new instance first, so the test repeats no colour table.
TEST_F(TBaseViewsPrefsTest, ResetLeavesExactlyTheDefaultUserColours)
{
  std::vector<TColor> Defaults;
  for (int i = 0; i < mpPrefs->mColorPickerUserColors.Count(); ++i)
  {
    Defaults.push_back(mpPrefs->mColorPickerUserColors.ElementAt(i)->Value());
  }
  for (int i = 0; i < 8; ++i)
  {
    mpPrefs->mColorPickerUserColors.Append(TObservableBaseType<TColor>(TColor(i, i, i)));
  }
  mpPrefs->mColorPickerUserColors.ElementAt(0)->SetValue(TColor(1, 2, 3));
  // 32 defaults and 8 appended make 40, so the reset has to shorten the list as well as restore
  // entry 0.
  ASSERT_EQ(mpPrefs->mColorPickerUserColors.Count(), 40);

  mpPrefs->ResetColorPickerUserColors();
  ASSERT_EQ(mpPrefs->mColorPickerUserColors.Count(), 32);
  for (int i = 0; i < 32; ++i)
  {
    EXPECT_EQ(mpPrefs->mColorPickerUserColors.ElementAt(i)->Value(), Defaults[(size_t)i]) << i;
  }
}

TEST_F(TBaseViewsPrefsTest, XmlFormHasTheGroupsAndNoMappingMode)
{
  // Set to a value other than the default, so the missing element can't be put down to an
  // unchanged setting.
  mpPrefs->mMappingFrameMode.SetValue(TBaseViewsPrefs::kMidiMapping);
  const std::string Text = Xml();
  EXPECT_NE(Text.find("<BaseViewsPrefs"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("MappingFrameMode"), std::string::npos) << Text;

  // The XML comments name the groups. Elements given with a value also fix how it is written, such
  // as a point as -1,-1.
  const char* const Order[] =
  {
    "<!--MIDI Mapping-->", "<MidiLearnModeAllowMultiAssignment>",
    "<!--Envelope Editing-->", "<CreateEnvelopePointsWithSingleClicks>",
    "<EnvelopeEditorIsDetached>", "<!--Preset Chooser-->", "<PresetChooserDialogSize>",
    "<!--GUI-->", "<ShowTooltips>true</ShowTooltips>", "<LastShownPreferencePane>",
    "<!--Keyboard Focus-->", "<LockFocusToMiddleFrame>", "<!--Keyboard/Mouse-->",
    "<WarpCursorOnDrag>true</WarpCursorOnDrag>", "<KeyboardRepeatRate>40</KeyboardRepeatRate>",
    "<!--Find And Replace-->", "<FindAndReplaceMatchWholeWord>", "<!--Scripting Dialog-->",
    "<ScriptingDialogPosition>-1,-1</ScriptingDialogPosition>", "<!--Scripting Editor-->",
    "<!--Tool Browser-->", "<ScriptingToolBrowserSize>", "<!--Color Picker-->",
    "<ColorPickerUserColors>", "255,0,0", "<ColorPickerApplyAll>",
  };
  size_t Position = 0;
  for (const char* pPart : Order)
  {
    // The search starts where the last part was found, so a part that only occurs earlier in the
    // text is not found and fails the test.
    const size_t Found = Text.find(pPart, Position);
    ASSERT_NE(Found, std::string::npos) << pPart << "\n" << Text;
    Position = Found;
  }
}

TEST_F(TBaseViewsPrefsTest, LoadForgetsDialogPositionsOffEveryMonitor)
{
  TBaseViewsPrefs::SSetWorkAreaFunction(SWorkAreaAt);

  Load("<ScriptingDialogPosition>5000,5000</ScriptingDialogPosition>"
    "<ScriptingToolBrowserPosition>10,1079</ScriptingToolBrowserPosition>"
    "<EnvelopeEditorDialogPosition>5000,5000</EnvelopeEditorDialogPosition>");
  // 5000,5000 lies outside 1920 x 1080 and is forgotten; 10,1079 is on the last row inside. The
  // envelope editor's position is kept unjudged, which is why three positions cause two lookups.
  EXPECT_EQ(mpPrefs->mScriptingDialogPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(mpPrefs->mScriptingToolBrowserPosition.Value(), TPointT<int>(10, 1079));
  EXPECT_EQ(mpPrefs->mEnvelopeEditorDialogPosition.Value(), TPointT<int>(5000, 5000));
  EXPECT_EQ(sWorkAreaLookups, 2);

  // The right and lower edges are outside; -1,-1 is never looked up.
  sWorkAreaLookups = 0;
  Load("<ScriptingDialogPosition>1920,0</ScriptingDialogPosition>"
    "<ScriptingToolBrowserPosition>-1,-1</ScriptingToolBrowserPosition>");
  // x = 1920 is one past the last column, 1919.
  EXPECT_EQ(mpPrefs->mScriptingDialogPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(mpPrefs->mScriptingToolBrowserPosition.Value(), TPointT<int>(-1, -1));
  EXPECT_EQ(sWorkAreaLookups, 1);

  // Without work areas nothing is judged.
  TBaseViewsPrefs::SSetWorkAreaFunction(nullptr);
  Load("<ScriptingDialogPosition>5000,5000</ScriptingDialogPosition>");
  EXPECT_EQ(mpPrefs->mScriptingDialogPosition.Value(), TPointT<int>(5000, 5000));
}
