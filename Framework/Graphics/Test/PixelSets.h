#pragma once

// Sets of pixel positions, as the text tests compare what glyphs painted.

#include "Framework/CoreTypes/Source/Rect.h"

#include <algorithm>
#include <set>
#include <utility>

namespace GraphicsTest
{
  typedef std::set<std::pair<int, int> > TPixelSet;

  inline TPixelSet SShifted(const TPixelSet& Pixels, int dx, int dy)
  {
    TPixelSet Result;
    for (const auto& Pixel : Pixels)
    {
      Result.insert(std::make_pair(Pixel.first + dx, Pixel.second + dy));
    }
    return Result;
  }

  // The smallest rectangle around the pixels; empty for none.
  inline TRectT<int> SBounds(const TPixelSet& Pixels)
  {
    if (Pixels.empty())
    {
      return TRectT<int>();
    }
    int Left = 1 << 30, Top = 1 << 30, Right = -(1 << 30), Bottom = -(1 << 30);
    for (const auto& Pixel : Pixels)
    {
      Left = std::min(Left, Pixel.first);
      Top = std::min(Top, Pixel.second);
      Right = std::max(Right, Pixel.first + 1);
      Bottom = std::max(Bottom, Pixel.second + 1);
    }
    return TRectT<int>(Left, Top, Right - Left, Bottom - Top);
  }
}
