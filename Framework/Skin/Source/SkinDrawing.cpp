/*
 * Gives TSkin's drawing operations bodies that do nothing. The void operations leave the surface
 * and their other arguments untouched, and the tests that ask whether a rectangle lies inside a
 * panel answer false. No state is read or kept, so calls may come in any order and do not affect
 * one another. What a maintainer has to guard here is the signatures: a replacement in a subclass
 * must match the parameter types and their order exactly, or C++ treats it as a separate function
 * that hides the operation instead of overriding it.
 */
#include "Framework/Skin/Source/Skin.h"

// Drawing operations that draw nothing in the toolkit's own skin; a subclass
// may replace any of them.

void TSkin::SDrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
}

// Two colours follow Alignment, first the text and then the outline. Both are TColor, so a call
// with the pair exchanged still compiles.
void TSkin::SDrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& TextColor, const TColor& OutlineColor, int Font)
{
}

// Alignment stands before Color and Font after it. Both are plain ints, so the compiler does not
// notice when a caller exchanges them.
void TSkin::DrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
}

// The parameters are those of DrawText in the same order, so a caller can switch between the two
// by changing the name alone.
void TSkin::DrawUnderlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
}

void TSkin::DrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& TextColor, const TColor& OutlineColor, int Font)
{
}

// AngleCode comes ahead of Font and both are ints. A call adapted from DrawText needs the angle
// inserted before the font, not appended after it.
void TSkin::DrawRotatedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int AngleCode, int Font)
{
}

void TSkin::DrawRotatedOutlinedText(TSurface* pSurface, const TRectT<int>& Rect,
  const TString& Text, int Alignment, const TColor& TextColor, const TColor& OutlineColor,
  int AngleCode, int Font)
{
}

// Only a top point and a height arrive, so an implementation has to choose the width and the
// colour itself.
void TSkin::DrawTextCursor(TSurface* pSurface, const TPointT<int>& Top, int Height)
{
}

void TSkin::DrawWavyLine(TSurface* pSurface, const TPointT<int>& Start, int Length,
  const TColor& Color)
{
}

// The caption's colour stands between the two icon colours: bright icon, caption, dark icon. The
// bitmap is not dereferenced here, so a null pointer makes no difference to this body.
void TSkin::DrawIconAndCaption(TSurface* pSurface, const TRectT<int>& Rect,
  const TColor& IconBrightColor, const TColor& CaptionColor, const TColor& IconDarkColor,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font)
{
}

bool TSkin::IsInsideMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // The answer is false even when Rect equals Panel, so a caller that acts only on a positive
  // answer does nothing.
  return false;
}

void TSkin::DrawMainPanel(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment, int Font)
{
}

bool TSkin::IsInsideRoundedMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // Neither rectangle is examined, so empty or negative sizes give the same answer as ordinary
  // ones.
  return false;
}

void TSkin::DrawRoundedMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
  const TString& Caption, int Alignment, int Font)
{
}

bool TSkin::IsInsideBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

// ColorType sits between the rectangle and the caption. DrawMainPanel and DrawRoundedMainPanel
// have no such parameter, so their calls cannot be redirected here unchanged.
void TSkin::DrawBodyPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

bool TSkin::IsInsideInnerBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

void TSkin::DrawInnerBodyBackground(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

bool TSkin::IsInsideSunkenPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

void TSkin::DrawSunkenPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

bool TSkin::IsInsidePanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

void TSkin::DrawTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

void TSkin::DrawRaisedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

// There is no ColorType here, unlike in DrawRaisedPanel, whose other parameters are the same.
void TSkin::DrawDarkPanel(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment, int Font)
{
}

void TSkin::DrawFramedTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawHorizontalSeparator(TSurface* pSurface, const TPointT<int>& Start, int Length)
{
}

void TSkin::DrawVerticalSeparator(TSurface* pSurface, const TPointT<int>& Start, int Length)
{
}

bool TSkin::IsInsideCaptionPanel(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  // Nothing is computed from the border of a panel; the constant also covers rectangles that lie
  // far outside it.
  return false;
}

void TSkin::DrawControlBarBackground(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
  const TString& Caption, int Alignment, int Font)
{
}

void TSkin::DrawBodyPanelWithStrongCaption(TSurface* pSurface, const TRectT<int>& Rect,
  int ColorType, const TString& Caption, int Alignment, int Font)
{
}

void TSkin::DrawUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawDoubleUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect)
{
}

bool TSkin::IsInsideValueBox(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

// Neither a font nor an enabled flag is passed, so an implementation must settle on both for
// itself.
void TSkin::DrawValueBox(TSurface* pSurface, const TRectT<int>& Rect, const TString& Caption,
  int Alignment)
{
}

bool TSkin::IsInsideValueField(const TRectT<int>& Panel, const TRectT<int>& Rect)
{
  return false;
}

// The box comes first and the text area second. They have the same type, so exchanging them
// compiles and would only show in the result of a drawing implementation.
void TSkin::DrawValueBoxFace(TSurface* pSurface, const TRectT<int>& Box,
  const TRectT<int>& TextRect, const TString& Text, int Alignment, int Font, bool Active)
{
}

// The frame and text rectangles keep the order used by DrawValueBoxFace, but there is no font
// parameter before the flag.
void TSkin::DrawValueField(TSurface* pSurface, const TRectT<int>& Frame,
  const TRectT<int>& TextRect, const TString& Caption, int Alignment, bool Enabled)
{
}

void TSkin::DrawSelection(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, float Opacity)
{
}

void TSkin::DrawStandBySelection(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, float Opacity)
{
}

void TSkin::DrawFocusRect(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawDottedFocusRect(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawDottedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawDottedDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawToolTip(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment)
{
}

// Selected precedes Enabled. Two adjacent bools are easily exchanged without a compiler message.
void TSkin::DrawRadioButton(TSurface* pSurface, const TRectT<int>& Rect, const TString& Label,
  bool Selected, bool Enabled)
{
}

// The two closing flags are HighlightCaption and then Enabled; DrawPlainButton and DrawTabButton
// end with Enabled alone.
void TSkin::DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled)
{
}

void TSkin::DrawRoundButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
  bool Enabled)
{
}

// The caption colour precedes the face colour, and there is no highlight flag, because the caller
// names the caption colour directly.
void TSkin::DrawColoredButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  int CornerStyle, const TColor& CaptionColor, const TColor& FaceColor, TBitmap* pBitmap,
  const TString& Caption, int Alignment, int Font, bool Enabled)
{
}

void TSkin::DrawPlainButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled)
{
}

// Edge takes the position that CornerStyle has in DrawButton. Both are ints, so a corner style
// passed here by mistake is accepted.
void TSkin::DrawTabButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int Edge,
  TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled)
{
}

void TSkin::BlendOutRect(TSurface* pSurface, const TRectT<int>& Rect, bool NaturalDirection)
{
}

void TSkin::DrawHScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
}

void TSkin::DrawVScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
}

void TSkin::DrawHZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
}

void TSkin::DrawVZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active)
{
}

// Mode follows the Enabled flag. Since bool and int convert into each other, exchanging these two
// arguments compiles.
void TSkin::DrawHSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled, int Mode)
{
}

// The vertical slider has no Mode, whereas both knob sliders take one.
void TSkin::DrawVSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled)
{
}

void TSkin::DrawHKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
  int ColorType, bool Enabled, int Mode)
{
}

void TSkin::DrawVKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
  int ColorType, bool Enabled, int Mode)
{
}

void TSkin::ReservedSliderOperation(TSurface* pSurface, const TRectT<int>& Rect, int Value)
{
}

void TSkin::DrawVFader(TSurface* pSurface, const TRectT<int>& Rect, int Position, int ColorType,
  bool Enabled)
{
}

void TSkin::DrawDarkVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawLightVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
}

// The list is a const reference: an implementation may read the colours but not reorder or extend
// them.
void TSkin::DrawHorizontalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
  const TList<TColor>& Colors)
{
}

void TSkin::DrawVerticalInsertMark(TSurface* pSurface, const TPointT<int>& Point, int Length,
  const TColor& Color)
{
}

void TSkin::DrawDarkHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawLightHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect)
{
}

void TSkin::DrawVerticalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
  const TList<TColor>& Colors)
{
}

void TSkin::DrawHorizontalInsertMark(TSurface* pSurface, const TPointT<int>& Point, int Length,
  const TColor& Color)
{
}

// Colors is a non-const reference, yet it is neither cleared nor filled. A list holding three
// colours still holds three after a call with Count 10, so the caller must not index it by Count.
void TSkin::FillMeterColors(TList<TColor>& Colors, int Scheme, int Count)
{
}

void TSkin::DrawGreenLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity)
{
}

void TSkin::DrawRedLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity)
{
}

// Takes explicit colours, the LED first and its frame second, in place of the Intensity given to
// the green and red variants.
void TSkin::DrawLed(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  const TColor& FrameColor)
{
}

void TSkin::DrawRaisedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawSunkenFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawThickRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color)
{
}

void TSkin::DrawInvertedFrame(TSurface* pSurface, const TRectT<int>& Rect)
{
}

// Factor follows the colour as a float; DrawGradientBar has the same parameter list, so the two
// can be exchanged by name.
void TSkin::DrawCylinderBar(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Factor)
{
}

void TSkin::DrawGradientBar(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
  float Factor)
{
}
