/*
 * Paints rectangles, rounded rectangles and circles with an image tinted in a settable colour. The
 * Draw methods drop shapes outside the clip rectangle and pass the others to the DrawClipped
 * methods, where the kinds of texture differ. The base class loads and recolours its file once and
 * tiles it, panels and round buttons draw renderings cached by pixel size, and the plain kind
 * fills with the colour alone. mpSurface is the image in use, so a Prepare method has to set it
 * before each paint with an image. Clearing the cache, as a new colour does, makes the next such
 * draw start from the file again.
 */
#include "Framework/Graphics/Source/Texture.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/GraphPort.h"

#include <cmath>

namespace
{
  // Renderings younger than this are evicted only when nothing is older,
  // so that the sizes drawn in every frame stay cached.
  const float kEvictionAgeMs = 200.0f;
  // Counts stop here, so entries used more often than this compare as equal when the least used
  // one is sought.
  const int kMaxUseCount = 100;

  TPointT<int> SToPixels(const TPointT<int>& Size, const TFraction& Scale)
  {
    // Multiplying before dividing keeps the fraction until the end: 15 units at a scale of 3/2
    // become 45 / 2 = 22 pixels.
    return TPointT<int>(Size.X() * Scale.Numerator() / Scale.Denominator(),
      Size.Y() * Scale.Numerator() / Scale.Denominator());
  }

  bool SIsClippedAway(TSurface* pSurface, const TRectT<int>& Bounds)
  {
    TRectT<int> Visible(Bounds);
    Visible.Intersect(pSurface->ClipRect());
    return Visible.IsEmpty();
  }

  TRectT<int> SWholeSurface(TSurface* pSurface)
  {
    return TRectT<int>(0, 0, pSurface->Size().X(), pSurface->Size().Y());
  }
}

// One rendering in the cache. Age and use count decide which entry is evicted, and the reference
// held here keeps the surface alive while mpSurface points to another.
struct TTexture::TCachedSurface
{
  TPtr<TSurface> mpSurface;
  // Started when the entry is inserted, never restarted.
  TTimeStamp mCreated;
  int mUseCount = 0;
};

// Packs the low 16 bits of Y above those of X, so (3, 2) becomes 2 * 65536 + 3 = 131075. The
// arithmetic is unsigned because a large Y would overflow an int. Lengths that differ by a
// multiple of 65536 would be the same key.
bool TTexture::TKeyLess::operator()(const TPointT<int>& First, const TPointT<int>& Second) const
{
  const auto Order = [](const TPointT<int>& Key) {
    return (unsigned int)(Key.Y() & 0xffff) * 65536u + (unsigned int)(Key.X() & 0xffff);
  };
  return Order(First) < Order(Second);
}

// -------------------------------------------------------------------------------------------------

TTexture::TTexture(const TString& Path)
  : TObserver(TThreadManager::kGui), mColor(0, 0, 0), mPath(Path),
    mpCachedSurfaces(new TCachedSurfaces())
{
}

TTexture::~TTexture()
{
  delete mpCachedSurfaces;
}

// Handed over with the surfaces this texture keeps, so that a surface that loses its pixels can
// have the texture rebuilt on the next draw. X11 surfaces never call it.
TSurface::TPresentCallback TTexture::ClearCacheCallback()
{
  return TSurface::TPresentCallback(this, &TTexture::ClearCache);
}

TRectT<int> TTexture::SCircleBounds(const TPointT<float>& Center, float Radius)
{
  // The diameter is rounded up and the corner cut towards zero: a radius of 2.3 around (10, 10)
  // gives the corner (7, 7) and a side of 5.
  const int Side = (int)std::ceil(2.0f * Radius);
  return TRectT<int>((int)(Center.X() - Radius), (int)(Center.Y() - Radius), Side, Side);
}

void TTexture::DrawRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  // Returning early also spares loading and stretching the image for a shape that would not show.
  if (!SIsClippedAway(pSurface, Rect))
  {
    DrawClippedRect(pSurface, Rect);
  }
}

void TTexture::DrawRoundedRect(TSurface* pSurface, const TRectT<int>& Rect, float RadiusTopLeft,
  float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight)
{
  if (!SIsClippedAway(pSurface, Rect))
  {
    // The DrawClippedRoundedRect methods read the radii by index, so this order must stay: top
    // left, top right, bottom left, bottom right.
    const float Radii[4] = { RadiusTopLeft, RadiusTopRight, RadiusBottomLeft, RadiusBottomRight };
    DrawClippedRoundedRect(pSurface, Rect, Radii);
  }
}

void TTexture::DrawCircle(TSurface* pSurface, const TPointT<float>& Center, float Radius)
{
  if (!SIsClippedAway(pSurface, SCircleBounds(Center, Radius)))
  {
    DrawClippedCircle(pSurface, Center, Radius);
  }
}

void TTexture::Reload()
{
  // Dropped first, so that a null after the attempt means that this load failed.
  mpSurface = nullptr;
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  if (pGraphPort)
  {
    try
    {
      mpSurface = pGraphPort->CreateSurfaceFromFile(mPath, 0, ClearCacheCallback(), true);
    }
    catch (const TReadableException&)
    {
      // Logged when it was raised.
    }
  }

  if (!mpSurface)
  {
    // A small surface stays behind before the throw. PrepareRecoloredSurface then finds mpSurface
    // set, so a plain texture with a missing file reports it once and not with every draw.
    if (pGraphPort)
    {
      mpSurface = pGraphPort->CreateOffscreenSurface(TPointT<int>(10, 10), 0,
        ClearCacheCallback());
    }
    // Logged as it is created.
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load the resource file: '%s'.\n\nPlease reinstall the application using "
      "the latest installer from $MProductHomeURL!", mPath));
  }
}

void TTexture::PrepareRecoloredSurface()
{
  // The tint goes onto the loaded pixels themselves, so it may be applied only once after each
  // load. A new colour takes effect because ClearCache sets mpSurface to null.
  if (!mpSurface)
  {
    Reload();
    mpSurface->RecolorRect(SWholeSurface(mpSurface), mColor, TColor(0, 0, 0), 0.5f);
  }
}

void TTexture::DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  PrepareRecoloredSurface();
  // The pattern starts at the target's origin and not at the rectangle's corner, so neighbouring
  // shapes continue one pattern without a seam.
  pSurface->TileRect(Rect, TPointT<int>(0, 0), mpSurface, 1.0f);
}

void TTexture::DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
  const float Radii[4])
{
  PrepareRecoloredSurface();
  pSurface->FillRoundedRectWithPattern(Rect, TPointT<int>(0, 0), mpSurface, 1.0f,
    Radii[0], Radii[1], Radii[2], Radii[3]);
}

void TTexture::DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center, float Radius)
{
  PrepareRecoloredSurface();
  pSurface->FillCircleWithPattern(Center, TPointT<float>(0.0f, 0.0f), mpSurface, Radius, 1.0f);
}

void TTexture::RenderStretched(const TPointT<int>& ShapeSize, const TFraction& Scale)
{
  // Each new size starts from the file, so an image already stretched and tinted is not stretched
  // again. Reload throws unless there is a graph port and a surface, which is why neither is
  // checked below.
  Reload();

  TGraphPort& GraphPort = *TSingleton<TGraphPort>::SInstance();
  // For a horizontal panel of 200 by 30 with a file of 8 by 24 at a scale of 2, the logical size
  // is 200 by 24 and the pixel size 400 by 48.
  const TPointT<int> LogicalSize = StretchedSize(ShapeSize, mpSurface->Size());
  const TPointT<int> PixelSize = SToPixels(LogicalSize, Scale);
  if (PixelSize != mpSurface->Size())
  {
    // The copy is the source of the stretch, which frees mpSurface to take the new surface. It
    // lives only to the end of this block and so gets an empty callback.
    TPtr<TSurface> pCopy = GraphPort.CreateOffscreenSurface(mpSurface->Size(), 0,
      TSurface::TPresentCallback());
    pCopy->Blit(TPointT<int>(0, 0), mpSurface, SWholeSurface(mpSurface), false, 1.0f);

    mpSurface = GraphPort.CreateOffscreenSurface(PixelSize, 0, ClearCacheCallback());
    mpSurface->StretchBlit(SWholeSurface(mpSurface), pCopy, SWholeSurface(pCopy), 1.0f);
  }

  // Also at the file's own size: a panel of that length is tinted like
  // every other.
  mpSurface->FillRect(SWholeSurface(mpSurface), mColor, ShadingOpacity());
  // In the target's units, so that a blit of the logical size copies it
  // whole.
  mpSurface->SetScaleFactor(Scale);
}

void TTexture::UseCachedSurface(const TPointT<int>& Key, const TPointT<int>& ShapeSize,
  const TFraction& Scale)
{
  // Both branches leave mpSurface set to the rendering for the key. When RenderStretched throws,
  // nothing is added, so the next draw of this size tries again.
  TCachedSurfaces::iterator Found = mpCachedSurfaces->find(Key);
  if (Found != mpCachedSurfaces->end())
  {
    mpSurface = Found->second.mpSurface;
  }
  else
  {
    RenderStretched(ShapeSize, Scale);
    AddCachedSurface(mpSurface, Key);
    Found = mpCachedSurfaces->find(Key);
  }
  // A new entry passes through here too, so its count is 1 after the first draw.
  if (Found != mpCachedSurfaces->end() && Found->second.mUseCount < kMaxUseCount)
  {
    ++Found->second.mUseCount;
  }
}

void TTexture::AddCachedSurface(TSurface* pSurface, const TPointT<int>& Key)
{
  // Makes room by evicting one entry: the least used of those past the age limit, else the oldest.
  // With ages of 50, 300 and 900 ms and counts of 2, 9 and 4, the third goes, because the first is
  // too young. The check for an empty cache keeps erase from getting the end iterator when the
  // maximum is 0.
  if ((int)mpCachedSurfaces->size() >= MaxCachedSurfaces() && !mpCachedSurfaces->empty())
  {
    TCachedSurfaces::iterator Rarest = mpCachedSurfaces->end();
    TCachedSurfaces::iterator Oldest = mpCachedSurfaces->end();
    // Below any real age, so the first entry visited becomes the oldest so far and Oldest is valid
    // after the loop.
    float OldestAge = -1.0f;
    for (TCachedSurfaces::iterator Iter = mpCachedSurfaces->begin();
         Iter != mpCachedSurfaces->end(); ++Iter)
    {
      const float Age = Iter->second.mCreated.DiffInMs();
      if (Age > kEvictionAgeMs &&
          (Rarest == mpCachedSurfaces->end() ||
           Iter->second.mUseCount < Rarest->second.mUseCount))
      {
        Rarest = Iter;
      }
      if (Age > OldestAge)
      {
        OldestAge = Age;
        Oldest = Iter;
      }
    }
    mpCachedSurfaces->erase((Rarest != mpCachedSurfaces->end()) ? Rarest : Oldest);
  }

  // insert leaves an existing entry untouched, so the key must not be in the cache yet;
  // UseCachedSurface gets here only after a failed look-up.
  TCachedSurface Entry;
  Entry.mpSurface = pSurface;
  mpCachedSurfaces->insert(std::make_pair(Key, Entry));
}

void TTexture::SetColor(const TColor& Color)
{
  // The tint is part of every rendering, so a change discards them all, while setting the same
  // colour again costs nothing.
  if (Color != mColor)
  {
    ClearCache();
    mColor = Color;
  }
}

void TTexture::ClearCache()
{
  mpSurface = nullptr;
  mpCachedSurfaces->clear();
}

TList<TPointT<int> > TTexture::CachedSizes() const
{
  TList<TPointT<int> > Sizes;
  for (const auto& Entry : *mpCachedSurfaces)
  {
    Sizes.Append(Entry.first);
  }
  return Sizes;
}

int TTexture::CachedUseCount(const TPointT<int>& Key) const
{
  const TCachedSurfaces::const_iterator Found = mpCachedSurfaces->find(Key);
  // -1 marks a size that is not cached.
  return (Found != mpCachedSurfaces->end()) ? Found->second.mUseCount : -1;
}

// -------------------------------------------------------------------------------------------------

TPanelTexture::TPanelTexture(const TString& Path, int Horizontal,
  TObservableBaseType<float>* pBevelAmount)
  : TTexture(Path), mHorizontal(Horizontal), mpBevelAmount(pBevelAmount)
{
  if (pBevelAmount)
  {
    pBevelAmount->AddObserver(TObservable::TObserverCallback(this,
      &TPanelTexture::OnBevelAmountChanged), TObservable::kDeliverInObserverThread);
  }
}

TPanelTexture::~TPanelTexture()
{
}

float TPanelTexture::SShadingOpacity(float BevelAmount)
{
  // Equals 1 - log10 of the amount, held between 0 and 1: amounts from 0 to 1 give 1, 3.16 gives
  // about 0.5, and 10 or more gives 0. An amount of 0 gives infinity before the limit applies. A
  // negative one has no logarithm and ends as 0.
  const float Opacity = 2.0f - (1.0f + std::log10(BevelAmount));
  if (std::isnan(Opacity))
  {
    return 0.0f;
  }
  return std::min(1.0f, std::max(0.0f, Opacity));
}

float TPanelTexture::ShadingOpacity() const
{
  // A bevel amount that is gone, or was never given, shades nothing.
  const TObservableBaseType<float>* pBevelAmount = mpBevelAmount.Object();
  return pBevelAmount ? SShadingOpacity(pBevelAmount->Value()) : 0.0f;
}

void TPanelTexture::OnBevelAmountChanged(TObservable* pSender, int Message)
{
  (void)pSender;
  // The shading is baked into the cached renderings, so they have to be rendered anew with the
  // changed amount.
  if (Message == TObservable::kChanged)
  {
    ClearCache();
  }
}

void TPanelTexture::PrepareStretchedSurface(TSurface* pTarget, const TRectT<int>& Bounds)
{
  const TFraction Scale = pTarget->ScaleFactor();
  const int Length = mHorizontal ? Bounds.Width() : Bounds.Height();
  const int PixelLength = Length * Scale.Numerator() / Scale.Denominator();
  // Only the stretched side enters the key. Horizontal panels of 200 by 30 and 200 by 40 at a
  // scale of 2 both use (400, 0) and share one rendering.
  const TPointT<int> Key = mHorizontal ? TPointT<int>(PixelLength, 0) :
    TPointT<int>(0, PixelLength);

  UseCachedSurface(Key, TPointT<int>(Bounds.Width(), Bounds.Height()), Scale);
}

TPointT<int> TPanelTexture::StretchedSize(const TPointT<int>& ShapeSize,
  const TPointT<int>& TextureSize) const
{
  // The side across the panel keeps the file's own size, and tiling covers a shape that is
  // thicker.
  return mHorizontal ? TPointT<int>(ShapeSize.X(), TextureSize.Y()) :
    TPointT<int>(TextureSize.X(), ShapeSize.Y());
}

void TPanelTexture::DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  PrepareStretchedSurface(pSurface, Rect);
  // Starts at the rectangle's corner, unlike the base class, because the rendering was stretched
  // to this shape and must line up with its edges.
  pSurface->TileRect(Rect, TPointT<int>(Rect.Left(), Rect.Top()), mpSurface, 1.0f);
}

void TPanelTexture::DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
  const float Radii[4])
{
  PrepareStretchedSurface(pSurface, Rect);
  pSurface->FillRoundedRectWithPattern(Rect, TPointT<int>(Rect.Left(), Rect.Top()), mpSurface,
    1.0f, Radii[0], Radii[1], Radii[2], Radii[3]);
}

void TPanelTexture::DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center,
  float Radius)
{
  const TRectT<int> Bounds = SCircleBounds(Center, Radius);
  PrepareStretchedSurface(pSurface, Bounds);
  // The pattern starts at the corner of the same bounds that gave the rendering its size, so the
  // two must come from one SCircleBounds call.
  pSurface->FillCircleWithPattern(Center,
    TPointT<float>((float)Bounds.Left(), (float)Bounds.Top()), mpSurface, Radius, 1.0f);
}

// -------------------------------------------------------------------------------------------------

void TRoundButtonTexture::PrepareStretchedSurface(TSurface* pTarget, const TRectT<int>& Bounds)
{
  const TFraction Scale = pTarget->ScaleFactor();
  const TPointT<int> ShapeSize(Bounds.Width(), Bounds.Height());
  // Both sides enter the key, so unlike panels, buttons of one width but different heights get
  // separate renderings.
  UseCachedSurface(SToPixels(ShapeSize, Scale), ShapeSize, Scale);
}

void TRoundButtonTexture::DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  PrepareStretchedSurface(pSurface, Rect);
  // Copied once without tiling. The source rectangle is in logical units and relies on the scale
  // factor that RenderStretched gave the surface.
  pSurface->Blit(TPointT<int>(Rect.Left(), Rect.Top()), mpSurface,
    TRectT<int>(0, 0, Rect.Width(), Rect.Height()), false, 1.0f);
}

// -------------------------------------------------------------------------------------------------

TVoidRecolorableTexture::TVoidRecolorableTexture()
  : TTexture(TString())
{
}

void TVoidRecolorableTexture::DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect)
{
  // The colour is read at each draw and no image is prepared, so the empty path given to the base
  // class is not loaded here.
  pSurface->FillRect(Rect, mColor, 1.0f);
}

void TVoidRecolorableTexture::DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
  const float Radii[4])
{
  pSurface->FillRoundedRect(Rect, mColor, 1.0f, Radii[0], Radii[1], Radii[2], Radii[3]);
}

void TVoidRecolorableTexture::DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center,
  float Radius)
{
  pSurface->FillCircle(Center, mColor, Radius, 1.0f);
}
