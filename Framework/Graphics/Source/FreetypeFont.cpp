/*
 * Loads a FreeType face, sizes it in pixels and renders its characters into cached bitmaps, from
 * which text is measured. Both constructors end in LoadFaceInto, which stores the style, opens the
 * face and calls SetFaceSize. GetGlyph takes a new character through FaceForChar, loading and
 * rendering, and afterwards answers from mGlyphCache. The faces belong to the one
 * gFreeTypeLibrary, so gInitFontLibrary has to run before a font is made and gExitFontLibrary
 * after the fonts are gone.
 */
#include "Framework/Graphics/Source/FreetypeFont.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/FontSettings.h"
#include "Framework/Graphics/Source/FreetypeFontDrawing.h"
#include "Framework/Graphics/Source/GraphicsFiles.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"

#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstring>

FT_Library gFreeTypeLibrary = nullptr;
float gBrightTextCoverageTable[257];
float gDarkTextCoverageTable[257];

namespace
{
  const char* const kGlyphTag = "#FreeTypeGlyphCache";

  // FreeType's own texts for its error codes.
  #undef FTERRORS_H_
  // The FreeType header expands these macros around its error list. With its include guard
  // undefined it can be read again, here as the initializer of an array of codes and texts that
  // ends with a null text.
  #define FT_ERRORDEF(Error, Value, String) { Error, String },
  #define FT_ERROR_START_LIST {
  #define FT_ERROR_END_LIST { 0, nullptr } };
  const struct
  {
    int mCode;
    const char* mpMessage;
  } kFreeTypeErrors[] =
  #include FT_ERRORS_H

  const char* SFreeTypeErrorText(FT_Error Error)
  {
    // The end is recognised by the null text and not by code 0, because FreeType's list has an
    // entry for code 0 itself.
    for (int i = 0; kFreeTypeErrors[i].mpMessage; ++i)
    {
      if (kFreeTypeErrors[i].mCode == Error)
      {
        return kFreeTypeErrors[i].mpMessage;
      }
    }
    return nullptr;
  }

  void SLog(const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("GraphPort", pText);
    }
  }

  // Half away from zero.
  float SRound(float Value)
  {
    // Truncation goes towards zero, so the half has to take the sign of the value: 2.5 becomes 3
    // and -2.5 becomes -3.
    return Value < 0.0f ? std::trunc(Value - 0.5f) : std::trunc(Value + 0.5f);
  }

  int SRoundToInt(double Value)
  {
    return (int)(Value < 0.0 ? std::trunc(Value - 0.5) : std::trunc(Value + 0.5));
  }

  [[noreturn]] void SThrow(const char* pText, const TString& Arg1,
    const TString& Arg2 = TString())
  {
    throw TReadableException(TStringTranslation::Translate(TString(pText), Arg1, Arg2));
  }

  // FT_Done_FreeType destroys the faces of its library, so once the library is gone the pointer is
  // merely cleared. Clearing it also allows a second call on the same slot, which happens when
  // LoadFaceInto fails within FaceForChar.
  void SReleaseFace(FT_Face& rpFace)
  {
    if (rpFace && gFreeTypeLibrary)
    {
      FT_Done_Face(rpFace);
    }
    rpFace = nullptr;
  }

  // The sized face's metrics in pixels.
  float SPixels(FT_Pos Value)
  {
    // FreeType's 26.6 fixed point counts 64 units to the pixel: 1120 is 17.5 pixels.
    return (float)Value / 64.0f;
  }
}

// -------------------------------------------------------------------------------------------------

void gInitFontLibrary()
{
  SLog("Initializing the Font Engine...");

  // Both curves run from 0 to 1 over 257 entries, so that 0/256 and 256/256 each have one. The
  // bright curve, e^x - 1, gives about 0.649 at entry 128 and is capped at 1 from entry 178 on.
  // The dark curve, x^1.25, gives about 0.42 at entry 128.
  for (int i = 0; i <= 256; ++i)
  {
    const double Position = i / 256.0;
    const double Bright = std::exp(Position) - 1.0;
    gBrightTextCoverageTable[i] = (float)(Bright < 1.0 ? Bright : 1.0);
    gDarkTextCoverageTable[i] = (float)std::pow(Position, 1.25);
  }

  if (FT_Init_FreeType(&gFreeTypeLibrary) != 0)
  {
    gFreeTypeLibrary = nullptr;
    throw TReadableException(
      TStringTranslation::Translate(TString("Failed to init the font library.")));
  }

  gEnumerateSystemFonts();
}

void gExitFontLibrary()
{
  gClearSystemFonts();
  if (gFreeTypeLibrary)
  {
    FT_Done_FreeType(gFreeTypeLibrary);
    gFreeTypeLibrary = nullptr;
  }
}

// -------------------------------------------------------------------------------------------------

TFreetypeFont::TCachedGlyph::TCachedGlyph()
  : mLeft(0),
    mTop(0),
    mOutlineWidth(0),
    mBaseline(0),
    mAdvanceX(0.0f),
    mAdvanceY(0.0f),
    mRows(0),
    mWidth(0),
    mPitch(0),
    mpBuffer(nullptr),
    mNumGrays(0),
    mPixelMode(2),
    mpFace(nullptr)
{
}

TFreetypeFont::TCachedGlyph::~TCachedGlyph()
{
  TMemory::Free(mpBuffer);
}

TFreetypeFont::TFallbackFont::TFallbackFont(const TFontInfo& FontInfo, FT_Face pFace)
  : mFontInfo(FontInfo),
    mpFace(pFace)
{
}

TFreetypeFont::TFallbackFont::~TFallbackFont()
{
  // The entry owns its face, so emptying mFallbackFonts closes the fallback faces too.
  SReleaseFace(mpFace);
}

// -------------------------------------------------------------------------------------------------

TFreetypeFont::TFreetypeFont(const TFontSettings& Settings, bool UsesUiScaleFactor)
  : mUsesUiScaleFactor(UsesUiScaleFactor)
{
  LoadFaceByName(Settings.mFamilyName.Value(), Settings.mPostScriptName.Value(),
    Settings.mAntiAlias.Value(), Settings.mAutoHint.Value(), Settings.mWidth.Value(),
    Settings.mHeight.Value(), Settings.mExtraHorizontalSpacing.Value(),
    Settings.mExtraVerticalSpacing.Value(), Settings.mExtraBaselineOffset.Value(),
    Settings.mBold.Value(), Settings.mItalic.Value());
}

TFreetypeFont::TFreetypeFont(const TFontFileSettings& Settings, bool UsesUiScaleFactor)
  : mUsesUiScaleFactor(UsesUiScaleFactor)
{
  LoadFace(Settings.mFileName.Value(), 0, Settings.mAntiAlias.Value(),
    Settings.mAutoHint.Value(), (float)Settings.mSize.Value().X(),
    (float)Settings.mSize.Value().Y(), 0.0f, 0.0f, (float)Settings.mBaselineOffset.Value(),
    false, false);
}

TFreetypeFont::~TFreetypeFont()
{
  ReleaseFaces();
}

void TFreetypeFont::ReleaseFaces()
{
  SReleaseFace(mpFace);
  mFallbackFonts.Empty();
  // Cached glyphs hold plain pointers to the main and fallback faces, so the cache must not
  // outlive them.
  mGlyphCache.clear();
}

// -------------------------------------------------------------------------------------------------

bool TFreetypeFont::UsesUiScaleFactor() const
{
  return mUsesUiScaleFactor;
}

float TFreetypeFont::Height() const
{
  return mHeight;
}

float TFreetypeFont::Width() const
{
  return mWidth;
}

bool TFreetypeFont::IsBold() const
{
  return mBold;
}

bool TFreetypeFont::IsItalic() const
{
  return mItalic;
}

float TFreetypeFont::UnderlinePosition() const
{
  return -(float)mpFace->underline_position / 64.0f;
}

float TFreetypeFont::Descent() const
{
  // FreeType counts upwards from the baseline, which makes the descender normally negative: -256
  // units become 4 pixels.
  return -SPixels(mpFace->size->metrics.descender);
}

float TFreetypeFont::MaxAdvance() const
{
  return SPixels(mpFace->size->metrics.max_advance);
}

float TFreetypeFont::PixelLineHeight() const
{
  return SPixels(mpFace->size->metrics.height);
}

float TFreetypeFont::ExtraHorizontalSpacing() const
{
  return mExtraHorizontalSpacing;
}

float TFreetypeFont::ExtraVerticalSpacing() const
{
  return mExtraVerticalSpacing;
}

// Has to go by the same flag as SetFaceSize. Otherwise measurements would be divided by a factor
// that the face was never enlarged by.
TFraction TFreetypeFont::UiScale() const
{
  return mUsesUiScaleFactor ? gFontUIScaleFactor() : TFraction(1, 1);
}

// -------------------------------------------------------------------------------------------------

int TFreetypeFont::CharWidth(char16_t Char)
{
  return CharWidth(UiScale(), Char);
}

int TFreetypeFont::TextWidth(const TString& Text)
{
  return TextWidth(UiScale(), Text);
}

int TFreetypeFont::TextHeight(const TString& Text)
{
  return TextHeight(UiScale(), Text);
}

int TFreetypeFont::LineHeight()
{
  return LineHeight(UiScale());
}

int TFreetypeFont::CharWidth(const TSurface& Surface, char16_t Char)
{
  return CharWidth(Surface.ScaleFactor(), Char);
}

int TFreetypeFont::TextWidth(const TSurface& Surface, const TString& Text)
{
  return TextWidth(Surface.ScaleFactor(), Text);
}

int TFreetypeFont::TextHeight(const TSurface& Surface, const TString& Text)
{
  return TextHeight(Surface.ScaleFactor(), Text);
}

int TFreetypeFont::LineHeight(const TSurface& Surface)
{
  return LineHeight(Surface.ScaleFactor());
}

int TFreetypeFont::LineHeight(const TFraction& Scale)
{
  // Spacing is in pixels, so it is added before the conversion to logical units: 20 pixels plus 1
  // at a factor of 3/2 give 14.
  return SRoundToInt((PixelLineHeight() + mExtraVerticalSpacing) / Scale.Quotient());
}

int TFreetypeFont::TextHeight(const TFraction& Scale, const TString& Text)
{
  // Multiplies the line height after rounding, so the height of a text is an exact multiple of
  // LineHeight.
  return Text.NumberOfParagraphs() * LineHeight(Scale);
}

int TFreetypeFont::CharWidth(const TFraction& Scale, char16_t Char)
{
  // Neither kerning nor the rounding of GlyphAdvance enters here, so the sum of the character
  // widths can differ from TextWidth.
  const TCachedGlyph* pGlyph = GetGlyph(Char, 0);
  return SRoundToInt((pGlyph->mAdvanceX + mExtraHorizontalSpacing) / Scale.Quotient());
}

float TFreetypeFont::GlyphAdvance(const TCachedGlyph* pGlyph) const
{
  const float Advance = pGlyph->mAdvanceX + mExtraHorizontalSpacing;
  // A whole-numbered font width puts each advance on full pixels, a fractional one keeps the
  // fractions. An advance of 6.4 counts as 6 at width 10, so ten characters take 60 pixels; at
  // width 10.5 they take 64.
  return mWidth == std::trunc(mWidth) ? SRound(Advance) : Advance;
}

long TFreetypeFont::Kerning(FT_Face pFace, char16_t Previous, char16_t Current) const
{
  // Answers in 26.6 units. Both characters are looked up in the one face passed in, because glyph
  // indices have no meaning in another face. An error counts as no kerning.
  if (!pFace || !FT_HAS_KERNING(pFace))
  {
    return 0;
  }
  FT_Vector Delta;
  if (FT_Get_Kerning(pFace, FT_Get_Char_Index(pFace, Previous),
        FT_Get_Char_Index(pFace, Current), FT_KERNING_DEFAULT, &Delta) != 0)
  {
    return 0;
  }
  return Delta.x;
}

int TFreetypeFont::TextWidth(const TFraction& Scale, const TString& Text)
{
  float x = 0.0f;
  // Keeps the extent across lines, while a newline resets only the pen x. With positive advances
  // the result is therefore the width of the longest line.
  float w = 0.0f;

  for (int i = 0; i < Text.Size(); ++i)
  {
    const char16_t Char = Text[i];
    if (Char == u'\n')
    {
      x = 0.0f;
    }
    else
    {
      const TCachedGlyph* pGlyph = GetGlyph(Char, 0);
      if (i > 0)
      {
        // Rounds 26.6 units to whole pixels: -40 gives -8 >> 6 = -1, and -20 gives 12 >> 6 = 0.
        x += (float)((Kerning(pGlyph->mpFace, Text[i - 1], Char) + 32) >> 6);
      }
      x += GlyphAdvance(pGlyph);
      // Negative spacing can move the pen left of the start.
      w = x > 0.0f ? (w > x ? w : x) : (w < x ? w : x);
    }
  }

  // Converted once at the end, so that rounding to logical units does not add up over the
  // characters.
  return SRoundToInt(w / Scale.Quotient());
}

// -------------------------------------------------------------------------------------------------

TPointT<int> TFreetypeFont::DrawTwoToneText(TPixelCopySurface& Surface,
  const TPointT<int>& Position, const TString& Text, const TColor& Color,
  const TColor& SecondColor, float Opacity, const float* pThresholds)
{
  return DrawTwoToneTextOn(Surface, Position, Text, Color, SecondColor, Opacity, pThresholds);
}

TPointT<int> TFreetypeFont::DrawText(TPixelCopySurface& Surface, const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
  float MaxMaskOpacity, int AlphaMaskMode)
{
  return DrawTextOn(Surface, Position, Text, Color, OutlineWidth, Opacity, MaxMaskOpacity,
    AlphaMaskMode);
}

TPointT<int> TFreetypeFont::DrawOrientedText(TPixelCopySurface& Surface,
  const TPointT<int>& Position, const TString& Text, const TColor& Color, int OutlineWidth,
  float Opacity, float MaxMaskOpacity, int Orientation, int AlphaMaskMode)
{
  return DrawOrientedTextOn(Surface, Position, Text, Color, OutlineWidth, Opacity,
    MaxMaskOpacity, Orientation, AlphaMaskMode);
}

// -------------------------------------------------------------------------------------------------

void TFreetypeFont::LoadFace(const TString& Path, int FaceIndex, bool AntiAlias,
  bool AutoHint, float Width, float Height, float ExtraHorizontalSpacing,
  float ExtraVerticalSpacing, float ExtraBaselineOffset, bool Bold, bool Italic)
{
  LoadFaceInto(mpFace, Path, FaceIndex, AntiAlias, AutoHint, Width, Height,
    ExtraHorizontalSpacing, ExtraVerticalSpacing, ExtraBaselineOffset, Bold, Italic);
}

void TFreetypeFont::LoadFaceByName(const TString& FamilyName, const TString& PostScriptName,
  bool AntiAlias, bool AutoHint, float Width, float Height, float ExtraHorizontalSpacing,
  float ExtraVerticalSpacing, float ExtraBaselineOffset, bool Bold, bool Italic)
{
  LoadFaceByNameInto(mpFace, FamilyName, PostScriptName, AntiAlias, AutoHint, Width, Height,
    ExtraHorizontalSpacing, ExtraVerticalSpacing, ExtraBaselineOffset, Bold, Italic);
}

void TFreetypeFont::LoadFaceByNameInto(FT_Face& rpFace, const TString& FamilyName,
  const TString& PostScriptName, bool AntiAlias, bool AutoHint, float Width, float Height,
  float ExtraHorizontalSpacing, float ExtraVerticalSpacing, float ExtraBaselineOffset,
  bool Bold, bool Italic)
{
  const TFontFile File = gResolveFontFile(
    TFontInfo(FamilyName, FamilyName, PostScriptName, Bold, Italic));
  // An empty path means that no file matched. Otherwise mSecond goes along as the face index,
  // since one font file can hold several faces.
  if (File.mFirst.IsEmpty())
  {
    SThrow("Failed to resolve the font file for font '%s'.",
      PostScriptName.IsNotEmpty() ? PostScriptName : FamilyName);
  }
  LoadFaceInto(rpFace, File.mFirst, File.mSecond, AntiAlias, AutoHint, Width, Height,
    ExtraHorizontalSpacing, ExtraVerticalSpacing, ExtraBaselineOffset, Bold, Italic);
}

// Writes the style into this font's members even when rpFace is the slot of a fallback, because
// SetFaceSize reads the size from them. FaceForChar therefore saves and restores the style around
// the call. A face that cannot be opened or sized leaves rpFace null and ends in a
// TReadableException.
void TFreetypeFont::LoadFaceInto(FT_Face& rpFace, const TString& Path, int FaceIndex,
  bool AntiAlias, bool AutoHint, float Width, float Height, float ExtraHorizontalSpacing,
  float ExtraVerticalSpacing, float ExtraBaselineOffset, bool Bold, bool Italic)
{
  mExtraHorizontalSpacing = ExtraHorizontalSpacing;
  mExtraVerticalSpacing = ExtraVerticalSpacing;
  mExtraBaselineOffset = ExtraBaselineOffset;
  mBold = Bold;
  mItalic = Italic;
  mAntiAlias = AntiAlias;
  mAutoHint = AutoHint;

  TString FilePath = Path;
  // A relative "Fonts/Vera.ttf" is completed to a path below the skin folder. Backslashes are
  // turned round as well, so "Fonts\Vera.ttf" leads to the same file.
  if (!gIsAbsoluteFontPath(FilePath))
  {
    TDirectory SkinDir = gApplicationResourceDir();
    SkinDir.Descend("Skin");
    FilePath = SkinDir.Path() + FilePath;
    FilePath.ReplaceChar(u'\\', u'/');
  }
  // Tested ahead of opening so that a missing file gets a message of its own instead of a FreeType
  // error text.
  if (!TFile(FilePath, TByteOrder::kSystemByteOrder).ExistsIgnoreCase())
  {
    SThrow("The font file '%s' does not exist.", FilePath);
  }

  const FT_Error Error = gOpenFontFace(gFreeTypeLibrary, FilePath, FaceIndex, &rpFace);
  if (Error != 0)
  {
    SReleaseFace(rpFace);
    if (const char* pText = SFreeTypeErrorText(Error))
    {
      SThrow("Failed to initialize the font file: '%s' (Error: %s)!", FilePath,
        TString(pText));
    }
    SThrow("Failed to initialize the font file: '%s' (Unknown Error)!", FilePath);
  }

  mWidth = Width;
  mHeight = Height;
  SetFaceSize(rpFace, FilePath);
}

void TFreetypeFont::SetFaceSize(FT_Face& rpFace, const TString& Path)
{
  // The scale enters the face here, once. A later change of the factor does not reach an existing
  // font, which is why TFontEngine builds new ones.
  const double Scale = mUsesUiScaleFactor ? gFontUIScaleFactor().Quotient() : 1.0;
  FT_Face pFace = rpFace;
  FT_Error Error = 0;

  // A size of -1 by -1 asks for the face's own size, which is the first fixed size if the face has
  // any. The interface scale is not applied in this case.
  if (mWidth == -1.0f && mHeight == -1.0f)
  {
    if (pFace->num_fixed_sizes > 0)
    {
      mWidth = (float)pFace->available_sizes[0].width;
      mHeight = (float)pFace->available_sizes[0].height;
    }
    else
    {
      mWidth = mHeight = SPixels(pFace->size->metrics.height);
    }
    Error = FT_Set_Pixel_Sizes(pFace, (FT_UInt)SRoundToInt(mWidth),
      (FT_UInt)SRoundToInt(mHeight));
    if (Error != 0 && pFace->num_fixed_sizes > 0)
    {
      // Second attempt, with the width of the fixed size for both dimensions, before the error is
      // reported at the end.
      mWidth = mHeight = (float)pFace->available_sizes[0].width;
      Error = FT_Set_Pixel_Sizes(pFace, (FT_UInt)SRoundToInt(mWidth),
        (FT_UInt)SRoundToInt(mHeight));
    }
  }
  else
  {
    // A single -1 takes over the other dimension: width -1 and height 12 give 12 by 12. Both
    // locals are computed before either member is overwritten.
    const float Width = mWidth == -1.0f ? mHeight : mWidth;
    const float Height = mHeight == -1.0f ? mWidth : mHeight;
    mWidth = Width;
    mHeight = Height;

    if (FT_IS_SCALABLE(pFace))
    {
      // The size is given in 26.6 points, and a resolution of 0 means 72 dpi, so one point is one
      // pixel. 11 points at a factor of 3/2 make 1056 units, or 16.5 pixels.
      Error = FT_Set_Char_Size(pFace, SRoundToInt(64.0 * Width * Scale),
        SRoundToInt(64.0 * Height * Scale), 0, 0);
    }
    else
    {
      const int w = SRoundToInt(Width * Scale);
      const int h = SRoundToInt(Height * Scale);
      // A face without outlines cannot be set to an arbitrary size, so the request is replaced by
      // one of the sizes the face lists.
      if (pFace->num_fixed_sizes > 0)
      {
        int Best = -1;
        for (int i = 0; i < pFace->num_fixed_sizes; ++i)
        {
          const FT_Bitmap_Size& Size = pFace->available_sizes[i];
          if (Best < 0 ||
              std::abs(Size.height - h) < std::abs(pFace->available_sizes[Best].height - h) ||
              std::abs(Size.width - w) < std::abs(pFace->available_sizes[Best].width - w))
          {
            Best = i;
          }
        }
        Error = FT_Set_Pixel_Sizes(pFace, pFace->available_sizes[Best].width,
          pFace->available_sizes[Best].height);
      }
      else
      {
        Error = FT_Set_Pixel_Sizes(pFace, (FT_UInt)w, (FT_UInt)h);
      }
    }
  }

  if (Error != 0)
  {
    // When a constructor throws, the destructor of the font does not run, so the face has to be
    // released before SThrow.
    SReleaseFace(rpFace);
    SThrow("Failed to set the font size for font: '%s'!", Path);
  }
}

// -------------------------------------------------------------------------------------------------

TFreetypeFont::TStyle TFreetypeFont::Style() const
{
  // Has to cover the members that LoadFaceInto and SetFaceSize write. One left out would carry a
  // fallback candidate's value over into this font.
  return TStyle { mWidth, mHeight, mExtraHorizontalSpacing, mExtraVerticalSpacing,
    mExtraBaselineOffset, mBold, mItalic, mAntiAlias, mAutoHint };
}

void TFreetypeFont::SetStyle(const TStyle& Style)
{
  mWidth = Style.mWidth;
  mHeight = Style.mHeight;
  mExtraHorizontalSpacing = Style.mExtraHorizontalSpacing;
  mExtraVerticalSpacing = Style.mExtraVerticalSpacing;
  mExtraBaselineOffset = Style.mExtraBaselineOffset;
  mBold = Style.mBold;
  mItalic = Style.mItalic;
  mAntiAlias = Style.mAntiAlias;
  mAutoHint = Style.mAutoHint;
}

// Asks the main face, then the fallbacks already open, then opens further candidates one by one.
// Glyph index 0 means that a face lacks the character. If no face has it, the main face is
// returned and supplies its glyph for missing characters. The returned face stays owned by this
// font.
FT_Face TFreetypeFont::FaceForChar(char16_t Char)
{
  if (FT_Get_Char_Index(mpFace, Char) != 0)
  {
    return mpFace;
  }

  for (const TPtr<TFallbackFont>& pFallback : mFallbackFonts)
  {
    if (FT_Get_Char_Index(pFallback->mpFace, Char) != 0)
    {
      return pFallback->mpFace;
    }
  }

  const TList<TFontInfo> Candidates = gFallbackFontFaces();
  for (const TFontInfo& Candidate : Candidates)
  {
    bool Loaded = false;
    for (const TPtr<TFallbackFont>& pFallback : mFallbackFonts)
    {
      if (pFallback->mFontInfo == Candidate)
      {
        Loaded = true;
        break;
      }
    }
    // An open candidate was already asked in the first loop, and opening it again would add a
    // duplicate entry.
    if (Loaded)
    {
      continue;
    }

    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("GraphPort", "Trying to load Fallbackfont: '%s' (PS-Name: '%s')...",
        Candidate.mFamilyName.StdCString(TString::kUtf8).c_str(),
        Candidate.mPostScriptName.StdCString(TString::kUtf8).c_str());
    }

    // The candidate gets a face of its own; the font's fields come back as
    // they were, whatever the attempt did to them.
    const TStyle Saved = Style();
    const auto Load = [&](FT_Face& rpFace, bool Bold, bool Italic)
    {
      LoadFaceByNameInto(rpFace, Candidate.mFamilyName, Candidate.mPostScriptName,
        Saved.mAntiAlias, Saved.mAutoHint, Saved.mWidth, Saved.mHeight,
        Saved.mExtraHorizontalSpacing, Saved.mExtraVerticalSpacing, Saved.mExtraBaselineOffset,
        Bold, Italic);
    };

    FT_Face pFace = nullptr;
    try
    {
      try
      {
        // The first attempt asks for the candidate's family in this font's own style. If that
        // fails, the candidate's own flags are used, so a family with only a regular face can
        // still serve a bold font.
        Load(pFace, Saved.mBold, Saved.mItalic);
      }
      catch (const TReadableException&)
      {
        SReleaseFace(pFace);
        Load(pFace, Candidate.mBold, Candidate.mItalic);
      }
    }
    catch (const TReadableException&)
    {
      // A candidate that fails twice is not an error for the caller: the null face makes the loop
      // go on to the next one.
      SReleaseFace(pFace);
    }
    // Stands ahead of the null test so that the style is restored after a failed attempt too.
    SetStyle(Saved);

    if (!pFace)
    {
      continue;
    }

    if (FT_Get_Char_Index(pFace, Char) != 0)
    {
      SLog("Fallbackfont was successfully loaded.");
      // From here on the TFallbackFont owns the face, so this function must not release it any
      // more.
      mFallbackFonts.Append(TPtr<TFallbackFont>(new TFallbackFont(Candidate, pFace)));
      return pFace;
    }

    SLog("Fallbackfont was successfully loaded, but can not handle the requested "
      "character(s). Skipping...");
    // The face is not kept, so another missing character may open the same candidate again. The
    // glyph cache limits this search to once per character and outline width.
    SReleaseFace(pFace);
  }

  return mpFace;
}

// -------------------------------------------------------------------------------------------------

TFreetypeFont::TCachedGlyph* TFreetypeFont::GetGlyph(char16_t Char, int OutlineWidth)
{
  // Keyed by outline width first, as the outline is part of the bitmap. The returned glyph belongs
  // to the cache and lasts until ReleaseFaces clears it.
  std::map<char16_t, TPtr<TCachedGlyph> >& rGlyphs = mGlyphCache[OutlineWidth];
  const auto Iter = rGlyphs.find(Char);
  if (Iter != rGlyphs.end())
  {
    return Iter->second.Object();
  }

  // A glyph whose rendering failed stays cached, empty.
  const TPtr<TCachedGlyph> pGlyph = OutlineWidth != 0 ?
    RenderOutlinedGlyph(Char, OutlineWidth) : RenderGlyph(Char);
  rGlyphs[Char] = pGlyph;
  return pGlyph.Object();
}

void TFreetypeFont::SetGlyphMetrics(TCachedGlyph* pGlyph, FT_Face pFace,
  FT_BitmapGlyph pBitmapGlyph, int OutlineWidth)
{
  const float Ascender = SPixels(pFace->size->metrics.ascender);

  // Stroking extends a bitmap by about the outline width to the left and upwards. Adding the width
  // here and to mTop puts the outer edge of the outline about where the plain glyph would begin.
  pGlyph->mLeft = OutlineWidth + pBitmapGlyph->left;
  // FreeType measures the bitmap's top upwards from the baseline, whereas mTop counts downwards
  // from the top of the line. With ascender 15.5, bitmap top 12 and no offset or outline, mTop is
  // trunc(3.5) + 1 = 4 and mBaseline is 16, which leaves 12 rows between them.
  pGlyph->mTop = OutlineWidth +
    (int)std::trunc(Ascender - (float)pBitmapGlyph->top + mExtraBaselineOffset) + 1;
  pGlyph->mOutlineWidth = OutlineWidth;
  pGlyph->mBaseline = OutlineWidth + (int)std::trunc(Ascender + mExtraBaselineOffset) + 1;
  // The advance comes from the face's glyph slot, which holds the character loaded last. No other
  // character may be loaded from this face between LoadGlyphSlot and this point.
  pGlyph->mAdvanceX = SPixels(pFace->glyph->advance.x);
  pGlyph->mAdvanceY = SPixels(pFace->glyph->advance.y);

  const FT_Bitmap& Bitmap = pBitmapGlyph->bitmap;
  pGlyph->mRows = (int)Bitmap.rows;
  pGlyph->mWidth = (int)Bitmap.width;
  pGlyph->mPitch = Bitmap.pitch;
  pGlyph->mNumGrays = (uint16_t)Bitmap.num_grays;
  pGlyph->mPixelMode = (uint8_t)Bitmap.pixel_mode;

  // The size follows from the pitch because a row of a one-bit bitmap packs eight pixels to the
  // byte. The pitch is negative for bitmaps stored bottom up, hence the absolute value.
  const size_t Bytes = (size_t)pGlyph->mRows * (size_t)std::abs(pGlyph->mPitch);
  if (Bytes > 0 && Bitmap.buffer)
  {
    // The bitmap is freed together with the FreeType glyph when the caller's guard goes out of
    // scope, so the cache needs its own copy. A glyph without pixels, such as a space, keeps a
    // null buffer.
    pGlyph->mpBuffer = static_cast<unsigned char*>(TMemory::Alloc(kGlyphTag, Bytes));
    std::memcpy(pGlyph->mpBuffer, Bitmap.buffer, Bytes);
  }
}

bool TFreetypeFont::LoadGlyphSlot(TCachedGlyph* pGlyph, char16_t Char)
{
  FT_Face pFace = FaceForChar(Char);
  pGlyph->mpFace = pFace;
  // Provisional advances, replaced in SetGlyphMetrics. A glyph that fails to load or render keeps
  // them, so it still moves the pen by the font's nominal width.
  pGlyph->mAdvanceX = mWidth;
  pGlyph->mAdvanceY = mHeight;

  // The hinting target has to fit the render mode chosen later: without anti-aliasing the glyph is
  // rendered with one bit per pixel.
  FT_Int32 Flags = mAntiAlias ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
  if (mAutoHint)
  {
    Flags |= FT_LOAD_FORCE_AUTOHINT;
  }
  return FT_Load_Char(pFace, Char, Flags) == 0;
}

namespace
{
  // Releases FreeType's glyph and stroker on every way out.
  struct TFreeTypeGlyphGuard
  {
    FT_Glyph mpGlyph = nullptr;
    FT_Stroker mpStroker = nullptr;

    ~TFreeTypeGlyphGuard()
    {
      if (mpGlyph)
      {
        FT_Done_Glyph(mpGlyph);
      }
      if (mpStroker)
      {
        FT_Stroker_Done(mpStroker);
      }
    }
  };
}

TPtr<TFreetypeFont::TCachedGlyph> TFreetypeFont::RenderGlyph(char16_t Char)
{
  TPtr<TCachedGlyph> pGlyph(new TCachedGlyph());
  if (!LoadGlyphSlot(pGlyph.Object(), Char))
  {
    return pGlyph;
  }

  FT_Face pFace = pGlyph->mpFace;
  TFreeTypeGlyphGuard Guard;
  // The final argument 1 makes FT_Glyph_To_Bitmap destroy the source glyph and store the bitmap
  // glyph in its place. The guard thus frees whichever glyph is current, and on an error the
  // original one.
  if (FT_Get_Glyph(pFace->glyph, &Guard.mpGlyph) != 0 ||
      FT_Glyph_To_Bitmap(&Guard.mpGlyph,
        mAntiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO, nullptr, 1) != 0)
  {
    return pGlyph;
  }
  SetGlyphMetrics(pGlyph.Object(), pFace, reinterpret_cast<FT_BitmapGlyph>(Guard.mpGlyph), 0);
  return pGlyph;
}

TPtr<TFreetypeFont::TCachedGlyph> TFreetypeFont::RenderOutlinedGlyph(char16_t Char,
  int OutlineWidth)
{
  TPtr<TCachedGlyph> pGlyph(new TCachedGlyph());
  if (!LoadGlyphSlot(pGlyph.Object(), Char))
  {
    return pGlyph;
  }

  FT_Face pFace = pGlyph->mpFace;
  TFreeTypeGlyphGuard Guard;
  if (FT_Stroker_New(gFreeTypeLibrary, &Guard.mpStroker) != 0)
  {
    return pGlyph;
  }
  // The radius in 26.6 fixed point.
  FT_Stroker_Set(Guard.mpStroker, (FT_Fixed)OutlineWidth * 64, FT_STROKER_LINECAP_ROUND,
    FT_STROKER_LINEJOIN_ROUND, 0);

  // The stroke turns the filled shape into a band that reaches the radius to either side of its
  // contour. A glyph that exists only as a bitmap has no contour, so stroking fails and the cached
  // glyph stays empty.
  if (FT_Get_Glyph(pFace->glyph, &Guard.mpGlyph) != 0 ||
      FT_Glyph_Stroke(&Guard.mpGlyph, Guard.mpStroker, 1) != 0)
  {
    return pGlyph;
  }
  // If one-bit rendering of the stroke fails, grey levels are tried. A font without anti-aliasing
  // can therefore hold grey outlined glyphs, and mPixelMode, not mAntiAlias, tells the format of
  // the buffer.
  const bool Rendered = mAntiAlias ?
    FT_Glyph_To_Bitmap(&Guard.mpGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0 :
    (FT_Glyph_To_Bitmap(&Guard.mpGlyph, FT_RENDER_MODE_MONO, nullptr, 1) == 0 ||
     FT_Glyph_To_Bitmap(&Guard.mpGlyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0);
  if (Rendered)
  {
    SetGlyphMetrics(pGlyph.Object(), pFace, reinterpret_cast<FT_BitmapGlyph>(Guard.mpGlyph),
      OutlineWidth);
  }
  return pGlyph;
}
