#pragma once

// An RGBA picture with straight (not premultiplied) alpha in floats, and the
// painter that fills AGG shapes into it in logical units of a scale factor.

#include <agg_path_storage.h>

#include <initializer_list>
#include <vector>

struct TRgb
{
  double mRed = 0, mGreen = 0, mBlue = 0;
};

// Colours in 0..255 like the plug-in's palette.
inline TRgb gRgb(int Red, int Green, int Blue)
{
  return TRgb { Red / 255.0, Green / 255.0, Blue / 255.0 };
}

struct TPixel
{
  float mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 0;
};

class TCanvas
{
public:
  TCanvas(int Width, int Height);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  const TPixel& At(int X, int Y) const { return mPixels[Y * mWidth + X]; }
  TPixel& At(int X, int Y) { return mPixels[Y * mWidth + X]; }

  // Source-over of a colour with the coverage (0..1) at one pixel.
  void Blend(int X, int Y, const TRgb& Color, double Coverage);
  // Removes the coverage (0..1) of a pixel's alpha: cuts holes.
  void Erase(int X, int Y, double Coverage);

  // Source-over of a whole picture at a pixel position.
  void Draw(const TCanvas& Source, int Left, int Top);

private:
  int mWidth;
  int mHeight;
  std::vector<TPixel> mPixels;
};

struct TPoint
{
  double mX, mY;
};

class TPainter
{
public:
  enum TCap { kButtCap, kRoundCap, kSquareCap };
  enum TJoin { kMiterJoin, kRoundJoin };

  // Draws in logical units: every coordinate is multiplied by the scale.
  TPainter(TCanvas& Canvas, double Scale);

  double Scale() const { return mScale; }

  void SetColor(const TRgb& Color, double Opacity = 1.0);
  // With erasing on, shapes cut their coverage out of the picture.
  void SetErasing(bool Erasing) { mErasing = Erasing; }

  void Polygon(std::initializer_list<TPoint> Points);
  void Polygon(const std::vector<TPoint>& Points);
  void Polyline(const std::vector<TPoint>& Points, double Width,
    TCap Cap = kRoundCap, TJoin Join = kRoundJoin, bool Closed = false);
  void Line(double X0, double Y0, double X1, double Y1, double Width,
    TCap Cap = kRoundCap);
  void Rect(double X, double Y, double Width, double Height);
  void RoundRect(double X, double Y, double Width, double Height, double Radius);
  void RoundFrame(double X, double Y, double Width, double Height, double Radius,
    double LineWidth);
  void Circle(double X, double Y, double Radius);
  void Ring(double X, double Y, double Radius, double LineWidth);
  // Angles in degrees, clockwise from three o'clock (the y axis points down).
  void Arc(double X, double Y, double Radius, double FromAngle, double ToAngle,
    double LineWidth, TCap Cap = kRoundCap);

  // Paths in logical units; curves in them are flattened.
  void FillPath(agg::path_storage& Path);
  void StrokePath(agg::path_storage& Path, double Width, TCap Cap = kRoundCap,
    TJoin Join = kRoundJoin);

private:
  template <class TVertexSource> void Render(TVertexSource& Source);

  TCanvas& mCanvas;
  double mScale;
  TRgb mColor;
  double mOpacity = 1.0;
  bool mErasing = false;
};
