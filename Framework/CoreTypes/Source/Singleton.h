#pragma once

#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <cstddef>
#include <cstdint>

// Base of every singleton: one instance per storage context, kept in the
// class's slot of the context.
template <class T>
class TSingleton
{
public:
  typedef TGlobalStorage::TInstance<T, 0> TInstance;
  typedef T* (*TPCreateFunc)();
  typedef void (*TPDeleteFunc)(T* pInstance);

  // Creates the current context's instance (see TInstance::SCreate), then
  // calls its OnFinalizeSingletonConstruction.
  static T* SCreate(TPCreateFunc pCreateFunc = SDefaultCreate,
    TPDeleteFunc pDeleteFunc = SDefaultDelete)
  {
    T* pInstance = TInstance::SCreate(pCreateFunc, pDeleteFunc);
    if (pInstance)
    {
      pInstance->OnFinalizeSingletonConstruction();
    }
    return pInstance;
  }

  // The current context's instance, null when absent.
  static T* SInstance() { return TInstance::SInstance(); }
  static bool SInstanceExists() { return SInstance() != nullptr; }

  // Lets the instance prepare, then deletes it with the stored delete
  // function, unless the preparation already removed it.
  static void SDestroy()
  {
    T* pInstance = SInstance();
    if (pInstance)
    {
      pInstance->OnPrepareSingletonDestruction();
      TInstance::SDeleteInstance();
    }
  }

  static bool SAutoCreateNewInstances() { return TInstance::SAutoCreateNewInstances(); }
  static void SSetAutoCreateNewInstances(bool autoCreate)
  {
    TInstance::SSetAutoCreateNewInstances(autoCreate);
  }

  static T* SDefaultCreate() { return new T(); }
  static void SDefaultDelete(T* pInstance) { delete pInstance; }

  virtual ~TSingleton() = default;

  virtual void OnFinalizeSingletonConstruction() {}
  virtual void OnPrepareSingletonDestruction() {}

protected:
  // Registers the new instance at once, so that it can be found while it is
  // still being constructed.
  TSingleton()
  {
    TInstance::SSetInstance(SInstanceFromBase(this));
  }

  TSingleton(const TSingleton&) = delete;
  TSingleton& operator=(const TSingleton&) = delete;

private:
  // This base need not be the first base of T: its offset is taken from a
  // probe address (no object is touched) to find the complete object.
  static T* SInstanceFromBase(TSingleton* pBase)
  {
    const std::uintptr_t kProbe = alignof(T) * 4096;
    T* pProbe = reinterpret_cast<T*>(kProbe);
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(
      reinterpret_cast<std::uintptr_t>(static_cast<TSingleton*>(pProbe)) - kProbe);
    return reinterpret_cast<T*>(reinterpret_cast<char*>(pBase) - offset);
  }
};
