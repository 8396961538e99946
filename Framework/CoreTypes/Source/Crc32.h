#pragma once

#include <cstddef>

// CRC-32 with the reflected polynomial 0xEDB88320 (IEEE 802.3, as zlib and
// PNG use it). Successive partial calls continue one checksum over several
// buffers.
class TCrc32
{
public:
  enum { kTableSize = 256 };

  TCrc32();
  ~TCrc32();

  TCrc32(const TCrc32&) = delete;
  TCrc32& operator=(const TCrc32&) = delete;

  // Returns the checksum of the bytes; starts a new checksum unless Partial
  // is true, in which case it continues the register of the last call.
  // A null buffer or a length of 0 returns 0 and leaves the register alone.
  unsigned int FromBuffer(const void* pBuffer, size_t Length, bool Partial = false);

private:
  unsigned int mLastCRC;
  unsigned int* mpTable;
};

// Rotates the low 8 bits of Value left by Count (taken modulo 256); bits
// above the low byte stay as they are.
unsigned int gRotateByteLeft(unsigned int Value, int Count);
