#pragma once

// The Windows folder operations that tests reach directly.

#include "Framework/CoreTypes/Source/Directory.h"

#include <cstddef>
#include <functional>

// The target of a link from the bytes FSCTL_GET_REPARSE_POINT gave (Size of
// them): a drive path or "\\server\share..." of a symbolic link, the drive
// path of a junction. Anything else is empty with the last error
// ERROR_SYMLINK_NOT_SUPPORTED (1464).
TString gReparseTargetFromBuffer(const void* pBuffer, size_t Size);

// The path's characters, one trailing backslash removed, and two zeros:
// the list form of the shell's file operation.
std::u16string gDoubleNullTerminatedPath(const TString& Path);

// Runs Work while no dialog can open on the calling thread (the guard of a
// move to the recycle bin against the shell's questions); false when the
// guard could not be set up.
bool gNoDialogCanOpenWhile(const std::function<void()>& Work);
