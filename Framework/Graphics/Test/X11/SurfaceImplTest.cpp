/*
 * Checks a surface that wraps an Xlib image, and the pixel copier that works on its memory,
 * against exact pixel values. The first two tests build images from the live server's default
 * visual, so what they expect depends on its depth; four others loop over kXFormats to cover
 * several pixel layouts, and the last takes a single entry of it. Drawing goes through the surface
 * or a copier from SCopier, and SRawPixel then reads the stored pixel, so that rounding and alpha
 * stay visible. Surface and copier share the same pixel memory, so a surface has to outlive its
 * copier.
 */
#include "Framework/Graphics/Test/X11/GraphicsX11TestSupport.h"

#include "Framework/CoreTypes/Source/Exception.h"

#include <vector>

namespace {

// What a surface should report for one server depth. mShifts and mWidths run red, green, blue;
// mAlphaMask is 0 where the pixel has no alpha.
struct TServerFormat
{
  int mDepth;
  int mBitsPerPixel;
  int mShifts[3];
  int mWidths[3];
  int mAlphaMask;
  TPixelFormat::TAggFormat mAggFormat;
};

// Depth and bits per pixel are different things: depth 15 still takes 16 bits with the top one
// unused, and depth 24 takes 32 with alpha in the top byte.
const TServerFormat kServerFormats[] = {
  { 15, 16, { 10, 5, 0 }, { 5, 5, 5 }, 0, TPixelFormat::kRgb555 },
  { 16, 16, { 11, 5, 0 }, { 5, 6, 5 }, 0, TPixelFormat::kRgb565 },
  { 24, 32, { 16, 8, 0 }, { 8, 8, 8 }, (int)0xff000000u, TPixelFormat::kBgra32 },
};

// Splits a 16-bit pixel into its three fields.
struct TFields
{
  unsigned int mRed, mGreen, mBlue;
};

// The results are field steps, not values from 0 to 255. The 5-6-5 pixel 0x0821 gives 1, 1, 1:
// 0x0800 >> 11, 0x0020 >> 5 and 0x0001 >> 0.
TFields SFields(const TPixelFormat& Format, unsigned int Pixel)
{
  return TFields { (Pixel & (unsigned int)Format.mRedMask) >> Format.mRedShift,
    (Pixel & (unsigned int)Format.mGreenMask) >> Format.mGreenShift,
    (Pixel & (unsigned int)Format.mBlueMask) >> Format.mBlueShift };
}

// A copier of its own over the surface's pixels.
TPtr<TPixelCopy> SCopier(TSurfaceImpl* pSurface)
{
  // Anything but 16 bits per pixel is taken as 32. The copier counts its stride in pixels, so the
  // byte stride is divided by the pixel size: 416 bytes are 104 pixels of 32 bits.
  if (pSurface->PixelFormatInfo() == 16)
  {
    return new TPixelCopyT<unsigned short>(pSurface->PixelFormat(), pSurface->Pixels(),
      pSurface->BytesPerLine() / 2);
  }
  return new TPixelCopyT<unsigned int>(pSurface->PixelFormat(), pSurface->Pixels(),
    pSurface->BytesPerLine() / 4);
}

} // namespace

TEST(TSurfaceImplTest, ServerDepthGivesThePixelFormat)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  const int Depth = DefaultDepth(pDisplay, DefaultScreen(pDisplay));

  const TServerFormat* pExpected = nullptr;
  for (const TServerFormat& Format : kServerFormats)
  {
    if (Format.mDepth == Depth)
    {
      pExpected = &Format;
    }
  }
  // A depth outside the table ends the test here, before the null pointer is used.
  ASSERT_NE(pExpected, nullptr) << "server depth " << Depth;

  XImage* pImage = gCreateXImage(TPointT<int>(8, 4));
  ASSERT_NE(pImage, nullptr);
  // The surface takes the image over, so no XDestroyImage follows, and pImage may be used only
  // while pSurface lives.
  TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(pImage, TPointT<int>(8, 4));
  const TPixelFormat& Format = pSurface->PixelFormat();
  EXPECT_EQ(pSurface->PixelFormatInfo(), pExpected->mBitsPerPixel);
  EXPECT_EQ(Format.mRedShift, pExpected->mShifts[0]);
  EXPECT_EQ(Format.mGreenShift, pExpected->mShifts[1]);
  EXPECT_EQ(Format.mBlueShift, pExpected->mShifts[2]);
  EXPECT_EQ(Format.mRedBits, pExpected->mWidths[0]);
  EXPECT_EQ(Format.mGreenBits, pExpected->mWidths[1]);
  EXPECT_EQ(Format.mBlueBits, pExpected->mWidths[2]);
  EXPECT_EQ(Format.mAlphaMask, pExpected->mAlphaMask);
  EXPECT_EQ(Format.mAggFormat, pExpected->mAggFormat);
  EXPECT_EQ(pSurface->NativeSurface(), pImage);
  // The surface must draw into the image's own memory and not into a copy, or the Xlib reads below
  // would miss its pixels.
  EXPECT_EQ(pSurface->Pixels(), pImage->data);
  EXPECT_EQ(pSurface->BytesPerLine(), pImage->bytes_per_line);

  // colours land where Xlib reads them
  pSurface->Fill(TColor(0, 0, 0));
  // Magenta has no green, so a mix-up of the fields shows: green must read 0 and red must not. The
  // mask used below is 0x7fff for depth 15 and 0xffffff for depth 24.
  pSurface->SetPixel(TPointT<int>(3, 2), TColor(255, 0, 255), 1.0f);
  // Xlib reads the depth's bits; the alpha byte of 32-bit pixels is ours
  EXPECT_EQ(XGetPixel(pImage, 3, 2), SRawPixel(pSurface, 3, 2) & ((1u << Depth) - 1));
  EXPECT_EQ(SFields(Format, (unsigned int)XGetPixel(pImage, 3, 2)).mGreen, 0u);
  EXPECT_NE(SFields(Format, (unsigned int)XGetPixel(pImage, 3, 2)).mRed, 0u);
}

TEST(TSurfaceImplTest, UnsupportedDepthThrows)
{
  Display* pDisplay = gXDisplay();
  ASSERT_NE(pDisplay, nullptr);
  // Depth 8 takes one byte per pixel: 16 bytes a row, as passed to XCreateImage, times 4 rows.
  std::vector<char> Memory(16 * 4);
  XImage* pImage = XCreateImage(pDisplay, DefaultVisual(pDisplay, DefaultScreen(pDisplay)), 8,
    ZPixmap, 0, Memory.data(), 16, 4, 8, 16);
  ASSERT_NE(pImage, nullptr);
  // A constructor that throws must leave the image alone, because the code after the catch still
  // uses it.
  try
  {
    TPtr<TSurfaceImpl> pSurface = new TSurfaceImpl(pImage, TPointT<int>(16, 4));
    ADD_FAILURE() << "depth 8 was accepted";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(SUtf8(Exception.Message()), "Unsupported display pixel format or depth! Morvex2 "
      "can only run on screens with a pixel depth of 16 bits or higher.");
  }
  // still the caller's
  pImage->data = nullptr;
  // XDestroyImage frees the data pointer along with the structure. These pixels belong to the
  // vector, so the pointer has to be null by now or they would be freed twice.
  XDestroyImage(pImage);
}

TEST(TSurfaceImplTest, ColorsBecomePixelsAndBack)
{
  // mBack differs from mColor where a field is narrower than 8 bits: the low bits are cut off and
  // come back as zeros. In 5-6-5 a red of 255 becomes 31 and returns as 31 * 8 = 248, a green of
  // 255 becomes 63 and returns as 63 * 4 = 252, and 7, 3, 7 lies below one step and turns black.
  const struct
  {
    TPixelFormat::TAggFormat mFormat;
    TColor mColor;
    unsigned int mPixel;
    TColor mBack;
  } Cases[] = {
    { TPixelFormat::kRgb565, TColor(255, 255, 255), 0xffff, TColor(248, 252, 248) },
    { TPixelFormat::kRgb565, TColor(8, 4, 8), 0x0821, TColor(8, 4, 8) },
    { TPixelFormat::kRgb565, TColor(7, 3, 7), 0x0000, TColor(0, 0, 0) },
    { TPixelFormat::kRgb555, TColor(255, 255, 255), 0x7fff, TColor(248, 248, 248) },
    { TPixelFormat::kRgb555, TColor(255, 0, 0), 0x7c00, TColor(248, 0, 0) },
    { TPixelFormat::kBgra32, TColor(1, 2, 3), 0xff010203, TColor(1, 2, 3) },
    { TPixelFormat::kBgra32, TColor(255, 128, 0), 0xffff8000, TColor(255, 128, 0) },
    // channels keep their low 8 bits
    { TPixelFormat::kBgra32, TColor(256 + 9, -1, 3), 0xff09ff03, TColor(9, 255, 3) },
  };

  for (const TXFormatCase& Format : kXFormats)
  {
    TPtr<TSurfaceImpl> pSurface = SCreateSurface(Format, TPointT<int>(4, 4));
    ASSERT_NE(pSurface.Object(), nullptr) << Format.mName;
    ASSERT_EQ(pSurface->PixelFormat().mAggFormat, Format.mAggFormat) << Format.mName;
    for (const auto& Case : Cases)
    {
      // Cases are matched by layout, so a new layout needs rows of its own to be checked.
      if (Case.mFormat != Format.mAggFormat)
      {
        continue;
      }
      SCOPED_TRACE(std::string(Format.mName) + " " + SColorText(Case.mColor));
      EXPECT_EQ(pSurface->ColorToPixel(Case.mColor), Case.mPixel);
      // Decodes the expected pixel and not the one just made, so the two directions are tested
      // independently.
      EXPECT_EQ(pSurface->PixelToColor(Case.mPixel), Case.mBack);
    }
  }
}

TEST(TSurfaceImplTest, BlendRectWeighsWithEightBits)
{
  for (const TXFormatCase& Format : kXFormats)
  {
    SCOPED_TRACE(Format.mName);
    TPtr<TSurfaceImpl> pSurface = SCreateSurface(Format, TPointT<int>(6, 3));
    ASSERT_NE(pSurface.Object(), nullptr);
    const TPixelFormat& PixelFormat = pSurface->PixelFormat();
    TPtr<TPixelCopy> pCopy = SCopier(pSurface);

    // No field of either colour is zero, even with 5 bits: Old is 25, 12, 5 and New is 2, 20, 31.
    // The checks subtract 1 from unsigned fields, which would wrap at zero.
    const unsigned int Old = pSurface->ColorToPixel(TColor(200, 100, 40));
    const unsigned int New = pSurface->ColorToPixel(TColor(16, 160, 255));
    // Columns 1 to 4 of row 1, which leaves columns 0 and 5 as neighbours that must not change.
    const TRectT<int> Rect(1, 1, 4, 1);

    if (Format.mBitsPerPixel == 16)
    {
      // the weights add up to 255 while the fields are divided by 2048
      // (1024 for a 6-bit green): every non-zero field drops one step
      for (float Opacity : { 0.0f, 1.0f })
      {
        // For 5-5-5 the unused top bit is set beforehand, so that the check below proves the blend
        // clears it. Outside the rectangle it stays set, which is why those comparisons mask it
        // away.
        pCopy->FillRect(TRectT<int>(0, 0, 6, 3), Old | 0x8000u * (Format.mAggFormat ==
          TPixelFormat::kRgb555));
        pCopy->BlendRect(Rect, New, Opacity);
        const TFields Start = SFields(PixelFormat, (Opacity == 0.0f) ? Old : New);
        const unsigned int Result = SRawPixel(pSurface, 2, 1);
        const TFields Blended = SFields(PixelFormat, Result);
        // A red of 25 gives 25 * 8 * 255 / 2048 = 24.9, cut to 24. A 6-bit green of 25 gives 25 *
        // 4 * 255 / 1024, which is cut to 24 as well.
        EXPECT_EQ(Blended.mRed, Start.mRed - 1) << Opacity;
        EXPECT_EQ(Blended.mGreen, Start.mGreen - 1) << Opacity;
        EXPECT_EQ(Blended.mBlue, Start.mBlue - 1) << Opacity;
        if (Format.mAggFormat == TPixelFormat::kRgb555)
        {
          EXPECT_EQ(Result & 0x8000u, 0u);
        }
        // outside the rectangle nothing changes
        EXPECT_EQ(SRawPixel(pSurface, 0, 1) & 0x7fffu, Old & 0x7fffu);
        EXPECT_EQ(SRawPixel(pSurface, 5, 1) & 0x7fffu, Old & 0x7fffu);
      }
      // a zero field stays zero
      pCopy->FillRect(Rect, 0);
      pCopy->BlendRect(Rect, pSurface->ColorToPixel(TColor(0, 0, 255)), 0.0f);
      // At opacity 0 the new blue has no weight, and the zero fields must not wrap round to a full
      // one.
      EXPECT_EQ(SRawPixel(pSurface, 1, 1), 0u);
    }
    else
    {
      // opacity 0 keeps the colour and makes it opaque
      SSetRawPixel(pSurface, 2, 1, 0x00102030);
      // Unlike the 16-bit blend, this one loses no step at opacity 0: 0x102030 stays and only
      // alpha becomes 255.
      pCopy->BlendRect(Rect, New, 0.0f);
      EXPECT_EQ(SRawPixel(pSurface, 2, 1), 0xff102030u);
      // opacity 1 gives c - 1
      pCopy->BlendRect(Rect, pSurface->ColorToPixel(TColor(1, 128, 255)), 1.0f);
      // 1 gives 0, 128 gives 0x7f and 255 gives 0xfe.
      EXPECT_EQ(SRawPixel(pSurface, 2, 1), 0xff007ffeu);
      // half way
      pCopy->FillRect(Rect, pSurface->ColorToPixel(TColor(0, 0, 0)));
      pCopy->BlendRect(Rect, pSurface->ColorToPixel(TColor(255, 255, 255)), 0.5f);
      // 126 is 255 * 127 / 256 = 126.5 with the fraction cut. Column 4 is the last one inside the
      // rectangle.
      EXPECT_EQ(pSurface->PixelToColor(SRawPixel(pSurface, 4, 1)), TColor(126, 126, 126));
    }
  }
}

TEST(TSurfaceImplTest, CopierFillsCopiesAndStretches)
{
  for (const TXFormatCase& Format : kXFormats)
  {
    SCOPED_TRACE(Format.mName);
    TPtr<TSurfaceImpl> pSource = SCreateSurface(Format, TPointT<int>(5, 4));
    TPtr<TSurfaceImpl> pTarget = SCreateSurface(Format, TPointT<int>(8, 6));
    ASSERT_NE(pSource.Object(), nullptr);
    ASSERT_NE(pTarget.Object(), nullptr);
    TPtr<TPixelCopy> pCopy = SCopier(pTarget);

    // distinct pixels: column x, row y
    const auto SourcePixel = [&](int X, int Y) {
      // Steps of 8 survive a 5-bit field, so the pixels stay distinct in the 16-bit formats too.
      // Red is at least 8, so none of them equals the black background.
      return pSource->ColorToPixel(TColor(8 * (X + 1), 8 * (Y + 1), 8 * (X + Y)));
    };
    for (int y = 0; y < 4; ++y)
    {
      for (int x = 0; x < 5; ++x)
      {
        SSetRawPixel(pSource, x, y, SourcePixel(x, y));
      }
    }

    const unsigned int Black = pTarget->ColorToPixel(TColor(0, 0, 0));
    pCopy->FillRect(TRectT<int>(0, 0, 8, 6), Black);
    if (Format.mBitsPerPixel == 32)
    {
      // fills write alpha 255 whatever the value says
      pCopy->FillRect(TRectT<int>(7, 5, 1, 1), 0x00112233);
      EXPECT_EQ(SRawPixel(pTarget, 7, 5), 0xff112233u);
      // Black again, since the loop below compares the whole target.
      pCopy->SetPixel(TPointT<int>(7, 5), Black);
    }

    // Source columns 1 to 3 land on target columns 2 to 4 while the rows stay 1 and 2, so a target
    // pixel comes from x - 1 in the same row.
    pCopy->CopyRect(TPointT<int>(2, 1), pSource, TRectT<int>(1, 1, 3, 2));
    for (int y = 0; y < 6; ++y)
    {
      for (int x = 0; x < 8; ++x)
      {
        const bool Inside = x >= 2 && x < 5 && y >= 1 && y < 3;
        EXPECT_EQ(pCopy->GetPixel(TPointT<int>(x, y)),
          Inside ? SourcePixel(x - 1, y) : Black) << x << "," << y;
      }
    }

    // 3 columns into 5 sample 0, 1, 1, 2, 2; 2 rows into 3 sample 0, 1, 1
    pCopy->StretchRect(TRectT<int>(1, 2, 5, 3), pSource, TRectT<int>(0, 0, 3, 2));
    // The samples fit j * (3 - 1) / (5 - 1) with halves rounded up: the end columns map onto each
    // other and j = 1 gives 0.5, so 1. Plain scaling by 3 / 5 would sample 0, 0, 1, 1, 2 instead.
    const int Columns[] = { 0, 1, 1, 2, 2 };
    const int Rows[] = { 0, 1, 1 };
    for (int i = 0; i < 3; ++i)
    {
      for (int j = 0; j < 5; ++j)
      {
        EXPECT_EQ(SRawPixel(pTarget, 1 + j, 2 + i), SourcePixel(Columns[j], Rows[i]))
          << j << "," << i;
      }
    }
    // a one-pixel destination takes the first source pixel; no height, nothing
    pCopy->StretchRect(TRectT<int>(7, 0, 1, 1), pSource, TRectT<int>(2, 2, 3, 2));
    // Pixels (7, 0) and (0, 0) lie outside the areas copied and stretched above, so both were
    // black before these calls.
    EXPECT_EQ(SRawPixel(pTarget, 7, 0), SourcePixel(2, 2));
    pCopy->StretchRect(TRectT<int>(0, 0, 4, 0), pSource, TRectT<int>(0, 0, 3, 2));
    EXPECT_EQ(SRawPixel(pTarget, 0, 0), Black);

    // runs
    const unsigned int White = pTarget->ColorToPixel(TColor(255, 255, 255));
    pCopy->FillRect(TRectT<int>(0, 0, 8, 6), Black);
    // The number is a length and not an end: 3 from column 2 covers columns 2 to 4, and 4 from row
    // 1 covers rows 1 to 4. The pixels just before and after must stay black.
    pCopy->DrawHorizontalLine(TPointT<int>(2, 0), 3, White);
    pCopy->DrawVerticalLine(TPointT<int>(7, 1), 4, White);
    EXPECT_EQ(SRawPixel(pTarget, 1, 0), Black);
    EXPECT_EQ(SRawPixel(pTarget, 2, 0), White);
    EXPECT_EQ(SRawPixel(pTarget, 4, 0), White);
    EXPECT_EQ(SRawPixel(pTarget, 5, 0), Black);
    EXPECT_EQ(SRawPixel(pTarget, 7, 0), Black);
    EXPECT_EQ(SRawPixel(pTarget, 7, 4), White);
    EXPECT_EQ(SRawPixel(pTarget, 7, 5), Black);
  }
}

TEST(TSurfaceImplTest, KeyedCopySkipsKeyPixels)
{
  for (const TXFormatCase& Format : kXFormats)
  {
    SCOPED_TRACE(Format.mName);
    TPtr<TSurfaceImpl> pSource = SCreateSurface(Format, TPointT<int>(3, 1));
    TPtr<TSurfaceImpl> pTarget = SCreateSurface(Format, TPointT<int>(3, 1));
    ASSERT_NE(pSource.Object(), nullptr);
    ASSERT_NE(pTarget.Object(), nullptr);
    TPtr<TPixelCopy> pCopy = SCopier(pTarget);

    const TColor Key(255, 0, 255);
    // The copier is built on the target and is handed no key, so the keyed copy has to take it
    // from the source.
    pSource->SetColorKey(Key);
    const unsigned int KeyPixel = pSource->ColorToPixel(Key);
    const unsigned int Red = pSource->ColorToPixel(TColor(255, 0, 0));
    const unsigned int Grey = pTarget->ColorToPixel(TColor(128, 128, 128));
    SSetRawPixel(pSource, 0, 0, KeyPixel);
    SSetRawPixel(pSource, 1, 0, Red);
    // 32 bits: differs from the key only in alpha, still transparent
    SSetRawPixel(pSource, 2, 0, (Format.mBitsPerPixel == 32) ? (KeyPixel & 0x00ffffffu) :
      KeyPixel);
    // Grey is neither the key nor red, so a skipped pixel can be told from a copied one.
    pCopy->FillRect(TRectT<int>(0, 0, 3, 1), Grey);

    pCopy->CopyRectWithColorKey(TPointT<int>(0, 0), pSource, TRectT<int>(0, 0, 3, 1));
    EXPECT_EQ(SRawPixel(pTarget, 0, 0), Grey);
    EXPECT_EQ(SRawPixel(pTarget, 1, 0), Red);
    EXPECT_EQ(SRawPixel(pTarget, 2, 0), Grey);
  }
}

TEST(TSurfaceImplTest, LocksPresentCallbackAndClipboard)
{
  // Has to exist before CopyToClipboard runs, as the refusal is read from its list.
  TDocumentTestMessages Messages;
  TPtr<TSurfaceImpl> pSurface = SCreateSurface(kXFormats[2], TPointT<int>(4, 4));
  ASSERT_NE(pSurface.Object(), nullptr);

  EXPECT_FALSE(pSurface->IsLocked());
  EXPECT_TRUE(pSurface->Lock());
  EXPECT_TRUE(pSurface->IsLocked());
  pSurface->Unlock();
  EXPECT_FALSE(pSurface->IsLocked());
  // The pixel lock has a state of its own, and one unlock must end one lock.
  EXPECT_FALSE(pSurface->ArePixelsLocked());
  EXPECT_TRUE(pSurface->LockPixels());
  EXPECT_TRUE(pSurface->ArePixelsLocked());
  pSurface->UnlockPixels();
  EXPECT_FALSE(pSurface->ArePixelsLocked());
  // An empty callback must be accepted.
  pSurface->SetPresentCallback(TSurface::TPresentCallback());

  pSurface->CopyToClipboard();
  ASSERT_EQ(Messages.mErrorMessages.size(), 1u);
  EXPECT_EQ(Messages.mErrorMessages[0],
    "Copying a bitmap into the ClipBoard is not supported on Linux.");
}
