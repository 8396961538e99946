#pragma once

// A rectangle of left, top, width and height. The right and bottom edges
// (left + width, top + height) are exclusive; a rectangle whose width or
// height is 0 or less is empty.
template <typename T>
class TRectT
{
public:
  TRectT() : mLeft(T()), mTop(T()), mWidth(T()), mHeight(T()) { }
  TRectT(T Left, T Top, T Width, T Height)
    : mLeft(Left), mTop(Top), mWidth(Width), mHeight(Height) { }

  T Left() const { return mLeft; }
  T Top() const { return mTop; }
  T Width() const { return mWidth; }
  T Height() const { return mHeight; }
  T Right() const { return mLeft + mWidth; }
  T Bottom() const { return mTop + mHeight; }

  void SetLeft(T Left) { mLeft = Left; }
  void SetTop(T Top) { mTop = Top; }
  void SetWidth(T Width) { mWidth = Width; }
  void SetHeight(T Height) { mHeight = Height; }

  bool IsEmpty() const { return !(mWidth > T()) || !(mHeight > T()); }

  // Replaces the rectangle by its intersection with Other. An empty operand
  // gives (0, 0, 0, 0); rectangles that do not overlap give an empty
  // rectangle at the larger left and top.
  TRectT& Intersect(const TRectT& Other)
  {
    if (IsEmpty() || Other.IsEmpty())
    {
      *this = TRectT();
      return *this;
    }

    const T NewLeft = (mLeft > Other.mLeft) ? mLeft : Other.mLeft;
    const T NewTop = (mTop > Other.mTop) ? mTop : Other.mTop;
    const T NewRight = (Right() < Other.Right()) ? Right() : Other.Right();
    const T NewBottom = (Bottom() < Other.Bottom()) ? Bottom() : Other.Bottom();

    mLeft = NewLeft;
    mTop = NewTop;
    mWidth = (NewRight - NewLeft < T()) ? T() : NewRight - NewLeft;
    mHeight = (NewBottom - NewTop < T()) ? T() : NewBottom - NewTop;
    return *this;
  }

  // True when the two rectangles overlap with a positive width and height.
  bool Intersects(const TRectT& Other) const
  {
    if (IsEmpty() || Other.IsEmpty())
    {
      return false;
    }
    const T Left = (mLeft > Other.mLeft) ? mLeft : Other.mLeft;
    const T Top = (mTop > Other.mTop) ? mTop : Other.mTop;
    const T NewRight = (Right() < Other.Right()) ? Right() : Other.Right();
    const T NewBottom = (Bottom() < Other.Bottom()) ? Bottom() : Other.Bottom();
    return NewRight > Left && NewBottom > Top;
  }

  bool operator==(const TRectT& Other) const
  {
    return mLeft == Other.mLeft && mTop == Other.mTop &&
      mWidth == Other.mWidth && mHeight == Other.mHeight;
  }

  bool operator!=(const TRectT& Other) const { return !(*this == Other); }

private:
  T mLeft;
  T mTop;
  T mWidth;
  T mHeight;
};
