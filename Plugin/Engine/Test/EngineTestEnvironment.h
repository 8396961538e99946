#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/String.h"

#include <string>
#include <vector>

// What the engine tests share: one core and document start-up for the whole
// run, inside a temporary HOME and XDG tree with a resource folder of the
// process's own, with the system's messages captured instead of shown.
class TEngineTestEnvironment
{
public:
  // The temporary tree that HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into.
  static std::string sRoot;
  // Every text handed to TSystem::ShowMessage, in order.
  static std::vector<std::string> sMessages;
};

std::string gUtf8(const TString& Text);

// The toolkit's preferences of the current context, as the toolkit's
// start-up makes them (the plug-in's preferences take their switches from
// there); does nothing when they exist.
void gCreateToolkitPrefs();

// Bytes of a document and back.
TArray<char> gBytes(const std::string& Text);
std::string gText(const TArray<char>& Bytes);
