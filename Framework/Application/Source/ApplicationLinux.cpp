#include "Framework/Application/Source/Application.h"

#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Source/Window.h"

void TApplication::SInitSignals()
{
  // A stand-alone program's session and signal handling has no place in a
  // host's process, and this library only ever runs as a plug-in.
}

void TApplication::SExitSignals()
{
}

void TApplication::PostQuit()
{
}

void TApplication::KeyboardState(TKeyboardState& rState)
{
  gX11KeyboardState(rState);
}

int TApplication::PressedModifiers()
{
  return gX11PressedModifiers();
}

bool TApplication::IsKeyPressed(int ScanCode)
{
  return gX11IsKeyPressed(ScanCode);
}

void TApplication::CloseAllWindows()
{
  if (mpMainWindow)
  {
    for (;;)
    {
      const TList<TPtr<TWindow> > Children = mpMainWindow->ChildWindows();
      if (Children.IsEmpty())
      {
        break;
      }
      const TPtr<TWindow> pLast = Children.Last();
      pLast->Close();
      // A child that stays in the list would be closed forever.
      if (mpMainWindow->ChildWindows().Contains(pLast))
      {
        mpMainWindow->RemoveChildWindow(pLast.Object());
      }
    }
  }
  mIsRunning = false;
}
