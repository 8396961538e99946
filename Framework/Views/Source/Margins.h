#pragma once

// The free space inside a container's border, in logical units.
struct TViewMargins
{
  int mLeft = 0;
  int mRight = 0;
  int mTop = 0;
  int mBottom = 0;

  // Stores the four values; whether any of them changed.
  bool Set(int Left, int Right, int Top, int Bottom)
  {
    if (Left == mLeft && Right == mRight && Top == mTop && Bottom == mBottom)
    {
      return false;
    }
    mLeft = Left;
    mRight = Right;
    mTop = Top;
    mBottom = Bottom;
    return true;
  }
};
