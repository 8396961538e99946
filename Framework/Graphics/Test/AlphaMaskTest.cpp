/*
 * Tests TPixelCopyAlphaMask, a mask that holds one opacity byte per pixel. The first test covers
 * the conversion between float opacity and byte, writes outside the mask and the replacement of
 * the whole byte array. The second copies and stretches parts of a small source whose pixels all
 * differ, so a wrong offset shows up as a wrong value.
 */
#include "Framework/Graphics/Source/AlphaMask.h"

#include "Framework/CoreTypes/Source/Pointer.h"

#include <gtest/gtest.h>

TEST(TAlphaMaskTest, OpacityBecomesTruncatedBytes)
{
  TPtr<TPixelCopyAlphaMask> pMask = new TPixelCopyAlphaMask(TPointT<int>(4, 3), 0.5f);
  EXPECT_EQ(pMask->Size(), TPointT<int>(4, 3));
  ASSERT_EQ(pMask->Bytes().Size(), 12);
  for (unsigned char Byte : pMask->Bytes())
  {
    EXPECT_EQ(Byte, 127);
  }

  // The product with 255 is cut, not rounded: 0.999 gives 254.745 and so 254. Opacities outside
  // 0..1 are clamped first. Reading back divides the byte by 255, so 0.5 returns as 127 / 255,
  // about 0.498.
  const struct { float mOpacity; int mByte; } Cases[] = {
    { 1.0f, 255 }, { 0.999f, 254 }, { 0.0f, 0 }, { 0.5f, 127 }, { 2.0f, 255 }, { -1.0f, 0 },
  };
  for (const auto& Case : Cases)
  {
    pMask->SetOpacityAt(TPointT<int>(2, 1), Case.mOpacity);
    EXPECT_EQ(pMask->ValueAt(TPointT<int>(2, 1)), Case.mByte) << Case.mOpacity;
    EXPECT_FLOAT_EQ(pMask->OpacityAt(TPointT<int>(2, 1)), Case.mByte / 255.0f);
  }

  // outside: ignored
  pMask->SetOpacityAt(TPointT<int>(4, 0), 1.0f);
  pMask->SetOpacityAt(TPointT<int>(-1, 0), 1.0f);
  pMask->SetOpacityAt(TPointT<int>(0, 3), 1.0f);
  // These edge pixels lie next to the ignored points and must still hold the constructor's 127.
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(3, 0)), 127);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(0, 2)), 127);

  pMask->Fill(1.0f);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(0, 0)), 255);

  TArray<unsigned char> Bytes(12);
  for (int i = 0; i < 12; ++i)
  {
    Bytes[i] = (unsigned char)(i * 10);
  }
  pMask->SetBytes(Bytes);
  // Bytes are stored row by row: index 5 is pixel (1, 1), as 1 * 4 + 1 = 5, and held 50. Pixel (3,
  // 2) is index 11 with 110.
  Bytes[5] = 0;
  // a copy: the mask keeps its own bytes
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(1, 1)), 50);
  EXPECT_EQ(pMask->ValueAt(TPointT<int>(3, 2)), 110);
}

TEST(TAlphaMaskTest, CopyAndStretch)
{
  TPtr<TPixelCopyAlphaMask> pSource = new TPixelCopyAlphaMask(TPointT<int>(4, 2), 0.0f);
  for (int y = 0; y < 2; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      // Gives the rows 1 2 3 4 and 11 12 13 14.
      pSource->SetValueAt(TPointT<int>(x, y), (unsigned char)(10 * y + x + 1));
    }
  }

  TPtr<TPixelCopyAlphaMask> pCopy = new TPixelCopyAlphaMask(TPointT<int>(5, 5), 0.0f);
  // The rectangle is left, top, width, height: source columns 1 to 3 of both rows land on columns
  // 2 to 4 of rows 3 and 4, ending exactly at the mask's corner.
  pCopy->CopyFrom(TPointT<int>(2, 3), pSource, TRectT<int>(1, 0, 3, 2));
  EXPECT_EQ(pCopy->ValueAt(TPointT<int>(2, 3)), 2);
  EXPECT_EQ(pCopy->ValueAt(TPointT<int>(4, 3)), 4);
  EXPECT_EQ(pCopy->ValueAt(TPointT<int>(2, 4)), 12);
  EXPECT_EQ(pCopy->ValueAt(TPointT<int>(1, 3)), 0);
  EXPECT_EQ(pCopy->ValueAt(TPointT<int>(2, 2)), 0);

  // 2 columns into 3: the middle takes column 1 (0.5 rounded away from 0)
  TPtr<TPixelCopyAlphaMask> pStretched = new TPixelCopyAlphaMask(TPointT<int>(3, 1), 0.0f);
  pStretched->StretchFrom(TRectT<int>(0, 0, 3, 1), pSource, TRectT<int>(0, 0, 2, 1));
  EXPECT_EQ(pStretched->ValueAt(TPointT<int>(0, 0)), 1);
  EXPECT_EQ(pStretched->ValueAt(TPointT<int>(1, 0)), 2);
  EXPECT_EQ(pStretched->ValueAt(TPointT<int>(2, 0)), 2);

  // a one-column source repeats; first and last rows map to first and last
  TPtr<TPixelCopyAlphaMask> pWide = new TPixelCopyAlphaMask(TPointT<int>(6, 3), 0.0f);
  pWide->StretchFrom(TRectT<int>(1, 0, 5, 3), pSource, TRectT<int>(3, 0, 1, 2));
  for (int x = 1; x < 6; ++x)
  {
    EXPECT_EQ(pWide->ValueAt(TPointT<int>(x, 0)), 4);
    EXPECT_EQ(pWide->ValueAt(TPointT<int>(x, 2)), 14);
  }
  // Column 0 lies left of the target rectangle and stays untouched.
  EXPECT_EQ(pWide->ValueAt(TPointT<int>(0, 0)), 0);
}
