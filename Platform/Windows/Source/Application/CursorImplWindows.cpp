/*
 * Loads the whole set of cursor shapes up front and switches the Win32 cursor between them.
 * Construction fills a handle table indexed by shape, SetShape() picks from it, and the destructor
 * releases it. A missing file is replaced by the system's shared arrow, so the table mixes handles
 * owned here with one that must not be destroyed. Position and button queries ask the system
 * directly and keep no state.
 */
#include "Platform/Windows/Source/Application/CursorImplWindows.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"

#include <windows.h>

namespace
{
  // By shape index; the Linux build spells index 7 "CanNotDrop".
  constexpr const char* kCursorFiles[TCursorImpl::kNumberOfShapes] =
  {
    "Default.cur", "Drag.cur", "CanDrag.cur", "CanDrop.cur", "CanCopy.cur",
    "CanCreateAlias.cur", "CanClone.cur", "CannotDrop.cur", "Busy.cur", "Empty.cur",
    "EditText.cur", "ValueChooser.cur", "Pencil.cur", "PlaceMarker.cur", "Crosshair.cur",
    "Move.cur", "ResizeVertical.cur", "ResizeHorizontal.cur", "ResizeEdgeVertical.cur",
    "ResizeEdgeHorizontal.cur", "ResizeEdgeDiagonalLeft.cur", "ResizeEdgeDiagonalRight.cur",
    "ZoomVertical.cur", "ZoomHorizontal.cur", "Zoom.cur", "ExtendLeft.cur",
    "ExtendRight.cur", "ExtendTop.cur", "ExtendBottom.cur", "ExtendLeftAlias.cur",
    "ExtendRightAlias.cur", "ExtendTopAlias.cur", "ExtendBottomAlias.cur", "Play.cur"
  };

  // The load order: the table's, with "CanClone.cur" before "CanCreateAlias.cur".
  constexpr int kLoadOrder[TCursorImpl::kNumberOfShapes] =
  {
    0, 1, 2, 3, 4, 6, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33
  };

  const wchar_t* SWide(const TString& String)
  {
    // wchar_t has 16 bits on Windows, so the toolkit's characters can be passed as they are. The
    // pointer is valid only while String lives unchanged.
    return reinterpret_cast<const wchar_t*>(String.Chars());
  }

  bool SAsyncKeyIsDown(int VirtualKey)
  {
    // The top bit means the key is down now; the other bits are masked out, as the lowest may only
    // tell of an earlier press.
    return (::GetAsyncKeyState(VirtualKey) & 0x8000) != 0;
  }

  // Left-handed settings swap the physical buttons.
  bool SButtonsAreSwapped()
  {
    return ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
  }
}

// -------------------------------------------------------------------------------------------------

TCursor* TCursorImpl::SCreateInstance()
{
  return new TCursorImpl();
}

const char* TCursorImpl::SCursorFileName(int Shape)
{
  return (Shape >= 0 && Shape < kNumberOfShapes) ? kCursorFiles[Shape] : nullptr;
}

void* TCursorImpl::LoadCursors(const TString& FileName)
{
  TDirectory Folder = gApplicationResourceDir();
  Folder.Descend("Skin");
  Folder.Descend("Cursors");
  const TString Path = Folder.Path() + FileName;

  HCURSOR Cursor = nullptr;
  if (gFileExists(Path))
  {
    const TString Module = TSystem::ApplicationPathAndFileName(true);
    // Zero width and height with LR_DEFAULTSIZE give the system's cursor size. Without LR_SHARED
    // the handle belongs to the caller, who has to destroy it.
    Cursor = (HCURSOR)::LoadImageW(::GetModuleHandleW(SWide(Module)), SWide(Path),
      IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_LOADFROMFILE);
  }
  else
  {
    Cursor = ::LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  }

  if (Cursor == nullptr)
  {
    throw TReadableException(TStringTranslation::Translate(
      "Failed to load the resource file: '%s'!\n\nPlease try reinstalling the application.",
      Path));
  }
  return Cursor;
}

TCursorImpl::TCursorImpl()
  : mShape(0)
{
  // Cleared before loading starts, so that the cleanup can walk the whole table even if only some
  // of the entries were filled.
  for (void*& rCursor : mCursors)
  {
    rCursor = nullptr;
  }
  try
  {
    for (const int Shape : kLoadOrder)
    {
      mCursors[Shape] = LoadCursors(TString(kCursorFiles[Shape]));
    }
  }
  catch (...)
  {
    // No destructor runs for a constructor that throws.
    DestroyLoadedCursors();
    throw;
  }
}

TCursorImpl::~TCursorImpl()
{
  DestroyLoadedCursors();
}

void TCursorImpl::DestroyLoadedCursors()
{
  // The system arrow that stands in for a missing file is shared by the
  // whole process: only what was loaded from a file is ours to destroy.
  const HCURSOR SharedArrow = ::LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  for (void*& rCursor : mCursors)
  {
    // Null entries occur when the constructor failed part way through.
    if (rCursor && (HCURSOR)rCursor != SharedArrow)
    {
      // A cursor must not be destroyed while it is in use, so the arrow takes its place first.
      if (::GetCursor() == (HCURSOR)rCursor)
      {
        ::SetCursor(SharedArrow);
      }
      ::DestroyCursor((HCURSOR)rCursor);
    }
    // Leaves no stale handle behind, so a second call finds nothing to destroy.
    rCursor = nullptr;
  }
}

int TCursorImpl::Shape() const
{
  return mShape;
}

void* TCursorImpl::CursorHandle(int Shape) const
{
  // Null also serves as the handle for kNoCursor, which is how SetShape() hides the pointer.
  return (Shape >= 0 && Shape < kNumberOfShapes) ? mCursors[Shape] : nullptr;
}

void TCursorImpl::SetShape(int Shape)
{
  HCURSOR Cursor = (HCURSOR)CursorHandle(Shape);
  // Another party (the host, a system dialog) may have set its own cursor.
  if (Shape == mShape && ::GetCursor() == Cursor)
  {
    // Both tests are needed: mShape starts at 0 before any cursor was set here, so the first
    // SetShape(0) must still reach the system.
    return;
  }
  mShape = Shape;
  ::SetCursor(Cursor);
}

TPointT<int> TCursorImpl::MousePosition() const
{
  // Stays at 0, 0 if the system cannot give the position.
  POINT Point = {0, 0};
  ::GetCursorPos(&Point);
  return TPointT<int>(Point.x, Point.y);
}

void TCursorImpl::SetMousePosition(const TPointT<int>& Position)
{
  ::SetCursorPos(Position.X(), Position.Y());
}

bool TCursorImpl::IsLeftButtonDown() const
{
  // GetAsyncKeyState() reports physical buttons. With swapped buttons the user's left click is the
  // physical right one, so VK_RBUTTON is asked.
  return SAsyncKeyIsDown(SButtonsAreSwapped() ? VK_RBUTTON : VK_LBUTTON);
}

bool TCursorImpl::IsRightButtonDown() const
{
  return SAsyncKeyIsDown(SButtonsAreSwapped() ? VK_LBUTTON : VK_RBUTTON);
}

bool TCursorImpl::IsMiddleButtonDown() const
{
  return SAsyncKeyIsDown(VK_MBUTTON);
}
