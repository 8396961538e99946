/*
 * Draws on a surface held in memory: blits, lines, rectangles, shapes, recolouring and text. A
 * call converts its logical coordinates to pixels with the scale factor, tests or cuts the result
 * against the pixel clip, and passes it on. Opaque copies of equal size, straight lines and plain
 * rectangles go to mpPixelCopy, while scaled, translucent, masked or tinted blits and shapes go to
 * mpRenderer. The clip is kept twice, in logical units and in pixels, and both are updated
 * together by the clip setters. The constructor sets no pixel memory, so the pixel copier must be
 * in place before anything is drawn; a missing renderer merely skips the drawing that needs it.
 */
#include "Framework/Graphics/Source/PixelCopySurface.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/ImageExport.h"
#include "Framework/Graphics/Source/GraphPort.h"

#include <algorithm>
#include <cstdlib>

namespace
{
  // Null both for a null surface and for one of another kind; callers take null as nothing to
  // read.
  TPixelCopySurface* gPixelCopySurface(TSurface* pSurface)
  {
    return dynamic_cast<TPixelCopySurface*>(pSurface);
  }

  // The 8-bit blend of SetPixel: F = int(opacity * 256).
  int gBlendChannel(int New, int Old, int F)
  {
    // The two weights add up to 256, so the shift brings the sum back to channel range. With F =
    // 128, New = 200 and Old = 100 this is 38400 >> 8 = 150.
    const int Channel = (F * New + (256 - F) * Old) >> 8;
    return std::clamp(Channel, 0, 255);
  }

  // A clip that nothing passes is (0, 0, 0, 0), wherever the rectangles were.
  TRectT<int> gClip(TRectT<int> Rect, const TRectT<int>& Bounds)
  {
    // Intersect changes Rect in place and returns it, so the last operand is already the cut
    // rectangle.
    return Rect.Intersect(Bounds).IsEmpty() ? TRectT<int>() : Rect;
  }

  // Left and top belong to the rectangle, right and bottom do not, so a point at x = Right() is
  // outside.
  bool gContains(const TRectT<int>& Rect, const TPointT<int>& Point)
  {
    return Point.X() >= Rect.Left() && Point.X() < Rect.Right() &&
      Point.Y() >= Rect.Top() && Point.Y() < Rect.Bottom();
  }
}

// Size is in pixels. The scale starts at 1/1, which is why both clips can start as the same
// rectangle covering the whole surface.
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

// Only the factor changes; the two clip rectangles keep their values until SetClipRect derives
// both from the new factor.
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

  // The new clip replaces the old one and may be larger. The logical bounds are the pixel size
  // divided by the scale: at 3/2 a surface 300 pixels wide is 200 units wide. The numerator must
  // not be zero.
  mClipRect = gClip(Rect, TRectT<int>(0, 0, mSize.X() * D / N, mSize.Y() * D / N));
  mPixelClipRect = gClip(ToPixels(Rect), TRectT<int>(0, 0, mSize.X(), mSize.Y()));
}

void TPixelCopySurface::IntersectClipRect(const TRectT<int>& Rect)
{
  // Unlike SetClipRect this can only narrow the clip. Each rectangle is cut in its own units, and
  // nothing is saved here, so a caller that wants the wider clip back has to keep it.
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
  // Storing a key does not by itself make blits transparent; the UseColorKey argument of each Blit
  // decides whether the source's key is applied.
  mColorKey = Color;
  mHasColorKey = true;
}

void TPixelCopySurface::SaveToFile(const TString& Path, TImageFileFormat Format)
{
  // The size is already in pixels, so the whole surface is saved whatever the scale factor or
  // clip.
  SaveRectToFile(Path, TRectT<int>(0, 0, mSize.X(), mSize.Y()), Format);
}

void TPixelCopySurface::SaveRectToFile(const TString& Path, const TRectT<int>& Rect,
  TImageFileFormat Format)
{
  gSaveSurfaceRectToFile(*this, Path, Rect, Format);
}

TAlphaMask* TPixelCopySurface::AlphaMask() const
{
  return mpAlphaMask.Object();
}

void TPixelCopySurface::CreateAlphaMask(float Opacity)
{
  // Replaces any earlier mask. The new one has one value per surface pixel and starts with the
  // same opacity everywhere.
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
  // Loaded with Opaque false, so that the image's own alpha arrives as a mask. This comes before
  // CreateAlphaMask, so an exception from the load leaves the present mask untouched.
  const TPtr<TSurface> pLoaded(pGraphPort->CreateSurfaceFromFile(Path, 0,
    TPresentCallback(), false));
  TPixelCopySurface* pImage = gPixelCopySurface(pLoaded);

  CreateAlphaMask(1.0f);
  // CreateAlphaMask has just stored an object of exactly this type, which makes the static cast
  // valid.
  TPixelCopyAlphaMask* pMask = static_cast<TPixelCopyAlphaMask*>(mpAlphaMask.Object());

  // An image smaller than the surface gives what it covers; the rest stays
  // opaque.
  const TPointT<int> ImageSize = pLoaded->Size();
  const int Width = std::min(mSize.X(), ImageSize.X());
  const int Height = std::min(mSize.Y(), ImageSize.Y());
  // The image's own alpha takes precedence. An image without alpha is read as a greyscale mask,
  // each value being the mean of the three channels: (30, 60, 90) gives 60.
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
  // Each surface converts with its own scale factor: the destination with this one's, the source
  // rectangle with the source's. A 10 by 10 source at scale 1 drawn on a surface at scale 2
  // therefore becomes 20 by 20 pixels and takes the scaled path, while equal pixel sizes allow a
  // direct copy.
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
  // A masked draw needs the renderer even at full opacity, because each pixel is weighted by the
  // source's mask. This surface's own mask stays as it is, in contrast to StretchBlitAlphaMasked.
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
  // Goes to the renderer even when both sizes happen to be equal, and never applies a colour key.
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
  // The pixels were blended through the source mask; this also carries the mask values over to
  // this surface's mask, if it has one.
  StretchAlphaMask(PixelDestination, pPixelSource, PixelSource);
}

void TPixelCopySurface::BlitTinted(const TPointT<int>& Destination, const TColor& Color,
  TSurface* pSource, const TRectT<int>& SourceRect, float Opacity)
{
  // Tinting is done wholly by the renderer; without one nothing is drawn, and this surface's mask
  // is not changed.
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

// The common gate of the calls that read another surface. Null means there is nothing to draw:
// zero or negative opacity, a null source or one of another kind, or no mask where one is needed.
// Callers that pass true may use the source's mask without testing it again.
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

// The source rectangle's width and height count as logical units of this surface, so the drawn
// size follows this surface's scale factor.
TRectT<int> TPixelCopySurface::DestinationAt(const TPointT<int>& Point,
  const TRectT<int>& SourceRect) const
{
  return ToPixels(TRectT<int>(Point.X(), Point.Y(), SourceRect.Width(), SourceRect.Height()));
}

bool TPixelCopySurface::IsVisible(const TRectT<int>& PixelRect) const
{
  // Works on a copy because Intersect modifies the rectangle it is called on.
  TRectT<int> Clipped = PixelRect;
  return !Clipped.Intersect(mPixelClipRect).IsEmpty();
}

void TPixelCopySurface::BlitSameSize(const TRectT<int>& Destination,
  TPixelCopySurface* pSource, const TRectT<int>& SourceRect, bool UseColorKey, float Opacity)
{
  // The renderer does its own clipping, so the rectangles are passed uncut. The mask copy at the
  // end belongs to the opaque path.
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
  // The destination moves by as much as was cut from the source's left and top. A source part
  // starting at -5 with width 20, on a source 10 wide, becomes 0 to 10; a destination at 100 then
  // starts at 105.
  TRectT<int> Clipped(Destination.Left() + ClippedSource.Left() - SourceRect.Left(),
    Destination.Top() + ClippedSource.Top() - SourceRect.Top(),
    ClippedSource.Width(), ClippedSource.Height());
  // Kept because the next Intersect overwrites Clipped, and the distance between the two is needed
  // to move the source part.
  const TRectT<int> Unclipped = Clipped;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }
  // What the clip cut off on the destination side is now cut from the source. Continuing the
  // example, a clip starting at 108 leaves 7 pixels, read from source column 3 onwards.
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

  // The mask follows the pixels when both surfaces have one, using the same cut rectangles so that
  // pixels and mask stay aligned.
  if (mpAlphaMask && pSource->AlphaMask())
  {
    mpAlphaMask->CopyFrom(At, pSource->AlphaMask(), Part);
  }
}

// Destination and SourceRect are already in pixels. The renderer draws the colours, and the mask
// is then stretched separately, even if there is no renderer.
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
  // An empty source rectangle has to stop here, since its width and height become divisors once
  // the scale is inverted below.
  if (!mpAlphaMask || !pSource->AlphaMask() || SourceRect.IsEmpty())
  {
    return;
  }

  TRectT<int> Clipped = Destination;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  // The scale is taken from the uncut rectangles and then used to convert the clipped amounts back
  // to source pixels. With a source 100 wide drawn 200 wide and the left 50 pixels clipped, the
  // part starts at 25 and is 75 wide.
  const double ScaleX = (double)Destination.Width() / (double)SourceRect.Width();
  const double ScaleY = (double)Destination.Height() / (double)SourceRect.Height();
  const TRectT<int> Part(
    SourceRect.Left() + (int)((Clipped.Left() - Destination.Left()) / ScaleX),
    SourceRect.Top() + (int)((Clipped.Top() - Destination.Top()) / ScaleY),
    SourceRect.Width() - (int)((Destination.Width() - Clipped.Width()) / ScaleX),
    SourceRect.Height() - (int)((Destination.Height() - Clipped.Height()) / ScaleY));

  // Only a part that lies on the source mask is read.
  TRectT<int> OnSource = Part;
  // If the intersection differs from the part, some of it lies outside the source mask. The mask
  // update is then dropped as a whole, because trimming only the source side would change the
  // scale.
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
  // Built from the pixel size and so not converted again. The fill respects the clip and covers
  // the whole surface only when the clip does.
  TRectT<int> Rect(0, 0, mSize.X(), mSize.Y());
  if (!Rect.Intersect(mPixelClipRect).IsEmpty())
  {
    mpPixelCopy->FillRect(Rect, ColorToPixel(Color));
  }
}

TColor TPixelCopySurface::ColorAt(const TPointT<int>& Point) const
{
  // Reading is not limited by the clip, unlike the pixel setters.
  return ColorAtPixel(ToPixels(Point));
}

void TPixelCopySurface::SetPixel(const TPointT<int>& Point, const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }
  // A logical point maps to a single pixel: at scale 2, setting (3, 3) changes pixel (6, 6) and
  // not a 2 by 2 block.
  BlendColorAtPixel(ToPixels(Point), Color, Opacity);
}

void TPixelCopySurface::DrawLine(const TPointT<int>& From, const TPointT<int>& To,
  const TColor& Color, float Opacity)
{
  if (Opacity <= 0.0f)
  {
    return;
  }

  // Lines along an axis start from their smaller end so that the length is not negative. From (5,
  // 9) to (5, 2) at scale 1 the line starts at (5, 2) with length 7 and covers rows 2 to 8. Two
  // equal points give length 0 and draw nothing.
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
    // A slanted line needs anti-aliasing. Its ends are rounded to whole pixels first, its width is
    // one pixel at every scale, and clipping is left to the renderer.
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
  // Both ends are converted and then subtracted, instead of scaling the length. At 3/2 a line from
  // 0 to 3 covers pixels 0 to 3 and one from 3 to 5 covers 4 to 6, so they join without a gap.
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
  // The copier's line calls take no opacity, so a translucent line is blended as a rectangle one
  // pixel thick.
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

  // The uncut frame is kept beside the clipped one, since comparing the two shows which edges are
  // still there. The edges lie inside the rectangle and are one pixel thick at every scale.
  const TRectT<int> Frame = ToPixels(Rect);
  TRectT<int> Clipped = Frame;
  if (Clipped.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  // Only the edges that survive the clip are drawn.
  const unsigned int Value = ColorToPixel(Color);
  // With a frame top at 10 and a clip top at 15 the clipped top is 15, so no top edge is drawn;
  // otherwise a false edge would appear along the clip border.
  if (Clipped.Top() == Frame.Top())
  {
    FillPixelRect(TRectT<int>(Clipped.Left(), Clipped.Top(), Clipped.Width(), 1), Value,
      Opacity);
  }
  if (Clipped.Bottom() == Frame.Bottom())
  {
    // Bottom() is the first row outside the rectangle, hence the last row inside is one less; the
    // right edge below works the same way.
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
  // The pattern is measured in its own pixels and is not enlarged with the surface; only the area
  // and the origin are scaled. An empty pattern must stop here, because its size is used as a
  // divisor below.
  const TPointT<int> PatternWidthHeight = pPixelPattern->Size();
  if (PatternWidthHeight.X() <= 0 || PatternWidthHeight.Y() <= 0)
  {
    return;
  }
  const TPointT<int> Origin = ToPixels(PatternOrigin);

  // In C++ the remainder takes the sign of the dividend, so an area left of or above the origin
  // needs the correction: for offset -3 and length 8 the remainder is -3 and the result 5.
  const auto SourceOffset = [](int Offset, int Length) {
    const int Remainder = Offset % Length;
    return (Remainder < 0) ? Remainder + Length : Remainder;
  };

  // Each pass covers the area up to the next pattern border. An area 20 wide at x = 10, with an 8
  // wide pattern from origin 0, is split into 6 pixels from column 2, then 8 and 6 pixels from
  // column 0. A piece is at least one pixel wide, so the loop ends.
  for (int Column = 0; Column < Area.Width(); )
  {
    const int SourceX = SourceOffset(Area.Left() - Origin.X() + Column, PatternWidthHeight.X());
    const int PieceWidth = std::min(PatternWidthHeight.X() - SourceX, Area.Width() - Column);
    for (int Row = 0; Row < Area.Height(); )
    {
      const int SourceY = SourceOffset(Area.Top() - Origin.Y() + Row, PatternWidthHeight.Y());
      const int PieceHeight = std::min(PatternWidthHeight.Y() - SourceY, Area.Height() - Row);
      const TRectT<int> Piece(Area.Left() + Column, Area.Top() + Row, PieceWidth, PieceHeight);
      // Pieces wholly outside the clip are skipped, but the position still advances below, so the
      // pattern stays in phase.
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
// Shapes are scaled here (points, centres and radii as floats; stroke widths
// and corner radii stay in pixels), rejected when their box misses the pixel
// clip, and drawn by the renderer.

namespace
{
  // A float box; an empty one (a filled circle of radius 0) meets nothing.
  bool gBoxMeets(float Left, float Top, float Right, float Bottom, const TRectT<int>& Clip)
  {
    // The comparisons are strict: a box that only touches the clip's edge does not meet it. A NaN
    // coordinate makes a comparison false and is rejected as well.
    return Right > Left && Bottom > Top && Right > (float)Clip.Left() &&
      Left < (float)Clip.Right() && Bottom > (float)Clip.Top() && Top < (float)Clip.Bottom();
  }
}

TPointT<float> TPixelCopySurface::ToPixels(const TPointT<float>& Point) const
{
  if (IsUnscaled())
  {
    return Point;
  }
  // No rounding takes place, so shapes keep their sub-pixel position: at 3/2 the coordinate 1
  // becomes 1.5, whereas the integer overload gives 1.
  const float Factor = (float)mScaleFactor.Numerator() / (float)mScaleFactor.Denominator();
  return TPointT<float>(Point.X() * Factor, Point.Y() * Factor);
}

float TPixelCopySurface::ToPixels(float Length) const
{
  if (IsUnscaled())
  {
    return Length;
  }
  return Length * (float)mScaleFactor.Numerator() / (float)mScaleFactor.Denominator();
}

bool TPixelCopySurface::PreparePoints(const TList<TPointT<float> >& Points, float Opacity,
  float Width, TList<TPointT<float> >& PixelPoints) const
{
  // Testing the renderer here lets the callers use mpRenderer directly after a true result. The
  // minimum of two points also guarantees that the first element read below exists.
  if (Opacity <= 0.0f || Points.Size() < 2 || !mpRenderer)
  {
    return false;
  }

  if (IsUnscaled())
  {
    PixelPoints = Points;
  }
  else
  {
    // Points are appended, so the caller has to pass an empty list; the drawing methods each pass
    // a fresh one.
    PixelPoints.PreallocateSpace(Points.Size());
    for (int i = 0; i < Points.Size(); ++i)
    {
      PixelPoints.Append(ToPixels(Points[i]));
    }
  }

  float Left = PixelPoints[0].X(), Right = Left;
  float Top = PixelPoints[0].Y(), Bottom = Top;
  for (int i = 1; i < PixelPoints.Size(); ++i)
  {
    Left = std::min(Left, PixelPoints[i].X());
    Right = std::max(Right, PixelPoints[i].X());
    Top = std::min(Top, PixelPoints[i].Y());
    Bottom = std::max(Bottom, PixelPoints[i].Y());
  }
  // The box grows by the full stroke width on each side, which covers more than the half that lies
  // outside the path. Fills pass 0, so points all on one horizontal or vertical line give an empty
  // box and are not drawn.
  return gBoxMeets(Left - Width, Top - Width, Right + Width, Bottom + Width, mPixelClipRect);
}

// The radii are both input and output: they come in as logical lengths and leave in pixels. The
// drawing methods hold them by value, so their own callers do not see the change. Negative radii
// are rejected before any conversion.
bool TPixelCopySurface::PrepareEllipse(const TPointT<float>& Center, float& RadiusX,
  float& RadiusY, float Opacity, float Width, TPointT<float>& PixelCenter) const
{
  if (Opacity <= 0.0f || RadiusX < 0.0f || RadiusY < 0.0f || !mpRenderer)
  {
    return false;
  }
  PixelCenter = ToPixels(Center);
  RadiusX = ToPixels(RadiusX);
  RadiusY = ToPixels(RadiusY);
  return gBoxMeets(PixelCenter.X() - RadiusX - Width, PixelCenter.Y() - RadiusY - Width,
    PixelCenter.X() + RadiusX + Width, PixelCenter.Y() + RadiusY + Width, mPixelClipRect);
}

// PixelRect is set only after the opacity and renderer tests, so callers must use it only when the
// result is true.
bool TPixelCopySurface::PrepareRect(const TRectT<int>& Rect, float Opacity, float Width,
  TRectT<int>& PixelRect) const
{
  if (Opacity <= 0.0f || !mpRenderer)
  {
    return false;
  }
  PixelRect = ToPixels(Rect);
  return gBoxMeets((float)PixelRect.Left() - Width, (float)PixelRect.Top() - Width,
    (float)PixelRect.Right() + Width, (float)PixelRect.Bottom() + Width, mPixelClipRect);
}

void TPixelCopySurface::StrokePolyline(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity, float Width)
{
  TList<TPointT<float> > PixelPoints;
  if (PreparePoints(Points, Opacity, Width, PixelPoints))
  {
    mpRenderer->DrawPolyline(PixelPoints, Color, Opacity, Width);
  }
}

void TPixelCopySurface::StrokePolygon(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity, float Width)
{
  TList<TPointT<float> > PixelPoints;
  if (PreparePoints(Points, Opacity, Width, PixelPoints))
  {
    mpRenderer->DrawPolygon(PixelPoints, Color, Opacity, Width);
  }
}

void TPixelCopySurface::FillPolygon(const TList<TPointT<float> >& Points, const TColor& Color,
  float Opacity)
{
  TList<TPointT<float> > PixelPoints;
  if (PreparePoints(Points, Opacity, 0.0f, PixelPoints))
  {
    mpRenderer->FillPolygon(PixelPoints, Color, Opacity);
  }
}

void TPixelCopySurface::FillPolygonWithPattern(const TList<TPointT<float> >& Points,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float Opacity)
{
  TList<TPointT<float> > PixelPoints;
  // The pattern is checked first, so an unusable one costs no conversion of the points. The cast
  // result serves only as a test, and the renderer receives the original surface.
  if (SourceToDraw(pPattern, Opacity, false) &&
      PreparePoints(Points, Opacity, 0.0f, PixelPoints))
  {
    mpRenderer->FillPolygonWithBitmap(PixelPoints, ToPixels(PatternOrigin), pPattern, Opacity);
  }
}

void TPixelCopySurface::StrokeRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float Width, float RadiusTopLeft, float RadiusTopRight,
  float RadiusBottomLeft, float RadiusBottomRight)
{
  TRectT<int> PixelRect;
  if (!PrepareRect(Rect, Opacity, Width, PixelRect))
  {
    return;
  }

  // A clip wholly inside the outline's inner edge sees none of it.
  const TRectT<int>& Clip = mPixelClipRect;
  if ((float)Clip.Left() >= (float)PixelRect.Left() + Width &&
      (float)Clip.Right() <= (float)PixelRect.Right() - Width &&
      (float)Clip.Top() >= (float)PixelRect.Top() + Width &&
      (float)Clip.Bottom() <= (float)PixelRect.Bottom() - Width)
  {
    return;
  }
  mpRenderer->DrawRoundedRect(PixelRect, Color, Opacity, Width, RadiusTopLeft, RadiusTopRight,
    RadiusBottomLeft, RadiusBottomRight);
}

void TPixelCopySurface::FillRoundedRect(const TRectT<int>& Rect, const TColor& Color,
  float Opacity, float RadiusTopLeft, float RadiusTopRight, float RadiusBottomLeft,
  float RadiusBottomRight)
{
  TRectT<int> PixelRect;
  if (PrepareRect(Rect, Opacity, 0.0f, PixelRect))
  {
    mpRenderer->FillRoundedRect(PixelRect, Color, Opacity, RadiusTopLeft, RadiusTopRight,
      RadiusBottomLeft, RadiusBottomRight);
  }
}

void TPixelCopySurface::FillRoundedRectWithPattern(const TRectT<int>& Rect,
  const TPointT<int>& PatternOrigin, TSurface* pPattern, float Opacity, float RadiusTopLeft,
  float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight)
{
  TRectT<int> PixelRect;
  if (SourceToDraw(pPattern, Opacity, false) && PrepareRect(Rect, Opacity, 0.0f, PixelRect))
  {
    // The origin passes through the integer conversion and so falls on a whole pixel, unlike the
    // float origins of the polygon and ellipse patterns.
    const TPointT<int> Origin = ToPixels(PatternOrigin);
    mpRenderer->FillRoundedRectWithBitmap(PixelRect,
      TPointT<float>((float)Origin.X(), (float)Origin.Y()), pPattern, Opacity, RadiusTopLeft,
      RadiusTopRight, RadiusBottomLeft, RadiusBottomRight);
  }
}

void TPixelCopySurface::StrokeCircle(const TPointT<float>& Center, const TColor& Color,
  float Radius, float Opacity, float Width)
{
  // A circle is an ellipse with equal radii, so the opacity, radius and clip tests are left to the
  // ellipse method.
  StrokeEllipse(Center, Color, Radius, Radius, Opacity, Width);
}

void TPixelCopySurface::FillCircle(const TPointT<float>& Center, const TColor& Color,
  float Radius, float Opacity)
{
  FillEllipse(Center, Color, Radius, Radius, Opacity);
}

void TPixelCopySurface::FillCircleWithPattern(const TPointT<float>& Center,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float Radius, float Opacity)
{
  FillEllipseWithPattern(Center, PatternOrigin, pPattern, Radius, Radius, Opacity);
}

void TPixelCopySurface::StrokeEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity, float Width)
{
  TPointT<float> PixelCenter;
  if (PrepareEllipse(Center, RadiusX, RadiusY, Opacity, Width, PixelCenter))
  {
    mpRenderer->DrawEllipse(PixelCenter, Color, RadiusX, RadiusY, Opacity, Width);
  }
}

void TPixelCopySurface::FillEllipse(const TPointT<float>& Center, const TColor& Color,
  float RadiusX, float RadiusY, float Opacity)
{
  TPointT<float> PixelCenter;
  if (PrepareEllipse(Center, RadiusX, RadiusY, Opacity, 0.0f, PixelCenter))
  {
    mpRenderer->FillEllipse(PixelCenter, Color, RadiusX, RadiusY, Opacity);
  }
}

void TPixelCopySurface::FillEllipseWithPattern(const TPointT<float>& Center,
  const TPointT<float>& PatternOrigin, TSurface* pPattern, float RadiusX, float RadiusY,
  float Opacity)
{
  TPointT<float> PixelCenter;
  if (SourceToDraw(pPattern, Opacity, false) &&
      PrepareEllipse(Center, RadiusX, RadiusY, Opacity, 0.0f, PixelCenter))
  {
    mpRenderer->FillEllipseWithBitmap(PixelCenter, ToPixels(PatternOrigin), pPattern, RadiusX,
      RadiusY, Opacity);
  }
}

void TPixelCopySurface::RecolorRect(const TRectT<int>& Rect, const TColor& BrightColor,
  const TColor& DarkColor, float BrightnessOffset)
{
  // Null for the kept colour means that no pixel is exempt.
  RecolorPixels(Rect, BrightColor, DarkColor, nullptr, BrightnessOffset);
}

void TPixelCopySurface::RecolorRectExceptColor(const TRectT<int>& Rect,
  const TColor& BrightColor, const TColor& DarkColor, const TColor& KeptColor,
  float BrightnessOffset)
{
  RecolorPixels(Rect, BrightColor, DarkColor, &KeptColor, BrightnessOffset);
}

void TPixelCopySurface::RecolorPixels(const TRectT<int>& Rect, const TColor& BrightColor,
  const TColor& DarkColor, const TColor* pKeptColor, float BrightnessOffset)
{
  TRectT<int> Area = ToPixels(Rect);
  if (Area.Intersect(mPixelClipRect).IsEmpty())
  {
    return;
  }

  // Bright pixels take the bright colour, dark ones the dark colour; the
  // offset shifts every weight toward bright.
  const auto Mix = [](int Weight, int Bright, int Dark) {
    // Weight 256 gives exactly the bright colour and 0 exactly the dark one. A brightness offset
    // can push the weight outside that range, so the result is clamped, not the weight.
    return std::clamp((Weight * Bright + (256 - Weight) * Dark) >> 8, 0, 255);
  };
  for (int y = Area.Top(); y < Area.Bottom(); ++y)
  {
    for (int x = Area.Left(); x < Area.Right(); ++x)
    {
      const TPointT<int> Point(x, y);
      const TColor Color = ColorAtPixel(Point);
      // The match is exact in all three channels and uses the colour as read back from the pixel,
      // not the one once drawn there.
      if (pKeptColor && Color.Red() == pKeptColor->Red() &&
          Color.Green() == pKeptColor->Green() && Color.Blue() == pKeptColor->Blue())
      {
        continue;
      }
      // The channel sum, 0 to 765, is mapped to 0 to 256. A grey of 128 sums to 384 and gets
      // weight 128; with an offset of 0.5, 382.5 is added and the weight becomes 256, the full
      // bright colour.
      const int Weight = (int)(((float)(Color.Red() + Color.Green() + Color.Blue()) +
        BrightnessOffset * 3.0f * 255.0f) / 765.0f * 256.0f);
      const TColor Recolored(Mix(Weight, BrightColor.Red(), DarkColor.Red()),
        Mix(Weight, BrightColor.Green(), DarkColor.Green()),
        Mix(Weight, BrightColor.Blue(), DarkColor.Blue()));
      // Written straight to the copier without another clip test, because the area was already cut
      // to the clip.
      mpPixelCopy->SetPixel(Point, ColorToPixel(Recolored));
    }
  }
}

void TPixelCopySurface::LuminanceHistogram(double Histogram[256], double& Mean) const
{
  // The caller's array may hold anything on entry, so it is cleared first. Every pixel of the
  // surface is counted, whatever the clip.
  std::fill(Histogram, Histogram + 256, 0.0);
  Mean = 0.0;

  for (int y = 0; y < mSize.Y(); ++y)
  {
    for (int x = 0; x < mSize.X(); ++x)
    {
      const TColor Color = ColorAtPixel(TPointT<int>(x, y));
      // The channels are weighted by their perceived brightness and the sum is cut to a whole bin:
      // pure green gives 0.587 * 255 = 149.685, which falls in bin 149.
      const int Bin = std::clamp(
        (int)(0.299 * Color.Red() + 0.587 * Color.Green() + 0.114 * Color.Blue()), 0, 255);
      Histogram[Bin] += 1.0;
      Mean += Bin;
    }
  }
  const double Count = (double)mSize.X() * (double)mSize.Y();
  // An empty surface keeps a mean of 0 instead of dividing by zero.
  if (Count > 0.0)
  {
    Mean /= Count;
  }
}

// -- Text ----------------------------------------------------------------------
//
// The standard fonts of the font engine draw the text. A missing font or an
// index outside 0 to 4 measures 0 and draws nothing.

namespace
{
  // The standard font of an index, null when there is none.
  TFont* sFontAt(int Index)
  {
    // The engine may be absent, so text calls made without it fall back to their empty results.
    TFontEngine* pEngine = TFontEngine::SInstance();
    return pEngine ? pEngine->Font(Index) : nullptr;
  }
}

int TPixelCopySurface::TextWidth(const TString& Text, int FontIndex) const
{
  TFont* pFont = sFontAt(FontIndex);
  return pFont ? pFont->TextWidth(*this, Text) : 0;
}

int TPixelCopySurface::CharWidth(TUnicodeChar Character, int FontIndex) const
{
  TFont* pFont = sFontAt(FontIndex);
  // A character is measured as a string of length one, so it takes the same path as TextWidth.
  return pFont ? pFont->TextWidth(*this, TString().AppendChar(Character)) : 0;
}

int TPixelCopySurface::TextHeight(const TString& Text, int FontIndex) const
{
  TFont* pFont = sFontAt(FontIndex);
  return pFont ? pFont->TextHeight(*this, Text) : 0;
}

int TPixelCopySurface::LineHeight(int FontIndex) const
{
  TFont* pFont = sFontAt(FontIndex);
  return pFont ? pFont->LineHeight(*this) : 0;
}

TPointT<int> TPixelCopySurface::DrawText(const TPointT<int>& Position, const TString& Text,
  const TColor& Color, int FontIndex)
{
  TFont* pFont = sFontAt(FontIndex);
  return pFont ? pFont->DrawText(*this, Position, Text, Color, 0, 1.0f, 1.0f) : TPointT<int>();
}

TPointT<int> TPixelCopySurface::DrawOrientedText(const TPointT<int>& Position,
  const TString& Text, const TColor& Color, int Orientation, int FontIndex)
{
  TFont* pFont = sFontAt(FontIndex);
  return pFont ? pFont->DrawOrientedText(*this, Position, Text, Color, Orientation, 1.0f, 1.0f,
    0) : TPointT<int>();
}

// -- Coordinates -------------------------------------------------------------

void TPixelCopySurface::SwitchToPixelCoordinates(TRectT<int>* pRect)
{
  // The rectangle must be converted before the factor is reset below, since afterwards ToPixels
  // would return it unchanged. A null pointer is allowed when only the surface is to be switched.
  if (!IsUnscaled() && pRect)
  {
    *pRect = ToPixels(*pRect);
  }
  // From here on logical units are pixels, so the logical clip takes over the pixel clip, which
  // itself does not change.
  mClipRect = mPixelClipRect;
  mScaleFactor = TFraction(1, 1);
}

void TPixelCopySurface::SetScaleFactorAndClipRect(TFraction ScaleFactor,
  const TRectT<int>& ClipRect)
{
  // The clip is stored as given, neither cut to the surface nor converted, and the pixel clip is
  // left alone. Passing the factor and clip read before SwitchToPixelCoordinates restores the
  // earlier state, provided the clip was not changed in between.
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
  // A reference to the member, so a caller that keeps it sees later clip changes; copy it to
  // remember the present clip.
  return mPixelClipRect;
}

TColor TPixelCopySurface::ColorAtPixel(const TPointT<int>& Point) const
{
  return PixelToColor(mpPixelCopy->GetPixel(Point));
}

void TPixelCopySurface::SetColorAtPixel(const TPointT<int>& Point, const TColor& Color)
{
  // A point outside the clip is ignored without notice, so callers need no test of their own.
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
  // Full opacity replaces the pixel without reading the old one, which also avoids the rounding of
  // the blend.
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
  // Value must already be in the surface's pixel layout, as ColorToPixel returns it; it is written
  // without conversion.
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
  // Multiplying before dividing keeps the fraction, and the division cuts toward zero: at 3/2, 3
  // becomes 4 and -3 becomes -4. The product with the numerator has to fit in an int.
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
  // Left and right edges are converted and the width is their difference, so rectangles that
  // adjoin in logical units also adjoin in pixels. At 3/2 a rectangle at 1 with width 3 covers 1
  // to 6, and its neighbour at 4 with width 3 covers 6 to 10: the widths 5 and 4 differ, but there
  // is no gap or overlap.
  return TRectT<int>(Left, Top, Rect.Right() * N / D - Left, Rect.Bottom() * N / D - Top);
}

bool TPixelCopySurface::IsUnscaled() const
{
  return mScaleFactor.Quotient() == 1.0;
}

void TPixelCopySurface::FillPixelRect(const TRectT<int>& Rect, unsigned int Value,
  float Opacity)
{
  // Rect must already be in pixels and cut to the clip, and the opacity above zero; FillRect and
  // FrameRect see to both before calling.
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
  // Reads the pixel, mixes it and writes it back, so the point must already have passed the clip
  // test. An opacity of 0.5 gives F = 128; one below 1/256 gives F = 0, which keeps the old
  // colour.
  const TColor Old = ColorAtPixel(Point);
  const int F = (int)(Opacity * 256.0f);
  const TColor Blended(gBlendChannel(Color.Red(), Old.Red(), F),
    gBlendChannel(Color.Green(), Old.Green(), F), gBlendChannel(Color.Blue(), Old.Blue(), F));
  mpPixelCopy->SetPixel(Point, ColorToPixel(Blended));
}
