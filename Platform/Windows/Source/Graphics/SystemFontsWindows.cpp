/*
 * Turns a font request (family, bold, italic, PostScript name) into the path of an installed font
 * file. gResolveFontFile first tries the fonts folder directly, then lets GDI name the installed
 * face with the requested style, and finally searches the registry's font list for that face, the
 * family or the PostScript name. The enumeration callback and the registry reader feed that last
 * search, with names compared in normalized form. A request that cannot be resolved is logged and
 * gives a TFontFile with an empty path. Nothing is cached here, so a request reads the folder and
 * registry afresh.
 */
#include "Framework/Graphics/Source/SystemFonts.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/Graphics/SystemFontsWindows.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

namespace
{
  void SLog(const char* pCategory, const char* pFormat, const TString& First,
    const TString& Second = TString())
  {
    if (TLog* pLog = TLog::SLog())
    {
      // The UTF-8 strings are temporaries that live until the end of this statement, so their
      // pointers must not be kept beyond the call.
      pLog->AddLine(pCategory, pFormat, First.StdCString(TString::kUtf8).c_str(),
        Second.StdCString(TString::kUtf8).c_str());
    }
  }

  // What the enumeration callback gets and gives back.
  struct TEnumeration
  {
    // Borrowed: the request must outlive the enumeration call.
    const TFontInfo* mpRequest;
    // Stays empty until a face matches; an empty name later matches no registry entry.
    TString mFaceName;
  };

  // Returning TRUE asks GDI for the next face, FALSE stops the enumeration. The first usable face
  // with exactly the requested bold and italic flags wins, and its name gets the style appended:
  // "Arial" with bold becomes "Arial Bold", the form registry names take.
  BOOL CALLBACK SEnumFontFamilyProc(const LOGFONTW* pLogFont, const TEXTMETRICW*,
    DWORD FontType, LPARAM Data)
  {
    // An exception must not travel through GDI, which calls this function.
    try
    {
      TEnumeration* pEnumeration = reinterpret_cast<TEnumeration*>(Data);
      if (!SIsUsableFontFace(*pLogFont, FontType))
      {
        return TRUE;
      }
      const bool Bold = pLogFont->lfWeight == FW_BOLD;
      const bool Italic = pLogFont->lfItalic != 0;
      if (Bold != pEnumeration->mpRequest->mBold || Italic != pEnumeration->mpRequest->mItalic)
      {
        return TRUE;
      }
      TString Name(pLogFont->lfFaceName);
      const TString Style = SStyleNameFromLogFont(*pLogFont);
      if (Style.IsNotEmpty())
      {
        Name += TString(" ") + Style;
      }
      pEnumeration->mFaceName = Name;
      return FALSE;
    }
    catch (...)
    {
      // An enumeration that is not stopped counts as failed.
      return TRUE;
    }
  }

  // Strip, then without "-" and " ".
  TString gNormalized(const TString& String)
  {
    TString Result = String;
    Result.Strip();
    TString Kept;
    for (const char16_t* pChar = Result.Chars(); *pChar; ++pChar)
    {
      if (*pChar != u'-' && *pChar != u' ')
      {
        const char16_t Single[2] = { *pChar, 0 };
        Kept += TString(reinterpret_cast<const wchar_t*>(Single));
      }
    }
    return Kept;
  }

  bool gEqualIgnoringCase(const TString& First, const TString& Second)
  {
    // Copies, because ToLower changes the string it is called on.
    TString A = First;
    TString B = Second;
    return A.ToLower() == B.ToLower();
  }

  // Equal ignoring case, or containing the key in a list of several
  // families ("A & B", "A, B").
  bool gMatchesKey(const TString& Name, const TString& Key)
  {
    // A request without a PostScript name, or one for which no face was found, must not match an
    // entry by its missing name.
    if (Key.IsEmpty())
    {
      return false;
    }
    if (gEqualIgnoringCase(Name, Key))
    {
      return true;
    }
    // A registry entry for a collection names several families: "Cambria & Cambria Math" is
    // normalized to "Cambria&CambriaMath", which contains the key "CambriaMath". Without the
    // separator test, "Arial" would also match "ArialBlack".
    return Name.Find(Key) != -1 && (Name.Find(u'&') != -1 || Name.Find(u',') != -1);
  }

  // A family name as a file name in the fonts folder: no folders, drives or
  // parents.
  bool gIsPlainFileName(const TString& Name)
  {
    return Name.IsNotEmpty() && Name.Find(u'\\') == -1 && Name.Find(u'/') == -1 &&
      Name.Find(u':') == -1 && Name.Find(TString("..")) == -1;
  }
}

// -------------------------------------------------------------------------------------------------

bool SIsUsableFontFace(const LOGFONTW& LogFont, DWORD FontType)
{
  // A leading '@' marks the variant of a face for vertical text.
  return LogFont.lfFaceName[0] != L'@' && LogFont.lfCharSet != SYMBOL_CHARSET &&
    FontType != RASTER_FONTTYPE;
}

TString SStyleNameFromLogFont(const LOGFONTW& LogFont)
{
  // Only the exact weight 700 counts as bold; a semibold face of 600 is treated as regular.
  const bool Bold = LogFont.lfWeight == FW_BOLD;
  const bool Italic = LogFont.lfItalic != 0;
  if (Bold && Italic)
  {
    return TString("Bold Italic");
  }
  if (Bold)
  {
    return TString("Bold");
  }
  if (Italic)
  {
    return TString("Italic");
  }
  return TString();
}

TDirectory SFontsFolder()
{
  wchar_t Path[MAX_PATH + 1] = { 0 };
  if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_FONTS, nullptr, SHGFP_TYPE_CURRENT, Path)) &&
      Path[0])
  {
    TString Folder(Path);
    // Callers append file names directly to this path, so it has to end in a separator.
    if (!Folder.EndsWithChar(u'\\'))
    {
      Folder += TString("\\");
    }
    return TDirectory(Folder);
  }
  return TDirectory(TString("C:\\Windows\\Fonts\\"));
}

// Pairs of the registry's font name and the full path of its file, in enumeration order. pOpened
// may be null; it tells a key that could not be opened from an empty list.
TList<TPair<TString, TString> > SRegisteredFontFiles(bool* pOpened)
{
  TList<TPair<TString, TString> > Fonts;
  HKEY Key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
        0, KEY_QUERY_VALUE, &Key) != ERROR_SUCCESS)
  {
    if (pOpened)
    {
      *pOpened = false;
    }
    return Fonts;
  }
  if (pOpened)
  {
    *pOpened = true;
  }

  const TString FontsFolder = SFontsFolder().Path();
  for (DWORD Index = 0;; ++Index)
  {
    wchar_t Name[1024];
    // Set again for each value, because the call overwrites it with the length of the name it
    // returned.
    DWORD NameLength = 1024;
    if (::RegEnumValueW(Key, Index, Name, &NameLength, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS)
    {
      break;
    }
    // Room for a terminator the registry may have left out.
    wchar_t Data[512 + 1];
    // In bytes: 1024 bytes are 512 characters, so the terminator written below lands at index 512
    // at most, the extra element of Data.
    DWORD DataSize = 1024;
    DWORD Type = 0;
    if (::RegQueryValueExW(Key, Name, nullptr, &Type, reinterpret_cast<BYTE*>(Data),
          &DataSize) != ERROR_SUCCESS)
    {
      break;
    }
    Data[DataSize / sizeof(wchar_t)] = 0;
    const TString File(Data);
    const char16_t* pChars = File.Chars();
    // A network path or a drive path is kept as it is; a bare name such as "arial.ttf" is put in
    // the fonts folder. Testing each character before the next keeps short strings from being read
    // past their terminator.
    const bool Absolute = (pChars[0] == u'\\' && pChars[1] == u'\\') ||
      (pChars[0] && pChars[1] == u':' && (pChars[2] == u'\\' || pChars[2] == u'/'));
    Fonts.Append(TPair<TString, TString>(TString(Name), Absolute ? File : FontsFolder + File));
  }
  ::RegCloseKey(Key);
  return Fonts;
}

TList<TFontInfo> gFallbackFontFaces()
{
  TList<TFontInfo> Faces;
  Faces.Append(TFontInfo("Arial Unicode", "Arial Unicode MS", "", false, false));
  Faces.Append(TFontInfo("MS PGothic", "MS PGothic", "", false, false));
  Faces.Append(TFontInfo("MS Gothic", "MS Gothic", "", false, false));
  return Faces;
}

// Windows fonts are looked up when they are asked for.
void gEnumerateSystemFonts()
{
}

const char* gDefaultFontFamilyName()
{
  return "Arial";
}

TFontFile gResolveFontFile(const TFontInfo& Query)
{
  const TString& Family = Query.mFamilyName;

  // 1. A file of the family's name in the fonts folder.
  if (!Query.mBold && !Query.mItalic && gIsPlainFileName(Family))
  {
    TString Lower = Family;
    Lower.ToLower();
    const TString Candidate = SFontsFolder().Path() + Lower;
    if (gFileExists(Candidate))
    {
      return TFontFile(Candidate, 0);
    }
    // A name with a dot is not given a further extension: "arial.ttf" was already tried as it
    // stands.
    if (Family.Find(u'.') == -1)
    {
      for (const char* pExtension : { ".ttf", ".ttc", ".otf" })
      {
        const TString WithExtension = Candidate + TString(pExtension);
        if (gFileExists(WithExtension))
        {
          return TFontFile(WithExtension, 0);
        }
      }
    }
  }

  // LOGFONTW holds 31 characters and the terminator: a longer name is not
  // cut into another family's.
  if (Family.Size() >= LF_FACESIZE)
  {
    SLog("GraphPort", "Failed to resolve a font: Family name '%s' PostScript name: '%s'", Family,
      Query.mPostScriptName);
    return TFontFile(TString(), 0);
  }

  // 2. The installed face of the family with the requested style. An empty
  // face name would enumerate every family: no family asks for none.
  TEnumeration Enumeration;
  Enumeration.mpRequest = &Query;
  if (Family.IsNotEmpty())
  {
    LOGFONTW LogFont;
    std::memset(&LogFont, 0, sizeof(LogFont));
    LogFont.lfCharSet = DEFAULT_CHARSET;
    // The length check above leaves at most 31 characters, and the cleared structure supplies the
    // terminator.
    std::memcpy(LogFont.lfFaceName, Family.Chars(), sizeof(wchar_t) * (size_t)Family.Size());
    HWND Window = (HWND)TSystem::ApplicationHandle();
    HDC Dc = ::GetDC(Window);
    const int Result = ::EnumFontFamiliesExW(Dc, &LogFont, (FONTENUMPROCW)SEnumFontFamilyProc,
      reinterpret_cast<LPARAM>(&Enumeration), 0);
    if (Dc)
    {
      ::ReleaseDC(Window, Dc);
    }
    // The result is the callback's last return value, so 0 means that a matching face stopped the
    // enumeration.
    if (Result != 0)
    {
      SLog("GraphPort", "EnumFontFamilies for font family '%s' failed", Family);
      return TFontFile(TString(), 0);
    }
  }

  // 3. The registry's list of installed font files.
  bool Opened = false;
  const TList<TPair<TString, TString> > Registered = SRegisteredFontFiles(&Opened);
  if (!Opened)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("FontEngine", "Failed to open the font reg entries");
    }
  }

  // 4. The first entry whose name matches the face, the family (regular
  // requests) or the PostScript name.
  const TString FaceKey = gNormalized(Enumeration.mFaceName);
  const TString FamilyKey = gNormalized(Family);
  const TString PostScriptKey = gNormalized(Query.mPostScriptName);
  const bool Regular = !Query.mBold && !Query.mItalic;
  // The first match in registry order is taken, whichever of the three keys it meets.
  for (const TPair<TString, TString>& rEntry : Registered)
  {
    TString Name = rEntry.mFirst;
    const int Bracket = Name.Find(u'(');
    if (Bracket != -1)
    {
      // Cuts a suffix such as "(TrueType)"; the space left before it goes in the normalization.
      Name = Name.SubString(0, Bracket);
    }
    const TString Key = gNormalized(Name);
    // The bare family name counts only for regular requests, otherwise a bold "Arial" could end up
    // with the regular file.
    if (gMatchesKey(Key, FaceKey) || (Regular && gMatchesKey(Key, FamilyKey)) ||
        gMatchesKey(Key, PostScriptKey))
    {
      return TFontFile(rEntry.mSecond, 0);
    }
  }

  // 5. Nothing.
  SLog("GraphPort", "Failed to resolve a font: Family name '%s' PostScript name: '%s'", Family,
    Query.mPostScriptName);
  return TFontFile(TString(), 0);
}
