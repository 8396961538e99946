/*
 * Tests how TSkin builds, tints, reloads and replaces its 44 textures, and how its colour
 * functions follow the skin colours. A test usually picks a texture set in TSkinColors, creates or
 * reloads the skin, then gathers the textures and examines class, path and tint. Both objects are
 * singletons per context, so the fixture creates the colours first and destroys the skin before
 * them. Texture sets are real folders shared by the tests, so TearDown removes the special ones
 * and rebuilds "Default". A skin subclass installed through the create hook counts its objects and
 * makes loading fail on demand.
 */
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Graphics/Test/MemoryGraphPort.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace
{
  // Skin colours by index.
  enum
  {
    kBodyBack = 4,
    kButtonBack = 7,
    kSelectedButtonBack = 10,
    kScrollbar = 23,
    kSlider = 24
  };

  // Wraps setting elements into a complete theme document. Nothing is escaped, so the elements
  // must already be valid XML.
  std::string STheme(const std::string& Elements)
  {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SkinColors doc_version=\"12\">" +
      Elements + "</SkinColors>\n";
  }

  bool SEndsWith(const TString& Text, const std::string& End)
  {
    const std::string Utf8 = gUtf8(Text);
    // The length test has to come first: both sizes are unsigned, so for a shorter text the
    // subtraction would wrap around and compare would throw.
    return Utf8.size() >= End.size() && Utf8.compare(Utf8.size() - End.size(), End.size(), End) == 0;
  }

  // Not reset in SetUp. It returns to zero because TearDown destroys the skin after every test.
  int sLiveTestSkins = 0;
  // Counts calls that reach the subclass, including those that end in the exception. Reset in
  // SetUp.
  int sReloadOverrides = 0;

  // A host's skin: counts its objects, and its textures fail to load for
  // any set but "None".
  class TTestSkin : public TSkin
  {
  public:
    TTestSkin() { ++sLiveTestSkins; }
    ~TTestSkin() override { --sLiveTestSkins; }

    void ReloadTextures() override
    {
      ++sReloadOverrides;
      if (TSingleton<TSkinColors>::SInstance()->TextureSet().Value() != TString("None"))
      {
        // Thrown before the base class is called, so a failed load does not touch the textures the
        // skin already has.
        throw TReadableException(TString("no bitmap"));
      }
      TSkin::ReloadTextures();
    }
  };

  TSkin* SCreateTestSkin()
  {
    return new TTestSkin();
  }

  // The 44 textures of a skin in field order.
  std::vector<TTexture*> STextures(TSkin* pSkin)
  {
    std::vector<TTexture*> Textures;
    // Pointers to the accessors that take a type from 0 to 2. Twelve of them give 36 textures; the
    // two single buttons and two round groups of three make up the 44. The order here has to match
    // the group table of the file and class test.
    TTexture* (TSkin::* const kTriples[])(int) =
    {
      &TSkin::BodyTexture, &TSkin::InnerBodyTexture, &TSkin::PanelTexture,
      &TSkin::ControlBarTexture, &TSkin::HSliderTexture, &TSkin::VSliderTexture,
      &TSkin::HScrollBarTexture, &TSkin::VScrollBarTexture, &TSkin::VScrollBarDimTexture,
      &TSkin::HScrollBarDimTexture, &TSkin::ButtonTexture, &TSkin::PressedButtonTexture
    };
    for (auto pAccessor : kTriples)
    {
      for (int Type = 0; Type < 3; ++Type)
      {
        Textures.push_back((pSkin->*pAccessor)(Type));
      }
    }
    Textures.push_back(pSkin->SingleButtonTexture());
    Textures.push_back(pSkin->SinglePressedButtonTexture());
    for (int Type = 0; Type < 3; ++Type)
    {
      Textures.push_back(pSkin->RoundButtonTexture(Type));
    }
    for (int Type = 0; Type < 3; ++Type)
    {
      Textures.push_back(pSkin->PressedRoundButtonTexture(Type));
    }
    return Textures;
  }

  // Checks that every texture is the flat kind, which draws without a file and so has an empty
  // path. An assertion that fails in here ends only this helper, not the calling test; pWhy tells
  // which call it was.
  void SExpectFlat(TSkin* pSkin, const char* pWhy)
  {
    const std::vector<TTexture*> Textures = STextures(pSkin);
    ASSERT_EQ(Textures.size(), 44u);
    for (size_t i = 0; i < Textures.size(); ++i)
    {
      ASSERT_NE(Textures[i], nullptr) << pWhy << " " << i;
      EXPECT_NE(dynamic_cast<TVoidRecolorableTexture*>(Textures[i]), nullptr) << pWhy << " " << i;
      EXPECT_TRUE(Textures[i]->Path().IsEmpty()) << pWhy << " " << i;
    }
  }

  class TSkinTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      TSkinTestEnvironment::SResetSkinColorResources();
      TSkinTestEnvironment::sMessages.clear();
      TSkin::SSetCreateHook(nullptr);
      sReloadOverrides = 0;
      // No skin is created here, so that each test can choose its texture set or hook beforehand.
      TSkinColors::SCreateSingleton();
    }

    void TearDown() override
    {
      // Also runs after a failed assertion, so neither a skin nor a hook nor a damaged texture
      // folder is left for the next test.
      TSkin::SDestroySingleton();
      TSingleton<TSkinColors>::SDestroy();
      TSkin::SSetCreateHook(nullptr);
      TSkinTestEnvironment::SRemoveTextureSet("Broken");
      TSkinTestEnvironment::SRemoveTextureSet("Variant");
      TSkinTestEnvironment::SRemoveTextureSet("Real");
      // Written anew, since a test may have run with this folder altered.
      TSkinTestEnvironment::SMakeTextureSet("Default");
    }

    TSkinColors* Colors() { return TSingleton<TSkinColors>::SInstance(); }

    // Replaces the current skin. Pointers to the old skin and to its textures are invalid
    // afterwards, so tests must fetch them again.
    TSkin* CreateSkin()
    {
      TSkin::SDestroySingleton();
      TSkin::SCreateSingleton();
      return TSingleton<TSkin>::SInstance();
    }
  };
}

TEST_F(TSkinTest, FlatTexturesForNoneAndForAnIncompleteSet)
{
  // "None" needs no folder and names no file.
  Colors()->TextureSet().SetValue(TString("None"));
  TSkin* pSkin = CreateSkin();
  ASSERT_NE(pSkin, nullptr);
  SExpectFlat(pSkin, "None");
  const std::vector<TTexture*> Textures = STextures(pSkin);
  // A set drops duplicates, so 44 entries prove that no two accessors share one object.
  EXPECT_EQ(std::set<TTexture*>(Textures.begin(), Textures.end()).size(), 44u);

  // One file missing makes every texture flat, not only its own.
  TSkinTestEnvironment::SMakeTextureSet("Broken", {}, { "BodyTexture.bmp" });
  EXPECT_FALSE(TSkin::SIsValidTextureSet(TString("Broken")));
  Colors()->TextureSet().SetValue(TString("Broken"));
  pSkin->ReloadTextures();
  SExpectFlat(pSkin, "Broken");

  // A name that is not a single folder name is no set either.
  TSkinTestEnvironment::SMakeTextureSet("Default");
  // The path leads to a complete folder that was just made, so only the form of the name can be
  // the reason for the refusal.
  Colors()->TextureSet().SetValue(TString("../Textures/Default"));
  pSkin->ReloadTextures();
  SExpectFlat(pSkin, "outside path");

  // Flat textures still carry their tints.
  EXPECT_EQ(gColorText(pSkin->BodyTexture(0)->Color()), gColorText(gSkinColor(kBodyBack)));

  // A context without skin colours gets a flat, untinted skin.
  TSingleton<TSkinColors>::SDestroy();
  pSkin = CreateSkin();
  ASSERT_NE(pSkin, nullptr);
  SExpectFlat(pSkin, "no skin colours");
  // Black is the colour of a texture that was never tinted.
  EXPECT_EQ(gColorText(pSkin->BodyTexture(0)->Color()), "0,0,0");
}

TEST_F(TSkinTest, SetTexturesHaveTheirFilesClassesAndOrientations)
{
  Colors()->TextureSet().SetValue(TString("Default"));
  TSkin* pSkin = CreateSkin();
  const std::vector<TTexture*> Textures = STextures(pSkin);

  // Per texture: file, class (0 plain, 1 panel, 2 button, 3 round button),
  // panel flag.
  struct TExpected { const char* mpFile; int mKind; bool mFlag; };
  // One row for each group in STextures order. The dimmed scroll bars reuse the files of the
  // normal ones, with the vertical group before the horizontal one.
  const TExpected kGroups[16] =
  {
    { "BodyTexture.bmp", 0, false }, { "InnerBodyTexture.bmp", 0, false },
    { "PanelBlending.bmp", 1, false }, { "ControlBarBlending.bmp", 1, false },
    { "HSliderBlending.bmp", 1, false }, { "VSliderBlending.bmp", 1, true },
    { "HScrollBarBlending.bmp", 1, false }, { "VScrollBarBlending.bmp", 1, true },
    { "VScrollBarBlending.bmp", 1, true }, { "HScrollBarBlending.bmp", 1, false },
    { "ButtonBlending.bmp", 2, false }, { "PressedButtonBlending.bmp", 2, false },
    { "ButtonBlending.bmp", 2, false }, { "PressedButtonBlending.bmp", 2, false },
    { "RoundButtonBlending.bmp", 3, false }, { "PressedRoundButtonBlending.bmp", 3, false }
  };
  size_t Index = 0;
  for (int Group = 0; Group < 16; ++Group)
  {
    // Groups 12 and 13 are the single buttons with one texture each. The other 14 groups have
    // three: 14 × 3 + 2 = 44.
    const int Count = (Group == 12 || Group == 13) ? 1 : 3;
    for (int i = 0; i < Count; ++i, ++Index)
    {
      TTexture* pTexture = Textures[Index];
      const TExpected& Expected = kGroups[Group];
      ASSERT_NE(pTexture, nullptr) << Group;
      EXPECT_EQ(gUtf8(pTexture->Path()),
        TSkinTestEnvironment::sResources + "Skin/Textures/Default/" + Expected.mpFile) << Group;
      TPanelTexture* pPanel = dynamic_cast<TPanelTexture*>(pTexture);
      switch (Expected.mKind)
      {
      case 0:
        EXPECT_EQ(pPanel, nullptr) << Group;
        // A flat texture here would mean that the skin had fallen back, although the set is
        // complete.
        EXPECT_EQ(dynamic_cast<TVoidRecolorableTexture*>(pTexture), nullptr) << Group;
        break;
      case 1:
        ASSERT_NE(pPanel, nullptr) << Group;
        // A button texture can pass as a panel too, so the cast above is not enough to tell a pure
        // panel.
        EXPECT_EQ(dynamic_cast<TButtonTexture*>(pTexture), nullptr) << Group;
        EXPECT_EQ(dynamic_cast<TRoundButtonTexture*>(pTexture), nullptr) << Group;
        break;
      case 2:
        EXPECT_NE(dynamic_cast<TButtonTexture*>(pTexture), nullptr) << Group;
        break;
      default:
        EXPECT_NE(dynamic_cast<TRoundButtonTexture*>(pTexture), nullptr) << Group;
        break;
      }
      // Decided by the cast and not by the group's kind, so the flag is checked on whatever turns
      // out to be a panel. IsHorizontal is expected to be true for the groups with V files and
      // false for the rest.
      if (pPanel)
      {
        EXPECT_EQ(pPanel->IsHorizontal(), Expected.mFlag) << Group;
      }
    }
  }
  // Makes sure that the group table has covered the whole list.
  EXPECT_EQ(Index, 44u);
  // One file, two groups, separate objects.
  EXPECT_NE(pSkin->HScrollBarTexture(0), pSkin->HScrollBarDimTexture(0));

  // A "Win.bmp" variant alone makes the set valid and is used; with both
  // forms the variant wins.
  TSkinTestEnvironment::SMakeTextureSet("Variant", { "PanelBlending.bmp" });
  // Two bytes will do, because this test looks at paths and never draws the textures. With both
  // files present the choice between them can be seen.
  TSkinTestEnvironment::SWriteResource("Skin/Textures/Variant/BodyTexture.bmp", "BM");
  TSkinTestEnvironment::SWriteResource("Skin/Textures/Variant/BodyTextureWin.bmp", "BM");
  EXPECT_TRUE(TSkin::SIsValidTextureSet(TString("Variant")));
  Colors()->TextureSet().SetValue(TString("Variant"));
  pSkin->ReloadTextures();
  for (int Type = 0; Type < 3; ++Type)
  {
    EXPECT_TRUE(SEndsWith(pSkin->PanelTexture(Type)->Path(), "/Variant/PanelBlendingWin.bmp"))
      << gUtf8(pSkin->PanelTexture(Type)->Path());
    EXPECT_TRUE(SEndsWith(pSkin->BodyTexture(Type)->Path(), "/Variant/BodyTextureWin.bmp"));
    // A file that exists only under its plain name is still used, so the two forms may be mixed
    // within a set.
    EXPECT_TRUE(SEndsWith(pSkin->ControlBarTexture(Type)->Path(),
      "/Variant/ControlBarBlending.bmp"));
  }
}

TEST_F(TSkinTest, TintsFollowTheSkinColoursAndLeaveTheSingleButtonsAlone)
{
  TSkin* pSkin = CreateSkin();
  // Real and flat textures must receive the same tints, so the whole table runs for both.
  for (const char* pSet : { "Default", "None" })
  {
    Colors()->TextureSet().SetValue(TString(pSet));
    // Set again on each pass, since the end of the loop changes the body colour. The colours
    // differ from each other so that a group tinted from the wrong one is noticed.
    Colors()->Color(kBodyBack).SetValue(TColor(120, 60, 30));
    Colors()->Color(kButtonBack).SetValue(TColor(100, 100, 100));
    Colors()->Color(kSelectedButtonBack).SetValue(TColor(10, 200, 90));
    Colors()->Color(kScrollbar).SetValue(TColor(80, 90, 100));
    Colors()->Color(kSlider).SetValue(TColor(30, 150, 220));
    pSkin->ReloadTextures();

    const TColor Body = gSkinColor(kBodyBack);
    // The inner body starts from a darkened body colour, and its light and dark types are then
    // shaded from that result, not from the body.
    const TColor InnerBody = gSkinShade(Body, 0.7142857f);
    const TColor Button = gSkinColor(kButtonBack);
    const TColor Selected = gSkinColor(kSelectedButtonBack);
    const TColor DimScroll = gSkinShade(gSkinColor(kScrollbar), 0.7142857f);
    struct TCase { const char* mpName; TTexture* pTexture; TColor mTint; };
    // Filled only after the reload, which replaces the texture objects. Type 0 is the plain tint,
    // 1 the light and 2 the dark one. Buttons use 1.5 and its reciprocal; the other groups use 1.4
    // and its reciprocal.
    const TCase Cases[] =
    {
      { "body normal", pSkin->BodyTexture(0), Body },
      { "body light", pSkin->BodyTexture(1), gSkinShade(Body, 1.4f) },
      { "body dark", pSkin->BodyTexture(2), gSkinShade(Body, 0.71428573f) },
      { "inner body normal", pSkin->InnerBodyTexture(0), InnerBody },
      { "inner body light", pSkin->InnerBodyTexture(1), gSkinShade(InnerBody, 1.4f) },
      { "panel dark", pSkin->PanelTexture(2), gSkinShade(Body, 0.71428573f) },
      { "control bar", pSkin->ControlBarTexture(0), Body },
      { "h slider light", pSkin->HSliderTexture(1), gSkinShade(gSkinColor(kSlider), 1.4f) },
      { "v slider", pSkin->VSliderTexture(0), gSkinColor(kSlider) },
      { "h scroll bar", pSkin->HScrollBarTexture(0), gSkinColor(kScrollbar) },
      { "v scroll bar dark", pSkin->VScrollBarTexture(2),
        gSkinShade(gSkinColor(kScrollbar), 0.71428573f) },
      { "v scroll bar dim", pSkin->VScrollBarDimTexture(0), DimScroll },
      { "h scroll bar dim dark", pSkin->HScrollBarDimTexture(2),
        gSkinShade(DimScroll, 0.71428573f) },
      { "button", pSkin->ButtonTexture(0), Button },
      { "button light", pSkin->ButtonTexture(1), gSkinShade(Button, 1.5f) },
      { "button dark", pSkin->ButtonTexture(2), gSkinShade(Button, 0.6666667f) },
      { "pressed button light", pSkin->PressedButtonTexture(1), gSkinShade(Selected, 1.5f) },
      { "round button dark", pSkin->RoundButtonTexture(2), gSkinShade(Button, 0.6666667f) },
      { "pressed round button", pSkin->PressedRoundButtonTexture(0), Selected },
      { "single button", pSkin->SingleButtonTexture(), TColor(0, 0, 0) },
      { "single pressed button", pSkin->SinglePressedButtonTexture(), TColor(0, 0, 0) },
    };
    for (const TCase& Case : Cases)
    {
      EXPECT_EQ(gColorText(Case.pTexture->Color()), gColorText(Case.mTint))
        << pSet << " " << Case.mpName;
    }
    // The shades really differ, so the table tells the groups apart.
    EXPECT_NE(gColorText(Body), gColorText(InnerBody));
    // Guards the table against rounding: if both factors gave the same grey, a button shaded with
    // the wrong one would go unnoticed.
    EXPECT_NE(gColorText(gSkinShade(Button, 1.5f)), gColorText(gSkinShade(Button, 1.4f)));

    // A colour change alone does not re-tint; UpdateTextureColors does.
    Colors()->Color(kBodyBack).SetValue(TColor(1, 2, 3));
    EXPECT_EQ(gColorText(pSkin->BodyTexture(0)->Color()), gColorText(Body)) << pSet;
    // Tints are stored in the textures, so a changed colour setting shows only after this call or
    // a reload. The single buttons stay black even then.
    pSkin->UpdateTextureColors();
    EXPECT_EQ(gColorText(pSkin->BodyTexture(0)->Color()), "1,2,3") << pSet;
    EXPECT_EQ(gColorText(pSkin->SingleButtonTexture()->Color()), "0,0,0") << pSet;
  }
}

TEST_F(TSkinTest, ColourOperationsUseTheSkinGamma)
{
  TSkin* pSkin = CreateSkin();
  const TColor Grey(100, 100, 100);
  struct TCase { float mContrast; float mGamma; };
  // The middle and two outer contrast values with the gamma each must give; a higher contrast
  // means a higher gamma.
  for (const TCase& Case : { TCase{ 0.0f, 1.65f }, TCase{ 5.0f, 3.0f }, TCase{ -5.0f, 0.2f } })
  {
    Colors()->ContrastAdjustment().SetValue(Case.mContrast);
    EXPECT_FLOAT_EQ(gSkinGamma(), Case.mGamma);
    TColor Expected(Grey);
    // Changes the colour in place, hence the copy of Grey. The skin's function must give the same
    // result with the gamma filled in by itself.
    Expected.AdjustBrightness(0.5f, Case.mGamma);
    EXPECT_EQ(gColorText(pSkin->AdjustColorBrightness(Grey, 0.5f)), gColorText(Expected))
      << Case.mContrast;
  }
  // Back to neutral, so that the checks below run with gamma 1.65.
  Colors()->ContrastAdjustment().SetValue(0.0f);

  // The colour types; any other type leaves the colour.
  EXPECT_EQ(gColorText(pSkin->ColorOfType(Grey, 0)), "100,100,100");
  // Type 7 does not exist and must return the colour unchanged, just as type 0 does.
  EXPECT_EQ(gColorText(pSkin->ColorOfType(Grey, 7)), "100,100,100");
  EXPECT_EQ(gColorText(pSkin->ColorOfType(Grey, 1)), gColorText(gSkinShade(Grey, 1.4f)));
  EXPECT_EQ(gColorText(pSkin->ColorOfType(Grey, 2)), gColorText(gSkinShade(Grey, 0.71428573f)));

  Colors()->Color(kBodyBack).SetValue(TColor(200, 100, 51));
  Colors()->Color(1).SetValue(TColor(255, 0, 0));
  // The average of the body colour and colour 1, rounded down: (200 + 255) / 2 = 227, (100 + 0) /
  // 2 = 50, (51 + 0) / 2 = 25.
  EXPECT_EQ(gColorText(pSkin->MidBodyColor()), "227,50,25");
  EXPECT_EQ(gColorText(pSkin->BodyFrameColor()),
    gColorText(gSkinShade(TColor(200, 100, 51), 0.6896551f)));
  EXPECT_EQ(gColorText(pSkin->SeparatorColor()),
    gColorText(gSkinShade(TColor(200, 100, 51), 0.6060606f)));
  EXPECT_EQ(gColorText(pSkin->OutlineColor(Grey)), gColorText(gSkinShade(Grey, 0.25f)));
  EXPECT_EQ(gColorText(pSkin->DimmedColor(Grey)), gColorText(gSkinShade(Grey, 0.6060606f)));
}

TEST_F(TSkinTest, HookSubclassInEveryContextEachItsOwn)
{
  TSkin::SSetCreateHook(SCreateTestSkin);
  TSkin* pFirst = CreateSkin();
  ASSERT_NE(dynamic_cast<TTestSkin*>(pFirst), nullptr);
  EXPECT_EQ(sLiveTestSkins, 1);
  // Built with the base's reload while the subclass was not there yet.
  EXPECT_EQ(sReloadOverrides, 0);
  // Real textures are present although the subclass refuses every set but "None", so they can only
  // come from the base class's loading during construction.
  EXPECT_NE(dynamic_cast<TPanelTexture*>(pFirst->PanelTexture(0)), nullptr);

  TSkinColors* pFirstColors = Colors();
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    // Makes the new context current until the end of the block. The block has to close before the
    // context is destroyed, so that the first context is current again.
    const TGlobalStorage::TContextSwitch Switch(Context);
    // No create call is made in this context, yet a skin is there, and it went through the same
    // hook.
    TSkin* pSecond = TSingleton<TSkin>::SInstance();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    EXPECT_NE(dynamic_cast<TTestSkin*>(pSecond), nullptr);
    EXPECT_EQ(sLiveTestSkins, 2);
    // Its textures are its own, from its own skin colours.
    EXPECT_NE(pSecond->BodyTexture(0), pFirst->BodyTexture(0));
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), pFirstColors);
  }
  TGlobalStorage::SDestroyContext(Context);
  // Destroying the context has deleted its skin, while the first context kept its own.
  EXPECT_EQ(sLiveTestSkins, 1);
  EXPECT_EQ(TSingleton<TSkin>::SInstance(), pFirst);

  // A hook installed later affects only later skins.
  TSkin::SSetCreateHook(nullptr);
  EXPECT_EQ(TSingleton<TSkin>::SInstance(), pFirst);
  TSkin* pPlain = CreateSkin();
  // CreateSkin destroyed the hooked skin first, so no object of the subclass remains.
  EXPECT_EQ(sLiveTestSkins, 0);
  EXPECT_EQ(dynamic_cast<TTestSkin*>(pPlain), nullptr);
}

TEST_F(TSkinTest, ThemeLoadsRebuildTheTexturesAndABrokenSetFallsBackToNone)
{
  TSkin* pSkin = CreateSkin();
  // Used only as an address to compare with; the reload replaces the texture it points to.
  TTexture* pBefore = pSkin->BodyTexture(0);
  // An empty result means that the theme was loaded. No explicit reload follows: the loading
  // itself must rebuild and tint the textures.
  EXPECT_EQ(gLoadTheme(Colors(), STheme("<Body_Back>10,20,30</Body_Back>"
    "<TextureSet>Default</TextureSet>")), "");
  EXPECT_NE(pSkin->BodyTexture(0), pBefore);
  EXPECT_EQ(dynamic_cast<TVoidRecolorableTexture*>(pSkin->BodyTexture(0)), nullptr);
  EXPECT_EQ(gColorText(pSkin->BodyTexture(0)->Color()), "10,20,30");

  EXPECT_EQ(gLoadTheme(Colors(), STheme("<TextureSet>None</TextureSet>")), "");
  SExpectFlat(pSkin, "theme None");
  // Choosing "None" on purpose is not an error, so the user gets no message.
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());

  // A set whose textures fail: "None", reloaded, and one message.
  TSkin::SSetCreateHook(SCreateTestSkin);
  pSkin = CreateSkin();
  // The load still reports success, because a broken texture set does not make the theme itself
  // invalid.
  EXPECT_EQ(gLoadTheme(Colors(), STheme("<TextureSet>Default</TextureSet>")), "");
  EXPECT_EQ(gUtf8(Colors()->TextureSet().Value()), "None");
  // The first call throws for "Default"; the second runs after the switch to "None" and succeeds.
  // Construction adds no call, as it uses the base version.
  EXPECT_EQ(sReloadOverrides, 2);
  SExpectFlat(pSkin, "broken set");
  ASSERT_EQ(TSkinTestEnvironment::sMessages.size(), 1u);
  EXPECT_EQ(TSkinTestEnvironment::sMessages[0], "The texture set 'Default' seems incomplete or "
    "broken. Switching back to the default set. (Error: 'no bitmap')");
}

TEST_F(TSkinTest, PanelTexturesFollowTheBevelAmountOfTheirGroup)
{
  // Initialised only if that has not been done yet, since other tests in the same program may
  // already use the library.
  if (!gFreeImageInitialized())
  {
    FreeImage_Initialise(FALSE);
  }
  // Drawing needs a graphics port to create surfaces, so it has to exist before the textures are
  // drawn.
  TSingleton<TGraphPort>::SCreate(GraphicsTest::TMemoryGraphPort::SCreateInstance);
  const std::string Folder = TSkinTestEnvironment::sResources + "Skin/Textures/Real/";
  std::filesystem::create_directories(Folder);
  // These textures are really drawn, so each file must hold a readable image. Writing the skin's
  // own list of names makes the set complete.
  for (const char* pFile : TSkin::skTextureFileNames)
  {
    ASSERT_TRUE(GraphicsTest::gWriteSolidImageFile(Folder + pFile, 4, 4, 0x808080));
  }
  Colors()->TextureSet().SetValue(TString("Real"));
  TSkin* pSkin = CreateSkin();

  struct TCase { const char* mpName; TTexture* mpTexture; bool mBody; };
  // mBody tells which of the two bevel settings a texture depends on. Panel and control bar follow
  // the body; sliders, scroll bars and all buttons follow the button setting.
  const TCase Cases[] =
  {
    { "panel", pSkin->PanelTexture(0), true },
    { "control bar", pSkin->ControlBarTexture(1), true },
    { "h slider", pSkin->HSliderTexture(0), false },
    { "v scroll bar dim", pSkin->VScrollBarDimTexture(2), false },
    { "button", pSkin->ButtonTexture(0), false },
    { "single pressed button", pSkin->SinglePressedButtonTexture(), false },
    { "round button", pSkin->RoundButtonTexture(1), false },
  };
  TPtr<TSurface> pTarget = GraphicsTest::TMemoryGraphPort::SInstance()->CreateOffscreenSurface(
    TPointT<int>(30, 30), 0, TSurface::TPresentCallback());
  // Drawing fills a texture's size cache, which the checks below use as their signal. A failed
  // assertion leaves only the lambda.
  const auto DrawAll = [&]() {
    for (const TCase& Case : Cases)
    {
      Case.mpTexture->DrawRect(pTarget, TRectT<int>(0, 0, 20, 10));
      ASSERT_FALSE(Case.mpTexture->CachedSizes().IsEmpty()) << Case.mpName;
    }
  };

  DrawAll();
  Colors()->BodyBevalAmount().SetValue(2.0f);
  for (const TCase& Case : Cases)
  {
    // A new body bevel must empty the caches of the body group, whose images were made with the
    // old value, and leave the others alone.
    EXPECT_EQ(Case.mpTexture->CachedSizes().IsEmpty(), Case.mBody) << Case.mpName;
  }
  // Fills the emptied caches again. Without this the body group would still be empty and could not
  // show that the button setting leaves it alone.
  DrawAll();
  Colors()->ButtonBevalAmount().SetValue(2.0f);
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(Case.mpTexture->CachedSizes().IsEmpty(), !Case.mBody) << Case.mpName;
  }

  // Surface and skin are released before the graphics port that their drawing relied on. TearDown
  // asks for the skin's destruction again and then finds none.
  pTarget = nullptr;
  TSkin::SDestroySingleton();
  TSingleton<TGraphPort>::SDestroy();
}
