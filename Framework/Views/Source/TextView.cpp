/*
 * Draws a text or folder path shortened to the label's width, and lays out two views side by side.
 * Nearly every change of a label ends in UpdateToolTip, which compares the full text with the
 * shortened one, so the width and font must be set before it runs. Both classes resize themselves
 * and also react to being resized from outside; flags set around their own SetSize calls tell the
 * two cases apart.
 */
#include "Framework/Views/Source/TextView.h"

#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"
#include "Framework/Skin/Source/SkinText.h"

#include <algorithm>

TTextView::TTextView(const TString& Text, int ColorStyle, int Alignment, int FontIndex)
  : mColorStyle(-1), mAlignment(Alignment), mSizeToText(false), mIsSizingToText(false),
    mText(Text), mFontIndex(-1), mTextColor(255, 255, 255)
{
  // The members start at -1 so that the setters see a change and do their work.
  SetColorStyle(ColorStyle);
  SetFont(FontIndex);
  SizeToText();
}

TTextView::TTextView(TConstValue<TDirectory>* pDirectoryValue, int ColorStyle, int Alignment,
  int FontIndex)
  : mColorStyle(-1), mAlignment(Alignment), mSizeToText(false), mIsSizingToText(false),
    mpDirectoryValue(pDirectoryValue), mFontIndex(-1), mTextColor(255, 255, 255)
{
  mpDirectoryObserver = TPtr<TForwardingObserver<TTextView> >(
    new TForwardingObserver<TTextView>(this, &TTextView::OnDirectoryChanged));
  if (pDirectoryValue)
  {
    pDirectoryValue->AddObserver(TObservable::TObserverCallback(mpDirectoryObserver.Object(),
      &TForwardingObserver<TTextView>::OnNotification), TObservable::kDeliverInObserverThread);
  }
  SetColorStyle(ColorStyle);
  SetFont(FontIndex);
  // Goes through Resized with no fitting under way, so a folder label starts with fitting off.
  SetSize(60, 18);
}

TTextView::~TTextView()
{
  // The value is held weakly and may already be gone, in which case there is nothing to unregister
  // from.
  if (mpDirectoryObserver && mpDirectoryValue)
  {
    mpDirectoryValue->RemoveObserver(mpDirectoryObserver.Object());
  }
}

void TTextView::SetText(const TString& Text, bool FitToText)
{
  if (!mpDirectoryValue && Text != mText)
  {
    mText = Text;
    // Refits before the tool tip is updated, because shortening depends on the width. The tool tip
    // still needs its own call: SetSize does not run Resized when the size stays the same.
    if (mSizeToText)
    {
      SizeToText();
    }
    UpdateToolTip();
    Invalidate();
  }
  if (FitToText)
  {
    SizeToText();
  }
}

void TTextView::SetColorStyle(int ColorStyle)
{
  if (ColorStyle != mColorStyle)
  {
    mColorStyle = ColorStyle;
    UpdateToolTip();
    Invalidate();
  }
}

void TTextView::SetFont(int FontIndex)
{
  if (FontIndex != mFontIndex)
  {
    mFontIndex = FontIndex;
    // Another font can change whether the text fits the present width. The size itself is not
    // refitted here.
    UpdateToolTip();
    Invalidate();
  }
}

void TTextView::SetAlignment(int Alignment)
{
  if (Alignment != mAlignment)
  {
    mAlignment = Alignment;
    Invalidate();
  }
}

void TTextView::SetTextColor(const TColor& Color)
{
  if (Color != mTextColor)
  {
    mTextColor = Color;
    Invalidate();
  }
}

TColor TTextView::TextColor() const
{
  switch (mColorStyle)
  {
  case kMainFontStyle:
    return gSkinColor(kMainFontColor);
  case kBodyFontStyle:
    return gSkinColor(kBodyFontColor);
  case kStrongBodyFontStyle:
    return gSkinColor(kStrongBodyFontColor);
  case kDimmedBodyFontStyle:
    return gMeanColor(gSkinColor(kBodyFontColor), gSkinColor(kBodyBackColor));
  default:
    return mTextColor;
  }
}

TString TTextView::SourceText() const
{
  if (mpDirectoryValue)
  {
    return mpDirectoryValue->Value().Path();
  }
  return mText;
}

TString TTextView::DisplayText() const
{
  const TString Source = SourceText();
  // Without an area there is no width to shorten to; the full text is returned, which also keeps
  // the tool tip empty.
  if (Width() < 1 || Height() < 1)
  {
    return Source;
  }
  if (mpDirectoryValue)
  {
    return gShortenTextInMiddle(Source, Width(), mFontIndex);
  }
  return gShortenTextAtEnd(Source, Width(), mFontIndex, -1);
}

void TTextView::UpdateToolTip()
{
  const TString Source = SourceText();
  SetToolTipText(DisplayText() != Source ? Source : TString());
}

void TTextView::SizeToText()
{
  const TString Text = SourceText();
  // Empty text leaves both the size and the fitting mode as they were.
  if (Text.IsEmpty())
  {
    return;
  }
  mIsSizingToText = true;
  const int TextWidth = gTextWidth(Text, mFontIndex);
  if (Text.NumberOfParagraphs() < 2)
  {
    SetSize(TextWidth + 4, 18);
  }
  else
  {
    SetSize(TextWidth + 4, gTextHeight(Text, mFontIndex) + 4);
  }
  mIsSizingToText = false;
  // Also when the size was already right and Resized did not run.
  mSizeToText = true;
}

void TTextView::Draw(TSurface* pSurface)
{
  if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
  {
    pSkin->DrawText(pSurface, AbsoluteRect(), DisplayText(), mAlignment, TextColor(),
      mFontIndex);
  }
}

void TTextView::Resized()
{
  // A size set by anyone but SizeToText ends the fitting, so a label given a fixed size keeps it
  // when its text or the scale changes.
  mSizeToText = mIsSizingToText;
  UpdateToolTip();
}

void TTextView::OnScaleFactorChanged()
{
  if (mSizeToText)
  {
    SizeToText();
  }
}

void TTextView::OnDirectoryChanged(TObservable* pSender, int Message)
{
  if (Message != TObservable::kChanged)
  {
    return;
  }
  if (mSizeToText)
  {
    SizeToText();
  }
  UpdateToolTip();
  Invalidate();
}

// -------------------------------------------------------------------------------------------------

TViewPair::TViewPair(const TString& LabelText, TView* pView, int LabelWidth)
  : mSpacing(0), mIsArranging(false), mIsResizingSubview(false)
{
  mpLabel = TPtr<TTextView>(new TTextView(LabelText, TTextView::kBodyFontStyle, 0, 0));
  // Setting a width also ends the label's fitting: 80 with a view 22 high gives a fixed 80 × 22
  // label.
  if (LabelWidth != -1)
  {
    mpLabel->SetSize(LabelWidth, pView ? pView->Height() : 0);
  }
  SetViews(mpLabel.Object(), 0, pView);
}

TViewPair::~TViewPair() = default;

void TViewPair::SetViews(TView* pFirst, int Spacing, TView* pSecond)
{
  mIsArranging = false;
  mIsResizingSubview = false;
  mpFirst = TPtr<TView>(pFirst);
  if (pFirst)
  {
    AddSubview(pFirst);
  }
  mSpacing = Spacing;
  mpSecond = TPtr<TView>(pSecond);
  if (pSecond)
  {
    AddSubview(pSecond);
  }
  Arrange();
}

void TViewPair::Arrange()
{
  // The pair's own SetSize below would otherwise enter Resized and stretch a subview.
  mIsArranging = true;
  TView* pFirst = mpFirst.Object();
  TView* pSecond = mpSecond.Object();
  // Hidden views count too, so the height does not jump when one is hidden: 18 and 22 give 22
  // either way.
  const int H = std::max(pFirst ? pFirst->Height() : 0, pSecond ? pSecond->Height() : 0);
  const bool FirstShown = pFirst && pFirst->IsVisible();
  const bool SecondShown = pSecond && pSecond->IsVisible();
  if (FirstShown && SecondShown)
  {
    pFirst->SetPosition(0, 0);
    // With widths 54 and 100 and a spacing of 4, the second view starts at 58 and the pair is 158
    // wide.
    pSecond->SetPosition(pFirst->Width() + mSpacing, 0);
    SetSize(pFirst->Width() + mSpacing + pSecond->Width(), H);
  }
  else if (FirstShown)
  {
    pFirst->SetPosition(0, 0);
    SetSize(pFirst->Width(), H);
  }
  else if (SecondShown)
  {
    pSecond->SetPosition(0, 0);
    SetSize(pSecond->Width(), H);
  }
  else
  {
    SetSize(0, H);
  }
  mIsArranging = false;
}

void TViewPair::Resized()
{
  if (mIsArranging || !mpFirst || !mpSecond)
  {
    return;
  }
  // Stops OnSubviewResized from calling Arrange, which would set the pair's size again while it is
  // being resized. The second view is tested first, so of two labels the second one stretches; if
  // neither is a label, both keep their size.
  mIsResizingSubview = true;
  if (dynamic_cast<TTextView*>(mpSecond.Object()))
  {
    mpSecond->SetSize(std::max(Width() - mpFirst->Width(), 0), mpSecond->Height());
  }
  else if (dynamic_cast<TTextView*>(mpFirst.Object()))
  {
    mpFirst->SetSize(std::max(Width() - mpSecond->Width(), 0), mpSecond->Height());
  }
  mIsResizingSubview = false;
}

void TViewPair::OnSubviewResized(TView* pChild)
{
  if (!mIsResizingSubview)
  {
    Arrange();
  }
}

void TViewPair::OnSubviewVisibilityChanged(TView* pChild)
{
  // TView::SetVisible reports here after storing the new state, so Arrange already sees it.
  Arrange();
}
