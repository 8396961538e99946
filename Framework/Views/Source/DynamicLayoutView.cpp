/*
 * Sizes and places stacked children from their minimum and maximum lengths, calculating in a main
 * and a cross axis so that rows and columns share one algorithm. Changes to children, margins or
 * spacing go through Update, which renews the view's own size policy if it follows its content and
 * then calls Layout. Layout measures, shares out the free room, resizes and finally places,
 * handing the lengths from step to step. While it runs, mLayoutInProgress makes a nested Layout
 * call return at once.
 */
#include "Framework/Views/Source/DynamicLayoutView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
  // A manual policy pins the child at its current length, since gMaximum answers the same number.
  // A null policy gives 0 here and -1 there, so such a child may take any length.
  int gMinimum(const TLengthPolicy* pPolicy, int CurrentLength)
  {
    if (pPolicy && pPolicy->IsDynamic())
    {
      return static_cast<const TDynamicLength*>(pPolicy)->Minimum();
    }
    return (pPolicy && pPolicy->IsManual()) ? CurrentLength : 0;
  }

  int gMaximum(const TLengthPolicy* pPolicy, int CurrentLength)
  {
    if (pPolicy && pPolicy->IsDynamic())
    {
      return static_cast<const TDynamicLength*>(pPolicy)->Maximum();
    }
    return (pPolicy && pPolicy->IsManual()) ? CurrentLength : -1;
  }

  // The conversion cuts towards zero, so the half takes the sign of the value: 2.5 gives 3 and
  // -2.5 gives -3.
  int gRoundAway(double Value)
  {
    return int(Value + (Value < 0.0 ? -0.5 : 0.5));
  }

  // Grows the children from their minimums towards their maximums (-1
  // none) in equal shares of the room left, the fractions spread over them
  // in turn, until the room is taken or no child can grow. Answers the room
  // left.
  int gDistributeFreeSpace(std::vector<TDynamicLayoutView::TLayoutSize>& rSizes,
    const std::vector<int>& Maximums, int Room)
  {
    const int N = int(rSizes.size());
    auto FreeSpace = [&]() {
      int Sum = 0;
      for (const TDynamicLayoutView::TLayoutSize& Size : rSizes)
      {
        Sum += Size.mMain;
      }
      // When the minimums alone exceed the room this is 0, so nothing grows and the children run
      // past the end.
      return std::max(0, Room - Sum);
    };
    int Free = FreeSpace();
    // What a child stopped by its maximum leaves over goes to the others in the next pass. With
    // room 100, minimums 0 and maximums -1 and 20, the first pass gives 50 and 20, the second adds
    // the last 30 to the first child.
    while (Free > 0)
    {
      std::vector<int> Growable;
      for (int i = 0; i < N; ++i)
      {
        if (Maximums[i] == -1 || Maximums[i] > rSizes[i].mMain)
        {
          Growable.push_back(i);
        }
      }
      if (Growable.empty())
      {
        break;
      }
      const float Share = float(Free) / float(Growable.size());
      const int Whole = int(Share);
      const float Fraction = Share - float(Whole);
      float Accumulated = 0.0f;
      for (int i : Growable)
      {
        Accumulated += Fraction;
        int Extra = 0;
        // Room 10 for three children is a whole 3 and a fraction of about 0.333 each; the sum
        // reaches 1 at the third, giving 3, 3 and 4. The tolerance accepts a sum that float
        // rounding left just below 1.
        if (Accumulated > 1.0f || std::fabs(1.0f - Accumulated) <= 0.0001f)
        {
          Extra = 1;
          Accumulated -= 1.0f;
        }
        rSizes[i].mMain += Whole + Extra;
        if (Maximums[i] != -1)
        {
          rSizes[i].mMain = std::min(rSizes[i].mMain, Maximums[i]);
        }
      }
      const int NewFree = FreeSpace();
      // A pass that places nothing more ends the distribution.
      if (NewFree >= Free)
      {
        break;
      }
      Free = NewFree;
    }
    return Free;
  }

  std::vector<TView*> gTakingPart(const TList<TPtr<TView> >& Subviews)
  {
    std::vector<TView*> Children;
    for (int i = 0; i < Subviews.Size(); ++i)
    {
      if (Subviews[i]->IsVisible())
      {
        Children.push_back(Subviews[i].Object());
      }
    }
    return Children;
  }
}

TDynamicLayoutView::TDynamicLayoutView(int Orientation)
  : mOrientation(Orientation), mMainAlignment(0), mCrossAlignment(0), mSpacing(0),
    mFollowsContentSize(false),
    mpBackgroundView(new TBackgroundView(TBackgroundView::kNoBackground)),
    mLayoutInProgress(false)
{
}

TDynamicLayoutView::~TDynamicLayoutView()
{
}

int TDynamicLayoutView::MainLength(const TView* pView) const
{
  return mOrientation == kRow ? pView->Width() : pView->Height();
}

int TDynamicLayoutView::MainMinimum(const TView* pView) const
{
  return mOrientation == kRow ? gMinimum(pView->HorizontalLengthPolicy(), pView->Width()) :
    gMinimum(pView->VerticalLengthPolicy(), pView->Height());
}

int TDynamicLayoutView::MainMaximum(const TView* pView) const
{
  return mOrientation == kRow ? gMaximum(pView->HorizontalLengthPolicy(), pView->Width()) :
    gMaximum(pView->VerticalLengthPolicy(), pView->Height());
}

int TDynamicLayoutView::CrossMinimum(const TView* pView) const
{
  return mOrientation == kRow ? gMinimum(pView->VerticalLengthPolicy(), pView->Height()) :
    gMinimum(pView->HorizontalLengthPolicy(), pView->Width());
}

int TDynamicLayoutView::CrossMaximum(const TView* pView) const
{
  return mOrientation == kRow ? gMaximum(pView->VerticalLengthPolicy(), pView->Height()) :
    gMaximum(pView->HorizontalLengthPolicy(), pView->Width());
}

bool TDynamicLayoutView::IsOpaqueIn(const TRectT<int>& Rect) const
{
  return mpBackgroundView->Covers(AbsoluteRect(), Rect) || TView::IsOpaqueIn(Rect);
}

void TDynamicLayoutView::Draw(TSurface* pSurface)
{
  mpBackgroundView->DrawBackground(pSurface, AbsoluteRect());
}

void TDynamicLayoutView::OnSubviewAdded(TView* pChild)
{
  TDynamicLayoutView* pLayout = dynamic_cast<TDynamicLayoutView*>(pChild);
  const TPtr<TSizePolicy> pDefault(new TSizePolicy());
  // A nested layout that arrives without a size and with the default policy gets its own content
  // policy; one with a size or another policy keeps what it has.
  if (pLayout && (pChild->Width() <= 0 || pChild->Height() <= 0) &&
    TSizePolicy::IsEqual(pChild->SizePolicy(), pDefault))
  {
    pChild->SetSizePolicy(TPtr<TSizePolicy>(pLayout->MakeSizePolicy()));
  }
  Update();
}

void TDynamicLayoutView::Resized()
{
  mpBackgroundView->SetSize(Width(), Height());
  Layout();
}

void TDynamicLayoutView::OnSubviewResized(TView* pChild)
{
  if (mLayoutInProgress)
  {
    return;
  }
  // Only a manual policy turns the child's current length into its limits, so a resize under two
  // dynamic policies needs no new layout.
  if (pChild->HorizontalLengthPolicy()->IsManual() || pChild->VerticalLengthPolicy()->IsManual())
  {
    Update();
  }
}

// Following has no setter but is recognised here: the view follows its content if its policy
// equals the one its children, margins and spacing would produce now.
void TDynamicLayoutView::OnSizePolicyChanged()
{
  const TPtr<TSizePolicy> pContent(MakeSizePolicy());
  mFollowsContentSize = TSizePolicy::IsEqual(SizePolicy(), pContent);
}

void TDynamicLayoutView::Update()
{
  if (mFollowsContentSize)
  {
    SetSizePolicy(TPtr<TSizePolicy>(MakeSizePolicy()));
  }
  Layout();
}

// Modes are set by screen axis but stored by layout axis: the horizontal mode is the main one in a
// row and the cross one in a column. Alignment does not enter ContentSize, so Layout is enough
// where margins and spacing need Update.
void TDynamicLayoutView::SetHorizontalAlignment(int Mode)
{
  int& rMode = mOrientation == kRow ? mMainAlignment : mCrossAlignment;
  if (Mode != rMode)
  {
    rMode = Mode;
    Layout();
  }
}

void TDynamicLayoutView::SetVerticalAlignment(int Mode)
{
  int& rMode = mOrientation == kColumn ? mMainAlignment : mCrossAlignment;
  if (Mode != rMode)
  {
    rMode = Mode;
    Layout();
  }
}

void TDynamicLayoutView::SetMargins(int Left, int Right, int Top, int Bottom)
{
  if (mMargins.Set(Left, Right, Top, Bottom))
  {
    Update();
  }
}

void TDynamicLayoutView::SetSpacing(int Spacing)
{
  if (Spacing != mSpacing)
  {
    mSpacing = Spacing;
    Update();
  }
}

void TDynamicLayoutView::SetBackgroundType(int Type)
{
  if (Type != mpBackgroundView->Type())
  {
    mpBackgroundView->SetType(Type);
    Invalidate();
  }
}

TPointT<int> TDynamicLayoutView::ContentSize() const
{
  int Main = 0;
  int Cross = 0;
  int Count = 0;
  for (TView* pChild : gTakingPart(mSubviews))
  {
    Main += MainMinimum(pChild);
    Cross = std::max(Cross, CrossMinimum(pChild));
    ++Count;
  }
  // Spacing counts only if some child has a minimum along the axis. A row with minimums 30 and 50,
  // spacing 5 and margins of 10 is 80 + 5 + 20 = 105 wide; with both minimums 0 it is 20.
  if (Main != 0 && Count > 1)
  {
    Main += (Count - 1) * mSpacing;
  }
  const int Horizontal = mMargins.mLeft + mMargins.mRight;
  const int Vertical = mMargins.mTop + mMargins.mBottom;
  if (mOrientation == kRow)
  {
    return TPointT<int>(Main + Horizontal, Cross + Vertical);
  }
  return TPointT<int>(Cross + Horizontal, Main + Vertical);
}

TPointT<int> TDynamicLayoutView::MaximumContentSize() const
{
  int Main = 0;
  int Cross = 0;
  int Count = 0;
  for (TView* pChild : gTakingPart(mSubviews))
  {
    const int MainMax = MainMaximum(pChild);
    const int CrossMax = CrossMaximum(pChild);
    // One unbounded child makes the axis unbounded, and -1 then sticks whatever follows. Without
    // visible children both lengths stay 0 and the margins alone form the maximum.
    Main = (Main == -1 || MainMax == -1) ? -1 : Main + MainMax;
    Cross = (Cross == -1 || CrossMax == -1) ? -1 : std::max(Cross, CrossMax);
    ++Count;
  }
  if (Main != -1 && Count > 1)
  {
    Main += (Count - 1) * mSpacing;
  }
  const int MainMargins = mOrientation == kRow ? mMargins.mLeft + mMargins.mRight :
    mMargins.mTop + mMargins.mBottom;
  const int CrossMargins = mOrientation == kRow ? mMargins.mTop + mMargins.mBottom :
    mMargins.mLeft + mMargins.mRight;
  Main = Main == -1 ? -1 : Main + MainMargins;
  Cross = Cross == -1 ? -1 : Cross + CrossMargins;
  return mOrientation == kRow ? TPointT<int>(Main, Cross) : TPointT<int>(Cross, Main);
}

// The caller owns the new object; the callers here put it into a TPtr at once.
TSizePolicy* TDynamicLayoutView::MakeSizePolicy() const
{
  const TPointT<int> Minimum = ContentSize();
  const TPointT<int> Maximum = MaximumContentSize();
  return new TSizePolicy(
    TPtr<TLengthPolicy>(new TDynamicLength(Minimum.X(), Maximum.X())),
    TPtr<TLengthPolicy>(new TDynamicLength(Minimum.Y(), Maximum.Y())));
}

void TDynamicLayoutView::Layout()
{
  if (Width() <= 0 || Height() <= 0 || mLayoutInProgress)
  {
    return;
  }
  mLayoutInProgress = true;
  const std::vector<TView*> Children = gTakingPart(mSubviews);
  const int N = int(Children.size());
  const bool Row = mOrientation == kRow;
  const int MainStart = Row ? mMargins.mLeft : mMargins.mTop;
  const int MainSpace = (Row ? Width() : Height()) - (Row ? mMargins.mLeft + mMargins.mRight :
    mMargins.mTop + mMargins.mBottom);
  const int CrossStart = Row ? mMargins.mTop : mMargins.mLeft;
  const int CrossSpace = (Row ? Height() : Width()) - (Row ? mMargins.mTop + mMargins.mBottom :
    mMargins.mLeft + mMargins.mRight);

  std::vector<TLayoutSize> Sizes(N);
  std::vector<int> Maximums(N);
  MeasureChildren(Children, CrossSpace, Sizes, Maximums);
  // The test keeps an empty layout from counting minus one gap.
  const int Gaps = N > 0 ? (N - 1) * mSpacing : 0;
  const int Free = gDistributeFreeSpace(Sizes, Maximums, MainSpace - Gaps);
  ResizeChildren(Children, Sizes);
  const std::vector<int> Positions =
    MainPositions(Sizes, MainAlignmentMode(N), MainStart, MainSpace, Free);
  PlaceChildren(Children, Sizes, Positions, CrossStart, CrossSpace);
  mLayoutInProgress = false;
}

void TDynamicLayoutView::MeasureChildren(const std::vector<TView*>& Children, int CrossSpace,
  std::vector<TLayoutSize>& rSizes, std::vector<int>& rMaximums) const
{
  for (size_t i = 0; i < Children.size(); ++i)
  {
    rSizes[i].mMain = MainMinimum(Children[i]);
    rMaximums[i] = MainMaximum(Children[i]);
    // Stretches the child to the cross space, within its limits: in a space of 50 a minimum of 60
    // gives 60 and a maximum of 30 gives 30. The maximum is applied last.
    int Cross = std::max(CrossSpace, CrossMinimum(Children[i]));
    const int CrossMax = CrossMaximum(Children[i]);
    if (CrossMax != -1)
    {
      Cross = std::min(Cross, CrossMax);
    }
    rSizes[i].mCross = Cross;
  }
}

void TDynamicLayoutView::ResizeChildren(const std::vector<TView*>& Children,
  const std::vector<TLayoutSize>& Sizes)
{
  for (size_t i = 0; i < Children.size(); ++i)
  {
    if (mOrientation == kRow)
    {
      Children[i]->SetSize(Sizes[i].mMain, Sizes[i].mCross);
    }
    else
    {
      Children[i]->SetSize(Sizes[i].mCross, Sizes[i].mMain);
    }
  }
}

int TDynamicLayoutView::MainAlignmentMode(int NumberOfChildren) const
{
  // The spreading modes centre a single child.
  if (NumberOfChildren == 1 && (mMainAlignment == 3 || mMainAlignment == 5 ||
    mMainAlignment == 6))
  {
    return 4;
  }
  return mMainAlignment;
}

// The examples below take three children of length 20 in a space of 100 starting at 0, without
// spacing, so Free is 40.
std::vector<int> TDynamicLayoutView::MainPositions(const std::vector<TLayoutSize>& Sizes,
  int Mode, int MainStart, int MainSpace, int Free) const
{
  const int N = int(Sizes.size());
  std::vector<int> Positions(N, MainStart);
  const int End = MainStart + MainSpace;
  switch (Mode)
  {
  // Packs against the end in list order, working back from the last child: 40, 60, 80.
  case 1:
  {
    int X = End;
    for (int i = N - 1; i >= 0; --i)
    {
      Positions[i] = X - Sizes[i].mMain;
      X -= Sizes[i].mMain + mSpacing;
    }
    break;
  }
  // Packs against the end with the first child outermost, which reverses the order: 80, 60, 40.
  case 2:
  {
    int X = End;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X - Sizes[i].mMain;
      X -= Sizes[i].mMain + mSpacing;
    }
    break;
  }
  // Splits Free over the N - 1 gaps: 0, 40, 80. N is not 1 here because MainAlignmentMode turns
  // that case into mode 4. X stays a double so that rounding errors do not add up.
  case 3:
  {
    double X = MainStart;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = gRoundAway(X);
      X += Sizes[i].mMain + mSpacing + double(Free) / double(N - 1);
    }
    break;
  }
  // Centres the packed group by putting half of Free before it: 20, 40, 60.
  case 4:
  {
    int X = MainStart + Free / 2;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X;
      X += Sizes[i].mMain + mSpacing;
    }
    break;
  }
  // Makes N + 1 equal gaps, including one before the first child and one after the last: 10, 40,
  // 70.
  case 5:
  {
    const double Gap = double(Free) / double(N + 1);
    double X = MainStart + Gap;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = gRoundAway(X);
      X += Sizes[i].mMain + mSpacing + Gap;
    }
    break;
  }
  // Spaces the centres evenly instead of the gaps, at steps of 100 / 4 = 25: 15, 40, 65. Spacing
  // and Free are not used.
  case 6:
  {
    const float Cell = float(MainSpace) / float(N + 1);
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = gRoundAway(MainStart + (i + 1) * Cell) - Sizes[i].mMain / 2;
    }
    break;
  }
  default:
  {
    int X = MainStart;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X;
      X += Sizes[i].mMain + mSpacing;
    }
    break;
  }
  }
  return Positions;
}

void TDynamicLayoutView::PlaceChildren(const std::vector<TView*>& Children,
  const std::vector<TLayoutSize>& Sizes, const std::vector<int>& Positions, int CrossStart,
  int CrossSpace)
{
  for (size_t i = 0; i < Children.size(); ++i)
  {
    int Cross = CrossStart;
    // Other modes leave the child at the start edge. For a length of 30 in a space of 50 the
    // offset is 20 in mode 1 and 10 in mode 4.
    if (mCrossAlignment == 1)
    {
      Cross = CrossStart + CrossSpace - Sizes[i].mCross;
    }
    else if (mCrossAlignment == 4)
    {
      Cross = CrossStart + (CrossSpace - Sizes[i].mCross) / 2;
    }
    if (mOrientation == kRow)
    {
      Children[i]->SetPosition(Positions[i], Cross);
    }
    else
    {
      Children[i]->SetPosition(Cross, Positions[i]);
    }
  }
}
