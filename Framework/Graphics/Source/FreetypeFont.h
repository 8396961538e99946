#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/SystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <map>

class TFontSettings;
class TFontFileSettings;

// Null while the library is not initialised.
extern FT_Library gFreeTypeLibrary;

// Coverage curves of grey glyph pixels, 257 entries each: for bright text
// min(e^(i/256) - 1, 1), for dark text (i/256)^1.25.
extern float gBrightTextCoverageTable[257];
extern float gDarkTextCoverageTable[257];

// Once at graphics start-up, before the first font: fills the coverage
// tables, initialises FreeType and lists the system fonts. Throws
// TReadableException when FreeType cannot start.
void gInitFontLibrary();
// After the last font: empties the system font list and ends FreeType.
void gExitFontLibrary();

// A font file opened through FreeType. Every (outline width, character) is
// rendered once into a cached bitmap that lives as long as the font;
// characters the face lacks come from fallback faces among the system fonts.
// GUI thread only.
class TFreetypeFont : public TFont
{
public:
  class TCachedGlyph : public TReferenceCountable
  {
  public:
    TCachedGlyph();
    ~TCachedGlyph() override;

    int mLeft;          // x offset of the bitmap from the pen
    int mTop;           // y offset of the bitmap from the top of the line
    int mOutlineWidth;
    int mBaseline;      // y offset of the baseline from the top of the line
    float mAdvanceX;    // pixels
    float mAdvanceY;
    int mRows;
    int mWidth;
    int mPitch;
    unsigned char* mpBuffer;  // mRows × mPitch, "#FreeTypeGlyphCache"
    uint16_t mNumGrays;
    uint8_t mPixelMode;       // 1: one bit a pixel, MSB first; 2: one grey byte
    FT_Face mpFace;           // the face that rendered it
  };

  class TFallbackFont : public TReferenceCountable
  {
  public:
    TFallbackFont(const TFontInfo& FontInfo, FT_Face pFace);
    ~TFallbackFont() override;

    TFontInfo mFontInfo;
    FT_Face mpFace;
  };

  // Both throw TReadableException when the face cannot be loaded or sized.
  TFreetypeFont(const TFontSettings& Settings, bool UsesUiScaleFactor);
  TFreetypeFont(const TFontFileSettings& Settings, bool UsesUiScaleFactor);
  ~TFreetypeFont() override;

  bool UsesUiScaleFactor() const override;
  float Height() const override;
  float Width() const override;
  bool IsBold() const override;
  bool IsItalic() const override;
  float UnderlinePosition() const override;
  float Descent() const override;
  float MaxAdvance() const override;
  float PixelLineHeight() const override;
  float ExtraHorizontalSpacing() const override;
  float ExtraVerticalSpacing() const override;

  int CharWidth(char16_t Char) override;
  int CharWidth(const TSurface& Surface, char16_t Char) override;
  int TextWidth(const TString& Text) override;
  int TextWidth(const TSurface& Surface, const TString& Text) override;
  int TextHeight(const TString& Text) override;
  int TextHeight(const TSurface& Surface, const TString& Text) override;
  int LineHeight() override;
  int LineHeight(const TSurface& Surface) override;

  // The pixel-copy surface's drawing through DrawTextOn and its kin.
  using TFont::DrawText;
  using TFont::DrawOrientedText;
  TPointT<int> DrawTwoToneText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, const TColor& SecondColor, float Opacity,
    const float* pThresholds) override;
  TPointT<int> DrawText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
    float MaxMaskOpacity, int AlphaMaskMode) override;
  TPointT<int> DrawOrientedText(TPixelCopySurface& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
    float MaxMaskOpacity, int Orientation, int AlphaMaskMode) override;

  // The measurements at a given scale (a surface's).
  int CharWidth(const TFraction& Scale, char16_t Char);
  int TextWidth(const TFraction& Scale, const TString& Text);
  int TextHeight(const TFraction& Scale, const TString& Text);
  int LineHeight(const TFraction& Scale);

  // Drawing into a pixel surface of any type with the pixel-copy surface's
  // pixel operations (FreetypeFontDrawing.h); the position is logical, the
  // result the pen's end offset in logical units. Orientations: 0 normal,
  // 1 turned 90° clockwise, 2 mirrored left to right, 3 turned 90°
  // counter-clockwise. Alpha-mask mode 0 leaves the surface's mask alone.
  template <class TSurfaceT>
  TPointT<int> DrawTextOn(TSurfaceT& Surface, const TPointT<int>& Position, const TString& Text,
    const TColor& Color, int OutlineWidth, float Opacity, float MaxMaskOpacity,
    int AlphaMaskMode);
  template <class TSurfaceT>
  TPointT<int> DrawTwoToneTextOn(TSurfaceT& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, const TColor& SecondColor, float Opacity,
    const float* pThresholds);
  template <class TSurfaceT>
  TPointT<int> DrawOrientedTextOn(TSurfaceT& Surface, const TPointT<int>& Position,
    const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
    float MaxMaskOpacity, int Orientation, int AlphaMaskMode);

  // Owned by the cache.
  TCachedGlyph* GetGlyph(char16_t Char, int OutlineWidth);
  // The face that has the character: the font's own, a loaded fallback face
  // or a newly loaded one; the font's own when none has it.
  FT_Face FaceForChar(char16_t Char);

  // The fallback faces loaded so far, in loading order.
  const TList<TPtr<TFallbackFont> >& FallbackFonts() const { return mFallbackFonts; }

  // The x advance of a glyph in pixels, rounded when the width is whole.
  float GlyphAdvance(const TCachedGlyph* pGlyph) const;
  // Kerning in 26.6 pixels of two characters in the face; 0 without.
  long Kerning(FT_Face pFace, char16_t Previous, char16_t Current) const;

private:
  void LoadFace(const TString& Path, int FaceIndex, bool AntiAlias, bool AutoHint,
    float Width, float Height, float ExtraHorizontalSpacing, float ExtraVerticalSpacing,
    float ExtraBaselineOffset, bool Bold, bool Italic);
  void LoadFaceByName(const TString& FamilyName, const TString& PostScriptName,
    bool AntiAlias, bool AutoHint, float Width, float Height, float ExtraHorizontalSpacing,
    float ExtraVerticalSpacing, float ExtraBaselineOffset, bool Bold, bool Italic);

  // LoadFace and LoadFaceByName into the given face instead of the font's.
  void LoadFaceInto(FT_Face& rpFace, const TString& Path, int FaceIndex, bool AntiAlias,
    bool AutoHint, float Width, float Height, float ExtraHorizontalSpacing,
    float ExtraVerticalSpacing, float ExtraBaselineOffset, bool Bold, bool Italic);
  void LoadFaceByNameInto(FT_Face& rpFace, const TString& FamilyName,
    const TString& PostScriptName, bool AntiAlias, bool AutoHint, float Width, float Height,
    float ExtraHorizontalSpacing, float ExtraVerticalSpacing, float ExtraBaselineOffset,
    bool Bold, bool Italic);
  void SetFaceSize(FT_Face& rpFace, const TString& Path);

  TFraction UiScale() const;

  // The size and style fields, mWidth to mAutoHint.
  struct TStyle
  {
    float mWidth;
    float mHeight;
    float mExtraHorizontalSpacing;
    float mExtraVerticalSpacing;
    float mExtraBaselineOffset;
    bool mBold;
    bool mItalic;
    bool mAntiAlias;
    bool mAutoHint;
  };
  TStyle Style() const;
  void SetStyle(const TStyle& Style);

  // Sets the glyph's face and fallback advance and loads the character into
  // the face's glyph slot; false when loading failed.
  bool LoadGlyphSlot(TCachedGlyph* pGlyph, char16_t Char);
  TPtr<TCachedGlyph> RenderGlyph(char16_t Char);
  TPtr<TCachedGlyph> RenderOutlinedGlyph(char16_t Char, int OutlineWidth);
  void SetGlyphMetrics(TCachedGlyph* pGlyph, FT_Face pFace, FT_BitmapGlyph pBitmapGlyph,
    int OutlineWidth);

  void ReleaseFaces();

  // Lays a text out line by line and hands each glyph with its pen to Blit.
  template <class TSurfaceT, class TBlitFunc>
  TPointT<int> LayOutText(TSurfaceT& Surface, const TPointT<int>& Position, const TString& Text,
    int OutlineWidth, const TBlitFunc& Blit);

  FT_Face mpFace = nullptr;
  float mWidth = 0.0f;
  float mHeight = 0.0f;
  float mExtraHorizontalSpacing = 0.0f;
  float mExtraVerticalSpacing = 0.0f;
  float mExtraBaselineOffset = 0.0f;
  bool mBold = false;
  bool mItalic = false;
  bool mAntiAlias = false;
  bool mAutoHint = false;
  bool mUsesUiScaleFactor;

  std::map<int, std::map<char16_t, TPtr<TCachedGlyph> > > mGlyphCache;
  TList<TPtr<TFallbackFont> > mFallbackFonts;
};
