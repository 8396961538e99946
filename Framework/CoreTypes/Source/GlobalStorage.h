#pragma once

#include "Framework/CoreTypes/Source/Array.h"

#include <cstdint>

class TGlobalStorageContext;

// Per plug-in instance "globals". Every singleton class owns one numbered
// slot; every storage context holds one instance pointer per slot. A thread
// that works for an instance makes the instance's context its current one,
// and singleton lookups read the slot of the calling thread's context.
class TGlobalStorage
{
public:
  typedef int32_t TContextId;

  enum
  {
    kUndefinedContextId = -1,
    kDefaultContextId = 0
  };

  typedef void* (*TPCreateInstanceFunc)();
  typedef void (*TPDeleteInstanceFunc)(void* pInstance);

  // Makes the given context the calling thread's current context until the
  // end of the scope (also when an exception passes). An id beyond the list
  // raises std::out_of_range before anything changed; the id of a destroyed
  // context leaves the thread without a context.
  class TContextSwitch
  {
  public:
    explicit TContextSwitch(TContextId contextId);
    ~TContextSwitch();

    TContextSwitch(const TContextSwitch&) = delete;
    TContextSwitch& operator=(const TContextSwitch&) = delete;

  private:
    const TContextId mPreviousContext;
    const TContextId mNewContext;
  };

  // The per-class statics of a slot user (below).
  template <class T, int sTag = 0>
  class TInstance;

  // Called by the core start-up and shut-down. SExit empties the
  // constructor and destructor registries.
  static void SInit();
  static void SExit();

  static TContextId SCreateNewContext();
  static void SDestroyContext(TContextId contextId);

  // kUndefinedContextId when the calling thread has no context.
  static TContextId SCurrentContext();
  // The calling thread's context, or the default context when it has none
  // (null only once the default context was destroyed).
  static TGlobalStorageContext* SCurrentContextObject();

  static int SAllocateInstanceSlot();

  // Replaces the function of an existing entry (keeping its position) or
  // appends a new entry.
  static void SSetInstanceConstructor(int slot, TPCreateInstanceFunc pFunc);
  static void SSetInstanceDestructor(int slot, TPDeleteInstanceFunc pFunc);

  // No lock: slots belong to the threads that work inside the context.
  static void* SGetCurrentContextSlot(int slot);
  static void SSetCurrentContextSlot(int slot, void* pInstance);

  // Number of registered constructor and destructor entries.
  static int SNumberOfInstanceConstructors();
  static int SNumberOfInstanceDestructors();

private:
  friend class TGlobalStorageContext;

  static void SSetCurrentThreadsContext(TContextId contextId);
};

// The per-class statics of a slot user. The slot is taken once per
// process while static data is initialised, so singletons must not be
// looked up from static initialisers.
template <class T, int sTag>
class TGlobalStorage::TInstance
{
public:
  typedef T* (*TPCreateFunc)();
  typedef void (*TPDeleteFunc)(T* pInstance);

  // Stores both functions, creates the instance into the class's slot of
  // the current context and, when auto creation is on, registers the slot
  // so that every later context gets an instance of its own. A create
  // function that raises leaves the slot null and the exception passes.
  static T* SCreate(TPCreateFunc pCreateFunc, TPDeleteFunc pDeleteFunc)
  {
    spCreateInstanceFunc = pCreateFunc;
    spDeleteInstanceFunc = pDeleteFunc;

    T* pInstance = nullptr;
    try
    {
      pInstance = pCreateFunc();
    }
    catch (...)
    {
      SSetCurrentContextSlot(sInstanceSlotId, nullptr);
      throw;
    }
    SSetCurrentContextSlot(sInstanceSlotId, pInstance);

    if (sAutoCreateNewInstances)
    {
      SSetInstanceConstructor(sInstanceSlotId, SCreateSlotInstance);
      SSetInstanceDestructor(sInstanceSlotId, SDeleteSlotInstance);
    }
    return pInstance;
  }

  static T* SInstance()
  {
    return static_cast<T*>(SGetCurrentContextSlot(sInstanceSlotId));
  }

  static void SSetInstance(T* pInstance)
  {
    SSetCurrentContextSlot(sInstanceSlotId, pInstance);
  }

  static int SInstanceSlotId() { return sInstanceSlotId; }

  // Deletes the current context's instance with the stored delete
  // function and nulls the slot.
  static void SDeleteInstance()
  {
    T* pInstance = SInstance();
    if (pInstance)
    {
      spDeleteInstanceFunc(pInstance);
      SSetCurrentContextSlot(sInstanceSlotId, nullptr);
    }
  }

  static bool SAutoCreateNewInstances() { return sAutoCreateNewInstances; }
  static void SSetAutoCreateNewInstances(bool autoCreate)
  {
    sAutoCreateNewInstances = autoCreate;
  }

private:
  static void* SCreateSlotInstance()
  {
    return spCreateInstanceFunc();
  }

  static void SDeleteSlotInstance(void* pInstance)
  {
    spDeleteInstanceFunc(static_cast<T*>(pInstance));
  }

  static void SDefaultDelete(T* pInstance)
  {
    delete pInstance;
  }

  static inline const int sInstanceSlotId = SAllocateInstanceSlot();
  static inline TPCreateFunc spCreateInstanceFunc = nullptr;
  static inline TPDeleteFunc spDeleteInstanceFunc = SDefaultDelete;
  static inline bool sAutoCreateNewInstances = true;
};

// One instance context: an instance pointer per slot.
class TGlobalStorageContext
{
public:
  enum { kMaxInstances = 256 };

  explicit TGlobalStorageContext(TGlobalStorage::TContextId contextId);

  TGlobalStorageContext(const TGlobalStorageContext&) = delete;
  TGlobalStorageContext& operator=(const TGlobalStorageContext&) = delete;

  TGlobalStorage::TContextId ContextId() const { return mContextId; }

  void* InstancePtr(int slot) const { return mInstances[slot]; }
  void SetInstancePtr(int slot, void* pInstance) { mInstances[slot] = pInstance; }

  // Fills the slots from the registered constructors (not for context 0).
  void Initialize();
  // Deletes the instances in reverse registration order (not for context 0)
  // and nulls every slot.
  void Finalize();

  static void SExit();

private:
  const TGlobalStorage::TContextId mContextId;
  TStaticArray<void*, kMaxInstances> mInstances;
};

// Remembers the context that was current when the object was built.
class TGlobalStorageAware
{
public:
  TGlobalStorageAware()
    : mContextId(TGlobalStorage::SCurrentContext())
  {
  }

  TGlobalStorage::TContextId GlobalContextId() const { return mContextId; }

private:
  const TGlobalStorage::TContextId mContextId;
};
