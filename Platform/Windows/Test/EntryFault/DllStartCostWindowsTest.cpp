// What the crash guard costs a host before anything crashed: the first
// instance of a process made from the shipped Morvex2.dll with its debug
// file beside it, against a copy of the same DLL without one. Each instance
// is the first of a process of its own (this program again, one child per
// measurement), with and without in turns, in the same run: only ratios
// and differences within the run are compared.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Platform/Windows/Test/EntryFault/AddressSpaceWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

namespace {

const char* const kDllVariable = "MORVEX_TEST_START_COST_DLL";
const char* const kResultVariable = "MORVEX_TEST_START_COST_RESULT";

struct TStartCost
{
  bool mMade = false;
  double mSeconds = 0.0;
  double mCommittedMiB = 0.0;
  bool mImageHelpLoaded = true;
};

double gSecondsNow()
{
  LARGE_INTEGER Frequency;
  LARGE_INTEGER Now;
  QueryPerformanceFrequency(&Frequency);
  QueryPerformanceCounter(&Now);
  return (double)Now.QuadPart / (double)Frequency.QuadPart;
}

std::string gBackslashed(std::string Path)
{
  std::replace(Path.begin(), Path.end(), '/', '\\');
  return Path;
}

std::string gFolderOf(const std::string& Path)
{
  const size_t Separator = Path.find_last_of("\\/");
  return Separator == std::string::npos ? std::string(".") : Path.substr(0, Separator);
}

// The same DLL without its debug file, in a folder beside this program
// whose Morvex2.res leads to the DLL's own.
std::string gDllWithoutDebugFile()
{
  char Program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, Program, MAX_PATH);
  return gFolderOf(Program) + "\\WithoutDebugFile\\Morvex2.dll";
}

// One child: this program, running only the measuring case for Dll.
TStartCost gMeasureInAProcessOfItsOwn(const std::string& Dll, std::string& rError)
{
  TStartCost Cost;
  char Temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, Temp);
  char ResultFile[MAX_PATH] = {};
  GetTempFileNameA(Temp, "mvx", 0, ResultFile);

  char Program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, Program, MAX_PATH);
  std::string CommandLine = std::string("\"") + Program +
    "\" --gtest_filter=TDllStartCostChild.FirstInstanceOfTheProcess";
  SetEnvironmentVariableA(kDllVariable, Dll.c_str());
  SetEnvironmentVariableA(kResultVariable, ResultFile);

  // Its output is not ours: the numbers come back through the file.
  SECURITY_ATTRIBUTES Inherit = { sizeof(Inherit), nullptr, TRUE };
  const HANDLE Null = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
    &Inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA Startup = {};
  Startup.cb = sizeof(Startup);
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = nullptr;
  Startup.hStdOutput = Null;
  Startup.hStdError = Null;
  PROCESS_INFORMATION Process = {};
  const BOOL Started = CreateProcessA(nullptr, &CommandLine[0], nullptr, nullptr, TRUE, 0,
    nullptr, nullptr, &Startup, &Process);
  SetEnvironmentVariableA(kDllVariable, nullptr);
  SetEnvironmentVariableA(kResultVariable, nullptr);
  if (Null != INVALID_HANDLE_VALUE)
  {
    CloseHandle(Null);
  }
  if (!Started)
  {
    rError = "the child did not start";
    DeleteFileA(ResultFile);
    return Cost;
  }
  // A hang guard, not a timing.
  if (WaitForSingleObject(Process.hProcess, 300000) != WAIT_OBJECT_0)
  {
    TerminateProcess(Process.hProcess, 3);
    rError = "hung: the child's first instance";
  }
  CloseHandle(Process.hThread);
  CloseHandle(Process.hProcess);

  if (FILE* pFile = std::fopen(ResultFile, "r"))
  {
    int Made = 0;
    int ImageHelp = 1;
    if (std::fscanf(pFile, "%d %lf %lf %d", &Made, &Cost.mSeconds, &Cost.mCommittedMiB,
          &ImageHelp) == 4)
    {
      Cost.mMade = Made != 0;
      Cost.mImageHelpLoaded = ImageHelp != 0;
    }
    else if (rError.empty())
    {
      rError = "the child wrote no result";
    }
    std::fclose(pFile);
  }
  DeleteFileA(ResultFile);
  return Cost;
}

double gMedian(std::vector<double> Values)
{
  std::sort(Values.begin(), Values.end());
  const size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : 0.5 * (Values[Middle - 1] + Values[Middle]);
}

} // namespace

// The child's part, run by the case below in processes of its own: does
// nothing elsewhere.
TEST(TDllStartCostChild, FirstInstanceOfTheProcess)
{
  const char* pDll = std::getenv(kDllVariable);
  const char* pResult = std::getenv(kResultVariable);
  if (pDll == nullptr || pResult == nullptr)
  {
    GTEST_SKIP() << "run by TDllStartCostTest in a process of its own";
  }
  ASSERT_EQ(GetModuleHandleW(L"Morvex2.dll"), nullptr);

  // The host loads the library, makes the instance and opens it.
  TVstTestHost Host;
  const double Start = gSecondsNow();
  const bool Made = Host.Load(pDll);
  if (Made)
  {
    Host.Dispatch(AVstSdk::effOpen);
  }
  const double Seconds = gSecondsNow() - Start;
  const double Committed = gCommittedPrivateBytes() / kMiB;
  // The symbol handler's start loads ImageHlp.dll.
  const bool ImageHelpLoaded = GetModuleHandleW(L"imagehlp.dll") != nullptr;
  Host.Close();
  Host.Unload();

  FILE* pFile = std::fopen(pResult, "w");
  ASSERT_NE(pFile, nullptr);
  std::fprintf(pFile, "%d %.6f %.3f %d\n", Made ? 1 : 0, Seconds, Committed,
    ImageHelpLoaded ? 1 : 0);
  std::fclose(pFile);
  EXPECT_TRUE(Made) << Host.LastError();
}

TEST(TDllStartCostTest, TheDebugFileBesideTheDllCostsTheFirstInstanceNothingBeforeACrash)
{
  const std::string WithDebugFile = gBackslashed(MORVEX_PLUGIN_PATH);
  const std::string WithoutDebugFile = gDllWithoutDebugFile();
  ASSERT_NE(GetFileAttributesA((WithDebugFile + ".debug").c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_TRUE(CopyFileA(WithDebugFile.c_str(), WithoutDebugFile.c_str(), FALSE))
    << WithoutDebugFile;
  ASSERT_EQ(GetFileAttributesA((WithoutDebugFile + ".debug").c_str()),
    INVALID_FILE_ATTRIBUTES);
  ASSERT_NE(GetFileAttributesA((gFolderOf(WithoutDebugFile) + "\\Morvex2.res\\Skin").c_str()),
    INVALID_FILE_ATTRIBUTES) << "the copy's resource folder";

  // Pairs in turns (with first, then without first), each pair close in
  // time: a machine's load that comes and goes meets both halves of a pair
  // alike. The first pair only warms the file cache.
  const int kPairs = 7;
  std::vector<double> TimeRatios;
  std::vector<double> WithSeconds, WithoutSeconds, WithCommitted, WithoutCommitted;
  for (int Pair = 0; Pair <= kPairs; ++Pair)
  {
    TStartCost With, Without;
    std::string Error;
    if (Pair % 2 == 0)
    {
      With = gMeasureInAProcessOfItsOwn(WithDebugFile, Error);
      Without = gMeasureInAProcessOfItsOwn(WithoutDebugFile, Error);
    }
    else
    {
      Without = gMeasureInAProcessOfItsOwn(WithoutDebugFile, Error);
      With = gMeasureInAProcessOfItsOwn(WithDebugFile, Error);
    }
    ASSERT_TRUE(Error.empty()) << Error;
    ASSERT_TRUE(With.mMade && Without.mMade) << "pair " << Pair;
    // Nothing of the symbol handler starts before a crash.
    EXPECT_FALSE(With.mImageHelpLoaded) << "pair " << Pair;
    EXPECT_FALSE(Without.mImageHelpLoaded) << "pair " << Pair;
    if (Pair == 0)
    {
      continue;
    }
    TimeRatios.push_back(With.mSeconds / Without.mSeconds);
    WithSeconds.push_back(With.mSeconds);
    WithoutSeconds.push_back(Without.mSeconds);
    WithCommitted.push_back(With.mCommittedMiB);
    WithoutCommitted.push_back(Without.mCommittedMiB);
  }
  std::printf("first instance: %.3f s and %.1f MiB committed with the debug file, "
    "%.3f s and %.1f MiB without (medians of %d); time ratio %.2f (median of the pairs)\n",
    gMedian(WithSeconds), gMedian(WithCommitted), gMedian(WithoutSeconds),
    gMedian(WithoutCommitted), kPairs, gMedian(TimeRatios));
  EXPECT_LE(gMedian(TimeRatios), 1.25) << "the debug file costs the first instance time";
  EXPECT_LE(gMedian(WithCommitted), gMedian(WithoutCommitted) + 16.0)
    << "the debug file costs the first instance memory";
  DeleteFileA(WithoutDebugFile.c_str());
}
