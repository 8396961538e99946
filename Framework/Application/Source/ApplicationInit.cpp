#include "Framework/Application/Source/ApplicationInit.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Framework/Graphics/Source/GraphicsInit.h"

namespace
{
  void SInitEvents()
  {
    gCreateApplicationEventQueue();
    gCreateTimerDispatcher();
  }

  void SExitEvents()
  {
    gDestroyTimerDispatcher();
    gDestroyApplicationEventQueue();
  }

  void SInitWindowSystem()
  {
    gPlatformInitWindowSystem();
    TBitmap::SInit();
    gCreateKeyboardTranslator();
    TApplication::SInitSignals();
    gRegisterKeyBindingClasses();
  }

  void SExitWindowSystem()
  {
    TApplication::SExitSignals();
    gPlatformExitWindowSystem();
    gDestroyKeyboardTranslator();
    TBitmap::SExit();
  }

  void SExitApplicationPreferences()
  {
    TSingleton<TApplicationPreferences>::SDestroy();
  }

  // The events of the mode switch go to a running application only.
  TApplicationEventQueue* SRunningApplicationsQueue()
  {
    TApplication* pApplication = TApplication::SInstance();
    TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance();
    return (pApplication && pApplication->IsRunning()) ? pQueue : nullptr;
  }

  bool SApplicationIsRunning()
  {
    TApplication* pApplication = TApplication::SInstance();
    return pApplication && pApplication->IsRunning();
  }

  bool SApplicationUsesSystemDecorations()
  {
    TApplication* pApplication = TApplication::SInstance();
    return pApplication && pApplication->UsesSystemDecorations();
  }

  bool SSendBeforeSwitchingWindowedMode()
  {
    if (TApplicationEventQueue* pQueue = SRunningApplicationsQueue())
    {
      const TPtr<TBeforeSwitchingWindowedModeEvent> pBefore(
        new TBeforeSwitchingWindowedModeEvent());
      pQueue->SendEvent(pBefore.Object());
      return !pBefore->IsCanceled();
    }
    return true;
  }

  void SSendAfterSwitchingWindowedMode()
  {
    if (TApplicationEventQueue* pQueue = SRunningApplicationsQueue())
    {
      const TPtr<TApplicationEvent> pAfter(new TAfterSwitchingWindowedModeEvent());
      pQueue->SendEvent(pAfter.Object());
    }
  }

  void SInstallStep(TGraphicsStep Step, TGraphicsStepFunc pFunc)
  {
    if (!gGraphicsStep(Step))
    {
      gSetGraphicsStep(Step, pFunc);
    }
  }
}

void gInstallApplicationStartUp()
{
  SInstallStep(kGraphicsStepInitEvents, SInitEvents);
  SInstallStep(kGraphicsStepExitEvents, SExitEvents);
  SInstallStep(kGraphicsStepInitClipboard, gClipboardInit);
  SInstallStep(kGraphicsStepExitClipboard, gClipboardExit);
  SInstallStep(kGraphicsStepInitWindowSystem, SInitWindowSystem);
  SInstallStep(kGraphicsStepExitWindowSystem, SExitWindowSystem);
  SInstallStep(kGraphicsStepExitApplicationPreferences, SExitApplicationPreferences);

  TGraphPortApplicationLink Link;
  Link.mpIsRunning = SApplicationIsRunning;
  Link.mpUsesSystemDecorations = SApplicationUsesSystemDecorations;
  Link.mpSendBeforeSwitchingWindowedMode = SSendBeforeSwitchingWindowedMode;
  Link.mpSendAfterSwitchingWindowedMode = SSendAfterSwitchingWindowedMode;
  gSetGraphPortApplicationLink(&Link);

  gPlatformInstallApplicationStartUp();
}

void ApplicationInit()
{
  gInstallApplicationStartUp();
  GraphicsInit();
}

void ApplicationExit()
{
  GraphicsExit();
}
