/*
 * Keeps the process-wide list of installed fonts, which starts empty and can be emptied again, and
 * defines the value type for one font with the field-by-field equality that searches for
 * duplicates rely on.
 */
#include "Framework/Graphics/Source/SystemFonts.h"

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
  // No folder takes part, so fonts with the same names and flags whose files share a base name in
  // two folders compare equal.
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
