/*
 * Computes colours for skin drawing without keeping any state of its own; gSkinShade takes its
 * gamma from gSkinGamma at each call, so a new contrast adjustment shows in the next shade.
 */
#include "Framework/Skin/Source/SkinColorRules.h"

#include "Framework/Skin/Source/SkinColors.h"

namespace
{
  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }
}

float gSkinGamma()
{
  const float Gamma =
    1.65f + TSingleton<TSkinColors>::SInstance()->ContrastAdjustment().Value();
  return Gamma > 3.0f ? 3.0f : (Gamma < 0.2f ? 0.2f : Gamma);
}

TColor gSkinColor(int Index)
{
  return TSingleton<TSkinColors>::SInstance()->Color(Index).Value();
}

TColor gSkinShade(const TColor& Color, float Factor)
{
  TColor Shade(Color);
  Shade.AdjustBrightness(Factor, gSkinGamma());
  return Shade;
}

TColor& gMixColors(TColor& rColor, const TColor& Other, float Amount)
{
  // An Amount of 0.25 gives a weight of 64, so 200 mixed with 100 becomes (12800 + 19200) >> 8 =
  // 125.
  const int Weight = (int)(Amount * 256.0f);
  rColor = TColor(
    SClampChannel((Weight * rColor.Red() + (256 - Weight) * Other.Red()) >> 8),
    SClampChannel((Weight * rColor.Green() + (256 - Weight) * Other.Green()) >> 8),
    SClampChannel((Weight * rColor.Blue() + (256 - Weight) * Other.Blue()) >> 8));
  return rColor;
}
