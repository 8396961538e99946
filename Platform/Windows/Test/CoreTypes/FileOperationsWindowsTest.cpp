// The shell's file operations, the stale temporary folders and the folders
// of the configuration.

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/CoreTypes/DirectoryWindows.h"
#include "Platform/Windows/Source/CoreTypes/FileWindows.h"
#include "Platform/Windows/Source/CoreTypes/FolderLocationsWindows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <shlobj.h>

namespace
{
  std::string SUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  std::string SReadAll(const TString& Path)
  {
    TFile File(Path, TByteOrder::kLittleEndian);
    if (!File.Open(TFile::kRead))
    {
      return "<missing>";
    }
    std::string Content(File.SizeInBytes(), '\0');
    size_t Size = Content.size();
    File.ReadBytes(Content.data(), &Size);
    File.Close();
    return Content;
  }

  // The names of the entries of a folder, exactly as the file system keeps
  // them (case included).
  std::string SEntryNamed(const TDirectory& Folder, const char* pLowerName)
  {
    TList<TString> All;
    All.Append("*");
    TList<TString> Names = Folder.FindFileNames(All, true, true);
    Names.Append(Folder.FindSubDirNames("*", nullptr, true, true));
    for (int i = 0; i < Names.Size(); ++i)
    {
      TString Lower(Names[i]);
      Lower.ToLower();
      if (SUtf8(Lower) == pLowerName)
      {
        return SUtf8(Names[i]);
      }
    }
    return std::string();
  }

  // The Unix folder Wine keeps the prefix's trash in: the throw-away HOME's.
  std::string STrashFilesFolder()
  {
    const char* pDataHome = std::getenv("XDG_DATA_HOME");
    const char* pHome = std::getenv("HOME");
    if (pDataHome && pDataHome[0])
    {
      return std::string(pDataHome) + "/Trash/files";
    }
    return pHome ? std::string(pHome) + "/.local/share/Trash/files" : std::string();
  }

  // Wine shows the Unix root as drive Z:.
  TString SUnixPath(const std::string& UnixPath)
  {
    std::string Path = "Z:" + UnixPath;
    for (char& Char : Path)
    {
      if (Char == '/')
      {
        Char = '\\';
      }
    }
    return TString(Path.c_str(), TString::kUtf8);
  }

  bool SUnixFileExists(const std::string& UnixPath)
  {
    return ufexists(SUnixPath(UnixPath));
  }

  bool SWriteAll(const TString& Path, const std::string& Content)
  {
    TFile File(Path, TByteOrder::kLittleEndian);
    if (!File.Open(TFile::kWrite))
    {
      return false;
    }
    size_t Size = Content.size();
    const bool Written = File.WriteBytes(Content.data(), &Size) && Size == Content.size();
    File.Close();
    return Written;
  }
}

// -------------------------------------------------------------------------------------------------

TEST(WindowsFileOperationsTest, TrashMovesTheFileIntoTheBin)
{
  // Wine has no working file operation object: the move goes through
  // SHFileOperationW with FOF_ALLOWUNDO, into the Wine user's Unix bin.
  struct TCase
  {
    const char* mpName;
    bool mFolder;
    // Folders between the scratch folder and the entry: a path beyond
    // MAX_PATH, which the file calls take in its extended-length form.
    int mDeepFolders;
  };
  const TCase kCases[] = {
    { "trash-me", false, 0 },
    { "B\xC3\xA4nk \xC3\x9F \xE9\x9F\xB3", false, 0 },
    { "presets", true, 0 },
    { "deep", false, 6 },
  };
  const std::string Trash = STrashFilesFolder();
  ASSERT_FALSE(Trash.empty());
  TScratchFolder Scratch("MorvexTrash");
  // Unique in a bin that other runs may have filled.
  const std::string Unique = "-" + std::to_string(::GetCurrentProcessId()) + "-" +
    std::to_string(::GetTickCount());
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);
    TDirectory Folder(Scratch.Folder());
    for (int i = 0; i < Case.mDeepFolders; ++i)
    {
      Folder.Descend(TString(std::string(42, (char)('a' + i)).c_str()));
    }
    ASSERT_TRUE(Folder.Create(true));
    const std::string Name = std::string(Case.mpName) + Unique + (Case.mFolder ? "" : ".txt");
    const TString Path = Folder.Path() + TString(Name.c_str(), TString::kUtf8);
    const std::string BinPath = Trash + "/" + Name;
    ASSERT_FALSE(SUnixFileExists(BinPath));
    TString File = Path;
    if (Case.mFolder)
    {
      TDirectory Entry(Folder);
      Entry.Descend(TString(Name.c_str(), TString::kUtf8));
      ASSERT_TRUE(Entry.Create(false));
      File = Entry.Path() + "bank.qvbnk";
    }
    ASSERT_TRUE(SWriteAll(File, Name));

    EXPECT_TRUE(gMoveFileToTrash(Path));
    EXPECT_FALSE(ufexists(Path));
    EXPECT_FALSE(TDirectory(Path).Exists());
    // The same file, now in the bin.
    EXPECT_EQ(SReadAll(SUnixPath(Case.mFolder ? BinPath + "/bank.qvbnk" : BinPath)), Name)
      << Trash;
  }
}

TEST(WindowsFileOperationsTest, NoQuestionOfTheShellOpensDuringAMoveToTheBin)
{
  // The shell's question before a delete for good (a file too large for the
  // bin) is a dialog on the calling thread: under the move's guard none
  // opens, so it is never answered yes and the host never waits on it.
  int Answer = -2;
  HWND Dialog = reinterpret_cast<HWND>(1);
  EXPECT_TRUE(gNoDialogCanOpenWhile([&] {
    Answer = ::MessageBoxW(nullptr, L"Delete for good?", L"Morvex", MB_YESNO);
    Dialog = ::CreateWindowExW(0, L"#32770", L"Question", WS_POPUP, 0, 0, 10, 10, nullptr,
      nullptr, nullptr, nullptr);
  }));
  EXPECT_NE(Answer, IDYES);
  EXPECT_EQ(Dialog, nullptr);

  // Other windows of the thread are made as ever, and after the move
  // dialogs open again.
  HWND Window = nullptr;
  gNoDialogCanOpenWhile([&] {
    Window = ::CreateWindowExW(0, L"STATIC", L"Label", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
      nullptr, nullptr);
  });
  EXPECT_NE(Window, nullptr);
  ::DestroyWindow(Window);
  Dialog = ::CreateWindowExW(0, L"#32770", L"Question", WS_POPUP, 0, 0, 10, 10, nullptr,
    nullptr, nullptr, nullptr);
  EXPECT_NE(Dialog, nullptr);
  ::DestroyWindow(Dialog);
}

TEST(WindowsFileOperationsTest, CaseOnlyRenamesOfFileAndFolder)
{
  TScratchFolder Scratch("MorvexRename");
  ASSERT_TRUE(gWriteTestFile(Scratch.Path("bank.qvbnk"), "file"));
  TDirectory Folder(Scratch.Folder());
  Folder.Descend("presets");
  ASSERT_TRUE(Folder.Create(false));

  EXPECT_TRUE(gRenameDirOrFile(Scratch.Path("bank.qvbnk"), Scratch.Path("Bank.QVBNK")));
  EXPECT_EQ(SEntryNamed(Scratch.Folder(), "bank.qvbnk"), "Bank.QVBNK");
  EXPECT_EQ(SReadAll(Scratch.Path("Bank.QVBNK")), "file");

  EXPECT_TRUE(gRenameDirOrFile(Scratch.Path("presets"), Scratch.Path("Presets")));
  EXPECT_EQ(SEntryNamed(Scratch.Folder(), "presets"), "Presets");

  // nothing else is left beside them
  TList<TString> All;
  All.Append("*");
  EXPECT_EQ(Scratch.Folder().FindFileNames(All, true, true).Size(), 1);
  EXPECT_EQ(Scratch.Folder().FindSubDirNames("*", nullptr, true, true).Size(), 1);

  EXPECT_FALSE(gRenameDirOrFile(Scratch.Path("missing.txt"), Scratch.Path("Missing.txt")));
  EXPECT_TRUE(gRenameDirOrFile(Scratch.Path("Bank.QVBNK"), Scratch.Path("other.qvbnk")));
  EXPECT_EQ(SReadAll(Scratch.Path("other.qvbnk")), "file");
}

TEST(WindowsFileOperationsTest, CopyOverATargetTrashesTheTargetFirst)
{
  TScratchFolder Scratch("MorvexCopy");
  const TString Unique = TString(std::to_string(::GetCurrentProcessId()).c_str());
  const TString TargetName = "target-" + Unique + ".txt";
  ASSERT_TRUE(gWriteTestFile(Scratch.Path("source.txt"), "new"));
  ASSERT_TRUE(gWriteTestFile(Scratch.Path(TargetName), "old"));

  EXPECT_TRUE(gCopyFile(Scratch.Path("source.txt"), Scratch.Path(TargetName), false));
  EXPECT_EQ(SReadAll(Scratch.Path(TargetName)), "new");
  EXPECT_EQ(SReadAll(Scratch.Path("source.txt")), "new");
  EXPECT_TRUE(SUnixFileExists(STrashFilesFolder() + "/" + SUtf8(TargetName)));
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // A process that has ended: its id is free (until the system reuses it).
  DWORD SEndedProcessId()
  {
    wchar_t Command[] = L"cmd.exe /c exit 0";
    STARTUPINFOW Startup = {};
    Startup.cb = sizeof(Startup);
    PROCESS_INFORMATION Process = {};
    if (!::CreateProcessW(nullptr, Command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
          nullptr, &Startup, &Process))
    {
      return 0;
    }
    ::WaitForSingleObject(Process.hProcess, INFINITE);
    ::CloseHandle(Process.hThread);
    ::CloseHandle(Process.hProcess);
    return Process.dwProcessId;
  }
}

TEST(WindowsTempFolderTest, CleanUpKeepsLiveProcessesFolders)
{
  TScratchFolder Scratch("MorvexCleanUp");

  const std::string Own = std::to_string(::GetCurrentProcessId());
  const DWORD Ended = SEndedProcessId();
  ASSERT_NE(Ended, 0u);

  const struct
  {
    std::string mName;
    bool mKept;
  }
  kCases[] =
  {
    { "Morvex2-1-" + Own, true },
    { "Morvex2-7-" + Own, true },
    { "Morvex2-1-" + std::to_string(Ended), false },
    // not a plain id: never ours to judge
    { "Morvex2-1-" + Own + "x", true },
    { "Morvex2-1-", true },
    { "Morvex2-1-99999999999", true },
    { "Other-1-" + std::to_string(Ended), true },
  };
  for (const auto& Case : kCases)
  {
    TDirectory Folder(Scratch.Folder());
    Folder.Descend(Case.mName.c_str());
    ASSERT_TRUE(Folder.Create(false));
    ASSERT_TRUE(gWriteTestFile(Folder.Path() + "undo.tmp", "undo"));
  }

  gCleanUpTempDirsIn(Scratch.Folder());

  for (const auto& Case : kCases)
  {
    TDirectory Folder(Scratch.Folder());
    Folder.Descend(Case.mName.c_str());
    EXPECT_EQ(Folder.Exists(), Case.mKept) << Case.mName;
  }
}

TEST(WindowsTempFolderTest, TempFolderIsNamedAfterContextAndProcess)
{
  const TDirectory Temp = gTempDir();
  EXPECT_TRUE(Temp.Exists());
  EXPECT_TRUE(SUtf8(Temp.Path()).find("\\Morvex2-") != std::string::npos);
  EXPECT_TRUE(Temp.Path().EndsWith(
    TString(("-" + std::to_string(::GetCurrentProcessId()) + "\\").c_str())));
}

// -------------------------------------------------------------------------------------------------

TEST(WindowsFolderLocationsTest, ConfigurationFolderIsVersionedInRoamingData)
{
  const TDirectory Configs = gUserConfigsDir();
  EXPECT_TRUE(Configs.Exists());

  wchar_t AppData[MAX_PATH + 1] = {};
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, AppData), S_OK);
  TDirectory Expected(TString(reinterpret_cast<const char16_t*>(AppData)));
  Expected.Descend("Morvex2\\V2.1.3");

  EXPECT_EQ(SUtf8(Configs.Path()), SUtf8(Expected.Path()));
  EXPECT_TRUE(SUtf8(Configs.Path()).size() > 16);
  EXPECT_EQ(SUtf8(Configs.Path()).substr(SUtf8(Configs.Path()).size() - 16),
    "\\Morvex2\\V2.1.3\\");
  EXPECT_TRUE(gUserLogDir() == Configs);
}

TEST(WindowsFolderLocationsTest, HomeIsTheDesktopsParent)
{
  wchar_t Desktop[MAX_PATH + 1] = {};
  ASSERT_EQ(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, Desktop), S_OK);
  TDirectory Expected(TString(reinterpret_cast<const char16_t*>(Desktop)));
  Expected.Ascend();
  EXPECT_TRUE(gUserHomeDir() == Expected);

  const TList<TDirectory> Roots = gPreferedRootDirs();
  ASSERT_EQ(Roots.Size(), 1);
  EXPECT_TRUE(Roots[0] == Expected);

  const TList<TDirectory> Drives = gAvailableDrives();
  bool HasC = false;
  for (int i = 0; i < Drives.Size(); ++i)
  {
    HasC = HasC || SUtf8(Drives[i].Path()) == "C:\\";
  }
  EXPECT_TRUE(HasC);
}

// -------------------------------------------------------------------------------------------------

namespace
{
  int SCount(const std::string& Text, const std::string& Part)
  {
    int Count = 0;
    for (size_t Pos = Text.find(Part); Pos != std::string::npos; Pos = Text.find(Part, Pos + 1))
    {
      ++Count;
    }
    return Count;
  }

  std::string SLogContent()
  {
    return SReadAll(TLog::SLog()->FileName());
  }
}

TEST(WindowsFolderLocationsTest, ResourceFolderBesideTheProgramIsLoggedOnce)
{
  const TDirectory ApplicationDir = gApplicationDir();
  ASSERT_TRUE(ApplicationDir.Exists());
  TDirectory Named(ApplicationDir);
  Named.Descend(gCutExtensionAndPath(TSystem::ApplicationPathAndFileName(true)) + ".res");
  TDirectory Resources(ApplicationDir);
  Resources.Descend("Resources");
  ASSERT_FALSE(Named.Exists());
  ASSERT_FALSE(Resources.Exists());

  const struct
  {
    bool mMakeNamed;
    bool mMakeResources;
    const TDirectory* mpExpected;
  }
  kCases[] =
  {
    { true, true, &Named },
    { false, true, &Resources },
    { false, false, &ApplicationDir },
  };
  for (const auto& Case : kCases)
  {
    if (Case.mMakeNamed)
    {
      Named.Create(false);
    }
    if (Case.mMakeResources)
    {
      Resources.Create(false);
    }
    // forget what an earlier case found
    gSetApplicationResourceDir(TDirectory());

    const size_t Before = SLogContent().size();
    EXPECT_TRUE(gApplicationResourceDir() == *Case.mpExpected)
      << SUtf8(gApplicationResourceDir().Path());
    EXPECT_TRUE(gApplicationResourceDir() == *Case.mpExpected);

    const std::string Line = "System: Using '" +
      Case.mpExpected->Path().StdCString(TString::kPlatformEncoding) +
      "' as resource base directory...";
    EXPECT_EQ(SCount(SLogContent().substr(Before), Line), 1) << Line;

    Named.Unlink();
    Resources.Unlink();
  }
}
