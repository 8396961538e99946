// The window glue against host windows built here: which frame it
// subclasses, what a second editor on one frame does, a subclass stacked
// over ours, the forced resize below an MDI client and the keyboard hook.
// Editors of instances of the entry linked into the program.

#include "Framework/Application/Source/Window.h"
#include "Framework/Application/Source/WindowGlue.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/Views/Source/ViewWindow.h"
#include "Platform/Windows/Source/Application/WindowGlueWindows.h"
#include "Platform/Windows/Test/Entry/EditorHostWindows.h"
#include "Plugin/Entry/Source/PluginEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

const UINT kProbeMessage = WM_APP + 7;

// Messages the host's own frame procedure received.
int sHostProbes = 0;
int sHostKeyDowns = 0;

LRESULT CALLBACK gRecordingHostProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  if (Message == kProbeMessage)
  {
    ++sHostProbes;
    return 1;
  }
  if (Message == WM_KEYDOWN)
  {
    ++sHostKeyDowns;
  }
  return DefWindowProcW(Window, Message, WParam, LParam);
}

void gRegister(const wchar_t* pName)
{
  WNDCLASSW Class = {};
  Class.lpfnWndProc = gRecordingHostProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
  Class.lpszClassName = pName;
  RegisterClassW(&Class);
}

// Host windows of the classes the tests need; destroyed at the end.
class THostWindows
{
public:
  THostWindows()
  {
    gRegister(L"MorvexTestFrame");
    gRegister(L"MorvexTestChild");
    gRegister(L"TPluginForm");
  }
  ~THostWindows()
  {
    for (auto Window = mWindows.rbegin(); Window != mWindows.rend(); ++Window)
    {
      if (IsWindow(*Window))
      {
        DestroyWindow(*Window);
      }
    }
    gPumpHostMessages(10);
  }

  HWND TopLevel(int Width = 1100, int Height = 700)
  {
    return Add(CreateWindowExW(0, L"MorvexTestFrame", L"Host frame",
      WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, Width, Height, nullptr,
      nullptr, GetModuleHandleW(nullptr), nullptr));
  }
  HWND Child(HWND Parent, const wchar_t* pClass = L"MorvexTestChild", int X = 0, int Y = 0,
    int Width = 1002, int Height = 635)
  {
    return Add(CreateWindowExW(0, pClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, X, Y,
      Width, Height, Parent, nullptr, GetModuleHandleW(nullptr), nullptr));
  }
  HWND MdiClient(HWND Parent)
  {
    CLIENTCREATESTRUCT Create = {};
    return Add(CreateWindowExW(0, L"MDIClient", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
      0, 0, 1080, 680, Parent, nullptr, GetModuleHandleW(nullptr), &Create));
  }

private:
  HWND Add(HWND Window)
  {
    EXPECT_NE(Window, nullptr);
    mWindows.push_back(Window);
    return Window;
  }

  std::vector<HWND> mWindows;
};

WNDPROC gWindowProcOf(HWND Window)
{
  return reinterpret_cast<WNDPROC>(GetWindowLongW(Window, GWL_WNDPROC));
}

// An instance of the linked entry, started, whose editor opens in a given
// host window.
class TEditorInstance
{
public:
  TEditorInstance()
  {
    EXPECT_TRUE(mHost.Instantiate(&gVstPluginMain)) << mHost.LastError();
    mHost.Start();
  }
  ~TEditorInstance()
  {
    if (mHost.Effect())
    {
      mHost.Stop();
      mHost.Close();
    }
  }

  bool Open(HWND Host) { return mHost.Dispatch(effEditOpen, 0, 0, (void*)Host) == 1; }
  void Close() { mHost.Dispatch(effEditClose); }
  TVstTestHost& Host() { return mHost; }
  TVstPluginShell* Shell()
  {
    return static_cast<TVstPluginShell*>(static_cast<AudioEffect*>(mHost.Effect()->object));
  }

private:
  TVstTestHost mHost;
};

SIZE gOuterSize(HWND Window)
{
  RECT Rect = {};
  GetWindowRect(Window, &Rect);
  return SIZE{ Rect.right - Rect.left, Rect.bottom - Rect.top };
}

} // namespace

// -------------------------------------------------------------------------------------------------

TEST(TWindowGlueTest, SubclassesTheHostsFrame)
{
  struct TChain
  {
    const char* mpName;
    // The index of the window that is the frame, in the order built.
    int mFrame;
    std::vector<const wchar_t*> mClasses; // below the top-level window
  };
  const TChain kChains[] = {
    { "a top-level host window", 0, {} },
    { "a chain of child windows", 0, { L"MorvexTestChild", L"MorvexTestChild" } },
    { "a plug-in form on the way", 1,
      { L"TPluginForm", L"MorvexTestChild", L"MorvexTestChild" } },
    { "an MDI client on the way", 1, { L"MDIClient", L"MorvexTestChild" } },
  };
  // One instance for all: each start of the API costs a DirectDraw set-up.
  TEditorInstance Editor;
  for (const TChain& Chain : kChains)
  {
    SCOPED_TRACE(Chain.mpName);
    THostWindows Windows;
    std::vector<HWND> Built{ Windows.TopLevel() };
    for (const wchar_t* pClass : Chain.mClasses)
    {
      Built.push_back(std::wstring(pClass) == L"MDIClient" ? Windows.MdiClient(Built.back()) :
        Windows.Child(Built.back(), pClass));
    }
    const HWND Frame = Built[(size_t)Chain.mFrame];
    const HWND Host = Built.back();
    const WNDPROC FrameProc = gWindowProcOf(Frame);

    ASSERT_TRUE(Editor.Open(Host));
    EXPECT_TRUE(TWindowGlueImpl::SHasFrameRecord(Frame));
    EXPECT_EQ(gWindowProcOf(Frame), &TWindowGlueImpl::SGlueHostWindowProc);
    for (const HWND Other : Built)
    {
      if (Other != Frame)
      {
        EXPECT_FALSE(TWindowGlueImpl::SHasFrameRecord(Other));
      }
    }
    // Embedded into the host window itself.
    const HWND EditorWindow = GetWindow(Host, GW_CHILD);
    ASSERT_NE(EditorWindow, nullptr);
    EXPECT_EQ(GetParent(EditorWindow), Host);

    Editor.Close();
    EXPECT_FALSE(TWindowGlueImpl::SHasFrameRecord(Frame));
    EXPECT_EQ(gWindowProcOf(Frame), FrameProc);
  }
}

TEST(TWindowGlueTest, SecondEditorOnOneFrameLogsOnceAndStillEmbeds)
{
  THostWindows Windows;
  const HWND Frame = Windows.TopLevel(2100, 700);
  const HWND FirstHost = Windows.Child(Frame, L"MorvexTestChild", 0, 0);
  const HWND SecondHost = Windows.Child(Frame, L"MorvexTestChild", 1010, 0);
  TEditorInstance First;
  TEditorInstance Second;
  const std::string kFailure = "FAILED to install a window subproc. Proc already installed?";
  const int Before = gCountOccurrences(gReadWindowsPluginLog(), kFailure);
  ASSERT_TRUE(First.Open(FirstHost));
  ASSERT_TRUE(Second.Open(SecondHost));
  EXPECT_EQ(gCountOccurrences(gReadWindowsPluginLog(), kFailure), Before + 1);
  EXPECT_NE(GetWindow(SecondHost, GW_CHILD), nullptr);
  EXPECT_TRUE(IsWindowVisible(GetWindow(SecondHost, GW_CHILD)));
  Second.Close();
  // The frame stays the first editor's.
  EXPECT_EQ(gWindowProcOf(Frame), &TWindowGlueImpl::SGlueHostWindowProc);
  First.Close();
  EXPECT_NE(gWindowProcOf(Frame), &TWindowGlueImpl::SGlueHostWindowProc);
}

// Another plug-in's subclass, installed over ours.
WNDPROC sBelowStacked = nullptr;
LRESULT CALLBACK gStackedProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  return CallWindowProcW(sBelowStacked, Window, Message, WParam, LParam);
}

TEST(TWindowGlueTest, StackedSubclassDetachedOutOfOrderKeepsTheHostsProcedure)
{
  THostWindows Windows;
  const HWND Frame = Windows.TopLevel();
  const WNDPROC HostProc = gWindowProcOf(Frame);
  {
    TEditorInstance Editor;
    ASSERT_TRUE(Editor.Open(Frame));
    sBelowStacked = reinterpret_cast<WNDPROC>(
      SetWindowLongW(Frame, GWL_WNDPROC, (LONG)reinterpret_cast<LONG_PTR>(&gStackedProc)));
    ASSERT_EQ(sBelowStacked, &TWindowGlueImpl::SGlueHostWindowProc);
    Editor.Close();
  }
  // The other subclass stays on top and still calls ours, which hands on
  // to the host's procedure.
  EXPECT_EQ(gWindowProcOf(Frame), &gStackedProc);
  sHostProbes = 0;
  EXPECT_EQ(SendMessageW(Frame, kProbeMessage, 0, 0), 1);
  EXPECT_EQ(sHostProbes, 1);

  // A new editor on that frame takes our procedure's record over.
  {
    TEditorInstance Editor;
    ASSERT_TRUE(Editor.Open(Frame));
    sHostProbes = 0;
    SendMessageW(Frame, kProbeMessage, 0, 0);
    EXPECT_EQ(sHostProbes, 1);
    Editor.Close();
  }
  SetWindowLongW(Frame, GWL_WNDPROC, (LONG)reinterpret_cast<LONG_PTR>(HostProc));
}

TEST(TWindowGlueTest, ForcedResizeKeepsEachMarginBelowAnMdiClient)
{
  THostWindows Windows;
  const HWND Top = Windows.TopLevel(1300, 900);
  const HWND Mdi = Windows.MdiClient(Top);
  // A frame with a 20 by 30 margin around the host window, which fits the
  // editor.
  const HWND Frame = Windows.Child(Mdi, L"MorvexTestChild", 5, 5, 962 + 20, 595 + 30);
  const HWND Host = Windows.Child(Frame, L"MorvexTestChild", 10, 15, 962, 595);
  const SIZE MdiBefore = gOuterSize(Mdi);

  TEditorInstance Editor;
  Editor.Host().SetAcceptSizeWindow(false);
  ASSERT_TRUE(Editor.Open(Host));
  const HWND EditorWindow = GetWindow(Host, GW_CHILD);
  ASSERT_NE(EditorWindow, nullptr);
  {
    const TGlobalStorage::TContextSwitch Switch(Editor.Shell()->GlobalContextId());
    EXPECT_FALSE(Editor.Shell()->ResizeWindow(TPointT<int>(962, 595), TPointT<int>(1000, 620)));
  }
  EXPECT_EQ(gOuterSize(EditorWindow).cx, 1000);
  EXPECT_EQ(gOuterSize(EditorWindow).cy, 620);
  EXPECT_EQ(gOuterSize(Host).cx, 1000);
  EXPECT_EQ(gOuterSize(Host).cy, 620);
  EXPECT_EQ(gOuterSize(Frame).cx, 1020);
  EXPECT_EQ(gOuterSize(Frame).cy, 650);
  EXPECT_EQ(gOuterSize(Mdi).cx, MdiBefore.cx);
  EXPECT_EQ(gOuterSize(Mdi).cy, MdiBefore.cy);
  Editor.Close();
}

// -------------------------------------------------------------------------------------------------
// The keyboard hook, with glues made here for editor windows of an instance.

// Key messages a toolkit window's procedure received.
int sDialogKeyDowns = 0;
WNDPROC sDialogProc = nullptr;
LRESULT CALLBACK gDialogSpy(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  if (Message == WM_KEYDOWN)
  {
    ++sDialogKeyDowns;
  }
  return CallWindowProcW(sDialogProc, Window, Message, WParam, LParam);
}

// A host loop that swallows key messages: it never dispatches them.
// Answers how many it saw.
int gRunKeySwallowingLoop(int Milliseconds)
{
  int Keys = 0;
  const DWORD Start = GetTickCount();
  while ((int)(GetTickCount() - Start) < Milliseconds)
  {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
    {
      if (Message.message == WM_KEYDOWN || Message.message == WM_KEYUP)
      {
        ++Keys;
        continue;
      }
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
    Sleep(1);
  }
  return Keys;
}

TEST(TWindowGlueTest, KeyboardHookServesDialogsAndLeavesTheEditorsKeysToTheHost)
{
  THostWindows Windows;
  const HWND Frame = Windows.TopLevel(2100, 700);
  const HWND FirstHost = Windows.Child(Frame, L"MorvexTestChild", 0, 0);
  const HWND SecondHost = Windows.Child(Frame, L"MorvexTestChild", 1010, 0);
  TEditorInstance Instance;
  const TGlobalStorage::TContextSwitch Switch(Instance.Shell()->GlobalContextId());

  TPtr<TViewWindow> pFirstWindow = new TViewWindow(nullptr, TWindow::kEmbedded);
  TPtr<TViewWindow> pSecondWindow = new TViewWindow(nullptr, TWindow::kEmbedded);
  pFirstWindow->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
  pSecondWindow->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(300, 200));
  TPtr<TWindowGlue> pFirstGlue = new TWindowGlue(pFirstWindow.Object(),
    (unsigned long)(uintptr_t)FirstHost, 0, false, TWindowGlue::kHookKeyboard);
  TPtr<TWindowGlue> pSecondGlue = new TWindowGlue(pSecondWindow.Object(),
    (unsigned long)(uintptr_t)SecondHost, 0, false, TWindowGlue::kHookKeyboard);
  EXPECT_TRUE(TWindowGlueImpl::SIsKeyboardHookInstalled());

  // A dialog of the plug-in has the focus: its key reaches it although the
  // host's loop drops every key message.
  TPtr<TViewWindow> pDialog = new TViewWindow(nullptr, TWindow::kDialog);
  pDialog->SetClientPositionAndSize(TPointT<int>(100, 100), TPointT<int>(200, 100));
  pDialog->Show(false, true);
  const HWND DialogWindow = (HWND)(uintptr_t)pDialog->PlatformWindowHandle();
  SetForegroundWindow(DialogWindow);
  SetActiveWindow(DialogWindow);
  SetFocus(DialogWindow);
  gPumpHostMessages(50);
  ASSERT_EQ(GetFocus(), DialogWindow);
  sDialogProc = reinterpret_cast<WNDPROC>(SetWindowLongW(DialogWindow, GWL_WNDPROC,
    (LONG)reinterpret_cast<LONG_PTR>(&gDialogSpy)));
  sDialogKeyDowns = 0;
  PostMessageW(DialogWindow, WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(gRunKeySwallowingLoop(100), 0);
  EXPECT_EQ(sDialogKeyDowns, 1);
  SetWindowLongW(DialogWindow, GWL_WNDPROC, (LONG)reinterpret_cast<LONG_PTR>(sDialogProc));
  pDialog->Close();
  pDialog = nullptr;

  // The embedded editor is active (its host window has the focus): the key
  // stays the host's.
  SetForegroundWindow(Frame);
  SetFocus(FirstHost);
  gPumpHostMessages(50);
  ASSERT_EQ(GetFocus(), FirstHost);
  ASSERT_TRUE(pFirstWindow->IsActive());
  PostMessageW(FirstHost, WM_KEYDOWN, 'A', 1);
  EXPECT_EQ(gRunKeySwallowingLoop(100), 1);

  // One of two hooked glues goes: the hook stays; the last takes it along.
  pFirstGlue = nullptr;
  EXPECT_TRUE(TWindowGlueImpl::SIsKeyboardHookInstalled());
  pSecondGlue = nullptr;
  EXPECT_FALSE(TWindowGlueImpl::SIsKeyboardHookInstalled());
  pFirstWindow->Close();
  pSecondWindow->Close();
}
