/*
 * Two containers place the views they hold. TRackView stacks its children in lines and then sizes
 * itself around them, while TAlignerRack keeps or grows its size and distributes its children
 * along one axis. Both skip hidden and zero-sized children, and both react to child notifications,
 * holding a flag while they resize so that their own changes do not start the work again. A rack
 * that holds an aligner asks for its ContentSize, so sizes needed flow upwards even when the
 * aligner has been stretched.
 */
#include "Framework/Views/Source/Rack.h"

#include <algorithm>
#include <vector>

namespace
{
  // A child that fails this test takes up neither room nor spacing, and its position and size are
  // left untouched.
  bool gTakesPart(const TView* pChild)
  {
    return pChild->IsVisible() && pChild->Width() > 0 && pChild->Height() > 0;
  }

  // An aligner is measured by what its content needs, not by its size.
  TPointT<int> gContentSize(TView* pChild)
  {
    // A uniform column may have stretched the aligner to the widest child. Measuring that
    // stretched width in the next pass would make it count as needed content.
    if (const TAlignerRack* pAligner = dynamic_cast<const TAlignerRack*>(pChild))
    {
      return pAligner->ContentSize();
    }
    return pChild->Size();
  }

  // Returns a separate list in subview order, so the layout loops don't run over the subview list
  // itself while they move and resize children.
  std::vector<TPtr<TView> > gTakingPart(const TList<TPtr<TView> >& Subviews)
  {
    std::vector<TPtr<TView> > Children;
    for (int i = 0; i < Subviews.Size(); ++i)
    {
      if (gTakesPart(Subviews[i].Object()))
      {
        Children.push_back(Subviews[i]);
      }
    }
    return Children;
  }

  // Restores a guard flag on every exit.
  class TFlagGuard
  {
  public:
    explicit TFlagGuard(bool& rFlag) : mrFlag(rFlag), mSaved(rFlag) { mrFlag = true; }
    // Puts back the earlier value rather than false, so a nested guard on the same flag does not
    // end the protection of the outer one.
    ~TFlagGuard() { mrFlag = mSaved; }

  private:
    bool& mrFlag;
    bool mSaved;
  };
}

// TRackView

TRackView::TRackView(int Orientation, int IndividualCrossSizes, int Wrap, int WrapLimit)
  : mMargin(4), mHorizontalSpacing(0), mVerticalSpacing(0), mOrientation(Orientation),
    mIndividualCrossSizes(IndividualCrossSizes), mWrap(Wrap), mWrapLimit(WrapLimit),
    mpBackgroundView(new TBackgroundView(TBackgroundView::kNoBackground)),
    mLayoutInProgress(false)
{
  mMargins.Set(4, 4, 4, 4);
}

TRackView::~TRackView()
{
}

bool TRackView::IsOpaqueIn(const TRectT<int>& Rect) const
{
  return mpBackgroundView->Covers(AbsoluteRect(), Rect) || TView::IsOpaqueIn(Rect);
}

void TRackView::Draw(TSurface* pSurface)
{
  mpBackgroundView->DrawBackground(pSurface, AbsoluteRect());
}

void TRackView::OnSubviewResized(TView* pChild)
{
  // Layout resizes children itself when cross sizes are uniform; without this test such a change
  // could enter Layout again halfway through.
  if (!mLayoutInProgress)
  {
    Layout();
  }
}

void TRackView::SetMargins(int Left, int Right, int Top, int Bottom)
{
  // A rack without a size only stores the margins here; the next Layout picks them up.
  if (mMargins.Set(Left, Right, Top, Bottom) && HasSize())
  {
    Layout();
  }
}

void TRackView::SetMargins(int Margin)
{
  mMargin = Margin;
  SetMargins(Margin, Margin, Margin, Margin);
}

void TRackView::SetSpacing(int Horizontal, int Vertical)
{
  if (Horizontal == mHorizontalSpacing && Vertical == mVerticalSpacing)
  {
    return;
  }
  mHorizontalSpacing = Horizontal;
  mVerticalSpacing = Vertical;
  if (HasSize())
  {
    Layout();
  }
}

void TRackView::SetBackgroundType(int Type)
{
  if (Type != mpBackgroundView->Type())
  {
    mpBackgroundView->SetType(Type);
    Invalidate();
  }
}

// Places the children first, then evens out their cross sizes, and sets the rack's own size last,
// from the furthest edges reached. With no child taking part it returns early and the rack keeps
// its size.
void TRackView::Layout()
{
  TFlagGuard Guard(mLayoutInProgress);
  const std::vector<TPtr<TView> > Children = gTakingPart(mSubviews);
  if (Children.empty())
  {
    return;
  }
  int X = mMargins.mLeft;
  int Y = mMargins.mTop;
  int Right = mMargins.mLeft + mMargins.mRight;
  int Bottom = mMargins.mTop + mMargins.mBottom;
  int Largest = 0;
  // A wrap starts a new line only after a child: the first child of a line
  // stays in it even when it alone passes the limit.
  bool LineHasChild = false;
  for (const TPtr<TView>& pChild : Children)
  {
    const TPointT<int> Content = gContentSize(pChild.Object());
    if (mOrientation == kColumn)
    {
      if (mWrap == 1 && LineHasChild && Y + pChild->Height() + mMargins.mBottom > mWrapLimit)
      {
        // Right is the furthest edge of all columns so far, so the new column clears the widest
        // child before it.
        X = Right + mHorizontalSpacing;
        Y = mMargins.mTop;
      }
      pChild->SetPosition(X, Y);
      Right = std::max(Right, X + Content.X());
      Bottom = std::max(Bottom, Y + Content.Y());
      Y += pChild->Height() + mVerticalSpacing;
      Largest = std::max(Largest, Content.X());
    }
    else
    {
      // With margins of 4, no spacing, a limit of 100 and children 40 wide, the second ends at 84
      // and fits (44 + 40 + 4 = 88). The third would need 84 + 40 + 4 = 128 and starts a new row.
      if (mWrap == 1 && LineHasChild && X + pChild->Width() + mMargins.mRight > mWrapLimit)
      {
        Y = Bottom + mVerticalSpacing;
        X = mMargins.mLeft;
      }
      pChild->SetPosition(X, Y);
      Right = std::max(Right, X + Content.X());
      Bottom = std::max(Bottom, Y + Content.Y());
      X += pChild->Width() + mHorizontalSpacing;
      Largest = std::max(Largest, Content.Y());
    }
    LineHasChild = true;
  }
  if (mOrientation == kColumn)
  {
    Right = std::max(Right, X);
    // Takes off the spacing added after the last child. Two children 20 high with spacing 2 and
    // margins 4 leave Y at 48, so Bottom is 46 and the rack becomes 50 high.
    Bottom = std::max(Bottom, Y - mVerticalSpacing);
  }
  else
  {
    Right = std::max(Right, X - mHorizontalSpacing);
    Bottom = std::max(Bottom, Y);
  }
  // Largest spans all lines, not just one. Only the cross size changes here, so the positions
  // already set stay valid.
  if (mIndividualCrossSizes == 0)
  {
    for (const TPtr<TView>& pChild : Children)
    {
      if (mOrientation == kColumn)
      {
        pChild->SetSize(Largest, pChild->Height());
      }
      else
      {
        pChild->SetSize(pChild->Width(), Largest);
      }
    }
  }
  if (Right + mMargins.mRight > 0 && Bottom + mMargins.mBottom > 0)
  {
    SetSize(Right + mMargins.mRight, Bottom + mMargins.mBottom);
  }
}

TColumnRack::TColumnRack(int Wrap, int WrapLimit)
  : TRackView(kColumn, 1, Wrap, WrapLimit)
{
}

TUniformedColumnRack::TUniformedColumnRack(int Wrap, int WrapLimit)
  : TRackView(kColumn, 0, Wrap, WrapLimit)
{
}

TRowRack::TRowRack(int Wrap, int WrapLimit)
  : TRackView(kRow, 1, Wrap, WrapLimit)
{
}

// TAlignerRack

TAlignerRack::TAlignerRack(int Orientation, int Alignment)
  : mOrientation(Orientation), mAlignment(Alignment), mSpacing(0), mFitInProgress(false),
    mpBackgroundView(new TBackgroundView(TBackgroundView::kNoBackground))
{
}

TAlignerRack::~TAlignerRack()
{
}

void TAlignerRack::Draw(TSurface* pSurface)
{
  mpBackgroundView->DrawBackground(pSurface, AbsoluteRect());
}

void TAlignerRack::ContentChanged()
{
  FitToContent();
  if (Width() > 0 && Height() > 0)
  {
    // Needed even after a fit, because the content can change while the size stays the same.
    Layout();
  }
}

void TAlignerRack::OnSubviewResized(TView* pChild)
{
  if (!mFitInProgress)
  {
    ContentChanged();
  }
}

void TAlignerRack::SetMargins(int Left, int Right, int Top, int Bottom)
{
  if (mMargins.Set(Left, Right, Top, Bottom) && Width() > 0 && Height() > 0)
  {
    Layout();
  }
}

void TAlignerRack::SetSpacing(int Spacing)
{
  if (Spacing != mSpacing)
  {
    mSpacing = Spacing;
    ContentChanged();
  }
}

TPointT<int> TAlignerRack::ContentSize() const
{
  int Sum = 0;
  int Largest = 0;
  int Count = 0;
  for (int i = 0; i < mSubviews.Size(); ++i)
  {
    const TView* pChild = mSubviews[i].Object();
    if (!gTakesPart(pChild))
    {
      continue;
    }
    ++Count;
    Sum += mOrientation == 0 ? pChild->Width() : pChild->Height();
    Largest = std::max(Largest, mOrientation == 0 ? pChild->Height() : pChild->Width());
  }
  // Without the test, an aligner with no child taking part would subtract one spacing from its
  // margins.
  const int Gaps = Count > 1 ? (Count - 1) * mSpacing : 0;
  if (mOrientation == 0)
  {
    return TPointT<int>(mMargins.mLeft + Sum + Gaps + mMargins.mRight,
      Largest + mMargins.mTop + mMargins.mBottom);
  }
  return TPointT<int>(Largest + mMargins.mLeft + mMargins.mRight,
    mMargins.mTop + Sum + Gaps + mMargins.mBottom);
}

// Never shrinks an aligner that has a size: at 200 wide with content of 93 it stays 200, at 80 it
// grows to 93. One without a size takes the content's.
void TAlignerRack::FitToContent()
{
  TFlagGuard Guard(mFitInProgress);
  const TPointT<int> Content = ContentSize();
  if (Content.X() <= 0 || Content.Y() <= 0)
  {
    return;
  }
  if (Width() > 0 && Height() > 0)
  {
    SetSize(std::max(Width(), Content.X()), std::max(Height(), Content.Y()));
  }
  else
  {
    SetSize(Content);
  }
}

void TAlignerRack::Layout()
{
  const std::vector<TPtr<TView> > Children = gTakingPart(mSubviews);
  const int N = int(Children.size());
  if (N == 0)
  {
    return;
  }
  // A vertical aligner places along its height by the same rules.
  const bool Horizontal = mOrientation == 0;
  // From here on W, L and R are the length and the leading and trailing margins along the placing
  // axis, whichever way it runs.
  const int W = Horizontal ? Width() : Height();
  const int L = Horizontal ? mMargins.mLeft : mMargins.mTop;
  const int R = Horizontal ? mMargins.mRight : mMargins.mBottom;
  const int Cross = Horizontal ? mMargins.mTop : mMargins.mLeft;
  const int S = mSpacing;
  std::vector<int> Lengths;
  int Sum = 0;
  for (const TPtr<TView>& pChild : Children)
  {
    Lengths.push_back(Horizontal ? pChild->Width() : pChild->Height());
    Sum += Lengths.back();
  }
  std::vector<int> Positions(N, L);
  switch (mAlignment)
  {
  case kAlignEnd:
  {
    int X = W - R;
    // Runs backwards to keep the children's order. With W 200, R 4, spacing 5 and lengths 30 and
    // 50, the last starts at 146 and the first at 111.
    for (int i = N - 1; i >= 0; --i)
    {
      Positions[i] = X - Lengths[i];
      X -= Lengths[i] + S;
    }
    break;
  }
  case kAlignEndReversed:
  {
    int X = W - R;
    // The first child ends up outermost: the same lengths give 166 for the first and 111 for the
    // second.
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X - Lengths[i];
      X -= Lengths[i] + S;
    }
    break;
  }
  case kAlignJustify:
    // A lone child is centred between the margins, which also keeps N - 1 below from being a zero
    // divisor.
    if (N == 1)
    {
      Positions[0] = int((W - L - R) * 0.5f + L) - Lengths[0] / 2;
    }
    else
    {
      Positions[0] = L;
      Positions[N - 1] = W - R - Lengths[N - 1];
      // The set spacing plays no part here. The division's remainder falls before the last child:
      // W 200, margins 4 and lengths 30, 30 and 31 give gaps of 50 and 51.
      const int Gap = (W - Sum - L - R) / (N - 1);
      int X = L + Lengths[0] + Gap;
      for (int i = 1; i < N - 1; ++i)
      {
        Positions[i] = X;
        X += Gap + Lengths[i];
      }
    }
    break;
  case kAlignCenter:
  {
    int X = L + (W - Sum - (N - 1) * S - L - R) / 2;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X;
      X += Lengths[i] + S;
    }
    break;
  }
  case kAlignSpread:
  {
    // Shares the free room among N + 1 gaps, ends included, and ignores the set spacing. X stays
    // fractional so that rounding does not add up: W 100 without margins and lengths 20 and 30
    // give a gap of 16.67 and positions 16 and 53.
    const float Gap = float(std::max(0, W - Sum - L - R)) / float(N + 1);
    float X = L + Gap;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = int(X);
      X += Gap + Lengths[i];
    }
    break;
  }
  case kAlignCenterAtIntervals:
  {
    // Spaces the centres evenly whatever the lengths, so long children can overlap. Two children
    // in 100 without margins are centred at 33 and 66.
    const float Step = float(W - L - R) / float(N + 1);
    float X = L + Step;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = int(X) - Lengths[i] / 2;
      X += Step;
    }
    break;
  }
  // Handles kAlignStart and any value outside the enum.
  default:
  {
    int X = L;
    for (int i = 0; i < N; ++i)
    {
      Positions[i] = X;
      X += Lengths[i] + S;
    }
    break;
  }
  }
  for (int i = 0; i < N; ++i)
  {
    if (Horizontal)
    {
      Children[i]->SetPosition(Positions[i], Cross);
    }
    else
    {
      Children[i]->SetPosition(Cross, Positions[i]);
    }
  }
}

THorizontalAligner::THorizontalAligner(int Alignment)
  : TAlignerRack(0, Alignment)
{
}
