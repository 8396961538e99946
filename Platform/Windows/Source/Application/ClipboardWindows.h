#pragma once

#include <windows.h>

// The system clipboard format of a clipboard kind: CF_WAVE for the audio
// (private) clipboard, Unicode text for every other.
UINT gClipboardFormat(int Kind);
