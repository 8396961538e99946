#pragma once

#include <string>

// A host's top-level window on a connection of its own, for the editor to
// open in; Xlib stays out of the test's own names.
class THostWindow
{
public:
  THostWindow(const std::string& DisplayName, int Width, int Height);
  ~THostWindow();

  THostWindow(const THostWindow&) = delete;
  THostWindow& operator=(const THostWindow&) = delete;

  // 0 when the display could not be opened.
  unsigned long Id() const { return mWindow; }

private:
  void* mpDisplay;
  unsigned long mWindow;
};
