/*
 * Builds and tints the textures that a skin draws with; a table row per group decides the file,
 * the texture class and the bevel amount. Load walks this table, makes one or three textures per
 * group and ends in UpdateColors, which asks the tint function for each shade of the triple
 * groups. The slots stay as the last Load left them until Release empties them. Texture reads the
 * same slots, so what it returns changes with the next Load or Release.
 */
#include "Framework/Skin/Source/SkinTextures.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Skin/Source/Skin.h"

namespace
{
  enum TKind
  {
    kPlainKind,
    kPanelKind,
    kButtonKind,
    kRoundButtonKind
  };

  enum TBevel
  {
    kBodyBevel,
    kButtonBevel
  };

  // One row of the group table. Plain textures take the file alone, so for them orientation and
  // bevel have no effect.
  struct TGroupInfo
  {
    const char* mpFileName;
    TKind mKind;
    int mOrientation;
    TBevel mBevel;
  };

  // In the order of the skin's fields.
  const TGroupInfo skGroups[TSkinTextures::kNumberOfGroups] =
  {
    { "BodyTexture.bmp", kPlainKind, 0, kBodyBevel },
    { "InnerBodyTexture.bmp", kPlainKind, 0, kBodyBevel },
    { "PanelBlending.bmp", kPanelKind, 0, kBodyBevel },
    { "ControlBarBlending.bmp", kPanelKind, 0, kBodyBevel },
    { "HSliderBlending.bmp", kPanelKind, 0, kButtonBevel },
    { "VSliderBlending.bmp", kPanelKind, 1, kButtonBevel },
    { "HScrollBarBlending.bmp", kPanelKind, 0, kButtonBevel },
    { "VScrollBarBlending.bmp", kPanelKind, 1, kButtonBevel },
    { "VScrollBarBlending.bmp", kPanelKind, 1, kButtonBevel },
    { "HScrollBarBlending.bmp", kPanelKind, 0, kButtonBevel },
    { "ButtonBlending.bmp", kButtonKind, 0, kButtonBevel },
    { "PressedButtonBlending.bmp", kButtonKind, 0, kButtonBevel },
    { "ButtonBlending.bmp", kButtonKind, 0, kButtonBevel },
    { "PressedButtonBlending.bmp", kButtonKind, 0, kButtonBevel },
    { "RoundButtonBlending.bmp", kRoundButtonKind, 0, kButtonBevel },
    { "PressedRoundButtonBlending.bmp", kRoundButtonKind, 0, kButtonBevel },
  };

  // Two groups hold one texture and fourteen hold three, which gives 14 * 3 + 2 = 44.
  int SNumberOfShades(int Group)
  {
    return TSkinTextures::SIsTriple(Group) ? 3 : 1;
  }
}

TSkinTextures::TSkinTextures()
{
}

TSkinTextures::~TSkinTextures()
{
  Release();
}

const char* TSkinTextures::SFileName(int Group)
{
  return skGroups[Group].mpFileName;
}

bool TSkinTextures::SIsTriple(int Group)
{
  return Group != kSingleButton && Group != kSinglePressedButton;
}

void TSkinTextures::Load(const TString& SetName, TObservableBaseType<float>* pBodyBevelAmount,
  TObservableBaseType<float>* pButtonBevelAmount, const TTintFunction& Tint)
{
  mSetName = SetName;

  // SIsValidTextureSet accepts "None" as well, so that name has to be tested by itself.
  const bool Flat = SetName == TString("None") || !TSkin::SIsValidTextureSet(SetName);
  for (int Group = 0; Group < kNumberOfGroups; ++Group)
  {
    const TGroupInfo& Info = skGroups[Group];
    // The path can differ from the table's name: a set may hold PanelBlendingWin.bmp for
    // PanelBlending.bmp.
    const TString Path = Flat ? TString() :
      TSkin::STextureFilePath(SetName, TString(Info.mpFileName));
    TObservableBaseType<float>* pBevel =
      (Info.mBevel == kBodyBevel) ? pBodyBevelAmount : pButtonBevelAmount;
    for (int Shade = 0; Shade < SNumberOfShades(Group); ++Shade)
    {
      TTexture* pTexture = nullptr;
      if (Flat)
      {
        // A void texture still fills its slot, so Texture and UpdateColors need no case of their
        // own for a flat skin.
        pTexture = new TVoidRecolorableTexture();
      }
      else
      {
        switch (Info.mKind)
        {
          case kPlainKind:
            pTexture = new TTexture(Path);
            break;
          case kPanelKind:
            pTexture = new TPanelTexture(Path, Info.mOrientation, pBevel);
            break;
          case kButtonKind:
            pTexture = new TButtonTexture(Path, Info.mOrientation, pBevel);
            break;
          case kRoundButtonKind:
            pTexture = new TRoundButtonTexture(Path, Info.mOrientation, pBevel);
            break;
        }
      }
      mpTextures[Group][Shade] = pTexture;
    }
  }
  UpdateColors(Tint);
}

void TSkinTextures::UpdateColors(const TTintFunction& Tint)
{
  for (int Group = 0; Group < kNumberOfGroups; ++Group)
  {
    // These two groups fill slot 0 only and get their colour when they are drawn.
    if (!SIsTriple(Group))
    {
      continue;
    }
    for (int Shade = 0; Shade < 3; ++Shade)
    {
      // The slots are null before the first Load and after Release; then there is nothing to tint.
      if (mpTextures[Group][Shade])
      {
        mpTextures[Group][Shade]->SetColor(Tint(Group, Shade));
      }
    }
  }
}

TTexture* TSkinTextures::Texture(int Group, int ColorType) const
{
  // For a triple group ColorType must be 0 to 2, since it is the index into the row.
  return mpTextures[Group][SIsTriple(Group) ? ColorType : 0];
}

void TSkinTextures::Release()
{
  for (int Group = kNumberOfGroups - 1; Group >= 0; --Group)
  {
    for (int Shade = 2; Shade >= 0; --Shade)
    {
      mpTextures[Group][Shade] = nullptr;
    }
  }
}
