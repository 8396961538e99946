// The folder dialogs opened from the file dialog's lists, on the test's own
// X server: a second connection clicks through XTest while the file
// dialog's modal loop runs, and again once it has returned.

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/FileListView.h"
#include "Framework/FileBrowser/Source/FolderDialogs.h"
#include "Framework/FileBrowser/Source/OpenFileDialog.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Framework/FileBrowser/Source/FileBrowserInit.h"
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/TextField.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"
#include "Framework/FileBrowser/Test/Dialog/FileDialogTestSupport.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace FileDialogTest;

namespace
{
  namespace fs = std::filesystem;

  // The open folder dialog on the server, else null.
  TDialog* SOpenFolderDialog()
  {
    // Null passes through both steps: an id without an implementation gives a null pWindow, each
    // cast of null gives null, and IsOpen is then not reached.
    const TList<unsigned long> Windows = TWindowImpl::SAllXWindows();
    for (int i = 0; i < Windows.Size(); ++i)
    {
      TWindowImpl* pImpl = TWindowImpl::SFromXWindow(Windows[i]);
      TWindow* pWindow = pImpl ? pImpl->OwnerWindow() : nullptr;
      // Either cast succeeding is what makes the static_cast to TDialog below valid; another kind
      // of window, the file dialog among them, is passed over.
      if ((dynamic_cast<TNewDirectoryDialog*>(pWindow) ||
        dynamic_cast<TRenameDirOrFileDialog*>(pWindow)) && pWindow->IsOpen())
      {
        return static_cast<TDialog*>(pWindow);
      }
    }
    return nullptr;
  }

  // Depth-first search: the view itself, then its subviews in order, so the first button with
  // exactly this caption wins. pView must not be null, because its subviews are read whatever the
  // cast gave.
  TButton* SButtonNamed(TView* pView, const std::string& Text)
  {
    TButton* pButton = dynamic_cast<TButton*>(pView);
    if (pButton && gUtf8(pButton->Text()) == Text)
    {
      return pButton;
    }
    for (const TPtr<TView>& pChild : pView->Subviews())
    {
      if (TButton* pFound = SButtonNamed(pChild.Object(), Text))
      {
        return pFound;
      }
    }
    return nullptr;
  }

  // Runs one step per frame of the modal loop until each answers true;
  // closes the file dialog when they take far too many frames.
  class TSteps : public TApplicationEventListener
  {
  public:
    // A step that answers false is called again on a later frame, so it must do no harm when
    // repeated; steps that click therefore answer true at once.
    typedef std::function<bool(TOpenFileDialog*)> TStep;

    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      TOpenFileDialog* pDialog = TOpenFileDialog::SRunningDialog();
      // While a step runs, mNext still points at it. Without mInStep, a frame that arrives from
      // inside the step would start the same step a second time.
      if (!dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) || !pDialog || mInStep)
      {
        return true;
      }
      // Closing the dialog ends its modal loop, so a step that never succeeds becomes a failed
      // check in Finished and not a test that hangs.
      if (++mFrames > 20000)
      {
        mTimedOut = true;
        pDialog->Close();
        return true;
      }
      if (mNext < mSteps.size())
      {
        mInStep = true;
        // At most one step runs per frame, which gives the events sent by one step a chance to be
        // handled before the next step looks at their effect.
        if (mSteps[mNext](pDialog))
        {
          ++mNext;
        }
        mInStep = false;
      }
      return true;
    }

    // Steps are added before the modal loop starts. Adding one from within a running step could
    // move the vector's storage while a function in it is being called.
    TSteps& Then(const TStep& Step)
    {
      mSteps.push_back(Step);
      return *this;
    }

    // The timeout counts separately: if all the steps ran but the dialog stayed open until the
    // frame limit, mNext equals the size and the answer is still false.
    bool Finished() const { return mNext == mSteps.size() && !mTimedOut; }
    size_t Next() const { return mNext; }

  private:
    std::vector<TStep> mSteps;
    size_t mNext = 0;
    bool mInStep = false;
    // Counts over the whole run and is not reset between steps, so the limit is shared by all of
    // them.
    int mFrames = 0;
    bool mTimedOut = false;
  };

  class TFolderDialogsOverFileDialogTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // A failed assertion leaves SetUp at once, and the test body is then not run.
      ASSERT_NE(gXDisplay(), nullptr);
      ASSERT_TRUE(gHasXTest());
      ASSERT_NE(mMouse.Connection(), nullptr);
      TTestClock::SInstall();
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      gFileBrowserInit();
      ViewsInit();
      // A fixed scale keeps the layout, and with it the click positions, independent of the scale
      // that would be in force otherwise.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      TWindow::SSetDialogsUseSystemDecorations(false);
      TOpenFileDialog::SInit();

      mFolder = fs::path(TSkinTestEnvironment::sRoot) / "FolderDialogs";
      // Entries left by an earlier run would spoil the comparison of names; removing a folder that
      // does not exist is no error.
      fs::remove_all(mFolder);
      fs::create_directories(mFolder / "Sub");
      std::ofstream(mFolder / "Alpha.qvprg") << "x";
      // Taken after the last file is made and before any dialog opens. It holds "Alpha.qvprg" and
      // "Sub", and each case is compared with it.
      mEntriesBefore = Entries();
      gDrainXEvents();
    }

    void TearDown() override
    {
      gDrainXEvents();
      TOpenFileDialog::SExit();
      TWindow::SSetDialogsUseSystemDecorations(true);
      ViewsExit();
      gFileBrowserExit();
      gDestroyCursor();
      ApplicationExit();
      TTestClock::SRemove();
      fs::remove_all(mFolder);
    }

    TDirectory Folder() const { return TDirectory(TString(mFolder.string().c_str())); }

    // Everything below the folder.
    std::set<std::string> Entries() const
    {
      // A directory iterator gives no fixed order, so a set is used to compare two listings. Names
      // are compared, not contents.
      std::set<std::string> Names;
      for (const auto& Entry : fs::recursive_directory_iterator(mFolder))
      {
        Names.insert(fs::relative(Entry.path(), mFolder).string());
      }
      return Names;
    }

    TUser mMouse;
    fs::path mFolder;
    std::set<std::string> mEntriesBefore;
  };
}

// A folder dialog opened from the file dialog closes with it: the user
// cancels the file dialog with the folder dialog still open, then clicks
// where its default button was. Nothing acts on the browser that is gone,
// and the folder stays as it was.
TEST_F(TFolderDialogsOverFileDialogTest, ADialogClosesWithTheFileDialogItWasOpenedFrom)
{
  struct TCase
  {
    bool mFromTree;
    const char* mEntry;
    const char* mButton;
  };
  // Both lists with both folder dialogs. The entry texts differ between the lists, while the
  // button captions depend on the dialog alone.
  const TCase Cases[] = {
    { false, "Rename File...", "Rename" },
    { false, "Create New Directory...", "Create" },
    { true, "Rename...", "Rename" },
    { true, "Create New...", "Create" },
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(std::string(Case.mFromTree ? "folder tree: " : "file list: ") + Case.mEntry);
    // Declared outside the steps because the dialog is asked whether it is open after the file
    // dialog has returned.
    TPtr<TDialog> pFolderDialog;
    TPointT<int> DefaultButton(-1, -1);
    // The steps copy the pointer and so share one number: the first step writes the row and the
    // later ones read it. A new one starts at -1 for each case.
    auto pRow = std::make_shared<int>(-1);
    // The casts bring both lists to their common base, which the conditional operator needs to
    // have a single type. Later steps hold this by reference, which is valid while the dialog call
    // below runs.
    auto List = [&Case](TOpenFileDialog* pDialog) -> TNodeListView*
    {
      return Case.mFromTree ? (TNodeListView*)pDialog->DirectoryListView() :
        (TNodeListView*)pDialog->FileListView();
    };

    TSteps Steps;
    Steps.Then([&Case, pRow](TOpenFileDialog* pDialog)
      {
        // The file list's program, or the tree's selected folder.
        if (Case.mFromTree)
        {
          *pRow = pDialog->DirectoryListView()->SelectedItem();
        }
        else
        {
          TFileListView* pList = pDialog->FileListView();
          for (int i = 0; i < pList->NumberOfItems(); ++i)
          {
            if (gUtf8(pList->Items()[i]) == "Alpha.qvprg")
            {
              *pRow = i;
            }
          }
        }
        // Answers false while the row is missing, so the search is repeated until the list has
        // been filled.
        return *pRow >= 0;
      })
      .Then([this, &List, pRow](TOpenFileDialog* pDialog)
      {
        mMouse.Click(SRowOnScreen(List(pDialog), *pRow));
        return true;
      })
      .Then([&List, pRow](TOpenFileDialog* pDialog)
      {
        // The menu must be opened on a settled selection of this one row, so the right click waits
        // for it.
        return List(pDialog)->IsSelected(*pRow) && List(pDialog)->HasSingleSelection();
      })
      .Then([this, &List, pRow](TOpenFileDialog* pDialog)
      {
        // Button 3 is the right button in X; it opens the row's context menu, which the next step
        // waits for.
        mMouse.Click(SRowOnScreen(List(pDialog), *pRow), 3);
        return true;
      })
      .Then([this, &Case](TOpenFileDialog* pDialog)
      {
        TContextMenuMainFrameView* pLevel = SOpenMenuLevel(pDialog);
        if (!pLevel)
        {
          return false;
        }
        mMouse.Click(SMenuEntryOnScreen(pLevel, Case.mEntry));
        return true;
      })
      .Then([&](TOpenFileDialog*)
      {
        TDialog* pOpen = SOpenFolderDialog();
        if (!pOpen)
        {
          return false;
        }
        pFolderDialog = pOpen;
        // A name that would change the folder if anything acted on it.
        TTextField* pField = nullptr;
        if (auto* pRename = dynamic_cast<TRenameDirOrFileDialog*>(pOpen))
        {
          pField = pRename->NameField();
        }
        else if (auto* pCreate = dynamic_cast<TNewDirectoryDialog*>(pOpen))
        {
          pField = pCreate->NameField();
        }
        if (pField)
        {
          pField->SelectAll();
          // Acting on this name would rename Alpha.qvprg or add an entry called "Changed"; either
          // would show up in Entries.
          pField->InsertText(TString("Changed"), false);
        }
        TButton* pButton = SButtonNamed(pOpen->ContentView(), Case.mButton);
        EXPECT_NE(pButton, nullptr);
        if (pButton)
        {
          // Kept as a screen position, since the button itself cannot be asked once its dialog is
          // closed.
          DefaultButton = SCentreOnScreen(pButton);
        }
        return true;
      })
      .Then([this](TOpenFileDialog* pDialog)
      {
        // This goes to the file dialog while the folder dialog is still unanswered, which is the
        // situation under test.
        mMouse.Click(SCentreOnScreen(pDialog->CancelButton()));
        return true;
      });

    // The tree is shown in the folder mode, the file list in the others.
    if (Case.mFromTree)
    {
      // The call blocks while the steps run on its frames, and comes back once the cancel has
      // closed the dialog.
      EXPECT_TRUE(TOpenFileDialog::SBrowseForDirectory(Folder(), TString("Choose")).IsEmpty());
    }
    else
    {
      TList<TString> Patterns;
      Patterns.Append(TString("*.qvprg"));
      EXPECT_TRUE(gBrowseForFilenameToReadDialog(Patterns, Folder(), TString(),
        TString("Choose")).IsEmpty());
    }
    EXPECT_TRUE(Steps.Finished()) << "step " << Steps.Next();
    // Fatal, unlike the check before it, because the pointer is used below.
    ASSERT_TRUE(pFolderDialog);

    // The host's event loop goes on; the user clicks the default button.
    gDrainXEvents();
    EXPECT_FALSE(pFolderDialog->IsOpen());
    mMouse.Click(DefaultButton);
    // Waits until the server has handled the click sent on the second connection. Without it, the
    // drain that follows could find no event yet, and the checks would pass without the click
    // having arrived.
    XSync(mMouse.Connection(), False);
    gDrainXEvents();
    EXPECT_EQ(SOpenFolderDialog(), nullptr);
    EXPECT_EQ(Entries(), mEntriesBefore);
  }
}
