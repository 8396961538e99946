// Draws every image of the plug-in's resource folder: icons, logos, window
// icons, cursors and textures. Run by the build with the folder to fill:
//   MorvexResourceGenerator <Morvex2.res> [--contact-sheet <file.png>]
// The contact sheet shows every image at 100 % and 200 % for review.

#include "Plugin/Entry/ResourceGenerator/Canvas.h"
#include "Plugin/Entry/ResourceGenerator/ImageFiles.h"
#include "Plugin/Entry/ResourceGenerator/Pictures.h"

#include <FreeImage.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

TCanvas gDraw(const TPicture& Picture, double Scale)
{
  TCanvas Canvas(int(std::lround(Picture.mWidth * Scale)),
    int(std::lround(Picture.mHeight * Scale)));
  TPainter Painter(Canvas, Scale);
  Picture.mpDraw(Painter);
  return Canvas;
}

TCanvas gDrawCursor(const TCursorPicture& Cursor)
{
  TCanvas Canvas(kCursorSize, kCursorSize);
  TPainter Painter(Canvas, 1.0);
  Cursor.mpDraw(Painter, true);
  Cursor.mpDraw(Painter, false);
  return Canvas;
}

TCanvas gDrawTexture(const TTexture& Texture)
{
  TCanvas Canvas(kTextureSize, kTextureSize);
  Texture.mpDraw(Canvas);
  return Canvas;
}

// Lays pictures out in rows on the editor's body colour.
class TContactSheet
{
public:
  void Add(const TCanvas& Picture, bool IsMask)
  {
    TCanvas Shown = Picture;
    if (IsMask)
    {
      // Masks show as the loader tints them: brightness is coverage.
      for (int Y = 0; Y < Shown.Height(); ++Y)
      {
        for (int X = 0; X < Shown.Width(); ++X)
        {
          TPixel& Pixel = Shown.At(X, Y);
          Pixel = TPixel { 1, 1, 1, Pixel.mAlpha * (Pixel.mRed + Pixel.mGreen + Pixel.mBlue) / 3 };
        }
      }
    }
    if (mX > kMargin && mX + Shown.Width() + kMargin > kWidth)
    {
      NewRow();
    }
    mItems.push_back(TItem { Shown, mX, mY });
    mX += Shown.Width() + kMargin;
    mRowHeight = std::max(mRowHeight, Shown.Height());
  }

  void NewRow()
  {
    if (mRowHeight > 0)
    {
      mY += mRowHeight + kMargin;
    }
    mX = kMargin;
    mRowHeight = 0;
  }

  TCanvas Render() const
  {
    TCanvas Sheet(kWidth, mY + mRowHeight + kMargin);
    TPainter Painter(Sheet, 1.0);
    Painter.SetColor(gRgb(39, 42, 43));
    Painter.Rect(0, 0, Sheet.Width(), Sheet.Height());
    for (const TItem& Item : mItems)
    {
      Painter.SetColor(gRgb(19, 20, 21));
      Painter.Rect(Item.mX - 2, Item.mY - 2, Item.mPicture.Width() + 4,
        Item.mPicture.Height() + 4);
      Sheet.Draw(Item.mPicture, Item.mX, Item.mY);
    }
    return Sheet;
  }

private:
  struct TItem
  {
    TCanvas mPicture;
    int mX, mY;
  };
  static constexpr int kWidth = 960, kMargin = 10;
  std::vector<TItem> mItems;
  int mX = kMargin, mY = kMargin, mRowHeight = 0;
};

TCanvas gEnlarged(const TCanvas& Picture, int Factor)
{
  TCanvas Result(Picture.Width() * Factor, Picture.Height() * Factor);
  for (int Y = 0; Y < Result.Height(); ++Y)
  {
    for (int X = 0; X < Result.Width(); ++X)
    {
      Result.At(X, Y) = Picture.At(X / Factor, Y / Factor);
    }
  }
  return Result;
}

bool gWrite(const std::string& Path, const TBytes& Bytes)
{
  if (!gWriteFileIfChanged(Path, Bytes))
  {
    std::fprintf(stderr, "MorvexResourceGenerator: cannot write '%s'\n", Path.c_str());
    return false;
  }
  return true;
}

int gRun(int ArgumentCount, char** ppArguments)
{
  std::string Folder, ContactSheetPath;
  for (int Index = 1; Index < ArgumentCount; ++Index)
  {
    const std::string Argument = ppArguments[Index];
    if (Argument == "--contact-sheet" && Index + 1 < ArgumentCount)
    {
      ContactSheetPath = ppArguments[++Index];
    }
    else if (Folder.empty())
    {
      Folder = Argument;
    }
    else
    {
      Folder.clear();
      break;
    }
  }
  if (Folder.empty())
  {
    std::fprintf(stderr,
      "usage: MorvexResourceGenerator <resource folder> [--contact-sheet <file.png>]\n");
    return 2;
  }

  bool Written = true;
  TContactSheet Sheet;
  for (const TPicture& Picture : gPictures())
  {
    for (const TPictureOutput& Output : Picture.mOutputs)
    {
      const TCanvas Canvas = gDraw(Picture, Output.mScale);
      Written &= gWrite(Folder + "/" + Output.mPath,
        Picture.mFormat == kFormatPng ? gEncodePng(Canvas) : gEncodeBmp(Canvas));
      if (Output.mScale <= 2.0)
      {
        Sheet.Add(Canvas, Picture.mFormat == kFormatMaskBmp);
      }
    }
  }

  Sheet.NewRow();
  std::vector<TCanvas> Cursors;
  for (const TCursorPicture& Cursor : gCursorPictures())
  {
    const TCanvas Canvas = gDrawCursor(Cursor);
    const std::string Base = Folder + "/Skin/Cursors/";
    Written &= gWrite(Base + Cursor.mName + ".gif", gEncodeCursorGif(Canvas));
    const TBytes Cur = gEncodeCur(Canvas, Cursor.mHotSpotX, Cursor.mHotSpotY);
    Written &= gWrite(Base + Cursor.mCurName + ".cur", Cur);
    if (Cursor.mCurName == "Default")
    {
      // The Windows window classes' own cursor.
      Written &= gWrite(Folder + "/Skin/Cursor_Default.cur", Cur);
    }
    Sheet.Add(gCursorPicture(Canvas), false);
    // The enlarged copy marks the hot spot.
    TCanvas Marked = gEnlarged(gCursorPicture(Canvas), 2);
    TPainter Marker(Marked, 2.0);
    Marker.SetColor(gRgb(255, 0, 255), 0.8);
    Marker.Rect(Cursor.mHotSpotX, Cursor.mHotSpotY, 1, 1);
    Cursors.push_back(Marked);
  }
  for (const TCanvas& Marked : Cursors)
  {
    Sheet.Add(Marked, false);
  }

  Sheet.NewRow();
  for (const TTexture& Texture : gTextures())
  {
    const TCanvas Canvas = gDrawTexture(Texture);
    Written &= gWrite(Folder + "/Skin/Textures/Default/" + Texture.mFileName,
      gEncodeBmp(Canvas));
    Sheet.Add(Canvas, false);
  }

  if (!ContactSheetPath.empty())
  {
    Written &= gWrite(ContactSheetPath, gEncodePng(Sheet.Render()));
  }
  return Written ? 0 : 1;
}

} // namespace

int main(int ArgumentCount, char** ppArguments)
{
  FreeImage_Initialise(FALSE);
  int Result = 1;
  try
  {
    Result = gRun(ArgumentCount, ppArguments);
  }
  catch (const std::exception& Error)
  {
    std::fprintf(stderr, "MorvexResourceGenerator: %s\n", Error.what());
  }
  FreeImage_DeInitialise();
  return Result;
}
