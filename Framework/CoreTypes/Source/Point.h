#pragma once

// A point (x, y); instances for int and float.
template <typename T>
class TPointT
{
public:
  TPointT() : mX(T()), mY(T()) { }
  TPointT(T X, T Y) : mX(X), mY(Y) { }

  T X() const { return mX; }
  T Y() const { return mY; }

  void SetX(T X) { mX = X; }
  void SetY(T Y) { mY = Y; }

  bool operator==(const TPointT& Other) const { return mX == Other.mX && mY == Other.mY; }
  bool operator!=(const TPointT& Other) const { return !(*this == Other); }

private:
  T mX;
  T mY;
};
