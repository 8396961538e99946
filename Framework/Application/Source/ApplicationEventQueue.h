#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/ListLoopIndex.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

// The instance's event queue: offers each event to the listeners in
// registration order until one consumes it, and keeps posted events for the
// next frame. GUI thread only; no lock.
class TApplicationEventQueue : public TSingleton<TApplicationEventQueue>,
  public TGlobalStorageAware
{
public:
  // Create function for SCreate: a TApplicationEventQueueImpl.
  static TApplicationEventQueue* SCreateQueueImpl();

  // Posts the event for the next DispatchQueuedEvents.
  virtual void QueueEvent(TApplicationEvent* pEvent) = 0;
  // Delivers the event now.
  virtual void DispatchEvent(TApplicationEvent* pEvent) = 0;
  // Delivers the posted events, those posted meanwhile included.
  virtual void DispatchQueuedEvents() = 0;

  // No test for a second registration.
  virtual void AddListener(TApplicationEventListener* pListener) = 0;
  // Removes the last registration of the listener.
  virtual void RemoveListener(TApplicationEventListener* pListener) = 0;

  // What every sender calls.
  void SendEvent(TApplicationEvent* pEvent) { DispatchEvent(pEvent); }
};

class TApplicationEventQueueImpl : public TApplicationEventQueue
{
public:
  TApplicationEventQueueImpl();
  ~TApplicationEventQueueImpl() override;

  void QueueEvent(TApplicationEvent* pEvent) override;
  void DispatchEvent(TApplicationEvent* pEvent) override;
  void DispatchQueuedEvents() override;
  void AddListener(TApplicationEventListener* pListener) override;
  void RemoveListener(TApplicationEventListener* pListener) override;

  int NumberOfListeners() const { return mListeners.Size(); }
  int NumberOfQueuedEvents() const { return mQueuedEvents.Size(); }

private:
  // The listener being offered an event; -1 outside a dispatch. Removals
  // correct it and the indices of the dispatches it interrupted.
  TListLoopIndex mCurrentListenerIndex;
  TList<TWeakPtr<TApplicationEventListener> > mListeners;
  TList<TPtr<TApplicationEvent> > mQueuedEvents;
};

// Queue creation and destruction of the graphics start-up and shut-down.
// Sends the event now, or queues it, on the instance's queue (if it has
// one); a new event with no other owner is released afterwards.
void gSendApplicationEvent(TApplicationEvent* pEvent);
void gQueueApplicationEvent(TApplicationEvent* pEvent);

void gCreateApplicationEventQueue();
void gDestroyApplicationEventQueue();
