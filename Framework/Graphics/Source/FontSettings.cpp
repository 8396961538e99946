/*
 * Defines two kinds of font description as document nodes whose values are registered for saving
 * under their member names. Each constructor sets the defaults first and then registers the
 * members between PrepareMemberRegistration and UpdateXmlElementName.
 */
#include "Framework/Graphics/Source/FontSettings.h"

TFontSettings::TFontSettings()
  : mFamilyName(TString("Bitstream Vera Sans")),
    mWidth(10.0f),
    mHeight(10.0f),
    mExtraHorizontalSpacing(0.0f),
    mExtraVerticalSpacing(0.0f),
    mExtraBaselineOffset(0.0f),
    mAntiAlias(false),
    mAutoHint(false),
    mBold(false),
    mItalic(false)
{
  // A value takes part in saving through its own AddMember line, so a new member needs one here as
  // well as an initial value. The key is made from the string, which therefore has to follow the
  // member's name.
  PrepareMemberRegistration();
  AddMember(&mFamilyName, SMemberNameToKey("mFamilyName"), kSave);
  AddMember(&mPostScriptName, SMemberNameToKey("mPostScriptName"), kSave);
  AddMember(&mWidth, SMemberNameToKey("mWidth"), kSave);
  AddMember(&mHeight, SMemberNameToKey("mHeight"), kSave);
  AddMember(&mExtraHorizontalSpacing, SMemberNameToKey("mExtraHorizontalSpacing"), kSave);
  AddMember(&mExtraVerticalSpacing, SMemberNameToKey("mExtraVerticalSpacing"), kSave);
  AddMember(&mExtraBaselineOffset, SMemberNameToKey("mExtraBaselineOffset"), kSave);
  AddMember(&mAntiAlias, SMemberNameToKey("mAntiAlias"), kSave);
  AddMember(&mAutoHint, SMemberNameToKey("mAutoHint"), kSave);
  AddMember(&mBold, SMemberNameToKey("mBold"), kSave);
  AddMember(&mItalic, SMemberNameToKey("mItalic"), kSave);
  UpdateXmlElementName();
}

TFontSettings::~TFontSettings()
{
}

// -------------------------------------------------------------------------------------------------

TFontFileSettings::TFontFileSettings()
  : mFileName(TString("Fonts/Vera.ttf")),
    mSize(TPointT<int>(10, 10)),
    mAntiAlias(false),
    mAutoHint(false),
    mBaselineOffset(0)
{
  // Size and baseline offset are whole numbers here and become floats in TFreetypeFont, so 10.5
  // points can be asked for through TFontSettings only.
  PrepareMemberRegistration();
  AddMember(&mFileName, SMemberNameToKey("mFileName"), kSave);
  AddMember(&mSize, SMemberNameToKey("mSize"), kSave);
  AddMember(&mAntiAlias, SMemberNameToKey("mAntiAlias"), kSave);
  AddMember(&mAutoHint, SMemberNameToKey("mAutoHint"), kSave);
  AddMember(&mBaselineOffset, SMemberNameToKey("mBaselineOffset"), kSave);
  UpdateXmlElementName();
}

TFontFileSettings::~TFontFileSettings()
{
}
