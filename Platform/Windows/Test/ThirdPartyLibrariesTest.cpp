// Checks that every cross-built third-party library of the Windows build
// links statically and works under Windows (Wine): the XML parser, the font
// rasteriser, the image codecs through wide file names, the anti-aliased
// renderer and the property tree the preferences are read with.

#include <gtest/gtest.h>

#include <windows.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <FreeImage.h>

#include <agg_basics.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_pixfmt_gray.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_rounded_rect.h>
#include <agg_scanline_u.h>
#include <agg_trans_affine.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// -------------------------------------------------------------------------
// libxml2

TEST(ThirdPartyLibrariesTest, LibXmlParsesWithoutNetwork)
{
  // The literal is split before the "e" because a hex escape takes every hex digit that follows:
  // "\x9Fe" would be read as one escape that is too large for a char.
  const char kXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Bank Version=\"3\"><Program Name=\"Gr\xC3\xBC\xC3\x9F" "e\"/><Program Name=\"B\"/></Bank>";

  // The length leaves out the closing null byte, which is not part of the XML text. "bank.xml" is
  // just a name for messages and base paths; no such file is opened.
  xmlDocPtr doc = xmlReadMemory(kXml, int(sizeof(kXml) - 1), "bank.xml", nullptr,
    XML_PARSE_NONET | XML_PARSE_NOBLANKS);
  ASSERT_NE(doc, nullptr);

  xmlNodePtr root = xmlDocGetRootElement(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "Bank");

  // xmlGetProp returns a newly allocated copy, so each result needs its own xmlFree, apart from
  // the document's xmlFreeDoc.
  xmlChar* version = xmlGetProp(root, BAD_CAST "Version");
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(version), "3");
  xmlFree(version);

  std::vector<std::string> names;
  for (xmlNodePtr child = root->children; child; child = child->next) {
    // Siblings can also be text or comment nodes, which have no "Name" attribute and would trip
    // the assertion below.
    if (child->type == XML_ELEMENT_NODE) {
      xmlChar* name = xmlGetProp(child, BAD_CAST "Name");
      ASSERT_NE(name, nullptr);
      names.emplace_back(reinterpret_cast<const char*>(name));
      xmlFree(name);
    }
  }
  // libxml2 holds strings as UTF-8, so the accented name must come back with the same bytes, and
  // the programs in document order.
  EXPECT_EQ(names, (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F" "e", "B"}));
  xmlFreeDoc(doc);
}

// Matches libxml2's generic error callback. The context is the std::string registered with the
// handler; text is appended because one message may arrive in several calls.
void gCollectXmlMessage(void* context, const char* format, ...)
{
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  // vsnprintf cuts a piece longer than 511 characters and still ends it with a null, so the append
  // below stays within the buffer.
  std::vsnprintf(text, sizeof(text), format, arguments);
  va_end(arguments);
  *static_cast<std::string*>(context) += text;
}

TEST(ThirdPartyLibrariesTest, LibXmlRefusesNetworkEntitiesWithNoNet)
{
  // An external DTD on the network must not be fetched: the parser refuses
  // the load and still parses the document itself.
  const char kXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE Bank SYSTEM \"http://192.0.2.1/bank.dtd\">\n"
    "<Bank/>";
  std::string messages;
  // The handler is libxml2 state that outlives this test and holds the address of a local string.
  // It is therefore reset right after the parse, before an assertion can leave the function.
  xmlSetGenericErrorFunc(&messages, gCollectXmlMessage);
  // XML_PARSE_DTDLOAD asks for the external DTD, so XML_PARSE_NONET has something to refuse.
  // Without it the DTD would not be requested and the test would prove nothing.
  xmlDocPtr doc = xmlReadMemory(kXml, int(sizeof(kXml) - 1), "bank.xml", nullptr,
    XML_PARSE_NONET | XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  // The message shows that the load was attempted and turned down, which a missing subset alone
  // would not tell.
  EXPECT_NE(messages.find("Attempt to load network entity http://192.0.2.1/bank.dtd"), std::string::npos)
    << messages;
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(doc)->name), "Bank");
  EXPECT_EQ(doc->extSubset, nullptr);
  xmlFreeDoc(doc);
}

// -------------------------------------------------------------------------
// FreeType

std::string gFontPath()
{
  // The variable takes precedence, so a machine with its fonts elsewhere can run the test
  // unchanged.
  if (const char* path = std::getenv("MORVEX_TEST_FONT")) {
    return path;
  }
  // Wine maps drive Z: to the root of the Unix file system by default, so this reaches the host's
  // own font.
  return "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";
}

TEST(ThirdPartyLibrariesTest, FreeTypeRendersGlyph)
{
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, gFontPath().c_str(), 0, &face), 0) << gFontPath();
  // A width of 0 means the same as the height, which gives 40 pixels per em both ways.
  ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 40), 0);

  // "I" is a plain vertical bar: fully covered in its middle, empty beside it.
  ASSERT_EQ(FT_Load_Char(face, 'I', FT_LOAD_RENDER), 0);
  // The bitmap belongs to the face's glyph slot: another FT_Load_Char would overwrite it, and
  // FT_Done_Face frees it.
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  EXPECT_EQ(bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
  // DejaVu Sans' cap height is 0.729 em: 29 pixels at 40.
  EXPECT_GE(bitmap.rows, 28u);
  // The range around 29 leaves room for hinting and rounding, which may move an edge by a pixel.
  EXPECT_LE(bitmap.rows, 31u);
  EXPECT_GE(bitmap.width, 3u);
  EXPECT_LE(bitmap.width, 8u);
  // bitmap_top counts from the baseline up to the top row. "I" stands on the baseline, so the
  // value lies close to the row count.
  EXPECT_GT(face->glyph->bitmap_top, 26);

  // Rows are pitch bytes apart, which need not equal the width. With 29 rows this picks row 14.
  const unsigned char* middleRow = bitmap.buffer + (bitmap.rows / 2) * bitmap.pitch;
  EXPECT_EQ(middleRow[bitmap.width / 2], 255);
  // The advance is in 26.6 fixed point, so the shift by 6 yields whole pixels. It includes the
  // blank space beside the bar and so exceeds the bitmap's width.
  EXPECT_GT(face->glyph->advance.x >> 6, int(bitmap.width));

  // The face goes first, since FT_Done_FreeType also destroys the faces still open and would leave
  // this handle dangling.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// -------------------------------------------------------------------------
// FreeImage

class TFreeImageTest : public testing::Test
{
protected:
  // A statically linked FreeImage has no DLL entry point to register its codecs, so this must run
  // before the first load or save. Once per suite is enough.
  static void SetUpTestSuite() { FreeImage_Initialise(FALSE); }
  static void TearDownTestSuite() { FreeImage_DeInitialise(); }

  // The process id in the folder name keeps test programs that run at the same time out of each
  // other's files.
  void SetUp() override
  {
    // Latin, Greek and CJK letters: only the wide file functions reach it.
    mFolder = std::filesystem::temp_directory_path() /
      (L"Morvex Bilder \u00e9\u03a9\u97f3 " + std::to_wstring(::GetCurrentProcessId()));
    std::filesystem::create_directories(mFolder);
  }
  void TearDown() override
  {
    // With an error code remove_all does not throw, so a file that can't be deleted does not fail
    // a test that passed.
    std::error_code error;
    std::filesystem::remove_all(mFolder, error);
  }

  std::filesystem::path mFolder;
};

// One round trip: how to save the image, and what must hold once it is loaded again.
struct TImageCase
{
  const char* mName;
  FREE_IMAGE_FORMAT mFormat;
  const wchar_t* mExtension;
  // Expected depth after loading. A value of 8 also makes the test quantise the image first and
  // compare through palettes.
  unsigned mBitsPerPixel;
  int mSaveFlags;
  int mTolerance;  // per channel; JPEG is lossy
};

// A 24-bit image of four flat quadrants, wide enough that JPEG keeps them.
FIBITMAP* gQuadrants(unsigned width, unsigned height)
{
  // The caller owns the bitmap and must release it with FreeImage_Unload.
  FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), 24);
  for (unsigned y = 0; y < height; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, int(y));
    for (unsigned x = 0; x < width; ++x) {
      const bool right = x >= width / 2, top = y >= height / 2;
      // The FI_RGBA constants give each channel's byte position in a pixel, which is not red first
      // on Windows. In a 64 x 48 image, pixel (63, 47) is right and top, so it gets (230, 200,
      // 60); pixel (63, 0) gets (230, 40, 180).
      line[x * 3 + FI_RGBA_RED] = right ? 230 : 20;
      line[x * 3 + FI_RGBA_GREEN] = top ? 200 : 40;
      line[x * 3 + FI_RGBA_BLUE] = (right != top) ? 180 : 60;
    }
  }
  return bitmap;
}

TEST_F(TFreeImageTest, RoundTripsThroughWidePaths)
{
  const TImageCase kCases[] = {
    {"BMP", FIF_BMP, L".bmp", 24, BMP_DEFAULT, 0},
    {"PNG", FIF_PNG, L".png", 24, PNG_Z_BEST_COMPRESSION, 0},
    // Full-resolution colour, so the quadrants' edges stay sharp.
    {"JPEG", FIF_JPEG, L".jpg", 24, JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444, 6},
    {"TIFF", FIF_TIFF, L".tif", 24, TIFF_DEFLATE, 0},
    {"GIF", FIF_GIF, L".gif", 8, GIF_DEFAULT, 0},
  };
  // The quadrants meet at x = 32 and y = 24, both multiples of 8, so every 8 x 8 JPEG block lies
  // within one flat colour. Other sizes may need a larger tolerance.
  const unsigned kWidth = 64, kHeight = 48;

  for (const TImageCase& test : kCases) {
    SCOPED_TRACE(test.mName);
    FIBITMAP* original = gQuadrants(kWidth, kHeight);
    // GIF holds at most 256 palette colours, so the 24-bit image is reduced first. From here on
    // "original" is the indexed bitmap.
    if (test.mBitsPerPixel == 8) {
      // Four colours: the palette keeps them exactly.
      FIBITMAP* indexed = FreeImage_ColorQuantizeEx(original, FIQ_WUQUANT, 4);
      ASSERT_NE(indexed, nullptr);
      FreeImage_Unload(original);
      original = indexed;
    }
    const std::filesystem::path file = mFolder / (std::wstring(L"Bild \u00fc") + test.mExtension);
    ASSERT_TRUE(FreeImage_SaveU(test.mFormat, original, file.c_str(), test.mSaveFlags));
    // Asks Windows itself for the file, so a name mangled alike by the library's save and load
    // would still be noticed.
    ASSERT_EQ(::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES, false);
    // The type is found from the file's leading bytes, so this checks what was written rather than
    // the extension.
    EXPECT_EQ(FreeImage_GetFileTypeU(file.c_str(), 0), test.mFormat);

    FIBITMAP* loaded = FreeImage_LoadU(test.mFormat, file.c_str(), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(loaded), kWidth);
    EXPECT_EQ(FreeImage_GetHeight(loaded), kHeight);
    EXPECT_EQ(FreeImage_GetBPP(loaded), test.mBitsPerPixel);

    int worst = 0;
    for (unsigned y = 0; y < kHeight; ++y) {
      for (unsigned x = 0; x < kWidth; ++x) {
        RGBQUAD want{}, got{};
        // FreeImage_GetPixelColor does not handle palette images. Colours are compared instead of
        // indices, because a codec may order the palette differently.
        if (test.mBitsPerPixel == 8) {
          BYTE wantIndex = 0, gotIndex = 0;
          FreeImage_GetPixelIndex(original, x, y, &wantIndex);
          FreeImage_GetPixelIndex(loaded, x, y, &gotIndex);
          want = FreeImage_GetPalette(original)[wantIndex];
          got = FreeImage_GetPalette(loaded)[gotIndex];
        } else {
          FreeImage_GetPixelColor(original, x, y, &want);
          FreeImage_GetPixelColor(loaded, x, y, &got);
        }
        worst = std::max({worst, std::abs(want.rgbRed - got.rgbRed),
          std::abs(want.rgbGreen - got.rgbGreen), std::abs(want.rgbBlue - got.rgbBlue)});
      }
    }
    // Checking the largest difference once gives one failure per format instead of thousands.
    EXPECT_LE(worst, test.mTolerance);

    // The corners hold the colours written, whatever the codec did between.
    RGBQUAD corner{};
    FreeImage_Unload(original);
    FIBITMAP* check = FreeImage_ConvertTo24Bits(loaded);
    // Pixel (63, 47) is the top right one. For GIF the loop above compared with the quantised
    // bitmap, so this is the check that quantising kept the colours too.
    FreeImage_GetPixelColor(check, kWidth - 1, kHeight - 1, &corner);
    EXPECT_NEAR(corner.rgbRed, 230, test.mTolerance);
    EXPECT_NEAR(corner.rgbGreen, 200, test.mTolerance);
    EXPECT_NEAR(corner.rgbBlue, 60, test.mTolerance);
    FreeImage_Unload(check);
    FreeImage_Unload(loaded);
  }
}

// -------------------------------------------------------------------------
// AGG

TEST(ThirdPartyLibrariesTest, AggFillsAndStrokesRoundedRectThroughTransform)
{
  const unsigned kWidth = 128, kHeight = 96;
  std::vector<agg::int8u> pixels(kWidth * kHeight, 0);
  // One byte per pixel makes the stride equal to the width. It is positive, so row 0 comes first
  // in memory.
  agg::rendering_buffer buffer(pixels.data(), kWidth, kHeight, int(kWidth));
  agg::pixfmt_gray8 format(buffer);
  agg::renderer_base<agg::pixfmt_gray8> base(format);
  // Each layer refers to the one below it, down to the pixel vector, so all of them must outlive
  // the drawing.
  agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_gray8>> solid(base);
  agg::rasterizer_scanline_aa<> rasterizer;
  agg::scanline_u8 scanline;

  // (10, 10)-(50, 30), corner radius 5, scaled by 2 and moved by (5, 5): on
  // the surface (25, 25)-(105, 65) with a radius of 10.
  agg::rounded_rect shape(10, 10, 50, 30, 5);
  // Shrinks radii too large for the sides; a radius of 5 fits a 40 x 20 rectangle and stays as it
  // is.
  shape.normalize_radius();
  // AGG applies the left factor first: (10, 10) is scaled to (20, 20), then moved to (25, 25).
  // Swapped, it would land on (30, 30).
  agg::trans_affine transform = agg::trans_affine_scaling(2.0) * agg::trans_affine_translation(5.0, 5.0);

  agg::conv_transform<agg::rounded_rect> filled(shape, transform);
  rasterizer.add_path(filled);
  solid.color(agg::gray8(128));
  agg::render_scanlines(rasterizer, scanline, solid);

  // A stroke 1 wide before the transform: 2 pixels on the surface, centred
  // on the outline.
  agg::conv_stroke<agg::rounded_rect> outline(shape);
  outline.width(1.0);
  agg::conv_transform<agg::conv_stroke<agg::rounded_rect>> stroked(outline, transform);
  // Drops the filled path, so the second pass covers the outline alone and leaves the inside at
  // 128.
  rasterizer.reset();
  rasterizer.add_path(stroked);
  solid.color(agg::gray8(255));
  agg::render_scanlines(rasterizer, scanline, solid);

  auto pixel = [&](unsigned x, unsigned y) { return int(pixels[y * kWidth + x]); };
  struct TProbe { unsigned mX, mY; int mValue; const char* mWhat; };
  // The left edge at x = 25 is stroked from 24 to 26, filling columns 24 and 25 completely; the
  // other edges work alike. Probes avoid partly covered pixels, so exact values hold. The corner
  // arc is centred on (35, 35): pixel (25, 25) lies about 13.4 away, beyond the stroke's outer
  // radius of 11, while (30, 30) lies about 6.4 away, within its inner radius of 9.
  const TProbe kProbes[] = {
    {65, 45, 128, "inside"},
    {28, 45, 128, "inside, near the left edge"},
    {24, 45, 255, "on the left edge"},
    {25, 45, 255, "on the left edge"},
    {65, 24, 255, "on the top edge"},
    {104, 45, 255, "on the right edge"},
    {65, 64, 255, "on the bottom edge"},
    {20, 45, 0, "left of the shape"},
    {110, 45, 0, "right of the shape"},
    {65, 70, 0, "below the shape"},
    {25, 25, 0, "the rounded-off corner"},
    {104, 64, 0, "the rounded-off corner"},
    {30, 30, 128, "inside the corner arc"},
  };
  for (const TProbe& probe : kProbes) {
    EXPECT_EQ(pixel(probe.mX, probe.mY), probe.mValue)
      << probe.mWhat << " at (" << probe.mX << ", " << probe.mY << ")";
  }
}

// -------------------------------------------------------------------------
// boost property tree

TEST(ThirdPartyLibrariesTest, PropertyTreeReadsPreferenceFromXml)
{
  struct TCase { const char* mText; bool mValue; };
  const TCase kCases[] = {{"1", true}, {"0", false}, {"true", true}, {"false", false}};
  for (const TCase& test : kCases) {
    SCOPED_TRACE(test.mText);
    std::istringstream xml(std::string("<?xml version=\"1.0\"?>\n<GraphPortPrefs><EnableHiDPIDisplay>") +
      test.mText + "</EnableHiDPIDisplay><Other>7</Other></GraphPortPrefs>");
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml(xml, tree);
    // Boost reads a bool as a number first and then as a word, so both spellings work. get throws
    // if the path is missing or the text does not convert.
    EXPECT_EQ(tree.get<bool>("GraphPortPrefs.EnableHiDPIDisplay"), test.mValue);
    EXPECT_EQ(tree.get<int>("GraphPortPrefs.Other"), 7);
    // get_optional returns an empty optional for a missing path, so the caller can tell "not set"
    // from a stored false.
    EXPECT_FALSE(tree.get_optional<bool>("GraphPortPrefs.Missing"));
  }
}

}  // namespace
