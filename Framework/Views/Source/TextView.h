#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Views/Source/View.h"

// The toolkit's text label: one text, or the path of an observed folder
// value, drawn with the skin's text drawing in one of five colour styles.
// A label can keep its size fitted to its text; a text that does not fit is
// shortened (a folder path in its middle) and shows its full text as tool
// tip.
class TTextView : public TView
{
public:
  // 0 "Main_Font", 1 "Body_Font", 2 "Strong_Body_Font", 3 the mean of
  // "Body_Font" and "Body_Back", 4 the view's own text colour.
  enum TColorStyle
  {
    kMainFontStyle = 0,
    kBodyFontStyle = 1,
    kStrongBodyFontStyle = 2,
    kDimmedBodyFontStyle = 3,
    kOwnColorStyle = 4
  };

  // Fitted to the text from the start.
  TTextView(const TString& Text, int ColorStyle, int Alignment, int FontIndex);
  // Shows the folder's path, 60 × 18 at first; follows the value.
  TTextView(TConstValue<TDirectory>* pDirectoryValue, int ColorStyle, int Alignment,
    int FontIndex);
  ~TTextView() override;

  // A folder-bound label keeps its folder; SizeToText when asked still
  // fits it.
  void SetText(const TString& Text, bool SizeToText);
  void SetColorStyle(int ColorStyle);
  void SetFont(int FontIndex);
  void SetAlignment(int Alignment);
  void SetTextColor(const TColor& Color);

  int ColorStyle() const { return mColorStyle; }
  int Alignment() const { return mAlignment; }
  int FontIndex() const { return mFontIndex; }
  bool SizesToText() const { return mSizeToText; }
  // The colour the style gives.
  TColor TextColor() const;

  // The folder's path when bound to one, else the text.
  TString SourceText() const;
  // The source text fitted to the view's width.
  TString DisplayText() const;
  // Fits the size to the text: text width + 4 by 18, or by text height + 4
  // for several lines; switches fitting on.
  void SizeToText();
  // The full text as tool tip while the label shows it shortened.
  void UpdateToolTip();

  void Draw(TSurface* pSurface) override;
  void Resized() override;
  void OnScaleFactorChanged() override;

private:
  void OnDirectoryChanged(TObservable* pSender, int Message);

  int mColorStyle;
  int mAlignment;
  bool mSizeToText;
  bool mIsSizingToText;
  TWeakPtr<TConstValue<TDirectory> > mpDirectoryValue;
  TString mText;
  int mFontIndex;
  TColor mTextColor;
  TPtr<TForwardingObserver<TTextView> > mpDirectoryObserver;
};

// A label and another view side by side (a caption in front of a field);
// the pair's size follows the two views.
class TViewPair : public TView
{
public:
  // A label (style 1, left-aligned, font 0) fitted to its text, or
  // LabelWidth wide and as high as the view; then the view beside it.
  TViewPair(const TString& LabelText, TView* pView, int LabelWidth = -1);
  ~TViewPair() override;

  void SetViews(TView* pFirst, int Spacing, TView* pSecond);
  // Places the visible views next to each other and sizes the pair around
  // them; its height stays the larger of the two heights.
  void Arrange();

  TTextView* Label() const { return mpLabel.Object(); }
  TView* First() const { return mpFirst.Object(); }
  TView* Second() const { return mpSecond.Object(); }

  void Resized() override;
  void OnSubviewResized(TView* pChild) override;
  void OnSubviewVisibilityChanged(TView* pChild) override;

private:
  int mSpacing;
  bool mIsArranging;
  bool mIsResizingSubview;
  TPtr<TTextView> mpLabel;
  TPtr<TView> mpFirst;
  TPtr<TView> mpSecond;
};
