/*
 * Draws the editor's panels, fields, buttons and knobs on a TSurface, in the toolkit's skin
 * colours and the palette of TMorvexSkinColors. The overrides pick colours and text, then pass
 * down to shared routines: fields and value boxes end in DrawFieldFace, both button kinds in
 * DrawButtonBody and gradients in DrawGradientRows. Pixel routines copy the rectangle, hand the
 * copy to a TSurfaceStateRestorer and then draw from the copy. The class adds no fields, so the
 * layering order within each method carries the look: fill, gradient, highlight, outline.
 */
#include "Plugin/Editor/Source/MorvexSkin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
  TColor SPaletteColor(int Index)
  {
    // Null when the active colour set is of another type; a default TColor then stands in.
    TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
    return pColors ? pColors->PaletteColor(Index) : TColor();
  }

  // Each channel × Factor ÷ 256.
  TColor SScaled256(const TColor& Color, int Factor)
  {
    // The shift cuts the fraction off: 200 at factor 230 gives 46000 >> 8 = 179.
    return TColor((Color.Red() * Factor) >> 8, (Color.Green() * Factor) >> 8,
      (Color.Blue() * Factor) >> 8);
  }

  // Maps a value of 0 to 1 to radians, with y growing downwards. 0 gives 126 degrees (lower left),
  // 0.5 gives 270 (straight up) and 1 gives 414, the same as 54 (lower right). The sweep is 288
  // degrees, with the gap at the bottom. Bands and pointer share this mapping and so stay aligned.
  float SKnobAngle(float Value)
  {
    return 2.0f * (float)std::numbers::pi * (0.35f + 0.8f * Value);
  }
}

// -------------------------------------------------------------------------------------------------

TSkin* TMorvexSkin::SCreate()
{
  return new TMorvexSkin();
}

TMorvexSkin* TMorvexSkin::SInstance()
{
  return dynamic_cast<TMorvexSkin*>(TSingleton<TSkin>::SInstance());
}

TMorvexSkin::TMorvexSkin()
{
}

TMorvexSkin::~TMorvexSkin()
{
}

// -------------------------------------------------------------------------------------------------

void TMorvexSkin::DrawSmallRoundedOutline(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity)
{
  const float Radius = ScaledLength(pSurface, 2.0f);
  pSurface->StrokeRoundedRect(Rect, Color, Opacity, UnscaledLength(pSurface, 1.0f),
    Radius, Radius, Radius, Radius);
}

void TMorvexSkin::DrawRoundedOutline(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity)
{
  const float Radius = ScaledLength(pSurface, 4.0f);
  pSurface->StrokeRoundedRect(Rect, Color, Opacity, UnscaledLength(pSurface, 1.0f),
    Radius, Radius, Radius, Radius);
}

void TMorvexSkin::FillRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color, float Opacity)
{
  const float Radius = ScaledLength(pSurface, 4.0f);
  pSurface->FillRoundedRect(Rect, Color, Opacity, Radius, Radius, Radius, Radius);
  pSurface->StrokeRoundedRect(Rect, Color, Opacity, UnscaledLength(pSurface, 2.0f),
    Radius, Radius, Radius, Radius);
}

void TMorvexSkin::DrawBlock(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Opacity)
{
  TRectT<int> Pixels(Rect);
  // The restorer takes the address of the copy, so the caller's Rect stays untouched; read Pixels
  // only after this line. Restorer lives to the end of the method, so all drawing below happens
  // within its scope.
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);

  const TRectT<int> Inner = gInsetRect(Pixels, 1);
  // An odd spare row goes to the lower part: an inner height of 7 splits into 3 and 4. The lower
  // height is the remainder, so the two fills meet without gap or overlap.
  const int Upper = Inner.Height() / 2;
  pSurface->FillRect(TRectT<int>(Inner.Left(), Inner.Top(), Inner.Width(), Upper), Color,
    0.8f * Opacity);
  pSurface->FillRect(TRectT<int>(Inner.Left(), Inner.Top() + Upper, Inner.Width(),
    Inner.Height() - Upper), SScaled256(Color, 230), 0.8f * Opacity);
  DrawSmallRoundedOutline(pSurface, Pixels, Color, Opacity);
}

void TMorvexSkin::DrawHighlight(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Color)
{
  TRectT<int> Pixels(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);

  const int X = Pixels.Left();
  const int Y = Pixels.Top();
  const int W = Pixels.Width();
  const int H = Pixels.Height();

  // The line covers X + 2 to X + W - 3, two pixels short at each end for round corners; a width of
  // 4 or less leaves nothing to draw.
  if (W > 4)
  {
    pSurface->DrawHorizontalLine(TPointT<int>(X + 2, Y), W - 4, Color, 1.0f);
  }
  // The column fades out over its length; five pixels or less have nothing
  // to fade over and stay opaque.
  const int Column = H - 4;
  for (int i = 0; i < Column; ++i)
  {
    // With H = 20 the column has 16 pixels, and i / 15 takes the opacity from 1 to exactly 0 at
    // the last. H = 5 would divide by zero, hence the separate case.
    const float Opacity = (H > 5) ? 1.0f - (float)i / (float)(H - 5) : 1.0f;
    pSurface->SetPixel(TPointT<int>(X, Y + 2 + i), Color, std::clamp(Opacity, 0.0f, 1.0f));
  }
  // One opaque pixel on the diagonal and four faint neighbours smooth the step between line and
  // column. The corner pixel (X, Y) itself is left alone.
  pSurface->SetPixel(TPointT<int>(X + 1, Y + 1), Color, 1.0f);
  pSurface->SetPixel(TPointT<int>(X + 1, Y), Color, 0.33f);
  pSurface->SetPixel(TPointT<int>(X, Y + 1), Color, 0.33f);
  pSurface->SetPixel(TPointT<int>(X + 1, Y + 2), Color, 0.25f);
  pSurface->SetPixel(TPointT<int>(X + 2, Y + 1), Color, 0.25f);
}

void TMorvexSkin::DrawGradientRows(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Top, int Orientation, float TopOpacity, float BottomOpacity,
  const TColor& Bottom)
{
  // Any other orientation draws nothing, with no fallback, so the calls in this skin pass 0.
  if (Orientation != 0)
  {
    return;
  }

  TRectT<int> Pixels(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);

  const int Rows = Pixels.Height();
  for (int i = 0; i < Rows; ++i)
  {
    // A single row is the top colour.
    const float T = (Rows > 1) ? (float)i / (float)(Rows - 1) : 0.0f;
    // U is the weight of Top in 256ths: 256 on the first row, 0 on the last, so both ends hit
    // their colours exactly. In the second of five rows T is 0.25 and U is 192; channels 100 and
    // 20 mix to (19200 + 1280) >> 8 = 80.
    const int U = (int)(256.0f * (1.0f - T));
    const auto Mix = [U](int A, int B) { return std::clamp((U * A + (256 - U) * B) >> 8, 0, 255); };
    const TColor Row(Mix(Top.Red(), Bottom.Red()), Mix(Top.Green(), Bottom.Green()),
      Mix(Top.Blue(), Bottom.Blue()));
    pSurface->DrawHorizontalLine(TPointT<int>(Pixels.Left(), Pixels.Top() + i), Pixels.Width(),
      Row, (1.0f - T) * TopOpacity + T * BottomOpacity);
  }
}

void TMorvexSkin::DrawOpaqueGradient(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Top, int Orientation, const TColor& Bottom)
{
  DrawGradientRows(pSurface, Rect, Top, Orientation, 1.0f, 1.0f, Bottom);
}

void TMorvexSkin::DrawGradient(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Top,
  int Orientation, float TopOpacity, float BottomOpacity, const TColor& Bottom)
{
  DrawGradientRows(pSurface, Rect, Top, Orientation, TopOpacity, BottomOpacity, Bottom);
}

void TMorvexSkin::DrawPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
  TRectT<int> Pixels(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);

  const TRectT<int> Inner = gInsetRect(Pixels, 1);
  const TColor Body = gSkinColor(kBodyBackColor);

  pSurface->FrameRect(Pixels, gSkinColor(kMainBackColor), 1.0f);
  pSurface->FillRect(Inner, Body, 1.0f);
  // The ramps take 40 rows at the top and 19 at the bottom, so a panel under 60 rows has no room
  // for both and stays flat. Each ramp ends in Body on its inner side and joins the plain fill
  // without a seam.
  if (Pixels.Height() >= 60)
  {
    DrawOpaqueGradient(pSurface, TRectT<int>(Inner.Left(), Inner.Top(), Inner.Width(), 40),
      Body * 1.25f, 0, Body);
    DrawOpaqueGradient(pSurface, TRectT<int>(Inner.Left(), Pixels.Bottom() - 20,
      Inner.Width(), 19), Body, 0, Body * 1.25f);
  }
  DrawHighlight(pSurface, Inner, Body * 2.0f);
  DrawRoundedOutline(pSurface, Pixels, SPaletteColor(TMorvexSkinColors::kBodyPanelOutline),
    1.0f);
}

// -------------------------------------------------------------------------------------------------

void TMorvexSkin::DrawFieldFace(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& Outline)
{
  TRectT<int> Pixels(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);
  const TRectT<int> Inner = gInsetRect(Pixels, 1);
  const TColor Back = gSkinColor(kValueBoxBackColor);
  pSurface->FillRect(Inner, Back, 1.0f);
  // Shades the upper third from 66 percent of the back colour up to the full one, which makes the
  // field look sunken. An inner height below 3 gives zero rows and no shading.
  DrawOpaqueGradient(pSurface, TRectT<int>(Inner.Left(), Inner.Top(), Inner.Width(),
    Inner.Height() / 3), Back * 0.66f, 0, Back);
  DrawRoundedOutline(pSurface, Pixels, Outline, 1.0f);
}

void TMorvexSkin::DrawRoundedMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
  const TString& Caption, int Alignment, int Font)
{
  DrawFieldFace(pSurface, Rect, SPaletteColor(TMorvexSkinColors::kBodyPanelOutline));
  // A margin of 2 on each side must leave some room for the text.
  if (Rect.Width() > 4 && Rect.Height() > 4 && !Caption.IsEmpty())
  {
    DrawText(pSurface, TRectT<int>(Rect.Left() + 2, Rect.Top() + 2, Rect.Width() - 4,
      Rect.Height() - 4), Caption, Alignment, gSkinColor(kMainFontColor), 0);
  }
}

void TMorvexSkin::DrawBodyPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  DrawPanel(pSurface, Rect);
}

void TMorvexSkin::DrawInnerBodyBackground(TSurface* pSurface, const TRectT<int>& Rect,
  int ColorType, const TString& Caption, int Alignment, int Font)
{
  // A tenth darker than the flat part of DrawPanel. The fill strokes its own edge in the same
  // colour, so the outline has to follow it.
  FillRoundedRect(pSurface, Rect, gSkinColor(kBodyBackColor) * 0.9f, 1.0f);
  DrawRoundedOutline(pSurface, Rect, SPaletteColor(TMorvexSkinColors::kBodyPanelOutline), 1.0f);
  if (Rect.Width() > 4 && Rect.Height() > 4 && !Caption.IsEmpty())
  {
    DrawText(pSurface, TRectT<int>(Rect.Left() + 2, Rect.Top() + 2, Rect.Width() - 4,
      Rect.Height() - 4), Caption, Alignment, gSkinColor(kBodyFontColor), Font);
  }
}

// Value boxes and closed pop-up menus both come through here, so a change to the face or text
// alters both.
void TMorvexSkin::DrawFaceWithText(TSurface* pSurface, const TRectT<int>& Rect,
  const TRectT<int>& TextRect, const TString& Text, int Alignment)
{
  DrawFieldFace(pSurface, Rect, SPaletteColor(TMorvexSkinColors::kControlOutline));
  if (TextRect.Width() > 2 && TextRect.Height() > 2 && !Text.IsEmpty())
  {
    DrawText(pSurface, gInsetRect(TextRect, 1), Text, Alignment, gSkinColor(kValueBoxFontColor), 4);
  }
}

void TMorvexSkin::DrawValueBoxFace(TSurface* pSurface, const TRectT<int>& Box,
  const TRectT<int>& TextRect, const TString& Text, int Alignment, int Font, bool Active)
{
  DrawFaceWithText(pSurface, Box, TextRect, Text, Alignment);
}

void TMorvexSkin::DrawValueField(TSurface* pSurface, const TRectT<int>& Frame,
  const TRectT<int>& TextRect, const TString& Caption, int Alignment, bool Enabled)
{
  DrawFaceWithText(pSurface, Frame, TextRect, Caption, Alignment);
}

// -------------------------------------------------------------------------------------------------

void TMorvexSkin::DrawButtonBody(TSurface* pSurface, const TRectT<int>& Rect, int Segment,
  const TColor& Body, const TColor& Light, const TColor& Bright, const TColor& Outline)
{
  TRectT<int> Pixels(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &Pixels);

  const TRectT<int> I = gInsetRect(Pixels, 1);
  const int X = I.Left();
  const int W = I.Width();
  const int Top = I.Top();
  const int Bottom = I.Top() + I.Height() - 1;

  // Leaves out the two outer rows at top and bottom, which round corners cut short and the loop
  // below draws singly. At a pixel height of 20 the gradient fills rows 3 to 16; the single rows
  // are 1, 2, 17 and 18.
  DrawOpaqueGradient(pSurface, TRectT<int>(X, Pixels.Top() + 3, W, Pixels.Height() - 6),
    Light, 0, Body);

  // Start offset and length change of the two top and two bottom rows.
  struct TRows { int mStart[4]; int mShorter[4]; };
  // Indexed by segment. The start offset trims the left end, the length change counts both ends:
  // start 2 with change 4 cuts two pixels on each side, start 2 with change 2 cuts only the left,
  // start 0 with change 2 only the right.
  static const TRows kRows[6] =
  {
    { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    { { 2, 1, 1, 2 }, { 4, 2, 2, 4 } },
    { { 2, 1, 1, 2 }, { 2, 1, 1, 2 } },
    { { 0, 0, 0, 0 }, { 2, 1, 1, 2 } },
    { { 2, 1, 0, 0 }, { 4, 2, 0, 0 } },
    { { 0, 0, 1, 2 }, { 0, 0, 2, 4 } },
  };
  // Clamping keeps the lookup inside the table: a segment of 7 is shaped like 5.
  const TRows& Rows = kRows[std::clamp(Segment, 0, 5)];
  const int RowY[4] = { Top, Top + 1, Bottom - 1, Bottom };
  for (int r = 0; r < 4; ++r)
  {
    const int Length = W - Rows.mShorter[r];
    if (Length > 0)
    {
      pSurface->DrawHorizontalLine(TPointT<int>(X + Rows.mStart[r], RowY[r]), Length,
        (r < 2) ? Light : Body, 1.0f);
    }
  }

  // These segments have a round top-left corner, the shape DrawHighlight makes. The others start
  // square there and need a line and column from the very corner; segment 3 shortens the line for
  // its round top-right corner.
  if (Segment == 1 || Segment == 2 || Segment == 4)
  {
    DrawHighlight(pSurface, I, Bright);
  }
  else
  {
    const int Line = (Segment == 3) ? W - 2 : W;
    if (Line > 0)
    {
      pSurface->DrawHorizontalLine(TPointT<int>(X, Top), Line, Bright, 1.0f);
    }
    const int Column = I.Height() - 2;
    for (int i = 0; i < Column; ++i)
    {
      const float Opacity = (I.Height() > 3) ? 1.0f - (float)i / (float)(I.Height() - 3) : 1.0f;
      pSurface->SetPixel(TPointT<int>(X, Top + i), Bright, std::clamp(Opacity, 0.0f, 1.0f));
    }
  }

  if (Segment == 0)
  {
    pSurface->FrameRect(Pixels, Outline, 1.0f);
  }
  else
  {
    // Only the outer corners of a group get a radius; those facing a neighbour stay square so that
    // joined buttons meet edge to edge. The flags must agree with kRows, or face and outline would
    // no longer match at the corners.
    const float R = ScaledLength(pSurface, 4.0f);
    // Top-left, top-right, bottom-left, bottom-right.
    const bool Round[6][4] =
    {
      { false, false, false, false }, { true, true, true, true },
      { true, false, true, false }, { false, true, false, true },
      { true, true, false, false }, { false, false, true, true },
    };
    const bool* pRound = Round[std::clamp(Segment, 0, 5)];
    pSurface->StrokeRoundedRect(Pixels, Outline, 1.0f, UnscaledLength(pSurface, 1.0f),
      pRound[0] ? R : 0.0f, pRound[1] ? R : 0.0f, pRound[2] ? R : 0.0f, pRound[3] ? R : 0.0f);
  }
}

void TMorvexSkin::DrawButtonWithColors(TSurface* pSurface, const TRectT<int>& Rect,
  int Segment, const TColor& Body, const TColor& Text, TBitmap* pBitmap,
  const TString& Caption, int Alignment, int Font)
{
  // All shading derives from the one body colour. The face goes first, since it would cover the
  // icon and caption.
  DrawButtonBody(pSurface, Rect, Segment, Body, Body * 1.25f, Body * 2.0f,
    SPaletteColor(TMorvexSkinColors::kControlOutline));
  DrawIconAndCaption(pSurface, Rect, Text, Text, Body, pBitmap, Caption, Alignment, Font);
}

void TMorvexSkin::DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  int CornerStyle, TBitmap* pBitmap, const TString& Caption, int Alignment, int Font,
  bool HighlightCaption, bool Enabled)
{
  TColor Body, Text;
  // Hovering changes nothing on a button that is on; only the off state is lightened.
  if (State == kButtonOn || State == kButtonOnHot)
  {
    Body = gSkinColor(kSelectedButtonBackColor);
    Text = gSkinColor(kSelectedButtonFontColor);
  }
  else
  {
    Body = gSkinColor(kButtonBackColor);
    if (State == kButtonOffHot)
    {
      Body = Body * 1.25f;
    }
    Text = gSkinColor(kButtonFontColor);
  }
  DrawButtonWithColors(pSurface, Rect, CornerStyle, Body, Text, pBitmap, Caption, Alignment,
    Font);
}

void TMorvexSkin::DrawColoredButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  int CornerStyle, const TColor& CaptionColor, const TColor& FaceColor, TBitmap* pBitmap,
  const TString& Caption, int Alignment, int Font, bool Enabled)
{
  TColor Body, Text;
  if (State == kButtonOn || State == kButtonOnHot)
  {
    Body = CaptionColor;
    Text = FaceColor;
  }
  else
  {
    Body = (State == kButtonOffHot) ? FaceColor * 1.25f : FaceColor;
    Text = CaptionColor;
  }
  DrawButtonWithColors(pSurface, Rect, CornerStyle, Body, Text, pBitmap, Caption, Alignment,
    Font);
}

// -------------------------------------------------------------------------------------------------

void TMorvexSkin::DrawKnobBand(TSurface* pSurface, const TPointT<float>& Center, float Outer,
  float Width, int Steps, float A, float B, const TColor& Color)
{
  // Both ends snap to the same grid of Steps, so two bands that share a value share an edge and
  // leave no gap. With 42 steps, 0.25 rounds from 10.5 to 11.
  const int First = (int)std::lround((double)Steps * A);
  const int Last = (int)std::lround((double)Steps * B);
  if (Last < First)
  {
    return;
  }
  TList<TPointT<float> > Points;
  const auto Add = [&](int i, float Radius)
  {
    const float Angle = SKnobAngle((float)i / (float)Steps);
    Points.Append(TPointT<float>(Center.X() + Radius * std::cos(Angle),
      Center.Y() + Radius * std::sin(Angle)));
  };
  // Out along the outer edge, then back along the inner one, so the points enclose a ring section.
  // Running both loops the same way would make the polygon cross itself.
  for (int i = First; i <= Last; ++i)
  {
    Add(i, Outer);
  }
  for (int i = Last; i >= First; --i)
  {
    Add(i, Outer - Width);
  }
  pSurface->FillPolygon(Points, Color, 1.0f);
}

void TMorvexSkin::DrawKnobPointer(TSurface* pSurface, const TPointT<float>& Center,
  float Radius, int Steps, float Value)
{
  // Rounds the value as DrawKnobBand does, so the dot sits in line with the end of the band.
  const float Angle = SKnobAngle((float)std::lround((double)Steps * Value) / (float)Steps);
  pSurface->FillCircle(TPointT<float>(Center.X() + 0.75f * Radius * std::cos(Angle),
    Center.Y() + 0.75f * Radius * std::sin(Angle)),
    SPaletteColor(TMorvexSkinColors::kKnobActive), Radius / 6.0f, 1.0f);
}

void TMorvexSkin::DrawRotaryKnob(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted,
  bool Enabled, int Style, float Value)
{
  const float Outer0 = (float)std::min(Rect.Width(), Rect.Height()) * 0.5f;
  // A rectangle that is not square keeps the knob at its left or top end, not centred.
  const TPointT<float> Center((float)Rect.Left() + Outer0, (float)Rect.Top() + Outer0);
  pSurface->FillCircle(Center, SPaletteColor(TMorvexSkinColors::kKnobBackground), Outer0, 1.0f);

  const float Outer = Outer0 - 2.0f;
  const float Width = 0.4f * Outer;
  // About one step per 1.6 units of arc, and at least 2, because the band divides by Steps. The
  // count is made even so that 0.5 falls on a whole step and a centred knob starts exactly at the
  // top. A 32 x 32 knob has Outer 14, so 43 becomes 42 and the middle is step 21.
  int Steps = std::max(2, (int)(Outer * (float)std::numbers::pi));
  Steps -= Steps % 2;

  const TColor Active = SPaletteColor(TMorvexSkinColors::kKnobActive);
  const TColor Inactive = SPaletteColor(TMorvexSkinColors::kKnobInactive);
  const float V = std::clamp(Value, 0.0f, 1.0f);

  // Other styles fill from the start up to the value. Style 1 fills between the middle and the
  // value: 0.75 lights 0.5 to 0.75, 0.25 lights 0.25 to 0.5, and exactly 0.5 lights nothing. The
  // active band comes last so that its edges lie over the inactive ones.
  if (Style != 1)
  {
    if (V < 1.0f)
    {
      DrawKnobBand(pSurface, Center, Outer, Width, Steps, V, 1.0f, Inactive);
    }
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.0f, V, Active);
  }
  else if (V > 0.5f)
  {
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.0f, 0.5f, Inactive);
    if (V < 1.0f)
    {
      DrawKnobBand(pSurface, Center, Outer, Width, Steps, V, 1.0f, Inactive);
    }
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.5f, V, Active);
  }
  else if (V < 0.5f)
  {
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.5f, 1.0f, Inactive);
    if (V > 0.0f)
    {
      DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.0f, V, Inactive);
    }
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, V, 0.5f, Active);
  }
  else
  {
    DrawKnobBand(pSurface, Center, Outer, Width, Steps, 0.0f, 1.0f, Inactive);
  }

  // The pointer stays inside the ring with 2 units to spare: 14 - 5.6 - 2 = 6.4 for a 32 x 32
  // knob, which puts the dot 4.8 from the centre.
  DrawKnobPointer(pSurface, Center, Outer - Width - 2.0f, Steps, V);
}
