/*
 * Provides the fixture, the recording window, the test clock and the X helpers that the window
 * tests build on. For each test the fixture starts the application and its graphics, keeps the
 * windows made by MakeWindow alive, and takes everything down in reverse. Input arrives in two
 * ways: SDeliver hands a made-up event straight to a window's handler, while SDrain and SFrame
 * pump what the server has really sent. The hosts open a second connection to the same display, so
 * the server treats them as another client, and each side has to sync its own connection.
 */
#pragma once

// What the window tests share: the graphics of one instance, windows that
// record what reaches their hooks, X events made with chosen times, and
// reads of what the server holds.

// GoogleTest comes before Xlib, whose macros (None, Bool) it would not survive.
#include <gtest/gtest.h>

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/Application/Source/XAtomsX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#undef RootWindow

// A window that records its hooks and draws its dirty rectangles in a colour.
class TRecordingWindow : public TWindow
{
public:
  struct TMouse
  {
    int mType;
    TPointT<int> mPosition;
  };
  struct TKey
  {
    int mType;
    bool mIsAutoRepeat;
  };

  TRecordingWindow(TWindow* pParent, int Type) : TWindow(pParent, Type) { }

  // A platform window made for a requested size (the constructor asks 0 x 0).
  void RecreateImpl(const TPointT<int>& RequestedSize)
  {
    // The old platform window is deleted first. The pointer from new is not kept here; the new
    // object is handed the window it belongs to.
    DeleteImpl();
    new TWindowImpl(this, RequestedSize);
  }

  bool CanOverrideSystemShortcuts() const override { return mCanOverrideShortcuts; }
  bool OnCloseRequest(bool ClosingAll) override
  {
    ++mCloseRequests;
    // The base class decides about the close; the focus, mouse and keyboard hooks below just
    // record and do not call it.
    return TWindow::OnCloseRequest(ClosingAll);
  }
  void OnFocusGained() override { ++mFocusGained; }
  void OnFocusLost(TWindow* pNew) override
  {
    ++mFocusLost;
    mpLastFocusWindow = pNew;
  }
  void OnMouseEvent(TMouseEvent* pEvent) override
  {
    mMouse.push_back({ pEvent->Type(), pEvent->Position() });
  }
  void OnKeyboardEvent(TKeyboardEvent* pEvent, bool) override
  {
    mKeys.push_back({ pEvent->Type(), pEvent->IsAutoRepeat() });
  }
  void OnPopupsClosedByMouseEvent(TMouseEvent*) override { ++mPopupsClosed; }
  TList<TRectT<int> > DirtyRects() override
  {
    // The order matters to the tests: the call is counted even when it throws, mOnPaint runs early
    // enough to change the flag and the fills, and a throw leaves mFills in place for the next
    // paint.
    ++mPaints;
    if (mOnPaint)
    {
      mOnPaint();
    }
    if (mThrowOnPaint)
    {
      throw TReadableException(TString("broken view"));
    }
    TList<TRectT<int> > Rects;
    for (const TRectT<int>& rRect : mFills)
    {
      Surface()->FillRect(rRect, mFillColor, 1.0f);
      Rects.Append(rRect);
    }
    // Fills last for one paint. A further Paint without new ones returns an empty list, as a frame
    // in which nothing changed.
    mFills.clear();
    return Rects;
  }

  bool mCanOverrideShortcuts = true;
  bool mThrowOnPaint = false;
  int mCloseRequests = 0;
  int mFocusGained = 0;
  int mFocusLost = 0;
  int mPopupsClosed = 0;
  int mPaints = 0;
  TWindow* mpLastFocusWindow = nullptr;
  std::vector<TMouse> mMouse;
  std::vector<TKey> mKeys;
  std::vector<TRectT<int> > mFills;
  TColor mFillColor = TColor(255, 0, 0);
  std::function<void()> mOnPaint;
};

// Counts the activation events that reach the queue's listeners.
class TActivationListener : public TApplicationEventListener
{
public:
  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    // The listener asks for generic events as a whole, so the two kinds it counts are told apart
    // by their class. Others are ignored, though true is returned for them too.
    if (dynamic_cast<TAppActivatedEvent*>(pEvent))
    {
      ++mActivated;
    }
    else if (dynamic_cast<TAppDeactivatedEvent*>(pEvent))
    {
      ++mDeactivated;
    }
    return true;
  }

  int mActivated = 0;
  int mDeactivated = 0;
};

// A clock the test owns: each read advances it by the step.
class TTestClock
{
public:
  static void SInstall(double StepMs)
  {
    // Each installation starts from the same time. With a step of 500 the first read gives 1500
    // ms, the second 2000 ms.
    sNowMs = 1000.0;
    sStepMs = StepMs;
    TTimeStamp::SSetClock(&SRead);
  }
  // TearDown calls this as well, so a test that leaves early at an ASSERT does not hand its clock
  // to the next one.
  static void SRemove() { TTimeStamp::SSetClock(nullptr); }
  static double SNow() { return sNowMs; }

private:
  static void SRead(timespec* pNow)
  {
    sNowMs += sStepMs;
    // 1500 ms become 1 s, and the remaining 500 ms become 500000000 ns.
    pNow->tv_sec = (time_t)(sNowMs / 1000.0);
    pNow->tv_nsec = (long)((sNowMs - (double)pNow->tv_sec * 1000.0) * 1000000.0);
  }

  static inline double sNowMs = 1000.0;
  static inline double sStepMs = 0.0;
};

// The graphics of one instance for each test.
class TWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(gXDisplay(), nullptr);
    TGraphPort::SSetMonitorLayout(nullptr);
    ApplicationInit();
    ASSERT_NE(TSingleton<TGraphPort>::SInstance(), nullptr);
    SPrefs()->mUIScaleFactor = TGraphPortEnums::kScaleFactor100;
    SDrain();
  }

  void TearDown() override
  {
    TTestClock::SRemove();
    // The windows are released while the graphics still exist, and the events this causes are
    // drained before ApplicationExit.
    mWindows.clear();
    SDrain();
    ApplicationExit();
    TGraphPort::SSetMonitorLayout(nullptr);
  }

  static TGraphPortPrefs* SPrefs() { return TSingleton<TGraphPortPrefs>::SInstance(); }
  static Display* SDisplay() { return gXDisplay(); }

  TRecordingWindow* MakeWindow(TWindow* pParent, int Type)
  {
    TPtr<TRecordingWindow> pWindow(new TRecordingWindow(pParent, Type));
    mWindows.push_back(pWindow);
    // The reference in mWindows keeps the window alive, so the plain pointer stays valid until
    // TearDown, even after Close.
    return pWindow.Object();
  }

  // Hands every pending event to its window.
  static void SDrain()
  {
    // XSync waits until the server has handled the requests so far, so the events they caused are
    // queued before XPending looks. The loop goes on for events that the handlers cause in turn.
    XSync(SDisplay(), False);
    while (XPending(SDisplay()))
    {
      gProcessXEvents(1000);
    }
  }

  static XEvent SButton(const TWindow* pWindow, int Type, unsigned int Button, Time When, int X,
    int Y)
  {
    // Fields not set below stay 0: no modifier is held, and the root coordinates are not filled
    // in. X and Y are pixels in the window, not units.
    XEvent Event = {};
    Event.xbutton.type = Type;
    Event.xbutton.display = SDisplay();
    Event.xbutton.window = pWindow->PlatformWindowHandle();
    Event.xbutton.root = DefaultRootWindow(SDisplay());
    Event.xbutton.time = When;
    Event.xbutton.x = X;
    Event.xbutton.y = Y;
    Event.xbutton.button = Button;
    Event.xbutton.same_screen = True;
    return Event;
  }

  static XEvent SMotion(const TWindow* pWindow, int X, int Y)
  {
    XEvent Event = {};
    Event.xmotion.type = MotionNotify;
    Event.xmotion.display = SDisplay();
    Event.xmotion.window = pWindow->PlatformWindowHandle();
    Event.xmotion.x = X;
    Event.xmotion.y = Y;
    Event.xmotion.same_screen = True;
    return Event;
  }

  static XEvent SKey(const TWindow* pWindow, int Type, int Keycode, Time When)
  {
    XEvent Event = {};
    Event.xkey.type = Type;
    Event.xkey.display = SDisplay();
    Event.xkey.window = pWindow->PlatformWindowHandle();
    Event.xkey.root = DefaultRootWindow(SDisplay());
    Event.xkey.time = When;
    Event.xkey.keycode = (unsigned int)Keycode;
    Event.xkey.same_screen = True;
    return Event;
  }

  static XEvent SFocus(const TWindow* pWindow, int Type)
  {
    XEvent Event = {};
    Event.xfocus.type = Type;
    Event.xfocus.display = SDisplay();
    Event.xfocus.window = pWindow->PlatformWindowHandle();
    Event.xfocus.mode = NotifyNormal;
    // Nonlinear stands for a focus change between windows of which neither contains the other, and
    // NotifyNormal for one not caused by a grab.
    Event.xfocus.detail = NotifyNonlinear;
    return Event;
  }

  static void SDeliver(TWindow* pWindow, XEvent Event)
  {
    // The event is a copy, so the caller can deliver the same one again whatever the handler does
    // to it.
    pWindow->Impl()->ProcessXEvent(&Event);
  }

  // Format-32 items of a window property; empty when it is missing.
  static std::vector<long> SProperty(unsigned long XWindow, unsigned long Property)
  {
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0;
    unsigned long Left = 0;
    unsigned char* pData = nullptr;
    std::vector<long> Items;
    // At most 1024 items of 32 bits are read; a longer property is cut off there. A property of
    // format 8 or 16 gives an empty result, like a missing one.
    if (XGetWindowProperty(SDisplay(), XWindow, Property, 0, 1024, False, AnyPropertyType,
          &Type, &Format, &Count, &Left, &pData) == Success && pData)
    {
      if (Format == 32)
      {
        // Xlib hands 32-bit items over sign-extended.
        const long* pItems = reinterpret_cast<const long*>(pData);
        for (unsigned long i = 0; i < Count; ++i)
        {
          // An item 0xFFFFFFFF arrives as -1 where long has 64 bits; the cast turns it into
          // 4294967295.
          Items.push_back((long)(uint32_t)pItems[i]);
        }
      }
      XFree(pData);
    }
    return Items;
  }

  static TPointT<int> SXSize(unsigned long XWindow)
  {
    XWindowAttributes Attributes;
    XGetWindowAttributes(SDisplay(), XWindow, &Attributes);
    return TPointT<int>(Attributes.width, Attributes.height);
  }

  // The pixel of a window as the server shows it, 0xRRGGBB at depth 24.
  static unsigned long SPixel(const TWindow* pWindow, int X, int Y)
  {
    // The window must be viewable and the point inside it, or the server answers BadMatch. The
    // 0xDEAD returned without an image equals none of the colours the tests expect.
    XImage* pImage = XGetImage(SDisplay(), pWindow->PlatformWindowHandle(), X, Y, 1, 1,
      AllPlanes, ZPixmap);
    if (!pImage)
    {
      return 0xDEAD;
    }
    const unsigned long Pixel = XGetPixel(pImage, 0, 0) & 0xFFFFFF;
    XDestroyImage(pImage);
    return Pixel;
  }

  // One frame's start, as the editor's idle call sends it.
  static void SFrame()
  {
    // Changes made by another client, such as a new focus, have to be known before the frame
    // begins. The second drain handles what the frame's listeners set off.
    SDrain();
    const TPtr<TApplicationEvent> pEvent(new TBeginOfNewFrameEvent());
    TSingleton<TApplicationEventQueue>::SInstance()->SendEvent(pEvent.Object());
    SDrain();
  }

  // A host on a connection of its own: a top-level window holding the
  // editor's parent and a focus proxy (as GTK and Qt keep one), and a second
  // top-level window of the same host.
  struct THost
  {
    THost()
    {
      mpDisplay = XOpenDisplay(XDisplayString(gXDisplay()));
      if (!mpDisplay)
      {
        return;
      }
      const Window Root = DefaultRootWindow(mpDisplay);
      mTopLevel = XCreateSimpleWindow(mpDisplay, Root, 0, 0, 400, 300, 0, 0, 0);
      mParent = XCreateSimpleWindow(mpDisplay, mTopLevel, 0, 0, 300, 200, 0, 0, 0);
      // The proxy lies outside the 300 x 200 of mParent, so an editor filling mParent does not
      // cover it.
      mProxy = XCreateSimpleWindow(mpDisplay, mTopLevel, 390, 290, 4, 4, 0, 0, 0);
      mOther = XCreateSimpleWindow(mpDisplay, Root, 500, 0, 300, 300, 0, 0, 0);
      XMapSubwindows(mpDisplay, mTopLevel);
      XMapWindow(mpDisplay, mTopLevel);
      XMapWindow(mpDisplay, mOther);
      XSync(mpDisplay, False);
      // A manager may map and place them later (a minute at least, against a hang).
      for (int Try = 0; Try < 6000 && !(Viewable(mProxy) && Viewable(mOther)); ++Try)
      {
        usleep(10000);
      }
    }
    ~THost()
    {
      if (mpDisplay)
      {
        XDestroyWindow(mpDisplay, mOther);
        // This destroys mParent and mProxy too, being children of the top-level window.
        XDestroyWindow(mpDisplay, mTopLevel);
        XCloseDisplay(mpDisplay);
      }
    }
    bool Viewable(Window XWindow) const
    {
      XWindowAttributes Attributes;
      return XGetWindowAttributes(mpDisplay, XWindow, &Attributes) &&
        Attributes.map_state == IsViewable;
    }
    void Focus(Window XWindow)
    {
      XSetInputFocus(mpDisplay, XWindow, RevertToPointerRoot, CurrentTime);
      XSync(mpDisplay, False);
    }
    // The real pointer, through XTest, in the window's coordinates.
    void MoveTo(Window XWindow, int X, int Y)
    {
      int RootX = 0;
      int RootY = 0;
      Window Child = 0;
      // XTest takes root coordinates, and a manager may have moved the window from where it was
      // created, so the server is asked for its place.
      XTranslateCoordinates(mpDisplay, XWindow, DefaultRootWindow(mpDisplay), X, Y, &RootX,
        &RootY, &Child);
      XTestFakeMotionEvent(mpDisplay, -1, RootX, RootY, CurrentTime);
      XSync(mpDisplay, False);
    }
    void Click()
    {
      // The click lands wherever the pointer is, so MoveTo comes first.
      XTestFakeButtonEvent(mpDisplay, 1, True, CurrentTime);
      XTestFakeButtonEvent(mpDisplay, 1, False, CurrentTime);
      XSync(mpDisplay, False);
    }

    Display* mpDisplay = nullptr;
    Window mTopLevel = 0;
    Window mParent = 0;
    Window mProxy = 0;
    Window mOther = 0;
  };

  // An embedded window with an open pop-up, and Escape pressed through
  // XTest while the pointer (and, when asked, the X focus) is on another
  // client's window beside them: the key events the pop-up received.
  std::vector<TRecordingWindow::TKey> PopupKeysWhileThePointerIsElsewhere(bool FocusElsewhere)
  {
    Display* pHost = XOpenDisplay(XDisplayString(SDisplay()));
    if (!pHost)
    {
      ADD_FAILURE() << "no second connection";
      return {};
    }
    const Window Parent = XCreateSimpleWindow(pHost, DefaultRootWindow(pHost), 0, 0, 300, 200,
      0, 0, 0);
    const Window Elsewhere = XCreateSimpleWindow(pHost, DefaultRootWindow(pHost), 500, 0, 300,
      300, 0, 0, 0);
    // With these masks the other window would receive the keys itself, which makes it a real rival
    // to the pop-up.
    XSelectInput(pHost, Elsewhere, KeyPressMask | KeyReleaseMask);
    XMapWindow(pHost, Parent);
    XMapWindow(pHost, Elsewhere);
    XSync(pHost, False);
    // A manager may map and place them later.
    for (int Try = 0; Try < 6000; ++Try)
    {
      XWindowAttributes Attributes;
      if (XGetWindowAttributes(pHost, Elsewhere, &Attributes) &&
          Attributes.map_state == IsViewable)
      {
        break;
      }
      usleep(10000);
    }

    TRecordingWindow* pEditor = MakeWindow(nullptr, TWindow::kEmbedded);
    pEditor->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
    TPtr<TWindowGlue> pGlue(new TWindowGlue(pEditor, Parent, 0, false, 0));
    TRecordingWindow* pPopup = MakeWindow(pEditor, TWindow::kPopup);
    pPopup->SetClientPositionAndSize(TPointT<int>(20, 20), TPointT<int>(100, 80));
    pPopup->Show(false, true);
    SDrain();

    int X = 0;
    int Y = 0;
    Window Child = 0;
    XTranslateCoordinates(pHost, Elsewhere, DefaultRootWindow(pHost), 150, 150, &X, &Y, &Child);
    XTestFakeMotionEvent(pHost, -1, X, Y, CurrentTime);
    if (FocusElsewhere)
    {
      XSetInputFocus(pHost, Elsewhere, RevertToPointerRoot, CurrentTime);
    }
    else
    {
      // With PointerRoot the keys go by the pointer, which is over Elsewhere now. In both branches
      // they would end up there unless they are taken for the pop-up.
      XSetInputFocus(pHost, PointerRoot, RevertToPointerRoot, CurrentTime);
    }
    XSync(pHost, False);
    SDrain();
    const KeyCode Escape = XKeysymToKeycode(pHost, XK_Escape);
    XTestFakeKeyEvent(pHost, Escape, True, CurrentTime);
    // The release follows at once, so that Escape does not stay pressed on the server for later
    // tests.
    XTestFakeKeyEvent(pHost, Escape, False, CurrentTime);
    XSync(pHost, False);
    // The XSync covers pHost's connection; the pause gives the key events time to arrive on the
    // test's own before it is drained.
    usleep(50000);
    SDrain();
    const std::vector<TRecordingWindow::TKey> Keys = pPopup->mKeys;

    // The pop-up closes before its parent, and both before the host's windows, whose destruction
    // would take the embedded window along.
    pPopup->Close();
    pEditor->Close();
    pGlue = nullptr;
    SDrain();
    XDestroyWindow(pHost, Elsewhere);
    XDestroyWindow(pHost, Parent);
    XCloseDisplay(pHost);
    return Keys;
  }

  std::vector<TPtr<TRecordingWindow> > mWindows;
};

inline std::string SLogText()
{
  // The whole log file is read anew at each call, so a test can compare counts from before and
  // after a step. A file that can't be opened gives an empty text.
  std::ifstream Stream(gUtf8(gUserLogDir().Path()) + "Log.txt", std::ios::binary);
  std::ostringstream Content;
  Content << Stream.rdbuf();
  return Content.str();
}

inline int SCount(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  // The search resumes one character after each match, so overlapping matches count separately:
  // "aa" is found twice in "aaa".
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
  {
    ++Count;
  }
  return Count;
}
