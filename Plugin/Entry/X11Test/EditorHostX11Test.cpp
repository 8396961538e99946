// The built plug-in's editor in a host with its own X11 top-level window as
// the parent, under the Xvfb of tools/xvfb-run-test: everything through the
// C entry point, as a Linux VST host does it.

#include <gtest/gtest.h>

#include "Plugin/Entry/X11Test/EditorHost.h"


#include <X11/Xatom.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace AVstSdk;

// The address sanitizer's own bookkeeping for the dlopened instrumented
// library is never freed; nothing of ours allocates there. fontconfig keeps
// its configuration and cache for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
  return "leak:dl-init.c\nleak:libfontconfig.so\n";
}

namespace {

const int kEditorWidth = 962;
const int kEditorHeight = 595;

class TEditorHostTest : public ::testing::Test
{
protected:
  TEditorHostTest()
    : mHome(gEditorTestHome()),
      mScale(gEditorTestScale()),
      mDisplay(kEditorWidth * mScale + 40, kEditorHeight * mScale + 40),
      mEditor(&mDisplay)
  {
  }

  void SetUp() override
  {
    ASSERT_NE(mDisplay.XDisplay(), nullptr);
    THostDisplay::SResetErrorCount();
    ASSERT_TRUE(mEditor.Host().Load(MORVEX_PLUGIN_PATH)) << mEditor.Host().LastError();
    mEditor.Host().Start();
  }

  void TearDown() override
  {
    mEditor.Host().Stop();
    mEditor.Host().Close();
    EXPECT_EQ(THostDisplay::SErrorCount(), 0);
  }

  TVstTestHost& Host() { return mEditor.Host(); }
  std::string Log() const { return gReadPluginLog(mHome); }

  const std::string mHome;
  const int mScale;
  THostDisplay mDisplay;
  TEditorHost mEditor;
};

// The lines of the process's memory map that contain the address.
std::string gMemoryMapLineOf(uintptr_t Address)
{
  std::ifstream Maps("/proc/self/maps");
  std::string Line;
  while (std::getline(Maps, Line))
  {
    unsigned long Begin = 0;
    unsigned long End = 0;
    if (std::sscanf(Line.c_str(), "%lx-%lx", &Begin, &End) == 2 && Address >= Begin &&
      Address < End)
    {
      return Line;
    }
  }
  return std::string();
}

size_t gOccurrences(const std::string& Text, const std::string& Part)
{
  size_t Count = 0;
  for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
  {
    ++Count;
  }
  return Count;
}

} // namespace

// -------------------------------------------------------------------------------------------------

TEST_F(TEditorHostTest, RecordDeclaresTheEditorAndItsScaledSize)
{
  EXPECT_EQ(Host().Effect()->flags, 49);
  int Width = 0;
  int Height = 0;
  ASSERT_TRUE(mEditor.EditorSize(&Width, &Height));
  EXPECT_EQ(Width, kEditorWidth * mScale);
  EXPECT_EQ(Height, kEditorHeight * mScale);

  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(3);
  const Window Editor = mDisplay.EditorWindow();
  ASSERT_NE(Editor, 0u);
  int X = 0;
  int Y = 0;
  int WindowWidth = 0;
  int WindowHeight = 0;
  ASSERT_TRUE(mDisplay.Geometry(Editor, &X, &Y, &WindowWidth, &WindowHeight));
  EXPECT_EQ(X, 0);
  EXPECT_EQ(Y, 0);
  EXPECT_EQ(WindowWidth, Width);
  EXPECT_EQ(WindowHeight, Height);
  mEditor.Close();
  EXPECT_TRUE(mDisplay.Children().empty());
}

TEST_F(TEditorHostTest, OpenWithoutParentFailsAndSecondOpenLeavesOneWindow)
{
  EXPECT_EQ(Host().Dispatch(effEditOpen, 0, 0, nullptr), 0);
  EXPECT_NE(Log().find("Host provides no valid window parent ptr for editor"),
    std::string::npos);
  EXPECT_TRUE(mDisplay.Children().empty());

  EXPECT_EQ(mEditor.Open(), 1);
  mEditor.Idle(2);
  EXPECT_EQ(mEditor.Open(), 1);
  mEditor.Idle(2);
  EXPECT_EQ(mDisplay.Children().size(), 1u);
  EXPECT_NE(Log().find("Host requests opening editor, but the editor is already open. "
    "Closing and reopening..."), std::string::npos);

  mEditor.Close();
  mEditor.Close();
  EXPECT_NE(Log().find("Host requests closing editor, but the open is not open"),
    std::string::npos);
  EXPECT_TRUE(mDisplay.Children().empty());
}

TEST_F(TEditorHostTest, FiftyOpensAndClosesDrawTheSameEditor)
{
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.IdleUntilStill();
  const TScreenshot First = mEditor.Screenshot();
  ASSERT_FALSE(First.IsEmpty());
  mEditor.Close();

  for (int Round = 0; Round < 50; ++Round)
  {
    ASSERT_EQ(mEditor.Open(), 1) << Round;
    Host().Dispatch(effEditIdle);
    ASSERT_EQ(mDisplay.Children().size(), 1u) << Round;
    mEditor.Close();
    ASSERT_TRUE(mDisplay.Children().empty()) << Round;
  }

  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.IdleUntilStill();
  const TScreenshot Last = mEditor.Screenshot();
  EXPECT_EQ(Last.DifferingPixels(First, 0, 0, First.Width(), First.Height()), 0);
  mEditor.Close();
}

TEST_F(TEditorHostTest, ClosingAfterTheHostDestroyedItsWindowRaisesNoHostError)
{
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(5);
  mDisplay.DestroyParent();
  mEditor.Idle(3);
  mEditor.Close();
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);

  // The instance goes on: audio, and an editor in the next window.
  TVstAudioBuffers Buffers(2, 2, 512);
  for (size_t i = 0; i < Buffers.Input(0).size(); ++i)
  {
    Buffers.Input(0)[i] = Buffers.Input(1)[i] = 0.25f;
  }
  Host().ProcessReplacing(Buffers);
  EXPECT_NEAR(Buffers.Output(0)[300], 0.25f, 1e-3f);
  mDisplay.MakeParent(kEditorWidth * mScale, kEditorHeight * mScale);
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(3);
  EXPECT_EQ(mDisplay.Children().size(), 1u);
  mEditor.Close();
}

// A host that makes its window on its own connection and opens the editor
// before that connection is flushed gets the editor it would get after a
// sync, once the window reaches the server.
TEST_F(TEditorHostTest, HostWindowNotYetFlushedGetsTheSameEditorOnceItArrives)
{
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.IdleUntilStill();
  const TScreenshot Synced = mEditor.Screenshot();
  ASSERT_FALSE(Synced.IsEmpty());
  mEditor.Close();

  mDisplay.MakeUnflushedParent(kEditorWidth * mScale + 40, kEditorHeight * mScale + 40);
  ASSERT_EQ(mEditor.Open(), 1);
  // effEditIdle alone: the test host's idle helper syncs the host's connection.
  Host().Dispatch(effEditIdle);
  XFlush(mDisplay.XDisplay());
  const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  XWindowAttributes Attributes;
  while (!(mDisplay.EditorWindow() &&
      XGetWindowAttributes(mDisplay.XDisplay(), mDisplay.EditorWindow(), &Attributes) &&
      Attributes.map_state == IsViewable))
  {
    ASSERT_LT(std::chrono::steady_clock::now(), GiveUp) << "hung: no editor in the window";
    mEditor.Idle();
  }
  mEditor.IdleUntilStill();
  const TScreenshot Late = mEditor.Screenshot();
  EXPECT_EQ(Late.DifferingPixels(Synced, 0, 0, Synced.Width(), Synced.Height()), 0);
  mEditor.Close();
  EXPECT_TRUE(mDisplay.Children().empty());
}

TEST_F(TEditorHostTest, EditorWindowOffersAnExecutableEventProcedure)
{
  ASSERT_EQ(mEditor.Open(), 1);
  mEditor.Idle(2);
  const Window Editor = mDisplay.EditorWindow();
  ASSERT_NE(Editor, 0u);

  Display* pDisplay = mDisplay.XDisplay();
  const Atom Property = XInternAtom(pDisplay, "_XEventProc", True);
  ASSERT_NE(Property, (Atom)None);
  Atom Type = 0;
  int Format = 0;
  unsigned long Items = 0;
  unsigned long After = 0;
  unsigned char* pData = nullptr;
  ASSERT_EQ(XGetWindowProperty(pDisplay, Editor, Property, 0, 16, False, AnyPropertyType,
    &Type, &Format, &Items, &After, &pData), Success);
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(Type, Property);
  EXPECT_EQ(Format, 32);
  ASSERT_EQ(Items, 2u);
  const long* pItems = reinterpret_cast<const long*>(pData);
  const uintptr_t Address = (uintptr_t)(unsigned long)pItems[0];
  EXPECT_EQ(pItems[1], 0);
  XFree(pData);

  // In the lowest 2 GiB, so that 32 bits hold it, and executable but not
  // writable.
  EXPECT_NE(Address, 0u);
  EXPECT_LT(Address, (uintptr_t)1 << 31);
  const std::string Line = gMemoryMapLineOf(Address);
  ASSERT_FALSE(Line.empty());
  EXPECT_NE(Line.find(" r-xp "), std::string::npos) << Line;

  // The procedure ignores events of windows that are not editors, from any thread.
  void (*pProcedure)(XEvent*) = reinterpret_cast<void (*)(XEvent*)>(Address);
  XEvent Foreign;
  std::memset(&Foreign, 0, sizeof(Foreign));
  Foreign.xany.type = Expose;
  Foreign.xany.display = pDisplay;
  Foreign.xany.window = mDisplay.Parent();
  pProcedure(&Foreign);
  std::thread([&] { pProcedure(&Foreign); }).join();
  mEditor.Idle(2);

  // A second editor window gets the same page.
  TEditorHost Second(&mDisplay);
  ASSERT_TRUE(Second.Host().Load(MORVEX_PLUGIN_PATH));
  mDisplay.MakeParent(200, 200);
  ASSERT_EQ(Second.Open(), 1);
  Second.Idle(2);
  const Window SecondEditor = mDisplay.EditorWindow();
  ASSERT_NE(SecondEditor, 0u);
  ASSERT_EQ(XGetWindowProperty(pDisplay, SecondEditor, Property, 0, 16, False, AnyPropertyType,
    &Type, &Format, &Items, &After, &pData), Success);
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ((uintptr_t)(unsigned long)reinterpret_cast<const long*>(pData)[0], Address);
  XFree(pData);
  Second.Close();
  Second.Host().Close();
  mDisplay.DestroyParent();
  mEditor.Close();
}

TEST_F(TEditorHostTest, TwoInstancesWithOpenEditorsStayIndependent)
{
  TEditorHost Second(&mDisplay);
  ASSERT_TRUE(Second.Host().Load(MORVEX_PLUGIN_PATH));
  Second.Host().Start();
  ASSERT_EQ(mEditor.Open(), 1);
  const Window FirstParent = mDisplay.Parent();
  const Window FirstEditor = mDisplay.EditorWindow();
  mDisplay.MakeParent(kEditorWidth * mScale, kEditorHeight * mScale);
  ASSERT_EQ(Second.Open(), 1);
  const Window SecondEditor = mDisplay.EditorWindow();
  ASSERT_NE(FirstEditor, 0u);
  ASSERT_NE(SecondEditor, 0u);
  EXPECT_NE(FirstEditor, SecondEditor);

  // A parameter of one instance is not one of the other.
  Host().SetParameter(3, 0.9f);
  Second.Host().SetParameter(3, 0.1f);
  for (int i = 0; i < 5; ++i)
  {
    mEditor.Idle();
    Second.Idle();
  }
  EXPECT_FLOAT_EQ(Host().GetParameter(3), 0.9f);
  EXPECT_FLOAT_EQ(Second.Host().GetParameter(3), 0.1f);

  // Closing the second editor and instance leaves the first working; the
  // API goes with the last instance.
  const size_t Finalized = gOccurrences(Log(), "Finalizing the API...");
  Second.Close();
  Second.Host().Stop();
  Second.Host().Close();
  EXPECT_EQ(gOccurrences(Log(), "Finalizing the API..."), Finalized);
  mDisplay.DestroyParent();
  mEditor.Idle(3);
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);
  mEditor.Close();
  Host().Stop();
  Host().Close();
  EXPECT_EQ(gOccurrences(Log(), "Finalizing the API..."), Finalized + 1);
  XDestroyWindow(mDisplay.XDisplay(), FirstParent);
}

// The first instance of the process starts without a display; the editor
// opens once there is one (a registration of its own:
// MORVEX_TEST_LATE_DISPLAY=1, where this test runs first).
TEST(TEditorLateDisplayTest, OpenWorksOnceADisplayExists)
{
  if (!std::getenv("MORVEX_TEST_LATE_DISPLAY"))
  {
    GTEST_SKIP() << "runs in its own process (EntryEditorX11.LateDisplay)";
  }
  const std::string Home = gEditorTestHome();
  const std::string DisplayName = std::getenv("DISPLAY");
  THostDisplay Display(kEditorWidth + 40, kEditorHeight + 40);
  ASSERT_NE(Display.XDisplay(), nullptr);
  THostDisplay::SResetErrorCount();

  setenv("DISPLAY", gDisplayNamingNoServer().c_str(), 1);
  TEditorHost Editor(&Display);
  ASSERT_TRUE(Editor.Host().Load(MORVEX_PLUGIN_PATH)) << Editor.Host().LastError();
  Editor.Host().Start();
  EXPECT_EQ(Editor.Open(), 0);
  EXPECT_NE(gReadPluginLog(Home).find("No X display: the plugin editor cannot open"),
    std::string::npos);
  EXPECT_TRUE(Display.Children().empty());

  setenv("DISPLAY", DisplayName.c_str(), 1);
  ASSERT_EQ(Editor.Open(), 1);
  Editor.Idle(3);
  EXPECT_EQ(Display.Children().size(), 1u);
  Editor.Close();
  Editor.Host().Stop();
  Editor.Host().Close();
  EXPECT_EQ(THostDisplay::SErrorCount(), 0);
}
