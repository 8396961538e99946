#include "Framework/CoreTypes/Source/IppLayer.h"
#include "Framework/Graphics/Source/PixelCopy.h"
#include "Framework/Graphics/Source/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
  const int kWidth = 67;
  const int kHeight = 256;

  // Every value in every channel, the rows in a different mix each.
  std::vector<uint32_t> SPattern()
  {
    std::vector<uint32_t> Pixels((size_t)kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
    {
      for (int x = 0; x < kWidth; ++x)
      {
        const uint32_t B = (uint32_t)y;
        const uint32_t G = (uint32_t)((y + x * 37) & 255);
        const uint32_t R = (uint32_t)(255 - y);
        const uint32_t A = (uint32_t)((x * 53 + y) & 255);
        Pixels[(size_t)y * kWidth + x] = B | (G << 8) | (R << 16) | (A << 24);
      }
    }
    return Pixels;
  }
}

// The blend in one pass writes what scaling the destination by the inverse
// weight and then adding the weighted colour wrote in two.
TEST(TPixelCopyTest, BlendRectOf32BitPixelsMatchesScaleThenAdd)
{
  TPixelFormat Format;
  Format.Set(32, 0xff0000, 0x00ff00, 0x0000ff);
  const float Opacities[] = { 0.0f, 0.001f, 0.25f, 0.5f, 0.7f, 0.999f, -0.5f };
  const unsigned int Values[] = { 0x000000, 0xffffff, 0x12ab7f, 0xff8000 };
  // Whole groups of four pixels and a rest, away from the edges.
  const TRectT<int> Rect(3, 1, 61, kHeight - 2);
  for (const float Opacity : Opacities)
  {
    for (const unsigned int Value : Values)
    {
      SCOPED_TRACE(testing::Message() << "opacity " << Opacity << ", value " << Value);
      std::vector<uint32_t> Blended = SPattern();
      TPixelCopyT<unsigned int> Copy(Format, Blended.data(), kWidth);
      Copy.BlendRect(Rect, Value, Opacity);

      std::vector<uint32_t> Expected = SPattern();
      const int Alpha = (int)(Opacity * 255.0f);
      const int Beta = 255 - Alpha;
      Ipp8u* pFirst = reinterpret_cast<Ipp8u*>(Expected.data() +
        (size_t)Rect.Top() * kWidth + Rect.Left());
      const IppiSize Size = { Rect.Width(), Rect.Height() };
      ippiAlphaPremulC_8u_C4IR((Ipp8u)Beta, pFirst, kWidth * 4, Size);
      const Ipp8u Channels[4] = { (Ipp8u)((Alpha * (int)(Value & 0xff)) >> 8),
        (Ipp8u)((Alpha * (int)((Value >> 8) & 0xff)) >> 8),
        (Ipp8u)((Alpha * (int)((Value >> 16) & 0xff)) >> 8), 255 };
      ippiAddC_8u_C4IRSfs(Channels, pFirst, kWidth * 4, Size, 0);

      int Differing = 0;
      for (size_t i = 0; i < Expected.size(); ++i)
      {
        Differing += Blended[i] != Expected[i] ? 1 : 0;
      }
      EXPECT_EQ(Differing, 0);
    }
  }
}
