#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Graphics/Source/Surface.h"

#include <map>

class TObservable;
template <class T> class TObservableBaseType;

// A tinted skin bitmap that fills the skin's panels, bars and buttons. The
// plain texture recolours its image with the tint and tiles it; the panel,
// button and round-button textures stretch it to the drawn size, shade it
// with the tint and keep the renderings in a small cache by pixel size.
// GUI thread only.
class TTexture : public TObserver
{
public:
  // The full path of the texture's image file.
  explicit TTexture(const TString& Path);
  ~TTexture() override;

  // Draw nothing (and load nothing) when the shape lies outside the clip.
  // A file that cannot be loaded raises TReadableException at the draw that
  // first needs it.
  void DrawRect(TSurface* pSurface, const TRectT<int>& Rect);
  // Radii top-left, top-right, bottom-left, bottom-right.
  void DrawRoundedRect(TSurface* pSurface, const TRectT<int>& Rect, float RadiusTopLeft,
    float RadiusTopRight, float RadiusBottomLeft, float RadiusBottomRight);
  void DrawCircle(TSurface* pSurface, const TPointT<float>& Center, float Radius);

  virtual int MaxCachedSurfaces() const { return 16; }
  // Loads the file into the texture's surface; without it a 10 x 10
  // placeholder takes its place and TReadableException is thrown.
  virtual void Reload();

  // A different tint empties the cache.
  void SetColor(const TColor& Color);
  TColor Color() const { return mColor; }
  // Drops the surface (the next draw loads the file again) and every
  // cached rendering.
  void ClearCache();

  const TString& Path() const { return mPath; }
  // The loaded texture or the rendering last drawn; null until a draw.
  TSurface* Surface() const { return mpSurface; }
  // The keys of the cached renderings in the cache's order (by height,
  // then width), with their use counts.
  TList<TPointT<int> > CachedSizes() const;
  int CachedUseCount(const TPointT<int>& Key) const;

  // The bounding box of a circle: its corner truncated, its side the
  // diameter rounded up.
  static TRectT<int> SCircleBounds(const TPointT<float>& Center, float Radius);

protected:
  virtual void DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect);
  virtual void DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
    const float Radii[4]);
  virtual void DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center,
    float Radius);

  // Loads and recolours the file when there is no surface.
  void PrepareRecoloredSurface();
  // The file stretched to StretchedSize x Scale pixels and shaded with the
  // tint; becomes the surface.
  void RenderStretched(const TPointT<int>& ShapeSize, const TFraction& Scale);
  // The logical size a shape's bounding box stretches the file to.
  virtual TPointT<int> StretchedSize(const TPointT<int>& ShapeSize,
    const TPointT<int>& TextureSize) const { return ShapeSize; }
  // Makes the cached rendering of the key the surface, rendering it first
  // when it is not cached.
  void UseCachedSurface(const TPointT<int>& Key, const TPointT<int>& ShapeSize,
    const TFraction& Scale);
  void AddCachedSurface(TSurface* pSurface, const TPointT<int>& Key);

  // 0 without shading.
  virtual float ShadingOpacity() const { return 0.0f; }

  TSurface::TPresentCallback ClearCacheCallback();

  TPtr<TSurface> mpSurface;
  TColor mColor;
  TString mPath;

private:
  struct TCachedSurface;
  struct TKeyLess
  {
    bool operator()(const TPointT<int>& First, const TPointT<int>& Second) const;
  };
  typedef std::map<TPointT<int>, TCachedSurface, TKeyLess,
    TStlAllocator<std::pair<const TPointT<int>, TCachedSurface> > > TCachedSurfaces;

  TCachedSurfaces* mpCachedSurfaces;
};

// A texture stretched along one axis to the panel's length (the width when
// horizontal, else the height), shaded by the skin's bevel amount and tiled
// along the other axis.
class TPanelTexture : public TTexture
{
public:
  // The bevel amount may be null: then there is no shading.
  TPanelTexture(const TString& Path, int Horizontal, TObservableBaseType<float>* pBevelAmount);
  ~TPanelTexture() override;

  int MaxCachedSurfaces() const override { return 8; }

  bool IsHorizontal() const { return mHorizontal != 0; }
  // 1 - log10 (bevel amount), clamped to 0..1, NaN counting as 0.
  static float SShadingOpacity(float BevelAmount);

protected:
  void DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect) override;
  void DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
    const float Radii[4]) override;
  void DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center,
    float Radius) override;

  float ShadingOpacity() const override;
  TPointT<int> StretchedSize(const TPointT<int>& ShapeSize,
    const TPointT<int>& TextureSize) const override;

  // The rendering for a shape's bounding box becomes the surface.
  virtual void PrepareStretchedSurface(TSurface* pTarget, const TRectT<int>& Bounds);

private:
  void OnBevelAmountChanged(TObservable* pSender, int Message);

  int mHorizontal;
  TWeakPtr<TObservableBaseType<float> > mpBevelAmount;
};

class TButtonTexture : public TPanelTexture
{
public:
  TButtonTexture(const TString& Path, int Horizontal, TObservableBaseType<float>* pBevelAmount)
    : TPanelTexture(Path, Horizontal, pBevelAmount) { }

  int MaxCachedSurfaces() const override { return 64; }
};

// Stretched in both directions to the shape's size; a rectangle is one blit.
class TRoundButtonTexture : public TPanelTexture
{
public:
  TRoundButtonTexture(const TString& Path, int Horizontal,
    TObservableBaseType<float>* pBevelAmount)
    : TPanelTexture(Path, Horizontal, pBevelAmount) { }

  int MaxCachedSurfaces() const override { return 64; }

protected:
  void DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect) override;
  TPointT<int> StretchedSize(const TPointT<int>& ShapeSize,
    const TPointT<int>&) const override { return ShapeSize; }
  void PrepareStretchedSurface(TSurface* pTarget, const TRectT<int>& Bounds) override;
};

// No image: the shapes are filled with the tint.
class TVoidRecolorableTexture : public TTexture
{
public:
  TVoidRecolorableTexture();

  void Reload() override { }

protected:
  void DrawClippedRect(TSurface* pSurface, const TRectT<int>& Rect) override;
  void DrawClippedRoundedRect(TSurface* pSurface, const TRectT<int>& Rect,
    const float Radii[4]) override;
  void DrawClippedCircle(TSurface* pSurface, const TPointT<float>& Center,
    float Radius) override;
};
