/*
 * Reduces a PNG to an 8-bit palette PNG. gQuantizePngFile drives it: the source is decoded to RGBA
 * rows, TNeuQuant learns a palette from them, non-opaque colours move to the front, and rows of
 * palette indices go to a temporary file that is finally renamed over the destination. Reader and
 * writer share a TPngImageInfo; a writer must be begun, fed its rows and ended in that order. A
 * libpng error jumps back into the function that called libpng, which cleans up and returns a
 * code; gQuantizePngFile turns codes into exceptions.
 */
#include "Framework/Graphics/Source/PngQuantize.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/NeuQuant.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
  const char* const kPngTag = "#PngQuantizer";

  // libpng's errors come back through its jump buffer: nothing is thrown
  // through libpng's C frames.
  void SPngError(png_structp pPng, png_const_charp pMessage)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Exception", "Libpng error: '%s'", pMessage ? pMessage : "");
    }
    // libpng requires an error handler that doesn't return; 1 is what the interrupted function's
    // setjmp then yields, which takes its cleanup branch.
    png_longjmp(pPng, 1);
  }

  // The fields become null so that a second call does nothing and gFreePngImageInfo, which takes
  // an open structure for a writer, doesn't destroy a reader with the wrong function.
  void SDestroyRead(TPngImageInfo& rInfo)
  {
    png_structp pPng = static_cast<png_structp>(rInfo.mpPngStruct);
    png_infop pPngInfo = static_cast<png_infop>(rInfo.mpPngInfo);
    if (pPng)
    {
      png_destroy_read_struct(&pPng, pPngInfo ? &pPngInfo : nullptr, nullptr);
    }
    rInfo.mpPngStruct = nullptr;
    rInfo.mpPngInfo = nullptr;
  }

  void SDestroyWrite(TPngImageInfo& rInfo)
  {
    png_structp pPng = static_cast<png_structp>(rInfo.mpPngStruct);
    png_infop pPngInfo = static_cast<png_infop>(rInfo.mpPngInfo);
    if (pPng)
    {
      png_destroy_write_struct(&pPng, pPngInfo ? &pPngInfo : nullptr);
    }
    rInfo.mpPngStruct = nullptr;
    rInfo.mpPngInfo = nullptr;
  }

  void SFreeImage(TPngImageInfo& rInfo)
  {
    TMemory::Free(rInfo.mpRowPointers);
    rInfo.mpRowPointers = nullptr;
    TMemory::Free(rInfo.mpImageData);
    rInfo.mpImageData = nullptr;
  }

  // One step of an open write: libpng's error jumps back here, destroys the
  // structures and gives the failure code. A step that ends the file
  // destroys them on success as well.
  template <class TStep>
  int SRunWriteStep(TPngImageInfo& rInfo, int FailureCode, bool EndsWrite, const TStep& Step)
  {
    png_structp pPng = static_cast<png_structp>(rInfo.mpPngStruct);
    // Null when no write was begun, or when an earlier step failed or ended it.
    if (!pPng)
    {
      return rInfo.mResult = FailureCode;
    }
    // The jump must be set anew in each step: the one set by gBeginPngWrite leads into a stack
    // frame that is gone once that function returns.
    if (setjmp(png_jmpbuf(pPng)))
    {
      SDestroyWrite(rInfo);
      return rInfo.mResult = FailureCode;
    }
    // A jump out of Step runs no destructors, so a step must not hold objects that need one; the
    // steps passed here capture references only.
    Step(pPng);
    if (EndsWrite)
    {
      SDestroyWrite(rInfo);
    }
    return rInfo.mResult = kPngOk;
  }

  void* STryAlloc(size_t Bytes)
  {
    try
    {
      return TMemory::Alloc(kPngTag, Bytes);
    }
    catch (const TOutOfMemoryException&)
    {
      return nullptr;
    }
  }

  [[noreturn]] void SThrow(const char* pMessage)
  {
    throw TReadableException(TStringTranslation::Translate(TString(pMessage)));
  }

  // Owns what one conversion holds and releases it on every way out; the
  // temporary file is removed unless it was renamed into place.
  class TConversion
  {
  public:
    // An open writer still refers to the file, so it is destroyed before the file is closed, and
    // the file is closed before its name is removed.
    ~TConversion()
    {
      gFreePngImageInfo(mInfo);
      TMemory::Free(mpOutputRows);
      TMemory::Free(mpOutputImage);
      if (mpFile)
      {
        ::fclose(mpFile);
      }
      if (mTempPath.IsNotEmpty())
      {
        ufunlink(mTempPath);
      }
    }

    TPngImageInfo mInfo;
    FILE* mpFile = nullptr;
    TString mTempPath;
    // Palette indices, one byte per pixel: the whole image for an interlaced PNG, else a single
    // row that is used again for the next.
    unsigned char* mpOutputImage = nullptr;
    unsigned char** mpOutputRows = nullptr;
  };

  // A new file in the destination's folder, opened exclusively for writing.
  FILE* SCreateTempFile(const TString& DestPath, TString& rTempPath)
  {
    // The same folder keeps both names of the final rename on one file system, where rename can
    // replace the destination in one step.
    const TString Folder = gExtractPath(DestPath).Path();
    const TString Name = gCutPath(DestPath);
    for (int Attempt = 0; Attempt < 100; ++Attempt)
    {
      char Suffix[64];
      // For b.png, process 1234 and the first attempt the name is .b.png.1234-0.tmp; the counter
      // gets past names already in use.
      std::snprintf(Suffix, sizeof(Suffix), ".%ld-%d.tmp", gPngProcessId(), Attempt);
      const TString Path = Folder + TString(".") + Name + TString(Suffix);
      FILE* pFile = ufopen(Path, "wbx");
      if (pFile)
      {
        rTempPath = Path;
        return pFile;
      }
      // Only a name already in use is worth another attempt; an error such as a read-only folder
      // would come back for the next name too.
      if (errno != EEXIST)
      {
        return nullptr;
      }
    }
    return nullptr;
  }
}

// -------------------------------------------------------------------------------------------------

TPngImageInfo::TPngImageInfo()
  : mGamma(0.0),
    mWidth(0),
    mHeight(0),
    mRowBytes(0),
    mChannels(0),
    mInterlaceType(0),
    mHasBackground(false),
    mBackgroundRed(0),
    mBackgroundGreen(0),
    mBackgroundBlue(0),
    mpImageData(nullptr),
    mpRowPointers(nullptr),
    mNumPalette(0),
    mNumTransparency(0),
    mSampleDepth(8),
    mResult(0),
    mpPngStruct(nullptr),
    mpPngInfo(nullptr)
{
  std::memset(mPalette, 0, sizeof(mPalette));
  std::memset(mTransparency, 0, sizeof(mTransparency));
}

void gFreePngImageInfo(TPngImageInfo& rInfo)
{
  if (rInfo.mpPngStruct)
  {
    // Only a writer is left open between calls.
    SDestroyWrite(rInfo);
  }
  SFreeImage(rInfo);
}

// -------------------------------------------------------------------------------------------------

int gReadPngImage(FILE* pFile, TPngImageInfo& rInfo)
{
  unsigned char Signature[8];
  if (::fread(Signature, 1, 8, pFile) != 8 || png_sig_cmp(Signature, 0, 8) != 0)
  {
    return rInfo.mResult = kPngNoSignature;
  }

  png_structp pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &rInfo, SPngError, nullptr);
  if (!pPng)
  {
    return rInfo.mResult = kPngReadSetupFailed;
  }
  png_infop pPngInfo = png_create_info_struct(pPng);
  if (!pPngInfo)
  {
    png_destroy_read_struct(&pPng, nullptr, nullptr);
    return rInfo.mResult = kPngReadSetupFailed;
  }
  rInfo.mpPngStruct = pPng;
  rInfo.mpPngInfo = pPngInfo;

  if (setjmp(png_jmpbuf(pPng)))
  {
    SDestroyRead(rInfo);
    SFreeImage(rInfo);
    return rInfo.mResult = kPngReadFailed;
  }

  png_init_io(pPng, pFile);
  // The signature has already been consumed from the stream; without this libpng would look for it
  // again.
  png_set_sig_bytes(pPng, 8);
  png_read_info(pPng, pPngInfo);

  png_uint_32 Width = 0, Height = 0;
  int BitDepth = 0, ColorType = 0, InterlaceType = 0;
  png_get_IHDR(pPng, pPngInfo, &Width, &Height, &BitDepth, &ColorType, &InterlaceType,
    nullptr, nullptr);
  rInfo.mWidth = Width;
  rInfo.mHeight = Height;
  rInfo.mInterlaceType = InterlaceType;

  // Always 8-bit RGBA.
  if (ColorType == PNG_COLOR_TYPE_PALETTE)
  {
    png_set_palette_to_rgb(pPng);
  }
  if (ColorType == PNG_COLOR_TYPE_GRAY && BitDepth < 8)
  {
    png_set_expand_gray_1_2_4_to_8(pPng);
  }
  if (png_get_valid(pPng, pPngInfo, PNG_INFO_tRNS))
  {
    png_set_tRNS_to_alpha(pPng);
  }
  if (BitDepth == 16)
  {
    png_set_strip_16(pPng);
  }
  if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
  {
    png_set_gray_to_rgb(pPng);
  }
  if (!(ColorType & PNG_COLOR_MASK_ALPHA))
  {
    // Pixels without alpha get a fourth byte of 255, opaque; the quantizer and the write loop step
    // through four bytes per pixel.
    png_set_filler(pPng, 0xffff, PNG_FILLER_AFTER);
  }

  rInfo.mGamma = 0.0;
  double Gamma = 0.0;
  if (png_get_gAMA(pPng, pPngInfo, &Gamma))
  {
    rInfo.mGamma = Gamma;
  }
  png_color_16p pBackground = nullptr;
  if (png_get_bKGD(pPng, pPngInfo, &pBackground) && pBackground)
  {
    rInfo.mHasBackground = true;
    rInfo.mBackgroundRed = (unsigned char)pBackground->red;
    rInfo.mBackgroundGreen = (unsigned char)pBackground->green;
    rInfo.mBackgroundBlue = (unsigned char)pBackground->blue;
  }

  png_set_interlace_handling(pPng);
  // The info is updated after the transformations are requested, so that the row size describes
  // the converted rows: 400 bytes for 100 pixels of RGBA.
  png_read_update_info(pPng, pPngInfo);
  rInfo.mRowBytes = png_get_rowbytes(pPng, pPngInfo);
  rInfo.mChannels = png_get_channels(pPng, pPngInfo);

  const size_t ImageBytes = rInfo.mRowBytes * (size_t)rInfo.mHeight;
  // Dividing back detects a product that wrapped around in size_t; such a size would allocate too
  // little for the rows.
  if (rInfo.mHeight != 0 && ImageBytes / rInfo.mHeight != rInfo.mRowBytes)
  {
    SDestroyRead(rInfo);
    return rInfo.mResult = kPngReadSetupFailed;
  }
  rInfo.mpImageData = static_cast<unsigned char*>(STryAlloc(ImageBytes));
  if (!rInfo.mpImageData)
  {
    std::fprintf(stderr, "pngquant readpng:  unable to allocate image data\n");
    SDestroyRead(rInfo);
    return rInfo.mResult = kPngReadSetupFailed;
  }
  rInfo.mpRowPointers = static_cast<unsigned char**>(
    STryAlloc(rInfo.mHeight * sizeof(unsigned char*)));
  if (!rInfo.mpRowPointers)
  {
    std::fprintf(stderr, "pngquant readpng:  unable to allocate row pointers\n");
    SFreeImage(rInfo);
    SDestroyRead(rInfo);
    return rInfo.mResult = kPngReadSetupFailed;
  }
  for (unsigned int Row = 0; Row < rInfo.mHeight; ++Row)
  {
    // Rows lie end to end without padding, which gQuantizePngFile relies on when it hands the
    // image to InitNetwork as one run of Width × Height × 4 bytes.
    rInfo.mpRowPointers[Row] = rInfo.mpImageData + Row * rInfo.mRowBytes;
  }

  png_read_image(pPng, rInfo.mpRowPointers);
  png_read_end(pPng, nullptr);

  SDestroyRead(rInfo);
  return rInfo.mResult = kPngOk;
}

// -------------------------------------------------------------------------------------------------

int gBeginPngWrite(FILE* pFile, TPngImageInfo& rInfo)
{
  // Size, palette, transparency count and interlace type must be in the record by now, as they are
  // written ahead of the pixels; success leaves the writer open for the row functions.
  png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &rInfo, SPngError, nullptr);
  if (!pPng)
  {
    return rInfo.mResult = kPngWriteSetupFailed;
  }
  png_infop pPngInfo = png_create_info_struct(pPng);
  if (!pPngInfo)
  {
    png_destroy_write_struct(&pPng, nullptr);
    return rInfo.mResult = kPngWriteSetupFailed;
  }
  rInfo.mpPngStruct = pPng;
  rInfo.mpPngInfo = pPngInfo;

  if (setjmp(png_jmpbuf(pPng)))
  {
    SDestroyWrite(rInfo);
    return rInfo.mResult = kPngWriteHeaderFailed;
  }

  png_init_io(pPng, pFile);
  png_set_compression_level(pPng, 9);
  png_set_IHDR(pPng, pPngInfo, rInfo.mWidth, rInfo.mHeight, rInfo.mSampleDepth,
    PNG_COLOR_TYPE_PALETTE, rInfo.mInterlaceType, PNG_COMPRESSION_TYPE_DEFAULT,
    PNG_FILTER_TYPE_DEFAULT);

  png_color Palette[256];
  for (int i = 0; i < 256; ++i)
  {
    Palette[i].red = rInfo.mPalette[i][0];
    Palette[i].green = rInfo.mPalette[i][1];
    Palette[i].blue = rInfo.mPalette[i][2];
  }
  png_set_PLTE(pPng, pPngInfo, Palette, rInfo.mNumPalette);
  // The table covers the first mNumTransparency palette entries and a PNG decoder takes the rest
  // as opaque; with none the chunk is left out.
  if (rInfo.mNumTransparency > 0)
  {
    png_set_tRNS(pPng, pPngInfo, rInfo.mTransparency, rInfo.mNumTransparency, nullptr);
  }
  if (rInfo.mGamma > 0.0)
  {
    png_set_gAMA(pPng, pPngInfo, rInfo.mGamma);
  }
  if (rInfo.mHasBackground)
  {
    png_color_16 Background;
    std::memset(&Background, 0, sizeof(Background));
    Background.red = rInfo.mBackgroundRed;
    Background.green = rInfo.mBackgroundGreen;
    Background.blue = rInfo.mBackgroundBlue;
    png_set_bKGD(pPng, pPngInfo, &Background);
  }

  png_write_info(pPng, pPngInfo);
  // Rows are handed over with one index per byte; packing would matter for depths under 8 and
  // changes nothing at 8.
  png_set_packing(pPng);

  return rInfo.mResult = kPngOk;
}

int gWritePngImage(TPngImageInfo& rInfo, unsigned char** ppRows)
{
  return SRunWriteStep(rInfo, kPngWriteImageFailed, true, [&](png_structp pPng)
  {
    png_write_image(pPng, ppRows);
    png_write_end(pPng, nullptr);
  });
}

// For images without interlacing, called once per row from top to bottom; after a failure the
// writer is gone and further calls return the same code.
int gWritePngRow(TPngImageInfo& rInfo, unsigned char* pRow)
{
  return SRunWriteStep(rInfo, kPngWriteRowFailed, false, [&](png_structp pPng)
  {
    png_write_row(pPng, pRow);
  });
}

int gFinishPngWrite(TPngImageInfo& rInfo)
{
  return SRunWriteStep(rInfo, kPngWriteRowFailed, true, [&](png_structp pPng)
  {
    png_write_end(pPng, nullptr);
  });
}

// -------------------------------------------------------------------------------------------------

int gAutomaticPngSamplingFactor(unsigned int Width, unsigned int Height)
{
  // Widening before the product avoids 32-bit overflow where size_t is wider. 511 × 512 pixels
  // give 1, 512 × 512 give 2, 1024 × 1024 give 5, and 1536 × 1536 reach the limit of 10.
  const size_t Factor = 1 + (size_t)Width * Height / 262144;
  return Factor > 10 ? 10 : (int)Factor;
}

void gQuantizePngFile(const TString& SourcePath, const TString& DestPath,
  int SamplingFactor, int NumColors)
{
  TConversion Conversion;
  TPngImageInfo& rInfo = Conversion.mInfo;

  Conversion.mpFile = ufopen(SourcePath, "rb");
  if (!Conversion.mpFile)
  {
    SThrow("Cannot open file for reading");
  }
  if (gReadPngImage(Conversion.mpFile, rInfo) != kPngOk)
  {
    SThrow("Failed to read the source PNG image for conversion.");
  }
  ::fclose(Conversion.mpFile);
  Conversion.mpFile = nullptr;

  // The image is fully decoded: the destination, the source itself too, is
  // replaced by a new file only once that is complete.
  Conversion.mpFile = SCreateTempFile(DestPath, Conversion.mTempPath);
  if (!Conversion.mpFile)
  {
    SThrow(DestPath == SourcePath ? "Can not open access the PNG dest file for writing." :
      "Can not open the PNG dest file for writing.");
  }
  gPngCopyFileMode(DestPath, Conversion.mpFile);

  const unsigned int Width = rInfo.mWidth;
  const unsigned int Height = rInfo.mHeight;

  if (SamplingFactor <= 0)
  {
    SamplingFactor = gAutomaticPngSamplingFactor(Width, Height);
  }
  // The map, remap and palette arrays have 256 entries, so kMaxNeurons must not exceed that.
  if (NumColors > TNeuQuant::kMaxNeurons)
  {
    NumColors = TNeuQuant::kMaxNeurons;
  }
  if (NumColors < 0)
  {
    SThrow("Internal PNG conversion error.");
  }

  // About 7 KB of state: not on the stack.
  std::unique_ptr<TNeuQuant> pQuantizer(new TNeuQuant());
  unsigned char Map[256 * 4];
  std::memset(Map, 0, sizeof(Map));
  pQuantizer->InitNetwork(rInfo.mpImageData, (size_t)Width * Height * 4, SamplingFactor,
    NumColors);
  pQuantizer->Learn();
  pQuantizer->UnbiasNetwork();
  // The palette is read after learning, and FindClosest is asked after BuildIndex. Its results
  // must follow Map's numbering, since they index Remap.
  pQuantizer->ColorMap(Map);
  pQuantizer->BuildIndex();

  // Non-opaque colours first, so that only they need transparency entries.
  int Remap[256];
  // Opaque colours fill the palette from the end, others from the start. With alphas 255, 0, 255,
  // 128 Remap becomes 3, 0, 2, 1 and Bottom ends at 2, the number of transparency entries.
  int Bottom = 0;
  int Top = NumColors - 1;
  for (int x = 0; x < NumColors; ++x)
  {
    Remap[x] = Map[4 * x + 3] == 255 ? Top-- : Bottom++;
  }
  // Each colour moves one of the two ends by one, so after NumColors steps they have met;
  // otherwise entries would overlap or stay unset.
  if (Bottom != Top + 1)
  {
    SThrow("Internal PNG conversion error.");
  }

  rInfo.mSampleDepth = 8;
  rInfo.mNumPalette = NumColors;
  rInfo.mNumTransparency = Bottom;
  for (int x = 0; x < NumColors; ++x)
  {
    rInfo.mPalette[Remap[x]][0] = Map[4 * x + 0];
    rInfo.mPalette[Remap[x]][1] = Map[4 * x + 1];
    rInfo.mPalette[Remap[x]][2] = Map[4 * x + 2];
    rInfo.mTransparency[Remap[x]] = Map[4 * x + 3];
  }

  const bool Interlaced = rInfo.mInterlaceType != PNG_INTERLACE_NONE;
  if (Interlaced)
  {
    Conversion.mpOutputImage = static_cast<unsigned char*>(
      TMemory::Alloc(kPngTag, (size_t)Width * Height));
    Conversion.mpOutputRows = static_cast<unsigned char**>(
      TMemory::Alloc(kPngTag, Height * sizeof(unsigned char*)));
    for (unsigned int Row = 0; Row < Height; ++Row)
    {
      Conversion.mpOutputRows[Row] = Conversion.mpOutputImage + (size_t)Row * Width;
    }
  }
  else
  {
    Conversion.mpOutputImage = static_cast<unsigned char*>(TMemory::Alloc(kPngTag, Width));
  }

  if (gBeginPngWrite(Conversion.mpFile, rInfo) != kPngOk)
  {
    SThrow("Failed to write the PNG image.");
  }

  for (unsigned int Row = 0; Row < Height; ++Row)
  {
    const unsigned char* pPixel = rInfo.mpRowPointers[Row];
    unsigned char* pOut = Interlaced ? Conversion.mpOutputRows[Row] : Conversion.mpOutputImage;
    for (unsigned int Column = 0; Column < Width; ++Column, pPixel += 4)
    {
      const int Index = pQuantizer->FindClosest(pPixel[3], pPixel[2], pPixel[1], pPixel[0]);
      // A negative result becomes palette entry 0.
      pOut[Column] = Index < 0 ? 0 : (unsigned char)Remap[Index];
    }
    if (!Interlaced && gWritePngRow(rInfo, pOut) != kPngOk)
    {
      SThrow("Failed to write the PNG image.");
    }
  }

  const int Result = Interlaced ? gWritePngImage(rInfo, Conversion.mpOutputRows) :
    gFinishPngWrite(rInfo);
  if (Result != kPngOk)
  {
    SThrow("Failed to write the PNG image.");
  }

  // Taken from the conversion first, since a failed fclose ends the stream too and the destructor
  // must not close it again.
  FILE* pFile = Conversion.mpFile;
  Conversion.mpFile = nullptr;
  const bool Flushed = ::fflush(pFile) == 0 && !::ferror(pFile);
  // fclose stands first so that the file is closed even when flushing failed; its own result
  // reports write errors that surface last.
  if (::fclose(pFile) != 0 || !Flushed)
  {
    SThrow("Failed to write the PNG image.");
  }

  // The destination is changed here for the first time, after the new content has been written and
  // closed; if the rename fails the destructor removes the temporary file.
  if (::rename(Conversion.mTempPath.StdCString(TString::kFileSystemEncoding).c_str(),
        DestPath.StdCString(TString::kFileSystemEncoding).c_str()) != 0)
  {
    SThrow("Failed to write the PNG image.");
  }
  Conversion.mTempPath.Empty();
}
