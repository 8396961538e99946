#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Skin/Source/SkinTextures.h"

class TBitmap;
class TSurface;
class TTexture;

// The skin of the view toolkit, one per instance context: every control
// draws itself through it. A host program may install a subclass that
// replaces single drawing operations (SSetCreateHook); operations that use
// other operations call them virtually, so a replacement reaches every
// composite that uses it. Colours, bevel amounts, contrast and the name of
// the texture set are read from the skin colours (TSkinColors) at every
// call.
//
// Texture sets live in "Skin/Textures/<set name>/" of the resource folder,
// twelve bitmap files each; a file named "...Win.bmp" in place of "....bmp"
// is preferred when present. The set "None" means flat colours.
//
// Drawing operations take the surface first, then rectangles in logical
// units. A colour type is 0 normal, 1 light, 2 dark (TColorType); an
// alignment is 0 left, 1 right, 2 centred; a font is a font number of the
// graph port. A bitmap argument may be null.
class TSkin : public TSingleton<TSkin>
{
public:
  // The shade of a texture triple and of several colour operations.
  enum TColorType
  {
    kNormalColor = 0,
    kLightColor = 1,
    kDarkColor = 2
  };

  // Which corners of an outline or a textured face are rounded.
  enum TCornerStyle
  {
    kCornersSmall = 0,
    kCornersAll = 1,
    kCornersLeft = 2,
    kCornersRight = 3,
    kCornersTop = 4,
    kCornersBottom = 5
  };

  enum TButtonState
  {
    // Selected face.
    kButtonOn = 0,
    // Normal face.
    kButtonOff = 1,
    kButtonOffHot = 2,
    kButtonOnHot = 3
  };

  enum { kNumberOfTextureFiles = 12 };

  // Makes the skin for SCreateSingleton: a TSkin or a subclass.
  typedef TSkin* (*TCreateHook)();

  // The twelve files of a texture set, in the order they are checked.
  static const char* const skTextureFileNames[kNumberOfTextureFiles];

  // The function that SCreateSingleton creates skins with; null for a
  // plain TSkin. The plug-in installs its own skin's before the toolkit
  // starts.
  static void SSetCreateHook(TCreateHook pCreateHook);
  // Creates the current context's skin (after its skin colours) and makes
  // every later context create its own the same way.
  static void SCreateSingleton();
  static void SDestroySingleton();

  // The path of a file of a set: its "Win.bmp" variant when that exists,
  // else the plain path (which need not exist).
  static TString STextureFilePath(const TString& SetName, const TString& FileName);

  // "None", or a set whose twelve files all exist (in either form). A name
  // from a theme file becomes a folder name: anything but a single folder
  // name (empty, ".", "..", a separator or a control character in it) is no
  // set.
  static bool SIsValidTextureSet(const TString& SetName);
  static bool SIsTextureSetFolderName(const TString& SetName);

  // The text routines behind DrawText and DrawOutlinedText: clipped to the
  // rectangle, centred vertically, each line aligned on its own.
  static void SDrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
    int Alignment, const TColor& Color, int Font);
  static void SDrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, const TColor& TextColor, const TColor& OutlineColor,
    int Font);

  // Builds the textures from the current context's skin colours, which are
  // made before the skin; without them every texture is a flat fill.
  TSkin();
  ~TSkin() override;

  // Sets the tints of the 42 tinted textures from the current skin colours;
  // the two single button textures are tinted by their users.
  virtual void UpdateTextureColors();
  // Builds the 44 textures again from the skin colours' texture set (flat
  // fills for "None" or an incomplete set), then tints them.
  virtual void ReloadTextures();

  // The textures of the groups; no reference is added and the colour type
  // is not checked.
  virtual TTexture* BodyTexture(int ColorType);
  virtual TTexture* InnerBodyTexture(int ColorType);
  virtual TTexture* PanelTexture(int ColorType);
  virtual TTexture* ControlBarTexture(int ColorType);
  virtual TTexture* HSliderTexture(int ColorType);
  virtual TTexture* VSliderTexture(int ColorType);
  virtual TTexture* HScrollBarTexture(int ColorType);
  virtual TTexture* VScrollBarTexture(int ColorType);
  virtual TTexture* VScrollBarDimTexture(int ColorType);
  virtual TTexture* HScrollBarDimTexture(int ColorType);
  virtual TTexture* ButtonTexture(int ColorType);
  virtual TTexture* PressedButtonTexture(int ColorType);
  virtual TTexture* SingleButtonTexture();
  virtual TTexture* SinglePressedButtonTexture();
  virtual TTexture* RoundButtonTexture(int ColorType);
  virtual TTexture* PressedRoundButtonTexture(int ColorType);

  // Text.
  virtual void DrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
    int Alignment, const TColor& Color, int Font);
  virtual void DrawUnderlinedText(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, const TColor& Color, int Font);
  virtual void DrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, const TColor& TextColor, const TColor& OutlineColor,
    int Font);
  virtual void DrawRotatedText(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, const TColor& Color, int AngleCode, int Font);
  virtual void DrawRotatedOutlinedText(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, const TColor& TextColor, const TColor& OutlineColor,
    int AngleCode, int Font);
  virtual void DrawTextCursor(TSurface* pSurface, const TPointT<int>& Top, int Height);
  virtual void DrawWavyLine(TSurface* pSurface, const TPointT<int>& Start, int Length,
    const TColor& Color);
  virtual void DrawIconAndCaption(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& IconBrightColor, const TColor& CaptionColor, const TColor& IconDarkColor,
    TBitmap* pBitmap, const TString& Caption, int Alignment, int Font);

  // Lengths and colours.
  // Length × (scale + 1) ÷ 2: 2 gives 2 at 1/1 and 3 at 2/1.
  virtual float ScaledLength(TSurface* pSurface, float Length);
  virtual float UnscaledLength(TSurface* pSurface, float Length);
  // The colour's brightness changed by the factor under the skin gamma.
  virtual TColor AdjustColorBrightness(const TColor& Color, float Factor);
  // Unchanged for kNormalColor, brightness 1.4 for kLightColor and
  // 0.71428573 for kDarkColor.
  virtual TColor ColorOfType(const TColor& Color, int ColorType);
  virtual TColor OutlineColor(const TColor& Color);
  virtual TColor DimmedColor(const TColor& Color);
  // The mean of "Body_Back" and "Main_Font".
  virtual TColor MidBodyColor();
  virtual TColor BodyFrameColor();
  virtual TColor SeparatorColor();

  // Panels. Each IsInside... test answers whether the rectangle lies
  // inside the panel less the panel's border, so that what is behind need
  // not be drawn.
  virtual bool IsInsideMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Caption, int Alignment, int Font);
  virtual bool IsInsideRoundedMainPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawRoundedMainPanel(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Caption, int Alignment, int Font);
  virtual bool IsInsideBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawBodyPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font);
  virtual bool IsInsideInnerBodyPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawInnerBodyBackground(TSurface* pSurface, const TRectT<int>& Rect,
    int ColorType, const TString& Caption, int Alignment, int Font);
  virtual bool IsInsideSunkenPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawSunkenPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font);
  virtual bool IsInsidePanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font);
  virtual void DrawRaisedPanel(TSurface* pSurface, const TRectT<int>& Rect, int ColorType,
    const TString& Caption, int Alignment, int Font);
  virtual void DrawDarkPanel(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Caption, int Alignment, int Font);
  virtual void DrawFramedTexturedPanel(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawHorizontalSeparator(TSurface* pSurface, const TPointT<int>& Start,
    int Length);
  virtual void DrawVerticalSeparator(TSurface* pSurface, const TPointT<int>& Start,
    int Length);
  virtual bool IsInsideCaptionPanel(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawControlBarBackground(TSurface* pSurface, const TRectT<int>& Rect,
    int ColorType, const TString& Caption, int Alignment, int Font);
  virtual void DrawBodyPanelWithStrongCaption(TSurface* pSurface, const TRectT<int>& Rect,
    int ColorType, const TString& Caption, int Alignment, int Font);
  virtual void DrawUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawDoubleUnderlinedPanel(TSurface* pSurface, const TRectT<int>& Rect);
  virtual bool IsInsideValueBox(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawValueBox(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Caption, int Alignment);
  virtual bool IsInsideValueField(const TRectT<int>& Panel, const TRectT<int>& Rect);
  virtual void DrawValueBoxFace(TSurface* pSurface, const TRectT<int>& Box,
    const TRectT<int>& TextRect, const TString& Text, int Alignment, int Font, bool Active);
  virtual void DrawValueField(TSurface* pSurface, const TRectT<int>& Frame,
    const TRectT<int>& TextRect, const TString& Caption, int Alignment, bool Enabled);

  // Selections, focus and tool tips.
  virtual void DrawSelection(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, float Opacity);
  virtual void DrawStandBySelection(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Text, int Alignment, float Opacity);
  virtual void DrawFocusRect(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawDottedFocusRect(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawDottedFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawDottedDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  // The four corner squares that the focus marks of the rectangle cover:
  // top-left, bottom-right, top-right, bottom-left.
  virtual TList<TRectT<int> > FocusFrameRects(const TRectT<int>& Rect);
  // The focus marks in "Selection_Back".
  virtual void DrawFocusFrame(TSurface* pSurface, const TRectT<int>& Rect, float Opacity);
  // Four L-shaped marks in the corners of the rectangle.
  virtual void DrawFocusFrameWithColor(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color, float Opacity);
  virtual void DrawToolTip(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
    int Alignment);

  // Buttons. State is a TButtonState, corner style a TCornerStyle.
  virtual void DrawRadioButton(TSurface* pSurface, const TRectT<int>& Rect,
    const TString& Label, bool Selected, bool Enabled);
  virtual void DrawButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
    int CornerStyle, TBitmap* pBitmap, const TString& Caption, int Alignment, int Font,
    bool HighlightCaption, bool Enabled);
  virtual void DrawRoundButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
    TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool HighlightCaption,
    bool Enabled);
  virtual void DrawColoredButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
    int CornerStyle, const TColor& CaptionColor, const TColor& FaceColor, TBitmap* pBitmap,
    const TString& Caption, int Alignment, int Font, bool Enabled);
  virtual void DrawPlainButton(TSurface* pSurface, const TRectT<int>& Rect, int State,
    TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled);
  // Edge 1: rounded corners at the top; else at the bottom.
  virtual void DrawTabButton(TSurface* pSurface, const TRectT<int>& Rect, int State, int Edge,
    TBitmap* pBitmap, const TString& Caption, int Alignment, int Font, bool Enabled);
  virtual void BlendOutRect(TSurface* pSurface, const TRectT<int>& Rect,
    bool NaturalDirection);

  // Scroll bars and sliders. Positions are in pixels; mode 1 is the centred
  // form of a slider.
  virtual void DrawHScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active);
  virtual void DrawVScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect, bool Active);
  virtual void DrawHZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect,
    bool Active);
  virtual void DrawVZoomableScrollBarButton(TSurface* pSurface, const TRectT<int>& Rect,
    bool Active);
  virtual void DrawHSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
    int ColorType, bool Enabled, int Mode);
  virtual void DrawVSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
    int ColorType, bool Enabled);
  virtual void DrawHKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
    int ColorType, bool Enabled, int Mode);
  virtual void DrawVKnobSlider(TSurface* pSurface, const TRectT<int>& Rect, int Position,
    int ColorType, bool Enabled, int Mode);
  // Keeps the table's layout; does nothing.
  virtual void ReservedSliderOperation(TSurface* pSurface, const TRectT<int>& Rect, int Value);
  virtual void DrawVFader(TSurface* pSurface, const TRectT<int>& Rect, int Position,
    int ColorType, bool Enabled);
  // A disc from the round-button texture with a pie-shaped wedge for the
  // value (0 to 1). Style is for subclasses; this skin ignores it.
  virtual void DrawRotaryKnob(TSurface* pSurface, const TRectT<int>& Rect, bool Highlighted,
    bool Enabled, int Style, float Value);

  // Patterns, marks, meters, LEDs and frames.
  virtual void DrawDarkVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawLightVerticalStripes(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawHorizontalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
    const TList<TColor>& Colors);
  virtual void DrawVerticalInsertMark(TSurface* pSurface, const TPointT<int>& Point,
    int Length, const TColor& Color);
  virtual void DrawDarkHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawLightHorizontalStripes(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawVerticalColorRamp(TSurface* pSurface, const TRectT<int>& Rect,
    const TList<TColor>& Colors);
  virtual void DrawHorizontalInsertMark(TSurface* pSurface, const TPointT<int>& Point,
    int Length, const TColor& Color);
  // The level-meter colour table of a scheme, Count entries.
  virtual void FillMeterColors(TList<TColor>& Colors, int Scheme, int Count);
  virtual void DrawGreenLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity);
  virtual void DrawRedLed(TSurface* pSurface, const TRectT<int>& Rect, float Intensity);
  virtual void DrawLed(TSurface* pSurface, const TRectT<int>& Rect, const TColor& Color,
    const TColor& FrameColor);
  virtual void DrawRaisedFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawSunkenFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawThickRoundedFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawDoubleFrame(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color);
  virtual void DrawInvertedFrame(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawCylinderBar(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color, float Factor);
  virtual void DrawGradientBar(TSurface* pSurface, const TRectT<int>& Rect,
    const TColor& Color, float Factor);

protected:
  // The 44 textures in their sixteen groups (TSkinTextures::TGroup).
  TSkinTextures mTextures;

private:
  static TCreateHook spCreateHook;

  // The tint of a group's texture of a colour type, from the current skin
  // colours.
  TColor TextureTint(int Group, int ColorType);
};
