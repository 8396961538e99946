#pragma once

#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Singleton.h"

// The mouse cursor of one storage context: its shape, position and
// buttons. The platform's cursor class implements it.
class TCursor : public TSingleton<TCursor>
{
public:
  // The shapes this layer relies on; the platform's cursor defines the rest
  // (up to 33).
  enum
  {
    kDefault = 0,
    kCanDrop = 3,
    kCanCopy = 4,
    kCanCreateAlias = 5,
    kCanClone = 6,
    kCanNotDrop = 7,
    kBusy = 8,
    kEmpty = 9,
    kEditText = 10,
    // One past the last shape: no shape.
    kNone = 34
  };

  // Whether an application object runs its main loop with a main window.
  typedef bool (*TPApplicationQuery)();
  // Installed by the application layer; without it there is no application
  // object.
  static void SSetApplicationQuery(TPApplicationQuery pQuery);
  static bool SApplicationShowsMainWindow();

  // False while drag-and-drop feedback, the busy or the empty shape is
  // shown: a view must not replace those with its own shape.
  static bool AcceptsViewCursor(const TCursor* pCursor);

  ~TCursor() override;

  virtual int Shape() const = 0;
  // -1 or 0 to 33.
  virtual void SetShape(int Shape) = 0;
  virtual TPointT<int> MousePosition() const = 0;
  virtual void SetMousePosition(const TPointT<int>& Position) = 0;
  virtual bool IsLeftButtonDown() const = 0;
  virtual bool IsRightButtonDown() const = 0;
  virtual bool IsMiddleButtonDown() const = 0;

protected:
  TCursor();
};

// Shows a shape for the guard's scope and then the previous one again. In a
// plug-in without an application object it changes nothing: the host owns
// the pointer.
class TTemporaryCursor
{
public:
  explicit TTemporaryCursor(int Shape);
  ~TTemporaryCursor();

  TTemporaryCursor(const TTemporaryCursor&) = delete;
  TTemporaryCursor& operator=(const TTemporaryCursor&) = delete;

private:
  int mSavedShape;
};

// The function that makes the platform's cursor, installed by the
// application layer's start-up unless another is installed; null (the
// default) makes no cursor.
void gSetCursorFactory(TSingleton<TCursor>::TPCreateFunc pFactory);
TSingleton<TCursor>::TPCreateFunc gCursorFactory();

// Creates the context's cursor with the installed factory (nothing without
// one) and returns it; later contexts get their own. A TReadableException of
// the factory leaves the slot empty and passes on.
TCursor* gCreateCursor();
// Destroys the context's cursor, if any.
void gDestroyCursor();
