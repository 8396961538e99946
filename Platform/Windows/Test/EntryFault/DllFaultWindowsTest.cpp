// A fault inside the shipped Morvex2.dll (with Morvex2.dll.debug beside it)
// while an instance is made, in a host that is not large-address-aware: the
// host makes the DLL's data read-only during one of its callbacks, so that
// the DLL's next write faults. The crash guard answers null with one report
// and leaves the DLL ready for an instance on another thread that draws its
// editor. Each case runs in a process of its own, with the DLL loaded fresh;
// in a crowded host no free block is large enough for the debug data.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Platform/Windows/Test/Entry/EditorHostWindows.h"
#include "Platform/Windows/Test/EntryFault/AddressSpaceWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <windows.h>

using namespace AVstSdk;

namespace {

const int kEditorWidth = 962;
const int kEditorHeight = 595;

int gCount(const std::string& Text, const std::string& Part)
{
  int Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
  {
    ++Count;
  }
  return Count;
}

// Runs Job on a thread of its own; a job that does not end within a minute
// ends the process, since nothing could free the thread.
void gRunWithHangGuard(const char* pWhat, const std::function<void()>& Job)
{
  auto pDone = std::make_shared<std::atomic<bool>>(false);
  std::thread Worker([Job, pDone] {
    Job();
    *pDone = true;
  });
  for (int Waited = 0; Waited < 600 && !*pDone; ++Waited)
  {
    ::Sleep(100);
  }
  if (!*pDone)
  {
    std::fprintf(stderr, "hung: %s\n", pWhat);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
  Worker.join();
}

// -------------------------------------------------------------------------------------------------
// The fault: the DLL's .data and .bss read-only from one host callback on,
// until the first write into them.

struct TProtectedRange
{
  void* mpBase;
  SIZE_T mSize;
  DWORD mOldProtection;
};

struct TInjection
{
  HMODULE mModule = nullptr;
  uintptr_t mModuleEnd = 0;
  VstInt32 mOpcode = -1;
  bool mArmed = false;
  DWORD mThread = 0;
  PVOID mHandler = nullptr;
  std::vector<TProtectedRange> mRanges;
  std::atomic<int> mFaultsInDll{0};
};

TInjection sInjection;

void gRestoreProtection()
{
  for (const TProtectedRange& Range : sInjection.mRanges)
  {
    DWORD Old = 0;
    ::VirtualProtect(Range.mpBase, Range.mSize, Range.mOldProtection, &Old);
  }
  sInjection.mRanges.clear();
}

bool gInRange(uintptr_t Address)
{
  for (const TProtectedRange& Range : sInjection.mRanges)
  {
    if (Address >= (uintptr_t)Range.mpBase && Address < (uintptr_t)Range.mpBase + Range.mSize)
    {
      return true;
    }
  }
  return false;
}

// Called before the DLL's own handler: the first write gives the pages back.
// A write by the thread that makes the instance, from the DLL's code, goes
// on to the DLL as its fault; any other is simply done again.
LONG CALLBACK gRestoreOnFirstWrite(EXCEPTION_POINTERS* pInfo)
{
  const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
  if (pRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || pRecord->NumberParameters < 2 ||
      pRecord->ExceptionInformation[0] != 1 || !gInRange(pRecord->ExceptionInformation[1]))
  {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  gRestoreProtection();
  const uintptr_t At = (uintptr_t)pRecord->ExceptionAddress;
  if (::GetCurrentThreadId() == sInjection.mThread && At >= (uintptr_t)sInjection.mModule &&
      At < sInjection.mModuleEnd)
  {
    ++sInjection.mFaultsInDll;
    return EXCEPTION_CONTINUE_SEARCH;
  }
  return EXCEPTION_CONTINUE_EXECUTION;
}

void gProtectWritableData()
{
  auto* pBase = reinterpret_cast<unsigned char*>(sInjection.mModule);
  const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
  const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
  sInjection.mModuleEnd = (uintptr_t)pBase + pNt->OptionalHeader.SizeOfImage;
  const IMAGE_SECTION_HEADER* pSection = IMAGE_FIRST_SECTION(pNt);
  for (int i = 0; i < pNt->FileHeader.NumberOfSections; ++i, ++pSection)
  {
    char Name[9] = {};
    std::memcpy(Name, pSection->Name, 8);
    if (std::strcmp(Name, ".data") != 0 && std::strcmp(Name, ".bss") != 0)
    {
      continue;
    }
    TProtectedRange Range;
    Range.mpBase = pBase + pSection->VirtualAddress;
    Range.mSize = pSection->Misc.VirtualSize;
    if (::VirtualProtect(Range.mpBase, Range.mSize, PAGE_READONLY, &Range.mOldProtection))
    {
      sInjection.mRanges.push_back(Range);
    }
  }
}

VstIntPtr VSTCALLBACK gInjectingHost(AEffect*, VstInt32 Opcode, VstInt32, VstIntPtr, void* pData,
  float)
{
  VstIntPtr Answer = 0;
  switch (Opcode)
  {
  case audioMasterVersion:
    Answer = 2400;
    break;
  case audioMasterGetVendorString:
    std::strcpy(static_cast<char*>(pData), "Fault");
    Answer = 1;
    break;
  case audioMasterGetProductString:
    std::strcpy(static_cast<char*>(pData), "Injector");
    Answer = 1;
    break;
  case audioMasterGetVendorVersion:
    Answer = 1;
    break;
  default:
    break;
  }
  if (Opcode == sInjection.mOpcode && !sInjection.mArmed)
  {
    sInjection.mArmed = true;
    sInjection.mThread = ::GetCurrentThreadId();
    sInjection.mHandler = ::AddVectoredExceptionHandler(1, gRestoreOnFirstWrite);
    gProtectWritableData();
  }
  return Answer;
}

// -------------------------------------------------------------------------------------------------

struct TDrawnEditor
{
  bool mMade = false;
  std::string mError;
  int mWidth = 0;
  int mHeight = 0;
  int mColours = 0;
};

// An instance made, opened and drawn on a thread of its own.
TDrawnEditor gMakeAndDrawOnAnotherThread()
{
  TDrawnEditor Result;
  gRunWithHangGuard("the next instance", [&Result] {
    TWindowsEditorHost Editor;
    Result.mMade = Editor.Host().Load(MORVEX_PLUGIN_PATH);
    Result.mError = Editor.Host().LastError();
    if (!Result.mMade)
    {
      return;
    }
    Editor.Host().Start();
    if (Editor.Open() == 1 && Editor.EditorWindow() != nullptr)
    {
      Editor.Idle(30);
      const TWindowsScreenshot Shot = gScreenshot(Editor.EditorWindow());
      Result.mWidth = Shot.mWidth;
      Result.mHeight = Shot.mHeight;
      if (Shot.mWidth == kEditorWidth && Shot.mHeight == kEditorHeight)
      {
        // Drawn panels hold text, frames and controls: never one flat
        // colour. The poorest of the four counts.
        const int kPanels[4][4] = {
          { 176, 3, 610, 80 }, { 789, 3, 170, 80 }, { 13, 96, 936, 333 }, { 3, 442, 956, 150 } };
        Result.mColours = 1 << 30;
        for (const auto& Panel : kPanels)
        {
          Result.mColours = std::min(Result.mColours,
            Shot.ColourCount(Panel[0], Panel[1], Panel[2], Panel[3]));
        }
      }
      Editor.Close();
    }
    Editor.Host().Stop();
    Editor.Host().Unload();
  });
  return Result;
}

struct TFaultCase
{
  const char* mpName;
  // A living instance while the fault happens: the API is up.
  bool mWithLivingInstance;
  // The callback from which the DLL's data is read-only.
  VstInt32 mOpcode;
  // Made crowded: no free block of the address space is left that holds
  // the debug data.
  bool mCrowded;
  // The host has the room for the debug data at the fault: with an
  // instance up (the API's graphics, a second DLL's statics) this host has
  // not.
  bool mRoom;
};

// The room the crash report needs to load the DLL's debug data.
const size_t kRoomForDebugData = 352 * 1024 * 1024;

class TDllFaultTest : public ::testing::TestWithParam<TFaultCase>
{
};

} // namespace

TEST_P(TDllFaultTest, OneReportNullAndTheNextInstanceOnAnotherThreadDraws)
{
  const TFaultCase& Case = GetParam();
  ASSERT_EQ(::GetModuleHandleW(L"Morvex2.dll"), nullptr) << "the DLL is loaded fresh";
  // The host this case stands for: a 32-bit one without the large address
  // space, with the DLL's debug data beside it.
  const auto* pOwnDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(::GetModuleHandleW(nullptr));
  const auto* pOwnNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
    reinterpret_cast<const unsigned char*>(pOwnDos) + pOwnDos->e_lfanew);
  ASSERT_EQ(pOwnNt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE, 0);
  const std::string DebugFile = std::string(MORVEX_PLUGIN_PATH) + ".debug";
  ASSERT_NE(::GetFileAttributesA(DebugFile.c_str()), INVALID_FILE_ATTRIBUTES) << DebugFile;

  std::unique_ptr<TVstTestHost> pLiving;
  if (Case.mWithLivingInstance)
  {
    pLiving = std::make_unique<TVstTestHost>();
    ASSERT_TRUE(pLiving->Load(MORVEX_PLUGIN_PATH)) << pLiving->LastError();
  }

  const HMODULE Module = ::LoadLibraryA(MORVEX_PLUGIN_PATH);
  ASSERT_NE(Module, nullptr);
  const auto pEntry = reinterpret_cast<PluginEntryProc>(
    reinterpret_cast<void*>(::GetProcAddress(Module, "VSTPluginMain")));
  ASSERT_NE(pEntry, nullptr);

  std::unique_ptr<TCrowdedAddressSpace> pCrowding;
  if (Case.mCrowded)
  {
    pCrowding = std::make_unique<TCrowdedAddressSpace>();
  }
  const size_t LargestFreeBlock = gLargestFreeBlock();
  std::printf("largest free block before the fault: %.1f MiB\n", LargestFreeBlock / kMiB);
  if (Case.mRoom)
  {
    ASSERT_GE(LargestFreeBlock, kRoomForDebugData);
  }
  else
  {
    ASSERT_LT(LargestFreeBlock, kRoomForDebugData);
  }

  const size_t LogBefore = gReadWindowsPluginLog().size();
  sInjection.mModule = Module;
  sInjection.mOpcode = Case.mOpcode;
  AEffect* pFaulting = reinterpret_cast<AEffect*>(1);
  gRunWithHangGuard("the faulting instance", [&pFaulting, pEntry] {
    pFaulting = pEntry(&gInjectingHost);
  });
  if (sInjection.mHandler != nullptr)
  {
    ::RemoveVectoredExceptionHandler(sInjection.mHandler);
  }
  gRestoreProtection();
  EXPECT_TRUE(sInjection.mArmed);
  EXPECT_EQ(sInjection.mFaultsInDll, 1) << "the fault inside the DLL";
  EXPECT_EQ(pFaulting, nullptr);

  std::string Report = gReadWindowsPluginLog();
  Report = Report.size() > LogBefore ? Report.substr(LogBefore) : std::string();
  EXPECT_EQ(gCount(Report, "Handling Exception! Code : C0000005"), 1) << Report;
  EXPECT_GE(gCount(Report, "CrashLog: "), 3) << Report;
  EXPECT_EQ(gCount(Report, "The symbol lookup failed"), 0) << Report;
  if (!Case.mRoom)
  {
    // Without the room the debug data is not loaded: the DLL's frames name
    // the module and their offset in it.
    EXPECT_EQ(gCount(Report, "Too little address space for the debug data"), 1) << Report;
    EXPECT_NE(Report.find(": Morvex2.dll +"), std::string::npos) << Report;
    EXPECT_EQ(Report.find(", line "), std::string::npos) << Report;
  }
  else
  {
    // Loaded at the crash, the debug data names the guarded region's own
    // frame with its source line.
    EXPECT_EQ(gCount(Report, "Too little address space"), 0) << Report;
    EXPECT_NE(Report.find(" gCreateVstPluginGuarded +"), std::string::npos) << Report;
    EXPECT_NE(Report.find("(Entry\\Source\\PluginEntry.cpp, line "), std::string::npos)
      << Report;
  }

  const TDrawnEditor Next = gMakeAndDrawOnAnotherThread();
  ASSERT_TRUE(Next.mMade) << Next.mError;
  EXPECT_EQ(Next.mWidth, kEditorWidth);
  EXPECT_EQ(Next.mHeight, kEditorHeight);
  EXPECT_GE(Next.mColours, 4) << "every panel of the editor drew";

  if (pLiving)
  {
    pLiving->Unload();
  }
  ::FreeLibrary(Module);
  // The last instance took down what the report started.
  EXPECT_EQ(::GetModuleHandleW(L"imagehlp.dll"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, TDllFaultTest, ::testing::Values(
    TFaultCase{ "AfterTheApiStarted", true, audioMasterVersion, false, false },
    TFaultCase{ "FirstOfTheProcess", false, audioMasterGetVendorVersion, false, true },
    TFaultCase{ "FirstOfTheProcessInACrowdedHost", false, audioMasterGetVendorVersion, true,
      false }),
  [](const ::testing::TestParamInfo<TFaultCase>& Info) { return std::string(Info.param.mpName); });
