/*
 * Checks how a main frame view hands the keyboard focus around among its subviews: by clicks, by
 * direct calls, by hiding views and by saving and restoring. The fixture lays out two focusable
 * fields and a plain button, all writing to one shared log, so that the tests can check the order
 * of calls across views as well as the final holder. Each test starts with the focus on the root
 * and an empty log.
 */
#include "Framework/Views/Test/ViewTestSupport.h"

namespace
{
  class TFieldView : public TRecordingFocusView
  {
  public:
    using TRecordingFocusView::TRecordingFocusView;

    // Lets a test choose whether the click that focuses this view is kept from it.
    bool SwallowsFocusClick(int X, int Y, int Flags) override { return mSwallows; }

    bool mSwallows = false;
  };

  class TFocusTest : public TViewTest
  {
  protected:
    void SetUp() override
    {
      TViewTest::SetUp();
      mpRoot = new TRecordingMainFrame("root", &mLog);
      // With mHandles off, a press goes on past the root: the click test logs root.Down and later
      // field.Down for one press.
      mpRoot->mHandles = false;
      mpRoot->SetSize(200, 100);
      mpField = SAdd(mpRoot.Object(), new TFieldView("field", &mLog), 0, 0, 50, 20);
      mpField->mHandles = false;
      // Set on the field alone; the outside press in the click test depends on it.
      mpField->SetLosesFocusOnOutsideClick(true);
      mpList = SAdd(mpRoot.Object(), new TFieldView("list", &mLog), 100, 0, 50, 50);
      mpList->mHandles = false;
      mpButton = SAdd(mpRoot.Object(), new TRecordingView("button", &mLog), 0, 60, 50, 20);
      // Nothing has been saved yet, so this puts the focus on the root itself. The calls it logs
      // are cleared, or they would show up in the tests' expected logs.
      mpRoot->RestoreFocus();
      mLog.clear();
    }

    TPtr<TRecordingMainFrame> mpRoot;
    TFieldView* mpField = nullptr;
    TFieldView* mpList = nullptr;
    TRecordingView* mpButton = nullptr;
  };
}

TEST_F(TFocusTest, ActivationGivesTheFocusToTheDefaultView)
{
  EXPECT_EQ(mpRoot->FocusedView(), mpRoot.Object());
  EXPECT_TRUE(mpRoot->HasKeyboardFocus());
}

TEST_F(TFocusTest, AClickFocusesAndAnOutsideClickGivesTheFocusBack)
{
  // The point (10, 10) lies in the field. The root sees the press first, then the focus moves, and
  // only then does the field get its Down, so it handles the press with the focus already in hand.
  mpRoot->HandleMouseEvent(10, 10, 1, 0);
  EXPECT_TRUE(mpField->HasFocus());
  EXPECT_EQ(mpRoot->PreviousFocusView(), mpRoot.Object());
  // The old holder hears of it before the new one.
  EXPECT_EQ(mLog, TCallLog({ "root.Down", "root.Unfocused", "field.Unfocused",
    "list.Unfocused", "button.Unfocused", "field.Focused", "field.Down" }));
  EXPECT_TRUE(mpField->HasKeyboardFocus());
  EXPECT_FALSE(mpButton->HasKeyboardFocus());

  // A press inside the focused field keeps the focus.
  mpRoot->HandleMouseEvent(12, 12, 4, 0);
  mpRoot->HandleMouseEvent(12, 12, 1, 0);
  EXPECT_TRUE(mpField->HasFocus());

  // A press on the button releases it to the previous holder.
  mLog.clear();
  // The point (10, 70) lies in the button, which takes no focus itself, so the focus falls back to
  // the root.
  mpRoot->HandleMouseEvent(10, 70, 1, 0);
  EXPECT_FALSE(mpField->HasFocus());
  EXPECT_EQ(mpRoot->FocusedView(), mpRoot.Object());
  // The press arrives last, after the calls that the focus change caused.
  EXPECT_EQ(mLog.back(), "button.Down");
}

TEST_F(TFocusTest, DoubleClicksNeverMoveTheFocus)
{
  // Type 7 is a double click, type 2 an ordinary press of another button, which does move the
  // focus.
  mpRoot->HandleMouseEvent(110, 10, 7, 0);
  EXPECT_FALSE(mpList->HasFocus());
  mpRoot->HandleMouseEvent(110, 10, 2, 0);
  EXPECT_TRUE(mpList->HasFocus());
}

TEST_F(TFocusTest, ASwallowedClickGoesToTheMainFrameView)
{
  // The list still gets the focus, but the root takes the press and captures the mouse.
  mpList->mSwallows = true;
  EXPECT_TRUE(mpRoot->HandleMouseEvent(110, 10, 1, 0));
  EXPECT_TRUE(mpList->HasFocus());
  EXPECT_TRUE(mpRoot->HasMouseCapture());
  mLog.clear();
  mpRoot->HandleMouseEvent(110, 10, 4, 0);
  // No list.Up here: the capture brings the release to the root and then ends.
  EXPECT_EQ(mLog, TCallLog({ "root.Up", "root.CaptureEnded" }));
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
}

TEST_F(TFocusTest, HidingTheFocusedViewHandsTheFocusBack)
{
  // The order matters: the list has to hold the focus before the field to become its previous
  // holder.
  mpList->TakeFocus();
  mpField->TakeFocus();
  EXPECT_EQ(mpRoot->PreviousFocusView(), mpList);
  // Hiding a view without the focus changes nothing.
  mpButton->SetVisible(false);
  EXPECT_TRUE(mpField->HasFocus());
  mpField->SetVisible(false);
  EXPECT_TRUE(mpList->HasFocus());
  // Hidden previous holders are forgotten: the main frame view gets it.
  mpField->SetVisible(true);
  mpField->TakeFocus();
  mpList->SetVisible(false);
  mpField->ReleaseFocus();
  EXPECT_EQ(mpRoot->FocusedView(), mpRoot.Object());
}

TEST_F(TFocusTest, TakingTheFocusTwiceSendsNothing)
{
  // The result tells whether the view had the focus before the call: false the first time, true
  // the second.
  EXPECT_FALSE(mpField->TakeFocus());
  mLog.clear();
  EXPECT_TRUE(mpField->TakeFocus());
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(mpRoot->FocusRootViewAt(10, 10), mpField);
  // The point is in the button, which is no focus root, so the search ends at the main frame view.
  EXPECT_EQ(mpRoot->FocusRootViewAt(10, 70), mpRoot.Object());
  EXPECT_TRUE(mpField->CanTakeFocus());
}

TEST_F(TFocusTest, DeactivationSavesAndActivationRestoresTheFocus)
{
  mpField->TakeFocus();
  // After this no view is focused at all; RestoreFocus brings back the field, not the default
  // view.
  mpRoot->SaveFocus(nullptr);
  EXPECT_EQ(mpRoot->FocusedView(), nullptr);
  EXPECT_FALSE(mpField->HasKeyboardFocus());
  mpRoot->RestoreFocus();
  EXPECT_TRUE(mpField->HasFocus());
  EXPECT_TRUE(mpField->HasKeyboardFocus());
}

TEST_F(TFocusTest, FocusChangesInvalidateTheFocusFrame)
{
  mpRoot->ClearDirtyRects();
  mpList->TakeFocus();
  // The skin's corner squares of the list's marks (50 x 50: squares of 11).
  const TList<TRectT<int> >& Dirty = mpRoot->DirtyRects();
  // The list covers x 100 to 150 and y 0 to 50, so the far squares start at 150 - 11 = 139 and 50
  // - 11 = 39.
  for (const TRectT<int>& Square : { SRect(100, 0, 11, 11), SRect(139, 39, 11, 11),
    SRect(139, 0, 11, 11), SRect(100, 39, 11, 11) })
  {
    EXPECT_TRUE(Dirty.Contains(Square)) << Square.Left() << "," << Square.Top();
  }
  // Only the marks are redrawn, not the whole view.
  EXPECT_FALSE(Dirty.Contains(SRect(100, 0, 50, 50)));
}
