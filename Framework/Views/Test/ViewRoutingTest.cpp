/*
 * Builds a small tree of recording views and checks which of them mouse events, keys, drops,
 * cursor and tool tip lookups and the focus flag reach. The views append their calls to one shared
 * log, so a test clears the log, sends an event to a root and compares the log with the expected
 * order. Flags on the views decide whether they handle an event, ask for the capture or accept a
 * drop. The mouse capture is shared by separate trees, so a test that begins one twice ends it in
 * between.
 */
#include "Framework/Graphics/Source/Cursor.h"
#include "Framework/Views/Test/ViewTestSupport.h"

namespace
{
  // The log is a member of the base class, so it is destroyed after mpRoot and outlasts whatever
  // the views still write to it.
  class TRoutingTest : public TViewTest
  {
  protected:
    void SetUp() override
    {
      TViewTest::SetUp();
      mpRoot = new TRecordingMainFrame("root", &mLog);
      // The root sees events before its children by default, so it must decline them or no subview
      // would get a press.
      mpRoot->mHandles = false;
      mpRoot->SetSize(100, 100);
      // Two overlapping views; "top" is later and so on top.
      mpBottom = SAdd(mpRoot.Object(), new TRecordingView("bottom", &mLog), 0, 0, 60, 60);
      mpTop = SAdd(mpRoot.Object(), new TRecordingView("top", &mLog), 40, 40, 60, 60);
      // Building the tree logs calls of its own, such as resizes and added subviews, which would
      // precede the events under test.
      mLog.clear();
    }

    TPtr<TRecordingMainFrame> mpRoot;
    TRecordingView* mpBottom = nullptr;
    TRecordingView* mpTop = nullptr;
  };
}

TEST_F(TRoutingTest, MouseEventsGoTopmostFirst)
{
  struct TCase
  {
    int mX, mY;
    bool mTopHandles;
    TCallLog mCalls;
  };
  // "bottom" covers 0 to 60 and "top" 40 to 100 on both axes, so (50, 50) hits both, (10, 10) only
  // "bottom" and (90, 90) only "top".
  const TCase Cases[] = {
    { 50, 50, true, { "root.Down", "top.Down" } },
    { 50, 50, false, { "root.Down", "top.Down", "bottom.Down" } },
    { 10, 10, true, { "root.Down", "bottom.Down" } },
    { 90, 90, false, { "root.Down", "top.Down" } },
  };
  for (const TCase& Case : Cases)
  {
    mLog.clear();
    mpTop->mHandles = Case.mTopHandles;
    mpRoot->HandleMouseEvent(Case.mX, Case.mY, 1, 0);
    EXPECT_EQ(mLog, Case.mCalls) << Case.mX;
  }
  // Subviews first.
  mLog.clear();
  mpTop->mHandles = false;
  mpBottom->mHandles = false;
  // With order 0 the root comes after its subviews, and it is reached here only because both of
  // them decline.
  mpRoot->SetEventOrder(0);
  mpRoot->HandleMouseEvent(50, 50, 1, 0);
  EXPECT_EQ(mLog, TCallLog({ "top.Down", "bottom.Down", "root.Down" }));
}

TEST_F(TRoutingTest, ANewCaptureEndsTheWalk)
{
  // A capture begun before the press is handled by the holder.
  mpTop->mWantsCapture = true;
  EXPECT_TRUE(mpRoot->HandleMouseEvent(50, 50, 1, 0));
  EXPECT_EQ(mLog, TCallLog({ "root.Down", "top.CaptureStarted", "top.Down" }));
  // Without this "top" would still hold the capture, and the next press would go straight to it
  // instead of walking the tree.
  TGuiEventTarget::EndMouseCapture(0, 0, 0);

  // One begun by an unhandled press stops the walk: "bottom" gets nothing.
  mLog.clear();
  mpTop->mWantsCapture = false;
  mpTop->mHandles = false;
  mpTop->mCapturesInHandler = true;
  // The result is false because "top" declined the press, although the capture it took kept
  // "bottom" from being asked.
  EXPECT_FALSE(mpRoot->HandleMouseEvent(50, 50, 1, 0));
  EXPECT_EQ(mLog, TCallLog({ "root.Down", "top.Down", "top.CaptureStarted" }));
  EXPECT_TRUE(mpTop->HasMouseCapture());

  // The holder gets drags outside itself and stays inside for mouse-over.
  mLog.clear();
  // (5, 5) lies in "bottom" only, so the drag reaches "top" through the capture alone.
  EXPECT_TRUE(mpRoot->HandleMouseEvent(5, 5, 0, 0));
  mpRoot->UpdateMouseOver(5, 5, 0);
  EXPECT_EQ(mLog, TCallLog({ "top.Drag", "root.Enter", "bottom.Enter", "top.Enter" }));
  mLog.clear();
  EXPECT_TRUE(mpRoot->HandleMouseEvent(5, 5, 4, 0));
  EXPECT_EQ(mLog, TCallLog({ "top.Up", "top.CaptureEnded" }));
  mLog.clear();
  mpRoot->UpdateMouseOver(5, 5, 0);
  // Once the capture is gone "top" counts as left, while "root" and "bottom" are still under the
  // mouse and log nothing.
  EXPECT_EQ(mLog, TCallLog({ "top.Leave" }));
}

TEST_F(TRoutingTest, AnotherWindowsCaptureIsIgnored)
{
  TPtr<TRecordingMainFrame> pOtherRoot = new TRecordingMainFrame("other", &mLog);
  pOtherRoot->SetSize(10, 10);
  TRecordingView* pHolder = SAdd(pOtherRoot.Object(), new TRecordingView("holder", &mLog), 0, 0, 5, 5);
  pHolder->BeginMouseCapture(1, 1, 0);
  mLog.clear();
  mpRoot->HandleMouseEvent(10, 10, 1, 0);
  EXPECT_EQ(mLog, TCallLog({ "root.Down", "bottom.Down" }));
  // In its own tree the capture takes everything.
  mLog.clear();
  // (9, 9) is outside the 5 by 5 holder but inside its root, and even that root logs no press.
  EXPECT_TRUE(pOtherRoot->HandleMouseEvent(9, 9, 1, 0));
  EXPECT_EQ(mLog, TCallLog({ "holder.Down" }));
}

TEST_F(TRoutingTest, KeysReachOnlyTheFocusedRoot)
{
  TRecordingFocusView* pField = SAdd(mpRoot.Object(), new TRecordingFocusView("field", &mLog),
    0, 70, 30, 20);
  TRecordingView* pInField = SAdd(pField, new TRecordingView("infield", &mLog), 0, 0, 5, 5);
  (void)pInField;
  const TKeyboardKey Key(10);
  mLog.clear();
  mpRoot->HandleKeyboardEvent(Key, 0, false);
  // Before the field takes the focus, the key stops at the main frame and skips the field and its
  // child.
  EXPECT_EQ(mLog, TCallLog({ "root.Key" }));

  pField->TakeFocus();
  mLog.clear();
  mpRoot->HandleKeyboardEvent(Key, 0, false);
  EXPECT_EQ(mLog, TCallLog({ "root.Key", "field.Key", "infield.Key" }));

  // A hidden view in the focused root gets nothing.
  mLog.clear();
  pInField->SetVisible(false);
  mpRoot->HandleKeyboardEvent(Key, 0, false);
  EXPECT_EQ(mLog, TCallLog({ "root.Key", "field.Key" }));
}

TEST_F(TRoutingTest, LookupsFindTheRightViews)
{
  mpBottom->mAcceptsDrop = true;
  TPtr<TDragContent> pContent = new TDragContent(nullptr, TString("Test"),
    TList<TDragContent::TDragImage>());
  // "top" lies above at this point but refuses the drop, so the search goes on to the view below.
  EXPECT_EQ(mpRoot->FindDropTarget(50, 50, pContent, 0), mpBottom);
  mpTop->mAcceptsDrop = true;
  EXPECT_EQ(mpRoot->FindDropTarget(50, 50, pContent, 0), mpTop);
  EXPECT_EQ(mpRoot->FindDropTarget(150, 50, pContent, 0), nullptr);

  EXPECT_EQ(mpRoot->FindCursorView(50, 50), nullptr);
  mpBottom->SetCursor(15);
  EXPECT_EQ(mpRoot->FindCursorView(50, 50), mpBottom);
  mpTop->SetCursor(16);
  EXPECT_EQ(mpRoot->FindCursorView(50, 50), mpTop);
  mpBottom->BeginMouseCapture(0, 0, 0);
  // Only "top" lies under (90, 90), and it has a cursor, yet the view holding the capture decides.
  EXPECT_EQ(mpRoot->FindCursorView(90, 90), mpBottom);
  TGuiEventTarget::EndMouseCapture(0, 0, 0);

  // Tool tips: the function wins over the fixed text, which wins over the
  // virtual text.
  EXPECT_EQ(mpRoot->FindToolTipView(50, 50), nullptr);
  mpBottom->SetToolTipText(TString("fixed"));
  EXPECT_EQ(mpRoot->FindToolTipView(50, 50), mpBottom);
  struct TTip
  {
    static TString SText(TView* pView) { return TString("computed"); }
  };
  mpBottom->SetToolTipFunction(&TTip::SText);
  EXPECT_EQ(mpBottom->CurrentToolTipText(), TString("computed"));
}

TEST_F(TRoutingTest, FocusStateMarksTheSubtree)
{
  TRecordingFocusView* pField = SAdd(mpRoot.Object(), new TRecordingFocusView("field", &mLog),
    0, 70, 30, 20);
  EXPECT_FALSE(pField->HasKeyboardFocus());
  // The selection is grey while the field is unfocused and takes the skin's yellow once it has the
  // focus.
  EXPECT_EQ(pField->SelectionBackColor(), TColor(189, 189, 189));
  pField->TakeFocus();
  EXPECT_TRUE(pField->HasKeyboardFocus());
  EXPECT_FALSE(mpBottom->HasKeyboardFocus());
  EXPECT_EQ(pField->SelectionBackColor(), TColor(255, 239, 89));
  EXPECT_EQ(pField->SelectionFontColor(), TColor(0, 0, 0));
  // A new subview takes its parent's flag.
  TRecordingView* pLate = SAdd(pField, new TRecordingView("late", &mLog), 0, 0, 5, 5);
  EXPECT_TRUE(pLate->HasKeyboardFocus());
}
