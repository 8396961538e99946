/*
 * Answers keyboard queries through the keyboard handler singleton, which may not exist, and winds
 * the application down. Quitting only posts a message, while closing works through the main
 * window's child list.
 */
#include "Framework/Application/Source/Application.h"

#include "Framework/Application/Source/Window.h"
#include "Platform/Windows/Source/Application/KeyboardWindows.h"

void TApplication::SInitSignals()
{
  // A plug-in leaves the host's console and exception handling alone.
}

void TApplication::SExitSignals()
{
}

void TApplication::PostQuit()
{
  ::PostQuitMessage(0);
}

void TApplication::KeyboardState(TKeyboardState& rState)
{
  if (TWinKeyboardHandler* pHandler = TSingleton<TWinKeyboardHandler>::SInstance())
  {
    pHandler->PressedKeys(rState);
  }
  else
  {
    rState.Reset();
  }
}

int TApplication::PressedModifiers()
{
  // A static call, so unlike the two other queries it needs no handler instance.
  return TWinKeyboardHandler::ModifierKeys();
}

bool TApplication::IsKeyPressed(int ScanCode)
{
  TWinKeyboardHandler* pHandler = TSingleton<TWinKeyboardHandler>::SInstance();
  return pHandler && pHandler->KeyIsDown(ScanCode);
}

void TApplication::CloseAllWindows()
{
  if (mpMainWindow)
  {
    for (;;)
    {
      // Fetched again each round because Close() can change the list; children A, B, C go as C, B,
      // A.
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
  // Cleared even when there is no main window.
  mIsRunning = false;
}
