#include "Framework/Application/Source/WindowGlue.h"

TWindowGlue::TWindowGlue(TWindow* pWindow, unsigned long HostWindow, int Reserved,
  bool TakesKeyboardFocus, unsigned int Flags)
  : mpImpl(gCreateWindowGlueImpl(pWindow, HostWindow, Reserved, TakesKeyboardFocus, Flags))
{
}

TWindowGlue::~TWindowGlue()
{
  mpImpl = TPtr<TWindowGlueImpl>();
}

void TWindowGlue::SetKeyboardFocusMode(bool TakesKeyboardFocus)
{
  gSetWindowGlueKeyboardFocusMode(*mpImpl, TakesKeyboardFocus);
}

void TWindowGlue::SetEditorSize(const TPointT<int>& Size)
{
  gSetWindowGlueEditorSize(*mpImpl, Size);
}

void TWindowGlue::ForceEditorPositionAndSize(const TPointT<int>& Position,
  const TPointT<int>& Size)
{
  gForceWindowGlueEditorPositionAndSize(*mpImpl, Position, Size);
}

bool TWindowGlue::IsAttached() const
{
  return gIsWindowGlueAttached(*mpImpl);
}

bool TWindowGlue::IsWaitingForHostWindow() const
{
  return gIsWindowGlueWaitingForHostWindow(*mpImpl);
}

bool TWindowGlue::AttachToLateHostWindow()
{
  return gAttachWindowGlueToLateHostWindow(*mpImpl);
}
