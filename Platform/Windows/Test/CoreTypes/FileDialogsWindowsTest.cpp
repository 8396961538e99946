// The native dialogs' filters and extension rules.

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Platform/Windows/Source/CoreTypes/FileDialogsWindows.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace
{
  TList<TString> SPatterns(std::initializer_list<const char*> Patterns)
  {
    TList<TString> List;
    for (const char* pPattern : Patterns)
    {
      List.Append(pPattern);
    }
    return List;
  }

  std::u16string SBytes(const char16_t* pText, size_t Size)
  {
    return std::u16string(pText, Size);
  }
}

TEST(FileDialogFilterTest, OneAndTwoPatterns)
{
  const char16_t kOneOpen[] = u"*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  EXPECT_EQ(gFileDialogFilter(SPatterns({ "*.qvbnk" })), SBytes(kOneOpen, 25));
  EXPECT_EQ(gFileDialogAllFilesFilter(SPatterns({ "*.qvbnk" })), SBytes(kOneOpen, 25));

  const char16_t kTwoOpen[] =
    u"*.qvprg; *.qvbnk\0*.qvprg; *.qvbnk\0*.qvprg\0*.qvprg\0*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  EXPECT_EQ(gFileDialogFilter(SPatterns({ "*.qvprg", "*.qvbnk" })),
    SBytes(kTwoOpen, sizeof(kTwoOpen) / sizeof(char16_t)));

  const char16_t kTwoSave[] = u"*.qvprg\0*.qvprg\0*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  EXPECT_EQ(gFileDialogAllFilesFilter(SPatterns({ "*.qvprg", "*.qvbnk" })),
    SBytes(kTwoSave, sizeof(kTwoSave) / sizeof(char16_t)));
}

TEST(SaveDialogExtensionTest, ChosenFilterGivesTheExtension)
{
  const TList<TString> Bank = SPatterns({ "*.qvbnk" });
  const TList<TString> Two = SPatterns({ "*.qvprg", "*.qvbnk" });

  const struct
  {
    const TList<TString>* mpPatterns;
    const char* mpTyped;
    int mFilterIndex;
    const char* mpResult;
  }
  kCases[] =
  {
    { &Bank, "C:\\bank", 1, "C:\\bank.qvbnk" },
    { &Bank, "C:\\BANK.QVBNK", 1, "C:\\BANK.QVBNK" },
    { &Bank, "C:\\bank.txt", 2, "C:\\bank.txt.qvbnk" },
    { &Bank, "C:\\bank.QvBnk", 2, "C:\\bank.QvBnk" },
    { &Bank, "C:\\bank", 0, "C:\\bank" },
    { &Two, "C:\\x", 2, "C:\\x.qvbnk" },
    { &Two, "C:\\x.qvbnk", 3, "C:\\x.qvbnk" },
    { &Two, "C:\\x", 3, "C:\\x.qvprg" },
  };
  for (const auto& Case : kCases)
  {
    EXPECT_EQ(gSaveDialogPathWithExtension(Case.mpTyped, *Case.mpPatterns, Case.mFilterIndex)
      .StdCString(TString::kUtf8), Case.mpResult) << Case.mpTyped << " " << Case.mFilterIndex;
  }
}

// -------------------------------------------------------------------------------------------------
// The real save dialog, run from a second thread and answered from here.

namespace
{
  const int kFilterComboId = 0x470;

  struct TWindowSearch
  {
    const wchar_t* mpTitle;
    HWND mFound;
  };

  BOOL CALLBACK SFindTitled(HWND Window, LPARAM Parameter)
  {
    TWindowSearch* pSearch = reinterpret_cast<TWindowSearch*>(Parameter);
    wchar_t Title[256] = {};
    ::GetWindowTextW(Window, Title, 255);
    if (::IsWindowVisible(Window) && std::wcscmp(Title, pSearch->mpTitle) == 0)
    {
      pSearch->mFound = Window;
      return FALSE;
    }
    return TRUE;
  }

  // The thread's visible top-level window of that title; waits for it a
  // generous while (a loaded machine), null when it never came.
  HWND SWaitForWindow(DWORD ThreadId, const wchar_t* pTitle)
  {
    for (int Attempt = 0; Attempt < 1200; ++Attempt)
    {
      TWindowSearch Search = { pTitle, nullptr };
      ::EnumThreadWindows(ThreadId, SFindTitled, reinterpret_cast<LPARAM>(&Search));
      if (Search.mFound)
      {
        return Search.mFound;
      }
      ::Sleep(50);
    }
    return nullptr;
  }

  // Runs the save dialog on a thread of its own; Answer works the dialog.
  class TSaveDialogRun
  {
  public:
    TSaveDialogRun(const TDirectory& Folder, const char* pDefaultName)
      : mFolder(Folder), mDefaultName(pDefaultName)
    {
      mThread = ::CreateThread(nullptr, 0, SRun, this, 0, &mThreadId);
    }

    ~TSaveDialogRun()
    {
      if (mThread)
      {
        // a dialog nobody answered must not keep the test waiting
        if (::WaitForSingleObject(mThread, 30000) == WAIT_TIMEOUT)
        {
          ::EnumThreadWindows(mThreadId, SCancel, 0);
          ::WaitForSingleObject(mThread, 30000);
        }
        ::CloseHandle(mThread);
      }
    }

    DWORD ThreadId() const { return mThreadId; }

    std::string Result()
    {
      ::WaitForSingleObject(mThread, 60000);
      return mResult;
    }

  private:
    static BOOL CALLBACK SCancel(HWND Window, LPARAM)
    {
      ::PostMessageW(Window, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    }

    static DWORD WINAPI SRun(void* pParameter)
    {
      try
      {
        TSaveDialogRun* pRun = static_cast<TSaveDialogRun*>(pParameter);
        TList<TString> Patterns;
        Patterns.Append("*.qvbnk");
        pRun->mResult = gPlatformBrowseForFilenameToWriteDialog(Patterns, pRun->mFolder,
          pRun->mDefaultName, "Save Bank").StdCString(TString::kUtf8);
      }
      catch (...)
      {
      }
      return 0;
    }

    TDirectory mFolder;
    TString mDefaultName;
    std::string mResult = "<none>";
    HANDLE mThread = nullptr;
    DWORD mThreadId = 0;
  };

  void SChooseFilter(HWND Dialog, int Index)
  {
    const HWND Combo = ::GetDlgItem(Dialog, kFilterComboId);
    ASSERT_NE(Combo, nullptr);
    ::SendMessageW(Combo, CB_SETCURSEL, Index, 0);
    ::SendMessageW(Dialog, WM_COMMAND, MAKEWPARAM(kFilterComboId, CBN_SELCHANGE),
      reinterpret_cast<LPARAM>(Combo));
  }
}

TEST(NativeSaveDialogTest, ChosenNamesGetTheExtension)
{
  TScratchFolder Scratch("MorvexSaveDialog");
  const std::string Folder = Scratch.Folder().Path().StdCString(TString::kUtf8);

  const struct
  {
    const char* mpDefault;
    int mFilter;
    const char* mpResult;
  }
  kCases[] =
  {
    { "bank", 0, "bank.qvbnk" },
    { "BANK.QVBNK", 0, "BANK.QVBNK" },
    { "bank.txt", 1, "bank.txt.qvbnk" },
  };
  for (const auto& Case : kCases)
  {
    TSaveDialogRun Run(Scratch.Folder(), Case.mpDefault);
    const HWND Dialog = SWaitForWindow(Run.ThreadId(), L"Save Bank");
    ASSERT_NE(Dialog, nullptr) << "no dialog came";
    if (Case.mFilter != 0)
    {
      SChooseFilter(Dialog, Case.mFilter);
    }
    ::PostMessageW(Dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Run.Result(), Folder + Case.mpResult) << Case.mpDefault;
  }
}

TEST(NativeSaveDialogTest, CancelAndTheOverwriteQuestion)
{
  TScratchFolder Scratch("MorvexOverwrite");
  const std::string Folder = Scratch.Folder().Path().StdCString(TString::kUtf8);
  ASSERT_TRUE(gWriteTestFile(Scratch.Path("bank.qvbnk"), "old"));

  {
    TSaveDialogRun Run(Scratch.Folder(), "other");
    const HWND Dialog = SWaitForWindow(Run.ThreadId(), L"Save Bank");
    ASSERT_NE(Dialog, nullptr);
    ::PostMessageW(Dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Run.Result(), "");
  }

  const struct
  {
    int mAnswer;
    std::string mResult;
  }
  kAnswers[] =
  {
    { IDYES, Folder + "bank.qvbnk" },
    { IDNO, "" },
    { IDCANCEL, "" },
  };
  for (const auto& Answer : kAnswers)
  {
    TSaveDialogRun Run(Scratch.Folder(), "bank");
    const HWND Dialog = SWaitForWindow(Run.ThreadId(), L"Save Bank");
    ASSERT_NE(Dialog, nullptr);
    ::PostMessageW(Dialog, WM_COMMAND, IDOK, 0);

    const HWND Question = SWaitForWindow(Run.ThreadId(), L"Overwrite Existing File?");
    ASSERT_NE(Question, nullptr) << "no overwrite question";
    ::PostMessageW(Question, WM_COMMAND, Answer.mAnswer, 0);
    EXPECT_EQ(Run.Result(), Answer.mResult) << Answer.mAnswer;
  }
}
