/*
 * Passes paths to FreeImage and FreeType as byte strings, on a platform where a leading slash
 * makes a path absolute.
 */
#include "Framework/Graphics/Source/FileAccess.h"

FIBITMAP* gFreeImageLoad(FREE_IMAGE_FORMAT Format, const TString& Path, int Flags)
{
  // The converted string is a temporary that lasts to the end of the full expression, so the
  // pointer stays valid during the library call.
  return FreeImage_Load(Format, Path.StdCString(TString::kFileSystemEncoding).c_str(), Flags);
}

bool gFreeImageSave(FREE_IMAGE_FORMAT Format, FIBITMAP* pBitmap, const TString& Path,
  int Flags)
{
  return FreeImage_Save(Format, pBitmap, Path.StdCString(TString::kFileSystemEncoding).c_str(),
    Flags) != FALSE;
}

FT_Error gFreeTypeNewFace(FT_Library Library, const TString& Path, FT_Long FaceIndex,
  FT_Face* pFace)
{
  return FT_New_Face(Library, Path.StdCString(TString::kFileSystemEncoding).c_str(), FaceIndex,
    pFace);
}

bool gIsAbsoluteFontPath(const TString& Path)
{
  return Path.StartsWithChar(u'/');
}
