#pragma once

// The skin's pictures: what each file shows, its size and its variants.

#include "Plugin/Entry/ResourceGenerator/Canvas.h"

#include <string>
#include <vector>

enum TFileFormat
{
  kFormatMaskBmp, // white on black, brightness is coverage
  kFormatPng,     // straight alpha
  kFormatTextureBmp
};

struct TPictureOutput
{
  std::string mPath; // below the resource folder
  double mScale;
};

struct TPicture
{
  TFileFormat mFormat;
  int mWidth, mHeight; // logical size: the file at scale 1
  void (*mpDraw)(TPainter& Painter);
  std::vector<TPictureOutput> mOutputs;
};

struct TCursorPicture
{
  std::string mName; // file name without extension
  std::string mCurName; // the Windows build's file name without extension
  int mHotSpotX, mHotSpotY;
  void (*mpDraw)(TPainter& Painter, bool Outline);
};

const int kCursorSize = 24;
const int kTextureSize = 64;

std::vector<TPicture> gPictures();
std::vector<TCursorPicture> gCursorPictures();

struct TTexture
{
  std::string mFileName;
  void (*mpDraw)(TCanvas& Canvas);
};
std::vector<TTexture> gTextures();
