// Before FreeImage's header, which otherwise stands in for it.
#include <windows.h>

#include "Framework/Graphics/Source/GraphicsFiles.h"

#include FT_SYSTEM_H

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
  std::wstring gWidePath(const TString& Path)
  {
    // Windows' wchar_t has 16 bits like the path's own units, so the cast changes no character.
    // The copy is a temporary, and callers use its c_str() only within the call that it is made
    // for.
    return std::wstring(reinterpret_cast<const wchar_t*>(Path.Chars()));
  }

  // FreeType reads the face through the Win32 file handle, which any path
  // can open.
  unsigned long SReadStream(FT_Stream pStream, unsigned long Offset, unsigned char* pBuffer,
    unsigned long Count)
  {
    HANDLE File = static_cast<HANDLE>(pStream->descriptor.pointer);
    LARGE_INTEGER Position;
    Position.QuadPart = (LONGLONG)Offset;
    // FreeType names an absolute offset with each request, so the position is set every time and
    // nothing depends on where the last read ended.
    if (!::SetFilePointerEx(File, Position, nullptr, FILE_BEGIN))
    {
      // A seek request (Count 0) answers 0 for success, else an error.
      return Count == 0 ? 1 : 0;
    }
    if (Count == 0)
    {
      return 0;
    }
    DWORD Read = 0;
    if (!::ReadFile(File, pBuffer, (DWORD)Count, &Read, nullptr))
    {
      return 0;
    }
    // At the end of the file this can be less than Count; FreeType compares the two and reports
    // the short read itself.
    return Read;
  }

  void SCloseStream(FT_Stream pStream)
  {
    ::CloseHandle(static_cast<HANDLE>(pStream->descriptor.pointer));
    // The record comes from calloc in gOpenFontFace, so it must go back through free, not delete.
    std::free(pStream);
  }
}

FIBITMAP* gLoadImageFile(FREE_IMAGE_FORMAT Format, const TString& Path)
{
  return FreeImage_LoadU(Format, gWidePath(Path).c_str(), 0);
}

FT_Error gOpenFontFace(FT_Library Library, const TString& Path, int FaceIndex, FT_Face* ppFace)
{
  HANDLE File = ::CreateFileW(gWidePath(Path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE)
  {
    return FT_Err_Cannot_Open_Resource;
  }
  LARGE_INTEGER Size;
  // An empty file is no font, and the upper bound keeps the size within 31 bits, since unsigned
  // long has 32 bits on Windows.
  if (!::GetFileSizeEx(File, &Size) || Size.QuadPart <= 0 || Size.QuadPart > 0x7fffffff)
  {
    ::CloseHandle(File);
    return FT_Err_Cannot_Open_Stream;
  }

  // Freed by SCloseStream, which FreeType calls when the face goes, also
  // when opening fails.
  FT_Stream pStream = static_cast<FT_Stream>(std::calloc(1, sizeof(FT_StreamRec)));
  if (!pStream)
  {
    ::CloseHandle(File);
    return FT_Err_Out_Of_Memory;
  }
  pStream->size = (unsigned long)Size.QuadPart;
  pStream->pos = 0;
  // From here on the stream owns the handle. The file stays open for as long as the face lives,
  // because FreeType loads glyphs on demand.
  pStream->descriptor.pointer = File;
  pStream->read = SReadStream;
  pStream->close = SCloseStream;

  FT_Open_Args Arguments;
  std::memset(&Arguments, 0, sizeof(Arguments));
  Arguments.flags = FT_OPEN_STREAM;
  Arguments.stream = pStream;
  return FT_Open_Face(Library, &Arguments, FaceIndex, ppFace);
}

bool gIsAbsoluteFontPath(const TString& Path)
{
  const char16_t* pChars = Path.Chars();
  // A leading separator covers network paths such as \\server\share as well as paths from the
  // current drive's root.
  if (pChars[0] == u'\\' || pChars[0] == u'/')
  {
    return true;
  }
  const bool Letter = (pChars[0] >= u'a' && pChars[0] <= u'z') ||
    (pChars[0] >= u'A' && pChars[0] <= u'Z');
  // "C:font.ttf" is not absolute: it depends on the drive's current folder. The tests run left to
  // right, so a short or empty path stops at its terminator and is not read beyond it.
  return Letter && pChars[1] == u':' && (pChars[2] == u'\\' || pChars[2] == u'/');
}
