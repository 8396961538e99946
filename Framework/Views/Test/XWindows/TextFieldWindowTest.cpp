// Text fields in real windows: the editor window (the application handle's
// window) edits through a window over the field, every other window in
// place.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/TextFieldWindow.h"
#include "Framework/Views/Source/ViewWindow.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

namespace
{
  // Each test gets a freshly started toolkit on a real X display and feeds it fake pointer and key
  // input, draining the queues after each step. The fields a test makes share the one mValue, so a
  // committed edit shows up there whichever field it came from.
  class TTextFieldWindowTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      ASSERT_NE(gXDisplay(), nullptr);
      // With the server's own repeat on, a key held through a slow drain could arrive as several
      // presses and type extra letters.
      XAutoRepeatOff(SDisplay());
      TGraphPort::SSetMonitorLayout(nullptr);
      ApplicationInit();
      ViewsInit();
      // The tests compare exact pixels, such as a field of 80 × 18, so the scale must not depend
      // on the machine's preferences.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      // The setting is static and would outlast the test; TearDown switches it off again.
      TTextField::SSetUsesEditWindows(true);
      mValue = TString("hello");
      SDrain();
    }

    void TearDown() override
    {
      // A test that stops at a failed assertion can leave the button down on the server, where the
      // next test would find it.
      XTestFakeButtonEvent(SDisplay(), 1, False, 0);
      SDrain();
      // The handle names one of the windows closed below, so it is cleared before they go.
      TSystem::SetApplicationHandle(nullptr);
      TTextField::SSetUsesEditWindows(false);
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      mFields.clear();
      for (const TPtr<TViewWindow>& pWindow : mWindows)
      {
        pWindow->SetMainFrameView(nullptr);
        pWindow->Close();
      }
      mWindows.clear();
      // Events and commands left by the closing windows are handled while the toolkit is still up.
      SDrain();
      ViewsExit();
      ApplicationExit();
    }

    static Display* SDisplay() { return gXDisplay(); }

    // Handling an event can send new requests or queue commands, and these can cause further
    // events, so one pass is not enough. Three passes keep the wait bounded.
    static void SDrain()
    {
      for (int i = 0; i < 3; ++i)
      {
        // Waits until the server has carried out the fake input sent so far. False keeps the
        // resulting events in the queue; True would throw them away.
        XSync(SDisplay(), False);
        while (XPending(SDisplay()))
        {
          gProcessXEvents(1000);
        }
        if (TThreadCommunicator* pCommunicator = TThreadCommunicator::SThreadCommunicator())
        {
          pCommunicator->ProcessCommands();
        }
      }
    }

    // A window at the frame with a field at (20, 20), 80 × 18.
    TTextField* MakeFieldWindow(const TRectT<int>& Frame)
    {
      TPtr<TViewWindow> pWindow(new TViewWindow(nullptr, TWindow::kNormal));
      mWindows.push_back(pWindow);
      TMainFrameView* pRoot = new TMainFrameView();
      pWindow->SetMainFrameView(pRoot);
      TPtr<TTextField> pField(new TTextField(&mValue, 1));
      pField->SetPosition(20, 20);
      pField->SetSize(80, 18);
      pRoot->AddSubview(pField.Object());
      // The reference kept here keeps the returned raw pointer valid until TearDown.
      mFields.push_back(pField);
      pWindow->SetClientPositionAndSize(TPointT<int>(Frame.Left(), Frame.Top()),
        TPointT<int>(Frame.Width(), Frame.Height()));
      pWindow->Show(false, true);
      SDrain();
      return pField.Object();
    }

    // Climbs from the view to its root and on to the window linked to the root's own. No step is
    // checked for null, so the view must already sit in a window.
    static TViewWindow* SWindowOf(TView* pView)
    {
      return dynamic_cast<TViewWindow*>(pView->MainFrameView()->Window()->LinkedWindow());
    }

    // Clicks far apart in time (none makes a double click) into an active
    // window, as a window manager activates it at the press.
    static void SClick(TWindow* pWindow, int X, int Y)
    {
      TTestClockScope::Advance(1000);
      pWindow->Show(false, true);
      SDrain();
      const TPointT<int> Screen = pWindow->ClientToScreen(TPointT<int>(X, Y));
      // Arriving from one pixel to the right makes the last step a real move even when the pointer
      // already rests on the target.
      XTestFakeMotionEvent(SDisplay(), -1, Screen.X() + 1, Screen.Y(), 0);
      SDrain();
      XTestFakeMotionEvent(SDisplay(), -1, Screen.X(), Screen.Y(), 0);
      SDrain();
      XTestFakeButtonEvent(SDisplay(), 1, True, 0);
      SDrain();
      XTestFakeButtonEvent(SDisplay(), 1, False, 0);
      SDrain();
    }

    // No modifier is pressed, so Key has to be a symbol that its key gives unshifted.
    static void SType(KeySym Key)
    {
      XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), Key), True, 0);
      SDrain();
      XTestFakeKeyEvent(SDisplay(), XKeysymToKeycode(SDisplay(), Key), False, 0);
      SDrain();
    }

    TTestClockScope mClock;
    // Fields hold a pointer to this value. It is declared before mFields and so is destroyed after
    // it.
    TObservableBaseType<TString> mValue;
    std::vector<TPtr<TViewWindow> > mWindows;
    std::vector<TPtr<TTextField> > mFields;
  };
}

TEST_F(TTextFieldWindowTest, TheEditorsFieldEditsInAWindowOverItself)
{
  TTextField* pField = MakeFieldWindow(TRectT<int>(40, 30, 200, 120));
  TViewWindow* pEditor = SWindowOf(pField);
  // From here on this window counts as the editor, which is what makes UsesEditWindow true for its
  // field.
  TSystem::SetApplicationHandle((void*)(uintptr_t)pEditor->PlatformWindowHandle());
  ASSERT_TRUE(pField->UsesEditWindow());
  TFocusRootView* pFocusBefore = pEditor->MainFrameView()->FocusedView();

  // The field covers x 20 to 100 and y 20 to 38, so the click lands 30 right of and 8 below its
  // corner.
  SClick(pEditor, 50, 28);
  TTextFieldWindow* pEditWindow = pField->EditWindow();
  ASSERT_NE(pEditWindow, nullptr);
  EXPECT_TRUE(pField->IsEditing());
  EXPECT_FALSE(pField->HasFocus());
  // The editor keeps its focus (saved while the edit window is active).
  TMainFrameView* pEditorRoot = pEditor->MainFrameView();
  EXPECT_EQ(pEditorRoot->FocusedView() ? pEditorRoot->FocusedView()
    : pEditorRoot->PreviousFocusView(), pFocusBefore);
  // Exactly over the field.
  EXPECT_EQ(pEditWindow->ClientToScreen(TPointT<int>(0, 0)),
    pEditor->ClientToScreen(TPointT<int>(20, 20)));
  EXPECT_EQ(pEditWindow->MainFrameView()->Size(), TPointT<int>(80, 18));
  // The edit window's own field edits in place.
  TTextField* pWindowField = pEditWindow->Field();
  EXPECT_TRUE(pWindowField->HasFocus());
  EXPECT_FALSE(pWindowField->UsesEditWindow());
  // Anchor 0 and caret 5 select all of "hello", so the first key typed below replaces the whole
  // text.
  EXPECT_EQ(pWindowField->AnchorIndex(), 0);
  EXPECT_EQ(pWindowField->CaretIndex(), 5);

  // Typing mirrors text, caret and selection at once; the value waits.
  SType(XK_a);
  SType(XK_b);
  EXPECT_EQ(pWindowField->Text(), TString("ab"));
  EXPECT_EQ(pField->Text(), TString("ab"));
  // Caret and anchor both stand behind "ab": the selection is gone in the outer field too.
  EXPECT_EQ(pField->CaretIndex(), 2);
  EXPECT_EQ(pField->AnchorIndex(), 2);
  EXPECT_EQ(mValue.Value(), TString("hello"));

  // A click outside closes the window and keeps the typed text.
  SClick(pEditor, 150, 90);
  EXPECT_EQ(pField->EditWindow(), nullptr);
  EXPECT_FALSE(pField->IsEditing());
  EXPECT_EQ(mValue.Value(), TString("ab"));
}

TEST_F(TTextFieldWindowTest, ReturnAppliesAndEscapeKeepsTheValue)
{
  const std::pair<KeySym, const char*> Cases[] = { { XK_Return, "x" }, { XK_Escape, "hello" } };
  int Left = 40;
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.second);
    // The Return round leaves "x" in the shared value, so each round starts again from "hello".
    mValue = TString("hello");
    TTextField* pField = MakeFieldWindow(TRectT<int>(Left, 30, 200, 120));
    // The earlier window stays open. It ends at x 240 and the next begins at 290, so the click
    // cannot hit the wrong one.
    Left += 250;
    TViewWindow* pEditor = SWindowOf(pField);
    TSystem::SetApplicationHandle((void*)(uintptr_t)pEditor->PlatformWindowHandle());
    SClick(pEditor, 50, 28);
    ASSERT_NE(pField->EditWindow(), nullptr);
    SType(XK_x);
    SType(Case.first);
    EXPECT_EQ(pField->EditWindow(), nullptr);
    EXPECT_FALSE(pField->IsEditing());
    EXPECT_EQ(mValue.Value(), TString(Case.second));
  }
}

TEST_F(TTextFieldWindowTest, WithoutTheHandleAFieldEditsInPlace)
{
  TTextField* pField = MakeFieldWindow(TRectT<int>(40, 30, 200, 120));
  EXPECT_FALSE(pField->UsesEditWindow());
  SClick(SWindowOf(pField), 50, 28);
  EXPECT_EQ(pField->EditWindow(), nullptr);
  EXPECT_TRUE(pField->HasFocus());
  // No edit window without the instance-wide setting either.
  TSystem::SetApplicationHandle((void*)(uintptr_t)SWindowOf(pField)->PlatformWindowHandle());
  // The answer follows the handle and the setting at the time of the call; the field itself was
  // made before either changed.
  EXPECT_TRUE(pField->UsesEditWindow());
  TTextField::SSetUsesEditWindows(false);
  EXPECT_FALSE(pField->UsesEditWindow());
}

TEST_F(TTextFieldWindowTest, ADialogsFieldEditsInPlace)
{
  TTextField* pEditorField = MakeFieldWindow(TRectT<int>(300, 30, 200, 120));
  TSystem::SetApplicationHandle(
    (void*)(uintptr_t)SWindowOf(pEditorField)->PlatformWindowHandle());
  // Both windows are made in the same way. Only the handle, which names the other one, makes this
  // one a dialog here.
  TTextField* pField = MakeFieldWindow(TRectT<int>(40, 30, 200, 120));
  EXPECT_TRUE(pEditorField->UsesEditWindow());
  EXPECT_FALSE(pField->UsesEditWindow());
  SClick(SWindowOf(pField), 50, 28);
  EXPECT_EQ(pField->EditWindow(), nullptr);
  EXPECT_TRUE(pField->HasFocus());
}

TEST_F(TTextFieldWindowTest, TheWindowServesTheFocusedFieldsTextInput)
{
  TTextField* pField = MakeFieldWindow(TRectT<int>(40, 30, 200, 120));
  TViewWindow* pWindow = SWindowOf(pField);
  EXPECT_TRUE(pWindow->CanOverrideSystemShortcuts());
  EXPECT_EQ(pWindow->TextCursorPosition(), TPointT<int>(0, 0));
  SClick(pWindow, 50, 28);
  ASSERT_TRUE(pField->HasFocus());
  EXPECT_FALSE(pWindow->CanOverrideSystemShortcuts());
  const TPointT<int> Caret = pField->CaretPosition();
  // The reported point is the foot of the caret: its top plus its height.
  EXPECT_EQ(pWindow->TextCursorPosition(),
    TPointT<int>(Caret.X(), Caret.Y() + pField->CaretHeight()));
  // Committed input-method text replaces the selection and stays selected.
  pWindow->OnTextInput(TString("zz"));
  EXPECT_EQ(pField->Text(), TString("zz"));
  EXPECT_EQ(pField->AnchorIndex(), 0);
  EXPECT_EQ(pField->CaretIndex(), 2);
  // Dismissing transient windows ends the edit and keeps the text.
  pWindow->MainFrameView()->DismissTransientWindows();
  EXPECT_FALSE(pField->IsEditing());
  EXPECT_EQ(mValue.Value(), TString("zz"));
  // The shortcuts can be overridden again once no field is being edited.
  EXPECT_TRUE(pWindow->CanOverrideSystemShortcuts());
}
