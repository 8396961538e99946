/*
 * Checks which pixels reach the screen when a window paints, is exposed or changes its scale. The
 * tests give the back buffer and the visible window different colours, trigger one path, and read
 * single pixels back from the server, so the colour tells where a pixel came from. Paint draws and
 * presents dirty rectangles, while an Expose copies from the back buffer, either at once or,
 * inside a TPaintFollowsScope for the window or its parent, with the Paint that follows. XSync
 * precedes the reads, so that the drawing requests have been carried out.
 */
#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

namespace
{
  // The values have the 0xRRGGBB form that SPixel returns; red is also the default fill colour of
  // TRecordingWindow.
  const unsigned long kRed = 0xFF0000;
  const unsigned long kGreen = 0x00FF00;
  const unsigned long kBlack = 0x000000;

  // Green in the back buffer only: the window does not show it yet.
  void SFillBackBufferGreen(TWindow* pWindow)
  {
    TSurface* pSurface = pWindow->Surface();
    // A failed ASSERT leaves just this helper, and the calling test goes on with an unfilled
    // buffer.
    ASSERT_TRUE(pSurface->Lock());
    ASSERT_TRUE(pSurface->LockPixels());
    pSurface->Fill(TColor(0, 255, 0));
    pSurface->UnlockPixels();
    pSurface->Unlock();
  }
}

TEST_F(TWindowTest, PaintPresentsTheFilledDirtyRectanglesInPixels)
{
  SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_TRUE(pWindow->IsVisible());
  ASSERT_NE(pWindow->Surface(), nullptr);

  // In units. At 200 percent the rectangle covers pixels 20 to 39 both ways: 10 * 2 is the first,
  // (10 + 10) * 2 = 40 the first outside. The cases probe both sides of these edges.
  pWindow->mFills = { TRectT<int>(10, 10, 10, 10) };
  pWindow->Paint();
  XSync(SDisplay(), False);

  const struct
  {
    int mX, mY;
    unsigned long mPixel;
  } Cases[] = {
    { 20, 20, kRed }, { 39, 39, kRed }, { 30, 25, kRed },
    { 19, 20, kBlack }, { 20, 19, kBlack }, { 40, 39, kBlack }, { 39, 40, kBlack },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(testing::Message() << Case.mX << "," << Case.mY);
    EXPECT_EQ(SPixel(pWindow, Case.mX, Case.mY), Case.mPixel);
  }
}

TEST_F(TWindowTest, PaintOfAnInvisibleWindowStillPaintsItsVisibleChildren)
{
  TRecordingWindow* pParent = MakeWindow(nullptr, TWindow::kNormal);
  TRecordingWindow* pChild = MakeWindow(pParent, TWindow::kPopup);
  pChild->Show(false, false);
  ASSERT_FALSE(pParent->IsVisible());
  ASSERT_TRUE(pChild->IsVisible());

  // Show may already have painted the child, so the count is taken here and compared with exactly
  // one more.
  const int ChildPaints = pChild->mPaints;
  pChild->mFills = { TRectT<int>(0, 0, 5, 5) };
  pChild->mFillColor = TColor(0, 255, 0);
  pParent->Paint();
  XSync(SDisplay(), False);

  EXPECT_EQ(pParent->mPaints, 0);
  EXPECT_EQ(pChild->mPaints, ChildPaints + 1);
  EXPECT_EQ(SPixel(pChild, 2, 2), kGreen);
}

TEST_F(TWindowTest, PaintThatThrowsLogsOnceAndKeepsThePreviousFrame)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  pWindow->mFills = { TRectT<int>(0, 0, 10, 10) };
  pWindow->Paint();

  pWindow->mThrowOnPaint = true;
  // The exception leaves DirtyRects before anything is drawn, and Paint has to catch it. The
  // second call shows that the same failure is not logged again.
  EXPECT_NO_THROW(pWindow->Paint());
  EXPECT_NO_THROW(pWindow->Paint());
  XSync(SDisplay(), False);
  EXPECT_EQ(SCount(SLogText(), "Painting a window failed: broken view"), 1);
  EXPECT_EQ(SPixel(pWindow, 5, 5), kRed);
  // The surface was unlocked on the way out.
  ASSERT_NE(pWindow->Surface(), nullptr);
  EXPECT_FALSE(pWindow->Surface()->IsLocked());
}

TEST_F(TWindowTest, PresentOfAnExposeGrowsByOneUnitAt200Percent)
{
  SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor200;
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_NE(pWindow->Surface(), nullptr);

  SFillBackBufferGreen(pWindow);
  // Black goes straight to the window, past the back buffer, so a green pixel afterwards must have
  // been copied by the Expose. 200 x 200 pixels are the whole window at this scale.
  XSetForeground(SDisplay(), pWindow->Impl()->GC(), 0);
  XFillRectangle(SDisplay(), pWindow->PlatformWindowHandle(), pWindow->Impl()->GC(), 0, 0, 200,
    200);
  XSync(SDisplay(), False);

  // Pixels (3, 3, 5, 5) are units (1, 1, 3, 3), grown to (0, 0, 5, 5).
  XEvent Event = {};
  Event.xexpose.type = Expose;
  Event.xexpose.window = pWindow->PlatformWindowHandle();
  Event.xexpose.x = 3;
  Event.xexpose.y = 3;
  Event.xexpose.width = 5;
  Event.xexpose.height = 5;
  SDeliver(pWindow, Event);
  XSync(SDisplay(), False);

  // Five units from 0 are pixels 0 to 9, so 9 is the last green pixel and 10 the first that stays
  // black.
  EXPECT_EQ(SPixel(pWindow, 0, 0), kGreen);
  EXPECT_EQ(SPixel(pWindow, 9, 9), kGreen);
  EXPECT_EQ(SPixel(pWindow, 10, 9), kBlack);
  EXPECT_EQ(SPixel(pWindow, 9, 10), kBlack);
}

TEST_F(TWindowTest, ScaleChangeKeepsPixelsOrUnitsByKind)
{
  TGraphPort::TMonitorLayout Layout;
  Layout.mDesktopWorkArea = TRectT<int>(0, 0, 1000, 700);
  Layout.mMonitors.Append(TRectT<int>(0, 0, 1024, 768));
  Layout.mWorkAreas.Append(TRectT<int>(0, 0, 1000, 700));
  Layout.mResolutions.Append(96);
  // The work area is smaller than the monitor, so a size limited by 1000 x 700 can be told from
  // one limited by 1024 x 768. TearDown removes the layout again.
  TGraphPort::SSetMonitorLayout(&Layout);

  const struct
  {
    const char* mName;
    int mType;
    bool mResizable;
    TPointT<int> mSize;
    TPointT<int> mMinimum;
    TPointT<int> mPixelsAfter;
  } Cases[] = {
    { "editor", TWindow::kEmbedded, false, TPointT<int>(300, 200), TPointT<int>(0, 0),
      TPointT<int>(300, 200) },
    { "menu", TWindow::kPopup, false, TPointT<int>(300, 200), TPointT<int>(0, 0),
      TPointT<int>(300, 200) },
    { "tool tip", TWindow::kToolTip, false, TPointT<int>(300, 200), TPointT<int>(0, 0),
      TPointT<int>(300, 200) },
    { "fixed dialog", TWindow::kDialog, false, TPointT<int>(300, 200), TPointT<int>(0, 0),
      TPointT<int>(600, 400) },
    { "resizable", TWindow::kNormal, true, TPointT<int>(800, 600), TPointT<int>(550, 300),
      TPointT<int>(1100, 700) },
  };
  std::vector<TWindow*> Windows;
  for (const auto& Case : Cases)
  {
    TWindow* pWindow = MakeWindow(nullptr, Case.mType);
    pWindow->SetResizable(Case.mResizable);
    pWindow->SetMinimumSize(Case.mMinimum);
    pWindow->SetClientSize(Case.mSize);
    Windows.push_back(pWindow);
  }

  // The windows were made at 100 percent; setting the preference is all it takes to rescale them.
  SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor200;
  XSync(SDisplay(), False);

  for (size_t i = 0; i < Windows.size(); ++i)
  {
    SCOPED_TRACE(Cases[i].mName);
    EXPECT_EQ(Windows[i]->ScaleFactor(), TFraction(8, 4));
    // The resizable case combines three rules. 800 x 600 units double to 1600 x 1200 pixels, the
    // work area cuts that to 1000 x 700, and the minimum of 550 x 300 units, 1100 x 600 pixels,
    // raises the width again: 1100 x 700.
    EXPECT_EQ(SXSize(Windows[i]->PlatformWindowHandle()), Cases[i].mPixelsAfter);
  }
}

TEST_F(TWindowTest, PresentRectIsClippedToTheWindowsOwnBackBuffer)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_NE(pWindow->Surface(), nullptr);
  SFillBackBufferGreen(pWindow);
  TSurface* pSurface = pWindow->Surface();

  // 50 x 50 at (90, 90) of a 100 x 100 buffer: only 10 x 10 are copied.
  TSingleton<TGraphPort>::SInstance()->PresentRect(pWindow, TPointT<int>(90, 90), pSurface,
    TRectT<int>(0, 0, 50, 50));
  XSync(SDisplay(), False);
  // Pixels 90 to 99 are the copied corner; 89 lies just before it and keeps its black.
  EXPECT_EQ(SPixel(pWindow, 95, 95), kGreen);
  EXPECT_EQ(SPixel(pWindow, 89, 89), kBlack);
}

namespace
{
  // An Expose of the window's top left 10 x 10 pixels, over a black window
  // whose back buffer is green.
  void SExposeOverBlack(TWindow* pWindow)
  {
    XSetForeground(gXDisplay(), pWindow->Impl()->GC(), 0);
    XFillRectangle(gXDisplay(), pWindow->PlatformWindowHandle(), pWindow->Impl()->GC(), 0, 0,
      100, 100);
    XSync(gXDisplay(), False);
    XEvent Event = {};
    Event.xexpose.type = Expose;
    Event.xexpose.window = pWindow->PlatformWindowHandle();
    Event.xexpose.width = 10;
    Event.xexpose.height = 10;
    // The event goes to the handler directly and not through the queue, so the caller's scope is
    // in force while it is handled. Its x and y stay 0 from the initialization.
    pWindow->Impl()->ProcessXEvent(&Event);
    XSync(gXDisplay(), False);
  }
}

TEST_F(TWindowTest, ExposeWaitsForThePaintThatFollowsTheEventPump)
{
  enum { kNone, kItself, kItsParent, kAnotherWindow };
  const struct
  {
    const char* mpName;
    int mScope;
    bool mWaits;
  } Cases[] = {
    { "no pump of a frame", kNone, false },
    { "the frame paints the window", kItself, true },
    { "the frame paints its parent", kItsParent, true },
    { "the frame paints another window", kAnotherWindow, false },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    TRecordingWindow* pParent = MakeWindow(nullptr, TWindow::kNormal);
    TRecordingWindow* pWindow = MakeWindow(pParent, TWindow::kPopup);
    TRecordingWindow* pOther = MakeWindow(nullptr, TWindow::kNormal);
    pWindow->Show(false, false);
    ASSERT_TRUE(pWindow->IsVisible());
    ASSERT_NE(pWindow->Surface(), nullptr);
    SFillBackBufferGreen(pWindow);

    // With kNone the pointer is null, which announces that no paint follows.
    TWindow* pPainted = Case.mScope == kItself ? pWindow :
      Case.mScope == kItsParent ? pParent : Case.mScope == kAnotherWindow ? pOther : nullptr;
    {
      const TWindow::TPaintFollowsScope PaintFollows(pPainted);
      SExposeOverBlack(pWindow);
      EXPECT_EQ(SPixel(pWindow, 5, 5), Case.mWaits ? kBlack : kGreen);
    }
    // The frame draws nothing, yet shows the exposed area.
    (pPainted ? pPainted : pWindow)->Paint();
    XSync(SDisplay(), False);
    EXPECT_EQ(SPixel(pWindow, 5, 5), kGreen);
    // Pixel 15 lies outside the 10 x 10 exposed pixels, even grown by a unit, so black shows that
    // the whole buffer was not copied.
    EXPECT_EQ(SPixel(pWindow, 15, 15), kBlack);
    pWindow->Close();
    pOther->Close();
    pParent->Close();
  }
}

TEST_F(TWindowTest, WaitingExposeGoesUpWhenNoPaintFollowsAnyMore)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_NE(pWindow->Surface(), nullptr);
  SFillBackBufferGreen(pWindow);

  const TWindow::TPaintFollowsScope PaintFollows(pWindow);
  SExposeOverBlack(pWindow);
  EXPECT_EQ(SPixel(pWindow, 5, 5), kBlack);
  {
    // A pump of its own (a modal loop's) is not followed by that Paint.
    const TWindow::TPaintFollowsScope NoPaintFollows(nullptr);
    XSync(SDisplay(), False);
    // Opening the inner scope is what puts the waiting area on screen; no Paint or further event
    // has come in between.
    EXPECT_EQ(SPixel(pWindow, 5, 5), kGreen);
    EXPECT_FALSE(TWindow::SPaintFollows(pWindow));
  }
  // The scopes nest: the end of the inner one brings back the window announced by the outer one.
  EXPECT_TRUE(TWindow::SPaintFollows(pWindow));
}

TEST_F(TWindowTest, WaitingExposeGoesUpWhenThePaintThrows)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_NE(pWindow->Surface(), nullptr);
  SFillBackBufferGreen(pWindow);
  {
    const TWindow::TPaintFollowsScope PaintFollows(pWindow);
    SExposeOverBlack(pWindow);
  }
  // DirtyRects will throw, so this Paint has no rectangles to present. The waiting area must be
  // copied all the same, or the window would stay black there.
  pWindow->mThrowOnPaint = true;
  EXPECT_NO_THROW(pWindow->Paint());
  XSync(SDisplay(), False);
  EXPECT_EQ(SPixel(pWindow, 5, 5), kGreen);
}

TEST_F(TWindowTest, ExposedAreaTheFrameDrawsShowsTheNewFrame)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_NE(pWindow->Surface(), nullptr);
  SFillBackBufferGreen(pWindow);
  {
    const TWindow::TPaintFollowsScope PaintFollows(pWindow);
    SExposeOverBlack(pWindow);
  }
  pWindow->mFills = { TRectT<int>(0, 0, 20, 20) };
  pWindow->Paint();
  XSync(SDisplay(), False);
  // Red and not green means that the exposed area was shown with the new drawing in it, not with
  // the old buffer. Pixel 15 was not exposed and comes from the dirty rectangle alone.
  EXPECT_EQ(SPixel(pWindow, 5, 5), kRed);
  EXPECT_EQ(SPixel(pWindow, 15, 15), kRed);
}
