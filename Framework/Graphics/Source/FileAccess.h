#pragma once

// The third-party libraries' file calls by path. Their narrow forms read a
// path in the ANSI code page on Windows, so each platform opens files its
// own way: the file-system encoding on Linux, wide names on Windows.

#include "Framework/CoreTypes/Source/String.h"

#include <FreeImage.h>
#include <ft2build.h>
#include FT_FREETYPE_H

FIBITMAP* gFreeImageLoad(FREE_IMAGE_FORMAT Format, const TString& Path, int Flags);
bool gFreeImageSave(FREE_IMAGE_FORMAT Format, FIBITMAP* pBitmap, const TString& Path,
  int Flags);

FT_Error gFreeTypeNewFace(FT_Library Library, const TString& Path, FT_Long FaceIndex,
  FT_Face* pFace);

// Whether a font path names its file from the root of a file system, so
// that it is not looked up in the skin.
bool gIsAbsoluteFontPath(const TString& Path);
