#include "Framework/CoreTypes/Source/ThreadLocalValueSlot.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <cerrno>
#include <cstdio>

#include <pthread.h>

static_assert(sizeof(pthread_key_t) <= sizeof(int), "a key must fit into the slot");

TThreadLocalValueSlot::TThreadLocalValueSlot()
  : mKey(kInvalidKey)
{
  pthread_key_t key;
  // No destructor function: values are not cleaned up when a thread ends.
  if (::pthread_key_create(&key, nullptr) != 0)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Fatal Error: Failed to allocate a thread local storage slot!"));
  }
  mKey = static_cast<int>(key);
}

TThreadLocalValueSlot::~TThreadLocalValueSlot()
{
  if (mKey != kInvalidKey)
  {
    const int error = ::pthread_key_delete(static_cast<pthread_key_t>(mKey));
    if (error != 0)
    {
      errno = error;
      ::perror("pthread_key_delete failed");
    }
  }
}

void* TThreadLocalValueSlot::Value() const
{
  return ::pthread_getspecific(static_cast<pthread_key_t>(mKey));
}

void TThreadLocalValueSlot::SetValue(void* pValue)
{
  const int error = ::pthread_setspecific(static_cast<pthread_key_t>(mKey), pValue);
  if (error != 0)
  {
    errno = error;
    ::perror("pthread_setspecific failed");
  }
}
