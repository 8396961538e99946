#pragma once

#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <utility>

// Counted pointer. Keeps the object also as its counted base, so that
// releasing needs no complete T and T may carry TReferenceCountable at any
// position among its bases.
template <class T>
class TPtr
{
public:
  TPtr() : mpObject(nullptr), mpReferenceCounteable(nullptr) { }

  TPtr(T* pObject) : mpObject(pObject), mpReferenceCounteable(pObject)
  {
    if (mpReferenceCounteable)
    {
      mpReferenceCounteable->IncRef();
    }
  }

  TPtr(const TPtr& Other)
    : mpObject(Other.mpObject), mpReferenceCounteable(Other.mpReferenceCounteable)
  {
    if (mpReferenceCounteable)
    {
      mpReferenceCounteable->IncRef();
    }
  }

  // Takes over the other's reference; the count does not change.
  TPtr(TPtr&& Other) noexcept
    : mpObject(Other.mpObject), mpReferenceCounteable(Other.mpReferenceCounteable)
  {
    Other.mpObject = nullptr;
    Other.mpReferenceCounteable = nullptr;
  }

  // From a pointer to a derived class.
  template <class U>
  TPtr(const TPtr<U>& Other)
    : mpObject(Other.Object()), mpReferenceCounteable(Other.Object())
  {
    if (mpReferenceCounteable)
    {
      mpReferenceCounteable->IncRef();
    }
  }

  ~TPtr()
  {
    SRelease(mpReferenceCounteable);
  }

  TPtr& operator=(T* pObject)
  {
    if (pObject != mpObject)
    {
      TReferenceCountable* pNew = pObject;
      if (pNew)
      {
        // The new reference first: the old object may be the only one
        // that keeps the new one alive.
        pNew->IncRef();
      }

      TReferenceCountable* pOld = mpReferenceCounteable;
      mpObject = pObject;
      mpReferenceCounteable = pNew;
      SRelease(pOld);
    }
    return *this;
  }

  TPtr& operator=(const TPtr& Other)
  {
    if (Other.mpObject != mpObject)
    {
      TReferenceCountable* pNew = Other.mpReferenceCounteable;
      if (pNew)
      {
        pNew->IncRef();
      }

      TReferenceCountable* pOld = mpReferenceCounteable;
      mpObject = Other.mpObject;
      mpReferenceCounteable = pNew;
      SRelease(pOld);
    }
    return *this;
  }

  TPtr& operator=(TPtr&& Other) noexcept
  {
    if (&Other != this)
    {
      TReferenceCountable* pOld = mpReferenceCounteable;
      mpObject = Other.mpObject;
      mpReferenceCounteable = Other.mpReferenceCounteable;
      Other.mpObject = nullptr;
      Other.mpReferenceCounteable = nullptr;
      // Holding the same object twice: the moved reference replaces ours.
      SRelease(pOld);
    }
    return *this;
  }

  T* Object() const { return mpObject; }
  operator T*() const { return mpObject; }
  T& operator*() const { return *mpObject; }
  T* operator->() const { return mpObject; }

private:
  static void SRelease(TReferenceCountable* pObject)
  {
    if (pObject)
    {
      pObject->DecRef();
    }
  }

  T* mpObject;
  TReferenceCountable* mpReferenceCounteable;
};

// Sole owner, no counting: destroying or resetting it deletes the object
// with the ordinary delete. Can be moved, not copied.
template <class T>
class TOwnerPtr
{
public:
  TOwnerPtr() : mpObject(nullptr) { }
  explicit TOwnerPtr(T* pObject) : mpObject(pObject) { }

  TOwnerPtr(const TOwnerPtr&) = delete;
  TOwnerPtr& operator=(const TOwnerPtr&) = delete;

  TOwnerPtr(TOwnerPtr&& Other) noexcept : mpObject(Other.mpObject)
  {
    Other.mpObject = nullptr;
  }

  TOwnerPtr& operator=(TOwnerPtr&& Other) noexcept
  {
    if (&Other != this)
    {
      T* pOld = mpObject;
      mpObject = Other.mpObject;
      Other.mpObject = nullptr;
      delete pOld;
    }
    return *this;
  }

  ~TOwnerPtr()
  {
    delete mpObject;
  }

  // Deletes the object held so far and takes the new one.
  TOwnerPtr& operator=(T* pObject)
  {
    if (pObject != mpObject)
    {
      T* pOld = mpObject;
      mpObject = pObject;
      delete pOld;
    }
    return *this;
  }

  T* Object() const { return mpObject; }
  operator T*() const { return mpObject; }
  T& operator*() const { return *mpObject; }
  T* operator->() const { return mpObject; }

private:
  T* mpObject;
};
