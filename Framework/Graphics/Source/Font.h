#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

class TPixelCopySurface;
class TSurface;

// The toolkit's font: measures text in logical units. The measurements
// without a surface scale by the interface scale factor when
// UsesUiScaleFactor is true, else by 1/1; those with a surface by the
// surface's scale factor.
class TFont : public TReferenceCountable
{
public:
  ~TFont() override;

  virtual bool UsesUiScaleFactor() const = 0;

  // Requested size in points.
  virtual float Height() const = 0;
  virtual float Width() const = 0;

  virtual bool IsBold() const = 0;
  virtual bool IsItalic() const = 0;

  virtual float UnderlinePosition() const = 0;
  // Pixels below the baseline.
  virtual float Descent() const = 0;
  // Pixels.
  virtual float MaxAdvance() const = 0;
  // Pixels: the face's own line spacing.
  virtual float PixelLineHeight() const = 0;

  virtual float ExtraHorizontalSpacing() const = 0;
  virtual float ExtraVerticalSpacing() const = 0;

  virtual int CharWidth(char16_t Char) = 0;
  virtual int CharWidth(const TSurface& Surface, char16_t Char) = 0;
  virtual int TextWidth(const TString& Text) = 0;
  virtual int TextWidth(const TSurface& Surface, const TString& Text) = 0;
  virtual int TextHeight(const TString& Text) = 0;
  virtual int TextHeight(const TSurface& Surface, const TString& Text) = 0;
  virtual int LineHeight() = 0;
  virtual int LineHeight(const TSurface& Surface) = 0;

  // The drawing answers the pen's end offset in logical units. pThresholds
  // points to two coverages: from the first on the second colour is
  // written, from the second on the first colour.
  virtual TPointT<int> DrawTwoToneText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, const TColor& SecondColor, float Opacity,
    const float* pThresholds) = 0;
  // Without an outline width: the outline width 0.
  virtual TPointT<int> DrawText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, int AlphaMaskMode, float Opacity,
    float MaxMaskOpacity);
  virtual TPointT<int> DrawText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
    float MaxMaskOpacity, int AlphaMaskMode) = 0;
  // Orientation 0 normal, 1 turned 90 degrees clockwise, 2 mirrored left to
  // right, 3 turned 90 degrees counter-clockwise.
  virtual TPointT<int> DrawOrientedText(TPixelCopySurface& Surface,
    const TPointT<int>& Position, const TString& Text, const TColor& Color, int Orientation,
    float Opacity, float MaxMaskOpacity, int AlphaMaskMode);
  virtual TPointT<int> DrawOrientedText(TPixelCopySurface& Surface,
    const TPointT<int>& Position, const TString& Text, const TColor& Color, int OutlineWidth,
    float Opacity, float MaxMaskOpacity, int Orientation, int AlphaMaskMode) = 0;
};

// The interface scale factor the fonts measure and size with. The graph port
// installs TGraphPort::SUIScaleFactor here; without it the factor is 4/4.
typedef TFraction (*TFontScaleFactorFunc)();
TFontScaleFactorFunc gSetFontScaleFactorFunc(TFontScaleFactorFunc pFunc);
TFraction gFontUIScaleFactor();
