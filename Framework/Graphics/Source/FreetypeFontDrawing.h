/*
 * Turns a text into pixels: a layout step walks the characters, asks the font for the cached
 * glyphs and moves a fractional pen, and a blitter writes each bitmap, clipped, at the truncated
 * pen. Start positions come in as logical units, are scaled to pixels once, and the end offset is
 * scaled back. Plain and turned text goes through a pixel writer that settles opacity, coverage
 * and alpha mask, though plain grey glyphs without a mask may take a row-wise path; two-tone text
 * compares grey coverage with thresholds instead. Grey drawing reads the coverage tables, so
 * gInitFontLibrary must have run first.
 */
#pragma once

// Drawing of TFreetypeFont's cached glyphs into a pixel surface. Written over
// the surface type: any TSurfaceT with the pixel operations of the pixel-copy
// surface (PixelClipRect, ScaleFactor, ColorToPixel, ColorAtPixel,
// SetColorAtPixel, BlendColorAtPixel, SetPixelValueAt and AlphaMask, whose
// mask has OpacityAt and SetOpacityAt). All positions here are pixels.

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/FreetypeFont.h"

#include <algorithm>
#include <cmath>

namespace TGlyphBlitter
{
  typedef TFreetypeFont::TCachedGlyph TGlyph;

  // Full opacity as far as the one-bit glyphs are concerned.
  const float kOpaque = 0.99999f;
  // Grey coverage at or below this leaves the pixel alone.
  const float kNoCoverage = 1e-7f;

  inline const float* SCoverageTable(const TColor& Color)
  {
    // The choice depends on the text colour alone, not on the background, so one table serves a
    // whole glyph.
    return THsvColor(Color).Value() > 0.3f ? gBrightTextCoverageTable : gDarkTextCoverageTable;
  }

  // The coverage table's entry of a grey byte: the top grey level reads
  // entry 256.
  inline int SCoverageIndex(int Value, int NumGrays)
  {
    // With 256 greys, 255 gives 255 * 256 / 255 = 256 and 128 gives 32768 / 255 = 128. Value must
    // not exceed NumGrays - 1, or the index leaves the 257 entries. A count of 1 or less would
    // divide by zero or turn negative, so it reads as full coverage.
    return NumGrays > 1 ? Value * 256 / (NumGrays - 1) : 256;
  }

  inline bool SGlyphBit(const TGlyph* pGlyph, int Row, int Column)
  {
    // Eight pixels share a byte, leftmost in the top bit: column 10 is byte 1 with mask 0x80 >> 2
    // = 0x20.
    return (pGlyph->mpBuffer[Row * pGlyph->mPitch + (Column >> 3)] & (0x80 >> (Column & 7))) != 0;
  }

  inline int SGreyValue(const TGlyph* pGlyph, int Row, int Column)
  {
    return pGlyph->mpBuffer[Row * pGlyph->mPitch + Column];
  }

  inline bool SContains(const TRectT<int>& Rect, const TPointT<int>& Point)
  {
    // Right and bottom are exclusive, matching the loops over visible rectangles.
    return Point.X() >= Rect.Left() && Point.X() < Rect.Right() &&
      Point.Y() >= Rect.Top() && Point.Y() < Rect.Bottom();
  }

  // (t × new + (256 − t) × old) >> 8 per channel with t = trunc(weight × 256).
  inline TColor SBlendWeighted(const TColor& Old, const TColor& New, int t)
  {
    const auto Channel = [t](int OldValue, int NewValue)
    {
      // A weight of 256 gives exactly the new value and 0 exactly the old one. In between the
      // shift rounds down: old 0, new 255, t 128 gives 32640 >> 8 = 127.
      const int Value = (t * NewValue + (256 - t) * OldValue) >> 8;
      // Acts only when t lies outside 0 to 256, which an opacity outside 0 to 1 can cause;
      // otherwise the result already lies between the two channel values.
      return Value < 0 ? 0 : (Value > 255 ? 255 : Value);
    };
    return TColor(Channel(Old.Red(), New.Red()), Channel(Old.Green(), New.Green()),
      Channel(Old.Blue(), New.Blue()));
  }

  inline TColor SBlend(const TColor& Old, const TColor& New, float Weight)
  {
    // Truncation means a weight below 1/256 becomes 0 and keeps the old colour.
    return SBlendWeighted(Old, New, (int)(Weight * 256.0f));
  }

  // One glyph pixel with coverage as the glyph blitters write it.
  template <class TSurfaceT, class TPixelValue>
  struct TPixelWriter
  {
    // Surface and colour are held by reference, so a writer must not outlive the call that made
    // it.
    TSurfaceT& mSurface;
    const TColor& mColor;
    TPixelValue mPixelValue;
    int mAlphaMaskMode;
    float mOpacity;
    float mMaxMaskOpacity;
    decltype(mSurface.AlphaMask()) mpMask;
    // Has to stay declared after mpMask: members are initialised in declaration order, and the
    // constructor computes this one from mpMask.
    bool mUseMask;
    const float* mpTable;

    TPixelWriter(TSurfaceT& Surface, const TColor& Color, int AlphaMaskMode, float Opacity,
      float MaxMaskOpacity)
      : mSurface(Surface),
        mColor(Color),
        mPixelValue(Surface.ColorToPixel(Color)),
        mAlphaMaskMode(AlphaMaskMode),
        mOpacity(Opacity),
        mMaxMaskOpacity(MaxMaskOpacity),
        mpMask(Surface.AlphaMask()),
        mUseMask(mpMask && AlphaMaskMode != 0),
        mpTable(SCoverageTable(Color))
    {
    }

    void BlendInto(const TPointT<int>& Point, float Weight)
    {
      mSurface.SetColorAtPixel(Point, SBlend(mSurface.ColorAtPixel(Point), mColor, Weight));
    }

    // For set bits only; a one-bit glyph has no coverage, so the opacity alone is the weight.
    // Near-full opacity overwrites the pixel, lower opacity blends with it, and with a mask in use
    // the mask decides between the two.
    void WriteBit(const TPointT<int>& Point)
    {
      if (mOpacity >= kOpaque)
      {
        mSurface.SetPixelValueAt(Point, mPixelValue);
        if (mUseMask)
        {
          // The full-opacity branch stores the opacity as it is; mMaxMaskOpacity limits only the
          // sums formed in mode 1.
          mpMask->SetOpacityAt(Point, mOpacity);
        }
      }
      else if (!mUseMask)
      {
        mSurface.BlendColorAtPixel(Point, mColor, mOpacity);
      }
      else
      {
        const float MaskOpacity = mpMask->OpacityAt(Point);
        // Mode 1 adds to what the mask already holds. With mask 0.5, opacity 0.4 and a maximum of
        // 0.8 the colour is blended at 0.4 and the mask becomes min(0.8, 0.9) = 0.8.
        if (mAlphaMaskMode == 1 && MaskOpacity > 0.0f)
        {
          BlendInto(Point, mOpacity);
          mpMask->SetOpacityAt(Point, std::min(mMaxMaskOpacity, MaskOpacity + mOpacity));
        }
        else
        {
          // Where the mask is still empty, or in another non-zero mode, the colour goes in
          // unblended and the mask alone carries the opacity. Blending here as well would mix in
          // the old pixel colour.
          mSurface.SetPixelValueAt(Point, mPixelValue);
          mpMask->SetOpacityAt(Point, mOpacity);
        }
      }
    }

    // Callers leave out grey value 0. With a mask in use this matters: a zero would still
    // overwrite the pixel's colour and set its mask opacity to 0 in the replacing branch.
    void WriteGrey(const TPointT<int>& Point, int Value, int NumGrays)
    {
      float a = mOpacity * mpTable[SCoverageIndex(Value, NumGrays)];
      if (!mUseMask)
      {
        // At opacity 1 bright text gets here well before the top grey: with 256 greys, value 178
        // reads entry 178, where e^(178/256) - 1 already exceeds 1 and is capped. Dark text
        // reaches 1 only at value 255.
        if (a >= 1.0f)
        {
          mSurface.SetPixelValueAt(Point, mPixelValue);
        }
        else if (a > kNoCoverage)
        {
          BlendInto(Point, a);
        }
        return;
      }

      // Keeps an opacity above 1 from putting more than 1 into the mask.
      a = std::min(a, 1.0f);
      const float MaskOpacity = mpMask->OpacityAt(Point);
      if (mAlphaMaskMode == 1 && MaskOpacity > 0.0f)
      {
        BlendInto(Point, a);
        mpMask->SetOpacityAt(Point, std::min(mMaxMaskOpacity, MaskOpacity + a));
      }
      else
      {
        mSurface.SetPixelValueAt(Point, mPixelValue);
        mpMask->SetOpacityAt(Point, a);
      }
    }
  };

  template <class TSurfaceT>
  auto SMakeWriter(TSurfaceT& Surface, const TColor& Color, int AlphaMaskMode, float Opacity,
    float MaxMaskOpacity)
  {
    // The pixel value's type is taken from the surface's own ColorToPixel, so the writer stores
    // the converted colour without knowing the format.
    return TPixelWriter<TSurfaceT, decltype(Surface.ColorToPixel(Color))>(Surface, Color,
      AlphaMaskMode, Opacity, MaxMaskOpacity);
  }

  // A grey glyph without a mask as TPixelWriter::WriteGrey writes it, a
  // row at a time on the copier's P pixels; Visible lies inside the clip.
  // Text mostly lies on one background: the last old pixel's colour, and
  // the last blend's result for the same old pixel and weight, are kept.
  template <typename P, int kNumGrays, class TSurfaceT, class TCopy, class TWriter>
  void SBlitGreyRows(TSurfaceT& Surface, const TCopy& Copy, const TWriter& Writer,
    const TGlyph* pGlyph, const TRectT<int>& Visible, int Left, int Top)
  {
    // A constant grey count lets the compiler turn the division into a
    // multiplication with the same integer result.
    const int NumGrays = kNumGrays > 0 ? kNumGrays : pGlyph->mNumGrays;
    const P Opaque = (P)Writer.mPixelValue;
    // Seeds the one-entry cache with the first visible pixel, so Visible must not be empty. The
    // weight of -1 set below matches no real weight, which forces the first blend to be computed.
    unsigned int LastOld = Copy.Row(Visible.Top())[Visible.Left()];
    TColor LastOldColor = Surface.PixelToColor(LastOld);
    int LastWeight = -1;
    P LastBlended = 0;
    for (int y = Visible.Top(); y < Visible.Bottom(); ++y)
    {
      P* pRow = Copy.Row(y);
      // Rows count from the unclipped Top, and columns below from the unclipped Left, so clipping
      // skips bitmap pixels instead of shifting the glyph.
      const unsigned char* pCoverage = pGlyph->mpBuffer + (y - Top) * pGlyph->mPitch;
      for (int x = Visible.Left(); x < Visible.Right(); ++x)
      {
        const int Value = pCoverage[x - Left];
        // Both tables hold 0 at entry 0, so skipping early gives the same result as computing the
        // coverage.
        if (!Value)
        {
          continue;
        }
        // This and the two comparisons below must stay in step with TPixelWriter::WriteGrey, or a
        // glyph would look different depending on the path it takes.
        const float a = Writer.mOpacity * Writer.mpTable[SCoverageIndex(Value, NumGrays)];
        if (a >= 1.0f)
        {
          pRow[x] = Opaque;
        }
        else if (a > kNoCoverage)
        {
          const unsigned int Old = pRow[x];
          const int Weight = (int)(a * 256.0f);
          if (Old != LastOld)
          {
            LastOld = Old;
            LastOldColor = Surface.PixelToColor(Old);
            // The kept blend belongs to the previous old pixel; without this reset an equal weight
            // would reuse it on a different background.
            LastWeight = -1;
          }
          if (Weight != LastWeight)
          {
            LastBlended = (P)Surface.ColorToPixel(
              SBlendWeighted(LastOldColor, Writer.mColor, Weight));
            LastWeight = Weight;
          }
          pRow[x] = LastBlended;
        }
      }
    }
  }

  template <typename P, class TSurfaceT, class TCopy, class TWriter>
  void SBlitGreyRowsOn(TSurfaceT& Surface, const TCopy& Copy, const TWriter& Writer,
    const TGlyph* pGlyph, const TRectT<int>& Visible, int Left, int Top)
  {
    // 256 greys get their own instantiation with a constant divisor; 0 stands for reading the
    // count from the glyph.
    if (pGlyph->mNumGrays == 256)
    {
      SBlitGreyRows<P, 256>(Surface, Copy, Writer, pGlyph, Visible, Left, Top);
    }
    else
    {
      SBlitGreyRows<P, 0>(Surface, Copy, Writer, pGlyph, Visible, Left, Top);
    }
  }

  // True when the glyph went through SBlitGreyRows: grey, no mask, and a
  // copier that keeps rows of 32 or 16-bit pixels.
  template <class TSurfaceT, class TWriter>
  bool SBlitGreyRowsIfDirect(TSurfaceT& Surface, const TWriter& Writer, const TGlyph* pGlyph,
    const TRectT<int>& Visible, int Left, int Top)
  {
    // A surface type without PixelCopyAs compiles to a plain false and is drawn pixel by pixel.
    // One that has it must accept unsigned short as well as unsigned int.
    if constexpr (requires { Surface.template PixelCopyAs<unsigned int>(); })
    {
      // The row loop knows neither bits nor masks, so these glyphs go back to the caller, which
      // must then draw them itself.
      if (pGlyph->mPixelMode == 1 || Writer.mUseMask)
      {
        return false;
      }
      if (const auto* pCopy = Surface.template PixelCopyAs<unsigned int>())
      {
        SBlitGreyRowsOn<unsigned int>(Surface, *pCopy, Writer, pGlyph, Visible, Left, Top);
        return true;
      }
      if (const auto* pCopy = Surface.template PixelCopyAs<unsigned short>())
      {
        SBlitGreyRowsOn<unsigned short>(Surface, *pCopy, Writer, pGlyph, Visible, Left, Top);
        return true;
      }
    }
    return false;
  }

  // The part of a glyph's bitmap at (Left, Top) inside the pixel clip; empty
  // for a glyph without a bitmap.
  template <class TSurfaceT>
  TRectT<int> SVisibleRect(TSurfaceT& Surface, const TGlyph* pGlyph, int Left, int Top)
  {
    if (!pGlyph->mpBuffer)
    {
      return TRectT<int>();
    }
    // The last two arguments are width and height, not the right and bottom edges.
    TRectT<int> Visible(Left, Top, pGlyph->mWidth, pGlyph->mRows);
    Visible.Intersect(Surface.PixelClipRect());
    return Visible;
  }

  // The glyph's bitmap starts at (pen x + mLeft, pen y + mTop); nothing
  // outside the surface's pixel clip is written.
  template <class TSurfaceT>
  void SBlitGlyph(TSurfaceT& Surface, const TPointT<int>& Pen, const TColor& Color,
    const TGlyph* pGlyph, int AlphaMaskMode, float Opacity, float MaxMaskOpacity)
  {
    const int Left = Pen.X() + pGlyph->mLeft;
    const int Top = Pen.Y() + pGlyph->mTop;
    const TRectT<int> Visible = SVisibleRect(Surface, pGlyph, Left, Top);
    if (Visible.IsEmpty())
    {
      return;
    }

    // Made once per glyph, so the colour conversion, mask lookup and table choice are not repeated
    // for each pixel.
    auto Writer = SMakeWriter(Surface, Color, AlphaMaskMode, Opacity, MaxMaskOpacity);
    if (SBlitGreyRowsIfDirect(Surface, Writer, pGlyph, Visible, Left, Top))
    {
      return;
    }
    for (int y = Visible.Top(); y < Visible.Bottom(); ++y)
    {
      for (int x = Visible.Left(); x < Visible.Right(); ++x)
      {
        // Bitmap coordinates relative to the unclipped origin: with Left = -3 and a clip starting
        // at 0, x = 0 reads column 3.
        const int Row = y - Top, Column = x - Left;
        if (pGlyph->mPixelMode == 1)
        {
          if (SGlyphBit(pGlyph, Row, Column))
          {
            Writer.WriteBit(TPointT<int>(x, y));
          }
        }
        else if (const int Value = SGreyValue(pGlyph, Row, Column))
        {
          Writer.WriteGrey(TPointT<int>(x, y), Value, pGlyph->mNumGrays);
        }
      }
    }
  }

  // Where the pixel of row r and column k of a glyph lands when the text is
  // turned (1: 90° clockwise, 3: counter-clockwise) or mirrored (2).
  struct TOrientation
  {
    int mOrientation;
    int mLineHeight;  // trunc(PixelLineHeight)
    int mAdvance;     // round(mAdvanceX + extra horizontal spacing)

    // Mirrors within the line height or the advance so the turned glyph stays on the positive side
    // of the pen. For pen (100, 50), line height 20, advance 10, mTop 4, mLeft 1, r 2 and k 5:
    // orientation 1 gives (114, 56), 2 gives (104, 56) and 3 gives (106, 54).
    TPointT<int> Map(const TPointT<int>& Pen, const TGlyph* pGlyph, int r, int k) const
    {
      switch (mOrientation)
      {
      case 1:
        return TPointT<int>(Pen.X() + mLineHeight - pGlyph->mTop - r, Pen.Y() + pGlyph->mLeft + k);
      case 2:
        return TPointT<int>(Pen.X() + mAdvance - pGlyph->mLeft - k, Pen.Y() + pGlyph->mTop + r);
      // Takes every value other than 1 and 2, including 0, so unturned text must be sent elsewhere
      // before it gets here.
      default:
        return TPointT<int>(Pen.X() + pGlyph->mTop + r, Pen.Y() + mAdvance - pGlyph->mLeft - k);
      }
    }
  };

  template <class TSurfaceT>
  void SBlitOrientedGlyph(TSurfaceT& Surface, const TPointT<int>& Pen, const TColor& Color,
    const TGlyph* pGlyph, const TOrientation& Orientation, int AlphaMaskMode, float Opacity,
    float MaxMaskOpacity)
  {
    if (!pGlyph->mpBuffer || pGlyph->mRows <= 0 || pGlyph->mWidth <= 0)
    {
      return;
    }
    // Each target coordinate rises or falls steadily with r or k, so two opposite bitmap corners
    // span the whole turned glyph. Which of them is left or top depends on the orientation, hence
    // the min and max; the + 1 counts the last pixel.
    const TPointT<int> First = Orientation.Map(Pen, pGlyph, 0, 0);
    const TPointT<int> Last = Orientation.Map(Pen, pGlyph, pGlyph->mRows - 1, pGlyph->mWidth - 1);
    const int Left = std::min(First.X(), Last.X()), Top = std::min(First.Y(), Last.Y());
    TRectT<int> Turned(Left, Top, std::max(First.X(), Last.X()) - Left + 1,
      std::max(First.Y(), Last.Y()) - Top + 1);
    const TRectT<int> Clip = Surface.PixelClipRect();
    Turned.Intersect(Clip);
    // The intersection serves only to drop glyphs that lie wholly outside; the loop below walks
    // the full bitmap.
    if (Turned.IsEmpty())
    {
      return;
    }

    auto Writer = SMakeWriter(Surface, Color, AlphaMaskMode, Opacity, MaxMaskOpacity);
    for (int r = 0; r < pGlyph->mRows; ++r)
    {
      for (int k = 0; k < pGlyph->mWidth; ++k)
      {
        const TPointT<int> Point = Orientation.Map(Pen, pGlyph, r, k);
        // Rows and columns no longer match surface rows and columns, so the clip is tested per
        // mapped pixel.
        if (!SContains(Clip, Point))
        {
          continue;
        }
        if (pGlyph->mPixelMode == 1)
        {
          if (SGlyphBit(pGlyph, r, k))
          {
            Writer.WriteBit(Point);
          }
        }
        else if (const int Value = SGreyValue(pGlyph, r, k))
        {
          Writer.WriteGrey(Point, Value, pGlyph->mNumGrays);
        }
      }
    }
  }

  // Grey pixels in the first colour from thresholds[1] on, in the second
  // from thresholds[0] on, unblended; one-bit glyphs in the first colour.
  template <class TSurfaceT>
  void SBlitTwoToneGlyph(TSurfaceT& Surface, const TPointT<int>& Pen, const TColor& Color,
    const TColor& SecondColor, const TGlyph* pGlyph, float Opacity, const float* pThresholds)
  {
    if (pGlyph->mPixelMode == 1)
    {
      // Mask mode 0 means the mask is not touched and the maximum mask opacity passed here has no
      // effect.
      SBlitGlyph(Surface, Pen, Color, pGlyph, 0, Opacity, Opacity);
      return;
    }
    const int Left = Pen.X() + pGlyph->mLeft;
    const int Top = Pen.Y() + pGlyph->mTop;
    const TRectT<int> Visible = SVisibleRect(Surface, pGlyph, Left, Top);
    if (Visible.IsEmpty())
    {
      return;
    }

    // Brightness is the mean of the channels here, unlike the HSV value in SCoverageTable, so the
    // two can choose different tables. (0, 0, 200) has mean 66, and 66 / 255 = 0.26 selects the
    // dark table.
    const int Grey = (Color.Red() + Color.Green() + Color.Blue()) / 3;
    const float* pTable = (float)Grey / 255.0f > 0.3f ? gBrightTextCoverageTable :
      gDarkTextCoverageTable;
    const auto FirstValue = Surface.ColorToPixel(Color);
    const auto SecondValue = Surface.ColorToPixel(SecondColor);

    for (int y = Visible.Top(); y < Visible.Bottom(); ++y)
    {
      for (int x = Visible.Left(); x < Visible.Right(); ++x)
      {
        const int Value = SGreyValue(pGlyph, y - Top, x - Left);
        const float a = Opacity * pTable[SCoverageIndex(Value, pGlyph->mNumGrays)];
        // The higher threshold is tested first, so the second colour appears only if thresholds[0]
        // is below thresholds[1]. With {0.3, 0.7}, 0.8 gets the first colour, 0.5 the second and
        // 0.2 leaves the pixel alone. Grey value 0 is not skipped, so thresholds[0] must be above
        // 0 or the bitmap's empty area is painted too.
        if (a >= pThresholds[1])
        {
          Surface.SetPixelValueAt(TPointT<int>(x, y), FirstValue);
        }
        else if (a >= pThresholds[0])
        {
          Surface.SetPixelValueAt(TPointT<int>(x, y), SecondValue);
        }
      }
    }
  }

  inline TPointT<int> SStartPixel(const TFraction& Scale, const TPointT<int>& Position)
  {
    // Multiplies before dividing to keep the fraction: 15 at a scale of 5/4 is 75 / 4 = 18.
    return TPointT<int>(Scale.Numerator() * Position.X() / Scale.Denominator(),
      Scale.Numerator() * Position.Y() / Scale.Denominator());
  }

  inline int STruncScaled(float Offset, const TFraction& Scale)
  {
    // The way back from pixels to logical units: 23 pixels at 5/4 are 23 / 1.25 = 18.4, so 18.
    return (int)std::trunc(Offset / (float)Scale.Quotient());
  }
}

// -------------------------------------------------------------------------------------------------

template <class TSurfaceT, class TBlitFunc>
TPointT<int> TFreetypeFont::LayOutText(TSurfaceT& Surface, const TPointT<int>& Position,
  const TString& Text, int OutlineWidth, const TBlitFunc& Blit)
{
  using namespace TGlyphBlitter;

  const TFraction Scale = Surface.ScaleFactor();
  const TPointT<int> Start = SStartPixel(Scale, Position);
  // The pen starts one outline width up and to the left; the same width is added back to the
  // result, so an empty text returns (0, 0).
  float x = (float)-OutlineWidth, y = (float)-OutlineWidth;

  for (int i = 0; i < Text.Size(); ++i)
  {
    const char16_t Char = Text[i];
    if (Char == u'\n')
    {
      y += PixelLineHeight() + mExtraVerticalSpacing;
      x = 0.0f;
      continue;
    }
    const TCachedGlyph* pGlyph = GetGlyph(Char, OutlineWidth);
    if (i > 0)
    {
      // Kerning is in 1/64 pixel, so -32 moves the pen back half a pixel. It is asked of the face
      // that rendered the current glyph, which may be a fallback face.
      x += (float)Kerning(pGlyph->mpFace, Text[i - 1], Char) / 64.0f;
    }
    // Only the copy handed to Blit is truncated. The pen keeps its fraction, so advances of 7.5
    // from 0 put glyphs at 0, 7 and 15 instead of losing half a pixel each time.
    Blit(TPointT<int>((int)std::trunc(x) + Start.X(), (int)std::trunc(y) + Start.Y()), pGlyph);
    x += GlyphAdvance(pGlyph);
  }

  // The x offset is where the last line ends, not the width of the widest line.
  return TPointT<int>(STruncScaled(x + (float)OutlineWidth, Scale),
    STruncScaled(y + (float)OutlineWidth, Scale));
}

// The outline width both selects the cached bitmaps and shifts the starting pen. The lambda may
// capture by reference because LayOutText calls it before returning and does not keep it.
template <class TSurfaceT>
TPointT<int> TFreetypeFont::DrawTextOn(TSurfaceT& Surface, const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int OutlineWidth, float Opacity,
  float MaxMaskOpacity, int AlphaMaskMode)
{
  return LayOutText(Surface, Position, Text, OutlineWidth,
    [&](const TPointT<int>& Pen, const TCachedGlyph* pGlyph)
    {
      TGlyphBlitter::SBlitGlyph(Surface, Pen, Color, pGlyph, AlphaMaskMode, Opacity,
        MaxMaskOpacity);
    });
}

template <class TSurfaceT>
TPointT<int> TFreetypeFont::DrawTwoToneTextOn(TSurfaceT& Surface, const TPointT<int>& Position,
  const TString& Text, const TColor& Color, const TColor& SecondColor, float Opacity,
  const float* pThresholds)
{
  // Two-tone text has no outline, so it uses the glyphs cached under width 0.
  return LayOutText(Surface, Position, Text, 0,
    [&](const TPointT<int>& Pen, const TCachedGlyph* pGlyph)
    {
      TGlyphBlitter::SBlitTwoToneGlyph(Surface, Pen, Color, SecondColor, pGlyph, Opacity,
        pThresholds);
    });
}

template <class TSurfaceT>
TPointT<int> TFreetypeFont::DrawOrientedTextOn(TSurfaceT& Surface,
  const TPointT<int>& Position, const TString& Text, const TColor& Color, int OutlineWidth,
  float Opacity, float MaxMaskOpacity, int Orientation, int AlphaMaskMode)
{
  using namespace TGlyphBlitter;

  if (Orientation == 0)
  {
    return DrawTextOn(Surface, Position, Text, Color, OutlineWidth, Opacity, MaxMaskOpacity,
      AlphaMaskMode);
  }

  const TFraction Scale = Surface.ScaleFactor();
  const TPointT<int> Start = SStartPixel(Scale, Position);
  // a runs along the line, b across the lines.
  float a = (float)-OutlineWidth, b = (float)-OutlineWidth;
  // The pen still moves towards larger coordinates, so text that is mirrored or reads upwards is
  // laid out from its last character. For "abc" on one line in orientation 3, c gets the smallest
  // y and a the largest.
  const bool Backwards = Orientation != 1;
  const int Count = Text.Size();

  for (int n = 0; n < Count; ++n)
  {
    const int i = Backwards ? Count - 1 - n : n;
    const char16_t Char = Text[i];
    if (Char == u'\n')
    {
      b += PixelLineHeight() + mExtraVerticalSpacing;
      a = 0.0f;
      continue;
    }
    const TCachedGlyph* pGlyph = GetGlyph(Char, OutlineWidth);

    // The pair is (code unit before, current) for orientations 1 and 2 and
    // (code unit after, current) for 3.
    if (Orientation == 3 ? i < Count - 1 : i > 0)
    {
      const char16_t Other = Orientation == 3 ? Text[i + 1] : Text[i - 1];
      a += (float)Kerning(pGlyph->mpFace, Other, Char) / 64.0f;
    }

    // Mirrored text still runs along x; turned text runs along y, so the two pen parts swap
    // places.
    const TPointT<int> Pen = Orientation == 2 ?
      TPointT<int>((int)std::trunc(a) + Start.X(), (int)std::trunc(b) + Start.Y()) :
      TPointT<int>((int)std::trunc(b) + Start.X(), (int)std::trunc(a) + Start.Y());
    // Built per glyph because the advance differs between glyphs. Both lengths are made whole so
    // that all pixels of a glyph are mirrored about the same position.
    const TOrientation Turn = { Orientation, (int)std::trunc(PixelLineHeight()),
      (int)std::lround(pGlyph->mAdvanceX + mExtraHorizontalSpacing) };
    SBlitOrientedGlyph(Surface, Pen, Color, pGlyph, Turn, AlphaMaskMode, Opacity,
      MaxMaskOpacity);
    a += GlyphAdvance(pGlyph);
  }

  // The axes swap in the same way as for the pen, so the caller gets x and y in surface
  // directions.
  return Orientation == 2 ?
    TPointT<int>(STruncScaled(a + (float)OutlineWidth, Scale),
      STruncScaled(b + (float)OutlineWidth, Scale)) :
    TPointT<int>(STruncScaled(b + (float)OutlineWidth, Scale),
      STruncScaled(a + (float)OutlineWidth, Scale));
}
