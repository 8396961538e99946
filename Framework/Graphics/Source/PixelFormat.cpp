#include "Framework/Graphics/Source/PixelFormat.h"

#include <cmath>

TPixelFormat::TPixelFormat()
  : mBitsPerPixel(0), mAlphaMask(0), mRedMask(0), mGreenMask(0), mBlueMask(0),
    mRedShift(0), mGreenShift(0), mBlueShift(0), mRedBits(0), mGreenBits(0), mBlueBits(0),
    mAggFormat(kBgra32)
{
}

void TPixelFormat::Set(int BitsPerPixel, int RedMask, int GreenMask, int BlueMask)
{
  mBitsPerPixel = BitsPerPixel;
  mRedMask = RedMask;
  mGreenMask = GreenMask;
  mBlueMask = BlueMask;
  mAlphaMask = (BitsPerPixel == 32) ? (int)0xff000000u : 0;

  MaskToShiftAndWidth(RedMask, mRedShift, mRedBits);
  MaskToShiftAndWidth(GreenMask, mGreenShift, mGreenBits);
  MaskToShiftAndWidth(BlueMask, mBlueShift, mBlueBits);

  if (BitsPerPixel == 24)
  {
    mAggFormat = kBgr24;
  }
  else if (BitsPerPixel == 32)
  {
    mAggFormat = kBgra32;
  }
  else
  {
    mAggFormat = (mGreenBits == 6) ? kRgb565 : kRgb555;
  }
}

void TPixelFormat::MaskToShiftAndWidth(int Mask, int& Shift, int& Width)
{
  const unsigned int Bits = (unsigned int)Mask;

  Shift = 0;
  while (Shift < 32 && !(Bits & (1u << Shift)))
  {
    ++Shift;
  }

  Width = 1;
  while (Shift + Width < 32 && (Bits & (1u << (Shift + Width))))
  {
    ++Width;
  }
}

const float* gGammaTableForColor(const TColor& Color)
{
  static float sBrightTable[1025];
  static float sDarkTable[1025];
  static const bool sFilled = []() {
    for (int i = 0; i <= 1024; ++i)
    {
      sBrightTable[i] = std::pow((float)i / 1024.0f, 0.65f);
      sDarkTable[i] = std::pow((float)i / 1024.0f, 1.25f);
    }
    return true;
  }();
  (void)sFilled;

  const float Brightness =
    (float)((Color.Red() + Color.Green() + Color.Blue()) / 3) / 255.0f;
  return (Brightness > 0.3f) ? sBrightTable : sDarkTable;
}
