#pragma once

#include "Framework/CoreTypes/Source/Array.h"

// A ring buffer whose size is the requested length rounded up to a power
// of two, so that every index wraps with a mask. Resized only by
// SetLength, never while processing.
class TPowerOfTwoDelayLine
{
public:
  TPowerOfTwoDelayLine() : mLength(0), mWritePosition(0) { }

  TPowerOfTwoDelayLine(const TPowerOfTwoDelayLine&) = delete;
  TPowerOfTwoDelayLine& operator=(const TPowerOfTwoDelayLine&) = delete;

  // Nothing when Length equals the last request. A length below 1 frees the
  // buffer. A length that needs the current size keeps contents and write
  // position; any other size gets a new zeroed buffer and write position 0.
  // Lengths above 2^30 are taken as 2^30.
  void SetLength(int Length);

  // Zeroes the buffer and rewinds the write position (when there is one).
  void Clear();

  int Length() const { return mLength; }
  // 0 or a power of two.
  int Size() const { return mBuffer.Size(); }
  int Mask() const { return mBuffer.Size() - 1; }

  float* Buffer() { return mBuffer.FirstWrite(); }
  const float* Buffer() const { return mBuffer.FirstRead(); }

  // The sample at any index, wrapped into the buffer (which must exist).
  float& At(int Index) { return mBuffer[Index & (mBuffer.Size() - 1)]; }
  float At(int Index) const { return mBuffer[Index & (mBuffer.Size() - 1)]; }

  int WritePosition() const { return mWritePosition; }
  void SetWritePosition(int Position) { mWritePosition = Position & (mBuffer.Size() - 1); }
  // Writes at the write position and advances it by one, wrapped.
  void Write(float Sample)
  {
    mBuffer[mWritePosition] = Sample;
    mWritePosition = (mWritePosition + 1) & (mBuffer.Size() - 1);
  }

private:
  int mLength;
  TArray<float, TAlignedAllocator<float, 16> > mBuffer;
  int mWritePosition;
};
