// The Windows implementation of the platform-dependent TSystem services, the
// DLL entry point, and the Windows-only services of SystemWindows.h.

#include "Framework/CoreTypes/Source/System.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Platform/Windows/Source/CoreTypes/StringEncodingWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <vector>

#include <shellapi.h>
#include <shlobj.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace
{
  // Written by DllMain only.
  HINSTANCE sModuleHandle = nullptr;
  std::atomic<int> sProcessAttachCount(0);

  typedef LONG (WINAPI* TPRtlGetVersion)(OSVERSIONINFOW*);
  std::atomic<bool> sRtlGetVersionLookedUp(false);
  std::atomic<TPRtlGetVersion> spRtlGetVersion(nullptr);

  std::atomic<TPProcessPendingMessages> spDialogMessagePump(nullptr);

  // A program (no DLL) gets no DllMain call: as on Linux, it counts as
  // loaded from its static initialisers on. Only the own image's header is
  // read.
  bool SCountProgramAsLoaded()
  {
    const IMAGE_DOS_HEADER* pDosHeader = &__ImageBase;
    const IMAGE_NT_HEADERS* pNtHeaders = reinterpret_cast<const IMAGE_NT_HEADERS*>(
      reinterpret_cast<const char*>(pDosHeader) + pDosHeader->e_lfanew);
    if (pNtHeaders->FileHeader.Characteristics & IMAGE_FILE_DLL)
    {
      return false;
    }
    gInit();
    return true;
  }
  const bool sCountedAsProgram = SCountProgramAsLoaded();

  const int kDialogPumpMs = 250;

  // Zeroed buffers of these sizes, in bytes.
  const DWORD kProgidBufferSize = 1024;
  const DWORD kCommandBufferSize = 520;

  // ---------------------------------------------------------------------------

  // A plain or expandable string value; empty when the key or the value is
  // missing or of another type. The value is terminated here: the registry
  // does not promise a terminator.
  TString SReadRegistryString(HKEY Root, const wchar_t* pKeyName, const wchar_t* pValueName,
    DWORD BufferSize)
  {
    HKEY Key = nullptr;
    if (::RegOpenKeyExW(Root, pKeyName, 0, KEY_READ, &Key) != ERROR_SUCCESS)
    {
      return TString();
    }

    const DWORD Units = BufferSize / sizeof(wchar_t);
    std::vector<wchar_t> Buffer(Units, L'\0');

    DWORD Type = 0;
    DWORD Bytes = (Units - 1) * sizeof(wchar_t);
    const LONG Result = ::RegQueryValueExW(Key, pValueName, nullptr, &Type,
      reinterpret_cast<BYTE*>(Buffer.data()), &Bytes);
    ::RegCloseKey(Key);

    if (Result != ERROR_SUCCESS || (Type != REG_SZ && Type != REG_EXPAND_SZ))
    {
      return TString();
    }
    const DWORD Read = Bytes / sizeof(wchar_t);
    Buffer[Read < Units ? Read : Units - 1] = 0;
    if (Type == REG_EXPAND_SZ)
    {
      // "%ProgramFiles%\..." names a program only once expanded.
      const DWORD Needed = ::ExpandEnvironmentStringsW(Buffer.data(), nullptr, 0);
      if (Needed == 0)
      {
        return TString();
      }
      std::vector<wchar_t> Expanded(Needed + 1, L'\0');
      if (::ExpandEnvironmentStringsW(Buffer.data(), Expanded.data(), Needed + 1) == 0)
      {
        return TString();
      }
      return TString(Expanded.data());
    }
    return TString(Buffer.data());
  }

  TString SDefaultBrowserCommand()
  {
    return gBrowserProgramOfCommandLine(gDefaultBrowserCommandLine());
  }

  bool SOpenUrlWithDefaultBrowser(const TString& Url)
  {
    TString Address = Url;
    if (Address.Contains(TString(" ")))
    {
      Address = TString("\"") + Address + TString("\"");
    }

    const TString Browser = SDefaultBrowserCommand();
    INT_PTR Result = 0;
    if (Browser.IsNotEmpty())
    {
      Result = (INT_PTR)::ShellExecuteW(nullptr, nullptr, gWideChars(Browser),
        gWideChars(Address), nullptr, SW_SHOWNORMAL);
    }
    if (Result <= 32)
    {
      Result = (INT_PTR)::ShellExecuteW(nullptr, L"open", gWideChars(Address), nullptr,
        nullptr, SW_SHOWNORMAL);
    }
    return Result > 32;
  }

  void SPumpAfterDialog()
  {
    const TPProcessPendingMessages pPump = spDialogMessagePump.load();
    (pPump ? pPump : &gProcessPendingMessages)(kDialogPumpMs);
  }

  // Shows a dialog through the dialog function or a message box. Answers
  // kYes or kNo for a question, kOk otherwise.
  TSystem::TDialogResults SShowDialog(TSystem::TMessageType Type, const TString& Text,
    const TString& Title, const TString& CustomIconName, bool Question)
  {
    TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();

    TSystem::TDialogResults Answer = TSystem::kOk;
    if (pGlobals != nullptr && pGlobals->mShowModalDialogFunc != nullptr)
    {
      TList<TString> Buttons;
      if (Question)
      {
        Buttons.Append(TString("Yes"));
        Buttons.Append(TString("No"));
      }
      else
      {
        Buttons.Append(TString("Ok"));
      }

      TString PressedButton;
      const TString Pressed = pGlobals->mShowModalDialogFunc(PressedButton, (int)Type, Text,
        Title, Buttons, CustomIconName);
      if (Question)
      {
        Answer = (Pressed == TString("Yes")) ? TSystem::kYes : TSystem::kNo;
      }
    }
    else
    {
      UINT Style = MB_OK | MB_ICONINFORMATION;
      if (Question)
      {
        Style = MB_YESNO | MB_ICONQUESTION;
      }
      else if (Type == TSystem::kWarning)
      {
        Style = MB_OK | MB_ICONWARNING;
      }
      else if (Type == TSystem::kError)
      {
        Style = MB_OK | MB_ICONERROR;
      }

      const int Pressed = ::MessageBoxW(gDialogOwnerWindow(), gWideChars(Text),
        gWideChars(Title), Style);
      if (Question)
      {
        Answer = (Pressed == IDYES) ? TSystem::kYes : TSystem::kNo;
      }
    }

    SPumpAfterDialog();
    return Answer;
  }
}

// =============================================================================
// DLL entry
// =============================================================================

// libstdc++'s own release of its emergency exception pool.
namespace __gnu_cxx
{
  void __freeres();
}

// Runs under the loader lock: only stores, counts and frees.
extern "C" BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Reason, LPVOID Reserved)
{
  sModuleHandle = Instance;
  if (Reason == DLL_PROCESS_ATTACH)
  {
    gInit();
  }
  else if (Reason == DLL_PROCESS_DETACH)
  {
    gExit();
    // Unloaded while the process goes on: the rings of the host's threads
    // that are still running go with the DLL. At the process's end there
    // is nothing left to give back.
    if (Reserved == nullptr)
    {
      gReleaseAllThreadCStringRings();
      // The C++ runtime is linked into the DLL: its emergency exception
      // pool (about 20 KiB) would stay behind with every unloading.
      __gnu_cxx::__freeres();
    }
  }
  else if (Reason == DLL_THREAD_DETACH)
  {
    // A host thread's C-string ring goes with the thread, while the DLL
    // is still there to free it. Nothing here may read an emulated
    // thread-local (see gReleaseThreadCStringRing).
    gReleaseThreadCStringRing();
  }
  return TRUE;
}

void gInit()
{
  ++sProcessAttachCount;
}

void gExit()
{
  --sProcessAttachCount;
}

HINSTANCE gModuleHandle()
{
  return sModuleHandle;
}

HMODULE gLoadSystemLibrary(const wchar_t* pName)
{
  HMODULE Module = ::LoadLibraryExW(pName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (Module != nullptr)
  {
    return Module;
  }

  // Systems without the search flag refuse it: name the file in full.
  wchar_t Path[MAX_PATH + 1] = {};
  const UINT Length = ::GetSystemDirectoryW(Path, MAX_PATH);
  const size_t NameLength = std::wcslen(pName);
  if (Length == 0 || Length + 1 + NameLength > MAX_PATH)
  {
    return nullptr;
  }
  Path[Length] = L'\\';
  std::wmemcpy(Path + Length + 1, pName, NameLength + 1);
  return ::LoadLibraryExW(Path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// =============================================================================
// Windows-only services
// =============================================================================

void gProcessPendingMessages(int MilliSeconds)
{
  const TTimeStamp Start;

  MSG Message;
  while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
  {
    if (Message.message == WM_QUIT)
    {
      // Whoever runs the thread's own loop must still see it.
      ::PostQuitMessage((int)Message.wParam);
      return;
    }

    ::TranslateMessage(&Message);
    ::DispatchMessageW(&Message);

    if (Start.DiffInMs() > (float)MilliSeconds)
    {
      return;
    }
  }
}

void gGetWindowsVersion(int& rMajor, int& rMinor, wchar_t* pServicePack)
{
  if (!sRtlGetVersionLookedUp.load(std::memory_order_acquire))
  {
    // ntdll is in every process: no loading.
    if (const HMODULE Ntdll = ::GetModuleHandleW(L"ntdll.dll"))
    {
      spRtlGetVersion.store(reinterpret_cast<TPRtlGetVersion>(reinterpret_cast<void*>(
        ::GetProcAddress(Ntdll, "RtlGetVersion"))));
    }
    sRtlGetVersionLookedUp.store(true, std::memory_order_release);
  }

  OSVERSIONINFOEXW Info;
  std::memset(&Info, 0, sizeof(Info));
  bool Answered = false;
  if (const TPRtlGetVersion pRtlGetVersion = spRtlGetVersion.load())
  {
    Info.dwOSVersionInfoSize = sizeof(Info);
    Answered = pRtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&Info)) == 0;
  }
  if (!Answered)
  {
    std::memset(&Info, 0, sizeof(Info));
    Info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&Info));
  }

  rMajor = (int)Info.dwMajorVersion;
  rMinor = (int)Info.dwMinorVersion;
  if (pServicePack)
  {
    std::wmemcpy(pServicePack, Info.szCSDVersion, 128);
  }
}

bool gIsWindowsVistaOrLater()
{
  int Major = 0, Minor = 0;
  gGetWindowsVersion(Major, Minor, nullptr);
  return Major > 5;
}

bool gIsWindows10OrLater()
{
  int Major = 0, Minor = 0;
  gGetWindowsVersion(Major, Minor, nullptr);
  return Major > 9;
}

TString gLastErrorText()
{
  const DWORD Code = ::GetLastError();

  wchar_t* pText = nullptr;
  const DWORD Length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM |
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, Code,
    MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&pText), 0, nullptr);
  if (Length == 0 || pText == nullptr)
  {
    if (pText)
    {
      ::LocalFree(pText);
    }
    return TString("Unknown error");
  }

  TString Result;
  try
  {
    Result = TString(pText);
  }
  catch (...)
  {
    ::LocalFree(pText);
    throw;
  }
  ::LocalFree(pText);

  Result.TabsToSpaces(2);
  Result.Strip();
  Result.ReplaceChar(u'\r', u' ');
  Result.ReplaceChar(u'\n', u' ');
  return Result;
}

HWND gDialogOwnerWindow()
{
  const HWND AppWindow = static_cast<HWND>(TSystem::ApplicationHandle());
  const HWND Foreground = ::GetForegroundWindow();

  if (AppWindow == nullptr || !::IsWindow(AppWindow) || !::IsWindowVisible(AppWindow) ||
      (Foreground != AppWindow && Foreground != nullptr &&
       ::GetWindow(Foreground, GW_OWNER) == AppWindow))
  {
    return Foreground;
  }
  return AppWindow;
}

TString gWindowsVersionName(int Major, int Minor, const wchar_t* pServicePack)
{
  struct TName { int mMajor; int mMinor; const char* pName; };
  static const TName kNames[] =
  {
    { 4, 0, "Win95 " },
    { 4, 10, "Win98 " },
    { 4, 90, "WinMe " },
    { 5, 0, "Win2000 " },
    { 5, 1, "WinXP " },
    { 5, 2, "Windows Server 2003 " },
    { 6, 0, "Windows Vista " },
    { 6, 1, "Windows 7 " },
    { 6, 2, "Windows 8 " },
    { 6, 3, "Windows 8.1 " },
    { 10, 0, "Windows 10 " },
  };

  const TString ServicePack = pServicePack ? TString(pServicePack) : TString();

  TString Result;
  for (const TName& rName : kNames)
  {
    if (rName.mMajor == Major && rName.mMinor == Minor)
    {
      Result = TString(rName.pName) + ServicePack;
      break;
    }
  }
  if (Result.IsEmpty())
  {
    Result = TString("Unknown Windows Version (") + ToString(Major) + TString(".") +
      ToString(Minor) + TString(")");
  }

  Result.TabsToSpaces(2);
  Result.Strip();
  return Result + TString(" (i386)");
}

TSystem::TTextWritingDirection gWritingDirectionOfKeyboardLayout(const wchar_t* pLayoutName)
{
  if (pLayoutName == nullptr)
  {
    return TSystem::kLeftToRightWritingDirection;
  }
  // Hebrew and the Arabic layout of Saudi Arabia.
  const size_t Length = std::wcslen(pLayoutName);
  if (Length >= 4 && (std::wcscmp(pLayoutName + Length - 4, L"040D") == 0 ||
      std::wcscmp(pLayoutName + Length - 4, L"0401") == 0))
  {
    return TSystem::kRightToLeftWritingDirection;
  }
  return TSystem::kLeftToRightWritingDirection;
}

TString gBrowserProgramOfCommandLine(const TString& CommandLine)
{
  if (CommandLine.StartsWithChar(u'"'))
  {
    const int Closing = CommandLine.Find(u'"', 1);
    if (Closing > 0)
    {
      return CommandLine.SubString(1, Closing);
    }
    return CommandLine;
  }

  int Backslash = CommandLine.Size() - 1;
  while (Backslash >= 0 && CommandLine[Backslash] != u'\\')
  {
    --Backslash;
  }
  if (Backslash >= 0)
  {
    const int Blank = CommandLine.Find(u' ', Backslash);
    if (Blank >= 0)
    {
      return CommandLine.SubString(0, Blank);
    }
  }
  return CommandLine;
}

TString gDefaultBrowserCommandLine()
{
  const TString Progid = SReadRegistryString(HKEY_CURRENT_USER,
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice",
    L"Progid", kProgidBufferSize);

  const TString CommandKey = Progid.IsNotEmpty()
    ? Progid + TString("\\shell\\open\\command") : TString("http\\shell\\open\\command");

  return SReadRegistryString(HKEY_CLASSES_ROOT, gWideChars(CommandKey), nullptr,
    kCommandBufferSize);
}

void gSetDialogMessagePump(TPProcessPendingMessages pPump)
{
  spDialogMessagePump.store(pPump);
}

// =============================================================================
// Process facts
// =============================================================================

bool TSystem::InMain()
{
  return sProcessAttachCount.load() > 0;
}

bool TSystem::RunningAsPlugin()
{
  return sModuleHandle != nullptr;
}

uint32_t TSystem::TimeInMsSinceStartup()
{
  return (uint32_t)::GetTickCount();
}

void TSystem::Sleep(int MilliSeconds)
{
  if (MilliSeconds >= 0)
  {
    ::Sleep((DWORD)MilliSeconds);
  }
}

int TSystem::CurrentProcessId()
{
  return (int)::GetCurrentProcessId();
}

void TSystem::KillProcess()
{
  if (TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals())
  {
    const TList<TFunctionPtr<void> > Handlers(pGlobals->mProcessKilledHandlers);
    for (int i = 0; i < Handlers.Size(); ++i)
    {
      Handlers[i]();
    }
  }

  const HANDLE Process = ::GetCurrentProcess();
  DWORD ExitCode = 0;
  ::GetExitCodeProcess(Process, &ExitCode);
  ::TerminateProcess(Process, ExitCode);
  // TerminateProcess does not return for the own process.
  for (;;)
  {
    ::Sleep(INFINITE);
  }
}

bool TSystem::ShowHiddenFilesAndFolders()
{
  SHELLFLAGSTATE State;
  std::memset(&State, 0, sizeof(State));
  ::SHGetSettings(&State, SSF_SHOWALLOBJECTS);
  return State.fShowAllObjects != 0;
}

bool TSystem::WindowControlsAreLeft()
{
  return false;
}

TString TSystem::DefaultFileViewerName()
{
  return TString("Explorer");
}

TSystem::TTextWritingDirection TSystem::CurrentTextInputWritingDirection()
{
  wchar_t Name[KL_NAMELENGTH + 1] = {};
  if (!::GetKeyboardLayoutNameW(Name))
  {
    return gWritingDirectionOfKeyboardLayout(nullptr);
  }
  return gWritingDirectionOfKeyboardLayout(Name);
}

TString TSystem::GetOsAsString()
{
  int Major = 0, Minor = 0;
  wchar_t ServicePack[129] = {};
  gGetWindowsVersion(Major, Minor, ServicePack);
  ServicePack[128] = 0;
  return gWindowsVersionName(Major, Minor, ServicePack);
}

TString TSystem::ApplicationPathAndFileName(bool ResolveModule)
{
  enum { kBufferSize = 1024 };
  wchar_t Buffer[kBufferSize + 1] = {};
  ::GetModuleFileNameW(ResolveModule ? sModuleHandle : nullptr, Buffer, kBufferSize);
  return TString(Buffer);
}

// =============================================================================
// Dialogs
// =============================================================================

void TSystem::ShowMessageDialog(const TString& Message, const TString& Title,
  const TString& CustomIconName)
{
  if (DialogMessagesAreSuppressed())
  {
    return;
  }
  SShowDialog(kInfo, Message, Title, CustomIconName, false);
}

void TSystem::ShowWarningDialog(const TString& Message, const TString& Title,
  const TString& CustomIconName)
{
  gLogParagraphs("Warning Message", Message);

  if (DialogMessagesAreSuppressed())
  {
    return;
  }
  SShowDialog(kWarning, Message, Title, CustomIconName, false);
}

void TSystem::ShowErrorDialog(const TString& Message, const TString& Title,
  bool AppendBugreportMessage, const TString& CustomIconName)
{
  try
  {
    gLogParagraphs("Error Message", Message);

    if (DialogMessagesAreSuppressed())
    {
      return;
    }

    const TString Text = AppendBugreportMessage
      ? Message + SendBugreportMessage() : Message;

    SShowDialog(kError, Text, Title, CustomIconName, false);
  }
  catch (const TOutOfMemoryException&)
  {
    // Nothing can be shown without memory.
  }
}

TSystem::TDialogResults TSystem::ShowYesNoDialog(const TString& Message,
  const TString& Title, const TString& CustomIconName)
{
  if (DialogMessagesAreSuppressed())
  {
    return kCancel;
  }
  return SShowDialog(kInfo, Message, Title, CustomIconName, true);
}

// =============================================================================
// Other programs
// =============================================================================

bool TSystem::OpenURL(const TString& Url)
{
  return SOpenUrlWithDefaultBrowser(Url);
}

bool TSystem::OpenPath(const TDirectory& Directory, const TString& FileName)
{
  TString Arguments;

  const TString FullPath = Directory.Path() + FileName;
  if (FileName.IsNotEmpty() && (gFileExists(FullPath) || TDirectory(FullPath).Exists()))
  {
    Arguments = TString("/e,/select,\"") + FullPath + TString("\"");
  }
  else
  {
    Arguments = TString("/e,\"") + Directory.Path() + TString("\"");
  }

  return ::ShellExecuteW(nullptr, L"open", L"explorer.exe", gWideChars(Arguments), nullptr,
    SW_SHOWNORMAL) != nullptr;
}

TList<TSystem::TArchInfo> TSystem::ExecutableArchitectures(const TString& FilePath)
{
  TList<TArchInfo> Result;

  TFile File(FilePath, TByteOrder::kLittleEndian);
  if (!File.Open(TFile::kRead))
  {
    return Result;
  }

  TArchInfo Info;
  Info.mCpuType = TArchInfo::kUnknown;
  Info.mOffset = 0;
  Info.mLength = File.SizeInBytes();

  enum { kDosHeaderSize = 64, kPeHeadersSize = 248 };
  unsigned char DosHeader[kDosHeaderSize];
  size_t BytesRead = kDosHeaderSize;
  File.ReadBytes((char*)DosHeader, &BytesRead);

  if (BytesRead == kDosHeaderSize && (DosHeader[0] | (DosHeader[1] << 8)) == 0x5A4D)
  {
    const uint32_t PeOffset = (uint32_t)DosHeader[60] | ((uint32_t)DosHeader[61] << 8) |
      ((uint32_t)DosHeader[62] << 16) | ((uint32_t)DosHeader[63] << 24);

    unsigned char PeHeaders[kPeHeadersSize];
    BytesRead = kPeHeadersSize;
    if (File.SetPosition(PeOffset) && File.ReadBytes((char*)PeHeaders, &BytesRead) &&
        BytesRead == kPeHeadersSize &&
        PeHeaders[0] == 'P' && PeHeaders[1] == 'E' && PeHeaders[2] == 0 && PeHeaders[3] == 0)
    {
      const int Machine = PeHeaders[4] | (PeHeaders[5] << 8);
      if (Machine == 0x014C)
      {
        Info.mCpuType = TArchInfo::kI386;
      }
      else if (Machine == 0x8664)
      {
        Info.mCpuType = TArchInfo::kX86_64;
      }
    }
  }

  Result.Append(Info);
  return Result;
}
