#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"

#include "Framework/Document/Source/DocumentNode.h"

#include <map>

// The process-wide table from which documents create polymorphic children
// by name: list elements named in a "type" attribute, elements of undo
// records, and copies made by TDocumentNode::Clone. Keyed by type name;
// lookups also accept class and element names. Filled during the
// single-threaded start-up, only read afterwards; no lock.
//
// The operations are the static TDocumentNode::SCreateClassRegistry,
// SDestroyClassRegistry, SRegisterClass and SCreateInstanceByName.

// Orders names by their UTF-16 code units.
class TClassRegistryNameLess
{
public:
  bool operator()(const TString& First, const TString& Second) const
  {
    return gSortStringCompare(First, Second) < 0;
  }
};

class TClassRegistry
{
public:
  typedef std::map<TString, TDocumentNode::TCreateInstanceFunction, TClassRegistryNameLess,
    TStlAllocator<std::pair<const TString, TDocumentNode::TCreateInstanceFunction> > >
    TCreateFunctions;

  // Element name -> type name of every registered class, for element names
  // that the type name cannot be derived from ("DocumentList_of_KeyBinding_").
  typedef std::map<TString, TString, TClassRegistryNameLess,
    TStlAllocator<std::pair<const TString, TString> > > TElementNames;

  TCreateFunctions mCreateFunctions;
  TElementNames mElementNames;
};
