#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"

#include <cstddef>
#include <cstdint>

class TDirectory;

// Told that something in a folder changed on disk.
typedef TFunctionPtr<void, const TDirectory&> TDirectoryNotifierFuncPtr;

// Platform services of the core types. The plug-in runs inside a host
// process, so nothing here assumes that it owns the process: it learns its
// path from the dynamic loader and starts other programs as child processes.
class TSystem
{
public:
  enum TMessageType
  {
    kInfo = 0,
    kWarning = 1,
    kError = 2
  };

  enum TDialogResults
  {
    kCancel = -1,
    kNo = 0,
    kYes = 1,
    kOk = 1
  };

  enum TSuspendMode
  {
    kSuspending = 0,
    kResumeSuspending = 1
  };

  enum TTextWritingDirection
  {
    kLeftToRightWritingDirection = 0,
    kRightToLeftWritingDirection = 1,

    kNumberOfTextWritingDirections
  };

  // The function ShowMessage hands every message to.
  typedef void (*TPShowMessageFunc)(void* pContext, const TString& Message,
    TMessageType Type);

  // The modal-dialog hook the user interface installs: shows the dialog on
  // the calling (GUI) thread until the user closes it, writes the label of
  // the pressed button into PressedButton and returns it. Kind: 0 information
  // or question, 1 warning, 2 error. Buttons in the order shown ("Ok", or
  // "Yes" then "No"); an empty icon name means the kind's default icon.
  typedef TString (*TPShowModalDialogFunc)(TString& PressedButton, int Kind,
    const TString& Message, const TString& Title, const TList<TString>& Buttons,
    const TString& CustomIconName);

  // The architecture of (a part of) an executable file.
  class TArchInfo
  {
  public:
    enum TCpuType
    {
      kUnknown = -1,

      kI386 = 0,
      kX86_64 = 1,
      kPPC = 2,
      kArmhf = 3,
      kArm64 = 4,

      kNumberOfCpuTypes,

#if defined(__i386__)
      kNative = kI386
#else
      kNative = kX86_64
#endif
    };

    TArchInfo() : mCpuType(kUnknown), mOffset(0), mLength(0) { }

    TCpuType mCpuType;
    // Where the architecture's code starts in the file, and its length.
    size_t mOffset;
    size_t mLength;
  };

  // Switches one C-library locale category (LC_NUMERIC, ...) for the
  // object's lifetime and restores the previous setting afterwards. The
  // locale name is not copied: it must outlive the object. The switch is
  // process-wide.
  class TSetAndRestoreLocale
  {
  public:
    TSetAndRestoreLocale(int LocaleCategory, const char* pNewLocaleSetting);
    ~TSetAndRestoreLocale();

    TSetAndRestoreLocale(const TSetAndRestoreLocale&) = delete;
    TSetAndRestoreLocale& operator=(const TSetAndRestoreLocale&) = delete;

  private:
    int mLocaleCategory;
    char* mpOldLocaleSetting;
    const char* mpNewLocaleSetting;
  };

  // -- messages --------------------------------------------------------------

  // How any code reports to the user; may be called on any thread. Off the
  // GUI thread warnings and errors are only logged and traced.
  static void ShowMessage(const TString& Message, TMessageType Type);
  // The default message function: dialogs on the GUI thread, else the log
  // and the trace output.
  static void StandardMessageRedirector(void* pContext, const TString& Message,
    TMessageType Type);

  static bool DialogMessagesAreSuppressed();
  // Null removes the hook again: dialogs then go to the message programs.
  static void SetupDialogMessageHandlers(TPShowModalDialogFunc pShowModalDialogFunc);

  // The request to send in a problem report, with the address filled in.
  static TString SendBugreportMessage();

  // -- folder watchers -------------------------------------------------------

  static void AddDirectoryChangedNotifier(const TDirectoryNotifierFuncPtr& Notifier);
  // Removes every copy of it.
  static void RemoveDirectoryChangedNotifier(const TDirectoryNotifierFuncPtr& Notifier);
  // Changes in the folder and below it notify nobody.
  static void AddDirectoryChangedExclusion(const TDirectory& Directory);

  // Tells the folder watchers, on the calling thread, that something in the
  // folder changed. Exceptions of a watcher pass on to the caller.
  static void TriggerDirectoryChangedNotifier(const TDirectory& Directory);

  // -- process facts ---------------------------------------------------------

  // True while the library is loaded: from its load hook to its unload hook.
  static bool InMain();
  static bool RunningAsPlugin();

  // Varies from call to call; only good for seeding random generators.
  static uint32_t TimeInMsSinceStartup();

  // 0 gives up the rest of the time slice; negative values return at once.
  static void Sleep(int MilliSeconds);

  static int CurrentProcessId();
  // Calls the process-killed handlers, then ends the own process.
  [[noreturn]] static void KillProcess();

  static void* StartupSplashHandle();
  static void* ApplicationHandle();
  static void SetApplicationHandle(void* pHandle);

  static bool ShowHiddenFilesAndFolders();
  static bool WindowControlsAreLeft();
  static TString DefaultFileViewerName();
  static TTextWritingDirection CurrentTextInputWritingDirection();

  // The kernel's version text.
  static TString GetOsAsString();

  // True: the path of the shared library that holds this code; false: the
  // executable of the process. Resolved once each.
  static TString ApplicationPathAndFileName(bool ResolveModule);

  // The executables of the running processes that may be inspected.
  static TList<TString> RunningProcesses();

  // -- dialogs ---------------------------------------------------------------

  // Shown through the modal-dialog hook, or without one through an external
  // message program. They block the calling thread.
  static void ShowMessageDialog(const TString& Message, const TString& Title,
    const TString& CustomIconName = TString());
  static void ShowWarningDialog(const TString& Message, const TString& Title,
    const TString& CustomIconName = TString());
  static void ShowErrorDialog(const TString& Message, const TString& Title,
    bool AppendBugreportMessage, const TString& CustomIconName = TString());
  // kCancel when dialogs are suppressed.
  static TDialogResults ShowYesNoDialog(const TString& Message, const TString& Title,
    const TString& CustomIconName = TString());

  // -- other programs --------------------------------------------------------

  // Starts the executable with the arguments as they are (no shell is
  // involved). Waiting: the program's exit status (1 when it could not be
  // started or was ended by a signal). Not waiting: its process id (0 when
  // it could not be started); the child is reaped later.
  static int LaunchProcess(const TString& Executable, const TList<TString>& Arguments,
    bool WaitTillFinished);

  // In the desktop's web browser; true when the opener was started.
  static bool OpenURL(const TString& Url);
  // In the desktop's file manager; the file name is not used on Linux.
  static bool OpenPath(const TDirectory& Directory, const TString& FileName = TString());

  // Empty when the file cannot be read.
  static TList<TArchInfo> ExecutableArchitectures(const TString& FilePath);
};

// Library load and unload hooks, run by the dynamic loader.
// gInit sets the whole process locale to "C" and raises the loaded count,
// gExit lowers it.
void gInit();
void gExit();
