#pragma once

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/View.h"

// A skinned panel behind other views, one of 29 types, with an optional
// one-line label. It reports where it covers its parent opaquely, so that
// the drawing pass skips what lies behind.
class TBackgroundView : public TView
{
public:
  // 0 nothing; 1 main panel, 2 rounded main panel, 3-5 body panel, 6-8 inner
  // body, 9-11 sunken, 12-14 textured, 15 dark, 16-18 control bar, 19 body
  // with strong caption, 20 active value box face, 21 value box, 22 a
  // separator line, 23 a fill, 24 and 25 a line at the top or bottom, 26-28
  // the label alone.
  explicit TBackgroundView(int Type);

  int Type() const { return mType; }
  void SetType(int Type);
  const TString& Text() const { return mText; }
  void SetText(const TString& Text);
  int TextAlignment() const { return mTextAlignment; }
  void SetTextAlignment(int Alignment);
  int FontIndex() const { return mFontIndex; }
  void SetFontIndex(int FontIndex);

  // The label colour of the type; text fields take it as their text colour.
  TColor TextColor() const;
  // The label shortened with dots to the width; -1 the view's width.
  TString ShortenedText(int Width) const;

  void Draw(TSurface* pSurface) override;
  bool IsOpaqueIn(const TRectT<int>& Rect) const override;
  void DrawBackground(TSurface* pSurface, const TRectT<int>& Rect);
  // Whether the type's panel drawn over Frame covers Rect opaquely; owners
  // that draw the background themselves ask with their own frame.
  bool Covers(const TRectT<int>& Frame, const TRectT<int>& Rect) const;

private:
  int mType;
  TString mText;
  int mTextAlignment;
  int mFontIndex;
};
