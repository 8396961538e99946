/*
 * Runs windows, the graph port and the embedding glue against a live openbox on the test's own
 * display. One manager process is started for the suite and serves its tests in turn, so a test
 * that disturbs it has to put it right again. The manager answers in its own time: a test
 * typically makes a request, pumps events until the window reports the new state, and then makes
 * its exact checks.
 */
#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
  // Openbox beside the test's Xvfb, stopped again by its process id.
  class TWindowWithOpenboxTest : public TWindowTest
  {
  protected:
    static void SetUpTestSuite()
    {
      Display* pDisplay = gXDisplay();
      ASSERT_NE(pDisplay, nullptr);
      std::string DisplayName = std::string("DISPLAY=") + XDisplayString(pDisplay);
      std::vector<char*> Environment;
      for (char** ppEntry = environ; *ppEntry; ++ppEntry)
      {
        // An inherited DISPLAY is left out, because with two entries of that name the child might
        // read the one for another display.
        if (std::strncmp(*ppEntry, "DISPLAY=", 8) != 0)
        {
          Environment.push_back(*ppEntry);
        }
      }
      // The vector holds bare pointers, so DisplayName must stay alive and unchanged until the
      // spawn call has returned.
      Environment.push_back(DisplayName.data());
      Environment.push_back(nullptr);
      char Program[] = "openbox";
      char* Arguments[] = { Program, nullptr };
      ASSERT_EQ(posix_spawnp(&sOpenbox, "openbox", nullptr, nullptr, Arguments,
        Environment.data()), 0) << "openbox (Debian package openbox) could not be started";

      // Ready once it announces itself on the root window.
      const Atom Check = XInternAtom(pDisplay, "_NET_SUPPORTING_WM_CHECK", False);
      for (int Try = 0; Try < 1000; ++Try)
      {
        if (!SRootProperty(Check).empty())
        {
          break;
        }
        usleep(10000);
      }
      ASSERT_FALSE(SRootProperty(Check).empty()) << "openbox did not come up";
      ASSERT_TRUE(gIsWindowManagerRunning());

      // The check property comes before openbox serves map requests, and a
      // request made while it starts up is lost. Ready once a probe window,
      // asked again every half second, has been framed (reparented) and shown.
      const Window Probe = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 10,
        10, 0, 0, 0);
      bool Managed = false;
      for (int Try = 0; Try < 3000 && !Managed; ++Try)
      {
        // Tries are 10 ms apart, so the request goes out at tries 0, 50, 100 and so on. Repeating
        // it has no effect on a window that is already mapped.
        if (Try % 50 == 0)
        {
          XMapWindow(pDisplay, Probe);
        }
        XSync(pDisplay, False);
        Window Root = 0, Parent = 0;
        Window* pChildren = nullptr;
        unsigned int Count = 0;
        XWindowAttributes Attributes = {};
        if (XQueryTree(pDisplay, Probe, &Root, &Parent, &pChildren, &Count))
        {
          XFree(pChildren);
          // A parent other than the root means that the probe sits in a frame. IsViewable needs
          // the ancestors mapped as well, so it also proves that the frame itself is shown.
          Managed = Parent != Root && XGetWindowAttributes(pDisplay, Probe, &Attributes) &&
            Attributes.map_state == IsViewable;
        }
        if (!Managed)
        {
          usleep(10000);
        }
      }
      XDestroyWindow(pDisplay, Probe);
      XSync(pDisplay, False);
      ASSERT_TRUE(Managed) << "openbox does not manage windows";
    }

    static void TearDownTestSuite()
    {
      // The id is 0 when nothing was started, and kill with 0 would signal the test's whole
      // process group.
      if (sOpenbox > 0)
      {
        kill(sOpenbox, SIGTERM);
        // Waiting collects the exit status, so no zombie is left and openbox is gone before
        // another suite uses the display.
        waitpid(sOpenbox, nullptr, 0);
        sOpenbox = 0;
      }
    }

    static std::vector<long> SRootProperty(Atom Property)
    {
      return SProperty(DefaultRootWindow(gXDisplay()), Property);
    }

    // Pumps events until the condition holds, or for 30 s: a loaded machine
    // can keep the manager busy for seconds.
    static bool SPumpUntil(const std::function<bool()>& Condition)
    {
      // The condition is asked before and after each drain, so a state already reached costs no
      // sleep, and once more for the result. It must therefore be cheap and give the same answer
      // when repeated.
      for (int Try = 0; Try < 3000 && !Condition(); ++Try)
      {
        SDrain();
        if (!Condition())
        {
          usleep(10000);
        }
      }
      return Condition();
    }

    static inline pid_t sOpenbox = 0;
  };
}

TEST_F(TWindowWithOpenboxTest, MaximizeSetsBothStatesAndCloseReachesRequestClose)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->SetResizable(true);
  pWindow->SetUsesSystemDecorations(true);
  pWindow->Show(false, false);
  // A manager still starting up may map it late.
  ASSERT_TRUE(SPumpUntil([&]() { return pWindow->IsShown(); }));

  pWindow->Maximize();
  // This waits for the horizontal state alone; the pump after it lets IsMaximized settle before
  // Restore is requested.
  pWindow->Impl()->WaitForNetWmState(gXAtom_NET_WM_STATE_MAXIMIZED_HORZ, true);
  EXPECT_TRUE(SPumpUntil([&]() { return pWindow->IsMaximized(); }));
  pWindow->Restore();
  EXPECT_TRUE(SPumpUntil([&]() { return !pWindow->IsMaximized(); }));

  // The manager's close command arrives as WM_DELETE_WINDOW.
  XEvent Close = {};
  Close.xclient.type = ClientMessage;
  Close.xclient.window = pWindow->PlatformWindowHandle();
  Close.xclient.message_type = XInternAtom(SDisplay(), "_NET_CLOSE_WINDOW", False);
  Close.xclient.format = 32;
  Close.xclient.data.l[1] = 2;
  // Sent to the root with these masks, the message goes to the client that redirects the root's
  // children, which is openbox, and not to the window. The first drain in SPumpUntil flushes it.
  XSendEvent(SDisplay(), DefaultRootWindow(SDisplay()), False,
    SubstructureNotifyMask | SubstructureRedirectMask, &Close);
  EXPECT_TRUE(SPumpUntil([&]() { return pWindow->mCloseRequests > 0; }));
  EXPECT_FALSE(pWindow->IsOpen());
}

TEST_F(TWindowWithOpenboxTest, ResizedByTheManagerToAnOddWidthAt200Percent)
{
  SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->SetResizable(true);
  pWindow->Show(false, false);
  // The window sits in openbox's frame, so the request is redirected to the manager, which then
  // configures the window. At two pixels a unit, 301 x 240 pixels are 150.5 x 120 units, and the
  // half unit is expected to be dropped.
  XResizeWindow(SDisplay(), pWindow->PlatformWindowHandle(), 301, 240);
  EXPECT_TRUE(SPumpUntil([&]() { return pWindow->ClientSize().X() != 100; }));
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(150, 120));
}

TEST_F(TWindowWithOpenboxTest, FullscreenForAFixedMainWindowEndsWindowed)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  pGraphPort->SetMainWindow(nullptr, pWindow);
  pGraphPort->SetWindowedMode(1);
  EXPECT_EQ(pGraphPort->WindowedMode(), 0);
  EXPECT_TRUE(pGraphPort->IsInitialized());
  EXPECT_FALSE(pWindow->IsFullscreen());
  const std::string Log = SLogText();
  EXPECT_EQ(SCount(Log, "Enforce running windowed"), 1);
  // Zero here shows that the fall back to windowed mode was not blamed on a missing manager.
  EXPECT_EQ(SCount(Log, "No WM running"), 0);

  // The metrics record the windowed main window.
  SPrefs()->mWindowedMode = false;
  // The preference was set to false just before, so the true expected next has to come from this
  // call.
  TGraphPort::SaveWindowMetrics();
  EXPECT_TRUE(SPrefs()->mWindowedMode.Value());
  // The port lets go of the window before TearDown releases it.
  pGraphPort->SetMainWindow(nullptr, nullptr);
}

TEST_F(TWindowWithOpenboxTest, AMapThatNeverComesTimesOutAndShowGoesOn)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  const char* const kTimeout = "Timeout while waiting for a pending 'StructureNotify' event";
  // Earlier waits may have logged the same line, so the test compares counts and expects exactly
  // one more.
  const int TimeoutsBefore = SCount(SLogText(), kTimeout);
  // A stopped manager holds the map request.
  kill(sOpenbox, SIGSTOP);
  // Each clock read moves time on by 500 ms, so the wait inside Show runs out after a few reads
  // instead of in real time.
  TTestClock::SInstall(500.0);
  pWindow->Show(false, false);
  TTestClock::SRemove();
  // The other tests share this openbox, so it is resumed before anything is checked. It then
  // serves the request it was holding, which is why the window still appears at the end.
  kill(sOpenbox, SIGCONT);

  EXPECT_FALSE(pWindow->IsShown());
  EXPECT_EQ(SCount(SLogText(), kTimeout), TimeoutsBefore + 1);
  EXPECT_TRUE(SPumpUntil([&]() { return pWindow->IsShown(); }));
}

TEST_F(TWindowWithOpenboxTest, WindowMetricsApplyAndRecordTheWindowedMainWindow)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->SetResizable(true);
  pWindow->SetMinimumSize(TPointT<int>(200, 150));
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  pGraphPort->SetMainWindow(nullptr, pWindow);

  SPrefs()->mWindowedMode = true;
  SPrefs()->mWindowedModeSize = TPointT<int>(500, 400);
  SPrefs()->mWindowedModePosition = TPointT<int>(-1, -1);
  SPrefs()->mWindowedModeIsMaximized = false;
  TGraphPort::ApplyWindowMetrics();
  EXPECT_EQ(pGraphPort->WindowedMode(), 0);
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(500, 400));
  EXPECT_TRUE(SPrefs()->mWindowedMode.Value());

  // A size other than the stored 500 x 400 proves that SaveWindowMetrics reads the window and does
  // not just leave the preference alone.
  pWindow->SetClientSize(TPointT<int>(600, 450));
  TGraphPort::SaveWindowMetrics();
  EXPECT_EQ(SPrefs()->mWindowedModeSize.Value(), TPointT<int>(600, 450));
  EXPECT_FALSE(SPrefs()->mWindowedModeIsMaximized.Value());
  pGraphPort->SetMainWindow(nullptr, nullptr);
}

TEST_F(TWindowWithOpenboxTest, EmbeddingAfterAnEarlierRequestFailedInTheSameCall)
{
  // The host's editor window: a top-level the manager frames.
  Display* pDisplay = SDisplay();
  const Window Host = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 400,
    300, 0, 0, 0);
  XMapWindow(pDisplay, Host);
  XSync(pDisplay, False);
  ASSERT_TRUE(SPumpUntil([&]() {
    XWindowAttributes HostAttributes;
    return XGetWindowAttributes(pDisplay, Host, &HostAttributes) &&
      HostAttributes.map_state == IsViewable; }));

  // As in an editor call: a trap around everything, and inside it the
  // window-manager probe's request that openbox's redirect refuses.
  TRecordingWindow* pEditor = nullptr;
  TPtr<TWindowGlue> pGlue;
  {
    const TXErrorTrap CallScope;
    // Just one client at a time may select this mask on the root. openbox holds it, so the server
    // answers BadAccess, and the XSync brings that error in before it is checked.
    XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureRedirectMask);
    XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);
    XSync(pDisplay, False);
    ASSERT_TRUE(CallScope.ErrorOccurred(BadAccess));

    pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
    pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(200, 150));
    // The surrounding trap already holds an error. The glue has to judge its own requests alone,
    // or it would take the old BadAccess for a failed embedding.
    pGlue = new TWindowGlue(pEditor, Host, 0, false, 0);
  }
  EXPECT_TRUE(pGlue->IsAttached());
  EXPECT_TRUE(pEditor->IsShown());
  XWindowAttributes Attributes;
  ASSERT_TRUE(XGetWindowAttributes(pDisplay, pEditor->PlatformWindowHandle(), &Attributes));
  EXPECT_NE(Attributes.map_state, IsUnmapped);
  Window Root = 0;
  Window Parent = 0;
  Window* pChildren = nullptr;
  unsigned int Count = 0;
  ASSERT_TRUE(XQueryTree(pDisplay, pEditor->PlatformWindowHandle(), &Root, &Parent, &pChildren,
    &Count));
  if (pChildren)
  {
    XFree(pChildren);
  }
  EXPECT_EQ(Parent, Host);
  EXPECT_EQ(SCount(SLogText(), "Failed to embed the editor"), 0);

  // Destroying Host takes along any X window still inside it, so the editor and its glue are
  // released first.
  pEditor->Close();
  pGlue = nullptr;
  XDestroyWindow(pDisplay, Host);
  XSync(pDisplay, False);
}

TEST_F(TWindowWithOpenboxTest, OpenPopupTakesEscapeWhileTheFocusIsOnAnotherClient)
{
  const std::vector<TRecordingWindow::TKey> Keys = PopupKeysWhileThePointerIsElsewhere(true);
  ASSERT_FALSE(Keys.empty());
  EXPECT_EQ(Keys.front().mType, TKeyboardEvent::kKeyDown);
}

TEST_F(TWindowWithOpenboxTest, EmbeddedWindowIsActiveWhileItsHostsTopLevelIs)
{
  THost Host;
  ASSERT_NE(Host.mpDisplay, nullptr);
  // XSetInputFocus fails with BadMatch on a window that is not viewable, so the focus changes
  // below depend on this.
  ASSERT_TRUE(Host.Viewable(Host.mProxy));
  Host.Focus(Host.mOther);
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
  TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Host.mParent, 0, false, 0));
  SFrame();
  EXPECT_FALSE(pEditor->IsActive());

  // The host's toolkit keeps the X focus on its proxy.
  Host.Focus(Host.mProxy);
  // The proxy is a sibling of mParent, neither above nor below the editor. What links them is the
  // common top-level window, and that has to be enough to make the editor active.
  SFrame();
  EXPECT_TRUE(pEditor->IsActive());
  EXPECT_EQ(pEditor->mFocusGained, 1);

  // Another top-level window of the host becomes active: the editor's
  // pop-up closes with its activation.
  TRecordingWindow* pPopup = MakeWindow(pEditor, TWindow::kPopup);
  pPopup->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 80));
  pPopup->Show(false, true);
  SFrame();
  ASSERT_TRUE(pPopup->IsOpen());
  Host.Focus(Host.mOther);
  SFrame();
  EXPECT_FALSE(pPopup->IsOpen());
  EXPECT_FALSE(pEditor->IsActive());
  EXPECT_EQ(pEditor->mFocusLost, 1);

  pEditor->Close();
  pGlue = nullptr;
  SDrain();
}
