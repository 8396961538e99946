/*
 * Turns a finished canvas into PNG, BMP, GIF or CUR bytes in memory, and writes bytes to disk only
 * when they differ from what the file holds. PNG, BMP and GIF go through one owner of a FreeImage
 * bitmap: the pixels are filled in row by row, then the encoded file is copied out. The CUR file
 * is put together byte by byte instead. Both cursor formats share one palette, one nearest-colour
 * search and one alpha threshold, so they must change together to keep showing the same pixels.
 */
#include "Plugin/Entry/ResourceGenerator/ImageFiles.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Clamping comes first so that values outside 0 to 1 cannot wrap round in the byte. Rounding is to
// nearest: 0.5 gives 127.5 and so 128.
unsigned char gByte(double Value)
{
  return (unsigned char)std::lround(std::clamp(Value, 0.0, 1.0) * 255.0);
}

// Sole owner of the bitmap. Copying is deleted because two owners would unload the same bitmap
// twice.
class TImage
{
public:
  TImage(int Width, int Height, int Bits)
    : mpBitmap(FreeImage_Allocate(Width, Height, Bits))
  {
    // When a constructor throws, the destructor does not run; there is no bitmap to unload at this
    // point.
    if (mpBitmap == nullptr)
    {
      throw std::runtime_error("FreeImage could not allocate an image");
    }
  }
  ~TImage() { FreeImage_Unload(mpBitmap); }
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  FIBITMAP* Bitmap() const { return mpBitmap; }
  // Rows from the top: FreeImage keeps them bottom-up.
  BYTE* Row(int Y) const
  {
    return FreeImage_GetScanLine(mpBitmap, int(FreeImage_GetHeight(mpBitmap)) - 1 - Y);
  }

  TBytes Encode(FREE_IMAGE_FORMAT Format, int Flags) const
  {
    FIMEMORY* pMemory = FreeImage_OpenMemory();
    if (pMemory == nullptr || !FreeImage_SaveToMemory(Format, mpBitmap, pMemory, Flags))
    {
      // The save may fail after the stream was opened, and nothing else owns the stream, so it is
      // closed before the throw.
      if (pMemory != nullptr)
      {
        FreeImage_CloseMemory(pMemory);
      }
      throw std::runtime_error("FreeImage could not encode an image");
    }
    BYTE* pData = nullptr;
    DWORD Size = 0;
    // The pointer leads into the stream's own buffer, so the bytes are copied before the stream is
    // closed.
    FreeImage_AcquireMemory(pMemory, &pData, &Size);
    TBytes Bytes(pData, pData + Size);
    FreeImage_CloseMemory(pMemory);
    return Bytes;
  }

private:
  FIBITMAP* mpBitmap;
};

// Index 0 transparent, 1 to 17 a grey ramp from black to white, then the
// accent colours the cursors use.
std::vector<TRgb> gCursorPalette()
{
  // The order fixes the indices: greys take 1 to 17, then each accent takes six. The first accent
  // has its dark blends at 18 to 20, itself at 21 (mix 1.0) and its light blends at 22 and 23. The
  // total is 42, well within the 256 of an 8-bit image.
  std::vector<TRgb> Palette;
  Palette.push_back(TRgb());
  for (int Step = 0; Step <= 16; ++Step)
  {
    Palette.push_back(TRgb { Step / 16.0, Step / 16.0, Step / 16.0 });
  }
  const int kAccents[][3] = {
    { 255, 79, 69 }, { 9, 212, 101 }, { 17, 207, 255 }, { 255, 212, 39 } };
  for (const auto& Accent : kAccents)
  {
    const TRgb Color = gRgb(Accent[0], Accent[1], Accent[2]);
    // The accent and its blends towards black and white, for the edges
    // between an accent shape and its outline or a white stroke.
    for (double Mix : { 0.25, 0.5, 0.75, 1.0 })
    {
      Palette.push_back(TRgb { Color.mRed * Mix, Color.mGreen * Mix, Color.mBlue * Mix });
    }
    for (double Mix : { 0.33, 0.66 })
    {
      Palette.push_back(TRgb { Color.mRed + (1 - Color.mRed) * Mix,
        Color.mGreen + (1 - Color.mGreen) * Mix, Color.mBlue + (1 - Color.mBlue) * Mix });
    }
  }
  return Palette;
}

// The search starts at 1, so an opaque pixel cannot land on the transparent index 0. Green errors
// weigh most and blue ones least, as the eye sees them. On a tie the lower index stays.
int gNearestIndex(const std::vector<TRgb>& Palette, const TPixel& Pixel)
{
  int Best = 1;
  double BestDistance = 1e9;
  for (size_t Index = 1; Index < Palette.size(); ++Index)
  {
    const double Red = Palette[Index].mRed - Pixel.mRed;
    const double Green = Palette[Index].mGreen - Pixel.mGreen;
    const double Blue = Palette[Index].mBlue - Pixel.mBlue;
    const double Distance = 0.3 * Red * Red + 0.59 * Green * Green + 0.11 * Blue * Blue;
    if (Distance < BestDistance)
    {
      BestDistance = Distance;
      Best = int(Index);
    }
  }
  return Best;
}

// Low byte first, as the cursor format wants it: 0x1234 is stored as 34 12.
void gPut16(TBytes& Bytes, unsigned Value)
{
  Bytes.push_back((unsigned char)(Value & 0xff));
  Bytes.push_back((unsigned char)((Value >> 8) & 0xff));
}

void gPut32(TBytes& Bytes, unsigned Value)
{
  gPut16(Bytes, Value & 0xffff);
  gPut16(Bytes, Value >> 16);
}

} // namespace

TBytes gEncodePng(const TCanvas& Picture)
{
  TImage Image(Picture.Width(), Picture.Height(), 32);
  for (int Y = 0; Y < Picture.Height(); ++Y)
  {
    BYTE* pRow = Image.Row(Y);
    for (int X = 0; X < Picture.Width(); ++X)
    {
      const TPixel& Pixel = Picture.At(X, Y);
      BYTE* pPixel = pRow + X * 4;
      // Fully transparent pixels carry black, so that the files do not keep
      // colours nobody sees.
      const bool Visible = gByte(Pixel.mAlpha) > 0;
      pPixel[FI_RGBA_RED] = Visible ? gByte(Pixel.mRed) : 0;
      pPixel[FI_RGBA_GREEN] = Visible ? gByte(Pixel.mGreen) : 0;
      pPixel[FI_RGBA_BLUE] = Visible ? gByte(Pixel.mBlue) : 0;
      pPixel[FI_RGBA_ALPHA] = gByte(Pixel.mAlpha);
    }
  }
  return Image.Encode(FIF_PNG, PNG_Z_BEST_COMPRESSION);
}

TBytes gEncodeBmp(const TCanvas& Picture)
{
  TImage Image(Picture.Width(), Picture.Height(), 24);
  for (int Y = 0; Y < Picture.Height(); ++Y)
  {
    // Each row's address is asked for anew because FreeImage pads rows to four bytes: 9 pixels
    // need 27 bytes but take 28.
    BYTE* pRow = Image.Row(Y);
    for (int X = 0; X < Picture.Width(); ++X)
    {
      const TPixel& Pixel = Picture.At(X, Y);
      BYTE* pPixel = pRow + X * 3;
      // Multiplying by alpha is what lays the picture over black: white at alpha 0.25 becomes 64.
      pPixel[FI_RGBA_RED] = gByte(Pixel.mRed * Pixel.mAlpha);
      pPixel[FI_RGBA_GREEN] = gByte(Pixel.mGreen * Pixel.mAlpha);
      pPixel[FI_RGBA_BLUE] = gByte(Pixel.mBlue * Pixel.mAlpha);
    }
  }
  return Image.Encode(FIF_BMP, BMP_DEFAULT);
}

TCanvas gCursorPicture(const TCanvas& Picture)
{
  const std::vector<TRgb> Palette = gCursorPalette();
  TCanvas Result(Picture.Width(), Picture.Height());
  for (int Y = 0; Y < Picture.Height(); ++Y)
  {
    for (int X = 0; X < Picture.Width(); ++X)
    {
      const TPixel& Pixel = Picture.At(X, Y);
      // Pixels under the threshold are not written and stay as the new canvas has them.
      if (Pixel.mAlpha >= 0.5f)
      {
        const TRgb& Color = Palette[gNearestIndex(Palette, Pixel)];
        Result.At(X, Y) = TPixel { float(Color.mRed), float(Color.mGreen),
          float(Color.mBlue), 1.0f };
      }
    }
  }
  return Result;
}

TBytes gEncodeCursorGif(const TCanvas& Picture)
{
  const std::vector<TRgb> Palette = gCursorPalette();
  TImage Image(Picture.Width(), Picture.Height(), 8);
  RGBQUAD* pPalette = FreeImage_GetPalette(Image.Bitmap());
  for (int Index = 0; Index < 256; ++Index)
  {
    // All 256 entries are written; those past the palette's end get a default colour that no pixel
    // refers to.
    const TRgb Color = Index < int(Palette.size()) ? Palette[size_t(Index)] : TRgb();
    pPalette[Index].rgbRed = gByte(Color.mRed);
    pPalette[Index].rgbGreen = gByte(Color.mGreen);
    pPalette[Index].rgbBlue = gByte(Color.mBlue);
    pPalette[Index].rgbReserved = 0;
  }
  BYTE Transparency[256];
  std::fill(std::begin(Transparency), std::end(Transparency), BYTE(255));
  Transparency[0] = 0;
  FreeImage_SetTransparencyTable(Image.Bitmap(), Transparency, 256);

  for (int Y = 0; Y < Picture.Height(); ++Y)
  {
    BYTE* pRow = Image.Row(Y);
    for (int X = 0; X < Picture.Width(); ++X)
    {
      const TPixel& Pixel = Picture.At(X, Y);
      pRow[X] = Pixel.mAlpha >= 0.5f ? BYTE(gNearestIndex(Palette, Pixel)) : 0;
    }
  }
  return Image.Encode(FIF_GIF, GIF_DEFAULT);
}

TBytes gEncodeCur(const TCanvas& Picture, int HotSpotX, int HotSpotY)
{
  const TCanvas Cursor = gCursorPicture(Picture);
  const int Width = Cursor.Width(), Height = Cursor.Height();
  // Mask rows hold one bit per pixel, padded to 32 bits: 24 pixels take 4 bytes, 33 take 8.
  const int MaskRowBytes = ((Width + 31) / 32) * 4;
  // Header, colour pixels and mask: a 32 by 32 cursor takes 40 + 4096 + 128 = 4264 bytes. The
  // loops below must append exactly this much.
  const unsigned ImageBytes = unsigned(40 + Width * Height * 4 + MaskRowBytes * Height);

  TBytes Bytes;
  // The icon directory: reserved, type 2 (cursor), one image.
  gPut16(Bytes, 0);
  gPut16(Bytes, 2);
  gPut16(Bytes, 1);
  // Its entry: size, no palette, the hot spot where icons keep planes and
  // bit count, then the image's size and offset.
  Bytes.push_back((unsigned char)(Width & 0xff));
  // The entry has one byte for each side; 256 becomes 0, which the format reads as 256.
  Bytes.push_back((unsigned char)(Height & 0xff));
  Bytes.push_back(0);
  Bytes.push_back(0);
  gPut16(Bytes, unsigned(HotSpotX));
  gPut16(Bytes, unsigned(HotSpotY));
  gPut32(Bytes, ImageBytes);
  // The image follows the 6-byte directory and its single 16-byte entry.
  gPut32(Bytes, 6 + 16);

  // The bitmap header counts the colour image and the mask in its height.
  gPut32(Bytes, 40);
  gPut32(Bytes, unsigned(Width));
  gPut32(Bytes, unsigned(Height * 2));
  gPut16(Bytes, 1);
  gPut16(Bytes, 32);
  gPut32(Bytes, 0);
  gPut32(Bytes, unsigned(Width * Height * 4 + MaskRowBytes * Height));
  gPut32(Bytes, 0);
  gPut32(Bytes, 0);
  gPut32(Bytes, 0);
  gPut32(Bytes, 0);

  // Rows go bottom-up and channels blue, green, red, alpha, as in a Windows bitmap.
  for (int Y = Height - 1; Y >= 0; --Y)
  {
    for (int X = 0; X < Width; ++X)
    {
      const TPixel& Pixel = Cursor.At(X, Y);
      const bool Opaque = Pixel.mAlpha > 0.5f;
      Bytes.push_back(Opaque ? gByte(Pixel.mBlue) : 0);
      Bytes.push_back(Opaque ? gByte(Pixel.mGreen) : 0);
      Bytes.push_back(Opaque ? gByte(Pixel.mRed) : 0);
      Bytes.push_back(Opaque ? 255 : 0);
    }
  }
  // The AND mask: set bits keep the screen.
  for (int Y = Height - 1; Y >= 0; --Y)
  {
    TBytes Row(size_t(MaskRowBytes), 0);
    for (int X = 0; X < Width; ++X)
    {
      if (Cursor.At(X, Y).mAlpha <= 0.5f)
      {
        // The leftmost pixel is the highest bit: X 10 sets 0x20 in byte 1.
        Row[size_t(X / 8)] |= (unsigned char)(0x80 >> (X % 8));
      }
    }
    Bytes.insert(Bytes.end(), Row.begin(), Row.end());
  }
  return Bytes;
}

bool gWriteFileIfChanged(const std::string& Path, const TBytes& Bytes)
{
  {
    // The inner block closes this stream before the same path is opened for writing.
    std::ifstream Existing(Path, std::ios::binary);
    if (Existing)
    {
      // The extra parentheses keep this from being parsed as a function declaration.
      const TBytes Old((std::istreambuf_iterator<char>(Existing)),
        std::istreambuf_iterator<char>());
      if (Old == Bytes)
      {
        return true;
      }
    }
  }
  std::error_code Error;
  // The error code is not looked at: without the folder the file below does not open, and the
  // result is false.
  std::filesystem::create_directories(std::filesystem::path(Path).parent_path(), Error);
  std::ofstream File(Path, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  return bool(File);
}
