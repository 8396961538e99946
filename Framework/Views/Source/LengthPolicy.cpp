/*
 * Creates and compares the length policies that describe the two axes of a view. The manual and
 * the unbounded dynamic length exist once per instance context between SInit and SExit, and
 * TSizePolicy swaps equal lengths for these as it is built. Without the shared pair fresh objects
 * are handed out, so policies have to be compared with IsEqual, not by address.
 */
#include "Framework/Views/Source/LengthPolicy.h"

#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Memory.h"

namespace
{
  // The two common lengths of one instance context.
  struct TSharedLengths
  {
    TPtr<TLengthPolicy> mpManual;
    TPtr<TLengthPolicy> mpDynamic;

    static TSharedLengths* SCreate()
    {
      TSharedLengths* pLengths = new TSharedLengths;
      pLengths->mpManual = new TManualLength;
      pLengths->mpDynamic = new TDynamicLength(0, -1);
      return pLengths;
    }
    static void SDelete(TSharedLengths* pLengths) { delete pLengths; }
  };

  typedef TGlobalStorage::TInstance<TSharedLengths> TSharedLengthsInstance;
}

// Derived lengths inherit this operator, so Size is that of the class being created, for instance
// TDynamicLength with its two integers.
void* TLengthPolicy::operator new(size_t Size)
{
  return TMemory::AllocSmallObject("TLengthPolicy", Size);
}

void TLengthPolicy::operator delete(void* pMemory)
{
  TMemory::FreeSmallObject(pMemory);
}

void TLengthPolicy::SInit()
{
  // A second call keeps the existing pair, so lengths handed out earlier remain the shared ones.
  if (!TSharedLengthsInstance::SInstance())
  {
    TSharedLengthsInstance::SCreate(TSharedLengths::SCreate, TSharedLengths::SDelete);
  }
}

void TLengthPolicy::SExit()
{
  // Lengths still held through counted pointers outlive the shared pair.
  TSharedLengthsInstance::SDeleteInstance();
}

TPtr<TLengthPolicy> TLengthPolicy::SSharedManualLength()
{
  TSharedLengths* pLengths = TSharedLengthsInstance::SInstance();
  // Outside the toolkit's start-up every view gets a length of its own.
  return pLengths ? pLengths->mpManual : TPtr<TLengthPolicy>(new TManualLength);
}

TPtr<TLengthPolicy> TLengthPolicy::SSharedDynamicLength()
{
  TSharedLengths* pLengths = TSharedLengthsInstance::SInstance();
  return pLengths ? pLengths->mpDynamic : TPtr<TLengthPolicy>(new TDynamicLength(0, -1));
}

TLengthPolicy::~TLengthPolicy() = default;

bool TLengthPolicy::IsEqual(const TLengthPolicy* pFirst, const TLengthPolicy* pSecond)
{
  if (pFirst == pSecond)
  {
    return true;
  }
  if (!pFirst || !pSecond)
  {
    return false;
  }
  if (pFirst->IsManual() && pSecond->IsManual())
  {
    return true;
  }
  if (pFirst->IsDynamic())
  {
    if (!pSecond->IsDynamic())
    {
      return false;
    }
    // The casts rely on every policy that answers IsDynamic() deriving from TDynamicLength, as
    // TFixedLength does. TFixedLength(18) therefore equals TDynamicLength(18, 18).
    const TDynamicLength* pA = static_cast<const TDynamicLength*>(pFirst);
    const TDynamicLength* pB = static_cast<const TDynamicLength*>(pSecond);
    return pA->Minimum() == pB->Minimum() && pA->Maximum() == pB->Maximum();
  }
  // Policies that are neither manual nor dynamic equal only themselves, through the pointer test
  // at the top.
  return false;
}

void* TSizePolicy::operator new(size_t Size)
{
  return TMemory::AllocSmallObject("TSizePolicy", Size);
}

void TSizePolicy::operator delete(void* pMemory)
{
  TMemory::FreeSmallObject(pMemory);
}

// Copying mpHorizontal makes both axes use one object even when no shared pair exists. This relies
// on mpHorizontal being declared before mpVertical.
TSizePolicy::TSizePolicy()
  : mpHorizontal(TLengthPolicy::SSharedManualLength()),
    mpVertical(mpHorizontal)
{
}

TSizePolicy::TSizePolicy(const TPtr<TLengthPolicy>& Horizontal, const TPtr<TLengthPolicy>& Vertical)
{
  SetHorizontal(Horizontal);
  SetVertical(Vertical);
}

TSizePolicy::~TSizePolicy() = default;

bool TSizePolicy::IsEqual(const TSizePolicy* pFirst, const TSizePolicy* pSecond)
{
  if (pFirst == pSecond)
  {
    return true;
  }
  if (!pFirst || !pSecond)
  {
    return false;
  }
  return TLengthPolicy::IsEqual(pFirst->mpHorizontal, pSecond->mpHorizontal) &&
    TLengthPolicy::IsEqual(pFirst->mpVertical, pSecond->mpVertical);
}

TPtr<TLengthPolicy> TSizePolicy::SInterned(const TPtr<TLengthPolicy>& Policy)
{
  // TDynamicLength(0, -1) comes back as the shared object, TDynamicLength(27, -1) as itself. Null
  // equals neither shared length and is returned unchanged.
  const TPtr<TLengthPolicy> Manual = TLengthPolicy::SSharedManualLength();
  if (TLengthPolicy::IsEqual(Policy, Manual))
  {
    return Manual;
  }
  const TPtr<TLengthPolicy> Dynamic = TLengthPolicy::SSharedDynamicLength();
  if (TLengthPolicy::IsEqual(Policy, Dynamic))
  {
    return Dynamic;
  }
  return Policy;
}

void TSizePolicy::SetHorizontal(const TPtr<TLengthPolicy>& Policy)
{
  mpHorizontal = SInterned(Policy);
}

void TSizePolicy::SetVertical(const TPtr<TLengthPolicy>& Policy)
{
  mpVertical = SInterned(Policy);
}
