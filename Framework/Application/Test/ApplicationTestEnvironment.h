#pragma once

#include "Framework/CoreTypes/Source/String.h"

#include <string>
#include <vector>

// What the application tests share: one core and document start-up for the
// whole run in the test's thread (the GUI thread), inside a temporary HOME
// and XDG tree, with the messages shown to the user captured.
class TApplicationTestEnvironment
{
public:
  // The temporary tree that HOME, the XDG folders and TMPDIR point into.
  static std::string sRoot;
  // The process's own resource folder below sRoot, with a trailing separator.
  static std::string sResources;
  // Every text handed to TSystem::ShowMessage, in order.
  static std::vector<std::string> sMessages;
};

std::string gUtf8(const TString& Text);

// The keyboard as the graphics start-up brings it up: the event queue, the
// X11 key mappings and the translator; and its shut-down.
void gStartTestKeyboard();
void gStopTestKeyboard();
