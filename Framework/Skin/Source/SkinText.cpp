/*
 * Measures text and draws it plain, underlined, outlined or rotated inside a rectangle. The TSkin
 * methods differ in the drawing callback they pass to SLayOutText, which clips, computes positions
 * through the gAlignedTextOffset functions and calls back once per line or once for the whole
 * text. Measuring goes through the font engine, while plain drawing goes through the surface.
 * Outlines need both a font and a surface that the font can draw into; otherwise the text appears
 * without one.
 */
#include "Framework/Skin/Source/SkinText.h"

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Skin/Source/Skin.h"

#include <cmath>

namespace
{
  TFont* SFont(int FontIndex)
  {
    // Without an engine the result is null, which callers must handle: measuring then gives 0, the
    // underline takes a descent of 0 and outlined text loses its outline.
    TFontEngine* pEngine = TFontEngine::SInstance();
    return pEngine ? pEngine->Font(FontIndex) : nullptr;
  }

  // For a room of 100 and an extent of 30, alignment 1 gives 68, 2 gives 35 and the rest 2. An
  // extent of 110 gives -12 and -5, so the text starts before the room and relies on clipping.
  int SAlignedOffset(int Alignment, int Room, int Extent)
  {
    switch (Alignment)
    {
    case 1:
      return Room - Extent - 2;
    case 2:
      return (Room - Extent) / 2;
    default:
      return 2;
    }
  }

  // Puts the clip back when the text routine ends, also on an exception.
  class TTextClipScope
  {
  public:
    // The clip must be saved before SLayOutText narrows it, so the scope is created ahead of
    // IntersectClipRect.
    explicit TTextClipScope(TSurface* pSurface)
      : mpSurface(pSurface), mClip(pSurface->ClipRect()) { }
    ~TTextClipScope() { mpSurface->SetClipRect(mClip); }

    // A copy would put the clip back a second time, at the end of its own lifetime.
    TTextClipScope(const TTextClipScope&) = delete;
    TTextClipScope& operator=(const TTextClipScope&) = delete;

  private:
    // Not owned; the surface has to outlive the scope.
    TSurface* mpSurface;
    TRectT<int> mClip;
  };

  // The shared layout: clipped to the rectangle, the block centred across,
  // each line aligned on its own for alignments 1 and 2, the whole text in
  // one call otherwise. Rotated texts exchange width and height, and their
  // lines advance towards smaller x. DrawLine (position, text) draws.
  template <class TDrawLine>
  void SLayOutText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
    int Alignment, int Font, bool Rotated, const TDrawLine& DrawLine)
  {
    if (Text.IsEmpty())
    {
      return;
    }
    TTextClipScope ClipScope(pSurface);
    // Intersecting instead of replacing keeps a narrower clip set by the caller in force.
    pSurface->IntersectClipRect(Rect);
    if (pSurface->ClipRect().IsEmpty())
    {
      return;
    }
    // Across is the direction in which lines stack, Along the one in which they run. Rotation
    // swaps them, so the same offset functions serve both cases.
    const int Across = Rotated ? Rect.Width() : Rect.Height();
    const int Along = Rotated ? Rect.Height() : Rect.Width();
    // The block is centred as a whole, whatever Alignment says: a text 24 high in a room of 40
    // starts at 8, and with a line height of 12 its second unrotated line is at 20.
    const int V = gAlignedTextOffsetY(Text, 2, Across, Font);
    if (Alignment == 1 || Alignment == 2)
    {
      const int LineHeight = pSurface->LineHeight(Font);
      const TList<TString> Lines = Text.Paragraphs();
      for (int i = 0; i < Lines.Size(); ++i)
      {
        // Measured line by line, so that lines of different width end or centre correctly on their
        // own.
        const int X = gAlignedTextOffsetX(Lines[i], Alignment, Along, Font);
        const TPointT<int> Position = Rotated ?
          TPointT<int>(Rect.Left() + V - i * LineHeight, Rect.Top() + X) :
          TPointT<int>(Rect.Left() + X, Rect.Top() + V + i * LineHeight);
        DrawLine(Position, Lines[i]);
      }
    }
    else
    {
      // Passing 0 instead of Alignment gives the fixed offset 2 without measuring the text.
      const int X = gAlignedTextOffsetX(Text, 0, Along, Font);
      const TPointT<int> Position = Rotated ? TPointT<int>(Rect.Left() + V, Rect.Top() + X) :
        TPointT<int>(Rect.Left() + X, Rect.Top() + V);
      DrawLine(Position, Text);
    }
  }

  // The scale factor rounded, halves away from zero: 1 at 100 %, 2 at 200 %.
  int SOutlineWidth(TSurface* pSurface)
  {
    const TFraction Scale = pSurface->ScaleFactor();
    // The casts keep the fraction that integer division would drop: 3/2 is 1.5 and rounds to 2,
    // 5/4 rounds to 1. A scale below one half gives 0.
    return (int)std::round((double)Scale.Numerator() / (double)Scale.Denominator());
  }

  // The outline, then the text, through the font where the surface lets
  // the font draw into it; else the text alone.
  void SDrawOutlinedLine(TSurface* pSurface, const TPointT<int>& Position, const TString& Line,
    const TColor& TextColor, const TColor& OutlineColor, int AngleCode, int Font)
  {
    TFont* pFont = SFont(Font);
    // The cast gives null for surfaces of another kind, which sends the line to the plain drawing
    // below; OutlineColor is then not used.
    TPixelCopySurface* pPixels = dynamic_cast<TPixelCopySurface*>(pSurface);
    if (!pFont || !pPixels)
    {
      if (AngleCode == 0)
      {
        pSurface->DrawText(Position, Line, TextColor, Font);
      }
      else
      {
        pSurface->DrawOrientedText(Position, Line, TextColor, AngleCode, Font);
      }
      return;
    }
    const int Width = SOutlineWidth(pSurface);
    if (AngleCode == 0)
    {
      // The wide pass in the outline colour comes first and the text goes over it at the same
      // position with width 0; the other way round the outline would cover the letters.
      pFont->DrawText(*pPixels, Position, Line, OutlineColor, Width, 1.0f, 1.0f, 0);
      pFont->DrawText(*pPixels, Position, Line, TextColor, 0, 1.0f, 1.0f, 0);
    }
    else
    {
      pFont->DrawOrientedText(*pPixels, Position, Line, OutlineColor, Width, 1.0f, 1.0f,
        AngleCode, 0);
      pFont->DrawOrientedText(*pPixels, Position, Line, TextColor, 0, 1.0f, 1.0f, AngleCode, 0);
    }
  }
}

int gTextWidth(const TString& Text, int FontIndex)
{
  TFont* pFont = SFont(FontIndex);
  return pFont ? pFont->TextWidth(Text) : 0;
}

int gTextHeight(const TString& Text, int FontIndex)
{
  TFont* pFont = SFont(FontIndex);
  return pFont ? pFont->TextHeight(Text) : 0;
}

int gAlignedTextOffsetX(const TString& Text, int Alignment, int Width, int FontIndex)
{
  // The width is looked up only for the alignments that use it; the others ignore the extent, so 0
  // stands in for it.
  return SAlignedOffset(Alignment, Width, Alignment == 1 || Alignment == 2 ?
    gTextWidth(Text, FontIndex) : 0);
}

int gAlignedTextOffsetY(const TString& Text, int Alignment, int Height, int FontIndex)
{
  return SAlignedOffset(Alignment, Height, Alignment == 1 || Alignment == 2 ?
    gTextHeight(Text, FontIndex) : 0);
}

// -------------------------------------------------------------------------------------------------

void TSkin::SDrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
  // The callback captures by reference, which holds because SLayOutText makes its calls before
  // returning and does not keep it.
  SLayOutText(pSurface, Rect, Text, Alignment, Font, false,
    [&](const TPointT<int>& Position, const TString& Line)
    {
      pSurface->DrawText(Position, Line, Color, Font);
    });
}

void TSkin::SDrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& TextColor, const TColor& OutlineColor, int Font)
{
  SLayOutText(pSurface, Rect, Text, Alignment, Font, false,
    [&](const TPointT<int>& Position, const TString& Line)
    {
      SDrawOutlinedLine(pSurface, Position, Line, TextColor, OutlineColor, 0, Font);
    });
}

void TSkin::DrawText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
  SDrawText(pSurface, Rect, Text, Alignment, Color, Font);
}

void TSkin::DrawUnderlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int Font)
{
  TFont* pFont = SFont(Font);
  // The cast drops the fraction: a descent of 3.7 counts as 3.
  const int Descent = pFont ? (int)pFont->Descent() : 0;
  SLayOutText(pSurface, Rect, Text, Alignment, Font, false,
    [&](const TPointT<int>& Position, const TString& Line)
    {
      // DrawText's returned x extent sets the underline's length, so the text must be drawn before
      // the line.
      const int Width = pSurface->DrawText(Position, Line, Color, Font).X();
      const int LineHeight = pSurface->LineHeight(Font);
      // Just below the baseline: y 10, line height 14 and descent 3 put the line at 10 + 14 - 3 +
      // 1 = 22.
      pSurface->DrawHorizontalLine(
        TPointT<int>(Position.X(), Position.Y() + LineHeight - Descent + 1), Width, Color, 1.0f);
    });
}

void TSkin::DrawOutlinedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& TextColor, const TColor& OutlineColor, int Font)
{
  SDrawOutlinedText(pSurface, Rect, Text, Alignment, TextColor, OutlineColor, Font);
}

void TSkin::DrawRotatedText(TSurface* pSurface, const TRectT<int>& Rect, const TString& Text,
  int Alignment, const TColor& Color, int AngleCode, int Font)
{
  // Angle 0 needs the unrotated layout, since the rotated one swaps width and height and stacks
  // lines along x.
  if (AngleCode == 0)
  {
    SDrawText(pSurface, Rect, Text, Alignment, Color, Font);
    return;
  }
  SLayOutText(pSurface, Rect, Text, Alignment, Font, true,
    [&](const TPointT<int>& Position, const TString& Line)
    {
      pSurface->DrawOrientedText(Position, Line, Color, AngleCode, Font);
    });
}

void TSkin::DrawRotatedOutlinedText(TSurface* pSurface, const TRectT<int>& Rect,
  const TString& Text, int Alignment, const TColor& TextColor, const TColor& OutlineColor,
  int AngleCode, int Font)
{
  // The same split as in DrawRotatedText; past this point the angle is not 0, so SDrawOutlinedLine
  // takes its oriented calls.
  if (AngleCode == 0)
  {
    SDrawOutlinedText(pSurface, Rect, Text, Alignment, TextColor, OutlineColor, Font);
    return;
  }
  SLayOutText(pSurface, Rect, Text, Alignment, Font, true,
    [&](const TPointT<int>& Position, const TString& Line)
    {
      SDrawOutlinedLine(pSurface, Position, Line, TextColor, OutlineColor, AngleCode, Font);
    });
}
