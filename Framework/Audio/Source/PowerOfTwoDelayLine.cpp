#include "Framework/Audio/Source/PowerOfTwoDelayLine.h"

#include "Framework/Audio/Source/DspHelpers.h"
#include "Framework/CoreTypes/Source/Memory.h"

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

  const int Size = gNextPowerOfTwo(Length);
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
