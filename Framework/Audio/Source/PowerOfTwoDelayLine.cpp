#include "Framework/Audio/Source/PowerOfTwoDelayLine.h"

#include "Framework/CoreTypes/Source/Memory.h"

namespace
{
  const int kMaxSize = 1 << 30;

  int SNextPowerOfTwo(int Length)
  {
    if (Length >= kMaxSize)
    {
      return kMaxSize;
    }
    int Size = 1;
    while (Size < Length)
    {
      Size <<= 1;
    }
    return Size;
  }
}

void TPowerOfTwoDelayLine::SetLength(int Length)
{
  if (Length == mLength)
  {
    return;
  }
  if (Length < 1)
  {
    mLength = Length;
    mBuffer.Empty();
    mWritePosition = 0;
    return;
  }

  const int Size = SNextPowerOfTwo(Length);
  if (Size == mBuffer.Size())
  {
    mLength = Length;
    return;
  }

  // The length is taken only once the buffer is there, so that a failed
  // allocation is retried by the next call.
  mBuffer.SetSize(Size);
  mLength = Length;
  TMemory::Zero(mBuffer.FirstWrite(), (size_t)Size * sizeof(float));
  mWritePosition = 0;
}

void TPowerOfTwoDelayLine::Clear()
{
  if (mBuffer.Size() != 0)
  {
    TMemory::Zero(mBuffer.FirstWrite(), (size_t)mBuffer.Size() * sizeof(float));
    mWritePosition = 0;
  }
}
