#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/XmlNode.h"

// A font as the system names it.
class TFontInfo
{
public:
  TFontInfo();
  TFontInfo(const TString& Name, const TString& FamilyName, const TString& PostScriptName,
    bool Bold, bool Italic);

  // Family and style, e.g. "DejaVu Sans Bold".
  TString mName;
  TString mFamilyName;
  // For installed fonts the font file's name without folder and extension.
  TString mPostScriptName;
  bool mBold;
  bool mItalic;
};

// All five fields, texts compared exactly.
bool operator==(const TFontInfo& First, const TFontInfo& Second);
bool operator!=(const TFontInfo& First, const TFontInfo& Second);

// A font file and the index of the face within it.
typedef TPair<TString, int> TFontFile;
typedef TPair<TFontInfo, TFontFile> TSystemFont;

// The installed scalable fonts with their files, shared by every instance of
// the process. Filled once at graphics start-up, read on the GUI thread only.
extern TList<TSystemFont> gSystemFonts;

// Fills gSystemFonts from the platform's font list (on Linux through
// libfontconfig, loaded at run time); without it the list stays empty and
// only fonts given by file work. Reports only through the log.
void gEnumerateSystemFonts();
void gClearSystemFonts();

// The file of a font; an empty path when none matches. On Linux: the first
// font of the list whose file base name equals the query's PostScript name
// (ignoring case), else the first with the query's family (ignoring case),
// bold and italic. On Windows: a file of the family's name in the fonts
// folder, else the installed font GDI and the registry name.
TFontFile gResolveFontFile(const TFontInfo& Query);

// The faces tried, in order, for characters a font's own face lacks.
TList<TFontInfo> gFallbackFontFaces();

// The family of the standard fonts when no font configuration names one.
const char* gDefaultFontFamilyName();
