/*
 * Exercises the list view through its public calls and through mouse, key, wheel, drag and timer
 * entry points, then checks geometry, selection, filtering and drawing. A logging subclass writes
 * hooks and selection notifications into one log, so a test can compare their order across both
 * channels. The fixture owns a 300 by 300 root view and creates the event queue and timer
 * dispatcher before any list exists. Expected positions rest on rows 13 pixels high, and most
 * lists are 100 pixels wide. Drag state and mouse capture are static, so they have to be ended
 * before a test's views go away.
 */
#include "Framework/Views/Test/ControlsTestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/MouseEvent.h"
#include "Framework/Application/Source/TimerDispatcher.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/ListView.h"
#include "Framework/Views/Source/ScrollBar.h"
#include "Framework/Views/Source/Scroller.h"
#include "Framework/Views/Source/TextField.h"

#include <string>
#include <vector>

namespace
{
  typedef TKeyboardKey K;

  TList<TString> SNumbered(int Count)
  {
    TList<TString> Items;
    for (int i = 0; i < Count; ++i)
    {
      Items.Append(TString(std::to_string(i).c_str()));
    }
    return Items;
  }

  // Copies into a standard vector, so that a whole list can be compared in one expectation and its
  // elements printed on failure.
  std::vector<int> SVector(const TList<int>& List)
  {
    std::vector<int> Out;
    for (int i = 0; i < List.Size(); ++i)
    {
      Out.push_back(List[i]);
    }
    return Out;
  }

  std::vector<std::string> SStrings(const TList<TString>& List)
  {
    std::vector<std::string> Out;
    for (int i = 0; i < List.Size(); ++i)
    {
      Out.push_back(List[i].StdCString(TString::kUtf8));
    }
    return Out;
  }

  // Records the hooks and the selection notifications in order.
  class TLoggingList : public TListView
  {
  public:
    // Direct delivery puts the notifications into mLog in their true order relative to the hooks.
    // A delayed delivery would arrive after the test had already compared the log.
    TLoggingList(const TList<TString>& Items, bool ByRows) : TListView(Items, ByRows)
    {
      mpObserver = TPtr<TForwardingObserver<TLoggingList> >(
        new TForwardingObserver<TLoggingList>(this, &TLoggingList::OnBang));
      SelectionChanged()->AddObserver(TObservable::TObserverCallback(mpObserver.Object(),
        &TForwardingObserver<TLoggingList>::OnNotification), TObservable::kDeliverDirect);
    }
    // The callback holds a plain pointer to the observer, so it is removed here, while mpObserver
    // still keeps that object alive.
    ~TLoggingList() override { SelectionChanged()->RemoveObserver(mpObserver.Object()); }

    void OnSelectionChanged() override { mLog.push_back("Selection"); }
    void OnItemClicked(int Index, int Flags) override
    {
      mLog.push_back("Clicked" + std::to_string(Index));
    }
    void OnItemActivated(int Index, int Flags) override
    {
      mLog.push_back("Activated" + std::to_string(Index));
    }
    // Other messages are dropped, so an expected log needs to name just the two that bracket a
    // change.
    void OnBang(TObservable*, int Message)
    {
      if (Message == TObservable::kWillChange || Message == TObservable::kChanged)
      {
        mLog.push_back(Message == TObservable::kWillChange ? "Will" : "Changed");
      }
    }

    std::vector<std::string> mLog;
    TPtr<TForwardingObserver<TLoggingList> > mpObserver;
  };

  class TListViewTest : public TViewTest
  {
  protected:
    // The queue and the dispatcher come before the root and its views; TearDown undoes this in
    // reverse.
    void SetUp() override
    {
      TViewTest::SetUp();
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
      mpRoot = new TMainFrameView();
      mpRoot->SetSize(300, 300);
    }
    void TearDown() override
    {
      // The capture may still point to a view below mpRoot, so it ends before the root is
      // released. The dispatcher and the queue go last, after the views that could use them.
      TGuiEventTarget::EndMouseCapture(0, 0, 0);
      mpRoot = nullptr;
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TViewTest::TearDown();
    }

    TLoggingList* Make(const TList<TString>& Items, int Height, bool ByRows = true)
    {
      return SAdd(mpRoot.Object(), new TLoggingList(Items, ByRows), 0, 0, 100, Height);
    }
    // A press and release of the left button as the window delivers them.
    void Click(int X, int Y, int Flags = 0)
    {
      mpRoot->HandleMouseEvent(X, Y, TMouseEvent::kLeftButtonDown, Flags | kMouseFlagLeftButton);
      mpRoot->HandleMouseEvent(X, Y, TMouseEvent::kLeftButtonUp, Flags);
    }
    // Calls the list's key handler directly, without focus or routing through the root. The result
    // tells whether the list handled the key.
    static bool Press(TListView* pList, int ScanCode, int Modifiers = 0, bool Repeat = false)
    {
      return pList->OnKey(K(ScanCode, Modifiers), TKeyboardEvent::kKeyDown, Repeat);
    }

    TPtr<TMainFrameView> mpRoot;
  };
}

TEST_F(TListViewTest, RowModeGeometryAndScrollBar)
{
  TLoggingList* pList = Make(gTextList({ "a", "b", "c" }), 30);
  // 30 / 13 gives two full rows; the 4 pixels left over do not count as a row.
  EXPECT_EQ(pList->NumberOfVisibleRows(), 2);
  pList->ScrollToRow(5);
  // Row 5 is clamped to the last position that still fills the view: 3 items - 2 visible rows = 1.
  EXPECT_EQ(pList->FirstVisibleRow(), 1);
  EXPECT_EQ(pList->ScrollBar()->ScrollPosition(), 1);
  EXPECT_EQ(pList->ScrollBar()->VisibleLength(), 2);
  EXPECT_EQ(pList->ScrollBar()->TotalLength(), 3);
  EXPECT_FALSE(pList->ScrollBar()->IsHidden());
  // The bar takes 16 of the 100 pixels, so x = 90 further down lies on the bar and hits no item.
  EXPECT_EQ(pList->ContentWidth(), 84);
  // Row 0 of the view now shows item 1.
  EXPECT_EQ(pList->ItemAtPoint(10, 5), 1);
  EXPECT_EQ(pList->ItemAtPoint(10, 20), 2);
  EXPECT_EQ(pList->ItemAtPoint(90, 5), -1);

  // Two items fit: the bar hides and the rows take the whole width.
  pList->SetItems(gTextList({ "a", "b" }));
  EXPECT_TRUE(pList->ScrollBar()->IsHidden());
  EXPECT_EQ(pList->ContentWidth(), 100);
  // The old first row 1 would leave an empty row at the bottom, so it falls back to 0.
  EXPECT_EQ(pList->FirstVisibleRow(), 0);
}

TEST_F(TListViewTest, PixelModeRangeAndOffsets)
{
  TLoggingList* pList = Make(SNumbered(100), 130, false);
  // In this mode the scroll bar counts pixels: 100 items * 13 = 1300, with the view height of 130
  // as the page.
  EXPECT_EQ(pList->ScrollRange(), 1300);
  EXPECT_EQ(pList->ScrollPage(), 130);
  // Ten rows fit exactly, but a scrolled view can show a part of a row at either edge, so the
  // count is 130 / 13 + 2.
  EXPECT_EQ(pList->NumberOfVisibleRows(), 12);
  pList->SetScrollPosition(5000);
  // The largest offset is range minus page, 1300 - 130 = 1170.
  EXPECT_EQ(pList->PixelScrollOffset(), 1170);
  pList->SetScrollPosition(200);
  // 200 / 13 is 15, with 195 pixels above that row.
  EXPECT_EQ(pList->FirstVisibleRow(), 15);
  // Offset 200 is 5 pixels into row 15.
  EXPECT_EQ(pList->ItemAtPoint(10, 0), 15);
  // 200 + 8 = 208 = 16 * 13, the first pixel of row 16.
  EXPECT_EQ(pList->ItemAtPoint(10, 8), 16);
  // Row 0 here means the first row shown, not item 0; its top lies above the view by the 5 hidden
  // pixels.
  EXPECT_EQ(pList->RowRect(0).Top(), -5);
  // The wheel moves by a row height, by a page with a modifier.
  pList->OnMouseWheelDown(10, 10, 0);
  // 200 + 13. The position need not land on a row boundary.
  EXPECT_EQ(pList->PixelScrollOffset(), 213);
  pList->OnMouseWheelUp(10, 10, kMouseFlagShift);
  // A page is the 12 visible rows counted above, so the offset goes from 213 to 57.
  EXPECT_EQ(pList->PixelScrollOffset(), 213 - 12 * 13);
}

TEST_F(TListViewTest, SelectionNotifiesAroundTheHook)
{
  TLoggingList* pList = Make(SNumbered(10), 130);
  pList->SelectItem(3);
  // The hook runs between the two notifications, so an observer hears of the change after the
  // subclass has handled it.
  EXPECT_EQ(pList->mLog, (std::vector<std::string>{ "Will", "Selection", "Changed" }));
  pList->mLog.clear();
  // Selecting what is already selected is no change and must stay silent.
  pList->SelectItem(3);
  EXPECT_TRUE(pList->mLog.empty());
  pList->SelectItem(99);
  // An index past the end is clamped to the last item, while a negative one clears the selection.
  EXPECT_EQ(pList->SelectedItem(), 9);
  pList->SelectItem(-5);
  EXPECT_FALSE(pList->HasSelection());
  // Clearing leaves the anchor at 0, a usable start for a later range, and sets the cursor to -1
  // for no current item.
  EXPECT_EQ(pList->AnchorIndex(), 0);
  EXPECT_EQ(pList->CursorIndex(), -1);

  // Switching multiple selection off keeps the highest index.
  pList->SetMultipleSelection(true);
  pList->SetSelection(TList<int>().Append(9).Append(2).Append(5));
  // The selection is kept sorted whatever the order of the argument; the cursor follows the last
  // index given, here 5.
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 2, 5, 9 }));
  EXPECT_EQ(pList->CursorIndex(), 5);
  pList->SetMultipleSelection(false);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 9 }));
  // The cursor moves from 5 to the surviving index, as it may not stay on an item that is no
  // longer selected.
  EXPECT_EQ(pList->CursorIndex(), 9);

  // Fewer items drop the selected indices beyond the end.
  pList->SetMultipleSelection(true);
  pList->SetSelection(TList<int>().Append(1).Append(8));
  pList->mLog.clear();
  pList->SetItems(SNumbered(5));
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 1 }));
  // Dropping index 8 is reported as one selection change, with the same bracketing as a selection
  // made by a call.
  EXPECT_EQ(pList->mLog, (std::vector<std::string>{ "Will", "Selection", "Changed" }));
}

TEST_F(TListViewTest, ClickRules)
{
  TLoggingList* pList = Make(SNumbered(10), 130);
  // A click selects the item alone; the release does nothing more.
  Click(10, 3 * 13 + 2);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 3 }));
  EXPECT_EQ(pList->mLog,
    (std::vector<std::string>{ "Will", "Selection", "Changed", "Clicked3" }));

  pList->SetMultipleSelection(true);
  // Shift-click: the range from the anchor.
  Click(10, 6 * 13 + 2, kMouseFlagShift);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 3, 4, 5, 6 }));
  // A press on one of several keeps them; the release selects it alone.
  pList->mLog.clear();
  // Press and release are sent separately to check the state in between. Reducing the selection on
  // the press would make it impossible to drag several items.
  mpRoot->HandleMouseEvent(10, 4 * 13 + 2, TMouseEvent::kLeftButtonDown, kMouseFlagLeftButton);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 3, 4, 5, 6 }));
  mpRoot->HandleMouseEvent(10, 4 * 13 + 2, TMouseEvent::kLeftButtonUp, 0);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 4 }));
  // Control toggles on the release and leaves the anchor.
  Click(10, 8 * 13 + 2, kMouseFlagControl);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 4, 8 }));
  // The plain release on 4 had set the anchor; adding 8 with Control must not move it.
  EXPECT_EQ(pList->AnchorIndex(), 4);
  Click(10, 4 * 13 + 2, kMouseFlagControl);
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 8 }));

  // A double click activates; a click below the items selects nothing.
  pList->mLog.clear();
  mpRoot->HandleMouseEvent(10, 2 * 13 + 2, TMouseEvent::kLeftButtonDoubleClick,
    kMouseFlagLeftButton);
  mpRoot->HandleMouseEvent(10, 2 * 13 + 2, TMouseEvent::kLeftButtonUp, 0);
  // Checks the last entry after the release, so the release must log nothing behind the
  // activation.
  EXPECT_EQ(pList->mLog.back(), "Activated2");
  pList->SetItems(SNumbered(2));
  // Clears first, so that a selection found afterwards could come from the click alone. With two
  // items the rows end at y = 26, far above 100.
  pList->DeselectAll();
  Click(10, 100);
  EXPECT_FALSE(pList->HasSelection());
}

TEST_F(TListViewTest, Keys)
{
  // 52 pixels hold four rows, the step that Prior and Next use below.
  TLoggingList* pList = Make(SNumbered(10), 52);
  // Up without a current item selects the last, Down the first.
  EXPECT_TRUE(Press(pList, K::kKeyUp));
  EXPECT_EQ(pList->SelectedItem(), 9);
  // Item 9 is scrolled just into view as the last of four rows: 9 - 3 = 6.
  EXPECT_EQ(pList->FirstVisibleRow(), 6);
  pList->SelectItem(-1);
  EXPECT_TRUE(Press(pList, K::kKeyDown));
  EXPECT_EQ(pList->SelectedItem(), 0);
  // Prior and Next move by the visible rows and stop at the ends.
  Press(pList, K::kKeyNext);
  // 0 + 4. The next two presses reach 8 and then stop at 9 instead of 12.
  EXPECT_EQ(pList->SelectedItem(), 4);
  Press(pList, K::kKeyNext);
  Press(pList, K::kKeyNext);
  EXPECT_EQ(pList->SelectedItem(), 9);
  Press(pList, K::kKeyPrior);
  // 9 - 4 = 5: the step counts from the selected item, not from the rows shown.
  EXPECT_EQ(pList->SelectedItem(), 5);
  Press(pList, K::kKeyHome);
  EXPECT_EQ(pList->SelectedItem(), 0);
  EXPECT_EQ(pList->FirstVisibleRow(), 0);

  // Shift+Down: nothing with a single selection, a range with multiple.
  EXPECT_FALSE(Press(pList, K::kKeyDown, K::kShift));
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 0 }));
  pList->SetMultipleSelection(true);
  EXPECT_TRUE(Press(pList, K::kKeyDown, K::kShift));
  EXPECT_TRUE(Press(pList, K::kKeyDown, K::kShift));
  // The anchor stays at 0 while the cursor moves down by one for each press.
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 0, 1, 2 }));

  // Return activates the last selected item; without a selection it is not handled.
  pList->mLog.clear();
  EXPECT_TRUE(Press(pList, K::kKeyReturn));
  EXPECT_EQ(pList->mLog, (std::vector<std::string>{ "Activated2" }));
  // A held Return is consumed but does not activate again: the log keeps its single entry.
  EXPECT_TRUE(Press(pList, K::kKeyReturn, 0, true));
  EXPECT_EQ(pList->mLog.size(), 1u);
  pList->DeselectAll();
  EXPECT_FALSE(Press(pList, K::kKeyReturn));
  // Left counts as handled even with nothing selected, unlike Return above and the letter below.
  EXPECT_TRUE(Press(pList, K::kKeyLeft));
  EXPECT_FALSE(Press(pList, K::kKeyA));
}

TEST_F(TListViewTest, SearchFilter)
{
  TLoggingList* pList = Make(gTextList({ "Alpha", "beta", "Gamma" }), 130);
  // Hidden, the search field does not filter.
  pList->SetSearchText(TString("g"));
  EXPECT_EQ(pList->NumberOfItems(), 3);
  // Cleared before the field is shown, so that the checks below start without a filter.
  pList->SetSearchText(TString());
  pList->ShowSearchField();
  // The items start below the search row, whose parts are placed in list coordinates. The field
  // covers x from 1 up to 83, and the button starts at 84.
  EXPECT_EQ(pList->ItemAreaTop(), 18);
  EXPECT_EQ(pList->SearchField()->Position(), TPointT<int>(1, 1));
  EXPECT_EQ(pList->SearchField()->Size(), TPointT<int>(82, 16));
  EXPECT_EQ(pList->ClearSearchButton()->Position(), TPointT<int>(84, 0));
  struct TCase
  {
    const char* mText;
    std::vector<std::string> mShown;
  };
  // Text matches anywhere in an item and without regard to case. A star typed at one end does not
  // tie the other end to the item: "a*" still finds "beta". "l?h" finds "Alpha" because ? stands
  // for exactly one character, here the p.
  const TCase Cases[] = {
    { "a", { "Alpha", "beta", "Gamma" } },
    { "*a", { "Alpha", "beta", "Gamma" } },
    { "a*", { "Alpha", "beta", "Gamma" } },
    { "g*", { "Gamma" } },
    { "l?h", { "Alpha" } },
    { "?", { "Alpha", "beta", "Gamma" } },
    { "*", { "Alpha", "beta", "Gamma" } },
    { "x", { } },
  };
  for (const TCase& Case : Cases)
  {
    pList->SetSearchText(TString(Case.mText));
    EXPECT_EQ(SStrings(pList->Items()), Case.mShown) << Case.mText;
  }
  // The last case left "x" in the field, and the pattern shows the stars put around it. An empty
  // text is the separate case that filters nothing.
  EXPECT_EQ(pList->SearchPattern(), TString("*x*"));

  pList->SetSearchText(TString("e"));
  EXPECT_EQ(SStrings(pList->Items()), (std::vector<std::string>{ "beta" }));
  // Maps a shown row back to the full list: "beta" is row 0 now and was item 1. An index beyond
  // the shown rows gives -1, and without a filter the index maps to itself.
  EXPECT_EQ(pList->UnfilteredIndex(0), 1);
  EXPECT_EQ(pList->UnfilteredIndex(1), -1);
  pList->SetSearchText(TString());
  EXPECT_EQ(pList->UnfilteredIndex(2), 2);

  // A single selection follows its text, or goes when it is filtered out.
  pList->SelectItem(2);
  pList->SetSearchText(TString("m"));
  // Of the three items "Gamma" alone contains an m, so its index drops from 2 to 0. Keeping the
  // number would have left the selection pointing past the end.
  EXPECT_EQ(pList->SelectedItem(), 0);
  EXPECT_EQ(pList->SelectedItemText(), TString("Gamma"));
  pList->SetSearchText(TString());
  pList->SelectItem(1);
  pList->SetSearchText(TString("ga"));
  // "beta" was selected and does not contain "ga".
  EXPECT_FALSE(pList->HasSelection());
  // The clear button shows everything again without reselecting.
  Click(90, 8);
  EXPECT_EQ(pList->SearchText(), TString());
  EXPECT_EQ(pList->NumberOfItems(), 3);
  EXPECT_FALSE(pList->HasSelection());
}

TEST_F(TListViewTest, SelectionHighlightsFollowRuns)
{
  TLoggingList* pList = Make(SNumbered(10), 130);
  pList->SetMultipleSelection(true);
  pList->SelectRange(2, 3);
  TList<TRectT<int> > Boxes = pList->SelectionHighlights();
  ASSERT_EQ(Boxes.Size(), 1);
  // Adjacent rows share one box: top 2 * 13 = 26, height 2 * 13 + 1 = 27. The extra pixel reaches
  // into the row below.
  EXPECT_EQ(Boxes[0], TRectT<int>(0, 26, 100, 27));
  pList->SetSelection(TList<int>().Append(2).Append(4));
  Boxes = pList->SelectionHighlights();
  // Row 3 between them is not selected, so each row gets a box of its own, 13 + 1 pixels high.
  ASSERT_EQ(Boxes.Size(), 2);
  EXPECT_EQ(Boxes[0], TRectT<int>(0, 26, 100, 14));
  EXPECT_EQ(Boxes[1], TRectT<int>(0, 52, 100, 14));
}

// A scroller and a list inside it both want the wheel; the list wins as long as it has something
// to scroll.
TEST_F(TListViewTest, ListUnderThePointerKeepsTheWheel)
{
  TPtr<TScrollerView> pScroller(new TScrollerView(0, 2, 0, 0));
  TScrollableContentView* pContent = new TScrollableContentView();
  pContent->SetSize(100, 400);
  pScroller->SetContentView(pContent);
  pScroller->SetSize(120, 100);
  TListView* pList = SAdd(pContent, new TListView(SNumbered(20), true), 0, 0, 100, 52);
  EXPECT_EQ(pScroller->InnermostListViewAt(10, 10), pList);
  // y = 80 is inside the content but below the list, which ends at 52.
  EXPECT_EQ(pScroller->InnermostListViewAt(10, 80), nullptr);
  // Over a list that can scroll the scroller leaves the wheel to it.
  EXPECT_FALSE(pScroller->OnMouseWheelDown(10, 10, 0));
  // The same event sent through normal routing reaches the list, which moves by one row while the
  // scroller stays put.
  EXPECT_TRUE(pScroller->HandleMouseEvent(10, 10, TMouseEvent::kWheelDown, 0));
  EXPECT_EQ(pList->FirstVisibleRow(), 1);
  EXPECT_EQ(pScroller->VerticalScrollPosition(), 0);
  // A list whose items all fit does not keep it.
  pList->SetItems(SNumbered(3));
  EXPECT_TRUE(pScroller->OnMouseWheelDown(10, 10, 0));
  EXPECT_GT(pScroller->VerticalScrollPosition(), 0);
}

namespace
{
  // Content that stays in its list, so the list scrolls while it hovers.
  class TStayingContent : public TDragContent
  {
  public:
    explicit TStayingContent(TGuiEventTarget* pSource)
      : TDragContent(pSource, TString("Rows"), TList<TDragImage>())
    {
    }
    bool StaysInSourceView() const override { return true; }
  };

  class TDraggingList : public TLoggingList
  {
  public:
    TDraggingList(const TList<TString>& Items) : TLoggingList(Items, true) { }

    // The value set here must arrive unchanged in CreateDragContent; the log entry there shows
    // both it and the number of dragged items.
    bool CanDragItems(const TList<int>& Indices, int& Value) override
    {
      Value = 7;
      return true;
    }
    TDragContent* CreateDragContent(const TList<int>& Indices, int Value) override
    {
      mLog.push_back("Content" + std::to_string(Indices.Size()) + "/" + std::to_string(Value));
      return new TStayingContent(this);
    }
    bool AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation) override
    {
      return true;
    }
    // Row is the insertion row worked out by the list; logging it lets the test check that
    // arithmetic.
    void OnDropItems(int X, int Y, TDragContent* pContent, int Operation, int Row) override
    {
      mLog.push_back("DropRow" + std::to_string(Row));
    }
    // OnTimer gets no position and works from the stored one, so the test sets it in place of real
    // mouse moves.
    void SetLastMouse(int X, int Y) { mLastMousePosition = TPointT<int>(X, Y); }
  };
}

TEST_F(TListViewTest, DragSourceAutoScrollAndDropRow)
{
  TDraggingList* pList = SAdd(mpRoot.Object(), new TDraggingList(SNumbered(20)), 0, 0, 100, 52);
  pList->SetMultipleSelection(true);
  pList->SelectRange(1, 2);
  // A press on a selected item and a move past the gesture distance drag the
  // selection (straight to the list: a focusing click on several selected
  // items would be swallowed).
  pList->HandleMouseEventOfTarget(10, 13 + 2, TMouseEvent::kLeftButtonDown,
    kMouseFlagLeftButton);
  ASSERT_TRUE(pList->HasMouseCapture());
  EXPECT_TRUE(pList->OnMouseDrag(10, 13 + 12, kMouseFlagLeftButton));
  ASSERT_TRUE(TGuiEventTarget::SIsDragging());
  EXPECT_EQ(pList->mLog.back(), "Content2/7");
  EXPECT_EQ(SVector(pList->SelectedItems()), (std::vector<int>{ 1, 2 }));
  // Once the drag runs, the list must have given up the capture it took on the press.
  EXPECT_FALSE(pList->HasMouseCapture());

  // Hovering starts the 120 ms timer; below the list each tick scrolls a row.
  pList->OnDragOver(10, 60, TGuiEventTarget::SDragContent());
  EXPECT_TRUE(pList->IsTimerRunning());
  pList->SetLastMouse(10, 60);
  // Ticks are called by hand, so the test does not wait for the timer. y = 60 is below the list's
  // 52 pixels, and two ticks move the first row from 0 to 2.
  pList->OnTimer();
  pList->OnTimer();
  EXPECT_EQ(pList->FirstVisibleRow(), 2);
  // Back inside the rows a tick scrolls nothing, so the first row stays 2.
  pList->SetLastMouse(10, 20);
  pList->OnTimer();
  EXPECT_EQ(pList->FirstVisibleRow(), 2);

  // The drop row counts from the first visible row, at most the item count.
  pList->OnDrop(10, 13 + 2, TGuiEventTarget::SDragContent(), TGuiEventTarget::kMove);
  // y = 15 is row 1 of the view, and 2 rows are scrolled away: 1 + 2 = 3.
  EXPECT_EQ(pList->mLog.back(), "DropRow3");
  EXPECT_FALSE(pList->IsTimerRunning());
  pList->SetItems(SNumbered(3));
  pList->OnDrop(10, 50, TGuiEventTarget::SDragContent(), TGuiEventTarget::kMove);
  // Row 3 equals the item count here, which means a drop behind the last item.
  EXPECT_EQ(pList->mLog.back(), "DropRow3");
  // The drag is static state with this list as its source, so it must end before the list goes
  // away and the next test starts.
  TGuiEventTarget::SCancelDrag();
}

namespace
{
  class TListViewDrawingTest : public TControlsTest
  {
  protected:
    void SetUp() override
    {
      TControlsTest::SetUp();
      SWriteIcon(TSkinTestEnvironment::sResources + "Skin/Icons/Clear.bmp", 9, 9);
      gCreateApplicationEventQueue();
      gCreateTimerDispatcher();
    }
    void TearDown() override
    {
      // Taken down in the reverse order of SetUp, with the base fixture last because its SetUp ran
      // first.
      gDestroyTimerDispatcher();
      gDestroyApplicationEventQueue();
      TControlsTest::TearDown();
    }
  };
}

TEST_F(TListViewDrawingTest, RowsSelectionAndToolTips)
{
  const TList<TString> Items = gTextList({ "ab",
    "a text far too wide for a list of one hundred pixels", "cd" });
  TListView* pList = SAdd(mpRoot.Object(), new TListView(Items, true), 0, 0, 100, 60);
  // No mouse move has reached the list yet, so there is no item to give a text.
  EXPECT_TRUE(pList->ToolTipText().IsEmpty());
  pList->HandleMouseEventOfTarget(10, 13 + 4, TMouseEvent::kMoved, 0);
  // The tool tip gives the full text where the row is too narrow for it. "ab" fits and needs none,
  // and y = 50 is below the three rows, which end at 39.
  EXPECT_EQ(pList->ToolTipText(), Items[1]);
  pList->HandleMouseEventOfTarget(10, 4, TMouseEvent::kMoved, 0);
  EXPECT_TRUE(pList->ToolTipText().IsEmpty());
  pList->HandleMouseEventOfTarget(10, 50, TMouseEvent::kMoved, 0);
  EXPECT_TRUE(pList->ToolTipText().IsEmpty());

  pList->SelectItem(1);
  TPtr<GraphicsTest::TMemorySurface> pSurface = SSurface(100, 60);
  pList->Draw(pSurface.Object());
  const TColor Back = gSkinColor(kMainBackColor);
  // Below the rows and beside the short texts: the background.
  EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(95, 50)), Back);
  EXPECT_EQ(pSurface->ColorAtPixel(TPointT<int>(95, 6)), Back);
  // The selected row is highlighted across its width.
  EXPECT_NE(pSurface->ColorAtPixel(TPointT<int>(95, 13 + 6)), Back);
  // The long text is drawn in the row, shortened to fit.
  int TextPixels = 0;
  for (int x = 0; x < 100; ++x)
  {
    TextPixels += pSurface->ColorAtPixel(TPointT<int>(x, 6)) != Back;
  }
  EXPECT_GT(TextPixels, 0);
}
