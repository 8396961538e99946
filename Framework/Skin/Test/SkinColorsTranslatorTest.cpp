/*
 * Tests how colour themes of older versions are brought to version 12. A theme of version N goes
 * through the steps from N to 11, so an expected value may be the work of more than one step. Two
 * tests look at the registered translator itself: one counts its steps, the other applies step 0
 * to an XML tree and inspects the result by XPath. The others load a whole theme text into the
 * singleton and compare the resulting colours or bevel amounts.
 */
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/Document/Source/DocumentTranslator.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>

namespace
{
  class TSkinColorsTranslatorTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinColors::SCreateSingleton();
      mpColors = TSingleton<TSkinColors>::SInstance();
    }

    void TearDown() override
    {
      TSingleton<TSkinColors>::SDestroy();
    }

    // Loads a theme of the version with the elements; false when it failed.
    bool Load(int Version, const std::string& Elements)
    {
      return gLoadTheme(mpColors, "<?xml version=\"1.0\"?>\n<SkinColors doc_version=\"" +
        std::to_string(Version) + "\">" + Elements + "</SkinColors>\n").empty();
    }

    // Goes by key instead of index, so the tables below read like the theme files. An unknown key
    // is reported as a failure and the test goes on.
    std::string Color(const char* pKey)
    {
      for (int i = 0; i < TSkinColors::kNumberOfColors; ++i)
      {
        if (std::string(TSkinColors::SColorKey(i)) == pKey)
        {
          return gColorText(mpColors->Color(i).Value());
        }
      }
      ADD_FAILURE() << pKey;
      return std::string();
    }

    TSkinColors* mpColors = nullptr;
  };

  int SCount(xmlDocPtr pDocument, const char* pXPath)
  {
    xmlXPathContextPtr pContext = ::xmlXPathNewContext(pDocument);
    xmlXPathObjectPtr pResult = ::xmlXPathEvalExpression((const xmlChar*)pXPath, pContext);
    // A query that finds nothing counts 0; -1 stands for an expression that gave no node set at
    // all. The number is read before the result that owns it is freed.
    const int Count = (pResult && pResult->nodesetval) ? pResult->nodesetval->nodeNr : -1;
    ::xmlXPathFreeObject(pResult);
    ::xmlXPathFreeContext(pContext);
    return Count;
  }
}

TEST_F(TSkinColorsTranslatorTest, TwelveStepsRegisteredOnce)
{
  TDocumentTranslator* pTranslator = TDocumentTranslator::SFind(TString("SkinColors"));
  ASSERT_NE(pTranslator, nullptr);
  EXPECT_EQ(pTranslator->NumberOfVersionSteps(), 12);
  // The second registration must change nothing: the pointer stays the same and the counts below
  // are those of one registration.
  TSkinColors::SRegisterDocumentTranslator();
  EXPECT_EQ(TDocumentTranslator::SFind(TString("SkinColors")), pTranslator);

  // Step 0: 2 + 3 processors and, per renamed property, a rename and a move;
  // one removal per group.
  EXPECT_EQ(pTranslator->VersionStep(0)->NumberOfProcessors(), 5 + 2 * (15 + 7 + 9 + 4) + 4);
  // Steps 1 to 10 consist of one function each, while step 11 works by processors alone. A new
  // step changes the 12 above as well as these bounds.
  for (int Step = 1; Step <= 10; ++Step)
  {
    EXPECT_EQ(pTranslator->VersionStep(Step)->NumberOfProcessors(), 0) << Step;
    EXPECT_EQ(pTranslator->UpgradeFunctions(Step).Size(), 1) << Step;
  }
  EXPECT_EQ(pTranslator->VersionStep(11)->NumberOfProcessors(), 3);
  EXPECT_EQ(pTranslator->UpgradeFunctions(11).Size(), 0);
}

TEST_F(TSkinColorsTranslatorTest, VersionZeroPropertiesAreRenamedAndFlattened)
{
  // Version 0 nests its properties in group properties. Step 0 has to lift them to the root, where
  // a group's name may become part of theirs: "Back clipped" in mVuMeter turns into "VuMeter Back
  // Clipped".
  const std::string Xml =
    "<SkinColors>"
    "<Property name=\"mpSkinColors\">"
    "<Property name=\"mTextureSet\">Old</Property>"
    "<Property name=\"mMain\">"
    "<Property name=\"MainBack\">1,2,3</Property>"
    "<Property name=\"Slider\">4,5,6</Property>"
    "</Property>"
    "<Property name=\"mVuMeter\"><Property name=\"Back clipped\">7,8,9</Property></Property>"
    "</Property>"
    "</SkinColors>";
  xmlDocPtr pDocument = ::xmlReadMemory(Xml.data(), (int)Xml.size(), nullptr, nullptr, 0);
  ASSERT_NE(pDocument, nullptr);

  TDocumentTranslator* pTranslator = TDocumentTranslator::SFind(TString("SkinColors"));
  // Applies step 0 alone, so the names checked are halfway ones: Slider is called Fader here until
  // step 11 turns it back into Slider.
  pTranslator->VersionStep(0)->Apply(pDocument);

  EXPECT_EQ(SCount(pDocument, "/SkinColors/Property[@name='Main Back']"), 1);
  EXPECT_EQ(SCount(pDocument, "/SkinColors/Property[@name='Fader']"), 1);
  EXPECT_EQ(SCount(pDocument, "/SkinColors/Property[@name='VuMeter Back Clipped']"), 1);
  EXPECT_EQ(SCount(pDocument, "/SkinColors/Property[@name='TextureSet']"), 1);
  EXPECT_EQ(SCount(pDocument, "//Property[@name='mMain']"), 0);
  EXPECT_EQ(SCount(pDocument, "//Property[@name='mVuMeter']"), 0);
  EXPECT_EQ(SCount(pDocument, "//Property[@name='mpSkinColors']"), 0);
  EXPECT_EQ(SCount(pDocument, "//Property[@name='MainBack']"), 0);
  ::xmlFreeDoc(pDocument);
}

TEST_F(TSkinColorsTranslatorTest, OldThemes)
{
  struct TCase
  {
    const char* mpName;
    int mVersion;
    std::string mElements;
    // Holds only the colours that the case is about; the remaining ones are not compared.
    std::vector<std::pair<const char*, const char*> > mExpected;
  };
  // In the step 4 rows the body font becomes three quarters itself and one quarter background:
  // 0.75 * 100 + 0.25 * 200 = 125. The step 5 icons fit the same shares, 0.75 * 0 + 0.25 * 200 =
  // 50; where the button font equals the background, 200 and 200, the value-box font 0 takes its
  // place. In the step 9 row both unused fonts lie midway between the default pattern font and the
  // main background, (10 + 100) / 2 = 55; the highlighted font 20 would give 60.
  const TCase Cases[] =
  {
    { "version 11 renames", 11,
      "<Mute_State>1,2,3</Mute_State><SliderBar_Back>4,5,6</SliderBar_Back>"
      "<Fader>7,8,9</Fader>",
      { { "Pattern_Mute_State", "1,2,3" }, { "Scrollbar", "4,5,6" }, { "Slider", "7,8,9" } } },
    { "version 6 forces the mapping colours", 6,
      "<Midi_Mapping_Back>0,255,0</Midi_Mapping_Back><Midi_Mapping_Font>9,9,9</Midi_Mapping_Font>",
      { { "Midi_Mapping_Back", "255,0,0" }, { "Midi_Mapping_Font", "0,0,0" } } },
    { "step 4 mixes the body font", 4,
      "<Body_Font>100,100,100</Body_Font><Body_Back>200,200,200</Body_Back>",
      { { "Body_Font", "125,125,125" }, { "Strong_Body_Font", "79,79,79" } } },
    { "step 4 brightens a bright strong font", 4,
      "<Body_Font>200,200,200</Body_Font><Body_Back>0,0,0</Body_Back>",
      { { "Body_Font", "150,150,150" }, { "Strong_Body_Font", "248,248,248" } } },
    { "step 10 keeps a close alternate", 10,
      "<Main_Back>162,162,162</Main_Back><Alternate_Main_Back>153,153,153</Alternate_Main_Back>"
      "<Main_Font>10,20,30</Main_Font><Alternate_Main_Font>1,1,1</Alternate_Main_Font>",
      { { "Alternate_Main_Back", "153,153,153" }, { "Alternate_Main_Font", "1,1,1" } } },
    { "step 10 repairs a distant alternate", 10,
      "<Main_Back>162,162,162</Main_Back><Alternate_Main_Back>100,100,100</Alternate_Main_Back>"
      "<Main_Font>10,20,30</Main_Font><Alternate_Main_Font>1,1,1</Alternate_Main_Font>",
      { { "Alternate_Main_Back", "136,136,136" }, { "Alternate_Main_Font", "10,20,30" } } },
    { "step 10 lifts a dark main background", 10,
      "<Main_Back>60,60,60</Main_Back><Alternate_Main_Back>0,0,0</Alternate_Main_Back>",
      { { "Alternate_Main_Back", "91,91,91" } } },
    { "step 9 derives the pattern fonts", 9,
      "<Pattern_Default_Font>10,10,10</Pattern_Default_Font>"
      "<Pattern_Highlighted_Font>20,20,20</Pattern_Highlighted_Font>"
      "<Main_Back>100,100,100</Main_Back>",
      { { "Pattern_Default_Font_Other", "10,10,10" }, { "Pattern_Highlighted_Font_DspFx", "20,20,20" },
        { "Pattern_Default_Font_Unused", "55,55,55" },
        { "Pattern_Highlighted_Font_Unused", "55,55,55" } } },
    { "step 8 copies the value-box font", 8, "<ValueBox_Font>5,6,7</ValueBox_Font>",
      { { "Pattern_Mute_State", "5,6,7" }, { "Automation_Marker_Diamond", "5,6,7" } } },
    { "step 7 darkens a highlight close to the button", 7,
      "<ValueBox_Font>200,200,200</ValueBox_Font><Button_Back>250,250,250</Button_Back>",
      { { "Button_Highlight_Font", "99,99,99" } } },
    { "step 7 keeps a distant highlight", 7,
      "<ValueBox_Font>0,0,0</ValueBox_Font><Button_Back>250,250,250</Button_Back>",
      { { "Button_Highlight_Font", "0,0,0" } } },
    { "step 5 icons unlike their background", 5,
      "<Button_Font>0,0,0</Button_Font><ValueBox_Back>200,200,200</ValueBox_Back>",
      { { "ValueBox_Font_Icons", "50,50,50" } } },
    { "step 5 icons too close to their background", 5,
      "<Button_Font>200,200,200</Button_Font><ValueBox_Font>0,0,0</ValueBox_Font>"
      "<ValueBox_Back>200,200,200</ValueBox_Back>",
      { { "ValueBox_Font_Icons", "50,50,50" } } },
    { "step 2 alternates", 2, "<Main_Back>100,100,100</Main_Back><Main_Font>0,0,0</Main_Font>",
      { { "Alternate_Main_Back", "98,98,98" } } },
    { "step 1 with a black highlighted font keeps the five", 1,
      "<Pattern_Highlighted_Font>0,0,0</Pattern_Highlighted_Font>"
      "<Pattern_Highlighted_Font_Volume>1,2,3</Pattern_Highlighted_Font_Volume>",
      { { "Pattern_Default_Font_Volume", "189,255,199" },
        { "Pattern_Highlighted_Font_Volume", "1,2,3" } } },
    { "step 1 scales the highlighted fonts", 1,
      "<Pattern_Default_Font>100,100,100</Pattern_Default_Font>"
      "<Pattern_Highlighted_Font>50,50,50</Pattern_Highlighted_Font>",
      { { "Pattern_Highlighted_Font_Volume", "93,126,98" } } },
    { "step 0 without properties", 0, "<Button_Back>200,200,200</Button_Back>",
      { { "VuMeter_Peak", "200,40,40" }, { "Selected_Button_Font", "200,200,200" },
        { "Scrollbar", "228,228,228" } } },
  };

  // Step 10 keeps 153 beside 162 but replaces 100, and the font goes along with the background:
  // the alternate font then becomes the main font 10,20,30. Step 1 scales by highlighted over
  // default font, 50 / 100, which brings 189,255,199 to about half. A black highlighted font would
  // scale everything to black, so in that case the theme's own value stays.
  for (const TCase& Case : Cases)
  {
    // Stops at a failed load, since the colours would then not come from the case's theme.
    ASSERT_TRUE(Load(Case.mVersion, Case.mElements)) << Case.mpName;
    for (const auto& rExpected : Case.mExpected)
    {
      EXPECT_EQ(Color(rExpected.first), rExpected.second) << Case.mpName << ": " << rExpected.first;
    }
  }
}

TEST_F(TSkinColorsTranslatorTest, StepThreeTurnsExponentsIntoAmounts)
{
  struct TCase { const char* mpOld; float mExpected; };
  // An amount of 0 is raised to 0.1 and 1.5 comes out as 2; 1 and 2 stay as they are.
  const TCase Cases[] = { { "1", 1.0f }, { "2", 2.0f }, { "0", 0.1f }, { "1.5", 2.0f } };
  for (const TCase& Case : Cases)
  {
    ASSERT_TRUE(Load(3, std::string("<ButtonBevalAmount>") + Case.mpOld +
      "</ButtonBevalAmount><BodyBevalAmount>" + Case.mpOld + "</BodyBevalAmount>"));
    EXPECT_NEAR(mpColors->ButtonBevalAmount().Value(), Case.mExpected, 1e-5f) << Case.mpOld;
    EXPECT_NEAR(mpColors->BodyBevalAmount().Value(), Case.mExpected, 1e-5f) << Case.mpOld;
  }
  // A current theme keeps its amounts.
  ASSERT_TRUE(Load(12, "<ButtonBevalAmount>0</ButtonBevalAmount>"));
  // Version 12 runs no step, so 0 is not raised to 0.1 here.
  EXPECT_FLOAT_EQ(mpColors->ButtonBevalAmount().Value(), 0.0f);
}
