// Context menus and the read-only text view's menu on a real server.

#include "Framework/Views/Test/ViewTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Application/Source/ApplicationInit.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/ContextMenu.h"
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/ScrollBar.h"
#include "Framework/Views/Source/Scroller.h"
#include "Framework/Views/Source/ViewWindow.h"

// Last: Xlib's macros clash with the toolkit's and the test framework's names.
#include "Framework/Graphics/Source/GraphPortImplX11.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#undef IsModifierKey

#include <string>
#include <vector>

namespace
{
  // Counts calls of SCountRun. It lives at file scope because the key binding is handed over as a
  // plain function, with no object to count in; SetUp puts it and sRan back to empty for the next
  // test.
  int sRuns = 0;
  std::vector<std::string> sRan;

  // Takes both arguments only to fit SetKeyBindingFunction; the tests look at how often it ran,
  // not at what it was given.
  void SCountRun(int, bool) { ++sRuns; }

  class TMenuOwnerFrame : public TMainFrameView
  {
  public:
    void Run(const char* pName) { sRan.push_back(pName); }
    void RunA() { Run("A"); }
    void RunB() { Run("B"); }
  };

  // Brings the toolkit up and down around a test, with a 600 × 400 owner window at the origin of a
  // work area of the same size. The literal positions in the tests rest on these sizes and on the
  // scale factor of 100.
  class TContextMenuTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // A failed ASSERT here leaves SetUp and keeps the test body from running, so the tests
      // themselves need not check for a display or for XTest.
      ASSERT_NE(gXDisplay(), nullptr);
      int Event = 0, Error = 0, Major = 0, Minor = 0;
      ASSERT_TRUE(XTestQueryExtension(SDisplay(), &Event, &Error, &Major, &Minor));
      XAutoRepeatOff(SDisplay());
      // The layout is a member because its address is handed over below; TearDown passes null
      // again before the fixture goes away.
      mLayout.mDesktopWorkArea = TRectT<int>(0, 0, 600, 400);
      mLayout.mMonitors.Append(TRectT<int>(0, 0, 600, 400));
      mLayout.mWorkAreas.Append(TRectT<int>(0, 0, 600, 400));
      mLayout.mResolutions.Append(96);
      TGraphPort::SSetMonitorLayout(&mLayout);
      ApplicationInit();
      if (!TSingleton<TCursor>::SInstance())
      {
        gCreateCursor();
      }
      ViewsInit();
      // The tests compare plain pixel numbers, such as rows 18 high, which would not hold at
      // another scale.
      TSingleton<TGraphPortPrefs>::SInstance()->mUIScaleFactor =
        TGraphPortEnums::kScaleFactor100;
      sRuns = 0;
      sRan.clear();
      mpFrame = new TMenuOwnerFrame();
      mpOwner = new TViewWindow(nullptr, TWindow::kNormal);
      mpOwner->SetMainFrameView(mpFrame.Object());
      mpOwner->SetClientPositionAndSize(TPointT<int>(0, 0), TPointT<int>(600, 400));
      mpOwner->Show(false, true);
      SDrain();
    }

    void TearDown() override
    {
      // The X server keeps button state across tests, so a button left down by a test that stopped
      // early would still be held in the next one. Releasing comes first, while the window that
      // got the press still exists.
      XTestFakeButtonEvent(SDisplay(), 1, False, 0);
      XTestFakeButtonEvent(SDisplay(), 3, False, 0);
      SDrain();
      TTimeStamp::SSetClock(nullptr);
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      // Menus that a stopped test left open are children of the owner and go first. Then the frame
      // is detached before its window closes, and the last drain handles what closing queued while
      // the toolkit is still up.
      mpOwner->CloseChildWindows();
      mpOwner->SetMainFrameView(nullptr);
      mpOwner->Close();
      mpOwner = nullptr;
      mpFrame = nullptr;
      SDrain();
      gDestroyCursor();
      ViewsExit();
      ApplicationExit();
      TGraphPort::SSetMonitorLayout(nullptr);
    }

    static Display* SDisplay() { return gXDisplay(); }

    // XSync sends what is buffered and waits for the server to work through it, so events from
    // faked input are in the queue before XPending is asked. False keeps those events instead of
    // discarding them. The loop also takes events that the handlers cause, and commands posted to
    // the thread run last, where a communicator exists.
    static void SDrain()
    {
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

    static TPtr<TMenuEntry> SEntry(TMenuOwnerFrame* pFrame, void (TMenuOwnerFrame::*pAction)(),
      const char* pName)
    {
      TPtr<TMenuEntry> pEntry(new TMenuEntry(TFunctionPtr<void>(pFrame, pAction)));
      pEntry->SetName(TString(pName));
      return pEntry;
    }

    // The entries share name and action but are separate objects, so a test can change one, as the
    // separator test does with entries 1 and 2.
    TList<TPtr<TMenuEntry> > Entries(int Count)
    {
      TList<TPtr<TMenuEntry> > List;
      for (int i = 0; i < Count; ++i)
      {
        List.Append(SEntry(mpFrame.Object(), &TMenuOwnerFrame::RunA, "Entry"));
      }
      return List;
    }

    // The menu, opened for the owner's root at the point.
    TContextMenu* Open(const TList<TPtr<TMenuEntry> >& List, const TPointT<int>& Point,
      TView* pView = nullptr, bool OfferFocus = false)
    {
      // Without a view the menu belongs to the owner's root. The drain lets the new window appear
      // and settle before the caller measures or clicks it.
      TContextMenu* pMenu = new TContextMenu(pView ? pView : mpFrame.Object(), TString(), List,
        Point, OfferFocus, false);
      SDrain();
      return pMenu;
    }

    // Finds a menu that a view opened by itself, where the test has no pointer to it. The check
    // for IsOpen passes over a closed popup still in the list; null means that no popup is open.
    static TWindow* SFirstPopup(TWindow* pOwner)
    {
      const TList<TPtr<TWindow> > Children = pOwner->ChildWindows();
      for (int i = 0; i < Children.Size(); ++i)
      {
        if (Children[i]->Type() == TWindow::kPopup && Children[i]->IsOpen())
        {
          return Children[i].Object();
        }
      }
      return nullptr;
    }

    // Takes client coordinates of the window and converts them, because XTest moves the pointer in
    // screen coordinates. The pointer stays there, and a following SClick lands at that spot.
    static void SMoveTo(const TWindow* pWindow, int X, int Y)
    {
      const TPointT<int> Screen = pWindow->ClientToScreen(TPointT<int>(X, Y));
      XTestFakeMotionEvent(SDisplay(), -1, Screen.X(), Screen.Y(), 0);
      SDrain();
    }

    // The drain between press and release lets the press be handled before the server gets the
    // release. Buttons 4 and 5 are the wheel up and down under X.
    static void SClick(unsigned int Button)
    {
      XTestFakeButtonEvent(SDisplay(), Button, True, 0);
      SDrain();
      XTestFakeButtonEvent(SDisplay(), Button, False, 0);
      SDrain();
    }

    TGraphPort::TMonitorLayout mLayout;
    TPtr<TMenuOwnerFrame> mpFrame;
    TPtr<TViewWindow> mpOwner;
  };
}

TEST_F(TContextMenuTest, PlacementKeepsTheMenuInsideTheWorkArea)
{
  TContextMenu* pMenu = Open(Entries(3), TPointT<int>(590, 10));
  const TPointT<int> Size = pMenu->TopLevel()->Size();
  // Opened at x 590 the menu would cross the right edge, so it is shifted left until it ends at
  // 598, 2 short of the work area. The free direction keeps the normal offset of 1 from the point:
  // 10 becomes 11.
  EXPECT_EQ(pMenu->ClientPosition().X() + Size.X(), 600 - 2);
  EXPECT_EQ(pMenu->ClientPosition().Y(), 11);
  pMenu->Close();
  SDrain();

  pMenu = Open(Entries(3), TPointT<int>(10, 390));
  EXPECT_EQ(pMenu->ClientPosition().X(), 11);
  EXPECT_EQ(pMenu->ClientPosition().Y() + pMenu->TopLevel()->Height(), 400 - 2);
  pMenu->Close();
  SDrain();

  // Taller than the work area: it scrolls.
  pMenu = Open(Entries(40), TPointT<int>(10, 10));
  // 40 rows of 18 need 720, more than the 400 there are. The level keeps 2 free above and below,
  // giving 396, and its scroller loses 4 more at both ends, giving 388. A wheel step is one row of
  // 18.
  TContextMenuMainFrameView* pLevel = pMenu->TopLevel();
  EXPECT_TRUE(pLevel->ContentView()->ShowsScrollBar());
  EXPECT_EQ(pLevel->ScrollerView()->Height(), 400 - 12);
  EXPECT_EQ(pLevel->Height(), 400 - 4);
  EXPECT_EQ(pMenu->ClientPosition().Y(), 2);
  EXPECT_TRUE(pLevel->ContentView()->OnMouseWheelDown(0, 0, 0));
  EXPECT_EQ(pLevel->ContentView()->ScrollOffset(), 18);
  pMenu->Close();
  SDrain();
}

TEST_F(TContextMenuTest, SeparatorsAndTheEmptyMenu)
{
  TList<TPtr<TMenuEntry> > List = Entries(3);
  List[1]->SetSeparator(true, TString());
  List[2]->SetSeparator(true, TString("Caption"));
  TContextMenu* pMenu = Open(List, TPointT<int>(10, 10));
  TContextMenuScrollableContentView* pContent = pMenu->TopLevel()->ContentView();
  // A separator takes its room above its own entry: 8 when plain, 19 with a caption. Entry 1 so
  // starts at 18 + 8 = 26 and entry 2 at 26 + 18 + 19 = 63.
  EXPECT_EQ(pContent->EntryTop(0), 0);
  EXPECT_EQ(pContent->EntryTop(1), 18 + 8);
  EXPECT_EQ(pContent->EntryTop(2), 36 + 8 + 19);
  // y 31 is 5 into entry 1, while y 20 falls into the separator between 18 and 26, which belongs
  // to no entry.
  EXPECT_EQ(pContent->EntryAt(TPointT<int>(0, 18 + 8 + 5)), 1);
  EXPECT_EQ(pContent->EntryAt(TPointT<int>(0, 20)), -1);
  pMenu->Close();
  SDrain();

  pMenu = Open(TList<TPtr<TMenuEntry> >(), TPointT<int>(10, 10));
  // With no rows only the 4 above and 4 below the scroller remain, and the list still keeps a
  // minimum width.
  EXPECT_EQ(pMenu->TopLevel()->Height(), 8);
  EXPECT_EQ(pMenu->TopLevel()->ContentView()->Width(), 20 + 22);
  pMenu->Close();
  SDrain();
}

TEST_F(TContextMenuTest, HoverOpensSubMenusAndKeysRunEntries)
{
  // Puts time under the test's control, so the hover delay can be checked to the exact step
  // without waiting.
  TTestClockScope Clock;
  TList<TPtr<TMenuEntry> > Sub;
  Sub.Append(SEntry(mpFrame.Object(), &TMenuOwnerFrame::RunB, "Inner"));
  TList<TPtr<TMenuEntry> > List;
  List.Append(SEntry(mpFrame.Object(), &TMenuOwnerFrame::RunA, "Plain"));
  TPtr<TMenuEntry> pParent(new TMenuEntry(Sub));
  pParent->SetName(TString("Parent"));
  // This entry has both a sub menu and an action of its own, which is what lets the end of the
  // test tell a click from Return.
  pParent->SetKeyBindingFunction(&SCountRun);
  List.Append(pParent);

  TContextMenu* pMenu = Open(List, TPointT<int>(10, 10));
  // Running an entry closes the menu and releases it: keep it for the test.
  const TPtr<TContextMenu> pKeep(pMenu);
  TContextMenuMainFrameView* pLevel = pMenu->TopLevel();
  TContextMenuScrollableContentView* pContent = pLevel->ContentView();
  // The mouse handlers are called directly and take window coordinates, so the list's absolute
  // position is added. 18 + 5 is 5 below the top of the second row.
  const TPointT<int> Row1 = TPointT<int>(pContent->AbsolutePosition().X() + 5, pContent->AbsolutePosition().Y() + 18 + 5);
  pContent->OnMouseMove(Row1.X(), Row1.Y(), 0);
  EXPECT_EQ(pContent->SelectedEntry(), 1);
  TTestClockScope::Advance(200);
  pContent->OnTimer();
  // At exactly 200 after the move the sub menu is still closed; one step more opens it. The delay
  // has to be exceeded, not just reached.
  EXPECT_EQ(pLevel->SubMenuWindow(), nullptr);
  TTestClockScope::Advance(1);
  pContent->OnTimer();
  ASSERT_NE(pLevel->SubMenuWindow(), nullptr);
  SDrain();
  auto* pSubLevel = dynamic_cast<TContextMenuMainFrameView*>(
    pLevel->SubMenuWindow()->MainFrameView());
  ASSERT_NE(pSubLevel, nullptr);
  // Moving into the sub menu keeps the parent entry lit.
  pContent->SelectEntry(-1, true);
  TContextMenuScrollableContentView* pSubContent = pSubLevel->ContentView();
  const TPointT<int> Inner = TPointT<int>(pSubContent->AbsolutePosition().X() + 5, pSubContent->AbsolutePosition().Y() + 5);
  pSubContent->OnMouseMove(Inner.X(), Inner.Y(), 0);
  // Both lists hold a selection at once: the parent shows which entry the sub menu belongs to,
  // although no entry was asked for there just before.
  EXPECT_EQ(pContent->SelectedEntry(), 1);
  EXPECT_EQ(pSubContent->SelectedEntry(), 0);

  // Repeats of Return and Escape and repeated releases do nothing.
  EXPECT_TRUE(pSubContent->HandleKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 0, true));
  EXPECT_TRUE(pSubContent->HandleKey(TKeyboardKey(TKeyboardKey::kKeyEscape), 0, true));
  EXPECT_FALSE(pSubContent->OnLeftMouseUp(Inner.X(), Inner.Y(), kMouseFlagAutoRepeat));
  // HandleKey answers true for the repeats as well, so its result does not show whether something
  // ran. That is why the list of run actions and the window's state are checked too.
  EXPECT_TRUE(sRan.empty());
  EXPECT_TRUE(pLevel->SubMenuWindow()->IsOpen());

  // A click on the parent entry opens its menu; Return runs its own action.
  pLevel->CloseSubMenu();
  pContent->OnLeftMouseUp(Row1.X(), Row1.Y(), 0);
  EXPECT_NE(pLevel->SubMenuWindow(), nullptr);
  EXPECT_EQ(sRuns, 0);
  pLevel->CloseSubMenu();
  pContent->SelectEntry(1, false);
  // Row 1 is selected again and Return arrives as a first press. The entry's own function runs
  // once, the sub menu is passed over and the whole menu closes; pKeep makes the IsOpen check
  // below possible.
  EXPECT_TRUE(pLevel->OnKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 0, false));
  EXPECT_EQ(sRuns, 1);
  EXPECT_FALSE(pMenu->IsOpen());
  SDrain();
}

TEST_F(TContextMenuTest, FocusEntryOnlyUnderItsFourConditions)
{
  TPtr<TFocusRootView> pField(new TFocusRootView());
  pField->SetSize(50, 20);
  mpFrame->AddSubview(pField.Object());
  TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
  const TString FocusName = TContextMenuScrollableContentView::SFocusEntryName();
  // The first case meets the four conditions: the focus entry is offered, the preference is on,
  // the view lacks the focus and it is not the root. The other cases break one condition apiece,
  // so a failure points at the condition that was missed.
  struct TCase
  {
    bool mOffer, mPref, mFocused;
    bool mOnRoot;
    bool mExpected;
  } Cases[] = {
    {true, true, false, false, true},
    {false, true, false, false, false},
    {true, false, false, false, false},
    {true, true, true, false, false},
    {true, true, false, true, false},
  };
  for (const TCase& Case : Cases)
  {
    pPrefs->mLockFocusToMiddleFrame.SetValue(Case.mPref);
    if (Case.mFocused)
    {
      pField->TakeFocus();
    }
    else
    {
      // The focus has to be taken away explicitly. The first case ends with the field focused, and
      // the second would otherwise have two broken conditions instead of one.
      mpFrame->TakeFocus();
    }
    // The two branches have unrelated pointer types, so one is cast to the common base for the
    // conditional to compile.
    TContextMenu* pMenu = Open(Entries(2), TPointT<int>(10, 10),
      Case.mOnRoot ? static_cast<TView*>(mpFrame.Object()) : pField.Object(), Case.mOffer);
    const TList<TPtr<TMenuEntry> >& Shown = pMenu->TopLevel()->ContentView()->Entries();
    const bool HasFocusEntry = Shown[0]->Name() == FocusName;
    EXPECT_EQ(HasFocusEntry, Case.mExpected) << Case.mOffer << Case.mPref << Case.mFocused;
    if (HasFocusEntry)
    {
      // Two entries plus the focus entry in front make three. The separator sits on the first
      // ordinary entry, since a separator is drawn above its owner.
      EXPECT_EQ(Shown.Size(), 3);
      EXPECT_TRUE(Shown[1]->HasSeparator());
      EXPECT_GE(pMenu->TopLevel()->ContentView()->Width(),
        pMenu->TopLevel()->ContentView()->ShortcutColumnX() +
        TControl::SLabelWidth(TString("Middle-Click")));
      // Running the entry moves the focus and closes the menu, so this branch has no Close and
      // does not touch pMenu or Shown afterwards.
      pMenu->TopLevel()->ContentView()->SelectEntry(0, false);
      pMenu->TopLevel()->OnKey(TKeyboardKey(TKeyboardKey::kKeyReturn), 0, false);
      SDrain();
      EXPECT_TRUE(pField->HasFocus());
    }
    else
    {
      pMenu->Close();
    }
    SDrain();
  }
  // The preference belongs to a singleton and not to the fixture, so it is left at a fixed value
  // whichever case ran last.
  pPrefs->mLockFocusToMiddleFrame.SetValue(true);
}

TEST_F(TContextMenuTest, RightClickOnATextViewCopiesTheSelection)
{
  TList<TString> Lines;
  Lines.Append(TString("first line"));
  Lines.Append(TString("second"));
  TPtr<TMultilineTextView> pView(new TMultilineTextView(Lines));
  pView->SetPosition(20, 20);
  pView->SetSize(200, 100);
  mpFrame->AddSubview(pView.Object());
  // Positions are line and character: from character 6 of "first line" up to character 3 of
  // "second", which spans the line break and gives "line\nsec".
  pView->TextField()->SetSelection(TMultilineTextField::TPosition(0, 6),
    TMultilineTextField::TPosition(1, 3));
  SDrain();

  // The view starts at 20, 20, so this is 20, 10 inside it. The right click must leave the
  // selection alone, or "Copy" would have nothing to take.
  SMoveTo(mpOwner.Object(), 40, 30);
  SClick(3);
  TWindow* pPopup = SFirstPopup(mpOwner.Object());
  ASSERT_NE(pPopup, nullptr);
  auto* pMenu = dynamic_cast<TContextMenu*>(pPopup);
  ASSERT_NE(pMenu, nullptr);
  const TList<TPtr<TMenuEntry> >& Shown = pMenu->TopLevel()->ContentView()->Entries();
  ASSERT_EQ(Shown.Size(), 2);
  EXPECT_EQ(Shown[0]->Name(), TString("Copy"));
  EXPECT_EQ(Shown[1]->Name(), TString("Select All"));
  EXPECT_TRUE(Shown[0]->IsEnabled());

  // Click "Copy" in the menu window.
  TContextMenuScrollableContentView* pContent = pMenu->TopLevel()->ContentView();
  // 9 is the middle of the first row, which is 18 high.
  const TPointT<int> CopyRow = TPointT<int>(pContent->AbsolutePosition().X() + 10, pContent->AbsolutePosition().Y() + 9);
  SMoveTo(pMenu, CopyRow.X(), CopyRow.Y());
  SClick(1);
  // The click ran the entry and closed the popup, so pMenu, pContent and Shown are not used from
  // here on.
  EXPECT_EQ(SFirstPopup(mpOwner.Object()), nullptr);
  TString Copied;
  TClipboard::SSystemClipboard()->GetText(Copied);
  EXPECT_EQ(Copied, TString("line\nsec"));
}

namespace
{
  // The client area of a window as 0xRRGGBB values, row by row.
  struct TShot
  {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<unsigned long> mPixels;

    // Rows lie one after another: in a shot 100 wide, pixel 3, 2 is element 203. There is no range
    // check, so the caller stays within mWidth and mHeight.
    unsigned long At(int X, int Y) const { return mPixels[(size_t)Y * mWidth + X]; }
  };

  // Paints at once instead of waiting for an expose event, then syncs so the server has finished
  // drawing before the image is fetched. The mask drops bits above the 24 of the colour, which
  // would upset comparisons. A failed fetch gives a shot of size 0.
  TShot SPhotograph(TWindow* pWindow)
  {
    pWindow->InvalidateAll();
    pWindow->Paint();
    XSync(gXDisplay(), False);
    TShot Shot;
    const TPointT<int> Size = pWindow->ClientSize();
    XImage* pImage = XGetImage(gXDisplay(), pWindow->PlatformWindowHandle(), 0, 0, Size.X(),
      Size.Y(), AllPlanes, ZPixmap);
    if (!pImage)
    {
      return Shot;
    }
    Shot.mWidth = Size.X();
    Shot.mHeight = Size.Y();
    for (int y = 0; y < Size.Y(); ++y)
    {
      for (int x = 0; x < Size.X(); ++x)
      {
        Shot.mPixels.push_back(XGetPixel(pImage, x, y) & 0xFFFFFF);
      }
    }
    XDestroyImage(pImage);
    return Shot;
  }
}

TEST_F(TContextMenuTest, DraggingTheScrollBarOfATallMenuMovesTheEntries)
{
  // 40 rows of 18 in a work area 400 high: the list is 720 high, the level
  // 396 and its scroller 388 at y 4, with a bar 16 wide at its right edge.
  TList<TPtr<TMenuEntry> > List;
  for (int i = 0; i < 40; ++i)
  {
    // Numbered names make the rows look different, so a list moved by the wrong number of whole
    // rows cannot pass for the right one. The temporary string lives to the end of the statement,
    // after SEntry has made its own TString.
    List.Append(SEntry(mpFrame.Object(), &TMenuOwnerFrame::RunA,
      ("Entry " + std::to_string(i)).c_str()));
  }
  TContextMenu* pMenu = Open(List, TPointT<int>(10, 10));
  // A click that ran an entry would close and release it.
  const TPtr<TContextMenu> pKeep(pMenu);
  TContextMenuMainFrameView* pLevel = pMenu->TopLevel();
  TContextMenuScrollableContentView* pContent = pLevel->ContentView();
  // The pixel positions below are worked out from these sizes, so the test stops here if they are
  // off.
  ASSERT_EQ(pLevel->Height(), 396);
  ASSERT_EQ(pContent->Height(), 720);
  // The scroller is as wide as the list, the level 2 wider.
  const int W = pLevel->Width() - 2;
  ASSERT_EQ(pContent->Width(), W);
  const int BarX = W - 8;
  // Nothing but the level's background is drawn between the entries'
  // right end (W - 18, where the level's line is) and the bar (W - 16).
  const int BackX = W - 17;

  // Thumb: 388 × 388 / 720 = 209 long, at the top of the track.
  const TShot Before = SPhotograph(pMenu);
  ASSERT_EQ(Before.mWidth, W + 2);
  ASSERT_EQ(Before.mHeight, 396);
  // The thumb covers y 4 up to 213, so 8 and 208 lie just inside its ends and 216 just past it.
  // The empty track shows the level's background, which is why the column beside the bar serves as
  // reference.
  for (int Y : { 8, 100, 208 })
  {
    EXPECT_NE(Before.At(BarX, Y), Before.At(BackX, Y)) << "thumb at " << Y;
  }
  for (int Y : { 216, 300, 388 })
  {
    EXPECT_EQ(Before.At(BarX, Y), Before.At(BackX, Y)) << "track at " << Y;
  }

  // Grab the thumb 46 below its top and drag it down by 100 pixels: the
  // position becomes round(100 × 720 / 388) = 186.
  SMoveTo(pMenu, BarX, 50);
  // The button stays down over both moves, so the steps of 50 have to add up to one drag of 100.
  XTestFakeButtonEvent(SDisplay(), 1, True, 0);
  SDrain();
  SMoveTo(pMenu, BarX, 100);
  SMoveTo(pMenu, BarX, 150);
  XTestFakeButtonEvent(SDisplay(), 1, False, 0);
  SDrain();
  // Letting go of the thumb inside the menu must not count as a click on an entry, which would
  // close it.
  ASSERT_TRUE(pMenu->IsOpen());
  EXPECT_EQ(pContent->ScrollOffset(), 186);
  EXPECT_EQ(pContent->Position().Y(), -186);

  // The thumb now starts at 4 + round(186 × 179 / 332) = 104.
  const TShot After = SPhotograph(pMenu);
  // 179 is the thumb's travel, 388 - 209, and 332 the scroll range, 720 - 388. The thumb now
  // covers 104 up to 313, with samples 4 or less from both ends on either side.
  for (int Y : { 8, 60, 100 })
  {
    EXPECT_EQ(After.At(BarX, Y), After.At(BackX, Y)) << "track at " << Y;
  }
  for (int Y : { 108, 200, 308 })
  {
    EXPECT_NE(After.At(BarX, Y), After.At(BackX, Y)) << "thumb at " << Y;
  }
  for (int Y : { 316, 388 })
  {
    EXPECT_EQ(After.At(BarX, Y), After.At(BackX, Y)) << "track at " << Y;
  }

  // The rows moved up by 186: what was drawn at y + 186 is now at y.
  int Moved = 0;
  // Guards the check on Moved: two blank pictures would also match when shifted, but they would
  // not differ in place.
  int Differs = 0;
  // The scroller spans y 4 up to 392, so only rows whose source line, 186 further down, was
  // visible in the first picture can be compared.
  for (int Y = 4; Y + 186 < 392; ++Y)
  {
    for (int X = 0; X < W - 18; ++X)
    {
      Moved += After.At(X, Y) != Before.At(X, Y + 186);
      Differs += After.At(X, Y) != Before.At(X, Y);
    }
  }
  EXPECT_EQ(Moved, 0);
  EXPECT_GT(Differs, 0);
  // Below them come rows that were not visible before.
  int Changed = 0;
  // The lowest 186 lines, from 206 to 391, had no counterpart in the first picture.
  for (int Y = 392 - 186; Y < 392; ++Y)
  {
    for (int X = 0; X < W - 18; ++X)
    {
      Changed += After.At(X, Y) != Before.At(X, Y);
    }
  }
  EXPECT_GT(Changed, 0);

  // The pointer picks the moved rows: y 20 is 202 into the list, entry 11.
  SMoveTo(pMenu, 20, 20);
  EXPECT_EQ(pContent->SelectedEntry(), 11);
  // The wheel over the rows moves the list by one row, not by the bar's
  // line step (19, a twentieth of the scroller).
  SClick(5);
  EXPECT_EQ(pContent->ScrollOffset(), 186 + 18);
  // Two steps up from 204 give 168, so both directions use the same step.
  SClick(4);
  SClick(4);
  EXPECT_EQ(pContent->ScrollOffset(), 186 - 18);
  // A row picked by key that is not wholly shown comes to the top, as far as
  // the list reaches (720 - 388 = 332).
  pContent->SelectEntry(5, false);
  // Row 5 starts at 90, above the offset of 168, and becomes the top row. Row 10 covers 180 to
  // 198, inside the visible 90 to 478, and moves nothing. Row 30 would need 540 and stops at 332.
  EXPECT_EQ(pContent->ScrollOffset(), 5 * 18);
  pContent->SelectEntry(10, false);
  EXPECT_EQ(pContent->ScrollOffset(), 5 * 18);
  pContent->SelectEntry(30, false);
  EXPECT_EQ(pContent->ScrollOffset(), 332);
  pMenu->Close();
  SDrain();

  // A list that fits hides the bar and gives the scroller its whole width.
  pMenu = Open(Entries(3), TPointT<int>(10, 10));
  pLevel = pMenu->TopLevel();
  // ScrollerView is cast to the concrete class to get at the bar and the clipper.
  auto* pScroller = dynamic_cast<TScrollerView*>(pLevel->ScrollerView());
  ASSERT_NE(pScroller, nullptr);
  ASSERT_NE(pScroller->VerticalScrollBar(), nullptr);
  EXPECT_TRUE(pScroller->VerticalScrollBar()->IsHidden());
  EXPECT_EQ(pScroller->ClipperView()->Width(), pLevel->ContentView()->Width());
  const TShot Short = SPhotograph(pMenu);
  const int ShortW = pLevel->Width();
  // Three rows, from y 4 to 58, get one sample apiece. Two columns near the right edge, where a
  // bar would be, must look alike.
  for (int Y : { 10, 30, 50 })
  {
    EXPECT_EQ(Short.At(ShortW - 8, Y), Short.At(ShortW - 3, Y)) << "no bar at " << Y;
  }
  pMenu->Close();
  SDrain();
}
