#pragma once

#include "Framework/Document/Source/Observer.h"

#include <cstddef>

// Base of everything that lives on the audio thread: notifications reach it
// on the audio thread (posted there when raised elsewhere). Counted; a last
// release outside the GUI thread hands the object to the GUI thread to die,
// so the audio thread never frees memory.
class TAudioObject : public TObserver
{
public:
  TAudioObject();
  ~TAudioObject() override;

  TAudioObject(const TAudioObject&) = delete;
  TAudioObject& operator=(const TAudioObject&) = delete;

  // Memory through TMemory under the tag "TAudioObject".
  static void* operator new(size_t Size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  bool OnShouldBeDeletedInGui() override;
};
