/*
 * Holds the throw for TAllocaArray, so that the template's header needs no exception or
 * translation includes.
 */
#include "Framework/CoreTypes/Source/AllocaArray.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"

void gThrowOutOfStackMemory()
{
  throw TReadableException(
    TStringTranslation::Translate("Fatal Error: Running out of stack memory."));
}
