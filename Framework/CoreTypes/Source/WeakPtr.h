#pragma once

#include <atomic>

class TWeakRefOwner;

// Base of every object that weak pointers may watch. The registrations are
// not kept in the object but in one process-wide registry; the destructor
// clears every weak pointer that still watches the object.
class TWeakReferenceable
{
public:
  // Create and delete the registry (core start-up and shut-down). Outside
  // of SInit/SExit weak pointers are not recorded.
  static void SInit();
  static void SExit();

  TWeakReferenceable();
  // A copy starts unwatched; weak pointers keep watching their original.
  TWeakReferenceable(const TWeakReferenceable& other);
  TWeakReferenceable& operator=(const TWeakReferenceable& other);
  virtual ~TWeakReferenceable();

  // Registrations made for this object and not yet removed.
  int NumOfAttachedWeakRefOwners() const;

private:
  friend class TWeakRefOwner;

  // Changed under the registry lock only; atomic so that an unwatched
  // object can die without taking the lock.
  std::atomic<int> mNumOfAttachedWeakRefOwners;
};

// Base of weak pointers. The static operations guard the registry with one
// recursive lock, so weak pointers may be made, copied and destroyed on any
// thread while their objects die on another.
class TWeakRefOwner
{
public:
  virtual ~TWeakRefOwner();

  // Called under the registry lock when the watched object dies.
  virtual void OnWeakReferenceDied() = 0;

  static void SAddWeakReference(TWeakReferenceable* pReferenceable,
    TWeakRefOwner* pOwner);
  static void SSubWeakReference(TWeakReferenceable* pReferenceable,
    TWeakRefOwner* pOwner);
  static void SMoveWeakReference(TWeakReferenceable* pReferenceable,
    TWeakRefOwner* pOldOwner, TWeakRefOwner* pNewOwner);
  static void SOnWeakReferencableDying(TWeakReferenceable* pReferenceable);

  // True while the registry exists (between SInit and SExit).
  static bool SRegistryExists();
  // Number of weak pointers registered for the object (0 without entry).
  static int SNumberOfRegisteredOwners(const TWeakReferenceable* pReferenceable);

protected:
  // Holds the registry lock for a scope. Weak pointers read a source
  // pointer's fields under it, so that a copy or move cannot pick up an
  // object that is just dying on another thread.
  class TRegistryLock
  {
  public:
    TRegistryLock();
    ~TRegistryLock();

    TRegistryLock(const TRegistryLock&) = delete;
    TRegistryLock& operator=(const TRegistryLock&) = delete;
  };
};

// Refers to an object without keeping it alive; reads null once the object
// died. The fields are read without the lock: whoever reads a weak pointer
// while its object dies on another thread has to order the two.
template <class T>
class TWeakPtr : public TWeakRefOwner
{
public:
  TWeakPtr()
    : mpObject(nullptr), mpWeakReferenceable(nullptr)
  {
  }

  TWeakPtr(T* pObject)
    : mpObject(pObject), mpWeakReferenceable(pObject)
  {
    if (mpWeakReferenceable)
    {
      SAddWeakReference(mpWeakReferenceable, this);
    }
  }

  TWeakPtr(const TWeakPtr& other)
    : mpObject(nullptr), mpWeakReferenceable(nullptr)
  {
    TRegistryLock lock;
    mpObject = other.mpObject;
    mpWeakReferenceable = other.mpWeakReferenceable;
    if (mpWeakReferenceable)
    {
      SAddWeakReference(mpWeakReferenceable, this);
    }
  }

  TWeakPtr(TWeakPtr&& other)
    : mpObject(nullptr), mpWeakReferenceable(nullptr)
  {
    TRegistryLock lock;
    mpObject = other.mpObject;
    mpWeakReferenceable = other.mpWeakReferenceable;
    if (mpWeakReferenceable)
    {
      SMoveWeakReference(mpWeakReferenceable, &other, this);
    }
    other.mpObject = nullptr;
    other.mpWeakReferenceable = nullptr;
  }

  // The field is tested under the lock: the object may be dying on another
  // thread right now.
  ~TWeakPtr() override
  {
    TRegistryLock lock;
    if (mpWeakReferenceable)
    {
      SSubWeakReference(mpWeakReferenceable, this);
    }
  }

  TWeakPtr& operator=(const TWeakPtr& other)
  {
    TRegistryLock lock;
    if (mpObject == other.mpObject)
    {
      return *this;
    }
    if (mpWeakReferenceable)
    {
      SSubWeakReference(mpWeakReferenceable, this);
    }
    mpObject = other.mpObject;
    mpWeakReferenceable = other.mpWeakReferenceable;
    if (mpWeakReferenceable)
    {
      SAddWeakReference(mpWeakReferenceable, this);
    }
    return *this;
  }

  T* Object() const { return mpObject; }
  operator T*() const { return mpObject; }
  T* operator->() const { return mpObject; }

  void OnWeakReferenceDied() override
  {
    mpObject = nullptr;
    mpWeakReferenceable = nullptr;
  }

private:
  T* mpObject;
  TWeakReferenceable* mpWeakReferenceable;
};
