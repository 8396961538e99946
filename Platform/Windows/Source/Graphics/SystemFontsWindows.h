#pragma once

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Graphics/Source/SystemFonts.h"

#include <windows.h>

// The parts of the Windows font lookup.

// Not a vertical variant ("@"), a symbol or a raster face.
bool SIsUsableFontFace(const LOGFONTW& LogFont, DWORD FontType);
// "Bold Italic", "Bold", "Italic" or empty.
TString SStyleNameFromLogFont(const LOGFONTW& LogFont);
// The system's fonts folder, "C:\Windows\Fonts\" when it cannot be asked.
TDirectory SFontsFolder();
// The registry's installed fonts as (value name, full path); pOpened tells
// whether the key could be opened.
TList<TPair<TString, TString> > SRegisteredFontFiles(bool* pOpened);
