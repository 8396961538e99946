// The X11 cursor over the test's own windows: the shapes are GIF files the
// cases write into the program's resource folder, and the cursor the server
// shows is read back with XFixes. The high-resolution and the cursor-font
// cases run as programs of their own, one after the other, so that no two
// runs share the resource folder at once.

#include "Framework/Application/Test/X11/ApplicationX11TestSupport.h"

#include "Framework/Application/Source/CursorImplX11.h"
#include "Framework/Application/Source/WindowImplX11.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/Graphics/Source/XLibrariesX11.h"

#include <FreeImage.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  const char* const kModeVariable = "MORVEX_TEST_CURSOR_MODE";

  std::string SCursorFolder()
  {
    return TApplicationTestEnvironment::sResources + "Skin/Cursors/";
  }

  // An 8-bit GIF: the top half red, the bottom half blue, the top right
  // pixel transparent.
  void SWriteGif(const std::string& FileName, int Width, int Height)
  {
    FIBITMAP* pImage = ::FreeImage_Allocate(Width, Height, 8);
    ASSERT_NE(pImage, nullptr);
    RGBQUAD* pPalette = ::FreeImage_GetPalette(pImage);
    pPalette[0] = { 0, 255, 0, 0 };
    pPalette[1] = { 0, 0, 255, 0 };
    pPalette[2] = { 255, 0, 0, 0 };
    for (int Row = 0; Row < Height; ++Row)
    {
      // FreeImage's row 0 is the bottom one.
      BYTE* pLine = ::FreeImage_GetScanLine(pImage, Row);
      for (int Column = 0; Column < Width; ++Column)
      {
        pLine[Column] = (Row >= Height / 2) ? 1 : 2;
      }
    }
    ::FreeImage_GetScanLine(pImage, Height - 1)[Width - 1] = 0;
    BYTE Transparency[1] = { 0 };
    ::FreeImage_SetTransparencyTable(pImage, Transparency, 1);
    const std::string Path = SCursorFolder() + FileName;
    EXPECT_TRUE(::FreeImage_Save(FIF_GIF, pImage, Path.c_str(), 0)) << Path;
    ::FreeImage_Unload(pImage);
  }

  // The case again in a program of its own, in the given mode, under a
  // server of its own when Dpi is set.
  int SRunInOwnProgram(const char* pMode, const std::string& TestName, int Dpi = 0)
  {
    const std::string Filter = "--gtest_filter=TCursorX11Test." + TestName;
    std::vector<std::string> Arguments;
    if (Dpi)
    {
      const char* pLauncher = std::getenv("MORVEX_XVFB_RUN_TEST");
      if (!pLauncher)
      {
        ADD_FAILURE() << "MORVEX_XVFB_RUN_TEST is not set";
        return -1;
      }
      Arguments = { pLauncher, "--depth", "24", "--dpi", std::to_string(Dpi), "--" };
    }
    // The program's real path: its resource folder is found beside it.
    Arguments.insert(Arguments.end(), { fs::read_symlink("/proc/self/exe").string(), Filter });
    std::vector<char*> Argv;
    for (std::string& rArgument : Arguments)
    {
      Argv.push_back(rArgument.data());
    }
    Argv.push_back(nullptr);

    std::vector<std::string> Environment;
    for (char** ppVariable = environ; *ppVariable; ++ppVariable)
    {
      Environment.push_back(*ppVariable);
    }
    Environment.push_back(std::string(kModeVariable) + "=" + pMode);
    std::vector<char*> Envp;
    for (std::string& rVariable : Environment)
    {
      Envp.push_back(rVariable.data());
    }
    Envp.push_back(nullptr);

    pid_t Child = 0;
    if (::posix_spawn(&Child, Argv[0], nullptr, nullptr, Argv.data(), Envp.data()) != 0)
    {
      return -1;
    }
    int ExitStatus = 0;
    ::waitpid(Child, &ExitStatus, 0);
    return WIFEXITED(ExitStatus) ? WEXITSTATUS(ExitStatus) : -1;
  }

  std::string SMode()
  {
    const char* pMode = std::getenv(kModeVariable);
    return pMode ? pMode : "";
  }

  // What the server shows over a point of the screen.
  struct TShownCursor
  {
    unsigned long mSerial = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<uint32_t> mPixels;

    uint32_t Pixel(int X, int Y) const { return mPixels[(size_t)(Y * mWidth + X)]; }
  };

  class TCursorX11Test : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      Display* pDisplay = gXDisplay();
      ASSERT_NE(pDisplay, nullptr);
      int EventBase = 0, ErrorBase = 0;
      ASSERT_TRUE(::XFixesQueryExtension(pDisplay, &EventBase, &ErrorBase));
      ::FreeImage_Initialise(FALSE);
      fs::remove_all(SCursorFolder());
      fs::create_directories(SCursorFolder());

      // The default cursor, over the bare root window.
      ::XUndefineCursor(pDisplay, DefaultRootWindow(pDisplay));
      mDefault = Shown(TPointT<int>(900, 700));
      sWindows.Empty();
      TCursorImpl::SSetAllXWindowsFunc(SAllXWindows);
    }

    void TearDown() override
    {
      gDestroyCursor();
      TCursorImpl::SSetAllXWindowsFunc(&TWindowImpl::SAllXWindows);
      Display* pDisplay = gXDisplay();
      for (Window XWindow : mOwnWindows)
      {
        ::XDestroyWindow(pDisplay, XWindow);
      }
      ::XSync(pDisplay, False);
      sWindows.Empty();
      fs::remove_all(SCursorFolder());
      fs::create_directories(SCursorFolder());
      ::FreeImage_DeInitialise();
    }

    static TList<unsigned long> SAllXWindows() { return sWindows; }

    // A mapped 100 x 100 window at the position; one of the toolkit's when
    // Listed.
    Window OpenWindow(int X, int Y, bool Listed = true)
    {
      Display* pDisplay = gXDisplay();
      const Window XWindow = ::XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), X, Y,
        100, 100, 0, 0, 0);
      ::XSelectInput(pDisplay, XWindow, StructureNotifyMask | PointerMotionMask);
      ::XMapWindow(pDisplay, XWindow);
      XEvent Event;
      ::XWindowEvent(pDisplay, XWindow, StructureNotifyMask, &Event);
      while (Event.type != MapNotify)
      {
        ::XWindowEvent(pDisplay, XWindow, StructureNotifyMask, &Event);
      }
      mOwnWindows.push_back(XWindow);
      if (Listed)
      {
        sWindows.Append(XWindow);
      }
      return XWindow;
    }

    TShownCursor Shown(const TPointT<int>& Point)
    {
      Display* pDisplay = gXDisplay();
      ::XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, Point.X(),
        Point.Y());
      ::XSync(pDisplay, False);
      TShownCursor Cursor;
      XFixesCursorImage* pImage = ::XFixesGetCursorImage(pDisplay);
      if (pImage)
      {
        Cursor.mSerial = pImage->cursor_serial;
        Cursor.mWidth = pImage->width;
        Cursor.mHeight = pImage->height;
        Cursor.mHotX = pImage->xhot;
        Cursor.mHotY = pImage->yhot;
        for (int Index = 0; Index < pImage->width * pImage->height; ++Index)
        {
          Cursor.mPixels.push_back((uint32_t)pImage->pixels[Index]);
        }
        ::XFree(pImage);
      }
      return Cursor;
    }

    TCursorImpl* Cursor()
    {
      return static_cast<TCursorImpl*>(TSingleton<TCursor>::SInstance());
    }

    // Busy.gif as the server shows it over a window, at the given scale.
    void CheckBusyShape(int Scale)
    {
      SWriteGif("Busy.gif", 13, 23);
      ASSERT_NE(gCreateCursor(), nullptr);
      OpenWindow(0, 0);
      Cursor()->SetShape(TCursor::kBusy);
      const TShownCursor Busy = Shown(TPointT<int>(50, 50));
      EXPECT_NE(Busy.mSerial, mDefault.mSerial);
      ASSERT_EQ(Busy.mWidth, 13 * Scale);
      ASSERT_EQ(Busy.mHeight, 23 * Scale);
      EXPECT_EQ(Busy.mHotX, 6 * Scale);
      EXPECT_EQ(Busy.mHotY, 11 * Scale);
      // Top row first, opaque colours unchanged.
      EXPECT_EQ(Busy.Pixel(0, 0), 0xFFFF0000u);
      EXPECT_EQ(Busy.Pixel(0, Busy.mHeight - 1), 0xFF0000FFu);
      EXPECT_EQ(Busy.Pixel(Busy.mWidth - 1, Busy.mHeight - 1), 0xFF0000FFu);
      if (Scale == 1)
      {
        EXPECT_EQ(Busy.Pixel(Busy.mWidth - 1, 0) >> 24, 0u);
      }
    }

    static inline TList<unsigned long> sWindows;
    std::vector<Window> mOwnWindows;
    TShownCursor mDefault;
  };
}

TEST_F(TCursorX11Test, EmptyFolderGivesTheDefaultShapeEverywhere)
{
  ASSERT_TRUE(gXLibraryIsAvailable(kXcursorLibrary));
  ASSERT_NE(gCreateCursor(), nullptr);
  for (int Shape = 0; Shape < TCursorImpl::kNumberOfShapes; ++Shape)
  {
    EXPECT_EQ(Cursor()->CursorHandle(Shape), 0u) << Shape;
  }
  OpenWindow(0, 0);
  for (int Shape : { 8, 9, 33, -1 })
  {
    Cursor()->SetShape(Shape);
    EXPECT_EQ(Cursor()->Shape(), Shape);
    EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, mDefault.mSerial) << Shape;
  }
}

TEST_F(TCursorX11Test, ImagesLoadAtTheirSizeWithTheirHotSpot)
{
  if (SMode() == "dpi192")
  {
    CheckBusyShape(2);
    return;
  }
  ASSERT_EQ(SMode(), "");
  CheckBusyShape(1);
  gDestroyCursor();
  // From 168 dots per inch on the images are doubled.
  EXPECT_EQ(SRunInOwnProgram("dpi192", "ImagesLoadAtTheirSizeWithTheirHotSpot", 192), 0);
}

TEST_F(TCursorX11Test, TheSameShapeIsDefinedOnceUntilTheWindowsChange)
{
  SWriteGif("Busy.gif", 13, 23);
  ASSERT_NE(gCreateCursor(), nullptr);
  Display* pDisplay = gXDisplay();
  const Window First = OpenWindow(0, 0);
  Cursor()->SetShape(TCursor::kBusy);
  const TShownCursor Busy = Shown(TPointT<int>(50, 50));
  EXPECT_NE(Busy.mSerial, mDefault.mSerial);

  // Taken away behind the cursor's back: the same shape again defines
  // nothing, so the window keeps the default.
  ::XUndefineCursor(pDisplay, First);
  Cursor()->SetShape(TCursor::kBusy);
  EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, mDefault.mSerial);

  // After a window opened, the shape goes onto all of them.
  const Window Second = OpenWindow(200, 0);
  Cursor()->SetShape(TCursor::kBusy);
  EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, Busy.mSerial);
  EXPECT_EQ(Shown(TPointT<int>(250, 50)).mSerial, Busy.mSerial);

  // No cursor of its own: the windows' default.
  Cursor()->SetShape(TCursorImpl::kNoCursor);
  EXPECT_EQ(Cursor()->Shape(), -1);
  EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, mDefault.mSerial);
  EXPECT_EQ(Shown(TPointT<int>(250, 50)).mSerial, mDefault.mSerial);
  (void)Second;
}

TEST_F(TCursorX11Test, ImageXcursorCannotTakeHasNoCursorOfItsOwn)
{
  // Xcursor makes no image wider than 32767 pixels.
  SWriteGif("Zoom.gif", 32768, 2);
  SWriteGif("Busy.gif", 13, 23);
  ASSERT_NE(gCreateCursor(), nullptr);
  EXPECT_EQ(Cursor()->CursorHandle(24), 0u);
  EXPECT_NE(Cursor()->CursorHandle(TCursor::kBusy), 0u);
  OpenWindow(0, 0);
  Cursor()->SetShape(24);
  EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, mDefault.mSerial);
}

TEST_F(TCursorX11Test, UnreadableImageStopsTheCursorSetUp)
{
  SWriteGif("Busy.gif", 13, 23);
  std::ofstream(SCursorFolder() + "Move.gif") << "not an image";
  try
  {
    gCreateCursor();
    ADD_FAILURE() << "no exception";
  }
  catch (const TReadableException& Exception)
  {
    EXPECT_EQ(gUtf8(Exception.Message()),
      "Failed to load cursor bitmap '" + SCursorFolder() + "Move.gif'.");
  }
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);
}

TEST_F(TCursorX11Test, WithoutLibXcursorTheCursorFontStandsIn)
{
  if (SMode() != "no-xcursor")
  {
    // The library's flag stays cleared for the rest of a program.
    EXPECT_EQ(SRunInOwnProgram("no-xcursor", "WithoutLibXcursorTheCursorFontStandsIn"), 0);
    return;
  }
  gDisableXLibrary(kXcursorLibrary);
  SWriteGif("Busy.gif", 13, 23);
  ASSERT_NE(gCreateCursor(), nullptr);
  const std::vector<int> kDefaultShapes = { 0, 11, 22, 23, 24, 29, 30, 31, 32 };
  for (int Shape = 0; Shape < TCursorImpl::kNumberOfShapes; ++Shape)
  {
    const bool IsDefault = std::find(kDefaultShapes.begin(), kDefaultShapes.end(), Shape) !=
      kDefaultShapes.end();
    EXPECT_EQ(Cursor()->CursorHandle(Shape) == 0, IsDefault) << Shape;
  }

  OpenWindow(0, 0);
  // The empty shape hides the pointer.
  Cursor()->SetShape(TCursor::kEmpty);
  const TShownCursor Empty = Shown(TPointT<int>(50, 50));
  EXPECT_NE(Empty.mSerial, mDefault.mSerial);
  EXPECT_EQ(Empty.mWidth, 16);
  EXPECT_EQ(Empty.mHotX, 8);
  EXPECT_EQ(Empty.mHotY, 8);
  for (uint32_t Pixel : Empty.mPixels)
  {
    EXPECT_EQ(Pixel >> 24, 0u);
  }
  for (int Shape : kDefaultShapes)
  {
    Cursor()->SetShape(Shape);
    EXPECT_EQ(Shown(TPointT<int>(50, 50)).mSerial, mDefault.mSerial) << Shape;
  }
  // The busy shape is the font's watch, not the skin's image.
  Cursor()->SetShape(TCursor::kBusy);
  const TShownCursor Watch = Shown(TPointT<int>(50, 50));
  EXPECT_NE(Watch.mSerial, mDefault.mSerial);
  EXPECT_FALSE(Watch.mWidth == 13 && Watch.mHeight == 23);
}

TEST_F(TCursorX11Test, PointerJumpsWithoutMotionAndReportsItsButtons)
{
  ASSERT_NE(gCreateCursor(), nullptr);
  Display* pDisplay = gXDisplay();
  const Window XWindow = OpenWindow(0, 0, false);

  // A jump by hand reaches the window as motion...
  ::XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, 20, 20);
  ::XSync(pDisplay, False);
  XEvent Event;
  EXPECT_TRUE(::XCheckTypedWindowEvent(pDisplay, XWindow, MotionNotify, &Event));
  while (::XCheckTypedWindowEvent(pDisplay, XWindow, MotionNotify, &Event))
  {
  }

  // ...the cursor's does not.
  Cursor()->SetMousePosition(TPointT<int>(60, 70));
  ::XSync(pDisplay, False);
  EXPECT_FALSE(::XCheckTypedWindowEvent(pDisplay, XWindow, MotionNotify, &Event));
  EXPECT_EQ(Cursor()->MousePosition(), TPointT<int>(60, 70));

  const struct { unsigned int mButton; bool mLeft, mMiddle, mRight; } kButtons[] = {
    { 1, true, false, false }, { 2, false, true, false }, { 3, false, false, true } };
  for (const auto& Button : kButtons)
  {
    ::XTestFakeButtonEvent(pDisplay, Button.mButton, True, CurrentTime);
    ::XSync(pDisplay, False);
    EXPECT_EQ(Cursor()->IsLeftButtonDown(), Button.mLeft) << Button.mButton;
    EXPECT_EQ(Cursor()->IsMiddleButtonDown(), Button.mMiddle) << Button.mButton;
    EXPECT_EQ(Cursor()->IsRightButtonDown(), Button.mRight) << Button.mButton;
    ::XTestFakeButtonEvent(pDisplay, Button.mButton, False, CurrentTime);
    ::XSync(pDisplay, False);
  }
  EXPECT_FALSE(Cursor()->IsLeftButtonDown());
}
