// DirectDraw surfaces under Wine: formats, colours, the 24-bit copier, the
// retry rule through a counting surface, error names and the registry.

#include "Platform/Windows/Test/Graphics/GraphicsWindowsTestSupport.h"

#include "Framework/CoreTypes/Source/IppLayer.h"

#include <gtest/gtest.h>

using namespace WindowsGraphicsTest;

namespace
{
  // Goes from raw pixel value to colour through the surface's own format, so surfaces of different
  // depths can be compared by colour rather than by stored bits.
  TColor SColorAtPixel(TSurfaceImpl* pSurface, int X, int Y)
  {
    return pSurface->PixelToColor(pSurface->PixelCopy()->GetPixel(TPointT<int>(X, Y)));
  }
}

TEST(TSurfaceImplTest, EveryFormatIsCreatedLockedAndGivesADeviceContext)
{
  for (TFormat Format : { kRgb555, kRgb565, kRgb24, kRgb32 })
  {
    SCOPED_TRACE(SFormatName(Format));
    // The reference in pNative passes to the TSurfaceImpl below, which releases it when it is
    // destroyed. The test therefore never releases it and uses pNative only while pSurface lives.
    IDirectDrawSurface7* pNative = SCreateNativeSurface(Format, 16, 8);
    ASSERT_NE(nullptr, pNative);
    TPtr<TSurfaceImpl> pSurface(new TSurfaceImpl(pNative, TPointT<int>(16, 8)));
    // kRgb555 and kRgb565 both report 16, so this number alone does not tell the two formats
    // apart.
    const int Bits = (Format == kRgb24) ? 24 : (Format == kRgb32) ? 32 : 16;
    EXPECT_EQ(Bits, pSurface->PixelFormatInfo());
    EXPECT_EQ(pNative, pSurface->NativeSurface());

    ASSERT_TRUE(pSurface->LockPixels());
    EXPECT_TRUE(pSurface->ArePixelsLocked());
    EXPECT_NE(nullptr, pSurface->Pixels());
    // A row may be padded, hence a lower bound: 16 pixels need at least 32 bytes at 16 bits, 48 at
    // 24 bits and 64 at 32 bits.
    EXPECT_GE(pSurface->BytesPerLine(), 16 * Bits / 8);
    pSurface->UnlockPixels();
    EXPECT_FALSE(pSurface->ArePixelsLocked());
    EXPECT_EQ(nullptr, pSurface->Pixels());

    HDC Dc = nullptr;
    // The pixels are unlocked by now. DirectDraw does not hand out a device context for a surface
    // that is still locked.
    const HRESULT Result = pNative->GetDC(&Dc);
    if (SUCCEEDED(Result))
    {
      pNative->ReleaseDC(Dc);
    }
    else
    {
      // Wine's ddraw gives no device context for some formats: tried only.
      std::printf("[  NOTE    ] %s: GetDC answers %s\n", SFormatName(Format),
        gDirectDrawErrorText(Result));
    }
  }
}

TEST(TSurfaceImplTest, ColoursBecomePixelsAndBack)
{
  TPtr<TSurfaceImpl> p32 = SCreateSurface(kRgb32, 4, 4);
  TPtr<TSurfaceImpl> p565 = SCreateSurface(kRgb565, 4, 4);
  TPtr<TSurfaceImpl> p555 = SCreateSurface(kRgb555, 4, 4);
  ASSERT_TRUE(p32 && p565 && p555);

  // White sets the unused top byte to FF as well. At 555 the top bit stays clear, which gives
  // 0x7FFF rather than 0xFFFF.
  EXPECT_EQ(0xFFFFFFFFu, p32->ColorToPixel(TColor(255, 255, 255)));
  EXPECT_EQ(0xFFFFu, p565->ColorToPixel(TColor(255, 255, 255)));
  EXPECT_EQ(0x7FFFu, p555->ColorToPixel(TColor(255, 255, 255)));
  // Widening fills the low bits with zeros: five set bits give 31 x 8 = 248 and six give 63 x 4 =
  // 252. White therefore does not survive a round trip through 565.
  EXPECT_EQ(TColor(248, 252, 248), p565->PixelToColor(0xFFFF));
  EXPECT_EQ(TColor(0x12, 0x34, 0x56), p32->PixelToColor(0xFF123456u));
}

TEST(TSurfaceImplTest, A24BitPixelIsStoredLowestByteFirst)
{
  TPtr<TSurfaceImpl> pSurface = SCreateSurface(kRgb24, 4, 2);
  ASSERT_TRUE(pSurface);
  EXPECT_EQ(0x123456u, pSurface->ColorToPixel(TColor(0x12, 0x34, 0x56)));

  // Pixel (1, 1) needs both the row pitch and the 3-byte pixel step to be right; (0, 0) would pass
  // even if both were wrong.
  pSurface->SetPixel(TPointT<int>(1, 1), TColor(0x12, 0x34, 0x56), 1.0f);
  const unsigned char* pBytes = SPixelBytes(pSurface.Object(), 1, 1);
  EXPECT_EQ(0x56, pBytes[0]);
  EXPECT_EQ(0x34, pBytes[1]);
  EXPECT_EQ(0x12, pBytes[2]);
  // The copier has to put the three bytes back together in the order SetPixel stored them: 0x56 +
  // 0x34 x 256 + 0x12 x 65536.
  EXPECT_EQ(0x123456u, pSurface->PixelCopy()->GetPixel(TPointT<int>(1, 1)));
}

TEST(TSurfaceImplTest, The24BitCopierStretchesByWholeSourcePixels)
{
  // The same two surfaces serve both directions: first 2 x 2 is enlarged to 4 x 4, then the large
  // one is refilled and reduced again.
  TPtr<TSurfaceImpl> pSmall = SCreateSurface(kRgb24, 2, 2);
  TPtr<TSurfaceImpl> pLarge = SCreateSurface(kRgb24, 4, 4);
  ASSERT_TRUE(pSmall && pLarge);

  // Source pixel (x, y) has the value 0x10 * (1 + x + 2 y).
  for (int y = 0; y < 2; ++y)
  {
    for (int x = 0; x < 2; ++x)
    {
      pSmall->PixelCopy()->SetPixel(TPointT<int>(x, y), 0x10u * (unsigned int)(1 + x + 2 * y));
    }
  }
  pLarge->PixelCopy()->StretchRect(TRectT<int>(0, 0, 4, 4), pSmall.Object(),
    TRectT<int>(0, 0, 2, 2));
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      // Integer division maps a target pixel to its source pixel. Target (3, 1) comes from source
      // (1, 0) and must hold 0x20; a blended value in between would fail.
      EXPECT_EQ(0x10u * (unsigned int)(1 + x / 2 + 2 * (y / 2)),
        pLarge->PixelCopy()->GetPixel(TPointT<int>(x, y))) << x << "," << y;
    }
  }

  // Source pixel (x, y) of the large one has the value 1 + x + 4 y.
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      pLarge->PixelCopy()->SetPixel(TPointT<int>(x, y), (unsigned int)(1 + x + 4 * y));
    }
  }
  pSmall->PixelCopy()->StretchRect(TRectT<int>(0, 0, 2, 2), pLarge.Object(),
    TRectT<int>(0, 0, 4, 4));
  // Reduction takes the top left pixel of each 2 x 2 block and does not average. The first block
  // holds 1, 2, 5 and 6 and gives 1; target (1, 1) reads source (2, 2), which is 1 + 2 + 8 = 11.
  EXPECT_EQ(1u, pSmall->PixelCopy()->GetPixel(TPointT<int>(0, 0)));
  EXPECT_EQ(3u, pSmall->PixelCopy()->GetPixel(TPointT<int>(1, 0)));
  EXPECT_EQ(9u, pSmall->PixelCopy()->GetPixel(TPointT<int>(0, 1)));
  EXPECT_EQ(11u, pSmall->PixelCopy()->GetPixel(TPointT<int>(1, 1)));
}

TEST(TSurfaceImplTest, An24BitStretchWithAnEmptyRectangleDrawsNothing)
{
  TPtr<TSurfaceImpl> pSource = SCreateSurface(kRgb24, 4, 4);
  TPtr<TSurfaceImpl> pTarget = SCreateSurface(kRgb24, 4, 4);
  ASSERT_TRUE(pSource && pTarget);
  // White source on black target: a single copied pixel would show up as a value other than 0.
  pSource->Fill(TColor(255, 255, 255));
  pTarget->Fill(TColor(0, 0, 0));

  // Rectangles are x, y, width, height. The pairs are target then source, with one zero extent
  // each: target width, target height, source width, source height.
  const TRectT<int> Cases[][2] = {
    { TRectT<int>(0, 0, 0, 4), TRectT<int>(0, 0, 4, 4) },
    { TRectT<int>(0, 0, 4, 0), TRectT<int>(0, 0, 4, 4) },
    { TRectT<int>(0, 0, 4, 4), TRectT<int>(0, 0, 0, 4) },
    { TRectT<int>(0, 0, 4, 4), TRectT<int>(0, 0, 4, 0) },
  };
  for (const auto& rCase : Cases)
  {
    pTarget->PixelCopy()->StretchRect(rCase[0], pSource.Object(), rCase[1]);
  }
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      EXPECT_EQ(0u, pTarget->PixelCopy()->GetPixel(TPointT<int>(x, y)));
    }
  }
}

TEST(TSurfaceImplTest, A24BitBlendAtHalfOpacityScalesAndAdds)
{
  // Three pixels take 9 bytes, which is not a multiple of four, and the loop below checks every
  // pixel up to the end of both rows.
  TPtr<TSurfaceImpl> pSurface = SCreateSurface(kRgb24, 3, 2);
  ASSERT_TRUE(pSurface);
  // Bytes (blue, green, red) 200, 40, 255.
  pSurface->Fill(TColor(255, 40, 200));
  // a = int(0.5 x 255) = 127: byte x 128 / 255, plus 127 x value / 256.
  // Value bytes 100, 250, 0: 200 -> 100 + 49, 40 -> 20 + 124, 255 -> 128 + 0.
  pSurface->PixelCopy()->BlendRect(TRectT<int>(0, 0, 3, 2),
    pSurface->ColorToPixel(TColor(0, 250, 100)), 0.5f);
  for (int y = 0; y < 2; ++y)
  {
    for (int x = 0; x < 3; ++x)
    {
      const unsigned char* pBytes = SPixelBytes(pSurface.Object(), x, y);
      // Each product is cut to an integer before the sum. 200 x 128 / 255 is 100.39 and 127 x 100
      // / 256 is 49.61, so cutting only after adding would give 150 instead of 149.
      EXPECT_EQ(149, pBytes[0]);
      EXPECT_EQ(144, pBytes[1]);
      EXPECT_EQ(128, pBytes[2]);
    }
  }
}

TEST(TSurfaceImplTest, SharedDrawingGivesTheSamePixelsAt24As32Bits)
{
  TPtr<TSurfaceImpl> p24 = SCreateSurface(kRgb24, 40, 30);
  TPtr<TSurfaceImpl> p32 = SCreateSurface(kRgb32, 40, 30);
  ASSERT_TRUE(p24 && p32);

  // Each target gets a source of its own depth, so both blits stay within one format and no
  // conversion can add a difference.
  TPtr<TSurfaceImpl> pSources[2] = { SCreateSurface(kRgb24, 8, 8), SCreateSurface(kRgb32, 8, 8) };
  ASSERT_TRUE(pSources[0] && pSources[1]);
  TSurfaceImpl* pTargets[2] = { p24.Object(), p32.Object() };
  for (int i = 0; i < 2; ++i)
  {
    TSurfaceImpl* pSurface = pTargets[i];
    pSurface->Fill(TColor(10, 20, 30));
    pSurface->FillRect(TRectT<int>(2, 2, 20, 10), TColor(200, 100, 50), 1.0f);
    // The order of the calls matters: this half-opaque fill blends with the rectangle drawn before
    // it, and both targets must see the same background.
    pSurface->FillRect(TRectT<int>(10, 5, 20, 10), TColor(0, 255, 0), 0.5f);
    pSurface->StrokeRoundedRect(TRectT<int>(4, 12, 30, 14), TColor(255, 255, 255), 1.0f, 1.5f,
      4.0f, 0.0f, 3.0f, 6.0f);
    pSurface->FillRoundedRect(TRectT<int>(20, 2, 16, 12), TColor(90, 0, 200), 0.8f, 3.0f, 3.0f,
      3.0f, 3.0f);
    TList<TPointT<float> > Points;
    Points.Append(TPointT<float>(1.0f, 28.0f));
    Points.Append(TPointT<float>(15.0f, 20.5f));
    Points.Append(TPointT<float>(38.0f, 27.0f));
    pSurface->StrokePolyline(Points, TColor(255, 200, 0), 1.0f, 2.0f);
    pSources[i]->Fill(TColor(1, 2, 3));
    pSources[i]->FillRect(TRectT<int>(2, 2, 4, 4), TColor(250, 150, 50), 1.0f);
    // Drawn last, so it covers whatever the polyline left there. The patch at (2, 2) in the source
    // lands at (32, 20) to (35, 23).
    pSurface->Blit(TPointT<int>(30, 18), pSources[i].Object(), TRectT<int>(0, 0, 8, 8), false,
      1.0f);
  }

  // Mismatches are counted and checked once, so a broken primitive gives one failure with a total
  // instead of up to 1200 messages.
  int Differences = 0;
  for (int y = 0; y < 30; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      if (SColorAtPixel(p24.Object(), x, y) != SColorAtPixel(p32.Object(), x, y))
      {
        ++Differences;
      }
    }
  }
  EXPECT_EQ(0, Differences);
  // Two blank surfaces would also be equal, so two known pixels prove that something was drawn.
  // (3, 3) lies in the first filled rectangle only, and (33, 21) is source pixel (3, 3) of the
  // blit.
  EXPECT_EQ(TColor(200, 100, 50), SColorAtPixel(p24.Object(), 3, 3));
  EXPECT_EQ(TColor(250, 150, 50), SColorAtPixel(p24.Object(), 33, 21));
}

TEST(TSurfaceImplTest, DirectDrawErrorsAreNamed)
{
  EXPECT_STREQ("DDERR_SURFACELOST", gDirectDrawErrorText((HRESULT)0x887601C2));
  EXPECT_STREQ("DDERR_GENERIC", gDirectDrawErrorText((HRESULT)0x80004005));
  EXPECT_STREQ("DDERR_WASSTILLDRAWING", gDirectDrawErrorText(DDERR_WASSTILLDRAWING));
  // A code that is not in the table gets a fixed text, never a null pointer, so the result can go
  // straight into a printf.
  EXPECT_STREQ("Unknown DirectDraw Error", gDirectDrawErrorText((HRESULT)0x88760FFF));
  // Success has no name of its own and reads like an unknown error. Callers should test the
  // HRESULT before they ask for its text.
  EXPECT_STREQ("Unknown DirectDraw Error", gDirectDrawErrorText(DD_OK));
}

TEST(TSurfaceImplTest, ABlitOutsideTheClipCallsNothing)
{
  // The counting surfaces are declared before the TSurfaceImpl objects that use them. Locals are
  // destroyed in reverse order, so they still exist when those objects release them.
  TCountingSurface Target(SCreateNativeSurface(kRgb32, 20, 20));
  TCountingSurface Source(SCreateNativeSurface(kRgb32, 8, 8));
  ASSERT_TRUE(Target.mpInner && Source.mpInner);
  TPtr<TSurfaceImpl> pTarget(new TSurfaceImpl(&Target, TPointT<int>(20, 20)));
  TPtr<TSurfaceImpl> pSource(new TSurfaceImpl(&Source, TPointT<int>(8, 8)));
  pTarget->SetClipRect(TRectT<int>(0, 0, 10, 10));
  // Reset after construction and SetClipRect, so that only calls made by the two blits are
  // counted.
  Target.ResetCounts();
  Source.ResetCounts();

  pTarget->BlitFrom(TPointT<int>(12, 3), pSource.Object(), TRectT<int>(0, 0, 8, 8), false);
  // The target starts exactly at x = 10, the clip's right edge. That edge is exclusive, so nothing
  // is left to draw.
  pTarget->StretchFrom(TRectT<int>(10, 0, 5, 5), pSource.Object(), TRectT<int>(0, 0, 8, 8));
  EXPECT_EQ(0, Target.TotalCalls());
  EXPECT_EQ(0, Source.TotalCalls());

  // Inside the clip the same-size blit is one BltFast.
  pTarget->BlitFrom(TPointT<int>(2, 2), pSource.Object(), TRectT<int>(0, 0, 8, 8), false);
  EXPECT_EQ(1, Target.Count("BltFast"));
  EXPECT_EQ(0, Target.Count("Blt"));
}

TEST(TSurfaceImplTest, ALostSurfaceIsRestoredAndTheLockRetriedAtMost50Times)
{
  TCountingSurface Native(SCreateNativeSurface(kRgb32, 8, 8));
  ASSERT_TRUE(Native.mpInner);
  TPtr<TSurfaceImpl> pSurface(new TSurfaceImpl(&Native, TPointT<int>(8, 8)));

  // Three locks answer that the surface is lost. Each is followed by a Restore and another try,
  // which makes 3 restores and 4 locks with the one that succeeds.
  Native.mLostLocks = 3;
  Native.ResetCounts();
  EXPECT_TRUE(pSurface->LockPixels());
  EXPECT_EQ(3, Native.Count("Restore"));
  EXPECT_EQ(4, Native.Count("Lock"));
  pSurface->UnlockPixels();

  // More losses than the retry limit, so the limit has to end the loop: the first lock plus 50
  // retries make 51. Without it a surface that stays lost would hang the caller.
  Native.mLostLocks = 1000;
  Native.ResetCounts();
  EXPECT_FALSE(pSurface->LockPixels());
  EXPECT_EQ(50, Native.Count("Restore"));
  EXPECT_EQ(51, Native.Count("Lock"));
  // A failed lock must leave no trace: the state is unlocked and the pixel pointer is null, so
  // callers can rely on either.
  EXPECT_FALSE(pSurface->ArePixelsLocked());
  EXPECT_EQ(nullptr, pSurface->Pixels());
  Native.mLostLocks = 0;
}

TEST(TSurfaceImplTest, ALockedSurfaceIsUnlockedBeforeItIsReleased)
{
  TCountingSurface Native(SCreateNativeSurface(kRgb32, 8, 8));
  ASSERT_TRUE(Native.mpInner);
  {
    TPtr<TSurfaceImpl> pSurface(new TSurfaceImpl(&Native, TPointT<int>(8, 8)));
    ASSERT_TRUE(pSurface->LockPixels());
    // Cleared inside the block, so the sequence holds only what the destructor does at the closing
    // brace.
    Native.mSequence.clear();
  }
  EXPECT_EQ("Unlock;Release;", Native.mSequence);
  // The wrapper drops its inner surface with the last reference, so null here shows that the
  // single Release was enough.
  EXPECT_EQ(nullptr, Native.mpInner);
}

namespace
{
  // The callback is a plain function without a context argument, so its count lives at file scope
  // and must be set to 0 before use.
  int sRestoreCalls = 0;
  void SCountRestore()
  {
    ++sRestoreCalls;
  }
}

TEST(TSurfaceImplTest, SurfacesAreRegisteredWhileTheyLive)
{
  TSurfaceImplGlobals* pGlobals = TSingleton<TSurfaceImplGlobals>::SInstance();
  ASSERT_NE(nullptr, pGlobals);
  // Counts are compared with this starting value, because surfaces made elsewhere in the run may
  // still be registered.
  const int Before = pGlobals->NumberOfSurfaces();
  {
    TPtr<TSurfaceImpl> pFirst = SCreateSurface(kRgb32, 4, 4);
    TPtr<TSurfaceImpl> pSecond = SCreateSurface(kRgb565, 4, 4);
    EXPECT_EQ(Before + 2, pGlobals->NumberOfSurfaces());

    sRestoreCalls = 0;
    pFirst->SetPresentCallback(TSurface::TPresentCallback(SCountRestore));
    // Only pFirst has a callback, so exactly one call is expected, and pSecond shows that a
    // surface without one is passed over quietly.
    pGlobals->RestoreAllSurfaces();
    EXPECT_EQ(1, sRestoreCalls);
    EXPECT_FALSE(pFirst->ArePixelsLocked());
    EXPECT_FALSE(pSecond->ArePixelsLocked());
    EXPECT_TRUE(pFirst->LockPixels());
  }
  EXPECT_EQ(Before, pGlobals->NumberOfSurfaces());
}

TEST(TSurfaceImplTest, ThreeChannelPrimitivesCheckTheirArguments)
{
  // Two rows of three pixels with three channels each: 9 bytes a row without padding, 18 in all.
  Ipp8u Pixels[2 * 9] = { };
  const Ipp8u Value[3] = { 1, 2, 3 };
  EXPECT_EQ(ippStsNullPtrErr, ippiSet_8u_C3R(nullptr, Pixels, 9, IppiSize { 3, 2 }));
  EXPECT_EQ(ippStsSizeErr, ippiSet_8u_C3R(Value, Pixels, 9, IppiSize { 0, 2 }));
  // A step of 8 is shorter than the 3 x 3 = 9 bytes of a row, so rows would overlap.
  EXPECT_EQ(ippStsStepErr, ippiSet_8u_C3R(Value, Pixels, 8, IppiSize { 3, 2 }));
  EXPECT_EQ(ippStsNoErr, ippiSet_8u_C3R(Value, Pixels, 9, IppiSize { 3, 2 }));
  // Index 17 is the last channel of the last pixel, so the fill reached the end of the second row.
  EXPECT_EQ(3, Pixels[17]);
  // Scale factor 1 halves the sum: (1 + 1) / 2 = 1 and (3 + 3) / 2 = 3. The bytes keep their
  // values, while an unscaled sum would give 2 and 6.
  EXPECT_EQ(ippStsNoErr, ippiAddC_8u_C3IRSfs(Value, Pixels, 9, IppiSize { 1, 1 }, 1));
  EXPECT_EQ(1, Pixels[0]);
  EXPECT_EQ(3, Pixels[2]);
}
