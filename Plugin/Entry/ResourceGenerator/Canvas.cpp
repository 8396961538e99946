/*
 * Turns logical shapes into antialiased pixels on a float canvas. Each shape method builds an AGG
 * vertex source, adding curve flattening or a stroke where needed, and ends in Render, which
 * scales, rasterizes and passes coverage to Blend or Erase. Colour, opacity and the erasing flag
 * persist in the painter between shapes, so they must be set before drawing. The painter holds a
 * reference to its canvas, which must outlive it.
 */
#include "Plugin/Entry/ResourceGenerator/Canvas.h"

#include <agg_arc.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>

// The size is widened before multiplying so that the product is not computed in int. All pixels
// start as transparent black.
TCanvas::TCanvas(int Width, int Height)
  : mWidth(Width), mHeight(Height), mPixels(size_t(Width) * size_t(Height))
{
}

// X and Y must lie inside the canvas, because At does no bounds check.
void TCanvas::Blend(int X, int Y, const TRgb& Color, double Coverage)
{
  TPixel& Pixel = At(X, Y);
  const double SourceAlpha = std::clamp(Coverage, 0.0, 1.0);
  // The old pixel shows only through what the new colour leaves uncovered. With old alpha 0.5 and
  // coverage 0.5, 0.25 is kept and the result is 0.75, so the new colour weighs two thirds and the
  // old one third.
  const double KeptAlpha = Pixel.mAlpha * (1.0 - SourceAlpha);
  const double Alpha = SourceAlpha + KeptAlpha;
  // Both alphas are zero here; going on would divide by zero.
  if (Alpha <= 0.0)
  {
    return;
  }
  Pixel.mRed = float((Color.mRed * SourceAlpha + Pixel.mRed * KeptAlpha) / Alpha);
  Pixel.mGreen = float((Color.mGreen * SourceAlpha + Pixel.mGreen * KeptAlpha) / Alpha);
  Pixel.mBlue = float((Color.mBlue * SourceAlpha + Pixel.mBlue * KeptAlpha) / Alpha);
  Pixel.mAlpha = float(Alpha);
}

void TCanvas::Erase(int X, int Y, double Coverage)
{
  TPixel& Pixel = At(X, Y);
  // Colour stays as it is because straight alpha keeps it independent of opacity.
  Pixel.mAlpha = float(Pixel.mAlpha * (1.0 - std::clamp(Coverage, 0.0, 1.0)));
}

void TCanvas::Draw(const TCanvas& Source, int Left, int Top)
{
  for (int Y = 0; Y < Source.Height(); ++Y)
  {
    for (int X = 0; X < Source.Width(); ++X)
    {
      const int TargetX = Left + X, TargetY = Top + Y;
      if (TargetX < 0 || TargetY < 0 || TargetX >= mWidth || TargetY >= mHeight)
      {
        continue;
      }
      const TPixel& Pixel = Source.At(X, Y);
      Blend(TargetX, TargetY, TRgb { Pixel.mRed, Pixel.mGreen, Pixel.mBlue }, Pixel.mAlpha);
    }
  }
}

TPainter::TPainter(TCanvas& Canvas, double Scale)
  : mCanvas(Canvas), mScale(Scale)
{
}

// Also ends erasing, so SetErasing(true) has to come after this call. The opacity applies to
// erasing too: at 0.5 a shape removes only half of the alpha.
void TPainter::SetColor(const TRgb& Color, double Opacity)
{
  mColor = Color;
  mOpacity = Opacity;
  mErasing = false;
}

template <class TVertexSource> void TPainter::Render(TVertexSource& Source)
{
  // Scaling comes last, after any stroking, so line widths are logical as well: width 2 at scale
  // 1.5 gives 3 pixels.
  agg::trans_affine Scaling = agg::trans_affine_scaling(mScale);
  agg::conv_transform<TVertexSource> Scaled(Source, Scaling);

  agg::rasterizer_scanline_aa<> Rasterizer;
  Rasterizer.clip_box(0, 0, mCanvas.Width(), mCanvas.Height());
  Rasterizer.add_path(Scaled);

  agg::scanline_u8 Scanline;
  if (!Rasterizer.rewind_scanlines())
  {
    return;
  }
  // The scanline needs its horizontal extent before the first sweep, as its coverage buffer is
  // sized from it.
  Scanline.reset(Rasterizer.min_x(), Rasterizer.max_x());
  while (Rasterizer.sweep_scanline(Scanline))
  {
    const int Y = Scanline.y();
    auto pSpan = Scanline.begin();
    for (unsigned Spans = Scanline.num_spans(); Spans > 0; --Spans, ++pSpan)
    {
      for (int Index = 0; Index < pSpan->len; ++Index)
      {
        const int X = pSpan->x + Index;
        // Protects the unchecked At from cells on the clip box border, which lies at Width and
        // Height, one past the last pixel.
        if (X < 0 || Y < 0 || X >= mCanvas.Width() || Y >= mCanvas.Height())
        {
          continue;
        }
        // AGG coverage runs from 0 to 255; 51 at opacity 0.5 becomes 0.1.
        const double Coverage = pSpan->covers[Index] / 255.0 * mOpacity;
        if (mErasing)
        {
          mCanvas.Erase(X, Y, Coverage);
        }
        else
        {
          mCanvas.Blend(X, Y, mColor, Coverage);
        }
      }
    }
  }
}

namespace {

agg::line_cap_e gAggCap(TPainter::TCap Cap)
{
  switch (Cap)
  {
    case TPainter::kButtCap: return agg::butt_cap;
    case TPainter::kSquareCap: return agg::square_cap;
    default: return agg::round_cap;
  }
}

agg::line_join_e gAggJoin(TPainter::TJoin Join)
{
  return Join == TPainter::kMiterJoin ? agg::miter_join : agg::round_join;
}

} // namespace

void TPainter::Polygon(std::initializer_list<TPoint> Points)
{
  // The explicit vector selects the other overload; passing the list itself would recurse forever.
  Polygon(std::vector<TPoint>(Points));
}

namespace {

// No points give an empty path, for which Render draws nothing. Closing matters to strokes: the
// last point is joined to the first and no caps appear.
agg::path_storage gPathThrough(const std::vector<TPoint>& Points, bool Closed)
{
  agg::path_storage Path;
  for (size_t Index = 0; Index < Points.size(); ++Index)
  {
    if (Index == 0)
    {
      Path.move_to(Points[Index].mX, Points[Index].mY);
    }
    else
    {
      Path.line_to(Points[Index].mX, Points[Index].mY);
    }
  }
  if (Closed)
  {
    Path.close_polygon();
  }
  return Path;
}

} // namespace

void TPainter::Polygon(const std::vector<TPoint>& Points)
{
  agg::path_storage Path = gPathThrough(Points, true);
  FillPath(Path);
}

void TPainter::Polyline(const std::vector<TPoint>& Points, double Width, TCap Cap,
  TJoin Join, bool Closed)
{
  agg::path_storage Path = gPathThrough(Points, Closed);
  StrokePath(Path, Width, Cap, Join);
}

void TPainter::Line(double X0, double Y0, double X1, double Y1, double Width, TCap Cap)
{
  Polyline({ { X0, Y0 }, { X1, Y1 } }, Width, Cap);
}

void TPainter::Rect(double X, double Y, double Width, double Height)
{
  Polygon({ { X, Y }, { X + Width, Y }, { X + Width, Y + Height }, { X, Y + Height } });
}

void TPainter::RoundRect(double X, double Y, double Width, double Height, double Radius)
{
  agg::rounded_rect Shape(X, Y, X + Width, Y + Height, Radius);
  // Flattening happens in logical units before Render enlarges the shape, so its precision has to
  // grow with the scale to keep curves smooth.
  Shape.approximation_scale(mScale * 4.0);
  Render(Shape);
}

void TPainter::RoundFrame(double X, double Y, double Width, double Height, double Radius,
  double LineWidth)
{
  agg::rounded_rect Shape(X, Y, X + Width, Y + Height, Radius);
  Shape.approximation_scale(mScale * 4.0);
  // The stroke is centred on the outline: with X 10 and LineWidth 2, the left edge covers 9 to 11.
  agg::conv_stroke<agg::rounded_rect> Stroke(Shape);
  Stroke.width(LineWidth);
  Render(Stroke);
}

void TPainter::Circle(double X, double Y, double Radius)
{
  agg::ellipse Shape(X, Y, Radius, Radius, 0, false);
  Shape.approximation_scale(mScale * 4.0);
  Render(Shape);
}

void TPainter::Ring(double X, double Y, double Radius, double LineWidth)
{
  agg::ellipse Shape(X, Y, Radius, Radius, 0, false);
  Shape.approximation_scale(mScale * 4.0);
  agg::conv_stroke<agg::ellipse> Stroke(Shape);
  Stroke.width(LineWidth);
  Render(Stroke);
}

void TPainter::Arc(double X, double Y, double Radius, double FromAngle, double ToAngle,
  double LineWidth, TCap Cap)
{
  const double Radians = agg::pi / 180.0;
  agg::arc Shape(X, Y, Radius, Radius, FromAngle * Radians, ToAngle * Radians,
    ToAngle > FromAngle);
  Shape.approximation_scale(mScale * 4.0);
  agg::conv_stroke<agg::arc> Stroke(Shape);
  Stroke.width(LineWidth);
  Stroke.line_cap(gAggCap(Cap));
  Render(Stroke);
}

void TPainter::FillPath(agg::path_storage& Path)
{
  agg::conv_curve<agg::path_storage> Curves(Path);
  Curves.approximation_scale(mScale * 4.0);
  Render(Curves);
}

void TPainter::StrokePath(agg::path_storage& Path, double Width, TCap Cap, TJoin Join)
{
  agg::conv_curve<agg::path_storage> Curves(Path);
  Curves.approximation_scale(mScale * 4.0);
  // Curves are flattened first because the stroker works on straight segments.
  agg::conv_stroke<agg::conv_curve<agg::path_storage>> Stroke(Curves);
  Stroke.width(Width);
  Stroke.line_cap(gAggCap(Cap));
  Stroke.line_join(gAggJoin(Join));
  // Affects miter joins only: corners sharper than about 29 degrees are cut short instead of
  // growing long spikes.
  Stroke.miter_limit(4.0);
  Stroke.approximation_scale(mScale * 4.0);
  Render(Stroke);
}
