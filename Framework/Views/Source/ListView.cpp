/*
 * Shows a scrollable list of text rows with single or multiple selection, mouse and keyboard
 * control, drag and drop and an optional search field. mAllItems holds every entry, while mItems
 * holds what the filter leaves, so row indices refer to the filtered list. The scroll position
 * lives in mFirstVisibleRow and, when scrolling by pixels, also in mPixelScrollOffset; the scroll
 * bar reads it through links that RefreshScrollBar updates. mSelection has to stay sorted because
 * lookups use binary search. After a change of items, size or filter, the scroll position is
 * clamped along with the selection.
 */
#include "Framework/Views/Source/ListView.h"

#include "Framework/Application/Source/Bitmap.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/MouseEventHandler.h"
#include "Framework/Views/Source/ScrollBar.h"
#include "Framework/Views/Source/TextField.h"
#include "Framework/Views/Source/ViewWindow.h"

#include <algorithm>

namespace
{
  const int kSearchRowHeight = 18;
  const int kBarWidth = 16;

  // The mouse handler's current drop operation, a move without a window.
  int SCurrentDropOperation(TMainFrameView* pFrame)
  {
    TViewWindow* pWindow = pFrame ? dynamic_cast<TViewWindow*>(pFrame->Window()) : nullptr;
    if (pWindow)
    {
      if (const TPtr<TMouseEventHandler> pMouse = pWindow->MouseEventHandler())
      {
        return pMouse->DragOperation();
      }
    }
    return TGuiEventTarget::kMove;
  }

  // A missing icon leaves the clear button without a picture.
  TPtr<TRecolorableBitmap> gLoadClearIcon()
  {
    return gLoadOptionalBitmap<TRecolorableBitmap>("Icons/Clear.bmp");
  }
}

TListView::TListView(const TList<TString>& Items, bool ScrollByRows)
  : mItems(Items),
    mAllItems(Items),
    mFirstVisibleRow(0),
    mCursorIndex(-1),
    mAnchorIndex(0),
    mMultipleSelection(false),
    mAutoScrollWhileDragging(true),
    mIgnoreNextRelease(false),
    mpKeyFilterTarget(nullptr),
    mKeyFilterFunction(nullptr),
    mFontIndex(0),
    mRowHeight(13),
    mBackgroundColorIndex(kMainBackColor),
    mTextColorIndex(kMainFontColor),
    mScrollByRows(ScrollByRows),
    mPixelScrollOffset(0)
{
  SetEventOrder(0);
  SetDrawOrder(0);

  // The bar works on plain numbers from these three links, rows or pixels depending on
  // mScrollByRows. They are also kept in mBarLinks so that RefreshScrollBar can make them read the
  // list again.
  TLinkedViewValue<int>* pPosition = new TLinkedViewValue<int>(this,
    TFunctionPtr<int>(this, &TListView::ScrollPosition),
    TFunctionPtr<void, int>(this, &TListView::SetScrollPositionFromBar));
  TConstLinkedViewValue<int>* pPage =
    new TConstLinkedViewValue<int>(this, TFunctionPtr<int>(this, &TListView::ScrollPage));
  TConstLinkedViewValue<int>* pRange =
    new TConstLinkedViewValue<int>(this, TFunctionPtr<int>(this, &TListView::ScrollRange));
  mBarLinks.Append(pPosition);
  mBarLinks.Append(pPage);
  mBarLinks.Append(pRange);
  mpScrollBar = TPtr<TScrollBar>(new TScrollBar(pPosition, pPage, pRange,
    TScrollBarBase::kVertical, TBackgroundView::kNoBackground));
  mpScrollBar->SetAutoHide(true);
  if (!mScrollByRows)
  {
    // In pixel mode one step of the bar is one row, so SetRowHeight has to update the step as
    // well.
    mpScrollBar->SetStepSize(mRowHeight);
  }
  AddSubview(mpScrollBar.Object());

  mpSearchField = TPtr<TTextField>(new TTextField(&mSearchText,
    TBackgroundView::kBottomLine));
  // The value follows the typing, so OnSearchTextChanged can narrow the list before editing ends.
  mpSearchField->SetUpdatesValueWhileEditing(true);
  mpSearchField->SetVisible(false);
  mpSearchField->SetToolTipText(TStringTranslation::Translate(
    TString("Click and type to show matching entries only.")));
  mpSearchField->SetEmptyText(TStringTranslation::Translate(TString("Search")));
  mpSearchField->SetKeyHandler(this, &TListView::SOnSearchFieldKey);
  AddSubview(mpSearchField.Object());

  TPtr<TRecolorableBitmap> pPressed = gLoadClearIcon();
  TPtr<TRecolorableBitmap> pReleased = gLoadClearIcon();
  mpClearSearchButton = TPtr<TButton>(AddBitmapButton(TPointT<int>(0, 0),
    TPointT<int>(16, 16), pReleased.Object(), pPressed.Object(),
    TFunctionPtr<void>(this, &TListView::OnClearSearchClicked), TFunctionPtr<void>(), false));
  mpClearSearchButton->SetCursor(0);
  mpClearSearchButton->SetToolTipText(
    TStringTranslation::Translate(TString("Click to reset the search field.")));
  mpClearSearchButton->SetSize(16, 16);
  mpClearSearchButton->SetVisible(false);

  mpSearchTextObserver = TPtr<TForwardingObserver<TListView> >(
    new TForwardingObserver<TListView>(this, &TListView::OnSearchTextChanged));
  mSearchText.AddObserver(TObservable::TObserverCallback(mpSearchTextObserver.Object(),
    &TForwardingObserver<TListView>::OnNotification), TObservable::kDeliverDirect);
}

TListView::~TListView()
{
  // The observer forwards to this list, so it has to leave mSearchText before the list's members
  // are destroyed.
  mSearchText.RemoveObserver(mpSearchTextObserver.Object());
}

// -- items --------------------------------------------------------------------

void TListView::SetItems(const TList<TString>& Items)
{
  // The comparison is with the unfiltered list, so setting the same entries again leaves
  // selection, scroll position and filter alone.
  if (Items == mAllItems)
  {
    return;
  }
  mAllItems = Items;
  OnItemsChanged();
  ValidateSelection();
  ScrollSelectionIntoView();
  Invalidate();
  // A mouse button may be down while the items change. Its release would otherwise act on
  // whichever entry now lies under the mouse.
  mIgnoreNextRelease = true;
}

// -- selection ----------------------------------------------------------------

void TListView::NotifySelectionChanged(bool InvalidateView)
{
  // OnSelectionChanged() runs between the two notifications, so mSelection must already hold the
  // new state when this method is called.
  mSelectionChanged.NotifyWillChange();
  OnSelectionChanged();
  mSelectionChanged.NotifyChanged();
  if (InvalidateView)
  {
    Invalidate();
  }
}

void TListView::RepaintSelection()
{
  if (Width() <= 0 || Height() <= 0 || mSelection.IsEmpty())
  {
    return;
  }
  // Several selected rows can be scattered, so the whole view is repainted for them. A single row
  // needs only its box with 2 pixels around it; ItemRect is absolute while InvalidateRect gets
  // view coordinates, hence the subtraction of Origin.
  if (mSelection.Size() > 1)
  {
    Invalidate();
    return;
  }
  const TRectT<int> Row = ItemRect(mSelection.First());
  const TPointT<int> Origin = AbsolutePosition();
  InvalidateRect(TRectT<int>(Row.Left() - Origin.X() - 2, Row.Top() - Origin.Y() - 2,
    Row.Width() + 4, Row.Height() + 4));
}

void TListView::SelectItem(int Index)
{
  // Out-of-range values are clamped: with 5 items, 9 becomes 4 and -3 becomes -1, which stands for
  // no selection. In an empty list every index ends as -1.
  Index = std::max(-1, std::min(Index, NumberOfItems() - 1));
  if (mSelection.Size() == 1 && mSelection.First() == Index)
  {
    mCursorIndex = Index;
    return;
  }
  // The old row is marked for repainting here and the new one after the change. The second call
  // alone would leave the old highlight on screen.
  RepaintSelection();
  mSelection.Empty();
  if (Index == -1)
  {
    mAnchorIndex = 0;
    mCursorIndex = -1;
  }
  else
  {
    mSelection.Append(Index);
    mAnchorIndex = mCursorIndex = Index;
  }
  NotifySelectionChanged(false);
  RepaintSelection();
}

void TListView::DeselectAll()
{
  if (mSelection.IsEmpty())
  {
    return;
  }
  mSelection.Empty();
  mCursorIndex = -1;
  NotifySelectionChanged(true);
}

// Replaces the selection by Low to High inclusive, in ascending order as the binary search
// requires. The cursor goes to High, so callers whose moving end is the low one set mCursorIndex
// afterwards; that also covers the early return for an unchanged range. The anchor is left alone
// because it is the fixed end.
void TListView::SelectRange(int Low, int High)
{
  TList<int> Range;
  for (int i = Low; i <= High; ++i)
  {
    Range.Append(i);
  }
  if (Range == mSelection)
  {
    return;
  }
  mSelection = Range;
  mCursorIndex = High;
  NotifySelectionChanged(true);
}

void TListView::AddToSelection(int Index)
{
  if (IsSelected(Index))
  {
    return;
  }
  // Inserting at the lower bound keeps the order: 4 added to {2, 7} gives {2, 4, 7}.
  mSelection.Insert(Index, mSelection.FindLowerBound(Index));
  mCursorIndex = Index;
  NotifySelectionChanged(true);
}

void TListView::RemoveFromSelection(int Index)
{
  const int Position = mSelection.FindWithBinarySearch(Index);
  if (Position < 0)
  {
    return;
  }
  mSelection.Delete(Position);
  if (mCursorIndex == Index)
  {
    mCursorIndex = -1;
  }
  NotifySelectionChanged(true);
}

void TListView::SetSelection(const TList<int>& Indices)
{
  if (Indices.IsEmpty())
  {
    mCursorIndex = -1;
    if (!mSelection.IsEmpty())
    {
      mSelection.Empty();
      NotifySelectionChanged(true);
    }
    return;
  }
  // The selection is stored sorted, but the cursor follows the caller's order: {5, 2} becomes {2,
  // 5} with the cursor on 2. An unchanged selection still moves the cursor but sends no
  // notification.
  TList<int> Sorted = Indices;
  Sorted.Sort();
  const bool Changed = Sorted != mSelection;
  if (Changed)
  {
    mSelection = Sorted;
  }
  if (Indices.Size() == 1)
  {
    mAnchorIndex = Indices.First();
  }
  mCursorIndex = Indices.Last();
  if (Changed)
  {
    NotifySelectionChanged(true);
  }
}

bool TListView::IsSelected(int Index) const
{
  return mSelection.FindWithBinarySearch(Index) >= 0;
}

int TListView::FirstSelectedItem() const
{
  return mSelection.IsEmpty() ? -1 : mSelection.First();
}

int TListView::LastSelectedItem() const
{
  return mSelection.IsEmpty() ? -1 : mSelection.Last();
}

TString TListView::SelectedItemText() const
{
  const int Index = LastSelectedItem();
  return Index >= 0 && Index < mItems.Size() ? mItems[Index] : TString();
}

void TListView::SetMultipleSelection(bool Multiple)
{
  mMultipleSelection = Multiple;
  if (!Multiple && mSelection.Size() > 1)
  {
    // The selection is sorted, so this keeps the highest index and not the item clicked last.
    const int Kept = mSelection.Last();
    mSelection.Empty();
    mSelection.Append(Kept);
    mCursorIndex = Kept;
    NotifySelectionChanged(true);
  }
}

// Brings scroll position, cursor and selection back within the current number of items. Listeners
// are told once, and only if an index had to go. The loop runs backwards so that a deletion does
// not shift entries still to be checked.
void TListView::ValidateSelection()
{
  ClampScroll();
  const int Count = NumberOfItems();
  if (Count == 0)
  {
    if (!mSelection.IsEmpty())
    {
      DeselectAll();
    }
    return;
  }
  if (mCursorIndex >= Count)
  {
    mCursorIndex = -1;
  }
  bool Removed = false;
  for (int i = mSelection.Size() - 1; i >= 0; --i)
  {
    if (mSelection[i] < 0 || mSelection[i] >= Count)
    {
      mSelection.Delete(i);
      Removed = true;
    }
  }
  if (Removed)
  {
    NotifySelectionChanged(true);
  }
}

// -- geometry and scrolling ---------------------------------------------------

int TListView::ContentWidth() const
{
  // A bar that has hidden itself gives its strip back to the rows. Otherwise the maximum below
  // keeps the width positive in a view narrower than the bar.
  if (mpScrollBar->IsHidden() || !mpScrollBar->IsVisible())
  {
    return Width();
  }
  return std::max(1, Width() - mpScrollBar->Width());
}

int TListView::ItemAreaTop() const
{
  return AbsolutePosition().Y() + (IsSearchFieldVisible() ? kSearchRowHeight : 0);
}

int TListView::ItemAreaHeight() const
{
  return Height() - (IsSearchFieldVisible() ? kSearchRowHeight : 0);
}

int TListView::NumberOfVisibleRows() const
{
  if (Width() <= 0 || Height() <= 0)
  {
    return 1;
  }
  // Pixel scrolling can cut a row at both edges, so two more are counted: 100 pixels at 13 per row
  // hold 7 whole rows, but at offset 6 parts of 9 rows show. Scrolling by rows counts whole rows
  // only.
  const int Rows = ItemAreaHeight() / mRowHeight;
  return mScrollByRows ? Rows : std::min(Rows + 2, NumberOfItems());
}

TRectT<int> TListView::RowRect(int VisibleRow) const
{
  // In pixel mode the first row may begin above the item area: offset 30 with rows of 13 makes row
  // 2 the first one, at 26 - 30 = -4.
  const int Y = mScrollByRows ? ItemAreaTop() + VisibleRow * mRowHeight
    : ItemAreaTop() + (VisibleRow + mFirstVisibleRow) * mRowHeight - mPixelScrollOffset;
  return TRectT<int>(AbsolutePosition().X(), Y, ContentWidth(), mRowHeight);
}

TRectT<int> TListView::ItemRect(int Index) const
{
  return RowRect(Index - mFirstVisibleRow);
}

TRectT<int> TListView::ItemAreaRect() const
{
  return TRectT<int>(AbsolutePosition().X(), ItemAreaTop(), ContentWidth(),
    NumberOfVisibleRows() * mRowHeight);
}

int TListView::ItemAtPoint(int X, int Y) const
{
  if (!IsInsideItemArea(X, Y))
  {
    return -1;
  }
  int Index = -1;
  if (mScrollByRows)
  {
    const int Row = (Y - ItemAreaTop()) / mRowHeight;
    // Integer division rounds towards zero, so a point 5 pixels above the area would give row 0;
    // the test of the difference rules that out. The row limit excludes a row cut off at the
    // bottom.
    if (Y - ItemAreaTop() < 0 || Row >= NumberOfVisibleRows())
    {
      return -1;
    }
    Index = Row + mFirstVisibleRow;
  }
  else
  {
    const int Offset = Y + mPixelScrollOffset - ItemAreaTop();
    if (Offset < 0)
    {
      return -1;
    }
    Index = Offset / mRowHeight;
  }
  return Index >= 0 && Index < NumberOfItems() ? Index : -1;
}

bool TListView::IsInsideItemArea(int X, int Y) const
{
  for (int i = 0; i < Subviews().Size(); ++i)
  {
    // A visible child that covers the point takes it away from the rows. The exception is a scroll
    // bar that has hidden itself, whose strip belongs to the rows again.
    const TView* pChild = Subviews()[i].Object();
    if (pChild->IsVisible() && pChild->ContainsPoint(X, Y))
    {
      if (pChild != mpScrollBar.Object() || !mpScrollBar->IsHidden())
      {
        return false;
      }
    }
  }
  return IsInside(X, Y);
}

void TListView::ScrollToRow(int Row)
{
  // The inner maximum handles lists shorter than the view: 3 items with 7 visible rows give -4,
  // which is raised to 0.
  Row = std::max(0, std::min(Row, std::max(0, NumberOfItems() - NumberOfVisibleRows())));
  if (Row != mFirstVisibleRow)
  {
    mFirstVisibleRow = Row;
    RefreshScrollBar();
    OnScrolled();
    Invalidate();
  }
}

void TListView::ClampScroll()
{
  if (mScrollByRows)
  {
    mFirstVisibleRow = std::max(0, std::min(mFirstVisibleRow,
      std::max(0, NumberOfItems() - NumberOfVisibleRows())));
  }
  else
  {
    // The offset ends where the last row touches the bottom: 20 rows of 13 in 100 pixels allow 260
    // - 100 = 160. The first visible row is derived from it, 160 / 13 = 12.
    mPixelScrollOffset = std::max(0, std::min(mPixelScrollOffset,
      std::max(0, NumberOfItems() * mRowHeight - ItemAreaHeight())));
    mFirstVisibleRow = mPixelScrollOffset / mRowHeight;
  }
  // An anchor past the end would make the next Shift selection reach items that no longer exist.
  if (mAnchorIndex >= NumberOfItems())
  {
    mAnchorIndex = 0;
  }
  RefreshScrollBar();
}

void TListView::ScrollIntoView(int Index)
{
  // Scrolls no further than needed. With rows 10 to 16 in view, item 20 gives 20 - 7 + 1 = 14 and
  // becomes the last visible row; an item already in view moves nothing.
  if (mScrollByRows)
  {
    if (Index < mFirstVisibleRow)
    {
      ScrollToRow(Index);
    }
    else if (Index >= mFirstVisibleRow + NumberOfVisibleRows())
    {
      ScrollToRow(Index - NumberOfVisibleRows() + 1);
    }
    return;
  }
  const int Y = Index * mRowHeight;
  if (Y < mPixelScrollOffset)
  {
    SetScrollPosition(Y);
  }
  else if (mPixelScrollOffset + ItemAreaHeight() < Y + mRowHeight)
  {
    // Lines up the bottom edges: row 9 with 13 pixels per row in an area of 100 needs offset 117 +
    // 13 - 100 = 30.
    SetScrollPosition(Y + mRowHeight - ItemAreaHeight());
  }
}

void TListView::ScrollSelectionIntoView()
{
  if (HasSelection())
  {
    ScrollIntoView(LastSelectedItem());
  }
}

void TListView::ScrollSelectionToCentre()
{
  const int Item = LastSelectedItem();
  if (Item < mFirstVisibleRow || Item >= mFirstVisibleRow + NumberOfVisibleRows())
  {
    ScrollToRow(Item - NumberOfVisibleRows() / 2);
  }
  ValidateSelection();
}

void TListView::SetRowHeight(int Height)
{
  // The row height is used as a divisor, so it must stay above 0. Resized() then clamps the scroll
  // position for the new height.
  mRowHeight = std::max(1, Height);
  if (Width() > 0 && this->Height() > 0)
  {
    Resized();
  }
  if (!mScrollByRows)
  {
    mpScrollBar->SetStepSize(mRowHeight);
  }
}

// Position, page and range must use the same unit, rows or pixels, because the bar relates them to
// each other. For 20 rows of 13 pixels the range is 20 or 260.
int TListView::ScrollPosition() const
{
  return mScrollByRows ? mFirstVisibleRow : mPixelScrollOffset;
}

int TListView::ScrollPage() const
{
  if (mScrollByRows)
  {
    return NumberOfVisibleRows();
  }
  return Width() <= 0 || Height() <= 0 ? 1 : ItemAreaHeight();
}

int TListView::ScrollRange() const
{
  return mScrollByRows ? NumberOfItems() : NumberOfItems() * mRowHeight;
}

void TListView::SetScrollPosition(int Value)
{
  if (mScrollByRows)
  {
    ScrollToRow(Value);
    return;
  }
  mPixelScrollOffset = std::max(0, std::min(Value, std::max(0, ScrollRange() - ScrollPage())));
  // ScrollToRow, and with it OnScrolled(), is needed only when another row becomes the first one.
  // Movement within a row is covered by the refresh and repaint below.
  if (mPixelScrollOffset / mRowHeight != mFirstVisibleRow)
  {
    ScrollToRow(mPixelScrollOffset / mRowHeight);
  }
  RefreshScrollBar();
  Invalidate();
}

// -- other --------------------------------------------------------------------

void TListView::SetKeyFilter(void* pTarget, TKeyFilter Function)
{
  mpKeyFilterTarget = pTarget;
  mKeyFilterFunction = Function;
}

void TListView::StopAutoScroll()
{
  if (mAutoScrollWhileDragging && IsTimerRunning())
  {
    StopTimer();
  }
}

TRectT<int> TListView::FocusFrameRect() const
{
  const TRectT<int> Area = ItemAreaRect();
  return TRectT<int>(Area.Left(), Area.Top(), ContentWidth(), Area.Height());
}

bool TListView::SwallowsFocusClick(int X, int Y, int Flags)
{
  return mSelection.Size() > 1;
}

void TListView::OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot)
{
  RepaintSelection();
}

// -- mouse --------------------------------------------------------------------

bool TListView::WantsMouseCapture(int X, int Y, int Flags)
{
  return IsInsideItemArea(X, Y);
}

// Decides whether the press or the release does the selecting. A plain click, or Shift with one
// item selected, acts at once and leaves mIgnoreNextRelease set so that OnLeftMouseUp does nothing
// more. With several items selected, or with Control in multiple selection, the flag is cleared
// and the release does the work.
bool TListView::OnLeftMouseDown(int X, int Y, int Flags)
{
  mIgnoreNextRelease = true;
  const int Index = ItemAtPoint(X, Y);
  if (!IsInsideItemArea(X, Y) || (Flags & kMouseFlagAutoRepeat) || Index == -1)
  {
    return false;
  }
  // Selecting now would collapse the selection before OnMouseDrag could take all of its items
  // along.
  if (mSelection.Size() > 1)
  {
    mIgnoreNextRelease = false;
    return true;
  }
  if (mSelection.Size() == 1 && mMultipleSelection && (Flags & kMouseFlagShift))
  {
    SelectRange(std::min(mAnchorIndex, Index), std::max(mAnchorIndex, Index));
    // SelectRange leaves the cursor at the high end, but the clicked item is the moving end, which
    // is the low one for a click above the anchor.
    mCursorIndex = Index;
    return true;
  }
  if (!mMultipleSelection || !(Flags & kMouseFlagControl))
  {
    SelectItem(Index);
    OnItemClicked(Index, Flags);
    return true;
  }
  mIgnoreNextRelease = false;
  return true;
}

bool TListView::OnLeftMouseUp(int X, int Y, int Flags)
{
  // OnMouseDrag ends the capture when a drag begins, so the release that follows a drag stops here
  // and leaves the selection alone.
  if (!HasMouseCapture() || (Flags & kMouseFlagAutoRepeat))
  {
    return false;
  }
  if (mIgnoreNextRelease)
  {
    mIgnoreNextRelease = false;
    return false;
  }
  if (!IsInsideItemArea(X, Y))
  {
    return false;
  }
  const int Index = ItemAtPoint(X, Y);
  if (Index == -1)
  {
    return true;
  }
  if (HasSelection() && mMultipleSelection && (Flags & kMouseFlagShift))
  {
    SelectRange(std::min(mAnchorIndex, Index), std::max(mAnchorIndex, Index));
    mCursorIndex = Index;
    return true;
  }
  if (mMultipleSelection && (Flags & kMouseFlagControl))
  {
    // Control toggles the item and leaves the anchor where it was, so a later Shift click still
    // extends from the old anchor.
    if (IsSelected(Index))
    {
      RemoveFromSelection(Index);
    }
    else
    {
      AddToSelection(Index);
    }
    return true;
  }
  SelectItem(Index);
  OnItemClicked(Index, Flags);
  return true;
}

bool TListView::OnLeftMouseDoubleClick(int X, int Y, int Flags)
{
  const int Index = ItemAtPoint(X, Y);
  if (Index != -1)
  {
    SelectItem(Index);
    // The item is selected and about to be activated, so the release of the second click must not
    // count as another click.
    mIgnoreNextRelease = true;
    OnItemActivated(Index, Flags);
  }
  return false;
}

bool TListView::OnMouseDrag(int X, int Y, int Flags)
{
  if (!IsDragGesture(X, Y))
  {
    return false;
  }
  // The item under the press counts, not the one the mouse has reached by the time the movement
  // qualifies as a drag.
  const int Index = ItemAtPoint(mMouseCapturePosition.X(), mMouseCapturePosition.Y());
  if (Index == -1)
  {
    return false;
  }
  TList<int> Indices;
  // Dragging a selected item takes the whole selection along. Any other item is dragged alone and
  // becomes the selection only once the drag has begun.
  if (IsSelected(Index))
  {
    Indices = mSelection;
  }
  else
  {
    Indices.Append(Index);
  }
  int Value = 0;
  if (!CanDragItems(Indices, Value))
  {
    return false;
  }
  TPtr<TDragContent> pContent(CreateDragContent(Indices, Value));
  if (!pContent)
  {
    return false;
  }
  if (HasMouseCapture())
  {
    EndMouseCapture(X, Y, Flags);
  }
  SBeginDrag(pContent);
  SetSelection(Indices);
  return true;
}

bool TListView::OnMouseWheelUp(int X, int Y, int Flags)
{
  // Each of the three modifiers turns a wheel step into a page. With 7 visible rows the bar moves
  // by -7 when scrolling by rows; an unmodified step in pixel mode is one row height, such as -13.
  const bool Page = (Flags & (kMouseFlagControl | kMouseFlagAlt | kMouseFlagShift)) != 0;
  const int Step = mScrollByRows ? 1 : mRowHeight;
  mpScrollBar->ScrollBy(-(Page ? NumberOfVisibleRows() * Step : Step));
  return true;
}

bool TListView::OnMouseWheelDown(int X, int Y, int Flags)
{
  const bool Page = (Flags & (kMouseFlagControl | kMouseFlagAlt | kMouseFlagShift)) != 0;
  const int Step = mScrollByRows ? 1 : mRowHeight;
  mpScrollBar->ScrollBy(Page ? NumberOfVisibleRows() * Step : Step);
  return true;
}

// -- keys ---------------------------------------------------------------------

bool TListView::OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // The filter runs before the test for a key press, so it also sees releases and can keep any key
  // from the list.
  if (mKeyFilterFunction && mKeyFilterFunction(mpKeyFilterTarget, Key, Type, IsAutoRepeat))
  {
    return true;
  }
  if (Type != TKeyboardEvent::kKeyDown)
  {
    return false;
  }
  const int Modifiers = Key.Modifiers();
  if (Key.ScanCode() == TKeyboardKey::kKeyTab &&
    (Modifiers == 0 || Modifiers == TKeyboardKey::kShift) && IsSearchFieldVisible() &&
    !IsAutoRepeat)
  {
    mpSearchField->BeginEditing();
    return true;
  }
  bool Extend = false;
  if (Modifiers != 0)
  {
    // Modified keys are left unhandled unless Shift is among the modifiers and multiple selection
    // is on. Only Shift by itself extends the selection.
    if (!(Modifiers & TKeyboardKey::kShift) || !mMultipleSelection)
    {
      return false;
    }
    Extend = Modifiers == TKeyboardKey::kShift;
  }
  switch (Key.ScanCode())
  {
  case TKeyboardKey::kKeyUp: Navigate(0, Extend); return true;
  case TKeyboardKey::kKeyDown: Navigate(1, Extend); return true;
  case TKeyboardKey::kKeyPrior: Navigate(2, Extend); return true;
  case TKeyboardKey::kKeyNext: Navigate(3, Extend); return true;
  case TKeyboardKey::kKeyHome: Navigate(4, Extend); return true;
  case TKeyboardKey::kKeyEnd: Navigate(5, Extend); return true;
  case TKeyboardKey::kKeyReturn:
    if (!HasSelection())
    {
      return false;
    }
    // A held Return is consumed, but its repeats do not activate the item again.
    if (!IsAutoRepeat)
    {
      OnItemActivated(LastSelectedItem(), 0);
    }
    return true;
  // Left and Right count as handled although they change nothing.
  case TKeyboardKey::kKeyLeft:
  case TKeyboardKey::kKeyRight:
    return true;
  default:
    return false;
  }
}

// Kind runs from 0 to 5 for up, down, page up, page down, home and end. Without a cursor, which is
// -1, up and page up go to the last item, while down and page down go to the first. The target is
// clamped, so movement stops at the ends and does not wrap.
void TListView::Navigate(int Kind, bool Extend)
{
  const int Count = NumberOfItems();
  if (Count == 0)
  {
    return;
  }
  const int Last = Count - 1;
  const int C = mCursorIndex;
  int D = 0;
  switch (Kind)
  {
  case 0: D = C == -1 ? Last : C - 1; break;
  case 1: D = C + 1; break;
  case 2: D = C == -1 ? Last : C - NumberOfVisibleRows(); break;
  case 3: D = C == -1 ? 0 : C + NumberOfVisibleRows(); break;
  case 4: D = 0; break;
  default: D = Last; break;
  }
  D = std::max(0, std::min(D, Last));
  if (Extend)
  {
    // The anchor stays and the cursor is the moving end. With item 5 alone selected, Shift+Up
    // selects 4 to 5 with the cursor on 4, and Shift+Down then shrinks the range to 5 again.
    SelectRange(std::min(mAnchorIndex, D), std::max(mAnchorIndex, D));
    mCursorIndex = D;
  }
  else
  {
    SelectItem(D);
  }
  ScrollIntoView(D);
}

// -- drag and drop ------------------------------------------------------------

void TListView::OnDragEnter(int X, int Y, TDragContent* pContent)
{
  Invalidate();
}

void TListView::OnDragLeave(int X, int Y, TDragContent* pContent)
{
  Invalidate();
}

void TListView::OnDragOver(int X, int Y, TDragContent* pContent)
{
  // Only the list's own content that has to stay inside it starts the scrolling. Testing
  // IsTimerRunning() keeps further calls from starting the timer again.
  if (pContent && pContent->SourceView() == this && pContent->StaysInSourceView() &&
    mAutoScrollWhileDragging && !IsTimerRunning())
  {
    StartTimer(120);
  }
  Invalidate();
}

void TListView::OnTimer()
{
  TDragContent* pContent = SDragContent();
  if (!IsVisibleInTree() || !pContent || !pContent->StaysInSourceView())
  {
    return;
  }
  const int Y = mLastMousePosition.Y();
  // Above the item area the list scrolls back and below the view it scrolls on; between the two
  // nothing moves.
  if (Y < ItemAreaTop())
  {
    mpScrollBar->ScrollBy(-1);
  }
  else if (Y >= AbsolutePosition().Y() + Height())
  {
    mpScrollBar->ScrollBy(1);
  }
}

void TListView::OnDrop(int X, int Y, TDragContent* pContent, int Operation)
{
  // A drop below the last row gives NumberOfItems(), the position behind the last item. Draw()
  // places its marker with the same formula, so the two have to change together.
  const int Row = std::min((Y - ItemAreaTop()) / mRowHeight + mFirstVisibleRow,
    NumberOfItems());
  OnDropItems(X, Y, pContent, Operation, Row);
  StopAutoScroll();
  Invalidate();
}

void TListView::OnDragCancelled(TDragContent* pContent)
{
  StopAutoScroll();
  Invalidate();
}

// -- layout -------------------------------------------------------------------

void TListView::Resized()
{
  if (IsSearchFieldVisible())
  {
    mpSearchField->SetPosition(1, 1);
    // One pixel at the left, one before the button and the 16 of the button make up the 18. The
    // maximum keeps the width from going negative in a very narrow view.
    mpSearchField->SetSize(std::max(0, Width() - 18), 16);
    mpClearSearchButton->SetPosition(Width() - 16, 0);
    mpScrollBar->SetPosition(Width() - kBarWidth, 17);
    mpScrollBar->SetSize(kBarWidth, std::max(0, Height() - 17));
  }
  else
  {
    mpScrollBar->SetPosition(Width() - kBarWidth, 0);
    mpScrollBar->SetSize(kBarWidth, Height());
  }
  // A new height changes how many rows fit, so the scroll position has to be clamped again.
  ValidateSelection();
  RefreshScrollBar();
}

void TListView::RefreshScrollBar()
{
  for (int i = 0; i < mBarLinks.Size(); ++i)
  {
    mBarLinks[i]->UpdateFromModel();
  }
}

// -- drawing and tool tips ----------------------------------------------------

void TListView::SetColorIndices(int BackgroundIndex, int TextIndex)
{
  if (BackgroundIndex == mBackgroundColorIndex && TextIndex == mTextColorIndex)
  {
    return;
  }
  mBackgroundColorIndex = BackgroundIndex;
  mTextColorIndex = TextIndex;
  Invalidate();
}

void TListView::DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
  int BackgroundColorIndex)
{
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  // The index is checked against mItems, since that is the list read below. The text then gets 2
  // pixels free on either side, which is why the width loses 4.
  if (!pSkin || Index < 0 || Index >= mItems.Size())
  {
    return;
  }
  const int Width = ContentWidth() - 4;
  pSkin->DrawText(pSurface, TRectT<int>(AbsolutePosition().X() + 2, Y, Width, mRowHeight),
    gShortenTextAtEnd(mItems[Index], Width, 0, -1), 0, gSkinColor(TextColorIndex),
    mFontIndex);
}

TString TListView::ItemToolTip(int Index) const
{
  if (Index < 0 || Index >= mItems.Size())
  {
    return TString();
  }
  // Only a text too wide for its row gets a tool tip.
  return gTextWidth(mItems[Index], mFontIndex) > ContentWidth() ? mItems[Index] : TString();
}

TString TListView::ToolTipText() const
{
  const TPointT<int> P = mLastMousePosition;
  const int Index = ItemAtPoint(P.X(), P.Y());
  return Index == -1 ? TString() : ItemToolTip(Index);
}

TList<TRectT<int> > TListView::SelectionHighlights() const
{
  TList<TRectT<int> > Highlights;
  // Odd row heights leave the boxes one pixel short otherwise.
  const int Extra = mRowHeight % 2 == 1 ? 1 : 0;
  for (int First = 0; First < mSelection.Size();)
  {
    // Neighbouring selected rows are merged into one box: {2, 3, 4, 7} gives one box for 2 to 4
    // and one for 7. With rows of 13 pixels the first is 26 + 13 + 1 = 40 high.
    int End = First;
    while (End + 1 < mSelection.Size() && mSelection[End + 1] == mSelection[End] + 1)
    {
      ++End;
    }
    const TRectT<int> Top = ItemRect(mSelection[First]);
    const TRectT<int> Bottom = ItemRect(mSelection[End]);
    Highlights.Append(TRectT<int>(Top.Left(), Top.Top(), RowWidth(),
      Bottom.Top() + Bottom.Height() + Extra - Top.Top()));
    First = End + 1;
  }
  return Highlights;
}

void TListView::Draw(TSurface* pSurface)
{
  const int Left = AbsolutePosition().X();
  pSurface->FillRect(TRectT<int>(Left, ItemAreaTop(), ContentWidth(), ItemAreaHeight()),
    gSkinColor(mBackgroundColorIndex), 1.0f);
  TSkin* pSkin = TSingleton<TSkin>::SInstance();
  const bool Focused = HasKeyboardFocus();
  {
    // The block limits the narrowed clipping to the rows. The drop marker for row 0 starts 1 pixel
    // above the item area and would lose that line under the same clipping.
    const TClipRectRestorer Restorer(pSurface);
    TRectT<int> Clip = pSurface->ClipRect();
    Clip.Intersect(ItemAreaRect());
    pSurface->SetClipRect(Clip);
    // The boxes cover the whole selection, in view or not, and the clip rectangle cuts off the
    // rest. They are drawn before the items so that the texts lie on top.
    const TList<TRectT<int> > Highlights = SelectionHighlights();
    for (int i = 0; pSkin && i < Highlights.Size(); ++i)
    {
      if (Focused)
      {
        pSkin->DrawSelection(pSurface, Highlights[i], TString(), 2, 1.0f);
      }
      else
      {
        pSkin->DrawStandBySelection(pSurface, Highlights[i], TString(), 2, 1.0f);
      }
    }
    const int Rows = NumberOfVisibleRows();
    for (int i = mFirstVisibleRow; i < mFirstVisibleRow + Rows && i < NumberOfItems(); ++i)
    {
      int Text = mTextColorIndex;
      int Back = mBackgroundColorIndex;
      if (IsSelected(i))
      {
        Text = Focused ? kSelectionFontColor : kStandBySelectionFontColor;
        Back = Focused ? kSelectionBackColor : kStandBySelectionBackColor;
      }
      DrawItem(pSurface, RowRect(i - mFirstVisibleRow).Top(), i, Text, Back);
    }
  }
  TDragContent* pContent = SDragContent();
  TView* pRoot = const_cast<TListView*>(this)->RootView();
  if (pSkin && SIsDragging() && pContent && pRoot && pRoot->IsMainFrameView() &&
    pContent->CurrentTarget() == this)
  {
    const TPointT<int> P = CurrentMousePosition();
    // The marker appears only where AcceptsDrop() agrees to the current operation. Content dragged
    // from this list gets one only if it stays in this list.
    if (const_cast<TListView*>(this)->AcceptsDrop(P.X(), P.Y(), pContent,
        SCurrentDropOperation(MainFrameView())) &&
      (pContent->SourceView() != this || pContent->StaysInSourceView()))
    {
      const int Row = std::min((P.Y() - ItemAreaTop()) / mRowHeight + mFirstVisibleRow,
        NumberOfItems());
      pSkin->DrawSelection(pSurface, TRectT<int>(Left + 2, ItemRect(Row).Top() - 1,
        ContentWidth(), 4), TString(), 2, 1.0f);
    }
  }
  DrawAfterItems(pSurface);
}

// -- search field -------------------------------------------------------------

bool TListView::IsSearchFieldVisible() const
{
  return mpSearchField->IsVisible();
}

bool TListView::IsSearchActive() const
{
  // Text left in a field that is not visible does not filter the list.
  return mpSearchField->IsVisibleInTree() && !mSearchText.Value().IsEmpty();
}

void TListView::ShowSearchField()
{
  if (IsSearchFieldVisible())
  {
    return;
  }
  mpSearchField->SetVisible(true);
  mpClearSearchButton->SetVisible(true);
  // This has to follow the SetVisible calls: IsSearchActive() is false while the field is hidden,
  // so a text set earlier would not filter yet.
  OnSearchPatternChanged();
  if (Width() > 0 && Height() > 0)
  {
    Resized();
  }
}

void TListView::FocusSearchField()
{
  mpSearchField->TakeFocus();
}

TString TListView::SearchText() const
{
  return mSearchText.Value();
}

void TListView::SetSearchText(const TString& Text)
{
  mSearchText.SetValue(Text);
}

bool TListView::MatchesSearchPattern(const TString& Text) const
{
  return Text.MatchesWildcardIgnoreCase(mSearchPattern);
}

int TListView::UnfilteredIndex(int ShownIndex) const
{
  // Without a filter, shown and full indices are the same. If the filter leaves entries 1, 4 and
  // 6, shown row 2 is entry 6 and row 3 gives -1.
  if (mFilteredIndices.IsEmpty())
  {
    return ShownIndex;
  }
  if (ShownIndex < 0 || ShownIndex >= mFilteredIndices.Size())
  {
    return -1;
  }
  return mFilteredIndices[ShownIndex];
}

void TListView::OnSearchTextChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  const TString Text = mSearchText.Value();
  const TString Star("*");
  // A star is added on each side that lacks one, so the text matches anywhere in an entry: bass,
  // *bass and bass* all become *bass*. Stars typed in the middle are kept.
  const bool Starts = Text.StartsWith(Star);
  const bool Ends = Text.EndsWith(Star);
  if (Starts && Ends)
  {
    mSearchPattern = Text;
  }
  else if (Starts)
  {
    mSearchPattern = Text + Star;
  }
  else if (Ends)
  {
    mSearchPattern = Star + Text;
  }
  else
  {
    mSearchPattern = Star + Text + Star;
  }
  OnSearchPatternChanged();
}

void TListView::ApplyFilter()
{
  // Indices change with the filter, so a single selected item is remembered by its text, which
  // must be read before mItems is rebuilt.
  const TString Remembered = mSelection.Size() == 1 ? SelectedItemText() : TString();
  if (IsSearchActive())
  {
    mItems.Empty();
    mFilteredIndices.Empty();
    for (int k = 0; k < mAllItems.Size(); ++k)
    {
      if (mAllItems[k].MatchesWildcardIgnoreCase(mSearchPattern))
      {
        mItems.Append(mAllItems[k]);
        mFilteredIndices.Append(k);
      }
    }
  }
  else
  {
    mItems = mAllItems;
    mFilteredIndices.Empty();
  }
  if (!Remembered.IsEmpty())
  {
    // ScrollIntoView starts from the current scroll position, so that position is first clamped to
    // the new length of the list.
    ClampScroll();
    const int Index = mItems.Find(Remembered);
    if (Index >= 0)
    {
      SelectItem(Index);
      ScrollIntoView(Index);
    }
    else
    {
      DeselectAll();
    }
  }
  else
  {
    ValidateSelection();
  }
  RefreshScrollBar();
  Invalidate();
}

bool TListView::SOnSearchFieldKey(void* pObject, const TKeyboardKey& Key, int Type,
  bool IsAutoRepeat)
{
  // pObject is the list that the constructor passed to SetKeyHandler.
  return static_cast<TListView*>(pObject)->OnSearchFieldKey(Key, Type, IsAutoRepeat);
}

bool TListView::OnSearchFieldKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat)
{
  // Only the first press of a key is handled here; releases and repeats are reported as unhandled.
  if (Type != TKeyboardEvent::kKeyDown || IsAutoRepeat)
  {
    return false;
  }
  const int Modifiers = Key.Modifiers();
  switch (Key.ScanCode())
  {
  case TKeyboardKey::kKeyReturn:
  case TKeyboardKey::kKeyEscape:
    if (Modifiers != 0)
    {
      return false;
    }
    if (Key.ScanCode() == TKeyboardKey::kKeyReturn)
    {
      mpSearchField->EndEditing();
    }
    else
    {
      mpSearchField->CancelEditing();
    }
    // Either key hands the focus back to the list, and it counts as handled only if the list takes
    // it.
    return CanTakeFocus() && TakeFocus();
  case TKeyboardKey::kKeyTab:
    if (Modifiers != 0 && Modifiers != TKeyboardKey::kShift)
    {
      return false;
    }
    TakeFocus();
    // With nothing selected the first row in view is chosen, so the arrow keys go on from there
    // and not from an end of the list.
    if (!HasSelection() && NumberOfItems() > 0)
    {
      SelectItem(mFirstVisibleRow);
    }
    return true;
  default:
    return false;
  }
}

void TListView::OnClearSearchClicked()
{
  // The observer on mSearchText does the rest: OnSearchTextChanged rebuilds the pattern and passes
  // the change on.
  mSearchText.SetValue(TString());
}
