// Dialogs, the message box and tool tips on a real server: pointer and
// keys come through XTest.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Graphics/Source/ImageExport.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/Dialog.h"
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/ToolTipWindow.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Views/Source/WindowCaption.h"
#include "Framework/Views/Source/WindowResizeBorder.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
  Display* gDisplay() { return gXDisplay(); }

  // XSync makes the server handle what was sent and deliver the resulting events, so XPending
  // sees, for example, the motion of a fake pointer move just made. Events are then handled until
  // the queue is empty, and last the commands that other code queued for this thread. Assertions
  // that follow input or window changes depend on this call.
  void gDrain()
  {
    // False keeps the events in the queue; True would throw away the input the test just made.
    XSync(gDisplay(), False);
    while (XPending(gDisplay()))
    {
      gProcessXEvents(1000);
    }
    // Without a communicator there are no commands to run, so null is skipped.
    if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
    {
      pCommunicator->ProcessCommands();
    }
  }

  // Each read of the clock moves it on, so that the modal loop's frames
  // come at once.
  class TSteppingClockScope
  {
  public:
    // The destructor clears the clock and does not put back an earlier one, so two of these scopes
    // must not be nested.
    TSteppingClockScope() { TTimeStamp::SSetClock(&SRead); }
    ~TSteppingClockScope() { TTimeStamp::SSetClock(nullptr); }

  private:
    static void SRead(timespec* pNow)
    {
      // The first read gives 1005 ms, which is 1 s and 5,000,000 ns. The value is static, so time
      // goes on from one scope to the next and does not jump back.
      sNowMs += 5.0;
      pNow->tv_sec = (time_t)(sNowMs / 1000.0);
      // The whole seconds are taken off before the scaling, which keeps the nanoseconds below one
      // second.
      pNow->tv_nsec = (long)((sNowMs - (double)pNow->tv_sec * 1000.0) * 1000000.0);
    }
    static inline double sNowMs = 1000.0;
  };

  // Runs the steps on the frames of the modal loop, one step per frame once
  // the dialog is active; closes a dialog that is still open after them.
  class TFrameScript : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      // Other generic events pass through and do not count as frames.
      if (!dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
      {
        return true;
      }
      ++mFrames;
      TMessageDialog* pDialog = SOpenDialog();
      // Keys sent before the dialog is active could go to another window, so the steps wait.
      if (!pDialog || !pDialog->IsActive())
      {
        // A dialog that does not become active within 400 frames is closed; otherwise RunModal
        // would keep the test waiting for good.
        if (mFrames > 400 && pDialog)
        {
          pDialog->Close();
        }
        return true;
      }
      if (mNext < mSteps.size())
      {
        // The index moves on before the step runs, so a step that leads to another frame event
        // goes on with the next step and does not repeat itself.
        mSteps[mNext++](pDialog);
      }
      else if (++mIdleFrames > 20)
      {
        // Reached on the 21st active frame after the last step. Tests read the flag to tell a
        // dialog closed by a key from one closed here.
        mLeftOpen = true;
        pDialog->Close();
      }
      return true;
    }

    static TMessageDialog* SOpenDialog()
    {
      // Null outside gRecordingRun, so frames without a dialog run no step.
      return sLiveDialog;
    }

    // Steps hold what they need by value, since they run later, inside the modal loop.
    std::vector<std::function<void(TMessageDialog*)> > mSteps;
    size_t mNext = 0;
    int mFrames = 0;
    int mIdleFrames = 0;
    bool mLeftOpen = false;
    // Set by gRecordingRun for the time of its modal loop. It does not own the dialog.
    static inline TMessageDialog* sLiveDialog = nullptr;
  };

  void gKey(KeySym Key, bool Down)
  {
    // XTest takes key codes, so the key symbol is translated with the server's current keyboard
    // map. The flush only sends the event; the modal loop picks it up later, where gDrain would
    // handle it within the current step.
    XTestFakeKeyEvent(gDisplay(), XKeysymToKeycode(gDisplay(), Key), Down ? True : False, 0);
    XFlush(gDisplay());
  }

  // Records the dialog the system function opened.
  TString gRecordingRun(TString& PressedButton, int Kind, const TString& Message,
    const TString& Title, const TList<TString>& Buttons, const TString& IconName);

  // The function found after ViewsInit, kept so that TearDown can put it back and the first test
  // can check it.
  TSystem::TPShowModalDialogFunc sInstalled = nullptr;

  // Starts the application and view layers for each test and puts gRecordingRun in place of the
  // system's message box function. A TSystem dialog call then opens a dialog that a TFrameScript
  // can find and operate.
  class TDialogWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      int Event = 0;
      int Error = 0;
      int Major = 0;
      int Minor = 0;
      // Keys and pointer are faked through XTest, so a server without the extension ends the
      // set-up here.
      ASSERT_TRUE(XTestQueryExtension(gDisplay(), &Event, &Error, &Major, &Minor));
      // A key is held from one frame to the next, and the server's auto-repeat could add presses
      // in between.
      XAutoRepeatOff(gDisplay());
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      // The cursor may exist already, and it is created just when there is none.
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      ViewsInit();
      // The tests compare sizes in pixels, such as a caption of 22, which hold at a scale of 100
      // percent.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // Makes the dialogs draw their own caption and border, which the frame tests measure.
      TWindow::SSetDialogsUseSystemDecorations(false);
      sInstalled = TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc;
      // Must follow ViewsInit, which installs its own function and would overwrite this one.
      TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc = gRecordingRun;
      gDrain();
    }

    void TearDown() override
    {
      // A dialog that closes on the press ends the script before its release step, which would
      // leave the key down on the server for the next test. Releasing each key the tests use
      // covers that case.
      for (const KeySym Key : { XK_Return, XK_Escape, XK_space, XK_y, XK_n, XK_o })
      {
        gKey(Key, false);
      }
      gDrain();
      // Put back before ViewsExit, so that the shut-down finds the function that ViewsInit
      // installed.
      TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc = sInstalled;
      TWindow::SSetDialogsUseSystemDecorations(true);
      ViewsExit();
      gDestroyCursor();
      ApplicationExit();
    }

    // Presses and releases the key on two frames.
    static void STap(TFrameScript& rScript, KeySym Key)
    {
      // Two steps rather than one, so that the dialog handles the press in a frame of its own. If
      // the press closes the dialog, the second step does not run and TearDown releases the key.
      rScript.mSteps.push_back([Key](TMessageDialog*) { gKey(Key, true); });
      rScript.mSteps.push_back([Key](TMessageDialog*) { gKey(Key, false); });
    }

    // Taps the keys in order while the dialog is open and returns the answer. The script has to
    // exist before the call, because ShowYesNoDialog does not return until the dialog is closed.
    static int SYesNo(const std::vector<KeySym>& Keys)
    {
      const TPtr<TFrameScript> pScript(new TFrameScript());
      TFrameScript& Script = *pScript;
      for (const KeySym Key : Keys)
      {
        STap(Script, Key);
      }
      const TSteppingClockScope Clock;
      // Reaches gRecordingRun through the function pointer set in SetUp.
      return TSystem::ShowYesNoDialog("Save the changes?", "Question");
    }
  };

  // Has the signature of the system's hook, so it serves both TSystem calls and direct calls from
  // tests. It blocks in RunModal until the dialog closes, then hands the button's text back twice:
  // in PressedButton and as the return value.
  TString gRecordingRun(TString& PressedButton, int Kind, const TString& Message,
    const TString& Title, const TList<TString>& Buttons, const TString& IconName)
  {
    TPtr<TMessageDialog> pDialog(new TMessageDialog(Kind, Message, Title, Buttons, IconName));
    // Set before Open, so that the first frame of the modal loop already finds the dialog.
    TFrameScript::sLiveDialog = pDialog;
    pDialog->Open();
    pDialog->RunModal();
    // Cleared before pDialog goes out of scope; a later frame would otherwise reach a dialog that
    // is gone.
    TFrameScript::sLiveDialog = nullptr;
    PressedButton = pDialog->Result();
    return PressedButton;
  }
}

TEST_F(TDialogWindowTest, StartUpInstallsTheMessageBoxAndShutDownRemovesIt)
{
  EXPECT_EQ(sInstalled, &gRunMessageDialog);
  // ViewsExit is to meet its own function here, not the one from the fixture.
  TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc = sInstalled;
  ViewsExit();
  EXPECT_EQ(TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc, nullptr);
  // Started again because TearDown calls ViewsExit once more.
  ViewsInit();
  EXPECT_EQ(TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc, &gRunMessageDialog);
  TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc = gRecordingRun;
}

TEST_F(TDialogWindowTest, YesNoAnswersByKeys)
{
  // Y and N are the mnemonics of the two buttons. Return stands for Yes and Escape for No.
  EXPECT_EQ(SYesNo({ XK_y }), TSystem::kYes);
  EXPECT_EQ(SYesNo({ XK_Return }), TSystem::kYes);
  EXPECT_EQ(SYesNo({ XK_n }), TSystem::kNo);
  EXPECT_EQ(SYesNo({ XK_Escape }), TSystem::kNo);
}

TEST_F(TDialogWindowTest, ClosingTheWindowAnswersCancel)
{
  const TPtr<TFrameScript> pScript(new TFrameScript());
  TFrameScript& Script = *pScript;
  // Asks the window to close without choosing a button, on the first frame in which the dialog is
  // active.
  Script.mSteps.push_back([](TMessageDialog* pDialog) { pDialog->RequestClose(); });
  const TSteppingClockScope Clock;
  TString Pressed;
  TList<TString> Buttons;
  Buttons.Append(TString("Yes"));
  Buttons.Append(TString("No"));
  // Cancel is not among the buttons: it is the result of a dialog that closes without a choice.
  EXPECT_EQ(gRecordingRun(Pressed, 0, "Text", "Title", Buttons, TString()), TString("Cancel"));
  EXPECT_EQ(Pressed, TString("Cancel"));

  const TPtr<TFrameScript> pYesNoScript(new TFrameScript());
  pYesNoScript->mSteps.push_back([](TMessageDialog* pDialog) { pDialog->RequestClose(); });
  // The yes/no call has two answers, so the Cancel seen above comes back as kNo.
  EXPECT_EQ(TSystem::ShowYesNoDialog("Text", "Title"), TSystem::kNo);
}

TEST_F(TDialogWindowTest, OkAloneAnswersToEscapeReturnSpaceAndItsMnemonic)
{
  for (const KeySym Key : { XK_Escape, XK_Return, XK_space, XK_o })
  {
    // A new script for each key, since the step index and the idle count do not start over.
    const TPtr<TFrameScript> pScript(new TFrameScript());
    TFrameScript& Script = *pScript;
    STap(Script, Key);
    const TSteppingClockScope Clock;
    TString Pressed;
    TList<TString> Buttons;
    Buttons.Append(TString("Ok"));
    EXPECT_EQ(gRecordingRun(Pressed, 0, "Text", "Title", Buttons, TString()), TString("Ok"))
      << Key;
    // Shows that the key closed the dialog and not the script's own limit of idle frames.
    EXPECT_FALSE(Script.mLeftOpen) << Key;
  }
}

TEST_F(TDialogWindowTest, ThreeButtonsTakeEscapeAsCancelAndIgnoreReturn)
{
  TList<TString> Buttons;
  Buttons.Append(TString("Save"));
  Buttons.Append(TString("Discard"));
  Buttons.Append(TString("Keep"));
  {
    const TPtr<TFrameScript> pScript(new TFrameScript());
    TFrameScript& Script = *pScript;
    // Escape gives Cancel although no button has that text.
    STap(Script, XK_Escape);
    const TSteppingClockScope Clock;
    TString Pressed;
    EXPECT_EQ(gRecordingRun(Pressed, 1, "Text", "Title", Buttons, TString()),
      TString("Cancel"));
    EXPECT_FALSE(Script.mLeftOpen);
  }
  {
    const TPtr<TFrameScript> pScript(new TFrameScript());
    TFrameScript& Script = *pScript;
    STap(Script, XK_Return);
    const TSteppingClockScope Clock;
    TString Pressed;
    gRecordingRun(Pressed, 1, "Text", "Title", Buttons, TString());
    // Return was tapped, and the dialog was still open 21 frames later, when the script closed it.
    EXPECT_TRUE(Script.mLeftOpen) << "Return does nothing with three buttons";
  }
}

TEST_F(TDialogWindowTest, AHeldReturnActsOnce)
{
  TList<TString> Buttons;
  Buttons.Append(TString("Yes"));
  Buttons.Append(TString("No"));
  TPtr<TMessageDialog> pDialog(new TMessageDialog(0, "Text", "Title", Buttons, TString()));
  // Opened without RunModal, so the keys can be passed in one at a time and the result read after
  // each.
  pDialog->Open();
  gDrain();
  // A repeat is handled and does nothing; the press closes.
  EXPECT_TRUE(pDialog->HandleMessageKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 0, true));
  EXPECT_TRUE(pDialog->IsOpen());
  // Cancel is the result from the start, until a button is chosen.
  EXPECT_EQ(pDialog->Result(), TString("Cancel"));
  // Not a repeat this time, but the second argument is 1 instead of 0: the key is again taken and
  // changes nothing.
  EXPECT_TRUE(pDialog->HandleMessageKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 1, false));
  EXPECT_EQ(pDialog->Result(), TString("Cancel"));
  // The first press with neither of the two takes the default button, Yes.
  EXPECT_TRUE(pDialog->HandleMessageKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 0, false));
  EXPECT_EQ(pDialog->Result(), TString("Yes"));
  pDialog->Close();
  gDrain();
}

TEST_F(TDialogWindowTest, OwnFrameAroundTheContent)
{
  TList<TString> Buttons;
  Buttons.Append(TString("Ok"));
  TPtr<TMessageDialog> pDialog(new TMessageDialog(0, "Short", "Title", Buttons, TString()));
  pDialog->Open();
  gDrain();
  TDialogMainFrameView* pFrame = pDialog->DialogMainFrameView();
  ASSERT_NE(pFrame, nullptr);
  EXPECT_FALSE(pDialog->UsesSystemDecorations());
  EXPECT_FALSE(pFrame->UsesSystemDecorations());
  EXPECT_TRUE(pFrame->Caption()->IsVisible());
  // Not resizable: a 1-unit border and the caption.
  EXPECT_EQ(pFrame->BorderWidth(), 1);
  // Width 100 + 2 borders of 1 = 102. Height 50 + 2 + a caption of 22 = 74.
  EXPECT_EQ(pFrame->FrameSizeForContent(TPointT<int>(100, 50)), TPointT<int>(102, 74));
  EXPECT_EQ(pFrame->Caption()->Position(), TPointT<int>(1, 1));
  // The content starts below the border and the caption: 1 + 22 = 23.
  EXPECT_EQ(pFrame->ContentView()->Position(), TPointT<int>(1, 23));
  EXPECT_EQ(pFrame->ContentView()->Width(), pFrame->Width() - 2);
  // 24 is the caption's 22 and the border at top and bottom.
  EXPECT_EQ(pFrame->ContentView()->Height(), pFrame->Height() - 24);
  // As wide as the caption is high, which makes the button square.
  EXPECT_EQ(pFrame->Caption()->CloseButton()->Width(), 22);
  pDialog->Close();
  gDrain();
}

TEST_F(TDialogWindowTest, LongTextIsCutAndAWideTitleWidensTheDialog)
{
  TList<TString> Buttons;
  Buttons.Append(TString("Ok"));
  TString Long;
  // 400 lines are meant to need far more height than the limit, so that the limit decides.
  for (int i = 0; i < 400; ++i)
  {
    Long += "A line of a very long message\n";
  }
  TPtr<TMessageDialog> pDialog(new TMessageDialog(0, Long, "Title", Buttons, TString()));
  pDialog->Open();
  gDrain();
  // The text view stops at the limit and does not grow with the message.
  EXPECT_EQ(pDialog->TextView()->Height(), TMessageDialog::STextHeightLimit());
  pDialog->Close();
  gDrain();

  TString Title;
  for (int i = 0; i < 20; ++i)
  {
    Title += "A wide title ";
  }
  TPtr<TMessageDialog> pWide(new TMessageDialog(0, "Short", Title, Buttons, TString()));
  pWide->Open();
  gDrain();
  TFont* pBold = TGraphPort::SInstance()->Font(2);
  // The content is short, so the title sets the width: its length in the bold font plus 60 for the
  // rest of the caption.
  EXPECT_EQ(pWide->DialogMainFrameView()->Width(), pBold->TextWidth(Title) + 60);
  pWide->Close();
  gDrain();
}

TEST_F(TDialogWindowTest, MissingIconFileLeavesNoIconColumn)
{
  // A name without a file gives an empty path, and the dialog then builds no icon view.
  EXPECT_EQ(TMessageDialog::SIconFile(0, "Icons/NoSuchIcon.png"), TString());
  TList<TString> Buttons;
  Buttons.Append(TString("Ok"));
  TPtr<TMessageDialog> pDialog(new TMessageDialog(0, "Short", "T", Buttons,
    "Icons/NoSuchIcon.png"));
  pDialog->Open();
  gDrain();
  EXPECT_FALSE(pDialog->HasIconView());
  EXPECT_EQ(pDialog->IconFile(), TString());
  pDialog->Close();
  gDrain();
}

TEST_F(TDialogWindowTest, GeometryIsStoredBeforeMaximizing)
{
  // Declared before the dialog, which is given their addresses, so they are destroyed after it.
  TObservableBaseType<TPointT<int> > Position;
  TObservableBaseType<TPointT<int> > Size;
  TObservableBaseType<bool> Maximized(false);
  TPtr<TDialog> pDialog(new TDialog(nullptr, TWindow::kDialog, 7, true));
  pDialog->SetGeometryValues(&Position, &Size, &Maximized);
  // Returns the size of the whole frame for a content of 200 by 100, and ShowCentered takes that
  // size.
  const TPointT<int> Frame = pDialog->SetTitleAndContentSize("Geometry",
    TPointT<int>(200, 100));
  pDialog->SetResizable(true);
  pDialog->ShowCentered(Frame, false, true);
  gDrain();
  const TPointT<int> Before = pDialog->ClientSize();
  // Called directly, so the window keeps its size and the stored values can be compared with the
  // current ones.
  pDialog->OnBeforeMaximize();
  EXPECT_EQ(Size.Value(), Before);
  EXPECT_EQ(Position.Value(), pDialog->ClientPosition());
  pDialog->Close();
  gDrain();
  // Nothing maximized the window, so closing it leaves the flag false.
  EXPECT_FALSE(Maximized.Value());
}

// -------------------------------------------------------------------------------------------------
// Tool tips, with time from the test's clock and frames sent by the test.

namespace
{
  // Adds a window with two views that have tool tips. There is no modal loop here: MoveTo and
  // SClick send real pointer events, and a tip opens when SFrame moves the clock and sends a frame
  // event.
  class TToolTipWindowTest : public TDialogWindowTest
  {
  protected:
    void SetUp() override
    {
      TDialogWindowTest::SetUp();
      // Comes after the base set-up, and TearDown drops it before the base shut-down.
      mpClock.reset(new TTestClockScope());
      mpWindow = new TViewWindow(nullptr, TWindow::kNormal);
      mpWindow->SetMainFrameView(new TMainFrameView());
      mpWindow->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(300, 200));
      mpWindow->Show(false, true);
      gDrain();
      // The views cover x 10 to 110 and 150 to 250, both at y 10 to 60. The gap between them lets
      // a test leave one view without entering the other.
      mpFirst = Add("First tip", 10, 10);
      mpSecond = Add("Second tip", 150, 10);
    }

    void TearDown() override
    {
      // A test that stopped between press and release would leave the button down on the server.
      XTestFakeButtonEvent(gDisplay(), 1, False, 0);
      if (TToolTipWindow* pTip = TToolTipWindow::SInstance())
      {
        // The tip refers to a view of the window, so it closes before the views go.
        pTip->Close();
      }
      mpWindow->SetMainFrameView(nullptr);
      mpWindow->Close();
      mpWindow = nullptr;
      gDrain();
      mpClock.reset();
      TDialogWindowTest::TearDown();
    }

    TView* Add(const char* pText, int X, int Y)
    {
      TView* pView = new TView();
      pView->SetPosition(X, Y);
      pView->SetSize(100, 50);
      pView->SetToolTipText(pText);
      // The caller keeps a plain pointer, for use while the window holds its main frame view.
      mpWindow->MainFrameView()->AddSubview(pView);
      return pView;
    }

    void MoveTo(int X, int Y)
    {
      const TPointT<int> Screen = mpWindow->ClientToScreen(TPointT<int>(X, Y));
      // The screen number -1 means the screen the pointer is on. The position is in screen
      // coordinates, hence the conversion.
      XTestFakeMotionEvent(gDisplay(), -1, Screen.X(), Screen.Y(), 0);
      gDrain();
    }

    static void SClick()
    {
      XTestFakeButtonEvent(gDisplay(), 1, True, 0);
      // Handles the press before the release is sent, so a test sees the effect of each in turn.
      gDrain();
      XTestFakeButtonEvent(gDisplay(), 1, False, 0);
      gDrain();
    }

    static void SFrame(double AdvanceMs)
    {
      // Time moves first, so that whoever handles the frame reads the new time.
      TTestClockScope::Advance(AdvanceMs);
      const TPtr<TApplicationEvent> pFrame(new TBeginOfNewFrameEvent());
      TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pFrame.Object());
      gDrain();
    }

    static TToolTipWindow* SOpenTip()
    {
      TToolTipWindow* pTip = TToolTipWindow::SInstance();
      // An instance can exist without being open; both cases count as no tip.
      return (pTip && pTip->IsOpen()) ? pTip : nullptr;
    }

    static std::string SOpenText()
    {
      TToolTipWindow* pTip = SOpenTip();
      // An empty string means that no tip is open, so tests can check both with one comparison.
      return pTip ? std::string(pTip->Text().CString(TString::kPlatformEncoding)) : std::string();
    }

    std::unique_ptr<TTestClockScope> mpClock;
    TPtr<TViewWindow> mpWindow;
    TView* mpFirst = nullptr;
    TView* mpSecond = nullptr;
  };
}

TEST_F(TToolTipWindowTest, OpensAfterARestAndTheNeighboursFollowsWithout)
{
  ASSERT_TRUE(mpWindow->IsActive());
  MoveTo(50, 30);
  // The rest adds up over the frames: 100, then 700, then 760 ms. The tip opens at the last one,
  // so the limit lies between 700 and 760.
  SFrame(100.0);
  EXPECT_EQ(SOpenText(), "");
  SFrame(600.0);
  EXPECT_EQ(SOpenText(), "") << "700 ms are no rest yet";
  SFrame(60.0);
  EXPECT_EQ(SOpenText(), "First tip");

  // The first mouse event outside its view closes it; the next frame opens
  // the neighbour's without a rest.
  MoveTo(200, 30);
  EXPECT_EQ(SOpenText(), "");
  // 100 ms were too short for the first tip, but are enough right after another tip was open.
  SFrame(100.0);
  EXPECT_EQ(SOpenText(), "Second tip");
  EXPECT_EQ(SOpenTip()->OwnerView(), mpSecond);
}

TEST_F(TToolTipWindowTest, AClickHidesTheTipUntilThePointerReenters)
{
  MoveTo(50, 30);
  SFrame(800.0);
  ASSERT_EQ(SOpenText(), "First tip");
  SClick();
  EXPECT_EQ(SOpenText(), "");
  // 1600 ms in all, twice the time that opened the tip before the click.
  SFrame(800.0);
  SFrame(800.0);
  EXPECT_EQ(SOpenText(), "") << "pressed since the pointer entered";

  // Lies to the right of the first view and below both, so the next move enters the first view
  // anew.
  MoveTo(120, 100);
  MoveTo(50, 30);
  SFrame(800.0);
  EXPECT_EQ(SOpenText(), "First tip");
}

TEST_F(TToolTipWindowTest, SwitchedOffTheOpenTipClosesAtTheNextMouseEvent)
{
  MoveTo(50, 30);
  SFrame(800.0);
  ASSERT_EQ(SOpenText(), "First tip");
  TSingleton<TBaseViewsPrefs>::SInstance()->mShowTooltips = false;
  SFrame(100.0);
  EXPECT_EQ(SOpenText(), "First tip") << "a frame leaves it";
  // Still inside the first view, so the tip closes because of the setting and not because the
  // pointer left.
  MoveTo(52, 31);
  EXPECT_EQ(SOpenText(), "");
  SFrame(800.0);
  EXPECT_EQ(SOpenText(), "");
  // The preference belongs to a singleton and TearDown does not reset it.
  TSingleton<TBaseViewsPrefs>::SInstance()->mShowTooltips = true;
}

// Needs no fixture, since the placement is worked out from its three arguments.
TEST(ToolTipPlacementTest, StaysInsideTheWorkArea)
{
  // The tip goes 6 right of and 18 below the pointer. At x 950 it would end at 1156, so it moves
  // left to 1000 - 200 = 800. At y 680 it would end at 738, so it goes above: 680 - 40 = 640. A
  // height of 720 fits neither way and gives 700 - 720 = -20, above the area's top.
  const TRectT<int> Area(0, 0, 1000, 700);
  const TPointT<int> Size(200, 40);
  // Below right of the pointer.
  EXPECT_EQ(TToolTipWindow::SPlacement(TPointT<int>(100, 100), Size, Area),
    TPointT<int>(106, 118));
  // The right edge at the area's right edge.
  EXPECT_EQ(TToolTipWindow::SPlacement(TPointT<int>(950, 100), Size, Area),
    TPointT<int>(800, 118));
  // Near the bottom above the pointer.
  EXPECT_EQ(TToolTipWindow::SPlacement(TPointT<int>(100, 680), Size, Area),
    TPointT<int>(106, 640));
  // Never left of or above the area.
  const TRectT<int> Offset(50, 30, 1000, 700);
  // The offsets give (-94, -82), which is moved to the area's corner. The corner is not at zero
  // here, so a limit at zero would be noticed.
  EXPECT_EQ(TToolTipWindow::SPlacement(TPointT<int>(-100, -100), Size, Offset),
    TPointT<int>(50, 30));
  // Taller than the room above the pointer: bottom at the area's bottom.
  EXPECT_EQ(TToolTipWindow::SPlacement(TPointT<int>(100, 20), TPointT<int>(200, 720), Area),
    TPointT<int>(106, -20));
}

// -------------------------------------------------------------------------------------------------
// A screenshot of the message box.

TEST_F(TDialogWindowTest, ScreenshotShowsFrameIconAndButtonFaces)
{
  // A pure blue icon of the standard kind.
  const std::string IconFolder = TSkinTestEnvironment::sResources + "Skin/Icons";
  std::filesystem::create_directories(IconFolder);
  const std::string IconPath = IconFolder + "/Dialog_Standard.png";
  // Written before the dialog is created, because the test expects the dialog to find the file
  // even before it opens.
  gSaveImageFile(TString(IconPath.c_str()), 64, 64, false, TSurface::kPng,
    [](int, unsigned char* pBytes)
    {
      for (int i = 0; i < 64; ++i)
      {
        // The bytes of a pixel are in the order blue, green, red, so the first one makes it blue.
        pBytes[3 * i] = 255;
        pBytes[3 * i + 1] = 0;
        pBytes[3 * i + 2] = 0;
      }
    });

  TList<TString> Buttons;
  Buttons.Append(TString("Yes"));
  Buttons.Append(TString("No"));
  TPtr<TMessageDialog> pDialog(new TMessageDialog(0, "Keep the changes?", "Question",
    Buttons, TString()));
  // The icon name is empty, so kind 0 chooses the file.
  EXPECT_EQ(pDialog->IconFile(), TString("Icons/Dialog_Standard.png"));
  EXPECT_TRUE(pDialog->HasIconView());
  pDialog->Open();
  gDrain();
  // Paints at once instead of waiting for a frame. The gDrain after it makes sure that the server
  // has drawn before the image is read.
  pDialog->InvalidateAll();
  pDialog->Paint();
  gDrain();

  const TPointT<int> Size = pDialog->ClientSize();
  XImage* pImage = XGetImage(gDisplay(), pDialog->PlatformWindowHandle(), 0, 0, Size.X(),
    Size.Y(), AllPlanes, ZPixmap);
  ASSERT_NE(pImage, nullptr);
  // Keeps the 24 colour bits as 0xRRGGBB, so that unused high bits do not disturb the comparisons.
  const auto Pixel = [&](int X, int Y) { return XGetPixel(pImage, X, Y) & 0xFFFFFF; };

  const std::string ShotPath = TSkinTestEnvironment::sRoot + "/MessageBox.png";
  gSaveImageFile(TString(ShotPath.c_str()), Size.X(), Size.Y(), false, TSurface::kPng,
    [&](int Row, unsigned char* pBytes)
    {
      for (int X = 0; X < Size.X(); ++X)
      {
        const unsigned long Value = Pixel(X, Row);
        // Lowest byte first, which is blue, as the image writer expects.
        pBytes[3 * X] = Value & 0xFF;
        pBytes[3 * X + 1] = (Value >> 8) & 0xFF;
        pBytes[3 * X + 2] = (Value >> 16) & 0xFF;
      }
    });
  std::ifstream Shot(ShotPath, std::ios::binary);
  char Signature[4] = {};
  Shot.read(Signature, 4);
  // A PNG file has these three letters after its first byte, so this shows that the picture was
  // really written.
  EXPECT_EQ(std::string(Signature + 1, 3), "PNG");

  // The outline in the frame colour all around.
  const TColor Frame = TSingleton<TSkin>::SInstance()->BodyFrameColor();
  const unsigned long FrameValue = ((unsigned long)Frame.Red() << 16) |
    ((unsigned long)Frame.Green() << 8) | (unsigned long)Frame.Blue();
  int FramePixels = 0;
  for (int X = 0; X < Size.X(); ++X)
  {
    FramePixels += (Pixel(X, 0) == FrameValue) + (Pixel(X, Size.Y() - 1) == FrameValue);
  }
  // Leaves out the first and last row, whose corners are already counted above.
  for (int Y = 1; Y < Size.Y() - 1; ++Y)
  {
    FramePixels += (Pixel(0, Y) == FrameValue) + (Pixel(Size.X() - 1, Y) == FrameValue);
  }
  // The outline has 2 * (width + height) - 4 pixels, and 8 may differ. A window of 200 by 100 has
  // 596 and needs 588.
  EXPECT_GE(FramePixels, 2 * (Size.X() + Size.Y()) - 4 - 8);

  // The icon, whole.
  int Blue = 0;
  for (int Y = 0; Y < Size.Y(); ++Y)
  {
    for (int X = 0; X < Size.X(); ++X)
    {
      Blue += Pixel(X, Y) == 0x0000FFu;
    }
  }
  // The icon has 4096 pixels; 3686 must be pure blue, which an icon cut off or scaled down would
  // not reach.
  EXPECT_GE(Blue, 64 * 64 * 9 / 10);

  // The button faces differ from the content's background beside them.
  TDialogMainFrameView* pFrame = pDialog->DialogMainFrameView();
  const TPointT<int> Content = pFrame->ContentView()->AbsolutePosition();
  // A row 19 pixels above the bottom of the content, which crosses the buttons.
  const int ButtonRowY = Content.Y() + pFrame->ContentView()->Height() - 19;
  // Two pixels inside the content's left edge, where no button is.
  const unsigned long Background = Pixel(Content.X() + 2, ButtonRowY);
  int FacePixels = 0;
  for (int X = 0; X < Size.X(); ++X)
  {
    FacePixels += Pixel(X, ButtonRowY) != Background;
  }
  // Allows 10 pixels to be missing from two faces of 80, so 150 are enough.
  EXPECT_GE(FacePixels, 2 * 80 - 10) << "two buttons of at least 80";
  // XGetImage hands the image to the caller, who has to free it.
  XDestroyImage(pImage);
  pDialog->Close();
  gDrain();
  // Other tests could otherwise find a standard icon and get a different layout.
  std::remove(IconPath.c_str());
}

// -------------------------------------------------------------------------------------------------
// The dialog's own resize border on a real window.

namespace
{
  // Converts from the window's position at the time of the call. A drag of the left edge moves the
  // window, so the same client point can be another screen point later.
  void gPointerTo(const TWindow* pWindow, int X, int Y)
  {
    const TPointT<int> Screen = pWindow->ClientToScreen(TPointT<int>(X, Y));
    XTestFakeMotionEvent(gDisplay(), -1, Screen.X(), Screen.Y(), 0);
    gDrain();
  }

  void gPointerButton(bool Down)
  {
    XTestFakeButtonEvent(gDisplay(), 1, Down ? True : False, 0);
    gDrain();
  }
}

TEST_F(TDialogWindowTest, TheResizeBorderMovesTheGrabbedEdgesDownToTheMinimum)
{
  TPtr<TDialog> pDialog(new TDialog(nullptr, TWindow::kDialog, 7, true));
  const TPointT<int> Frame = pDialog->SetTitleAndContentSize("Resize", TPointT<int>(300, 200));
  pDialog->SetResizable(true);
  // Set before the drags: the second one relies on the width of 250.
  pDialog->SetMinimumSize(TPointT<int>(250, 150));
  pDialog->ShowCentered(Frame, false, true);
  gDrain();
  TDialogMainFrameView* pView = pDialog->DialogMainFrameView();
  pView->Resized();
  ASSERT_TRUE(pView->IsBordered());
  ASSERT_TRUE(pView->ResizeBorder()->IsVisible());
  // A resizable dialog has a border of 3 instead of 1, so the content starts at 3 and at 3 + 22 =
  // 25.
  EXPECT_EQ(pView->ContentView()->Position(), TPointT<int>(3, 25));

  const TPointT<int> Position = pDialog->ClientPosition();
  const TPointT<int> Size = pDialog->ClientSize();

  // Within 3 pixels of the left edge, dragged 10 right.
  gPointerTo(pDialog, 1, 100);
  gPointerButton(true);
  gPointerTo(pDialog, 11, 100);
  gPointerButton(false);
  // The left edge follows the pointer from 1 to 11 while the right edge stays: x grows by 10 and
  // the width shrinks by 10.
  EXPECT_EQ(pDialog->ClientPosition().X(), Position.X() + 10);
  EXPECT_EQ(pDialog->ClientSize().X(), Size.X() - 10);

  // Far to the right: the minimum width, the right edge fixed.
  const int Right = pDialog->ClientPosition().X() + pDialog->ClientSize().X();
  gPointerTo(pDialog, 1, 100);
  gPointerButton(true);
  // 199 to the right would leave a window of about 300 less than half its width, so the minimum
  // stops it.
  gPointerTo(pDialog, 200, 100);
  gPointerButton(false);
  EXPECT_EQ(pDialog->ClientSize().X(), 250);
  EXPECT_EQ(pDialog->ClientPosition().X() + pDialog->ClientSize().X(), Right);

  // Anywhere in the bottom-right square.
  const TPointT<int> Before = pDialog->ClientSize();
  // 12 pixels from both edges is outside the border of 3, yet it still grabs the corner.
  gPointerTo(pDialog, Before.X() - 12, Before.Y() - 12);
  gPointerButton(true);
  gPointerTo(pDialog, Before.X() + 8, Before.Y() + 3);
  gPointerButton(false);
  // The pointer went from 12 inside to 8 and 3 outside, so the size grows by 12 + 8 = 20 and 12 +
  // 3 = 15.
  EXPECT_EQ(pDialog->ClientSize(), TPointT<int>(Before.X() + 20, Before.Y() + 15));

  pDialog->Close();
  gDrain();
}

namespace
{
  // Gives the button a shortcut whose command has no effect.
  void gNoCommand(int, bool) { }
}

TEST_F(TToolTipWindowTest, AShortcutWithoutKeyShowsNoKeyRow)
{
  TButton* pButton = new TButton();
  pButton->SetPosition(10, 100);
  pButton->SetSize(60, 20);
  pButton->SetToolTipText("B");
  pButton->SetShortcutCommand(TControl::TShortcutCommand(&gNoCommand));
  mpWindow->MainFrameView()->AddSubview(pButton);
  ASSERT_TRUE(pButton->HasShortcut());
  ASSERT_EQ(pButton->ShortcutKey().ScanCode(), TKeyboardKey::kNoKey);

  MoveTo(20, 110);
  // Opens the tip directly, without a rest. The test gets at it through SInstance and keeps no
  // pointer from here.
  new TToolTipWindow(pButton);
  gDrain();
  TToolTipWindow* pTip = SOpenTip();
  ASSERT_NE(pTip, nullptr);
  TFont* pFont = TGraphPort::SInstance()->Font(0);
  const TPointT<int> Size = pTip->MainFrameView()->Size();
  // The text "B" is much narrower than "[noKey]", so this width shows that the second row is
  // there. The height check asks for two lines as well.
  EXPECT_GE(Size.X(), pFont->TextWidth(TString("[noKey]")) + 8);
  EXPECT_GE(Size.Y(), 2 * pFont->LineHeight());
}

TEST_F(TToolTipWindowTest, ARetargetOfTheSameSizeStaysWhereItIs)
{
  // The same text as the first view's tip gives a tip of the same size.
  TView* pTwin = Add("First tip", 10, 120);
  MoveTo(50, 30);
  SFrame(800.0);
  TToolTipWindow* pTip = SOpenTip();
  ASSERT_NE(pTip, nullptr);
  const TPointT<int> Position = pTip->ClientPosition();
  // The pointer moves on inside the tip's view, off the tip, which keeps
  // the tip open.
  MoveTo(20, 15);
  ASSERT_EQ(SOpenTip(), pTip);
  // The pointer has moved since the tip opened, so placing the tip anew would shift it. The
  // position must stay while the owner changes.
  pTip->ShowFor(pTwin);
  gDrain();
  EXPECT_EQ(pTip->OwnerView(), pTwin);
  EXPECT_EQ(pTip->ClientPosition(), Position);
}
