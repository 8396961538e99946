#include "Framework/Graphics/Source/SystemFonts.h"

#include "Framework/CoreTypes/Source/StringMatching.h"

TList<TSystemFont> gSystemFonts;

// -------------------------------------------------------------------------------------------------

TFontInfo::TFontInfo()
  : mBold(false),
    mItalic(false)
{
}

TFontInfo::TFontInfo(const TString& Name, const TString& FamilyName,
  const TString& PostScriptName, bool Bold, bool Italic)
  : mName(Name),
    mFamilyName(FamilyName),
    mPostScriptName(PostScriptName),
    mBold(Bold),
    mItalic(Italic)
{
}

bool operator==(const TFontInfo& First, const TFontInfo& Second)
{
  return First.mName == Second.mName &&
    First.mFamilyName == Second.mFamilyName &&
    First.mPostScriptName == Second.mPostScriptName &&
    First.mBold == Second.mBold &&
    First.mItalic == Second.mItalic;
}

bool operator!=(const TFontInfo& First, const TFontInfo& Second)
{
  return !(First == Second);
}

// -------------------------------------------------------------------------------------------------

void gClearSystemFonts()
{
  gSystemFonts.Empty();
}

TFontFile gResolveFontFile(const TFontInfo& Query)
{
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
  Faces.Append(TFontInfo("Default Gothic", "Default Gothic", "ttf-japanese-gothic", false, false));
  Faces.Append(TFontInfo("Takao PGothic", "TakaoPGothic", "TakaoPGothic", false, false));
  Faces.Append(TFontInfo("Kochi Gothic", "Kochi Gothic", "KochiGothic-Regular", false, false));
  Faces.Append(TFontInfo("VL Gothic", "VL Gothic", "VL-Gothic-Regular", false, false));
  Faces.Append(TFontInfo("Free Sans", "FreeSans", "FreeSans-Medium", false, false));
  Faces.Append(TFontInfo("Free Serif", "FreeSerif", "FreeSerif-Medium", false, false));
  return Faces;
}
