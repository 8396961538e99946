/*
 * Drives windows through the modal loop, drag messages, map waits, maximized states and scaled
 * resizes, and checks what they paint, answer or log. The timed tests use TTestClock, which moves
 * on by a fixed step at each read, so frame gaps and timeouts follow from the number of reads
 * rather than from real time. They install it just before the timed call and remove it before the
 * checks. The other tests mostly act on the X server or deliver events themselves and then look at
 * the window's reaction.
 */
#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"

#include <memory>

namespace
{
  // Run by the modal loop between frames: ends it.
  class TCloseCommand : public TCommand
  {
  public:
    explicit TCloseCommand(TWindow* pWindow) : mpWindow(pWindow) { }
    void OnProcess() override
    {
      ++sRuns;
      mpWindow->Close();
    }

    // Static, because the test hands the command to the queue and keeps no pointer to ask
    // afterwards.
    static inline int sRuns = 0;

  private:
    TWindow* mpWindow;
  };
}

TEST_F(TWindowTest, ModalLoopPaintsAfterMoreThanAFrameAndServesCommands)
{
  SPrefs()->mMaxFrameRate = 60;
  TRecordingWindow* pDialog = MakeWindow(nullptr, TWindow::kModalDialog);
  pDialog->Show(false, false);
  ASSERT_TRUE(pDialog->IsVisible());

  std::vector<double> PaintTimes;
  pDialog->mOnPaint = [&]() {
    PaintTimes.push_back(TTestClock::SNow());
    // The third paint queues the close and the loop runs it between frames. A fourth entry in
    // PaintTimes would mean that the loop painted again before serving the command.
    if (PaintTimes.size() == 3)
    {
      TThreadCommunicator::SThreadCommunicator()->AddCommand(TThreadManager::kGui,
        new TCloseCommand(pDialog));
    }
  };
  TCloseCommand::sRuns = 0;
  // Every read of the clock is one millisecond on.
  TTestClock::SInstall(1.0);
  const double Start = TTestClock::SNow();
  pDialog->RunModal();
  // The real clock is back before the first ASSERT, which could otherwise leave the test early
  // with the fake one installed.
  TTestClock::SRemove();

  EXPECT_EQ(TCloseCommand::sRuns, 1);
  EXPECT_FALSE(pDialog->IsOpen());
  ASSERT_EQ(PaintTimes.size(), 3u);
  EXPECT_GT(PaintTimes[0] - Start, 16.0);
  for (size_t i = 1; i < PaintTimes.size(); ++i)
  {
    // At 60 frames per second a frame lasts 16.67 ms. With 1 ms per read the first whole step
    // beyond it is 17, and the upper bound leaves room for a few extra reads in each round.
    const double Gap = PaintTimes[i] - PaintTimes[i - 1];
    EXPECT_GT(Gap, 16.0);
    EXPECT_LT(Gap, 20.0);
  }
}

TEST_F(TWindowTest, DragsAreRefusedWithStatusNoneAndFinishedZero)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  // Plays the drag source. It belongs to the test's own connection, so the window's answers arrive
  // in the queue searched below.
  Window Source = XCreateSimpleWindow(SDisplay(), DefaultRootWindow(SDisplay()), 0, 0, 10, 10,
    0, 0, 0);
  XSync(SDisplay(), False);

  const struct
  {
    unsigned long* mpMessage;
    unsigned long* mpAnswer;
  } Cases[] = { { &gXAtomXdndPosition, &gXAtomXdndStatus },
    { &gXAtomXdndDrop, &gXAtomXdndFinished } };
  for (const auto& Case : Cases)
  {
    XEvent Event = {};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = pWindow->PlatformWindowHandle();
    Event.xclient.message_type = *Case.mpMessage;
    Event.xclient.format = 32;
    Event.xclient.data.l[0] = (long)Source;
    Event.xclient.data.l[4] = (long)gXAtomXdndActionPrivate;
    SDeliver(pWindow, Event);
    XSync(SDisplay(), False);

    XEvent Answer = {};
    ASSERT_TRUE(XCheckTypedWindowEvent(SDisplay(), Source, ClientMessage, &Answer));
    EXPECT_EQ(Answer.xclient.message_type, *Case.mpAnswer);
    EXPECT_EQ((unsigned long)Answer.xclient.data.l[0], pWindow->PlatformWindowHandle());
    // Bit 0 of this field is the accept flag in both XdndStatus and XdndFinished, so zero is a
    // refusal.
    EXPECT_EQ(Answer.xclient.data.l[1], 0);
    // Only XdndStatus carries the action in l[4]. It must be None although the message offered
    // XdndActionPrivate.
    if (*Case.mpAnswer == gXAtomXdndStatus)
    {
      EXPECT_EQ(Answer.xclient.data.l[4], (long)None);
    }
  }
  XDestroyWindow(SDisplay(), Source);
}

TEST_F(TWindowTest, WaitThatNeverSeesItsMapLogsTheTimeout)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  // Each read adds half a second, so the wait reaches its limit after a few reads. The window is
  // never mapped, so nothing else can end it.
  TTestClock::SInstall(500.0);
  pWindow->Impl()->WaitForMapState(true);
  TTestClock::SRemove();
  EXPECT_FALSE(pWindow->IsShown());
  EXPECT_EQ(SCount(SLogText(), "Timeout while waiting for a pending 'StructureNotify' event"), 1);
}

TEST_F(TWindowTest, MaximizedNeedsBothStatesAndTheModeSwitchWithoutAManager)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  const unsigned long XWindow = pWindow->PlatformWindowHandle();
  const struct
  {
    std::vector<long> mStates;
    bool mMaximized;
  } Cases[] = {
    { { (long)gXAtom_NET_WM_STATE_MAXIMIZED_VERT }, false },
    { { (long)gXAtom_NET_WM_STATE_MAXIMIZED_HORZ }, false },
    { { (long)gXAtom_NET_WM_STATE_MAXIMIZED_VERT, (long)gXAtom_NET_WM_STATE_MAXIMIZED_HORZ },
      true },
  };
  for (const auto& Case : Cases)
  {
    // The test plays the window manager here. Replace mode leaves just this case's atoms, and Xlib
    // takes format 32 data as an array of long even where long has 64 bits.
    XChangeProperty(SDisplay(), XWindow, gXAtom_NET_WM_STATE, XA_ATOM, 32, PropModeReplace,
      reinterpret_cast<const unsigned char*>(Case.mStates.data()), (int)Case.mStates.size());
    EXPECT_EQ(pWindow->IsMaximized(), Case.mMaximized);
  }

  // Without a window manager a windowed main window ends fullscreen.
  pWindow->SetResizable(true);
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  pGraphPort->SetMainWindow(nullptr, pWindow);
  // Needs a display with no window manager running. Mode 0 is asked for, but mode 1 and a
  // fullscreen window are the result.
  pGraphPort->SetWindowedMode(0);
  EXPECT_EQ(pGraphPort->WindowedMode(), 1);
  EXPECT_TRUE(pWindow->IsFullscreen());
  EXPECT_EQ(SCount(SLogText(), "No WM running, enforcing FullscreenMode..."), 1);
  // The graph port is a singleton and the fullscreen state is static, so both are reset here and
  // do not carry this window's state into later tests.
  pGraphPort->SetMainWindow(nullptr, nullptr);
  TGraphPort::SSetFullscreenState(false, TRectT<int>(0, 0, 0, 0));
}

TEST_F(TWindowTest, ResizedToAnOddPixelWidthAt200PercentTruncates)
{
  SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->SetResizable(true);
  pWindow->Show(false, false);
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(100, 100));
  XResizeWindow(SDisplay(), pWindow->PlatformWindowHandle(), 301, 200);
  SDrain();
  // 301 pixels at 200 percent are 150.5 units, cut to 150, while the surface keeps all 301 pixels
  // so that the last column is still covered.
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(150, 100));
  ASSERT_NE(pWindow->Surface(), nullptr);
  EXPECT_EQ(pWindow->Surface()->Size(), TPointT<int>(301, 200));
}

TEST(TWindowDepth8Test, AScreenOfDepth8RefusesTheModeSwitch)
{
  ASSERT_NE(gXDisplay(), nullptr);
  // The default screen must have a depth of 8; on any other screen the test stops here, before the
  // mode switch.
  ASSERT_EQ(DefaultDepth(gXDisplay(), DefaultScreen(gXDisplay())), 8);
  std::unique_ptr<TGraphPort> pGraphPort(TGraphPortImpl::SCreateInstance());
  try
  {
    pGraphPort->SetWindowedMode(0);
    FAIL() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_NE(std::string(Exception.what()).find("This screen has a bit depth of '8'..."),
      std::string::npos) << Exception.what();
  }
}
