/*
 * Converts each path to the file system's encoding and passes it straight to FreeImage or
 * FreeType; an absolute path is one that starts with a slash.
 */
#include "Framework/Graphics/Source/GraphicsFiles.h"

FIBITMAP* gLoadImageFile(FREE_IMAGE_FORMAT Format, const TString& Path)
{
  return FreeImage_Load(Format, Path.StdCString(TString::kFileSystemEncoding).c_str(), 0);
}

FT_Error gOpenFontFace(FT_Library Library, const TString& Path, int FaceIndex, FT_Face* ppFace)
{
  return FT_New_Face(Library, Path.StdCString(TString::kFileSystemEncoding).c_str(), FaceIndex,
    ppFace);
}

bool gIsAbsoluteFontPath(const TString& Path)
{
  return Path.StartsWithChar(u'/');
}
