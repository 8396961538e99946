#include "Framework/Application/Test/XWindows/WindowTestSupport.h"

#include "Framework/Application/Source/CursorImplX11.h"
#include "Framework/Graphics/Source/Cursor.h"

#include <X11/keysym.h>

namespace
{
  // A cursor whose left button the test holds down.
  class TTestCursor : public TCursor
  {
  public:
    static TCursor* SCreate() { return new TTestCursor(); }

    int Shape() const override { return mShape; }
    void SetShape(int Shape) override { mShape = Shape; }
    TPointT<int> MousePosition() const override { return TPointT<int>(0, 0); }
    void SetMousePosition(const TPointT<int>&) override { }
    bool IsLeftButtonDown() const override { return sLeftButtonDown; }
    bool IsRightButtonDown() const override { return false; }
    bool IsMiddleButtonDown() const override { return false; }

    static inline bool sLeftButtonDown = false;
    int mShape = 0;
  };

  struct TPress
  {
    unsigned int mButton;
    Time mTime;
    int mX;
    int mY;
    int mExpectedType;
  };

  std::vector<int> STypes(const std::vector<TRecordingWindow::TMouse>& Events)
  {
    std::vector<int> Types;
    for (const auto& rEvent : Events)
    {
      Types.push_back(rEvent.mType);
    }
    return Types;
  }
}

TEST_F(TWindowTest, PressesFormClickSeriesByTimeAndDistance)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  ASSERT_TRUE(pWindow->IsVisible());

  const struct
  {
    const char* mName;
    std::vector<TPress> mPresses;
  } Cases[] = {
    { "250 ms and 2 pixels apart, then a third, then 300 ms later",
      { { 1, 100000, 10, 10, 1 }, { 1, 100250, 12, 10, 7 }, { 1, 100500, 10, 10, 1 },
        { 1, 100800, 10, 10, 1 } } },
    { "3 pixels either side of the first press",
      { { 1, 200000, 20, 20, 1 }, { 1, 200100, 23, 20, 7 }, { 1, 200200, 17, 20, 1 } } },
    { "4 pixels apart never pair",
      { { 1, 300000, 20, 20, 1 }, { 1, 300100, 24, 20, 1 }, { 1, 300200, 20, 24, 1 } } },
    { "a wheel press counts as the first click",
      { { 4, 400000, 30, 30, 10 }, { 1, 400100, 30, 30, 7 } } },
    { "right and middle buttons",
      { { 3, 500000, 5, 5, 2 }, { 3, 500100, 5, 5, 8 }, { 2, 600000, 5, 5, 3 },
        { 2, 600100, 5, 5, 9 } } },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    pWindow->mMouse.clear();
    std::vector<int> Expected;
    for (const TPress& Press : Case.mPresses)
    {
      SDeliver(pWindow, SButton(pWindow, ButtonPress, Press.mButton, Press.mTime, Press.mX,
        Press.mY));
      Expected.push_back(Press.mExpectedType);
    }
    EXPECT_EQ(STypes(pWindow->mMouse), Expected);
  }

  pWindow->mMouse.clear();
  SDeliver(pWindow, SButton(pWindow, ButtonRelease, 1, 700000, 7, 9));
  ASSERT_EQ(pWindow->mMouse.size(), 1u);
  EXPECT_EQ(pWindow->mMouse[0].mType, TMouseEvent::kLeftButtonUp);
  EXPECT_EQ(pWindow->mMouse[0].mPosition, TPointT<int>(7, 9));
}

TEST_F(TWindowTest, HeldKeyRepeatsAsPairsOnlyForTextInput)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, true);
  ASSERT_TRUE(pWindow->IsVisible());
  SDrain();
  const int Keycode = XKeysymToKeycode(SDisplay(), XK_a);

  const struct
  {
    bool mTextFieldFocused;
    std::vector<std::pair<int, bool> > mExpected;
  } Cases[] = {
    { true, { { 0, false }, { 1, true }, { 0, true }, { 1, true }, { 0, true }, { 1, false } } },
    { false, { { 0, false }, { 1, false } } },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mTextFieldFocused);
    pWindow->mCanOverrideShortcuts = !Case.mTextFieldFocused;
    pWindow->mKeys.clear();
    Time When = 5000;
    SDeliver(pWindow, SKey(pWindow, KeyPress, Keycode, When));
    for (int Repeat = 0; Repeat < 2; ++Repeat)
    {
      When += 30;
      // The repeated press waits in the queue behind its release.
      XEvent Press = SKey(pWindow, KeyPress, Keycode, When + 1);
      XSendEvent(SDisplay(), pWindow->PlatformWindowHandle(), False, KeyPressMask, &Press);
      XSync(SDisplay(), False);
      SDeliver(pWindow, SKey(pWindow, KeyRelease, Keycode, When));
    }
    SDeliver(pWindow, SKey(pWindow, KeyRelease, Keycode, When + 200));
    SDrain();

    std::vector<std::pair<int, bool> > Got;
    for (const auto& rKey : pWindow->mKeys)
    {
      Got.push_back({ rKey.mType, rKey.mIsAutoRepeat });
    }
    EXPECT_EQ(Got, Case.mExpected);
  }
}

TEST_F(TWindowTest, RightControlLeavesTheTrackedFlagsWhenMappable)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, true);
  SDrain();
  const int Keycode = XKeysymToKeycode(SDisplay(), XK_Control_R);
  ASSERT_NE(Keycode, 0);

  const struct
  {
    bool mMappable;
    int mFlagsAfterPress;
  } Cases[] = { { true, 0 }, { false, 2 } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mMappable);
    SPrefs()->mUseRightSideModifiersAsMappableKeys = Case.mMappable;
    gModifierKeyFlags = 0;
    SDeliver(pWindow, SKey(pWindow, KeyPress, Keycode, 9000));
    EXPECT_EQ(gModifierKeyFlags, Case.mFlagsAfterPress);
    SDeliver(pWindow, SKey(pWindow, KeyRelease, Keycode, 9500));
    EXPECT_EQ(gModifierKeyFlags, 0);
  }
}

TEST_F(TWindowTest, LeavingAWindowSendsItOneMoveOutsideUnlessAButtonIsHeld)
{
  // The start-up made the real cursor: this case reports buttons itself.
  gDestroyCursor();
  gSetCursorFactory(&TTestCursor::SCreate);
  gCreateCursor();
  TRecordingWindow* pFirst = MakeWindow(nullptr, TWindow::kNormal);
  TRecordingWindow* pSecond = MakeWindow(nullptr, TWindow::kNormal);
  pSecond->SetClientPosition(TPointT<int>(300, 0));
  pFirst->Show(false, false);
  pSecond->Show(false, false);
  ASSERT_TRUE(pFirst->IsVisible() && pSecond->IsVisible());

  const struct
  {
    bool mButtonHeld;
    int mLeaveNotices;
  } Cases[] = { { false, 1 }, { true, 0 } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mButtonHeld);
    TTestCursor::sLeftButtonDown = false;
    SDeliver(pFirst, SMotion(pFirst, 5, 5));
    TTestCursor::sLeftButtonDown = Case.mButtonHeld;
    pFirst->mMouse.clear();
    SDeliver(pSecond, SMotion(pSecond, 5, 5));
    SDeliver(pSecond, SMotion(pSecond, 6, 6));
    int Notices = 0;
    for (const auto& rEvent : pFirst->mMouse)
    {
      Notices += (rEvent.mType == TMouseEvent::kMoved &&
        rEvent.mPosition == TPointT<int>(-1, -1)) ? 1 : 0;
    }
    EXPECT_EQ(Notices, Case.mLeaveNotices);
    EXPECT_EQ(pFirst->mMouse.size(), (size_t)Case.mLeaveNotices);
  }
  TTestCursor::sLeftButtonDown = false;
  mWindows.clear();
  gDestroyCursor();
  gSetCursorFactory(&TCursorImpl::SCreateInstance);
  gCreateCursor();
}

TEST_F(TWindowTest, FocusWithinTheInstanceSendsNoActivationEvents)
{
  TActivationListener Listener;
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kNormal);
  TRecordingWindow* pPopup = MakeWindow(pEditor, TWindow::kPopup);
  pEditor->Show(false, false);
  pPopup->SetClientPosition(TPointT<int>(300, 300));
  pPopup->Show(false, false);
  SDrain();
  TSingleton<TApplicationEventQueue>::SInstance()->DispatchQueuedEvents();
  Listener.mActivated = Listener.mDeactivated = 0;

  // To the editor's own pop-up: its FocusIn waits in the queue.
  SDeliver(pEditor, SFocus(pEditor, FocusIn));
  XSync(SDisplay(), False);
  TSingleton<TApplicationEventQueue>::SInstance()->DispatchQueuedEvents();
  Listener.mActivated = Listener.mDeactivated = 0;
  XEvent In = SFocus(pPopup, FocusIn);
  XSendEvent(SDisplay(), pPopup->PlatformWindowHandle(), False, FocusChangeMask, &In);
  XSync(SDisplay(), False);
  const int PopupFocusGained = pPopup->mFocusGained;
  SDeliver(pEditor, SFocus(pEditor, FocusOut));
  TSingleton<TApplicationEventQueue>::SInstance()->DispatchQueuedEvents();
  EXPECT_EQ(Listener.mActivated, 0);
  EXPECT_EQ(Listener.mDeactivated, 0);
  EXPECT_EQ(pPopup->mFocusGained, PopupFocusGained + 1);

  // To a foreign window: nothing waits behind the FocusOut.
  SDeliver(pEditor, SFocus(pEditor, FocusIn));
  SDrain();
  TSingleton<TApplicationEventQueue>::SInstance()->DispatchQueuedEvents();
  Listener.mActivated = Listener.mDeactivated = 0;
  SDeliver(pEditor, SFocus(pEditor, FocusOut));
  TSingleton<TApplicationEventQueue>::SInstance()->DispatchQueuedEvents();
  EXPECT_EQ(Listener.mActivated, 0);
  EXPECT_EQ(Listener.mDeactivated, 1);
  EXPECT_FALSE(pEditor->Impl()->IsActive());
}

// The server reports a focus change to every window on the pointer's path
// below the old and the new focus (detail NotifyPointer): those windows
// neither had the focus nor get it. A client's event (our own round trip's,
// detail NotifyPointer too) is taken as it says.
TEST_F(TWindowTest, OnlyFocusEventsAboutTheWindowItselfChangeItsFocus)
{
  TRecordingWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal);
  pWindow->Show(false, false);
  SDrain();

  const struct
  {
    const char* mName;
    int mMode;
    int mDetail;
    bool mSentByAClient;
    bool mCounts;
  } Cases[] = {
    { "ancestor", NotifyNormal, NotifyAncestor, false, true },
    { "virtual", NotifyNormal, NotifyVirtual, false, true },
    { "nonlinear", NotifyNormal, NotifyNonlinear, false, true },
    { "nonlinear virtual", NotifyNormal, NotifyNonlinearVirtual, false, true },
    { "pointer", NotifyNormal, NotifyPointer, false, false },
    { "pointer root", NotifyNormal, NotifyPointerRoot, false, false },
    { "detail none", NotifyNormal, NotifyDetailNone, false, false },
    { "inferior", NotifyNormal, NotifyInferior, false, false },
    { "pointer, sent by a client", NotifyNormal, NotifyPointer, true, true },
    { "nonlinear, sent by a client", NotifyNormal, NotifyNonlinear, true, true },
    { "nonlinear while grabbed", NotifyWhileGrabbed, NotifyNonlinear, false, false },
    { "nonlinear grab", NotifyGrab, NotifyNonlinear, false, false },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    for (const int Type : { FocusIn, FocusOut })
    {
      SCOPED_TRACE(Type == FocusIn ? "FocusIn" : "FocusOut");
      // First the opposite state, from an event that always counts.
      SDeliver(pWindow, SFocus(pWindow, Type == FocusIn ? FocusOut : FocusIn));
      SDrain();
      const int Gained = pWindow->mFocusGained;
      const int Lost = pWindow->mFocusLost;

      XEvent Event = SFocus(pWindow, Type);
      Event.xfocus.mode = Case.mMode;
      Event.xfocus.detail = Case.mDetail;
      Event.xfocus.send_event = Case.mSentByAClient ? True : False;
      SDeliver(pWindow, Event);
      SDrain();
      EXPECT_EQ(pWindow->mFocusGained - Gained, Type == FocusIn && Case.mCounts ? 1 : 0);
      EXPECT_EQ(pWindow->mFocusLost - Lost, Type == FocusOut && Case.mCounts ? 1 : 0);
      EXPECT_EQ(pWindow->Impl()->IsActive(), (Type == FocusIn) == Case.mCounts);
    }
  }
}

// Without a window manager the server gives the keyboard back to the
// pointer when the focused window goes.
TEST_F(TWindowTest, ClosingTheFocusedWindowGivesTheFocusBackToTheOneBefore)
{
  TRecordingWindow* pFirst = MakeWindow(nullptr, TWindow::kNormal);
  pFirst->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(200, 150));
  pFirst->Show(false, true);
  SDrain();
  ASSERT_TRUE(pFirst->IsActive());
  // Opened over it without being its child, as a message box is.
  TRecordingWindow* pSecond = MakeWindow(nullptr, TWindow::kDialog);
  pSecond->SetClientPositionAndSize(TPointT<int>(300, 0), TPointT<int>(200, 150));
  pSecond->Show(false, true);
  SDrain();
  ASSERT_TRUE(pSecond->IsActive());
  ASSERT_FALSE(pFirst->IsActive());

  pSecond->Close();
  SDrain();
  EXPECT_TRUE(pFirst->IsActive());
  Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(SDisplay(), &Focus, &Revert);
  EXPECT_EQ(Focus, pFirst->PlatformWindowHandle());
}

TEST_F(TWindowTest, ReleaseInTheEditorClosesAnOpenMenuInsteadOfReachingIt)
{
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kNormal);
  pEditor->Show(false, false);

  const struct
  {
    const char* mName;
    bool mSynthesized;
    bool mMenuClosed;
  } Cases[] = { { "from the window system", false, true }, { "synthesized", true, false } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    TRecordingWindow* pMenu = MakeWindow(pEditor, TWindow::kPopup);
    pMenu->SetClientPosition(TPointT<int>(300, 300));
    pMenu->Show(false, false);
    pEditor->mMouse.clear();
    const int Closed = pEditor->mPopupsClosed;
    if (Case.mSynthesized)
    {
      const TPtr<TApplicationEvent> pEvent(new TMouseEvent(TMouseEvent::kLeftButtonUp,
        TPointT<int>(5, 5), true, TWeakPtr<TWindow>(pEditor)));
      TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pEvent.Object());
    }
    else
    {
      SDeliver(pEditor, SButton(pEditor, ButtonRelease, 1, 1000, 5, 5));
    }
    EXPECT_EQ(pMenu->IsOpen(), !Case.mMenuClosed);
    EXPECT_EQ(pEditor->mPopupsClosed, Closed + (Case.mMenuClosed ? 1 : 0));
    // With the menu open the editor takes no release either way.
    EXPECT_TRUE(pEditor->mMouse.empty());
    pMenu->Close();
  }
}

TEST_F(TWindowTest, ModalDialogTakesTheMouseFromTheEditorButNotFromItsPopup)
{
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kNormal);
  TRecordingWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog);
  pEditor->Show(false, false);
  pDialog->SetClientPosition(TPointT<int>(300, 0));
  pDialog->Show(false, false);
  pEditor->SetClosesPopupsOnButtonRelease(false);

  const auto Click = [&](TRecordingWindow* pWindow, Time When) {
    SDeliver(pWindow, SMotion(pWindow, 5, 5));
    SDeliver(pWindow, SButton(pWindow, ButtonPress, 1, When, 5, 5));
    SDeliver(pWindow, SButton(pWindow, ButtonRelease, 1, When + 50, 5, 5));
  };
  Click(pEditor, 20000);
  EXPECT_TRUE(pEditor->mMouse.empty());
  EXPECT_FALSE(pEditor->CanBeActivated());

  // A dialog that closes on outside clicks leaves the editor the left
  // clicks that close it, and nothing else.
  pDialog->SetClosesOnOutsideClick(true);
  Click(pEditor, 21000);
  SDeliver(pEditor, SButton(pEditor, ButtonPress, 3, 21200, 5, 5));
  SDeliver(pEditor, SButton(pEditor, ButtonRelease, 3, 21250, 5, 5));
  EXPECT_EQ(STypes(pEditor->mMouse), std::vector<int>({ 1, 4 }));
  EXPECT_FALSE(pEditor->CanBeActivated());
  pDialog->SetClosesOnOutsideClick(false);
  pEditor->mMouse.clear();

  TRecordingWindow* pDialogMenu = MakeWindow(pDialog, TWindow::kPopup);
  pDialogMenu->SetClientPosition(TPointT<int>(600, 0));
  pDialogMenu->Show(false, false);
  pDialogMenu->SetClosesPopupsOnButtonRelease(false);
  Click(pDialogMenu, 30000);
  EXPECT_EQ(STypes(pDialogMenu->mMouse), std::vector<int>({ 0, 1, 4 }));
}

TEST_F(TWindowTest, XEmbedMessagesMoveTheToolkitsFocusWithoutTheXFocus)
{
  TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
  pEditor->Show(false, false);
  SDrain();
  ASSERT_FALSE(pEditor->IsActive());

  const struct
  {
    long mMessage;
    bool mActive;
  } Cases[] = { { 1, true }, { 2, false }, { 4, true }, { 5, false } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mMessage);
    XEvent Event = {};
    Event.xclient.type = ClientMessage;
    Event.xclient.window = pEditor->PlatformWindowHandle();
    Event.xclient.message_type = gXAtom_XEMBED;
    Event.xclient.format = 32;
    Event.xclient.data.l[1] = Case.mMessage;
    SDeliver(pEditor, Event);
    SDrain();
    EXPECT_EQ(pEditor->IsActive(), Case.mActive);
  }
}

TEST_F(TWindowTest, HidingAWindowThatHidesOnCloseCountsAsClosing)
{
  const struct
  {
    bool mHidesOnClose;
    int mCloses;
  } Cases[] = { { true, 1 }, { false, 0 } };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mHidesOnClose);
    class TClosingWindow : public TRecordingWindow
    {
    public:
      TClosingWindow() : TRecordingWindow(nullptr, TWindow::kNormal) { }
      void OnClose() override { ++mCloses; }
      int mCloses = 0;
    };
    TPtr<TClosingWindow> pWindow(new TClosingWindow());
    pWindow->SetHidesOnClose(Case.mHidesOnClose);
    pWindow->Show(false, false);
    ASSERT_TRUE(pWindow->IsShown());
    pWindow->Hide();
    EXPECT_FALSE(pWindow->IsShown());
    EXPECT_EQ(pWindow->mCloses, Case.mCloses);
    // Asked to close, a hide-on-close window only hides; the other closes.
    pWindow->Show(false, false);
    EXPECT_EQ(pWindow->RequestClose(), !Case.mHidesOnClose);
    EXPECT_EQ(pWindow->IsOpen(), Case.mHidesOnClose);
    EXPECT_FALSE(pWindow->IsShown());
    pWindow->Close();
  }
}
