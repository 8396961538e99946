#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TWindow;
class TWindowGlueImpl;

// Embeds the editor's toolkit window into the window a host gives it: the
// window becomes a child of the host window at its top-left corner and is
// shown there. Released when the host closes the editor; the toolkit window
// is closed by its owner.
class TWindowGlue : public TReferenceCountable
{
public:
  enum
  {
    // The embedded window sets the X input focus itself when activated.
    kForceSettingFocus = 1,
    // Windows: key messages for the plug-in's own dialogs are taken away
    // from a host loop that would swallow them.
    kHookKeyboard = 2
  };
  // How long a glue waits for a host window that did not exist when it was
  // made (monotonic milliseconds).
  enum { kHostWindowWaitMs = 5000 };

  // The editor passes its view window.
  TWindowGlue(TWindow* pWindow, unsigned long HostWindow, int Reserved,
    bool TakesKeyboardFocus, unsigned int Flags);
  ~TWindowGlue() override;

  // Whether the embedded window may take the keyboard focus.
  void SetKeyboardFocusMode(bool TakesKeyboardFocus);
  // The host sizes its own window on X11: both do nothing.
  void SetEditorSize(const TPointT<int>& Size);
  void ForceEditorPositionAndSize(const TPointT<int>& Position, const TPointT<int>& Size);

  // Whether the window landed in the host window.
  bool IsAttached() const;
  // X11: the host window did not exist when the glue was made (a host that
  // made it on its own connection and has not flushed that yet). The window
  // stays unmapped until AttachToLateHostWindow finds the host window.
  bool IsWaitingForHostWindow() const;
  // While waiting: embeds and shows the window when the host window exists
  // now; after kHostWindowWaitMs gives up (logged) and waits no more. True
  // once attached.
  bool AttachToLateHostWindow();

private:
  TPtr<TWindowGlueImpl> mpImpl;
};

// The platform's glue (WindowGlueX11.cpp): TWindowGlue hands every call on.
TPtr<TWindowGlueImpl> gCreateWindowGlueImpl(TWindow* pWindow, unsigned long HostWindow,
  int Reserved, bool TakesKeyboardFocus, unsigned int Flags);
void gSetWindowGlueKeyboardFocusMode(TWindowGlueImpl& Impl, bool TakesKeyboardFocus);
void gSetWindowGlueEditorSize(TWindowGlueImpl& Impl, const TPointT<int>& Size);
void gForceWindowGlueEditorPositionAndSize(TWindowGlueImpl& Impl,
  const TPointT<int>& Position, const TPointT<int>& Size);
bool gIsWindowGlueAttached(const TWindowGlueImpl& Impl);
bool gIsWindowGlueWaitingForHostWindow(const TWindowGlueImpl& Impl);
bool gAttachWindowGlueToLateHostWindow(TWindowGlueImpl& Impl);
