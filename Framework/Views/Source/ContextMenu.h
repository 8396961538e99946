#pragma once

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/MainFrameView.h"
#include "Framework/Views/Source/Scroller.h"
#include "Framework/Views/Source/ViewWindow.h"

class TContextMenuMainFrameView;
class TFocusRootView;
class TRecolorableBitmap;

// One control per entry, never in the view tree: it resolves, measures and
// draws the entry's shortcut.
class TMenuEntryView : public TControl
{
public:
  explicit TMenuEntryView(TMenuEntry* pEntry);
  ~TMenuEntryView() override;

  TMenuEntry* Entry() const { return mpEntry.Object(); }

private:
  TPtr<TMenuEntry> mpEntry;
};

// The entry list of one menu level: measures, draws, selects and runs the
// entries. Rows are 18 high; an entry with a separator has a band of 8 (19
// with a caption) above it. It scrolls inside its level's scroller.
class TContextMenuScrollableContentView : public TScrollableContentView
{
public:
  TContextMenuScrollableContentView(const TList<TPtr<TMenuEntry> >& Entries, bool ShowIconColumn);
  ~TContextMenuScrollableContentView() override;

  int EntryTop(int Index) const;
  TRectT<int> EntryRect(int Index) const;
  int EntryAt(const TPointT<int>& Point) const;
  int ContentWidth() const;
  void SelectEntry(int Index, bool ByMouse);
  void UpdateLayout();
  void SetShowsScrollBar(bool Shows);
  bool ShowsScrollBar() const { return mShowsScrollBar; }
  bool HandleKey(const TKeyboardKey& Key, int KeyEventType, bool IsAutoRepeat);

  int SelectedEntry() const { return mSelectedEntry; }
  int HoverEntry() const { return mHoverEntry; }
  void ClearHoverEntry() { mHoverEntry = -1; }
  int ShortcutColumnX() const { return mShortcutColumnX; }
  const TList<TPtr<TMenuEntry> >& Entries() const { return mEntries; }

  // The level showing this list; set by the level.
  void SetMenuLevel(TContextMenuMainFrameView* pLevel) { mpLevel = pLevel; }
  // Scrolls the list inside its level's scroller by Delta units; false when
  // it cannot move that way.
  bool ScrollBy(int Delta);
  // How far the list is scrolled down.
  int ScrollOffset() const { return ScrollPosition().Y(); }

  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  void OnTimer() override;
  void Draw(TSurface* pSurface) override;

  static TString SFocusEntryName();

private:
  void Execute(int Index);
  void CloseLevel();
  TContextMenuMainFrameView* Level() const;

  TList<TPtr<TMenuEntryView> > mEntryViews;
  TList<TPtr<TMenuEntry> > mEntries;
  int mSelectedEntry;
  int mHoverEntry;
  TTimeStamp mHoverTime;
  TPtr<TRecolorableBitmap> mpSubMenuArrow;
  TPtr<TRecolorableBitmap> mpCheckMark;
  int mShortcutColumnX;
  bool mShowsScrollBar;
  bool mShowIconColumn;
  TWeakPtr<TContextMenuMainFrameView> mpLevel;
};

// The root view of one menu level (the top menu or a sub menu).
class TContextMenuMainFrameView : public TMainFrameView
{
public:
  TContextMenuMainFrameView(const TList<TPtr<TMenuEntry> >& Entries,
    TContextMenuMainFrameView* pParentMenu, int ParentEntryIndex,
    const TPointT<int>& ScreenPoint, bool ShowIconColumn);
  ~TContextMenuMainFrameView() override;

  void OpenSubMenu(int EntryIndex);
  void CloseSubMenu();
  void Close();

  TContextMenuScrollableContentView* ContentView() const { return mpContentView.Object(); }
  TScrollerView* ScrollerView() const { return mpScrollerView.Object(); }
  TContextMenuMainFrameView* ParentMenu() const { return mpParentMenu.Object(); }
  int ParentEntryIndex() const { return mParentEntryIndex; }
  TViewWindow* SubMenuWindow() const { return mpSubMenuWindow.Object(); }
  int SubMenuEntryIndex() const { return mSubMenuEntryIndex; }
  // The view window showing this level.
  TViewWindow* MenuWindow() const;

  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void Draw(TSurface* pSurface) override;

private:
  TList<TPtr<TMenuEntry> > mEntries;
  TPtr<TContextMenuScrollableContentView> mpContentView;
  // Holds the entry list, with a vertical bar that hides while all fits.
  TPtr<TScrollerView> mpScrollerView;
  TWeakPtr<TContextMenuMainFrameView> mpParentMenu;
  int mParentEntryIndex;
  TPtr<TViewWindow> mpSubMenuWindow;
  int mSubMenuEntryIndex;
  bool mShowIconColumn;
};

// Closes the whole chain of menu levels that the view's level belongs to.
void CloseMenuChain(TView* pMenuRootView);

// A pop-up menu beside a point of a view. Created with new; it lives as long
// as its window.
class TContextMenu : public TViewWindow
{
public:
  TContextMenu(TView* pView, const TString& Name, const TList<TPtr<TMenuEntry> >& Entries,
    const TPointT<int>& Position, bool OfferFocusEntry, bool ShowIconColumn);
  ~TContextMenu() override;

  bool CanBeClosed() const override;
  void OnClose() override;
  TFocusRootView* FocusRootView() const;
  TContextMenuMainFrameView* TopLevel() const { return mpTopLevel.Object(); }

private:
  TWeakPtr<TView> mpView;
  TFunctionPtr<void> mClosingCallback;
  bool mIsBeingConstructed;
  TPtr<TContextMenuMainFrameView> mpTopLevel;
  TPtr<TContextMenu> mpSelf;

  void TakeFocusOfView();
};
