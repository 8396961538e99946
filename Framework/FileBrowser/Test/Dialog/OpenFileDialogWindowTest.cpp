// The toolkit's open and save dialog on the test's own X server: a second
// connection drives it with pointer and key events through XTest while
// its modal loop runs, and the toolkit's clock is the test's.

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/FileBrowser/Source/DirectoryListView.h"
#include "Framework/FileBrowser/Source/DrivesToolbarView.h"
#include "Framework/FileBrowser/Source/FileListView.h"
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
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/WindowCaption.h"

#include <gtest/gtest.h>

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"
#include "Framework/FileBrowser/Test/Dialog/FileDialogTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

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

  // Gives the first row whose text matches exactly, or -1. Scripts use "at least 0" as the sign
  // that the list has been filled, and must not turn a -1 into a click position.
  int SRowOf(TListView* pList, const std::string& Text)
  {
    for (int i = 0; i < pList->NumberOfItems(); ++i)
    {
      if (gUtf8(pList->Items()[i]) == Text)
      {
        return i;
      }
    }
    return -1;
  }

  // Keeps the order on screen and includes the ".." row, so callers that care only about files
  // must take the folder rows out.
  std::vector<std::string> SRows(TListView* pList)
  {
    std::vector<std::string> Rows;
    for (int i = 0; i < pList->NumberOfItems(); ++i)
    {
      Rows.push_back(gUtf8(pList->Items()[i]));
    }
    return Rows;
  }


  // How many columns of the view, as the server shows it, hold pixels that
  // stand out from the view's own background (read at its inner right end,
  // which a short text never reaches).
  int SInkedColumns(TView* pView)
  {
    Display* pDisplay = gXDisplay();
    // The pixels are read back from the server's window, so the count tells what was really drawn
    // and not what the view believes it shows.
    const unsigned long Window = pView->MainFrameView()->Window()->LinkedWindow()->PlatformWindowHandle();
    const TRectT<int> Rect = pView->AbsoluteRect();
    // XGetImage needs a window that is on screen and a rectangle that lies inside it; otherwise
    // the server answers with an error.
    XImage* pImage = XGetImage(pDisplay, Window, Rect.Left(), Rect.Top(), Rect.Width(),
      Rect.Height(), AllPlanes, ZPixmap);
    if (!pImage)
    {
      // A negative count fails the "more than 30" checks, so an unreadable image cannot pass as
      // visible text.
      return -1;
    }
    int Columns = 0;
    // The margins keep the field's border out of the count, and the right one also keeps out the
    // reference column. With a width of 100, columns 3 to 91 are examined and column 95 is the
    // reference.
    for (int x = 3; x < Rect.Width() - 8; ++x)
    {
      for (int y = 3; y < Rect.Height() - 3; ++y)
      {
        // The reference is read anew in each row, so a background that changes from top to bottom
        // is not taken for ink.
        const unsigned long Back = XGetPixel(pImage, Rect.Width() - 5, y);
        const unsigned long Pixel = XGetPixel(pImage, x, y);
        int Difference = 0;
        for (const int Shift : { 0, 8, 16 })
        {
          // Sums the differences of the three low bytes of the pixel. A difference of 20 in each
          // gives 60 and does not count yet; 61 does, which leaves faint shading out.
          Difference += std::abs(int((Pixel >> Shift) & 0xFF) - int((Back >> Shift) & 0xFF));
        }
        if (Difference > 60)
        {
          ++Columns;
          // One pixel that stands out is enough; leaving the row loop keeps a column from being
          // counted twice.
          break;
        }
      }
    }
    XDestroyImage(pImage);
    return Columns;
  }

  // What a step sees: the running file dialog (null while another window,
  // such as the overwrite question, is in front) and the user.
  struct TStepContext
  {
    TOpenFileDialog* mpDialog;
    TUser& mUser;
  };

  // A step runs on one frame; it answers false to run again on the next.
  typedef std::function<bool(TStepContext&)> TStep;

  // The overwrite question and other messages: a real toolkit message box,
  // recorded.
  struct TAsked
  {
    // Texts are stored as UTF-8 copies, so they can be checked after the message box is gone.
    std::string mText;
    std::string mTitle;
  };
  // Shared by the recording function and the tests. It is cleared in SetUp, and a test with
  // several cases has to clear it before each one.
  std::vector<TAsked> sAsked;
  // Set just while a recorded message box exists. TScript takes it as the sign that this box, and
  // not the file dialog, is in front.
  TMessageDialog* spMessageDialog = nullptr;

  TString SRecordingMessageDialog(TString& PressedButton, int Kind, const TString& Message,
    const TString& Title, const TList<TString>& Buttons, const TString& IconName)
  {
    sAsked.push_back({ gUtf8(Message), gUtf8(Title) });
    TPtr<TMessageDialog> pDialog(new TMessageDialog(Kind, Message, Title, Buttons, IconName));
    // Must be set before the modal loop starts, since the script's frames run inside that loop and
    // would otherwise act on the file dialog behind the box.
    spMessageDialog = pDialog;
    pDialog->Open();
    pDialog->RunModal();
    // Cleared while pDialog still holds the box, so the raw pointer is not left behind for the
    // next frame of the file dialog.
    spMessageDialog = nullptr;
    PressedButton = pDialog->Result();
    return PressedButton;
  }

  // Runs the steps on the frames of the modal loops, once the window in
  // front is active; closes what is still open when the steps are done or
  // take far too many frames.
  class TScript : public TApplicationEventListener
  {
  public:
    // The user is held by reference and must outlive the script; the fixture's member does.
    explicit TScript(TUser& rUser) : mUser(rUser) { }

    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      if (!dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
      {
        return true;
      }
      ++mFrames;
      // The message box comes first because the file dialog is still running behind it and would
      // also be found.
      TWindow* pFront = spMessageDialog ? (TWindow*)spMessageDialog :
        (TWindow*)TOpenFileDialog::SRunningDialog();
      if (!pFront)
      {
        return true;
      }
      if (mFrames > 20000)
      {
        mTimedOut = true;
        // The count stays above the limit, so when a message box is closed here, the next frame
        // without it closes the file dialog too, and both modal loops end.
        pFront->Close();
        return true;
      }
      // An open context menu takes the activation from its dialog.
      if (!pFront->IsActive() && !SOpenMenuLevel(pFront))
      {
        // Keys sent before the window is active could go elsewhere. Waiting here counts towards
        // the frame limit but not towards the idle frames.
        return true;
      }
      TStepContext Context = { spMessageDialog ? nullptr : TOpenFileDialog::SRunningDialog(),
        mUser };
      if (mInStep)
      {
        // A step's own modal loop (a message box) runs its frames here.
        return true;
      }
      if (mNext < mSteps.size())
      {
        mInStep = true;
        const bool Done = mSteps[mNext](Context);
        // Reset before mNext moves on, so that frames which came in during the step were ignored
        // and the next frame can start the following step.
        mInStep = false;
        if (Done)
        {
          ++mNext;
        }
      }
      else if (++mIdleFrames > 1000)
      {
        // With no steps left, the window gets 1000 more frames to close by itself. After that it
        // is closed here and the script counts as failed, as when a final Return was not accepted.
        mLeftOpen = true;
        pFront->Close();
      }
      return true;
    }

    TScript& Then(const TStep& Step)
    {
      // The two vectors grow together: mIsPause[i] belongs to mSteps[i], and Finished relies on
      // equal sizes.
      mSteps.push_back(Step);
      mIsPause.push_back(false);
      return *this;
    }
    // A step that acts once.
    TScript& Do(const std::function<void(TStepContext&)>& Action)
    {
      // The action is copied into the step, and the step answers true whatever the action found; a
      // check that has to be retried belongs in Then or WaitFor.
      return Then([Action](TStepContext& rContext) { Action(rContext); return true; });
    }
    // Waits for the condition; the dialog is there.
    TScript& WaitFor(const std::function<bool(TOpenFileDialog*)>& Condition)
    {
      return Then([Condition](TStepContext& rContext)
      {
        // The null check comes first, so a condition is not called while a message box is in
        // front; the step just waits for the file dialog to return.
        return rContext.mpDialog && Condition(rContext.mpDialog);
      });
    }
    // A few frames for the server's events to arrive.
    TScript& Frames(int Count)
    {
      // A std::function may be copied, and the copies must count down the same number, hence the
      // shared pointer.
      auto pLeft = std::make_shared<int>(Count);
      // Frames(3) sees 2, 1 and 0 and ends on its third call. A count of 0 or 1 ends on the first
      // call.
      Then([pLeft](TStepContext&) { return --*pLeft <= 0; });
      // A pause may go unfinished when the dialog closed before it.
      mIsPause.back() = true;
      return *this;
    }
    TScript& Tap(KeySym Key)
    {
      // The pause lets the key's effect arrive before the next step. If the key closes the dialog,
      // the script ends inside this pause, which Finished accepts.
      return Do([Key](TStepContext& rContext) { rContext.mUser.Tap(Key); }).Frames(3);
    }
    TScript& Type(const std::string& Text)
    {
      // The pause follows the whole text, not each letter. A test that depends on the complete
      // text should still wait for the field to hold it.
      return Do([Text](TStepContext& rContext) { rContext.mUser.Type(Text); }).Frames(3);
    }
    // Waits until the question is in front, then answers with the key.
    TScript& Answer(KeySym Key)
    {
      // The pause between the box appearing and the key gives its window time to settle. The key
      // step works with a null mpDialog because it uses the user alone.
      return Then([](TStepContext&) { return spMessageDialog != nullptr; }).Frames(3).Tap(Key);
    }

    bool Finished() const
    {
      // Pauses left over do not count as missed. After a last Tap(XK_Escape), the key step has run
      // and a pause may remain, so the script is finished; any other step left makes it fail.
      for (size_t i = mNext; i < mSteps.size(); ++i)
      {
        if (!mIsPause[i])
        {
          return false;
        }
      }
      return !mLeftOpen && !mTimedOut;
    }
    std::string State() const
    {
      // The step number starts at 0 and names the step that was waiting, so "step 2 of 5" means
      // that two steps are done.
      return "step " + std::to_string(mNext) + " of " + std::to_string(mSteps.size()) +
        (mLeftOpen ? ", left open" : "") + (mTimedOut ? ", timed out" : "");
    }

  private:
    TUser& mUser;
    std::vector<TStep> mSteps;
    // Marks the steps made by Frames, which may be left undone when the dialog closes.
    std::vector<bool> mIsPause;
    size_t mNext = 0;
    bool mInStep = false;
    int mFrames = 0;
    // Grows just on frames where the front window is ready and no steps are left, so waiting
    // inside a step does not use it up.
    int mIdleFrames = 0;
    bool mLeftOpen = false;
    bool mTimedOut = false;
  };

  TList<TString> SPatterns(std::initializer_list<const char*> Patterns)
  {
    TList<TString> List;
    for (const char* pPattern : Patterns)
    {
      List.Append(TString(pPattern));
    }
    return List;
  }

  // Builds the toolkit afresh for each test and takes it down again, because the dialog, the
  // message function and the clock are all global state that one test could pass on to the next.
  class TOpenFileDialogTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      ASSERT_TRUE(gHasXTest());
      ASSERT_NE(mUser.Connection(), nullptr);
      // A key held down a little too long on a slow machine would otherwise repeat and type a
      // letter twice.
      XAutoRepeatOff(gXDisplay());
      TTestClock::SInstall();
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      if (!TSingleton<TCursor>::SInstance())
      {
        // The cursor is made here just when there is none yet, while TearDown destroys it in each
        // case.
        gCreateCursor();
      }
      gFileBrowserInit();
      ViewsInit();
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // With the toolkit's own decorations, the dialog has a caption whose close button can be
      // found and clicked as a view.
      TWindow::SSetDialogsUseSystemDecorations(false);
      // Read after ViewsInit, so that it is the function which the start-up installed. TearDown
      // puts it back, and one test runs with it.
      mpInstalledDialogFunction = TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc;
      TSystem::SetupDialogMessageHandlers(SRecordingMessageDialog);
      TOpenFileDialog::SInit();
      // Leaving right after the start empties the list of visited folders but keeps the callbacks
      // registered, so each test begins with no remembered folder and a working dialog.
      TOpenFileDialog::SExit();
      sAsked.clear();

      // F: a program, a bank, a text and a folder with one program.
      mFolder = std::filesystem::path(TSkinTestEnvironment::sRoot) / "Songs";
      // Files from an earlier test, such as an added Old.qvprg, would change the listings and
      // could bring up an overwrite question.
      std::filesystem::remove_all(mFolder);
      std::filesystem::create_directories(mFolder / "Sub");
      for (const char* pName : { "Alpha.qvprg", "Beta.qvbnk", "Notes.txt", "Sub/Inner.qvprg" })
      {
        std::ofstream(mFolder / pName) << "x";
      }
      gDrainXEvents();
    }

    void TearDown() override
    {
      gDrainXEvents();
      TOpenFileDialog::SExit();
      // The recording function is taken out before the views are shut down, so it does not stay
      // installed beyond the test.
      TSystem::SetupDialogMessageHandlers(mpInstalledDialogFunction);
      TWindow::SSetDialogsUseSystemDecorations(true);
      ViewsExit();
      gFileBrowserExit();
      gDestroyCursor();
      ApplicationExit();
      TTestClock::SRemove();
    }

    TDirectory Folder() const { return TDirectory(TString(mFolder.string().c_str())); }
    // The path ends with a separator, which is why the tests append a file name to it directly.
    std::string FolderPath() const { return gUtf8(Folder().Path()); }

    // Reading and writing have the same signature, so one function can run either of them.
    typedef TString (*TCoreOperation)(const TList<TString>&, const TDirectory&,
      const TString&, const TString&);

    // Runs the read or write operation of the core types with the script.
    static std::string SRun(TCoreOperation pOperation, TScript& rScript,
      const TList<TString>& Patterns, const TDirectory& Start, const char* pName)
    {
      // Blocks until the dialog closes. The script must be complete by now, since its steps run on
      // the frames inside this call.
      const TString Result = pOperation(Patterns, Start, TString(pName), TString("Choose"));
      // Checked for each run, so a script that stalled is reported with its step, even when the
      // result happens to be the expected one.
      EXPECT_TRUE(rScript.Finished()) << rScript.State();
      return gUtf8(Result);
    }
    std::string Read(TScript& rScript, const TList<TString>& Patterns,
      const TDirectory& Start, const char* pName = "")
    {
      return SRun(gBrowseForFilenameToReadDialog, rScript, Patterns, Start, pName);
    }
    std::string Write(TScript& rScript, const TList<TString>& Patterns,
      const TDirectory& Start, const char* pName = "")
    {
      return SRun(gBrowseForFilenameToWriteDialog, rScript, Patterns, Start, pName);
    }

    TUser mUser;
    std::filesystem::path mFolder;
    TSystem::TPShowModalDialogFunc mpInstalledDialogFunction = nullptr;
  };

  // -----------------------------------------------------------------------------------------------

  TEST_F(TOpenFileDialogTest, SavingAppendsTheExtensionAndAsksOnceBeforeOverwriting)
  {
    // This file makes the name "Old" collide once the extension has been added; its content is
    // read back at the end.
    std::ofstream(mFolder / "Old.qvprg") << "keep";
    struct TCase
    {
      const char* mTyped;
      // The key also decides whether the script waits for a question at all.
      KeySym mAnswer;  // 0: no question expected
      bool mSuppressed;
      const char* mExpected;  // below the folder; empty: no result
    };
    // "song" gets the extension, while "Tune.QVPRG" already has it in capitals and is kept as
    // typed. "Old" becomes the existing Old.qvprg: No gives nothing, Yes gives the path, and with
    // messages suppressed the file is refused without a question.
    const TCase Cases[] = {
      { "song", 0, false, "song.qvprg" },
      { "Tune.QVPRG", 0, false, "Tune.QVPRG" },
      { "Old", XK_n, false, "" },
      { "Old", XK_y, false, "Old.qvprg" },
      { "Old", 0, true, "" },
    };
    for (const TCase& Case : Cases)
    {
      SCOPED_TRACE(std::string(Case.mTyped) + (Case.mSuppressed ? " suppressed" : ""));
      sAsked.clear();
      if (Case.mSuppressed)
      {
        // This is a counter and not a flag, so the decrement after the run has to match it, or the
        // following cases would stay silent too.
        ++TSystemGlobals::SSystemGlobals()->mSupressDialogMessages;
      }
      TScript Script(mUser);
      // Typing waits until the name field edits, because the keys go to whatever has the focus.
      Script.WaitFor([](TOpenFileDialog* pDialog)
        { return pDialog->FileNameField()->IsEditing(); })
        .Type(Case.mTyped)
        .WaitFor([&Case](TOpenFileDialog* pDialog)
          { return gUtf8(pDialog->FileName()->Value()) == Case.mTyped; })
        .Tap(XK_Return);
      // An answer is added just where a question is due. An unexpected question would stay in
      // front with no steps left and make the script fail as left open. After No, the dialog must
      // also close by itself.
      if (Case.mAnswer)
      {
        Script.Answer(Case.mAnswer);
      }
      const std::string Result = Write(Script, SPatterns({ "*.qvprg" }), Folder());
      if (Case.mSuppressed)
      {
        --TSystemGlobals::SSystemGlobals()->mSupressDialogMessages;
      }
      // The first character tells an empty expectation apart; without that test, the folder's path
      // alone would be expected for a refused save.
      EXPECT_EQ(Result, *Case.mExpected ? FolderPath() + Case.mExpected : std::string());
      if (Case.mAnswer)
      {
        // Fatal, because the first entry is read next; the exact count also shows that the
        // question is not asked twice.
        ASSERT_EQ(sAsked.size(), 1u);
        EXPECT_EQ(sAsked[0].mTitle, "Overwrite Existing File?");
        EXPECT_EQ(sAsked[0].mText, "The file already exists.\nWould you like to overwrite it?");
      }
      else
      {
        EXPECT_TRUE(sAsked.empty());
      }
    }
    // Nothing was written by the dialog itself.
    std::ifstream Old(mFolder / "Old.qvprg");
    std::string Contents;
    Old >> Contents;
    EXPECT_EQ(Contents, "keep");
  }

  TEST_F(TOpenFileDialogTest, OpeningByClickReturnAndOk)
  {
    const TList<TString> Patterns = SPatterns({ "*.qvprg", "*.qvbnk" });

    // A click fills the name once the selection settled on the toolkit's
    // clock; OK is disabled until then and accepts the file.
    {
      TScript Script(mUser);
      // Carries the time of the click from one step to the next, as the steps are separate
      // functions.
      auto pClickTime = std::make_shared<double>(0.0);
      Script.WaitFor([](TOpenFileDialog* pDialog)
        { return SRowOf(pDialog->FileListView(), "Alpha.qvprg") >= 0; })
        .Do([this](TStepContext& rContext)
        {
          // No name has been chosen yet, so there is nothing to accept.
          EXPECT_FALSE(rContext.mpDialog->OkButton()->IsEnabled());
          EXPECT_EQ(gUtf8(rContext.mpDialog->CurrentDirectory()->Value().Path()), FolderPath());
        })
        .Do([pClickTime](TStepContext& rContext)
        {
          TFileListView* pList = rContext.mpDialog->FileListView();
          rContext.mUser.Click(SRowOnScreen(pList, SRowOf(pList, "Alpha.qvprg")));
          *pClickTime = TTestClock::NowMs();
        })
        .Then([pClickTime](TStepContext& rContext)
        {
          const bool Filled = rContext.mpDialog->FileName()->Value().IsNotEmpty();
          if (!Filled)
          {
            // Runs again on each frame until the name appears; the time is then checked once.
            return false;
          }
          // The name must not appear earlier than 250 ms after the click. The test's clock
          // measures this, so the speed of the machine does not matter.
          EXPECT_GE(TTestClock::NowMs() - *pClickTime, 250.0);
          return true;
        })
        .Do([](TStepContext& rContext)
        {
          EXPECT_EQ(gUtf8(rContext.mpDialog->FileName()->Value()), "Alpha.qvprg");
        })
        .Frames(2)
        .Do([](TStepContext& rContext)
        {
          EXPECT_TRUE(rContext.mpDialog->OkButton()->IsEnabled());
          // The two frames before this step let the button follow the new name; a click on a
          // disabled button would do nothing.
          rContext.mUser.Click(SCentreOnScreen(rContext.mpDialog->OkButton()));
        });
      EXPECT_EQ(Read(Script, Patterns, Folder()), FolderPath() + "Alpha.qvprg");
    }

    // A double click on a folder enters it, one on ".." leaves it, and
    // Return on a selected file accepts it.
    {
      TScript Script(mUser);
      Script.WaitFor([](TOpenFileDialog* pDialog)
        { return SRowOf(pDialog->FileListView(), "Sub") >= 0; })
        .Do([](TStepContext& rContext)
        {
          TFileListView* pList = rContext.mpDialog->FileListView();
          // The row is looked up right before the click, because positions change whenever the
          // list is filled again.
          rContext.mUser.DoubleClick(SRowOnScreen(pList, SRowOf(pList, "Sub")));
        })
        .WaitFor([this](TOpenFileDialog* pDialog)
        {
          // The path alone is not enough: the next step compares the rows, so the new folder's
          // files must be listed as well.
          return gUtf8(pDialog->CurrentDirectory()->Value().Path()) == FolderPath() + "Sub/" &&
            SRowOf(pDialog->FileListView(), "Inner.qvprg") >= 0;
        })
        .Do([](TStepContext& rContext)
        {
          // The ".." row comes first and is the way back to the parent folder; just the one
          // matching program follows.
          EXPECT_EQ(SRows(rContext.mpDialog->FileListView()),
            (std::vector<std::string>{ "..", "Inner.qvprg" }));
          TFileListView* pList = rContext.mpDialog->FileListView();
          rContext.mUser.DoubleClick(SRowOnScreen(pList, SRowOf(pList, "..")));
        })
        .WaitFor([this](TOpenFileDialog* pDialog)
        {
          // Beta.qvbnk is clicked next, so its row has to be back too.
          return gUtf8(pDialog->CurrentDirectory()->Value().Path()) == FolderPath() &&
            SRowOf(pDialog->FileListView(), "Beta.qvbnk") >= 0;
        })
        .Do([](TStepContext& rContext)
        {
          TFileListView* pList = rContext.mpDialog->FileListView();
          rContext.mUser.Click(SRowOnScreen(pList, SRowOf(pList, "Beta.qvbnk")));
        })
        .WaitFor([](TOpenFileDialog* pDialog)
          { return pDialog->FileListView()->SelectedItemText() == TString("Beta.qvbnk"); })
        .Tap(XK_Return);
      EXPECT_EQ(Read(Script, Patterns, Folder()), FolderPath() + "Beta.qvbnk");
    }

    // Tab moves between the list and the name field; a typed name is
    // accepted with Return.
    {
      TScript Script(mUser);
      // Opening starts with the focus in the list, whereas saving starts in the name field, as the
      // save test relies on.
      Script.WaitFor([](TOpenFileDialog* pDialog)
        { return pDialog->FileListView()->HasKeyboardFocus(); })
        .Tap(XK_Tab)
        .WaitFor([](TOpenFileDialog* pDialog)
          { return pDialog->FileNameField()->IsEditing(); })
        .Tap(XK_Tab)
        .WaitFor([](TOpenFileDialog* pDialog)
        {
          // Both halves are needed: the list has the focus, and the field has really ended its
          // editing.
          return pDialog->FileListView()->HasKeyboardFocus() &&
            !pDialog->FileNameField()->IsEditing();
        })
        .Tap(XK_Tab)
        .WaitFor([](TOpenFileDialog* pDialog)
          { return pDialog->FileNameField()->IsEditing(); })
        .Type("typed")
        .Tap(XK_Return);
      // For opening, the name comes back as typed: no extension is added, and the file does not
      // have to exist.
      EXPECT_EQ(Read(Script, Patterns, Folder()), FolderPath() + "typed");
    }
  }

  TEST_F(TOpenFileDialogTest, TheFileTypeMenuFiltersTheListUntilASortAppliesAllPatterns)
  {
    const TList<TString> Patterns = SPatterns({ "*.qvprg", "*.qvbnk" });
    const std::vector<std::string> Folders = { "..", "Sub" };
    auto Files = [](TOpenFileDialog* pDialog)
    {
      // The folder rows show under each pattern, so they are taken out; the set leaves the order
      // of the files, which sorting changes, out of the comparison.
      std::vector<std::string> Rows = SRows(pDialog->FileListView());
      std::set<std::string> Names(Rows.begin(), Rows.end());
      Names.erase("..");
      Names.erase("Sub");
      return Names;
    };
    // Wheel steps over the menu (up: previous entry), then the files.
    struct TCase
    {
      int mWheelButton;  // 0: none
      int mIndex;
      std::set<std::string> mFiles;
    };
    // Each case starts from the one before, so the order matters. The menu starts at 1, goes up to
    // 0, then down through 1 and 2 to 3.
    const std::vector<TCase> Cases = {
      { 0, 1, { "Alpha.qvprg", "Beta.qvbnk" } },
      { 4, 0, { "Alpha.qvprg", "Beta.qvbnk", "Notes.txt" } },
      { 5, 1, { "Alpha.qvprg", "Beta.qvbnk" } },
      { 5, 2, { "Alpha.qvprg" } },
      { 5, 3, { "Beta.qvbnk" } },
    };

    TScript Script(mUser);
    Script.WaitFor([](TOpenFileDialog* pDialog)
      { return pDialog->FileListView()->NumberOfItems() > 0; })
      .Do([](TStepContext& rContext)
      {
        TPopUpMenu* pMenu = rContext.mpDialog->FileTypeMenu();
        // Two fixed entries come first and one per pattern follows, so pattern n, counted from 0,
        // has index n + 2.
        EXPECT_EQ(pMenu->Entries().Size(), 4);
        EXPECT_EQ(gUtf8(pMenu->Entries()[0]), "Show all files");
        EXPECT_EQ(gUtf8(pMenu->Entries()[1]), "Show all supported files");
        EXPECT_EQ(gUtf8(pMenu->Entries()[2]), "*.qvprg");
        EXPECT_EQ(gUtf8(pMenu->Entries()[3]), "*.qvbnk");
      });
    for (const TCase& Case : Cases)
    {
      // The first case turns no wheel and checks what the dialog shows when it opens.
      if (Case.mWheelButton)
      {
        Script.Do([Case](TStepContext& rContext)
        {
          // In X, the wheel arrives as button clicks: 4 is one step up, 5 one step down.
          rContext.mUser.Click(SCentreOnScreen(rContext.mpDialog->FileTypeMenu()),
            Case.mWheelButton);
        });
      }
      Script.WaitFor([Case, Files](TOpenFileDialog* pDialog)
      {
        // The index and the list are waited for together, as the list may be refilled later than
        // the index changes.
        return pDialog->FileTypeIndex()->Value() == Case.mIndex && Files(pDialog) == Case.mFiles;
      });
    }
    // "Date" in the list's menu ("Sort Files") lists every pattern again
    // while the menu still shows the bank pattern, until the menu changes.
    Script.Do([](TStepContext& rContext)
      {
        const TRectT<int> List = rContext.mpDialog->FileListView()->AbsoluteRect();
        // Button 3 opens the list's menu, here at a point near the bottom edge and not on a row
        // looked up by name.
        rContext.mUser.Click(rContext.mpDialog->ClientToScreen(
          TPointT<int>(List.Left() + 40, List.Bottom() - 20)), 3);
      })
      .WaitFor([](TOpenFileDialog* pDialog) { return SOpenMenuLevel(pDialog) != nullptr; })
      .Do([](TStepContext& rContext)
      {
        // Moving onto the entry is enough to open its submenu; no click is made.
        rContext.mUser.MoveTo(SMenuEntryOnScreen(SOpenMenuLevel(rContext.mpDialog),
          "Sort Files"));
      })
      .WaitFor([](TOpenFileDialog* pDialog)
      {
        TContextMenuMainFrameView* pLevel = SOpenMenuLevel(pDialog);
        // The submenu must exist and be active before it is clicked, or the click could come too
        // early.
        return pLevel && pLevel->SubMenuWindow() && pLevel->SubMenuWindow()->IsActive();
      })
      .Do([](TStepContext& rContext)
      {
        TViewWindow* pSubMenu = SOpenMenuLevel(rContext.mpDialog)->SubMenuWindow();
        // The submenu's window has a frame view of the same kind as the first level, so its
        // entries are found in the same way.
        rContext.mUser.Click(SMenuEntryOnScreen(
          dynamic_cast<TContextMenuMainFrameView*>(pSubMenu->MainFrameView()), "Date"));
      })
      .WaitFor([Files](TOpenFileDialog* pDialog)
      {
        // The list was down to Beta.qvbnk, so Alpha.qvprg coming back shows that the sort has
        // refilled it.
        return SOpenMenuLevel(pDialog) == nullptr &&
          Files(pDialog) == std::set<std::string>{ "Alpha.qvprg", "Beta.qvbnk" };
      })
      .Do([](TStepContext& rContext)
      {
        // Index 3 still means "*.qvbnk", although both files are listed at this point.
        EXPECT_EQ(rContext.mpDialog->FileTypeIndex()->Value(), 3);
        EXPECT_EQ(rContext.mpDialog->FileListView()->SortMode(), 1);
        // One wheel step up goes from index 3 to 2, "*.qvprg", and filtering applies again.
        rContext.mUser.Click(SCentreOnScreen(rContext.mpDialog->FileTypeMenu()), 4);
      })
      .WaitFor([Files](TOpenFileDialog* pDialog)
        { return Files(pDialog) == std::set<std::string>{ "Alpha.qvprg" }; })
      .Do([](TStepContext& rContext)
      {
        // Changing the filter keeps the sort mode that was chosen.
        EXPECT_EQ(rContext.mpDialog->FileListView()->SortMode(), 1);
      })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Script, Patterns, Folder()), "");

    // The next dialog starts with the sort mode chosen last.
    TScript Next(mUser);
    // The mode is shared between dialogs: this new one has it although its script has sorted
    // nothing.
    Next.WaitFor([](TOpenFileDialog* pDialog) { return pDialog->SortMode()->Value() == 1; })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Next, Patterns, Folder()), "");
    TScript Reset(mUser);
    // The chosen mode outlives its dialog, so it is put back to 0 for whatever runs next.
    Reset.Do([](TStepContext& rContext) { rContext.mpDialog->Browser()->SortBy(0); })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Reset, Patterns, Folder()), "");
  }

  TEST_F(TOpenFileDialogTest, CancellingInEveryWayReturnsNothingAndRemembersNoFolder)
  {
    const TList<TString> Patterns = SPatterns({ "*.qvbnk" });
    struct TCase
    {
      const char* mName;
      std::function<void(TStepContext&)> mCancel;
    };
    // Each entry cancels in one way and is run as a single step. The "close button" entry needs
    // the toolkit's own caption, which SetUp turns on.
    const std::vector<TCase> Cases = {
      { "Cancel", [](TStepContext& rContext)
        { rContext.mUser.Click(SCentreOnScreen(rContext.mpDialog->CancelButton())); } },
      { "Escape", [](TStepContext& rContext) { rContext.mUser.Tap(XK_Escape); } },
      { "close button", [](TStepContext& rContext)
        {
          rContext.mUser.Click(SCentreOnScreen(
            rContext.mpDialog->DialogMainFrameView()->Caption()->CloseButton()));
        } },
    };
    for (const TCase& Case : Cases)
    {
      SCOPED_TRACE(Case.mName);
      TScript Script(mUser);
      // With a name filled in, so that only the cancel decides.
      Script.WaitFor([](TOpenFileDialog* pDialog) { return pDialog->CanAccept(); })
        .Do(Case.mCancel);
      // The initial name makes the dialog ready to accept, so an empty result can come from
      // nothing but the cancel.
      EXPECT_EQ(Read(Script, Patterns, Folder(), "Beta.qvbnk"), "");
      // Checked after each case, since a folder remembered by one of them would still be there in
      // the next.
      EXPECT_EQ(TOpenFileDialog::SNumberOfVisitedDirectories(), 0);
    }
  }

  TEST_F(TOpenFileDialogTest, TheFirstAcceptedFolderPerPatternIsWhereTheNextDialogStarts)
  {
    const TList<TString> Banks = SPatterns({ "*.qvbnk" });
    const TList<TString> Programs = SPatterns({ "*.qvprg" });
    const std::string Home = gUtf8(gUserHomeDir().Path());
    const std::string Sub = FolderPath() + "Sub/";

    // Accepts the given name without changing it. The dialog writes no file, so "Name.qvbnk" does
    // not exist and no overwrite question comes up, not even when this is used again.
    auto Accept = [this](const TList<TString>& Patterns, const TDirectory& Start)
    {
      TScript Script(mUser);
      Script.WaitFor([](TOpenFileDialog* pDialog) { return pDialog->CanAccept(); })
        .Tap(XK_Return);
      return Write(Script, Patterns, Start, "Name");
    };
    // Where a dialog with an empty start folder opens.
    auto StartOf = [this](const TList<TString>& Patterns, const TDirectory& Start)
    {
      std::string Shown;
      TScript Script(mUser);
      // The local is captured by reference, which is valid because the script runs to its end
      // inside Read below.
      Script.Do([&Shown](TStepContext& rContext)
        { Shown = gUtf8(rContext.mpDialog->CurrentDirectory()->Value().Path()); })
        .Tap(XK_Escape);
      EXPECT_EQ(Read(Script, Patterns, Start), "");
      return Shown;
    };

    EXPECT_EQ(Accept(Banks, Folder()), FolderPath() + "Name.qvbnk");
    // Folders are remembered under the joined patterns, each followed by a semicolon, so the
    // single pattern "*.qvbnk" gives the key "*.qvbnk;".
    EXPECT_EQ(TOpenFileDialog::SVisitedDirectory(TString("*.qvbnk;")), Folder().Path());
    EXPECT_EQ(StartOf(Banks, TDirectory()), FolderPath());
    // The folder was accepted for banks; programs have a key of their own with nothing under it,
    // so they start at home.
    EXPECT_EQ(StartOf(Programs, TDirectory()), Home);
    // A later accepted folder does not replace the first.
    EXPECT_EQ(Accept(Banks, TDirectory(TString(Sub.c_str()))), Sub + "Name.qvbnk");
    // Sub was accepted in between, yet the folder stored first still decides.
    EXPECT_EQ(StartOf(Banks, TDirectory()), FolderPath());
    // A start folder that is gone falls back to the home folder.
    EXPECT_EQ(StartOf(Banks, TDirectory(TString((FolderPath() + "Gone/").c_str()))), Home);

    // Forgets the visited folders, so the bank pattern starts at home again, although the dialog
    // can still be opened.
    TOpenFileDialog::SExit();
    EXPECT_EQ(TOpenFileDialog::SNumberOfVisitedDirectories(), 0);
    EXPECT_EQ(StartOf(Banks, TDirectory()), Home);
    // The callbacks stay registered.
    EXPECT_EQ(gBrowseForFilenameToReadFunc, &TOpenFileDialog::SBrowseForFilenameToRead);
    EXPECT_EQ(gBrowseForFilenameToWriteFunc, &TOpenFileDialog::SBrowseForFilenameToWrite);
  }

  // The typed name stays on screen when Tab takes the focus to the list,
  // as it is while the field edits it.
  TEST_F(TOpenFileDialogTest, TabKeepsTheTypedNameVisibleInTheNameField)
  {
    // Holds the measurement made while the field edits, so that the check after Tab can show that
    // this one saw the text as well.
    auto pEditingInk = std::make_shared<int>(0);
    TScript Script(mUser);
    Script.WaitFor([](TOpenFileDialog* pDialog)
      { return pDialog->FileNameField()->IsEditing(); })
      .Type("songname")
      .WaitFor([](TOpenFileDialog* pDialog)
        { return gUtf8(pDialog->FileNameField()->Text()) == "songname"; })
      .Frames(3)
      .Do([pEditingInk](TStepContext& rContext)
      {
        *pEditingInk = SInkedColumns(rContext.mpDialog->FileNameField());
      })
      .Tap(XK_Tab)
      .WaitFor([](TOpenFileDialog* pDialog)
      {
        // After Tab, the field is drawn by its own view and no longer by the editor, so the
        // measurement has to wait until editing has ended.
        return pDialog->FileListView()->HasKeyboardFocus() &&
          !pDialog->FileNameField()->IsEditing();
      })
      .Frames(3)
      .Do([pEditingInk](TStepContext& rContext)
      {
        EXPECT_EQ(gUtf8(rContext.mpDialog->FileName()->Value()), "songname");
        // Eight letters of the standard font: well over 30 columns.
        EXPECT_GT(*pEditingInk, 30);
        // Checks the picture and not just the value, which would still be right if the field were
        // drawn empty.
        EXPECT_GT(SInkedColumns(rContext.mpDialog->FileNameField()), 30);
      })
      .Tap(XK_Escape);
    EXPECT_EQ(Write(Script, SPatterns({ "*.qvprg" }), Folder()), "");
  }

  TEST_F(TOpenFileDialogTest, AnInitialNameWithASeparatorShowsAnUnderscore)
  {
    TScript Script(mUser);
    // With a separator, the name would point into another folder; "a/b" is therefore shown as
    // "a_b" and stays in the chosen one.
    Script.Do([](TStepContext& rContext)
      { EXPECT_EQ(gUtf8(rContext.mpDialog->FileName()->Value()), "a_b"); })
      .Tap(XK_Escape);
    EXPECT_EQ(Write(Script, SPatterns({ "*.qvprg" }), Folder(), "a/b"), "");
  }

  TEST_F(TOpenFileDialogTest, TheCoreOperationsShowErrorsBeforeStartUpAndTheDialogAfter)
  {
    // SetUp has already registered the dialog, so the state before start-up is made here by taking
    // all four callbacks out again.
    gRegisterFileDialogCallbacks(nullptr, nullptr, nullptr, nullptr);
    TSkinTestEnvironment::sMessages.clear();
    // No script is needed: without a callback the call opens no window and returns an empty name
    // at once.
    EXPECT_EQ(gUtf8(gBrowseForFilenameToReadDialog(SPatterns({ "*.qvprg" }), Folder(),
      TString(), TString("Open"))), "");
    EXPECT_EQ(gUtf8(gBrowseForFilenameToWriteDialog(SPatterns({ "*.qvprg" }), Folder(),
      TString(), TString("Save"))), "");
    // One message per call, in the order of the calls above.
    EXPECT_EQ(TSkinTestEnvironment::sMessages, (std::vector<std::string>{
      "Error: 'BrowseForFilenameToRead' Dialog is not available...",
      "Error: 'BrowseForFilenameToWrite' is not available..." }));

    // Registers the callbacks again, which the two checks below and the dialog run at the end
    // depend on.
    TOpenFileDialog::SInit();
    EXPECT_EQ(gBrowseForDirectoryDialogFunc, &TOpenFileDialog::SBrowseForDirectory);
    EXPECT_EQ(gBrowseForMultipleFilenamesToReadFunc,
      &TOpenFileDialog::SBrowseForMultipleFilenamesToRead);
    bool Shown = false;
    TScript Script(mUser);
    Script.Do([&Shown](TStepContext& rContext) { Shown = rContext.mpDialog != nullptr; })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Script, SPatterns({ "*.qvprg" }), Folder()), "");
    EXPECT_TRUE(Shown);
    // The running dialog must be forgotten once its call has returned, because scripts and
    // listeners use this pointer to find the window in front.
    EXPECT_EQ(TOpenFileDialog::SRunningDialog(), nullptr);
  }

  TEST_F(TOpenFileDialogTest, TheDialogIsACentredModalWindowWithoutLibraryButtonsOrPresets)
  {
    TScript Script(mUser);
    Script.Do([](TStepContext& rContext)
      {
        TOpenFileDialog* pDialog = rContext.mpDialog;
        EXPECT_EQ(pDialog->Type(), TWindow::kModalDialog);
        const int ScreenWidth = DisplayWidth(gXDisplay(), DefaultScreen(gXDisplay()));
        const int ScreenHeight = DisplayHeight(gXDisplay(), DefaultScreen(gXDisplay()));
        // Centred across, a third of the free height above it.
        EXPECT_EQ(pDialog->ClientPosition().X(), (ScreenWidth - pDialog->ClientSize().X()) / 2);
        // On a screen 700 high, a dialog 400 high leaves 300 free and starts at 100, a little
        // above the middle.
        EXPECT_EQ(pDialog->ClientPosition().Y(), (ScreenHeight - pDialog->ClientSize().Y()) / 3);

        TDrivesToolbarView* pToolbar = pDialog->DrivesToolbar();
        EXPECT_EQ(pToolbar->Width(), 18);
        EXPECT_EQ(pToolbar->Height(), 280);
        std::vector<std::string> Names;
        for (int i = 0; i < pToolbar->ButtonNames().Size(); ++i)
        {
          Names.push_back(gUtf8(pToolbar->ButtonNames()[i]));
        }
        EXPECT_EQ(Names, (std::vector<std::string>{ "Filesystem", "Media", "Home" }));
        EXPECT_EQ(pDialog->FileListView()->Width(), 376);
        EXPECT_EQ(pDialog->FileListView()->Height(), 280);
        EXPECT_TRUE(pDialog->FileListView()->IsVisible());
        // Both lists exist in each mode and just one is shown, so the hidden tree can still be
        // asked for its menu below.
        EXPECT_FALSE(pDialog->DirectoryListView()->IsVisible());

        std::vector<std::string> Entries;
        const TList<TPtr<TMenuEntry> > Menu = pDialog->DirectoryListView()->ContextMenuEntries();
        for (int i = 0; i < Menu.Size(); ++i)
        {
          Entries.push_back(gUtf8(Menu[i]->Name()));
        }
        for (const char* pPresetEntry :
          { "Set as Root", "Go to Parent Directory", "Store Preset", "Recall Preset" })
        {
          EXPECT_EQ(std::count(Entries.begin(), Entries.end(), pPresetEntry), 0) << pPresetEntry;
        }
        // Shows that the menu was really filled; with an empty one, the checks for missing entries
        // would pass without proving anything.
        EXPECT_GT(std::count(Entries.begin(), Entries.end(), "Refresh"), 0);
      })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Script, SPatterns({ "*.qvprg" }), Folder()), "");
  }

  TEST_F(TOpenFileDialogTest, TheFolderModeShowsTheChosenFolderInItsTreeAndReturnsIt)
  {
    const std::string Home = gUtf8(gUserHomeDir().Path());
    // The home path ends with a separator, and so does this one, because it is compared with the
    // paths of the tree and of the result.
    const std::string Chosen = Home + "Chosen/Deeper/";
    std::filesystem::create_directories(Chosen);

    // Outside the preferred roots the tree starts at the file system's
    // root. Other programs add folders to the ones above it meanwhile, so
    // only the chain down to the folder is looked at.
    {
      TScript Script(mUser);
      const std::string Start = FolderPath() + "Sub/";
      Script.WaitFor([](TOpenFileDialog* pDialog)
        { return pDialog->DirectoryListView()->NumberOfItems() > 0; })
        .Do([&Start](TStepContext& rContext)
        {
          TDirectoryListView* pTree = rContext.mpDialog->DirectoryListView();
          EXPECT_EQ(gUtf8(pTree->RowNode(0)->Name()), "/");
          // The folder has a node, so the tree was opened all the way down to it from the root.
          EXPECT_NE(pTree->FindFolderNode(TDirectory(TString(Start.c_str()))), nullptr);
        })
        .Tap(XK_Escape);
      // Called directly and not through SRun, so the check that the script has finished follows
      // here by hand.
      EXPECT_TRUE(TOpenFileDialog::SBrowseForDirectory(TDirectory(TString(Start.c_str())),
        TString("Choose a folder")).IsEmpty());
      EXPECT_TRUE(Script.Finished()) << Script.State();
    }

    // Below the home folder it starts there, selects the folder and
    // returns it.
    TScript Script(mUser);
    Script.WaitFor([](TOpenFileDialog* pDialog)
      { return pDialog->DirectoryListView()->NumberOfItems() > 0; })
      .Do([&Home, &Chosen](TStepContext& rContext)
      {
        TOpenFileDialog* pDialog = rContext.mpDialog;
        EXPECT_TRUE(pDialog->DirectoryListView()->IsVisible());
        EXPECT_FALSE(pDialog->FileListView()->IsVisible());
        // There is no name field in this mode; what Return accepts is the folder selected in the
        // tree.
        EXPECT_EQ(pDialog->FileNameField(), nullptr);
        EXPECT_TRUE(pDialog->DirectoryListView()->HasKeyboardFocus());
        EXPECT_EQ(gUtf8(pDialog->DirectoryListView()->RowNode(0)->Name()), Home);
        EXPECT_EQ(gUtf8(pDialog->DirectoryListView()->SelectedDirectory().Path()), Chosen);
        // Nothing has been clicked yet: the start folder is selected when the dialog opens and can
        // be accepted at once.
        EXPECT_TRUE(pDialog->OkButton()->IsEnabled());
      })
      .Tap(XK_Return);
    const TDirectory Result = TOpenFileDialog::SBrowseForDirectory(
      TDirectory(TString(Chosen.c_str())), TString("Choose a folder"));
    EXPECT_TRUE(Script.Finished()) << Script.State();
    EXPECT_EQ(gUtf8(Result.Path()), Chosen);
  }

  // Presses Return once whenever a window other than the file dialog is
  // in front of it.
  class TMessageCloser : public TApplicationEventListener
  {
  public:
    explicit TMessageCloser(TUser& rUser) : mUser(rUser) { }

    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    // Needed next to the script because the step that asks the question is still running. The
    // script ignores frames during its own step, so someone else has to press the key.
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      TOpenFileDialog* pDialog = TOpenFileDialog::SRunningDialog();
      if (!dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) || !pDialog)
      {
        return true;
      }
      if (pDialog->IsActive())
      {
        // The file dialog being active means that the last message is gone, so the next one may be
        // answered.
        mPressed = false;
      }
      else if (!mPressed && ++mWaited > 10)
      {
        // Comes on the eleventh counted frame, which gives the message time to open and take the
        // focus. The flag then stops further presses while this message is still closing.
        mPressed = true;
        mWaited = 0;
        ++mPresses;
        mUser.Tap(XK_Return);
      }
      return true;
    }

    // Read by the test to make sure that one message took exactly one key.
    int mPresses = 0;

  private:
    TUser& mUser;
    bool mPressed = false;
    int mWaited = 0;
  };

  TEST_F(TOpenFileDialogTest, AfterStartUpMessagesAreToolkitDialogsOverTheFileDialog)
  {
    // The function the views start-up installed, not the recording one.
    ASSERT_EQ(mpInstalledDialogFunction, &gRunMessageDialog);
    // Replaces the recording function set in SetUp. spMessageDialog therefore stays null, and the
    // script sees the file dialog as its front window throughout.
    TSystem::SetupDialogMessageHandlers(mpInstalledDialogFunction);
    const TPtr<TMessageCloser> pCloser(new TMessageCloser(mUser));
    // Stands until the question has returned, so a step that did not run does not look like Yes.
    int Answer = -2;
    TScript Script(mUser);
    // The step lasts as long as the question does. The script goes on to wait for the file dialog
    // to be active again, so that Escape reaches it.
    Script.Do([&Answer](TStepContext&)
      {
        // Runs its own modal loop until Return answers Yes.
        Answer = TSystem::ShowYesNoDialog(TString("Go on?"), TString("Question"));
      })
      .WaitFor([](TOpenFileDialog* pDialog) { return pDialog->IsActive(); })
      .Tap(XK_Escape);
    EXPECT_EQ(Read(Script, SPatterns({ "*.qvprg" }), Folder()), "");
    EXPECT_EQ(Answer, TSystem::kYes);
    // A second press would mean that another message came up, or that one key was not enough.
    EXPECT_EQ(pCloser->mPresses, 1);
  }
}
