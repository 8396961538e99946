#include "Framework/CoreTypes/Source/Crc32.h"

#include "Framework/CoreTypes/Source/Memory.h"

TCrc32::TCrc32()
  : mLastCRC(0xFFFFFFFFu),
    mpTable((unsigned int*)TMemory::Alloc("TCrc32", kTableSize * sizeof(unsigned int)))
{
  for (unsigned int n = 0; n < (unsigned int)kTableSize; ++n)
  {
    unsigned int Entry = n;

    for (int Bit = 0; Bit < 8; ++Bit)
    {
      Entry = (Entry & 1) ? (Entry >> 1) ^ 0xEDB88320u : (Entry >> 1);
    }

    mpTable[n] = Entry;
  }
}

TCrc32::~TCrc32()
{
  TMemory::Free(mpTable);
}

unsigned int TCrc32::FromBuffer(const void* pBuffer, size_t Length, bool Partial)
{
  if (pBuffer == nullptr || Length == 0)
  {
    return 0;
  }

  const unsigned char* pBytes = (const unsigned char*)pBuffer;
  unsigned int Register = Partial ? mLastCRC : 0xFFFFFFFFu;

  for (size_t i = 0; i < Length; ++i)
  {
    Register = (Register >> 8) ^ mpTable[(Register ^ pBytes[i]) & 0xFF];
  }

  mLastCRC = Register;
  return ~Register;
}

unsigned int gRotateByteLeft(unsigned int Value, int Count)
{
  unsigned int Byte = Value & 0xFF;

  for (int Step = 0; Step < (Count & 0xFF); ++Step)
  {
    Byte = ((Byte << 1) | (Byte >> 7)) & 0xFF;
  }

  return (Value & ~0xFFu) | Byte;
}
