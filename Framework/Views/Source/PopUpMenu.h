#pragma once

#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Rect.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/Control.h"
#include "Framework/Views/Source/ListView.h"
#include "Framework/Views/Source/MainFrameView.h"

class TButton;
class TIncDecButtonPair;
class TPopupListView;
class TViewWindow;

// Where and how large the pop-up list of a menu opens.
struct TPopupPlacement
{
  int mHeight;  // units
  int mWidth;  // units
  TPointT<int> mPosition;  // screen pixels
};

// Shows the entry of a linked index and lets the user choose another one
// from a pop-up list, with the wheel or with its arrow buttons.
class TPopUpMenu : public TControl
{
public:
  static const int kPopupRowHeight = 16;

  explicit TPopUpMenu(TValue<int>* pValue);
  ~TPopUpMenu() override;

  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;
  TString ToolTipText() const override;
  void OnEnabledChanged() override;

  // Draws one row of the open list.
  virtual void DrawEntry(TSurface* pSurface, const TRectT<int>& Rect, int Index,
    bool IsCurrent, bool IsSelected, bool ListHasFocus);

  // An empty display list, or one of another length, shows the entries.
  void SetEntries(const TList<TString>& Entries, const TList<TString>& DisplayTexts);
  const TList<TString>& Entries() const { return mEntries; }
  const TList<TString>& DisplayTexts() const { return mDisplayTexts; }
  bool HasEntries() const { return mHasEntries; }
  const TString& PlaceholderText() const { return mPlaceholderText; }
  void SetIncDecButtonsVisible(bool Visible);

  void Open();
  bool IsPopupOpen() const;
  TViewWindow* PopupWindow() const { return mpPopupWindow.Object(); }
  // -1 without a value.
  int Value() const;
  void SetValue(int Index);
  void SelectNextEntry();
  void SelectPreviousEntry();

  TButton* ArrowButton() const { return mpArrowButton.Object(); }
  TIncDecButtonPair* IncDecButtons() const { return mpIncDecButtons.Object(); }
  // The closed control's text: the current display text or the placeholder.
  TString ShownText() const;

  int TextAreaInset() const;
  int TextAreaWidth() const;
  int PopupHeight() const;
  int PopupVisibleRows() const;
  int PopupWidth() const;
  TPointT<int> PopupPosition() const;

  // The placement rules on plain numbers: Corner is the menu's top left on
  // the screen, the work area the one around it, Scale the window's and
  // UIScale the graph port's scale factor. At least one row shows, since a
  // window of no height cannot be created.
  static TPopupPlacement SPlace(int NumberOfEntries, int WidestEntry, int ControlWidth,
    int ControlHeight, const TPointT<int>& Corner, const TRectT<int>& WorkArea,
    const TFraction& Scale, const TFraction& UIScale);

private:
  void OnValueChanged(TObservable* pSender, int Message);
  void UpdateOpenPopup();
  TPopupPlacement Placement() const;

  TPtr<TButton> mpArrowButton;
  TPtr<TIncDecButtonPair> mpIncDecButtons;
  TWeakPtr<TValue<int> > mpValue;
  bool mIncDecButtonsVisible;
  TList<TString> mEntries;
  TList<TString> mDisplayTexts;
  bool mHasEntries;
  TString mPlaceholderText;
  TWeakPtr<TViewWindow> mpPopupWindow;
  TPtr<TForwardingObserver<TPopUpMenu> > mpValueObserver;
};

// The root view of the pop-up window: a list over the whole window.
class TPopupMainFrameView : public TMainFrameView
{
public:
  TPopupMainFrameView(TPopUpMenu* pMenu, TValue<int>* pValue, const TList<TString>& Items,
    bool HasEntries);
  ~TPopupMainFrameView() override;

  void Draw(TSurface* pSurface) override;
  void Resized() override;

  // -1 once the value is gone.
  int Value() const;
  bool HasValue() const { return mpValue.Object() != nullptr; }
  // Writes only while real entries are listed and the value exists.
  void SetValue(int Index);
  void SetHasEntries(bool HasEntries) { mHasEntries = HasEntries; }
  TPopupListView* ListView() const { return mpListView.Object(); }

private:
  TWeakPtr<TValue<int> > mpValue;
  TPtr<TPopupListView> mpListView;
  TWeakPtr<TPopUpMenu> mpMenu;
  bool mHasEntries;
};

// The list of the pop-up window: the selection follows the pointer, a
// release or Return chooses, Escape closes.
class TPopupListView : public TListView
{
public:
  TPopupListView(TPopUpMenu* pMenu, TPopupMainFrameView* pRootView);

  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnRightMouseUp(int X, int Y, int Flags) override;
  bool OnMouseDrag(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  bool OnKey(const TKeyboardKey& Key, int Type, bool IsAutoRepeat) override;
  void DrawItem(TSurface* pSurface, int Y, int Index, int TextColorIndex,
    int BackgroundColorIndex) override;

private:
  bool Release(int X, int Y, int Flags);
  bool FollowPointer(int X, int Y);
  void ChooseSelected();
  void ClosePopup();

  TWeakPtr<TPopUpMenu> mpMenu;
  TWeakPtr<TPopupMainFrameView> mpPopupMainFrameView;
};
