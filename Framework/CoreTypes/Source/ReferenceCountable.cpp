#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include "Framework/CoreTypes/Source/DeleteCommand.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"

TReferenceCountable::~TReferenceCountable()
{
}

void* TReferenceCountable::operator new(size_t Size)
{
  return TMemory::Alloc("TReferenceCountable", Size);
}

void TReferenceCountable::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}

bool TReferenceCountable::OnShouldBeDeletedInGui()
{
  return true;
}

bool TReferenceCountable::OnPrepareDestruction()
{
  return true;
}

bool TReferenceCountable::ShouldBeDeletedInGui()
{
  if (!OnShouldBeDeletedInGui() || !TSystem::InMain())
  {
    return false;
  }
  TThreadManager* pThreadManager = TThreadManager::SThreadManager();
  return pThreadManager && !pThreadManager->CurrentThreadIsA(TThreadManager::kGui);
}

void TReferenceCountable::Delete()
{
  // From here on no release can see a transition from 1 to 0 again, so a
  // reference taken and dropped during destruction does not re-enter.
  mRefCount.Set(-1);

  if (!OnPrepareDestruction())
  {
    return;
  }

  if (ShouldBeDeletedInGui())
  {
    TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
    if (pCommunicator)
    {
      pCommunicator->AddCommand(TThreadManager::kGui,
        new TDeleteCommand<TReferenceCountable>(this));
      return;
    }
  }

  delete this;
}
