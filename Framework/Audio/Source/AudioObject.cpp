/*
 * Ties the observer base to the audio thread and takes object memory from TMemory, so the two
 * operators must stay a matching pair.
 */
#include "Framework/Audio/Source/AudioObject.h"

#include "Framework/CoreTypes/Source/Memory.h"

TAudioObject::TAudioObject()
  : TObserver(TThreadManager::kAudio)
{
}

TAudioObject::~TAudioObject()
{
}

void* TAudioObject::operator new(size_t Size)
{
  return TMemory::Alloc("TAudioObject", Size);
}

void TAudioObject::operator delete(void* pMemory)
{
  TMemory::Free(pMemory);
}

bool TAudioObject::OnShouldBeDeletedInGui()
{
  return true;
}
