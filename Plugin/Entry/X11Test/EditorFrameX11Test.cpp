// The editor's frames, events and resize requests, on instances of the entry
// linked into this program: the test drives its clock and its preferences
// and counts the frames through its application event queue.

#include <gtest/gtest.h>

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/FileBrowser/Source/OpenFileDialog.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Source/VstPluginShellEditor.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/View.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Plugin/Editor/Source/MorvexAboutBox.h"
#include "Plugin/Editor/Source/MorvexEffectControlsView.h"
#include "Plugin/Editor/Source/MorvexLogoPanelView.h"
#include "Plugin/Editor/Source/MorvexMainFrameView.h"
#include "Plugin/Editor/Source/MorvexDeviceParameterViews.h"
#include "Plugin/Editor/Source/MorvexMasterPanelView.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Editor/Source/MorvexSequencerEffectListView.h"
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Source/MorvexSequencerView.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Source/MorvexTabbedView.h"
#include "Plugin/Editor/Source/ValueBox.h"
#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexHostParameters.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"
#include "Plugin/Entry/Source/PluginEntry.h"
#include "Plugin/Editor/Test/EditorScreenshotChecks.h"

// Last: Xlib's macros clash with the toolkit's names.
#include "Framework/PluginShell/Source/VstEditorXEventsX11.h"
#include "Plugin/Entry/X11Test/EditorHost.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <cstring>
#include <functional>
#include <thread>
#include <unistd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace AVstSdk;

namespace {

timespec sNow;

void SFakeClock(timespec* pNow)
{
  *pNow = sNow;
}

void SAdvanceClock(int Milliseconds)
{
  sNow.tv_nsec += (long)Milliseconds * 1000000L;
  sNow.tv_sec += sNow.tv_nsec / 1000000000L;
  sNow.tv_nsec %= 1000000000L;
}

// The stamps made before the switch read the real clock: the fake one
// starts where that is now.
class TFakeClockScope
{
public:
  TFakeClockScope()
  {
    clock_gettime(CLOCK_MONOTONIC, &sNow);
    TTimeStamp::SSetClock(SFakeClock);
    // Well past every stamp made so far.
    SAdvanceClock(1000);
  }
  ~TFakeClockScope() { TTimeStamp::SSetClock(nullptr); }
};

// Counts the frame events of one instance's queue.
class TFrameCounter : public TApplicationEventListener
{
public:
  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    if (dynamic_cast<TBeginOfNewFrameEvent*>(pEvent))
    {
      ++mBegun;
    }
    else if (dynamic_cast<TEndOfFrameEvent*>(pEvent))
    {
      ++mEnded;
    }
    else if (dynamic_cast<TGuiIdleEvent*>(pEvent))
    {
      ++mIdleEvents;
    }
    return true;
  }

  int mBegun = 0;
  int mEnded = 0;
  int mIdleEvents = 0;
};

// The host's own work inside the plug-in's modal loop: once the file
// dialog has shown for a few frames, one host call, as a host makes it
// when it serves its events from a callback. Closes the dialog itself when
// nothing else ends the loop, so that a failing run does not hang.
class THostCallInModalLoop : public TApplicationEventListener
{
public:
  explicit THostCallInModalLoop(const std::function<void()>& Call) : mCall(Call) { }

  int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }
  bool HandleEvent(TApplicationEvent* pEvent) override
  {
    TOpenFileDialog* pDialog = TOpenFileDialog::SRunningDialog();
    if (!dynamic_cast<TBeginOfNewFrameEvent*>(pEvent) || !pDialog || !pDialog->IsVisible())
    {
      return true;
    }
    ++mDialogFrames;
    if (mDialogFrames == 5)
    {
      mCalled = true;
      mCall();
    }
    else if (mDialogFrames > 600)
    {
      mDialogOutlivedTheCall = true;
      pDialog->Close();
    }
    return true;
  }

  std::function<void()> mCall;
  int mDialogFrames = 0;
  bool mCalled = false;
  bool mDialogOutlivedTheCall = false;
};

// Polls until the condition holds: what another process does (a window
// manager, a second connection) takes what a busy machine makes of it. The
// minute only tells a hang; false then.
template <class TCondition>
bool gPollUntil(TCondition Condition)
{
  const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!Condition())
  {
    if (std::chrono::steady_clock::now() > GiveUp)
    {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// openbox on the test's own server for the scope, as on a desktop; not
// started (Running false) when the program cannot be run.
class TWindowManagerScope
{
public:
  explicit TWindowManagerScope(::Display* pDisplay) : mpDisplay(pDisplay)
  {
    char Program[] = "openbox";
    char* Arguments[] = { Program, nullptr };
    if (posix_spawnp(&mPid, Program, nullptr, nullptr, Arguments, environ) != 0)
    {
      mPid = 0;
      return;
    }
    const Atom Check = XInternAtom(mpDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    gPollUntil([&] {
      Atom Type = 0;
      int Format = 0;
      unsigned long Count = 0;
      unsigned long After = 0;
      unsigned char* pData = nullptr;
      if (XGetWindowProperty(mpDisplay, DefaultRootWindow(mpDisplay), Check, 0, 1, False,
        AnyPropertyType, &Type, &Format, &Count, &After, &pData) == Success && pData)
      {
        mRunning = Count > 0;
        XFree(pData);
      }
      return mRunning;
    });
  }
  ~TWindowManagerScope()
  {
    if (mPid > 0)
    {
      kill(mPid, SIGTERM);
      int ExitStatus = 0;
      waitpid(mPid, &ExitStatus, 0);
    }
  }

  bool Running() const { return mRunning; }

private:
  ::Display* mpDisplay;
  pid_t mPid = 0;
  bool mRunning = false;
};

// The window a window is transient for, 0 when none.
Window gTransientFor(::Display* pDisplay, Window XWindow)
{
  Window For = 0;
  return XGetTransientForHint(pDisplay, XWindow, &For) ? For : 0;
}

// A mapped top-level window of that name, 0 when there is none.
Window gFindTopLevelWindow(::Display* pDisplay, const char* pName)
{
  Window Root = 0;
  Window Parent = 0;
  Window* pChildren = nullptr;
  unsigned int Count = 0;
  Window Found = 0;
  if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &Root, &Parent, &pChildren, &Count))
  {
    return 0;
  }
  for (unsigned int i = 0; i < Count && !Found; ++i)
  {
    XWindowAttributes Attributes;
    char* pWindowName = nullptr;
    if (XGetWindowAttributes(pDisplay, pChildren[i], &Attributes) &&
      Attributes.map_state == IsViewable && XFetchName(pDisplay, pChildren[i], &pWindowName) &&
      pWindowName)
    {
      Found = std::strcmp(pWindowName, pName) == 0 ? pChildren[i] : 0;
      XFree(pWindowName);
    }
  }
  if (pChildren)
  {
    XFree(pChildren);
  }
  return Found;
}

std::string gReadFile(const std::string& Path)
{
  std::ifstream File(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

TVstPluginShell* gShellOf(const TVstTestHost& Host)
{
  AEffect* pEffect = Host.Effect();
  return (pEffect && pEffect->object)
    ? static_cast<TVstPluginShell*>(static_cast<AudioEffect*>(pEffect->object))
    : nullptr;
}

int gNumberOfViews(const TView* pView)
{
  int Count = 1;
  for (int i = 0; i < pView->Subviews().Size(); ++i)
  {
    Count += gNumberOfViews(pView->Subviews()[i].Object());
  }
  return Count;
}

template <class T>
T* gFindView(TView* pRoot, const std::function<bool(T*)>& Accept = nullptr)
{
  if (T* pMatch = dynamic_cast<T*>(pRoot))
  {
    if (!Accept || Accept(pMatch))
    {
      return pMatch;
    }
  }
  for (const TPtr<TView>& pChild : pRoot->Subviews())
  {
    if (T* pFound = gFindView<T>(pChild.Object(), Accept))
    {
      return pFound;
    }
  }
  return nullptr;
}

// The screenshot in the editor's statistics' pixels.
EditorTest::TImage gImageOf(const TScreenshot& Shot)
{
  EditorTest::TImage Image;
  Image.mWidth = Shot.Width();
  Image.mHeight = Shot.Height();
  Image.mPixels.reserve(Shot.mPixels.size());
  for (const uint32_t Pixel : Shot.mPixels)
  {
    Image.mPixels.push_back({ int((Pixel >> 16) & 0xFF), int((Pixel >> 8) & 0xFF),
      int(Pixel & 0xFF) });
  }
  return Image;
}

class TEditorFrameTest : public ::testing::Test
{
protected:
  TEditorFrameTest()
    : mHome(gEditorTestHome()),
      // Room above the editor for drags that go up.
      mDisplay(2 * 962 + 40, 2 * 595 + 40, 0, 200),
      mEditor(&mDisplay)
  {
  }

  void SetUp() override
  {
    ASSERT_NE(mDisplay.XDisplay(), nullptr);
    ASSERT_TRUE(mEditor.Host().Instantiate(&gVstPluginMain)) << mEditor.Host().LastError();
    mpShell = gShellOf(mEditor.Host());
    ASSERT_NE(mpShell, nullptr);
    ASSERT_NE(mpShell->Editor(), nullptr);
    InContext([&] { mpCounter = new TFrameCounter(); });
  }

  void TearDown() override
  {
    // A test may have closed the instance itself.
    if (mEditor.Host().Effect())
    {
      InContext([&] { mpCounter = nullptr; });
    }
    mEditor.Host().Close();
  }

  void InContext(const std::function<void()>& Function)
  {
    const TGlobalStorage::TContextSwitch Switch(mpShell->GlobalContextId());
    Function();
  }

  // A new folder in the test's home where the file dialogs start (the last
  // used path).
  std::string UseDialogFolder(const std::string& Name)
  {
    const std::string Folder = mHome + "/" + Name;
    std::filesystem::create_directories(Folder);
    UseAsLastPath(Folder);
    return Folder;
  }

  void UseAsLastPath(const std::string& Folder)
  {
    InContext([&] {
      TMorvexPrefs::SMorvexPrefs()->LastUsedPath().SetValue(TString((Folder + "/").c_str()));
    });
  }

  TGraphPortPrefs* Prefs()
  {
    const TGlobalStorage::TContextSwitch Switch(mpShell->GlobalContextId());
    return TSingleton<TGraphPortPrefs>::SInstance();
  }

  TMorvexDocument* Document() const
  {
    return static_cast<TMorvexDocument*>(mpShell->Document());
  }

  // A point of the view (in its own units) in the editor window's pixels.
  TPointT<int> Pixel(const TView* pView, int X, int Y) const
  {
    const int Scale = WindowScale();
    return TPointT<int>((pView->AbsolutePosition().X() + X) * Scale,
      (pView->AbsolutePosition().Y() + Y) * Scale);
  }
  // 1 or 2: the open editor window's scale.
  int WindowScale() const
  {
    const TFraction Scale = mpShell->Editor()->Window()->ScaleFactor();
    return Scale.Numerator() / Scale.Denominator();
  }
  TPointT<int> Centre(const TView* pView) const
  {
    return Pixel(pView, pView->Width() / 2, pView->Height() / 2);
  }

  // The editor open, with its first frames drawn.
  void OpenEditor()
  {
    ASSERT_EQ(mEditor.Open(), 1);
    mEditor.IdleUntilStill();
  }

  // The open editor drawn anew over the probe colour, read back through the
  // host's connection and saved in the build folder. Written under another
  // name first: the test's variants may run at once.
  EditorTest::TImage CaptureEditor(const std::string& Name)
  {
    const Window Editor = mDisplay.EditorWindow();
    XSetWindowBackground(mDisplay.XDisplay(), Editor, EditorTest::kProbe);
    XClearWindow(mDisplay.XDisplay(), Editor);
    mDisplay.Sync();
    InContext([&] { mpShell->Editor()->Window()->InvalidateAll(); });
    mEditor.IdleUntilStill();
    const EditorTest::TImage Image = gImageOf(mEditor.Screenshot());
    const std::string Path = std::string(MORVEX_SCREENSHOT_FOLDER) + "/" + Name;
    const std::string Part = Path + "." + std::to_string(getpid());
    EXPECT_TRUE(EditorTest::gWritePng(Image, Part)) << Part;
    std::error_code Error;
    std::filesystem::rename(Part, Path, Error);
    EXPECT_FALSE(Error) << Path;
    return Image;
  }

  // Clicks File and then "Save the current program to disk.": the save
  // dialog runs modally inside the idle call after the release.
  void SaveProgramThroughTheFileMenu()
  {
    const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();
    const auto Click = [&](int X, int Y)
    {
      mDisplay.MoveTo(Editor, X, Y);
      mEditor.Idle(2);
      mDisplay.Button(1, true);
      mEditor.Idle(2);
      mDisplay.Button(1, false);
      mEditor.Idle(3);
    };
    TMorvexProgramPanelView* pPanel = gFindView<TMorvexProgramPanelView>(mpShell->Gui());
    ASSERT_NE(pPanel, nullptr);
    TWindow* pWindow = mpShell->Editor()->Window();
    const TPointT<int> File = Centre(pPanel->FileButton());
    Click(File.X(), File.Y());
    mEditor.Idle(3);
    TContextMenu* pMenu = nullptr;
    for (const TPtr<TWindow>& pChild : pWindow->ChildWindows())
    {
      pMenu = pMenu ? pMenu : dynamic_cast<TContextMenu*>(pChild.Object());
    }
    ASSERT_NE(pMenu, nullptr);
    TContextMenuScrollableContentView* pEntries =
      gFindView<TContextMenuScrollableContentView>(pMenu->MainFrameView());
    ASSERT_NE(pEntries, nullptr);
    ASSERT_GE(pEntries->Entries().Size(), 2);
    const TRectT<int> Entry = pEntries->EntryRect(1);
    const int Scale = WindowScale();
    const int EntryX =
      (pEntries->AbsolutePosition().X() + Entry.Left() + Entry.Width() / 2) * Scale;
    const int EntryY =
      (pEntries->AbsolutePosition().Y() + Entry.Top() + Entry.Height() / 2) * Scale;
    mDisplay.MoveTo(pMenu->PlatformWindowHandle(), EntryX, EntryY);
    mEditor.Idle(2);
    mDisplay.Button(1, true);
    mEditor.Idle(2);
    mDisplay.Button(1, false);
    mEditor.Idle(1);
  }

  const std::string mHome;
  THostDisplay mDisplay;
  TEditorHost mEditor;
  TVstPluginShell* mpShell = nullptr;
  TPtr<TFrameCounter> mpCounter;
};

} // namespace

// -------------------------------------------------------------------------------------------------

TEST_F(TEditorFrameTest, FrameLimitRunsAFrameOnEveryFourthCallFiveMillisecondsApart)
{
  ASSERT_NE(Prefs(), nullptr);
  InContext([&] {
    Prefs()->mApplyFrameRate = true;
    Prefs()->mMaxFrameRate = 30;
  });
  const TFakeClockScope Clock;
  ASSERT_EQ(mEditor.Open(), 1);

  // Frames need 1000 / 30 / 2 = 16.7 ms: at 0, 20, 40, ... of calls 5 ms apart.
  std::vector<int> FrameCalls;
  for (int Call = 0; Call < 40; ++Call)
  {
    const int Before = mpCounter->mBegun;
    mEditor.Host().Dispatch(effEditIdle);
    if (mpCounter->mBegun != Before)
    {
      FrameCalls.push_back(Call);
    }
    EXPECT_EQ(mpCounter->mBegun, mpCounter->mEnded);
    SAdvanceClock(5);
  }
  ASSERT_EQ(FrameCalls.size(), 10u);
  for (size_t i = 0; i < FrameCalls.size(); ++i)
  {
    EXPECT_EQ(FrameCalls[i], 4 * (int)i);
  }
  EXPECT_EQ(mpCounter->mIdleEvents, 1);

  // Without the limit every call is a frame; the count of frames to the
  // next idle event goes on across closing and reopening.
  InContext([&] { Prefs()->mApplyFrameRate = false; });
  for (int Call = 0; Call < 5; ++Call)
  {
    mEditor.Host().Dispatch(effEditIdle);
  }
  EXPECT_EQ(mpCounter->mBegun, 15);
  EXPECT_EQ(mpShell->Editor()->FrameCount(), 5);
  mEditor.Close();
  mEditor.Host().Dispatch(effEditIdle);
  EXPECT_EQ(mpCounter->mBegun, 15);
  ASSERT_EQ(mEditor.Open(), 1);
  for (int Call = 0; Call < 5; ++Call)
  {
    mEditor.Host().Dispatch(effEditIdle);
  }
  EXPECT_EQ(mpCounter->mBegun, 20);
  EXPECT_EQ(mpCounter->mIdleEvents, 2);
  EXPECT_EQ(mpShell->Editor()->FrameCount(), 0);
  mEditor.Close();
}

TEST_F(TEditorFrameTest, ManyOpensAndClosesKeepTheViewTree)
{
  TView* pGui = mpShell->Gui();
  ASSERT_NE(pGui, nullptr);
  const int Views = gNumberOfViews(pGui);
  for (int Round = 0; Round < 50; ++Round)
  {
    ASSERT_EQ(mEditor.Open(), 1) << Round;
    ASSERT_NE(mpShell->Editor()->Window(), nullptr);
    EXPECT_EQ(mpShell->Editor()->Window()->MainFrameView(), pGui);
    mEditor.Host().Dispatch(effEditIdle);
    mEditor.Close();
    EXPECT_EQ(mpShell->Editor()->Window(), nullptr);
  }
  EXPECT_EQ(gNumberOfViews(pGui), Views);
  EXPECT_EQ(pGui->Parent(), nullptr);
}

// The top-level windows of the screen.
std::vector<Window> gTopLevelWindows(::Display* pDisplay)
{
  std::vector<Window> Windows;
  Window Root = 0;
  Window Parent = 0;
  Window* pChildren = nullptr;
  unsigned int Count = 0;
  if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &Root, &Parent, &pChildren, &Count))
  {
    Windows.assign(pChildren, pChildren + Count);
    if (pChildren)
    {
      XFree(pChildren);
    }
  }
  return Windows;
}

int gMapState(::Display* pDisplay, Window XWindow)
{
  XWindowAttributes Attributes;
  return XGetWindowAttributes(pDisplay, XWindow, &Attributes) ? Attributes.map_state : -1;
}

TEST_F(TEditorFrameTest, HostWindowNotYetAtTheServerGetsTheEditorAtTheNextFrames)
{
  THostDisplay::SResetErrorCount();
  // Looks on without touching the host's connection, which would flush it.
  ::Display* pObserver = XOpenDisplay(XDisplayString(mDisplay.XDisplay()));
  ASSERT_NE(pObserver, nullptr);
  const Window Parent = mDisplay.MakeUnflushedParent(2 * 962 + 40, 2 * 595 + 40, 0, 200);

  ASSERT_EQ(mEditor.Open(), 1);
  ASSERT_NE(mpShell->Editor()->Window(), nullptr);
  const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();
  // Frames before the host's connection is flushed: the editor is no window
  // of its own on the desktop meanwhile.
  for (int Call = 0; Call < 5; ++Call)
  {
    mEditor.Host().Dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(17));
  }
  EXPECT_EQ(gMapState(pObserver, Editor), IsUnmapped);
  EXPECT_TRUE(mpShell->Editor()->isOpen());

  XFlush(mDisplay.XDisplay());
  EXPECT_TRUE(gPollUntil([&] {
    mEditor.Idle();
    return mDisplay.EditorWindow() == Editor && gMapState(pObserver, Editor) == IsViewable;
  })) << "hung: the editor never went into the host's window";
  EXPECT_EQ(mDisplay.Parent(), Parent);

  const EditorTest::TImage Image = CaptureEditor("editor-late-host-window.png");
  InContext([&] {
    EditorTest::gCheckNoProbe(Image);
    EditorTest::gCheckEditorLayout(Image, WindowScale(), mpShell->Gui());
  });
  mEditor.Close();
  EXPECT_TRUE(mDisplay.Children().empty());
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);
  XCloseDisplay(pObserver);
}

TEST_F(TEditorFrameTest, HostWindowThatNeverAppearsClosesTheEditorAndTheNextOpenWorks)
{
  THostDisplay::SResetErrorCount();
  const std::string GiveUp =
    "The editor could not be embedded into the host's window: it is closed";
  // The program's log holds the lines of the tests before.
  const auto GiveUps = [&]
  {
    const std::string Log = gReadPluginLog(mHome);
    int Count = 0;
    for (size_t At = Log.find(GiveUp); At != std::string::npos; At = Log.find(GiveUp, At + 1))
    {
      ++Count;
    }
    return Count;
  };
  const int GiveUpsBefore = GiveUps();
  // Every idle call a frame: the test's clock moves only the wait.
  InContext([&] { Prefs()->mApplyFrameRate = false; });
  std::optional<TFakeClockScope> Clock(std::in_place);
  // An id of the host's that no window will ever have.
  const Window Never = XAllocID(mDisplay.XDisplay());
  ASSERT_EQ(mEditor.Host().Dispatch(effEditOpen, 0, 0, (void*)(uintptr_t)Never), 1);
  ASSERT_NE(mpShell->Editor()->Window(), nullptr);
  const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();

  // Until 5 s have passed it waits, out of sight.
  for (int Call = 0; Call < 49; ++Call)
  {
    SAdvanceClock(100);
    mEditor.Host().Dispatch(effEditIdle);
  }
  EXPECT_TRUE(mpShell->Editor()->isOpen());
  ASSERT_NE(mpShell->Editor()->Window(), nullptr);
  EXPECT_EQ(gMapState(mDisplay.XDisplay(), Editor), IsUnmapped);
  EXPECT_EQ(GiveUps(), GiveUpsBefore);

  // Then it gives up: logged, and the editor's window is gone.
  for (int Call = 0; Call < 100 && mpShell->Editor()->Window(); ++Call)
  {
    SAdvanceClock(100);
    mEditor.Host().Dispatch(effEditIdle);
  }
  EXPECT_EQ(mpShell->Editor()->Window(), nullptr);
  EXPECT_FALSE(mpShell->Editor()->isOpen());
  EXPECT_EQ(GiveUps(), GiveUpsBefore + 1);
  const std::vector<Window> TopLevels = gTopLevelWindows(mDisplay.XDisplay());
  EXPECT_EQ(std::find(TopLevels.begin(), TopLevels.end(), Editor), TopLevels.end());

  // The host's close afterwards finds nothing to close.
  mEditor.Close();
  mEditor.Host().Dispatch(effEditIdle);
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);
  Clock.reset();

  // The next open, into a real window, is an editor as always.
  const Window Parent = mDisplay.MakeParent(2 * 962 + 40, 2 * 595 + 40, 0, 200);
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_NE(mpShell->Editor()->Window(), nullptr);
  const Window Reopened = mpShell->Editor()->Window()->PlatformWindowHandle();
  EXPECT_EQ(mDisplay.EditorWindow(), Reopened);
  EXPECT_EQ(gMapState(mDisplay.XDisplay(), Reopened), IsViewable);
  const EditorTest::TImage Image = CaptureEditor("editor-after-missing-host-window.png");
  InContext([&] { EditorTest::gCheckNoProbe(Image); });
  mEditor.Close();
  EXPECT_TRUE(mDisplay.Children().empty());
  EXPECT_EQ(mDisplay.Parent(), Parent);
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);
  InContext([&] { Prefs()->mApplyFrameRate = true; });
}

TEST_F(TEditorFrameTest, EventsHandedInOnAnotherThreadWaitForTheNextIdle)
{
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(2);
  const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();

  XEvent Event;
  std::memset(&Event, 0, sizeof(Event));
  Event.xany.type = MotionNotify;
  Event.xmotion.window = Editor;
  Event.xmotion.display = mDisplay.XDisplay();
  Event.xmotion.x = 10;
  Event.xmotion.y = 10;
  std::thread([&] {
    for (int i = 0; i < 3; ++i)
    {
      gVstEditorXEventProc(&Event);
    }
  }).join();
  EXPECT_EQ(gNumberOfQueuedVstEditorXEvents(Editor), 3);
  mEditor.Host().Dispatch(effEditIdle);
  EXPECT_EQ(gNumberOfQueuedVstEditorXEvents(Editor), 0);

  // The queue is small and bounded: a flood is cut, never grows.
  std::thread([&] {
    for (int i = 0; i < 1000; ++i)
    {
      gVstEditorXEventProc(&Event);
    }
  }).join();
  EXPECT_LE(gNumberOfQueuedVstEditorXEvents(Editor), 64);
  EXPECT_GT(gNumberOfQueuedVstEditorXEvents(Editor), 0);
  // Closing drops what is still queued.
  mEditor.Close();
  EXPECT_EQ(gNumberOfQueuedVstEditorXEvents(Editor), 0);
}

TEST_F(TEditorFrameTest, ScaleChangeWhileOpenAsksTheHostForTheNewSize)
{
  InContext([&] { Prefs()->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor100); });
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(2);
  mEditor.Host().ClearRecords();
  mEditor.Host().SetAcceptSizeWindow(true);
  InContext([&] { Prefs()->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor200); });
  mEditor.Idle(3);
  const std::vector<TVstTestHost::TCallback> Calls =
    mEditor.Host().Callbacks({ audioMasterSizeWindow });
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls.back().mIndex, 1924);
  EXPECT_EQ(Calls.back().mValue, 1190);
  int Width = 0;
  int Height = 0;
  ASSERT_TRUE(mEditor.EditorSize(&Width, &Height));
  EXPECT_EQ(Width, 1924);
  EXPECT_EQ(Height, 1190);
  // The embedded window follows in pixels; the root view keeps its size.
  int X = 0;
  int Y = 0;
  int WindowWidth = 0;
  int WindowHeight = 0;
  ASSERT_TRUE(mDisplay.Geometry(mpShell->Editor()->Window()->PlatformWindowHandle(), &X, &Y,
    &WindowWidth, &WindowHeight));
  EXPECT_EQ(WindowWidth, 1924);
  EXPECT_EQ(WindowHeight, 1190);
  EXPECT_EQ(mpShell->Gui()->Width(), 962);
  EXPECT_EQ(mpShell->Gui()->Height(), 595);
  InContext([&] { Prefs()->mUIScaleFactor.SetValue(TGraphPort::kScaleFactorAuto); });
  mEditor.Idle(3);
  mEditor.Close();
}

TEST_F(TEditorFrameTest, ScreenshotsAtBothScalesPassTheEditorsStatistics)
{
  TGraphPort::TScaleFactor Before = TGraphPort::kScaleFactorAuto;
  InContext([&] {
    Before = (TGraphPort::TScaleFactor)(int)Prefs()->mUIScaleFactor.Value();
    Prefs()->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor100);
  });
  mEditor.Host().SetAcceptSizeWindow(true);
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  ASSERT_EQ(WindowScale(), 1);
  const EditorTest::TImage Small = CaptureEditor("editor-host-100.png");

  // The scale switch while open, as a user makes it.
  InContext([&] { Prefs()->mUIScaleFactor.SetValue(TGraphPort::kScaleFactor200); });
  mEditor.Idle(3);
  ASSERT_EQ(WindowScale(), 2);
  const EditorTest::TImage Large = CaptureEditor("editor-host-200.png");

  InContext([&] {
    EditorTest::gCheckNoProbe(Small);
    EditorTest::gCheckNoProbe(Large);
    EditorTest::gCheckEditorLayout(Small, 1, mpShell->Gui());
    EditorTest::gCheckEditorLayout(Large, 2, mpShell->Gui());
    EditorTest::gCheckEditorRedrawn(Small, Large, mpShell->Gui());
  });
  InContext([&] { Prefs()->mUIScaleFactor.SetValue(Before); });
  mEditor.Idle(3);
  mEditor.Close();
}

// -------------------------------------------------------------------------------------------------
// The real pointer and keyboard (XTest on the host's connection) on the
// complete editor; the views are found in the instance's view tree.

TEST_F(TEditorFrameTest, DraggingTheMasterVolumeKnobIsOneHostGesture)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexMasterPanelView* pMaster = gFindView<TMorvexMasterPanelView>(mpShell->Gui());
  ASSERT_NE(pMaster, nullptr);
  TView* pKnob = pMaster->Knob(2);
  const TPointT<int> Point = Pixel(pKnob, pKnob->Width() / 2, pKnob->Height() / 3);
  const int Scale = WindowScale();

  for (bool Warp : { true, false })
  {
    InContext([&] { TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag = Warp; });
    mEditor.Host().SetParameter(3, 0.5f);
    mEditor.Idle(3);
    mEditor.Host().ClearRecords();
    mEditor.DragVertically(Point.X(), Point.Y(), -50 * Scale, 10);
    EXPECT_NEAR(mEditor.Host().GetParameter(3), 0.7f, 0.011f) << "warp " << Warp;

    const std::vector<TVstTestHost::TCallback> Calls = mEditor.Host().Callbacks(
      { audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit });
    ASSERT_GE(Calls.size(), 3u) << "warp " << Warp;
    EXPECT_EQ(Calls.front().mOpcode, audioMasterBeginEdit);
    EXPECT_EQ(Calls.front().mIndex, 3);
    EXPECT_EQ(Calls.back().mOpcode, audioMasterEndEdit);
    EXPECT_EQ(Calls.back().mIndex, 3);
    for (size_t i = 1; i + 1 < Calls.size(); ++i)
    {
      EXPECT_EQ(Calls[i].mOpcode, audioMasterAutomate) << i;
      EXPECT_EQ(Calls[i].mIndex, 3) << i;
    }
    EXPECT_NEAR(Calls[Calls.size() - 2].mOpt, mEditor.Host().GetParameter(3), 1e-6f);

    // A double click brings the default back.
    mEditor.DoubleClick(Point.X(), Point.Y());
    EXPECT_NEAR(mEditor.Host().GetParameter(3), 0.5f, 1e-3f) << "warp " << Warp;
  }
  mEditor.Close();
}

TEST_F(TEditorFrameTest, ClickOnAnEmptyMatrixCellSetsThatStep)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexSequencerMatrixView* pMatrix = gFindView<TMorvexSequencerMatrixView>(mpShell->Gui());
  ASSERT_NE(pMatrix, nullptr);
  TMorvexProgram* pProgram = Document()->ActiveProgram();
  TMorvexSequencer* pSequencer = pProgram->ActiveScene()->Sequencer();

  // The bank is randomised at start-up: a scene of 16 columns (a random one
  // may have fewer than the three the search below needs) and the first
  // steps of two rows cleared, so that empty cells exist whatever the seed.
  InContext([&] {
    pSequencer->NumBeats().SetValue(4);
    pSequencer->NumStepsPerBeat().SetValue(4);
    for (int Row = 1; Row <= 2; ++Row)
    {
      TMorvexSequence& rSequence = pSequencer->Sequence(pProgram->DeviceAtPosition(Row));
      for (int Column = 0; Column < 4; ++Column)
      {
        rSequence.SetStep(Column, TMorvexSequence::kOff);
      }
    }
    mpShell->Editor()->Window()->InvalidateAll();
  });
  mEditor.IdleUntilStill();
  const int Columns = pMatrix->NumberOfColumns();
  const double ColumnWidth = (double)(pMatrix->Width() - 1) / Columns;
  const double RowHeight = (double)(pMatrix->Height() - 1) / 11.0;

  // Two empty cells: one clicked with the pointer, one through the event
  // procedure that hosts reading the window's events call.
  std::vector<std::pair<int, int> > Empty;
  for (int Row = 1; Row < 11 && Empty.size() < 2; ++Row)
  {
    const TMorvexSequence& rSequence = pSequencer->Sequence(pProgram->DeviceAtPosition(Row));
    for (int Column = 1; Column + 1 < Columns && Empty.size() < 2; ++Column)
    {
      if (rSequence.Step(Column - 1) == TMorvexSequence::kOff &&
        rSequence.Step(Column) == TMorvexSequence::kOff &&
        rSequence.Step(Column + 1) == TMorvexSequence::kOff)
      {
        Empty.push_back({ Row, Column });
        break;
      }
    }
  }
  ASSERT_EQ(Empty.size(), 2u);
  const auto CellPoint = [&](const std::pair<int, int>& Cell)
  {
    return Pixel(pMatrix, (int)((Cell.second + 0.5) * ColumnWidth),
      (int)((Cell.first + 0.5) * RowHeight));
  };
  const auto StepOf = [&](const std::pair<int, int>& Cell)
  {
    return pSequencer->Sequence(pProgram->DeviceAtPosition(Cell.first)).Step(Cell.second);
  };

  const TPointT<int> First = CellPoint(Empty[0]);
  mEditor.Click(First.X(), First.Y());
  EXPECT_EQ(StepOf(Empty[0]), TMorvexSequence::kTrigger);

  const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();
  Display* pDisplay = mDisplay.XDisplay();
  const Atom Property = XInternAtom(pDisplay, "_XEventProc", True);
  Atom Type = 0;
  int Format = 0;
  unsigned long Items = 0;
  unsigned long After = 0;
  unsigned char* pData = nullptr;
  ASSERT_EQ(XGetWindowProperty(pDisplay, Editor, Property, 0, 2, False, Property, &Type,
    &Format, &Items, &After, &pData), Success);
  ASSERT_NE(pData, nullptr);
  void (*pProcedure)(XEvent*) = reinterpret_cast<void (*)(XEvent*)>(
    (uintptr_t)(unsigned long)reinterpret_cast<const long*>(pData)[0]);
  XFree(pData);
  const TPointT<int> Second = CellPoint(Empty[1]);
  for (int Type : { ButtonPress, ButtonRelease })
  {
    XEvent Event;
    std::memset(&Event, 0, sizeof(Event));
    Event.xbutton.type = Type;
    Event.xbutton.display = pDisplay;
    Event.xbutton.window = Editor;
    Event.xbutton.root = DefaultRootWindow(pDisplay);
    Event.xbutton.x = Second.X();
    Event.xbutton.y = Second.Y();
    Event.xbutton.x_root = Second.X();
    Event.xbutton.y_root = Second.Y();
    Event.xbutton.button = Button1;
    Event.xbutton.state = Type == ButtonRelease ? Button1Mask : 0;
    Event.xbutton.time = CurrentTime;
    Event.xbutton.same_screen = True;
    pProcedure(&Event);
    mEditor.Idle(2);
  }
  EXPECT_EQ(StepOf(Empty[1]), TMorvexSequence::kTrigger);

  // The engine plays a clicked step from the next one. The Modulator at
  // volume 0 in an otherwise empty scene: its step silences the input.
  const int Modulator = TMorvexAudioEngine::kModulatorDeviceIndex;
  InContext([&] {
    pProgram->TriggerMode().SetValue(TMorvexProgram::kTriggerModeHost);
    pSequencer->LoopEnabled().SetValue(true);
    for (int Device = 0; Device < TMorvexAudioEngine::kNumberOfDevices; ++Device)
    {
      for (int Step = 0; Step < Columns; ++Step)
      {
        pSequencer->Sequence(Device).SetStep(Step, TMorvexSequence::kOff);
      }
    }
  });
  mEditor.Host().SetParameter(TMorvexHostParameters::SFirstHostIndex(Modulator) + 3, 0.0f);
  mEditor.Idle(3);
  mEditor.Host().Start(44100.0f, 64);
  // 120 beats per minute; the scene's own steps per beat (programs are
  // randomised on load).
  const double SamplesPerStep = 22050.0 / pSequencer->NumStepsPerBeat().Value();
  mEditor.Host().SetTransport(120.0, 0.0, true);
  mEditor.Host().SetAdvanceTransport(true);
  std::vector<float> Output;
  const auto Render = [&](int Blocks)
  {
    for (int Block = 0; Block < Blocks; ++Block)
    {
      TVstAudioBuffers Buffers(2, 2, 64);
      for (int Channel = 0; Channel < 2; ++Channel)
      {
        std::fill(Buffers.Input(Channel).begin(), Buffers.Input(Channel).end(), 0.25f);
      }
      mEditor.Host().ProcessReplacing(Buffers);
      Output.insert(Output.end(), Buffers.Output(0).begin(), Buffers.Output(0).end());
    }
  };
  // Into step 1, then a click on the Modulator's cell of step 2.
  Render((int)(1.5 * SamplesPerStep) / 64);
  ASSERT_GT(Columns, 2);
  const int ModulatorRow = pProgram->PositionOfDevice(Modulator);
  const TPointT<int> Cell = CellPoint({ ModulatorRow, 2 });
  mEditor.Click(Cell.X(), Cell.Y());
  ASSERT_EQ(pSequencer->Sequence(Modulator).Step(2), TMorvexSequence::kTrigger);
  Render((int)(2.0 * SamplesPerStep) / 64 + 8);
  const int StepTwo = (int)std::ceil(2.0 * SamplesPerStep);
  const int StepThree = (int)std::ceil(3.0 * SamplesPerStep);
  ASSERT_GT((int)Output.size(), StepThree + 200);
  for (int i = 0; i < StepTwo; ++i)
  {
    ASSERT_NEAR(Output[(size_t)i], 0.25f, 1e-4f) << "sample " << i;
  }
  // Past the de-click fade the step is silent, and the next one dry again.
  for (int i = StepTwo + 100; i < StepThree; ++i)
  {
    ASSERT_NEAR(Output[(size_t)i], 0.0f, 1e-4f) << "sample " << i;
  }
  for (int i = StepThree + 100; i < (int)Output.size(); ++i)
  {
    ASSERT_NEAR(Output[(size_t)i], 0.25f, 1e-4f) << "sample " << i;
  }
  mEditor.Close();
}

TEST_F(TEditorFrameTest, DelayTabShowsItsPageAndFollowsTheHost)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexEffectControlsView* pControls = gFindView<TMorvexEffectControlsView>(mpShell->Gui());
  ASSERT_NE(pControls, nullptr);
  TMorvexTabbedView* pTabs = pControls->TabStrip();
  TMorvexSequencerEffectListView* pList =
    gFindView<TMorvexSequencerEffectListView>(mpShell->Gui());
  ASSERT_NE(pList, nullptr);
  TMorvexProgram* pProgram = Document()->ActiveProgram();
  const int DelayPosition = pProgram->PositionOfDevice(9);
  const int Tab = DelayPosition;
  const int Scale = WindowScale();
  const double TabWidth = (double)pTabs->Width() / pTabs->NumberOfPages();

  const TScreenshot Before = mEditor.Screenshot();
  const TPointT<int> Point = Pixel(pTabs, (int)((Tab + 0.5) * TabWidth), 15);
  mEditor.Click(Point.X(), Point.Y());
  mEditor.IdleUntilStill();
  EXPECT_EQ(pTabs->SelectedIndex(), Tab);
  EXPECT_EQ(Document()->SelectedDevice().Value(), DelayPosition);
  const TScreenshot Shown = mEditor.Screenshot();
  // The page and the effect list's selection are drawn anew.
  const TPointT<int> Page = Pixel(pTabs, 0, TMorvexTabbedView::kTabRowHeight);
  EXPECT_GT(Shown.DifferingPixels(Before, Page.X(), Page.Y(), pTabs->Width() * Scale,
    (pTabs->Height() - TMorvexTabbedView::kTabRowHeight) * Scale), 100);
  const TPointT<int> List = Pixel(pList, 0, 0);
  EXPECT_GT(Shown.DifferingPixels(Before, List.X(), List.Y(), pList->Width() * Scale,
    pList->Height() * Scale), 0);

  // The host turns the Delay's first own knob: within one frame.
  const float Old = mEditor.Host().GetParameter(177);
  mEditor.Host().SetParameter(177, Old < 0.5f ? 0.9f : 0.1f);
  mEditor.Host().Dispatch(effEditIdle);
  mDisplay.Sync();
  const TScreenshot Turned = mEditor.Screenshot();
  EXPECT_GT(Turned.DifferingPixels(Shown, Page.X(), Page.Y(), pTabs->Width() * Scale,
    (pTabs->Height() - TMorvexTabbedView::kTabRowHeight) * Scale), 20);
  // Nothing else moved.
  EXPECT_EQ(Turned.DifferingPixels(Shown, 0, 0, Shown.Width(), Page.Y()), 0);
  mEditor.Close();
}

TEST_F(TEditorFrameTest, LogoOpensTheAboutBoxAndAClickOutsideClosesIt)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexLogoPanelView* pLogo = gFindView<TMorvexLogoPanelView>(mpShell->Gui());
  ASSERT_NE(pLogo, nullptr);
  TMorvexSequencerMatrixView* pMatrix = gFindView<TMorvexSequencerMatrixView>(mpShell->Gui());
  ASSERT_NE(pMatrix, nullptr);
  TWindow* pWindow = mpShell->Editor()->Window();
  const Window Editor = pWindow->PlatformWindowHandle();
  const auto AboutBox = [&]
  {
    TMorvexAboutBox* pBox = nullptr;
    InContext([&] { pBox = TMorvexAboutBox::SInstance(); });
    return pBox && pBox->IsOpen() ? pBox : nullptr;
  };
  ASSERT_EQ(AboutBox(), nullptr);
  const TPointT<int> Point = Centre(pLogo);
  mEditor.Click(Point.X(), Point.Y());
  mEditor.Idle(5);
  TMorvexAboutBox* pBox = AboutBox();
  ASSERT_NE(pBox, nullptr);
  // A window of its own, owned by the editor's window.
  EXPECT_EQ(pBox->ParentWindow(), pWindow);
  EXPECT_NE(pBox->PlatformWindowHandle(), Editor);
  EXPECT_TRUE(pBox->IsVisible());
  // Weak: the box must die inside the instance's context.
  const TWeakPtr<TWindow> pWeakBox(pBox);

  // The box in the editor window's pixels.
  int EditorX = 0;
  int EditorY = 0;
  int BoxX = 0;
  int BoxY = 0;
  int Width = 0;
  int Height = 0;
  ASSERT_TRUE(mDisplay.Geometry(Editor, &EditorX, &EditorY, &Width, &Height));
  ASSERT_TRUE(mDisplay.Geometry(pBox->PlatformWindowHandle(), &BoxX, &BoxY, &Width, &Height));
  const TRectT<int> BoxRect(BoxX - EditorX, BoxY - EditorY, Width, Height);

  // An empty matrix cell beside the box: the click closes the box and is
  // consumed, the cell stays empty.
  TMorvexProgram* pProgram = Document()->ActiveProgram();
  TMorvexSequencer* pSequencer = pProgram->ActiveScene()->Sequencer();
  const double ColumnWidth = (double)(pMatrix->Width() - 1) / pMatrix->NumberOfColumns();
  const double RowHeight = (double)(pMatrix->Height() - 1) / 11.0;
  int CellRow = -1;
  int CellColumn = -1;
  TPointT<int> Outside;
  for (int Row = 1; Row < 11 && CellRow < 0; ++Row)
  {
    const TMorvexSequence& rSequence = pSequencer->Sequence(pProgram->DeviceAtPosition(Row));
    for (int Column = 0; Column < pMatrix->NumberOfColumns(); ++Column)
    {
      const TPointT<int> Cell = Pixel(pMatrix, (int)((Column + 0.5) * ColumnWidth),
        (int)((Row + 0.5) * RowHeight));
      const bool InBox = Cell.X() >= BoxRect.Left() - 4 && Cell.X() < BoxRect.Right() + 4 &&
        Cell.Y() >= BoxRect.Top() - 4 && Cell.Y() < BoxRect.Bottom() + 4;
      if (!InBox && rSequence.Step(Column) == TMorvexSequence::kOff)
      {
        CellRow = Row;
        CellColumn = Column;
        Outside = Cell;
        break;
      }
    }
  }
  ASSERT_GE(CellRow, 0);
  const auto Step = [&]
  {
    return pSequencer->Sequence(pProgram->DeviceAtPosition(CellRow)).Step(CellColumn);
  };
  mEditor.Click(Outside.X(), Outside.Y());
  mEditor.Idle(3);
  EXPECT_EQ(AboutBox(), nullptr);
  EXPECT_TRUE(!pWeakBox.Object() || !pWeakBox.Object()->IsOpen());
  EXPECT_EQ(Step(), TMorvexSequence::kOff) << "the click that closes the box is consumed";

  // Closed, the editor takes clicks again: the cell (past the double-click
  // time), then the logo opens a new box.
  mEditor.Idle(24);
  mEditor.Click(Outside.X(), Outside.Y());
  EXPECT_EQ(Step(), TMorvexSequence::kTrigger);
  mEditor.Click(Point.X(), Point.Y());
  mEditor.Idle(5);
  TMorvexAboutBox* pSecond = AboutBox();
  ASSERT_NE(pSecond, nullptr);
  InContext([&] { pSecond->Close(); });
  mEditor.Idle(3);
  EXPECT_EQ(AboutBox(), nullptr);
  mEditor.Close();
}

TEST_F(TEditorFrameTest, DoubleClickOnTheSeedBoxAndTypingSetTheScenesSeed)
{
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexSequencerView* pSequencerView = gFindView<TMorvexSequencerView>(mpShell->Gui());
  ASSERT_NE(pSequencerView, nullptr);
  TValueBox<int>* pSeedBox = pSequencerView->SeedBox();
  ASSERT_NE(pSeedBox, nullptr);
  TMorvexScene* pScene = Document()->ActiveProgram()->ActiveScene();
  ASSERT_NE(pScene->Seed().Value(), 12345);

  const TPointT<int> Point = Centre(pSeedBox->NumberArea());
  mEditor.DoubleClick(Point.X(), Point.Y());
  ASSERT_NE(pSeedBox->NumberArea()->EditField(), nullptr) << "the double click edits";
  // In an edit window of its own, which takes the X focus from the editor.
  EXPECT_EQ(mpShell->Editor()->Window()->ChildWindows().Size(), 1);
  mEditor.Type("12345");
  EXPECT_NE(pScene->Seed().Value(), 12345) << "only Return applies";
  mEditor.Key(XK_Return);
  mEditor.Idle(3);
  EXPECT_EQ(pScene->Seed().Value(), 12345);
  EXPECT_EQ(pSeedBox->NumberArea()->EditField(), nullptr);
  mEditor.Close();
}

TEST_F(TEditorFrameTest, SavingTheProgramThroughTheFileDialogWritesAFileThatLoadsBack)
{
  const std::string Folder = UseDialogFolder("Programs");
  mEditor.Host().SetParameter(3, 0.3f);
  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  TMorvexProgramPanelView* pPanel = gFindView<TMorvexProgramPanelView>(mpShell->Gui());
  ASSERT_NE(pPanel, nullptr);
  TWindow* pWindow = mpShell->Editor()->Window();

  // File opens its menu in a pop-up window of the editor.
  const TPointT<int> File = Centre(pPanel->FileButton());
  mEditor.Click(File.X(), File.Y());
  mEditor.Idle(3);
  TContextMenu* pMenu = nullptr;
  for (const TPtr<TWindow>& pChild : pWindow->ChildWindows())
  {
    pMenu = pMenu ? pMenu : dynamic_cast<TContextMenu*>(pChild.Object());
  }
  ASSERT_NE(pMenu, nullptr);
  TContextMenuScrollableContentView* pEntries =
    gFindView<TContextMenuScrollableContentView>(pMenu->MainFrameView());
  ASSERT_NE(pEntries, nullptr);
  ASSERT_GE(pEntries->Entries().Size(), 2);
  const TRectT<int> Entry = pEntries->EntryRect(1);
  const int Scale = WindowScale();
  const int EntryX = (pEntries->AbsolutePosition().X() + Entry.Left() + Entry.Width() / 2) * Scale;
  const int EntryY = (pEntries->AbsolutePosition().Y() + Entry.Top() + Entry.Height() / 2) * Scale;
  const Window MenuWindow = pMenu->PlatformWindowHandle();

  // The dialog runs modally on the editor's frame fiber, one round per idle
  // call of the host: a second thread waits for it on a connection of its
  // own and types the name.
  std::atomic<bool> DialogSeen(false);
  std::atomic<bool> DriverDone(false);
  std::thread Driver([&] {
    struct TDone
    {
      std::atomic<bool>& mrDone;
      ~TDone() { mrDone = true; }
    } Done { DriverDone };
    ::Display* pDisplay = XOpenDisplay(std::getenv("DISPLAY"));
    if (!pDisplay)
    {
      return;
    }
    Window Dialog = 0;
    gPollUntil([&] {
      Dialog = gFindTopLevelWindow(pDisplay, "Save a Morvex 2 program");
      return Dialog != 0;
    });
    if (Dialog)
    {
      DialogSeen = true;
      gPollUntil([&] {
        Window Focus = 0;
        int Revert = 0;
        XGetInputFocus(pDisplay, &Focus, &Revert);
        return Focus == Dialog;
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (const char* pKey : { "s", "a", "v", "e", "d", "Return" })
      {
        const KeyCode Code = XKeysymToKeycode(pDisplay, XStringToKeysym(pKey));
        XTestFakeKeyEvent(pDisplay, Code, True, 0);
        XSync(pDisplay, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        XTestFakeKeyEvent(pDisplay, Code, False, 0);
        XSync(pDisplay, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
    }
    XCloseDisplay(pDisplay);
  });
  mDisplay.MoveTo(MenuWindow, EntryX, EntryY);
  mEditor.Idle(2);
  mDisplay.Button(1, true);
  mEditor.Idle(2);
  mDisplay.Button(1, false);
  mEditor.Idle(1);
  EXPECT_TRUE(mpShell->Editor()->IsFrameSuspended()) << "the idle call waited for the dialog";
  for (int i = 0; i < 1500 && !(DriverDone && !mpShell->Editor()->IsFrameSuspended()); ++i)
  {
    mEditor.Idle(1);
  }
  Driver.join();
  EXPECT_TRUE(DialogSeen);
  EXPECT_FALSE(mpShell->Editor()->IsFrameSuspended());

  const std::string Path = Folder + "/saved.qvprg";
  ASSERT_TRUE(std::filesystem::exists(Path)) << Path;
  const std::string Saved = gReadFile(Path);
  EXPECT_FALSE(Saved.empty());

  // Loaded back over a change, the program is the saved one again.
  mEditor.Host().SetParameter(3, 0.8f);
  bool Loaded = false;
  InContext([&] { Loaded = Document()->LoadProgram(TString(Path.c_str())); });
  ASSERT_TRUE(Loaded);
  EXPECT_NEAR(mEditor.Host().GetParameter(3), 0.3f, 1e-6f);
  const std::string Again = Folder + "/again.qvprg";
  bool SavedAgain = false;
  InContext([&] { SavedAgain = Document()->SaveProgram(TString(Again.c_str())); });
  ASSERT_TRUE(SavedAgain);
  EXPECT_EQ(gReadFile(Again), Saved);
  mEditor.Idle(3);
  mEditor.Close();
}

// Closing the editor or the instance while the save dialog is open ends the
// dialog's loop and closes the dialog first, whether the host's call comes
// between two idle calls (the idle call that opened the dialog has
// returned: the host is free to quit) or from inside the loop, as a host
// makes it when it serves its events from a callback. Nothing is saved, and
// the host goes on.
TEST_F(TEditorFrameTest, ClosingTheEditorOrInstanceEndsARunningFileDialog)
{
  const std::string Folder = UseDialogFolder("Closing");
  for (const bool FromInsideTheLoop : { false, true })
  for (const bool CloseInstance : { false, true })
  {
    SCOPED_TRACE(std::string(CloseInstance ? "effClose" : "effEditClose") +
      (FromInsideTheLoop ? " from inside the dialog's loop" : " between idle calls"));
    if (!mEditor.Host().Effect())
    {
      ASSERT_TRUE(mEditor.Host().Instantiate(&gVstPluginMain)) << mEditor.Host().LastError();
      mpShell = gShellOf(mEditor.Host());
      ASSERT_NE(mpShell, nullptr);
    }
    // A new instance has preferences of its own.
    InContext([&] { mpCounter = nullptr; });
    UseAsLastPath(Folder);
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    const auto CloseAsTheHost = [&] {
      if (CloseInstance)
      {
        mEditor.Host().Close();
      }
      else
      {
        mEditor.Close();
      }
    };
    TPtr<THostCallInModalLoop> pHostCall;
    if (FromInsideTheLoop)
    {
      InContext([&] { pHostCall = new THostCallInModalLoop(CloseAsTheHost); });
    }
    ASSERT_NO_FATAL_FAILURE(SaveProgramThroughTheFileMenu());
    if (FromInsideTheLoop)
    {
      for (int i = 0; i < 700 && !pHostCall->mCalled; ++i)
      {
        mEditor.Idle(1);
      }
      EXPECT_TRUE(pHostCall->mCalled);
      EXPECT_FALSE(pHostCall->mDialogOutlivedTheCall) << "the dialog kept running";
    }
    else
    {
      // The idle calls return while the dialog stays open and draws.
      mEditor.Idle(10);
      mDisplay.Sync();
      EXPECT_TRUE(mpShell->Editor()->IsFrameSuspended());
      EXPECT_NE(gFindTopLevelWindow(mDisplay.XDisplay(), "Save a Morvex 2 program"), 0u);
      CloseAsTheHost();
    }
    mDisplay.Sync();
    EXPECT_EQ(gFindTopLevelWindow(mDisplay.XDisplay(), "Save a Morvex 2 program"), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
    if (CloseInstance)
    {
      EXPECT_EQ(mEditor.Host().Effect(), nullptr);
      EXPECT_EQ(gPluginEntryInstanceCount(), 0);
      pHostCall = nullptr;
      continue;
    }
    InContext([&] {
      EXPECT_EQ(TOpenFileDialog::SRunningDialog(), nullptr);
      EXPECT_FALSE(mpShell->Editor()->isOpen());
      EXPECT_FALSE(mpShell->Editor()->IsFrameSuspended());
      pHostCall = nullptr;
    });
    // The host opens the editor again and it runs its frames.
    ASSERT_NO_FATAL_FAILURE(OpenEditor());
    mEditor.Idle(3);
    mEditor.Close();
  }
}

// A host that hides the editor's window without closing the editor takes
// the about box and a running save dialog with it: both are transient for
// the host's top level and close when it is unmapped, with and without a
// window manager.
TEST_F(TEditorFrameTest, HidingTheHostWindowTakesTheAboutBoxAndTheFileDialog)
{
  const std::string Folder = UseDialogFolder("Hiding");
  ::Display* pHost = mDisplay.XDisplay();
  for (const bool WithWindowManager : { false, true })
  {
    SCOPED_TRACE(WithWindowManager ? "with openbox" : "without a window manager");
    std::unique_ptr<TWindowManagerScope> pManager;
    if (WithWindowManager)
    {
      pManager = std::make_unique<TWindowManagerScope>(pHost);
      ASSERT_TRUE(pManager->Running()) << "openbox did not start";
    }
    // A window manager manages the host's top level (the fixture's own one
    // is override-redirect, as a bare host's may be).
    Window Top = mDisplay.Parent();
    if (WithWindowManager)
    {
      Top = XCreateSimpleWindow(pHost, DefaultRootWindow(pHost), 0, 200, 962, 595, 0, 0, 0);
      XStoreName(pHost, Top, "Host");
      // A map request made while openbox still starts up is lost: asked
      // again every half second until openbox has shown the window.
      int Polls = 0;
      ASSERT_TRUE(gPollUntil([&] {
        if (Polls++ % 25 == 0)
        {
          XMapWindow(pHost, Top);
          mDisplay.Sync();
        }
        XWindowAttributes Attributes;
        return XGetWindowAttributes(pHost, Top, &Attributes) && Attributes.map_state == IsViewable;
      })) << "openbox never showed the host's window";
    }
    XMapWindow(pHost, Top);
    mDisplay.Sync();
    ASSERT_EQ(mEditor.Host().Dispatch(effEditOpen, 0, 0, (void*)(uintptr_t)Top), 1);
    mEditor.Idle(30);
    const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();

    // The about box.
    TMorvexLogoPanelView* pLogo = gFindView<TMorvexLogoPanelView>(mpShell->Gui());
    ASSERT_NE(pLogo, nullptr);
    const TPointT<int> Logo = Centre(pLogo);
    mDisplay.Click(Editor, Logo.X(), Logo.Y());
    mEditor.Idle(8);
    TMorvexAboutBox* pBox = nullptr;
    InContext([&] { pBox = TMorvexAboutBox::SInstance(); });
    ASSERT_TRUE(pBox && pBox->IsOpen());
    const Window BoxWindow = pBox->PlatformWindowHandle();
    EXPECT_EQ(gTransientFor(pHost, BoxWindow), Top);
    XUnmapWindow(pHost, Top);
    mDisplay.Sync();
    mEditor.Idle(5);
    InContext([&] { pBox = TMorvexAboutBox::SInstance(); });
    EXPECT_TRUE(!pBox || !pBox->IsOpen()) << "the about box floats on";
    XWindowAttributes Attributes;
    EXPECT_TRUE(!XGetWindowAttributes(pHost, BoxWindow, &Attributes) ||
      Attributes.map_state != IsViewable);
    XMapWindow(pHost, Top);
    mDisplay.Sync();
    mEditor.Idle(10);

    // The save dialog, hidden with the host's window from inside its loop.
    Window DialogTransientFor = 0;
    TPtr<THostCallInModalLoop> pHide;
    InContext([&] {
      pHide = new THostCallInModalLoop([&] {
        DialogTransientFor = gTransientFor(pHost,
          TOpenFileDialog::SRunningDialog()->PlatformWindowHandle());
        XUnmapWindow(pHost, Top);
        XSync(pHost, False);
      });
    });
    ASSERT_NO_FATAL_FAILURE(SaveProgramThroughTheFileMenu());
    for (int i = 0; i < 700 && !(pHide->mCalled && !mpShell->Editor()->IsFrameSuspended()); ++i)
    {
      mEditor.Idle(1);
    }
    EXPECT_TRUE(pHide->mCalled);
    EXPECT_FALSE(mpShell->Editor()->IsFrameSuspended());
    EXPECT_FALSE(pHide->mDialogOutlivedTheCall) << "the dialog floats on";
    EXPECT_EQ(DialogTransientFor, Top);
    mDisplay.Sync();
    EXPECT_EQ(gFindTopLevelWindow(pHost, "Save a Morvex 2 program"), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(Folder));
    InContext([&] {
      EXPECT_EQ(TOpenFileDialog::SRunningDialog(), nullptr);
      // Hidden, not closed: the editor is still open.
      EXPECT_TRUE(mpShell->Editor()->isOpen());
      pHide = nullptr;
    });
    mEditor.Close();
    if (WithWindowManager)
    {
      XDestroyWindow(pHost, Top);
      mDisplay.Sync();
    }
  }
}

// Waits until the window manager has framed the window and shows it; false
// when it never does (a hang guard, not a time limit). A map request made
// while the manager still starts up is lost: asked again every half second.
bool gWaitUntilManaged(::Display* pDisplay, Window XWindow)
{
  for (int Try = 0; Try < 3000; ++Try)
  {
    if (Try % 50 == 49)
    {
      XMapWindow(pDisplay, XWindow);
      XSync(pDisplay, False);
    }
    Window Root = 0;
    Window Parent = 0;
    Window* pChildren = nullptr;
    unsigned int Count = 0;
    XWindowAttributes Attributes;
    if (XQueryTree(pDisplay, XWindow, &Root, &Parent, &pChildren, &Count))
    {
      if (pChildren)
      {
        XFree(pChildren);
      }
      if (Parent != Root && XGetWindowAttributes(pDisplay, XWindow, &Attributes) &&
          Attributes.map_state == IsViewable)
      {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A mapped top-level window that the window manager places where asked.
Window gMakeManagedWindow(::Display* pDisplay, int X, int Y, int Width, int Height,
  const char* pName)
{
  const Window XWindow = XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), X, Y,
    (unsigned int)Width, (unsigned int)Height, 0, 0, 0);
  XSizeHints Hints = {};
  Hints.flags = USPosition | USSize;
  Hints.x = X;
  Hints.y = Y;
  Hints.width = Width;
  Hints.height = Height;
  XSetWMNormalHints(pDisplay, XWindow, &Hints);
  XStoreName(pDisplay, XWindow, pName);
  XMapWindow(pDisplay, XWindow);
  XSync(pDisplay, False);
  return XWindow;
}

// With a window manager, a click gives the focus to the host's top level,
// and hosts move the focus among their windows while the pointer is over
// the editor: the server then tells the editor's window only that the
// pointer is inside (detail NotifyPointer). A knob drag goes on through
// that; the focus leaving the editor's own window for another program's
// ends it where the value then was.
TEST_F(TEditorFrameTest, KnobDragGoesOnWhileTheFocusMovesAboveTheEditor)
{
  ::Display* pHost = mDisplay.XDisplay();
  // The fixture's own (unmanaged) parent would lie over the managed one.
  XUnmapWindow(pHost, mDisplay.Parent());
  mDisplay.Sync();
  TWindowManagerScope Manager(pHost);
  ASSERT_TRUE(Manager.Running()) << "openbox did not start";
  int Width = 0;
  int Height = 0;
  ASSERT_TRUE(mEditor.EditorSize(&Width, &Height));
  const Window Top = gMakeManagedWindow(pHost, 0, 200, Width, Height, "Host");
  ASSERT_TRUE(gWaitUntilManaged(pHost, Top)) << "hung: the host's window is not managed";
  // Another program, with a window away from the editor.
  ::Display* pOther = XOpenDisplay(XDisplayString(pHost));
  ASSERT_NE(pOther, nullptr);
  const Window Elsewhere = gMakeManagedWindow(pOther, 2300, 1300, 200, 200, "Elsewhere");
  ASSERT_TRUE(gWaitUntilManaged(pOther, Elsewhere)) << "hung: the other window is not managed";

  ASSERT_EQ(mEditor.Host().Dispatch(effEditOpen, 0, 0, (void*)(uintptr_t)Top), 1);
  mEditor.Idle(30);
  const Window Editor = mpShell->Editor()->Window()->PlatformWindowHandle();
  TMorvexMasterPanelView* pMaster = gFindView<TMorvexMasterPanelView>(mpShell->Gui());
  ASSERT_NE(pMaster, nullptr);
  TView* pKnob = pMaster->Knob(2);
  const TPointT<int> Point = Pixel(pKnob, pKnob->Width() / 2, pKnob->Height() / 3);
  const int Scale = WindowScale();

  const auto Focus = [&](::Display* pClient, Window XWindow)
  {
    XSetInputFocus(pClient, XWindow, RevertToPointerRoot, CurrentTime);
    XSync(pClient, False);
    mEditor.Idle(2);
  };
  const struct
  {
    const char* mName;
    std::function<void()> mMoveFocus;
    bool mGoesOn;
  } Cases[] = {
    { "pointer root, then the host's top level",
      [&] { Focus(pHost, PointerRoot); Focus(pHost, Top); }, true },
    { "pointer root, then another program's window",
      [&] { Focus(pHost, PointerRoot); Focus(pOther, Elsewhere); }, true },
    { "the host's top level, then another program's window",
      [&] { Focus(pHost, Top); Focus(pOther, Elsewhere); }, true },
    { "the editor's own window, then another program's",
      [&] { Focus(pHost, Editor); Focus(pOther, Elsewhere); }, false },
  };
  const auto Drag = [&](int Steps)
  {
    for (int Step = 0; Step < Steps; ++Step)
    {
      XTestFakeRelativeMotionEvent(pHost, 0, -5 * Scale, 0);
      mDisplay.Sync();
      mEditor.Idle(1);
    }
  };
  // Without the warp the pointer leaves the editor before the drag ends.
  for (const bool Warp : { true, false })
  {
    SCOPED_TRACE(Warp ? "warp" : "no warp");
    InContext([&] { TSingleton<TBaseViewsPrefs>::SInstance()->mWarpCursorOnDrag = Warp; });
    for (const auto& Case : Cases)
    {
      SCOPED_TRACE(Case.mName);
      mEditor.Host().SetParameter(3, 0.5f);
      mEditor.Idle(3);
      mEditor.Host().ClearRecords();
      mDisplay.MoveTo(Editor, Point.X(), Point.Y());
      mEditor.Idle(2);
      mDisplay.FirstPress(1);
      mEditor.Idle(2);
      Drag(5);
      const float Halfway = mEditor.Host().GetParameter(3);
      EXPECT_NEAR(Halfway, 0.6f, 0.011f);
      Case.mMoveFocus();
      Drag(5);
      mDisplay.Button(1, false);
      mEditor.Idle(3);

      EXPECT_NEAR(mEditor.Host().GetParameter(3), Case.mGoesOn ? 0.7f : Halfway, 0.011f);
      // One gesture either way, ended once.
      EXPECT_EQ(mEditor.Host().CallbackCount(audioMasterBeginEdit), 1);
      EXPECT_EQ(mEditor.Host().CallbackCount(audioMasterEndEdit), 1);
      const std::vector<TVstTestHost::TCallback> Calls = mEditor.Host().Callbacks(
        { audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit });
      EXPECT_TRUE(!Calls.empty() && Calls.back().mOpcode == audioMasterEndEdit);
    }
  }
  mEditor.Close();
  XDestroyWindow(pOther, Elsewhere);
  XCloseDisplay(pOther);
  XDestroyWindow(pHost, Top);
  XMapWindow(pHost, mDisplay.Parent());
  mDisplay.Sync();
}

// Run once under the program's own name and once through a link whose name
// begins with "reaper": only the second host gets the focus workaround.
TEST_F(TEditorFrameTest, ForcedFocusHostsEditorTakesTheInputFocusItself)
{
  char Path[4096] = {};
  const ssize_t Length = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  ASSERT_GT(Length, 0);
  std::string Name = std::filesystem::path(std::string(Path, (size_t)Length)).filename();
  std::transform(Name.begin(), Name.end(), Name.begin(), [](unsigned char c) {
    return (char)std::tolower(c); });
  const bool ForcedFocus = Name.rfind("reaper", 0) == 0;

  ASSERT_NO_FATAL_FAILURE(OpenEditor());
  const Window Editor = mDisplay.EditorWindow();
  ASSERT_NE(Editor, 0u);
  // The focus elsewhere, and an editor that may take the keyboard focus.
  XSetInputFocus(mDisplay.XDisplay(), mDisplay.Parent(), RevertToPointerRoot, CurrentTime);
  mDisplay.Sync();
  InContext([&] { mpShell->Editor()->Glue()->SetKeyboardFocusMode(true); });
  mEditor.Click(1, 1);
  mEditor.Idle(2);

  Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(mDisplay.XDisplay(), &Focus, &Revert);
  EXPECT_EQ(Focus == Editor, ForcedFocus) << Name;
  EXPECT_EQ(gReadPluginLog(mHome).find("Enabled ForceSettingFocus workaround for") !=
    std::string::npos, ForcedFocus);
  mEditor.Close();
}
