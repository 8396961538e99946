/*
 * Makes one X cursor per shape when the object is constructed and defines the current one on all X
 * windows that an exchangeable function lists. The table kShapes drives this: with libXcursor its
 * GIF files are loaded and scaled, otherwise its cursor-font shapes are used. A handle of 0 means
 * that a shape has no cursor of its own. SetShape remembers the shape and the windows it last saw
 * and calls the server only when one of them differs. Position and buttons are queried from the
 * server on each call.
 */
#include "Framework/Application/Source/CursorImplX11.h"
#include "Framework/Application/Source/WindowImplX11.h"

#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/XDisplayX11.h"
#include "Framework/Graphics/Source/XLibrariesX11.h"

#include <FreeImage.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <cmath>
#include <cstring>

namespace
{
  // The hot spot is in pixels of the unscaled image; LoadCursor multiplies it by the cursor scale.
  struct TShapeEntry
  {
    const char* mpFileName;
    int mHotSpotX;
    int mHotSpotY;
    // The X cursor-font shape without libXcursor; -1 the window's default.
    int mFontShape;
  };

  // The invisible shape's entry: a blank pixmap cursor without libXcursor.
  const int kInvisibleShape = 9;
  // Negative like -1, so that the test for a font shape (>= 0) excludes both, yet distinct from
  // it.
  const int kBlankFontShape = -2;

  // The position in the table is the shape number and mCursors runs parallel to it, so moving an
  // entry changes what callers get for a number.
  const TShapeEntry kShapes[TCursorImpl::kNumberOfShapes] =
  {
    { "Default.gif", 0, 0, -1 },
    { "Drag.gif", 7, 5, XC_fleur },
    { "CanDrag.gif", 8, 7, XC_fleur },
    { "CanDrop.gif", 0, 0, XC_hand2 },
    { "CanCopy.gif", 0, 0, XC_hand2 },
    { "CanCreateAlias.gif", 0, 0, XC_hand2 },
    { "CanClone.gif", 0, 0, XC_hand2 },
    { "CanNotDrop.gif", 11, 11, XC_spider },
    { "Busy.gif", 6, 11, XC_watch },
    { "Empty.gif", 0, 0, kBlankFontShape },
    { "EditText.gif", 5, 7, XC_xterm },
    { "ValueChooser.gif", 0, 1, -1 },
    { "Pencil.gif", 6, 21, XC_spraycan },
    { "PlaceMarker.gif", 6, 11, XC_trek },
    { "Crosshair.gif", 8, 8, XC_cross },
    { "Move.gif", 8, 8, XC_fleur },
    { "ResizeVertical.gif", 3, 8, XC_sb_v_double_arrow },
    { "ResizeHorizontal.gif", 8, 3, XC_sb_h_double_arrow },
    { "ResizeEdgeVertical.gif", 4, 10, XC_sb_v_double_arrow },
    { "ResizeEdgeHorizontal.gif", 10, 4, XC_sb_h_double_arrow },
    { "ResizeEdgeDiagonalLeft.gif", 7, 7, XC_sizing },
    { "ResizeEdgeDiagonalRight.gif", 7, 7, XC_sizing },
    { "ZoomVertical.gif", 6, 8, -1 },
    { "ZoomHorizontal.gif", 8, 6, -1 },
    { "Zoom.gif", 7, 7, -1 },
    { "ExtendLeft.gif", 9, 4, XC_left_side },
    { "ExtendRight.gif", 7, 6, XC_right_side },
    { "ExtendTop.gif", 6, 7, XC_top_side },
    { "ExtendBottom.gif", 4, 9, XC_bottom_side },
    { "ExtendLeftAlias.gif", 9, 4, -1 },
    { "ExtendRightAlias.gif", 7, 6, -1 },
    { "ExtendTopAlias.gif", 6, 7, -1 },
    { "ExtendBottomAlias.gif", 4, 9, -1 },
    { "Play.gif", 9, 7, XC_diamond_cross }
  };

  TCursorImpl::TPAllXWindowsFunc spAllXWindowsFunc = &TWindowImpl::SAllXWindows;

  void SLog(const char* pText)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("GraphPort", pText);
    }
  }

  // A 16 x 16 cursor whose source and mask are all clear.
  Cursor SCreateInvisibleCursor(Display* pDisplay)
  {
    // One bit per pixel: 16 rows of 2 bytes make 32 bytes.
    static const char kBlank[32] = { };
    const Window Root = DefaultRootWindow(pDisplay);
    const Pixmap Source = ::XCreateBitmapFromData(pDisplay, Root, kBlank, 16, 16);
    const Pixmap Mask = ::XCreateBitmapFromData(pDisplay, Root, kBlank, 16, 16);
    XColor Black;
    std::memset(&Black, 0, sizeof(Black));
    // A colour is required although no pixel shows it. The server lets the pixmaps be freed as
    // soon as the cursor exists.
    const Cursor Invisible = ::XCreatePixmapCursor(pDisplay, Source, Mask, &Black, &Black, 8, 8);
    ::XFreePixmap(pDisplay, Source);
    ::XFreePixmap(pDisplay, Mask);
    return Invisible;
  }

  // 1, or 2 from 168 dots per inch on, at the screen's top-left corner.
  int SCursorScale()
  {
    const TGraphPort::TScaleFactor Mode =
      TGraphPort::SScaleFactorForDpi(TGraphPort::SDpiAt(TPointT<int>(1, 1)));
    const double Scale = (Mode == TGraphPort::kScaleFactor200) ? 2.0 : 1.0;
    return (int)std::floor(Scale + 0.25);
  }
}

// -------------------------------------------------------------------------------------------------

TCursor* TCursorImpl::SCreateInstance()
{
  return new TCursorImpl();
}

void TCursorImpl::SSetAllXWindowsFunc(TPAllXWindowsFunc pFunc)
{
  // Takes effect with the next SetShape; a null function stands for an empty list of windows.
  spAllXWindowsFunc = pFunc;
}

const char* TCursorImpl::SImageFileName(int Shape)
{
  // Shape indexes the table directly and must lie between 0 and kNumberOfShapes - 1.
  return kShapes[Shape].mpFileName;
}

TPointT<int> TCursorImpl::SHotSpot(int Shape)
{
  return TPointT<int>(kShapes[Shape].mHotSpotX, kShapes[Shape].mHotSpotY);
}

TCursorImpl::TCursorImpl()
  : mShape(0)
{
  // Cleared before anything can throw, because FreeCursors walks the whole array, including shapes
  // not loaded yet.
  for (unsigned long& rCursor : mCursors)
  {
    rCursor = 0;
  }

  // Without a display every shape is the default one.
  Display* pDisplay = gXDisplay();
  if (pDisplay == nullptr)
  {
    return;
  }

  try
  {
    if (gXLibraryIsAvailable(kXcursorLibrary))
    {
      SLog("Loading cursor images (libXcursor is present)...");
      for (int Shape = 0; Shape < kNumberOfShapes; ++Shape)
      {
        // A missing file only leaves this shape at 0, whereas an unreadable one throws and ends
        // the construction.
        mCursors[Shape] = LoadCursor(TString(kShapes[Shape].mpFileName), SHotSpot(Shape));
      }
    }
    else
    {
      SLog("Using system default cursors (libXcursor is not present)...");
      for (int Shape = 0; Shape < kNumberOfShapes; ++Shape)
      {
        // A value of -1 matches neither branch below and leaves the handle at 0.
        const int FontShape = kShapes[Shape].mFontShape;
        if (FontShape == kBlankFontShape)
        {
          mCursors[Shape] = SCreateInvisibleCursor(pDisplay);
        }
        else if (FontShape >= 0)
        {
          mCursors[Shape] = ::XCreateFontCursor(pDisplay, (unsigned int)FontShape);
        }
      }
    }
  }
  catch (...)
  {
    // The destructor does not run for a half-made object.
    FreeCursors();
    throw;
  }
}

TCursorImpl::~TCursorImpl()
{
  FreeCursors();
}

void TCursorImpl::FreeCursors()
{
  Display* pDisplay = gXDisplay();
  for (unsigned long& rCursor : mCursors)
  {
    if (rCursor != 0 && pDisplay)
    {
      ::XFreeCursor(pDisplay, rCursor);
    }
    // Zeroed even without a display, so that a second call cannot free a handle twice.
    rCursor = 0;
  }
}

unsigned long TCursorImpl::LoadCursor(const TString& FileName, const TPointT<int>& HotSpot)
{
  TDirectory Folder = gApplicationResourceDir();
  Folder.Descend("Skin");
  Folder.Descend("Cursors");
  const TString Path = Folder.Path() + FileName;
  Display* pDisplay = gXDisplay();
  if (!gFileExists(Path) || pDisplay == nullptr)
  {
    return 0;
  }

  FIBITMAP* pImage = ::FreeImage_Load(FIF_GIF, Path.CString(TString::kFileSystemEncoding),
    GIF_LOAD256);
  if (pImage == nullptr)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load cursor bitmap '%s'.", Path));
  }

  const int Scale = SCursorScale();
  if (Scale == 2)
  {
    // Rescaling makes a new image, so the old one is unloaded before the result is tested and is
    // released on failure too. A 16 x 16 image becomes 32 x 32.
    FIBITMAP* pScaled = ::FreeImage_Rescale(pImage, (int)::FreeImage_GetWidth(pImage) * 2,
      (int)::FreeImage_GetHeight(pImage) * 2, FILTER_BOX);
    ::FreeImage_Unload(pImage);
    if (pScaled == nullptr)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Failed to rescale a cursor bitmap."));
    }
    pImage = pScaled;
  }

  // The row copy below moves 4 bytes per pixel, so an image of any other depth has to be converted
  // first.
  if (::FreeImage_GetBPP(pImage) != 32)
  {
    FIBITMAP* pConverted = ::FreeImage_ConvertTo32Bits(pImage);
    ::FreeImage_Unload(pImage);
    if (pConverted == nullptr)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Failed to convert a cursor bitmap to 32 bit."));
    }
    pImage = pConverted;
  }

  const int Width = (int)::FreeImage_GetWidth(pImage);
  const int Height = (int)::FreeImage_GetHeight(pImage);
  XcursorImage* pCursorImage = gXcursorImageCreate(Width, Height);
  if (pCursorImage == nullptr)
  {
    // Too large for Xcursor, or out of memory: the shape has no cursor.
    ::FreeImage_Unload(pImage);
    return 0;
  }
  // The hot spot grows with the image: 7, 5 of "Drag.gif" becomes 14, 10 at scale 2.
  pCursorImage->xhot = (XcursorDim)(HotSpot.X() * Scale);
  pCursorImage->yhot = (XcursorDim)(HotSpot.Y() * Scale);
  // FreeImage keeps the bottom row first; its BGRA bytes are the ARGB word
  // Xcursor expects.
  for (int Row = 0; Row < Height; ++Row)
  {
    std::memcpy(pCursorImage->pixels + (size_t)Row * (size_t)Width,
      ::FreeImage_GetScanLine(pImage, Height - 1 - Row), (size_t)Width * 4);
  }

  // The cursor lives on the server independently of the image, so both images can be released;
  // only the handle has to be freed later.
  const Cursor Handle = gXcursorImageLoadCursor(pDisplay, pCursorImage);
  gXcursorImageDestroy(pCursorImage);
  ::FreeImage_Unload(pImage);
  return Handle;
}

int TCursorImpl::Shape() const
{
  return mShape;
}

void TCursorImpl::SetShape(int Shape)
{
  // Asked for on each call, as windows come and go between calls.
  const TList<unsigned long> Windows = spAllXWindowsFunc ? spAllXWindowsFunc() :
    TList<unsigned long>();
  // The windows are compared as well: a window opened since the last call still needs its cursor
  // defined, even though the shape is the same.
  if (Shape == mShape && Windows == mWindows)
  {
    return;
  }
  // Remembered before the display is checked, so Shape() answers the requested shape even where
  // nothing can be shown.
  mWindows = Windows;
  mShape = Shape;

  Display* pDisplay = gXDisplay();
  if (pDisplay == nullptr || mWindows.IsEmpty())
  {
    return;
  }
  // A handle of 0 is None to X: the window then shows its parent's cursor.
  const Cursor Handle = CursorHandle(Shape);
  // A window the host destroyed meanwhile must not end the process.
  const TXErrorTrap Trap;
  for (const unsigned long XWindow : mWindows)
  {
    ::XDefineCursor(pDisplay, XWindow, Handle);
  }
  ::XSync(pDisplay, False);
}

unsigned long TCursorImpl::CursorHandle(int Shape) const
{
  // A shape outside the table gets 0, just like a shape without a cursor.
  return (Shape >= 0 && Shape < kNumberOfShapes) ? mCursors[Shape] : 0;
}

unsigned int TCursorImpl::PointerMask() const
{
  int RootX = 0, RootY = 0;
  unsigned int Mask = 0;
  // A failed query gives 0, so the button tests below report no button as pressed.
  return gX11QueryPointer(RootX, RootY, Mask) ? Mask : 0;
}

TPointT<int> TCursorImpl::MousePosition() const
{
  int RootX = 0, RootY = 0;
  unsigned int Mask = 0;
  if (!gX11QueryPointer(RootX, RootY, Mask))
  {
    // -1, -1 tells the caller that the pointer could not be queried.
    return TPointT<int>(-1, -1);
  }
  return TPointT<int>(RootX, RootY);
}

void TCursorImpl::SetMousePosition(const TPointT<int>& Position)
{
  Display* pDisplay = gXDisplay();
  if (pDisplay == nullptr)
  {
    return;
  }
  ::XWarpPointer(pDisplay, None, RootWindow(pDisplay, DefaultScreen(pDisplay)), 0, 0, 0, 0,
    Position.X(), Position.Y());
  ::XSync(pDisplay, False);
  // The jump is not a movement of the user's.
  XEvent Event;
  // The XSync above brings the jump's own MotionNotify into the queue, where this loop can find
  // it. It drops every motion event waiting there, not just that one.
  while (::XCheckTypedEvent(pDisplay, MotionNotify, &Event))
  {
  }
}

bool TCursorImpl::IsLeftButtonDown() const
{
  return (PointerMask() & Button1Mask) != 0;
}

bool TCursorImpl::IsRightButtonDown() const
{
  // X numbers the buttons from left to right, so the right one is 3 and the middle one 2.
  return (PointerMask() & Button3Mask) != 0;
}

bool TCursorImpl::IsMiddleButtonDown() const
{
  return (PointerMask() & Button2Mask) != 0;
}
