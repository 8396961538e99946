#include "Framework/CoreTypes/Source/SystemGlobals.h"

TSystemGlobals* TSystemGlobals::SSystemGlobals()
{
  return TSingleton<TSystemGlobals>::SInstance();
}

TSystemGlobals::TSystemGlobals()
  : mSplashHandle(nullptr),
    mAppHandle(nullptr),
    mShowMessageFunc(&TSystem::StandardMessageRedirector),
    mShowMessageFuncContext(nullptr),
    mShowModalDialogFunc(nullptr),
    mSupressInfoMessages(0),
    mSupressDialogMessages(0)
{
}

TSystemGlobals::~TSystemGlobals()
{
}

void TSystemGlobals::OnFinalizeSingletonConstruction()
{
}

void TSystemGlobals::OnPrepareSingletonDestruction()
{
}
