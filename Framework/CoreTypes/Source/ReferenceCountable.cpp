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
  // Only the audio thread and its child threads must not free memory.
  // Any other thread frees at once: hosts call from threads of their own
  // and may never let the GUI thread run our commands again.
  TThreadManager* pThreadManager = TThreadManager::SThreadManager();
  return pThreadManager && !pThreadManager->CurrentThreadIsA(TThreadManager::kGui) &&
    (pThreadManager->CurrentThreadIsA(TThreadManager::kAudio) ||
     pThreadManager->CurrentThreadIsChildThreadOf(TThreadManager::kAudio));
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
    // Without a command (the audio pool is full) the object dies here:
    // better than never.
    TCommand* pCommand =
      pCommunicator ? new TDeleteCommand<TReferenceCountable>(this) : nullptr;
    if (pCommand)
    {
      pCommunicator->AddCommand(TThreadManager::kGui, pCommand);
      return;
    }
  }

  delete this;
}
