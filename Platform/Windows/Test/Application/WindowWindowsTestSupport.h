/*
 * Provides a fixture, a TWindow that records its hooks and a window outside the framework. SetUp
 * starts the application and fixes the preferences, a test makes its windows through MakeWindow,
 * and TearDown closes them before the application exits. Messages and thread commands are handled
 * only when something runs them, so tests call SPump or SProcessCommands, or enter a modal loop,
 * before they read the recorded fields.
 */
#pragma once

// What the Win32 window tests share: the graphics of one instance, windows
// that record what reaches their hooks, and a plain foreign window.

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/Window.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Platform/Windows/Source/Application/WindowImplWindows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <vector>

// A window that records its hooks and fills its dirty rectangles.
class TRecordingWindow : public TWindow
{
public:
  // Copies the values out of a key event, so nothing refers to the event after the hook has
  // returned.
  struct TKey
  {
    int mType;
    int mScanCode;
    TUnicodeChar mCharacter;
  };

  TRecordingWindow(TWindow* pParent, int Type) : TWindow(pParent, Type) { }

  bool CanOverrideSystemShortcuts() const override { return mCanOverrideShortcuts; }
  bool OnCloseRequest(bool ClosingAll) override
  {
    ++mCloseRequests;
    // The request is only counted; the base class still decides whether the window closes.
    return TWindow::OnCloseRequest(ClosingAll);
  }
  void OnVisibilityChanged() override { ++mVisibilityChanges; }
  void OnFocusGained() override { ++mFocusGained; }
  void OnMouseEvent(TMouseEvent* pEvent) override { mMouseTypes.push_back(pEvent->Type()); }
  void OnKeyboardEvent(TKeyboardEvent* pEvent, bool IsForThisWindow) override
  {
    if (IsForThisWindow)
    {
      mKeys.push_back({ pEvent->Type(), pEvent->Key().ScanCode(), pEvent->Key().StoredCharacter() });
    }
  }
  TList<TRectT<int> > DirtyRects() override
  {
    TList<TRectT<int> > Rects;
    if (Surface())
    {
      const TPointT<int> Size = Surface()->Size();
      const TFraction Scale = ScaleFactor();
      // Converts pixels to view units. Multiplying before dividing means rounding happens once:
      // 101 pixels at a scale of 8/4 give 101 * 4 / 8 = 50.
      const TRectT<int> All(0, 0, Size.X() * Scale.Denominator() / Scale.Numerator(),
        Size.Y() * Scale.Denominator() / Scale.Numerator());
      Surface()->FillRect(All, mFillColor, 1.0f);
      Rects.Append(All);
    }
    return Rects;
  }

  bool mCanOverrideShortcuts = true;
  int mCloseRequests = 0;
  int mVisibilityChanges = 0;
  int mFocusGained = 0;
  std::vector<int> mMouseTypes;
  std::vector<TKey> mKeys;
  TColor mFillColor = TColor(200, 40, 10);
};

// A top-level window of a class of its own: a window of "the host".
class TForeignWindow
{
public:
  explicit TForeignWindow(const wchar_t* pClassName = L"MorvexTestForeignWindow")
  {
    WNDCLASSW Class;
    ZeroMemory(&Class, sizeof(Class));
    Class.lpfnWndProc = DefWindowProcW;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = pClassName;
    // The class is never unregistered. For a second object of the same name this call fails, and
    // the window is created from the class already there.
    RegisterClassW(&Class);
    mHandle = CreateWindowExW(0, pClassName, L"", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50,
      nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TForeignWindow()
  {
    if (mHandle)
    {
      // Windows destroys owned windows along with their owner. A dialog still attached to this one
      // loses its native window here, at the end of the test body and before TearDown runs.
      DestroyWindow(mHandle);
    }
  }
  // A copy would destroy the same handle twice.
  TForeignWindow(const TForeignWindow&) = delete;
  TForeignWindow& operator=(const TForeignWindow&) = delete;

  HWND mHandle;
};

// The graphics of one instance for each test; windows made here are
// closed at the end.
class TWin32WindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ApplicationInit();
    // Fixed values keep the expected sizes and alphas independent of the defaults.
    if (TGraphPortPrefs* pPrefs = SPrefs())
    {
      pPrefs->mUIScaleFactor = TGraphPort::kScaleFactor100;
      pPrefs->mVisualEffects = true;
      pPrefs->mApplyMouseWheelAcceleration = true;
    }
    SPump();
  }

  void TearDown() override
  {
    for (const TPtr<TRecordingWindow>& pWindow : mWindows)
    {
      // Some tests have closed their dialog already, so Close must also cope with a closed window.
      // Windows go in the order they were made, a parent before its children.
      pWindow->Close();
    }
    // The order matters: references are dropped first, then the commands run that delete closed
    // windows, and only then does the application exit.
    mWindows.clear();
    TSystem::SetApplicationHandle(nullptr);
    SPump();
    SProcessCommands();
    ApplicationExit();
  }

  static TGraphPortPrefs* SPrefs() { return TSingleton<TGraphPortPrefs>::SInstance(); }

  static void SProcessCommands()
  {
    if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
    {
      pCommunicator->ProcessCommands();
    }
  }

  // Delivers what is queued for the thread's windows.
  static void SPump()
  {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
    {
      if (Message.message == WM_QUIT)
      {
        // Puts the request back with its exit code for whoever waits for it. The break is needed,
        // as the loop would otherwise fetch the same message again without end.
        PostQuitMessage((int)Message.wParam);
        break;
      }
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
  }

  // The returned pointer is borrowed: mWindows holds the reference, so it stays valid until the
  // tear-down, even after the window is closed.
  TRecordingWindow* MakeWindow(TWindow* pParent, int Type)
  {
    TPtr<TRecordingWindow> pWindow(new TRecordingWindow(pParent, Type));
    mWindows.push_back(pWindow);
    return pWindow.Object();
  }

  static HWND SHandle(const TWindow* pWindow)
  {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(pWindow->PlatformWindowHandle()));
  }

  std::vector<TPtr<TRecordingWindow> > mWindows;
};
