#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Source/VstSdkEditor.h"

#include <memory>

class TFiber;
class TObservable;
class TViewWindow;
class TWindowGlue;

// The binding's editor: the host asks for its size, opens it inside a window
// of its own, calls it regularly and closes it. Opening shows the shell's
// GUI root view in a toolkit window embedded into the host's window; the
// root view itself belongs to the shell and outlives every open and close.
// There is no event loop of our own inside a host: every idle call runs one
// frame of the toolkit, at most at the configured frame rate. Frames run on
// a fiber: a dialog opened in a frame keeps the frame, not the host's call,
// and goes on with each idle call until it closes; closing the editor ends
// it first.
class TVstPluginShell::TVstEditor : public TGuiObject, public TGlobalStorageAware,
  public AVstSdk::AEffEditor
{
public:
  TVstEditor(TVstPluginShell* pEffect, TAudioPluginShell::TGui* pGui);
  ~TVstEditor() override;

  bool getRect(AVstSdk::ERect** ppRect) override;
  bool isOpen() override { return mOpen; }
  bool open(void* pParent) override;
  void close() override;
  void idle() override;
  // Unused constant queries.
  virtual int ReservedQueryA() const { return 0; }
  virtual int ReservedQueryB() const { return 0; }

  // The window glue's flags for the shell's host workaround flags: the two
  // number their bits differently.
  static unsigned int SWindowGlueFlags(int HostWorkaroundFlags);

  // The instance's own editor timer from the host's open call to its
  // close call: false when there is none (Linux has no timer of our own),
  // and the host is then asked for idle calls. Stopping answers false when
  // the timer's step still runs on another thread, after a while waited
  // for it: that step ends inside the editor's frame.
  static bool StartIdleTimer(TVstPluginShell* pShell);
  static bool StopIdleTimer(TVstPluginShell* pShell);

  // Whether the window glue takes key messages away from the host's loop:
  // for hosts known to swallow them. Decided once per process.
  static bool SHookKeyboardEventsWorkaroundEnabled(TVstPluginShell* pShell);

  // The shell's resize request while the editor is open.
  bool ResizeWindow(const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize);

  TAudioPluginShell::TGui* Gui() const { return mpGui.Object(); }
  // Null while closed.
  TViewWindow* Window() const { return mpWindow.Object(); }
  TWindowGlue* Glue() const { return mpGlue.Object(); }
  // 0 to 9: the frames since the last GUI-idle event.
  int FrameCount() const { return mFrameCount; }
  // True while a frame waits in a dialog for the next idle call.
  bool IsFrameSuspended() const;

private:
  void OnKeyboardFocusChanged(TObservable* pSender, int Message);
  void CloseWindow();
  // False while the window waits for a host window that did not exist at
  // open; closes the editor when the wait is given up.
  bool AttachToLateHostWindow();
  void RunFrame();
  void RunFrameOnFiber();
  void EndSuspendedFrame();
  void CloseChildWindowsOfHiddenEditor();

  TPtr<TAudioPluginShell::TGui> mpGui;
  AVstSdk::ERect mRect;
  bool mOpen;
  TPtr<TViewWindow> mpWindow;
  TPtr<TWindowGlue> mpGlue;
  std::unique_ptr<TFiber> mpFrameFiber;
  TTimeStamp mLastFrame;
  int mFrameCount;
  // The X window offered to hosts that deliver its events themselves.
  unsigned long mXEventWindow;
  // The window handle open made the application handle; close resets it.
  void* mApplicationHandle;
};
