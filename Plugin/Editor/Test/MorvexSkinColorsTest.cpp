/*
 * Checks the plug-in's colour set in three ways: its default values, which colours stay fixed when
 * others are edited, and the XML it saves and loads. The fixture installs a creation hook so that
 * the toolkit's colour singleton is built as the plug-in's class, and takes both down again after
 * each test. Colours are mostly compared as "red,green,blue" text, which keeps failures readable.
 */
#include "Plugin/Editor/Source/MorvexSkinColors.h"

#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
  class TMorvexSkinColorsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      // The hook must be in place before SCreateSingleton, which builds the object through it. An
      // instance left from earlier is destroyed first, so that each test starts from the defaults.
      TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
      TSingleton<TSkinColors>::SDestroy();
      TSkinColors::SCreateSingleton();
      mpColors = TMorvexSkinColors::SInstance();
      // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
      // mpColors without checking it.
      ASSERT_NE(mpColors, nullptr);
    }

    void TearDown() override
    {
      TSingleton<TSkinColors>::SDestroy();
      // Without this, a colour singleton created by a later test would again be of the plug-in's
      // class.
      TSkinColors::SSetCreateHook(nullptr);
    }

    std::string Saved()
    {
      TArray<char> Bytes;
      mpColors->SaveToMemory(Bytes, true);
      // The length is passed explicitly, so the bytes need no terminating zero.
      return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
    }

    TMorvexSkinColors* mpColors = nullptr;
  };
}

TEST_F(TMorvexSkinColorsTest, DefaultsOfPaletteAndToolkitColours)
{
  struct TPaletteCase { int mIndex; const char* mpColor; };
  const TPaletteCase PaletteCases[] =
  {
    { TMorvexSkinColors::kPalette0, "192,192,192" },
    { TMorvexSkinColors::kPalette1, "255,79,69" },
    { TMorvexSkinColors::kPalette3, "255,212,39" },
    { TMorvexSkinColors::kPalette10, "255,94,162" },
    { TMorvexSkinColors::kPaletteText, "255,255,255" },
    { TMorvexSkinColors::kBodyPanelOutline, "0,2,4" },
    { TMorvexSkinColors::kGridLine, "29,31,32" },
    { TMorvexSkinColors::kGridHighlight, "57,61,63" },
    { TMorvexSkinColors::kKnobActive, "220,222,224" },
    { TMorvexSkinColors::kKnobInactive, "59,62,65" },
    { TMorvexSkinColors::kKnobBackground, "19,20,21" },
  };
  for (const TPaletteCase& Case : PaletteCases)
  {
    EXPECT_EQ(gColorText(mpColors->PaletteColor(Case.mIndex)), Case.mpColor) << Case.mIndex;
  }

  struct TToolkitCase { const char* mpKey; const char* mpColor; };
  const TToolkitCase ToolkitCases[] =
  {
    { "Main_Back", "20,22,24" },
    { "Body_Back", "40,42,44" },
    { "Button_Back", "52,55,58" },
    { "Selection_Back", "0,160,220" },
    { "ToolTip_Font", "0,2,4" },
    { "Slider", "200,202,204" },
    // Not set by the plug-in: the toolkit's own.
    { "Pattern_Default_Back", "134,134,134" },
  };
  for (const TToolkitCase& Case : ToolkitCases)
  {
    EXPECT_EQ(gColorText(mpColors->ToolkitColor(Case.mpKey)), Case.mpColor) << Case.mpKey;
  }
  EXPECT_EQ(gUtf8(mpColors->TextureSet().Value()), "None");

  // Relies on the palette indices for devices being consecutive from kPalette0: device colour 3
  // must equal kPalette3.
  for (int i = 0; i < TMorvexSkinColors::kNumberOfDeviceColors; ++i)
  {
    EXPECT_EQ(mpColors->mDeviceColors[i], mpColors->PaletteColor(TMorvexSkinColors::kPalette0 + i))
      << i;
  }
}

TEST_F(TMorvexSkinColorsTest, DerivedColoursAndDeviceColoursAreTakenOnce)
{
  // A copy of the value, so it still holds the old colour if the array entry were to follow the
  // palette.
  const TColor Original = mpColors->mDeviceColors[3];
  mpColors->Palette(TMorvexSkinColors::kPalette3).SetValue(TColor(1, 2, 3));
  EXPECT_EQ(mpColors->mDeviceColors[3], Original);

  mpColors->Color(TMorvexSkinColors::SColorIndex("Body_Back")).SetValue(TColor(100, 100, 100));
  EXPECT_EQ(gColorText(mpColors->ToolkitColor("Button_Back")), "52,55,58");
  EXPECT_EQ(gColorText(mpColors->PaletteColor(TMorvexSkinColors::kGridLine)), "29,31,32");

  // Only the defaults derive them again.
  mpColors->SetDefaultColors();
  EXPECT_EQ(gColorText(mpColors->PaletteColor(TMorvexSkinColors::kPalette3)), "255,212,39");
}

TEST_F(TMorvexSkinColorsTest, SavedThemeLeavesOutUnusedColoursAndLoadsBackEqual)
{
  const std::string Xml = Saved();
  // Searching backwards from position 0 can match only at the very start, so this tests for a
  // prefix.
  EXPECT_EQ(Xml.rfind("<?xml", 0), 0u) << Xml;
  EXPECT_NE(Xml.find("<MorvexSkinColors "), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("</MorvexSkinColors>"), std::string::npos) << Xml;

  // Plain substrings: "Pattern_" rules out a whole group, while "<Slider>" with its brackets
  // matches just that tag. Such colours still exist in memory; Slider has a default in the first
  // test but is not saved.
  const char* const Absent[] =
  {
    "Alternate_Main_Back", "StandBy_Selection_Font", "Midi_Mapping_Back",
    "Button_Highlight_Font", "<Scrollbar>", "<Slider>", "<Folder>", "Automation_",
    "Pattern_", "VuMeter_", "Default_Color_"
  };
  for (const char* pText : Absent)
  {
    EXPECT_EQ(Xml.find(pText), std::string::npos) << pText;
  }
  EXPECT_NE(Xml.find("<Main_Back>20,22,24</Main_Back>"), std::string::npos) << Xml;

  // All 21 palette entries, after the toolkit's members and in order.
  size_t Position = Xml.find("<TextureSet>");
  ASSERT_NE(Position, std::string::npos);
  const char* const Palette[] =
  {
    "Palette0", "Palette1", "Palette2", "Palette3", "Palette4", "Palette5", "Palette6",
    "Palette7", "Palette8", "Palette9", "Palette10", "PaletteText", "BodyPanelOutline",
    "ControlOutline", "GridBack", "GridLine", "GridHighlight", "GridText", "KnobActive",
    "KnobInactive", "KnobBackground"
  };
  for (const char* pName : Palette)
  {
    // The tag is derived from the member name, such as mMorvex[kPalette0], by the document's own
    // conversion. The closing bracket in the search keeps Palette1 from matching Palette10.
    const std::string Key(gUtf8(TDocumentNode::SMemberNameToKey(
      (std::string("mMorvex[k") + pName + "]").c_str())));
    const size_t Found = Xml.find("<" + Key + ">");
    // Has to come before the order check: npos is the largest size_t and would pass as a later
    // position.
    ASSERT_NE(Found, std::string::npos) << Key << "\n" << Xml;
    EXPECT_GT(Found, Position) << Key;
    Position = Found;
  }

  // One palette colour and one toolkit colour are changed, so both groups are covered. The
  // defaults are restored before loading; otherwise the values would match even if the load did
  // nothing.
  mpColors->Palette(TMorvexSkinColors::kGridText).SetValue(TColor(7, 8, 9));
  mpColors->Color(0).SetValue(TColor(1, 1, 1));
  const std::string Changed = Saved();
  mpColors->SetDefaultColors();
  TArray<char> Bytes;
  Bytes.SetSize((int)Changed.size());
  std::copy(Changed.begin(), Changed.end(), Bytes.FirstWrite());
  mpColors->LoadFromMemory(Bytes);
  EXPECT_EQ(gColorText(mpColors->PaletteColor(TMorvexSkinColors::kGridText)), "7,8,9");
  EXPECT_EQ(gColorText(mpColors->Color(0).Value()), "1,1,1");
  // Saving again must give identical text, which also covers the colours not checked one by one.
  EXPECT_EQ(Saved(), Changed);
}
