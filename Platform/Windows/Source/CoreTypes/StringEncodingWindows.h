#pragma once

// Frees the C-string ring of the calling thread when it has no thread
// manager id; the DLL calls it as each thread ends.
void gReleaseThreadCStringRing();
