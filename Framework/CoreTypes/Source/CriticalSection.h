#pragma once

#include <cstddef>

class TCriticalSectionImpl;

// Recursive lock: the owning thread may acquire it again and must release
// it as often. The platform lock lives inside the object, so a critical
// section must not be moved or copied once constructed.
class TCriticalSection
{
public:
  // Ties one acquisition to a scope; a null section is ignored.
  class TLock
  {
  public:
    explicit TLock(TCriticalSection* pSection);
    ~TLock();

    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

  private:
    TCriticalSection* mpSection;
  };

  TCriticalSection();
  ~TCriticalSection();

  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Acquire();
  // Acquires without waiting: false when another thread holds the section.
  // The audio thread uses it where it has a fall-back to waiting.
  bool TryAcquire();
  void Release();

private:
  enum { kImplMemorySize = 64 };

  alignas(16) unsigned char mImplMemory[kImplMemorySize];
  TCriticalSectionImpl* mpImpl;
};
