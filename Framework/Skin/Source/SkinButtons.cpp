/*
 * Draws push, round, coloured, tab and radio buttons from back to front: the face first, then its
 * outline, and the icon or caption last. Where there is a TButtonState, it picks normal or
 * selected colours and a lighter face for the hot states. DrawButton and DrawPlainButton share
 * gDrawButtonFace, which leaves selected faces to SDrawOnFace, as DrawColoredButton does. Textures
 * come from the virtual accessors of gCurrentSkin(), so a subclass can replace them.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/Texture.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

// Buttons, tabs and radio buttons.

namespace
{
  bool SIsOffState(int State)
  {
    return State == TSkin::kButtonOff || State == TSkin::kButtonOffHot;
  }

  // The selected face shared by the rectangular and the coloured buttons;
  // the outline is the caller's. Answers the face colour.
  TColor SDrawOnFace(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
    const TColor& Outline, bool Enabled, TColor& rCaptionColor)
  {
    TSkin* pSkin = gCurrentSkin();
    const TColor Selected = gSkinColor(kSelectedButtonBackColor);
    const TColor S = State == TSkin::kButtonOnHot ? gSkinShade(Selected, 1.5f) : Selected;
    // A disabled face is mixed with the normal button colour. This reaches the shadow lines and
    // the answer, while the texture shows it by its dark shade.
    const TColor Face = Enabled ? S : gMixedColor(S, gSkinColor(kButtonBackColor), 0.35f);
    const int ColorType = !Enabled ? 2 : (State == TSkin::kButtonOnHot ? 1 : 0);
    gFillCornerTexture(pSurface, Rect, pSkin->PressedButtonTexture(ColorType), CornerStyle);
    gDrawButtonShadowLines(pSurface, Rect, Face, CornerStyle);
    gStrokeCornerFrame(pSurface, Rect, Outline, CornerStyle);
    const TColor Caption = gSkinColor(kSelectedButtonFontColor);
    // The caption is mixed with S, not with the already mixed Face. It is set in both cases, as
    // callers pass a colour they have not filled in.
    rCaptionColor = Enabled ? Caption : gMixedColor(Caption, S, 0.45f);
    return Face;
  }

  // Has to give the same colour as S in SDrawOnFace, which works it out on its own.
  TColor SSelectedFaceColor(int State)
  {
    const TColor Selected = gSkinColor(kSelectedButtonBackColor);
    return State == TSkin::kButtonOnHot ? gSkinShade(Selected, 1.5f) : Selected;
  }
}

// Draws in Rect as given; a margin is up to the caller. Icon and caption go straight to
// gDrawIconAndCaption, so a subclass's DrawIconAndCaption is not called from here, unlike in
// DrawTabButton.
void gDrawButtonFace(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  if (SIsOffState(State))
  {
    const TColor Back = gSkinColor(kButtonBackColor);
    const TColor Face = State == TSkin::kButtonOffHot ? gSkinShade(Back, 1.5f) : Back;
    // Taken from Back and not Face, so the outline stays the same when the button turns hot.
    const TColor Outline = gSkinShade(Back, 0.25f);
    // Disabled wins over hot: a disabled kButtonOffHot button gets the dark texture (2), though
    // Face stays brightened.
    const int ColorType = !Enabled ? 2 : (State == TSkin::kButtonOffHot ? 1 : 0);
    // The order matters: the lines and the frame lie on top of the texture, which would cover them
    // if drawn later.
    gFillCornerTexture(pSurface, Rect, pSkin->ButtonTexture(ColorType), CornerStyle);
    gDrawButtonHighlightLines(pSurface, Rect, Face, CornerStyle);
    gStrokeCornerFrame(pSurface, Rect, Outline, CornerStyle);

    const TColor FontColor = gSkinColor(kButtonFontColor);
    const TColor Highlight = gSkinColor(kButtonHighlightFontColor);
    TColor IconBright, CaptionColor;
    // With both an icon and a caption, only the icon is highlighted. With one of them missing both
    // colours become the highlight, so whichever is shown carries it.
    if (pBitmap && !Caption.IsEmpty() && HighlightCaption)
    {
      // The highlight goes to the icon.
      IconBright = Highlight;
      CaptionColor = FontColor;
    }
    else
    {
      IconBright = CaptionColor = HighlightCaption ? Highlight : FontColor;
    }
    if (!Enabled)
    {
      gMixColors(IconBright, Face, 0.35f);
      gMixColors(CaptionColor, Face, 0.35f);
    }
    gDrawIconAndCaption(pSurface, Rect, IconBright, CaptionColor, Face, pBitmap, Caption,
      Alignment, Font);
    return;
  }

  TColor CaptionColor;
  // HighlightCaption has no effect from here on: a selected button has one colour for icon and
  // caption.
  const TColor Outline = gSkinShade(gSkinColor(kSelectedButtonBackColor), 0.25f);
  const TColor Face = SDrawOnFace(pSurface, Rect, State, CornerStyle, Outline, Enabled,
    CaptionColor);
  gDrawIconAndCaption(pSurface, Rect, CaptionColor, CaptionColor, Face, pBitmap, Caption,
    Alignment, Font);
}

void TSkin::DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled)
{
  // One unit is left free on each side; DrawPlainButton fills the whole rectangle.
  gDrawButtonFace(pSurface, gInsetRect(Rect, 1), State, CornerStyle, pBitmap, Caption,
    Alignment, Font, HighlightCaption, Enabled);
}

void TSkin::DrawPlainButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled)
{
  gDrawButtonFace(pSurface, Rect, State, kCornersSmall, pBitmap, Caption, Alignment, Font,
    false, Enabled);
}

void TSkin::DrawRoundButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  const TRectT<int> Inner = gInsetRect(Rect, 1);
  // The width alone sizes the circle, so a width of 2 or less leaves none. With Left 10 and Width
  // 22 the radius is 10 and the centre 11 + 10 - 0.25 = 20.75; with Width 21 they are 9.5 and
  // 20.5, as only even sizes are shifted.
  const float Radius = (float)(Rect.Width() - 2) * 0.5f;
  const TPointT<float> Center(
    (float)(Rect.Left() + 1) + (float)(Rect.Width() - 2) * 0.5f -
      (Rect.Width() % 2 == 0 ? 0.25f : 0.0f),
    (float)(Rect.Top() + 1) + (float)(Rect.Height() - 2) * 0.5f -
      (Rect.Height() % 2 == 0 ? 0.25f : 0.0f));

  TColor Face, Ring, CaptionColor;
  if (SIsOffState(State))
  {
    const TColor Back = gSkinColor(kButtonBackColor);
    Face = State == kButtonOffHot ? gSkinShade(Back, 1.5f) : Back;
    Ring = gSkinShade(Back, 0.25f);
    gFillTextureCircle(pSurface, Center, Radius,
      pSkin->RoundButtonTexture(State == kButtonOffHot ? 1 : 0));
    CaptionColor = gSkinColor(HighlightCaption ? kButtonHighlightFontColor : kButtonFontColor);
  }
  else
  {
    Face = SSelectedFaceColor(State);
    Ring = gSkinShade(gSkinColor(kSelectedButtonBackColor), 0.25f);
    gFillTextureCircle(pSurface, Center, Radius,
      pSkin->PressedRoundButtonTexture(State == kButtonOnHot ? 1 : 0));
    CaptionColor = gSkinColor(kSelectedButtonFontColor);
  }
  // Being disabled shows in the caption only; the face texture keeps the shade of its state.
  if (!Enabled)
  {
    gMixColors(CaptionColor, Face, 0.35f);
  }
  pSurface->StrokeCircle(Center, Ring, Radius, 1.0f, 1.0f);
  gDrawIconAndCaption(pSurface, Inner, CaptionColor, CaptionColor, Face, pBitmap, Caption,
    Alignment, Font);
}

void TSkin::DrawColoredButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  int CornerStyle, const TColor& CaptionColor, const TColor& FaceColor, TBitmap* pBitmap,
  const TString& Caption, int Alignment, int Font, bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  const TRectT<int> Inner = gInsetRect(Rect, 1);
  TColor Face, Color;
  if (SIsOffState(State))
  {
    Face = State == kButtonOffHot ? gSkinShade(FaceColor, 1.5f) : FaceColor;
    if (TTexture* pTexture = pSkin->SingleButtonTexture())
    {
      // The texture is shared and keeps its last colour, so it has to be set before each fill.
      pTexture->SetColor(Face);
      gFillCornerTexture(pSurface, Inner, pTexture, CornerStyle);
    }
    gDrawButtonHighlightLines(pSurface, Inner, Face, CornerStyle);
    gStrokeCornerFrame(pSurface, Inner, gSkinShade(FaceColor, 0.25f), CornerStyle);
    Color = Enabled ? CaptionColor : gMixedColor(CaptionColor, Face, 0.35f);
  }
  else
  {
    // The selected face of a plain button, outlined from the brightened colour.
    const TColor Outline = gSkinShade(SSelectedFaceColor(State), 0.25f);
    // CaptionColor and FaceColor play no part in a selected button; Color is filled in from the
    // skin's selected font colour.
    Face = SDrawOnFace(pSurface, Inner, State, CornerStyle, Outline, Enabled, Color);
  }
  gDrawIconAndCaption(pSurface, Inner, Color, Color, Face, pBitmap, Caption, Alignment, Font);
}

void TSkin::DrawTabButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int Edge,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  // The box goes one row beyond the rectangle on the side with square corners. For Top 10 and
  // Height 20 it covers rows 10 to 30 with Edge 1, and rows 9 to 29 otherwise.
  const TRectT<int> Box(Rect.Left(), Edge == 1 ? Rect.Top() : Rect.Top() - 1,
    Rect.Width() - 1, Rect.Height() + 1);
  const int CornerStyle = Edge == 1 ? kCornersTop : kCornersBottom;
  const TColor Body = gSkinColor(kBodyBackColor);

  TColor Label = gSkinColor(kBodyFontColor);
  bool Selected = false;
  if (SIsOffState(State) || State == kButtonOn || State == kButtonOnHot)
  {
    Selected = !SIsOffState(State);
    // A resting tab is dark (2), a hot or a selected one normal (0), and a hot selected one light
    // (1).
    const int ColorType = State == kButtonOff ? 2 : (State == kButtonOnHot ? 1 : 0);
    gFillCornerTexture(pSurface, Box, pSkin->ControlBarTexture(ColorType), CornerStyle);
    gStrokeCornerFrame(pSurface, Box, pSkin->OutlineColor(Body), CornerStyle);
    if (Selected)
    {
      Label = gSkinColor(kStrongBodyFontColor);
    }
  }

  const TRectT<int> TextRect(Rect.Left() + 1, Edge != 0 ? Rect.Top() + 1 : Rect.Top() - 1,
    Rect.Width(), Rect.Height());
  TColor IconBright;
  // The icon is highlighted only on a selected tab that also has a caption; otherwise it starts
  // from the label colour.
  if (pBitmap && !Caption.IsEmpty() && Selected)
  {
    IconBright = gSkinColor(kButtonHighlightFontColor);
    if (!Enabled)
    {
      gMixColors(IconBright, Body, 0.35f);
      gMixColors(Label, Body, 0.35f);
    }
  }
  else
  {
    IconBright = Enabled ? Label : gMixedColor(Label, Body, 0.35f);
  }
  pSkin->DrawIconAndCaption(pSurface, TextRect, IconBright, Label, Body, pBitmap, Caption,
    Alignment, Font);
}

void TSkin::DrawRadioButton(TSurface* pSurface, const TRectT<int>& Rect, const TString& Label,
  bool Selected, bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  const TPointT<float> Center((float)(Rect.Left() + 5), (float)(Rect.Top() + 7));
  const TColor Body = gSkinColor(kBodyBackColor);
  TColor LabelColor;
  if (!Selected)
  {
    const TColor Color = pSkin->SeparatorColor();
    pSurface->FillCircle(Center, Color, 2.5f, 1.0f);
    pSurface->StrokeCircle(Center, pSkin->OutlineColor(Color), 2.5f, 1.0f, 1.0f);
    LabelColor = gSkinColor(kBodyFontColor);
  }
  else
  {
    const TColor Strong = gSkinColor(kStrongBodyFontColor);
    const TColor Color = Enabled ? Strong : gMixedColor(Strong, Body, 0.25f);
    // The discs go from the largest to the smallest, each with a higher colour factor; in reverse
    // order the large one would hide the others.
    pSurface->FillCircle(Center, Color, 3.0f, 1.0f);
    pSurface->FillCircle(Center, Color * 1.2f, 2.0f, 1.0f);
    pSurface->FillCircle(Center, Color * 1.5f, 1.0f, 1.0f);
    pSurface->StrokeCircle(Center, pSkin->OutlineColor(Color), 3.5f, 1.0f, 1.0f);
    LabelColor = Strong;
  }
  if (!Enabled)
  {
    gMixColors(LabelColor, Body, 0.35f);
  }
  // The height serves as the width of the mark's column: with Left 10 and Height 14 the text
  // starts at 24.
  pSurface->DrawText(TPointT<int>(Rect.Left() + Rect.Height(), Rect.Top()), Label, LabelColor, 0);
}

void TSkin::DrawIconAndCaption(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& IconBrightColor, const TColor& CaptionColor, const TColor& IconDarkColor,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font)
{
  gDrawIconAndCaption(pSurface, Rect, IconBrightColor, CaptionColor, IconDarkColor, pBitmap,
    Caption, Alignment, Font);
}
