#pragma once

#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/View.h"

// A skinned panel behind other views, one of 29 types, with an optional
// one-line label. It reports where it covers its parent opaquely, so that
// the drawing pass skips what lies behind.
class TBackgroundView : public TView
{
public:
  // The types. Their numbers are what callers store and compare: they stay.
  // The panels of three come in the skin's normal, light and dark shade.
  enum TType
  {
    // Nothing, not even the label.
    kNoBackground = 0,
    kMainPanel = 1,
    kRoundedMainPanel = 2,
    kBodyPanel = 3,
    kLightBodyPanel = 4,
    kDarkBodyPanel = 5,
    kInnerBody = 6,
    kLightInnerBody = 7,
    kDarkInnerBody = 8,
    kSunkenPanel = 9,
    kLightSunkenPanel = 10,
    kDarkSunkenPanel = 11,
    kTexturedPanel = 12,
    kLightTexturedPanel = 13,
    kDarkTexturedPanel = 14,
    kDarkPanel = 15,
    kControlBar = 16,
    kLightControlBar = 17,
    kDarkControlBar = 18,
    kBodyWithStrongCaption = 19,
    // The active value box's face, label included.
    kValueBoxFace = 20,
    kValueBox = 21,
    kSeparatorLine = 22,
    kFill = 23,
    kTopLine = 24,
    kBottomLine = 25,
    // The label alone, in the body, strong body or main font colour.
    kBodyLabel = 26,
    kStrongBodyLabel = 27,
    kMainLabel = 28
  };

  // One of the types; any other number draws nothing.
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
