#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/Document/Source/Observer.h"

// One message of the GUI thread's broadcast channel: frame ticks, input and
// application-wide notices. Made as counted objects and held by TPtr; the
// context that was current at construction travels with the event.
class TApplicationEvent : public TReferenceCountable, public TGlobalStorageAware
{
public:
  // Bits, so that a set of kinds is a mask.
  enum TKind
  {
    kKeyboardEvent = 1,
    kMouseEvent = 2,
    kGenericEvent = 4
  };

  explicit TApplicationEvent(int Kind) : mKind(Kind) { }

  int Kind() const { return mKind; }

private:
  const int mKind;
};

// The general events, told apart by their class.

// First thing of each frame.
class TBeginOfNewFrameEvent : public TApplicationEvent
{
public:
  TBeginOfNewFrameEvent() : TApplicationEvent(kGenericEvent) { }
};

// Last thing of each frame, after the paint.
class TEndOfFrameEvent : public TApplicationEvent
{
public:
  TEndOfFrameEvent() : TApplicationEvent(kGenericEvent) { }
};

// Every tenth frame of the host's editor idle calls.
class TGuiIdleEvent : public TApplicationEvent
{
public:
  TGuiIdleEvent() : TApplicationEvent(kGenericEvent) { }
};

// A window of the instance gained the keyboard focus (queued).
class TAppActivatedEvent : public TApplicationEvent
{
public:
  TAppActivatedEvent() : TApplicationEvent(kGenericEvent) { }
};

// The focus left the instance's windows (sent at once).
class TAppDeactivatedEvent : public TApplicationEvent
{
public:
  TAppDeactivatedEvent() : TApplicationEvent(kGenericEvent) { }
};

class TClipboardContentChangedEvent : public TApplicationEvent
{
public:
  TClipboardContentChangedEvent() : TApplicationEvent(kGenericEvent) { }
};

// Around a switch between windowed and fullscreen mode of an application's
// main window.
class TBeforeSwitchingWindowedModeEvent : public TApplicationEvent
{
public:
  TBeforeSwitchingWindowedModeEvent() : TApplicationEvent(kGenericEvent), mCanceled(false) { }

  // A listener refuses the switch.
  void Cancel() { mCanceled = true; }
  bool IsCanceled() const { return mCanceled; }

private:
  bool mCanceled;
};

class TAfterSwitchingWindowedModeEvent : public TApplicationEvent
{
public:
  TAfterSwitchingWindowedModeEvent() : TApplicationEvent(kGenericEvent) { }
};

// The input language changed; only the Windows build sends it.
class TKeyboardLanguageChangedEvent : public TApplicationEvent
{
public:
  TKeyboardLanguageChangedEvent() : TApplicationEvent(kGenericEvent) { }
};

// An input device arrived or was removed: a stand-alone application's
// device notification, which the plug-in never sends.
class THardwareDevicesConnectedOrRemovedEvent : public TApplicationEvent
{
public:
  THardwareDevicesConnectedOrRemovedEvent() : TApplicationEvent(kGenericEvent) { }
};

// Receives every event of the queue of the context it was made in: it
// registers itself at construction and leaves at destruction.
class TApplicationEventListener : public TGuiObject, public TGlobalStorageAware
{
public:
  TApplicationEventListener();
  ~TApplicationEventListener() override;

  // The kinds the listener acts on. The queue does not filter by it: each
  // listener tests kind and class itself.
  virtual int HandledEventTypes() const = 0;
  // True passes the event on to the next listener, false consumes it.
  virtual bool HandleEvent(TApplicationEvent* pEvent) = 0;
};
