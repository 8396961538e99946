/*
 * Holds the helpers that the skin's drawing code shares: corner radii, colour mixing, rounded
 * frames, texture fills, bevels, LEDs and icons with captions. Texture fills go through
 * SDrawTexture, which turns a readable failure into a switch to the "None" set. That same setting
 * enables the button highlight and shadow lines, so flat faces get their edges from lines instead.
 * Code that needs exact device pixels opens a TSurfaceStateRestorer and reads the scale and
 * rectangle after that.
 */
#include "Framework/Skin/Source/SkinRoutines.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"

#include <cmath>

namespace
{
  int SClampChannel(int Value)
  {
    return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
  }

  TSkinColors* SColors()
  {
    return TSingleton<TSkinColors>::SInstance();
  }

  bool SUsesFlatFaces()
  {
    // Must stay the same string that gFallBackFromBrokenTextureSet stores, or the button lines
    // would be missing after a fallback.
    return SColors()->TextureSet().Value() == TString("None");
  }

  // log10(amount) × 1.5 + 1.
  float SBevelFactor(float Amount)
  {
    // An amount of 1 gives exactly 1, meaning no bevel, and 2 gives about 1.45. The amount must be
    // above zero for the logarithm to exist.
    return std::log10(Amount) * 1.5f + 1.0f;
  }

  // Runs a texture draw; a set whose file fails to load falls back to flat
  // colours instead of leaving the paint with the error.
  template <class TDraw>
  void SDrawTexture(TTexture* pTexture, const TDraw& Draw)
  {
    if (!pTexture)
    {
      return;
    }
    try
    {
      // A failed draw is not repeated, so this shape is left out of the current paint. Exceptions
      // of other types pass through to the caller.
      Draw(pTexture);
    }
    catch (const TReadableException& Exception)
    {
      gFallBackFromBrokenTextureSet(Exception.Message());
    }
  }

  void SDrawButtonLines(TSurface* pSurface, TRectT<int> Rect, const TColor& LineColor,
    int CornerStyle)
  {
    // Rect is taken by value because the restorer rewrites it in device pixels.
    TSurfaceStateRestorer Restorer(pSurface, &Rect);
    int H = Rect.Width() - 2;
    int V = Rect.Height() - 2;
    // Read inside the scope: the allowance is 2 device pixels at every scale.
    const int K = (int)(1.5f * (gSurfaceScale(pSurface) + 1.0f)) - 1;
    switch (CornerStyle)
    {
    case TSkin::kCornersAll:
    case TSkin::kCornersLeft:
    case TSkin::kCornersTop:
      H -= K;
      V -= K;
      break;
    // Rounding on the right touches only the far end of the top line, and rounding at the bottom
    // only the lower end of the left line, so each of these shortens one line.
    case TSkin::kCornersRight:
      H -= K;
      break;
    case TSkin::kCornersBottom:
      V -= K;
      break;
    default:
      break;
    }
    // The lines start one pixel inside the edge. A 20 by 12 rectangle with kCornersAll gets a top
    // line of 16 pixels and a left line of 8.
    const TPointT<int> Start(Rect.Left() + 1, Rect.Top() + 1);
    pSurface->DrawHorizontalLine(Start, H, LineColor, 1.0f);
    pSurface->DrawVerticalLine(Start, V, LineColor, 1.0f);
  }
}

// -------------------------------------------------------------------------------------------------

TSkin* gCurrentSkin()
{
  return TSingleton<TSkin>::SInstance();
}

float gSurfaceScale(TSurface* pSurface)
{
  const TFraction Scale = pSurface->ScaleFactor();
  // Both parts are converted before the division, so a scale of 3/2 gives 1.5 and not 1.
  return (float)Scale.Numerator() / (float)Scale.Denominator();
}

// Writes four radii in the order top left, top right, bottom left, bottom right, the order in
// which they are passed on to the rounded rectangle calls. At scale 1 a round corner has radius 3
// and a small one 0.5; at scale 2 they are 4.5 and 0.75. An unlisted style leaves all corners
// square.
void gCornerStyleRadii(TSurface* pSurface, int CornerStyle, float Radii[4])
{
  const float S = gSurfaceScale(pSurface);
  const float R = 1.5f * (S + 1.0f);
  float TopLeft = 0.0f, TopRight = 0.0f, BottomLeft = 0.0f, BottomRight = 0.0f;
  switch (CornerStyle)
  {
  case TSkin::kCornersSmall:
    TopLeft = TopRight = BottomLeft = BottomRight = (S + 1.0f) / 4.0f;
    break;
  case TSkin::kCornersAll:
    TopLeft = TopRight = BottomLeft = BottomRight = R;
    break;
  case TSkin::kCornersLeft:
    TopLeft = BottomLeft = R;
    break;
  case TSkin::kCornersRight:
    TopRight = BottomRight = R;
    break;
  case TSkin::kCornersTop:
    TopLeft = TopRight = R;
    break;
  case TSkin::kCornersBottom:
    BottomLeft = BottomRight = R;
    break;
  default:
    break;
  }
  Radii[0] = TopLeft;
  Radii[1] = TopRight;
  Radii[2] = BottomLeft;
  Radii[3] = BottomRight;
}

TRectT<int> gInsetRect(const TRectT<int>& Rect, int Inset)
{
  // The size shrinks by twice the inset because both sides move: a width of 20 with an inset of 2
  // becomes 16.
  return TRectT<int>(Rect.Left() + Inset, Rect.Top() + Inset, Rect.Width() - 2 * Inset,
    Rect.Height() - 2 * Inset);
}

TColor gMeanColor(const TColor& First, const TColor& Second)
{
  // Multiplying by 128 and shifting by 8 halves the sum and rounds down, so channels 3 and 4 give
  // 3.
  return TColor(SClampChannel(((First.Red() + Second.Red()) * 128) >> 8),
    SClampChannel(((First.Green() + Second.Green()) * 128) >> 8),
    SClampChannel(((First.Blue() + Second.Blue()) * 128) >> 8));
}

TColor gMixedColor(const TColor& Color, const TColor& Other, float Amount)
{
  // gMixColors changes its first argument, so it works on a copy and the caller's colour stays as
  // it was.
  TColor Mixed(Color);
  return gMixColors(Mixed, Other, Amount);
}

// -------------------------------------------------------------------------------------------------

TSurfaceStateRestorer::TSurfaceStateRestorer(TSurface* pSurface, TRectT<int>* pRect)
  : mpSurface(pSurface), mScaleFactor(pSurface->ScaleFactor()), mClipRect(pSurface->ClipRect())
{
  pSurface->SwitchToPixelCoordinates(pRect);
}

TSurfaceStateRestorer::~TSurfaceStateRestorer()
{
  mpSurface->SetScaleFactorAndClipRect(mScaleFactor, mClipRect);
}

// -------------------------------------------------------------------------------------------------

void gStrokeRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float Radius)
{
  // The width of 1 is in the surface's current units, so it is one device pixel only inside a
  // restorer's scope.
  pSurface->StrokeRoundedRect(Rect, Color, Opacity, 1.0f, Radius, Radius, Radius, Radius);
}

void gStrokeThickRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity, float Radius)
{
  const float Width = gCurrentSkin()->UnscaledLength(pSurface, 2.0f);
  pSurface->StrokeRoundedRect(Rect, Color, Opacity, Width, Radius, Radius, Radius, Radius);
}

void gStrokeCornerFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  int CornerStyle)
{
  float Radii[4];
  gCornerStyleRadii(pSurface, CornerStyle, Radii);
  // Uses the same radii as gFillCornerTexture, so an outline and a fill of equal rectangle and
  // style follow the same corners.
  pSurface->StrokeRoundedRect(Rect, Color, 1.0f, 1.0f, Radii[0], Radii[1], Radii[2], Radii[3]);
}

// -------------------------------------------------------------------------------------------------

void gFillTextureRect(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture)
{
  // The lambda captures by reference, which holds because SDrawTexture runs it before returning.
  SDrawTexture(pTexture, [&](TTexture* p) { p->DrawRect(pSurface, Rect); });
}

void gFillRoundedTexture(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture,
  float Radius)
{
  SDrawTexture(pTexture,
    [&](TTexture* p) { p->DrawRoundedRect(pSurface, Rect, Radius, Radius, Radius, Radius); });
}

void gFillCornerTexture(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture,
  int CornerStyle)
{
  float Radii[4];
  gCornerStyleRadii(pSurface, CornerStyle, Radii);
  SDrawTexture(pTexture, [&](TTexture* p)
    { p->DrawRoundedRect(pSurface, Rect, Radii[0], Radii[1], Radii[2], Radii[3]); });
}

void gFillTextureCircle(TSurface* pSurface, const TPointT<float>& Center, float Radius,
  TTexture* pTexture)
{
  SDrawTexture(pTexture, [&](TTexture* p) { p->DrawCircle(pSurface, Center, Radius); });
}

// Switches to the "None" set and reports the failure. The failed name is copied first, since
// SetValue replaces it, and the new value is stored before the textures are reloaded. The message
// comes last, once the switch is complete.
void gFallBackFromBrokenTextureSet(const TString& ErrorMessage)
{
  TSkinColors* pColors = SColors();
  const TString FailedSet = pColors->TextureSet().Value();
  pColors->TextureSet().SetValue(TString("None"));
  // Without a skin instance only the setting changes.
  if (TSkin* pSkin = gCurrentSkin())
  {
    pSkin->ReloadTextures();
  }
  TSystem::ShowMessage(TStringTranslation::Translate(TString(
    "The texture set '%s' seems incomplete or broken. Switching back to the default set. "
    "(Error: '%s')"), FailedSet, ErrorMessage), TSystem::kError);
}

// -------------------------------------------------------------------------------------------------

void gDrawWell(TSurface* pSurface, const TRectT<int>& Rect)
{
  const TRectT<int> Inner = gInsetRect(Rect, 2);
  const TColor Well = gSkinShade(gSkinColor(kBodyBackColor), 0.25f);
  // The factors 2 and 0.5 cancel, so the radius is the scale plus 1: 2 at scale 1 and 3 at scale
  // 2.
  const float R = (gSurfaceScale(pSurface) + 1.0f) * 2.0f * 0.5f;
  pSurface->FillRoundedRect(Inner, Well, 1.0f, R, R, R, R);
  gStrokeRoundedFrame(pSurface, Inner, Well, 1.0f, R);
}

namespace
{
  // A one-pixel bevel in device pixels by the body bevel amount; a plain
  // outline in FlatColor when the bevel is flat.
  void SDrawBevel(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    const TColor& FlatColor, bool Sunken)
  {
    const float B = SBevelFactor(SColors()->BodyBevalAmount().Value());
    // This includes amounts up to about 1.0077 and those below 1. The flat outline is drawn before
    // any restorer exists, so it is in the surface's own units and not in device pixels.
    if (B <= 1.005f)
    {
      pSurface->FrameRect(Rect, FlatColor, 1.0f);
      return;
    }
    const TColor Dark = Color / B;
    const TColor Light = Color * B;
    TRectT<int> R(Rect);
    TSurfaceStateRestorer Restorer(pSurface, &R);
    const int X = R.Left(), Y = R.Top(), W = R.Width(), H = R.Height();
    if (Sunken)
    {
      // Dark at the top and left suggests light from the upper left falling into a hollow. The
      // horizontal lines come last and own the corners: top right ends up dark, bottom left light.
      pSurface->DrawVerticalLine(TPointT<int>(X, Y), H, Dark, 1.0f);
      pSurface->DrawVerticalLine(TPointT<int>(X + W - 1, Y), H, Light, 1.0f);
      pSurface->DrawHorizontalLine(TPointT<int>(X, Y), W, Dark, 1.0f);
      pSurface->DrawHorizontalLine(TPointT<int>(X, Y + H - 1), W, Light, 1.0f);
    }
    else
    {
      // The vertical lines are one pixel shorter than the sunken ones.
      pSurface->DrawHorizontalLine(TPointT<int>(X, Y), W, Light, 1.0f);
      pSurface->DrawHorizontalLine(TPointT<int>(X, Y + H - 1), W, Dark, 1.0f);
      // Stopping one pixel short keeps the bottom left corner dark, as the bottom line painted it.
      // The right line starts at the top row and so turns the top right corner dark.
      pSurface->DrawVerticalLine(TPointT<int>(X, Y), H - 1, Light, 1.0f);
      pSurface->DrawVerticalLine(TPointT<int>(X + W - 1, Y), H - 1, Dark, 1.0f);
    }
  }
}

void gDrawRaisedBevel(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  // A flat raised bevel is outlined in Color itself, while the sunken one below uses a shade of
  // it.
  SDrawBevel(pSurface, Rect, Color, Color, false);
}

void gDrawSunkenBevel(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
  SDrawBevel(pSurface, Rect, Color, gSkinShade(Color, 0.6060606f), true);
}

void gDrawButtonHighlightLines(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, int CornerStyle)
{
  if (!SUsesFlatFaces())
  {
    return;
  }
  const float B = SBevelFactor(SColors()->ButtonBevalAmount().Value());
  // The factor is applied twice to make the edge stand out: an amount of 2 gives 1.45 squared,
  // about 2.1 times Color. The shadow lines divide twice in the same way.
  SDrawButtonLines(pSurface, Rect, (Color * B) * B, CornerStyle);
}

void gDrawButtonShadowLines(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  int CornerStyle)
{
  if (!SUsesFlatFaces())
  {
    return;
  }
  const float B = SBevelFactor(SColors()->ButtonBevalAmount().Value());
  SDrawButtonLines(pSurface, Rect, (Color / B) / B, CornerStyle);
}

// -------------------------------------------------------------------------------------------------

void gDrawLed(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  const TColor& FrameColor, float Intensity)
{
  // The opaque background goes first, so the later layers blend against it by Intensity and an LED
  // that is off shows only this colour.
  pSurface->FillRect(Rect, gSkinColor(kMainBackColor), 1.0f);
  if (Intensity <= 0.01f)
  {
    return;
  }
  // This is the raw amount, not the logarithmic factor that the button lines use.
  const float Bevel = SColors()->ButtonBevalAmount().Value();
  pSurface->FillRect(Rect, Color, Intensity);
  pSurface->FrameRect(Rect, FrameColor, Intensity);
  // Two highlight lines below the top frame line, the second dimmer and shorter: for a width of 12
  // they are 10 and 8 long.
  pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left() + 1, Rect.Top() + 1), Rect.Width() - 2,
    (Color * Bevel) * 1.1f, Intensity);
  pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left() + 2, Rect.Top() + 2), Rect.Width() - 4,
    Color * Bevel, Intensity);
}

void gDrawIconAndCaption(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& IconBrightColor, const TColor& CaptionColor, const TColor& IconDarkColor,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font)
{
  // Without a bitmap the caption keeps the whole rectangle.
  TRectT<int> CaptionRect(Rect);
  if (pBitmap)
  {
    if (TRecolorableBitmap* pRecolorable = dynamic_cast<TRecolorableBitmap*>(pBitmap))
    {
      // The colours have to be set before either Draw call below; other kinds of bitmap are drawn
      // as they are.
      pRecolorable->SetColors(IconBrightColor, IconDarkColor);
    }
    const TPointT<int> Size = pBitmap->Size();
    const int Y = Rect.Top() + (Rect.Height() - Size.Y()) / 2;
    if (!Caption.IsEmpty())
    {
      pBitmap->Draw(pSurface, TPointT<int>(Rect.Left() + 4, Y), 1.0f);
      // With a 16 wide icon in a width of 100, the icon starts at 4 and the caption runs from 20
      // to 96, leaving a margin of 4 on the right.
      CaptionRect = TRectT<int>(Rect.Left() + Size.X() + 4, Rect.Top(),
        Rect.Width() - (Size.X() + 8), Rect.Height());
    }
    else
    {
      // An icon without a caption is centred in both directions.
      pBitmap->Draw(pSurface, TPointT<int>(Rect.Left() + (Rect.Width() - Size.X()) / 2, Y), 1.0f);
    }
  }
  if (Caption.IsEmpty())
  {
    return;
  }
  // The text is shortened to the width left beside the icon, using the same font that draws it, or
  // the measured width would not apply.
  const TString Shortened = gShortenTextAtEnd(Caption, CaptionRect.Width(), Font);
  TSkin::SDrawText(pSurface, CaptionRect, Shortened, Alignment, CaptionColor, Font);
}
