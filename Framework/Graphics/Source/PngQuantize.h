#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <cstddef>
#include <cstdio>

// Everything reader and writer share while one file is converted; the
// record owns the image, the row pointers and the libpng structures.
struct TPngImageInfo
{
  TPngImageInfo();

  double mGamma;  // the source's gAMA, 0 without one
  unsigned int mWidth;
  unsigned int mHeight;
  size_t mRowBytes;
  int mChannels;
  int mInterlaceType;

  bool mHasBackground;
  unsigned char mBackgroundRed;
  unsigned char mBackgroundGreen;
  unsigned char mBackgroundBlue;

  unsigned char* mpImageData;     // RGBA, mRowBytes × mHeight
  unsigned char** mpRowPointers;  // one per row of mpImageData

  unsigned char mPalette[256][3];
  unsigned char mTransparency[256];
  int mNumPalette;
  int mNumTransparency;
  int mSampleDepth;

  int mResult;  // the last error code, 0 on success

  void* mpPngStruct;
  void* mpPngInfo;
};

// Error codes of the reader and writer.
enum TPngError
{
  kPngOk = 0,
  kPngNoSignature = 21,
  kPngReadSetupFailed = 24,
  kPngReadFailed = 25,
  kPngWriteSetupFailed = 34,
  kPngWriteHeaderFailed = 35,
  kPngWriteImageFailed = 45,
  kPngWriteRowFailed = 55
};

// Turns a PNG file of any colour type into an 8-bit palette PNG with at most
// NumColors colours, alpha kept as a transparency table. SamplingFactor <= 0
// chooses one from the image's size. The destination is written to a file
// beside it and replaces it only when complete, so a failure leaves it as it
// was (also when converting a file onto itself). Throws TReadableException.
void gQuantizePngFile(const TString& SourcePath, const TString& DestPath,
  int SamplingFactor, int NumColors);

// The sampling factor chosen for an image: one more per started 512 × 512
// pixels, at most 10.
int gAutomaticPngSamplingFactor(unsigned int Width, unsigned int Height);

// Decodes the whole file into 8-bit RGBA; the file is positioned at its start.
int gReadPngImage(FILE* pFile, TPngImageInfo& rInfo);

int gBeginPngWrite(FILE* pFile, TPngImageInfo& rInfo);
int gWritePngRow(TPngImageInfo& rInfo, unsigned char* pRow);
// Writes all rows and ends the file.
int gWritePngImage(TPngImageInfo& rInfo, unsigned char** ppRows);
int gFinishPngWrite(TPngImageInfo& rInfo);

// Releases what a failed or finished conversion left in the record.
void gFreePngImageInfo(TPngImageInfo& rInfo);

// The platform's half of the conversion: the process's id, which names the
// temporary file, and copying a file's permissions onto an open file (the
// replaced file keeps its permissions; nothing happens when the file does
// not exist).
long gPngProcessId();
void gPngCopyFileMode(const TString& FromPath, FILE* pTo);
