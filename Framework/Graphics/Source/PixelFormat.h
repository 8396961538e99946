#pragma once

#include "Framework/CoreTypes/Source/Color.h"

// How red, green, blue and alpha are packed into one screen pixel. Surfaces
// pick their pixel converter and renderer by it and pack and unpack colours
// with its shifts and widths.
class TPixelFormat
{
public:
  // The pixel layout the anti-aliased renderer works on.
  enum TAggFormat
  {
    kRgb555 = 0,
    kRgb565 = 1,
    kBgr24 = 2,
    kBgra32 = 3
  };

  // Every member 0, the layout kBgra32.
  TPixelFormat();

  // Fills every member from the bits per pixel and the three channel masks.
  void Set(int BitsPerPixel, int RedMask, int GreenMask, int BlueMask);

  // Shift: index of the lowest set bit (32 for an empty mask). Width: the
  // run of set bits from there, at least 1.
  static void MaskToShiftAndWidth(int Mask, int& Shift, int& Width);

  int mBitsPerPixel;
  // 0xff000000 for 32 bits per pixel, else 0; OR-ed into every packed pixel.
  int mAlphaMask;
  int mRedMask;
  int mGreenMask;
  int mBlueMask;
  int mRedShift;
  int mGreenShift;
  int mBlueShift;
  int mRedBits;
  int mGreenBits;
  int mBlueBits;
  TAggFormat mAggFormat;
};

// The coverage gamma curve of the anti-aliased renderer for a drawing colour:
// one of two process-wide tables of 1025 floats, (i / 1024) ^ 0.65 for
// colours whose integer grey mean / 255 is above 0.3 (fuller edges on light
// colours), else (i / 1024) ^ 1.25. Both are filled on the first call.
const float* gGammaTableForColor(const TColor& Color);
