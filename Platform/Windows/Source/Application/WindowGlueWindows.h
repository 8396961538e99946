#pragma once

#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include <windows.h>

// The Windows glue: the editor window becomes a child of the host's window;
// the host's frame (the first top-level ancestor, or a "TPluginForm" or
// "MDIClient" window on the way) is subclassed so that application
// activation reaches the editor; a message hook takes key messages for the
// plug-in's own dialogs away from hosts whose loop swallows them. Host GUI
// thread only.
class TWindowGlueImpl : public TReferenceCountable, public TWeakReferenceable,
  public TGlobalStorageAware
{
public:
  TWindowGlueImpl(TWindow* pWindow, HWND HostWindow, int Reserved, bool KeyboardFocusMode,
    bool HookKeyboard);
  ~TWindowGlueImpl() override;

  // Stores and applies the mode (with activation) when it changed.
  void ChangeKeyboardFocusMode(bool KeyboardFocusMode);
  // The editor window's keyboard focus handle: its own with the mode on,
  // else the host window; activated and focused when asked.
  void SetKeyboardFocusMode(bool Activate);
  // Sets the editor window to the first size, then grows each window from
  // it up to the last one below an "MDIClient" to the second size plus the
  // margin it had around its child. Pixels.
  void SetEditorSize(const TPointT<int>& FirstSize, const TPointT<int>& SecondSize);

  bool IsAttached() const { return mIsAttached; }
  HWND HostWindow() const { return mHostWindow; }
  HWND SubclassedWindow() const { return mSubclassedWindow; }
  bool KeyboardFocusMode() const { return mKeyboardFocusMode; }
  TWindow* Window() const { return mpWindow.Object(); }

  static LRESULT CALLBACK SGlueHostWindowProc(HWND Window, UINT Message, WPARAM WParam,
    LPARAM LParam);
  static LRESULT CALLBACK SGlueKeyboardHookProc(int Code, WPARAM WParam, LPARAM LParam);

  // Tests: whether the process's keyboard hook is in place, and whether a
  // frame still has a saved procedure on record.
  static bool SIsKeyboardHookInstalled();
  static bool SHasFrameRecord(HWND Frame);

private:
  LRESULT HandleHostMessage(HWND Window, WNDPROC Previous, UINT Message, WPARAM WParam,
    LPARAM LParam);
  HWND EditorHandle() const;

  int mReserved;
  HWND mHostWindow;
  WNDPROC mPreviousWindowProc;
  HWND mSubclassedWindow;
  bool mHookKeyboard;
  bool mKeyboardFocusMode;
  TWeakPtr<TWindow> mpWindow;
  bool mIsAttached;
};
