#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TSurface;

// An image of the skin (icons, logos, arrows) loaded lazily from a file of
// the resource folder into a surface of the graph port. Above 100 % it
// prefers a "@2x" (the scale's own) or "@4x" variant of its file. Its size
// is in logical units. A flush of the graph port's bitmap cache releases
// every bitmap's surface, so that each loads again for the new scale.
// GUI thread only.
class TBitmap : public TReferenceCountable, public TWeakReferenceable
{
public:
  // Path relative to the resource folder's "Skin" folder, or a full path.
  // Throws TReadableException when the file exists in neither place.
  explicit TBitmap(const TString& Path);
  ~TBitmap() override;

  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Loads when there is no surface yet.
  virtual TPointT<int> GetSize();
  virtual TPointT<int> GetDisplaySize();
  // (Re)loads the surface; throws TReadableException when the file cannot
  // be read.
  virtual void Load();
  // The source rectangle is in logical units of the bitmap's surface.
  virtual void DrawSection(TSurface* pTarget, const TPointT<int>& Position,
    const TRectT<int>& SourceRect, float Opacity);

  TPointT<int> Size() { return GetSize(); }
  const TString& Path() const { return mPath; }

  bool HasColorKey() const { return mHasColorKey; }
  TColor ColorKey() const { return mColorKey; }
  // Switching it off leaves the surface's key; drawing stops using it.
  void SetColorKey(bool On, const TColor& Color);

  // The loaded surface, null before the first use or after a release.
  TSurface* Surface() const { return mpSurface; }
  // 0 at an interface scale of exactly 5/4: the size is the pixel size.
  bool IsScaled() const { return mIsScaled != 0; }

  void Draw(TSurface* pTarget, const TPointT<int>& Position, float Opacity);

  // Lets every live bitmap drop its surface; the graph port's flush calls it.
  static void SReleaseAllSurfaces();

  // The graphics start-up makes a fresh file-existence cache and installs
  // the graph port's flush; the shut-down destroys the cache.
  static void SInit();
  static void SExit();

  // Whether a path exists, asked once per path while the cache lives.
  static bool SFileExists(const TString& Path);
  static bool SHasFileExistenceCache();
  static int SNumberOfLiveBitmaps();

  // Where bitmaps read the interface scale; null reads
  // TGraphPort::SUIScaleFactor. Tests install a scale of their own.
  typedef TFraction (*TScaleFactorFunc)();
  static void SSetScaleFactorFunc(TScaleFactorFunc pFunc);
  static TFraction SScaleFactor();

protected:
  void ReleaseSurface();

  TString mPath;
  bool mHasColorKey;
  TColor mColorKey;
  int mIsScaled;
  TPtr<TSurface> mpSurface;

private:
  TSurface* CreateSurfaceFromFile(const TString& File, bool Opaque);
  void DrawUnscaled(TSurface* pTarget, const TPointT<int>& Position, float Opacity);
};

// A bitmap drawn as a tint: the image's brightness becomes the coverage of
// the bright colour. The dark colour is kept for the bitmap views.
class TRecolorableBitmap : public TBitmap
{
public:
  explicit TRecolorableBitmap(const TString& Path);

  void DrawSection(TSurface* pTarget, const TPointT<int>& Position,
    const TRectT<int>& SourceRect, float Opacity) override;

  void SetColors(const TColor& BrightColor, const TColor& DarkColor);
  void ClearColors() { mIsRecolored = false; }
  bool IsRecolored() const { return mIsRecolored; }
  TColor BrightColor() const { return mBrightColor; }
  TColor DarkColor() const { return mDarkColor; }

private:
  bool mIsRecolored;
  TColor mBrightColor;
  TColor mDarkColor;
};

// An empty off-screen bitmap of a logical size that its owner draws into;
// it starts black.
class TCustomBitmap : public TBitmap
{
public:
  explicit TCustomBitmap(const TPointT<int>& Size);

  TPointT<int> GetSize() override { return mSize; }
  void Load() override;

private:
  TPointT<int> mSize;
};
