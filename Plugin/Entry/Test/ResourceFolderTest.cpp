// The resource folder the build makes beside the plug-in: every file the
// plug-in and its toolkit load, in the formats and sizes their loaders
// expect, and the generator that draws the images gives the same bytes on
// every run.

#include <gtest/gtest.h>

#include <FreeImage.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Checks the built Morvex2.res folder on disk by opening its files with FreeImage, libxml2 and
// libxslt, or by reading their raw bytes. Two tables, kImages and kCursors, drive the picture
// tests; the helpers turn a path into a bitmap, a pixel or a little-endian number. Tests that
// decode pictures keep a TFreeImage alive for longer than the bitmaps they load. The last test
// starts the generator program twice with posix_spawn, which needs the environ declared here, and
// compares both results with each other and with the build's folder.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(MORVEX_PLUGIN_BUILD_DIR) / "Morvex2.res";

// A file that can't be opened gives an empty vector and no error, so callers check the size or
// emptiness before they rely on the bytes.
std::vector<unsigned char> gReadBytes(const fs::path& Path)
{
  std::ifstream File(Path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(File)),
    std::istreambuf_iterator<char>());
}

// Ties FreeImage's start and end to a scope. Declare it before any TBitmapPtr in that scope:
// locals are destroyed in reverse order, so the bitmaps are then unloaded while the library is
// still up.
struct TFreeImage
{
  TFreeImage() { FreeImage_Initialise(FALSE); }
  ~TFreeImage() { FreeImage_DeInitialise(); }
};

// Lets unique_ptr own FreeImage bitmaps. unique_ptr skips the deleter for null, so a failed load
// needs no special handling.
struct TBitmapDeleter
{
  void operator()(FIBITMAP* pBitmap) const { FreeImage_Unload(pBitmap); }
};
using TBitmapPtr = std::unique_ptr<FIBITMAP, TBitmapDeleter>;

// FreeImage_Load reports a missing or unreadable file by returning null, so the result must be
// tested before use.
TBitmapPtr gLoad(FREE_IMAGE_FORMAT Format, const fs::path& Path, int Flags = 0)
{
  return TBitmapPtr(FreeImage_Load(Format, Path.c_str(), Flags));
}

// A pixel by its position from the top left.
RGBQUAD gPixel(FIBITMAP* pBitmap, int X, int Y)
{
  // Zeroed first, so that the result is defined even if FreeImage refuses the position and writes
  // nothing.
  RGBQUAD Color {};
  // FreeImage counts rows from the bottom. In a picture 9 high, Y = 0 becomes row 8 and Y = 8
  // becomes row 0.
  FreeImage_GetPixelColor(pBitmap, unsigned(X), FreeImage_GetHeight(pBitmap) - 1 - unsigned(Y),
    &Color);
  return Color;
}

// Chooses both the loader and the checks in gExpectImage: kPng is a 32-bit PNG with alpha, the
// other two are 24-bit BMPs that differ in what their colours must look like.
enum TKind { kMask, kPng, kTexture };

struct TImageCase
{
  const char* mPath; // below Skin, with extension
  TKind mKind;
  int mWidth, mHeight;
  bool mHasTwin; // an "@2x" file of double size beside it
};

// An entry with a twin stands for two files. The "@4x" window icons are entries of their own with
// their real size, 16 * 4 = 64 and 32 * 4 = 128. A false in the last column is also a check: the
// test then demands that no "@2x" file exists.
const TImageCase kImages[] = {
  { "Icons/ArrowUp.bmp", kMask, 9, 9, true },
  { "Icons/ArrowDown.bmp", kMask, 9, 9, true },
  { "Icons/ArrowLeft.bmp", kMask, 9, 9, true },
  { "Icons/ArrowRight.bmp", kMask, 9, 9, true },
  { "Icons/Randomise.bmp", kMask, 14, 14, true },
  { "Icons/Rename.bmp", kMask, 14, 14, true },
  { "Icons/SwitchOn.bmp", kMask, 14, 14, true },
  { "Icons/SwitchOff.bmp", kMask, 14, 14, true },
  { "Icons/Folder_closed.bmp", kMask, 14, 12, true },
  { "Icons/Folder_open.bmp", kMask, 14, 12, true },
  { "Icons/Node_Collapsed.bmp", kMask, 11, 11, true },
  { "Icons/Node_Expanded.bmp", kMask, 11, 11, true },
  { "Icons/Browser_Root.bmp", kMask, 14, 14, true },
  { "Icons/Browser_Volumes.bmp", kMask, 14, 14, true },
  { "Icons/Browser_Home.bmp", kMask, 14, 14, true },
  { "Icons/Browser_UserLibrary.bmp", kMask, 14, 14, true },
  { "Icons/Browser_Library.bmp", kMask, 14, 14, true },
  { "Icons/Clear.bmp", kMask, 10, 10, true },
  { "Icons/Exit.bmp", kMask, 10, 10, true },
  { "Icons/Maximize.bmp", kMask, 10, 10, true },
  { "Icons/Minimize.bmp", kMask, 10, 10, true },
  { "Icons/Restore.bmp", kMask, 10, 10, true },
  { "Icons/Options.bmp", kMask, 12, 12, true },
  { "Icons/KeyCommand_Linux.bmp", kMask, 12, 12, true },
  { "Icons/KeyAlt_Linux.bmp", kMask, 12, 12, true },
  { "Icons/KeyMeta_Linux.bmp", kMask, 12, 12, true },
  { "Icons/KeyShift_Linux.bmp", kMask, 12, 12, true },
  { "Icons/KeyCommand_Pc.bmp", kMask, 12, 12, true },
  { "Icons/KeyAlt_Pc.bmp", kMask, 12, 12, true },
  { "Icons/KeyMeta_Pc.bmp", kMask, 12, 12, true },
  { "Icons/KeyShift_Pc.bmp", kMask, 12, 12, true },
  { "Icons/DragHandle.png", kPng, 8, 14, true },
  { "Icons/Locked.png", kPng, 12, 14, true },
  { "Icons/Unlocked.png", kPng, 12, 14, true },
  { "Icons/Loop.png", kPng, 22, 12, true },
  { "Icons/Dialog_Alert.png", kPng, 64, 64, true },
  { "Icons/Dialog_Standard.png", kPng, 64, 64, true },
  { "Logos/Logo.png", kPng, 150, 44, true },
  { "Icons/WindowIcon16.png", kPng, 16, 16, false },
  { "Icons/WindowIcon32.png", kPng, 32, 32, false },
  { "Icons/WindowIcon16@4x.png", kPng, 64, 64, false },
  { "Icons/WindowIcon32@4x.png", kPng, 128, 128, false },
  { "Textures/Default/ButtonBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/RoundButtonBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/PressedRoundButtonBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/PressedButtonBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/HScrollBarBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/VScrollBarBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/HSliderBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/VSliderBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/PanelBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/ControlBarBlending.bmp", kTexture, 64, 64, false },
  { "Textures/Default/InnerBodyTexture.bmp", kTexture, 64, 64, false },
  { "Textures/Default/BodyTexture.bmp", kTexture, 64, 64, false },
};

fs::path gTwinPath(const fs::path& Path)
{
  return Path.parent_path() / (Path.stem().string() + "@2x" + Path.extension().string());
}

// Returns void because the ASSERT macros leave a function with a plain return. A fatal failure
// therefore ends the check of this one picture, and the caller's loop goes on with the next; the
// trace adds the path to each message.
void gExpectImage(const fs::path& Path, TKind Kind, int Width, int Height)
{
  SCOPED_TRACE(Path.string());
  ASSERT_TRUE(fs::is_regular_file(Path));
  TBitmapPtr pBitmap = gLoad(Kind == kPng ? FIF_PNG : FIF_BMP, Path);
  ASSERT_TRUE(pBitmap);
  // The size has to be right before any pixel is read, since the corners and the loops below are
  // computed from the expected width and height and not from the bitmap.
  ASSERT_EQ(int(FreeImage_GetWidth(pBitmap.get())), Width);
  ASSERT_EQ(int(FreeImage_GetHeight(pBitmap.get())), Height);
  FIBITMAP* p = pBitmap.get();
  const int Corners[4][2] = { { 0, 0 }, { Width - 1, 0 }, { 0, Height - 1 },
    { Width - 1, Height - 1 } };

  if (Kind == kPng)
  {
    // The depth comes first because rgbReserved is read as alpha below, which needs 32 bits per
    // pixel.
    ASSERT_EQ(FreeImage_GetBPP(p), 32u);
    for (const auto& Corner : Corners)
    {
      EXPECT_EQ(gPixel(p, Corner[0], Corner[1]).rgbReserved, 0) << Corner[0] << "," << Corner[1];
    }
    // Clear corners alone would also pass for a wholly transparent picture, so at least one pixel
    // must be fully opaque.
    int Opaque = 0;
    for (int Y = 0; Y < Height; ++Y)
    {
      for (int X = 0; X < Width; ++X)
      {
        // The comparison adds 1 for an opaque pixel and 0 otherwise.
        Opaque += gPixel(p, X, Y).rgbReserved == 255;
      }
    }
    EXPECT_GT(Opaque, 0);
    return;
  }

  ASSERT_EQ(FreeImage_GetBPP(p), 24u);
  // Each starts at the opposite end of the range, so the first pixel replaces both.
  int Brightest = 0, Darkest = 255;
  for (int Y = 0; Y < Height; ++Y)
  {
    for (int X = 0; X < Width; ++X)
    {
      const RGBQUAD Color = gPixel(p, X, Y);
      // Equal channels mean pure grey. Masks are not held to this.
      if (Kind == kTexture)
      {
        ASSERT_EQ(Color.rgbRed, Color.rgbGreen);
        ASSERT_EQ(Color.rgbRed, Color.rgbBlue);
      }
      // The int is spelled out because the inner call yields a byte, and std::max can't deduce one
      // type from an int and a byte. A pixel of 10, 200, 30 raises Brightest to at least 200 and
      // lowers Darkest to at most 10.
      Brightest = std::max<int>(Brightest, std::max({ Color.rgbRed, Color.rgbGreen, Color.rgbBlue }));
      Darkest = std::min<int>(Darkest, std::min({ Color.rgbRed, Color.rgbGreen, Color.rgbBlue }));
    }
  }
  if (Kind == kMask)
  {
    for (const auto& Corner : Corners)
    {
      const RGBQUAD Color = gPixel(p, Corner[0], Corner[1]);
      // The bitwise or is 0 only when all three channels are 0, so one comparison tests for black.
      EXPECT_EQ(Color.rgbRed | Color.rgbGreen | Color.rgbBlue, 0)
        << Corner[0] << "," << Corner[1];
    }
    // With black corners required as well, this rules out an empty mask: somewhere a channel has
    // to come close to full brightness.
    EXPECT_GE(Brightest, 250);
  }
  else
  {
    // A shading around middle grey, which the recolouring turns into the
    // tint: neither flat nor reaching black or white.
    EXPECT_GT(Brightest, Darkest);
    // Both limits are exclusive, so channel values from 65 to 191 pass.
    EXPECT_GT(Darkest, 64);
    EXPECT_LT(Brightest, 192);
  }
}

TEST(ResourceFolder, EveryImageHasItsFormatSizeAndTwin)
{
  // Has to outlive the bitmaps, which gExpectImage unloads before it returns.
  TFreeImage Library;
  for (const TImageCase& Case : kImages)
  {
    const fs::path Path = kResources / "Skin" / Case.mPath;
    gExpectImage(Path, Case.mKind, Case.mWidth, Case.mHeight);
    if (Case.mHasTwin)
    {
      // The twin is held to the same kind and twice the size: a 14 x 12 folder icon needs a 28 x
      // 24 twin.
      gExpectImage(gTwinPath(Path), Case.mKind, Case.mWidth * 2, Case.mHeight * 2);
    }
    else
    {
      EXPECT_FALSE(fs::exists(gTwinPath(Path))) << Case.mPath;
    }
  }
}

// The two names are separate because one pair differs in case, "CanNotDrop" for the GIF and
// "CannotDrop" for the .cur file, which matters on a case-sensitive file system. The hot spot is
// in pixels from the top left of a 24 x 24 picture.
struct TCursorCase
{
  const char* mGifName;
  const char* mCurName;
  int mHotSpotX, mHotSpotY;
};

// The explicit 34 makes the compiler reject a surplus entry, but a removed one would leave null
// names at the end, which the strcmp in the test can't take. Change the number together with the
// entries.
const TCursorCase kCursors[34] = {
  { "Default", "Default", 0, 0 }, { "Drag", "Drag", 7, 5 }, { "CanDrag", "CanDrag", 8, 7 },
  { "CanDrop", "CanDrop", 0, 0 }, { "CanCopy", "CanCopy", 0, 0 },
  { "CanCreateAlias", "CanCreateAlias", 0, 0 }, { "CanClone", "CanClone", 0, 0 },
  { "CanNotDrop", "CannotDrop", 11, 11 }, { "Busy", "Busy", 6, 11 },
  { "Empty", "Empty", 0, 0 }, { "EditText", "EditText", 5, 7 },
  { "ValueChooser", "ValueChooser", 0, 1 }, { "Pencil", "Pencil", 6, 21 },
  { "PlaceMarker", "PlaceMarker", 6, 11 }, { "Crosshair", "Crosshair", 8, 8 },
  { "Move", "Move", 8, 8 }, { "ResizeVertical", "ResizeVertical", 3, 8 },
  { "ResizeHorizontal", "ResizeHorizontal", 8, 3 },
  { "ResizeEdgeVertical", "ResizeEdgeVertical", 4, 10 },
  { "ResizeEdgeHorizontal", "ResizeEdgeHorizontal", 10, 4 },
  { "ResizeEdgeDiagonalLeft", "ResizeEdgeDiagonalLeft", 7, 7 },
  { "ResizeEdgeDiagonalRight", "ResizeEdgeDiagonalRight", 7, 7 },
  { "ZoomVertical", "ZoomVertical", 6, 8 }, { "ZoomHorizontal", "ZoomHorizontal", 8, 6 },
  { "Zoom", "Zoom", 7, 7 }, { "ExtendLeft", "ExtendLeft", 9, 4 },
  { "ExtendRight", "ExtendRight", 7, 6 }, { "ExtendTop", "ExtendTop", 6, 7 },
  { "ExtendBottom", "ExtendBottom", 4, 9 }, { "ExtendLeftAlias", "ExtendLeftAlias", 9, 4 },
  { "ExtendRightAlias", "ExtendRightAlias", 7, 6 }, { "ExtendTopAlias", "ExtendTopAlias", 6, 7 },
  { "ExtendBottomAlias", "ExtendBottomAlias", 4, 9 }, { "Play", "Play", 9, 7 },
};

// Little-endian: the bytes 28 00 give 0x0028 = 40. The shift binds tighter than the or. at()
// throws when the offset runs past the end, which GoogleTest reports as a failure of the test.
unsigned gRead16(const std::vector<unsigned char>& Bytes, size_t Offset)
{
  return unsigned(Bytes.at(Offset)) | unsigned(Bytes.at(Offset + 1)) << 8;
}

// The low half comes first: the bytes 00 01 00 00 give 0x0100 and 0x0000, together 0x00000100.
unsigned gRead32(const std::vector<unsigned char>& Bytes, size_t Offset)
{
  return gRead16(Bytes, Offset) | gRead16(Bytes, Offset + 2) << 16;
}

TEST(ResourceFolder, TheWindowClassCursorIsTheDefaultCursor)
{
  const std::vector<unsigned char> ClassCursor =
    gReadBytes(kResources / "Skin" / "Cursor_Default.cur");
  // Two missing files would both read as empty and compare equal, so the first must have content.
  ASSERT_FALSE(ClassCursor.empty());
  EXPECT_EQ(ClassCursor, gReadBytes(kResources / "Skin" / "Cursors" / "Default.cur"));
}

TEST(ResourceFolder, CursorsPointWithTheirHotSpotOnBothPlatforms)
{
  TFreeImage Library;
  const fs::path Folder = kResources / "Skin" / "Cursors";
  for (const TCursorCase& Case : kCursors)
  {
    SCOPED_TRACE(Case.mGifName);
    // The one cursor that must show nothing; it turns round the two opacity expectations below.
    const bool IsEmpty = std::strcmp(Case.mGifName, "Empty") == 0;

    // The Linux loader's way: GIF with its palette, then 32 bits.
    TBitmapPtr pGif = gLoad(FIF_GIF, Folder / (std::string(Case.mGifName) + ".gif"), GIF_LOAD256);
    ASSERT_TRUE(pGif);
    ASSERT_EQ(FreeImage_GetWidth(pGif.get()), 24u);
    ASSERT_EQ(FreeImage_GetHeight(pGif.get()), 24u);
    // The conversion makes a new bitmap and carries the GIF's transparent palette entry over into
    // alpha. The source stays a bitmap of its own, so each has its own owner.
    TBitmapPtr pCursor(FreeImage_ConvertTo32Bits(pGif.get()));
    ASSERT_TRUE(pCursor);
    FIBITMAP* p = pCursor.get();
    // One clear corner is enough, since a cursor may well draw into a corner: several have their
    // hot spot at 0, 0.
    const bool CornerTransparent = gPixel(p, 0, 23).rgbReserved == 0 ||
      gPixel(p, 23, 0).rgbReserved == 0 || gPixel(p, 23, 23).rgbReserved == 0 ||
      gPixel(p, 0, 0).rgbReserved == 0;
    EXPECT_TRUE(CornerTransparent);
    bool OpaqueNearHotSpot = false, AnyOpaque = false;
    for (int Y = 0; Y < 24; ++Y)
    {
      for (int X = 0; X < 24; ++X)
      {
        const int Alpha = gPixel(p, X, Y).rgbReserved;
        // A GIF pixel is either transparent or not. Partial alpha would also have no match in the
        // one-bit mask of the .cur file.
        ASSERT_TRUE(Alpha == 0 || Alpha == 255);
        AnyOpaque |= Alpha == 255;
        // Accepts an opaque pixel in the 5 x 5 square around the hot spot, cut off at the
        // picture's edge. For "Drag" at 7, 5 that is X from 5 to 9 and Y from 3 to 7; for a hot
        // spot at 0, 0 it is 0 to 2 both ways.
        if (Alpha == 255 && std::abs(X - Case.mHotSpotX) <= 2 && std::abs(Y - Case.mHotSpotY) <= 2)
        {
          OpaqueNearHotSpot = true;
        }
      }
    }
    EXPECT_EQ(OpaqueNearHotSpot, !IsEmpty);
    EXPECT_EQ(AnyOpaque, !IsEmpty);

    // The Windows file: one cursor image, the hot spot in its directory
    // entry, the same picture as the GIF.
    const std::vector<unsigned char> Cur =
      gReadBytes(Folder / (std::string(Case.mCurName) + ".cur"));
    // 6 bytes of file header, 16 of directory entry and 40 of bitmap header. From here on the
    // plain indexes below 22 are in range.
    ASSERT_GE(Cur.size(), 22u + 40u);
    EXPECT_EQ(gRead16(Cur, 0), 0u);
    // Type 2 marks a cursor; 1 would be an icon, whose entry holds other values where a cursor
    // keeps its hot spot.
    EXPECT_EQ(gRead16(Cur, 2), 2u);
    ASSERT_EQ(gRead16(Cur, 4), 1u);
    EXPECT_EQ(Cur[6], 24);
    EXPECT_EQ(Cur[7], 24);
    EXPECT_EQ(int(gRead16(Cur, 10)), Case.mHotSpotX);
    EXPECT_EQ(int(gRead16(Cur, 12)), Case.mHotSpotY);
    const unsigned Size = gRead32(Cur, 14), Offset = gRead32(Cur, 18);
    // The picture has to end exactly where the file does. The sum is made in size_t so that two
    // large 32-bit values can't wrap round to a matching size.
    ASSERT_EQ(size_t(Offset) + Size, Cur.size());
    EXPECT_EQ(gRead32(Cur, Offset), 40u);
    EXPECT_EQ(gRead32(Cur, Offset + 4), 24u);
    // The bitmap header states twice the height, 24 rows of colour and 24 rows of mask, although
    // the picture is 24 high.
    EXPECT_EQ(gRead32(Cur, Offset + 8), 48u);
    ASSERT_EQ(gRead16(Cur, Offset + 14), 32u);
    // Header, colours and mask: 40 + 2304 + 96 = 2440 bytes. A mask row needs 24 bits, or 3 bytes,
    // and is padded to 4. This must stay fatal, because the loop below indexes the bytes without a
    // range check.
    ASSERT_EQ(Size, 40u + 24u * 24u * 4u + 24u * 4u);
    for (int Row = 0; Row < 24; ++Row)
    {
      for (int X = 0; X < 24; ++X)
      {
        // Both keep their rows bottom-up.
        const size_t Pixel = Offset + 40 + size_t(Row * 24 + X) * 4;
        // The mask follows the colours, with the leftmost pixel in the highest bit. X = 10 lies in
        // byte 1 of its row under the bit 0x80 >> 2 = 0x20.
        const size_t Mask = Offset + 40 + 24 * 24 * 4 + size_t(Row) * 4 + size_t(X / 8);
        const bool CurOpaque = Cur[Pixel + 3] == 255;
        // A set mask bit leaves the screen as it is, so the mask has to be the exact opposite of
        // opacity.
        const bool MaskKeepsScreen = (Cur[Mask] & (0x80 >> (X % 8))) != 0;
        // gPixel counts from the top and Row from the bottom: Row 0 is Y = 23.
        const bool GifOpaque = gPixel(p, X, 23 - Row).rgbReserved == 255;
        ASSERT_EQ(CurOpaque, GifOpaque) << X << "," << 23 - Row;
        ASSERT_EQ(MaskKeepsScreen, !GifOpaque) << X << "," << 23 - Row;
      }
    }
  }
}

TEST(ResourceFolder, FontsShipWithTheirNoticeAndConfiguration)
{
  const fs::path Fonts = kResources / "Skin" / "Fonts";
  for (const char* pName : { "Vera.ttf", "VeraBd.ttf", "VeraIt.ttf", "VeraMono.ttf" })
  {
    const std::vector<unsigned char> Bytes = gReadBytes(Fonts / pName);
    // The tag takes four bytes. TrueType stores it big-endian as 00 01 00 00, so the little-endian
    // gRead32 gives 0x00000100.
    ASSERT_GE(Bytes.size(), 4u) << pName;
    // The TrueType version tag.
    EXPECT_EQ(gRead32(Bytes, 0), 0x00000100u) << pName;
  }
  const std::vector<unsigned char> Notice = gReadBytes(Fonts / "COPYRIGHT.TXT");
  const std::string NoticeText(Notice.begin(), Notice.end());
  EXPECT_NE(NoticeText.find("Copyright (C) 2003 Bitstream, Inc."), std::string::npos);
  EXPECT_NE(NoticeText.find("Permission is hereby granted"), std::string::npos);

  // The font engine's document: root, version and the five fonts with their
  // members in the value text forms of the document format.
  xmlDocPtr pDocument = xmlReadFile((Fonts / "Config.xml").c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(pDocument, nullptr);
  // Frees the tree on every way out, including a failed ASSERT. The node pointers used below point
  // into this tree and don't own anything.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> Document(pDocument, &xmlFreeDoc);
  xmlNodePtr pRoot = xmlDocGetRootElement(pDocument);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(pRoot->name), "FontEngine");
  // xmlGetProp returns a copy that the caller must release with xmlFree, or null if the attribute
  // is absent.
  xmlChar* pVersion = xmlGetProp(pRoot, BAD_CAST "doc_version");
  ASSERT_NE(pVersion, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(pVersion), "0");
  xmlFree(pVersion);

  struct TFontCase
  {
    const char* mKey;
    const char* mFileName;
    const char* mSize;
  };
  // Compared with the document by position, so the order of the entries is part of the check.
  const TFontCase kFonts[] = { { "Standard", "Fonts/Vera.ttf", "11,11" },
    { "StandardBig", "Fonts/Vera.ttf", "12,12" }, { "Bold", "Fonts/VeraBd.ttf", "11,11" },
    { "Italic", "Fonts/VeraIt.ttf", "11,11" },
    { "Monospaced", "Fonts/VeraMono.ttf", "11,11" } };
  // Collects child elements only. Line breaks and indentation between tags appear in the tree as
  // text nodes and would upset the counts and positions.
  auto Elements = [](xmlNodePtr pParent) {
    std::vector<xmlNodePtr> Result;
    for (xmlNodePtr pChild = pParent->children; pChild != nullptr; pChild = pChild->next)
    {
      if (pChild->type == XML_ELEMENT_NODE)
      {
        Result.push_back(pChild);
      }
    }
    return Result;
  };
  // The content is an allocated string, copied before it is freed; a null result becomes empty
  // text.
  auto Text = [](xmlNodePtr pNode) {
    xmlChar* pText = xmlNodeGetContent(pNode);
    const std::string Result = pText != nullptr ? reinterpret_cast<const char*>(pText) : "";
    xmlFree(pText);
    return Result;
  };
  const std::vector<xmlNodePtr> Children = Elements(pRoot);
  // Fatal because the loop uses the document's child count to index kFonts; the member count below
  // is fatal for the same reason.
  ASSERT_EQ(Children.size(), std::size(kFonts));
  for (size_t Index = 0; Index < Children.size(); ++Index)
  {
    const TFontCase& Font = kFonts[Index];
    SCOPED_TRACE(Font.mKey);
    EXPECT_STREQ(reinterpret_cast<const char*>(Children[Index]->name), Font.mKey);
    const std::vector<xmlNodePtr> Members = Elements(Children[Index]);
    const char* const kMembers[] = { "FileName", "Size", "AntiAlias", "AutoHint",
      "BaselineOffset" };
    // File name and size change from font to font, while the last three values are the same for
    // all five.
    const std::string kValues[] = { Font.mFileName, Font.mSize, "true", "false", "0" };
    ASSERT_EQ(Members.size(), std::size(kMembers));
    for (size_t Member = 0; Member < Members.size(); ++Member)
    {
      EXPECT_STREQ(reinterpret_cast<const char*>(Members[Member]->name), kMembers[Member]);
      EXPECT_EQ(Text(Members[Member]), kValues[Member]);
    }
    // The document names its files relative to Skin: "Fonts/Vera.ttf" is Skin/Fonts/Vera.ttf.
    EXPECT_TRUE(fs::is_regular_file(kResources / "Skin" / Font.mFileName));
  }
}

TEST(ResourceFolder, KeyBindingsStylesheetShowsEveryBindingAsATableRow)
{
  // Two categories with two bindings and one, so both repetition within a category and the change
  // to the next are covered. The ampersand shows whether special characters come out escaped.
  const char* const kBindings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?xml-stylesheet type=\"text/xsl\" href=\"KeyBindings.xslt\"?>\n"
    "<KeyboardBindings doc_version=\"0\"><Categories>"
    "<Category><Identifier>Global</Identifier><KeyBindings>"
    "<KeyBinding><Topic>Application</Topic><Binding>Switch to other Application</Binding>"
    "<Key>Ctrl+Tab</Key></KeyBinding>"
    "<KeyBinding><Topic>Edit</Topic><Binding>Undo</Binding><Key>Ctrl+Z</Key></KeyBinding>"
    "</KeyBindings></Category>"
    "<Category><Identifier>List View</Identifier><KeyBindings>"
    "<KeyBinding><Topic>Navigation</Topic><Binding>Select &amp; Open</Binding>"
    "<Key>Return</Key></KeyBinding>"
    "</KeyBindings></Category>"
    "</Categories></KeyboardBindings>\n";

  xsltStylesheetPtr pStylesheet = xsltParseStylesheetFile(
    BAD_CAST (kResources / "Stylesheets" / "KeyBindings.xslt").c_str());
  ASSERT_NE(pStylesheet, nullptr);
  xmlDocPtr pInput = xmlReadMemory(kBindings, int(std::strlen(kBindings)), "bindings.xml",
    nullptr, XML_PARSE_NONET);
  ASSERT_NE(pInput, nullptr);
  xmlDocPtr pOutput = xsltApplyStylesheet(pStylesheet, pInput, nullptr);
  ASSERT_NE(pOutput, nullptr);
  xmlChar* pHtml = nullptr;
  int Length = 0;
  // Serialises by the stylesheet's own output settings, which is why the stylesheet is passed
  // again and must not be freed yet. The buffer belongs to the caller.
  ASSERT_EQ(xsltSaveResultToString(&pHtml, &Length, pOutput, pStylesheet), 0);
  const std::string Html(reinterpret_cast<const char*>(pHtml), size_t(Length));
  xmlFree(pHtml);
  xmlFreeDoc(pOutput);
  xmlFreeDoc(pInput);
  // Also frees the document the stylesheet was parsed from, so that one has no xmlFreeDoc of its
  // own.
  xsltFreeStylesheet(pStylesheet);

  EXPECT_NE(Html.find("<table>"), std::string::npos);
  size_t Rows = 0;
  // Leaves the tag open so that rows with attributes count too; a closing "</tr" doesn't match
  // because of its slash. Searching on from At + 1 keeps the loop from finding the same row again.
  for (size_t At = Html.find("<tr"); At != std::string::npos; At = Html.find("<tr", At + 1))
  {
    ++Rows;
  }
  EXPECT_EQ(Rows, 4u); // the header and three bindings
  for (const char* pText : { "Global", "Application", "Switch to other Application",
         "Ctrl+Tab", "Undo", "Ctrl+Z", "List View", "Select &amp; Open", "Return" })
  {
    EXPECT_NE(Html.find(pText), std::string::npos) << pText;
  }
  // The category names its first row only once per binding, in order.
  EXPECT_LT(Html.find("Ctrl+Tab"), Html.find("Ctrl+Z"));
  EXPECT_LT(Html.find("Ctrl+Z"), Html.find("List View"));
}

TEST(ResourceFolder, LeavesOutWhatThePlugInMakesItself)
{
  // A new instance randomises its bank, and the plug-in sets its own colours.
  EXPECT_FALSE(fs::exists(kResources / "DefaultBank.qvbnk"));
  EXPECT_FALSE(fs::exists(kResources / "Skin" / "DefaultTheme.xml"));
  EXPECT_FALSE(fs::exists(kResources / "Themes" / "Default.xml"));
}

// Returns the generator's exit code, or -1 if it couldn't be started or waited for, or was ended
// by a signal.
int gRunGenerator(const fs::path& Folder)
{
  // Copied into strings because the argument array takes pointers to non-const characters.
  std::string Program = MORVEX_RESOURCE_GENERATOR_PATH;
  std::string Target = Folder.string();
  char* Arguments[] = { Program.data(), Target.data(), nullptr };
  pid_t Child = 0;
  if (posix_spawn(&Child, Program.c_str(), nullptr, nullptr, Arguments, environ) != 0)
  {
    return -1;
  }
  int Status = 0;
  // Status has a meaning only once waitpid has returned this child, so that comparison has to come
  // first.
  if (waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
  {
    return -1;
  }
  return WEXITSTATUS(Status);
}

// Paths are made relative so that lists from two folders can be compared, and sorted because
// directory iteration has no fixed order.
std::vector<fs::path> gFilesBelow(const fs::path& Folder)
{
  std::vector<fs::path> Files;
  for (const auto& Entry : fs::recursive_directory_iterator(Folder))
  {
    if (Entry.is_regular_file())
    {
      Files.push_back(fs::relative(Entry.path(), Folder));
    }
  }
  std::sort(Files.begin(), Files.end());
  return Files;
}

TEST(ResourceFolder, GeneratorGivesTheSameBytesOnEveryRun)
{
  // mkdtemp overwrites the six X in place, so the name needs a writable string, and Root can be
  // taken from it only afterwards.
  std::string Template = (fs::temp_directory_path() / "MorvexResourcesXXXXXX").string();
  ASSERT_NE(mkdtemp(Template.data()), nullptr);
  const fs::path Root = Template;
  const fs::path First = Root / "First", Second = Root / "Second";
  ASSERT_EQ(gRunGenerator(First), 0);
  ASSERT_EQ(gRunGenerator(Second), 0);

  // In kImages 38 entries have a twin and 4 PNGs do not: 38 * 2 + 4 = 80. With 34 * 2 cursors, 12
  // textures and the one extra cursor that makes 161. A new picture or cursor changes this total
  // as well as its table.
  const std::vector<fs::path> Files = gFilesBelow(First);
  // 80 images, 34 cursors twice, 12 textures, the window class cursor.
  EXPECT_EQ(Files.size(), 161u);
  EXPECT_EQ(gFilesBelow(Second), Files);
  // Looks up the generated files in the build's folder and not the other way round, since that
  // folder also holds fonts and a stylesheet that the generator's count doesn't include.
  for (const fs::path& File : Files)
  {
    const std::vector<unsigned char> Bytes = gReadBytes(First / File);
    EXPECT_EQ(Bytes, gReadBytes(Second / File)) << File;
    // The build's folder holds the same files.
    EXPECT_EQ(Bytes, gReadBytes(kResources / File)) << File;
  }
  fs::remove_all(Root);
}

} // namespace
