#include "Framework/CoreTypes/Source/CriticalSection.h"

// ------------------------------------------------------------------------

TCriticalSection::TLock::TLock(TCriticalSection* pSection)
  : mpSection(pSection)
{
  if (mpSection)
  {
    mpSection->Acquire();
  }
}

TCriticalSection::TLock::~TLock()
{
  if (mpSection)
  {
    mpSection->Release();
  }
}
