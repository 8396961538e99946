#pragma once

#include "Framework/CoreTypes/Test/CoreTypesTestSupport.h"

#include <functional>
#include <string>

// Runs a body in a child process of its own, inside a new storage context
// and with the home, configuration and temporary folders in a fresh root,
// for cases that start process-wide services (the core, the log, the audio
// side). The child's exit runs the leak check.
namespace AudioTestProcess
{
  using ::TChecks;

  inline void SRunInFreshProcess(
    const std::function<void(const std::string& Root, TChecks& Checks)>& Body)
  {
    ::SRunInFreshProcess("/tmp/MorvexAudioTest-XXXXXX", Body);
  }
}
