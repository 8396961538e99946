/*
 * Runs PNG files through the palette conversion and reads the results back with libpng, so that
 * palette, transparency and indexes are checked as stored. Images are built in memory as RGBA,
 * written by SWritePng, converted by gQuantizePngFile and decoded by SReadPaletteFile. Failures
 * are compared by the text of the exception, which SQuantizeError turns into a string. Other tests
 * call the PNG reader, the sampling rule and the colour quantizer directly. The quantizer tests
 * follow one order of calls: set up, learn, unbias, take the map, build the index, then search.
 */
#include "Framework/Graphics/Test/GraphicsTestSupport.h"
#include "Framework/Graphics/Test/GraphicsTestSupportLinux.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/Graphics/Source/NeuQuant.h"
#include "Framework/Graphics/Source/PngQuantize.h"

#include <png.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/resource.h>

using namespace GraphicsTest;
namespace fs = std::filesystem;

namespace
{
  struct TRgba
  {
    unsigned char mR, mG, mB, mA;
  };

  // An 8-bit RGBA image, written with libpng's plain interface.
  struct TImage
  {
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    std::vector<unsigned char> mPixels;  // RGBA

    // Starts as transparent black. The cast widens the product before it can overflow an unsigned
    // int.
    TImage(unsigned int Width, unsigned int Height)
      : mWidth(Width), mHeight(Height), mPixels((size_t)Width * Height * 4, 0) { }

    // Rows lie one after another without padding, four bytes a pixel; x and y must lie inside the
    // image, as nothing checks them here.
    void Set(unsigned int x, unsigned int y, TRgba Color)
    {
      unsigned char* p = &mPixels[((size_t)y * mWidth + x) * 4];
      p[0] = Color.mR; p[1] = Color.mG; p[2] = Color.mB; p[3] = Color.mA;
    }
  };

  // A failed ASSERT leaves just this helper, not the calling test, which runs on without the file.
  void SWritePng(const std::string& Path, const TImage& Image, bool Interlaced)
  {
    FILE* pFile = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(pFile, nullptr);
    png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    png_init_io(pPng, pFile);
    png_set_IHDR(pPng, pInfo, Image.mWidth, Image.mHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA,
      Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
      PNG_FILTER_TYPE_DEFAULT);
    png_write_info(pPng, pInfo);
    std::vector<png_bytep> Rows(Image.mHeight);
    for (unsigned int y = 0; y < Image.mHeight; ++y)
    {
      // libpng takes row pointers that are not const, though writing leaves the pixels as they
      // are.
      Rows[y] = const_cast<png_bytep>(&Image.mPixels[(size_t)y * Image.mWidth * 4]);
    }
    // Takes all rows at once because Adam7 goes over the image in several passes, which this call
    // runs by itself.
    png_write_image(pPng, Rows.data());
    png_write_end(pPng, nullptr);
    png_destroy_write_struct(&pPng, &pInfo);
    std::fclose(pFile);
  }

  // What a palette PNG holds, as stored.
  struct TPaletteFile
  {
    // Set as the last step of a full read. The -1 defaults below match no libpng constant, whereas
    // 0 would pass for grey or for no interlacing.
    bool mValid = false;
    int mColorType = -1;
    int mBitDepth = 0;
    int mInterlace = -1;
    unsigned int mWidth = 0, mHeight = 0;
    std::vector<png_color> mPalette;
    std::vector<unsigned char> mTransparency;
    std::vector<unsigned char> mIndexes;

    // Puts a stored index back together with its colour and alpha. The transparency list may be
    // shorter than the palette, and entries past its end are opaque: with 3 alphas, index 3 gives
    // 255. Needs mIndexes, which is filled for 8-bit palette images alone.
    TRgba Pixel(unsigned int x, unsigned int y) const
    {
      const unsigned char Index = mIndexes[(size_t)y * mWidth + x];
      const png_color& Color = mPalette.at(Index);
      const unsigned char Alpha = Index < mTransparency.size() ? mTransparency[Index] : 255;
      return TRgba { Color.red, Color.green, Color.blue, Alpha };
    }
  };

  // Reads without converting anything, so the caller sees what the file really stores. A file that
  // can't be opened or decoded gives a result with mValid false; a readable one of another colour
  // type is valid but has no indexes.
  TPaletteFile SReadPaletteFile(const std::string& Path)
  {
    TPaletteFile Result;
    FILE* pFile = std::fopen(Path.c_str(), "rb");
    if (!pFile)
    {
      return Result;
    }
    png_structp pPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pInfo = png_create_info_struct(pPng);
    // libpng reports errors by jumping back to here. A fresh result is returned so that nothing
    // half read gets out.
    if (setjmp(png_jmpbuf(pPng)))
    {
      png_destroy_read_struct(&pPng, &pInfo, nullptr);
      std::fclose(pFile);
      return TPaletteFile();
    }
    png_init_io(pPng, pFile);
    png_read_info(pPng, pInfo);
    Result.mWidth = png_get_image_width(pPng, pInfo);
    Result.mHeight = png_get_image_height(pPng, pInfo);
    Result.mColorType = png_get_color_type(pPng, pInfo);
    Result.mBitDepth = png_get_bit_depth(pPng, pInfo);
    Result.mInterlace = png_get_interlace_type(pPng, pInfo);
    png_colorp pPalette = nullptr;
    int NumPalette = 0;
    if (png_get_PLTE(pPng, pInfo, &pPalette, &NumPalette))
    {
      // The palette belongs to libpng's info struct and goes away with it, so it is copied; the
      // same holds for the transparency below.
      Result.mPalette.assign(pPalette, pPalette + NumPalette);
    }
    png_bytep pTrans = nullptr;
    int NumTrans = 0;
    if (png_get_tRNS(pPng, pInfo, &pTrans, &NumTrans, nullptr))
    {
      Result.mTransparency.assign(pTrans, pTrans + NumTrans);
    }
    // At this depth one pixel is one byte, which is what makes width times height the right buffer
    // size.
    if (Result.mColorType == PNG_COLOR_TYPE_PALETTE && Result.mBitDepth == 8)
    {
      // Has to come before png_read_update_info, so that png_read_image merges the Adam7 passes
      // into whole rows.
      png_set_interlace_handling(pPng);
      png_read_update_info(pPng, pInfo);
      Result.mIndexes.resize((size_t)Result.mWidth * Result.mHeight);
      std::vector<png_bytep> Rows(Result.mHeight);
      for (unsigned int y = 0; y < Result.mHeight; ++y)
      {
        Rows[y] = &Result.mIndexes[(size_t)y * Result.mWidth];
      }
      png_read_image(pPng, Rows.data());
      png_read_end(pPng, nullptr);
    }
    png_destroy_read_struct(&pPng, &pInfo, nullptr);
    std::fclose(pFile);
    Result.mValid = true;
    return Result;
  }

  // Returns the message of the failure, or an empty string when the conversion went through.
  // Exceptions of other types pass on to the test.
  std::string SQuantizeError(const std::string& Source, const std::string& Dest)
  {
    try
    {
      gQuantizePngFile(SText(Source), SText(Dest), 0, 256);
    }
    catch (const TReadableException& Exception)
    {
      return SUtf8(Exception.Message());
    }
    return "";
  }

  // Four flat colours, one of them half transparent and one fully.
  TImage SQuadrants(unsigned int Size)
  {
    const TRgba kColors[4] = { { 255, 0, 0, 255 }, { 0, 0, 255, 255 }, { 0, 200, 0, 128 },
      { 0, 0, 0, 0 } };
    TImage Image(Size, Size);
    for (unsigned int y = 0; y < Size; ++y)
    {
      for (unsigned int x = 0; x < Size; ++x)
      {
        // The lower half adds 2 and the right half 1: with size 64, pixel (60, 5) gets colour 1,
        // blue, and (5, 60) gets colour 2, the half transparent green.
        Image.Set(x, y, kColors[(y < Size / 2 ? 0 : 2) + (x < Size / 2 ? 0 : 1)]);
      }
    }
    return Image;
  }

  void SExpectNear(TRgba Actual, TRgba Expected, int Tolerance, const std::string& Where)
  {
    EXPECT_NEAR(Actual.mR, Expected.mR, Tolerance) << Where;
    EXPECT_NEAR(Actual.mG, Expected.mG, Tolerance) << Where;
    EXPECT_NEAR(Actual.mB, Expected.mB, Tolerance) << Where;
    EXPECT_NEAR(Actual.mA, Expected.mA, Tolerance) << Where;
  }

  // The order of the names is unspecified, so a direct comparison suits folders with a single
  // entry.
  std::vector<std::string> SFolderEntries(const std::string& Folder)
  {
    std::vector<std::string> Names;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Folder))
    {
      Names.push_back(Entry.path().filename().string());
    }
    return Names;
  }
}

TEST(gQuantizePngFileTest, OnePixelGivesAFullPaletteWithTheTranslucentEntriesFirst)
{
  const std::string Folder = SNewFolder("png");
  const std::string Path = Folder + "/one.png";
  TImage Image(1, 1);
  Image.Set(0, 0, { 40, 80, 120, 255 });
  SWritePng(Path, Image, false);

  // Source and destination are the same path, so this also covers converting in place.
  gQuantizePngFile(SText(Path), SText(Path), 0, 256);

  const TPaletteFile File = SReadPaletteFile(Path);
  ASSERT_TRUE(File.mValid);
  EXPECT_EQ(File.mColorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(File.mBitDepth, 8);
  EXPECT_EQ(File.mInterlace, PNG_INTERLACE_NONE);
  ASSERT_EQ(File.mPalette.size(), 256u);

  // Only the entries below 255 are in "tRNS", and they lead the palette.
  ASSERT_FALSE(File.mTransparency.empty());
  for (unsigned char Alpha : File.mTransparency)
  {
    EXPECT_LT(Alpha, 255);
  }
  SExpectNear(File.Pixel(0, 0), { 40, 80, 120, 255 }, 2, "the pixel");
  // The tolerance above would let an alpha of 253 pass. An index behind the translucent entries
  // proves that the pixel is fully opaque.
  EXPECT_GE(File.mIndexes[0], File.mTransparency.size());

  // The only file in the folder: nothing left beside it.
  EXPECT_EQ(SFolderEntries(Folder), std::vector<std::string>({ "one.png" }));
}

TEST(gQuantizePngFileTest, KeepsFlatColoursAlphaAndInterlacing)
{
  for (const bool Interlaced : { false, true })
  {
    const std::string Folder = SNewFolder("png");
    const std::string Source = Folder + "/source.png";
    const std::string Dest = Folder + "/dest.png";
    SWritePng(Source, SQuadrants(64), Interlaced);
    const std::string Before = SReadFile(Source);

    gQuantizePngFile(SText(Source), SText(Dest), 0, 256);

    EXPECT_EQ(SReadFile(Source), Before) << "the source stays as it was";
    const TPaletteFile File = SReadPaletteFile(Dest);
    ASSERT_TRUE(File.mValid);
    EXPECT_EQ(File.mColorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(File.mInterlace, Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
    ASSERT_EQ(File.mWidth, 64u);
    // The sampled points lie well inside their quadrants, which meet at 32.
    SExpectNear(File.Pixel(5, 5), { 255, 0, 0, 255 }, 3, "red");
    SExpectNear(File.Pixel(60, 5), { 0, 0, 255, 255 }, 3, "blue");
    SExpectNear(File.Pixel(5, 60), { 0, 200, 0, 128 }, 3, "half transparent green");
    // Only alpha counts here, as the colour of an invisible pixel doesn't show.
    EXPECT_LE(File.Pixel(60, 60).mA, 3) << "transparent";
  }
}

// Writes an 8 by 2 image in each format, black above white, and expects the reader to hand back
// four 8-bit channels whatever the file held.
TEST(gQuantizePngFileTest, ReadsEveryColourTypeAsRgba)
{
  const std::string Folder = SNewFolder("png");
  struct TCase
  {
    int mColorType;
    int mBitDepth;
  };
  const TCase kCases[] = { { PNG_COLOR_TYPE_GRAY, 1 }, { PNG_COLOR_TYPE_GRAY, 16 },
    { PNG_COLOR_TYPE_GRAY_ALPHA, 8 }, { PNG_COLOR_TYPE_RGB, 16 }, { PNG_COLOR_TYPE_PALETTE, 4 } };

  for (const TCase& Case : kCases)
  {
    const std::string Path = Folder + "/type.png";
    {
      FILE* pFile = std::fopen(Path.c_str(), "wb");
      png_structp pPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop pInfo = png_create_info_struct(pPng);
      png_init_io(pPng, pFile);
      png_set_IHDR(pPng, pInfo, 8, 2, Case.mBitDepth, Case.mColorType, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_color Palette[2] = { { 0, 0, 0 }, { 255, 255, 255 } };
      png_byte Trans[1] = { 0 };
      if (Case.mColorType == PNG_COLOR_TYPE_PALETTE)
      {
        png_set_PLTE(pPng, pInfo, Palette, 2);
        // One alpha for two colours: index 0 becomes transparent, index 1 stays opaque.
        png_set_tRNS(pPng, pInfo, Trans, 1, nullptr);
      }
      png_write_info(pPng, pInfo);
      // Every row: all samples 0 in row 0, all bits set in row 1 (white).
      std::vector<unsigned char> Zero(64, 0), Ones(64, 0xff);
      // The 64 bytes cover the widest row here, 8 pixels of 16-bit RGB, which take 48.
      png_write_row(pPng, Zero.data());
      if (Case.mColorType == PNG_COLOR_TYPE_PALETTE)
      {
        // Two 4-bit indexes share a byte, so 0x11 is index 1 twice, white. 0xff would mean index
        // 15, which a palette of two doesn't have.
        std::fill(Ones.begin(), Ones.end(), 0x11);
      }
      png_write_row(pPng, Ones.data());
      png_write_end(pPng, nullptr);
      png_destroy_write_struct(&pPng, &pInfo);
      std::fclose(pFile);
    }

    FILE* pFile = std::fopen(Path.c_str(), "rb");
    TPngImageInfo Info;
    ASSERT_EQ(gReadPngImage(pFile, Info), kPngOk);
    std::fclose(pFile);
    EXPECT_EQ(Info.mChannels, 4);
    EXPECT_EQ(Info.mRowBytes, 32u);
    // The last of 8 pixels starts at byte 7 * 4 = 28.
    const unsigned char* pLast = Info.mpRowPointers[1] + 28;
    EXPECT_EQ(pLast[0], 255);
    EXPECT_EQ(pLast[3], 255);
    const unsigned char Alpha0 = Info.mpRowPointers[0][3];
    // The condition takes in both comparisons before the choice. Row 0 is transparent where the
    // file carries alpha, as a channel or through the palette; the other types must be filled up
    // with 255.
    EXPECT_EQ(Alpha0, Case.mColorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
      Case.mColorType == PNG_COLOR_TYPE_PALETTE ? 0 : 255) << Case.mColorType;
    // Frees the rows, so it has to follow the checks that read through them.
    gFreePngImageInfo(Info);
    EXPECT_EQ(Info.mpImageData, nullptr);
  }
}

TEST(gQuantizePngFileTest, FailsOnFilesThatAreNoPngAndLeavesThemAlone)
{
  const std::string Folder = SNewFolder("png");
  const std::string Text = Folder + "/text.png";
  SWriteFile(Text, "certainly not an image");
  EXPECT_EQ(SQuantizeError(Text, Text), "Failed to read the source PNG image for conversion.");
  EXPECT_EQ(SReadFile(Text), "certainly not an image");

  FILE* pFile = std::fopen(Text.c_str(), "rb");
  TPngImageInfo Info;
  EXPECT_EQ(gReadPngImage(pFile, Info), kPngNoSignature);
  std::fclose(pFile);

  // A valid start that breaks off: libpng's error comes back as a code.
  const std::string Cut = Folder + "/cut.png";
  SWritePng(Cut, SQuadrants(32), false);
  std::string Bytes = SReadFile(Cut);
  // Half the file keeps the signature and header, so the reader gets past its first check and
  // fails in the data.
  Bytes.resize(Bytes.size() / 2);
  SWriteFile(Cut, Bytes);
  pFile = std::fopen(Cut.c_str(), "rb");
  TPngImageInfo CutInfo;
  EXPECT_EQ(gReadPngImage(pFile, CutInfo), kPngReadFailed);
  // A failed read leaves these null by itself; no gFreePngImageInfo is called here.
  EXPECT_EQ(CutInfo.mpImageData, nullptr);
  EXPECT_EQ(CutInfo.mpPngStruct, nullptr);
  std::fclose(pFile);
  EXPECT_GT(SLogCount("Libpng error: '"), 0);

  EXPECT_EQ(SQuantizeError(Folder + "/missing.png", Folder + "/out.png"),
    "Cannot open file for reading");
  // Both ends are bad, and the message is the source's: the source is read before the destination
  // is opened.
  EXPECT_EQ(SQuantizeError(Cut, Folder + "/no/such/folder/out.png"),
    "Failed to read the source PNG image for conversion.");
  // Now a whole image again, so that the destination is what fails.
  SWritePng(Cut, SQuadrants(8), false);
  EXPECT_EQ(SQuantizeError(Cut, Folder + "/no/such/folder/out.png"),
    "Can not open the PNG dest file for writing.");
}

TEST(gQuantizePngFileTest, AWriteThatFailsHalfWayThrowsAndKeepsTheOldFile)
{
  const std::string Folder = SNewFolder("png");
  const std::string Path = Folder + "/big.png";
  // Noise, so that neither file compresses below the limit.
  TImage Image(300, 300);
  unsigned int State = 12345;
  for (unsigned char& rByte : Image.mPixels)
  {
    // A fixed seed and wrapping unsigned arithmetic give the same noise in each run. The byte
    // comes from the higher bits because the lowest ones of such a generator repeat quickly; the
    // first state is 3554416254, which gives 220.
    State = State * 1103515245u + 12345u;
    rByte = (unsigned char)(State >> 16);
  }
  SWritePng(Path, Image, false);
  const std::string Before = SReadFile(Path);
  ASSERT_GT(Before.size(), 8000u);

  // A file-size limit well below the palette image's size.
  const int Code = SRunInChild([&]()
  {
    // By default this signal ends the process when a file outgrows the limit. Ignored, it makes
    // the write fail with an error that the code can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Lowers the hard limit too, which an ordinary process can't raise again. In the child it
    // leaves the later conversion in this test alone.
    const rlimit Limit = { 4096, 4096 };
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    const std::string Message = SQuantizeError(Path, Path);
    return Message == "Failed to write the PNG image." ? 0 : 1;
  });
  EXPECT_EQ(Code, 0);
  // The failed write must leave neither a damaged original nor a second file beside it.
  EXPECT_EQ(SReadFile(Path), Before);
  EXPECT_EQ(SFolderEntries(Folder), std::vector<std::string>({ "big.png" }));

  // Without the limit the same conversion succeeds in place.
  gQuantizePngFile(SText(Path), SText(Path), 0, 256);
  EXPECT_EQ(SReadPaletteFile(Path).mColorType, PNG_COLOR_TYPE_PALETTE);
}

TEST(gQuantizePngFileTest, SamplesLargerImagesSparser)
{
  EXPECT_EQ(gAutomaticPngSamplingFactor(1, 1), 1);
  // 511 * 512 is 261632 pixels and still samples all; 512 * 512 is 262144 and takes the first
  // step. The factor is 10 at 4 million pixels and no higher at 10 billion.
  EXPECT_EQ(gAutomaticPngSamplingFactor(511, 512), 1);
  EXPECT_EQ(gAutomaticPngSamplingFactor(512, 512), 2);
  EXPECT_EQ(gAutomaticPngSamplingFactor(600, 600), 2);
  EXPECT_EQ(gAutomaticPngSamplingFactor(2000, 2000), 10);
  EXPECT_EQ(gAutomaticPngSamplingFactor(100000, 100000), 10);
}

TEST(TNeuQuantTest, AlwaysFindsTheNearestColourEvenWhenAllAreFar)
{
  // One neuron learns opaque white; transparent black lies 1020 away.
  std::vector<unsigned char> Pixels(4 * 1000, 255);
  TNeuQuant Quantizer;
  // One colour makes a network of one neuron, trained on 1000 white pixels; the size is given in
  // bytes, 4000.
  Quantizer.InitNetwork(Pixels.data(), Pixels.size(), 1, 1);
  Quantizer.Learn();
  Quantizer.UnbiasNetwork();
  unsigned char Map[4] = { 0, 0, 0, 0 };
  Quantizer.ColorMap(Map);
  Quantizer.BuildIndex();
  EXPECT_EQ(Map[0], 255);
  EXPECT_EQ(Map[3], 255);
  // The distance is 255 in each of four channels. The search must still name the only entry
  // instead of reporting no match.
  EXPECT_EQ(Quantizer.FindClosest(0, 0, 0, 0), 0);
  EXPECT_EQ(Quantizer.FindClosest(255, 255, 255, 255), 0);
}

TEST(TNeuQuantTest, MapsEachOfAFewColoursOntoItself)
{
  const unsigned char kColors[3][4] = { { 10, 20, 30, 255 }, { 200, 100, 50, 255 },
    { 90, 90, 240, 60 } };
  std::vector<unsigned char> Pixels;
  for (int i = 0; i < 30000; ++i)
  {
    // The colours take turns, so each fills 10000 of the 30000 pixels.
    Pixels.insert(Pixels.end(), kColors[i % 3], kColors[i % 3] + 4);
  }
  TNeuQuant Quantizer;
  Quantizer.InitNetwork(Pixels.data(), Pixels.size(), 1, 256);
  Quantizer.Learn();
  Quantizer.UnbiasNetwork();
  unsigned char Map[256 * 4];
  Quantizer.ColorMap(Map);
  Quantizer.BuildIndex();
  for (const auto& Color : kColors)
  {
    // The search takes alpha, blue, green, red, the reverse of the order in kColors and Map. Its
    // result must number the entries of the map taken before the index was built.
    const int Index = Quantizer.FindClosest(Color[3], Color[2], Color[1], Color[0]);
    ASSERT_GE(Index, 0);
    ASSERT_LT(Index, 256);
    for (int Channel = 0; Channel < 4; ++Channel)
    {
      EXPECT_NEAR(Map[Index * 4 + Channel], Color[Channel], 2) << Channel;
    }
  }
}
