/*
 * Keeps one table of create functions for the process and makes document nodes from it by name.
 * SCreateClassRegistry has to run before SRegisterClass, which silently drops classes while there
 * is no table. Registration fills two maps, and SCreateInstanceByName consults both, returning
 * null when none of its lookups finds the name.
 */
#include "Framework/Document/Source/ClassRegistry.h"

#include "Framework/CoreTypes/Source/Memory.h"

#include <new>

namespace
{
  TClassRegistry* spClassRegistry = nullptr;

  // Frees a registry that is still there when the process ends.
  class TClassRegistryExitGuard
  {
  public:
    ~TClassRegistryExitGuard()
    {
      TDocumentNode::SDestroyClassRegistry();
    }
  };

  TClassRegistryExitGuard sClassRegistryExitGuard;

  const char* SRegistryAllocationTag()
  {
    return TStlAllocator<TClassRegistry::TCreateFunctions::value_type>::SAllocatorName();
  }
}

void TDocumentNode::SCreateClassRegistry()
{
  // A repeated call starts over with an empty table, so classes registered earlier have to be
  // registered again.
  SDestroyClassRegistry();

  void* pMemory = TMemory::Alloc(SRegistryAllocationTag(), sizeof(TClassRegistry));
  spClassRegistry = new (pMemory) TClassRegistry();
}

void TDocumentNode::SDestroyClassRegistry()
{
  if (spClassRegistry)
  {
    TClassRegistry* pRegistry = spClassRegistry;
    // Cleared first, so the global never points at a table being destroyed. Memory from
    // TMemory::Alloc with placement new needs the explicit destructor call and Free below, not
    // delete.
    spClassRegistry = nullptr;

    pRegistry->~TClassRegistry();
    TMemory::Free(pRegistry);
  }
}

void TDocumentNode::SRegisterClass(const TString& ClassName, TCreateInstanceFunction pCreate)
{
  if (!spClassRegistry || !pCreate)
  {
    return;
  }

  const TString TypeName = SClassNameToTypeName(ClassName);
  // An existing entry stays: the first registration wins.
  if (spClassRegistry->mCreateFunctions.insert(std::make_pair(TypeName, pCreate)).second)
  {
    spClassRegistry->mElementNames.insert(
      std::make_pair(SClassNameToElementName(ClassName), TypeName));
  }
}

TDocumentNode* TDocumentNode::SCreateInstanceByName(const TString& Name)
{
  if (!spClassRegistry)
  {
    return nullptr;
  }

  const TClassRegistry::TCreateFunctions& Functions = spClassRegistry->mCreateFunctions;

  TClassRegistry::TCreateFunctions::const_iterator Iter = Functions.find(Name);
  if (Iter == Functions.end())
  {
    // Tried only after the exact key failed, so a registered type name wins over any converted
    // reading of it.
    Iter = Functions.find(SClassNameToTypeName(Name));
  }
  if (Iter == Functions.end())
  {
    Iter = Functions.find(SClassNameToElementName(Name));
  }
  if (Iter == Functions.end())
  {
    // Element names of template classes ("DocumentList_of_KeyBinding_")
    // cannot be turned back into type names.
    const TClassRegistry::TElementNames::const_iterator ElementIter =
      spClassRegistry->mElementNames.find(Name);
    if (ElementIter != spClassRegistry->mElementNames.end())
    {
      Iter = Functions.find(ElementIter->second);
    }
  }

  // The create function needs no null check, since SRegisterClass refuses null ones.
  return (Iter != Functions.end()) ? Iter->second() : nullptr;
}
