#pragma once

#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/View.h"

// The plug-in's tab strip: equally wide tabs along the top 30 units, one
// page shown below them. Tab i takes position colour i, so colours stay in
// place when pages are reordered. It knows nothing of devices.
class TMorvexTabbedView : public TView
{
public:
  enum { kTabRowHeight = 30 };

  TMorvexTabbedView();
  ~TMorvexTabbedView() override;

  // Appends the page, hidden, with its tab text.
  void AddPage(TView* pPage, const TString& Text);
  void RemovePage(TView* pPage);
  void SelectPage(TView* pPage);
  // Index must be a page's.
  void SelectPageAt(int Index);
  int SelectedIndex() const { return mSelectedIndex; }
  int HoverIndex() const { return mHoverIndex; }
  int NumberOfPages() const { return mPages.Size(); }
  TView* ShownPage() const { return mpShownPage; }
  TView* PageAt(int Index) const { return mPages[Index]; }
  const TString& TabText(int Index) const { return mTabTexts[Index]; }
  void SetSelectionChangedFunction(const TFunctionPtr<void>& Function)
  {
    mSelectionChangedFunction = Function;
  }

  // The tab at x units from the strip's left edge, -1 for none.
  int TabAt(int X) const;
  // The page area relative to the strip.
  TRectT<int> PageArea() const;

  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  bool OnMouseMove(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  bool OnMouseWheelUp(int X, int Y, int Flags) override;
  bool OnMouseWheelDown(int X, int Y, int Flags) override;
  void Draw(TSurface* pSurface) override;
  void Resized() override;

private:
  double TabWidth() const;
  void PlacePage(TView* pPage);
  void SetHoverIndex(int Index);

  TList<TPtr<TView> > mPages;
  TList<TString> mTabTexts;
  TPtr<TView> mpShownPage;
  int mHoverIndex;
  int mSelectedIndex;
  int mPressX;
  int mPressY;
  TFunctionPtr<void> mSelectionChangedFunction;
};
