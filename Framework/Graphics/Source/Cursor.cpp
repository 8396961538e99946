/*
 * Creates and destroys the singleton cursor through an installed factory, and lets a scoped guard
 * swap its shape and restore it. The factory and the application query are file-wide pointers that
 * start as null, so a factory must be set before gCreateCursor can make anything.
 */
#include "Framework/Graphics/Source/Cursor.h"

#include "Framework/CoreTypes/Source/System.h"

namespace
{
  TCursor::TPApplicationQuery spApplicationQuery = nullptr;
  // The application layer's start-up installs the platform's cursor; tests
  // install their own.
  TSingleton<TCursor>::TPCreateFunc spCursorFactory = nullptr;

  // Handed to SCreate together with the factory, so the factory has to allocate the cursor with
  // new.
  void SDeleteCursor(TCursor* pCursor)
  {
    delete pCursor;
  }
}

void TCursor::SSetApplicationQuery(TPApplicationQuery pQuery)
{
  spApplicationQuery = pQuery;
}

bool TCursor::SApplicationShowsMainWindow()
{
  return spApplicationQuery && spApplicationQuery();
}

bool TCursor::AcceptsViewCursor(const TCursor* pCursor)
{
  // Without a cursor there is no shape to protect.
  if (pCursor == nullptr)
  {
    return true;
  }
  switch (pCursor->Shape())
  {
    case kCanDrop:
    case kCanCopy:
    case kCanCreateAlias:
    case kCanClone:
    case kCanNotDrop:
    case kBusy:
    case kEmpty:
      return false;
    default:
      return true;
  }
}

TCursor::TCursor()
{
}

TCursor::~TCursor()
{
}

// -------------------------------------------------------------------------------------------------

TTemporaryCursor::TTemporaryCursor(int Shape)
  : mSavedShape(TCursor::kNone)
{
  TCursor* pCursor = TSingleton<TCursor>::SInstance();
  // If this fails, mSavedShape stays kNone, which tells the destructor to restore nothing.
  if (pCursor && (!TSystem::RunningAsPlugin() || TCursor::SApplicationShowsMainWindow()))
  {
    mSavedShape = pCursor->Shape();
    pCursor->SetShape(Shape);
  }
}

TTemporaryCursor::~TTemporaryCursor()
{
  // Looked up again, since the cursor may have been destroyed during the guard's scope.
  TCursor* pCursor = TSingleton<TCursor>::SInstance();
  if (mSavedShape != TCursor::kNone && pCursor)
  {
    pCursor->SetShape(mSavedShape);
  }
}

// -------------------------------------------------------------------------------------------------

void gSetCursorFactory(TSingleton<TCursor>::TPCreateFunc pFactory)
{
  spCursorFactory = pFactory;
}

TSingleton<TCursor>::TPCreateFunc gCursorFactory()
{
  return spCursorFactory;
}

TCursor* gCreateCursor()
{
  if (spCursorFactory == nullptr)
  {
    return nullptr;
  }
  return TSingleton<TCursor>::SCreate(spCursorFactory, SDeleteCursor);
}

void gDestroyCursor()
{
  TSingleton<TCursor>::SDestroy();
}
