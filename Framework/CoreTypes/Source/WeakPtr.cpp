#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"

#include <functional>
#include <map>
#include <new>
#include <set>

namespace
{
  typedef std::set<TWeakRefOwner*, std::less<TWeakRefOwner*>,
    TStlAllocator<TWeakRefOwner*, true> > TOwnerSet;

  typedef std::map<TWeakReferenceable*, TOwnerSet, std::less<TWeakReferenceable*>,
    TStlAllocator<std::pair<TWeakReferenceable* const, TOwnerSet>, true> > TRegistryMap;

  // The registry; only present between TWeakReferenceable::SInit and SExit.
  TRegistryMap* spRegistry = nullptr;

  // The one registry lock. Built on first use and never destroyed, so weak
  // pointers in static objects may still die safely at process exit.
  TCriticalSection& SRegistryLock()
  {
    alignas(TCriticalSection) static unsigned char sMemory[sizeof(TCriticalSection)];
    static TCriticalSection* const spLock = new (sMemory) TCriticalSection();
    return *spLock;
  }

  // Builds the lock while static data is initialised, before threads run.
  struct TRegistryLockInit
  {
    TRegistryLockInit() { SRegistryLock(); }
  } sRegistryLockInit;

  // The referenceable's entry; false when there is no registry or no entry
  // (the pointer was made while the registry was absent). The caller holds
  // the registry lock.
  bool SFindEntry(TWeakReferenceable* pReferenceable, TRegistryMap::iterator& rEntry)
  {
    if (spRegistry == nullptr)
    {
      return false;
    }
    rEntry = spRegistry->find(pReferenceable);
    return rEntry != spRegistry->end();
  }
}

// ------------------------------------------------------------------------

void TWeakReferenceable::SInit()
{
  TCriticalSection::TLock lock(&SRegistryLock());
  if (spRegistry == nullptr)
  {
    spRegistry = new TRegistryMap();
  }
}

void TWeakReferenceable::SExit()
{
  TCriticalSection::TLock lock(&SRegistryLock());
  delete spRegistry;
  spRegistry = nullptr;
}

TWeakReferenceable::TWeakReferenceable()
  : mNumOfAttachedWeakRefOwners(0)
{
}

TWeakReferenceable::TWeakReferenceable(const TWeakReferenceable& other)
  : mNumOfAttachedWeakRefOwners(0)
{
}

TWeakReferenceable& TWeakReferenceable::operator=(const TWeakReferenceable& other)
{
  // The registrations belong to this object, not to its value.
  return *this;
}

TWeakReferenceable::~TWeakReferenceable()
{
  TWeakRefOwner::SOnWeakReferencableDying(this);
}

int TWeakReferenceable::NumOfAttachedWeakRefOwners() const
{
  return mNumOfAttachedWeakRefOwners.load(std::memory_order_relaxed);
}

// ------------------------------------------------------------------------

TWeakRefOwner::~TWeakRefOwner()
{
}

void TWeakRefOwner::SAddWeakReference(TWeakReferenceable* pReferenceable,
  TWeakRefOwner* pOwner)
{
  TCriticalSection::TLock lock(&SRegistryLock());
  if (spRegistry == nullptr)
  {
    return;
  }

  // Counted once per owner, so the count always equals the set's size.
  if ((*spRegistry)[pReferenceable].insert(pOwner).second)
  {
    pReferenceable->mNumOfAttachedWeakRefOwners.fetch_add(1, std::memory_order_relaxed);
  }
}

void TWeakRefOwner::SSubWeakReference(TWeakReferenceable* pReferenceable,
  TWeakRefOwner* pOwner)
{
  TCriticalSection::TLock lock(&SRegistryLock());
  TRegistryMap::iterator entry;
  if (!SFindEntry(pReferenceable, entry))
  {
    return;
  }

  if (entry->second.erase(pOwner) > 0)
  {
    pReferenceable->mNumOfAttachedWeakRefOwners.fetch_sub(1, std::memory_order_relaxed);
  }
  if (entry->second.empty())
  {
    spRegistry->erase(entry);
  }
}

void TWeakRefOwner::SMoveWeakReference(TWeakReferenceable* pReferenceable,
  TWeakRefOwner* pOldOwner, TWeakRefOwner* pNewOwner)
{
  TCriticalSection::TLock lock(&SRegistryLock());
  TRegistryMap::iterator entry;
  if (!SFindEntry(pReferenceable, entry))
  {
    return;
  }

  // Insert first: should the insertion fail, the old owner stays registered.
  if (entry->second.count(pOldOwner) > 0)
  {
    entry->second.insert(pNewOwner);
    entry->second.erase(pOldOwner);
  }
}

void TWeakRefOwner::SOnWeakReferencableDying(TWeakReferenceable* pReferenceable)
{
  // Nobody watches: the registry is not touched (and no lock taken). The
  // count only grows while a weak pointer to the object exists, and such a
  // pointer cannot be made from a dying object.
  if (pReferenceable->mNumOfAttachedWeakRefOwners.load(std::memory_order_relaxed) <= 0)
  {
    return;
  }

  TCriticalSection::TLock lock(&SRegistryLock());
  TRegistryMap::iterator entry;
  if (pReferenceable->mNumOfAttachedWeakRefOwners.load(std::memory_order_relaxed) <= 0 ||
      !SFindEntry(pReferenceable, entry))
  {
    return;
  }

  // Take the entry out before the owners are told, so that whatever they do
  // from their callback cannot invalidate the walk.
  TRegistryMap::node_type node = spRegistry->extract(entry);
  for (TWeakRefOwner* pOwner : node.mapped())
  {
    pOwner->OnWeakReferenceDied();
    pReferenceable->mNumOfAttachedWeakRefOwners.fetch_sub(1, std::memory_order_relaxed);
  }
}

bool TWeakRefOwner::SRegistryExists()
{
  TCriticalSection::TLock lock(&SRegistryLock());
  return spRegistry != nullptr;
}

int TWeakRefOwner::SNumberOfRegisteredOwners(const TWeakReferenceable* pReferenceable)
{
  TCriticalSection::TLock lock(&SRegistryLock());
  if (spRegistry == nullptr)
  {
    return 0;
  }

  const TRegistryMap::const_iterator entry =
    spRegistry->find(const_cast<TWeakReferenceable*>(pReferenceable));
  return (entry == spRegistry->end()) ? 0 : static_cast<int>(entry->second.size());
}

// ------------------------------------------------------------------------

TWeakRefOwner::TRegistryLock::TRegistryLock()
{
  SRegistryLock().Acquire();
}

TWeakRefOwner::TRegistryLock::~TRegistryLock()
{
  SRegistryLock().Release();
}
