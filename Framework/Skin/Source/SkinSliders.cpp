/*
 * Paints scroll-bar thumbs, sliders and the fader, turning a slider position into rectangles. The
 * TSkin methods clamp the position, lay out the parts and hand them to the gDraw routines, which
 * pick a texture from the current skin and fill and frame it. Paint order matters: the well goes
 * down first, then the value bar, then the knob, which covers the bar's end. The square-knob
 * sliders keep arithmetic and painting apart: SKnobSliderTravel yields offsets along one axis, and
 * SDrawKnobSlider turns them into horizontal or vertical rectangles.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

#include <algorithm>

// Scroll-bar thumbs, sliders and the fader.

namespace
{
  int SChannelSum(const TColor& Color)
  {
    return Color.Red() + Color.Green() + Color.Blue();
  }

  int SClamp(int Value, int Low, int High)
  {
    return Value < Low ? Low : (Value > High ? High : Value);
  }

  // Position mapped from a length onto a travel: (int)(position ÷ (length ÷ travel)).
  int SMappedPosition(int Position, int Length, int Travel)
  {
    // Float division keeps the fraction of the ratio: position 30 on a length of 100 with travel
    // 82 gives 30 / 1.2195 = 24.6, cut to 24. Positions outside the length pass through, so
    // callers clamp the result.
    return (int)((float)Position / ((float)Length / (float)Travel));
  }

  void SDrawScrollBarFace(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture,
    float Radius)
  {
    gFillRoundedTexture(pSurface, Rect, pTexture, Radius);
    gStrokeRoundedFrame(pSurface, Rect, gSkinShade(gSkinColor(kScrollbarColor), 0.25f), 1.0f,
      Radius);
  }

  void SDrawSliderBar(TSurface* pSurface, const TRectT<int>& Rect, TTexture* pTexture)
  {
    const TColor Button = gSkinColor(kButtonBackColor);
    const TColor Slider = gSkinColor(kSliderColor);
    // The frame derives from whichever colour has the smaller channel sum, so it suits both the
    // button and the slider colour; on a tie the slider colour is used.
    const TColor Darker = SChannelSum(Button) < SChannelSum(Slider) ? Button : Slider;
    // 2 at scale 1 and 3 at scale 2, so the radius does not double with the scale.
    const float R = gSurfaceScale(pSurface) + 1.0f;
    const TRectT<int> Inner = gInsetRect(Rect, 1);
    gFillRoundedTexture(pSurface, Inner, pTexture, R);
    gStrokeRoundedFrame(pSurface, Inner, gSkinShade(Darker, 0.25f), 1.0f, R);
  }

  // The bar (when it shows) and the plain knob of the square-knob sliders.
  void SDrawKnobSliderParts(TSurface* pSurface, bool ShowsBar, const TRectT<int>& Bar,
    TTexture* pTexture, const TRectT<int>& Knob, bool Highlighted, bool Enabled, float Radius)
  {
    TSkin* pSkin = gCurrentSkin();
    if (ShowsBar)
    {
      const float R = pSkin->ScaledLength(pSurface, 2.0f);
      gFillRoundedTexture(pSurface, Bar, pTexture, R);
      gStrokeRoundedFrame(pSurface, Bar, pSkin->OutlineColor(gSkinColor(kSliderColor)), 1.0f,
        R);
    }
    // Painted after the bar so that the knob covers the bar's end; false selects the flat,
    // untextured face in gDrawThumb.
    gDrawThumb(pSurface, Knob, Highlighted, false, Enabled, Radius);
  }

  enum TKnobSliderOrientation
  {
    kHorizontalKnobSlider,
    kVerticalKnobSlider
  };

  // Where the bar and the knob of a square-knob slider lie along its travel,
  // in surface coordinates on the travel's axis: the bar is mGap + 2 long,
  // the knob's square starts two before mKnob.
  struct TKnobSliderTravel
  {
    // False only in mode 1 with the knob near the middle; mBarStart and mGap then stay 0 and no
    // bar is built from them.
    bool mHasBar = true;
    int mBarStart = 0;
    int mGap = 0;
    int mKnob = 0;
  };

  // The travel of a slider of that length from Start, whose knob is
  // KnobSize wide: mode 1 centres the bar, which then grows out of the
  // middle. A vertical slider's position counts from the bottom.
  TKnobSliderTravel SKnobSliderTravel(TKnobSliderOrientation Orientation, int Start, int Length,
    int KnobSize, int Position, int Mode)
  {
    const bool Vertical = Orientation == kVerticalKnobSlider;
    TKnobSliderTravel Travel;
    if (Mode == 1)
    {
      // M is the middle and E half a knob. With Length 100 and KnobSize 18 they are 50 and 9:
      // positions 41 to 59 rest the knob in the middle, those above and below pull out a bar.
      const int M = Length / 2, E = KnobSize / 2;
      if (Position > M + E)
      {
        // Stops the knob at the far end. For Length 100, KnobSize 18 and position 80 the gap is
        // 30: horizontally the bar covers 49 to 81 and mKnob is 62, vertically the bar covers 19
        // to 51 and mKnob is 20, all relative to Start.
        const int V = std::min(Position, Length - 1);
        Travel.mGap = V - M;
        if (Vertical)
        {
          Travel.mKnob = Start + Length - V;
          Travel.mBarStart = Travel.mKnob - 1;
        }
        else
        {
          Travel.mBarStart = Start + M - 1;
          Travel.mKnob = Start + M + Travel.mGap - KnobSize;
        }
      }
      else if (Position >= M - E)
      {
        Travel.mHasBar = false;
        Travel.mKnob = Start + M - E;
      }
      else
      {
        // A negative position counts as 0, which limits the gap to M.
        const int A = std::max(Position, 0);
        Travel.mGap = M - A;
        if (Vertical)
        {
          Travel.mBarStart = Start + M - 2;
          Travel.mKnob = Start + M - 1 + Travel.mGap - KnobSize;
        }
        else
        {
          Travel.mBarStart = Start + E + A - 2;
          Travel.mKnob = Start + E + A - 1;
        }
      }
    }
    else
    {
      // Unlike mode 1, which compares the raw position with the middle, this scales it to the
      // length the knob leaves free.
      const int P = SMappedPosition(Position, Length, Length - KnobSize);
      if (Vertical)
      {
        // The bar runs from just above the knob's offset to the bottom end: mBarStart + mGap + 2
        // comes to Start + Length. With Length 100, KnobSize 18 and C 24, mKnob is 59, the bar
        // starts at 58 and is 42 long.
        const int C = SClamp(P, 2, Length - 2);
        Travel.mGap = std::max(C + KnobSize - 2, 0);
        Travel.mKnob = Start + Length - C - KnobSize + 1;
        Travel.mBarStart = Travel.mKnob - 1;
      }
      else
      {
        // At the limits 1 and Length - KnobSize - 1 the knob's square, 4 larger than KnobSize,
        // reaches one past either end of the slider. With C 24 the bar is 25 long and ends under
        // the square, which starts at 22.
        const int C = SClamp(P, 1, Length - KnobSize - 1);
        Travel.mGap = C - 1;
        Travel.mBarStart = Start;
        Travel.mKnob = Start + C;
      }
    }
    return Travel;
  }

  // The square-knob slider in its well: the bar in the slider texture and
  // the plain knob. A vertical knob is always drawn enabled.
  void SDrawKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
    bool Enabled, int Mode, TKnobSliderOrientation Orientation)
  {
    TSkin* pSkin = gCurrentSkin();
    const bool Vertical = Orientation == kVerticalKnobSlider;
    const int X = Rect.Left(), Y = Rect.Top(), W = Rect.Width(), H = Rect.Height();
    const int Length = Vertical ? H : W;
    const int D = (Vertical ? W : H) - 2;
    // gDrawWell takes 2 off every side, so the enlarged rectangle makes the well fill Rect itself.
    gDrawWell(pSurface, TRectT<int>(X - 2, Y - 2, W + 4, H + 4));
    // Not longer than its knob plus two: no travel to show.
    if (Length < D + 2)
    {
      // The empty well stays visible here, unlike in DrawHSlider and DrawVSlider, which return
      // before painting. D + 2 is the slider's thickness, so a slider as long as it is thick still
      // gets its knob.
      return;
    }
    const int Texture = Enabled ? ColorType : 2;
    TTexture* pTexture = Vertical ? pSkin->VSliderTexture(Texture) :
      pSkin->HSliderTexture(Texture);

    const TKnobSliderTravel Travel =
      SKnobSliderTravel(Orientation, Vertical ? Y : X, Length, D, Position, Mode);
    TRectT<int> Bar;
    if (Travel.mHasBar)
    {
      Bar = Vertical ? TRectT<int>(X, Travel.mBarStart, W, Travel.mGap + 2) :
        TRectT<int>(Travel.mBarStart, Y, Travel.mGap + 2, H);
    }
    // The square is 2 larger than the slider's thickness and therefore stands out by 1 on both
    // long sides.
    const TRectT<int> Knob = Vertical ? TRectT<int>(X - 1, Travel.mKnob - 2, W + 2, W + 2) :
      TRectT<int>(Travel.mKnob - 2, Y - 1, H + 2, H + 2);
    // A horizontal bar in the plain mode first shows at C = 3, where the gap is 2. The highlight
    // follows ColorType even when the slider is disabled; only the bar's texture switches to 2.
    SDrawKnobSliderParts(pSurface, Travel.mHasBar && D > 1 && Travel.mGap > 1, Bar, pTexture,
      Knob, ColorType != 0, Vertical || Enabled,
      pSkin->ScaledLength(pSurface, Vertical ? 2.0f : 2.5f));
  }

  // The well of the sliders with a rectangular knob.
  void SDrawSliderWell(TSurface* pSurface, const TRectT<int>& Rect)
  {
    // An inset of 3 takes 6 off width and height, so the recessed well needs more than 6 of both;
    // smaller sliders get a flat fill.
    if (Rect.Height() > 6 && Rect.Width() > 6)
    {
      gDrawWell(pSurface, gInsetRect(Rect, 3));
    }
    else
    {
      pSurface->FillRect(gInsetRect(Rect, 2), gSkinColor(kMainBackColor), 1.0f);
    }
  }
}

void gDrawHScrollBarFace(TSurface* pSurface, const TRectT<int>& Rect, int Mode)
{
  TSkin* pSkin = gCurrentSkin();
  // Modes other than 0, 2 and 3 fall through to the plain, inactive texture.
  TTexture* pTexture = Mode == 0 ? pSkin->HScrollBarDimTexture(0) :
    Mode == 3 ? pSkin->HScrollBarDimTexture(1) :
    Mode == 2 ? pSkin->HScrollBarTexture(1) : pSkin->HScrollBarTexture(0);
  SDrawScrollBarFace(pSurface, Rect, pTexture, pSkin->ScaledLength(pSurface, 2.0f));
}

void gDrawVScrollBarFace(TSurface* pSurface, const TRectT<int>& Rect, int Mode)
{
  TSkin* pSkin = gCurrentSkin();
  TTexture* pTexture = Mode == 0 ? pSkin->VScrollBarDimTexture(0) :
    Mode == 3 ? pSkin->VScrollBarDimTexture(1) :
    Mode == 2 ? pSkin->VScrollBarTexture(1) : pSkin->VScrollBarTexture(0);
  SDrawScrollBarFace(pSurface, Rect, pTexture, gSurfaceScale(pSurface) + 1.0f);
}

void gDrawHSliderBar(TSurface* pSurface, const TRectT<int>& Rect, int ColorType, bool Enabled)
{
  // SDrawSliderBar insets by 1, so the smallest bar that gets painted is 3 by 3.
  if (Rect.Width() <= 4 || Rect.Height() <= 4)
  {
    return;
  }
  SDrawSliderBar(pSurface, Rect, gCurrentSkin()->HSliderTexture(Enabled ? ColorType : 2));
}

void gDrawVSliderBar(TSurface* pSurface, const TRectT<int>& Rect, int ColorType, bool Enabled)
{
  if (Rect.Width() <= 4 || Rect.Height() <= 4)
  {
    return;
  }
  SDrawSliderBar(pSurface, Rect, gCurrentSkin()->VSliderTexture(Enabled ? ColorType : 2));
}

void gDrawThumb(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted, bool Textured,
  bool Enabled, float Radius)
{
  // Rect is in logical units while radii are device pixels, hence the scale factor: a knob 12 wide
  // at scale 1 allows 3, one 6 wide only 1.5.
  const float R = std::min(Radius, gSurfaceScale(pSurface) * (float)Rect.Width() * 0.25f);
  if (Textured)
  {
    // Disabled takes precedence over highlighted for the texture, but the frame and highlight
    // lines below still follow Highlighted.
    gFillRoundedTexture(pSurface, Rect,
      gCurrentSkin()->ButtonTexture(Enabled ? (Highlighted ? 1 : 0) : 2), R);
    const TColor Back = gSkinColor(kButtonBackColor);
    const TColor Face = Highlighted ? gSkinShade(Back, 1.5f) : Back;
    gDrawButtonHighlightLines(pSurface, Rect, Face, TSkin::kCornersAll);
    gStrokeRoundedFrame(pSurface, Rect, gSkinShade(Face, 0.25f), 1.0f, R);
    return;
  }
  const TColor Slider = gSkinColor(kSliderColor);
  const TColor Base = Enabled ? Slider : gSkinShade(Slider, 0.71428573f);
  TColor Fill;
  // Tests the undimmed slider colour, so disabling a knob does not switch branches. A grey of 130
  // sums to 390 and gets factors below 1; a grey of 120 sums to 360 and gets factors above 1. The
  // highlighted factor is the larger one in both branches.
  if (SChannelSum(Slider) > 380)
  {
    Fill = gSkinShade(Base, Highlighted ? 0.975f : 0.5f);
  }
  else
  {
    Fill = gSkinShade(Base, Highlighted ? 2.25f : 1.5f);
  }
  pSurface->FillRoundedRect(Rect, Fill, 1.0f, R, R, R, R);
  gStrokeRoundedFrame(pSurface, Rect, gSkinShade(Base, 0.25f), 1.0f, R);
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawHScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
  // The thumb gives up 1 above and below, across the scrolling direction; the vertical versions do
  // the same left and right.
  gDrawHScrollBarFace(pSurface, TRectT<int>(Rect.Left(), Rect.Top() + 1, Rect.Width(),
    Rect.Height() - 2), Active ? 2 : 1);
}

void TSkin::DrawVScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
  gDrawVScrollBarFace(pSurface, TRectT<int>(Rect.Left() + 1, Rect.Top(), Rect.Width() - 2,
    Rect.Height()), Active ? 2 : 1);
}

void TSkin::DrawHZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
  gDrawHScrollBarFace(pSurface, TRectT<int>(Rect.Left(), Rect.Top() + 1, Rect.Width(),
    Rect.Height() - 2), Active ? 3 : 0);
}

void TSkin::DrawVZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
  gDrawVScrollBarFace(pSurface, TRectT<int>(Rect.Left() + 1, Rect.Top(), Rect.Width() - 2,
    Rect.Height()), Active ? 3 : 0);
}

void TSkin::DrawHSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled, int Mode)
{
  const int X = Rect.Left(), Y = Rect.Top(), W = Rect.Width(), H = Rect.Height();
  // 18 is the knob's 12 plus a margin of 3 at both ends. With W = 118, K runs from 0 to 100 and
  // the knob's left edge from X + 3 to X + 103. Narrower sliders paint nothing, not even the well.
  const int Travel = W - 18;
  if (Travel <= 0)
  {
    return;
  }
  int K = SClamp(SMappedPosition(Position, W, Travel), 0, Travel);
  SDrawSliderWell(pSurface, Rect);

  const int I = H > 10 ? 4 : 2;
  if (Mode == 1)
  {
    const int M = Travel / 2;
    TRectT<int> Bar;
    if (K > M)
    {
      // W - 19 is Travel - 1, so in this mode the knob stops one short of the end.
      K = std::min(K, W - 19);
      // The bar runs from near the middle to under the knob: with M = 50 and K = 80 it covers 57
      // to 87, the knob 83 to 95. On the other side, K = 20 gives 31 to 61 with the knob at 23 to
      // 35.
      Bar = TRectT<int>(X + M + 7, Y + I, K - M, H - 2 * I);
    }
    else if (K < M)
    {
      Bar = TRectT<int>(X + K + 11, Y + I, M - K, H - 2 * I);
    }
    // K is compared again because the limit above can bring it back to M when Travel is 1.
    if (K != M && Bar.Width() > 3)
    {
      gDrawHSliderBar(pSurface, Bar, ColorType, Enabled);
    }
  }
  else
  {
    // K + 5 ends the bar 4 inside the knob, and at K = 0 it still passes the minimum width of
    // gDrawHSliderBar.
    gDrawHSliderBar(pSurface, TRectT<int>(X + 2, Y + I, K + 5, H - 2 * I), ColorType, Enabled);
  }
  gDrawThumb(pSurface, TRectT<int>(X + K + 3, Y + 3, 12, H - 6), ColorType != 0, true, Enabled,
    gCurrentSkin()->ScaledLength(pSurface, 2.5f));
}

void TSkin::DrawVSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled)
{
  const int X = Rect.Left(), Y = Rect.Top(), W = Rect.Width(), H = Rect.Height();
  const int Travel = H - 18;
  if (Travel <= 0)
  {
    return;
  }
  // K counts from the bottom: with H = 118, K = 0 puts the knob at 103 to 115 and K = 100 at 3 to
  // 15. The bar starts 6 below the knob's top, half its height, and ends at H - 2.
  const int K = SClamp(SMappedPosition(Position, H, Travel), 0, Travel);
  SDrawSliderWell(pSurface, Rect);
  const int I = W > 10 ? 4 : 2;
  gDrawVSliderBar(pSurface, TRectT<int>(X + I, Y + H - K - 9, W - 2 * I, K + 7), ColorType,
    Enabled);
  // Always drawn enabled.
  gDrawThumb(pSurface, TRectT<int>(X + 3, Y + H - K - 15, W - 6, 12), ColorType != 0, true, true,
    gCurrentSkin()->ScaledLength(pSurface, 2.0f));
}

void TSkin::DrawHKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
  int ColorType, bool Enabled, int Mode)
{
  SDrawKnobSlider(pSurface, Rect, Position, ColorType, Enabled, Mode, kHorizontalKnobSlider);
}

void TSkin::DrawVKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
  int ColorType, bool Enabled, int Mode)
{
  SDrawKnobSlider(pSurface, Rect, Position, ColorType, Enabled, Mode, kVerticalKnobSlider);
}

void TSkin::ReservedSliderOperation(TSurface* pSurface, const TRectT<int>& Rect, int Value)
{
}

void TSkin::DrawVFader(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled)
{
  const int X = Rect.Left(), Y = Rect.Top(), W = Rect.Width(), H = Rect.Height();
  const int Travel = H - 18;
  if (Travel <= 0)
  {
    return;
  }
  const int K = SClamp(SMappedPosition(Position, H, Travel), 0, Travel);
  gDrawWell(pSurface, TRectT<int>(X + W / 2 - 4, Y + 2, 8, H - 4));
  // One wider than the well's rectangle on both sides and one lower, because SDrawSliderBar insets
  // by 1; the painted bar then shares that rectangle's sides and bottom edge.
  gDrawVSliderBar(pSurface, TRectT<int>(X + W / 2 - 5, Y + H - K - 9, 10, K + 8), ColorType,
    Enabled);
  // Always drawn enabled.
  gDrawThumb(pSurface, TRectT<int>(X + (W - 22) / 2 + 3, Y + H - K - 15, 16, 12), ColorType != 0,
    true, true, gCurrentSkin()->ScaledLength(pSurface, 1.5f));
}
