#pragma once

#include "Framework/CoreTypes/Source/Command.h"

// Destroys a counted object on the thread that processes the command: the
// road by which objects that belong to the GUI die on the GUI thread when
// their last reference went elsewhere. The object's deletion has already
// begun (count -1); the command takes no reference.
template <class T>
class TDeleteCommand : public TCommand
{
public:
  explicit TDeleteCommand(T* pObjectToDelete) : mpObjectToDelete(pObjectToDelete) { }

  void OnProcess() override
  {
    if (mpObjectToDelete)
    {
      TReferenceCountable* pObject = mpObjectToDelete;
      mpObjectToDelete = nullptr;
      delete pObject;
    }
  }

private:
  TReferenceCountable* mpObjectToDelete;
};
