#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"

#include <map>
#include <string>

// Xlib's types, declared without Xlib's macros.
typedef union _XEvent XEvent;
struct _XGC;

class TWindow;

// The event handler of one X window: the X event pump, the modal loop and
// the waits call it for each event of the window.
typedef TFunctionPtr<void, XEvent*> TXEventHandler;

// Process-wide, shared by all plug-in instances; GUI thread only.
extern std::map<unsigned long, class TWindowImpl*> gXWindowToImpl;
extern std::map<unsigned long, TXEventHandler> gXEventHandlers;
// -1 not tested yet, 0 no, 1 yes.
extern int gNonReparentingWindowManager;

// The handler registered for an X window; an empty one when there is none.
TXEventHandler gXEventHandlerFor(unsigned long XWindow);

// The X11 half of a TWindow: one X window with its graphics context, the
// window manager's properties kept in step with the toolkit's flags, the
// waits that let the toolkit's state follow the server's, and the dispatch
// of the window's X events. Sizes are logical units, positions screen pixels.
class TWindowImpl : public TGlobalStorageAware
{
public:
  enum { kXdndVersion = 5 };

  static TWindowImpl* SFromXWindow(unsigned long XWindow);
  static TList<unsigned long> SAllXWindows();
  static TWindowImpl* SFirstActiveWindow();

  // Creates the X window (unmapped) with a requested logical size; throws
  // TReadableException when the server refuses the window or its GC.
  TWindowImpl(TWindow* pWindow, const TPointT<int>& RequestedClientSize);
  ~TWindowImpl();

  TWindowImpl(const TWindowImpl&) = delete;
  TWindowImpl& operator=(const TWindowImpl&) = delete;

  TWindow* OwnerWindow() const { return mpWindow; }
  unsigned long XWindow() const { return mXWindow; }
  unsigned long XParentWindow() const { return mXParentWindow; }
  _XGC* GC() const { return mpGC; }
  const char* DebugName() const;
  bool IsApplicationWindow() const;

  // Properties and hints.
  bool IsResizable() const { return mIsResizable; }
  void SetResizable(bool Resizable);
  bool UsesSystemDecorations() const;
  void SetDecorated(bool Decorated);
  bool HasDecorations() const { return mHasDecorations; }
  void SetCloseButtonEnabled(bool Enabled) { mCloseButtonEnabled = Enabled; }
  bool HidesOnClose() const { return mHidesOnClose; }
  void SetHidesOnClose(bool Hides) { mHidesOnClose = Hides; }
  TPointT<int> MinimumSize() const { return mMinimumClientSize; }
  void SetMinimumSize(const TPointT<int>& Size);
  void SetOpacity(float Opacity);
  float Opacity() const { return mOpacity; }
  void SetTitle(const TString& Title);
  TObservableBaseType<TString>& TitleValue() { return mTitle; }
  TObservableBaseType<TString>& FilePathValue() { return mFilePath; }
  void UpdateSizeHints();
  void UpdateDecorationHints();
  void UpdateNativeTitle();

  // State.
  bool IsOpen() const;
  bool IsShown() const { return mIsMapped; }
  bool IsVisible() const;
  bool IsActive() const;
  bool IsMaximized() const;
  bool IsMinimized() const;
  bool IsFullscreen() const { return mIsFullscreen; }
  bool IsRunningModal() const { return mIsRunningModal; }
  bool IsEmbedded() const { return mIsEmbedded; }
  bool IsKeyboardGrabbed() const { return mIsKeyboardGrabbed; }
  void Maximize();
  void Minimize();
  void Restore();

  TObservableBang& ClosedNotifier() { return mClosedNotifier; }
  TObservableBang& VisibilityChangedNotifier() { return mVisibilityChangedNotifier; }
  TObservableBang& KeyboardFocusChangedNotifier() { return mKeyboardFocusChangedNotifier; }
  TObservableBang& MovedNotifier() { return mMovedNotifier; }

  // Geometry.
  TPointT<int> WindowPos() const;
  TPointT<int> ClientSize() const;
  TPointT<int> RequiredBackBufferSize() const;
  void SetClientPosAndSize(const TPointT<int>& Position, const TPointT<int>& Size);
  void SetClientSize(const TPointT<int>& Size);
  void SetClientPos(const TPointT<int>& Position);
  void CenterOnScreen();
  void CenterOnParent();

  // Window-manager state requests; an atom 0 means none.
  bool HasNetWmState(unsigned long First, unsigned long Second) const;
  void AddNetWmState(unsigned long First, unsigned long Second);
  void RemoveNetWmState(unsigned long First, unsigned long Second);

  // Each waits at most 2000 ms and logs a timeout.
  void WaitForNetWmState(unsigned long Atom, bool Expected);
  void WaitForMapState(bool Expected);
  void WaitForVisibility(bool Expected);

  void Show(bool Maximized, bool Activate);
  void Hide();
  void Activate(bool CheckFocus);
  void Close();
  TWindow* VisiblePopupChild() const;

  // The graph port's windowed/fullscreen switch.
  void EnterFullscreen(const TRectT<int>& Rect);
  void LeaveFullscreen(const TPointT<int>& ClientSize);

  void GrabKeyboard();
  void UngrabKeyboard();
  // An open pop-up holds the keyboard while it is mapped, so that its keys
  // (Escape) reach it wherever the pointer and the X focus are: the
  // preferred pop-up when mapped, else any other mapped one; the leaving
  // one never. Without one the grab ends.
  static void SUpdatePopupKeyboardGrab(TWindowImpl* pPreferred, TWindowImpl* pLeaving);

  // Once per frame for an embedded window: the X focus mostly stays on the
  // host toolkit's own windows, so no focus event tells the window that it
  // became active or stopped being so. It is active while the X focus is
  // inside the host's top-level window, or after a click in it while the
  // pointer stays over it; when that ends it is deactivated as by a focus
  // change (its pop-ups and tool tips close).
  void FollowHostActivation();
  void UpdateKeyboardGrab();
  // Every X event taken from the queue, of our windows or foreign ones:
  // counts the server's focus changes and the mapping, unmapping,
  // reparenting or destruction of windows, after which the host's
  // activation and IsShownOnScreen ask the server again.
  static void SNoteXEvent(const XEvent* pEvent);
  // Whether the window and all its ancestors are mapped, from the events
  // alone; false when they cannot tell.
  bool ShownOnScreenFromEvents(bool& rShown) const;
  void KeepShownOnScreen(bool Shown);

  // Moves the window into a foreign window at its top-left corner.
  // kParentMissing: the server knows no such window (gone, or made on a host
  // connection that has not been flushed yet); the window stays where it was.
  enum TReparentResult
  {
    kReparented,
    kParentMissing,
    kReparentFailed
  };
  TReparentResult Reparent(unsigned long XParent, bool ForceInputFocus);

  // The dispatch of one X event of this window, in the window's context.
  void ProcessXEvent(XEvent* pEvent);
  // Rebuilds and repaints the back buffer when its size is not the
  // window's, or always.
  void EnsureBackBuffer(bool Rebuild);
  void RunModal();

private:
  void CreateXWindow(const TPointT<int>& RequestedClientSize);
  // Grabs the keyboard while its preference asks for it, from the start.
  void FollowOverrideShortcutsPreference();
  void OnOverrideShortcutsPreferenceChanged(TObservable* pSender, int Message);
  TPointT<int> PixelSize(const TPointT<int>& LogicalSize) const;
  void ChangeVisibility(bool WasVisible);
  void SendSyntheticFocus(unsigned long XWindow, bool IsFocusIn);
  // Asks the server where the focus is and whether that is inside the
  // host's top-level window; after a change of the ancestry it first
  // selects the events that tell the next change.
  void JudgeHostFocus();
  // Whether an embedded window activated by a click stays active.
  bool ClickActivationLasts() const;
  void FollowHostAncestry();
  void DrainFocusEvents();
  // Whether a focus event tells of the window's own focus (the server's
  // NotifyPointer events do not).
  static bool SMovesTheFocus(const XEvent& rEvent);
  // Answers whether an event of the type was among them.
  bool DrainFocusQueue(int Type);
  void FocusRoundTrip();
  bool Wait(long Mask, const char* pName, const TFunctionPtr<bool>& Condition);
  bool MapStateReached() const;
  bool VisibilityReached() const;
  bool NetWmStateReached() const;
  bool KeyboardTargetFor(TWindowImpl*& rpReceiver, TWindow*& rpTarget);

  void HandleKeyPress(XEvent* pEvent);
  void HandleKeyRelease(XEvent* pEvent);
  void HandleButtonPress(XEvent* pEvent);
  void HandleButtonRelease(XEvent* pEvent);
  // -1: no event, only the keyboard grab's update.
  void SendButtonEvent(int Type, int X, int Y);
  void HandleMotion(XEvent* pEvent);
  void HandleFocusIn(XEvent* pEvent);
  void HandleFocusOut(XEvent* pEvent);
  void HandleExpose(XEvent* pEvent);
  void HandleVisibility(XEvent* pEvent);
  void HandleUnmap();
  void HandleMap();
  void HandleConfigure(XEvent* pEvent);
  void HandleClientMessage(XEvent* pEvent);
  void HandleTakeFocus();
  void HandleXdnd(XEvent* pEvent);

  TPointT<int> mPosition;
  TPointT<int> mClientSize;
  TPointT<int> mMinimumClientSize;
  bool mIsDecorated;
  bool mIsResizable;
  bool mCloseButtonEnabled;
  bool mHidesOnClose;
  bool mIsFullscreen;
  bool mIsRunningModal;
  bool mIsActive;
  bool mIsUnobscured;
  bool mIsMapped;
  bool mHasDecorations;
  bool mIsEmbedded;
  bool mForceInputFocus;
  TPointT<int> mLastConfiguredPosition;
  TObservableBaseType<TString> mTitle;
  TObservableBaseType<TString> mFilePath;
  int mOverrideShortcutsMode;
  bool mFocusEventForwarded;
  bool mIsForcedVisible;
  bool mIsClosing;
  TObservableBang mClosedNotifier;
  TObservableBang mVisibilityChangedNotifier;
  TObservableBang mKeyboardFocusChangedNotifier;
  TObservableBang mMovedNotifier;
  float mOpacity;
  bool mIsKeyboardGrabbed;
  long long mDndVersion;
  unsigned long mDndDropType;
  unsigned long mDndSourceWindow;
  TPtr<TForwardingObserver<TWindowImpl> > mpPreferencesObserver;
  TWindow* mpWindow;
  unsigned long mXWindow;
  unsigned long mXParentWindow;
  _XGC* mpGC;
  // The wait's subject while one runs.
  unsigned long mWaitAtom;
  bool mWaitExpected;
  mutable std::string mDebugName;
  // An embedded window's activation by a click in it, kept while the
  // pointer stays over it or its child windows, or a button pressed in one
  // of our windows is held.
  bool mIsActiveByClick;
  // The X window of the toolkit window that was active when this one was
  // activated; it takes the focus back when this one closes with it.
  unsigned long mFocusBeforeXWindow;
  // Where the X focus was when the host's activation was last judged, and
  // the verdict. The focus is asked for again only after a focus event or
  // a change of the window's ancestry (SNoteXEvent counts them): the host's
  // top-level window and the root window report focus changes to us, the
  // ancestors their reparenting and destruction.
  enum THostFocus
  {
    kHostFocusUnknown,
    kHostFocusFollowsPointer,
    kHostFocusOnOtherOwnWindow,
    kHostFocusOnWindow
  };
  THostFocus mHostFocus;
  unsigned long mHostFocusEpoch;
  unsigned long mHostAncestryEpoch;
  unsigned long mHostTopLevel;
  bool mIsHostActive;
  // IsShownOnScreen's last answer for an embedded window, kept while no
  // window was mapped, unmapped, reparented or destroyed: the ancestors
  // report theirs once the host's activation followed them.
  unsigned long mShownOnScreenEpoch;
  bool mIsShownOnScreen;
  // The iconic state of WM_STATE as last read. Every change of the property
  // comes with a PropertyNotify, so it is read again only after an event of
  // this window, not in every frame.
  mutable bool mWmStateKnown;
  mutable bool mIsIconic;
};

// The toolkit window under the pointer as the crossing and motion events of
// our windows report it (null: none of ours). False when they cannot tell
// (a button is held, a grab moved the crossings): the server is asked then.
bool gPointerWindowFromEvents(TWindow*& rpWindow);
// A button pressed in one of our windows is still held, as their events
// report it (the server then sends the pointer's events to that window).
bool gPointerButtonHeldFromEvents();

// The click series and the tracked modifier keys: process-wide.
extern int gModifierKeyFlags;
extern int gClickCount;
extern unsigned long gLastClickTime;
extern unsigned long gLastClickWindow;
extern int gLastClickX;
extern int gLastClickY;
