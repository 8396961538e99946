/*
 * Runs one full start-up and shut-down of the audio side in a child process and checks what each
 * step leaves behind. The allocator is looked up before the start-up, in two storage contexts and
 * after the shut-down, since the lookup depends on the current context. The log is read last, once
 * the core has closed down.
 */
#include "Framework/Audio/Source/AudioInit.h"
#include "Framework/Audio/Source/CombFilterDelayLineAllocator.h"
#include "Framework/Audio/Test/AudioTestProcess.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/String.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

using namespace AudioTestProcess;

namespace
{
  typedef TVACombFilterDelayLineAllocator TAllocator;
}

TEST(AudioInitTest, LogsTheCpuAndGivesEveryContextItsOwnAllocator)
{
  SRunInFreshProcess([](const std::string& Root, TChecks& Checks)
  {
    CoreTypesInit();
    // The path is taken while the log still exists, because the file is read after CoreTypesExit.
    const std::string LogPath = TLog::SLog()->FileName().StdCString(TString::kUtf8);

    Checks.Expect(TAllocator::SInstance() == nullptr, "no allocator before the start-up");
    AudioInit();

    TAllocator* pAllocator = TAllocator::SInstance();
    Checks.Expect(pAllocator != nullptr, "an allocator in the starting context");
    if (pAllocator)
    {
      Checks.Expect(pAllocator->RefCount() == 1, "the slot holds one reference");
      Checks.Expect(pAllocator->NumberOfBlocks() == 12, "twelve blocks");
      Checks.Expect(pAllocator->ListCapacity() >= 192, "room for 192 blocks");
      bool AllCountersZero = true;
      for (int i = 0; i < pAllocator->NumberOfBlocks(); ++i)
      {
        AllCountersZero = AllCountersZero && pAllocator->Block(i)->mCounter == 0;
      }
      Checks.Expect(AllCountersZero, "every block's counter is 0");
    }

    // A second plug-in instance gets its own, and loses it with its context.
    const TGlobalStorage::TContextId Other = TGlobalStorage::SCreateNewContext();
    {
      // The inner scope ends the switch before the context is destroyed, so the lookup below runs
      // in the first context again.
      const TGlobalStorage::TContextSwitch Switch(Other);
      TAllocator* pOther = TAllocator::SInstance();
      Checks.Expect(pOther != nullptr && pOther != pAllocator, "an own allocator in a new context");
      Checks.Expect(pOther && pOther->NumberOfBlocks() == 12, "with its twelve blocks");
    }
    TGlobalStorage::SDestroyContext(Other);
    Checks.Expect(TAllocator::SInstance() == pAllocator, "the first context keeps its allocator");

    AudioExit();
    Checks.Expect(TAllocator::SInstance() == nullptr, "no allocator after the shut-down");

    CoreTypesExit();

    const std::string Log = SReadFile(LogPath);
    const std::string Line = "\nIPP: Detected CPU type: 0x";
    const size_t Start = Log.find(Line);
    // The search text begins with a line break, so the message has to start a line of its own.
    bool HexCode = Start != std::string::npos;
    size_t End = HexCode ? Start + Line.size() : 0;
    while (HexCode && End < Log.size() && std::isxdigit((unsigned char)Log[End]))
    {
      ++End;
    }
    // At least one hex digit and then directly a line break are required: a bare "0x" leaves End
    // at Start + Line.size() and fails.
    HexCode = HexCode && End > Start + Line.size() && End < Log.size() && Log[End] == '\n';
    Checks.Expect(HexCode, "the CPU type in the log: " + Log);
  });
}
