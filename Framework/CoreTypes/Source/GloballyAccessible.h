#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"

// Mixin that keeps the live instance of T, and the one it replaced, in two
// slots of the current global-storage context: building an object makes it
// current and remembers the previous one; destroying the current object
// makes the remembered one current again. GUI thread only.
template <class T>
class TGloballyAccessible
{
public:
  // The live instance of the calling thread's context, or null.
  static T* SInstance() { return SCast(TGlobalStorage::SGetCurrentContextSlot(sCurrentSlot)); }
  // The instance the live one replaced, or null.
  static T* SPreviousInstance()
  {
    return SCast(TGlobalStorage::SGetCurrentContextSlot(sPreviousSlot));
  }

  TGloballyAccessible(const TGloballyAccessible&) = delete;
  TGloballyAccessible& operator=(const TGloballyAccessible&) = delete;

protected:
  TGloballyAccessible()
  {
    TGlobalStorage::SSetCurrentContextSlot(sPreviousSlot,
      TGlobalStorage::SGetCurrentContextSlot(sCurrentSlot));
    TGlobalStorage::SSetCurrentContextSlot(sCurrentSlot, this);
  }

  ~TGloballyAccessible()
  {
    // Also run when a derived constructor throws, so no slot keeps a dead
    // object.
    if (TGlobalStorage::SGetCurrentContextSlot(sPreviousSlot) == this)
    {
      TGlobalStorage::SSetCurrentContextSlot(sPreviousSlot, nullptr);
    }
    if (TGlobalStorage::SGetCurrentContextSlot(sCurrentSlot) == this)
    {
      TGlobalStorage::SSetCurrentContextSlot(sCurrentSlot,
        TGlobalStorage::SGetCurrentContextSlot(sPreviousSlot));
      TGlobalStorage::SSetCurrentContextSlot(sPreviousSlot, nullptr);
    }
  }

private:
  static T* SCast(void* pSlot)
  {
    return pSlot ? static_cast<T*>(static_cast<TGloballyAccessible*>(pSlot)) : nullptr;
  }

  static inline const int sCurrentSlot = TGlobalStorage::SAllocateInstanceSlot();
  static inline const int sPreviousSlot = TGlobalStorage::SAllocateInstanceSlot();
};
