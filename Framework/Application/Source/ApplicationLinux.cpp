#include "Framework/Application/Source/Application.h"

#include "Framework/Application/Source/KeyboardX11.h"

void TApplication::SInitSignals()
{
  // A stand-alone program's session and signal handling has no place in a
  // host's process, and this library only ever runs as a plug-in.
}

void TApplication::SExitSignals()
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
