/*
 * Creates the skin, finds and checks texture sets, and derives the colours that textures and
 * drawing code use. The constructor loads the textures through ReloadTextures, which hands
 * TextureTint to mTextures as a callback that turns a group and a colour type into a tint, using
 * the kGroupTints table. Skin colours are looked up at every call, but a texture keeps the tint it
 * was given. After a change of colours UpdateTextureColors therefore has to run, and after a
 * change of texture set ReloadTextures.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"

namespace
{
  // Skin colours by index.
  enum
  {
    kMainFont = 1,
    kBodyBack = 4,
    kButtonBack = 7,
    kSelectedButtonBack = 10,
    kScrollbar = 23,
    kSlider = 24
  };

  const char* const kNoTextureSet = "None";

  enum TTint
  {
    // ColorOfType of the colour.
    kTypeTint,
    // The colour, 1.5 and 0.6666667 times as bright.
    kButtonTint,
    // Tinted by the drawing before use.
    kNoTint
  };

  // The tint of a texture group: a skin colour, its brightness and how the
  // three shades derive from it.
  struct TGroupTint
  {
    int mColorIndex;
    float mBrightness;
    TTint mTint;
  };

  // TextureTint indexes this with the group number, so the rows have to keep the order of
  // TSkinTextures::TGroup. The factor 0.7142857 is about 1/1.4, the same step down that
  // ColorOfType makes for kDarkColor.
  const TGroupTint kGroupTints[TSkinTextures::kNumberOfGroups] =
  {
    { kBodyBack, 1.0f, kTypeTint },
    { kBodyBack, 0.7142857f, kTypeTint },
    { kBodyBack, 1.0f, kTypeTint },
    { kBodyBack, 1.0f, kTypeTint },
    { kSlider, 1.0f, kTypeTint },
    { kSlider, 1.0f, kTypeTint },
    { kScrollbar, 1.0f, kTypeTint },
    { kScrollbar, 1.0f, kTypeTint },
    { kScrollbar, 0.7142857f, kTypeTint },
    { kScrollbar, 0.7142857f, kTypeTint },
    { kButtonBack, 1.0f, kButtonTint },
    { kSelectedButtonBack, 1.0f, kButtonTint },
    { kButtonBack, 1.0f, kNoTint },
    { kSelectedButtonBack, 1.0f, kNoTint },
    { kButtonBack, 1.0f, kButtonTint },
    { kSelectedButtonBack, 1.0f, kButtonTint }
  };

  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }
}

// SIsValidTextureSet makes a string of each entry, so the list and kNumberOfTextureFiles have to
// grow together: an entry too few leaves a null pointer at the end, one too many does not compile.
const char* const TSkin::skTextureFileNames[TSkin::kNumberOfTextureFiles] =
{
  "ButtonBlending.bmp",
  "RoundButtonBlending.bmp",
  "PressedRoundButtonBlending.bmp",
  "PressedButtonBlending.bmp",
  "HScrollBarBlending.bmp",
  "VScrollBarBlending.bmp",
  "HSliderBlending.bmp",
  "VSliderBlending.bmp",
  "PanelBlending.bmp",
  "ControlBarBlending.bmp",
  "InnerBodyTexture.bmp",
  "BodyTexture.bmp"
};

TString TSkin::STextureFilePath(const TString& SetName, const TString& FileName)
{
  TDirectory SetFolder = gApplicationResourceDir();
  SetFolder.Descend("Skin");
  SetFolder.Descend("Textures");
  SetFolder.Descend(SetName);
  const TString FolderPath = SetFolder.Path();

  TString VariantName(FileName);
  VariantName.Replace(".bmp", "Win.bmp");
  // The name is joined on without a separator, so Path() has to end in one.
  if (gFileExists(FolderPath + VariantName))
  {
    return FolderPath + VariantName;
  }
  return FolderPath + FileName;
}

TSkin::TCreateHook TSkin::spCreateHook = nullptr;

// -------------------------------------------------------------------------------------------------

void TSkin::SSetCreateHook(TCreateHook pCreateHook)
{
  spCreateHook = pCreateHook;
}

void TSkin::SCreateSingleton()
{
  // The skin colours have to exist by now, or the constructor finds none and builds flat, untinted
  // textures. SDefaultDelete also destroys skins made by the hook, so the hook has to allocate
  // them in a way that function can free.
  TSingleton<TSkin>::SCreate(spCreateHook ? spCreateHook : TSingleton<TSkin>::SDefaultCreate,
    TSingleton<TSkin>::SDefaultDelete);
}

void TSkin::SDestroySingleton()
{
  TSingleton<TSkin>::SDestroy();
}

// -------------------------------------------------------------------------------------------------

bool TSkin::SIsTextureSetFolderName(const TString& SetName)
{
  if (SetName.IsEmpty() || SetName == TString(".") || SetName == TString(".."))
  {
    return false;
  }
  for (int i = 0; i < SetName.Size(); ++i)
  {
    const char16_t Char = SetName[i];
    // Both separators count on every platform, so "A/B" and "A\B" fail. A space (0x20) is the
    // lowest character accepted, and dots within a longer name pass.
    if (Char == u'/' || Char == u'\\' || Char < 0x20 || Char == 0x7F)
    {
      return false;
    }
  }
  return true;
}

bool TSkin::SIsValidTextureSet(const TString& SetName)
{
  if (SetName == TString("None"))
  {
    return true;
  }
  if (!SIsTextureSetFolderName(SetName))
  {
    return false;
  }
  for (const char* pFileName : skTextureFileNames)
  {
    const TFile File(STextureFilePath(SetName, TString(pFileName)), TByteOrder::kSystemByteOrder);
    if (!File.ExistsIgnoreCase())
    {
      return false;
    }
  }
  return true;
}

// -------------------------------------------------------------------------------------------------

TSkin::TSkin()
{
  // During this constructor virtual calls end in TSkin even when a subclass is being made. Tints
  // worked out here therefore come from TSkin's own AdjustColorBrightness and ColorOfType; a
  // subclass that replaces either gets its own tints once UpdateTextureColors runs on the finished
  // object.
  try
  {
    // Not virtual: a subclass is not constructed yet.
    TSkin::ReloadTextures();
  }
  catch (...)
  {
    // A constructor that throws is not followed by its own destructor, so the release done there
    // is repeated here.
    mTextures.Release();
    // The base registered this object; it is not to be found once gone.
    if (TSingleton<TSkin>::SInstance() == this)
    {
      TSingleton<TSkin>::TInstance::SSetInstance(nullptr);
    }
    throw;
  }
}

TSkin::~TSkin()
{
  mTextures.Release();
}

// -------------------------------------------------------------------------------------------------

TTexture* TSkin::BodyTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kBody, ColorType);
}

TTexture* TSkin::InnerBodyTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kInnerBody, ColorType);
}

TTexture* TSkin::PanelTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kPanel, ColorType);
}

TTexture* TSkin::ControlBarTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kControlBar, ColorType);
}

TTexture* TSkin::HSliderTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kHSlider, ColorType);
}

TTexture* TSkin::VSliderTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kVSlider, ColorType);
}

TTexture* TSkin::HScrollBarTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kHScrollBar, ColorType);
}

TTexture* TSkin::VScrollBarTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kVScrollBar, ColorType);
}

TTexture* TSkin::VScrollBarDimTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kVScrollBarDim, ColorType);
}

TTexture* TSkin::HScrollBarDimTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kHScrollBarDim, ColorType);
}

TTexture* TSkin::ButtonTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kButton, ColorType);
}

TTexture* TSkin::PressedButtonTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kPressedButton, ColorType);
}

TTexture* TSkin::SingleButtonTexture()
{
  // This group is not divided by colour type, hence 0. The texture is shared, so a caller sets its
  // colour right before use, as DrawColoredButton does.
  return mTextures.Texture(TSkinTextures::kSingleButton, 0);
}

TTexture* TSkin::SinglePressedButtonTexture()
{
  return mTextures.Texture(TSkinTextures::kSinglePressedButton, 0);
}

TTexture* TSkin::RoundButtonTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kRoundButton, ColorType);
}

TTexture* TSkin::PressedRoundButtonTexture(int ColorType)
{
  return mTextures.Texture(TSkinTextures::kPressedRoundButton, ColorType);
}

// -------------------------------------------------------------------------------------------------

float TSkin::ScaledLength(TSurface* pSurface, float Length)
{
  const TFraction Scale = pSurface->ScaleFactor();
  // The casts keep the fraction: 3/2 would be 1 in integers. At 3/2 a length of 4 gives 4 × 2.5 ×
  // 0.5 = 5, so lengths grow by half of the extra scale.
  const float S = (float)Scale.Numerator() / (float)Scale.Denominator();
  return Length * (S + 1.0f) * 0.5f;
}

float TSkin::UnscaledLength(TSurface* pSurface, float Length)
{
  return Length;
}

TColor TSkin::AdjustColorBrightness(const TColor& Color, float Factor)
{
  return gSkinShade(Color, Factor);
}

TColor TSkin::ColorOfType(const TColor& Color, int ColorType)
{
  // Calls gSkinShade directly, so a subclass that replaces AdjustColorBrightness does not change
  // these shades. A type outside TColorType gives the colour unchanged.
  switch (ColorType)
  {
  case kLightColor:
    return gSkinShade(Color, 1.4f);
  case kDarkColor:
    return gSkinShade(Color, 0.71428573f);
  default:
    return Color;
  }
}

TColor TSkin::OutlineColor(const TColor& Color)
{
  return gSkinShade(Color, 0.25f);
}

TColor TSkin::DimmedColor(const TColor& Color)
{
  return gSkinShade(Color, 0.6060606f);
}

TColor TSkin::MidBodyColor()
{
  const TColor Body = gSkinColor(kBodyBack);
  const TColor Font = gSkinColor(kMainFont);
  // Times 128 and shifted right by 8 halves the sum and drops the remainder: 200 and 101 give 301
  // × 128 = 38528, and 38528 >> 8 is 150.
  return TColor(
    SClampChannel(((Body.Red() + Font.Red()) * 128) >> 8),
    SClampChannel(((Body.Green() + Font.Green()) * 128) >> 8),
    SClampChannel(((Body.Blue() + Font.Blue()) * 128) >> 8));
}

TColor TSkin::BodyFrameColor()
{
  return gSkinShade(gSkinColor(kBodyBack), 0.6896551f);
}

TColor TSkin::SeparatorColor()
{
  return gSkinShade(gSkinColor(kBodyBack), 0.6060606f);
}

// -------------------------------------------------------------------------------------------------

TColor TSkin::TextureTint(int Group, int ColorType)
{
  // Group is not checked here and has to be from 0 to kNumberOfGroups - 1.
  const TGroupTint& Tint = kGroupTints[Group];
  TColor Color = gSkinColor(Tint.mColorIndex);
  if (Tint.mBrightness != 1.0f)
  {
    Color = AdjustColorBrightness(Color, Tint.mBrightness);
  }
  // kNoTint takes this path too; the drawing that uses such a texture sets its own colour.
  if (Tint.mTint != kButtonTint)
  {
    return ColorOfType(Color, ColorType);
  }
  // 1.5 is also the factor for hot faces in gDrawButtonFace, so the light texture agrees with the
  // highlight lines drawn over it. 0.6666667 is its inverse.
  if (ColorType == kLightColor)
  {
    return AdjustColorBrightness(Color, 1.5f);
  }
  if (ColorType == kDarkColor)
  {
    return AdjustColorBrightness(Color, 0.6666667f);
  }
  return Color;
}

void TSkin::UpdateTextureColors()
{
  if (TSingleton<TSkinColors>::SInstanceExists())
  {
    mTextures.UpdateColors(TSkinTextures::TTintFunction(this, &TSkin::TextureTint));
  }
}

void TSkin::ReloadTextures()
{
  TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
  if (pColors == nullptr)
  {
    // Flat and untinted.
    mTextures.Load(TString(kNoTextureSet), nullptr, nullptr, TSkinTextures::TTintFunction());
    return;
  }
  mTextures.Load(pColors->TextureSet().Value(), &pColors->BodyBevalAmount(),
    &pColors->ButtonBevalAmount(), TSkinTextures::TTintFunction(this, &TSkin::TextureTint));
  // A virtual call, so on a finished object a subclass's own tinting follows the reload.
  UpdateTextureColors();
}
