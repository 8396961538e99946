#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/ReadWriteLock.h"

#include <atomic>
#include <stdexcept>

namespace
{
  struct TInstanceConstructor
  {
    int mSlot;
    TGlobalStorage::TPCreateInstanceFunc mpFunc;
  };

  struct TInstanceDestructor
  {
    int mSlot;
    TGlobalStorage::TPDeleteInstanceFunc mpFunc;
  };

  // The registries of TGlobalStorageContext, in the order of first
  // registration.
  struct TInstanceRegistries
  {
    TList<TInstanceConstructor> mConstructors;
    TList<TInstanceDestructor> mDestructors;
  };

  // The process-wide state of the global storage. Built on first use (and
  // at the latest while the static data of this file is initialised), so
  // that static initialisers elsewhere may already switch contexts.
  //
  // Context switches run on the audio thread for every host call, so they
  // must not wait for a lock while another thread creates or destroys a
  // context: the table of contexts is changed only under the write lock and
  // read without any lock. Its entries never move (segments of doubling
  // size, allocated once and kept until exit).
  struct TGlobalStorageStatics
  {
    enum
    {
      kFirstSegmentSize = 16,
      kNumberOfSegments = 26
    };

    TGlobalStorageStatics()
      : mpDefaultContext(nullptr),
        mNumberOfContexts(0)
    {
      for (int i = 0; i < kNumberOfSegments; ++i)
      {
        mSegments[i].store(nullptr, std::memory_order_relaxed);
      }
    }

    // The table entry of a context id; null when its segment is missing.
    std::atomic<TGlobalStorageContext*>* Entry(int32_t contextId, bool create)
    {
      const uint32_t position = (uint32_t)contextId / kFirstSegmentSize + 1;
      const int segment = 31 - __builtin_clz(position);
      if (segment >= kNumberOfSegments)
      {
        return nullptr;
      }
      const int32_t segmentStart = kFirstSegmentSize * ((1 << segment) - 1);

      std::atomic<TGlobalStorageContext*>* pSegment =
        mSegments[segment].load(std::memory_order_acquire);
      if (pSegment == nullptr && create)
      {
        const int32_t segmentSize = kFirstSegmentSize << segment;
        pSegment = new std::atomic<TGlobalStorageContext*>[segmentSize];
        for (int32_t i = 0; i < segmentSize; ++i)
        {
          pSegment[i].store(nullptr, std::memory_order_relaxed);
        }
        mSegments[segment].store(pSegment, std::memory_order_release);
      }
      return pSegment ? &pSegment[contextId - segmentStart] : nullptr;
    }

    // Writers only: creation and destruction of contexts.
    TReadWriteLock mContextListLock;
    std::atomic<TGlobalStorageContext*> mpDefaultContext;

    // The contexts by id, owned here; a destroyed one leaves null.
    std::atomic<std::atomic<TGlobalStorageContext*>*> mSegments[kNumberOfSegments];
    // Ids below this have an entry.
    std::atomic<int32_t> mNumberOfContexts;
  };

  // Never destroyed: a host may end the process with an instance still
  // open, and static strings and objects destroyed after us still reach
  // their context through it.
  TGlobalStorageStatics& SStatics()
  {
    static TGlobalStorageStatics* const spStatics = new TGlobalStorageStatics();
    return *spStatics;
  }

  // The library goes (unloaded, or at the process's end) with no
  // instance's context left: the table, its lock (a kernel handle on
  // Windows) and the empty default context go with it, or a host that
  // loads and unloads the plug-in would collect them. With an instance
  // still open everything stays, as above.
  void SReleaseStatics()
  {
    TGlobalStorageStatics& statics = SStatics();
    const int32_t numberOfContexts = statics.mNumberOfContexts.load(std::memory_order_acquire);
    for (int32_t contextId = 0; contextId < numberOfContexts; ++contextId)
    {
      const std::atomic<TGlobalStorageContext*>* pEntry = statics.Entry(contextId, false);
      const TGlobalStorageContext* pContext = pEntry ? pEntry->load() : nullptr;
      if (pContext != nullptr && contextId != TGlobalStorage::kDefaultContextId)
      {
        return;
      }
    }
    // The default context holds no instance: it needs no finalisation.
    if (const std::atomic<TGlobalStorageContext*>* pDefault =
          statics.Entry(TGlobalStorage::kDefaultContextId, false))
    {
      delete pDefault->load();
    }
    for (int segment = 0; segment < TGlobalStorageStatics::kNumberOfSegments; ++segment)
    {
      delete[] statics.mSegments[segment].load();
    }
    delete &statics;
  }

  // Built before every other static object of the library, so that its
  // destructor runs after all of theirs, which may still reach a context.
  struct TStaticsRelease
  {
    ~TStaticsRelease() { SReleaseStatics(); }
  };
  __attribute__((init_priority(101))) TStaticsRelease sStaticsRelease;

  TInstanceRegistries& SRegistries()
  {
    static TInstanceRegistries sRegistries;
    return sRegistries;
  }

  std::atomic<int32_t> sNumberOfAllocatedSlots(0);

  class TWriteLock
  {
  public:
    explicit TWriteLock(TReadWriteLock& lock) : mLock(lock) { mLock.AcquireWrite(); }
    ~TWriteLock() { mLock.ReleaseWrite(); }

  private:
    TReadWriteLock& mLock;
  };

  // The calling thread's context. Every host call switches it twice and
  // every singleton lookup reads it: a plain thread-local pointer, as the
  // thread manager's record cache.
  thread_local TGlobalStorageContext* tpCurrentThreadsContext = nullptr;

  TGlobalStorageContext* SCurrentThreadsContextObject()
  {
    return tpCurrentThreadsContext;
  }

  // Process start: context 0, the default context, which stays empty.
  struct TDefaultContextInit
  {
    TDefaultContextInit()
    {
      if (SStatics().mpDefaultContext.load() == nullptr &&
          SStatics().mNumberOfContexts.load() == 0)
      {
        TGlobalStorage::SCreateNewContext();
      }
    }
  } sDefaultContextInit;
}

// ------------------------------------------------------------------------

void TGlobalStorage::SInit()
{
}

void TGlobalStorage::SExit()
{
  TGlobalStorageContext::SExit();
}

TGlobalStorage::TContextId TGlobalStorage::SCreateNewContext()
{
  TGlobalStorageStatics& statics = SStatics();
  TWriteLock lock(statics.mContextListLock);

  const TContextId contextId = statics.mNumberOfContexts.load(std::memory_order_relaxed);

  std::atomic<TGlobalStorageContext*>* pEntry = statics.Entry(contextId, true);
  if (pEntry == nullptr)
  {
    throw std::length_error("TGlobalStorage: out of storage contexts");
  }

  TGlobalStorageContext* pContext = new TGlobalStorageContext(contextId);

  // Published before Initialize, which switches into the new context.
  pEntry->store(pContext, std::memory_order_release);
  statics.mNumberOfContexts.store(contextId + 1, std::memory_order_release);

  if (statics.mpDefaultContext.load() == nullptr)
  {
    statics.mpDefaultContext.store(pContext);
  }

  pContext->Initialize();
  return contextId;
}

void TGlobalStorage::SDestroyContext(TContextId contextId)
{
  TGlobalStorageStatics& statics = SStatics();
  TWriteLock lock(statics.mContextListLock);

  if (contextId < 0 || contextId >= statics.mNumberOfContexts.load(std::memory_order_relaxed))
  {
    return;
  }

  std::atomic<TGlobalStorageContext*>* pEntry = statics.Entry(contextId, false);
  if (TGlobalStorageContext* pContext = pEntry->load(std::memory_order_relaxed))
  {
    if (SCurrentThreadsContextObject() == pContext)
    {
      tpCurrentThreadsContext = nullptr;
    }

    if (statics.mpDefaultContext.load() == pContext)
    {
      statics.mpDefaultContext.store(nullptr);
    }

    // Finalize switches into the context still; switches that come after
    // it find none.
    pContext->Finalize();
    pEntry->store(nullptr, std::memory_order_release);
    delete pContext;
  }

  if (contextId == kDefaultContextId)
  {
    statics.mpDefaultContext.store(nullptr);
  }
}

TGlobalStorage::TContextId TGlobalStorage::SCurrentContext()
{
  const TGlobalStorageContext* pContext = SCurrentThreadsContextObject();
  return pContext ? pContext->ContextId() : TContextId(kUndefinedContextId);
}

TGlobalStorageContext* TGlobalStorage::SCurrentContextObject()
{
  TGlobalStorageContext* pContext = SCurrentThreadsContextObject();
  return pContext ? pContext : SStatics().mpDefaultContext.load();
}

int TGlobalStorage::SAllocateInstanceSlot()
{
  const int slot = sNumberOfAllocatedSlots.fetch_add(1);
  if (slot >= TGlobalStorageContext::kMaxInstances)
  {
    // Would write past every context's slot table.
    throw std::length_error("TGlobalStorage: out of instance slots");
  }
  return slot;
}

void TGlobalStorage::SSetInstanceConstructor(int slot, TPCreateInstanceFunc pFunc)
{
  TList<TInstanceConstructor>& constructors = SRegistries().mConstructors;
  for (int i = 0; i < constructors.Size(); ++i)
  {
    if (constructors[i].mSlot == slot)
    {
      constructors[i].mpFunc = pFunc;
      return;
    }
  }

  const TInstanceConstructor entry = { slot, pFunc };
  constructors.Append(entry);
}

void TGlobalStorage::SSetInstanceDestructor(int slot, TPDeleteInstanceFunc pFunc)
{
  TList<TInstanceDestructor>& destructors = SRegistries().mDestructors;
  for (int i = 0; i < destructors.Size(); ++i)
  {
    if (destructors[i].mSlot == slot)
    {
      destructors[i].mpFunc = pFunc;
      return;
    }
  }

  const TInstanceDestructor entry = { slot, pFunc };
  destructors.Append(entry);
}

void* TGlobalStorage::SGetCurrentContextSlot(int slot)
{
  TGlobalStorageContext* pContext = SCurrentContextObject();
  return pContext ? pContext->InstancePtr(slot) : nullptr;
}

void TGlobalStorage::SSetCurrentContextSlot(int slot, void* pInstance)
{
  TGlobalStorageContext* pContext = SCurrentContextObject();
  if (pContext)
  {
    pContext->SetInstancePtr(slot, pInstance);
  }
}

int TGlobalStorage::SNumberOfInstanceConstructors()
{
  return SRegistries().mConstructors.Size();
}

int TGlobalStorage::SNumberOfInstanceDestructors()
{
  return SRegistries().mDestructors.Size();
}

void TGlobalStorage::SSetCurrentThreadsContext(TContextId contextId)
{
  TGlobalStorageStatics& statics = SStatics();

  if (contextId == kUndefinedContextId)
  {
    tpCurrentThreadsContext = nullptr;
    return;
  }

  // No lock (see TGlobalStorageStatics): the table holds every id below
  // its count.
  if (contextId < 0 || contextId >= statics.mNumberOfContexts.load(std::memory_order_acquire))
  {
    throw std::out_of_range("TGlobalStorage: no such storage context");
  }

  // A destroyed context leaves a null entry: the thread then has none.
  tpCurrentThreadsContext = statics.Entry(contextId, false)->load(std::memory_order_acquire);
}

// ------------------------------------------------------------------------

TGlobalStorage::TContextSwitch::TContextSwitch(TContextId contextId)
  : mPreviousContext(SCurrentContext()),
    mNewContext(contextId)
{
  if (mPreviousContext != mNewContext)
  {
    SSetCurrentThreadsContext(mNewContext);
  }
}

TGlobalStorage::TContextSwitch::~TContextSwitch()
{
  if (mPreviousContext != mNewContext)
  {
    try
    {
      SSetCurrentThreadsContext(mPreviousContext);
    }
    catch (...)
    {
      // Ids are never reused and the list never shrinks, so the previous
      // id is always in range; should it not be, the thread has no context.
      SSetCurrentThreadsContext(kUndefinedContextId);
    }
  }
}

// ------------------------------------------------------------------------

TGlobalStorageContext::TGlobalStorageContext(TGlobalStorage::TContextId contextId)
  : mContextId(contextId)
{
  mInstances.Init(nullptr);
}

void TGlobalStorageContext::Initialize()
{
  if (mContextId == TGlobalStorage::kDefaultContextId)
  {
    return;
  }

  TGlobalStorage::TContextSwitch contextSwitch(mContextId);

  const TList<TInstanceConstructor>& constructors = SRegistries().mConstructors;
  for (int i = 0; i < constructors.Size(); ++i)
  {
    mInstances[constructors[i].mSlot] = constructors[i].mpFunc();
  }
}

void TGlobalStorageContext::Finalize()
{
  if (mContextId != TGlobalStorage::kDefaultContextId)
  {
    TGlobalStorage::TContextSwitch contextSwitch(mContextId);

    // Reverse order of registration: later singletons may use earlier ones.
    const TList<TInstanceDestructor>& destructors = SRegistries().mDestructors;
    for (int i = destructors.Size() - 1; i >= 0; --i)
    {
      const int slot = destructors[i].mSlot;
      if (mInstances[slot])
      {
        destructors[i].mpFunc(mInstances[slot]);
        mInstances[slot] = nullptr;
      }
    }
  }

  mInstances.Init(nullptr);
}

void TGlobalStorageContext::SExit()
{
  SRegistries().mConstructors.Empty();
  SRegistries().mDestructors.Empty();
}
