#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Framework/Graphics/Source/Surface.h"

class TKeyboardBindings;
class TKeyboardEvent;
class TMouseEvent;
class TObservable;
class TObservableBang;
class TWindowImpl;

// A window of the toolkit: the editor window, dialogs, context menus, pop-up
// lists, tool tips and the edit windows of text fields. It owns its platform
// part, its back buffer, its child windows and its key bindings, receives
// every application event and turns the ones that belong to it into calls
// of its hooks. Sizes and client coordinates are logical units; screen
// positions are pixels. GUI thread only. Its forwarders below serve the
// graph port as its TGraphPortWindow.
class TWindow : public TApplicationEventListener, public TGraphPortWindow
{
public:
  enum TType
  {
    kNormal = 0,
    kUtility = 1,
    kModalDialog = 2,
    kDialog = 3,
    // The embedded editor window and the edit windows of text fields.
    kEmbedded = 4,
    kPopup = 5,
    kToolTip = 6
  };

  // Process-wide: whether dialogs get the window manager's decorations.
  static bool SDialogsUseSystemDecorations();
  static void SSetDialogsUseSystemDecorations(bool Use);

  // The deepest toolkit window under the pointer, or null.
  static TWindow* SWindowUnderMouse();

  // The open toolkit window whose platform window is the system's
  // application handle (the plug-in's editor window), or null.
  static TWindow* SApplicationWindow();

  // Whether the platform window is shown on the screen: it and every
  // ancestor up to the root are mapped. False for a closed window and for
  // an embedded window whose host hid or destroyed its own window.
  bool IsShownOnScreen() const;

  // Makes the platform window (unmapped). A throwing step leaves no trace
  // in the parent and passes the exception on.
  TWindow(TWindow* pParentWindow, int Type);
  ~TWindow() override;

  // Hooks, in this order; a view window fills the empty ones.
  int HandledEventTypes() const override;
  bool HandleEvent(TApplicationEvent* pEvent) override;
  virtual bool CanBeClosed() const;
  // False vetoes the close.
  virtual bool OnCloseRequest(bool ClosingAll);
  virtual void OnClose();
  virtual void OnBeforeMinimize();
  virtual void OnBeforeMaximize();
  virtual void OnMoved();
  virtual void OnResized();
  virtual void OnMinimized();
  virtual void UpdateVisibility();
  virtual void OnChildWindowAdded(TWindow* pChild);
  virtual void OnChildWindowRemoved(TWindow* pChild);
  virtual void OnVisibilityChanged();
  virtual void OnFocusGained();
  // The toolkit window that has the focus now, or null.
  virtual void OnFocusLost(TWindow* pNewFocusWindow);
  virtual void OnApplicationActivated();
  virtual void OnApplicationDeactivated();
  // Draws the dirty areas into the back buffer and answers them.
  virtual TList<TRectT<int> > DirtyRects();
  virtual void InvalidateAll();
  virtual void CloseOutsideClickChildWindows();
  virtual void OnScaleFactorChanged();
  virtual void OnClipboardContentChanged();
  virtual void OnHardwareDevicesConnectedOrRemoved();
  virtual bool ResizesOnScaleChange() const;
  // False while a text field has the keyboard focus.
  virtual bool CanOverrideSystemShortcuts() const;
  virtual TPointT<int> TextCursorPosition() const;
  virtual void OnTextInput(const TString& Text);
  virtual void OnKeyboardEvent(TKeyboardEvent* pEvent, bool IsForThisWindow);
  virtual void OnMouseEvent(TMouseEvent* pEvent);
  virtual void OnPopupsClosedByMouseEvent(TMouseEvent* pEvent);

  // Children and the window tree.
  void AddChildWindow(TWindow* pChild);
  void RemoveChildWindow(TWindow* pChild);
  TList<TPtr<TWindow> > ChildWindows() const;
  TWindow* ParentWindow() const;
  TWindow* RootWindow() const;
  // Itself, or for pop-ups and tool tips the nearest ancestor of another type.
  TWindow* OwnerWindow() const;

  int Type() const { return mType; }
  TFraction ScaleFactor() const { return mScaleFactor; }
  TSurface* Surface() const { return mpSurface.Object(); }
  TKeyboardBindings* KeyBindings() const { return mpKeyBindings.Object(); }
  TWindowImpl* Impl() const { return mpImpl; }

  void SetForwardsKeyboardToParent(bool Forwards) { mForwardsKeyboardToParent = Forwards; }
  bool ForwardsKeyboardToParent() const { return mForwardsKeyboardToParent; }
  bool ClosesOnOutsideClick() const { return mClosesOnOutsideClick; }
  void SetClosesOnOutsideClick(bool Closes) { mClosesOnOutsideClick = Closes; }
  void SetClosesPopupsOnButtonRelease(bool Closes) { mClosesPopupsOnButtonRelease = Closes; }
  void SetCanBeActivated(bool CanBeActivated) { mCanBeActivated = CanBeActivated; }

  // Searches, depth first through the child lists.
  TWindow* ModalChildWindow() const;
  bool HasModalChildWindow() const { return ModalChildWindow() != nullptr; }
  TWindow* PopupChildWindow() const;
  bool HasPopupChildWindow() const { return PopupChildWindow() != nullptr; }
  TWindow* ForegroundChildWindow() const;
  bool HasForegroundChildWindow() const { return ForegroundChildWindow() != nullptr; }

  bool AcceptsInput() const;
  bool CanBeActivated() const;
  // 0.6 behind an open dialog while visual effects are on, else 1.
  float ContentOpacity() const;

  bool CanBeClosedNow() const;
  bool RequestClose();
  bool ClosePopupChildWindows();
  bool CloseToolTipChildWindows();
  void CloseChildWindows();

  TPointT<int> ClientToScreen(const TPointT<int>& Point) const;
  TPointT<int> ScreenToClient(const TPointT<int>& Point) const;
  void ShowCentered(const TPointT<int>& ClientSize, bool Maximized, bool Activate);

  // Forwarders to the platform part: false, 0 or empty without one.
  bool IsOpen() const;
  bool IsShown() const;
  bool IsVisible() const;
  bool IsActive() const;
  bool IsMaximized() const;
  bool IsMinimized() const;
  bool IsFullscreen() const;
  bool IsRunningModal() const;
  bool IsResizable() const;
  void SetResizable(bool Resizable);
  bool UsesSystemDecorations() const;
  void SetUsesSystemDecorations(bool Uses);
  bool HidesOnClose() const;
  void SetHidesOnClose(bool Hides);
  void SetCloseButtonEnabled(bool Enabled);
  TPointT<int> MinimumSize() const;
  void SetMinimumSize(const TPointT<int>& Size);
  unsigned long PlatformWindowHandle() const;
  // The platform part's graphics context; null without one.
  void* PlatformGraphicsContext() const override;
  void EnterFullscreen(const TRectT<int>& MonitorRect) override;
  void LeaveFullscreen(const TPointT<int>& ClientSize) override;
  TString Title() const;
  void SetTitle(const TString& Title);
  TObservableBaseType<TString>* TitleValue() const;
  TString FilePath() const;
  TObservableBaseType<TString>* FilePathValue() const;
  TObservableBang* KeyboardFocusChangedValue() const;
  TPointT<int> ClientPosition() const;
  TPointT<int> Position() const;
  TPointT<int> ClientSize() const;
  TPointT<int> Size() const;
  void SetClientSize(const TPointT<int>& Size);
  void SetClientPosition(const TPointT<int>& Position);
  void SetClientPositionAndSize(const TPointT<int>& Position, const TPointT<int>& Size);
  // Pixels.
  TPointT<int> RequiredBackBufferSize() const;
  void CenterOnParent();
  void CenterOnScreen();
  void Show(bool Maximized = false, bool Activate = true);
  void Hide();
  void Close();
  // Runs until the window closes. On a fiber (inside a host's call) the loop
  // hands control back between frames and goes on at the next resume.
  void RunModal();

  // While one exists, every modal loop closes its window and ends, and a
  // new one ends at once: how closing the editor gets back a host's call
  // that a dialog would keep.
  class TEndModalLoopsScope
  {
  public:
    TEndModalLoopsScope();
    ~TEndModalLoopsScope();
    TEndModalLoopsScope(const TEndModalLoopsScope&) = delete;
    TEndModalLoopsScope& operator=(const TEndModalLoopsScope&) = delete;
  };
  static bool SModalLoopsMustEnd();
  void Minimize();
  void Maximize();
  void Restore();
  bool IsModifierPressed(int Modifiers) const;
  void UpdateTextInputState();

  void Invalidate() { InvalidateAll(); }
  bool ShouldOverrideSystemShortcuts() const { return CanOverrideSystemShortcuts(); }

  // Once per frame on the top window: draws and presents the dirty areas,
  // then paints the child windows. An exception of the drawing is logged
  // once and leaves the previous frame on the screen.
  void Paint();
  // Makes a back buffer of the window's size and presents all of it.
  void UpdateSurface();

  // Made by a frame's sender around the event pump that its Paint of the
  // window follows. An exposed area of that window or of one of its child
  // windows then waits for the Paint and goes to the screen with the
  // frame's dirty areas, so that an area the frame draws anyway is
  // uploaded once. A modal loop presents what waits at once and pumps its
  // own events without waiting.
  class TPaintFollowsScope
  {
  public:
    explicit TPaintFollowsScope(TWindow* pWindow);
    ~TPaintFollowsScope();
    TPaintFollowsScope(const TPaintFollowsScope&) = delete;
    TPaintFollowsScope& operator=(const TPaintFollowsScope&) = delete;

  private:
    TWeakPtr<TWindow> mpPreviousWindow;
  };
  // True when a Paint of the window surely follows the current event pump.
  static bool SPaintFollows(const TWindow* pWindow);
  // Presents an exposed area (logical units) of the back buffer: at once,
  // or with the next Paint while SPaintFollows.
  void PresentExposedArea(const TRectT<int>& Area);
  // Presents the exposed areas that wait for a Paint, of this window and
  // of its child windows, at once.
  void PresentWaitingExposedAreas();

protected:
  void CreateImpl();
  void DeleteImpl();

private:
  friend class TWindowImpl;

  void OnGraphPortPrefsChanged(TObservable* pSender, int Message);
  void PaintWindow();
  void LogPaintFailure(const char* pWhat);
  bool PopupChainReaches(const TWindow* pModal) const;
  void DropSurface();
  static TWindow* SFirstChildOfType(const TWindow* pWindow, int Type);

  static TWeakPtr<TWindow> sMouseOverWindow;

  TWeakPtr<TWindow> mpParentWindow;
  const int mType;
  TPointT<int> mSavedClientSize;
  TFraction mScaleFactor;
  bool mForwardsKeyboardToParent;
  bool mClosesOnOutsideClick;
  bool mClosesPopupsOnButtonRelease;
  bool mCanBeActivated;
  // Set while an exception of the drawing has been logged; cleared by the
  // next frame that draws.
  bool mPaintFailureLogged;
  // Exposed areas (logical units) that wait for the next Paint.
  TList<TRectT<int> > mWaitingExposedAreas;
  TPtr<TSurface> mpSurface;
  TList<TPtr<TWindow> > mChildWindows;
  TPtr<TKeyboardBindings> mpKeyBindings;
  TPtr<TForwardingObserver<TWindow> > mpPrefsObserver;
  TWindowImpl* mpImpl;
};
