#include "Framework/Graphics/Source/PixelCopySurface.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/GraphPort.h"

#include <algorithm>
#include <cstdlib>

namespace
{
  TPixelCopySurface* gPixelCopySurface(TSurface* pSurface)
  {
    return dynamic_cast<TPixelCopySurface*>(pSurface);
  }

  // The 8-bit blend of SetPixel: F = int(opacity * 256).
  int gBlendChannel(int New, int Old, int F)
  {
    const int Channel = (F * New + (256 - F) * Old) >> 8;
    return std::clamp(Channel, 0, 255);
  }

  // A clip that nothing passes is (0, 0, 0, 0), wherever the rectangles were.
  TRectT<int> gClip(TRectT<int> Rect, const TRectT<int>& Bounds)
  {
    return Rect.Intersect(Bounds).IsEmpty() ? TRectT<int>() : Rect;
  }

  bool gContains(const TRectT<int>& Rect, const TPointT<int>& Point)
  {
    return Point.X() >= Rect.Left() && Point.X() < Rect.Right() &&
      Point.Y() >= Rect.Top() && Point.Y() < Rect.Bottom();
  }
}

TPixelCopySurface::TPixelCopySurface(const TPointT<int>& Size)
  : mSize(Size),
    mPixelClipRect(0, 0, Size.X(), Size.Y()),
    mClipRect(0, 0, Size.X(), Size.Y()),
    mpPixels(nullptr),
    mBytesPerLine(0),
    mHasColorKey(false),
    mColorKey(),
    mScaleFactor(1, 1),
    mRedTable(),
    mGreenTable(),
    mBlueTable(),
    mAlphaWord(0)
{
}

TPixelCopySurface::~TPixelCopySurface()
{
}

TPointT<int> TPixelCopySurface::Size() const
{
  return mSize;
}

TFraction TPixelCopySurface::ScaleFactor() const
{
  return mScaleFactor;
}

void TPixelCopySurface::SetScaleFactor(const TFraction& ScaleFactor)
{
  mScaleFactor = ScaleFactor;
}

TRectT<int> TPixelCopySurface::ClipRect() const
{
  return mClipRect;
}

void TPixelCopySurface::SetClipRect(const TRectT<int>& Rect)
{
  const int N = mScaleFactor.Numerator();
  const int D = mScaleFactor.Denominator();

  mClipRect = gClip(Rect, TRectT<int>(0, 0, mSize.X() * D / N, mSize.Y() * D / N));
  mPixelClipRect = gClip(ToPixels(Rect), TRectT<int>(0, 0, mSize.X(), mSize.Y()));
}

void TPixelCopySurface::IntersectClipRect(const TRectT<int>& Rect)
{
  mClipRect = gClip(Rect, mClipRect);
  mPixelClipRect = gClip(ToPixels(Rect), mPixelClipRect);
}

bool TPixelCopySurface::HasColorKey() const
{
  return mHasColorKey;
}

TColor TPixelCopySurface::ColorKey() const
{
  return mColorKey;
}

void TPixelCopySurface::SetColorKey(const TColor& Color)
{
  mColorKey = Color;
  mHasColorKey = true;
}

void TPixelCopySurface::SaveToFile(const TString& Path, TImageFileFormat Format)
{
  SaveRectToFile(Path, TRectT<int>(0, 0, mSize.X(), mSize.Y()), Format);
}

void TPixelCopySurface::SaveRectToFile(const TString& Path, const TRectT<int>& Rect,
  TImageFileFormat Format)
{
  // Image files are written by the FreeImage export; this surface writes
  // none and says so.
  throw TReadableException(TStringTranslation::Translate("Failed to save a bitmap."));
}

TAlphaMask* TPixelCopySurface::AlphaMask() const
{
  return mpAlphaMask.Object();
}

void TPixelCopySurface::CreateAlphaMask(float Opacity)
{
  mpAlphaMask = new TPixelCopyAlphaMask(mSize, Opacity);
}

void TPixelCopySurface::LoadAlphaMask(const TString& Path)
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  if (!pGraphPort)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load the alpha mask '%s'.", Path));
  }
  const TPtr<TSurface> pLoaded(pGraphPort->CreateSurfaceFromFile(Path, 0,
    TPresentCallback(), false));
  TPixelCopySurface* pImage = gPixelCopySurface(pLoaded);

  CreateAlphaMask(1.0f);
  TPixelCopyAlphaMask* pMask = static_cast<TPixelCopyAlphaMask*>(mpAlphaMask.Object());

  // An image smaller than the surface gives what it covers; the rest stays
  // opaque.
  const TPointT<int> ImageSize = pLoaded->Size();
  const int Width = std::min(mSize.X(), ImageSize.X());
  const int Height = std::min(mSize.Y(), ImageSize.Y());
  if (pLoaded->AlphaMask())
  {
    pMask->CopyFrom(TPointT<int>(0, 0), pLoaded->AlphaMask(), TRectT<int>(0, 0, Width, Height));
  }
  else if (pImage)
  {
    for (int y = 0; y < Height; ++y)
    {
      for (int x = 0; x < Width; ++x)
      {
        const TColor Color = pImage->ColorAtPixel(TPointT<int>(x, y));
        pMask->SetValueAt(TPointT<int>(x, y),
          (unsigned char)((Color.Red() + Color.Green() + Color.Blue()) / 3));
      }
    }
  }
}

// -- Blits -------------------------------------------------------------------

void TPixelCopySurface::Blit(const TPointT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, bool UseColorKey, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, false);
  const TRectT<int> PixelDestination = DestinationAt(Destination, SourceRect);
  if (!pPixelSource || !IsVisible(PixelDestination))
  {
    return;
  }

  const TRectT<int> PixelSource = pPixelSource->ToPixels(SourceRect);
  if (PixelDestination.Width() == PixelSource.Width() &&
      PixelDestination.Height() == PixelSource.Height())
  {
    BlitSameSize(PixelDestination, pPixelSource, PixelSource, UseColorKey, Opacity);
  }
  else
  {
    BlitScaled(PixelDestination, pPixelSource, PixelSource, UseColorKey, Opacity);
  }
}

void TPixelCopySurface::BlitAlphaMasked(const TPointT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, true);
  const TRectT<int> PixelDestination = DestinationAt(Destination, SourceRect);
  if (pPixelSource && IsVisible(PixelDestination) && mpRenderer)
  {
    mpRenderer->BlitWithAlphaMask(PixelDestination, pSource,
      pPixelSource->ToPixels(SourceRect), pPixelSource->AlphaMask(), Opacity);
  }
}

void TPixelCopySurface::StretchBlit(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, false);
  const TRectT<int> PixelDestination = ToPixels(Destination);
  if (pPixelSource && IsVisible(PixelDestination))
  {
    BlitScaled(PixelDestination, pPixelSource, pPixelSource->ToPixels(SourceRect), false,
      Opacity);
  }
}

void TPixelCopySurface::StretchBlitAlphaMasked(const TRectT<int>& Destination,
  TSurface* pSource, const TRectT<int>& SourceRect, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, true);
  const TRectT<int> PixelDestination = ToPixels(Destination);
  if (!pPixelSource || !IsVisible(PixelDestination))
  {
    return;
  }

  const TRectT<int> PixelSource = pPixelSource->ToPixels(SourceRect);
  if (mpRenderer)
  {
    mpRenderer->BlitWithAlphaMask(PixelDestination, pSource, PixelSource,
      pPixelSource->AlphaMask(), Opacity);
  }
  StretchAlphaMask(PixelDestination, pPixelSource, PixelSource);
}

void TPixelCopySurface::BlitTinted(const TPointT<int>& Destination, const TColor& Color,
  TSurface* pSource, const TRectT<int>& SourceRect, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, false);
  const TRectT<int> PixelDestination = DestinationAt(Destination, SourceRect);
  if (pPixelSource && IsVisible(PixelDestination) && mpRenderer)
  {
    mpRenderer->BlitRecolored(PixelDestination, pSource, pPixelSource->ToPixels(SourceRect),
      Color, Opacity);
  }
}

void TPixelCopySurface::BlitTintedAlphaMasked(const TPointT<int>& Destination,
  const TColor& Color, TSurface* pSource, const TRectT<int>& SourceRect, float Opacity)
{
  TPixelCopySurface* pPixelSource = SourceToDraw(pSource, Opacity, true);
  const TRectT<int> PixelDestination = DestinationAt(Destination, SourceRect);
  if (pPixelSource && IsVisible(PixelDestination) && mpRenderer)
  {
    mpRenderer->BlitRecoloredWithAlphaMask(PixelDestination, pSource,
      pPixelSource->ToPixels(SourceRect), pPixelSource->AlphaMask(), Color, Opacity);
  }
}

TPixelCopySurface* TPixelCopySurface::SourceToDraw(TSurface* pSource, float Opacity,
  bool NeedsAlphaMask) const
{
  TPixelCopySurface* pPixelSource = gPixelCopySurface(pSource);
  if (Opacity <= 0.0f || !pPixelSource || (NeedsAlphaMask && !pPixelSource->AlphaMask()))
  {
    return nullptr;
  }
  return pPixelSource;
}

TRectT<int> TPixelCopySurface::DestinationAt(const TPointT<int>& Point,
  const TRectT<int>& SourceRect) const
{
  return ToPixels(TRectT<int>(Point.X(), Point.Y(), SourceRect.Width(), SourceRect.Height()));
}

bool TPixelCopySurface::IsVisible(const TRectT<int>& PixelRect) const
{
  TRectT<int> Clipped = PixelRect;
  return !Clipped.Intersect(mPixelClipRect).IsEmpty();
}

void TPixelCopySurface::BlitSameSize(const TRectT<int>& Destination,
  TPixelCopySurface* pSource, const TRectT<int>& SourceRect, bool UseColorKey, float Opacity)
{
  if (Opacity < 1.0f)
  {
    if (mpRenderer)
    {
      mpRenderer->Blit(Destination, pSource, SourceRect, Opacity, UseColorKey,
        pSource->ColorKey());
    }
    return;
  }

  // The source part is cut to the source surface as well as the destination
  // to the clip, so that the copier never reads outside the source.
  TRectT<int> SourceBounds(0, 0, pSource->Size().X(), pSource->Size().Y());
  TRectT<int> ClippedSource = SourceRect;
  ClippedSource.Intersect(SourceBounds);
  if (ClippedSource.IsEmpty())
  {
    return;
  }
  TRectT<int> Clipped(Destination.Left() + ClippedSource.Left() - SourceRect.Left(),
    Destination.Top() + ClippedSource.Top() - SourceRect.Top(),
    ClippedSource.Width(), ClippedSource.Height());
  const TRectT<int> Unclipped = Clipped;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }
  const TRectT<int> Part(ClippedSource.Left() + Clipped.Left() - Unclipped.Left(),
    ClippedSource.Top() + Clipped.Top() - Unclipped.Top(), Clipped.Width(), Clipped.Height());
  const TPointT<int> At(Clipped.Left(), Clipped.Top());

  if (UseColorKey)
  {
    mpPixelCopy->CopyRectWithColorKey(At, pSource, Part);
  }
  else
  {
    mpPixelCopy->CopyRect(At, pSource, Part);
  }

  if (mpAlphaMask && pSource->AlphaMask())
  {
    mpAlphaMask->CopyFrom(At, pSource->AlphaMask(), Part);
  }
}

void TPixelCopySurface::BlitScaled(const TRectT<int>& Destination, TPixelCopySurface* pSource,
  const TRectT<int>& SourceRect, bool UseColorKey, float Opacity)
{
  if (mpRenderer)
  {
    mpRenderer->Blit(Destination, pSource, SourceRect, Opacity, UseColorKey,
      pSource->ColorKey());
  }
  StretchAlphaMask(Destination, pSource, SourceRect);
}

void TPixelCopySurface::StretchAlphaMask(const TRectT<int>& Destination,
  TPixelCopySurface* pSource, const TRectT<int>& SourceRect)
{
  if (!mpAlphaMask || !pSource->AlphaMask() || SourceRect.IsEmpty())
  {
    return;
  }

  TRectT<int> Clipped = Destination;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  const double ScaleX = (double)Destination.Width() / (double)SourceRect.Width();
  const double ScaleY = (double)Destination.Height() / (double)SourceRect.Height();
  const TRectT<int> Part(
    SourceRect.Left() + (int)((Clipped.Left() - Destination.Left()) / ScaleX),
    SourceRect.Top() + (int)((Clipped.Top() - Destination.Top()) / ScaleY),
    SourceRect.Width() - (int)((Destination.Width() - Clipped.Width()) / ScaleX),
    SourceRect.Height() - (int)((Destination.Height() - Clipped.Height()) / ScaleY));

  // Only a part that lies on the source mask is read.
  TRectT<int> OnSource = Part;
  const TPointT<int> SourceMaskSize = pSource->AlphaMask()->Size();
  if (OnSource.Intersect(TRectT<int>(0, 0, SourceMaskSize.X(), SourceMaskSize.Y())) != Part)
  {
    return;
  }
  mpAlphaMask->StretchFrom(Clipped, pSource->AlphaMask(), Part);
}

// -- Pixels, lines and rectangles --------------------------------------------

void TPixelCopySurface::Fill(const TColor& Color)
{
  TRectT<int> Rect(0, 0, mSize.X(), mSize.Y());
  if (!Rect.Intersect(mPixelClipRect).IsEmpty())
  {
    mpPixelCopy->FillRect(Rect, ColorToPixel(Color));
  }
}

TColor TPixelCopySurface::ColorAt(const TPointT<int>& Point) const
{
  return ColorAtPixel(ToPixels(Point));
}

void TPixelCopySurface::SetPixel(const TPointT<int>& Point, const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }
  BlendColorAtPixel(ToPixels(Point), Color, Opacity);
}

void TPixelCopySurface::DrawLine(const TPointT<int>& From, const TPointT<int>& To,
  const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }

  if (From.X() == To.X())
  {
    const TPointT<int>& Top = (From.Y() <= To.Y()) ? From : To;
    DrawVerticalLine(Top, std::abs(To.Y() - From.Y()), Color, Opacity);
  }
  else if (From.Y() == To.Y())
  {
    const TPointT<int>& Left = (From.X() <= To.X()) ? From : To;
    DrawHorizontalLine(Left, std::abs(To.X() - From.X()), Color, Opacity);
  }
  else if (mpRenderer)
  {
    const TPointT<int> PixelFrom = ToPixels(From);
    const TPointT<int> PixelTo = ToPixels(To);
    TList<TPointT<float> > Points;
    Points.Append(TPointT<float>((float)PixelFrom.X(), (float)PixelFrom.Y()));
    Points.Append(TPointT<float>((float)PixelTo.X(), (float)PixelTo.Y()));
    mpRenderer->DrawPolyline(Points, Color, Opacity, 1.0f);
  }
}

void TPixelCopySurface::DrawVerticalLine(const TPointT<int>& Start, int Length,
  const TColor& Color, float Opacity)
{
  DrawStraightLine(Start, TPointT<int>(Start.X(), Start.Y() + Length), Color, Opacity);
}

void TPixelCopySurface::DrawHorizontalLine(const TPointT<int>& Start, int Length,
  const TColor& Color, float Opacity)
{
  DrawStraightLine(Start, TPointT<int>(Start.X() + Length, Start.Y()), Color, Opacity);
}

void TPixelCopySurface::DrawStraightLine(const TPointT<int>& Start, const TPointT<int>& End,
  const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }

  // One pixel wide at every scale; the end is excluded.
  const bool Vertical = (Start.X() == End.X());
  const TPointT<int> First = ToPixels(Start);
  const TPointT<int> Last = ToPixels(End);
  TRectT<int> Line(First.X(), First.Y(), Vertical ? 1 : Last.X() - First.X(),
    Vertical ? Last.Y() - First.Y() : 1);
  if (Line.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  const unsigned int Value = ColorToPixel(Color);
  const TPointT<int> At(Line.Left(), Line.Top());
  if (Opacity < 1.0f)
  {
    mpPixelCopy->BlendRect(Line, Value, Opacity);
  }
  else if (Vertical)
  {
    mpPixelCopy->DrawVerticalLine(At, Line.Height(), Value);
  }
  else
  {
    mpPixelCopy->DrawHorizontalLine(At, Line.Width(), Value);
  }
}

void TPixelCopySurface::FrameRect(const TRectT<int>& Rect, const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }

  const TRectT<int> Frame = ToPixels(Rect);
  TRectT<int> Clipped = Frame;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  // Only the edges that survive the clip are drawn.
  const unsigned int Value = ColorToPixel(Color);
  if (Clipped.Top() == Frame.Top())
  {
    FillPixelRect(TRectT<int>(Clipped.Left(), Clipped.Top(), Clipped.Width(), 1), Value,
      Opacity);
  }
  if (Clipped.Bottom() == Frame.Bottom())
  {
    FillPixelRect(TRectT<int>(Clipped.Left(), Clipped.Bottom() - 1, Clipped.Width(), 1), Value,
      Opacity);
  }
  if (Clipped.Left() == Frame.Left())
  {
    FillPixelRect(TRectT<int>(Clipped.Left(), Clipped.Top(), 1, Clipped.Height()), Value,
      Opacity);
  }
  if (Clipped.Right() == Frame.Right())
  {
    FillPixelRect(TRectT<int>(Clipped.Right() - 1, Clipped.Top(), 1, Clipped.Height()), Value,
      Opacity);
  }
}

void TPixelCopySurface::FillRect(const TRectT<int>& Rect, const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }

  TRectT<int> Clipped = ToPixels(Rect);
  if (!Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    FillPixelRect(Clipped, ColorToPixel(Color), Opacity);
  }
}

void TPixelCopySurface::TileRect(const TRectT<int>& Rect, const TPointT<int>& PatternOrigin,
  TSurface* pPattern, float Opacity)
{
  TPixelCopySurface* pPixelPattern = SourceToDraw(pPattern, Opacity, false);
  const TRectT<int> Area = ToPixels(Rect);
  if (!pPixelPattern || !IsVisible(Area))
  {
    return;
  }
  const TPointT<int> PatternWidthHeight = pPixelPattern->Size();
  if (PatternWidthHeight.X() <= 0 || PatternWidthHeight.Y() <= 0)
  {
    return;
  }
  const TPointT<int> Origin = ToPixels(PatternOrigin);

  const auto SourceOffset = [](int Offset, int Length) {
    const int Remainder = Offset % Length;
    return (Remainder < 0) ? Remainder + Length : Remainder;
  };

  for (int Column = 0; Column < Area.Width(); )
  {
    const int SourceX = SourceOffset(Area.Left() - Origin.X() + Column, PatternWidthHeight.X());
    const int PieceWidth = std::min(PatternWidthHeight.X() - SourceX, Area.Width() - Column);
    for (int Row = 0; Row < Area.Height(); )
    {
      const int SourceY = SourceOffset(Area.Top() - Origin.Y() + Row, PatternWidthHeight.Y());
      const int PieceHeight = std::min(PatternWidthHeight.Y() - SourceY, Area.Height() - Row);
      const TRectT<int> Piece(Area.Left() + Column, Area.Top() + Row, PieceWidth, PieceHeight);
      if (IsVisible(Piece))
      {
        BlitSameSize(Piece, pPixelPattern, TRectT<int>(SourceX, SourceY, PieceWidth, PieceHeight),
          false, Opacity);
      }
      Row += PieceHeight;
    }
    Column += PieceWidth;
  }
}

// -- Shapes and recolouring --------------------------------------------------
//
// Anti-aliased shapes and recolouring are drawn by the renderer's shape
// layer; the pixel-copy surface itself draws none of them.

void TPixelCopySurface::StrokePolyline(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity, float Width)
{
}

void TPixelCopySurface::StrokePolygon(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity, float Width)
{
}

void TPixelCopySurface::FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity)
{
}

void TPixelCopySurface::FillPolygonWithPattern(const TList<TPointT<float> >& Points,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float Opacity)
{
}

void TPixelCopySurface::StrokeRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float Width, float RadiusTopLeft, float RadiusTopRight,
  float RadiusBottomLeft, float RadiusBottomRight)
{
}

void TPixelCopySurface::FillRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
  float RadiusBottomRight)
{
}

void TPixelCopySurface::FillRoundedRectWithPattern(const TRectT<int>& Rect,
  const TPointT<int>& PatternOrigin, TSurface* pPattern, float Opacity, float RadiusTopLeft,
  float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight)
{
}

void TPixelCopySurface::StrokeCircle(const TPointT<float>& Center, const TColor& Color,
  float Radius, float Opacity, float Width)
{
}

void TPixelCopySurface::FillCircle(const TPointT<float>& Center, const TColor& Color,
  float Radius, float Opacity)
{
}

void TPixelCopySurface::FillCircleWithPattern(const TPointT<float>& Center,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float Radius, float Opacity)
{
}

void TPixelCopySurface::StrokeEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity, float Width)
{
}

void TPixelCopySurface::FillEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity)
{
}

void TPixelCopySurface::FillEllipseWithPattern(const TPointT<float>& Center,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float RadiusX, float RadiusY,
  float Opacity)
{
}

void TPixelCopySurface::RecolorRect(const TRectT<int>& Rect, const TColor& BrightColor,
  const TColor& DarkColor, float BrightnessOffset)
{
}

void TPixelCopySurface::RecolorRectExceptColor(const TRectT<int>& Rect,
  const TColor& BrightColor, const TColor& DarkColor, const TColor& KeptColor,
  float BrightnessOffset)
{
}

void TPixelCopySurface::LuminanceHistogram(double Histogram[256], double& Mean) const
{
  std::fill(Histogram, Histogram + 256, 0.0);
  Mean = 0.0;
}

// -- Text ----------------------------------------------------------------------
//
// Text is measured and drawn by the font engine's fonts; a surface on its
// own measures and draws none.

int TPixelCopySurface::TextWidth(const TString& Text, int FontIndex) const
{
  return 0;
}

int TPixelCopySurface::CharWidth(TUnicodeChar Character, int FontIndex) const
{
  return 0;
}

int TPixelCopySurface::TextHeight(const TString& Text, int FontIndex) const
{
  return 0;
}

int TPixelCopySurface::LineHeight(int FontIndex) const
{
  return 0;
}

TPointT<int> TPixelCopySurface::DrawText(const TPointT<int>& Position, const TString& Text,
  const TColor& Color, int FontIndex)
{
  return TPointT<int>();
}

TPointT<int> TPixelCopySurface::DrawOrientedText(const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int Orientation, int FontIndex)
{
  return TPointT<int>();
}

// -- Coordinates -------------------------------------------------------------

void TPixelCopySurface::SwitchToPixelCoordinates(TRectT<int>* pRect)
{
  if (!IsUnscaled() && pRect)
  {
    *pRect = ToPixels(*pRect);
  }
  mClipRect = mPixelClipRect;
  mScaleFactor = TFraction(1, 1);
}

void TPixelCopySurface::SetScaleFactorAndClipRect(TFraction ScaleFactor,
  const TRectT<int>& ClipRect)
{
  mScaleFactor = ScaleFactor;
  mClipRect = ClipRect;
}

void* TPixelCopySurface::Pixels() const
{
  return mpPixels;
}

int TPixelCopySurface::BytesPerLine() const
{
  return mBytesPerLine;
}

const TRectT<int>& TPixelCopySurface::PixelClipRect() const
{
  return mPixelClipRect;
}

TColor TPixelCopySurface::ColorAtPixel(const TPointT<int>& Point) const
{
  return PixelToColor(mpPixelCopy->GetPixel(Point));
}

void TPixelCopySurface::SetColorAtPixel(const TPointT<int>& Point, const TColor& Color)
{
  if (gContains(mPixelClipRect, Point))
  {
    mpPixelCopy->SetPixel(Point, ColorToPixel(Color));
  }
}

void TPixelCopySurface::BlendColorAtPixel(const TPointT<int>& Point, const TColor& Color,
  float Opacity)
{
  if (Opacity <= 0.0f || !gContains(mPixelClipRect, Point))
  {
    return;
  }
  if (Opacity >= 1.0f)
  {
    mpPixelCopy->SetPixel(Point, ColorToPixel(Color));
  }
  else
  {
    BlendPixel(Point, Color, Opacity);
  }
}

void TPixelCopySurface::SetPixelValueAt(const TPointT<int>& Point, unsigned int Value)
{
  if (gContains(mPixelClipRect, Point))
  {
    mpPixelCopy->SetPixel(Point, Value);
  }
}

TPointT<int> TPixelCopySurface::ToPixels(const TPointT<int>& Point) const
{
  if (IsUnscaled())
  {
    return Point;
  }
  const int N = mScaleFactor.Numerator();
  const int D = mScaleFactor.Denominator();
  return TPointT<int>(Point.X() * N / D, Point.Y() * N / D);
}

TRectT<int> TPixelCopySurface::ToPixels(const TRectT<int>& Rect) const
{
  if (IsUnscaled())
  {
    return Rect;
  }
  const int N = mScaleFactor.Numerator();
  const int D = mScaleFactor.Denominator();
  const int Left = Rect.Left() * N / D;
  const int Top = Rect.Top() * N / D;
  return TRectT<int>(Left, Top, Rect.Right() * N / D - Left, Rect.Bottom() * N / D - Top);
}

bool TPixelCopySurface::IsUnscaled() const
{
  return mScaleFactor.Quotient() == 1.0;
}

void TPixelCopySurface::FillPixelRect(const TRectT<int>& Rect, unsigned int Value,
  float Opacity)
{
  if (Opacity < 1.0f)
  {
    mpPixelCopy->BlendRect(Rect, Value, Opacity);
  }
  else
  {
    mpPixelCopy->FillRect(Rect, Value);
  }
}

void TPixelCopySurface::BlendPixel(const TPointT<int>& Point, const TColor& Color,
  float Opacity)
{
  const TColor Old = ColorAtPixel(Point);
  const int F = (int)(Opacity * 256.0f);
  const TColor Blended(gBlendChannel(Color.Red(), Old.Red(), F),
    gBlendChannel(Color.Green(), Old.Green(), F), gBlendChannel(Color.Blue(), Old.Blue(), F));
  mpPixelCopy->SetPixel(Point, ColorToPixel(Blended));
}
