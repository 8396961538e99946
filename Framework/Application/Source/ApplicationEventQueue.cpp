#include "Framework/Application/Source/ApplicationEventQueue.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/System.h"

// -------------------------------------------------------------------------------------------------

TApplicationEventListener::TApplicationEventListener()
{
  if (TApplicationEventQueue* pQueue = TApplicationEventQueue::SInstance())
  {
    pQueue->AddListener(this);
  }
}

TApplicationEventListener::~TApplicationEventListener()
{
  if (TApplicationEventQueue* pQueue = TApplicationEventQueue::SInstance())
  {
    pQueue->RemoveListener(this);
  }
}

// -------------------------------------------------------------------------------------------------

TApplicationEventQueue* TApplicationEventQueue::SCreateQueueImpl()
{
  return new TApplicationEventQueueImpl();
}

// -------------------------------------------------------------------------------------------------

TApplicationEventQueueImpl::TApplicationEventQueueImpl()
{
}

TApplicationEventQueueImpl::~TApplicationEventQueueImpl()
{
}

void TApplicationEventQueueImpl::QueueEvent(TApplicationEvent* pEvent)
{
  mQueuedEvents.Append(TPtr<TApplicationEvent>(pEvent));
}

void TApplicationEventQueueImpl::DispatchEvent(TApplicationEvent* pEvent)
{
  const TPtr<TApplicationEvent> pHeldEvent(pEvent);

  try
  {
    const TListLoopIndex::TLoop Loop(mCurrentListenerIndex);

    // The count is read afresh: listeners may come and go meanwhile.
    for (; mCurrentListenerIndex.Index() < mListeners.Size(); mCurrentListenerIndex.Advance())
    {
      TApplicationEventListener* pListener = mListeners[mCurrentListenerIndex.Index()].Object();
      if (!pListener)
      {
        continue;
      }

      // An object that nobody counts yet must not be deleted by our release.
      TPtr<TApplicationEventListener> pHeldListener;
      if (pListener->RefCount() >= 1)
      {
        pHeldListener = pListener;
      }

      if (!pListener->HandleEvent(pEvent))
      {
        break;
      }
    }
  }
  catch (const TOutOfMemoryException& Exception)
  {
    TSystem::ShowMessage(Exception.Message(), TSystem::kError);
  }
}

void TApplicationEventQueueImpl::DispatchQueuedEvents()
{
  if (mListeners.Size() > 0)
  {
    // Each event leaves the list before it is sent: an exception in one
    // dispatch must not make the next frame deliver the others again.
    // Events posted meanwhile are appended and go out in this pass.
    while (mQueuedEvents.Size() > 0)
    {
      const TPtr<TApplicationEvent> pEvent = mQueuedEvents.First();
      mQueuedEvents.DeleteFirst();
      SendEvent(pEvent);
    }
  }

  mQueuedEvents.Empty();
}

void TApplicationEventQueueImpl::AddListener(TApplicationEventListener* pListener)
{
  mListeners.Append(TWeakPtr<TApplicationEventListener>(pListener));
}

void TApplicationEventQueueImpl::RemoveListener(TApplicationEventListener* pListener)
{
  for (int i = mListeners.Size() - 1; i >= 0; --i)
  {
    if (mListeners[i].Object() == pListener)
    {
      mListeners.Delete(i);
      mCurrentListenerIndex.OnRemoved(i);
      return;
    }
  }
}

// -------------------------------------------------------------------------------------------------

void gCreateApplicationEventQueue()
{
  TApplicationEventQueue::SCreate(TApplicationEventQueue::SCreateQueueImpl);
}

void gDestroyApplicationEventQueue()
{
  TApplicationEventQueue::SDestroy();
}

void gSendApplicationEvent(TApplicationEvent* pEvent)
{
  const TPtr<TApplicationEvent> pHold(pEvent);
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    pQueue->SendEvent(pEvent);
  }
}

void gQueueApplicationEvent(TApplicationEvent* pEvent)
{
  const TPtr<TApplicationEvent> pHold(pEvent);
  if (TApplicationEventQueue* pQueue = TSingleton<TApplicationEventQueue>::SInstance())
  {
    pQueue->QueueEvent(pEvent);
  }
}
