#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"

class TBitmap;
class TSkin;
class TSurface;
class TTexture;

// The pieces the skin's drawing operations are built from. Colours come
// from the current skin colours at every call; where a routine uses a skin
// operation it calls it on the current skin (TSingleton<TSkin>::SInstance),
// so that a subclass's replacement applies. Lengths handed to the surface
// as radii and line widths are device pixels.

// Skin colour indices the drawing uses (TSkinColors).
enum TSkinColorIndex
{
  kMainBackColor = 0,
  kMainFontColor = 1,
  kBodyBackColor = 4,
  kBodyFontColor = 5,
  kStrongBodyFontColor = 6,
  kButtonBackColor = 7,
  kButtonFontColor = 8,
  kButtonHighlightFontColor = 9,
  kSelectedButtonBackColor = 10,
  kSelectedButtonFontColor = 11,
  kSelectionBackColor = 12,
  kSelectionFontColor = 13,
  kStandBySelectionBackColor = 14,
  kStandBySelectionFontColor = 15,
  kToolTipBackColor = 18,
  kToolTipFontColor = 19,
  kValueBoxBackColor = 20,
  kValueBoxFontColor = 21,
  kScrollbarColor = 23,
  kSliderColor = 24,
  kFolderColor = 25,
  kVuMeterMeterColor = 63,
  kVuMeterMeterLowColor = 64,
  kVuMeterMeterMiddleColor = 65,
  kVuMeterMeterHighColor = 66,
  kVuMeterBackClippedColor = 69
};

// The current context's skin, through which composites call the skin's
// operations.
TSkin* gCurrentSkin();

// The surface's scale factor as a float: 1 normally, 2 at double resolution.
float gSurfaceScale(TSurface* pSurface);

// The four radii of a corner style (TSkin::TCornerStyle) in the surface's
// order top-left, top-right, bottom-left, bottom-right.
void gCornerStyleRadii(TSurface* pSurface, int CornerStyle, float Radii[4]);

// The rectangle less Inset on every side.
TRectT<int> gInsetRect(const TRectT<int>& Rect, int Inset);

// Per channel (First × 128 + Second × 128) >> 8, clamped: the two colours'
// mean.
TColor gMeanColor(const TColor& First, const TColor& Second);
// The colour mixed with the other (gMixColors) on a copy.
TColor gMixedColor(const TColor& Color, const TColor& Other, float Amount);

// Switches a surface to device pixels for one drawing step and puts its
// scale factor and clip back at the end of the scope, also when an
// exception passes. The rectangle, when given, is converted in place.
class TSurfaceStateRestorer
{
public:
  TSurfaceStateRestorer(TSurface* pSurface, TRectT<int>* pRect);
  ~TSurfaceStateRestorer();

  TSurfaceStateRestorer(const TSurfaceStateRestorer&) = delete;
  TSurfaceStateRestorer& operator=(const TSurfaceStateRestorer&) = delete;

private:
  TSurface* mpSurface;
  TFraction mScaleFactor;
  TRectT<int> mClipRect;
};

// One-pixel rounded outline with one radius for all corners.
void gStrokeRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float Radius);
// The same, TSkin::UnscaledLength(2) wide.
void gStrokeThickRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity, float Radius);
// One-pixel outline with the radii of a corner style.
void gStrokeCornerFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  int CornerStyle);

// Texture fills. A null texture draws nothing. A texture whose file cannot
// be loaded makes the skin fall back to flat colours (gFallBackFromBrokenTextureSet)
// instead of letting the error leave the paint: the next frame draws flat.
void gFillTextureRect(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture);
void gFillRoundedTexture(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture,
  float Radius);
void gFillCornerTexture(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture,
  int CornerStyle);
void gFillTextureCircle(TSurface* pSurface, const TPointT<float>& Center, float Radius,
  TTexture* pTexture);

// The skin colours' texture set failed to load with that message: the set
// becomes "None", the skin reloads its textures and the user is told once.
void gFallBackFromBrokenTextureSet(const TString& ErrorMessage);

// A recessed rounded well, 2 less than the rectangle on every side.
void gDrawWell(TSurface* pSurface, const TRectT<int>& Rect);

// One-pixel bevels by the body bevel amount: light top and left, dark
// bottom and right (raised) or the reverse (sunken); a plain outline when
// the bevel is flat.
void gDrawRaisedBevel(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color);
void gDrawSunkenBevel(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color);

// Inner lines that make untextured faces look raised (highlight) or pressed
// (shadow); they draw only with the texture set "None".
void gDrawButtonHighlightLines(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, int CornerStyle);
void gDrawButtonShadowLines(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  int CornerStyle);

// An LED at an intensity 0..1 on "Main_Back".
void gDrawLed(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  const TColor& FrameColor, float Intensity);

// An icon (recoloured when it is a TRecolorableBitmap) and a caption
// shortened to fit; the icon is centred when there is no caption.
void gDrawIconAndCaption(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& IconBrightColor, const TColor& CaptionColor, const TColor& IconDarkColor,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font);

// The face of a rectangular button in a state (TSkin::TButtonState).
void gDrawButtonFace(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled);

// Scroll-bar thumbs: mode 0 and 3 dim (normal, active), 1 and 2 plain.
void gDrawHScrollBarFace(TSurface* pSurface, const TRectT<int>& Rect, int Mode);
void gDrawVScrollBarFace(TSurface* pSurface, const TRectT<int>& Rect, int Mode);
// Slider value bars; colour type 2 when disabled.
void gDrawHSliderBar(TSurface* pSurface, const TRectT<int>& Rect, int ColorType, bool Enabled);
void gDrawVSliderBar(TSurface* pSurface, const TRectT<int>& Rect, int ColorType, bool Enabled);
// A slider knob, its corner radius at most a quarter of its width in
// device pixels.
void gDrawThumb(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted, bool Textured,
  bool Enabled, float Radius);
