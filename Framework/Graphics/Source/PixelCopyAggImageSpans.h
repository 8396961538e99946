#pragma once

// The image spans of the anti-aliased renderer: per pixel format, how a
// source pixel is read and turned into a span colour (copied, with opacity,
// colour key, alpha mask or recoloured), the accessors that keep positions
// inside the source (clamped for scaled blits, repeated for shape fills) and
// the 1:1 span generator. Every combination is its own compiled type, so
// nothing is dispatched per pixel. Span colours are four bytes in the order
// blue, green, red, alpha, with straight alpha.

#include "Framework/CoreTypes/Source/Color.h"

#include <agg_basics.h>
#include <agg_color_rgba.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cstring>

namespace PixelCopyAgg
{
  // Blue, green, red and alpha at their byte positions in a span pixel.
  enum { kB = 0, kG = 1, kR = 2, kA = 3 };

  // -- Pixel formats -----------------------------------------------------------

  // 16 bits: red from bit RedShift, green of GreenBits from bit 5, blue 0-4;
  // the key is compared through CompareMask. The low bits of a channel read
  // back as 0.
  template <class P, int RedShift, int GreenBits, agg::int16u CompareMask>
  struct TRgb16
  {
    typedef P TAggPixelFormat;
    typedef agg::int16u TKey;
    static constexpr bool kReadsInPlace = false;

    static void Read(const agg::int8u* pPixel, agg::int8u* pColor)
    {
      agg::int16u Pixel;
      std::memcpy(&Pixel, pPixel, sizeof(Pixel));
      pColor[kR] = (agg::int8u)((Pixel >> (RedShift - 3)) & 0xF8);
      pColor[kG] = (agg::int8u)((Pixel >> (GreenBits - 3)) & ((0xFF << (8 - GreenBits)) & 0xFF));
      pColor[kB] = (agg::int8u)((Pixel << 3) & 0xF8);
      pColor[kA] = 255;
    }
    static TKey SKey(const TColor& Color)
    {
      return (TKey)((((Color.Red() & 0xFF) >> 3) << RedShift) |
        (((Color.Green() & 0xFF) >> (8 - GreenBits)) << 5) | ((Color.Blue() & 0xFF) >> 3));
    }
    static bool SIsKey(const agg::int8u* pPixel, const TKey& Key)
    {
      agg::int16u Pixel;
      std::memcpy(&Pixel, pPixel, sizeof(Pixel));
      return (Pixel & CompareMask) == Key;
    }
    // An opaque 1:1 row, as AGG's blender writes it: the same channel bits,
    // and in 555 the spare bit 15 set. A 555 row that overlaps its source
    // is left to the span path, which reads the whole row first.
    static bool SCopyRow(agg::int8u* pTo, const agg::int8u* pFrom, int Length)
    {
      const size_t Bytes = 2 * (size_t)Length;
      if constexpr (CompareMask == 0x7FFF)
      {
        if (pTo < pFrom + Bytes && pFrom < pTo + Bytes)
        {
          return false;
        }
        for (int i = 0; i < Length; ++i)
        {
          agg::int16u Pixel;
          std::memcpy(&Pixel, pFrom + 2 * i, 2);
          Pixel = (agg::int16u)(Pixel | 0x8000);
          std::memcpy(pTo + 2 * i, &Pixel, 2);
        }
      }
      else
      {
        std::memmove(pTo, pFrom, Bytes);
      }
      return true;
    }
  };

  // Red 10-14, green 5-9. Bit 15 belongs to no channel: AGG's blender sets
  // it and the pixel copier leaves it clear, so the key comparison ignores it.
  typedef TRgb16<agg::pixfmt_rgb555, 10, 5, 0x7FFF> TRgb555;
  // Red 11-15, green 5-10.
  typedef TRgb16<agg::pixfmt_rgb565, 11, 6, 0xFFFF> TRgb565;

  // Three bytes blue, green, red.
  struct TBgr24
  {
    typedef agg::pixfmt_bgr24 TAggPixelFormat;
    struct TKey { agg::int8u mBytes[3]; };
    static constexpr bool kReadsInPlace = false;

    static void Read(const agg::int8u* pPixel, agg::int8u* pColor)
    {
      pColor[kB] = pPixel[0];
      pColor[kG] = pPixel[1];
      pColor[kR] = pPixel[2];
      pColor[kA] = 255;
    }
    static TKey SKey(const TColor& Color)
    {
      return TKey { { (agg::int8u)Color.Blue(), (agg::int8u)Color.Green(),
        (agg::int8u)Color.Red() } };
    }
    static bool SIsKey(const agg::int8u* pPixel, const TKey& Key)
    {
      return std::memcmp(pPixel, Key.mBytes, 3) == 0;
    }
    static bool SCopyRow(agg::int8u* pTo, const agg::int8u* pFrom, int Length)
    {
      std::memmove(pTo, pFrom, 3 * (size_t)Length);
      return true;
    }
  };

  // Four bytes blue, green, red, alpha: already a span pixel. Only an opaque
  // pixel of the key colour is keyed.
  struct TBgra32
  {
    typedef agg::pixfmt_bgra32 TAggPixelFormat;
    struct TKey { agg::int8u mBytes[4]; };
    static constexpr bool kReadsInPlace = true;

    static void Read(const agg::int8u* pPixel, agg::int8u* pColor)
    {
      std::memcpy(pColor, pPixel, 4);
    }
    static TKey SKey(const TColor& Color)
    {
      return TKey { { (agg::int8u)Color.Blue(), (agg::int8u)Color.Green(),
        (agg::int8u)Color.Red(), 255 } };
    }
    static bool SIsKey(const agg::int8u* pPixel, const TKey& Key)
    {
      return std::memcmp(pPixel, Key.mBytes, 4) == 0;
    }
    // Only a row of opaque pixels is a copy; any other blends.
    static bool SCopyRow(agg::int8u* pTo, const agg::int8u* pFrom, int Length)
    {
      // Without an early exit the test vectorises.
      agg::int8u Alphas = 255;
      for (int i = 0; i < Length; ++i)
      {
        Alphas &= pFrom[4 * i + 3];
      }
      if (Alphas != 255)
      {
        return false;
      }
      std::memmove(pTo, pFrom, 4 * (size_t)Length);
      return true;
    }
  };

  // -- Image sources -------------------------------------------------------------
  //
  // Pixel(x, y) answers four bytes that stay valid until the next call.

  // One byte per pixel; positions outside the mask read 0.
  class TMaskRows
  {
  public:
    explicit TMaskRows(const agg::row_accessor<agg::int8u>* pRows) : mpRows(pRows) { }

    unsigned int At(int X, int Y) const
    {
      if (X < 0 || Y < 0 || X >= (int)mpRows->width() || Y >= (int)mpRows->height())
      {
        return 0;
      }
      return mpRows->row_ptr(Y)[X];
    }

  private:
    const agg::row_accessor<agg::int8u>* mpRows;
  };

  template <class F>
  class TCopyImageSource
  {
  public:
    explicit TCopyImageSource(const typename F::TAggPixelFormat* pSource) : mpSource(pSource) { }

    const typename F::TAggPixelFormat* Pixels() const { return mpSource; }

    const agg::int8u* Pixel(int X, int Y)
    {
      if constexpr (F::kReadsInPlace)
      {
        return mpSource->pix_ptr(X, Y);
      }
      else
      {
        F::Read(mpSource->pix_ptr(X, Y), mColor);
        return mColor;
      }
    }

  private:
    const typename F::TAggPixelFormat* mpSource;
    agg::int8u mColor[4];
  };

  template <class F>
  class TOpacityImageSource
  {
  public:
    TOpacityImageSource(const typename F::TAggPixelFormat* pSource, agg::int8u Opacity)
      : mpSource(pSource), mOpacity(Opacity) { }

    const agg::int8u* Pixel(int X, int Y)
    {
      F::Read(mpSource->pix_ptr(X, Y), mColor);
      mColor[kA] = (agg::int8u)((mOpacity * (unsigned int)mColor[kA]) >> 8);
      return mColor;
    }

  private:
    const typename F::TAggPixelFormat* mpSource;
    unsigned int mOpacity;
    agg::int8u mColor[4];
  };

  template <class F>
  class TColorKeyImageSource
  {
  public:
    TColorKeyImageSource(const typename F::TAggPixelFormat* pSource, agg::int8u Opacity,
      const typename F::TKey& Key)
      : mpSource(pSource), mOpacity(Opacity), mKey(Key), mKeyed { 0, 0, 0, 0 } { }

    const agg::int8u* Pixel(int X, int Y)
    {
      const agg::int8u* pPixel = mpSource->pix_ptr(X, Y);
      if (F::SIsKey(pPixel, mKey))
      {
        return mKeyed;
      }
      F::Read(pPixel, mColor);
      mColor[kA] = (agg::int8u)((mOpacity * (unsigned int)mColor[kA]) >> 8);
      return mColor;
    }

  private:
    const typename F::TAggPixelFormat* mpSource;
    unsigned int mOpacity;
    typename F::TKey mKey;
    agg::int8u mKeyed[4];
    agg::int8u mColor[4];
  };

  template <class F>
  class TMaskedImageSource
  {
  public:
    TMaskedImageSource(const typename F::TAggPixelFormat* pSource, const TMaskRows* pMask,
      agg::int8u Opacity)
      : mpSource(pSource), mpMask(pMask), mOpacity(Opacity) { }

    const agg::int8u* Pixel(int X, int Y)
    {
      F::Read(mpSource->pix_ptr(X, Y), mColor);
      mColor[kA] = (agg::int8u)((mOpacity * (unsigned int)mColor[kA] * mpMask->At(X, Y)) >> 16);
      return mColor;
    }

  private:
    const typename F::TAggPixelFormat* mpSource;
    const TMaskRows* mpMask;
    unsigned int mOpacity;
    agg::int8u mColor[4];
  };

  // The colour with the pixel's brightness as alpha; the source alpha plays
  // no part.
  template <class F>
  class TRecolorPixel
  {
  protected:
    TRecolorPixel(const typename F::TAggPixelFormat* pSource, const TColor& Color,
      agg::int8u Opacity)
      : mpSource(pSource), mOpacity(Opacity)
    {
      mColor[kR] = (agg::int8u)Color.Red();
      mColor[kG] = (agg::int8u)Color.Green();
      mColor[kB] = (agg::int8u)Color.Blue();
      mColor[kA] = 0;
    }

    // (R + G + B) / 3 times the opacity byte.
    unsigned int WeightedBrightness(int X, int Y) const
    {
      agg::int8u Read[4];
      F::Read(mpSource->pix_ptr(X, Y), Read);
      return ((unsigned int)Read[kR] + Read[kG] + Read[kB]) / 3 * mOpacity;
    }

    const typename F::TAggPixelFormat* mpSource;
    unsigned int mOpacity;
    agg::int8u mColor[4];
  };

  template <class F>
  class TRecolorImageSource : private TRecolorPixel<F>
  {
  public:
    TRecolorImageSource(const typename F::TAggPixelFormat* pSource, const TColor& Color,
      agg::int8u Opacity)
      : TRecolorPixel<F>(pSource, Color, Opacity) { }

    const agg::int8u* Pixel(int X, int Y)
    {
      this->mColor[kA] = (agg::int8u)(this->WeightedBrightness(X, Y) >> 8);
      return this->mColor;
    }
  };

  template <class F>
  class TMaskedRecolorImageSource : private TRecolorPixel<F>
  {
  public:
    TMaskedRecolorImageSource(const typename F::TAggPixelFormat* pSource,
      const TMaskRows* pMask, const TColor& Color, agg::int8u Opacity)
      : TRecolorPixel<F>(pSource, Color, Opacity), mpMask(pMask) { }

    const agg::int8u* Pixel(int X, int Y)
    {
      this->mColor[kA] = (agg::int8u)((this->WeightedBrightness(X, Y) * mpMask->At(X, Y)) >> 16);
      return this->mColor;
    }

  private:
    const TMaskRows* mpMask;
  };

  // -- Accessors -----------------------------------------------------------------

  // Every position clamped to the whole source surface, as the bilinear
  // filter's image accessor.
  template <class S>
  class TClampedImageAccessor
  {
  public:
    typedef agg::rgba8 color_type;
    typedef agg::order_bgra order_type;
    typedef agg::int8u value_type;
    enum { pix_width = 4 };

    TClampedImageAccessor(S* pSource, int Width, int Height)
      : mpSource(pSource), mWidth(Width), mHeight(Height), mX(0), mStartX(0), mY(0) { }

    const agg::int8u* span(int X, int Y, unsigned)
    {
      mX = mStartX = X;
      mY = Y;
      return Read();
    }
    const agg::int8u* next_x()
    {
      ++mX;
      return Read();
    }
    const agg::int8u* next_y()
    {
      ++mY;
      mX = mStartX;
      return Read();
    }

  private:
    const agg::int8u* Read()
    {
      return mpSource->Pixel(std::clamp(mX, 0, mWidth - 1), std::clamp(mY, 0, mHeight - 1));
    }

    S* mpSource;
    int mWidth, mHeight;
    int mX, mStartX, mY;
  };

  // The bitmap repeated in both directions, for the shape fills.
  template <class S>
  class TRepeatedImageAccessor
  {
  public:
    TRepeatedImageAccessor(S* pSource, int Width, int Height)
      : mpSource(pSource), mWidth(Width), mHeight(Height),
        mAddX(Width * (0x3FFFFFFF / Width)), mAddY(Height * (0x3FFFFFFF / Height)),
        mColumn(0), mRow(0) { }

    const agg::int8u* span(int X, int Y, unsigned)
    {
      mColumn = (X + mAddX) % mWidth;
      mRow = (Y + mAddY) % mHeight;
      return mpSource->Pixel(mColumn, mRow);
    }
    const agg::int8u* next_x()
    {
      if (++mColumn >= mWidth)
      {
        mColumn = 0;
      }
      return mpSource->Pixel(mColumn, mRow);
    }

  private:
    S* mpSource;
    int mWidth, mHeight;
    int mAddX, mAddY;
    int mColumn, mRow;
  };

  // -- Span generators -----------------------------------------------------------

  // The inverse transform evaluated afresh at every pixel centre, in 1/256
  // pixel truncated toward zero.
  class TTransformInterpolator
  {
  public:
    typedef agg::trans_affine trans_type;
    static constexpr int subpixel_shift = 8;
    static constexpr int subpixel_scale = 1 << subpixel_shift;

    explicit TTransformInterpolator(const agg::trans_affine& Transform)
      : mpTransform(&Transform), mX(0.0), mY(0.0) { }

    void begin(double X, double Y, unsigned)
    {
      mX = X;
      mY = Y;
    }
    void operator++()
    {
      mX += 1.0;
    }
    void coordinates(int* pX, int* pY) const
    {
      double X = mX;
      double Y = mY;
      mpTransform->transform(&X, &Y);
      *pX = (int)(X * subpixel_scale);
      *pY = (int)(Y * subpixel_scale);
    }

  private:
    const agg::trans_affine* mpTransform;
    double mX, mY;
  };

  // The 1:1 generator: transforms the run's first pixel centre once and walks
  // the source row from there, through the image source (no clamping) or a
  // repeating accessor.
  template <class R>
  class TTranslatedSpanGenerator
  {
  public:
    TTranslatedSpanGenerator(R* pReader, const agg::trans_affine* pTransform)
      : mpReader(pReader), mpTransform(pTransform) { }

    void prepare() { }

    void generate(agg::rgba8* pColors, int X, int Y, unsigned Length)
    {
      double SourceX = X + 0.5;
      double SourceY = Y + 0.5;
      mpTransform->transform(&SourceX, &SourceY);
      const int StartX = (int)SourceX;
      const int StartY = (int)SourceY;
      for (unsigned i = 0; i < Length; ++i)
      {
        const agg::int8u* pColor = Read(StartX, StartY, i, Length);
        pColors[i] = agg::rgba8(pColor[kR], pColor[kG], pColor[kB], pColor[kA]);
      }
    }

  private:
    const agg::int8u* Read(int StartX, int StartY, unsigned Index, unsigned Length)
    {
      if constexpr (requires(R& Reader) { Reader.next_x(); })
      {
        return Index ? mpReader->next_x() : mpReader->span(StartX, StartY, Length);
      }
      else
      {
        return mpReader->Pixel(StartX + (int)Index, StartY);
      }
    }

    R* mpReader;
    const agg::trans_affine* mpTransform;
  };
}
