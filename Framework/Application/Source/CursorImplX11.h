#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/Cursor.h"

// The X11 mouse cursor: the 34 shapes of the skin's "Cursors" folder as
// colour cursors through libXcursor, or shapes of the X cursor font when
// libXcursor is missing; the shape is set on every window of the toolkit.
// GUI thread only.
class TCursorImpl : public TCursor
{
public:
  enum
  {
    kNumberOfShapes = 34,
    // No cursor of its own: the windows show their default.
    kNoCursor = -1
  };

  // The cursor factory of the graphics start-up.
  static TCursor* SCreateInstance();

  // The X windows of all open windows of the toolkit, in their order:
  // TWindowImpl::SAllXWindows unless a test installs its own list; with
  // null there are no windows to set the shape on.
  typedef TList<unsigned long> (*TPAllXWindowsFunc)();
  static void SSetAllXWindowsFunc(TPAllXWindowsFunc pFunc);

  // A colour cursor of the skin's "Cursors" folder with the hot spot in
  // image pixels at scale 1, doubled from 168 dots per inch on; 0 when the
  // file does not exist or Xcursor cannot make the image. A file that cannot
  // be loaded, rescaled or converted throws TReadableException.
  static unsigned long LoadCursor(const TString& FileName, const TPointT<int>& HotSpot);

  // Image file and hot spot of a shape (0 to 33).
  static const char* SImageFileName(int Shape);
  static TPointT<int> SHotSpot(int Shape);

  TCursorImpl();
  ~TCursorImpl() override;

  int Shape() const override;
  // -1 or 0 to 33.
  void SetShape(int Shape) override;
  TPointT<int> MousePosition() const override;
  void SetMousePosition(const TPointT<int>& Position) override;
  bool IsLeftButtonDown() const override;
  bool IsRightButtonDown() const override;
  bool IsMiddleButtonDown() const override;

  // The X cursor of a shape; 0 where the shape shows the window's default.
  unsigned long CursorHandle(int Shape) const;

private:
  void FreeCursors();
  // The pointer's button and key mask; 0 when the query fails.
  unsigned int PointerMask() const;

  int mShape;
  TList<unsigned long> mWindows;
  unsigned long mCursors[kNumberOfShapes];
};
