/*
 * Fills the process-wide font list through libfontconfig, opened at run time, and finds the file
 * for a font query in that list. Enumeration opens the library through a replaceable function,
 * resolves its entry points before calling any of them, and lists the fonts behind a jump point
 * that catches crashes. What it needs from each font is turned into TString values before the
 * library's objects are destroyed. The resolver only walks the list and never asks the library, so
 * it finds nothing until enumeration has run. Failures are logged and not thrown.
 */
#include "Framework/Graphics/Source/SystemFontsLinux.h"
#include "Framework/Graphics/Source/SystemFonts.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringMatching.h"

// Types only: the library itself is opened at run time.
#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdlib>
#include <csetjmp>
#include <cstring>

#include <dlfcn.h>

namespace
{
  // Kept mapped after closing: fontconfig's configuration and cache outlive
  // the handle, and so leak checkers can still tell whose memory that is.
  void* SOpenFontconfig()
  {
    return ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NODELETE);
  }

  // Never null, because the setter puts SOpenFontconfig in place of a null argument; enumeration
  // therefore calls it unchecked.
  TFontconfigOpenFunc spFontconfigOpenFunc = SOpenFontconfig;

  template <class... TArgs>
  void SLog(const char* pCategory, const char* pFormat, TArgs... Args)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(pCategory, pFormat, Args...);
    }
  }

  // Chosen over the template when no further arguments follow, since a plain function wins over an
  // equally good template.
  void SLog(const char* pCategory, const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs(pCategory, pText);
    }
  }

  // The entry points used, in the order they are looked up.
  struct TFontconfig
  {
    // decltype takes each signature from fontconfig's header without using the function, so calls
    // are type-checked while nothing has to be linked against the library.
    decltype(&FcPatternCreate) mpPatternCreate = nullptr;
    decltype(&FcPatternDestroy) mpPatternDestroy = nullptr;
    decltype(&FcObjectSetCreate) mpObjectSetCreate = nullptr;
    decltype(&FcObjectSetAdd) mpObjectSetAdd = nullptr;
    decltype(&FcObjectSetDestroy) mpObjectSetDestroy = nullptr;
    decltype(&FcFontList) mpFontList = nullptr;
    decltype(&FcFontSetDestroy) mpFontSetDestroy = nullptr;
    decltype(&FcPatternGetBool) mpPatternGetBool = nullptr;
    decltype(&FcPatternGetInteger) mpPatternGetInteger = nullptr;
    decltype(&FcPatternGetString) mpPatternGetString = nullptr;
  };

  template <class TFunc>
  bool SLookUp(void* pLibrary, const char* pName, TFunc& rpFunc)
  {
    // The cast takes its type from the member passed in. The compiler cannot check that the name
    // belongs to that member, so each pair in SLookUpAll has to be kept right by hand.
    rpFunc = reinterpret_cast<TFunc>(::dlsym(pLibrary, pName));
    if (!rpFunc)
    {
      SLog("GraphPort", "Failed to load symbol '%s' from libfontconfig. "
        "Fallbackfonts are disabled...", pName);
      return false;
    }
    return true;
  }

  // Stops at the first missing symbol, so at most one is logged and the members after it stay
  // null. The table may be used only after a true result.
  bool SLookUpAll(void* pLibrary, TFontconfig& rFc)
  {
    return SLookUp(pLibrary, "FcPatternCreate", rFc.mpPatternCreate) &&
      SLookUp(pLibrary, "FcPatternDestroy", rFc.mpPatternDestroy) &&
      SLookUp(pLibrary, "FcObjectSetCreate", rFc.mpObjectSetCreate) &&
      SLookUp(pLibrary, "FcObjectSetAdd", rFc.mpObjectSetAdd) &&
      SLookUp(pLibrary, "FcObjectSetDestroy", rFc.mpObjectSetDestroy) &&
      SLookUp(pLibrary, "FcFontList", rFc.mpFontList) &&
      SLookUp(pLibrary, "FcFontSetDestroy", rFc.mpFontSetDestroy) &&
      SLookUp(pLibrary, "FcPatternGetBool", rFc.mpPatternGetBool) &&
      SLookUp(pLibrary, "FcPatternGetInteger", rFc.mpPatternGetInteger) &&
      SLookUp(pLibrary, "FcPatternGetString", rFc.mpPatternGetString);
  }

  TString SFromUtf8(const FcChar8* pString)
  {
    return TString(reinterpret_cast<const char*>(pString), TString::kUtf8);
  }

  // Appends the listed fonts that carry all seven properties, each distinct
  // font once, in fontconfig's order: resolving takes the first match, so the
  // order decides which file a family gives.
  void SCollectFonts(const TFontconfig& Fc, FcFontSet* pFontSet)
  {
    // Duplicates are looked for only among the fonts of this call, not among entries already in
    // gSystemFonts, so a repeated enumeration needs gClearSystemFonts first.
    TList<TFontInfo> Taken;

    for (int i = 0; i < pFontSet->nfont; ++i)
    {
      FcPattern* pFont = pFontSet->fonts[i];

      FcBool Scalable = FcFalse;
      // The strings stay the property of the pattern: they are not freed here and must be
      // converted before the caller destroys the font set.
      FcChar8* pFamily = nullptr;
      FcChar8* pStyle = nullptr;
      FcChar8* pFile = nullptr;
      int Index = 0, Weight = 0, Slant = 0;

      // The 0 asks for the first value of a property, as a pattern can hold several, such as
      // family names in different languages. Scalable is tested only after its own look-up has
      // succeeded.
      if (Fc.mpPatternGetBool(pFont, FC_SCALABLE, 0, &Scalable) != FcResultMatch ||
          !Scalable ||
          Fc.mpPatternGetString(pFont, FC_FAMILY, 0, &pFamily) != FcResultMatch ||
          Fc.mpPatternGetString(pFont, FC_STYLE, 0, &pStyle) != FcResultMatch ||
          Fc.mpPatternGetString(pFont, FC_FILE, 0, &pFile) != FcResultMatch ||
          Fc.mpPatternGetInteger(pFont, FC_INDEX, 0, &Index) != FcResultMatch ||
          Fc.mpPatternGetInteger(pFont, FC_WEIGHT, 0, &Weight) != FcResultMatch ||
          Fc.mpPatternGetInteger(pFont, FC_SLANT, 0, &Slant) != FcResultMatch)
      {
        continue;
      }

      const TString Family = SFromUtf8(pFamily);
      const TString Path = SFromUtf8(pFile);

      TString Name = Family + TString(" ") + SFromUtf8(pStyle);
      Name.Strip();

      // Fontconfig puts demibold at 180 and bold at 200, so only bold and heavier faces count as
      // bold. A path ending in "DejaVuSans-Bold.ttf" gives the PostScript name "DejaVuSans-Bold".
      const TFontInfo Info(Name, Family, gCutExtension(gCutPath(Path)),
        Weight > 199, Slant == FC_SLANT_ITALIC || Slant == FC_SLANT_OBLIQUE);

      // The face index is not part of the comparison: two faces of one collection file with the
      // same names and flags count as one, and the first is kept.
      if (Taken.Contains(Info))
      {
        continue;
      }
      Taken.Append(Info);
      gSystemFonts.Append(TSystemFont(Info, TFontFile(Path, Index)));
    }
  }
}

// -------------------------------------------------------------------------------------------------

TFontconfigOpenFunc gSetFontconfigOpenFunc(TFontconfigOpenFunc pOpenFunc)
{
  const TFontconfigOpenFunc pPrevious = spFontconfigOpenFunc;
  // Null restores the default, and handing the returned function back in restores whatever was set
  // before.
  spFontconfigOpenFunc = pOpenFunc ? pOpenFunc : SOpenFontconfig;
  return pPrevious;
}

void gEnumerateSystemFonts()
{
  // Cleared so that the message below cannot report an error left over from an earlier, unrelated
  // call.
  errno = 0;
  void* pLibrary = spFontconfigOpenFunc();
  if (!pLibrary)
  {
    SLog("GraphPort", "libfontconfig could not be found or failed to load: %s. "
      "Fallbackfonts are disabled...", ::strerror(errno));
    return;
  }

  TFontconfig Fc;
  if (!SLookUpAll(pLibrary, Fc))
  {
    ::dlclose(pLibrary);
    return;
  }

  SLog("GraphPort", "Enumerating system fonts...");

  // Closing the library keeps fontconfig's process-wide cache; FcFini is
  // never called, since the host may use fontconfig itself.
  TStructuredExceptionHandler::TSigJmpBuffer& rJumpBuffer =
    TStructuredExceptionHandler::SPushJumpBuffer();

  // sigsetjmp returns 0 when it sets the jump point and another value when a signal handler jumps
  // back to it, which leads to the else branch. The 1 saves the signal mask, so a signal blocked
  // while its handler ran is unblocked again after the jump.
  if (sigsetjmp(rJumpBuffer.mBuffer, 1) == 0)
  {
    FcPattern* pPattern = Fc.mpPatternCreate();
    FcObjectSet* pObjectSet = Fc.mpObjectSetCreate();

    if (!pObjectSet)
    {
      SLog("FontEngine", "FcObjectSetCreate failed. Fallbackfonts are disabled...");
      if (pPattern)
      {
        Fc.mpPatternDestroy(pPattern);
      }
      ::dlclose(pLibrary);
    }
    else
    {
      // The listed patterns carry only the properties named here. SCollectFonts skips a font that
      // lacks one it reads, so dropping an entry from this array would leave the font list empty.
      const char* const kObjects[] = { FC_SCALABLE, FC_STYLE, FC_FAMILY, FC_FILE, FC_INDEX,
        FC_WEIGHT, FC_SLANT };
      for (const char* pObject : kObjects)
      {
        Fc.mpObjectSetAdd(pObjectSet, pObject);
      }

      // A null configuration stands for fontconfig's current one, and a pattern without properties
      // matches every font.
      FcFontSet* pFontSet = Fc.mpFontList(nullptr, pPattern, pObjectSet);
      if (pPattern)
      {
        Fc.mpPatternDestroy(pPattern);
      }

      if (!pFontSet)
      {
        SLog("FontEngine", "FcFontList seems to be empty?");
      }
      else
      {
        SCollectFonts(Fc, pFontSet);
        Fc.mpFontSetDestroy(pFontSet);
      }

      Fc.mpObjectSetDestroy(pObjectSet);
      ::dlclose(pLibrary);
    }
  }
  else
  {
    // A crash inside the library: what it left behind is not touched, so
    // the library stays loaded.
    SLog("FontEngine", "Caught fatal exception (libfontconfig)! "
      "System fonts will not be available.");
    // The crash may have come halfway through collecting, so fonts already appended go too and no
    // partial list is left.
    gSystemFonts.Empty();
  }

  // Both branches end here, so the push above is matched exactly once; the early returns all come
  // before it.
  TStructuredExceptionHandler::SPopJumpBuffer();
}

// -------------------------------------------------------------------------------------------------

TFontFile gResolveFontFile(const TFontInfo& Query)
{
  // A match on the file name ignores family and flags: a query for "DejaVuSans-Bold" gets that
  // file even with mBold false.
  if (Query.mPostScriptName.IsNotEmpty())
  {
    for (const TSystemFont& Font : gSystemFonts)
    {
      if (gStringsEqualIgnoreCase(Font.mFirst.mPostScriptName, Query.mPostScriptName))
      {
        return Font.mSecond;
      }
    }
  }

  // Both flags must match. A bold query for a family listed only in regular goes on to the empty
  // path below, and no nearby style is put in its place.
  for (const TSystemFont& Font : gSystemFonts)
  {
    if (gStringsEqualIgnoreCase(Font.mFirst.mFamilyName, Query.mFamilyName) &&
        Font.mFirst.mBold == Query.mBold && Font.mFirst.mItalic == Query.mItalic)
    {
      return Font.mSecond;
    }
  }

  return TFontFile(TString(), 0);
}

TList<TFontInfo> gFallbackFontFaces()
{
  TList<TFontInfo> Faces;
  // The third text is a file base name, which gResolveFontFile tries first; the family counts only
  // when no listed file has that name.
  Faces.Append(TFontInfo("Default Gothic", "Default Gothic", "ttf-japanese-gothic", false, false));
  Faces.Append(TFontInfo("Takao PGothic", "TakaoPGothic", "TakaoPGothic", false, false));
  Faces.Append(TFontInfo("Kochi Gothic", "Kochi Gothic", "KochiGothic-Regular", false, false));
  Faces.Append(TFontInfo("VL Gothic", "VL Gothic", "VL-Gothic-Regular", false, false));
  Faces.Append(TFontInfo("Free Sans", "FreeSans", "FreeSans-Medium", false, false));
  Faces.Append(TFontInfo("Free Serif", "FreeSerif", "FreeSerif-Medium", false, false));
  return Faces;
}

const char* gDefaultFontFamilyName()
{
  return "DejaVu Sans";
}
