/*
 * Tests the skin's colour table as a singleton: its defaults, its XML themes, the choice of
 * texture set, the colour adjustment and the separate instance per context. The tests work on real
 * files in the test resources, so the fixture prepares these before each test and tidies them
 * afterwards. Create replaces the singleton, which makes the constructor look for a default theme
 * again, while gLoadTheme loads a theme text into the existing instance and returns the error
 * message. With a create hook set, construction loads no theme, so the load counter starts clean.
 */
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Skin/Source/Skin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
  // A theme file of the given version holding the given elements.
  std::string STheme(const std::string& Elements, int Version = 12)
  {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SkinColors doc_version=\"" +
      std::to_string(Version) + "\">" + Elements + "</SkinColors>\n";
  }

  // Static because the hook creates the instances out of the test's reach. A failed load that
  // falls back to the default theme counts twice.
  int sCountingLoads = 0;

  // Counts the loads it begins.
  class TCountingSkinColors : public TSkinColors
  {
  public:
    void OnBeginLoad() override
    {
      ++sCountingLoads;
      TSkinColors::OnBeginLoad();
    }
  };

  // Given to SSetCreateHook; the singleton then uses it for new contexts too, not just for the
  // first instance.
  TSkinColors* SCreateCounting()
  {
    return new TCountingSkinColors();
  }

  class TSkinColorsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinTestEnvironment::SRemoveResource("Themes/Default.xml");
      TSkinTestEnvironment::sMessages.clear();
      sCountingLoads = 0;
    }

    // The singleton goes first, while the hook and the files it was made with are still in place.
    // The Default texture set is made again because two of the tests remove it.
    void TearDown() override
    {
      TSingleton<TSkinColors>::SDestroy();
      TSkinColors::SSetCreateHook(nullptr);
      TSkinTestEnvironment::SMakeTextureSet("Default");
      TSkinTestEnvironment::SRemoveResource("Skin/DefaultTheme.xml");
      TSkinTestEnvironment::SRemoveResource("Themes/Default.xml");
    }

    // Destroys the present instance first so that the constructor runs again. Pointers from an
    // earlier call are invalid afterwards.
    TSkinColors* Create()
    {
      TSingleton<TSkinColors>::SDestroy();
      TSkinColors::SCreateSingleton();
      return TSingleton<TSkinColors>::SInstance();
    }

    // With Except left at -1 no index is passed over. A named exception is the one colour that a
    // test expects to differ and compares itself.
    void ExpectDefaultsBut(TSkinColors* pColors, int Except = -1)
    {
      for (int i = 0; i < TSkinColors::kNumberOfColors; ++i)
      {
        if (i != Except)
        {
          EXPECT_EQ(gColorText(pColors->Color(i).Value()), gColorText(TSkinColors::SDefaultColor(i)))
            << TSkinColors::SColorKey(i);
        }
      }
    }
  };
}

TEST_F(TSkinColorsTest, FreshInstanceHasTheTableDefaultsAndTheDefaultSetWhenItExists)
{
  TSkinColors* pColors = Create();
  ASSERT_NE(pColors, nullptr);

  struct TCase { int mIndex; const char* mpKey; const char* mpColor; };
  // The rows take in borders between the groups: 25 and 26, 62 and 63, 69 and 70. A colour
  // inserted into the table shifts the later ones and shows up here.
  const TCase Cases[] =
  {
    { 0, "Main_Back", "162,162,162" },
    { 2, "Alternate_Main_Back", "153,153,153" },
    { 12, "Selection_Back", "255,239,89" },
    { 24, "Slider", "120,235,254" },
    { 25, "Folder", "150,178,202" },
    { 26, "Automation_Grid", "231,224,224" },
    { 34, "Pattern_Default_Back", "134,134,134" },
    { 62, "Pattern_Mute_State", "0,0,0" },
    { 63, "VuMeter_Meter", "254,0,0" },
    { 69, "VuMeter_Back_Clipped", "255,0,0" },
    { 70, "Default_Color_01", "99,99,140" },
    { 85, "Default_Color_16", "194,194,168" },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_STREQ(TSkinColors::SColorKey(Case.mIndex), Case.mpKey);
    EXPECT_EQ(gColorText(pColors->Color(Case.mIndex).Value()), Case.mpColor) << Case.mpKey;
  }
  // The alternate rows are the main background scaled by 0.95.
  EXPECT_EQ(pColors->Color(2).Value(), TColor(162, 162, 162) * 0.95f);

  EXPECT_FLOAT_EQ(pColors->ButtonBevalAmount().Value(), 1.25f);
  EXPECT_FLOAT_EQ(pColors->BodyBevalAmount().Value(), 1.25f);
  EXPECT_FLOAT_EQ(pColors->ContrastAdjustment().Value(), 0.0f);
  EXPECT_EQ(gUtf8(pColors->TextureSet().Value()), "Default");

  // The HSV cache follows the colours.
  for (int i = 0; i < TSkinColors::kNumberOfColors; ++i)
  {
    // Both sides go to HSV and back, so a loss in the conversion itself doesn't count as a
    // difference.
    EXPECT_EQ(TColor(pColors->HsvColor(i)), TColor(THsvColor(pColors->Color(i).Value()))) << i;
  }

  // Without the "Default" set there are no textures.
  TSkinTestEnvironment::SRemoveTextureSet("Default");
  // The set is chosen at construction, so it takes a new instance to see the removal.
  pColors = Create();
  EXPECT_EQ(gUtf8(pColors->TextureSet().Value()), "None");
  ExpectDefaultsBut(pColors);
}

TEST_F(TSkinColorsTest, ColoursByGroup)
{
  TSkinColors* pColors = Create();
  struct TCase { int mGroup; int mIndex; int mColor; };
  // An index counts from the first colour of its group: pattern colours start at 34, so index 28
  // is colour 62. Group number 7 counts from 0, like the general colours.
  const TCase Cases[] =
  {
    { TSkinColors::kGeneralColors, 25, 25 },
    { TSkinColors::kAutomationColors, 0, 26 },
    { TSkinColors::kPatternColors, 0, 34 },
    { TSkinColors::kPatternColors, 28, 62 },
    { TSkinColors::kVuMeterColors, 6, 69 },
    { TSkinColors::kDefaultColors, 15, 85 },
    { 7, 3, 3 },
  };
  for (const TCase& Case : Cases)
  {
    // Compares addresses, as two different colours may hold equal values.
    EXPECT_EQ(&pColors->ColorInGroup((TSkinColors::TColorGroup)Case.mGroup, Case.mIndex),
      &pColors->Color(Case.mColor)) << Case.mGroup << " " << Case.mIndex;
  }
  EXPECT_EQ(&pColors->VuMeterColor(0), &pColors->Color(63));
}

TEST_F(TSkinColorsTest, ThemeFormIsInRegistrationOrderAtVersion12)
{
  TSkinColors* pColors = Create();
  TArray<char> Bytes;
  pColors->SaveToMemory(Bytes, true);
  const std::string Xml(Bytes.FirstRead(), (size_t)Bytes.Size());

  EXPECT_NE(Xml.find("<SkinColors doc_version=\"12\""), std::string::npos) << Xml;
  EXPECT_NE(Xml.find("<Main_Back>162,162,162</Main_Back>"), std::string::npos) << Xml;
  // Pattern elements come before the automation ones although automation has the lower indices (26
  // against 34), so the file order is not the index order.
  const char* const Order[] =
  {
    "<Main_Back>", "<Folder>", "<Pattern_Default_Back>", "<Pattern_Mute_State>",
    "<Automation_Grid>", "<Automation_Marker_Diamond>", "<VuMeter_Meter>",
    "<VuMeter_Back_Clipped>", "<Default_Color_01>", "<Default_Color_16>",
    "<ButtonBevalAmount>", "<BodyBevalAmount>", "<ContrastAdjustment>",
    "<TextureSet>Default</TextureSet>",
  };
  size_t Position = 0;
  for (const char* pElement : Order)
  {
    const size_t Found = Xml.find(pElement);
    ASSERT_NE(Found, std::string::npos) << pElement;
    EXPECT_GT(Found, Position) << pElement;
    Position = Found;
  }
}

TEST_F(TSkinColorsTest, ThemeFiles)
{
  TSkinColors* pColors = Create();

  struct TCase
  {
    const char* mpName;
    std::string mContents;
    int mIndex;
    const char* mpColor;
  };
  // A channel above 255 is limited to 255. Text that is no colour leaves the default and doesn't
  // make the load fail.
  const TCase Cases[] =
  {
    { "only Main_Back", STheme("<Main_Back>10,20,30</Main_Back>"), 0, "10,20,30" },
    { "a channel above 255", STheme("<Main_Back>300,100,20</Main_Back>"), 0, "255,100,20" },
    { "a malformed colour", STheme("<Slider>1,2</Slider>"), 24, "120,235,254" },
    { "not a colour", STheme("<Slider>red</Slider>"), 24, "120,235,254" },
  };
  for (const TCase& Case : Cases)
  {
    // Starts from a changed state: every load begins with the defaults.
    pColors->Color(5).SetValue(TColor(1, 1, 1));
    EXPECT_EQ(gLoadTheme(pColors, Case.mContents), "") << Case.mpName;
    EXPECT_EQ(gColorText(pColors->Color(Case.mIndex).Value()), Case.mpColor) << Case.mpName;
    // The changed colour 5 is among those checked here, since the exception is 0 or 24.
    ExpectDefaultsBut(pColors, Case.mIndex);
    EXPECT_EQ(gUtf8(pColors->TextureSet().Value()), "Default");
    EXPECT_FLOAT_EQ(pColors->BodyBevalAmount().Value(), 1.25f);
    EXPECT_EQ(TColor(pColors->HsvColor(Case.mIndex)), pColors->Color(Case.mIndex).Value());
  }

  // Amounts and contrast are stored as they are.
  EXPECT_EQ(gLoadTheme(pColors, STheme("<ButtonBevalAmount>7.5</ButtonBevalAmount>"
    "<ContrastAdjustment>-3</ContrastAdjustment>")), "");
  EXPECT_FLOAT_EQ(pColors->ButtonBevalAmount().Value(), 7.5f);
  // -3 stays -3 in the theme's value; the limits apply later, when the gamma is worked out from
  // it.
  EXPECT_FLOAT_EQ(pColors->ContrastAdjustment().Value(), -3.0f);
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}

TEST_F(TSkinColorsTest, NewerOrBrokenThemeFailsAndReloadsTheDefaultThemeOnce)
{
  // Gives Main_Back a third value: 1,2,3 can be told apart from both the built-in 162,162,162 and
  // the rejected 9,9,9.
  TSkinTestEnvironment::SWriteResource("Skin/DefaultTheme.xml",
    STheme("<Main_Back>1,2,3</Main_Back>"));
  EXPECT_EQ(gUtf8(TSkinColors::SDefaultThemeFileName()),
    TSkinTestEnvironment::sResources + "Skin/DefaultTheme.xml");

  TSkinColors::SSetCreateHook(SCreateCounting);
  TSkinColors* pColors = Create();
  // A create hook: no theme at construction.
  EXPECT_EQ(sCountingLoads, 0);
  EXPECT_EQ(gColorText(pColors->Color(0).Value()), "162,162,162");

  struct TCase { const char* mpName; std::string mContents; const char* mpMessage; };
  // Three ways to fail: a version above 12, text that doesn't parse, and XML whose root isn't
  // SkinColors.
  const TCase Cases[] =
  {
    { "version 13", STheme("<Main_Back>9,9,9</Main_Back>", 13),
      "was saved with an incompatible, more recent version of" },
    { "no XML", "this is no theme", "" },
    { "another root", "<?xml version=\"1.0\"?><Other><Main_Back>9,9,9</Main_Back></Other>", "" },
  };
  for (const TCase& Case : Cases)
  {
    sCountingLoads = 0;
    const std::string Message = gLoadTheme(pColors, Case.mContents);
    EXPECT_NE(Message, "") << Case.mpName;
    EXPECT_NE(Message.find(Case.mpMessage), std::string::npos) << Message;
    // The failed load and one load of the default theme.
    EXPECT_EQ(sCountingLoads, 2) << Case.mpName;
    EXPECT_EQ(gColorText(pColors->Color(0).Value()), "1,2,3") << Case.mpName;
  }

  // A broken default theme: a failed load reads it once, and the defaults stay.
  TSkinTestEnvironment::SWriteResource("Skin/DefaultTheme.xml", "broken");
  sCountingLoads = 0;
  // Were the failed default theme to start the fallback again, the load would never end; the count
  // of 2 shows that it doesn't.
  EXPECT_NE(gLoadTheme(pColors, STheme("", 13)), "");
  EXPECT_EQ(sCountingLoads, 2);
  ExpectDefaultsBut(pColors);
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}

TEST_F(TSkinColorsTest, WithoutHookTheDefaultThemeIsReadAtConstruction)
{
  // Themes/Default.xml is the second place looked at; it counts while Skin has no
  // DefaultTheme.xml.
  TSkinTestEnvironment::SWriteResource("Themes/Default.xml", STheme("<Slider>4,5,6</Slider>"));
  EXPECT_EQ(gUtf8(TSkinColors::SDefaultThemeFileName()),
    TSkinTestEnvironment::sResources + "Themes/Default.xml");
  TSkinColors* pColors = Create();
  EXPECT_EQ(gColorText(pColors->Color(24).Value()), "4,5,6");
  ExpectDefaultsBut(pColors, 24);

  // The theme in "Skin" comes first.
  TSkinTestEnvironment::SWriteResource("Skin/DefaultTheme.xml", STheme("<Slider>7,8,9</Slider>"));
  pColors = Create();
  EXPECT_EQ(gColorText(pColors->Color(24).Value()), "7,8,9");

  // A broken one leaves the defaults, silently.
  TSkinTestEnvironment::SWriteResource("Skin/DefaultTheme.xml", "<SkinColors>");
  // The root element is not closed, so the parser rejects the text. At construction such a failure
  // is not reported.
  pColors = Create();
  ExpectDefaultsBut(pColors);
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());

  TSkinTestEnvironment::SRemoveResource("Skin/DefaultTheme.xml");
  TSkinTestEnvironment::SRemoveResource("Themes/Default.xml");
  EXPECT_EQ(gUtf8(TSkinColors::SDefaultThemeFileName()), "");
}

TEST_F(TSkinColorsTest, TextureSetOfAThemeMustBeOneExistingFolder)
{
  // Valid sets where a path that leaves the texture folder would point.
  TSkinTestEnvironment::SMakeTextureSet("Elsewhere");
  // Skin/Textures/.. is the Skin folder itself, so this puts the set's files straight into Skin.
  TSkinTestEnvironment::SMakeTextureSet("..");
  TSkinTestEnvironment::SMakeTextureSet("../Default");
  const std::string Absolute = TSkinTestEnvironment::sResources + "Skin/Textures/Elsewhere";
  // Shows that the Elsewhere files are complete, so the absolute path to them below is refused for
  // its form and not for a missing file.
  ASSERT_TRUE(TSkin::SIsValidTextureSet(TString("Elsewhere")));

  TSkinColors* pColors = Create();
  struct TCase { std::string mSet; const char* mpExpected; };
  // A refused name doesn't fail the load but gives Default. The name None is matched with its
  // case, so "none" is just a set that doesn't exist. The character reference in one row is a tab.
  const TCase Cases[] =
  {
    { "Elsewhere", "Elsewhere" },
    { "None", "None" },
    { "Missing", "Default" },
    { "none", "Default" },
    { "..", "Default" },
    { ".", "Default" },
    { "../Default", "Default" },
    { Absolute, "Default" },
    { "Else\\where", "Default" },
    { "Else&#9;where", "Default" },
    { "", "Default" },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(gLoadTheme(pColors, STheme("<TextureSet>" + Case.mSet + "</TextureSet>")), "")
      << Case.mSet;
    EXPECT_EQ(gUtf8(pColors->TextureSet().Value()), Case.mpExpected) << Case.mSet;
  }

  TSkinTestEnvironment::SRemoveTextureSet("Default");
  EXPECT_EQ(gLoadTheme(pColors, STheme("<TextureSet>Missing</TextureSet>")), "");
  // None is the last resort when the Default set is gone too.
  EXPECT_EQ(gUtf8(pColors->TextureSet().Value()), "None");
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());

  TSkinTestEnvironment::SRemoveTextureSet("Elsewhere");
  TSkinTestEnvironment::SRemoveTextureSet("../Default");
  // Takes away one by one the files that the set named ".." put into Skin.
  for (const char* pFile : TSkin::skTextureFileNames)
  {
    TSkinTestEnvironment::SRemoveResource(std::string("Skin/") + pFile);
  }
}

TEST_F(TSkinColorsTest, TextureSetFilesAndTheirWinVariants)
{
  // The listed files are written in their Win form only, the others under their plain names.
  TSkinTestEnvironment::SMakeTextureSet("Variants", { "PanelBlending.bmp", "BodyTexture.bmp" });
  EXPECT_TRUE(TSkin::SIsValidTextureSet(TString("Variants")));
  const std::string Folder = TSkinTestEnvironment::sResources + "Skin/Textures/Variants/";
  EXPECT_EQ(gUtf8(TSkin::STextureFilePath(TString("Variants"), TString("PanelBlending.bmp"))),
    Folder + "PanelBlendingWin.bmp");
  EXPECT_EQ(gUtf8(TSkin::STextureFilePath(TString("Variants"), TString("ButtonBlending.bmp"))),
    Folder + "ButtonBlending.bmp");
  // Both forms: the variant wins.
  gWriteFile(Folder + "PanelBlending.bmp", "BM");
  EXPECT_EQ(gUtf8(TSkin::STextureFilePath(TString("Variants"), TString("PanelBlending.bmp"))),
    Folder + "PanelBlendingWin.bmp");

  // The second list names files to leave out; a single missing one makes the set invalid.
  TSkinTestEnvironment::SMakeTextureSet("Lacking", {}, { "BodyTexture.bmp" });
  EXPECT_FALSE(TSkin::SIsValidTextureSet(TString("Lacking")));
  EXPECT_TRUE(TSkin::SIsValidTextureSet(TString("None")));

  TSkinTestEnvironment::SRemoveTextureSet("Variants");
  TSkinTestEnvironment::SRemoveTextureSet("Lacking");
}

TEST_F(TSkinColorsTest, ColorAdjustment)
{
  TSkinColors* pColors = Create();

  // No adjustment reproduces the colours from the cache.
  pColors->ApplyColorAdjustment();
  ExpectDefaultsBut(pColors);

  // Inversion.
  pColors->SetColorAdjustment(0.0f, 0.0f, 0.0f, 0.0f, true);
  pColors->ApplyColorAdjustment();
  // 255 - 162 = 93 for each channel.
  EXPECT_EQ(gColorText(pColors->Color(0).Value()), "93,93,93");
  EXPECT_EQ(gColorText(pColors->Color(1).Value()), "255,255,255");

  // A hue shift of 120 degrees turns red into green.
  pColors->SetColorAdjustment(120.0f, 0.0f, 0.0f, 0.0f, false);
  pColors->ApplyColorAdjustment();
  // An adjustment starts from the cached HSV colours and not from the last result: the inverted
  // red would be cyan, and 120 degrees on from cyan is not green.
  EXPECT_EQ(gColorText(pColors->Color(16).Value()), "0,255,0");

  // The full contrast is a step at the middle value, not a fault.
  for (const float Contrast : { 1.0f, 5.0f, -1.0f, -5.0f })
  {
    pColors->SetColorAdjustment(0.0f, 0.0f, 0.0f, Contrast, false);
    pColors->ApplyColorAdjustment();
    for (int i = 0; i < TSkinColors::kNumberOfColors; ++i)
    {
      const TColor Color = pColors->Color(i).Value();
      EXPECT_TRUE(Color.Red() >= 0 && Color.Red() <= 255 && Color.Blue() >= 0 &&
        Color.Blue() <= 255) << Contrast << " " << i;
    }
  }
  pColors->SetColorAdjustment(0.0f, 0.0f, 0.0f, 1.0f, false);
  pColors->ApplyColorAdjustment();
  // 162 lies above the middle and goes to 255; a colour below it goes to 0.
  EXPECT_EQ(gColorText(pColors->Color(0).Value()), "255,255,255");
  EXPECT_EQ(gColorText(pColors->Color(23).Value()), "0,0,0");

  // Defaults clear the state and the colours.
  pColors->SetDefaultColors();
  // A contrast of 1 left over from above would turn the colours black or white again.
  pColors->ApplyColorAdjustment();
  ExpectDefaultsBut(pColors);
}

TEST_F(TSkinColorsTest, HookSubclassInEveryContextEachItsOwn)
{
  TSkinColors::SSetCreateHook(SCreateCounting);
  TSkinColors* pFirst = Create();
  ASSERT_NE(dynamic_cast<TCountingSkinColors*>(pFirst), nullptr);

  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    // The switch ends with the block, so the first context is current again before the second is
    // destroyed.
    const TGlobalStorage::TContextSwitch Switch(Context);
    // No creation call is made in this context; the singleton provides an instance by itself.
    TSkinColors* pSecond = TSingleton<TSkinColors>::SInstance();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_NE(dynamic_cast<TCountingSkinColors*>(pSecond), nullptr);
    pSecond->Color(0).SetValue(TColor(1, 2, 3));
  }
  EXPECT_EQ(gColorText(pFirst->Color(0).Value()), "162,162,162");
  TGlobalStorage::SDestroyContext(Context);
  EXPECT_EQ(TSingleton<TSkinColors>::SInstance(), pFirst);
}
