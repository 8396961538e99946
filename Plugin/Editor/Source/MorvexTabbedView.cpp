/*
 * Lays out and draws a row of equally wide tabs, keeps at most one page visible beneath it, and
 * turns clicks and wheel turns in the row into page changes. The mouse handlers pass a tab index
 * to SelectPageAt, and SelectPage then swaps the visible page, requests a redraw and calls the
 * selection callback. mPages and mTabTexts are parallel lists, so an index means the same tab in
 * both. Draw derives tab edges from TabWidth just as TabAt does, which keeps painted and clickable
 * tabs aligned.
 */
#include "Plugin/Editor/Source/MorvexTabbedView.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"

#include <algorithm>

TMorvexTabbedView::TMorvexTabbedView()
  : mHoverIndex(-1),
    mSelectedIndex(-1),
    mPressX(-1),
    mPressY(-1)
{
}

TMorvexTabbedView::~TMorvexTabbedView()
{
}

double TMorvexTabbedView::TabWidth() const
{
  // One unit of the width stays out of the division: 301 units and 3 pages give tabs of 100.0. The
  // empty case avoids a division by zero.
  return mPages.IsEmpty() ? 0.0 : (double)(Size().X() - 1) / (double)mPages.Size();
}

int TMorvexTabbedView::TabAt(int X) const
{
  const int Count = mPages.Size();
  const double W = TabWidth();
  for (int i = 0; i < Count; ++i)
  {
    // Tests against the tab's right edge, cut to a whole unit. With three tabs of 100.0, X = 99 is
    // tab 0, 100 is tab 1, and 300 is past the last, giving -1.
    if (X < (int)((double)(i + 1) * W))
    {
      return i;
    }
  }
  return -1;
}

TRectT<int> TMorvexTabbedView::PageArea() const
{
  // A view of 400 by 300 gives a page of 380 by 250 at (10, 40): 10 units stay free at the sides,
  // at the bottom and below the tab row.
  return TRectT<int>(10, 40, Size().X() - 20, Size().Y() - 50);
}

void TMorvexTabbedView::PlacePage(TView* pPage)
{
  // Without a size yet, the page would get a negative width and height. SelectPage and Resized
  // place it again later.
  if (Size().X() > 0 && Size().Y() > 0)
  {
    const TRectT<int> Area = PageArea();
    pPage->SetPosition(Area.Left(), Area.Top());
    pPage->SetSize(Area.Width(), Area.Height());
  }
}

void TMorvexTabbedView::AddPage(TView* pPage, const TString& Text)
{
  mPages.Append(TPtr<TView>(pPage));
  mTabTexts.Append(Text);
  PlacePage(pPage);
  pPage->SetVisible(false);
  AddSubview(pPage);
}

void TMorvexTabbedView::RemovePage(TView* pPage)
{
  for (int i = 0; i < mPages.Size(); ++i)
  {
    if (mPages[i] == pPage)
    {
      // The caller's hold keeps the page alive through its removal.
      const TPtr<TView> pKept(pPage);
      RemoveSubview(pPage);
      // Both lists must lose the same index, or the tabs after it would show another page's text.
      mPages.Delete(i);
      mTabTexts.Delete(i);
      if (mpShownPage == pPage)
      {
        mpShownPage = nullptr;
      }
      Invalidate();
      return;
    }
  }
}

void TMorvexTabbedView::SelectPage(TView* pPage)
{
  int Index = -1;
  for (int i = 0; i < mPages.Size(); ++i)
  {
    if (mPages[i] == pPage)
    {
      Index = i;
      break;
    }
  }
  // Choosing the page already shown ends here, without a redraw or a callback.
  if (pPage == mpShownPage)
  {
    return;
  }
  for (int i = 0; i < mPages.Size(); ++i)
  {
    mPages[i]->SetVisible(false);
  }
  mpShownPage = pPage;
  mSelectedIndex = Index;
  if (pPage)
  {
    PlacePage(pPage);
    pPage->SetVisible(true);
  }
  Invalidate();
  // Called last, so a listener that reads ShownPage or SelectedIndex gets the new selection.
  mSelectionChangedFunction();
}

void TMorvexTabbedView::SelectPageAt(int Index)
{
  // Stored here too, because SelectPage returns before setting the index when the page is already
  // shown.
  mSelectedIndex = Index;
  SelectPage(mPages[Index]);
}

void TMorvexTabbedView::SetHoverIndex(int Index)
{
  if (Index != mHoverIndex)
  {
    mHoverIndex = Index;
    Invalidate();
  }
}

bool TMorvexTabbedView::OnLeftMouseDown(int X, int Y, int Flags)
{
  if (!(Flags & kMouseFlagAutoRepeat))
  {
    mPressX = X - AbsolutePosition().X();
    mPressY = Y - AbsolutePosition().Y();
  }
  return false;
}

bool TMorvexTabbedView::OnLeftMouseUp(int X, int Y, int Flags)
{
  if (Flags & kMouseFlagAutoRepeat)
  {
    return false;
  }
  const int ReleaseX = X - AbsolutePosition().X();
  const int ReleaseY = Y - AbsolutePosition().Y();
  // Press and release must both lie in the row, so a drag from the page up to the tabs selects
  // nothing. The tab under the release counts, even if the press was on another.
  if (ReleaseY < kTabRowHeight && mPressY >= 0 && mPressY < kTabRowHeight)
  {
    const int Tab = TabAt(ReleaseX);
    if (Tab >= 0)
    {
      SelectPageAt(Tab);
    }
  }
  return false;
}

bool TMorvexTabbedView::OnMouseMove(int X, int Y, int Flags)
{
  const int Offset = Y - AbsolutePosition().Y();
  if (Offset > kTabRowHeight - 1)
  {
    SetHoverIndex(-1);
    return false;
  }
  if (mPages.IsEmpty())
  {
    return false;
  }
  SetHoverIndex(TabAt(X - AbsolutePosition().X()));
  return true;
}

void TMorvexTabbedView::OnMouseLeave(int X, int Y, int Flags)
{
  mHoverIndex = -1;
  Invalidate();
}

bool TMorvexTabbedView::OnMouseWheelUp(int X, int Y, int Flags)
{
  if ((Flags & kMouseFlagAutoRepeat) || mPages.IsEmpty() ||
    Y - AbsolutePosition().Y() >= kTabRowHeight)
  {
    return false;
  }
  // Wraps around: with three pages, index 2 is followed by 0, and -1 (no selection) also leads to
  // 0.
  SelectPageAt((mSelectedIndex + 1 >= mPages.Size() || mSelectedIndex < 0) ?
    0 : mSelectedIndex + 1);
  return true;
}

bool TMorvexTabbedView::OnMouseWheelDown(int X, int Y, int Flags)
{
  if ((Flags & kMouseFlagAutoRepeat) || mPages.IsEmpty() ||
    Y - AbsolutePosition().Y() >= kTabRowHeight)
  {
    return false;
  }
  SelectPageAt(mSelectedIndex <= 0 ? mPages.Size() - 1 : mSelectedIndex - 1);
  return true;
}

void TMorvexTabbedView::Resized()
{
  // Hidden pages keep their old size; SelectPage places a page afresh before showing it.
  if (mpShownPage)
  {
    PlacePage(mpShownPage);
  }
}

void TMorvexTabbedView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
  if (!pSkin || !pColors)
  {
    return;
  }
  const TRectT<int> Rect = AbsoluteRect();
  const int L = Rect.Left();
  const int T = Rect.Top();
  pSkin->DrawPanel(pSurface, Rect);

  const int Count = mPages.Size();
  const double W = TabWidth();
  const TColor Text = pColors->PaletteColor(TMorvexSkinColors::kPaletteText);
  const TColor Color4 = pColors->Color(4).Value();
  // The clamp keeps the index inside mDeviceColors, so tabs from index 11 on reuse colour 10.
  const auto DeviceColor = [pColors](int i)
  {
    return pColors->mDeviceColors[std::clamp(i, 0,
      (int)TMorvexSkinColors::kNumberOfDeviceColors - 1)];
  };

  for (int i = 0; i < Count; ++i)
  {
    // Each edge is cut from its own multiple of the width, so rounding errors don't add up: tabs
    // of 100.33 start at 0, 100 and 200.
    const int X0 = L + (int)((double)i * W);
    const int X1 = L + (int)((double)(i + 1) * W);
    const TRectT<int> Tab(X0, T + 1, X1 - X0, 28);
    if (i != mSelectedIndex)
    {
      const int BarLeft = X0 + ((i == 0) ? 4 : 3);
      pSurface->FillRect(TRectT<int>(BarLeft, T + 4, X1 - 3 - BarLeft, 2), DeviceColor(i),
        (i == mHoverIndex) ? 0.75f : 0.5f);
      if (i != mHoverIndex)
      {
        pSurface->FillRect(Tab, TColor(0, 0, 0), 0.2f);
      }
    }
    if (i > 0)
    {
      pSurface->DrawVerticalLine(TPointT<int>(X0, T + 2), 27, TColor(255, 255, 255), 0.1f);
      pSurface->DrawVerticalLine(TPointT<int>(X0 - 1, T + 1), 28, TColor(0, 0, 0), 1.0f);
    }
    if (i == mSelectedIndex)
    {
      pSkin->DrawText(pSurface, Tab, mTabTexts[i], 2, Text, 2);
    }
    else
    {
      // Weight of the text colour out of 256. Between a base of 100 and a text value of 200, a
      // hovered tab gets 175 and an idle one 150.
      const int Amount = (i == mHoverIndex) ? 192 : 128;
      const auto Mix = [Amount](int Base, int Over)
      {
        return std::min(255, ((256 - Amount) * Base + Amount * Over) / 256);
      };
      const TColor Mixed(Mix(Color4.Red(), Text.Red()), Mix(Color4.Green(), Text.Green()),
        Mix(Color4.Blue(), Text.Blue()));
      pSkin->DrawText(pSurface, TRectT<int>(Tab.Left(), Tab.Top() + 2, Tab.Width(),
        Tab.Height()), mTabTexts[i], 2, Mixed, 0);
    }
  }

  if (mSelectedIndex < 0 || mSelectedIndex >= Count)
  {
    return;
  }
  const int S = mSelectedIndex;
  const TColor Outline = DeviceColor(S);
  const float A = pSkin->UnscaledLength(pSurface, 2.0f);
  const float Y0 = (float)(T + kTabRowHeight);
  const float Yt = (float)T + A;
  const float Xl = (float)L + A;
  const float Xr = (float)(L + Rect.Width()) - A;

  // One open line runs along the bottom of the row, up and over the selected tab, and on to the
  // right edge. The first and last tabs get a slanted outer corner instead of a stretch of bottom
  // line beside them.
  TList<TPointT<float> > Points;
  Points.Append(TPointT<float>(Xl, Y0));
  if (S == 0)
  {
    Points.Append(TPointT<float>(Xl, Yt + 2.0f));
    Points.Append(TPointT<float>(Xl + 2.0f, Yt));
  }
  else
  {
    const float Left = (float)(L + (int)((double)S * W) + 1);
    Points.Append(TPointT<float>(Left, Y0));
    Points.Append(TPointT<float>(Left, Yt));
  }
  if (S == Count - 1)
  {
    Points.Append(TPointT<float>(Xr - 3.0f, Yt));
    Points.Append(TPointT<float>(Xr, Yt + 2.0f));
  }
  else
  {
    const float Right = (float)(L + (int)((double)(S + 1) * W)) - A;
    Points.Append(TPointT<float>(Right, Yt));
    Points.Append(TPointT<float>(Right, Y0));
  }
  Points.Append(TPointT<float>(Xr, Y0));
  pSurface->StrokePolyline(Points, Outline, 1.0f, A);

  const int Fade = (Rect.Height() - kTabRowHeight) / 2;
  for (const float X : { Xl, Xr })
  {
    const int Column = (int)X - 1;
    pSurface->SetPixel(TPointT<int>(Column, (int)Y0), Outline, 0.5f);
    pSkin->DrawGradient(pSurface, TRectT<int>(Column, (int)Y0, 2, Fade), Outline, 0, 1.0f,
      0.0f, Outline);
  }
}
