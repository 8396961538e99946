#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

class TFile;
class TString;

// The system clipboard format of a clipboard kind: CF_WAVE for the audio
// (private) clipboard, Unicode text for every other.
UINT gClipboardFormat(int Kind);

// The wave file calls of the audio exchange; a test puts others in to fake
// a huge file or a full disk. Null members: the file system's own.
struct TClipboardWaveFileCalls
{
  // The whole size of the file at Path in bytes, 0 when unknown.
  uint64_t (*mpFileSize)(const TString& Path);
  // Writes Size bytes into the open File; answers how many were written.
  size_t (*mpWrite)(TFile& File, const void* pBytes, size_t Size);
};
void gSetClipboardWaveFileCalls(const TClipboardWaveFileCalls& Calls);
