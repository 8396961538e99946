#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <FreeImage.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// Image and font files opened by their full path. The C library of some
// platforms opens only paths of the system's code page; these reach every
// path the file system holds.

// FreeImage_Load of the file; null when it cannot be read.
FIBITMAP* gLoadImageFile(FREE_IMAGE_FORMAT Format, const TString& Path);

// FT_New_Face of the file.
FT_Error gOpenFontFace(FT_Library Library, const TString& Path, int FaceIndex, FT_Face* ppFace);

// Whether a font path names its file from the root of a file system, so
// that it is not looked up in the skin.
bool gIsAbsoluteFontPath(const TString& Path);
