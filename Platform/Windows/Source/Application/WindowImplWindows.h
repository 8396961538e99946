#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"

#include <map>

class TWindow;
class TWindowImpl;

// Native handles as the window layer keeps them: an HWND fits into an
// unsigned long on 32-bit Windows, as the graph port's window handle does.
typedef unsigned long TNativeWindowHandle;

// Process-wide, shared by all plug-in instances; GUI thread only. The
// destructor and the destruction messages take a window out.
extern std::map<TNativeWindowHandle, TWindowImpl*> gHandleToWindowImpl;

// The Win32 half of a TWindow: one native window of the class "Morvex2" (or
// "Morvex2_Lists" for menus and tool tips), its styles kept in step with the
// toolkit's flags, its stored geometry, the input-method context and the
// modal loop. Positions are screen pixels, sizes view units unless a name
// says pixels. The messages of the window are handled in
// WindowImplWindowsEvents.cpp.
class TWindowImpl : public TGlobalStorageAware
{
public:
  static TWindowImpl* SFromHandle(TNativeWindowHandle Handle);
  // The toolkit window of a native window, or null.
  static TWindow* SWindowFromHandle(TNativeWindowHandle Handle);

  // Registers "Morvex2" and "Morvex2_Lists" once per process; a class left by
  // an earlier load of the library is no error. Throws TReadableException.
  static void SRegisterWindowClass();
  // Unregisters both again once no window of the process is left, so that
  // nothing of the library stays registered after it is unloaded.
  static void SUnregisterWindowClass();
  // The class window procedure (a WNDPROC).
  static long __stdcall SWindowProc(void* Handle, unsigned int Message,
    unsigned int WParam, long LParam);
  // Whether the focused window is the host's plug window owned by Handle.
  static bool SIsHostPlugWindow(TNativeWindowHandle Handle);
  static bool SForegroundIsHostPluginServerWindow();

  // Creates the native window (hidden, empty-sized); throws
  // TReadableException when the system refuses it.
  TWindowImpl(TWindow* pWindow, const TPointT<int>& RequestedClientSize);
  ~TWindowImpl();

  TWindowImpl(const TWindowImpl&) = delete;
  TWindowImpl& operator=(const TWindowImpl&) = delete;

  TWindow* OwnerWindow() const { return mpWindow; }
  TNativeWindowHandle XWindow() const { return mHandle; }
  TNativeWindowHandle Handle() const { return mHandle; }
  TNativeWindowHandle KeyboardFocusHandle() const { return mKeyboardFocusHandle; }
  void SetKeyboardFocusHandle(TNativeWindowHandle Handle);
  bool IsApplicationWindow() const;

  // Properties.
  bool IsResizable() const { return mIsResizable; }
  void SetResizable(bool Resizable);
  bool UsesSystemDecorations() const { return mIsDecorated; }
  void SetDecorated(bool Decorated);
  void SetCloseButtonEnabled(bool Enabled);
  bool HidesOnClose() const { return mHidesOnClose; }
  void SetHidesOnClose(bool Hides) { mHidesOnClose = Hides; }
  TPointT<int> MinimumSize() const { return mMinimumClientSize; }
  void SetMinimumSize(const TPointT<int>& Size) { mMinimumClientSize = Size; }
  // Layered opacity; only applied from Vista on with visual effects.
  void SetOpacity(float Opacity);
  float Opacity() const { return mLayeredAlpha; }
  void SetTitle(const TString& Title);
  TObservableBaseType<TString>& TitleValue() { return mTitle; }
  TObservableBaseType<TString>& FilePathValue() { return mFilePath; }
  void UpdateNativeTitle();
  // Attaches or detaches the input-method context and enables the keyboard
  // client while the window wants text input.
  void UpdateTextInputState();
  bool IsComposing() const { return mIsComposing; }
  // Whether the window's keys come from key messages now (it wants text).
  bool IsKeyboardClientEnabled() const;
  // The window's style bits for its kind and flags.
  unsigned long Style() const;
  unsigned long ExStyle() const;
  void UpdateStyle(bool KeepMinMaxState);

  // State.
  bool IsOpen() const { return mHandle != 0; }
  bool IsShown() const { return mIsShown; }
  bool IsVisible() const;
  bool IsActive() const;
  bool IsMaximized() const { return mIsMaximized; }
  bool IsMinimized() const;
  bool IsFullscreen() const { return mIsFullscreen; }
  bool IsRunningModal() const { return mIsRunningModal; }
  bool IsEmbedded() const { return mIsEmbedded; }
  void Maximize();
  void Minimize();
  void Restore();

  TObservableBang& ClosedNotifier() { return mClosed; }
  TObservableBang& VisibilityChangedNotifier() { return mVisibilityChanged; }
  TObservableBang& KeyboardFocusChangedNotifier() { return mKeyboardFocusChanged; }
  TObservableBang& MovedNotifier() { return mMoved; }

  // Geometry.
  TPointT<int> WindowPos() const;
  TPointT<int> ClientSize() const;
  // Pixels.
  TPointT<int> RequiredBackBufferSize() const;
  // The outer frame's position and size.
  TPointT<int> Position() const;
  TPointT<int> Size() const;
  void SetClientPosAndSize(const TPointT<int>& Position, const TPointT<int>& Size);
  void SetClientSize(const TPointT<int>& Size);
  void SetClientPos(const TPointT<int>& Position);
  void CenterOnScreen();
  void CenterOnParent();
  void EnterFullscreen(const TRectT<int>& Rect);
  void LeaveFullscreen(const TPointT<int>& ClientSize);

  void Show(bool Maximized, bool Activate);
  void Hide();
  void Close();
  // Makes the window a child of a host window at its top-left corner.
  // False when the host window is gone.
  bool Reparent(TNativeWindowHandle HostWindow, bool ForceInputFocus);
  void RunModal();

  // The handling of one message, in the window's global-storage context.
  long HandleMessage(unsigned int Message, unsigned int WParam, long LParam);

private:
  friend struct TWindowImplAccess;

  int Kind() const;
  TPointT<int> ToPixels(const TPointT<int>& ViewUnits) const;
  TPointT<int> ToViewUnits(const TPointT<int>& Pixels) const;
  // The frame insets of the window's styles: left/top and right/bottom.
  TRectT<int> FrameInsets() const;
  unsigned int PlacementFlags() const;
  void SetLayeredAlpha(float Alpha);
  void NotifyVisible(bool Visible);
  void NotifyFocusGained();
  void NotifyFocusLost(TWindow* pNewFocusWindow);
  // Rebuilds the back buffer at the client size while counting as visible.
  void UpdateSurfaceForcedVisible();
  void DetachInputContext();
  void UnregisterKeyboardClient();

  long OnMouseButton(int Type, bool Press, long LParam);
  long OnMouseWheel(unsigned int Message, unsigned int WParam, long LParam);
  void OnKey(unsigned int Message, unsigned int WParam, long LParam);
  long OnCharacter(unsigned int WParam, long LParam);
  long OnComposition(unsigned int WParam, long LParam);
  long OnPaint();
  long OnPrintClient(unsigned int WParam);
  long OnSize(unsigned int WParam, long LParam);
  long OnMove(long LParam);
  long OnMinMaxInfo(long LParam);
  long OnActivate(unsigned int WParam, long LParam);
  long OnActivateApp(unsigned int WParam, long LParam);
  long OnSetCursor(unsigned int WParam, long LParam);
  long OnSysCommand(unsigned int WParam, long LParam);
  long OnDestroy();
  void GiveFocusTo(TWindow* pWindow);
  void ReleaseForeignCapture();

  TNativeWindowHandle mHandle;
  TNativeWindowHandle mKeyboardFocusHandle;
  TPointT<int> mMinimumClientSize;
  TPointT<int> mClientPosition;
  TPointT<int> mClientSize;
  TObservableBaseType<TString> mTitle;
  TObservableBaseType<TString> mFilePath;
  bool mIsEmbedded;
  bool mIsResizable;
  bool mIsDecorated;
  bool mCloseButtonEnabled;
  bool mHidesOnClose;
  bool mIsShown;
  bool mVisibilityNotified;
  bool mForceVisible;
  bool mHasKeyboardFocus;
  float mLayeredAlpha;
  bool mIsMaximized;
  bool mIsFullscreen;
  bool mIsRunningModal;
  int mCloseRequestDepth;
  TObservableBang mClosed;
  TObservableBang mVisibilityChanged;
  TObservableBang mKeyboardFocusChanged;
  TObservableBang mMoved;
  bool mIsComposing;
  // The input-method context (HIMC) taken off while no text is wanted.
  void* mSavedImeContext;
  // The enabled state of the keyboard client while no handler exists.
  bool mKeyboardClientEnabled;
  TWindow* mpWindow;
};

// The id of the modal loop's frame timer: 'mdrd'.
enum { kModalLoopTimerId = 0x6D647264 };

// The modal loop's frame interval: 1000 / mMaxFrameRate ms, 50 ms without
// graphics preferences.
unsigned int gModalLoopTimerInterval();
