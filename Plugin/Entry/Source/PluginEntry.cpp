#include "Plugin/Entry/Source/PluginEntry.h"
#include "Plugin/Entry/Source/ResourceErrorDialog.h"

#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Audio/Source/AudioInit.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/Sockets.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/FileBrowser/Source/FileBrowserInit.h"
#include "Framework/FileBrowser/Source/OpenFileDialog.h"
#include "Framework/PluginShell/Source/VstEditorPlatform.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Framework/Graphics/Source/GraphicsInit.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/FileBrowser/Source/OpenFileDialog.h"
#include "Plugin/Editor/Source/MorvexMainFrameView.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include <csetjmp>
#include <cstring>
#include <exception>
#include <mutex>

using namespace AVstSdk;

namespace {

const char* const kFactoryLogCategory = "Morvex";
const char* const kHostLogCategory = "VST Shell";

// Instances that passed the entry and are not closed yet: the core types
// live while it is above 0.
int sEntryCounter = 0;
// Instances the factory built and that are not released yet: the API lives
// while it is above 0.
int sFactoryCounter = 0;

// Hosts scan plug-ins on several threads: creation and close of instances,
// with both counters, run one at a time.
std::recursive_mutex& gInstanceMutex()
{
  static std::recursive_mutex sMutex;
  return sMutex;
}

// How often the calling thread holds the instance lock. A fault caught by
// the crash guard jumps past the holders' destructors: the guard's recovery
// gives back what was taken inside its region.
thread_local int tInstanceLockDepth = 0;

class TInstanceLock
{
public:
  TInstanceLock()
  {
    gInstanceMutex().lock();
    ++tInstanceLockDepth;
  }
  ~TInstanceLock()
  {
    --tInstanceLockDepth;
    gInstanceMutex().unlock();
  }
  TInstanceLock(const TInstanceLock&) = delete;
  TInstanceLock& operator=(const TInstanceLock&) = delete;

  static int SDepth() { return tInstanceLockDepth; }

  static void SReleaseDownTo(int Depth)
  {
    while (tInstanceLockDepth > Depth)
    {
      --tInstanceLockDepth;
      gInstanceMutex().unlock();
    }
  }
};

// Where the API stands. A fault while it started leaves it half made: it is
// neither used nor taken down again, and later instances are refused.
enum class TApiState
{
  kDown,
  kStarting,
  kUp,
  kBroken
};
TApiState sApiState = TApiState::kDown;

// For tests: runs inside the factory once the API is up.
void (*spShellCreationHook)() = nullptr;
// For tests: runs while the API starts.
void (*spApiStartHook)() = nullptr;

void gLogLine(const char* pCategory, const char* pText)
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLineNoVarArgs(pCategory, pText);
  }
}

void gLogCurrentException(const char* pWhere)
{
  try
  {
    throw;
  }
  catch (const std::exception& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kFactoryLogCategory, "%s failed: %s", pWhere, Exception.what());
    }
  }
  catch (...)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kFactoryLogCategory, "%s failed", pWhere);
    }
  }
}

void gProcessAllPendingCommands()
{
  if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
  {
    pCommunicator->ProcessCommandsForAllThreads();
  }
}

// The API start-up and shut-down steps of the subsystems above the engine.
// None of them may need an X display: hosts scan and render without one.
// The plug-in's own skin and colours, made by the toolkit when it starts.
void gInstallSkinFactories()
{
  TSkin::SSetCreateHook(TMorvexSkin::SCreate);
  TSkinColors::SSetCreateHook(TMorvexSkinColors::SCreate);
}
// Dialogs draw their own frames; the editor's text fields edit in windows
// of their own, since the host owns the window the editor is embedded in.
void gSetUpDialogsAndTextFields()
{
  TWindow::SSetDialogsUseSystemDecorations(false);
  TTextField::SSetUsesEditWindows(true);
}
// The socket library (Windows); nothing to start on Linux.
void gInitSocketsStep() { gInitSockets(); }
void gExitSocketsStep() { gExitSockets(); }
// The graphics and the toolkit below the views; without a display they
// skip what needs one.
void gGraphicsInitStep() { ApplicationInit(); }
void gGraphicsExitStep() { ApplicationExit(); }
// The views make the toolkit's preferences, skin colours and skin; the file
// browser's classes are registered just before them.
void gToolkitInitStep()
{
  gFileBrowserInit();
  ViewsInit();
}
void gToolkitExitStep()
{
  ViewsExit();
  gFileBrowserExit();
}
// The toolkit's open and save dialogs become the system's file choosers;
// the Windows build keeps its native ones.
void gFileDialogsInitStep()
{
  TOpenFileDialog::SSetPreferToolkitDialogs(false);
  TOpenFileDialog::SInit();
}
void gFileDialogsExitStep() { TOpenFileDialog::SExit(); }

void gReleaseFactoryCounter()
{
  if (--sFactoryCounter == 0 && sApiState != TApiState::kBroken)
  {
    gLogLine(kFactoryLogCategory, "Finalizing the API...");
    sApiState = TApiState::kDown;
    gFinalizePluginApi();
  }
}

void gReleaseEntryCounter()
{
  if (--sEntryCounter == 0)
  {
    CoreTypesExit();
  }
}

// What the binding's dispatcher runs after the host closed an instance:
// release it inside its context, stop the core types after the last one,
// then destroy the context, all under the instance lock.
void gCloseInstance(TVstPluginShell* pShell, TGlobalStorage::TContextId ContextId)
{
  const TInstanceLock Lock;
  {
    const TGlobalStorage::TContextSwitch Switch(ContextId);
    try
    {
      gReleasePluginShell(pShell);
    }
    catch (...)
    {
      gLogCurrentException("Releasing the plugin shell");
    }
    try
    {
      gReleaseEntryCounter();
    }
    catch (...)
    {
    }
  }
  TGlobalStorage::SDestroyContext(ContextId);
}

bool gResourcesExist()
{
  TDirectory Skin = gApplicationResourceDir();
  Skin.Descend("Skin");
  return Skin.Exists();
}

void gShowMissingResourcesDialog()
{
  const TString LibraryName =
    gCutExtensionAndPath(TSystem::ApplicationPathAndFileName(true));
  const TString Message = TStringTranslation::Translate(
    "Failed to locate the resource directory for $MProductString.\n\n"
    "When renaming or moving the plugin file manually, make sure you've moved/renamed the "
    "accompanying '%s.res' folder as well.",
    LibraryName);
  gShowResourceErrorDialog(Message, TStringTranslation::Translate("Missing resource files"));
}

} // namespace

// =================================================================================================

void gSetPluginShellCreationHook(void (*pHook)())
{
  spShellCreationHook = pHook;
}

void gSetPluginApiStartHook(void (*pHook)())
{
  spApiStartHook = pHook;
}

int gPluginEntryInstanceCount()
{
  return sEntryCounter;
}

int gPluginFactoryInstanceCount()
{
  return sFactoryCounter;
}

AEffect* gVstPluginMain(audioMasterCallback HostCallback)
{
  if (!HostCallback)
  {
    return nullptr;
  }
  try
  {
    const TInstanceLock Lock;
    TVstPluginShell::SSetCloseHook(gCloseInstance);

    const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
    AEffect* pEffect = nullptr;
    {
      const TGlobalStorage::TContextSwitch Switch(Context);
      bool Entered = false;
      try
      {
        ++sEntryCounter;
        Entered = true;
        if (sEntryCounter == 1)
        {
          CoreTypesInit();
        }
        pEffect = gCreateVstPluginGuarded(HostCallback);
      }
      catch (...)
      {
        gLogCurrentException("Creating the plugin instance");
        pEffect = nullptr;
      }
      if (!pEffect && Entered)
      {
        try
        {
          gReleaseEntryCounter();
        }
        catch (...)
        {
        }
      }
    }
    if (!pEffect)
    {
      TGlobalStorage::SDestroyContext(Context);
    }
    return pEffect;
  }
  catch (...)
  {
    return nullptr;
  }
}

AEffect* gCreateVstPluginGuarded(audioMasterCallback HostCallback)
{
  // These survive a jump back through the guard.
  TVstPluginShell* volatile pShell = nullptr;
  volatile bool Popped = false;
  volatile bool Recovering = false;
  // What the region may take and a jump back would not give back.
  const int LockDepth = TInstanceLock::SDepth();
  const int FactoryCounter = sFactoryCounter;
  const TLog::TThreadState LogState = TLog::SThreadState();

  TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
    TStructuredExceptionHandler::SPushJumpBuffer();
  if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) != 0)
  {
    // A fatal fault while the instance was made: its report is in the log.
    // The log's locks the region held come back first.
    TLog::SRestoreThreadState(LogState);
    TStructuredExceptionHandler::SHandleException();
    // The locks and the factory's count the region took come back, so that
    // the next instance, from any thread, does not wait for them. A fault
    // while this recovery takes the API down again ends it.
    TInstanceLock::SReleaseDownTo(LockDepth);
    if (Recovering)
    {
      sApiState = TApiState::kBroken;
    }
    else if (sFactoryCounter > FactoryCounter)
    {
      Recovering = true;
      if (sApiState == TApiState::kStarting)
      {
        sApiState = TApiState::kBroken;
      }
      sFactoryCounter = FactoryCounter + 1;
      try
      {
        gReleaseFactoryCounter();
      }
      catch (...)
      {
        gLogCurrentException("Finalizing the API");
      }
    }
    sFactoryCounter = FactoryCounter;
    if (!Popped)
    {
      TStructuredExceptionHandler::SPopJumpBuffer();
    }
    return nullptr;
  }

  try
  {
    if (HostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    {
      Popped = true;
      TStructuredExceptionHandler::SPopJumpBuffer();
      return nullptr;
    }

    if (sEntryCounter == 1)
    {
      // Buffers of the size hosts assume, and always terminated whatever
      // the host wrote into them.
      char Vendor[kVstMaxVendorStrLen + 1];
      char Product[kVstMaxProductStrLen + 1];
      std::memset(Vendor, 0, sizeof(Vendor));
      std::memset(Product, 0, sizeof(Product));
      HostCallback(nullptr, audioMasterGetVendorString, 0, 0, Vendor, 0.0f);
      HostCallback(nullptr, audioMasterGetProductString, 0, 0, Product, 0.0f);
      Vendor[kVstMaxVendorStrLen - 1] = 0;
      Product[kVstMaxProductStrLen - 1] = 0;
      const int Version =
        (int)HostCallback(nullptr, audioMasterGetVendorVersion, 0, 0, nullptr, 0.0f);
      if (TLog* pLog = TLog::SLog())
      {
        if (std::strcmp(Vendor, Product) == 0)
        {
          pLog->AddLine(kHostLogCategory, "Running in '%s %d'", Vendor, Version);
        }
        else
        {
          pLog->AddLine(kHostLogCategory, "Running in '%s %s %d'", Vendor, Product, Version);
        }
      }
    }

    pShell = gCreatePluginShell(HostCallback);
  }
  catch (...)
  {
    Popped = true;
    TStructuredExceptionHandler::SPopJumpBuffer();
    throw;
  }

  Popped = true;
  TStructuredExceptionHandler::SPopJumpBuffer();
  return pShell ? pShell->getAeffect() : nullptr;
}

void gInitializePluginApi()
{
  gLogLine(kFactoryLogCategory, "Initializing the API...");
  gInstallSkinFactories();
  gSetUpDialogsAndTextFields();
  DocumentTypesInit();
  gInitSocketsStep();
  gGraphicsInitStep();
  gToolkitInitStep();
  gFileDialogsInitStep();
  if (spApiStartHook != nullptr)
  {
    spApiStartHook();
  }
  AudioInit();
  PluginInit();
  // On the thread of the first instance, normally the host's GUI thread.
  gInstallVstEditorWheelHook();
}

void gFinalizePluginApi()
{
  gRemoveVstEditorWheelHook();
  PluginExit();
  AudioExit();
  gFileDialogsExitStep();
  gToolkitExitStep();
  gGraphicsExitStep();
  gExitSocketsStep();
  DocumentTypesExit();
}

TVstPluginShell* gCreatePluginShell(audioMasterCallback HostCallback)
{
  const TInstanceLock Lock;

  // A display that was not there for an earlier instance may be now.
  gGraphicsInstanceStarts();

  if (sApiState == TApiState::kBroken)
  {
    gLogLine(kFactoryLogCategory, "The API failed to start after a crash: no new instances");
    return nullptr;
  }

  if (sFactoryCounter++ == 0)
  {
    try
    {
      sApiState = TApiState::kStarting;
      gInitializePluginApi();
      sApiState = TApiState::kUp;
    }
    catch (...)
    {
      sApiState = TApiState::kUp;
      gLogCurrentException("Initializing the API");
      gProcessAllPendingCommands();
      gReleaseFactoryCounter();
      return nullptr;
    }
  }

  if (!gResourcesExist())
  {
    gShowMissingResourcesDialog();
    gProcessAllPendingCommands();
    gReleaseFactoryCounter();
    return nullptr;
  }

  gLogLine(kFactoryLogCategory, "Creating plugin shell instance...");
  if (spShellCreationHook != nullptr)
  {
    spShellCreationHook();
  }

  bool PrefsCreated = false;
  bool GuiFailed = false;
  try
  {
    TMorvexPrefs::SCreate();
    PrefsCreated = true;

    TPtr<TMorvexDocument> pDocument = new TMorvexDocument();
    TPtr<TMorvexAudioEngine> pEngine = new TMorvexAudioEngine(pDocument.Object());
    // Built without a display too: hosts scan and render headless.
    TPtr<TMorvexMainFrameView> pGui;
    try
    {
      pGui = new TMorvexMainFrameView(pDocument.Object(), pEngine.Object());
    }
    catch (const TReadableException& Exception)
    {
      if (TLog* pLog = TLog::SLog())
      {
        pLog->AddLine(kFactoryLogCategory, "Creating the plugin GUI FAILED (%s)",
          Exception.what());
      }
      GuiFailed = true;
      throw;
    }
    TVstPluginShell* pShell = new TVstPluginShell(HostCallback, pDocument.Object(),
      pEngine.Object(), pGui.Object());
    pShell->IncRef();
    return pShell;
  }
  catch (...)
  {
    if (!GuiFailed)
    {
      gLogCurrentException("Creating the plugin shell");
    }
    if (PrefsCreated)
    {
      try
      {
        TMorvexPrefs::SDestroy();
      }
      catch (...)
      {
      }
    }
    gProcessAllPendingCommands();
    gReleaseFactoryCounter();
    return nullptr;
  }
}

void gReleasePluginShell(TVstPluginShell* pShell)
{
  const TInstanceLock Lock;

  gLogLine(kFactoryLogCategory, "Releasing plugin shell instance...");
  if (pShell)
  {
    pShell->DecRef();
  }
  TMorvexPrefs::SDestroy();
  gProcessAllPendingCommands();
  gReleaseFactoryCounter();
}
