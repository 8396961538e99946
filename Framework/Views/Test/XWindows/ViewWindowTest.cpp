// View windows on a real server: pointer and keys come through XTest, time
// from the test's clock.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/KeyboardEventHandler.h"
#include "Framework/Views/Source/MouseEventHandler.h"
#include "Framework/Views/Source/ViewWindow.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Views/Test/XWindows/XServerSupport.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef IsModifierKey

#include <algorithm>
#include <string>
#include <vector>

namespace
{
  // The pointer as the server reports it.
  class TServerCursor : public TCursor
  {
  public:
    // SetUp installs this as the cursor factory, so that the shared cursor is of this class and
    // the count of button queries means something.
    static TCursor* SCreate() { return new TServerCursor(); }

    int Shape() const override { return mShape; }
    // The shape is only stored; tests read it back through SCursorShape without looking at the
    // screen.
    void SetShape(int Shape) override { mShape = Shape; }
    TPointT<int> MousePosition() const override
    {
      int X = 0;
      int Y = 0;
      Query(&X, &Y);
      return TPointT<int>(X, Y);
    }
    // Does nothing, so the toolkit cannot move the pointer that a test has placed through XTest.
    void SetMousePosition(const TPointT<int>&) override { }
    bool IsLeftButtonDown() const override { return (ButtonQuery() & Button1Mask) != 0; }
    // X numbers the buttons left, middle, right as 1, 2, 3, so the right one is tested with
    // Button3Mask.
    bool IsRightButtonDown() const override { return (ButtonQuery() & Button3Mask) != 0; }
    bool IsMiddleButtonDown() const override { return (ButtonQuery() & Button2Mask) != 0; }

    int mShape = 0;
    // Each button question is a round trip to the server.
    static inline int sButtonQueries = 0;

  private:
    // Keeps the count to button questions. MousePosition calls Query directly and leaves the count
    // alone.
    unsigned int ButtonQuery() const
    {
      ++sButtonQueries;
      return Query();
    }

    // The two pointers go together: pY is written whenever pX is set, so pass both or neither. The
    // result is the mask of held buttons and modifiers.
    unsigned int Query(int* pX = nullptr, int* pY = nullptr) const
    {
      Display* pDisplay = gXDisplay();
      Window Root = 0;
      Window Child = 0;
      int RootX = 0;
      int RootY = 0;
      int X = 0;
      int Y = 0;
      unsigned int Mask = 0;
      XQueryPointer(pDisplay, DefaultRootWindow(pDisplay), &Root, &Child, &RootX, &RootY, &X,
        &Y, &Mask);
      if (pX)
      {
        *pX = RootX;
        *pY = RootY;
      }
      return Mask;
    }
  };

  // Counts the maneuvers that input opens and closes.
  class TCountingRoot : public TDocumentRoot
  {
  public:
    void OnBeginManeuver() override { ++mBegun; }
    void OnEndManeuver() override { ++mEnded; }

    // Counting begins and ends apart shows a step left open, as 1 and 0, as well as one that is
    // closed twice.
    int mBegun = 0;
    int mEnded = 0;
  };

  // A mouse call with the flags it came with, by which tests tell auto-repeats and held modifiers
  // from a plain call.
  struct TCall
  {
    std::string mWhat;
    int mType;
    int mFlags;
  };

  // Records its mouse calls with their flags, fills itself white, and starts
  // a drag with one image when asked to.
  class TProbeView : public TView
  {
  public:
    TProbeView(const std::string& Name, TCallLog* pLog) : mName(Name), mpLog(pLog) { }

    // Writes to the log that the probes of a test share, with the view's name in front, so the
    // order of calls across views can be compared. Mouse calls go to the probe's own mCalls
    // through Record instead.
    void Log(const std::string& What) { mpLog->push_back(mName + "." + What); }

    void Draw(TSurface* pSurface) override
    {
      pSurface->FillRect(AbsoluteRect(), TColor(255, 255, 255), 1.0f);
    }
    // True for any rectangle, which holds because Draw fills the whole view with solid white.
    bool IsOpaqueIn(const TRectT<int>&) const override { return true; }
    // The switch alone is not enough: the point must also lie inside the view.
    bool WantsMouseCapture(int X, int Y, int) override { return mWantsCapture && IsInside(X, Y); }
    void OnMouseCaptureEnded(int, int, int) override { Log("CaptureEnded"); }
    bool OnLeftMouseDown(int, int, int Flags) override { return Record("Down", Flags); }
    bool OnLeftMouseUp(int, int, int Flags) override { return Record("Up", Flags); }
    // With mRecordsMoves off, Record is skipped and the result is false. Plain moves then stay out
    // of the lists that the tests compare.
    bool OnMouseMove(int, int, int Flags) override { return mRecordsMoves && Record("Move", Flags); }
    // The call is recorded first, then a drag may start. It needs an image width, no drag already
    // running, and a movement that IsDragGesture accepts; the check for a running drag keeps later
    // moves from starting a second one.
    bool OnMouseDrag(int X, int Y, int Flags) override
    {
      Record("Drag", Flags);
      if (mImageWidth > 0 && !SIsDragging() && IsDragGesture(X, Y))
      {
        // The probe keeps its own reference to the image, so tests can ask for the image's parent
        // and position while it is being dragged.
        mpImage = new TView();
        mpImage->SetSize(mImageWidth, 10);
        TList<TDragContent::TDragImage> Images;
        Images.Append(TDragContent::TDragImage(mpImage, TPointT<int>(0, 0)));
        SBeginDrag(new TDragContent(this, "Probe", Images));
      }
      return true;
    }
    bool AcceptsDrop(int, int, TDragContent*, int Operation) override
    {
      // Only a move is accepted. A copy over the same view is refused, which the tests use to see
      // the cursor change with the modifiers.
      return mAcceptsDrop && Operation == kMove;
    }
    void OnDragEnter(int, int, TDragContent*) override { Log("DragEnter"); }
    void OnDragLeave(int, int, TDragContent*) override { Log("DragLeave"); }
    void OnDrop(int, int, TDragContent*, int) override { Log("Drop"); }
    void OnDragCancelled(TDragContent*) override { Log("DragCancelled"); }

    // The result is true in every case, so a handler can return it directly to claim the event.
    bool Record(const std::string& What, int Flags)
    {
      mCalls.push_back({ What, 0, Flags });
      return true;
    }
    std::vector<std::string> CallNames() const
    {
      std::vector<std::string> Names;
      for (const TCall& rCall : mCalls)
      {
        Names.push_back(rCall.mWhat);
      }
      return Names;
    }

    std::string mName;
    TCallLog* mpLog;
    std::vector<TCall> mCalls;
    bool mWantsCapture = true;
    bool mAcceptsDrop = false;
    bool mRecordsMoves = false;
    // Zero means that the probe does not start a drag, however far the pointer is moved.
    int mImageWidth = 0;
    TPtr<TView> mpImage;
  };

  // Records the keys that reach the window's root.
  class TKeyFrame : public TMainFrameView
  {
  public:
    // Logs the key and then hands it to the base class, whose answer is returned, so recording
    // does not change how the key is treated.
    bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override
    {
      if (!Key.IsModifierKey() || mLogModifiers)
      {
        // An entry is the key's letter, "+" for a press or "-" for a release, and "r" for a
        // repeat: "A-r" is a repeated release of A.
        mKeys.push_back(std::string(1, SName(Key.ScanCode())) + (Type == 0 ? "+" : "-") +
          (IsAutoRepeat ? "r" : ""));
      }
      return TMainFrameView::OnKey(Key, Type, IsAutoRepeat);
    }

    // Letters are found by their distance from kKeyA, so B gives 'A' + 1. Apart from the left
    // Shift key, other keys come out as '?', Escape among them.
    static char SName(int ScanCode)
    {
      if (ScanCode >= TKeyboardKey::kKeyA && ScanCode <= TKeyboardKey::kKeyZ)
      {
        return (char)('A' + ScanCode - TKeyboardKey::kKeyA);
      }
      return ScanCode == TKeyboardKey::kKeyLShift ? 'S' : '?';
    }

    std::vector<std::string> mKeys;
    // Off by default, so that a test holding Shift or Control sees just the other keys in mKeys.
    bool mLogModifiers = false;
  };

  // Tests act from outside: they send fake input to the server, drain it into the windows, and
  // look at the recorded calls. Work that depends on time, such as repeats, is driven separately
  // with SFrame, which moves the test's clock and sends a frame event.
  class TViewWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      ASSERT_TRUE(gHasXTest());
      // Held keys repeat through the handler only.
      XAutoRepeatOff(SDisplay());
      TGraphPort::SSetMonitorLayout(nullptr);
      // The graphics start-up makes the context's cursor with this factory
      // when it makes one at all.
      gSetCursorFactory(&TServerCursor::SCreate);
      ApplicationInit();
      // The factory is set before ApplicationInit, so a cursor made during the start-up is already
      // the right one. A second is not created on top of it.
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      ViewsInit();
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // The messages are static and may still hold those of an earlier test.
      TSkinTestEnvironment::sMessages.clear();
      SDrain();
    }

    void TearDown() override
    {
      // The server remembers keys that a stopped test left down, and they would act as held keys
      // or modifiers in the next test.
      for (const KeySym Key : { XK_a, XK_b, XK_Shift_L, XK_Control_L, XK_Escape })
      {
        XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), Key), False, 0);
      }
      XTestFakeButtonEvent(SDisplay(), 1, False, 0);
      SDrain();
      TTimeStamp::SSetClock(nullptr);
      // Drag and capture belong to no single window, so they are ended here while the views they
      // refer to still exist.
      TGuiEventTarget::SCancelDrag();
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      for (const TPtr<TViewWindow>& pWindow : mWindows)
      {
        pWindow->SetMainFrameView(nullptr);
        pWindow->Close();
      }
      mWindows.clear();
      mpDocument = nullptr;
      SDrain();
      gDestroyCursor();
      gSetCursorFactory(nullptr);
      ViewsExit();
      ApplicationExit();
      TGraphPort::SSetMonitorLayout(nullptr);
    }

    static Display* SDisplay() { return gXDisplay(); }

    static void SDrain() { gDrainXEvents(); }

    // Without a pView the window gets a plain root. The reference in mWindows keeps the returned
    // pointer valid until TearDown, even after a test closes the window, so IsOpen can still be
    // asked.
    TViewWindow* MakeWindow(TWindow* pParent, int Type, const TRectT<int>& Frame,
      TMainFrameView* pView = nullptr)
    {
      TPtr<TViewWindow> pWindow(new TViewWindow(pParent, Type));
      mWindows.push_back(pWindow);
      pWindow->SetMainFrameView(pView ? pView : new TMainFrameView());
      pWindow->SetClientPositionAndSize(TPointT<int>(Frame.Left(), Frame.Top()),
        TPointT<int>(Frame.Width(), Frame.Height()));
      pWindow->Show(false, true);
      SDrain();
      return pWindow.Object();
    }

    // A top-level window whose input opens maneuvers of mpDocument.
    TViewWindow* MakeDocumentWindow(const TRectT<int>& Frame, TMainFrameView* pView = nullptr)
    {
      TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, Frame, pView);
      // A second call in the same test replaces mpDocument, so tests keep their own pointer to the
      // document they watch.
      mpDocument = new TCountingRoot();
      pWindow->SetDocument(mpDocument);
      return pWindow;
    }

    // An active window whose root records its keys.
    TKeyFrame* MakeKeyWindow()
    {
      TKeyFrame* pFrame = new TKeyFrame();
      MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150), pFrame);
      return pFrame;
    }

    // X and Y are client coordinates of pWindow. With a client area that starts at screen (400,
    // 0), the point (20, 20) becomes (420, 20), which is how a drag crosses from one window to
    // another.
    static void SMoveTo(const TWindow* pWindow, int X, int Y)
    {
      const TPointT<int> Screen = pWindow->ClientToScreen(TPointT<int>(X, Y));
      XTestFakeMotionEvent(SDisplay(), -1, Screen.X(), Screen.Y(), 0);
      SDrain();
    }

    static void SButton(bool Down)
    {
      XTestFakeButtonEvent(SDisplay(), 1, Down ? True : False, 0);
      SDrain();
    }

    static void SKey(KeySym Key, bool Down)
    {
      XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), Key), Down ? True : False, 0);
      SDrain();
    }

    // Moves the clock first, so that the frame's handlers see the new time. A test that passes an
    // advance needs a TTestClockScope of its own, as the fixture holds none.
    static void SFrame(double AdvanceMs = 0.0)
    {
      TTestClockScope::Advance(AdvanceMs);
      const TPtr<TApplicationEvent> pFrame(new TBeginOfNewFrameEvent());
      TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pFrame.Object());
    }

    static int SCursorShape() { return TSingleton<TCursor>::SInstance()->Shape(); }

    std::vector<TPtr<TViewWindow> > mWindows;
    TPtr<TCountingRoot> mpDocument;
    TCallLog mLog;
  };

  // Returns the child with its own type, so that a probe can be made, placed and configured in one
  // expression.
  template <class T>
  T* SAdd(TView* pParent, T* pChild, int X, int Y, int Width, int Height)
  {
    pChild->SetPosition(X, Y);
    pChild->SetSize(Width, Height);
    pParent->AddSubview(pChild);
    return pChild;
  }
}

TEST_F(TViewWindowTest, PressDragAndReleaseAreOneManeuver)
{
  TViewWindow* pWindow = MakeDocumentWindow(TRectT<int>(0, 0, 200, 150));
  TCountingRoot* pDocument = mpDocument;
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    10, 10, 100, 100);

  SMoveTo(pWindow, 50, 50);
  EXPECT_EQ(pDocument->mBegun, 0) << "a move without a button opens nothing";
  SButton(true);
  SMoveTo(pWindow, 60, 60);
  SMoveTo(pWindow, 70, 70);
  // A key pressed and released while the button is held leaves the
  // mouse's step open.
  SKey(XK_a, true);
  SKey(XK_a, false);
  // One step spans the press, both moves and the key. The key's release must not close a step that
  // the mouse opened.
  EXPECT_EQ(pDocument->mBegun, 1);
  EXPECT_EQ(pDocument->mEnded, 0);

  // A release the toolkit made itself closes nothing.
  const TPtr<TApplicationEvent> pSynthesized(new TMouseEvent(TMouseEvent::kLeftButtonUp,
    TPointT<int>(70, 70), true, TWeakPtr<TWindow>(pWindow)));
  TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pSynthesized.Object());
  EXPECT_EQ(pDocument->mEnded, 0);
  EXPECT_TRUE(pDocument->IsInManeuver());

  SButton(false);
  EXPECT_EQ(pDocument->mBegun, 1);
  EXPECT_EQ(pDocument->mEnded, 1);
  // The first "Up" is the synthesized release, which still reaches the view; the second is the
  // server's. Only the second ended the step.
  EXPECT_EQ(pProbe->CallNames(),
    (std::vector<std::string>{ "Down", "Drag", "Drag", "Up", "Up" }));
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  EXPECT_EQ(pWindow->InputManeuverState(), 0);
}

TEST_F(TViewWindowTest, AKeyWithItsRepeatsIsOneManeuver)
{
  TTestClockScope Clock;
  TKeyFrame* pFrame = new TKeyFrame();
  TViewWindow* pWindow = MakeDocumentWindow(TRectT<int>(0, 0, 200, 150), pFrame);
  TCountingRoot* pDocument = mpDocument;
  ASSERT_TRUE(pWindow->IsActive());

  SKey(XK_a, true);
  // 300 ms is past the 250 ms delay and gives the first repeat; the 50 ms after it exceed the
  // repeat interval and give the second.
  SFrame(300.0);
  SFrame(50.0);
  EXPECT_EQ(pDocument->mBegun, 1);
  EXPECT_EQ(pDocument->mEnded, 0);
  SKey(XK_a, false);
  EXPECT_EQ(pDocument->mBegun, 1);
  EXPECT_EQ(pDocument->mEnded, 1);
  // A repeat is a release and a press, both marked "r". Those inner releases leave the step open,
  // and only the last, unmarked one closes it.
  EXPECT_EQ(pFrame->mKeys,
    (std::vector<std::string>{ "A+", "A-r", "A+r", "A-r", "A+r", "A-" }));
}

TEST_F(TViewWindowTest, MinimumSizeRaisesTheClientSize)
{
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150));
  pWindow->SetMinimumSize(TPointT<int>(400, 300));
  pWindow->SetClientSize(TPointT<int>(300, 500));
  SDrain();
  EXPECT_EQ(pWindow->ClientSize(), TPointT<int>(300, 500));
  // The window keeps its 300 × 500, while the view takes the larger value on each axis: 400 from
  // the minimum width, 500 from the window's height.
  EXPECT_EQ(pWindow->MainFrameView()->Size(), TPointT<int>(400, 500));
}

TEST_F(TViewWindowTest, ContentBehindAModalDialogIsDimmed)
{
  // Set explicitly, so that the dimming does not depend on the preference's current value.
  TSingleton<TGraphPortPrefs>::SInstance()->mVisualEffects = true;
  TViewWindow* pEditor = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150));
  SAdd(pEditor->MainFrameView(), new TProbeView("white", &mLog), 0, 0, 200, 150);
  pEditor->Paint();
  SDrain();
  // Reads one pixel back from the server. The mask drops bits above the 24 colour bits, and 0xDEAD
  // marks a failed read, as it equals neither of the colours expected below.
  const auto Pixel = [&](int X, int Y)
  {
    XImage* pImage = XGetImage(SDisplay(), pEditor->PlatformWindowHandle(), X, Y, 1, 1,
      AllPlanes, ZPixmap);
    const unsigned long Value = pImage ? (XGetPixel(pImage, 0, 0) & 0xFFFFFF) : 0xDEAD;
    if (pImage)
    {
      XDestroyImage(pImage);
    }
    return Value;
  };
  EXPECT_EQ(Pixel(50, 50), 0xFFFFFFu);

  // The dialog is placed clear of the 200 × 150 editor, so that it does not cover the pixel being
  // read.
  TViewWindow* pDialog = MakeWindow(pEditor, TWindow::kModalDialog,
    TRectT<int>(500, 400, 100, 80));
  ASSERT_TRUE(pDialog->IsVisible());
  EXPECT_FLOAT_EQ(pEditor->ContentOpacity(), 0.6f);
  pEditor->Paint();
  SDrain();
  // An opacity of 0.6 gives 255 × 0.6 = 153, or 0x99, in each channel.
  EXPECT_EQ(Pixel(50, 50), 0x999999u) << "white reads 153 behind the dialog";

  pDialog->Close();
  SDrain();
  // The pixel is compared after a new paint, since the window still shows the dimmed picture until
  // it is drawn again.
  pEditor->Paint();
  SDrain();
  EXPECT_EQ(Pixel(50, 50), 0xFFFFFFu);
}

TEST_F(TViewWindowTest, HeldLeftButtonRepeatsOnTheFrameClock)
{
  TTestClockScope Clock;
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150));
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    10, 10, 100, 100);
  SMoveTo(pWindow, 50, 50);
  SButton(true);
  ASSERT_TRUE(pProbe->HasMouseCapture());

  // Both limits must be exceeded, not just met. After 600 ms nothing happens and at 601 the first
  // repeat comes; then 20 ms is too short and 21 is enough. The last two rows show that 5 + 16
  // adds up to 21 across frames.
  const struct
  {
    double mAdvanceMs;
    size_t mRepeats;
  } Frames[] = {
    { 600.0, 0 }, { 1.0, 1 }, { 20.0, 1 }, { 1.0, 2 }, { 5.0, 2 }, { 16.0, 3 },
  };
  for (const auto& Frame : Frames)
  {
    SFrame(Frame.mAdvanceMs);
    // The 1 is the press itself.
    EXPECT_EQ(pProbe->mCalls.size(), 1 + Frame.mRepeats) << Frame.mAdvanceMs;
  }
  for (size_t i = 1; i < pProbe->mCalls.size(); ++i)
  {
    EXPECT_EQ(pProbe->mCalls[i].mWhat, "Up");
    // A repeat arrives as an "Up" that still carries the left-button flag, and the auto-repeat
    // flag tells it from a real release.
    EXPECT_EQ(pProbe->mCalls[i].mFlags, kMouseFlagAutoRepeat | kMouseFlagLeftButton);
  }
  EXPECT_TRUE(pProbe->HasMouseCapture()) << "repeats keep the capture";

  SKey(XK_Shift_L, true);
  SKey(XK_Control_L, true);
  SButton(false);
  // One press, three repeats and the real release.
  ASSERT_EQ(pProbe->mCalls.size(), 5u);
  EXPECT_EQ(pProbe->mCalls.back().mWhat, "Up");
  // The real release has neither the left-button nor the auto-repeat flag, just the modifiers held
  // at that moment.
  EXPECT_EQ(pProbe->mCalls.back().mFlags, kMouseFlagShift | kMouseFlagControl);
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  EXPECT_EQ(std::count(mLog.begin(), mLog.end(), "probe.CaptureEnded"), 1);
}

TEST_F(TViewWindowTest, FramesAskForTheButtonsOnlyWhileAHeldButtonMayRepeat)
{
  TTestClockScope Clock;
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150));
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    10, 10, 100, 100);
  SMoveTo(pWindow, 50, 50);
  // Takes the difference around one frame, so button questions asked by earlier input do not
  // count.
  const auto QueriesOfAFrame = [](double AdvanceMs)
  {
    const int Before = TServerCursor::sButtonQueries;
    SFrame(AdvanceMs);
    return TServerCursor::sButtonQueries - Before;
  };

  EXPECT_EQ(QueriesOfAFrame(16.0), 0) << "no button held";
  EXPECT_EQ(QueriesOfAFrame(700.0), 0) << "no button held";

  SButton(true);
  ASSERT_EQ(pProbe->mCalls.size(), 1u);
  EXPECT_EQ(QueriesOfAFrame(300.0), 0) << "held within the repeat delay";
  // 300 + 301 ms is one past the 600 ms delay, so a repeat is due and the server is asked whether
  // the button is still down.
  EXPECT_GT(QueriesOfAFrame(301.0), 0) << "held beyond the delay";
  EXPECT_EQ(pProbe->mCalls.size(), 2u) << "the held button repeats";

  // The release happens, but its event never reaches the window: the next
  // frame learns it from the server and the repeats stop.
  XTestFakeButtonEvent(SDisplay(), 1, False, 0);
  // False keeps the release in the queue, so the loop below can take out just the button releases
  // and leave other events alone.
  XSync(SDisplay(), False);
  XEvent Release;
  while (XCheckTypedEvent(SDisplay(), ButtonRelease, &Release))
  {
  }
  // 30 ms is beyond the 20 ms interval, so another repeat would be due; the question to the server
  // finds the button up instead.
  EXPECT_GT(QueriesOfAFrame(30.0), 0);
  EXPECT_EQ(pProbe->mCalls.size(), 2u) << "a released button does not repeat";
  EXPECT_EQ(QueriesOfAFrame(30.0), 0) << "nothing held any more";
  EXPECT_EQ(QueriesOfAFrame(700.0), 0);
  EXPECT_EQ(pProbe->mCalls.size(), 2u);
}

TEST_F(TViewWindowTest, DragMovesBetweenWindowsAndEscapeCancels)
{
  TViewWindow* pSecond = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(400, 0, 300, 200));
  // Made last, so that the window in which the drag starts is the active one.
  TViewWindow* pFirst = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  ASSERT_TRUE(pFirst->IsActive());
  TProbeView* pSource = SAdd(pFirst->MainFrameView(), new TProbeView("source", &mLog),
    0, 0, 100, 100);
  // A width above zero is what lets this probe start a drag.
  pSource->mImageWidth = 20;
  TProbeView* pNear = SAdd(pFirst->MainFrameView(), new TProbeView("near", &mLog),
    150, 0, 100, 100);
  TProbeView* pFar = SAdd(pSecond->MainFrameView(), new TProbeView("far", &mLog),
    0, 0, 100, 100);
  pNear->mAcceptsDrop = pFar->mAcceptsDrop = true;

  SMoveTo(pFirst, 10, 10);
  SButton(true);
  SMoveTo(pFirst, 30, 30);
  ASSERT_TRUE(TGuiEventTarget::SIsDragging());
  ASSERT_TRUE(pSource->mpImage);
  // The dragged image is a subview of the root under the pointer, and it changes its parent when
  // the pointer enters another window.
  EXPECT_EQ(pSource->mpImage->Parent(), pFirst->MainFrameView());

  SMoveTo(pFirst, 160, 20);
  EXPECT_EQ(SCursorShape(), TCursor::kCanDrop);
  // Drops the entries made so far, "near.DragEnter" among them, so that just the change of windows
  // is compared.
  mLog.clear();
  SMoveTo(pSecond, 20, 20);
  // The new target is entered before the old one is left.
  EXPECT_EQ(mLog, (TCallLog{ "far.DragEnter", "near.DragLeave" }));
  EXPECT_EQ(pSource->mpImage->Parent(), pSecond->MainFrameView());
  // The image was given the offset (0, 0), so it sits at the pointer's client position.
  EXPECT_EQ(pSource->mpImage->Position(), TPointT<int>(20, 20));
  ASSERT_FALSE(TSkinTestEnvironment::sMessages.empty());
  EXPECT_NE(TSkinTestEnvironment::sMessages.back().find(
    "Hold down modifiers: CONTROL to copy, instead of moving."), std::string::npos);

  // Control selects copy, which the target refuses, before the pointer moves.
  SKey(XK_Control_L, true);
  EXPECT_EQ(SCursorShape(), TCursor::kCanNotDrop);
  SKey(XK_Control_L, false);
  EXPECT_EQ(SCursorShape(), TCursor::kCanDrop);

  mLog.clear();
  SKey(XK_Escape, true);
  EXPECT_TRUE(TGuiEventTarget::SIsDragging()) << "the press alone cancels nothing";
  SKey(XK_Escape, false);
  EXPECT_FALSE(TGuiEventTarget::SIsDragging());
  // The target is left first, then the source hears of the cancellation, and the capture ends
  // last.
  EXPECT_EQ(mLog, (TCallLog{ "far.DragLeave", "source.DragCancelled", "source.CaptureEnded" }));
  // The button was still down when Escape cancelled the drag; letting it go now must not drop
  // anything.
  SButton(false);
  EXPECT_TRUE(std::find(mLog.begin(), mLog.end(), "far.Drop") == mLog.end());
}

TEST_F(TViewWindowTest, ADropOnAnotherWindowReachesItsTarget)
{
  TViewWindow* pSecond = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(400, 0, 300, 200));
  TViewWindow* pFirst = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  TProbeView* pSource = SAdd(pFirst->MainFrameView(), new TProbeView("source", &mLog),
    0, 0, 100, 100);
  pSource->mImageWidth = 20;
  SAdd(pSecond->MainFrameView(), new TProbeView("far", &mLog), 0, 0, 100, 100)->mAcceptsDrop =
    true;
  SMoveTo(pFirst, 10, 10);
  SButton(true);
  SMoveTo(pFirst, 30, 30);
  SMoveTo(pSecond, 20, 20);
  // Clears the log of entering the target, so that it shows what the release alone does.
  mLog.clear();
  SButton(false);
  // The source logs nothing on a completed drop, neither "DragCancelled" nor "CaptureEnded",
  // unlike on the way out through Escape.
  EXPECT_EQ(mLog, (TCallLog{ "far.Drop" }));
  EXPECT_FALSE(TGuiEventTarget::SIsDragging());
  EXPECT_EQ(SCursorShape(), TCursor::kDefault);
}

TEST_F(TViewWindowTest, ASingleConfinedImageStaysInsideTheFrame)
{
  // The frame is 300 wide. A 50 wide image at pointer 290 would reach 340, so it is held at 246,
  // four pixels short of the right edge; at pointer 1 it is held four pixels from the left. An
  // image of 400 cannot fit and starts at 0.
  const struct
  {
    int mImageWidth;
    int mPointerX;
    int mExpectedX;
  } Cases[] = {
    { 50, 290, 246 },
    { 400, 10, 0 },
    { 50, 1, 4 },
  };
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mImageWidth);
    // The reference keeps the probe alive past RemoveSubview at the end of the round. Removing it
    // lets the next round's press reach its own probe.
    TPtr<TProbeView> pSource(SAdd(pWindow->MainFrameView(), new TProbeView("source", &mLog),
      0, 0, 300, 200));
    pSource->mImageWidth = Case.mImageWidth;
    SMoveTo(pWindow, 100, 50);
    SButton(true);
    // A first move of 10 pixels starts the drag, before the pointer goes to the place under test.
    SMoveTo(pWindow, 110, 50);
    ASSERT_TRUE(TGuiEventTarget::SIsDragging());
    SMoveTo(pWindow, Case.mPointerX, 50);
    EXPECT_EQ(pSource->mpImage->Position().X(), Case.mExpectedX);
    SButton(false);
    EXPECT_FALSE(TGuiEventTarget::SIsDragging());
    pWindow->MainFrameView()->RemoveSubview(pSource);
  }
}

TEST_F(TViewWindowTest, HeldKeysRepeatOnTheFrameClock)
{
  TTestClockScope Clock;
  TKeyFrame* pFrame = MakeKeyWindow();
  ASSERT_TRUE(pFrame->Window()->LinkedWindow()->IsActive());

  SKey(XK_a, true);
  // Each row lists all keys seen so far. Nothing repeats at exactly 250 ms, but one more does it;
  // after that 40 ms is too short and 41 is enough.
  const struct
  {
    double mAdvanceMs;
    std::vector<std::string> mKeys;
  } Frames[] = {
    { 250.0, { "A+" } },
    { 1.0, { "A+", "A-r", "A+r" } },
    { 40.0, { "A+", "A-r", "A+r" } },
    { 1.0, { "A+", "A-r", "A+r", "A-r", "A+r" } },
  };
  for (const auto& Frame : Frames)
  {
    SFrame(Frame.mAdvanceMs);
    EXPECT_EQ(pFrame->mKeys, Frame.mKeys) << Frame.mAdvanceMs;
  }

  // B restarts the delay; then both repeat in the order they were pressed.
  pFrame->mKeys.clear();
  SKey(XK_b, true);
  // A alone would have repeated several times in these 250 ms. The press of B holds both keys back
  // until its own delay is over.
  SFrame(250.0);
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "B+" }));
  SFrame(1.0);
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "B+", "A-r", "A+r", "B-r", "B+r" }));
  SKey(XK_a, false);
  SKey(XK_b, false);

  // Shift alone never repeats.
  pFrame->mKeys.clear();
  // Shift has to be logged here, as a repeat of it would otherwise go unseen.
  pFrame->mLogModifiers = true;
  SKey(XK_Shift_L, true);
  SFrame(300.0);
  // 400 ms in all, well past the delay that makes a letter repeat.
  SFrame(100.0);
  SKey(XK_Shift_L, false);
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "S+", "S-" }));
}

TEST_F(TViewWindowTest, ALostKeyReleaseReachesTheViewsAfterSixtyFrames)
{
  TTestClockScope Clock;
  TKeyFrame* pFrame = MakeKeyWindow();
  ASSERT_TRUE(pFrame->Window()->LinkedWindow()->IsActive());
  SKey(XK_a, true);
  // The server lets the key go, but its event never reaches the window.
  XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), XK_a), False, 0);
  // True throws away the queued events, the release among them, so the window still believes that
  // A is down.
  XSync(SDisplay(), True);

  // Already past the 250 ms delay, yet no repeat appears below, because the server reports the key
  // as up. It is also the first frame of disagreement, and the loop adds 58 more to make 59.
  SFrame(251.0);
  for (int i = 1; i < 59; ++i)
  {
    SFrame(1.0);
  }
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "A+" })) << "59 frames of disagreement";
  // The sixtieth frame in a row hands the views the missing release, so the key does not stay down
  // for them.
  SFrame(1.0);
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "A+", "A-" }));
  // The release is delivered once; further frames add nothing.
  SFrame(1.0);
  EXPECT_EQ(pFrame->mKeys.size(), 2u);
}

TEST_F(TViewWindowTest, ALeftPressOutsideClosesTransientChildWindows)
{
  const struct
  {
    const char* mName;
    int mType;
  } Cases[] = {
    { "pop-up", TWindow::kPopup },
    { "edit window", TWindow::kEmbedded },
    // A modal child blocks its parent's input, but not the click that
    // closes it.
    { "modal dialog", TWindow::kModalDialog },
  };
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    0, 0, 100, 100);
  pProbe->mWantsCapture = false;
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    TViewWindow* pChild = MakeWindow(pWindow, Case.mType, TRectT<int>(500, 300, 50, 50));
    // Closing on an outside click has to be switched on for each window; the types in the table do
    // not bring it with them here.
    pChild->SetClosesOnOutsideClick(true);
    ASSERT_TRUE(pChild->IsOpen());
    pProbe->mCalls.clear();
    // The child lies at (500, 300), so this point is outside it and over the probe.
    SMoveTo(pWindow, 20, 20);
    SButton(true);
    EXPECT_TRUE(pProbe->mCalls.empty()) << "the press is consumed";
    SButton(false);
    EXPECT_FALSE(pChild->IsOpen());
    EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  }
  // Without such a window the press reaches the views.
  pProbe->mCalls.clear();
  // The pointer still rests at (20, 20) on the probe from the last round.
  SButton(true);
  SButton(false);
  EXPECT_EQ(pProbe->CallNames(), (std::vector<std::string>{ "Down", "Up" }));
}

TEST_F(TViewWindowTest, DismissingAndDeactivatingCloseTransientWindows)
{
  TViewWindow* pWindow = MakeDocumentWindow(TRectT<int>(0, 0, 300, 200));
  TCountingRoot* pDocument = mpDocument;
  TViewWindow* pFirst = MakeWindow(pWindow, TWindow::kPopup, TRectT<int>(500, 300, 50, 50));
  TViewWindow* pSecond = MakeWindow(pWindow, TWindow::kEmbedded, TRectT<int>(600, 300, 50, 50));
  // The dialog is a child like the other two but is not marked, so it has to stay open at first.
  TViewWindow* pKept = MakeWindow(pWindow, TWindow::kDialog, TRectT<int>(700, 300, 50, 50));
  pFirst->SetClosesOnOutsideClick(true);
  pSecond->SetClosesOnOutsideClick(true);

  pWindow->CloseOutsideClickChildWindows();
  EXPECT_FALSE(pFirst->IsOpen());
  EXPECT_FALSE(pSecond->IsOpen());
  EXPECT_TRUE(pKept->IsOpen());
  EXPECT_TRUE(pWindow->IsOpen());

  // A window that closes on outside clicks closes itself.
  pKept->SetClosesOnOutsideClick(true);
  pKept->CloseOutsideClickChildWindows();
  EXPECT_FALSE(pKept->IsOpen());

  // Losing the application ends an open step at once and closes them too.
  TViewWindow* pThird = MakeWindow(pWindow, TWindow::kPopup, TRectT<int>(500, 300, 50, 50));
  pThird->SetClosesOnOutsideClick(true);
  // Opened on the document directly, without any button or key, so the deactivation has to end a
  // step that no input event would close.
  pDocument->BeginManeuver();
  pWindow->OnApplicationDeactivated();
  EXPECT_FALSE(pDocument->IsInManeuver());
  EXPECT_FALSE(pThird->IsOpen());
}

TEST_F(TViewWindowTest, LosingTheFocusMidPressEndsTheStepThroughTheCommandQueue)
{
  TViewWindow* pWindow = MakeDocumentWindow(TRectT<int>(0, 0, 300, 200));
  TCountingRoot* pDocument = mpDocument;
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    0, 0, 100, 100);
  SMoveTo(pWindow, 20, 20);
  // Sends the press without SButton, so that only the X events are handled and the test itself
  // decides when queued commands run.
  XTestFakeButtonEvent(SDisplay(), 1, True, 0);
  XSync(SDisplay(), False);
  gProcessXEvents(1000);
  ASSERT_TRUE(pDocument->IsInManeuver());
  ASSERT_TRUE(pProbe->HasMouseCapture());

  // Called directly, with no window named as the one that takes the focus.
  pWindow->OnFocusLost(nullptr);
  // The window's own input state is cleared at once, while the document's step stays open until
  // the queued command runs.
  EXPECT_EQ(pWindow->InputManeuverState(), 0);
  EXPECT_TRUE(pDocument->IsInManeuver()) << "ends after the current event";
  EXPECT_FALSE(pProbe->HasMouseCapture());
  // (-1, -1) stands for no known position and lies outside the client area.
  EXPECT_EQ(pWindow->MouseEventHandler()->MousePosition(), TPointT<int>(-1, -1));
  // Runs the queued end of the step.
  TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
  EXPECT_FALSE(pDocument->IsInManeuver());
  EXPECT_EQ(pDocument->mEnded, 1);
}

namespace
{
  // Runs a dialog from its press; the dialog's own input ends the open step
  // and closes it on its first frame.
  class TDialogButton : public TProbeView
  {
  public:
    TDialogButton(TCallLog* pLog, TViewWindow* pOwner) : TProbeView("button", pLog),
      mpOwner(pOwner) { }

    // RunModal does not return to the press handler until the dialog closes, so something inside
    // its loop has to close it. This listener does so when a frame event arrives.
    class TCloser : public TApplicationEventListener
    {
    public:
      int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
      bool HandleEvent(TApplicationEvent* pEvent) override
      {
        // Generic events include others than frames, so the cast picks out the frame. The IsOpen
        // check keeps later frames from closing the dialog again.
        if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) && mpDialog && mpDialog->IsOpen())
        {
          // The step opened by the press is ended from inside the dialog, so the owner has to cope
          // with finding it closed afterwards.
          if (TDocumentRoot* pDocument = mpDialog->Document())
          {
            pDocument->EndManeuver();
          }
          mpDialog->Close();
        }
        return true;
      }
      TViewWindow* mpDialog = nullptr;
    };

    // The whole life of the dialog lies within this one press: the handler returns only after it
    // has closed, and the button's release comes later still.
    bool OnLeftMouseDown(int X, int Y, int Flags) override
    {
      TProbeView::OnLeftMouseDown(X, Y, Flags);
      TPtr<TViewWindow> pDialog(new TViewWindow(mpOwner, TWindow::kModalDialog));
      pDialog->SetMainFrameView(new TMainFrameView());
      pDialog->SetClientPositionAndSize(TPointT<int>(500, 300), TPointT<int>(80, 60));
      pDialog->Show(false, true);
      TPtr<TCloser> pCloser(new TCloser());
      // Must be set before RunModal, as the closer ignores frames while it has no dialog.
      pCloser->mpDialog = pDialog;
      pDialog->RunModal();
      // Reached only once the modal loop has ended, so the test can tell that the dialog really
      // ran and closed.
      mDialogRan = true;
      return true;
    }

    TViewWindow* mpOwner;
    bool mDialogRan = false;
  };

  // Each read of the clock moves it on, so that the modal loop's frames
  // come at once.
  class TSteppingClockScope
  {
  public:
    TSteppingClockScope() { TTimeStamp::SSetClock(&SRead); }
    ~TSteppingClockScope() { TTimeStamp::SSetClock(nullptr); }

  private:
    // Every read adds 100 ms and splits the sum: the first gives 1100 ms, which is 1 s and
    // 100,000,000 ns. The total is static, so time does not run backwards from one scope to the
    // next.
    static void SRead(timespec* pNow)
    {
      sNowMs += 100.0;
      pNow->tv_sec = (time_t)(sNowMs / 1000.0);
      pNow->tv_nsec = (long)((sNowMs - (double)pNow->tv_sec * 1000.0) * 1000000.0);
    }
    static inline double sNowMs = 1000.0;
  };
}

TEST_F(TViewWindowTest, AModalDialogFromAClickLeavesTheClickItsStep)
{
  TViewWindow* pWindow = MakeDocumentWindow(TRectT<int>(0, 0, 300, 200));
  TCountingRoot* pDocument = mpDocument;
  TDialogButton* pButton = SAdd(pWindow->MainFrameView(), new TDialogButton(&mLog, pWindow),
    0, 0, 100, 100);
  SMoveTo(pWindow, 20, 20);
  {
    // The stepping clock covers just the press, inside which the modal loop runs; the release
    // below comes after it has been taken away.
    const TSteppingClockScope Clock;
    SButton(true);
  }
  ASSERT_TRUE(pButton->mDialogRan);
  EXPECT_TRUE(pDocument->IsInManeuver()) << "opened again after the dialog";
  // The dialog has already ended one step, so the release is judged by the increase and not by the
  // total.
  const int Ended = pDocument->mEnded;
  SButton(false);
  EXPECT_FALSE(pDocument->IsInManeuver());
  EXPECT_EQ(pDocument->mEnded, Ended + 1);
}

namespace
{
  // Drag content without images whose two permissions are chosen by the test, so that each
  // modifier can be tried with its operation allowed and refused.
  class TPermissiveContent : public TDragContent
  {
  public:
    TPermissiveContent(TGuiEventTarget* pSource, bool Aliases, bool Clones)
      : TDragContent(pSource, "Probe", TList<TDragImage>()), mAliases(Aliases), mClones(Clones)
    {
    }
    bool AllowsAlias() const override { return mAliases; }
    bool AllowsClone() const override { return mClones; }

    bool mAliases;
    bool mClones;
  };
}

TEST_F(TViewWindowTest, HeldModifiersSelectTheDragOperation)
{
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  TProbeView* pSource = SAdd(pWindow->MainFrameView(), new TProbeView("source", &mLog),
    0, 0, 100, 100);
  // Control copies, and with Shift added it clones; where cloning is not allowed this falls back
  // to a copy. Alt makes an alias, or a move where aliases are not allowed. Shift alone changes
  // nothing.
  const struct
  {
    std::vector<KeySym> mKeys;
    bool mAliases;
    bool mClones;
    int mExpected;
  } Cases[] = {
    { {}, true, true, TGuiEventTarget::kMove },
    { { XK_Control_L }, true, true, TGuiEventTarget::kCopy },
    { { XK_Control_L, XK_Shift_L }, true, true, TGuiEventTarget::kClone },
    { { XK_Control_L, XK_Shift_L }, false, false, TGuiEventTarget::kCopy },
    { { XK_Shift_L }, true, true, TGuiEventTarget::kMove },
    { { XK_Alt_L }, true, false, TGuiEventTarget::kAlias },
    { { XK_Alt_L }, false, false, TGuiEventTarget::kMove },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mExpected);
    // The drag is started directly, without a button, and the keys go down afterwards, so the
    // operation has to follow modifiers that change during a drag.
    TGuiEventTarget::SBeginDrag(new TPermissiveContent(pSource, Case.mAliases, Case.mClones));
    for (const KeySym Key : Case.mKeys)
    {
      SKey(Key, true);
    }
    EXPECT_EQ(pWindow->MouseEventHandler()->DragOperation(), Case.mExpected);
    for (const KeySym Key : Case.mKeys)
    {
      SKey(Key, false);
    }
    // The drag ends before the next round begins one with other permissions.
    TGuiEventTarget::SCancelDrag();
  }
  // Alt is not among the keys that TearDown releases.
  XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), XK_Alt_L), False, 0);
}

TEST_F(TViewWindowTest, EscapeWithShiftReachesTheViewsAndKeepsTheDrag)
{
  TKeyFrame* pFrame = new TKeyFrame();
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200),
    pFrame);
  TProbeView* pSource = SAdd(pWindow->MainFrameView(), new TProbeView("source", &mLog),
    0, 0, 100, 100);
  TGuiEventTarget::SBeginDrag(new TDragContent(pSource, "Probe", TList<TDragContent::TDragImage>()));
  SKey(XK_Shift_L, true);
  SKey(XK_Escape, true);
  SKey(XK_Escape, false);
  SKey(XK_Shift_L, false);
  EXPECT_TRUE(TGuiEventTarget::SIsDragging());
  // '?' is the name SName gives Escape, and Shift is missing because modifiers are not logged.
  // Both the press and the release went to the views instead of cancelling the drag.
  EXPECT_EQ(pFrame->mKeys, (std::vector<std::string>{ "?+", "?-" }));
  TGuiEventTarget::SCancelDrag();
}

TEST_F(TViewWindowTest, AWheelDuringADragGoesToTheDropFrameAndMovesOnlyTheImages)
{
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  TProbeView* pSource = SAdd(pWindow->MainFrameView(), new TProbeView("source", &mLog),
    0, 0, 100, 100);
  pSource->mImageWidth = 20;
  SMoveTo(pWindow, 10, 10);
  SButton(true);
  SMoveTo(pWindow, 30, 30);
  ASSERT_TRUE(TGuiEventTarget::SIsDragging());
  TSkinTestEnvironment::sMessages.clear();
  mLog.clear();
  // Button 4 is a wheel step in X, sent as a press and a release while button 1 stays down.
  XTestFakeButtonEvent(SDisplay(), 4, True, 0);
  XTestFakeButtonEvent(SDisplay(), 4, False, 0);
  SDrain();
  EXPECT_TRUE(TGuiEventTarget::SIsDragging());
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty()) << "no hint for a wheel";
  // This log holds entering, leaving, dropping, cancelling and the end of a capture; mouse calls
  // would be in mCalls and are not checked here.
  EXPECT_TRUE(mLog.empty());
  SButton(false);
}

TEST_F(TViewWindowTest, AKeyboardLayoutChangeRepaintsTheWholeView)
{
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 300, 200));
  // Painting empties the list of dirty rectangles, so whatever is found below comes from the
  // event.
  pWindow->Paint();
  ASSERT_TRUE(pWindow->MainFrameView()->DirtyRects().IsEmpty());
  const TPtr<TApplicationEvent> pEvent(new TKeyboardLanguageChangedEvent());
  TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pEvent.Object());
  // Also guards the access to the first rectangle on the next line.
  ASSERT_EQ(pWindow->MainFrameView()->DirtyRects().Size(), 1);
  EXPECT_EQ(pWindow->MainFrameView()->DirtyRects()[0], TRectT<int>(0, 0, 300, 200));
}

TEST_F(TViewWindowTest, AMoveToTheStoredPositionIsIgnored)
{
  TViewWindow* pWindow = MakeWindow(nullptr, TWindow::kNormal, TRectT<int>(0, 0, 200, 150));
  TProbeView* pProbe = SAdd(pWindow->MainFrameView(), new TProbeView("probe", &mLog),
    0, 0, 100, 100);
  // Plain moves are left out by default, and here they are what is counted.
  pProbe->mRecordsMoves = true;
  // The repeated (30, 30) matches the stored position and is dropped, so three events make two
  // calls. They go straight into the queue, which leaves the real pointer where it is.
  for (const TPointT<int>& Position : { TPointT<int>(30, 30), TPointT<int>(30, 30),
         TPointT<int>(31, 30) })
  {
    const TPtr<TApplicationEvent> pMove(new TMouseEvent(TMouseEvent::kMoved, Position, false,
      TWeakPtr<TWindow>(pWindow)));
    TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pMove.Object());
  }
  EXPECT_EQ(pProbe->CallNames(), (std::vector<std::string>{ "Move", "Move" }));
  EXPECT_EQ(pWindow->MouseEventHandler()->MousePosition(), TPointT<int>(31, 30));
}
