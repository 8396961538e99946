/*
 * Supplies the short drawing overloads, which forward to a concrete font's full versions, and
 * holds the function that yields the interface scale.
 */
#include "Framework/Graphics/Source/Font.h"

namespace
{
  TFraction SDefaultScaleFactor()
  {
    return TFraction(4, 4);
  }

  TFontScaleFactorFunc spScaleFactorFunc = SDefaultScaleFactor;
}

TFont::~TFont()
{
}

TPointT<int> TFont::DrawText(TPixelCopySurface& Surface, const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int AlphaMaskMode, float Opacity,
  float MaxMaskOpacity)
{
  // The 0 is the outline width. The mask mode moves to the last place, and this argument order
  // selects the pure virtual overload.
  return DrawText(Surface, Position, Text, Color, 0, Opacity, MaxMaskOpacity, AlphaMaskMode);
}

TPointT<int> TFont::DrawOrientedText(TPixelCopySurface& Surface, const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int Orientation, float Opacity,
  float MaxMaskOpacity, int AlphaMaskMode)
{
  return DrawOrientedText(Surface, Position, Text, Color, 0, Opacity, MaxMaskOpacity,
    Orientation, AlphaMaskMode);
}

TFontScaleFactorFunc gSetFontScaleFactorFunc(TFontScaleFactorFunc pFunc)
{
  const TFontScaleFactorFunc pPrevious = spScaleFactorFunc;
  // Null restores the default, so gFontUIScaleFactor can call the pointer without a test.
  spScaleFactorFunc = pFunc ? pFunc : SDefaultScaleFactor;
  return pPrevious;
}

TFraction gFontUIScaleFactor()
{
  return spScaleFactorFunc();
}
