/*
 * Builds the graphics singletons in order of dependency and takes them down again, running the
 * hooks of higher layers in between. The preferences come before the font engine, which observes
 * them, and the graph port before the font scale function that asks it. The hook table and the
 * FreeImage flag are shared by the whole process.
 */
#include "Framework/Graphics/Source/GraphicsInit.h"

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <FreeImage.h>

namespace
{
  // Process-wide.
  bool sFreeImageInitialized = false;
  // Filled by the application layer's start-up; tests replace them.
  TGraphicsStepFunc spSteps[kNumberOfGraphicsSteps] = { };

  void gRunStep(TGraphicsStep Step)
  {
    // An empty slot is skipped, so this layer also runs without an application layer.
    if (spSteps[Step])
    {
      spSteps[Step]();
    }
  }

  void gLogFreeImageMessage(FREE_IMAGE_FORMAT, const char* pMessage)
  {
    if (TLog* pLog = TLog::SLog())
    {
      // A null message is replaced because formatting null with %s is undefined.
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
  // Step indexes the table directly and must be below kNumberOfGraphicsSteps.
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
  gPlatformGraphicsInstanceStarts();
}

void GraphicsInit()
{
  if (!sFreeImageInitialized)
  {
    TLog::SLog()->AddLine("Graphport", "Initializing Freeimage...");
    // FALSE lets FreeImage load external plugins besides its built-in ones.
    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(gLogFreeImageMessage);
    sFreeImageInitialized = true;
  }

  // This has to precede TFontEngine::SInit: gCreateObservingFontEngine skips the observing when it
  // finds no preferences.
  TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
    TGraphPortPrefs::SReleaseCounted);
  gRunStep(kGraphicsStepInitEvents);
  gCreateCursor();
  gRunStep(kGraphicsStepInitClipboard);
  gCreateGraphPort();

  gSetFontScaleFactorFunc(TGraphPort::SUIScaleFactor);
  TFontEngine::SInit(gCreateObservingFontEngine);

  gRunStep(kGraphicsStepInitWindowSystem);
}

void GraphicsExit()
{
  gRunStep(kGraphicsStepExitWindowSystem);

  // Only the singleton's reference is dropped here; the application preferences may keep the node
  // until the next step.
  TSingleton<TGraphPortPrefs>::SDestroy();
  gRunStep(kGraphicsStepExitApplicationPreferences);

  TFontEngine::SExit();
  // Cleared before the graph port goes, so that fonts stop asking it for a scale.
  gSetFontScaleFactorFunc(nullptr);
  gDestroyGraphPort();
  gPlatformGraphicsExit();
  gRunStep(kGraphicsStepExitClipboard);
  gDestroyCursor();
  gRunStep(kGraphicsStepExitEvents);

  if (sFreeImageInitialized)
  {
    // The handler would point into this library after it is unloaded.
    FreeImage_SetOutputMessage(nullptr);
    FreeImage_DeInitialise();
    sFreeImageInitialized = false;
  }
}
