#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/Skin/Source/Skin.h"

class TSurface;

// The plug-in's look: flat, rounded, gradient-shaded panels, fields, value
// boxes, buttons and knobs in the colours of TMorvexSkinColors. Everything
// else stays as the toolkit draws it. The helpers below are what the
// editor's own views draw with.
class TMorvexSkin : public TSkin
{
public:
  // The factory installed with TSkin::SSetCreateHook.
  static TSkin* SCreate();
  // The current context's skin, null when it is not ours.
  static TMorvexSkin* SInstance();

  TMorvexSkin();
  ~TMorvexSkin() override;

  // Background type 2 (text fields).
  void DrawRoundedMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Caption, int Alignment, int Font) override;
  // Background types 3 to 5: DrawPanel, without a caption.
  void DrawBodyPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font) override;
  // Background types 6 to 8.
  void DrawInnerBodyBackground(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font) override;
  // Value boxes (and background type 20) and closed pop-up menus look alike.
  void DrawValueBoxFace(TSurface* pSurface, const TRectT<int>& Box,
    const TRectT<int>& TextRect, const TString& Text, int Alignment, int Font,
    bool Active) override;
  void DrawValueField(TSurface* pSurface, const TRectT<int>& Frame,
    const TRectT<int>& TextRect, const TString& Caption, int Alignment,
    bool Enabled) override;
  void DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int CornerStyle,
    TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
    bool Enabled) override;
  // The caption colour is the button's foreground, the face colour its
  // background: a selected coloured button shows them inverted.
  void DrawColoredButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
    int CornerStyle, const TColor& CaptionColor, const TColor& FaceColor, TBitmap* pBitmap,
    const TString& Caption, int Alignment, int Font, bool Enabled) override;
  // Style 1 is a knob centred on the middle value.
  void DrawRotaryKnob(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted,
    bool Enabled, int Style, float Value) override;

  // Helpers, in logical units unless they say pixels.
  void DrawSmallRoundedOutline(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color, float Opacity);
  void DrawRoundedOutline(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    float Opacity);
  void FillRoundedRect(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    float Opacity);
  // A step block: a lighter upper half, a darker lower half and an outline.
  void DrawBlock(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    float Opacity);
  // A top line and a fading left column with a rounded top-left corner, in
  // pixels.
  void DrawHighlight(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color);
  // Rows from Top (first row) to Bottom (last row), in pixels; orientation 0
  // is the only one drawn.
  void DrawOpaqueGradient(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Top,
    int Orientation, const TColor& Bottom);
  void DrawGradient(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Top,
    int Orientation, float TopOpacity, float BottomOpacity, const TColor& Bottom);
  // The body panel of the editor.
  void DrawPanel(TSurface* pSurface, const TRectT<int>& Rect);
  // A button face of a segment (0 square, 1 rounded, 2 left, 3 right, 4 top,
  // 5 bottom end of a group), in pixels.
  void DrawButtonBody(TSurface* pSurface, const TRectT<int>& Rect, int Segment,
    const TColor& Body, const TColor& Light, const TColor& Bright, const TColor& Outline);

private:
  void DrawGradientRows(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Top,
    int Orientation, float TopOpacity, float BottomOpacity, const TColor& Bottom);
  // The value-box face of fields, value boxes and pop-up menus, in pixels.
  void DrawFieldFace(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Outline);
  void DrawFaceWithText(TSurface* pSurface, const TRectT<int>& Rect,
    const TRectT<int>& TextRect, const TString& Text, int Alignment);
  void DrawButtonWithColors(TSurface* pSurface, const TRectT<int>& Rect, int Segment,
    const TColor& Body, const TColor& Text, TBitmap* pBitmap, const TString& Caption,
    int Alignment, int Font);
  // The knob's band from A to B (0..1) at resolution Steps.
  void DrawKnobBand(TSurface* pSurface, const TPointT<float>& Center, float Outer, float Width,
    int Steps, float A, float B, const TColor& Color);
  void DrawKnobPointer(TSurface* pSurface, const TPointT<float>& Center, float Radius,
    int Steps, float Value);
};
