#include "Framework/Graphics/Source/FileAccess.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"

#include <cstdio>
#include <cstring>
#include <new>

#include FT_SYSTEM_H

// -------------------------------------------------------------------------------------------------

namespace
{
  // FreeType reads the font through a stream on a file we opened with its
  // wide name; the stream is FreeType's until it closes it.
  unsigned long SReadStream(FT_Stream pStream, unsigned long Offset, unsigned char* pBuffer,
    unsigned long Count)
  {
    FILE* pFile = static_cast<FILE*>(pStream->descriptor.pointer);
    if (::_fseeki64(pFile, (long long)Offset, SEEK_SET) != 0)
    {
      // a seek request (Count 0) must report the failure
      return Count == 0 ? 1 : 0;
    }
    return Count == 0 ? 0 : (unsigned long)std::fread(pBuffer, 1, Count, pFile);
  }

  void SCloseStream(FT_Stream pStream)
  {
    std::fclose(static_cast<FILE*>(pStream->descriptor.pointer));
    delete pStream;
  }
}

// -------------------------------------------------------------------------------------------------

FIBITMAP* gFreeImageLoad(FREE_IMAGE_FORMAT Format, const TString& Path, int Flags)
{
  return FreeImage_LoadU(Format, gWin32WidePath(Path).c_str(), Flags);
}

bool gFreeImageSave(FREE_IMAGE_FORMAT Format, FIBITMAP* pBitmap, const TString& Path,
  int Flags)
{
  return FreeImage_SaveU(Format, pBitmap, gWin32WidePath(Path).c_str(), Flags) != FALSE;
}

FT_Error gFreeTypeNewFace(FT_Library Library, const TString& Path, FT_Long FaceIndex,
  FT_Face* pFace)
{
  FILE* pFile = ufopen(Path, "rb");
  if (pFile == nullptr)
  {
    return FT_Err_Cannot_Open_Resource;
  }
  if (::_fseeki64(pFile, 0, SEEK_END) != 0)
  {
    std::fclose(pFile);
    return FT_Err_Cannot_Open_Stream;
  }
  const long long Size = ::_ftelli64(pFile);
  if (Size <= 0 || Size > 0x7FFFFFFF)
  {
    std::fclose(pFile);
    return FT_Err_Cannot_Open_Stream;
  }

  FT_Stream pStream = new (std::nothrow) FT_StreamRec;
  if (pStream == nullptr)
  {
    std::fclose(pFile);
    return FT_Err_Out_Of_Memory;
  }
  std::memset(pStream, 0, sizeof(FT_StreamRec));
  pStream->size = (unsigned long)Size;
  pStream->descriptor.pointer = pFile;
  pStream->read = SReadStream;
  pStream->close = SCloseStream;

  FT_Open_Args Arguments;
  std::memset(&Arguments, 0, sizeof(Arguments));
  Arguments.flags = FT_OPEN_STREAM;
  Arguments.stream = pStream;
  // FreeType closes the stream itself, also when the face cannot be made.
  return FT_Open_Face(Library, &Arguments, FaceIndex, pFace);
}

bool gIsAbsoluteFontPath(const TString& Path)
{
  // A root of the current drive, or a drive letter with its root.
  const char16_t* pChars = Path.Chars();
  if (pChars[0] == u'\\' || pChars[0] == u'/')
  {
    return true;
  }
  const bool Letter = (pChars[0] >= u'a' && pChars[0] <= u'z') ||
    (pChars[0] >= u'A' && pChars[0] <= u'Z');
  return Letter && pChars[1] == u':' && (pChars[2] == u'\\' || pChars[2] == u'/');
}
