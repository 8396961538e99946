#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

#include "Framework/Application/Source/WindowGlue.h"

#include <optional>

namespace
{
  // A host's editor window: mapped, on the test's side of the connection.
  class THostWindow
  {
  public:
    THostWindow()
    {
      Display* pDisplay = gXDisplay();
      mWindow = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 400, 300, 0,
        0, 0);
      XMapWindow(pDisplay, mWindow);
      XSync(pDisplay, False);
    }
    ~THostWindow() { Destroy(); }

    void Destroy()
    {
      if (mWindow)
      {
        XDestroyWindow(gXDisplay(), mWindow);
        XSync(gXDisplay(), False);
        mWindow = 0;
      }
    }

    // The children of the host window that the server shows.
    std::vector<Window> MappedChildren() const
    {
      std::vector<Window> Mapped;
      Window Root = 0;
      Window Parent = 0;
      Window* pChildren = nullptr;
      unsigned int Count = 0;
      if (XQueryTree(gXDisplay(), mWindow, &Root, &Parent, &pChildren, &Count))
      {
        for (unsigned int i = 0; i < Count; ++i)
        {
          XWindowAttributes Attributes;
          if (XGetWindowAttributes(gXDisplay(), pChildren[i], &Attributes) &&
              Attributes.map_state != IsUnmapped)
          {
            Mapped.push_back(pChildren[i]);
          }
        }
        if (pChildren)
        {
          XFree(pChildren);
        }
      }
      return Mapped;
    }

    Window mWindow = 0;
  };

  // A clock the test moves; every stamp reads it. It starts past the real
  // one, so that stamps made before it are not in its future.
  class TSetClockScope
  {
  public:
    TSetClockScope()
    {
      timespec Now;
      TTimeStamp::SReadMonotonicClock(&Now);
      sNowMs = (long)Now.tv_sec * 1000 + Now.tv_nsec / 1000000 + 1000;
      TTimeStamp::SSetClock(&SRead);
    }
    ~TSetClockScope() { TTimeStamp::SSetClock(nullptr); }
    static void SAdvance(long Milliseconds) { sNowMs += Milliseconds; }

  private:
    static void SRead(timespec* pNow)
    {
      pNow->tv_sec = (time_t)(sNowMs / 1000);
      pNow->tv_nsec = (sNowMs % 1000) * 1000000L;
    }

    static inline long sNowMs = 0;
  };

  int SMapState(Display* pDisplay, Window XWindow)
  {
    XWindowAttributes Attributes;
    return XGetWindowAttributes(pDisplay, XWindow, &Attributes) ? Attributes.map_state : -1;
  }

  Window SParentOf(Display* pDisplay, Window XWindow)
  {
    Window Root = 0;
    Window Parent = 0;
    Window* pChildren = nullptr;
    unsigned int Count = 0;
    if (!XQueryTree(pDisplay, XWindow, &Root, &Parent, &pChildren, &Count))
    {
      return 0;
    }
    if (pChildren)
    {
      XFree(pChildren);
    }
    return Parent;
  }

  Window SInputFocus()
  {
    Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(gXDisplay(), &Focus, &Revert);
    return Focus;
  }
}

TEST_F(TWindowTest, EmbeddedEditorIsAMappedChildAtTheHostsCorner)
{
  THostWindow Host;
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(200, 150));
  TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Host.mWindow, 0, false, 0));
  ASSERT_TRUE(pGlue->IsAttached());

  EXPECT_EQ(Host.MappedChildren(), std::vector<Window>({ pEditor->PlatformWindowHandle() }));
  XWindowAttributes Attributes;
  ASSERT_TRUE(XGetWindowAttributes(SDisplay(), pEditor->PlatformWindowHandle(), &Attributes));
  EXPECT_EQ(TPointT<int>(Attributes.x, Attributes.y), TPointT<int>(0, 0));
  EXPECT_TRUE(pEditor->IsShown());

  // Without keyboard focus it is not activated, and refuses until allowed.
  EXPECT_FALSE(pEditor->IsActive());
  EXPECT_FALSE(pEditor->CanBeActivated());
  pGlue->SetKeyboardFocusMode(true);
  EXPECT_TRUE(pEditor->CanBeActivated());

  // Closed, nothing of it stays inside the host window.
  pEditor->Close();
  pGlue = nullptr;
  EXPECT_TRUE(Host.MappedChildren().empty());
}

TEST_F(TWindowTest, EmbeddedEditorTakesTheInputFocusOnlyWithFlagOne)
{
  const struct
  {
    unsigned int mFlags;
    bool mHasInputFocus;
  } Cases[] = { { 1, true }, { 0, false } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mFlags);
    THostWindow Host;
    XSetInputFocus(SDisplay(), PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(SDisplay(), False);
    TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
    TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Host.mWindow, 0, true, Case.mFlags));
    ASSERT_TRUE(pGlue->IsAttached());
    SDrain();
    EXPECT_EQ(SInputFocus() == pEditor->PlatformWindowHandle(), Case.mHasInputFocus);

    // A click activates it; only the flag makes it take the X focus.
    XSetInputFocus(SDisplay(), PointerRoot, RevertToPointerRoot, CurrentTime);
    SDrain();
    SDeliver(pEditor, SButton(pEditor, ButtonPress, 1, 1000, 5, 5));
    SDrain();
    EXPECT_EQ(SInputFocus() == pEditor->PlatformWindowHandle(), Case.mHasInputFocus);
    EXPECT_TRUE(pEditor->IsActive());
    pEditor->Close();
  }
}

TEST_F(TWindowTest, HostWindowGoneBeforeTheGlueIsWaitedForAndThenAReportedFailure)
{
  THostWindow Host;
  const Window Gone = Host.mWindow;
  Host.Destroy();
  const TSetClockScope Clock;
  const std::string Failure = "Failed to embed the editor into the host window";
  const std::string Waiting = "does not exist (yet): the editor waits for it";
  const int FailuresBefore = SCount(SLogText(), Failure);
  const int WaitingBefore = SCount(SLogText(), Waiting);
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  const Window Editor = pEditor->PlatformWindowHandle();

  // The server cannot tell a window gone from one not made yet: waited for.
  TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Gone, 0, true, 1));
  EXPECT_FALSE(pGlue->IsAttached());
  EXPECT_TRUE(pGlue->IsWaitingForHostWindow());
  EXPECT_FALSE(pEditor->IsShown());
  EXPECT_EQ(SCount(SLogText(), Waiting), WaitingBefore + 1);

  // Tries up to 5 s after the glue was made find nothing and show nothing.
  for (const long Step : { 1000L, 3900L })
  {
    SCOPED_TRACE(Step);
    TSetClockScope::SAdvance(Step);
    EXPECT_FALSE(pGlue->AttachToLateHostWindow());
    EXPECT_TRUE(pGlue->IsWaitingForHostWindow());
    EXPECT_EQ(SMapState(SDisplay(), Editor), IsUnmapped);
    EXPECT_EQ(SCount(SLogText(), Failure), FailuresBefore);
  }

  // Past them it gives up, once.
  TSetClockScope::SAdvance(200);
  EXPECT_FALSE(pGlue->AttachToLateHostWindow());
  EXPECT_FALSE(pGlue->IsWaitingForHostWindow());
  EXPECT_FALSE(pGlue->IsAttached());
  EXPECT_FALSE(pGlue->AttachToLateHostWindow());
  EXPECT_EQ(SCount(SLogText(), Failure), FailuresBefore + 1);
  EXPECT_FALSE(pEditor->IsShown());
  EXPECT_EQ(SMapState(SDisplay(), Editor), IsUnmapped);

  // The connection is still usable.
  SDrain();
  EXPECT_TRUE(pEditor->IsOpen());
}

TEST_F(TWindowTest, HostWindowOfAnUnflushedConnectionIsEmbeddedOnceItReachesTheServer)
{
  Display* pHost = XOpenDisplay(XDisplayString(SDisplay()));
  ASSERT_NE(pHost, nullptr);
  // Made and mapped, but still in the host's output buffer.
  const Window Parent = XCreateSimpleWindow(pHost, DefaultRootWindow(pHost), 0, 0, 300, 200,
    0, 0, 0);
  XMapWindow(pHost, Parent);
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(200, 150));
  const Window Editor = pEditor->PlatformWindowHandle();

  TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Parent, 0, false, 0));
  EXPECT_FALSE(pGlue->IsAttached());
  ASSERT_TRUE(pGlue->IsWaitingForHostWindow());
  EXPECT_FALSE(pGlue->AttachToLateHostWindow());
  // Meanwhile it is no window on the desktop.
  EXPECT_EQ(SMapState(SDisplay(), Editor), IsUnmapped);
  EXPECT_FALSE(pEditor->IsShown());

  XSync(pHost, False);
  ASSERT_TRUE(pGlue->AttachToLateHostWindow());
  EXPECT_TRUE(pGlue->IsAttached());
  EXPECT_FALSE(pGlue->IsWaitingForHostWindow());
  SDrain();
  EXPECT_EQ(SParentOf(pHost, Editor), Parent);
  EXPECT_EQ(SMapState(pHost, Editor), IsViewable);
  EXPECT_TRUE(pEditor->IsShown());
  XWindowAttributes Attributes;
  ASSERT_TRUE(XGetWindowAttributes(pHost, Editor, &Attributes));
  EXPECT_EQ(TPointT<int>(Attributes.x, Attributes.y), TPointT<int>(0, 0));

  // It draws, as the host's connection reads it back.
  pEditor->mFills = { TRectT<int>(10, 10, 20, 20) };
  pEditor->Paint();
  XSync(SDisplay(), False);
  XImage* pImage = XGetImage(pHost, Parent, 15, 15, 1, 1, AllPlanes, ZPixmap);
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(XGetPixel(pImage, 0, 0) & 0xFFFFFF, 0xFF0000ul);
  XDestroyImage(pImage);

  pEditor->Close();
  pGlue = nullptr;
  SDrain();
  XDestroyWindow(pHost, Parent);
  XCloseDisplay(pHost);
}

TEST_F(TWindowTest, OpenPopupTakesEscapeWhereverThePointerIs)
{
  const std::vector<TRecordingWindow::TKey> Keys = PopupKeysWhileThePointerIsElsewhere(false);
  ASSERT_FALSE(Keys.empty());
  EXPECT_EQ(Keys.front().mType, TKeyboardEvent::kKeyDown);
  EXPECT_EQ(SCount(SLogText(), "XGrabKeyboard FAILED"), 0);
}

TEST_F(TWindowTest, ClickedEmbeddedWindowIsActiveWhileThePointerStaysOverIt)
{
  THost Host;
  ASSERT_NE(Host.mpDisplay, nullptr);
  // The X focus on a window outside the editor's top-level.
  Host.Focus(Host.mOther);
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
  TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Host.mParent, 0, false, 0));
  Host.MoveTo(pEditor->PlatformWindowHandle(), 50, 50);
  SFrame();
  EXPECT_FALSE(pEditor->IsActive());

  // Active when the click's own handlers run, which may open a pop-up.
  Host.Click();
  SDrain();
  EXPECT_TRUE(pEditor->IsActive());
  SFrame();
  EXPECT_TRUE(pEditor->IsActive());
  // Over its own pop-up it stays active.
  TRecordingWindow* pPopup = MakeWindow(pEditor, TWindow::kPopup);
  pPopup->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 80));
  pPopup->Show(false, true);
  Host.MoveTo(pPopup->PlatformWindowHandle(), 10, 10);
  SFrame();
  SFrame();
  EXPECT_TRUE(pPopup->IsOpen());

  // The pointer leaves for the host: the activation ends, the pop-up closes.
  Host.MoveTo(Host.mOther, 100, 100);
  SFrame();
  EXPECT_FALSE(pPopup->IsOpen());
  EXPECT_FALSE(pEditor->IsActive());

  pEditor->Close();
  pGlue = nullptr;
  SDrain();
}

namespace
{
  // A host on a connection of its own and the editor's window embedded into
  // the host's parent as the glue does it; the editor is closed before the
  // host's windows go.
  class TEmbeddedWindowTest : public TWindowTest
  {
  protected:
    void TearDown() override
    {
      if (mpEditor)
      {
        mpEditor->Close();
      }
      mpGlue = nullptr;
      SDrain();
      mHost.reset();
      TWindowTest::TearDown();
    }

    THost& MakeHost()
    {
      mHost.emplace();
      return *mHost;
    }

    // The embedded editor after its first frame; null when the glue failed.
    TRecordingWindow* Embed(Window Parent)
    {
      mpEditor = MakeWindow(nullptr, TWindow::kEmbedded);
      mpEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
      mpGlue = new TWindowGlue(mpEditor, Parent, 0, false, 0);
      if (!mpGlue->IsAttached())
      {
        return nullptr;
      }
      SFrame();
      return mpEditor;
    }

  private:
    std::optional<THost> mHost;
    TRecordingWindow* mpEditor = nullptr;
    TPtr<TWindowGlue> mpGlue;
  };
}

TEST_F(TEmbeddedWindowTest, FollowsTheFocusInAndOutOfTheHostsTopLevel)
{
  THost& Host = MakeHost();
  ASSERT_NE(Host.mpDisplay, nullptr);
  Host.Focus(Host.mOther);
  TRecordingWindow* pEditor = Embed(Host.mParent);
  ASSERT_NE(pEditor, nullptr);
  EXPECT_FALSE(pEditor->IsActive());

  // The host's windows send the editor's window no focus event of its own;
  // each step is judged in the frame after it.
  const struct
  {
    const char* mName;
    Window mFocus;
    // Moves the editor's parent into the other top-level first.
    bool mMoveParentToOther;
    bool mIsActive;
  } Steps[] = {
    { "host's focus proxy", Host.mProxy, false, true },
    { "another top-level", Host.mOther, false, false },
    { "host's top-level", Host.mTopLevel, false, true },
    { "host's top-level again", Host.mTopLevel, false, true },
    { "editor's parent", Host.mParent, false, true },
    { "another top-level again", Host.mOther, false, false },
    // Following the pointer, the server's own focus events decide.
    { "pointer root", PointerRoot, false, false },
    { "host's focus proxy after pointer root", Host.mProxy, false, true },
    // The other top-level becomes the host's top-level.
    { "parent moved, other top-level", Host.mOther, true, true },
    { "old top-level's proxy", Host.mProxy, false, false },
    { "new top-level's child", Host.mParent, false, true },
  };
  for (const auto& Step : Steps)
  {
    SCOPED_TRACE(Step.mName);
    if (Step.mMoveParentToOther)
    {
      XReparentWindow(Host.mpDisplay, Host.mParent, Host.mOther, 0, 0);
      XSync(Host.mpDisplay, False);
    }
    Host.Focus(Step.mFocus);
    SFrame();
    EXPECT_EQ(pEditor->IsActive(), Step.mIsActive);
    // Kept until the focus moves again.
    SFrame();
    EXPECT_EQ(pEditor->IsActive(), Step.mIsActive);
  }
}

TEST_F(TEmbeddedWindowTest, KnowsFromEventsWhetherItIsShownOnScreen)
{
  THost& Host = MakeHost();
  ASSERT_NE(Host.mpDisplay, nullptr);
  TRecordingWindow* pEditor = Embed(Host.mParent);
  ASSERT_NE(pEditor, nullptr);
  EXPECT_TRUE(pEditor->IsShownOnScreen());
  const Window Editor = pEditor->PlatformWindowHandle();

  enum TAction { kUnmap, kMap, kMoveParentToOther };
  const struct
  {
    const char* mName;
    TAction mAction;
    Window mWindow;
    bool mIsShown;
  } Steps[] = {
    { "host's top-level unmapped", kUnmap, Host.mTopLevel, false },
    { "host's top-level mapped", kMap, Host.mTopLevel, true },
    { "editor's parent unmapped", kUnmap, Host.mParent, false },
    { "editor's parent mapped", kMap, Host.mParent, true },
    { "editor unmapped by the host", kUnmap, Editor, false },
    { "editor mapped by the host", kMap, Editor, true },
    { "parent moved into the other top-level", kMoveParentToOther, Host.mParent, true },
    { "other top-level unmapped", kUnmap, Host.mOther, false },
    { "other top-level mapped", kMap, Host.mOther, true },
  };
  for (const auto& Step : Steps)
  {
    SCOPED_TRACE(Step.mName);
    switch (Step.mAction)
    {
    case kUnmap:
      XUnmapWindow(Host.mpDisplay, Step.mWindow);
      break;
    case kMap:
      XMapWindow(Host.mpDisplay, Step.mWindow);
      break;
    case kMoveParentToOther:
      XReparentWindow(Host.mpDisplay, Step.mWindow, Host.mOther, 0, 0);
      break;
    }
    XSync(Host.mpDisplay, False);
    // A manager may map a top-level later.
    for (int Try = 0; Try < 6000 && Host.Viewable(Editor) != Step.mIsShown; ++Try)
    {
      usleep(10000);
    }
    ASSERT_EQ(Host.Viewable(Editor), Step.mIsShown);
    SFrame();
    EXPECT_EQ(pEditor->IsShownOnScreen(), Step.mIsShown);
    SFrame();
    EXPECT_EQ(pEditor->IsShownOnScreen(), Step.mIsShown);
  }
}

TEST_F(TEmbeddedWindowTest, FollowsItsWmStateFromPropertyEvents)
{
  THost& Host = MakeHost();
  ASSERT_NE(Host.mpDisplay, nullptr);
  TRecordingWindow* pEditor = Embed(Host.mParent);
  ASSERT_NE(pEditor, nullptr);
  EXPECT_FALSE(pEditor->IsMinimized());
  const Window Editor = pEditor->PlatformWindowHandle();
  const Atom WmState = XInternAtom(Host.mpDisplay, "WM_STATE", False);

  // Another client writes the property; the editor's window hears of it
  // by its own property events, and the next frame judges by them.
  const struct
  {
    const char* mName;
    long mState;
    bool mIsMinimized;
  } Steps[] = {
    { "iconic", IconicState, true },
    { "normal", NormalState, false },
    { "iconic again", IconicState, true },
    { "removed", -1, false },
  };
  for (const auto& Step : Steps)
  {
    SCOPED_TRACE(Step.mName);
    if (Step.mState < 0)
    {
      XDeleteProperty(Host.mpDisplay, Editor, WmState);
    }
    else
    {
      const long Data[2] = { Step.mState, 0 };
      XChangeProperty(Host.mpDisplay, Editor, WmState, WmState, 32, PropModeReplace,
        (const unsigned char*)Data, 2);
    }
    XSync(Host.mpDisplay, False);
    SFrame();
    EXPECT_EQ(pEditor->IsMinimized(), Step.mIsMinimized);
    SFrame();
    EXPECT_EQ(pEditor->IsMinimized(), Step.mIsMinimized);
  }
}
