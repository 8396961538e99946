#pragma once

#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/MainFrameView.h"

class TDocumentRoot;
class TKeyboardEventHandler;
class TMouseEventHandler;

// The toolkit's window: a window whose content is a view tree rooted in a
// main frame view. It owns that view and the window's mouse and keyboard
// handlers, passes the window's notifications on to the tree and makes each
// input event one undo step of its document. GUI thread only.
class TViewWindow : public TWindow, public TMainFrameWindowLink
{
public:
  TViewWindow(TWindow* pParentWindow, int Type);
  ~TViewWindow() override;

  // A null view removes the content.
  void SetMainFrameView(TMainFrameView* pView);
  TMainFrameView* MainFrameView() const { return mpMainFrameView; }
  TMouseEventHandler* MouseEventHandler() const { return mpMouseEventHandler; }
  TKeyboardEventHandler* KeyboardEventHandler() const { return mpKeyboardEventHandler; }

  void SetDocument(TDocumentRoot* pDocument);
  // The window's document, else the nearest view window ancestor's.
  TDocumentRoot* Document() const;

  void RunModal();

  // Invalidates the window and, recursively, its child view windows.
  static void SInvalidateTree(TWindow* pWindow);

  // Window hooks.
  void OnClose() override;
  void OnMoved() override;
  void OnResized() override;
  void UpdateVisibility() override;
  void OnChildWindowAdded(TWindow* pChild) override;
  void OnChildWindowRemoved(TWindow* pChild) override;
  void OnVisibilityChanged() override;
  void OnFocusGained() override;
  void OnFocusLost(TWindow* pNewFocusWindow) override;
  void OnApplicationActivated() override;
  void OnApplicationDeactivated() override;
  TList<TRectT<int> > DirtyRects() override;
  void InvalidateAll() override;
  void CloseOutsideClickChildWindows() override;
  void OnScaleFactorChanged() override;
  void OnClipboardContentChanged() override;
  void OnHardwareDevicesConnectedOrRemoved() override;
  bool CanOverrideSystemShortcuts() const override;
  TPointT<int> TextCursorPosition() const override;
  void OnTextInput(const TString& Text) override;
  void OnKeyboardEvent(TKeyboardEvent* pEvent, bool IsForThisWindow) override;
  void OnMouseEvent(TMouseEvent* pEvent) override;
  void OnPopupsClosedByMouseEvent(TMouseEvent* pEvent) override;

  // The main frame view's link.
  TPointT<int> ScreenToClient(const TPointT<int>& Point) const override;
  TPointT<int> ClientToScreen(const TPointT<int>& Point) const override;
  float ContentOpacity() const override;
  bool ProcessKeyBinding(const std::type_info& ViewType, const TKeyboardKey& Key,
    int Type, bool IsAutoRepeat) override;
  bool ShouldOverrideSystemShortcuts() const override;
  void UpdateTextInputState() override;
  bool IsOwnPopupWindow(const TWindow* pWindow) const override;
  TWindow* LinkedWindow() const override;

  // 0 none, 1 opened by a key event, 2 by a mouse event.
  int InputManeuverState() const { return mInputManeuverState; }

private:
  enum
  {
    kNoInputManeuver = 0,
    kKeyManeuver = 1,
    kMouseManeuver = 2
  };

  void UpdateMainFrameViewSize();
  void PostClosePendingManeuver();

  int mInputManeuverState;
  TPtr<TMainFrameView> mpMainFrameView;
  TPtr<TMouseEventHandler> mpMouseEventHandler;
  TPtr<TKeyboardEventHandler> mpKeyboardEventHandler;
  TWeakPtr<TDocumentRoot> mpDocument;
};

// Ends the document's open maneuver when the GUI thread next processes its
// commands: after the event that posted it was handled.
class TViewWindowClosePendingManeuverCommand : public TCommand
{
public:
  explicit TViewWindowClosePendingManeuverCommand(TDocumentRoot* pDocument);

  void OnProcess() override;

private:
  TWeakPtr<TDocumentRoot> mpDocument;
};
