#pragma once

// Views that record what reaches them, and the toolkit's start-up around
// each test.

#include "Framework/Views/Source/FocusRootView.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/ViewsInit.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Graphics/Source/Cursor.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

typedef std::vector<std::string> TCallLog;

// The texts as a toolkit list, for list views and menus.
inline TList<TString> gTextList(std::initializer_list<const char*> Texts)
{
  TList<TString> Items;
  for (const char* p : Texts)
  {
    Items.Append(TString(p));
  }
  return Items;
}

// Apart from OnKey, the overrides replace the base class's handlers without calling them, so
// behaviour that TBase puts into these hooks does not run. The log is not owned and must outlive
// the view; with a null log nothing is recorded.
template <class TBase>
class TRecordingViewOf : public TBase
{
public:
  TRecordingViewOf(const std::string& Name, TCallLog* pLog) : mName(Name), mpLog(pLog) { }

  void Log(const std::string& What) const
  {
    if (mpLog)
    {
      // A view named "top" that gets a press adds "top.Down".
      mpLog->push_back(mName + "." + What);
    }
  }

  bool OnLeftMouseDown(int X, int Y, int Flags) override
  {
    Log("Down");
    if (mCapturesInHandler)
    {
      // The capture begins after "Down" is logged, so "CaptureStarted" follows it; with
      // mWantsCapture the order is the reverse.
      this->BeginMouseCapture(X, Y, Flags);
    }
    return mHandles;
  }
  bool OnLeftMouseUp(int X, int Y, int Flags) override
  {
    Log("Up");
    return mHandles;
  }
  bool OnMouseMove(int X, int Y, int Flags) override
  {
    Log("Move");
    return mHandles;
  }
  bool OnMouseDrag(int X, int Y, int Flags) override
  {
    Log("Drag");
    // A drag counts as handled whatever mHandles says.
    return true;
  }
  bool OnMouseWheelUp(int X, int Y, int Flags) override
  {
    Log("Wheel");
    return mHandles;
  }
  bool WantsMouseCapture(int X, int Y, int Flags) override
  {
    // A press outside the view does not start a capture, even with the flag set.
    return mWantsCapture && this->IsInside(X, Y);
  }
  void OnMouseCaptureStarted(int X, int Y, int Flags) override { Log("CaptureStarted"); }
  void OnMouseCaptureEnded(int X, int Y, int Flags) override { Log("CaptureEnded"); }
  void OnMouseEnter(int X, int Y, int Flags) override { Log("Enter"); }
  void OnMouseLeave(int X, int Y, int Flags) override { Log("Leave"); }
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override
  {
    // The base class runs first, so whatever it logs on the way comes before "Key", and a key it
    // handles stays handled even when mHandlesKeys is false.
    const bool Handled = TBase::OnKey(Key, Type, IsAutoRepeat);
    Log("Key");
    return Handled || mHandlesKeys;
  }
  void OnModifierKeysChanged(int Keys) override { Log("Modifiers" + std::to_string(Keys)); }
  void OnKeyboardFocusChanged(TView* pOld, TView* pNew, bool InFocusedRoot) override
  {
    // Only the flag for the focused root is recorded; the old and new focus views are not.
    Log(InFocusedRoot ? "Focused" : "Unfocused");
  }
  void OnSubviewAdded(TView* pChild) override { Log("SubviewAdded"); }
  void OnSubviewRemoved(TView* pChild) override { Log("SubviewRemoved"); }
  void OnAddedToParent() override { Log("AddedToParent"); }
  void OnRemovedFromParent() override { Log("RemovedFromParent"); }
  void Resized() override { Log("Resized"); }
  void Moved() override { Log("Moved"); }
  void OnVisibleRectChanged() override { Log("VisibleRectChanged"); }
  void OnSizePolicyChanged() override { Log("SizePolicyChanged"); }
  void OnDragEnter(int X, int Y, TDragContent* pContent) override { Log("DragEnter"); }
  void OnDragLeave(int X, int Y, TDragContent* pContent) override { Log("DragLeave"); }
  void OnDrop(int X, int Y, TDragContent* pContent, int Operation) override { Log("Drop"); }
  void OnDragFinished(TDragContent* pContent, int Operation) override
  {
    Log("DragFinished" + std::to_string(Operation));
  }
  void OnDragCancelled(TDragContent* pContent) override { Log("DragCancelled"); }
  bool AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation) override
  {
    return mAcceptsDrop;
  }
  void OnTimer() override { Log("Timer"); }

  std::string mName;
  TCallLog* mpLog;
  bool mHandles = true;
  bool mHandlesKeys = false;
  bool mWantsCapture = false;
  bool mCapturesInHandler = false;
  bool mAcceptsDrop = false;
};

// The context's cursor for one scope, without a platform behind it.
class TTestCursor : public TCursor
{
public:
  int Shape() const override { return mShape; }
  void SetShape(int Shape) override { mShape = Shape; }
  TPointT<int> MousePosition() const override { return mPosition; }
  void SetMousePosition(const TPointT<int>& Position) override { mPosition = Position; }
  bool IsLeftButtonDown() const override { return false; }
  bool IsRightButtonDown() const override { return false; }
  bool IsMiddleButtonDown() const override { return false; }

  static TCursor* SCreate() { return new TTestCursor; }

  int mShape = 0;
  TPointT<int> mPosition;
};

// Keep at most one alive at a time, as the factory and the cursor it makes are global. mpCursor is
// for setting and reading the state in a test and must not be used after the scope ends.
class TTestCursorScope
{
public:
  TTestCursorScope()
  {
    gSetCursorFactory(&TTestCursor::SCreate);
    // The cast relies on the factory set just before, which makes nothing but TTestCursor objects.
    mpCursor = static_cast<TTestCursor*>(gCreateCursor());
  }
  ~TTestCursorScope()
  {
    // The cursor goes before the factory is reset, in the reverse order of the constructor.
    gDestroyCursor();
    gSetCursorFactory(nullptr);
  }

  TTestCursor* mpCursor;
};

// Time stands still for the scope's life, but for Advance.
class TTestClockScope
{
public:
  TTestClockScope()
  {
    // The time is static and keeps its value between scopes, so each scope sets it back to one
    // second before its clock is installed.
    sNowMs = 1000.0;
    TTimeStamp::SSetClock(&SNow);
  }
  ~TTestClockScope() { TTimeStamp::SSetClock(nullptr); }

  static void Advance(double Ms) { sNowMs += Ms; }

private:
  static void SNow(timespec* pNow)
  {
    pNow->tv_sec = (time_t)(sNowMs / 1000.0);
    // The whole seconds are taken off before scaling, which keeps the value below one billion: at
    // 1250.5 ms tv_sec is 1 and tv_nsec is 250500000.
    pNow->tv_nsec = (long)((sNowMs - (double)pNow->tv_sec * 1000.0) * 1000000.0);
  }

  static inline double sNowMs = 0.0;
};

typedef TRecordingViewOf<TView> TRecordingView;
typedef TRecordingViewOf<TFocusRootView> TRecordingFocusView;
typedef TRecordingViewOf<TMainFrameView> TRecordingMainFrame;

// The toolkit's singletons for one test; no capture or drag survives it.
class TViewTest : public ::testing::Test
{
protected:
  // A fixture that overrides this must call it before it creates views.
  void SetUp() override { ViewsInit(); }
  void TearDown() override
  {
    // Drag and capture are global and can refer to views of this test, so both end while the
    // toolkit is still running.
    TGuiEventTarget::SCancelDrag();
    TGuiEventTarget::EndMouseCapture(0, 0, 0);
    ViewsExit();
  }

  // A child of the parent at the rectangle.
  template <class T>
  static T* SAdd(TView* pParent, T* pChild, int X, int Y, int Width, int Height)
  {
    // The rectangle is set before the view is added, so the parent finds it in place when it
    // learns of its new child. The child is returned with its own type, which lets a test reach
    // the recording flags.
    pChild->SetPosition(X, Y);
    pChild->SetSize(Width, Height);
    pParent->AddSubview(pChild);
    return pChild;
  }

  static TRectT<int> SRect(int X, int Y, int Width, int Height)
  {
    return TRectT<int>(X, Y, Width, Height);
  }

  TCallLog mLog;
};

// A window whose client area lies at the screen's origin.
class TOriginWindow : public TMainFrameWindowLink
{
public:
  // Screen and client coordinates are equal here, so a test can use one set of numbers for both;
  // only the opacity can be chosen.
  explicit TOriginWindow(float Opacity = 1.0f) : mOpacity(Opacity) { }

  TPointT<int> ScreenToClient(const TPointT<int>& Point) const override { return Point; }
  TPointT<int> ClientToScreen(const TPointT<int>& Point) const override { return Point; }
  float ContentOpacity() const override { return mOpacity; }
  bool ProcessKeyBinding(const std::type_info&, const TKeyboardKey&, int, bool) override
  {
    // No key is taken as a binding.
    return false;
  }
  bool ShouldOverrideSystemShortcuts() const override { return true; }
  void UpdateTextInputState() override { }
  bool IsOwnPopupWindow(const TWindow*) const override { return false; }

private:
  float mOpacity;
};
