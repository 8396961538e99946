// The plug-in under Wine: Morvex2.dll through its C entry point in a host
// with a Win32 window of its own, and instances of the entry linked into the
// program where a case needs the instance's insides (its timer calls, its
// window glue).

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Source/VstPluginShellEditor.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Platform/Windows/Source/Application/WindowGlueWindows.h"
#include "Platform/Windows/Source/Application/WindowImplWindows.h"
#include "Platform/Windows/Source/CoreTypes/SystemWindows.h"
#include "Platform/Windows/Source/PluginShell/VstPluginShellEditorWindows.h"
#include "Platform/Windows/Test/Entry/EditorHostWindows.h"
#include "Plugin/Editor/Source/MorvexEditorTexts.h"
#include "Plugin/Entry/Source/PluginEntry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AVstSdk;

namespace {

const int kEditorWidth = 962;
const int kEditorHeight = 595;

TVstPluginShell* gShellOf(TVstTestHost& Host)
{
  AEffect* pEffect = Host.Effect();
  return pEffect ? static_cast<TVstPluginShell*>(static_cast<AudioEffect*>(pEffect->object)) :
    nullptr;
}

// -------------------------------------------------------------------------------------------------
// The system's timer calls as the editor timer makes them, recorded.

struct TTimerRecord
{
  HWND mWindow;
  uintptr_t mId;
};

std::vector<unsigned int> sTimerIntervals;
std::vector<TTimerRecord> sTimersMade;
std::vector<bool> sTimerKills;
bool sRefuseTimers = false;
bool sRefuseKills = false;

uintptr_t gRecordingSetTimer(void* Window, uintptr_t TimerId, unsigned int ElapseMs,
  void* pTimerProc)
{
  sTimerIntervals.push_back(ElapseMs);
  if (sRefuseTimers)
  {
    return 0;
  }
  const uintptr_t Made = SetTimer(static_cast<HWND>(Window), TimerId, ElapseMs,
    reinterpret_cast<TIMERPROC>(pTimerProc));
  if (Made)
  {
    sTimersMade.push_back(TTimerRecord{ static_cast<HWND>(Window), TimerId });
  }
  return Made;
}

bool gRecordingKillTimer(void* Window, uintptr_t TimerId)
{
  const bool Killed = !sRefuseKills && KillTimer(static_cast<HWND>(Window), TimerId) != 0;
  sTimerKills.push_back(Killed);
  return Killed;
}

class TTimerCallsScope
{
public:
  TTimerCallsScope()
  {
    sTimerIntervals.clear();
    sTimersMade.clear();
    sTimerKills.clear();
    sRefuseTimers = false;
    sRefuseKills = false;
    gSetVstIdleTimerCalls(TVstIdleTimerCalls{ &gRecordingSetTimer, &gRecordingKillTimer });
  }
  ~TTimerCallsScope() { gSetVstIdleTimerCalls(TVstIdleTimerCalls{ nullptr, nullptr }); }
};

// A command for the GUI thread that counts how often it ran.
int sCommandsRun = 0;

class TCountingCommand : public TCommand
{
public:
  void OnProcess() override { ++sCommandsRun; }
};

void gPostGuiCommand(TVstPluginShell* pShell)
{
  const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  ASSERT_NE(pCommunicator, nullptr);
  pCommunicator->AddCommand(TThreadManager::kGui, new TCountingCommand());
}

// Every panel of the main frame, in frame coordinates.
struct TPanel
{
  const char* mpName;
  int mX, mY, mWidth, mHeight;
};
const TPanel kPanels[] = {
  { "logo panel", 3, 3, 170, 80 },
  { "program panel", 176, 3, 610, 80 },
  { "master panel", 789, 3, 170, 80 },
  { "sequencer view", 13, 96, 936, 333 },
  { "effect controls", 3, 442, 956, 150 },
};

void gExpectPanelsDrawn(const TWindowsScreenshot& Shot)
{
  ASSERT_EQ(Shot.mWidth, kEditorWidth);
  ASSERT_EQ(Shot.mHeight, kEditorHeight);
  for (const TPanel& Panel : kPanels)
  {
    // Drawn panels hold text, frames and controls: never one flat colour.
    EXPECT_GE(Shot.ColourCount(Panel.mX, Panel.mY, Panel.mWidth, Panel.mHeight), 4)
      << Panel.mpName;
  }
}

} // namespace

// =================================================================================================
// The DLL through its entry point.

class TMorvexDllTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mEditor.Host().Load(MORVEX_PLUGIN_PATH)) << mEditor.Host().LastError();
  }
  void TearDown() override { mEditor.Host().Close(); }

  TVstTestHost& Host() { return mEditor.Host(); }

  TWindowsEditorHost mEditor;
};

TEST_F(TMorvexDllTest, RecordFieldsAsOnLinux)
{
  AEffect* pEffect = Host().Effect();
  EXPECT_FALSE(Host().EntryIsMain());
  EXPECT_EQ(pEffect->magic, kEffectMagic);
  EXPECT_EQ(pEffect->numPrograms, 16);
  EXPECT_EQ(pEffect->numParams, 210);
  EXPECT_EQ(pEffect->numInputs, 2);
  EXPECT_EQ(pEffect->numOutputs, 2);
  // effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks
  EXPECT_EQ(pEffect->flags, 49);
  EXPECT_EQ(pEffect->uniqueID, 0x5A76346B);
  EXPECT_EQ(pEffect->version, 213);
  EXPECT_EQ(pEffect->initialDelay, 0);
  EXPECT_EQ(Host().EffectName(), "Morvex2");
  EXPECT_EQ(Host().VendorString(), "Ombrafeld");
}

TEST_F(TMorvexDllTest, IdleSequencerPassesTheInputThrough)
{
  Host().Start();
  TVstAudioBuffers Buffers(2, 2, 512);
  Buffers.FillInputsWithTestSignal();
  for (int Block = 0; Block < 4; ++Block)
  {
    Host().ProcessReplacing(Buffers);
  }
  for (int Channel = 0; Channel < 2; ++Channel)
  {
    for (int i = 0; i < 512; i += 37)
    {
      EXPECT_NEAR(Buffers.Output(Channel)[i], Buffers.Input(Channel)[i], 1e-3f)
        << "channel " << Channel << " sample " << i;
    }
  }
  Host().Stop();
}

TEST_F(TMorvexDllTest, BankChunkRoundTripsByteForByte)
{
  VstIntPtr Size = 0;
  const std::vector<char> Bank = Host().GetChunk(false, &Size);
  ASSERT_GT(Size, 0);
  EXPECT_EQ(Host().SetChunk(Bank, false), 0);
  EXPECT_EQ(Host().GetChunk(false), Bank);
}

TEST_F(TMorvexDllTest, EditorOpensInTheHostWindowAndReopens)
{
  Host().Start();
  ERect* pRect = nullptr;
  ASSERT_EQ(Host().Dispatch(effEditGetRect, 0, 0, &pRect), 1);
  ASSERT_NE(pRect, nullptr);
  EXPECT_EQ(pRect->right - pRect->left, kEditorWidth);
  EXPECT_EQ(pRect->bottom - pRect->top, kEditorHeight);

  for (int Round = 0; Round < 2; ++Round)
  {
    SCOPED_TRACE(Round == 0 ? "first opening" : "opened again");
    ASSERT_EQ(mEditor.Open(), 1);
    const HWND Editor = mEditor.EditorWindow();
    ASSERT_NE(Editor, nullptr);
    EXPECT_EQ(GetParent(Editor), mEditor.Window().Handle());
    EXPECT_TRUE(GetWindowLongW(Editor, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(Editor));
    const SIZE Size = gClientSize(Editor);
    EXPECT_EQ(Size.cx, kEditorWidth);
    EXPECT_EQ(Size.cy, kEditorHeight);
    mEditor.Idle(30);
    gExpectPanelsDrawn(gScreenshot(Editor));
    mEditor.Close();
    EXPECT_TRUE(mEditor.Window().Children().empty());
  }
  Host().Stop();
}

TEST_F(TMorvexDllTest, TwoInstancesEachOpenOneEditor)
{
  TWindowsEditorHost Second;
  ASSERT_TRUE(Second.Host().Load(MORVEX_PLUGIN_PATH)) << Second.Host().LastError();
  Host().Start();
  Second.Host().Start();
  ASSERT_EQ(mEditor.Open(), 1);
  ASSERT_EQ(Second.Open(), 1);
  EXPECT_NE(mEditor.EditorWindow(), nullptr);
  EXPECT_NE(Second.EditorWindow(), nullptr);
  mEditor.Idle(10);
  Second.Idle(10);
  gExpectPanelsDrawn(gScreenshot(Second.EditorWindow()));
  mEditor.Close();
  Second.Close();
  EXPECT_TRUE(mEditor.Window().Children().empty());
  EXPECT_TRUE(Second.Window().Children().empty());
  Second.Host().Stop();
  Second.Host().Close();
  Host().Stop();
}

// =================================================================================================
// A host's evening: the DLL freed and loaded again, and instances with their
// editors opened and closed in one process.

namespace {

// The largest block of free address space: a walk over every region.
size_t gLargestFreeBlock()
{
  size_t Largest = 0;
  const char* pAddress = nullptr;
  MEMORY_BASIC_INFORMATION Region;
  while (VirtualQuery(pAddress, &Region, sizeof(Region)) == sizeof(Region))
  {
    if (Region.State == MEM_FREE && Region.RegionSize > Largest)
    {
      Largest = Region.RegionSize;
    }
    const char* pNext = static_cast<const char*>(Region.BaseAddress) + Region.RegionSize;
    if (pNext <= pAddress)
    {
      break;
    }
    pAddress = pNext;
  }
  return Largest;
}

// The cursor the editor shows over its client area: one the instance
// loaded from its skin.
HCURSOR gEditorClientCursor(HWND Editor)
{
  SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
  SendMessageW(Editor, WM_SETCURSOR, (WPARAM)Editor, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  return GetCursor();
}

bool gCursorIsAlive(HCURSOR Cursor)
{
  ICONINFO Info = {};
  if (!GetIconInfo(Cursor, &Info))
  {
    return false;
  }
  if (Info.hbmMask)
  {
    DeleteObject(Info.hbmMask);
  }
  if (Info.hbmColor)
  {
    DeleteObject(Info.hbmColor);
  }
  return true;
}

// The library under the name the system knows it by.
HMODULE gLoadedPlugin()
{
  return GetModuleHandleW(L"Morvex2.dll");
}

const double kMiB = 1024.0 * 1024.0;

} // namespace

TEST(TMorvexDllLifeTest, FreedLibraryLoadsAgainAndDrawsItsEditor)
{
  ASSERT_EQ(gLoadedPlugin(), nullptr) << "nothing else of this process loads the plug-in";
  for (int Load = 0; Load < 2; ++Load)
  {
    SCOPED_TRACE(Load == 0 ? "first load" : "loaded again");
    HMODULE Module = nullptr;
    {
      TWindowsEditorHost Editor;
      ASSERT_TRUE(Editor.Host().Load(MORVEX_PLUGIN_PATH)) << Editor.Host().LastError();
      Module = gLoadedPlugin();
      ASSERT_NE(Module, nullptr);
      Editor.Host().Start();
      ASSERT_EQ(Editor.Open(), 1);
      ASSERT_NE(Editor.EditorWindow(), nullptr);
      Editor.Idle(30);
      gExpectPanelsDrawn(gScreenshot(Editor.EditorWindow()));
      Editor.Close();
      Editor.Host().Stop();
      Editor.Host().Unload();
    }
    gPumpHostMessages(50);
    // Nothing of the library is left to call it back: it is unmapped.
    EXPECT_EQ(gLoadedPlugin(), nullptr);
    WNDCLASSW Class = {};
    EXPECT_FALSE(GetClassInfoW(Module, L"Morvex2", &Class));
    EXPECT_FALSE(GetClassInfoW(Module, L"Morvex2_Lists", &Class));
  }
}

// The host's own subclass, put over the plug-in's on the host's frame.
WNDPROC sUnderHostSubclass = nullptr;
int sHostSubclassCalls = 0;
LRESULT CALLBACK gHostSubclassProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  ++sHostSubclassCalls;
  return CallWindowProcW(sUnderHostSubclass, Window, Message, WParam, LParam);
}

// Runs after the case above: from here on the library stays for good.
TEST(TMorvexDllLifeTest, AFrameSubclassedOverTheEditorsKeepsTheLibraryForGood)
{
  {
    TWindowsEditorHost Editor;
    ASSERT_TRUE(Editor.Host().Load(MORVEX_PLUGIN_PATH)) << Editor.Host().LastError();
    Editor.Host().Start();
    ASSERT_EQ(Editor.Open(), 1);
    const HWND Frame = Editor.Window().Handle();
    sUnderHostSubclass = reinterpret_cast<WNDPROC>(SetWindowLongW(Frame, GWL_WNDPROC,
      (LONG)reinterpret_cast<LONG_PTR>(&gHostSubclassProc)));
    Editor.Close();
    Editor.Host().Stop();
    Editor.Host().Unload();
    // The frame still calls the plug-in's procedure through the host's.
    ASSERT_NE(gLoadedPlugin(), nullptr);
    sHostSubclassCalls = 0;
    SendMessageW(Frame, WM_ACTIVATEAPP, FALSE, 0);
    SendMessageW(Frame, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(sHostSubclassCalls, 2);
  }
  gPumpHostMessages(20);
  EXPECT_NE(gLoadedPlugin(), nullptr);
}

TEST(TMorvexDllLifeTest, AHundredAndFiftyInstancesWithTheirEditorsLeaveNothingBehind)
{
  // The library stays loaded between the instances, as in a host that
  // keeps it; every instance starts and stops the plug-in's whole API.
  const std::wstring Path = []() {
    const std::string Narrow = MORVEX_PLUGIN_PATH;
    return std::wstring(Narrow.begin(), Narrow.end());
  }();
  const HMODULE Library = LoadLibraryExW(Path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(Library, nullptr);

  const int kCycles = 150;
  size_t FreeAfterFirst = 0;
  DWORD UserObjectsAfterFirst = 0;
  DWORD GdiObjectsAfterFirst = 0;
  HCURSOR FirstCursor = nullptr;
  TWindowsEditorHost Editor;
  for (int Cycle = 1; Cycle <= kCycles; ++Cycle)
  {
    SCOPED_TRACE("cycle " + std::to_string(Cycle));
    ASSERT_TRUE(Editor.Host().Load(MORVEX_PLUGIN_PATH)) << Editor.Host().LastError();
    Editor.Host().Start();
    ASSERT_EQ(Editor.Open(), 1);
    const HWND EditorWindow = Editor.EditorWindow();
    ASSERT_NE(EditorWindow, nullptr);
    Editor.Idle(Cycle == kCycles ? 30 : 2);
    if (Cycle == 1)
    {
      FirstCursor = gEditorClientCursor(EditorWindow);
      ASSERT_NE(FirstCursor, LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
      ASSERT_TRUE(gCursorIsAlive(FirstCursor));
    }
    if (Cycle == kCycles)
    {
      gExpectPanelsDrawn(gScreenshot(EditorWindow));
    }
    Editor.Close();
    Editor.Host().Stop();
    Editor.Host().Unload();
    gPumpHostMessages(5);
    if (Cycle == 1)
    {
      EXPECT_FALSE(gCursorIsAlive(FirstCursor)) << "the closed instance's cursors are destroyed";
      FreeAfterFirst = gLargestFreeBlock();
      UserObjectsAfterFirst = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
      GdiObjectsAfterFirst = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    }
  }

  const size_t FreeAtEnd = gLargestFreeBlock();
  std::printf("largest free block: %.1f MiB after the first cycle, %.1f MiB after %d\n",
    FreeAfterFirst / kMiB, FreeAtEnd / kMiB, kCycles);
  EXPECT_GE(FreeAtEnd / kMiB + 24.0, FreeAfterFirst / kMiB);
  // Wine's count is always 0: only a real count says something.
  const DWORD UserObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  const DWORD GdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  if (UserObjectsAfterFirst != 0)
  {
    EXPECT_LE(UserObjects, UserObjectsAfterFirst + 64);
  }
  if (GdiObjectsAfterFirst != 0)
  {
    EXPECT_LE(GdiObjects, GdiObjectsAfterFirst + 64);
  }
  FreeLibrary(Library);
}

// =================================================================================================
// Instances of the entry linked into the program.

namespace {

// One instance of the linked entry for the whole run keeps its API started:
// every start and stop of it in one process costs memory and DirectDraw
// set-ups that Wine runs out of after a few dozen.
class TLinkedApiEnvironment : public ::testing::Environment
{
public:
  void SetUp() override { mHost.Instantiate(&gVstPluginMain); }
  void TearDown() override { mHost.Close(); }

private:
  TVstTestHost mHost;
};

::testing::Environment* const spLinkedApiEnvironment =
  ::testing::AddGlobalTestEnvironment(new TLinkedApiEnvironment());

} // namespace

class TLinkedEntryTest : public ::testing::Test
{
protected:
  bool Make(TVstTestHost& Host) { return Host.Instantiate(&gVstPluginMain); }
};

TEST_F(TLinkedEntryTest, EachInstanceRunsATenMillisecondTimerFromOpenToClose)
{
  const TTimerCallsScope TimerCalls;
  TVstTestHost First;
  TVstTestHost Second;
  ASSERT_TRUE(Make(First)) << First.LastError();
  ASSERT_TRUE(Make(Second)) << Second.LastError();
  const int Before = gVstIdleTimerCount();
  First.Dispatch(effOpen);
  Second.Dispatch(effOpen);
  ASSERT_EQ(sTimerIntervals, (std::vector<unsigned int>{ 10, 10 }));
  EXPECT_EQ(gVstIdleTimerCount(), Before + 2);
  // The timer serves instead: nobody asks the host for idle calls.
  EXPECT_EQ(First.CallbackCount(audioMasterNeedIdle), 0);

  First.Dispatch(effClose);
  EXPECT_EQ(gVstIdleTimerCount(), Before + 1);

  // Without any host idle call and with no editor open, the remaining
  // instance's GUI thread commands (deferred deletions among them) run.
  sCommandsRun = 0;
  gPostGuiCommand(gShellOf(Second));
  EXPECT_TRUE(gPumpHostMessagesUntil([] { return sCommandsRun >= 1; }))
    << "hung: the timer never ran the command";
  EXPECT_EQ(sCommandsRun, 1);

  Second.Dispatch(effClose);
  EXPECT_EQ(gVstIdleTimerCount(), Before);
}

TEST_F(TLinkedEntryTest, TimerTicksRunEditorFramesWithoutHostIdleCalls)
{
  TWindowsEditorHost Editor;
  ASSERT_TRUE(Make(Editor.Host())) << Editor.Host().LastError();
  Editor.Host().Start();
  ASSERT_EQ(Editor.Open(), 1);
  ASSERT_NE(Editor.EditorWindow(), nullptr);
  // Only the host's message loop, no effEditIdle: the frames that draw the
  // panels come from the timer, as late as the machine's load makes them.
  gPumpHostMessagesUntil([&] {
    const TWindowsScreenshot Shot = gScreenshot(Editor.EditorWindow());
    if (Shot.mWidth != kEditorWidth || Shot.mHeight != kEditorHeight)
    {
      return false;
    }
    for (const TPanel& Panel : kPanels)
    {
      if (Shot.ColourCount(Panel.mX, Panel.mY, Panel.mWidth, Panel.mHeight) < 4)
      {
        return false;
      }
    }
    return true;
  });
  gExpectPanelsDrawn(gScreenshot(Editor.EditorWindow()));
  Editor.Close();
  Editor.Host().Stop();
}

TEST_F(TLinkedEntryTest, ATimerThatCannotStartMakesOpenAskForIdleCalls)
{
  const TTimerCallsScope TimerCalls;
  sRefuseTimers = true;
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Before = gVstIdleTimerCount();
  Host.Dispatch(effOpen);
  EXPECT_EQ(sTimerIntervals.size(), 1u);
  EXPECT_EQ(gVstIdleTimerCount(), Before);
  EXPECT_EQ(Host.CallbackCount(audioMasterNeedIdle), 1);
  Host.Dispatch(effClose);
}

TEST_F(TLinkedEntryTest, AnInstanceClosedOnAnotherThreadStopsItsTimer)
{
  const TTimerCallsScope TimerCalls;
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Before = gVstIdleTimerCount();
  Host.Dispatch(effOpen);
  ASSERT_EQ(sTimersMade.size(), 1u);
  const TTimerRecord Timer = sTimersMade[0];

  std::thread Closer([&Host]() { Host.Close(); });
  Closer.join();
  EXPECT_EQ(sTimerKills, std::vector<bool>{ true });
  EXPECT_EQ(gVstIdleTimerCount(), Before);
  // On the thread that made it nothing of it is left once its messages ran.
  gPumpHostMessages(50);
  EXPECT_FALSE(KillTimer(Timer.mWindow, Timer.mId));
  EXPECT_FALSE(IsWindow(Timer.mWindow));
}

TEST_F(TLinkedEntryTest, ATimerThatDoesNotStopIsLoggedAndGoesWithItsWindow)
{
  const TTimerCallsScope TimerCalls;
  sRefuseKills = true;
  const std::string kLine = "Stopping the editor timer failed";
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Before = gCountOccurrences(gReadWindowsPluginLog(), kLine);
  Host.Dispatch(effOpen);
  ASSERT_EQ(sTimersMade.size(), 1u);
  const TTimerRecord Timer = sTimersMade[0];
  Host.Close();
  EXPECT_EQ(sTimerKills, std::vector<bool>{ false });
  EXPECT_EQ(gCountOccurrences(gReadWindowsPluginLog(), kLine), Before + 1);
  EXPECT_FALSE(IsWindow(Timer.mWindow));
  EXPECT_FALSE(KillTimer(Timer.mWindow, Timer.mId));
}

TEST_F(TLinkedEntryTest, AHostWindowDestroyedBeforeTheEditorClosesLeavesNoApplicationHandle)
{
  TWindowsEditorHost Editor;
  ASSERT_TRUE(Make(Editor.Host())) << Editor.Host().LastError();
  Editor.Host().Start();
  ASSERT_EQ(Editor.Open(), 1);
  const HWND EditorWindow = Editor.EditorWindow();
  ASSERT_NE(EditorWindow, nullptr);
  TVstPluginShell* pShell = gShellOf(Editor.Host());
  {
    const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
    EXPECT_EQ(TSystem::ApplicationHandle(), (void*)EditorWindow);
  }
  // The host's window goes first, the editor's with it.
  DestroyWindow(Editor.Window().Handle());
  gPumpHostMessages(20);
  ASSERT_FALSE(IsWindow(EditorWindow));
  Editor.Close();
  {
    const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
    EXPECT_EQ(TSystem::ApplicationHandle(), nullptr);
  }

  // A new window of the host's gets a whole editor.
  THostWindow Second(1002, 635);
  ASSERT_EQ(Editor.Host().Dispatch(effEditOpen, 0, 0, (void*)Second.Handle()), 1);
  ASSERT_EQ(Second.Children().size(), 1u);
  for (int Call = 0; Call < 30; ++Call)
  {
    Editor.Host().Dispatch(effEditIdle);
    gPumpHostMessages(16);
  }
  gExpectPanelsDrawn(gScreenshot(Second.Children()[0]));
  Editor.Host().Dispatch(effEditClose);
  Editor.Host().Stop();
}

TEST_F(TLinkedEntryTest, AHostHandleThatIsNoWindowOpensNothing)
{
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  Host.Start();
  const HWND NoWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0000));
  ASSERT_FALSE(IsWindow(NoWindow));
  const size_t WindowsBefore = gHandleToWindowImpl.size();
  EXPECT_EQ(Host.Dispatch(effEditOpen, 0, 0, (void*)NoWindow), 0);
  EXPECT_EQ(gHandleToWindowImpl.size(), WindowsBefore);
  EXPECT_EQ(FindWindowW(L"Morvex2", nullptr), nullptr);
  EXPECT_FALSE(TWindowGlueImpl::SHasFrameRecord(NoWindow));
  {
    const TGlobalStorage::TContextSwitch Switch(gShellOf(Host)->GlobalContextId());
    EXPECT_EQ(TSystem::ApplicationHandle(), nullptr);
  }
  Host.Dispatch(effEditIdle);
  Host.Dispatch(effEditClose);
  Host.Stop();
}

TEST_F(TLinkedEntryTest, HostsKnownToSwallowKeyMessages)
{
  // The text types need a started core.
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  struct TCase
  {
    const char* mpExecutable;
    const char* mpVendor;
    bool mOn;
  };
  const TCase kCases[] = {
    { "SONAR.exe", "Cakewalk", true },
    { "sonarpdr.exe", "", true },
    { "Orion.exe", "Synapse", true },
    { "MySONAR.exe", "", false },
    { "WindowsEntryTest.exe", "magix", true },
    { "WindowsEntryTest.exe", "MAGIX AG", false },
    { "", "", false },
  };
  for (const TCase& Case : kCases)
  {
    EXPECT_EQ(gVstHostSwallowsKeyMessages(TString(Case.mpExecutable), TString(Case.mpVendor)),
      Case.mOn) << Case.mpExecutable << " / " << Case.mpVendor;
  }
}

// Wheel messages the editor window's procedure received.
int sEditorWheels = 0;
WNDPROC sEditorProc = nullptr;
LRESULT CALLBACK gEditorWheelSpy(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  if (Message == WM_MOUSEWHEEL)
  {
    ++sEditorWheels;
  }
  return CallWindowProcW(sEditorProc, Window, Message, WParam, LParam);
}

TEST_F(TLinkedEntryTest, WheelHookOnlyBeforeWindows10)
{
  // tools/test-windows runs this case once more under copies of the
  // program that Wine takes for Windows 8.1 and Windows 10.
  const char* pVersion = std::getenv("MORVEX_TEST_WINDOWS_VERSION");
  const std::string Version = pVersion ? pVersion : "";
  if (Version == "win81")
  {
    EXPECT_FALSE(gIsWindows10OrLater());
  }
  else if (Version == "win10")
  {
    EXPECT_TRUE(gIsWindows10OrLater());
  }

  TWindowsEditorHost Editor;
  ASSERT_TRUE(Make(Editor.Host())) << Editor.Host().LastError();
  EXPECT_EQ(gIsVstEditorWheelHookInstalled(), !gIsWindows10OrLater());
  if (gIsVstEditorWheelHookInstalled())
  {
    // The host has the focus; the pointer is over the plug-in's editor.
    Editor.Host().Start();
    ASSERT_EQ(Editor.Open(), 1);
    const HWND EditorWindow = Editor.EditorWindow();
    ASSERT_NE(EditorWindow, nullptr);
    Editor.Idle(5);
    SetForegroundWindow(Editor.Window().Handle());
    SetFocus(Editor.Window().Handle());
    POINT Point = { 400, 300 };
    ClientToScreen(EditorWindow, &Point);
    ASSERT_EQ(WindowFromPoint(Point), EditorWindow);
    sEditorProc = reinterpret_cast<WNDPROC>(SetWindowLongW(EditorWindow, GWL_WNDPROC,
      (LONG)reinterpret_cast<LONG_PTR>(&gEditorWheelSpy)));
    sEditorWheels = 0;
    PostMessageW(Editor.Window().Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
      MAKELPARAM(Point.x, Point.y));
    gPumpHostMessages(50);
    EXPECT_EQ(sEditorWheels, 1);
    SetWindowLongW(EditorWindow, GWL_WNDPROC, (LONG)reinterpret_cast<LONG_PTR>(sEditorProc));
    Editor.Close();
    Editor.Host().Stop();
  }
  Editor.Host().Close();
}

TEST_F(TLinkedEntryTest, AboutBoxVersionLabelSaysThirtyTwoBit)
{
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const std::string Label =
    gMorvexVersionText(TString("Version "), TString()).StdCString(TString::kUtf8);
  EXPECT_EQ(Label, "Version 2.1.3 (32-bit)");
  Host.Close();
}

TEST_F(TLinkedEntryTest, HostCheckDecidesOncePerProcess)
{
  // tools/test-windows runs this case once more under a copy of the
  // program named like a host that swallows key messages.
  const bool Swallows = std::getenv("MORVEX_TEST_HOST_SWALLOWS_KEYS") != nullptr;
  const std::string kLine = "Enabled HookKeysboardEvents workaround for ";
  // Two instances, so that the API starts once: each editor opening asks.
  TWindowsEditorHost First;
  TWindowsEditorHost Second;
  ASSERT_TRUE(Make(First.Host())) << First.Host().LastError();
  ASSERT_TRUE(Make(Second.Host())) << Second.Host().LastError();
  // Other programs of the run may have written to the same log.
  const int Before = gCountOccurrences(gReadWindowsPluginLog(), kLine);
  for (TWindowsEditorHost* pEditor : { &First, &Second, &First })
  {
    pEditor->Host().Start();
    ASSERT_EQ(pEditor->Open(), 1);
    EXPECT_EQ(TWindowGlueImpl::SIsKeyboardHookInstalled(), Swallows);
    pEditor->Close();
    EXPECT_FALSE(TWindowGlueImpl::SIsKeyboardHookInstalled());
    pEditor->Host().Stop();
  }
  // Written while the instances' log is open, once for the process.
  EXPECT_EQ(gCountOccurrences(gReadWindowsPluginLog(), kLine), Before + (Swallows ? 1 : 0));
  First.Host().Close();
  Second.Host().Close();
}

// =================================================================================================
// A close while the instance's timer step runs.

namespace {

// A host thread that closes an instance while the timer's step waits on a
// message sent to this thread's window: the close has to serve it.
const UINT kStepMessage = WM_APP + 7;
std::atomic<bool> sInsideClose{ false };
// -1 until the message came; then whether it came inside the close.
std::atomic<int> sServedInsideClose{ -1 };

LRESULT CALLBACK gCloserWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  if (Message == kStepMessage)
  {
    sServedInsideClose = sInsideClose ? 1 : 0;
    return 1;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

class TCloserThread
{
public:
  explicit TCloserThread(TVstTestHost& Host)
    : mReady(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      mGo(CreateEventW(nullptr, TRUE, FALSE, nullptr))
  {
    sInsideClose = false;
    sServedInsideClose = -1;
    mThread = std::thread([this, &Host]() {
      WNDCLASSW Class = {};
      Class.lpfnWndProc = gCloserWindowProc;
      Class.hInstance = GetModuleHandleW(nullptr);
      Class.lpszClassName = L"MorvexTestCloser";
      RegisterClassW(&Class);
      mWindow = CreateWindowExW(0, L"MorvexTestCloser", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
        nullptr, GetModuleHandleW(nullptr), nullptr);
      SetEvent(mReady);
      // Not a message pump: until the close, nothing sent here is served.
      if (WaitForSingleObject(mGo, 60000) != WAIT_OBJECT_0)
      {
        return;
      }
      sInsideClose = true;
      mAnswer = Host.Close();
      sInsideClose = false;
      // A close that did not serve the message lets it in now.
      const DWORD Start = GetTickCount();
      while (sServedInsideClose < 0 && GetTickCount() - Start < 60000)
      {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG Message;
        while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
        {
          DispatchMessageW(&Message);
        }
      }
      DestroyWindow(mWindow);
    });
    WaitForSingleObject(mReady, 60000);
  }
  ~TCloserThread()
  {
    Join();
    CloseHandle(mReady);
    CloseHandle(mGo);
  }

  HWND Window() const { return mWindow; }
  HANDLE GoEvent() const { return mGo; }
  AVstSdk::VstIntPtr Answer() const { return mAnswer; }
  void Join()
  {
    if (mThread.joinable())
    {
      SetEvent(mGo);
      mThread.join();
    }
  }

private:
  HANDLE mReady;
  HANDLE mGo;
  HWND mWindow = nullptr;
  AVstSdk::VstIntPtr mAnswer = -1;
  std::thread mThread;
};

// What the steps below saw.
std::atomic<bool> sStepEnded{ false };
int sInstancesAtStepEnd = -1;
bool sStepMessageAnswered = false;

// Run by the timer's step (the editor is closed): starts the close on the
// closer thread and waits until that thread served a message.
class TCloseOnAnotherThreadCommand : public TCommand
{
public:
  explicit TCloseOnAnotherThreadCommand(TCloserThread* pCloser) : mpCloser(pCloser) { }
  void OnProcess() override
  {
    SetEvent(mpCloser->GoEvent());
    DWORD_PTR Result = 0;
    sStepMessageAnswered = SendMessageTimeoutW(mpCloser->Window(), kStepMessage, 0, 0,
      SMTO_NORMAL, 60000, &Result) != 0;
    sInstancesAtStepEnd = gPluginEntryInstanceCount();
    sStepEnded = true;
  }

private:
  TCloserThread* mpCloser;
};

// Run by the timer's step: the host closes the instance from inside it.
AVstSdk::VstIntPtr sInnerCloseAnswer = -1;
int sInstancesAfterInnerClose = -1;

class TCloseInsideTheStepCommand : public TCommand
{
public:
  explicit TCloseInsideTheStepCommand(TVstTestHost* pHost) : mpHost(pHost) { }
  void OnProcess() override
  {
    sInnerCloseAnswer = mpHost->Close();
    sInstancesAfterInnerClose = gPluginEntryInstanceCount();
    sStepEnded = true;
  }

private:
  TVstTestHost* mpHost;
};

void gPostGuiCommand(TVstPluginShell* pShell, TCommand* pCommand)
{
  const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
  TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator();
  ASSERT_NE(pCommunicator, nullptr);
  pCommunicator->AddCommand(TThreadManager::kGui, pCommand);
}

} // namespace

TEST_F(TLinkedEntryTest, ACloseOnAnotherThreadWaitsForTheRunningTimerStep)
{
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Timers = gVstIdleTimerCount();
  Host.Dispatch(effOpen);
  const int Instances = gPluginEntryInstanceCount();
  sStepEnded = false;
  sInstancesAtStepEnd = -1;
  sStepMessageAnswered = false;
  {
    TCloserThread Closer(Host);
    ASSERT_NE(Closer.Window(), nullptr);
    // The step waits on the closer thread, which is in the host's close by
    // then: a close that waits for the step serves what is sent to it.
    gPostGuiCommand(gShellOf(Host), new TCloseOnAnotherThreadCommand(&Closer));
    EXPECT_TRUE(gPumpHostMessagesUntil([] { return sStepEnded.load(); }))
      << "hung: the timer never ran the step";
    Closer.Join();
    EXPECT_TRUE(sStepMessageAnswered) << "hung: the close served nothing sent to its thread";
    EXPECT_EQ(sServedInsideClose, 1) << "the close did not wait for the step";
    EXPECT_EQ(sInstancesAtStepEnd, Instances) << "released while its timer step ran";
    EXPECT_EQ(Closer.Answer(), 1);
  }
  EXPECT_EQ(gPluginEntryInstanceCount(), Instances - 1);
  EXPECT_EQ(gVstIdleTimerCount(), Timers);
}

TEST_F(TLinkedEntryTest, ACloseFromInsideTheTimerStepReleasesTheInstanceWhenTheStepEnds)
{
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Timers = gVstIdleTimerCount();
  Host.Dispatch(effOpen);
  const int Instances = gPluginEntryInstanceCount();
  sStepEnded = false;
  sInnerCloseAnswer = -1;
  sInstancesAfterInnerClose = -1;
  gPostGuiCommand(gShellOf(Host), new TCloseInsideTheStepCommand(&Host));
  EXPECT_TRUE(gPumpHostMessagesUntil([] { return sStepEnded.load(); }))
    << "hung: the timer never ran the step";
  EXPECT_EQ(sInnerCloseAnswer, 1);
  EXPECT_EQ(sInstancesAfterInnerClose, Instances) << "released inside its own timer step";
  EXPECT_EQ(gPluginEntryInstanceCount(), Instances - 1);
  EXPECT_EQ(gVstIdleTimerCount(), Timers);
}

namespace {

// A lock of the host's that its closing thread holds while the timer's
// step waits for it.
std::timed_mutex sHostLock;
std::atomic<bool> sCloseReturnedInsideTheStep{ false };
bool sStepGotTheHostLock = false;

class TWaitForTheHostLockCommand : public TCommand
{
public:
  explicit TWaitForTheHostLockCommand(HANDLE Go) : mGo(Go) { }
  void OnProcess() override
  {
    SetEvent(mGo);
    sStepGotTheHostLock = sHostLock.try_lock_for(std::chrono::seconds(60));
    if (sStepGotTheHostLock)
    {
      sHostLock.unlock();
    }
    sInstancesAtStepEnd = gPluginEntryInstanceCount();
    sStepEnded = true;
  }

private:
  HANDLE mGo;
};

// What of the editor a step sees: its glue and views, and its native window
// in the window map.
struct TEditorSeen
{
  bool mOpen = false;
  bool mGlue = false;
  bool mViews = false;
  bool mWindow = false;

  bool All() const { return mOpen && mGlue && mViews && mWindow; }
};

TEditorSeen gSeeEditor(TVstPluginShell* pShell, HWND EditorWindow)
{
  TEditorSeen Seen;
  TVstPluginShell::TVstEditor* pEditor = pShell->Editor();
  Seen.mOpen = pEditor && pEditor->isOpen();
  Seen.mGlue = pEditor && pEditor->Glue();
  Seen.mViews = pEditor && pEditor->Window() && pEditor->Gui() &&
    pEditor->Window()->MainFrameView() == pEditor->Gui();
  Seen.mWindow = IsWindow(EditorWindow) && gHandleToWindowImpl.count((TNativeWindowHandle)(uintptr_t)EditorWindow) == 1;
  return Seen;
}

// With the editor open the step waits inside the editor's frame, at its
// beginning, and then runs the frame to its end.
TEditorSeen sSeenAfterTheClose;
TEditorSeen sSeenAtTheFrameEnd;
DWORD sFrameThread = 0;

class TFrameHeldForTheHostLock;
TPtr<TFrameHeldForTheHostLock> spHeldFrame;

class TFrameHeldForTheHostLock : public TApplicationEventListener
{
public:
  TFrameHeldForTheHostLock(TVstPluginShell* pShell, HWND EditorWindow, HANDLE Go)
    : mpShell(pShell), mEditorWindow(EditorWindow), mGo(Go) { }

  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    if (!mHeld && dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
    {
      mHeld = true;
      sFrameThread = GetCurrentThreadId();
      SetEvent(mGo);
      sStepGotTheHostLock = sHostLock.try_lock_for(std::chrono::seconds(60));
      if (sStepGotTheHostLock)
      {
        sHostLock.unlock();
      }
      // The close has returned by now.
      sSeenAfterTheClose = gSeeEditor(mpShell, mEditorWindow);
    }
    else if (mHeld && dynamic_cast<TEndOfFrameEvent*>(pEvent))
    {
      sSeenAtTheFrameEnd = gSeeEditor(mpShell, mEditorWindow);
      sInstancesAtStepEnd = gPluginEntryInstanceCount();
      sStepEnded = true;
      // Goes when the queue lets go of it, in the instance's context.
      spHeldFrame = nullptr;
    }
    return true;
  }

private:
  TVstPluginShell* mpShell;
  HWND mEditorWindow;
  HANDLE mGo;
  bool mHeld = false;
};

struct THeldStepCase
{
  const char* mpName;
  bool mEditorOpen;
};

class TLinkedEntryHeldStepTest : public ::testing::TestWithParam<THeldStepCase>
{
};

} // namespace

TEST_P(TLinkedEntryHeldStepTest, ACloseHoldingWhatTheTimerStepWaitsForLeavesTheReleaseToTheStep)
{
  const THeldStepCase& Case = GetParam();
  const std::string kLine = "The editor timer's step is still running";
  TWindowsEditorHost Editor;
  TVstTestHost& Host = Editor.Host();
  ASSERT_TRUE(Host.Instantiate(&gVstPluginMain)) << Host.LastError();
  TVstPluginShell* pShell = gShellOf(Host);
  const int Timers = gVstIdleTimerCount();
  Host.Dispatch(effOpen);
  HWND EditorWindow = nullptr;
  if (Case.mEditorOpen)
  {
    ASSERT_EQ(Editor.Open(), 1);
    EditorWindow = Editor.EditorWindow();
    ASSERT_NE(EditorWindow, nullptr);
    ASSERT_TRUE(gSeeEditor(pShell, EditorWindow).All());
  }
  const int Instances = gPluginEntryInstanceCount();
  const int LinesBefore = gCountOccurrences(gReadWindowsPluginLog(), kLine);
  sStepEnded = false;
  sInstancesAtStepEnd = -1;
  sStepGotTheHostLock = false;
  sCloseReturnedInsideTheStep = false;
  sSeenAfterTheClose = TEditorSeen();
  sSeenAtTheFrameEnd = TEditorSeen();
  sFrameThread = 0;
  const HANDLE Locked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE Go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  AVstSdk::VstIntPtr Answer = -1;
  std::thread Closer([&]() {
    const std::lock_guard<std::timed_mutex> Lock(sHostLock);
    SetEvent(Locked);
    if (WaitForSingleObject(Go, 60000) == WAIT_OBJECT_0)
    {
      Answer = Host.Close();
      sCloseReturnedInsideTheStep = !sStepEnded;
    }
  });
  ASSERT_EQ(WaitForSingleObject(Locked, 60000), WAIT_OBJECT_0);
  if (Case.mEditorOpen)
  {
    const TGlobalStorage::TContextSwitch Switch(pShell->GlobalContextId());
    spHeldFrame = new TFrameHeldForTheHostLock(pShell, EditorWindow, Go);
  }
  else
  {
    gPostGuiCommand(pShell, new TWaitForTheHostLockCommand(Go));
  }
  EXPECT_TRUE(gPumpHostMessagesUntil([] { return sStepEnded.load(); }))
    << "hung: the timer never ran the step";
  SetEvent(Go);
  Closer.join();
  CloseHandle(Locked);
  CloseHandle(Go);
  EXPECT_TRUE(sStepGotTheHostLock) << "hung: the close waited for a step that waited for it";
  EXPECT_TRUE(sCloseReturnedInsideTheStep);
  EXPECT_EQ(Answer, 1);
  EXPECT_EQ(sInstancesAtStepEnd, Instances) << "released while its timer step ran";
  if (Case.mEditorOpen)
  {
    // The step ran its frame to the end on its own thread with all of the
    // editor still there, the close having returned meanwhile.
    EXPECT_EQ(sFrameThread, GetCurrentThreadId());
    EXPECT_TRUE(sSeenAfterTheClose.mOpen);
    EXPECT_TRUE(sSeenAfterTheClose.mGlue) << "the glue went under the running step";
    EXPECT_TRUE(sSeenAfterTheClose.mViews) << "the views went under the running step";
    EXPECT_TRUE(sSeenAfterTheClose.mWindow) << "the window went under the running step";
    EXPECT_TRUE(sSeenAtTheFrameEnd.All());
    // Its end closed the editor: nothing of it is left.
    EXPECT_FALSE(IsWindow(EditorWindow));
    EXPECT_EQ(gHandleToWindowImpl.count((TNativeWindowHandle)(uintptr_t)EditorWindow), 0u);
    EXPECT_TRUE(Editor.Window().Children().empty());
  }
  // The step's end released it.
  EXPECT_EQ(gPluginEntryInstanceCount(), Instances - 1);
  EXPECT_EQ(gVstIdleTimerCount(), Timers);
  EXPECT_EQ(gCountOccurrences(gReadWindowsPluginLog(), kLine), LinesBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Held, TLinkedEntryHeldStepTest, ::testing::Values(
    THeldStepCase{ "EditorClosed", false },
    THeldStepCase{ "EditorOpen", true }),
  [](const ::testing::TestParamInfo<THeldStepCase>& Info) {
    return std::string(Info.param.mpName);
  });

TEST_F(TLinkedEntryTest, AnInstanceWhoseTimerThreadEndedClosesWithoutFailureLines)
{
  const TTimerCallsScope TimerCalls;
  const std::string kKillLine = "Stopping the editor timer failed";
  const std::string kCloseLine = "The editor timer's window could not be closed";
  TVstTestHost Host;
  ASSERT_TRUE(Make(Host)) << Host.LastError();
  const int Timers = gVstIdleTimerCount();
  // The host opens the instance on a thread of its own that ends: its
  // windows go with it, the timer's among them.
  std::thread Opener([&Host]() { Host.Dispatch(effOpen); });
  Opener.join();
  ASSERT_EQ(sTimersMade.size(), 1u);
  ASSERT_FALSE(IsWindow(sTimersMade[0].mWindow));
  const std::string LogBefore = gReadWindowsPluginLog();
  EXPECT_EQ(Host.Close(), 1);
  const std::string LogAfter = gReadWindowsPluginLog();
  EXPECT_EQ(gCountOccurrences(LogAfter, kKillLine), gCountOccurrences(LogBefore, kKillLine));
  EXPECT_EQ(gCountOccurrences(LogAfter, kCloseLine), gCountOccurrences(LogBefore, kCloseLine));
  EXPECT_EQ(gVstIdleTimerCount(), Timers);
}
