/*
 * Supplies the shared base behaviour of values that convert to and from text, and turns
 * type-information names into readable class names. Demangled names go into one process-wide map,
 * which TSerializable::SInit builds and SExit frees; gClassNameFromTypeInfoName looks there first
 * and still works, only without remembering anything, when the map does not exist.
 */
#include "Framework/Document/Source/Serializable.h"

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Memory.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <new>

namespace
{
  // Keyed by the address of the type-information name, not by its text:
  // the same type always hands out the same name.
  typedef std::map<const char*, TString, std::less<const char*>,
    TStlAllocator<std::pair<const char* const, TString> > > TClassNameCache;

  TClassNameCache* spClassNameCache = nullptr;

  // Frees a cache that is still there when the process ends.
  class TClassNameCacheReleaser
  {
  public:
    // Does nothing after SExit, which leaves the pointer null, so the cache is not destroyed
    // twice.
    ~TClassNameCacheReleaser()
    {
      if (spClassNameCache)
      {
        spClassNameCache->~TClassNameCache();
        TMemory::FreeSmallObject(spClassNameCache);
        spClassNameCache = nullptr;
      }
    }
  };

  TClassNameCacheReleaser sClassNameCacheReleaser;
}

// -------------------------------------------------------------------------------------------------

TSerializable::TSerializable()
{
}

TSerializable::TSerializable(const TSerializable& other)
  : TObservable(other)
{
}

TSerializable::~TSerializable()
{
}

// Derived values without an operator of their own come through here too, with size being that of
// the full object.
void* TSerializable::operator new(size_t size)
{
  return TMemory::AllocSmallObject("TObservableBaseType", size);
}

void TSerializable::operator delete(void* pMemory)
{
  TMemory::FreeSmallObject(pMemory);
}

bool TSerializable::HoldsNestedXml() const
{
  return false;
}

bool TSerializable::SetFromString(const TString& string)
{
  FromString(string);
  return true;
}

void TSerializable::SInit()
{
  if (spClassNameCache == nullptr)
  {
    void* pMemory = TMemory::AllocSmallObject("TSerializable", sizeof(TClassNameCache));
    spClassNameCache = ::new (pMemory) TClassNameCache();
  }
}

void TSerializable::SExit()
{
  if (spClassNameCache)
  {
    spClassNameCache->~TClassNameCache();
    TMemory::FreeSmallObject(spClassNameCache);
    spClassNameCache = nullptr;
  }
}

// -------------------------------------------------------------------------------------------------

TString gClassNameFromTypeInfoName(const char* pTypeInfoName)
{
  if (spClassNameCache)
  {
    TClassNameCache::const_iterator iter = spClassNameCache->find(pTypeInfoName);
    if (iter != spClassNameCache->end())
    {
      return iter->second;
    }
  }

  int status = 0;
  // With no buffer passed in, __cxa_demangle allocates the result with malloc, so both ways out of
  // here return it through std::free, which accepts null.
  char* pDemangled = abi::__cxa_demangle(pTypeInfoName, nullptr, nullptr, &status);
  if (pDemangled == nullptr || status != 0)
  {
    std::free(pDemangled);
    return TString("unknown Type");
  }

  const TString className(pDemangled, TString::kUtf8);
  std::free(pDemangled);

  // Only successful results are stored; a name that fails to demangle is tried again on each call.
  if (spClassNameCache)
  {
    spClassNameCache->insert(TClassNameCache::value_type(pTypeInfoName, className));
  }
  return className;
}
