#include "Framework/Application/Source/Bitmap.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/PixelCopyGraphPort.h"
#include "Framework/Graphics/Source/Surface.h"

#include <FreeImage.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
  typedef std::map<TString, bool, std::less<TString>,
    TStlAllocator<std::pair<const TString, bool> > > TFileExistenceCache;

  // Process-wide, GUI thread.
  TFileExistenceCache* spFileExistenceCache = nullptr;
  TBitmap::TScaleFactorFunc spScaleFactorFunc = nullptr;

  // Never destroyed: bitmaps of an instance that the host still holds at
  // process exit die after the statics.
  TList<TBitmap*>& SLiveBitmaps()
  {
    static TList<TBitmap*>* const spLiveBitmaps = new TList<TBitmap*>();
    return *spLiveBitmaps;
  }

  TString SSkinFolderPath()
  {
    TDirectory Skin = gApplicationResourceDir();
    Skin.Descend("Skin");
    return Skin.Path();
  }

  bool SMatchesBmp(const TString& Path)
  {
    TList<TString> Patterns;
    Patterns.Append(TString("*.bmp"));
    return gFileMatchesExtension(Path, Patterns);
  }

  TPointT<int> SLogicalSize(const TPointT<int>& PixelSize, const TFraction& Scale)
  {
    return TPointT<int>(PixelSize.X() * Scale.Denominator() / Scale.Numerator(),
      PixelSize.Y() * Scale.Denominator() / Scale.Numerator());
  }

  TPointT<int> SPixelSize(const TPointT<int>& LogicalSize, const TFraction& Scale)
  {
    return TPointT<int>(LogicalSize.X() * Scale.Numerator() / Scale.Denominator(),
      LogicalSize.Y() * Scale.Numerator() / Scale.Denominator());
  }

  // A fresh off-screen surface of the graph port, or null when none can be
  // made.
  TSurface* SCreateOffscreenSurface(const TPointT<int>& Size,
    const TSurface::TPresentCallback& Callback)
  {
    TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
    if (!pGraphPort)
    {
      return nullptr;
    }
    try
    {
      return pGraphPort->CreateOffscreenSurface(Size, 0, Callback);
    }
    catch (const TReadableException&)
    {
      // Logged when it was raised.
      return nullptr;
    }
  }
}

// -------------------------------------------------------------------------------------------------

TBitmap::TBitmap(const TString& Path)
  : mPath(Path), mHasColorKey(false), mColorKey(0, 0, 0), mIsScaled(1)
{
  if (mPath.IsNotEmpty() && !SFileExists(mPath) && !SFileExists(SSkinFolderPath() + mPath))
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load the resource file: '%s'.\n\nPlease reinstall the application using "
      "the latest installer from $MProductHomeURL !", mPath));
  }
  SLiveBitmaps().Append(this);
}

TBitmap::~TBitmap()
{
  SLiveBitmaps().FindAndDeleteLast(this);
}

namespace
{
  // The pixel size from the image file's header, without its pixels.
  bool gImageFileSize(const TString& File, TPointT<int>& rSize)
  {
    const std::string Path = File.StdCString(TString::kFileSystemEncoding);
    const FREE_IMAGE_FORMAT Format = FreeImage_GetFileType(Path.c_str(), 0);
    if (Format == FIF_UNKNOWN)
    {
      return false;
    }
    FIBITMAP* pImage = FreeImage_Load(Format, Path.c_str(), FIF_LOAD_NOPIXELS);
    if (!pImage)
    {
      return false;
    }
    rSize = TPointT<int>((int)FreeImage_GetWidth(pImage), (int)FreeImage_GetHeight(pImage));
    FreeImage_Unload(pImage);
    return true;
  }
}

TPointT<int> TBitmap::GetSize()
{
  if (!mpSurface)
  {
    // Without a display there are no surfaces, but views built headless
    // (hosts scan and render without one) still get their sizes.
    const TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
    TPointT<int> FileSize;
    if (mPath.IsNotEmpty() && (!pGraphPort || !pGraphPort->CanCreateSurfaces()) &&
      gImageFileSize(SFileExists(mPath) ? mPath : SSkinFolderPath() + mPath, FileSize))
    {
      return FileSize;
    }
    Load();
  }
  if (mIsScaled)
  {
    return SLogicalSize(mpSurface->Size(), mpSurface->ScaleFactor());
  }
  return mpSurface->Size();
}

TPointT<int> TBitmap::GetDisplaySize()
{
  return TBitmap::GetSize();
}

TSurface* TBitmap::CreateSurfaceFromFile(const TString& File, bool Opaque)
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  if (!pGraphPort)
  {
    return nullptr;
  }
  try
  {
    return pGraphPort->CreateSurfaceFromFile(File, 0,
      TSurface::TPresentCallback(this, &TBitmap::ReleaseSurface), Opaque);
  }
  catch (const TReadableException&)
  {
    // The graph port's message is in the log; the bitmap reports its own.
    return nullptr;
  }
}

void TBitmap::Load()
{
  ReleaseSurface();
  mIsScaled = 1;

  const TString File = SFileExists(mPath) ? mPath : SSkinFolderPath() + mPath;
  const TFraction UI = SScaleFactor();
  const bool Opaque = SMatchesBmp(mPath);
  const TString VariantBase = gExtractPath(File).Path() + gCutExtensionAndPath(File) + "@";
  const TString Extension = "." + gExtractFileExtension(mPath);

  if (UI > TFraction(4, 4))
  {
    const TString Variant = VariantBase +
      ToString((float)UI.Numerator() / (float)UI.Denominator(), TString("%.9g")) + "x" +
      Extension;
    if (SFileExists(Variant))
    {
      mpSurface = CreateSurfaceFromFile(Variant, Opaque);
      if (mpSurface)
      {
        mpSurface->SetScaleFactor(UI);
      }
    }
  }

  if (!mpSurface)
  {
    if (UI > TFraction(5, 4))
    {
      // The "@4x" variant serves every scale above 125 %.
      const TString Variant = VariantBase + "4x" + Extension;
      if (SFileExists(Variant))
      {
        mpSurface = CreateSurfaceFromFile(Variant, Opaque);
        if (mpSurface)
        {
          mpSurface->SetScaleFactor(TFraction(4, 1));
          if (!mpSurface->AlphaMask())
          {
            const TPointT<int> LogicalSize = SLogicalSize(mpSurface->Size(), TFraction(4, 1));
            TPtr<TSurface> pScaled = SCreateOffscreenSurface(SPixelSize(LogicalSize, UI),
              TSurface::TPresentCallback(this, &TBitmap::ReleaseSurface));
            if (pScaled)
            {
              pScaled->SetScaleFactor(UI);
              pScaled->Blit(TPointT<int>(0, 0), mpSurface,
                TRectT<int>(0, 0, LogicalSize.X(), LogicalSize.Y()), false, 1.0f);
              mpSurface = pScaled;
            }
          }
        }
      }
    }
    else if (UI == TFraction(5, 4))
    {
      mIsScaled = 0;
    }
  }

  if (!mpSurface)
  {
    mpSurface = CreateSurfaceFromFile(File, Opaque);
    if (mpSurface && !mIsScaled)
    {
      mpSurface->SetScaleFactor(UI);
    }
  }
  if (!mpSurface)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load the resource file: '%s'.", mPath));
  }

  if (mHasColorKey)
  {
    SetColorKey(true, mColorKey);
  }
}

void TBitmap::DrawSection(TSurface* pTarget, const TPointT<int>& Position,
  const TRectT<int>& SourceRect, float Opacity)
{
  if (!mpSurface)
  {
    Load();
  }
  if (mpSurface->AlphaMask())
  {
    pTarget->BlitAlphaMasked(Position, mpSurface, SourceRect, Opacity);
  }
  else
  {
    pTarget->Blit(Position, mpSurface, SourceRect, mHasColorKey, Opacity);
  }
}

void TBitmap::SetColorKey(bool On, const TColor& Color)
{
  mHasColorKey = On;
  mColorKey = Color;
  if (On && mpSurface)
  {
    mpSurface->SetColorKey(Color);
  }
}

void TBitmap::Draw(TSurface* pTarget, const TPointT<int>& Position, float Opacity)
{
  if (!mpSurface)
  {
    Load();
  }
  if (mIsScaled)
  {
    const TPointT<int> Size = GetSize();
    DrawSection(pTarget, Position, TRectT<int>(0, 0, Size.X(), Size.Y()), Opacity);
  }
  else
  {
    DrawUnscaled(pTarget, Position, Opacity);
  }
}

void TBitmap::DrawUnscaled(TSurface* pTarget, const TPointT<int>& Position, float Opacity)
{
  // One image pixel per screen pixel, centred in the box the pixel size
  // would take in logical units.
  TPtr<TSurface> pSurface = mpSurface;
  const TPointT<int> Size = pSurface->Size();
  const TFraction Scale = pSurface->ScaleFactor();
  const int dx = (int)std::lround(0.5f *
    (float)(Size.X() - Size.X() * Scale.Denominator() / Scale.Numerator()));
  const int dy = (int)std::lround(0.5f *
    (float)(Size.Y() - Size.Y() * Scale.Denominator() / Scale.Numerator()));

  const TFraction TargetScale = pTarget->ScaleFactor();
  const TRectT<int> TargetClip = pTarget->ClipRect();
  TRectT<int> Rect(Position.X() + dx, Position.Y() + dy, Size.X(), Size.Y());
  pTarget->SwitchToPixelCoordinates(&Rect);

  const TFraction SourceScale = pSurface->ScaleFactor();
  const TRectT<int> SourceClip = pSurface->ClipRect();
  pSurface->SwitchToPixelCoordinates(nullptr);

  try
  {
    DrawSection(pTarget, TPointT<int>(Rect.Left(), Rect.Top()),
      TRectT<int>(0, 0, Size.X(), Size.Y()), Opacity);
  }
  catch (...)
  {
    pSurface->SetScaleFactorAndClipRect(SourceScale, SourceClip);
    pTarget->SetScaleFactorAndClipRect(TargetScale, TargetClip);
    throw;
  }
  pSurface->SetScaleFactorAndClipRect(SourceScale, SourceClip);
  pTarget->SetScaleFactorAndClipRect(TargetScale, TargetClip);
}

void TBitmap::ReleaseSurface()
{
  mpSurface = nullptr;
}

void TBitmap::SReleaseAllSurfaces()
{
  TList<TBitmap*>& Bitmaps = SLiveBitmaps();
  for (int i = 0; i < Bitmaps.Size(); ++i)
  {
    Bitmaps[i]->ReleaseSurface();
  }
}

void TBitmap::SInit()
{
  delete spFileExistenceCache;
  spFileExistenceCache = new TFileExistenceCache();
  TPixelCopyGraphPort::SSetFlushBitmapsFunc(SReleaseAllSurfaces);
}

void TBitmap::SExit()
{
  TPixelCopyGraphPort::SSetFlushBitmapsFunc(nullptr);
  delete spFileExistenceCache;
  spFileExistenceCache = nullptr;
  SLiveBitmaps().Empty();
}

bool TBitmap::SFileExists(const TString& Path)
{
  if (!spFileExistenceCache)
  {
    return TFile(Path, TByteOrder::kSystemByteOrder).Exists();
  }
  const TFileExistenceCache::const_iterator Found = spFileExistenceCache->find(Path);
  if (Found != spFileExistenceCache->end())
  {
    return Found->second;
  }
  const bool Exists = TFile(Path, TByteOrder::kSystemByteOrder).Exists();
  spFileExistenceCache->insert(std::make_pair(Path, Exists));
  return Exists;
}

bool TBitmap::SHasFileExistenceCache()
{
  return spFileExistenceCache != nullptr;
}

int TBitmap::SNumberOfLiveBitmaps()
{
  return SLiveBitmaps().Size();
}

void TBitmap::SSetScaleFactorFunc(TScaleFactorFunc pFunc)
{
  spScaleFactorFunc = pFunc;
}

TFraction TBitmap::SScaleFactor()
{
  return spScaleFactorFunc ? spScaleFactorFunc() : TGraphPort::SUIScaleFactor();
}

// -------------------------------------------------------------------------------------------------

TRecolorableBitmap::TRecolorableBitmap(const TString& Path)
  : TBitmap(Path), mIsRecolored(false), mBrightColor(255, 255, 255), mDarkColor(0, 0, 0)
{
}

void TRecolorableBitmap::DrawSection(TSurface* pTarget, const TPointT<int>& Position,
  const TRectT<int>& SourceRect, float Opacity)
{
  if (!mIsRecolored)
  {
    TBitmap::DrawSection(pTarget, Position, SourceRect, Opacity);
    return;
  }
  if (!mpSurface)
  {
    Load();
  }
  if (mpSurface->AlphaMask())
  {
    pTarget->BlitTintedAlphaMasked(Position, mBrightColor, mpSurface, SourceRect, Opacity);
  }
  else
  {
    pTarget->BlitTinted(Position, mBrightColor, mpSurface, SourceRect, Opacity);
  }
}

void TRecolorableBitmap::SetColors(const TColor& BrightColor, const TColor& DarkColor)
{
  mIsRecolored = true;
  mBrightColor = BrightColor;
  mDarkColor = DarkColor;
}

// -------------------------------------------------------------------------------------------------

TCustomBitmap::TCustomBitmap(const TPointT<int>& Size)
  : TBitmap(TString()), mSize(Size)
{
}

void TCustomBitmap::Load()
{
  ReleaseSurface();
  const TFraction UI = SScaleFactor();
  mpSurface = SCreateOffscreenSurface(SPixelSize(mSize, UI),
    TSurface::TPresentCallback(this, &TCustomBitmap::ReleaseSurface));
  if (!mpSurface)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to create an offscreen surface."));
  }
  mpSurface->SetScaleFactor(UI);
  mpSurface->Fill(TColor(0, 0, 0));
}
