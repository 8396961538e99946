#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/Cursor.h"

// The Win32 mouse cursor: the 34 shapes of the skin's "Cursors" folder as
// ".cur" files, loaded at construction. The window procedure shows the
// current shape again on WM_SETCURSOR. The cursors loaded from files are
// destroyed with it. GUI thread only.
class TCursorImpl : public TCursor
{
public:
  enum
  {
    kNumberOfShapes = 34,
    // No cursor at all: the pointer is hidden.
    kNoCursor = -1
  };

  // The cursor factory of the graphics start-up.
  static TCursor* SCreateInstance();

  // A cursor of the skin's "Cursors" folder; the system arrow when the file
  // does not exist. A file that exists but does not load throws
  // TReadableException.
  static void* LoadCursors(const TString& FileName);

  // The file of a shape (0 to 33).
  static const char* SCursorFileName(int Shape);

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

  // The cursor handle (HCURSOR) of a shape; null for -1 and out of range.
  void* CursorHandle(int Shape) const;

private:
  // Destroys the cursors loaded from files, never the shared system arrow.
  void DestroyLoadedCursors();

  int mShape;
  void* mCursors[kNumberOfShapes];
};
