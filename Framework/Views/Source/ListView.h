/*
 * Combines text rows, a set of selected indices and a scroll position in one view, and lets
 * subclasses adapt it through virtual hooks. The selection, cursor and anchor are plain integers
 * that refer to the shown rows, so replacing or refiltering mItems can change which text an index
 * means. The default hooks for changed items and for a changed search pattern both run
 * ApplyFilter. Outside code listens through the SelectionChanged observable, while subclasses have
 * OnSelectionChanged. Drag and drop stays off until a subclass overrides the hooks that refuse it
 * by default.
 */
#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/FocusRootView.h"

// Forward declarations suffice for the pointers in this header. Inline bodies here must not call
// into these classes, because their definitions are not included.
class TButton;
class TDragContent;
class TScrollBar;
class TSurface;
class TTextField;

// The toolkit's scrollable list of text rows with a sorted single or
// multiple selection, a vertical scroll bar, an optional search field that
// filters the rows, and drag and drop hooks for subclasses. Indices refer to
// the shown items. GUI thread only.
class TListView : public TFocusRootView
{
public:
  // Object, key, key event type, auto-repeat: true when it consumed the key.
  typedef bool (*TKeyFilter)(void* pObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);

  TListView(const TList<TString>& Items, bool ScrollByRows);
  ~TListView() override;

  // Items.
  void SetItems(const TList<TString>& Items);
  // Returns a reference to the live list, so its contents change with the shown rows. Copy it to
  // keep a snapshot, for instance before calling SetItems.
  const TList<TString>& Items() const { return mItems; }
  // Counts the shown rows in mItems, which may be fewer than the items handed to SetItems while a
  // search filters them.
  int NumberOfItems() const { return mItems.Size(); }

  // Selection.
  void SelectItem(int Index);
  void DeselectAll();
  void SelectRange(int Low, int High);
  void AddToSelection(int Index);
  void RemoveFromSelection(int Index);
  void SetSelection(const TList<int>& Indices);
  bool IsSelected(int Index) const;
  // Returns a copy, so a caller can loop over it while adding or removing selected rows.
  TList<int> SelectedItems() const { return mSelection; }
  int FirstSelectedItem() const;
  int LastSelectedItem() const;
  // With several rows selected this gives the last one, not the cursor row; use CursorIndex for
  // that.
  int SelectedItem() const { return LastSelectedItem(); }
  TString SelectedItemText() const;
  bool HasSelection() const { return !mSelection.IsEmpty(); }
  bool HasSingleSelection() const { return mSelection.Size() == 1; }
  // Tells whether more than one row is selected now, whereas IsMultipleSelection reports the mode.
  // In multiple mode with a single row selected, this is false and IsMultipleSelection is true.
  bool HasMultipleSelection() const { return mSelection.Size() > 1; }
  void SetMultipleSelection(bool Multiple);
  bool IsMultipleSelection() const { return mMultipleSelection; }
  void ValidateSelection();
  // Lets the scroll bar read position, page and range again.
  void RefreshScrollBar();
  int CursorIndex() const { return mCursorIndex; }
  int AnchorIndex() const { return mAnchorIndex; }
  // The observable is a member of the view, so the caller must not delete the pointer or use it
  // after the view is gone.
  TObservableBang* SelectionChanged() { return &mSelectionChanged; }

  // Scrolling and geometry, in window coordinates.
  int ContentWidth() const;
  int ItemAreaTop() const;
  int ItemAreaHeight() const;
  int NumberOfVisibleRows() const;
  // Takes a position among the visible rows, while ItemRect takes an item index. When scrolling by
  // rows with row 10 at the top, item 12 is at visible position 2.
  TRectT<int> RowRect(int VisibleRow) const;
  TRectT<int> ItemRect(int Index) const;
  TRectT<int> ItemAreaRect() const;
  int ItemAtPoint(int X, int Y) const;
  bool IsInsideItemArea(int X, int Y) const;
  int FirstVisibleRow() const { return mFirstVisibleRow; }
  void ScrollToRow(int Row);
  void ClampScroll();
  void ScrollIntoView(int Index);
  void ScrollSelectionIntoView();
  void ScrollSelectionToCentre();
  int RowHeight() const { return mRowHeight; }
  void SetRowHeight(int Height);
  int FontIndex() const { return mFontIndex; }
  // The mode comes from the constructor, and the class declares no setter for it.
  bool ScrollsByRows() const { return mScrollByRows; }
  int PixelScrollOffset() const { return mPixelScrollOffset; }
  int ScrollPosition() const;
  int ScrollPage() const;
  int ScrollRange() const;
  void SetScrollPosition(int Value);
  TScrollBar* ScrollBar() const { return mpScrollBar.Object(); }

  // Other.
  void SetKeyFilter(void* pTarget, TKeyFilter Function);
  // Only stores the flag. Ending a scroll that is already running is the job of StopAutoScroll.
  void SetAutoScrollWhileDragging(bool AutoScroll) { mAutoScrollWhileDragging = AutoScroll; }
  void StopAutoScroll();
  void SetIgnoreNextRelease(bool Ignore) { mIgnoreNextRelease = Ignore; }
  void Navigate(int Kind, bool Extend);

  // Drawing colours and the search field.
  void SetColorIndices(int BackgroundIndex, int TextIndex);
  // One box per run of consecutive selected indices, as drawn.
  TList<TRectT<int> > SelectionHighlights() const;
  void ShowSearchField();
  bool IsSearchFieldVisible() const;
  void FocusSearchField();
  TString SearchText() const;
  // Sets the search text as typing would.
  void SetSearchText(const TString& Text);
  bool MatchesSearchPattern(const TString& Text) const;
  const TString& SearchPattern() const { return mSearchPattern; }
  // Needed whenever a shown index must address the caller's full list. If a filter leaves only the
  // items at 1 and 4 of that list, shown index 1 stands for item 4.
  int UnfilteredIndex(int ShownIndex) const;
  TTextField* SearchField() const { return mpSearchField.Object(); }
  TButton* ClearSearchButton() const { return mpClearSearchButton.Object(); }

  // The event target and view operations.
  bool WantsMouseCapture(int X, int Y, int Flags) override;
  void OnMouseCaptureStarted(int X, int Y, int Flags) override { }
  // Refuses every drop by default, so a subclass that wants drops must override this as well as
  // OnDropItems, whose default does nothing.
  bool AcceptsDrop(int X, int Y, TDragContent* pContent, int Operation) override
  {
    return false;
  }
  void OnDrop(int X, int Y, TDragContent* pContent, int Operation) override;
  void OnDragEnter(int X, int Y, TDragContent* pContent) override;
  void OnDragLeave(int X, int Y, TDragContent* pContent) override;
  void OnDragOver(int X, int Y, TDragContent* pContent) override;
  void OnDragCancelled(TDragContent* pContent) override;
  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnLeftMouseDoubleClick(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void OnTimer() override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  TString ToolTipText() const override;
  // The row tool tip may open again after a click.
  bool WasPressedSinceMouseEnter() const override { return false; }
  void OnKeyboardFocusChanged(TView* pOldFocus, TView* pNewFocus, bool InFocusedRoot) override;
  TRectT<int> FocusFrameRect() const override;
  bool SwallowsFocusClick(int X, int Y, int Flags) override;

  // Hooks.
  virtual void OnItemsChanged() { ApplyFilter(); }
  // An override that leaves out the base call also leaves out ApplyFilter, so it must call the
  // base or filter the rows itself. The same holds for OnItemsChanged.
  virtual void OnSearchPatternChanged() { ApplyFilter(); }
  virtual void OnScrolled() { }
  virtual void OnSelectionChanged() { }
  virtual void OnItemClicked(int Index, int Flags) { }
  virtual void OnItemActivated(int Index, int Flags) { }
  // Override this when rows are wider or narrower than the content area, which is the default
  // width.
  virtual int RowWidth() const { return ContentWidth(); }
  virtual void DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
    int BackgroundColorIndex);
  virtual TString ItemToolTip(int Index) const;
  virtual void DrawAfterItems(TSurface* pSurface) { }
  // Value is handed to CreateDragContent; its meaning is the subclass's.
  virtual bool CanDragItems(const TList<int>& Indices, int& Value) { return false; }
  // CanDragItems refuses by default and leaves Value untouched, and this returns null. A subclass
  // that offers dragging therefore overrides both, setting Value in the first for use here.
  virtual TDragContent* CreateDragContent(const TList<int>& Indices, int Value)
  {
    return nullptr;
  }
  virtual void OnDropItems(int X, int Y, TDragContent* pContent, int Operation, int Row) { }

protected:
  void ApplyFilter();
  bool IsSearchActive() const;

  TList<TString> mItems;
  TList<TString> mAllItems;
  TList<int> mFilteredIndices;
  // Holds indices into mItems, not into mAllItems, and stays sorted; code that changes it directly
  // must keep that order.
  TList<int> mSelection;
  int mFirstVisibleRow;
  int mCursorIndex;
  int mAnchorIndex;
  bool mMultipleSelection;
  bool mAutoScrollWhileDragging;
  bool mIgnoreNextRelease;
  void* mpKeyFilterTarget;
  TKeyFilter mKeyFilterFunction;
  int mFontIndex;
  int mRowHeight;
  int mBackgroundColorIndex;
  int mTextColorIndex;
  bool mScrollByRows;
  int mPixelScrollOffset;
  TPtr<TScrollBar> mpScrollBar;
  TPtr<TTextField> mpSearchField;
  TPtr<TButton> mpClearSearchButton;
  // The observable form of the search text, kept apart from mSearchPattern, which is a plain
  // string and notifies nobody when it changes.
  TObservableBaseType<TString> mSearchText;
  TString mSearchPattern;
  TObservableBang mSelectionChanged;

private:
  void NotifySelectionChanged(bool InvalidateView);
  void RepaintSelection();
  void OnSearchTextChanged(TObservable* pSender, int Message);
  void OnClearSearchClicked();
  // Sends changes from the bar through SetScrollPosition, so they get the same treatment as a
  // position set by a caller.
  void SetScrollPositionFromBar(int Value) { SetScrollPosition(Value); }
  // Static because TKeyFilter is a plain function pointer and cannot hold a member function;
  // pObject carries the instance instead.
  static bool SOnSearchFieldKey(void* pObject, const TKeyboardKey& Key, int Type,
    bool IsAutoRepeat);
  bool OnSearchFieldKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat);

  // Declared after mSearchText, so it is destroyed before it, as members are destroyed in reverse
  // order. Keep that order when moving fields.
  TPtr<TForwardingObserver<TListView> > mpSearchTextObserver;
  // The bar's three links, owned by the view's list of linked values.
  TList<TLinkedViewValueBase*> mBarLinks;
};
