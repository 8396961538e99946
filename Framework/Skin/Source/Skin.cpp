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

  enum TTextureKind
  {
    kPlainTexture,
    kPanelTexture,
    kButtonTexture,
    kRoundButtonTexture
  };

  enum TBevel
  {
    kBodyBevel,
    kButtonBevel
  };

  enum TTint
  {
    // ColorOfType of the colour.
    kTypeTint,
    // The colour, 1.5 and 0.6666667 times as bright.
    kButtonTint,
    kNoTint
  };

  // A texture group of the skin, in field order: its file, class, panel
  // orientation (0 horizontal, 1 vertical), bevel amount and tint.
  struct TTextureGroup
  {
    const char* mpFileName;
    TTextureKind mKind;
    int mOrientation;
    TBevel mBevel;
    int mColorIndex;
    float mBrightness;
    TTint mTint;
  };

  const TTextureGroup kTextureGroups[TSkin::kNumberOfTextureGroups] =
  {
    { "BodyTexture.bmp", kPlainTexture, 0, kBodyBevel, kBodyBack, 1.0f, kTypeTint },
    { "InnerBodyTexture.bmp", kPlainTexture, 0, kBodyBevel, kBodyBack, 0.7142857f,
      kTypeTint },
    { "PanelBlending.bmp", kPanelTexture, 0, kBodyBevel, kBodyBack, 1.0f, kTypeTint },
    { "ControlBarBlending.bmp", kPanelTexture, 0, kBodyBevel, kBodyBack, 1.0f, kTypeTint },
    { "HSliderBlending.bmp", kPanelTexture, 0, kButtonBevel, kSlider, 1.0f, kTypeTint },
    { "VSliderBlending.bmp", kPanelTexture, 1, kButtonBevel, kSlider, 1.0f, kTypeTint },
    { "HScrollBarBlending.bmp", kPanelTexture, 0, kButtonBevel, kScrollbar, 1.0f,
      kTypeTint },
    { "VScrollBarBlending.bmp", kPanelTexture, 1, kButtonBevel, kScrollbar, 1.0f,
      kTypeTint },
    { "VScrollBarBlending.bmp", kPanelTexture, 1, kButtonBevel, kScrollbar, 0.7142857f,
      kTypeTint },
    { "HScrollBarBlending.bmp", kPanelTexture, 0, kButtonBevel, kScrollbar, 0.7142857f,
      kTypeTint },
    { "ButtonBlending.bmp", kButtonTexture, 0, kButtonBevel, kButtonBack, 1.0f,
      kButtonTint },
    { "PressedButtonBlending.bmp", kButtonTexture, 0, kButtonBevel, kSelectedButtonBack,
      1.0f, kButtonTint },
    { "ButtonBlending.bmp", kButtonTexture, 0, kButtonBevel, kButtonBack, 1.0f, kNoTint },
    { "PressedButtonBlending.bmp", kButtonTexture, 0, kButtonBevel, kSelectedButtonBack,
      1.0f, kNoTint },
    { "RoundButtonBlending.bmp", kRoundButtonTexture, 0, kButtonBevel, kButtonBack, 1.0f,
      kButtonTint },
    { "PressedRoundButtonBlending.bmp", kRoundButtonTexture, 0, kButtonBevel,
      kSelectedButtonBack, 1.0f, kButtonTint }
  };

  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }
}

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
  try
  {
    // Not virtual: a subclass is not constructed yet.
    TSkin::ReloadTextures();
  }
  catch (...)
  {
    ReleaseTextures();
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
  ReleaseTextures();
}

TPtr<TTexture>* TSkin::GroupTextures(int Group, int& rCount)
{
  rCount = 3;
  switch (Group)
  {
  case 0: return mBodyTextures;
  case 1: return mInnerBodyTextures;
  case 2: return mPanelTextures;
  case 3: return mControlBarTextures;
  case 4: return mHSliderTextures;
  case 5: return mVSliderTextures;
  case 6: return mHScrollBarTextures;
  case 7: return mVScrollBarTextures;
  case 8: return mVScrollBarDimTextures;
  case 9: return mHScrollBarDimTextures;
  case 10: return mButtonTextures;
  case 11: return mPressedButtonTextures;
  case 12: rCount = 1; return &mButtonTexture;
  case 13: rCount = 1; return &mPressedButtonTexture;
  case 14: return mRoundButtonTextures;
  default: return mPressedRoundButtonTextures;
  }
}

void TSkin::ReleaseTextures()
{
  for (int Group = kNumberOfTextureGroups - 1; Group >= 0; --Group)
  {
    int Count = 0;
    TPtr<TTexture>* pTextures = GroupTextures(Group, Count);
    for (int i = Count - 1; i >= 0; --i)
    {
      pTextures[i] = TPtr<TTexture>();
    }
  }
}

// -------------------------------------------------------------------------------------------------

TTexture* TSkin::BodyTexture(int ColorType)
{
  return mBodyTextures[ColorType];
}

TTexture* TSkin::InnerBodyTexture(int ColorType)
{
  return mInnerBodyTextures[ColorType];
}

TTexture* TSkin::PanelTexture(int ColorType)
{
  return mPanelTextures[ColorType];
}

TTexture* TSkin::ControlBarTexture(int ColorType)
{
  return mControlBarTextures[ColorType];
}

TTexture* TSkin::HSliderTexture(int ColorType)
{
  return mHSliderTextures[ColorType];
}

TTexture* TSkin::VSliderTexture(int ColorType)
{
  return mVSliderTextures[ColorType];
}

TTexture* TSkin::HScrollBarTexture(int ColorType)
{
  return mHScrollBarTextures[ColorType];
}

TTexture* TSkin::VScrollBarTexture(int ColorType)
{
  return mVScrollBarTextures[ColorType];
}

TTexture* TSkin::VScrollBarDimTexture(int ColorType)
{
  return mVScrollBarDimTextures[ColorType];
}

TTexture* TSkin::HScrollBarDimTexture(int ColorType)
{
  return mHScrollBarDimTextures[ColorType];
}

TTexture* TSkin::ButtonTexture(int ColorType)
{
  return mButtonTextures[ColorType];
}

TTexture* TSkin::PressedButtonTexture(int ColorType)
{
  return mPressedButtonTextures[ColorType];
}

TTexture* TSkin::SingleButtonTexture()
{
  return mButtonTexture;
}

TTexture* TSkin::SinglePressedButtonTexture()
{
  return mPressedButtonTexture;
}

TTexture* TSkin::RoundButtonTexture(int ColorType)
{
  return mRoundButtonTextures[ColorType];
}

TTexture* TSkin::PressedRoundButtonTexture(int ColorType)
{
  return mPressedRoundButtonTextures[ColorType];
}

// -------------------------------------------------------------------------------------------------

float TSkin::ScaledLength(TSurface* pSurface, float Length)
{
  const TFraction Scale = pSurface->ScaleFactor();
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

void TSkin::UpdateTextureColors()
{
  if (!TSingleton<TSkinColors>::SInstanceExists())
  {
    return;
  }
  for (int GroupIndex = 0; GroupIndex < kNumberOfTextureGroups; ++GroupIndex)
  {
    const TTextureGroup& Group = kTextureGroups[GroupIndex];
    if (Group.mTint == kNoTint)
    {
      continue;
    }
    TColor Color = gSkinColor(Group.mColorIndex);
    if (Group.mBrightness != 1.0f)
    {
      Color = AdjustColorBrightness(Color, Group.mBrightness);
    }

    int Count = 0;
    TPtr<TTexture>* pTextures = GroupTextures(GroupIndex, Count);
    for (int Type = 0; Type < Count; ++Type)
    {
      TColor Tint = Color;
      if (Group.mTint == kButtonTint)
      {
        if (Type == kLightColor)
        {
          Tint = AdjustColorBrightness(Color, 1.5f);
        }
        else if (Type == kDarkColor)
        {
          Tint = AdjustColorBrightness(Color, 0.6666667f);
        }
      }
      else
      {
        Tint = ColorOfType(Color, Type);
      }
      pTextures[Type]->SetColor(Tint);
    }
  }
}

void TSkin::ReloadTextures()
{
  TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
  const TString SetName = pColors ? pColors->TextureSet().Value() : TString(kNoTextureSet);
  const bool Flat = SetName == TString(kNoTextureSet) || !SIsValidTextureSet(SetName);

  for (int GroupIndex = 0; GroupIndex < kNumberOfTextureGroups; ++GroupIndex)
  {
    const TTextureGroup& Group = kTextureGroups[GroupIndex];
    TObservableBaseType<float>* pBevelAmount = nullptr;
    if (pColors)
    {
      pBevelAmount = Group.mBevel == kBodyBevel ?
        &pColors->BodyBevalAmount() : &pColors->ButtonBevalAmount();
    }

    int Count = 0;
    TPtr<TTexture>* pTextures = GroupTextures(GroupIndex, Count);
    for (int i = 0; i < Count; ++i)
    {
      if (Flat)
      {
        pTextures[i] = new TVoidRecolorableTexture();
        continue;
      }

      const TString Path = STextureFilePath(SetName, TString(Group.mpFileName));
      switch (Group.mKind)
      {
      case kPlainTexture:
        pTextures[i] = new TTexture(Path);
        break;
      case kPanelTexture:
        pTextures[i] = new TPanelTexture(Path, Group.mOrientation, pBevelAmount);
        break;
      case kButtonTexture:
        pTextures[i] = new TButtonTexture(Path, Group.mOrientation, pBevelAmount);
        break;
      default:
        pTextures[i] = new TRoundButtonTexture(Path, Group.mOrientation, pBevelAmount);
        break;
      }
    }
  }

  UpdateTextureColors();
}
