/*
 * Draws vector shapes and bitmaps into a surface's memory through AGG, with one template instance
 * per pixel layout, picked by SCreate. A vector call loads the shared path, rounded rectangle or
 * ellipse, sets clip, colour and gamma, and rasterises the shape into the solid renderer. A bitmap
 * call binds the source surface's rows, picks an image source for the wanted effect and sends its
 * colours, or whole copied rows, to the base renderer. Both kinds share that base renderer, so
 * every drawing path sets the clip anew, and does so before any geometry enters a rasteriser.
 */
#include "Framework/Graphics/Source/PixelCopyAggRenderer.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/Graphics/Source/AlphaMask.h"
#include "Framework/Graphics/Source/PixelCopyAggImageSpans.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"
#include "Framework/Graphics/Source/PixelFormat.h"

#include <agg_bounding_rect.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_path_storage_integer.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_bin.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <agg_span_allocator.h>
#include <agg_span_image_filter_rgba.h>

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace PixelCopyAgg;

namespace
{
  // Opacities above 1 count as 1: the byte would otherwise wrap.
  agg::int8u gOpacityByte(float Opacity)
  {
    // The product is truncated, not rounded: 0.5 gives 127.5 and so 127, and only an opacity of 1
    // or more reaches 255, the value RenderShape takes as opaque.
    return (agg::int8u)((int)(std::min(Opacity, 1.0f) * 255.0f) & 0xFF);
  }

  // A surface's pixels as rows: Pixels() is the first row, so bottom-up
  // memory (negative pitch) starts (height - 1) rows further on.
  void gAttachRows(agg::row_accessor<agg::int8u>& Rows, void* pFirstRow, int Width, int Height,
    int BytesPerLine)
  {
    agg::int8u* pMemory = static_cast<agg::int8u*>(pFirstRow);
    if (BytesPerLine < 0 && Height > 0)
    {
      // AGG expects the lowest address of the block and, for a negative stride, finds row 0 itself
      // by stepping back up. With 3 rows of -16 bytes this moves 32 bytes down, and attach() then
      // puts row 0 back at pFirstRow.
      pMemory += (ptrdiff_t)(Height - 1) * BytesPerLine;
    }
    Rows.attach(pMemory, (unsigned)Width, (unsigned)Height, BytesPerLine);
  }

  // The gamma table as it is: AGG rounds f(i / 255) * 255, which gives back
  // the table's integers exactly.
  class TGammaTable
  {
  public:
    // Borrows the table, which needs 256 entries. The rasteriser's gamma() evaluates the functor
    // for its whole range at once and keeps the results, so a table on the caller's stack is
    // enough.
    explicit TGammaTable(const int* pTable) : mpTable(pTable) { }
    double operator()(double Value) const
    {
      return mpTable[agg::uround(Value * 255.0)] / 255.0;
    }

  private:
    const int* mpTable;
  };

  // An outline read through its indexed, const vertex access, so that the
  // caller's outline keeps its own iteration state. Contours are closed by
  // the rasteriser.
  class TOutlineSource
  {
  public:
    // Holds a reference only, so the outline must outlive this reader and must not change while it
    // is read.
    explicit TOutlineSource(const agg::path_storage_integer<int, 6>& Outline)
      : mOutline(Outline), mIndex(0) { }

    // The path id is ignored: the whole outline is one sequence, and every pass starts at its
    // first vertex.
    void rewind(unsigned)
    {
      mIndex = 0;
    }
    unsigned vertex(double* pX, double* pY)
    {
      if (mIndex >= mOutline.size())
      {
        // The stop command is how AGG's converters learn that the source is used up; an empty
        // outline gives it at once.
        return agg::path_cmd_stop;
      }
      return mOutline.vertex(mIndex++, pX, pY);
    }

  private:
    const agg::path_storage_integer<int, 6>& mOutline;
    unsigned mIndex;
  };

  // A mask's bytes, borrowed from a pixel-copy mask or read from any other.
  class TMaskBytes
  {
  public:
    // The mask must outlive this object, since its bytes may be used in place. A null mask takes
    // neither branch that yields bytes and ends up as rows of zero width and height.
    explicit TMaskBytes(const TAlphaMask* pMask)
    {
      const TPointT<int> Size = pMask ? pMask->Size() : TPointT<int>();
      const int Width = std::max(Size.X(), 0);
      const int Height = std::max(Size.Y(), 0);
      const TPixelCopyAlphaMask* pBytesMask = dynamic_cast<const TPixelCopyAlphaMask*>(pMask);
      const agg::int8u* pBytes = nullptr;
      // Bytes are borrowed only when the array covers the whole mask. The rows are taken as
      // tightly packed, Width bytes apart, which is also how the copy below is laid out.
      if (pBytesMask && pBytesMask->Bytes().Size() >= Width * Height)
      {
        pBytes = pBytesMask->Bytes().FirstRead();
      }
      else if (Width > 0 && Height > 0)
      {
        mCopy.SetSize(Width * Height);
        for (int y = 0; y < Height; ++y)
        {
          for (int x = 0; x < Width; ++x)
          {
            // Opacities are scaled and truncated to bytes just as gOpacityByte does, so 0.5
            // becomes 127.
            mCopy[y * Width + x] =
              (agg::int8u)(int)(pMask->OpacityAt(TPointT<int>(x, y)) * 255.0f);
          }
        }
        pBytes = mCopy.FirstRead();
      }
      mRows.attach(const_cast<agg::int8u*>(pBytes), pBytes ? (unsigned)Width : 0,
        pBytes ? (unsigned)Height : 0, Width);
    }

    const agg::row_accessor<agg::int8u>* Rows() const { return &mRows; }

  private:
    // Filled only when the mask's own bytes can't be borrowed. mRows may then point into it, so
    // the rows are good only as long as this object lives.
    TArray<agg::int8u> mCopy;
    agg::row_accessor<agg::int8u> mRows;
  };
}

// -- TPixelCopyAggRendererT ------------------------------------------------------

// The renderer of one pixel layout F (PixelCopyAggImageSpans.h): AGG's pixel
// format and blender of that layout over the surface's memory.
template <class F>
class TPixelCopyAggRendererT : public TPixelCopyAggRenderer
{
public:
  typedef typename F::TAggPixelFormat TAggPixelFormat;
  typedef agg::renderer_base<TAggPixelFormat> TBaseRenderer;

  explicit TPixelCopyAggRendererT(TPixelCopySurface* pSurface);

  void DrawPolyline(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) override;
  void DrawRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float Width, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) override;
  void FillRoundedRect(const TRectT<int>& Rect, const TColor& Color, float Opacity,
    float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
    float RadiusBottomRight) override;
  void DrawPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity, float Width) override;
  void FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
    float Opacity) override;
  void DrawEllipse(const TPointT<float>& Center, const TColor& Color, float RadiusX,
    float RadiusY, float Opacity, float Width) override;
  void FillEllipse(const TPointT<float>& Center, const TColor& Color, float RadiusX,
    float RadiusY, float Opacity) override;
  void FillOutline(const agg::path_storage_integer<int, 6>& Outline,
    const TPointT<int>& Offset, const TColor& Color, float Opacity) override;

  void FillRoundedRectWithBitmap(const TRectT<int>& Rect, const TPointT<float>& Origin,
    TSurface* pSource, float Opacity, float RadiusTopLeft, float RadiusTopRight,
    float RadiusBottomLeft, float RadiusBottomRight) override;
  void FillPolygonWithBitmap(const TList<TPointT<float> >& Points,
    const TPointT<float>& Origin, TSurface* pSource, float Opacity) override;
  void FillEllipseWithBitmap(const TPointT<float>& Center, const TPointT<float>& Origin,
    TSurface* pSource, float RadiusX, float RadiusY, float Opacity) override;
  void Blit(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, float Opacity, bool UseColorKey, TColor ColorKey) override;
  void BlitWithAlphaMask(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, float Opacity) override;
  void BlitRecolored(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TColor& Color, float Opacity) override;
  void BlitRecoloredWithAlphaMask(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, const TColor& Color,
    float Opacity) override;

private:
  // A source surface's pixels in this renderer's format.
  struct TSourceBinding
  {
    // mPixels keeps a pointer to mRows, so it can be built before the rows are attached. For the
    // same reason a copied binding would still read through the first one's rows.
    explicit TSourceBinding(TPixelCopySurface* pSource) : mPixels(mRows)
    {
      gAttachRows(mRows, pSource->Pixels(), pSource->Size().X(), pSource->Size().Y(),
        pSource->BytesPerLine());
    }

    agg::row_accessor<agg::int8u> mRows;
    TAggPixelFormat mPixels;
  };

  void SetClipAndColor(const TColor& Color, float Opacity);
  void SetClip();
  // The base renderer's clip box from the surface's pixel clip; false when
  // nothing passes it.
  bool SetBaseClip();

  void SetPath(const TList<TPointT<float> >& Points, bool Close);
  void SetRoundedRect(double X1, double Y1, double X2, double Y2, float RadiusTopLeft,
    float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight);

  template <class VertexSource, class Scanline>
  void RenderShape(VertexSource& Shape, Scanline& ScanlineContainer);
  template <class Scanline>
  void RenderOpaqueShape(Scanline& ScanlineContainer);
  // X1 and X2 are both inclusive. Value holds one whole 32-bit pixel in memory order.
  void FillOpaqueRun(int X1, int Y, int X2, uint32_t Value);

  // The source rectangle clipped for a 1:1 draw, with the destination moved
  // along; false when nothing is left or the blit cannot be drawn.
  bool PrepareBlit(TPixelCopySurface* pSource, TRectT<int>& Destination,
    TRectT<int>& SourceRect) const;
  // Binds the source (and mask), then RenderWithSource(pixels, mask, Draw)
  // builds its image source and hands it to Draw.
  template <class Render>
  void BlitThrough(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, bool NeedsAlphaMask,
    const Render& RenderWithSource);
  template <class S>
  void RenderBlit(const TRectT<int>& Destination, const TRectT<int>& SourceRect, S& Source,
    const TPointT<int>& SourceSize);
  // A plain 1:1 blit, row by row, within the clip: what the scanline path
  // would write, without the span colours in between.
  void CopyRows(const TRectT<int>& Destination, const TRectT<int>& SourceRect,
    const TAggPixelFormat* pSource);
  template <class Shape>
  void FillShapeWithBitmap(Shape& ShapeSource, const TPointT<float>& Origin,
    TSurface* pSource, float Opacity);
  template <class Generator>
  void RenderBinScanlines(Generator& SpanGenerator);

  // The members from here on form chains by address: buffer, pixel format, base renderer, solid
  // renderer, and each stroke over its shape. A member-wise copy of the renderer would go on
  // drawing through the original's members.
  agg::row_accessor<agg::int8u> mBuffer;
  TAggPixelFormat mPixelFormat;
  TBaseRenderer mBaseRenderer;
  agg::renderer_scanline_aa_solid<TBaseRenderer> mSolidRenderer;
  // Two rasterisers, because the vector one carries a gamma curve that depends on the colour,
  // while bitmap coverage must stay linear.
  agg::rasterizer_scanline_aa<> mShapeRasterizer;
  agg::rasterizer_scanline_aa<> mBitmapRasterizer;
  // The curve now built into mShapeRasterizer, compared by address. Null stands for the identity
  // gamma set in the constructor.
  const float* mpGammaCurve;
  // One reused span buffer: the colours from one allocate() are good only until the next, so each
  // span is blended before another is asked for.
  agg::span_allocator<agg::rgba8> mSpanAllocator;
  agg::scanline_bin mBinScanline;
  agg::scanline_p8 mPackedScanline;
  agg::scanline_u8 mUnpackedScanline;
  agg::rounded_rect mRoundedRect;
  agg::conv_stroke<agg::rounded_rect> mRoundedRectStroke;
  agg::ellipse mEllipse;
  agg::conv_stroke<agg::ellipse> mEllipseStroke;
  // Shared by polylines and polygons, filled or stroked. SetPath empties it first, so nothing
  // carries over from one call to the next.
  agg::path_storage mPath;
  agg::conv_stroke<agg::path_storage> mPathStroke;
  TPixelCopySurface* mpSurface;
};

// The surface is borrowed, and its address, size and pitch are read once, here. Should its pixel
// memory move or change size, this renderer would still write to the old place, so a new one is
// needed then.
template <class F>
TPixelCopyAggRendererT<F>::TPixelCopyAggRendererT(TPixelCopySurface* pSurface)
  : mPixelFormat(mBuffer),
    mBaseRenderer(mPixelFormat),
    mSolidRenderer(mBaseRenderer),
    mpGammaCurve(nullptr),
    mRoundedRectStroke(mRoundedRect),
    mEllipseStroke(mEllipse),
    mPathStroke(mPath),
    mpSurface(pSurface)
{
  const TPointT<int> Size = pSurface->Size();
  gAttachRows(mBuffer, pSurface->Pixels(), Size.X(), Size.Y(), pSurface->BytesPerLine());
  // The base renderer took its bounds from mBuffer while that was still unattached and empty, so
  // the clip has to be set again now that the size is known.
  mBaseRenderer.clip_box(0, 0, Size.X() - 1, Size.Y() - 1);

  for (agg::rasterizer_scanline_aa<>* pRasterizer : { &mShapeRasterizer, &mBitmapRasterizer })
  {
    pRasterizer->filling_rule(agg::fill_non_zero);
    // Open contours are closed by the rasteriser, which FillOutline relies on for outlines that
    // don't end where they began.
    pRasterizer->auto_close(true);
    pRasterizer->gamma(agg::gamma_none());
  }
}

// -- Set-up --------------------------------------------------------------------

template <class F>
bool TPixelCopyAggRendererT<F>::SetBaseClip()
{
  const TRectT<int> Clip = mpSurface->PixelClipRect();
  int X1 = Clip.Left();
  // AGG's clip box includes its last column and row, hence the -1: a clip at 10 that is 5 wide
  // covers 10 to 14.
  int X2 = Clip.Left() + Clip.Width() - 1;
  int Y1 = Clip.Top();
  int Y2 = Clip.Top() + Clip.Height() - 1;
  if (X1 > X2)
  {
    std::swap(X1, X2);
  }
  if (Y1 > Y2)
  {
    std::swap(Y1, Y2);
  }
  // The clip rectangle may reach past the surface, so it is cut to the rows and columns that exist
  // in the buffer.
  X1 = std::max(X1, 0);
  Y1 = std::max(Y1, 0);
  X2 = std::min(X2, (int)mBuffer.width() - 1);
  Y2 = std::min(Y2, (int)mBuffer.height() - 1);
  if (X1 > X2 || Y1 > Y2)
  {
    mBaseRenderer.clip_box(1, 1, 0, 0);
    return false;
  }
  mBaseRenderer.clip_box(X1, Y1, X2, Y2);
  return true;
}

// Must run before the shape is added: setting a rasteriser's clip box discards its outline, and
// AGG clips geometry as it comes in. Only red, green and blue are taken from Color; the alpha
// comes from Opacity alone.
template <class F>
void TPixelCopyAggRendererT<F>::SetClipAndColor(const TColor& Color, float Opacity)
{
  SetBaseClip();
  const TRectT<int> Clip = mpSurface->PixelClipRect();
  // This box is a little wider than the pixel clip on purpose. It only spares the rasteriser work
  // far outside; the exact cut is made by the base renderer when spans are written.
  mShapeRasterizer.clip_box(Clip.Left() - 1, Clip.Top() - 1, Clip.Right(), Clip.Bottom());

  mSolidRenderer.color(agg::rgba8((agg::int8u)Color.Red(), (agg::int8u)Color.Green(),
    (agg::int8u)Color.Blue(), gOpacityByte(Opacity)));

  // Only a change of curve rebuilds the table.
  const float* pCurve = gGammaTableForColor(Color);
  if (pCurve != mpGammaCurve)
  {
    mpGammaCurve = pCurve;
    int Table[256];
    for (int i = 0; i < 256; ++i)
    {
      // The curve is sampled at 0 to 1024, so it needs 1025 entries. Coverage 128 reads entry 514
      // (128 / 255 * 1024 = 514.007), and 255 reads entry 1024. A curve value of 0.5 there becomes
      // 127.
      Table[i] = (int)((double)pCurve[(int)((double)i / 255.0 * 1024.0)] * 255.0);
    }
    mShapeRasterizer.gamma(TGammaTable(Table));
  }
}

// The counterpart of SetClipAndColor for bitmaps: it touches neither the solid colour nor the
// gamma curve. It too has to come before geometry is added to mBitmapRasterizer.
template <class F>
void TPixelCopyAggRendererT<F>::SetClip()
{
  SetBaseClip();
  const TRectT<int> Clip = mpSurface->PixelClipRect();
  mBitmapRasterizer.clip_box(Clip.Left() - 2, Clip.Top() - 2, Clip.Right() + 1,
    Clip.Bottom() + 1);
}

// Expects SetClipAndColor to have run, as it draws with the colour, clip and gamma found in the
// members. Strokes and outlines come with the unpacked scanline; plain fills come with the packed
// one, which stores an even run as a single cover.
template <class F>
template <class VertexSource, class Scanline>
void TPixelCopyAggRendererT<F>::RenderShape(VertexSource& Shape, Scanline& ScanlineContainer)
{
  mShapeRasterizer.reset();
  mShapeRasterizer.add_path(Shape, 0);
  if constexpr (std::is_same_v<F, TBgra32>)
  {
    // The shortcut needs an alpha of exactly 255, since a translucent run has to be mixed with
    // what lies beneath. It is compiled for the TBgra32 layout alone because FillOpaqueRun writes
    // 32-bit pixels.
    if (mSolidRenderer.color().a == agg::rgba8::base_mask)
    {
      RenderOpaqueShape(ScanlineContainer);
      return;
    }
  }
  agg::render_scanlines(mShapeRasterizer, ScanlineContainer, mSolidRenderer);
}

template <class F>
template <class Scanline>
void TPixelCopyAggRendererT<F>::RenderOpaqueShape(Scanline& ScanlineContainer)
{
  // What the solid renderer does, but a fully covered run of an opaque
  // colour (the inside of a shape) is one fill of whole pixels instead of
  // a pixel-by-pixel loop.
  if (!mShapeRasterizer.rewind_scanlines())
  {
    return;
  }
  ScanlineContainer.reset(mShapeRasterizer.min_x(), mShapeRasterizer.max_x());
  const agg::rgba8 Color = mSolidRenderer.color();
  typedef typename TAggPixelFormat::order_type TOrder;
  agg::int8u Pixel[4];
  // The bytes are placed by the format's own channel order and then copied into the integer, so
  // the fill writes the same memory layout on a machine of either byte order.
  Pixel[TOrder::R] = Color.r;
  Pixel[TOrder::G] = Color.g;
  Pixel[TOrder::B] = Color.b;
  Pixel[TOrder::A] = Color.a;
  uint32_t Value = 0;
  std::memcpy(&Value, Pixel, sizeof(Value));
  while (mShapeRasterizer.sweep_scanline(ScanlineContainer))
  {
    const int Y = ScanlineContainer.y();
    unsigned int Spans = ScanlineContainer.num_spans();
    typename Scanline::const_iterator pSpan = ScanlineContainer.begin();
    // sweep_scanline stops only at lines that have at least one span, so the count can be tested
    // after the span is drawn. This also keeps pSpan from being moved past the last span.
    for (;;)
    {
      const int X = pSpan->x;
      // A positive length means one cover per pixel. A negative one, which only the packed
      // scanline produces, means a run of -len pixels sharing a single cover.
      if (pSpan->len > 0)
      {
        mBaseRenderer.blend_solid_hspan(X, Y, (unsigned)pSpan->len, Color, pSpan->covers);
      }
      else if (*pSpan->covers == agg::cover_full)
      {
        // The length is negative here, so X - len - 1 is the last pixel of the run: X = 10 with
        // len = -5 gives 14, five pixels in all.
        FillOpaqueRun(X, Y, (int)(unsigned)(X - pSpan->len - 1), Value);
      }
      else
      {
        mBaseRenderer.blend_hline(X, Y, (int)(unsigned)(X - pSpan->len - 1), Color,
          *pSpan->covers);
      }
      if (--Spans == 0)
      {
        break;
      }
      ++pSpan;
    }
  }
}

template <class F>
void TPixelCopyAggRendererT<F>::FillOpaqueRun(int X1, int Y, int X2, uint32_t Value)
{
  // Clipped as the base renderer clips a run.
  if (X1 > X2)
  {
    std::swap(X1, X2);
  }
  // Direct writes bypass the base renderer, so its clip must be applied by hand. A run wholly
  // outside has to leave here, or the clamping below would turn it into a negative length.
  if (Y > mBaseRenderer.ymax() || Y < mBaseRenderer.ymin() || X1 > mBaseRenderer.xmax() ||
      X2 < mBaseRenderer.xmin())
  {
    return;
  }
  X1 = std::max(X1, mBaseRenderer.xmin());
  X2 = std::min(X2, mBaseRenderer.xmax());
  uint32_t* pFirst = reinterpret_cast<uint32_t*>(mBuffer.row_ptr(Y)) + X1;
  // Both ends are inclusive, so 10 to 14 fills five pixels.
  std::fill(pFirst, pFirst + (X2 - X1 + 1), Value);
}

// The first point starts the contour and the others extend it. An empty list leaves an empty path,
// even with Close, because AGG adds the closing command only after a vertex.
template <class F>
void TPixelCopyAggRendererT<F>::SetPath(const TList<TPointT<float> >& Points, bool Close)
{
  mPath.remove_all();
  for (int i = 0; i < Points.Size(); ++i)
  {
    if (i == 0)
    {
      mPath.move_to(Points[i].X(), Points[i].Y());
    }
    else
    {
      mPath.line_to(Points[i].X(), Points[i].Y());
    }
  }
  if (Close)
  {
    mPath.close_polygon();
  }
}

template <class F>
void TPixelCopyAggRendererT<F>::SetRoundedRect(double X1, double Y1, double X2, double Y2,
  float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight)
{
  mRoundedRect.rect(X1, Y1, X2, Y2);
  // AGG goes round the corners from top left to top right, bottom right and bottom left. The last
  // two are therefore swapped against the parameter order of this method.
  mRoundedRect.radius(RadiusTopLeft, RadiusTopLeft, RadiusTopRight, RadiusTopRight,
    RadiusBottomRight, RadiusBottomRight, RadiusBottomLeft, RadiusBottomLeft);
  // Needs both the rectangle and the radii in place. It scales all radii down together when
  // neighbours would overlap: a 10 by 10 rectangle with radii of 8 gets the factor 10 / 16 and
  // ends with radii of 5.
  mRoundedRect.normalize_radius();
  mRoundedRect.approximation_scale(1.0);
}

// -- Vector operations -----------------------------------------------------------

template <class F>
void TPixelCopyAggRendererT<F>::DrawPolyline(const TList<TPointT<float> >& Points,
  const TColor& Color, float Opacity, float Width)
{
  SetPath(Points, false);
  mPathStroke.width(Width);
  mPathStroke.line_join(agg::round_join);
  // Square caps extend the line by half its width beyond both end points. Joins and caps stay set
  // in the shared stroke, so each caller sets those that matter to it.
  mPathStroke.line_cap(agg::square_cap);
  SetClipAndColor(Color, Opacity);
  RenderShape(mPathStroke, mUnpackedScanline);
}

// The path that is stroked runs half a width inside the edges: with the left edge at 10 and a
// width of 3 it lies at 11.5 and the stroke covers 10 to 13. The radii apply to that middle line,
// so the outer corners are rounder by half the width.
template <class F>
void TPixelCopyAggRendererT<F>::DrawRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float Width, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
  float RadiusBottomRight)
{
  // The stroke stays inside the rectangle.
  const double Half = Width / 2.0;
  SetRoundedRect(Rect.Left() + Half, Rect.Top() + Half, Rect.Right() - Half,
    Rect.Bottom() - Half, RadiusTopLeft, RadiusTopRight, RadiusBottomLeft, RadiusBottomRight);
  mRoundedRectStroke.width(Width);
  SetClipAndColor(Color, Opacity);
  RenderShape(mRoundedRectStroke, mUnpackedScanline);
}

// The fill is one pixel smaller on every side: a rectangle from 0 to 10 is filled from 1 to 9.
// FillRoundedRectWithBitmap uses the same inset, so colour and bitmap fills cover the same area.
template <class F>
void TPixelCopyAggRendererT<F>::FillRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
  float RadiusBottomRight)
{
  // The border ring is left to a width-1 stroke of the same rectangle.
  SetRoundedRect(Rect.Left() + 1, Rect.Top() + 1, Rect.Right() - 1, Rect.Bottom() - 1,
    RadiusTopLeft, RadiusTopRight, RadiusBottomLeft, RadiusBottomRight);
  SetClipAndColor(Color, Opacity);
  RenderShape(mRoundedRect, mPackedScanline);
}

template <class F>
void TPixelCopyAggRendererT<F>::DrawPolygon(const TList<TPointT<float> >& Points,
  const TColor& Color, float Opacity, float Width)
{
  // A closed outline needs three points; AGG would stroke two as an open line.
  if (Points.Size() < 3)
  {
    return;
  }
  // Closing the path makes the stroke join the last point to the first. There are no free ends
  // then, so the cap left over from DrawPolyline has no effect.
  SetPath(Points, true);
  mPathStroke.width(Width);
  mPathStroke.line_join(agg::round_join);
  SetClipAndColor(Color, Opacity);
  RenderShape(mPathStroke, mUnpackedScanline);
}

// No check of the number of points is needed here: fewer than three enclose no area, so the
// rasteriser yields no spans.
template <class F>
void TPixelCopyAggRendererT<F>::FillPolygon(const TList<TPointT<float> >& Points,
  const TColor& Color, float Opacity)
{
  SetPath(Points, true);
  SetClipAndColor(Color, Opacity);
  RenderShape(mPath, mPackedScanline);
}

// The stroked path lies half a width outside the radius: a radius of 10 with a width of 4 is
// stroked at 12 and covers 10 to 14.
template <class F>
void TPixelCopyAggRendererT<F>::DrawEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity, float Width)
{
  // The stroke lies outside the radii, where the fill of the same ellipse ends.
  mEllipse.init(Center.X(), Center.Y(), RadiusX + Width / 2.0, RadiusY + Width / 2.0);
  mEllipse.approximation_scale(1.0);
  mEllipseStroke.width(Width);
  SetClipAndColor(Color, Opacity);
  RenderShape(mEllipseStroke, mUnpackedScanline);
}

template <class F>
void TPixelCopyAggRendererT<F>::FillEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity)
{
  mEllipse.init(Center.X(), Center.Y(), RadiusX, RadiusY);
  mEllipse.approximation_scale(1.0);
  SetClipAndColor(Color, Opacity);
  RenderShape(mEllipse, mPackedScanline);
}

// The outline is read in fixed point with 6 fractional bits, so 96 means 1.5 pixels, and an offset
// of 10 puts it at 11.5. The adapters only refer to each other and pull vertices while RenderShape
// runs, so they can live on the stack.
template <class F>
void TPixelCopyAggRendererT<F>::FillOutline(const agg::path_storage_integer<int, 6>& Outline,
  const TPointT<int>& Offset, const TColor& Color, float Opacity)
{
  TOutlineSource Source(Outline);
  agg::conv_curve<TOutlineSource> Curves(Source);
  // A scale above 1 makes AGG split curves more finely than one pixel needs, which keeps small
  // curves smooth.
  Curves.approximation_scale(4.0);
  agg::trans_affine_translation Translation(Offset.X(), Offset.Y());
  agg::conv_transform<agg::conv_curve<TOutlineSource> > Placed(Curves, Translation);
  SetClipAndColor(Color, Opacity);
  RenderShape(Placed, mUnpackedScanline);
}

// -- Bitmap operations -------------------------------------------------------------

template <class F>
template <class Generator>
void TPixelCopyAggRendererT<F>::RenderBinScanlines(Generator& SpanGenerator)
{
  // The caller has already set the clip and added the shape. If nothing of it was left after
  // clipping there are no cells, and the generator is not even prepared.
  if (!mBitmapRasterizer.rewind_scanlines())
  {
    return;
  }
  // A binary scanline keeps no covers: a pixel with any coverage above zero is drawn as fully
  // covered. Bitmap fills and 1:1 blits therefore have hard edges.
  mBinScanline.reset(mBitmapRasterizer.min_x(), mBitmapRasterizer.max_x());
  SpanGenerator.prepare();
  while (mBitmapRasterizer.sweep_scanline(mBinScanline))
  {
    const int Y = mBinScanline.y();
    unsigned Spans = mBinScanline.num_spans();
    for (agg::scanline_bin::const_iterator pSpan = mBinScanline.begin(); Spans > 0;
         ++pSpan, --Spans)
    {
      const int Length = std::abs((int)pSpan->len);
      agg::rgba8* pColors = mSpanAllocator.allocate((unsigned)Length);
      // The generator writes exactly Length colours for this span. Pixels outside the clip are
      // generated too and are dropped by the base renderer afterwards.
      SpanGenerator.generate(pColors, pSpan->x, Y, (unsigned)Length);
      mBaseRenderer.blend_color_hspan(pSpan->x, Y, Length, pColors, nullptr, agg::cover_full);
    }
  }
}

template <class F>
bool TPixelCopyAggRendererT<F>::PrepareBlit(TPixelCopySurface* pSource,
  TRectT<int>& Destination, TRectT<int>& SourceRect) const
{
  // A source rectangle without width or height has no scale: nothing is drawn.
  if (!pSource || SourceRect.Width() <= 0 || SourceRect.Height() <= 0 ||
      Destination.Width() <= 0 || Destination.Height() <= 0 ||
      pSource->Size().X() <= 0 || pSource->Size().Y() <= 0)
  {
    return false;
  }
  // A scaled blit keeps its rectangles as they are. Cutting them would change the scale, and the
  // clamped accessor in RenderBlit deals with positions off the source.
  if (Destination.Width() != SourceRect.Width() || Destination.Height() != SourceRect.Height())
  {
    return true;
  }

  // The 1:1 path reads the source unclamped: its rectangle is cut to the
  // source surface and the destination moves along.
  TRectT<int> Clipped = SourceRect;
  Clipped.Intersect(TRectT<int>(0, 0, pSource->Size().X(), pSource->Size().Y()));
  if (Clipped.IsEmpty())
  {
    return false;
  }
  // Source columns -3 to 6 on an 8 pixel wide surface are cut to 0 to 6. A destination at 20 then
  // moves to 23 and is 7 wide. The old SourceRect is still needed for this, so it is replaced only
  // afterwards.
  Destination = TRectT<int>(Destination.Left() + Clipped.Left() - SourceRect.Left(),
    Destination.Top() + Clipped.Top() - SourceRect.Top(), Clipped.Width(), Clipped.Height());
  SourceRect = Clipped;
  return true;
}

template <class F>
template <class S>
void TPixelCopyAggRendererT<F>::RenderBlit(const TRectT<int>& Destination,
  const TRectT<int>& SourceRect, S& Source, const TPointT<int>& SourceSize)
{
  SetClip();

  // Equal whole numbers divide to exactly 1.0, so the comparisons with 1.0 below recognise every
  // unscaled blit.
  const double ScaleX = (double)Destination.Width() / (double)SourceRect.Width();
  const double ScaleY = (double)Destination.Height() / (double)SourceRect.Height();
  // Only the plain copy source leaves pixels unaltered; opacity, colour key, mask and recolouring
  // all need the per-pixel path.
  if constexpr (std::is_same_v<S, TCopyImageSource<F>>)
  {
    if (ScaleX == 1.0 && ScaleY == 1.0)
    {
      CopyRows(Destination, SourceRect, Source.Pixels());
      return;
    }
  }
  // Built from source to destination, then inverted, because the span code asks which source pixel
  // belongs to a destination pixel. With source left 4, destination left 100 and scale 2, source 9
  // lands on 110, and the inverse takes 110 back to 9.
  agg::trans_affine Transform = agg::trans_affine_translation(-SourceRect.Left(),
    -SourceRect.Top());
  Transform *= agg::trans_affine_scaling(ScaleX, ScaleY);
  Transform *= agg::trans_affine_translation(Destination.Left(), Destination.Top());
  Transform.invert();

  mBitmapRasterizer.reset();
  // The corners are whole pixels, so every covered pixel is fully covered and the binary scanlines
  // lose nothing.
  mBitmapRasterizer.move_to_d(Destination.Left(), Destination.Top());
  mBitmapRasterizer.line_to_d(Destination.Right(), Destination.Top());
  mBitmapRasterizer.line_to_d(Destination.Right(), Destination.Bottom());
  mBitmapRasterizer.line_to_d(Destination.Left(), Destination.Bottom());
  mBitmapRasterizer.line_to_d(Destination.Left(), Destination.Top());

  if (ScaleX == 1.0 && ScaleY == 1.0)
  {
    TTranslatedSpanGenerator<S> Generator(&Source, &Transform);
    RenderBinScanlines(Generator);
  }
  else
  {
    typedef TClampedImageAccessor<S> TAccessor;
    TAccessor Accessor(&Source, SourceSize.X(), SourceSize.Y());
    TTransformInterpolator Interpolator(Transform);
    // Scaled blits are filtered between neighbouring source pixels. The accessor is given the size
    // of the whole surface, not of SourceRect, so the filter may blend in pixels just outside that
    // rectangle.
    agg::span_image_filter_rgba_bilinear<TAccessor, TTransformInterpolator> Filter(
      Accessor, Interpolator);
    agg::render_scanlines_aa(mBitmapRasterizer, mPackedScanline, mBaseRenderer, mSpanAllocator,
      Filter);
  }
}

// Relies on the clip set by RenderBlit and on the source rectangle cut by PrepareBlit, as rows are
// addressed directly with no bounds check on the source.
template <class F>
void TPixelCopyAggRendererT<F>::CopyRows(const TRectT<int>& Destination,
  const TRectT<int>& SourceRect, const TAggPixelFormat* pSource)
{
  const int X1 = std::max(Destination.Left(), mBaseRenderer.xmin());
  const int X2 = std::min(Destination.Right() - 1, mBaseRenderer.xmax());
  const int Y1 = std::max(Destination.Top(), mBaseRenderer.ymin());
  const int Y2 = std::min(Destination.Bottom() - 1, mBaseRenderer.ymax());
  if (X1 > X2 || Y1 > Y2)
  {
    return;
  }
  const int Length = X2 - X1 + 1;
  // Added to a destination position, the offsets give the source position: a destination at 23 for
  // source 0 has the offset -23. They are taken from the uncut rectangles, so they stay right when
  // the clip trims X1 or Y1.
  const int OffsetX = SourceRect.Left() - Destination.Left();
  const int OffsetY = SourceRect.Top() - Destination.Top();
  // Top to bottom, as the scanlines run, so that a blit within one surface
  // reads what the scanline path would have read.
  for (int Y = Y1; Y <= Y2; ++Y)
  {
    const agg::int8u* pFrom = pSource->pix_ptr(X1 + OffsetX, Y + OffsetY);
    agg::int8u* pTo = mBaseRenderer.ren().pix_ptr(X1, Y);
    // When the layout declines to copy the row, nothing is taken as drawn: the pixels are read
    // into colours and blended like any other span.
    if (!F::SCopyRow(pTo, pFrom, Length))
    {
      agg::rgba8* pColors = mSpanAllocator.allocate((unsigned)Length);
      for (int i = 0; i < Length; ++i)
      {
        agg::int8u Color[4];
        F::Read(pFrom + i * (int)TAggPixelFormat::pix_width, Color);
        pColors[i] = agg::rgba8(Color[kR], Color[kG], Color[kB], Color[kA]);
      }
      mBaseRenderer.blend_color_hspan(X1, Y, Length, pColors, nullptr, agg::cover_full);
    }
  }
}

template <class F>
template <class Render>
void TPixelCopyAggRendererT<F>::BlitThrough(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, bool NeedsAlphaMask,
  const Render& RenderWithSource)
{
  // A surface of another kind becomes null here and PrepareBlit turns it down. The cast does not
  // look at the pixel format: the source's bytes are read as layout F, so it must have the same
  // layout as the target.
  TPixelCopySurface* pPixelSource = dynamic_cast<TPixelCopySurface*>(pSource);
  TRectT<int> To = Destination;
  TRectT<int> From = SourceRect;
  if ((NeedsAlphaMask && !pAlphaMask) || !PrepareBlit(pPixelSource, To, From))
  {
    return;
  }

  // Binding, mask bytes and mask rows are locals that the image source points to. They last long
  // enough because RenderWithSource draws before it returns. Without a mask the rows are empty,
  // and the callbacks for such blits ignore them.
  const TSourceBinding Binding(pPixelSource);
  const TMaskBytes MaskBytes(pAlphaMask);
  const TMaskRows Mask(MaskBytes.Rows());
  const TPointT<int> SourceSize = pPixelSource->Size();
  // The generic lambda builds RenderBlit anew for each image source type, so the per-pixel calls
  // are resolved at compile time.
  RenderWithSource(&Binding.mPixels, &Mask, [&](auto& Source) {
    RenderBlit(To, From, Source, SourceSize);
  });
}

template <class F>
void TPixelCopyAggRendererT<F>::Blit(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, float Opacity, bool UseColorKey, TColor ColorKey)
{
  const agg::int8u Op = gOpacityByte(Opacity);
  BlitThrough(Destination, pSource, SourceRect, nullptr, false,
    [&](const TAggPixelFormat* pPixels, const TMaskRows*, const auto& Draw) {
      // The colour key is tested first because its source takes the opacity as well. Only a blit
      // with neither key nor reduced opacity gets the plain copy source, and with it the row copy
      // at 1:1.
      if (UseColorKey)
      {
        TColorKeyImageSource<F> Source(pPixels, Op, F::SKey(ColorKey));
        Draw(Source);
      }
      else if (Opacity < 1.0f)
      {
        TOpacityImageSource<F> Source(pPixels, Op);
        Draw(Source);
      }
      else
      {
        TCopyImageSource<F> Source(pPixels);
        Draw(Source);
      }
    });
}

template <class F>
void TPixelCopyAggRendererT<F>::BlitWithAlphaMask(const TRectT<int>& Destination,
  TSurface* pSource, const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask, float Opacity)
{
  BlitThrough(Destination, pSource, SourceRect, pAlphaMask, true,
    [&](const TAggPixelFormat* pPixels, const TMaskRows* pMask, const auto& Draw) {
      TMaskedImageSource<F> Source(pPixels, pMask, gOpacityByte(Opacity));
      Draw(Source);
    });
}

template <class F>
void TPixelCopyAggRendererT<F>::BlitRecolored(const TRectT<int>& Destination,
  TSurface* pSource, const TRectT<int>& SourceRect, const TColor& Color, float Opacity)
{
  BlitThrough(Destination, pSource, SourceRect, nullptr, false,
    [&](const TAggPixelFormat* pPixels, const TMaskRows*, const auto& Draw) {
      TRecolorImageSource<F> Source(pPixels, Color, gOpacityByte(Opacity));
      Draw(Source);
    });
}

template <class F>
void TPixelCopyAggRendererT<F>::BlitRecoloredWithAlphaMask(const TRectT<int>& Destination,
  TSurface* pSource, const TRectT<int>& SourceRect, const TAlphaMask* pAlphaMask,
  const TColor& Color, float Opacity)
{
  BlitThrough(Destination, pSource, SourceRect, pAlphaMask, true,
    [&](const TAggPixelFormat* pPixels, const TMaskRows* pMask, const auto& Draw) {
      TMaskedRecolorImageSource<F> Source(pPixels, pMask, Color, gOpacityByte(Opacity));
      Draw(Source);
    });
}

// Expects the shape to be loaded into its member beforehand. The bitmap's top left pixel lies at
// Origin, and the bitmap is tiled when the shape reaches beyond it.
template <class F>
template <class Shape>
void TPixelCopyAggRendererT<F>::FillShapeWithBitmap(Shape& ShapeSource,
  const TPointT<float>& Origin, TSurface* pSource, float Opacity)
{
  TPixelCopySurface* pPixelSource = dynamic_cast<TPixelCopySurface*>(pSource);
  if (!pPixelSource || pPixelSource->Size().X() <= 0 || pPixelSource->Size().Y() <= 0)
  {
    return;
  }
  const int Width = pPixelSource->Size().X();
  const int Height = pPixelSource->Size().Y();

  SetClip();
  // This already maps destination to source, so unlike the one in RenderBlit it isn't inverted:
  // with an origin of 100, pixel 105 reads source column 5.
  const agg::trans_affine Transform = agg::trans_affine_translation(-Origin.X(), -Origin.Y());

  // The shape's extent in source pixels decides whether the bitmap repeats.
  double X1 = 0.0, Y1 = 0.0, X2 = 0.0, Y2 = 0.0;
  // False means the shape has no vertices, as with an empty polygon. The pass over the shape
  // leaves it at its end, but add_path rewinds it before reading.
  if (!agg::bounding_rect_single(ShapeSource, 0, &X1, &Y1, &X2, &Y2))
  {
    return;
  }
  const int BoxX = (int)X1 - (int)std::ceil(Origin.X());
  const int BoxY = (int)Y1 - (int)std::ceil(Origin.Y());
  // Rounded outwards to whole pixels. A shape from 103.5 to 120.2 with its origin at 100 starts at
  // column 3 and is 121 - 103 = 18 wide, so its last column is 20: inside a bitmap 32 wide, but
  // repeated with one 16 wide.
  const int BoxWidth = (int)std::ceil(X2) - (int)X1;
  const int BoxHeight = (int)std::ceil(Y2) - (int)Y1;
  const auto InBitmap = [Width, Height](int X, int Y) {
    return X >= 0 && X < Width && Y >= 0 && Y < Height;
  };
  // Two opposite corners are enough for an upright box. When both lie in the bitmap so does
  // everything between, and the wrapping of each pixel can be left out.
  const bool Inside = InBitmap(BoxX, BoxY) &&
    InBitmap(BoxX + BoxWidth - 1, BoxY + BoxHeight - 1);

  mBitmapRasterizer.reset();
  mBitmapRasterizer.add_path(ShapeSource, 0);

  const TSourceBinding Binding(pPixelSource);
  const auto Render = [&](auto& Source) {
    // The two branches need different generator types, so the choice is made here, once per shape,
    // rather than for each pixel.
    typedef std::remove_reference_t<decltype(Source)> TSource;
    if (Inside)
    {
      TTranslatedSpanGenerator<TSource> Generator(&Source, &Transform);
      RenderBinScanlines(Generator);
    }
    else
    {
      TRepeatedImageAccessor<TSource> Repeated(&Source, Width, Height);
      TTranslatedSpanGenerator<TRepeatedImageAccessor<TSource> > Generator(&Repeated,
        &Transform);
      RenderBinScanlines(Generator);
    }
  };
  if (Opacity < 1.0f)
  {
    TOpacityImageSource<F> Source(&Binding.mPixels, gOpacityByte(Opacity));
    Render(Source);
  }
  else
  {
    TCopyImageSource<F> Source(&Binding.mPixels);
    Render(Source);
  }
}

template <class F>
void TPixelCopyAggRendererT<F>::FillRoundedRectWithBitmap(const TRectT<int>& Rect,
  const TPointT<float>& Origin, TSurface* pSource, float Opacity, float RadiusTopLeft,
  float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight)
{
  SetRoundedRect(Rect.Left() + 1, Rect.Top() + 1, Rect.Right() - 1, Rect.Bottom() - 1,
    RadiusTopLeft, RadiusTopRight, RadiusBottomLeft, RadiusBottomRight);
  FillShapeWithBitmap(mRoundedRect, Origin, pSource, Opacity);
}

// SetPath closes the contour, and an empty list ends in FillShapeWithBitmap, where no bounds are
// found.
template <class F>
void TPixelCopyAggRendererT<F>::FillPolygonWithBitmap(const TList<TPointT<float> >& Points,
  const TPointT<float>& Origin, TSurface* pSource, float Opacity)
{
  SetPath(Points, true);
  FillShapeWithBitmap(mPath, Origin, pSource, Opacity);
}

template <class F>
void TPixelCopyAggRendererT<F>::FillEllipseWithBitmap(const TPointT<float>& Center,
  const TPointT<float>& Origin, TSurface* pSource, float RadiusX, float RadiusY, float Opacity)
{
  mEllipse.init(Center.X(), Center.Y(), RadiusX, RadiusY);
  mEllipse.approximation_scale(1.0);
  FillShapeWithBitmap(mEllipse, Origin, pSource, Opacity);
}

// -- Creation ------------------------------------------------------------------------

TPixelCopyAggRenderer* TPixelCopyAggRenderer::SCreate(const TPixelFormat& PixelFormat,
  TPixelCopySurface* pSurface)
{
  // The format has to describe the surface's real memory, as the chosen layout decides how its
  // bytes are read and written. The new renderer is kept nowhere here, so the caller has to delete
  // it, and the surface must outlive it.
  switch (PixelFormat.mAggFormat)
  {
  case TPixelFormat::kRgb565:
    return new TPixelCopyAggRendererT<TRgb565>(pSurface);
  case TPixelFormat::kBgr24:
    return new TPixelCopyAggRendererT<TBgr24>(pSurface);
  case TPixelFormat::kBgra32:
    return new TPixelCopyAggRendererT<TBgra32>(pSurface);
  // Every value not listed above is drawn as TRgb555, so a newly added format needs its own case.
  default:
    return new TPixelCopyAggRendererT<TRgb555>(pSurface);
  }
}
