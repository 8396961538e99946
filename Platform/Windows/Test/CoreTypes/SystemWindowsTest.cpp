/*
 * Exercises the Windows system layer: version names, executable architectures, browser lookup and
 * launch, writing direction, dialogs, the message pump and a few process facts. Where a second
 * process is needed, the test program itself plays it: an environment variable inherited by the
 * child selects its mode and names a file, and the answer comes back through that file. The
 * browser cases write real registry keys that the lookup functions then read, so they must not
 * overlap with another run using the same keys. The dialog cases share file-level variables, which
 * a callback, a pump stub and a window hook fill and the fixture resets before each case.
 */
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"
#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
  // Copies the characters, so the result stays valid after a temporary argument, such as the
  // string gDefaultBrowserCommandLine() returns, is gone.
  std::wstring SWide(const TString& String)
  {
    return std::wstring(gWideChars(String));
  }

  // -- operating-system text --------------------------------------------------

  // Runs a copy of the test program under the given name and answers what
  // its GetOsAsString said; Wine picks a version per executable name.
  std::wstring SOsTextOfCopy(const TWindowsTestHelpers::TTempFolder& Folder,
    const std::wstring& Name, const wchar_t* pWineVersion)
  {
    // The key ends in the copy's file name, so the setting applies to that copy and not to this
    // process. Cases that want different versions therefore need different names.
    const std::wstring AppDefaults = L"Software\\Wine\\AppDefaults\\" + Name;
    if (pWineVersion)
    {
      if (!TWindowsTestHelpers::SSetRegistryString(HKEY_CURRENT_USER, AppDefaults, L"Version", pWineVersion))
      {
        // The texts in parentheses match no expected version text, so the caller's comparison
        // fails and its output shows which step went wrong.
        return L"(no registry)";
      }
    }

    const std::wstring Program = Folder.Path() + Name;
    const std::wstring Output = Folder.Path() + Name + L".txt";
    if (!::CopyFileW(TWindowsTestHelpers::SProgramPath().c_str(), Program.c_str(), FALSE))
    {
      return L"(no copy)";
    }

    ::SetEnvironmentVariableW(TWindowsTestHelpers::kWriteOsTextVariable, Output.c_str());
    STARTUPINFOW StartupInfo = {};
    StartupInfo.cb = sizeof(StartupInfo);
    PROCESS_INFORMATION ProcessInfo = {};
    // Quoted because the temporary path may contain spaces. It is a local, writable string because
    // CreateProcessW may modify the command-line buffer it is given.
    std::wstring CommandLine = L"\"" + Program + L"\"";
    // The null environment argument lets the child inherit this process's variables, among them
    // the output path set just above.
    const BOOL Started = ::CreateProcessW(Program.c_str(), CommandLine.data(), nullptr, nullptr,
      FALSE, 0, nullptr, nullptr, &StartupInfo, &ProcessInfo);
    ::SetEnvironmentVariableW(TWindowsTestHelpers::kWriteOsTextVariable, nullptr);
    // The variable has been cleared by now, on failure too, so a process started later does not
    // fall into this mode. A child that did start keeps its own copy of the environment.
    if (!Started)
    {
      return L"(not started)";
    }
    ::WaitForSingleObject(ProcessInfo.hProcess, 120000);
    ::CloseHandle(ProcessInfo.hThread);
    ::CloseHandle(ProcessInfo.hProcess);

    // Removed only after the wait, because the child needs the setting while it runs.
    if (pWineVersion)
    {
      TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, AppDefaults);
    }
    // If the child wrote nothing, the file cannot be opened and the answer is an empty string,
    // which fails the callers' comparisons.
    return TWindowsTestHelpers::SReadText(Output);
  }
}

TEST(TSystemWindowsTest, WindowsVersionNames)
{
  struct TCase { int mMajor; int mMinor; const wchar_t* pServicePack; const char* pText; };
  // 6.4 stands for a version without a name and must show its numbers. An empty and a null service
  // pack both add nothing. In the 5.1 case the single tab is expected as two spaces, and the
  // trailing blank must be gone before " (i386)".
  const TCase kCases[] =
  {
    { 6, 4, L"", "Unknown Windows Version (6.4) (i386)" },
    { 6, 1, L"Service Pack 1", "Windows 7 Service Pack 1 (i386)" },
    { 6, 3, L"", "Windows 8.1 (i386)" },
    { 10, 0, L"", "Windows 10 (i386)" },
    { 5, 1, L"Service\tPack 3 ", "WinXP Service  Pack 3 (i386)" },
    { 4, 90, nullptr, "WinMe (i386)" },
  };
  for (const TCase& rCase : kCases)
  {
    EXPECT_EQ(TString(rCase.pText),
      gWindowsVersionName(rCase.mMajor, rCase.mMinor, rCase.pServicePack))
      << rCase.mMajor << "." << rCase.mMinor;
  }
}

TEST(TSystemWindowsTest, OsTextFollowsWinesVersionPerExecutable)
{
  const TWindowsTestHelpers::TTempFolder Folder;

  const std::wstring Default = SOsTextOfCopy(Folder, L"OsDefault.exe", nullptr);
  // Position 0 means the text starts with these words; the number of the service pack is left
  // open.
  EXPECT_EQ(0u, Default.find(L"Windows 7 Service Pack ")) << std::string(Default.begin(), Default.end());
  // The suffix is 7 characters long. A shorter answer, such as an empty one, would make size() - 7
  // wrap to a huge position and substr throw, so it is compared from position 0 instead.
  EXPECT_EQ(L" (i386)", Default.substr(Default.size() >= 7 ? Default.size() - 7 : 0));

  EXPECT_EQ(L"Windows 8.1 (i386)", SOsTextOfCopy(Folder, L"OsWin81.exe", L"win81"));
  EXPECT_EQ(L"Windows 10 (i386)", SOsTextOfCopy(Folder, L"OsWin10.exe", L"win10"));

  // Asks about this process, not a copy, and compares the answers with each other, so the check
  // holds on whichever version runs it. With 6.1 the first flag must be true and the second false.
  int Major = 0, Minor = 0;
  gGetWindowsVersion(Major, Minor, nullptr);
  EXPECT_EQ(Major > 5, gIsWindowsVistaOrLater());
  EXPECT_EQ(Major > 9, gIsWindows10OrLater());
}

// -- executable architectures ------------------------------------------------

TEST(TSystemWindowsTest, ExecutableArchitectures)
{
  // The cases below rely on this: the test program is itself the sample of a native i386
  // executable.
  EXPECT_EQ(TSystem::TArchInfo::kI386, TSystem::TArchInfo::kNative);

  const std::wstring Program = TWindowsTestHelpers::SProgramPath();
  const TList<TSystem::TArchInfo> Own = TSystem::ExecutableArchitectures(TString(Program.c_str()));
  ASSERT_EQ(1, Own.Size());
  EXPECT_EQ(TSystem::TArchInfo::kNative, Own[0].mCpuType);
  EXPECT_EQ(0u, Own[0].mOffset);

  const TWindowsTestHelpers::TTempFolder Folder;

  // Too short for the DOS header.
  const std::wstring Short = Folder.Path() + L"Short.exe";
  // 63 bytes is one less than the 64-byte DOS header. A file that exists but cannot be parsed is
  // still expected to give one entry, with unknown type and the full file length.
  ASSERT_TRUE(TWindowsTestHelpers::SWriteBytes(Short, std::vector<unsigned char>(63, 'M')));
  const TList<TSystem::TArchInfo> ShortResult = TSystem::ExecutableArchitectures(TString(Short.c_str()));
  ASSERT_EQ(1, ShortResult.Size());
  EXPECT_EQ(TSystem::TArchInfo::kUnknown, ShortResult[0].mCpuType);
  EXPECT_EQ(63u, ShortResult[0].mLength);

  // The program's own headers with another machine in the PE header.
  std::vector<unsigned char> Headers = TWindowsTestHelpers::SReadBytes(Program, 4096);
  ASSERT_GE(Headers.size(), 64u);
  // The DOS header stores the offset of the PE header in bytes 60 to 63, lowest byte first: 0x10
  // 0x01 0x00 0x00 gives 0x110, or 272. The cast keeps the top byte from being shifted into the
  // sign bit of an int.
  const uint32_t PeOffset = Headers[60] | (Headers[61] << 8) | (Headers[62] << 16) |
    ((uint32_t)Headers[63] << 24);
  // Keeps the two writes below inside the bytes that were read.
  ASSERT_LT(PeOffset + 248, Headers.size());
  // The machine field follows the 4-byte PE signature and is stored low byte first, so these two
  // bytes make 0x01C4.
  Headers[PeOffset + 4] = 0xC4;
  Headers[PeOffset + 5] = 0x01;
  const std::wstring Arm = Folder.Path() + L"Arm.exe";
  ASSERT_TRUE(TWindowsTestHelpers::SWriteBytes(Arm, Headers));
  const TList<TSystem::TArchInfo> ArmResult = TSystem::ExecutableArchitectures(TString(Arm.c_str()));
  ASSERT_EQ(1, ArmResult.Size());
  EXPECT_EQ(TSystem::TArchInfo::kUnknown, ArmResult[0].mCpuType);
  // Only the bytes read above were written, at most 4096, so the expected length is that of the
  // shortened file, not of the program.
  EXPECT_EQ(Headers.size(), ArmResult[0].mLength);

  // A missing file gives an empty list, unlike an unrecognized one, which gives one unknown entry.
  // Callers can tell the two apart by the size.
  EXPECT_EQ(0, TSystem::ExecutableArchitectures(
    TString((Folder.Path() + L"Missing.exe").c_str())).Size());
}

// -- the default browser -----------------------------------------------------

TEST(TSystemWindowsTest, BrowserProgramOfCommandLine)
{
  struct TCase { const char* pCommandLine; const char* pProgram; };
  // A quoted program comes back without its quotes. An unquoted path loses its arguments but keeps
  // a space inside the path, as in the third case. A bare name without a folder and a quote that
  // is never closed come back unchanged, arguments included.
  const TCase kCases[] =
  {
    { "\"C:\\Program Files\\Browser\\browser.exe\" -osint -url \"%1\"",
      "C:\\Program Files\\Browser\\browser.exe" },
    { "C:\\Browsers\\web.exe -url %1", "C:\\Browsers\\web.exe" },
    { "C:\\Program Files\\Web\\web.exe", "C:\\Program Files\\Web\\web.exe" },
    { "browser.exe %1", "browser.exe %1" },
    { "\"C:\\Unclosed\\browser.exe %1", "\"C:\\Unclosed\\browser.exe %1" },
    { "", "" },
  };
  for (const TCase& rCase : kCases)
  {
    EXPECT_EQ(TString(rCase.pProgram), gBrowserProgramOfCommandLine(TString(rCase.pCommandLine)))
      << rCase.pCommandLine;
  }
}

namespace
{
  // Lives under HKEY_CURRENT_USER. Its Progid value names a class under HKEY_CLASSES_ROOT, whose
  // shell\open\command holds the browser's command line.
  const wchar_t* const kUserChoiceKey =
    L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\http\\UserChoice";
  const wchar_t* const kTestProgid = L"MorvexTestBrowserUrl";
  const wchar_t* const kHttpCommandKey = L"http\\shell\\open\\command";

  // Opens the address while this program stands in for the browser, and
  // answers the command line the stand-in got.
  std::wstring SOpenWithRecorder(const TWindowsTestHelpers::TTempFolder& Folder,
    const TString& Address, const wchar_t* pName)
  {
    // Each call in a folder needs a new name: SWaitForFile only checks that the file exists, so
    // one left by an earlier call would be taken for the new answer.
    const std::wstring Output = Folder.Path() + pName;
    ::SetEnvironmentVariableW(TWindowsTestHelpers::kRecordCommandLineVariable, Output.c_str());
    const bool Opened = TSystem::OpenURL(Address);
    ::SetEnvironmentVariableW(TWindowsTestHelpers::kRecordCommandLineVariable, nullptr);
    // OpenURL returns no process to wait for, so the file's appearance is the signal. When the
    // call fails, the wait of up to two minutes is skipped.
    if (!Opened || !TWindowsTestHelpers::SWaitForFile(Output))
    {
      return L"(not opened)";
    }
    return TWindowsTestHelpers::SReadText(Output);
  }

  // Puts the http class's open command back as it was.
  class TKeepHttpCommand
  {
  public:
    // Reads the command on construction, so the object must exist before the test first writes to
    // the key.
    TKeepHttpCommand()
      : mCommand(TWindowsTestHelpers::SRegistryString(HKEY_CLASSES_ROOT, kHttpCommandKey,
          nullptr))
    {
    }

    // Runs even when a failed ASSERT leaves the test early, which clean-up lines at the end of a
    // test do not.
    ~TKeepHttpCommand()
    {
      // Empty means no command could be read at the start, so there is nothing to put back.
      if (!mCommand.empty())
      {
        TWindowsTestHelpers::SSetRegistryString(HKEY_CLASSES_ROOT, kHttpCommandKey, nullptr,
          mCommand);
      }
    }

  private:
    std::wstring mCommand;
  };
}

TEST(TSystemWindowsTest, DefaultBrowserGetsTheAddressQuoted)
{
  const TWindowsTestHelpers::TTempFolder Folder;
  const TKeepHttpCommand KeepHttpCommand;
  const std::wstring Recorder = TWindowsTestHelpers::SProgramPath();
  // The %1 has no quotes here on purpose. The address contains a space, so quotes found in the
  // received command line must have been added by OpenURL and cannot come from the registry text.
  const std::wstring Command = L"\"" + Recorder + L"\" %1";
  const TString Address("http://example.invalid/a page?q=1");

  // The user's choice names a Progid with its own open command.
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, kUserChoiceKey);
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CURRENT_USER, kUserChoiceKey,
    L"Progid", kTestProgid));
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CLASSES_ROOT,
    std::wstring(kTestProgid) + L"\\shell\\open\\command", nullptr, Command));

  // Nothing is opened unless the stand-in is the browser: no real browser
  // may start.
  const std::wstring ByProgid = SWide(gDefaultBrowserCommandLine());
  EXPECT_EQ(Command, ByProgid);
  // EXPECT_EQ records a mismatch but lets the test go on, so this condition is what actually holds
  // OpenURL back.
  if (ByProgid == Command)
  {
    const std::wstring Received = SOpenWithRecorder(Folder, Address, L"ByProgid.txt");
    // Searched for rather than compared whole, because the received command line also contains the
    // program's path.
    EXPECT_NE(std::wstring::npos, Received.find(L"\"http://example.invalid/a page?q=1\""))
      << std::string(Received.begin(), Received.end());
  }

  // Without the user's choice the http class's open command is the browser.
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, kUserChoiceKey);
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CLASSES_ROOT, kHttpCommandKey,
    nullptr, Command));
  const std::wstring ByHttp = SWide(gDefaultBrowserCommandLine());
  EXPECT_EQ(Command, ByHttp);
  if (ByHttp == Command)
  {
    const std::wstring Received = SOpenWithRecorder(Folder, Address, L"ByHttp.txt");
    EXPECT_NE(std::wstring::npos, Received.find(L"\"http://example.invalid/a page?q=1\""))
      << std::string(Received.begin(), Received.end());
  }

  // A Progid whose program is missing: the shell opens the address itself,
  // through the http class.
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CURRENT_USER, kUserChoiceKey,
    L"Progid", kTestProgid));
  // The folder Missing is never created, so this command names a program that cannot be started.
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CLASSES_ROOT,
    std::wstring(kTestProgid) + L"\\shell\\open\\command", nullptr,
    L"\"" + Folder.Path() + L"Missing\\NoBrowser.exe\" %1"));
  // This time the template carries the quotes itself, because the shell fills in %1 and the
  // address would otherwise arrive split at its space.
  const std::wstring QuotedCommand = L"\"" + Recorder + L"\" \"%1\"";
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CLASSES_ROOT, kHttpCommandKey,
    nullptr, QuotedCommand));
  if (TWindowsTestHelpers::SRegistryString(HKEY_CLASSES_ROOT, kHttpCommandKey, nullptr) ==
        QuotedCommand)
  {
    const std::wstring Received = SOpenWithRecorder(Folder, Address, L"ByOpen.txt");
    EXPECT_NE(std::wstring::npos, Received.find(L"\"http://example.invalid/a page?q=1\""))
      << std::string(Received.begin(), Received.end());
  }

  // The http command is not cleaned up here; KeepHttpCommand restores it when the test ends.
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, kUserChoiceKey);
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CLASSES_ROOT, kTestProgid);
}

TEST(TSystemWindowsTest, ExpandableBrowserCommandsAreExpanded)
{
  // Installers often register "%ProgramFiles%\..." as an expandable string.
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, kUserChoiceKey);
  ASSERT_TRUE(TWindowsTestHelpers::SSetRegistryString(HKEY_CURRENT_USER, kUserChoiceKey,
    L"Progid", kTestProgid));
  const std::wstring CommandKey = std::wstring(kTestProgid) + L"\\shell\\open\\command";
  HKEY Key = nullptr;
  // Written with direct registry calls because SSetRegistryString stores plain REG_SZ values, and
  // this case needs REG_EXPAND_SZ.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, CommandKey.c_str(), 0, nullptr, 0, KEY_WRITE,
    nullptr, &Key, nullptr), ERROR_SUCCESS);
  const std::wstring Command = L"\"%MORVEX_TEST_BROWSERS%\\Web\\web.exe\" %1";
  ::RegSetValueExW(Key, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(Command.c_str()),
    (DWORD)((Command.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(Key);
  ::SetEnvironmentVariableW(L"MORVEX_TEST_BROWSERS", L"C:\\Browsers");

  // The variable is set only in this process, so the expansion has to happen here. It must replace
  // the named variable and leave the %1 placeholder untouched, since the address goes there later.
  EXPECT_EQ(SWide(gDefaultBrowserCommandLine()), L"\"C:\\Browsers\\Web\\web.exe\" %1");
  EXPECT_EQ(SWide(gBrowserProgramOfCommandLine(gDefaultBrowserCommandLine())),
    L"C:\\Browsers\\Web\\web.exe");

  ::SetEnvironmentVariableW(L"MORVEX_TEST_BROWSERS", nullptr);
  // ASSERTs end before the variable is set, so from there on the clean-up is always reached; the
  // EXPECTs in between do not leave the test.
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CURRENT_USER, kUserChoiceKey);
  TWindowsTestHelpers::SDeleteRegistryTree(HKEY_CLASSES_ROOT, kTestProgid);
}

// -- writing direction -------------------------------------------------------

TEST(TSystemWindowsTest, WritingDirectionOfKeyboardLayouts)
{
  EXPECT_EQ(TSystem::kRightToLeftWritingDirection, gWritingDirectionOfKeyboardLayout(L"0000040D"));
  EXPECT_EQ(TSystem::kRightToLeftWritingDirection, gWritingDirectionOfKeyboardLayout(L"00000401"));
  // 0x0401 and 0x0801 share the primary language in their low ten bits, 0x001, yet only the first
  // counts as right-to-left. A check of the primary language alone would fail here.
  EXPECT_EQ(TSystem::kLeftToRightWritingDirection, gWritingDirectionOfKeyboardLayout(L"00000801"));
  // Differs from the first case only in the lower-case d, which fixes that the comparison is
  // case-sensitive.
  EXPECT_EQ(TSystem::kLeftToRightWritingDirection, gWritingDirectionOfKeyboardLayout(L"0000040d"));
  EXPECT_EQ(TSystem::kLeftToRightWritingDirection, gWritingDirectionOfKeyboardLayout(L"00000409"));
  // A null layout name is accepted and falls back to left-to-right.
  EXPECT_EQ(TSystem::kLeftToRightWritingDirection, gWritingDirectionOfKeyboardLayout(nullptr));
}

// -- dialogs -----------------------------------------------------------------

namespace
{
  // Holds the milliseconds of each pump call in order, so a test can check both how often and for
  // how long the dialogs asked for pumping.
  std::vector<int> sPumpCalls;
  // Only records the request and handles no messages, so the dialog tests do not depend on what is
  // in the queue.
  void SCountingPump(int MilliSeconds)
  {
    sPumpCalls.push_back(MilliSeconds);
  }

  struct TDialogCall
  {
    int mKind;
    TString mMessage;
    TString mTitle;
    TList<TString> mButtons;
    TString mIcon;
  };
  std::vector<TDialogCall> sDialogCalls;
  // Set by a test before it opens a dialog; SetUp does not reset it.
  TString sDialogAnswer;

  // Has the signature of mShowModalDialogFunc. It gives the same answer through the reference and
  // the return value, so the result does not depend on which one the caller reads.
  TString SDialogFunction(TString& PressedButton, int Kind, const TString& Message,
    const TString& Title, const TList<TString>& Buttons, const TString& CustomIconName)
  {
    sDialogCalls.push_back(TDialogCall { Kind, Message, Title, Buttons, CustomIconName });
    PressedButton = sDialogAnswer;
    return sDialogAnswer;
  }

  // Answers every message box of this thread with the button, and counts
  // them.
  HHOOK sCbtHook = nullptr;
  int sMessageBoxes = 0;
  // The box counted last. A box can be activated more than once, and without this it would be
  // counted and answered again.
  HWND sLastMessageBox = nullptr;
  // Must name a button the next box really has: IDYES or IDNO for a question, IDOK for a notice.
  // SetUp does not reset it, so a test sets it before each kind of box.
  WPARAM sMessageBoxButton = IDYES;

  // A box blocks its caller until it is closed, so the answer has to come from this hook, which
  // runs on the same thread while the box is being activated.
  LRESULT CALLBACK SCbtProc(int Code, WPARAM wParam, LPARAM lParam)
  {
    if (Code == HCBT_ACTIVATE)
    {
      const HWND Window = (HWND)wParam;
      wchar_t ClassName[64] = {};
      ::GetClassNameW(Window, ClassName, 63);
      // #32770 is the system's window class for dialog boxes. The check leaves other windows
      // alone, such as the editor window one test creates.
      if (std::wstring(ClassName) == L"#32770" && Window != sLastMessageBox)
      {
        sLastMessageBox = Window;
        // The click is posted rather than sent, so the box handles it in its own message loop
        // after the activation has finished.
        ++sMessageBoxes;
        ::PostMessageW(Window, WM_COMMAND, MAKEWPARAM(sMessageBoxButton, BN_CLICKED), 0);
      }
    }
    return ::CallNextHookEx(sCbtHook, Code, wParam, lParam);
  }

  class TSystemDialogsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      mpGlobals = TSystemGlobals::SSystemGlobals();
      ASSERT_NE(nullptr, mpGlobals);
      // The recorders are file-level variables and outlive a test, so counts from an earlier case
      // would otherwise carry over.
      sPumpCalls.clear();
      sDialogCalls.clear();
      sMessageBoxes = 0;
      sLastMessageBox = nullptr;
      gSetDialogMessagePump(&SCountingPump);
      // Hooks this thread only, which is why no module handle is needed. A message box opened on
      // another thread would not be answered and would wait for a user.
      sCbtHook = ::SetWindowsHookExW(WH_CBT, &SCbtProc, nullptr, ::GetCurrentThreadId());
      ASSERT_NE(nullptr, sCbtHook);
    }

    void TearDown() override
    {
      ::UnhookWindowsHookEx(sCbtHook);
      sCbtHook = nullptr;
      gSetDialogMessagePump(nullptr);
      // Tests set these two themselves. Resetting them here covers tests that a failed ASSERT ends
      // early; otherwise later dialogs would go to the stub or stay suppressed.
      mpGlobals->mShowModalDialogFunc = nullptr;
      mpGlobals->mSupressDialogMessages = 0;
    }

    // The log's text, to find lines in.
    static std::wstring SLogText()
    {
      TLog* pLog = TLog::SLog();
      if (pLog == nullptr)
      {
        return std::wstring();
      }
      const std::vector<unsigned char> Bytes = TWindowsTestHelpers::SReadBytes(
        gWideChars(pLog->FileName()), 16 * 1024 * 1024);
      // Widens each byte to one character instead of decoding the text. That is enough to find
      // ASCII lines, while other characters come out as several.
      return std::wstring(Bytes.begin(), Bytes.end());
    }

    TSystemGlobals* mpGlobals = nullptr;
  };
}

TEST_F(TSystemDialogsTest, SuppressedDialogsShowNothingButStillLog)
{
  mpGlobals->mSupressDialogMessages = 1;

  // -1 is neither yes (1) nor no (0), so a caller can tell that nobody was asked.
  EXPECT_EQ(-1, (int)TSystem::ShowYesNoDialog(TString("Delete it?"), TString("Question")));
  // Callers confirm only on yes.
  EXPECT_NE(TSystem::kYes, TSystem::ShowYesNoDialog(TString("Delete it?"), TString("Question")));

  TSystem::ShowMessageDialog(TString("Suppressed info"), TString("Info"));
  // Separates its four lines with a lone \r, a \n and a \r\n and ends with two \n, so each style
  // of line break has to start a new log line.
  TSystem::ShowWarningDialog(
    TString("hA warning one\rhA warning two\nhA warning three\r\nhA warning four\n\n"),
    TString("Warning"));

  // Suppressed dialogs must not pump messages either, so a caller sees no window activity at all.
  EXPECT_EQ(0, sMessageBoxes);
  EXPECT_TRUE(sPumpCalls.empty());

  const std::wstring Log = SLogText();
  for (const wchar_t* pLine : { L"hA warning one", L"hA warning two", L"hA warning three",
         L"hA warning four" })
  {
    const size_t At = Log.find(pLine);
    ASSERT_NE(std::wstring::npos, At) << std::string(pLine, pLine + wcslen(pLine));
    // Each on a line of its own.
    const size_t End = Log.find_first_of(L"\r\n", At);
    // The first text is 14 characters long, so the next line break must follow 14 characters after
    // its start. Had the lone \r been lost, the second text would follow directly and the distance
    // would be larger. With no break at all, End is npos and the check fails as well.
    EXPECT_EQ(std::wcslen(pLine), End - At);
  }
}

TEST_F(TSystemDialogsTest, DialogFunctionAnswersYesOnlyForYes)
{
  mpGlobals->mShowModalDialogFunc = &SDialogFunction;

  struct TCase { const char* pAnswer; int mResult; };
  // Only the exact text "Yes" confirms. Other case, another button and an empty answer, as from a
  // closed dialog, all count as no.
  const TCase kCases[] = { { "Yes", 1 }, { "yes", 0 }, { "No", 0 }, { "", 0 } };
  for (const TCase& rCase : kCases)
  {
    sDialogAnswer = TString(rCase.pAnswer);
    EXPECT_EQ(rCase.mResult, (int)TSystem::ShowYesNoDialog(TString("Go on?"), TString("Title"),
      TString("Icons/Question.png"))) << rCase.pAnswer;
  }

  ASSERT_EQ(4u, sDialogCalls.size());
  // A question has no kind of its own: it is sent as kInfo and differs by its two buttons, Yes
  // before No.
  EXPECT_EQ((int)TSystem::kInfo, sDialogCalls[0].mKind);
  EXPECT_EQ(TString("Go on?"), sDialogCalls[0].mMessage);
  EXPECT_EQ(TString("Title"), sDialogCalls[0].mTitle);
  EXPECT_EQ(TString("Icons/Question.png"), sDialogCalls[0].mIcon);
  ASSERT_EQ(2, sDialogCalls[0].mButtons.Size());
  EXPECT_EQ(TString("Yes"), sDialogCalls[0].mButtons[0]);
  EXPECT_EQ(TString("No"), sDialogCalls[0].mButtons[1]);

  sDialogAnswer = TString("Ok");
  TSystem::ShowMessageDialog(TString("Info"), TString("T"));
  TSystem::ShowWarningDialog(TString("Warn"), TString("T"));
  TSystem::ShowErrorDialog(TString("Error"), TString("T"), false);
  ASSERT_EQ(7u, sDialogCalls.size());
  // Entries 0 to 3 are the questions from the loop, so the three notices start at 4.
  EXPECT_EQ((int)TSystem::kInfo, sDialogCalls[4].mKind);
  EXPECT_EQ((int)TSystem::kWarning, sDialogCalls[5].mKind);
  EXPECT_EQ((int)TSystem::kError, sDialogCalls[6].mKind);
  ASSERT_EQ(1, sDialogCalls[6].mButtons.Size());
  EXPECT_EQ(TString("Ok"), sDialogCalls[6].mButtons[0]);

  EXPECT_EQ(0, sMessageBoxes);
  // Seven entries of 250: one pump call for each of the four questions and three notices.
  EXPECT_EQ(std::vector<int>(7, 250), sPumpCalls);
}

TEST_F(TSystemDialogsTest, MessageBoxesWithoutDialogFunction)
{
  // The boxes are owned by the editor's window while it is shown.
  const HWND Editor = ::CreateWindowExW(0, L"STATIC", L"Editor", WS_POPUP | WS_VISIBLE,
    0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, Editor);
  ::SetForegroundWindow(Editor);
  TSystem::SetApplicationHandle(Editor);
  // Ownership needs the window to be visible, which the WS_VISIBLE style above provides.
  EXPECT_EQ(Editor, gDialogOwnerWindow());

  // Chosen before the call, because the call returns only after the hook's click has closed the
  // box.
  sMessageBoxButton = IDYES;
  EXPECT_EQ(1, (int)TSystem::ShowYesNoDialog(TString("Yes?"), TString("Title")));
  sMessageBoxButton = IDNO;
  EXPECT_EQ(0, (int)TSystem::ShowYesNoDialog(TString("No?"), TString("Title")));

  sMessageBoxButton = IDOK;
  TSystem::ShowMessageDialog(TString("Info"), TString("Title"));
  TSystem::ShowErrorDialog(TString("Error"), TString("Title"), true);

  EXPECT_EQ(4, sMessageBoxes);
  // Message boxes are preceded or followed by the same single 250 ms pump call as dialogs shown
  // through the function.
  EXPECT_EQ(std::vector<int>(4, 250), sPumpCalls);

  // A hidden editor owns nothing: the foreground window does.
  ::ShowWindow(Editor, SW_HIDE);
  EXPECT_EQ(::GetForegroundWindow(), gDialogOwnerWindow());
  // Cleared before the window is destroyed, so no later dialog is given a dead owner.
  TSystem::SetApplicationHandle(nullptr);
  ::DestroyWindow(Editor);
}

// -- the message pump --------------------------------------------------------

TEST(TSystemWindowsTest, PumpPostsQuitAgainAndEnds)
{
  MSG Message;
  // Empties the queue, so leftovers from earlier tests cannot be mistaken for the messages below.
  // Peeking also makes sure the thread has a queue, without which PostThreadMessageW fails.
  while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
  {
  }

  const DWORD Thread = ::GetCurrentThreadId();
  // The order matters: the quit comes first, so the pump meets it while another message is still
  // waiting. The 7 is an exit code to recognize it by.
  ASSERT_TRUE(::PostThreadMessageW(Thread, WM_QUIT, 7, 0));
  ASSERT_TRUE(::PostThreadMessageW(Thread, WM_APP + 1, 0, 0));

  gProcessPendingMessages(250);

  // The message behind the quit was left alone, and the quit is there again.
  EXPECT_TRUE(::PeekMessageW(&Message, nullptr, WM_APP + 1, WM_APP + 1, PM_REMOVE));
  // Taking the quit out also keeps it from ending a message loop in a later test.
  ASSERT_TRUE(::PeekMessageW(&Message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  // The exit code must survive being posted again, since the outer loop reads it from wParam.
  EXPECT_EQ(7u, Message.wParam);
}

TEST(TSystemWindowsTest, ProcessFacts)
{
  EXPECT_TRUE(TSystem::InMain());
  EXPECT_FALSE(TSystem::RunningAsPlugin());
  EXPECT_EQ((int)::GetCurrentProcessId(), TSystem::CurrentProcessId());
  EXPECT_EQ(TString("Explorer"), TSystem::DefaultFileViewerName());
  EXPECT_FALSE(TSystem::WindowControlsAreLeft());
  EXPECT_EQ(TString(TWindowsTestHelpers::SProgramPath().c_str()),
    TSystem::ApplicationPathAndFileName(false));

  ::SetLastError(ERROR_FILE_NOT_FOUND);
  // Fetched directly after SetLastError and kept, because other system calls may overwrite the
  // thread's last error.
  const TString Text = gLastErrorText();
  EXPECT_TRUE(Text.IsNotEmpty());
  // System messages usually end in a line break, which must be removed so the text fits inside a
  // longer line.
  EXPECT_FALSE(Text.Contains(TString("\n")));
  EXPECT_FALSE(Text.Contains(TString("\r")));
  ::SetLastError(0x2FFFFFFF);
  // A code without a system message must still give readable text rather than an empty string.
  EXPECT_EQ(TString("Unknown error"), gLastErrorText());
}
