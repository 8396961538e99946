#include "Framework/Graphics/Source/GraphicsInit.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/XDisplay.h"

#include <FreeImage.h>

namespace
{
  // Process-wide.
  bool sFreeImageInitialized = false;
  // The clipboard's steps are the application layer's; tests replace them.
  TGraphicsStepFunc spSteps[kNumberOfGraphicsSteps] =
    { gClipboardInit, gClipboardExit };

  void gRunStep(TGraphicsStep Step)
  {
    if (spSteps[Step])
    {
      spSteps[Step]();
    }
  }

  void gLogFreeImageMessage(FREE_IMAGE_FORMAT, const char* pMessage)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("Graphport", "Image import error: %s", pMessage ? pMessage : "");
    }
  }

  // The font engine of every context follows the scale preferences of its
  // context, which exist before it.
  TFontEngine* gCreateObservingFontEngine()
  {
    TFontEngine* pEngine = TFontEngine::SCreateCounted();
    if (TGraphPortPrefs* pPrefs = TSingleton<TGraphPortPrefs>::SInstance())
    {
      pEngine->ObserveScalePreference(&pPrefs->mEnableHiDPIDisplay);
      pEngine->ObserveScalePreference(&pPrefs->mUIScaleFactor);
      pEngine->ObserveScalePreference(&pPrefs->AutoScaleChangedBang());
    }
    return pEngine;
  }
}

void gSetGraphicsStep(TGraphicsStep Step, TGraphicsStepFunc pFunc)
{
  spSteps[Step] = pFunc;
}

TGraphicsStepFunc gGraphicsStep(TGraphicsStep Step)
{
  return spSteps[Step];
}

bool gFreeImageInitialized()
{
  return sFreeImageInitialized;
}

void gGraphicsInstanceStarts()
{
  gRetryXDisplay();
}

void GraphicsInit()
{
  if (!sFreeImageInitialized)
  {
    TLog::SLog()->AddLine("Graphport", "Initializing Freeimage...");
    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(gLogFreeImageMessage);
    sFreeImageInitialized = true;
  }

  TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
    TGraphPortPrefs::SReleaseCounted);
  gCreateApplicationEventQueue();
  gCreateTimerDispatcher();
  gCreateCursor();
  gRunStep(kGraphicsStepInitClipboard);
  gCreateGraphPort();

  gSetFontScaleFactorFunc(TGraphPort::SUIScaleFactor);
  TFontEngine::SInit(gCreateObservingFontEngine);

  gX11InitKeyboardMappings();
  // Without a display every atom would be logged as unsupported.
  if (gXDisplay())
  {
    gInitXAtoms();
  }
  TBitmap::SInit();
  gCreateKeyboardTranslator();
  TApplication::SInitSignals();
  gRegisterKeyBindingClasses();
}

void GraphicsExit()
{
  TApplication::SExitSignals();
  gX11ExitKeyboard();
  gExitWindowIcons();
  gDestroyKeyboardTranslator();
  TBitmap::SExit();

  TSingleton<TGraphPortPrefs>::SDestroy();
  TSingleton<TApplicationPreferences>::SDestroy();

  TFontEngine::SExit();
  gSetFontScaleFactorFunc(nullptr);
  gDestroyGraphPort();
  gRunStep(kGraphicsStepExitClipboard);
  gDestroyCursor();
  gDestroyTimerDispatcher();
  gDestroyApplicationEventQueue();

  if (sFreeImageInitialized)
  {
    // The handler would point into this library after it is unloaded.
    FreeImage_SetOutputMessage(nullptr);
    FreeImage_DeInitialise();
    sFreeImageInitialized = false;
  }
}
