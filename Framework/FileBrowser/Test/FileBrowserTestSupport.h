/*
 * Sets up a file browser on real folders and lets a test read back what it did. The fixture's
 * SetUp routes dialogs to the scripted answers, writes the icons, makes an empty tree folder and
 * puts the recording scripts in front of PATH. A test then fills the tree, adds a browser on it
 * and compares the browser's log, the questions asked and the arguments the scripts wrote.
 * Questions, answers and messages are static and outlive a test, so SetUp clears them.
 */
#pragma once

// What the file browser's tests share: the toolkit on a memory graph port
// with the browser's icons in the test's resource folder, real folder
// trees below a private temporary folder, scripted answers to yes/no
// questions, and stand-ins for the trash and the file viewer that record
// their arguments.

#include "Framework/Views/Test/ControlsTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/DiskBrowserView.h"
#include "Framework/FileBrowser/Source/FileBrowserInit.h"
#include "Framework/FileBrowser/Source/FileListView.h"
#include "Framework/FileBrowser/Source/NodeListPreset.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace FileBrowserTest
{
  namespace fs = std::filesystem;

  // Both directions name UTF-8 explicitly, so that a name with bytes beyond ASCII comes back from
  // the toolkit unchanged and can be compared with the one on disk.
  inline TString gText(const std::string& Utf8)
  {
    return TString(Utf8.c_str(), TString::kUtf8);
  }

  inline std::string gUtf8Of(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  inline TDirectory gDir(const fs::path& Path)
  {
    return TDirectory(gText(Path.string()));
  }

  // The parent folders are made first because opening a stream for writing does not create them.
  // An existing file is overwritten.
  inline void gTouch(const fs::path& Path, const std::string& Contents = std::string())
  {
    fs::create_directories(Path.parent_path());
    std::ofstream(Path, std::ios::binary) << Contents;
  }

  // A file that does not exist reads as an empty string, so a log that was never written yields no
  // arguments.
  inline std::string gReadFile(const fs::path& Path)
  {
    std::ifstream File(Path, std::ios::binary);
    std::stringstream Stream;
    Stream << File.rdbuf();
    return Stream.str();
  }

  // The answers a test gives to yes/no questions, and the questions asked.
  struct TQuestions
  {
    static inline std::vector<std::string> sAsked;
    static inline std::vector<std::string> sAnswers;

    // Takes one answer from the front of the queue for each question. With the queue empty the
    // answer is "No", so an unplanned question does not confirm anything: after sAnswers = { "Yes"
    // } the first question gets "Yes" and the second "No".
    static TString SAnswer(TString& PressedButton, int Kind, const TString& Message,
      const TString& Title, const TList<TString>& Buttons, const TString& CustomIconName)
    {
      sAsked.push_back(gUtf8Of(Title) + ": " + gUtf8Of(Message));
      std::string Answer = "No";
      if (!sAnswers.empty())
      {
        Answer = sAnswers.front();
        sAnswers.erase(sAnswers.begin());
      }
      PressedButton = gText(Answer);
      return PressedButton;
    }
  };

  // Stand-ins found first on PATH: "gio" moves the file into a private
  // trash unless its name holds "cannot-trash", "xdg-open" records. Both
  // write every argument they get, each ended by a NUL byte.
  class TRecorders
  {
  public:
    // The scripts carry the log and trash paths between single quotes, so Root must not contain a
    // single quote itself.
    void Install(const fs::path& Root)
    {
      mBin = Root / "bin";
      mTrash = Root / "data" / "Trash" / "files";
      fs::create_directories(mBin);
      fs::create_directories(mTrash);
      mGioLog = Root / "gio.log";
      mOpenLog = Root / "open.log";
      // The arguments are logged before anything is decided, so a refused call is recorded as
      // well. A trashed file is stored under the number of entries already there, the first as 0
      // and the next as 1. Equal names therefore cannot collide, and a line break in the original
      // name cannot upset the count that ls and wc make.
      SWriteScript(mBin / "gio",
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + mGioLog.string() + "'; done\n"
        "[ \"$1\" = trash ] || exit 1\n"
        "case \"$2\" in *cannot-trash*) exit 1;; esac\n"
        "n=$(ls -A '" + mTrash.string() + "' | wc -l)\n"
        "mv -- \"$2\" '" + mTrash.string() + "'/\"$n\" || exit 1\n");
      // The arguments are gathered in a .tmp file that is renamed at the end. The log thus appears
      // in one step and complete, and a waiting test cannot read half of it.
      SWriteScript(mBin / "xdg-open",
        "#!/bin/sh\n"
        "for a in \"$@\"; do printf '%s\\0' \"$a\" >> '" + mOpenLog.string() + ".tmp'; done\n"
        "mv '" + mOpenLog.string() + ".tmp' '" + mOpenLog.string() + "'\n");
      // The value is copied into a string before setenv, which may invalidate the pointer from
      // getenv. The old folders stay on PATH behind mBin, as the scripts themselves need ls, wc
      // and mv.
      const char* pPath = ::getenv("PATH");
      mOldPath = pPath ? pPath : "/usr/bin:/bin";
      ::setenv("PATH", (mBin.string() + ":" + mOldPath).c_str(), 1);
      ::setenv("XDG_DATA_HOME", (Root / "data").string().c_str(), 1);
    }

    // Needs an earlier Install, which saves the value put back here.
    void Remove() { ::setenv("PATH", mOldPath.c_str(), 1); }

    // Splits at the NUL bytes, which cannot occur inside an argument, so blanks and line breaks
    // come through intact. "trash", NUL, "/x y", NUL gives the two arguments "trash" and "/x y".
    // Text after the last NUL is dropped.
    static std::vector<std::string> SArguments(const fs::path& Log)
    {
      std::vector<std::string> Arguments;
      const std::string Text = gReadFile(Log);
      size_t Start = 0;
      for (size_t End; (End = Text.find('\0', Start)) != std::string::npos; Start = End + 1)
      {
        Arguments.push_back(Text.substr(Start, End - Start));
      }
      return Arguments;
    }

    // The log grows with every call of the script. A test that wants the arguments of one call
    // alone removes the log before making it.
    std::vector<std::string> TrashArguments() const { return SArguments(mGioLog); }

    // The opener runs without being waited for: wait for its record.
    std::vector<std::string> TakeOpenerArguments() const
    {
      // A minute only against a hang.
      const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!fs::exists(mOpenLog) && std::chrono::steady_clock::now() < GiveUp)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Removing the log makes the next call wait for a new record instead of finding this one. If
      // the wait ran out, the result is empty and there is nothing to remove.
      std::vector<std::string> Arguments = SArguments(mOpenLog);
      fs::remove(mOpenLog);
      return Arguments;
    }

    // Counts only the top level, so a trashed folder counts once, whatever it holds.
    int NumberOfTrashedFiles() const
    {
      int Count = 0;
      for (const auto& Entry : fs::directory_iterator(mTrash))
      {
        (void)Entry;
        ++Count;
      }
      return Count;
    }

  private:
    static void SWriteScript(const fs::path& Path, const std::string& Text)
    {
      // The temporary stream closes at the end of this statement, so the script is complete before
      // it can be run. The permissions add the execute right without which it would not be started
      // from PATH.
      std::ofstream(Path) << Text;
      fs::permissions(Path, fs::perms::owner_all);
    }

    fs::path mBin;
    fs::path mTrash;
    fs::path mGioLog;
    fs::path mOpenLog;
    std::string mOldPath;
  };

  // A browser with a folder tree and a file list side by side, recording
  // what the lists hand it.
  class TTestDiskBrowser : public TDiskBrowserView
  {
  public:
    // The tree gets the left half and the list the right half: a width of 400 leaves 200 for each.
    TTestDiskBrowser(const TDirectory& Root, int Width = 400, int Height = 200)
    {
      SetSize(Width, Height);
      mpPreset = new TNodeListPreset(nullptr, Root.Path());
      mpTree = new TDirectoryListView(this, mpPreset.Object());
      mpTree->SetPosition(0, 0);
      mpTree->SetSize(Width / 2, Height);
      AddSubview(mpTree.Object());
      mpList = new TFileListView(this);
      mpList->SetPosition(Width / 2, 0);
      mpList->SetSize(Width / 2, Height);
      AddSubview(mpList.Object());
      ApplyFileFilter(false);
      mpList->SetDirectory(Root);
    }

    // Through these overrides the base class reaches the two lists and the patterns. A test
    // changes the pattern members and then calls ApplyFileFilter to have the list follow.
    TFileListView* FileListView() const override { return mpList.Object(); }
    TDirectoryListView* DirectoryListView() const override { return mpTree.Object(); }
    TList<TString> FileExtensions() const override { return mExtensions; }
    TList<TString> AdditionalFileExtensions() const override { return mFurtherExtensions; }
    TDirectory UserLibraryDirectory() const override { return mUserLibrary; }

    // Writes one line for each path, so loading three files at once gives three lines. WithOptions
    // is not recorded.
    void OnLoadFiles(const TList<TString>& Paths, bool Activated, bool WithOptions) override
    {
      for (int i = 0; i < Paths.Size(); ++i)
      {
        mLog.push_back(std::string(Activated ? "Activated " : "Load ") + gUtf8Of(Paths[i]));
      }
    }
    void OnFileSelected(const TDirectory& Directory, const TString& FileName, bool) override
    {
      mLog.push_back("Selected " + gUtf8Of(Directory.Path() + FileName));
    }
    void RefreshFileList(bool Force) override
    {
      ++mFileListRefreshes;
      mpList->Refresh(Force);
    }

    TPtr<TNodeListPreset> mpPreset;
    TPtr<TDirectoryListView> mpTree;
    TPtr<TFileListView> mpList;
    // The default pattern also lists names without a dot, such as "a" or "readme".
    TList<TString> mExtensions = gTextList({ "*.*" });
    TList<TString> mFurtherExtensions;
    TDirectory mUserLibrary;
    std::vector<std::string> mLog;
    int mFileListRefreshes = 0;
  };

  class TFileBrowserTest : public TControlsTest
  {
  protected:
    void SetUp() override
    {
      TControlsTest::SetUp();
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
      gFileBrowserInit();
      TSystem::SetupDialogMessageHandlers(&TQuestions::SAnswer);
      TQuestions::sAsked.clear();
      TQuestions::sAnswers.clear();
      TSkinTestEnvironment::sMessages.clear();

      const std::string Icons = TSkinTestEnvironment::sResources + "Skin/Icons/";
      // Fold icons 13 wide: an indentation of 11.
      SWriteIcon(Icons + "Node_Collapsed.bmp", 13, 9);
      SWriteIcon(Icons + "Node_Expanded.bmp", 13, 9);
      SWriteFilledIcon(Icons + "Folder_closed.bmp", 12, 10);
      SWriteFilledIcon(Icons + "Folder_open.bmp", 12, 10);
      for (const char* pName : { "Browser_Root", "Browser_Volumes", "Browser_Home",
        "Browser_UserLibrary", "Browser_Library", "ArrowUp", "ArrowDown" })
      {
        SWriteIcon(Icons + pName + ".bmp", 12, 12);
      }

      // The folder is named after suite and test, for example "TFileListViewTest.SizeTexts", so
      // tests do not see each other's files. What an aborted run left there is removed first.
      const ::testing::TestInfo* pInfo =
        ::testing::UnitTest::GetInstance()->current_test_info();
      mRoot = fs::path(TSkinTestEnvironment::sRoot) / "Trees" /
        (std::string(pInfo->test_suite_name()) + "." + pInfo->name());
      fs::remove_all(mRoot);
      fs::create_directories(mRoot / "tree");
      mTree = mRoot / "tree";
      // Must follow remove_all, which would delete the scripts again.
      mRecorders.Install(mRoot);
    }

    void TearDown() override
    {
      // PATH is restored before the scripts' folder is deleted. The dispatcher and the queue then
      // go in the reverse order of their creation, ahead of the base class's own tear-down.
      mRecorders.Remove();
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TControlsTest::TearDown();
      std::error_code Error;
      // Gives the owner back the rights on the root folder that deleting its entries needs. Both
      // calls take an error code, so a failure here neither throws nor fails the test.
      fs::permissions(mRoot, fs::perms::owner_all, fs::perm_options::add, Error);
      fs::remove_all(mRoot, Error);
    }

    // A white block on black: every pixel of it is recoloured.
    static void SWriteFilledIcon(const std::string& Path, int Width, int Height)
    {
      ASSERT_TRUE(GraphicsTest::gWriteImageFile(Path, Width, Height, false,
        [](int, int) { return 0xffffffu; }));
    }

    // The empty case is kept apart because joining an empty path would append a separator to the
    // tree's path.
    TDirectory Dir(const std::string& Relative = std::string()) const
    {
      return gDir(Relative.empty() ? mTree : mTree / Relative);
    }

    static std::vector<std::string> SRowTexts(const TNodeListView* pList)
    {
      std::vector<std::string> Rows;
      for (int i = 0; i < pList->NumberOfRows(); ++i)
      {
        Rows.push_back(gUtf8Of(pList->RowNode(i)->DisplayText()));
      }
      return Rows;
    }

    // Returns null when no entry has exactly this name. The pointer is borrowed from the list of
    // entries, so that list has to outlive its use.
    static TMenuEntry* SEntry(const TList<TPtr<TMenuEntry> >& Entries, const std::string& Name)
    {
      for (int i = 0; i < Entries.Size(); ++i)
      {
        if (gUtf8Of(Entries[i]->Name()) == Name)
        {
          return Entries[i].Object();
        }
      }
      return nullptr;
    }

    // Holds the scripts, their logs and the trash next to the tree folder. They lie outside mTree,
    // so they do not turn up in the listings.
    fs::path mRoot;
    fs::path mTree;
    TRecorders mRecorders;
  };
}
