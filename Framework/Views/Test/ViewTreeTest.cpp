/*
 * Builds small view trees and checks how a change to one view spreads: to positions and clipping
 * below it, to the hooks it calls, to the main frame view's dirty list, and to the frame walk that
 * UpdateLinkedValues starts at the root. Recording views write each hook call into a log shared by
 * the test, so one comparison checks both which calls came and in what order. Set-up changes may
 * log calls and mark areas too, so tests clear the log or the dirty list before the step they
 * measure. Subviews are mostly held by plain pointers, since the parent keeps them alive; a test
 * holds a TPtr where a view must outlive its removal.
 */
#include "Framework/Views/Test/ViewTestSupport.h"

#include <functional>

typedef TViewTest TViewTreeTest;

TEST_F(TViewTreeTest, GeometryFollowsTheParent)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(100, 80);
  // The four numbers are x, y, width and height relative to the parent. The panel covers 10 to 60
  // across and 20 to 60 down on the main frame view.
  TView* pPanel = SAdd(pRoot.Object(), new TView, 10, 20, 50, 40);
  TView* pInner = SAdd(pPanel, new TView, 30, 30, 40, 40);
  TView* pOutside = SAdd(pPanel, new TView, 60, 0, 10, 10);
  TView* pEmpty = SAdd(pPanel, new TView, 0, 0, 0, 10);

  struct TCase
  {
    TView* mpView;
    TPointT<int> mAbsolute;
    TRectT<int> mVisible;
  };
  // The inner view starts at 10+30, 20+30 = 40, 50 and would end at 80, 90; the panel ends at 60,
  // 60, which leaves 20 x 10. The outside view starts at x 70, past the panel's edge. An empty
  // result is expected as 0, 0, 0, 0 and not as a rectangle of no size at the view's position.
  const TCase Cases[] = {
    { pPanel, TPointT<int>(10, 20), SRect(10, 20, 50, 40) },
    // Clipped by its parent.
    { pInner, TPointT<int>(40, 50), SRect(40, 50, 20, 10) },
    { pOutside, TPointT<int>(70, 20), SRect(0, 0, 0, 0) },
    { pEmpty, TPointT<int>(10, 20), SRect(0, 0, 0, 0) },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(Case.mpView->AbsolutePosition(), Case.mAbsolute);
    EXPECT_EQ(Case.mpView->VisibleRect(), Case.mVisible);
    EXPECT_EQ(Case.mpView->MainFrameView(), pRoot.Object());
  }
  // The hit test uses the full rectangle, not the visible one.
  EXPECT_TRUE(pOutside->ContainsPoint(72, 22));
  // A width of 0 holds no point, not even the view's own origin.
  EXPECT_FALSE(pEmpty->ContainsPoint(10, 20));

  // Moving the panel moves its subtree.
  pPanel->SetPosition(0, 0);
  // The panel at 0, 0 still ends at 50, 40, so the inner view keeps its 20 x 10 visible part at
  // the new place.
  EXPECT_EQ(pInner->AbsolutePosition(), TPointT<int>(30, 30));
  EXPECT_EQ(pInner->VisibleRect(), SRect(30, 30, 20, 10));
  // Growing the parent alone must recompute what its subviews show: both now fit completely,
  // though neither was touched.
  pPanel->SetSize(100, 80);
  EXPECT_EQ(pInner->VisibleRect(), SRect(30, 30, 40, 40));
  EXPECT_EQ(pOutside->VisibleRect(), SRect(60, 0, 10, 10));

  // Hidden ancestors hide the hit test.
  pPanel->SetVisible(false);
  // The inner view's own flag is still set and the point lies inside its rectangle, so the answer
  // must come from the panel above it.
  EXPECT_FALSE(pInner->ContainsPoint(35, 35));
}

TEST_F(TViewTreeTest, EqualValuesCallNoHook)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(100, 100);
  TRecordingView* pView = SAdd(pRoot.Object(), new TRecordingView("v", &mLog), 5, 5, 10, 10);
  pRoot->ClearDirtyRects();
  mLog.clear();
  // These three calls repeat the values the view already has. Without the comparison in the
  // setters, each frame that sets an unchanged layout would run hooks and repaint.
  pView->SetPosition(5, 5);
  pView->SetSize(10, 10);
  pView->SetVisible(true);
  EXPECT_TRUE(mLog.empty());
  EXPECT_TRUE(pRoot->DirtyRects().IsEmpty());

  // The visible rectangle is brought up to date before the view hears that it moved.
  pView->SetPosition(6, 5);
  EXPECT_EQ(mLog, TCallLog({ "v.VisibleRectChanged", "v.Moved" }));
  mLog.clear();
  // The dirty list is not cleared after the move, so the count below covers both changes. The area
  // after the resize, 6, 5, 11, 10, contains the one before it, 6, 5, 10, 10.
  pView->SetSize(11, 10);
  EXPECT_EQ(mLog, TCallLog({ "v.VisibleRectChanged", "v.Resized" }));
  // Old and new area.
  EXPECT_EQ(pRoot->DirtyRects().Size(), 2);
}

TEST_F(TViewTreeTest, ReparentingTellsBothParents)
{
  // None of the three views has a main frame view above it; the test's own references keep them
  // alive.
  TPtr<TView> pFirst = new TRecordingView("first", &mLog);
  TPtr<TView> pSecond = new TRecordingView("second", &mLog);
  TPtr<TRecordingView> pChild = new TRecordingView("child", &mLog);
  pFirst->AddSubview(pChild);
  mLog.clear();
  // The child is added without being removed first. AddSubview has to take it from its old parent,
  // or it would stand in two lists. In each half the child is told before the parent.
  pSecond->AddSubview(pChild);
  EXPECT_EQ(mLog, TCallLog({ "child.RemovedFromParent", "first.SubviewRemoved",
    "child.AddedToParent", "second.SubviewAdded" }));
  EXPECT_TRUE(pFirst->Subviews().IsEmpty());
  EXPECT_EQ(pChild->Parent(), pSecond.Object());
  // Without a main frame view the topmost parent is the root.
  EXPECT_EQ(pChild->RootView(), pSecond.Object());

  // Removing a view that is not a subview does nothing.
  mLog.clear();
  pFirst->RemoveSubview(pChild);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(pChild->Parent(), pSecond.Object());
}

TEST_F(TViewTreeTest, InvalidationReachesTheDirtyListOnlyWhenShown)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(100, 100);
  TView* pPanel = SAdd(pRoot.Object(), new TView, 10, 10, 50, 50);
  TView* pChild = SAdd(pPanel, new TView, 5, 5, 10, 10);
  pRoot->ClearDirtyRects();

  // The rectangle is in the child's own coordinates. The child lies at 15, 15, so the area starts
  // at 17, 17; its width of 100 is cut at the child's right edge, 25, which leaves 8, while the
  // height of 3 fits.
  pChild->InvalidateRect(SRect(2, 2, 100, 3));
  ASSERT_EQ(pRoot->DirtyRects().Size(), 1);
  EXPECT_EQ(pRoot->DirtyRects()[0], SRect(17, 17, 8, 3));
  pRoot->ClearDirtyRects();

  // Hiding invalidates the area it occupied; a hidden parent stops it.
  pPanel->SetVisible(false);
  ASSERT_EQ(pRoot->DirtyRects().Size(), 1);
  EXPECT_EQ(pRoot->DirtyRects()[0], SRect(10, 10, 50, 50));
  pRoot->ClearDirtyRects();
  // The child's own flag changes twice here, but nothing of it is on screen while the panel is
  // hidden.
  pChild->SetVisible(false);
  pChild->SetVisible(true);
  pChild->Invalidate();
  EXPECT_TRUE(pRoot->DirtyRects().IsEmpty());
  // Showing the panel may mark its area again; the list is emptied so that the lock below starts
  // from nothing.
  pPanel->SetVisible(true);
  pRoot->ClearDirtyRects();

  // Under a lock on the main frame view nothing is added; the lock's end
  // adds the locked view once.
  {
    // The inner block ends the lock before the list is checked again.
    const TViewUpdateLock Lock(pRoot);
    pChild->SetPosition(30, 30);
    pPanel->SetSize(60, 60);
    EXPECT_TRUE(pRoot->DirtyRects().IsEmpty());
  }
  ASSERT_EQ(pRoot->DirtyRects().Size(), 1);
  EXPECT_EQ(pRoot->DirtyRects()[0], SRect(0, 0, 100, 100));

  // A detached tree invalidates nothing.
  TPtr<TView> pDetached = new TView;
  pDetached->SetSize(10, 10);
  pDetached->Invalidate();
  // Having been attached once must leave nothing behind: after the removal the view may not reach
  // the dirty list of its former main frame view.
  pRoot->AddSubview(pDetached);
  pRoot->RemoveSubview(pDetached);
  pDetached->Invalidate();
  EXPECT_EQ(pDetached->MainFrameView(), nullptr);
}

TEST_F(TViewTreeTest, ModifierKeysAndLinkedValuesFollowVisibility)
{
  TPtr<TMainFrameView> pRoot = new TRecordingMainFrame("root", &mLog);
  pRoot->SetSize(100, 100);
  TRecordingView* pPanel = SAdd(pRoot.Object(), new TRecordingView("panel", &mLog), 0, 0, 50, 50);
  TRecordingView* pChild = SAdd<TRecordingView>(pPanel, new TRecordingView("child", &mLog), 0, 0, 5, 5);
  mLog.clear();
  // With the panel hidden, the change of keys stops at the main frame view; neither the panel nor
  // the child below it is told.
  pPanel->SetVisible(false);
  pRoot->SetModifierKeys(2);
  EXPECT_EQ(mLog, TCallLog({ "root.Modifiers2" }));
  mLog.clear();
  // Becoming visible passes the missed state on, parent before child. Without this the views would
  // act on the keys from before they were hidden.
  pPanel->SetVisible(true);
  EXPECT_EQ(mLog, TCallLog({ "panel.Modifiers2", "child.Modifiers2" }));
  EXPECT_EQ(pChild->ModifierKeys(), 2);
}

TEST_F(TViewTreeTest, RemovingAViewEndsItsCaptureAndItsDrag)
{
  TPtr<TMainFrameView> pRoot = new TMainFrameView;
  pRoot->SetSize(100, 100);
  // The counted reference keeps the view alive after its removal, when the main frame view has let
  // go of it.
  TPtr<TRecordingView> pHolder = SAdd(pRoot.Object(), new TRecordingView("holder", &mLog), 0, 0, 10, 10);
  pHolder->BeginMouseCapture(1, 1, 0);
  TGuiEventTarget::SBeginDrag(new TDragContent(pHolder, TString("Test"),
    TList<TDragContent::TDragImage>()));
  mLog.clear();
  pRoot->RemoveSubview(pHolder);
  EXPECT_FALSE(TGuiEventTarget::SIsDragging());
  EXPECT_FALSE(TGuiEventTarget::SHasMouseCapture());
  // The drag ends first, then the capture, and only then does the view hear that it has left its
  // parent. Otherwise later mouse events would go to a view outside the tree.
  EXPECT_EQ(mLog, TCallLog({ "holder.DragCancelled", "holder.CaptureEnded",
    "holder.RemovedFromParent" }));
}

TEST_F(TViewTreeTest, LinkedValuesRefreshInTreeOrder)
{
  // The toolkit's start-up installed the way into the view.
  TPtr<TView> pRoot = new TView;
  TView* pChild = pRoot->AddSpacer(TPointT<int>(5, 5));
  // Static, because the getter is a plain function pointer and can carry no reference to a local
  // variable.
  static int sModel;
  struct TModel
  {
    static int SGet() { return sModel; }
  };
  sModel = 1;
  // The constructor reads the getter once, giving 1. After that the value is a stored copy, which
  // follows the model only when UpdateLinkedValues runs; that is why it still shows 1 when the
  // model is already 4.
  TConstLinkedViewValue<int>* pValue = new TConstLinkedViewValue<int>(pChild, &TModel::SGet);
  sModel = 4;
  EXPECT_EQ(pValue->Value(), 1);
  pRoot->UpdateLinkedValues();
  EXPECT_EQ(pValue->Value(), 4);
  // From here on pValue is only an address to compare with and must not be dereferenced.
  pChild->RemoveLinkedValue(pValue);
  // Ignored: the value is gone.
  pChild->RemoveLinkedValue(pValue);
}

namespace
{
  // A view that logs its frame update and may change its parent's subviews
  // from there, as a callback of a linked value may.
  class TFrameLoggingView : public TView
  {
  public:
    TFrameLoggingView(const std::string& Name, TCallLog* pLog) : mName(Name), mpLog(pLog)
    {
      // The frame walk passes over views with nothing to update, so a view has to ask for its
      // call.
      SetWantsFrameUpdates(true);
    }
    using TView::SetWantsFrameUpdates;
    // Logs before acting, so the view's own visit is recorded even if the action removes it. An
    // action runs once; later frames only log.
    void OnFrameUpdate() override
    {
      mpLog->push_back(mName);
      if (mAction)
      {
        // The action may remove this view and with it destroy mAction. The local copy keeps the
        // running function alive, and the member is cleared beforehand because nothing of the view
        // may be touched after the call.
        const std::function<void()> Action = mAction;
        mAction = nullptr;
        Action();
      }
    }
    std::string mName;
    TCallLog* mpLog;
    std::function<void()> mAction;
  };

  // Shared by the tests below, each of which sets it before it makes a linked value.
  int sHostValue = 0;
  int SHostValue() { return sHostValue; }
}

TEST_F(TViewTreeTest, FrameWalkSurvivesSubviewChangesFromItsCallbacks)
{
  enum TAction { kNothing, kRemoveItself, kRemoveEarlier, kRemoveLater, kInsertFirst, kAppend };
  // The change comes from "b", the second of four subviews, in the middle of the walk. If "b" or
  // "a" goes, "c" slides from index 2 to 1, and a walk that just counted on would skip it; if "e"
  // is inserted first, "b" slides to 2 and would be called twice.
  const struct
  {
    const char* mName;
    TAction mAction;
    TCallLog mVisited;
  } Cases[] = {
    { "nothing", kNothing, { "root", "a", "b", "c", "d" } },
    { "removes itself", kRemoveItself, { "root", "a", "b", "c", "d" } },
    { "removes an earlier sibling", kRemoveEarlier, { "root", "a", "b", "c", "d" } },
    { "removes a later sibling", kRemoveLater, { "root", "a", "b", "d" } },
    // Added before the walk's place: its turn is the next frame.
    { "inserts a first sibling", kInsertFirst, { "root", "a", "b", "c", "d" } },
    { "appends a sibling", kAppend, { "root", "a", "b", "c", "d", "e" } },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    TCallLog Log;
    TPtr<TFrameLoggingView> pRoot = new TFrameLoggingView("root", &Log);
    // Plain pointers: a view removed by an action may be gone afterwards, so its entry is not used
    // again.
    TFrameLoggingView* pViews[4] = {};
    const char* const Names[] = { "a", "b", "c", "d" };
    for (int i = 0; i < 4; ++i)
    {
      pViews[i] = new TFrameLoggingView(Names[i], &Log);
      pRoot->AddSubview(pViews[i]);
    }
    // Made in every case, also where it stays unused, and held here until an action puts it into
    // the tree.
    TPtr<TFrameLoggingView> pAdded = new TFrameLoggingView("e", &Log);
    TView* pParent = pRoot.Object();
    switch (Case.mAction)
    {
    case kNothing:
      break;
    case kRemoveItself:
      pViews[1]->mAction = [pParent, &pViews] { pParent->RemoveSubview(pViews[1]); };
      break;
    case kRemoveEarlier:
      pViews[1]->mAction = [pParent, &pViews] { pParent->RemoveSubview(pViews[0]); };
      break;
    case kRemoveLater:
      pViews[1]->mAction = [pParent, &pViews] { pParent->RemoveSubview(pViews[2]); };
      break;
    case kInsertFirst:
      pViews[1]->mAction = [pParent, &pAdded] { pParent->InsertSubview(pAdded.Object(), 0); };
      break;
    case kAppend:
      pViews[1]->mAction = [pParent, &pAdded] { pParent->AddSubview(pAdded.Object()); };
      break;
    }
    // The host changes the value the last view shows; the same pass brings
    // it to the view.
    sHostValue = 1;
    // Bound to "d", which no case removes and which comes after the change in the list. It starts
    // with 1, so a 2 proves that the walk got that far.
    TConstLinkedViewValue<int>* pValue = new TConstLinkedViewValue<int>(pViews[3], &SHostValue);
    sHostValue = 2;
    pRoot->UpdateLinkedValues();
    EXPECT_EQ(Log, Case.mVisited);
    EXPECT_EQ(pValue->Value(), 2);

    // The next pass walks the changed list as it is.
    Log.clear();
    sHostValue = 3;
    pRoot->UpdateLinkedValues();
    EXPECT_EQ(pValue->Value(), 3);
    // Built from the list as it now stands: after "b" removed itself it is root, a, c, d; after
    // the insertion it is root, e, a, b, c, d.
    TCallLog Expected = { "root" };
    for (int i = 0; i < pRoot->Subviews().Size(); ++i)
    {
      // The cast holds because every view added to this root is a TFrameLoggingView.
      Expected.push_back(static_cast<TFrameLoggingView*>(pRoot->Subviews()[i].Object())->mName);
    }
    EXPECT_EQ(Log, Expected);
  }
}

TEST_F(TViewTreeTest, FrameWalkReachesEveryViewWithSomethingToUpdate)
{
  // Plain panels around a view that shows a host value and one that
  // animates; the walk skips what has nothing, never what has something.
  enum TChange { kNone, kMoveValueView, kRemoveAndAddBranch, kHideBranch, kStopAnimating };
  // The value and the animation sit in different branches, so each case shows that a change to one
  // leaves the other working. A hidden branch is not refreshed: its value stays 1.
  const struct
  {
    const char* mName;
    TChange mChange;
    bool mValueFollows;
    TCallLog mAnimated;
  } Cases[] = {
    { "as built", kNone, true, { "animated" } },
    { "value view moved to another panel", kMoveValueView, true, { "animated" } },
    { "branch removed and added again", kRemoveAndAddBranch, true, { "animated" } },
    { "branch hidden", kHideBranch, false, { "animated" } },
    { "animation ended", kStopAnimating, true, {} },
  };
  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    TCallLog Log;
    TPtr<TView> pRoot = new TView;
    TView* pBranch = new TView;
    pRoot->AddSubview(pBranch);
    TView* pPanel = new TView;
    pBranch->AddSubview(pPanel);
    TView* pOtherPanel = new TView;
    pRoot->AddSubview(pOtherPanel);
    for (int i = 0; i < 3; ++i)
    {
      pPanel->AddSubview(new TView);
    }
    // Held here as well, because the move takes the view out of one panel and into another.
    TPtr<TView> pValueView = new TView;
    pPanel->AddSubview(pValueView.Object());
    sHostValue = 1;
    TConstLinkedViewValue<int>* pValue =
      new TConstLinkedViewValue<int>(pValueView.Object(), &SHostValue);
    TFrameLoggingView* pAnimated = new TFrameLoggingView("animated", &Log);
    pOtherPanel->AddSubview(pAnimated);

    switch (Case.mChange)
    {
    case kNone:
      break;
    case kMoveValueView:
      // The way to the value now leads through the other panel, which had no value below it
      // before.
      pOtherPanel->AddSubview(pValueView.Object());
      break;
    case kRemoveAndAddBranch:
    {
      // Removing the branch drops the root's reference; without this one the branch could be
      // destroyed before it is added again.
      const TPtr<TView> pHold(pBranch);
      pRoot->RemoveSubview(pBranch);
      pRoot->AddSubview(pBranch);
      break;
    }
    case kHideBranch:
      pBranch->SetVisible(false);
      break;
    case kStopAnimating:
      // The view stays in the tree but no longer asks for frames, so the log stays empty while the
      // value still follows.
      pAnimated->SetWantsFrameUpdates(false);
      break;
    }
    // The host changes the value; the next frame shows it.
    sHostValue = 2;
    pRoot->UpdateLinkedValues();
    EXPECT_EQ(pValue->Value(), Case.mValueFollows ? 2 : 1);
    EXPECT_EQ(Log, Case.mAnimated);
  }
}
