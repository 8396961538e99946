/*
 * Creates the toolkit's reference-counted preferences node and registers its two settings as saved
 * members.
 */
#include "Framework/Views/Source/BaseViewsPrefs.h"

TBaseViewsPrefs* TBaseViewsPrefs::SCreateCounted()
{
  TBaseViewsPrefs* pPrefs = new TBaseViewsPrefs();
  pPrefs->IncRef();
  return pPrefs;
}

void TBaseViewsPrefs::SReleaseCounted(TBaseViewsPrefs* pPrefs)
{
  pPrefs->DecRef();
}

TBaseViewsPrefs::TBaseViewsPrefs()
  : mShowTooltips(true),
    mWarpCursorOnDrag(true)
{
  // Registration runs between this call and UpdateXmlElementName; each XML comment is added just
  // before the member it heads.
  PrepareMemberRegistration();
  AddXmlComment(TString("GUI"));
  AddMember(&mShowTooltips, SMemberNameToKey("mShowTooltips"), kSave);
  AddXmlComment(TString("Keyboard/Mouse"));
  AddMember(&mWarpCursorOnDrag, SMemberNameToKey("mWarpCursorOnDrag"), kSave);
  UpdateXmlElementName();
}

TBaseViewsPrefs::~TBaseViewsPrefs()
{
}
