// State that the server reports by events is kept from them: frames that
// only ask for it send no request.

#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

namespace
{
  const unsigned long kRed = 0xFF0000;
  const unsigned long kGreen = 0x00FF00;

  // Requests our connection has sent so far.
  unsigned long SRequestsSent() { return NextRequest(gXDisplay()); }

  // WM_STATE as a window manager writes it.
  void SSetWmState(unsigned long XWindow, long State)
  {
    const long Items[2] = { State, (long)None };
    XChangeProperty(gXDisplay(), XWindow, gXAtomWM_STATE, gXAtomWM_STATE, 32, PropModeReplace,
      reinterpret_cast<const unsigned char*>(Items), 2);
  }
}

TEST_F(TWindowTest, TheIconicStateFollowsWmStateAndIsNotAskedForBetweenEvents)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  SDrain();
  ASSERT_TRUE(pWindow->IsVisible());
  const unsigned long XWindow = pWindow->PlatformWindowHandle();

  const struct
  {
    long mState; // -1: the property is deleted
    bool mMinimized;
  } Cases[] = { { IconicState, true }, { NormalState, false }, { IconicState, true },
    { -1, false } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mState);
    if (Case.mState < 0)
    {
      XDeleteProperty(SDisplay(), XWindow, gXAtomWM_STATE);
    }
    else
    {
      SSetWmState(XWindow, Case.mState);
    }
    SDrain();
    EXPECT_EQ(pWindow->IsMinimized(), Case.mMinimized);
    EXPECT_EQ(pWindow->IsVisible(), !Case.mMinimized);

    // Frames between events: the state stands as read.
    const unsigned long Before = SRequestsSent();
    for (int i = 0; i < 5; ++i)
    {
      EXPECT_EQ(pWindow->IsMinimized(), Case.mMinimized);
      EXPECT_EQ(pWindow->IsVisible(), !Case.mMinimized);
    }
    EXPECT_EQ(SRequestsSent(), Before) << "no request between events";
  }
}

TEST_F(TWindowTest, AMapAfterAnUnmapKeepsTheBackBufferAndTheNextFrameDrawsWhatChanged)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->SetClientSize(TPointT<int>(120, 100));
  pWindow->Show(false, false);
  SDrain();
  ASSERT_TRUE(pWindow->IsVisible());
  pWindow->mFills = { TRectT<int>(0, 0, 120, 100) };
  pWindow->Paint();
  SDrain();
  ASSERT_EQ(SPixel(pWindow, 60, 50), kRed);
  const TSurface* pSurface = pWindow->Surface();
  ASSERT_NE(pSurface, nullptr);

  // The host hides the window; what changes meanwhile waits for a frame.
  const unsigned long XWindow = pWindow->PlatformWindowHandle();
  XUnmapWindow(SDisplay(), XWindow);
  SDrain();
  ASSERT_FALSE(pWindow->IsVisible());
  pWindow->mFillColor = TColor(0, 255, 0);
  pWindow->mFills = { TRectT<int>(10, 10, 20, 20) };
  pWindow->Paint();
  const int PaintsWhileHidden = pWindow->mPaints;

  XMapWindow(SDisplay(), XWindow);
  SDrain();
  ASSERT_TRUE(pWindow->IsVisible());
  EXPECT_EQ(pWindow->Surface(), pSurface) << "the back buffer is kept";
  EXPECT_EQ(pWindow->mPaints, PaintsWhileHidden) << "the map itself paints nothing";
  // The map's Expose shows the last frame.
  EXPECT_EQ(SPixel(pWindow, 60, 50), kRed);
  EXPECT_EQ(SPixel(pWindow, 15, 15), kRed);

  pWindow->Paint();
  SDrain();
  EXPECT_EQ(SPixel(pWindow, 15, 15), kGreen) << "the next frame draws the change";
  EXPECT_EQ(SPixel(pWindow, 29, 29), kGreen);
  EXPECT_EQ(SPixel(pWindow, 60, 50), kRed);
}

TEST_F(TWindowTest, TheWindowUnderThePointerFollowsCrossingsAndIsAskedForOnlyWithAButtonHeld)
{
  TRecordingWindow* pLeft = MakeWindow(nullptr, TWindow::kNormal);
  pLeft->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(100, 100));
  pLeft->Show(false, false);
  TRecordingWindow* pRight = MakeWindow(nullptr, TWindow::kNormal);
  pRight->SetClientPositionAndSize(TPointT<int>(200, 0), TPointT<int>(100, 100));
  pRight->Show(false, false);
  SDrain();
  ASSERT_TRUE(pLeft->IsVisible());
  ASSERT_TRUE(pRight->IsVisible());

  const auto MoveTo = [](int X, int Y)
  {
    XTestFakeMotionEvent(gXDisplay(), -1, X, Y, CurrentTime);
    SDrain();
  };
  const struct
  {
    int mX, mY;
    TWindow* mpUnder;
  } Cases[] = { { 50, 50, pLeft }, { 60, 40, pLeft }, { 250, 50, pRight }, { 150, 50, nullptr },
    { 10, 90, pLeft }, { 150, 300, nullptr } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mX << "," << Case.mY);
    MoveTo(Case.mX, Case.mY);
    const unsigned long Before = SRequestsSent();
    EXPECT_EQ(TWindow::SWindowUnderMouse(), Case.mpUnder);
    EXPECT_EQ(SRequestsSent(), Before) << "known from the events";
  }

  // A held button: moves come to the pressed window, the server is asked.
  MoveTo(50, 50);
  XTestFakeButtonEvent(SDisplay(), 1, True, CurrentTime);
  SDrain();
  MoveTo(250, 50);
  EXPECT_EQ(TWindow::SWindowUnderMouse(), pRight);
  MoveTo(150, 50);
  EXPECT_EQ(TWindow::SWindowUnderMouse(), nullptr);
  XTestFakeButtonEvent(SDisplay(), 1, False, CurrentTime);
  SDrain();
  MoveTo(60, 60);
  const unsigned long Before = SRequestsSent();
  EXPECT_EQ(TWindow::SWindowUnderMouse(), pLeft);
  EXPECT_EQ(SRequestsSent(), Before);

  // A window closed under the pointer is not reported.
  pLeft->Close();
  SDrain();
  EXPECT_EQ(TWindow::SWindowUnderMouse(), nullptr);
  MoveTo(150, 300);
}
