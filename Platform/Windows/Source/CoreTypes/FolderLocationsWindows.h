#pragma once

#include "Framework/CoreTypes/Source/Directory.h"

// Deletes the product's temporary folders in Base ("<product>-<context>-<id>")
// whose process id, the decimal text after the last "-", names no process
// that runs now. Names that do not end in a plain id are kept.
void gCleanUpTempDirsIn(const TDirectory& Base);
