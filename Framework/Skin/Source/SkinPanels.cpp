/*
 * Paints the skin's panels, value boxes, selections and tool tips, and tests whether a rectangle
 * fits inside a panel. A typical panel fills its background, adds a bevel or frame over it and
 * finally draws the caption in an inset rectangle, provided the panel is large enough. Colours
 * come from the skin colour table, and derived colours mostly from the current skin, which may be
 * a different object from the one called. Composite panels also call their base panel through the
 * current skin, so a replaced base panel shows up in them too.
 */
#include "Framework/Skin/Source/Skin.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Source/SkinRoutines.h"

// Panels with captions, value boxes and fields, selections and tool tips.

namespace
{
  // Whether the rectangle lies wholly inside the panel less the border.
  bool SIsInside(const TRectT<int>& Panel, const TRectT<int>& Rect, int Border)
  {
    // All four limits are inclusive. For a 100 × 50 panel at the origin with Border 2 they are 2
    // to 97 and 2 to 47, so a rectangle at (2, 2) of 96 × 46 just fits and one 97 wide does not. A
    // panel with no room left inside its border gets Right below Left and rejects everything.
    const int Left = Panel.Left() + Border;
    const int Right = Panel.Left() + Panel.Width() - 1 - Border;
    const int Top = Panel.Top() + Border;
    const int Bottom = Panel.Top() + Panel.Height() - 1 - Border;
    const int LastX = Rect.Left() + Rect.Width() - 1;
    const int LastY = Rect.Top() + Rect.Height() - 1;
    return Rect.Left() >= Left && Rect.Left() <= Right && LastX >= Left && LastX <= Right &&
      Rect.Top() >= Top && Rect.Top() <= Bottom && LastY >= Top && LastY <= Bottom;
  }

  // "Body_Back" for a colour type with the factors of the panel bevels.
  TColor SBodyColorOfType(int ColorType)
  {
    const TColor Body = gSkinColor(kBodyBackColor);
    switch (ColorType)
    {
    case TSkin::kLightColor:
      return gSkinShade(Body, 1.4f);
    case TSkin::kDarkColor:
      // The dark factor is the reciprocal of the light one, 1 / 1.4.
      return gSkinShade(Body, 0.71428573f);
    default:
      return Body;
    }
  }

  void SDrawSelection(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
    int Alignment, float Opacity, int BackIndex, int FontIndex)
  {
    TSkin* pSkin = gCurrentSkin();
    const TColor Back = gSkinColor(BackIndex);
    // One radius serves both the fill and the frame, so the frame follows the filled corners.
    const float R = pSkin->ScaledLength(pSurface, 2.5f);
    pSurface->FillRoundedRect(Rect, Back, Opacity, R, R, R, R);
    gStrokeRoundedFrame(pSurface, Rect, pSkin->DimmedColor(Back), Opacity, R);
    // The text is inset by 1 on each side, so a width or height of 2 would leave nothing and 3
    // leaves one pixel.
    if (Rect.Width() > 2 && Rect.Height() > 2)
    {
      // Opacity is not passed on to the text, which a translucent selection therefore does not
      // fade. The call needs no object, so SDrawText is static and is not dispatched to a
      // subclass.
      TSkin::SDrawText(pSurface, gInsetRect(Rect, 1), Text, Alignment, gSkinColor(FontIndex),
        0);
    }
  }
}

bool TSkin::IsInsideMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return SIsInside(Panel, Rect, 0);
}

bool TSkin::IsInsideRoundedMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // The same 2 pixels by which DrawRoundedMainPanel insets its caption, leaving room for the thick
  // frame. A change to one should be matched in the other.
  return SIsInside(Panel, Rect, 2);
}

bool TSkin::IsInsideBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return SIsInside(Panel, Rect, 0);
}

bool TSkin::IsInsideInnerBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // Matches the caption inset in DrawInnerBodyBackground, which also has a thick frame.
  return SIsInside(Panel, Rect, 2);
}

bool TSkin::IsInsideSunkenPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // Keeps the rectangle off the one-pixel inset used by DrawSunkenPanel.
  return SIsInside(Panel, Rect, 1);
}

bool TSkin::IsInsidePanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return SIsInside(Panel, Rect, 0);
}

bool TSkin::IsInsideCaptionPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // With border 0 a rectangle equal to the panel counts as inside.
  return SIsInside(Panel, Rect, 0);
}

bool TSkin::IsInsideValueBox(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return SIsInside(Panel, Rect, 1);
}

bool TSkin::IsInsideValueField(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // Two pixels, against one for the value box; DrawValueField insets its text by 2 as well.
  return SIsInside(Panel, Rect, 2);
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawMainPanel(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment, int Font)
{
  pSurface->FillRect(Rect, gSkinColor(kMainBackColor), 1.0f);
  if (Rect.Width() > 2 && Rect.Height() > 2)
  {
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment, gSkinColor(kMainFontColor), Font);
  }
}

void TSkin::DrawRoundedMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
  const TString& Caption, int Alignment, int Font)
{
  TSkin* pSkin = gCurrentSkin();
  const float R = pSkin->ScaledLength(pSurface, 4.0f);
  pSurface->FillRoundedRect(Rect, gSkinColor(kMainBackColor), 1.0f, R, R, R, R);
  gStrokeThickRoundedFrame(pSurface, Rect, pSkin->BodyFrameColor(), 1.0f, R);
  // The inset of 2 takes four pixels from each dimension, so at least 5 are needed for one to
  // remain.
  if (Rect.Width() > 4 && Rect.Height() > 4)
  {
    SDrawText(pSurface, gInsetRect(Rect, 2), Caption, Alignment, gSkinColor(kMainFontColor), Font);
  }
}

void TSkin::DrawBodyPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  // The texture covers the whole rectangle, so the bevel has to follow it, in a shade that matches
  // the same ColorType.
  gFillTextureRect(pSurface, Rect, gCurrentSkin()->BodyTexture(ColorType));
  gDrawRaisedBevel(pSurface, Rect, SBodyColorOfType(ColorType));
  if (Rect.Height() >= 3 && Rect.Width() > 2)
  {
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment, gSkinColor(kBodyFontColor), Font);
  }
}

void TSkin::DrawInnerBodyBackground(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  // The radius grows with the surface scale but not in proportion: scale 1 gives 4 and scale 2
  // gives 6. The texture and the outline share it.
  const float R = 2.0f * (gSurfaceScale(pSurface) + 1.0f);
  gFillRoundedTexture(pSurface, Rect, gCurrentSkin()->InnerBodyTexture(ColorType), R);
  // The shades are applied in turn. The factors multiply to about 0.43 for the normal type, 0.61
  // for the light one, where 0.714 and 1.4 cancel out, and 0.31 for the dark one.
  TColor Outline = gSkinShade(gSkinColor(kBodyBackColor), 0.7142857f);
  if (ColorType == kLightColor)
  {
    Outline = gSkinShade(Outline, 1.4f);
  }
  else if (ColorType == kDarkColor)
  {
    Outline = gSkinShade(Outline, 0.7142857f);
  }
  Outline = gSkinShade(Outline, 0.6060606f);
  gStrokeThickRoundedFrame(pSurface, Rect, Outline, 1.0f, R);
  if (Rect.Height() >= 5 && Rect.Width() >= 5)
  {
    SDrawText(pSurface, gInsetRect(Rect, 2), Caption, Alignment, gSkinColor(kBodyFontColor), Font);
  }
}

void TSkin::DrawSunkenPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  // The current skin derives the colour, and the fill and bevel both use it, so a skin that
  // changes ColorOfType keeps the two consistent.
  const TColor Color = gCurrentSkin()->ColorOfType(gSkinColor(kBodyBackColor), ColorType);
  pSurface->FillRect(Rect, Color, 1.0f);
  gDrawSunkenBevel(pSurface, Rect, Color);
  if (Rect.Height() >= 2 && Rect.Width() >= 2)
  {
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment, gSkinColor(kBodyFontColor), Font);
  }
}

void TSkin::DrawTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  // The skin's own panel textures, not the accessor's.
  gFillTextureRect(pSurface, Rect, mTextures.Texture(TSkinTextures::kPanel, ColorType));
  // The bevel colour is taken from the current skin although the texture belongs to this object.
  gDrawRaisedBevel(pSurface, Rect,
    gCurrentSkin()->ColorOfType(gSkinColor(kBodyBackColor), ColorType));
  // The caption gets the full rectangle without an inset, so there is no size test before it.
  SDrawText(pSurface, Rect, Caption, Alignment, gSkinColor(kBodyFontColor), Font);
}

void TSkin::DrawRaisedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  const TColor Color = gCurrentSkin()->ColorOfType(gSkinColor(kBodyBackColor), ColorType);
  pSurface->FillRect(Rect, Color, 1.0f);
  gDrawRaisedBevel(pSurface, Rect, Color);
  SDrawText(pSurface, Rect, Caption, Alignment, gSkinColor(kBodyFontColor), Font);
}

void TSkin::DrawDarkPanel(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment, int Font)
{
  pSurface->FillRect(Rect, gCurrentSkin()->SeparatorColor(), 1.0f);
  SDrawText(pSurface, Rect, Caption, Alignment, gSkinColor(kBodyFontColor), Font);
}

void TSkin::DrawFramedTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
  TSkin* pSkin = gCurrentSkin();
  pSkin->DrawTexturedPanel(pSurface, Rect, kNormalColor, TString(), 2, 0);
  // The frame goes on after the panel and covers the outermost pixels of its bevel.
  pSurface->FrameRect(Rect, pSkin->SeparatorColor(), 1.0f);
}

void TSkin::DrawHorizontalSeparator(TSurface* pSurface, const TPointT<int>& Start, int Length)
{
  pSurface->DrawHorizontalLine(Start, Length, gCurrentSkin()->SeparatorColor(), 1.0f);
}

void TSkin::DrawVerticalSeparator(TSurface* pSurface, const TPointT<int>& Start, int Length)
{
  pSurface->DrawVerticalLine(Start, Length, gCurrentSkin()->SeparatorColor(), 1.0f);
}

void TSkin::DrawControlBarBackground(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
  gFillTextureRect(pSurface, Rect, gCurrentSkin()->ControlBarTexture(ColorType));
  gDrawRaisedBevel(pSurface, Rect, SBodyColorOfType(ColorType));
  if (Rect.Height() >= 3 && Rect.Width() >= 3)
  {
    // Differs from DrawBodyPanel in its texture and in using the strong font colour for the
    // caption.
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment,
      gSkinColor(kStrongBodyFontColor), Font);
  }
}

void TSkin::DrawBodyPanelWithStrongCaption(TSurface* pSurface, const TRectT<int>& Rect,
  int ColorType, const TString& Caption, int Alignment, int Font)
{
  // The panel is drawn with a default-constructed caption, because the real one follows below in
  // another colour. Passing Caption here as well would draw it twice.
  gCurrentSkin()->DrawBodyPanel(pSurface, Rect, ColorType, TString(), 2, 0);
  if (Rect.Height() >= 3 && Rect.Width() > 2)
  {
    // Averaging the strong font colour with the background makes the caption quieter than the one
    // on a control bar.
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment,
      gMeanColor(gSkinColor(kStrongBodyFontColor), gSkinColor(kBodyBackColor)), Font);
  }
}

void TSkin::DrawUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
  TSkin* pSkin = gCurrentSkin();
  pSkin->DrawControlBarBackground(pSurface, Rect, kNormalColor, TString(), 2, 2);
  // The last row inside the rectangle: top 10 and height 20 put the line at 29. It must follow the
  // background, which would cover it.
  pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left(), Rect.Top() + Rect.Height() - 1),
    Rect.Width(), pSkin->SeparatorColor(), 1.0f);
}

void TSkin::DrawDoubleUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
  TSkin* pSkin = gCurrentSkin();
  pSkin->DrawBodyPanel(pSurface, Rect, kNormalColor, TString(), 2, 0);
  const TColor Line = pSkin->SeparatorColor();
  pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left(), Rect.Top() + Rect.Height() - 1),
    Rect.Width(), Line, 1.0f);
  // The second line lies directly above the first, at 28 for top 10 and height 20.
  pSurface->DrawHorizontalLine(TPointT<int>(Rect.Left(), Rect.Top() + Rect.Height() - 2),
    Rect.Width(), Line, 1.0f);
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawValueBox(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment)
{
  TSkin* pSkin = gCurrentSkin();
  const TColor Back = gSkinColor(kValueBoxBackColor);
  // The fill stays one pixel inside so that the rounded frame alone occupies the outer edge.
  pSurface->FillRect(gInsetRect(Rect, 1), Back, 1.0f);
  pSkin->DrawRoundedFrame(pSurface, Rect, pSkin->OutlineColor(Back));
  if (Rect.Height() > 2 && Rect.Width() > 2)
  {
    SDrawText(pSurface, gInsetRect(Rect, 1), Caption, Alignment, gSkinColor(kValueBoxFontColor),
      4);
  }
  // The two highlight lines below take their strength from this shared setting, so changing it
  // alters value boxes along with whatever else reads it.
  const float Bevel = TSingleton<TSkinColors>::SInstance()->ButtonBevalAmount().Value();
  const TColor First = (Back * 4.0f) * Bevel;
  const TColor Second = (Back * 2.0f) * Bevel;
  TRectT<int> R(Rect);
  TSurfaceStateRestorer Restorer(pSurface, &R);
  // The highlights are drawn after the caption and lie over it where they meet. Each is one pixel
  // further in at both ends: for R 40 wide, the first is 38 long and the second 36.
  pSurface->DrawHorizontalLine(TPointT<int>(R.Left() + 1, R.Top() + 1), R.Width() - 2, First,
    0.35f);
  pSurface->DrawHorizontalLine(TPointT<int>(R.Left() + 2, R.Top() + 2), R.Width() - 4, Second,
    0.55f);
}

void TSkin::DrawValueBoxFace(TSurface* pSurface, const TRectT<int>& Box,
  const TRectT<int>& TextRect, const TString& Text, int Alignment, int Font, bool Active)
{
  // The box is inset by 1 before filling, so anything under 3 pixels would leave no face; the text
  // is then dropped too.
  if (Box.Width() < 3 || Box.Height() <= 2)
  {
    return;
  }
  TSkin* pSkin = gCurrentSkin();
  const TColor Back = gSkinColor(kValueBoxBackColor);
  const TRectT<int> Inner = gInsetRect(Box, 1);
  // DrawRoundedFrame uses the same scaled 2.0 as its radius. Changing only one of them would let
  // the fill and the frame part at the corners.
  const float R = pSkin->ScaledLength(pSurface, 2.0f);
  pSurface->FillRoundedRect(Inner, Back, 1.0f, R, R, R, R);
  pSkin->DrawRoundedFrame(pSurface, Inner, pSkin->OutlineColor(Back));
  // The text area is tested apart from the box, so a box can appear without its text.
  if (TextRect.Width() < 3 || TextRect.Height() < 3)
  {
    return;
  }
  const TColor TextColor = gSkinColor(kValueBoxFontColor);
  // Inactive text is mixed with the box's own background, so it follows the colour scheme and
  // needs no separate entry.
  const TColor Color = Active ? TextColor : gMixedColor(TextColor, Back, 0.35f);
  SDrawText(pSurface, gInsetRect(TextRect, 1), Text, Alignment, Color, Font);
}

void TSkin::DrawValueField(TSurface* pSurface, const TRectT<int>& Frame,
  const TRectT<int>& TextRect, const TString& Caption, int Alignment, bool Enabled)
{
  TSkin* pSkin = gCurrentSkin();
  const TColor Back = gSkinColor(kValueBoxBackColor);
  const TRectT<int> Inner = gInsetRect(Frame, 1);
  const float R = pSkin->ScaledLength(pSurface, 2.0f);
  pSurface->FillRoundedRect(Inner, Back, 1.0f, R, R, R, R);
  gStrokeRoundedFrame(pSurface, Inner, pSkin->OutlineColor(Back), 1.0f, R);
  const TColor Font = gSkinColor(kValueBoxFontColor);
  const TColor Color = Enabled ? Font : gMixedColor(Font, Back, 0.35f);
  // Requires at least 5 pixels each way: 5 leaves one after the inset of 2, and 4 leaves none. The
  // field itself is drawn regardless.
  if (TextRect.Width() - 2 > 2 && TextRect.Height() - 2 > 2)
  {
    SDrawText(pSurface, gInsetRect(TextRect, 2), Caption, Alignment, Color, 0);
  }
}

// -------------------------------------------------------------------------------------------------

void TSkin::DrawSelection(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, float Opacity)
{
  SDrawSelection(pSurface, Rect, Text, Alignment, Opacity, kSelectionBackColor,
    kSelectionFontColor);
}

void TSkin::DrawStandBySelection(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, float Opacity)
{
  // Shares its shape and text placement with DrawSelection; only the two colour indices differ.
  SDrawSelection(pSurface, Rect, Text, Alignment, Opacity, kStandBySelectionBackColor,
    kStandBySelectionFontColor);
}

void TSkin::DrawToolTip(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment)
{
  const TColor Back = gSkinColor(kToolTipBackColor);
  pSurface->FillRect(Rect, Back, 1.0f);
  // The frame is derived from the background, so both change together when the tool tip colour
  // does.
  pSurface->FrameRect(Rect, gCurrentSkin()->DimmedColor(Back), 1.0f);
  if (Rect.Width() > 2 && Rect.Height() > 2)
  {
    SDrawText(pSurface, gInsetRect(Rect, 1), Text, Alignment, gSkinColor(kToolTipFontColor), 0);
  }
}
