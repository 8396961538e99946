#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <cstddef>

// How a layout container may size one axis of a view. Immutable and
// counted; equal policies are shared, the manual and the unbounded dynamic
// length exist once per instance context.
class TLengthPolicy : public TReferenceCountable
{
public:
  static void* operator new(size_t Size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  // The shared manual and dynamic (0, -1) lengths of the current context.
  static void SInit();
  static void SExit();
  static TPtr<TLengthPolicy> SSharedManualLength();
  static TPtr<TLengthPolicy> SSharedDynamicLength();

  static bool IsEqual(const TLengthPolicy* pFirst, const TLengthPolicy* pSecond);
  static bool IsNotEqual(const TLengthPolicy* pFirst, const TLengthPolicy* pSecond)
  {
    return !IsEqual(pFirst, pSecond);
  }

  ~TLengthPolicy() override;

  virtual bool IsManual() const { return false; }
  virtual bool IsRelative() const { return false; }
  virtual bool IsDynamic() const { return false; }
  virtual bool IsFixed() const { return false; }
};

// The length is whatever the view's size is.
class TManualLength : public TLengthPolicy
{
public:
  bool IsManual() const override { return true; }
};

// Any length from the minimum up to the maximum (-1: unbounded).
class TDynamicLength : public TLengthPolicy
{
public:
  TDynamicLength(int Minimum, int Maximum) : mMinimum(Minimum), mMaximum(Maximum) { }

  bool IsDynamic() const override { return true; }

  int Minimum() const { return mMinimum; }
  int Maximum() const { return mMaximum; }

private:
  int mMinimum;
  int mMaximum;
};

class TFixedLength : public TDynamicLength
{
public:
  explicit TFixedLength(int Length) : TDynamicLength(Length, Length) { }

  bool IsFixed() const override { return true; }
};

// The horizontal and the vertical length policy of a view.
class TSizePolicy : public TReferenceCountable
{
public:
  static void* operator new(size_t Size);
  static void operator delete(void* pMemory);
  static void* operator new(size_t, void* pPlace) noexcept { return pPlace; }
  static void operator delete(void*, void*) noexcept { }

  // Both axes the shared manual length.
  TSizePolicy();
  // The shared lengths replace equal ones.
  TSizePolicy(const TPtr<TLengthPolicy>& Horizontal, const TPtr<TLengthPolicy>& Vertical);
  ~TSizePolicy() override;

  static bool IsEqual(const TSizePolicy* pFirst, const TSizePolicy* pSecond);

  const TPtr<TLengthPolicy>& Horizontal() const { return mpHorizontal; }
  const TPtr<TLengthPolicy>& Vertical() const { return mpVertical; }

private:
  void SetHorizontal(const TPtr<TLengthPolicy>& Policy);
  void SetVertical(const TPtr<TLengthPolicy>& Policy);
  static TPtr<TLengthPolicy> SInterned(const TPtr<TLengthPolicy>& Policy);

  TPtr<TLengthPolicy> mpHorizontal;
  TPtr<TLengthPolicy> mpVertical;
};
