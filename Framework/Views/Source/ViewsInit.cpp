#include "Framework/Views/Source/ViewsInit.h"

#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/View.h"

void ViewsInit()
{
  TSkinColors::SRegisterDocumentTranslator();

  TSingleton<TBaseViewsPrefs>::SCreate(
    TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);

  try
  {
    TSkinColors::SCreateSingleton();
  }
  catch (...)
  {
    TSingleton<TBaseViewsPrefs>::SDestroy();
    throw;
  }
  TLengthPolicy::SInit();
  TView::SInstallLinkedValueHook();
}

void ViewsExit()
{
  TLengthPolicy::SExit();
  TSingleton<TSkinColors>::SDestroy();
  TSingleton<TBaseViewsPrefs>::SDestroy();
}
