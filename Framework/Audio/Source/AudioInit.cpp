/*
 * Logs the processor type if a log exists, then sets up the delay-line pool; AudioExit tears down
 * the pool alone, as logging leaves nothing to undo.
 */
#include "Framework/Audio/Source/AudioInit.h"

#include "Framework/Audio/Source/AudioVectorOps.h"
#include "Framework/Audio/Source/CombFilterDelayLineAllocator.h"
#include "Framework/CoreTypes/Source/Log.h"

void AudioInit()
{
  if (TLog* pLog = TLog::SLog())
  {
    pLog->AddLine("IPP", "Detected CPU type: 0x%x", (unsigned int)ippGetCpuType());
  }

  TVACombFilterDelayLineAllocator::SCreateInstance();
}

void AudioExit()
{
  TVACombFilterDelayLineAllocator::SDestroyInstance();
}
