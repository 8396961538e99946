#include "Framework/CoreTypes/Source/CoreTypesInit.h"

#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Platform/Windows/Source/CoreTypes/CoreTypesInitWindowsImpl.h"

#include <windows.h>

TDirectory gCoreTypesTempBaseDir()
{
  wchar_t Buffer[MAX_PATH + 2] = {};
  const DWORD Length = ::GetTempPathW(MAX_PATH + 1, Buffer);
  if (Length == 0 || Length > MAX_PATH + 1)
  {
    return TDirectory();
  }
  return TDirectory(TString(Buffer));
}

void gCheckCpuRequirements(int Caps)
{
  if ((Caps & TCpu::kSse2) == 0)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine("CPU", "SSE2 instruction set not supported. Bailing out..");
    }
    throw TReadableException(TStringTranslation::Translate(TString(
      "$MProductString requires a CPU with the SSE2 instruction set enabled and hence "
      "cannot run on this computer.")));
  }
}

void gCoreTypesCheckRequirements()
{
  gCheckCpuRequirements(TCpu::Caps());
}
