#pragma once

#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"

// The toolkit's font: measures text in logical units. The measurements scale
// by the interface scale factor when UsesUiScaleFactor is true, else by 1/1.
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
  // Pixels.
  virtual float MaxAdvance() const = 0;
  // Pixels: the face's own line spacing.
  virtual float PixelLineHeight() const = 0;

  virtual float ExtraHorizontalSpacing() const = 0;
  virtual float ExtraVerticalSpacing() const = 0;

  virtual int CharWidth(char16_t Char) = 0;
  virtual int TextWidth(const TString& Text) = 0;
  virtual int TextHeight(const TString& Text) = 0;
  virtual int LineHeight() = 0;
};

// The interface scale factor the fonts measure and size with. The graph port
// installs TGraphPort::SUIScaleFactor here; without it the factor is 4/4.
typedef TFraction (*TFontScaleFactorFunc)();
TFontScaleFactorFunc gSetFontScaleFactorFunc(TFontScaleFactorFunc pFunc);
TFraction gFontUIScaleFactor();
