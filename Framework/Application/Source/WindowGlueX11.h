#pragma once

#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

class TEmbeddedActivationFollower;

// The X11 glue: reparents the toolkit window into the host's X window and
// shows it; the size and focus requests of the host frame need no work here.
class TWindowGlueImpl : public TReferenceCountable
{
public:
  TWindowGlueImpl(TWindow* pWindow, unsigned long HostWindow, int Reserved,
    bool TakesKeyboardFocus, unsigned int Flags);
  ~TWindowGlueImpl() override;

  void SetKeyboardFocusMode(bool TakesKeyboardFocus);
  bool IsAttached() const { return mIsAttached; }
  bool IsWaitingForHostWindow() const { return mIsWaitingForHostWindow; }
  bool AttachToLateHostWindow();

private:
  // Reparents and shows the window; false when the host window is missing
  // or the server refused.
  bool Attach(TWindow* pWindow);

  int mReserved;
  unsigned long mHostWindow;
  TWeakPtr<TWindow> mpWindow;
  bool mTakesKeyboardFocus;
  bool mForceInputFocus;
  bool mIsAttached;
  // The host window was missing at the last try; since when.
  bool mIsWaitingForHostWindow;
  TTimeStamp mWaitingSince;
  // Judges the window's activation at the start of every frame.
  TPtr<TEmbeddedActivationFollower> mpActivationFollower;
};
