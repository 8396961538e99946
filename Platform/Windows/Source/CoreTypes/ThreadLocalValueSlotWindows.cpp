#include "Framework/CoreTypes/Source/ThreadLocalValueSlot.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

#include <windows.h>

TThreadLocalValueSlot::TThreadLocalValueSlot()
  : mKey(kInvalidKey)
{
  const DWORD Index = ::TlsAlloc();
  if (Index == TLS_OUT_OF_INDEXES)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to allocate a thread local storage slot!"));
  }
  mKey = static_cast<int>(Index);
}

TThreadLocalValueSlot::~TThreadLocalValueSlot()
{
  if (mKey != kInvalidKey)
  {
    ::TlsFree(static_cast<DWORD>(mKey));
  }
}

void* TThreadLocalValueSlot::Value() const
{
  return ::TlsGetValue(static_cast<DWORD>(mKey));
}

void TThreadLocalValueSlot::SetValue(void* pValue)
{
  ::TlsSetValue(static_cast<DWORD>(mKey), pValue);
}
