#pragma once

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/Observable.h"

#include <cstddef>

// An observable that turns itself into text and back: the form in which
// documents store their values and the undo chain snapshots them.
class TSerializable : public TObservable
{
public:
  TSerializable();
  // A fresh observable: nothing of the source is copied at this level.
  TSerializable(const TSerializable& other);
  TSerializable& operator=(const TSerializable& other) { return *this; }
  ~TSerializable() override;

  // Values made on the heap come from the small-object heap.
  static void* operator new(size_t size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  // True when ToString never yields characters that need escaping in XML.
  virtual bool TextIsXmlSafe() const = 0;
  virtual TString ToString() const = 0;
  // Parses and sets; read-only values ignore it.
  virtual void FromString(const TString& string) = 0;
  // True for values whose text is an XML document of its own.
  virtual bool HoldsNestedXml() const;

  // FromString; always true.
  bool SetFromString(const TString& string);

  // Create and free the class-name cache.
  static void SInit();
  static void SExit();
};

// The class name for a type-information name ("16TObservableState" gives
// "TObservableState"), or "unknown Type" when it cannot be demangled.
// Results are cached by the name's address; the cache exists between
// TSerializable::SInit and TSerializable::SExit.
TString gClassNameFromTypeInfoName(const char* pTypeInfoName);
