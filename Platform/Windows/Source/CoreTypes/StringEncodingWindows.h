#pragma once

// Frees the C-string ring of the calling thread when it has no thread
// manager id; the DLL calls it as each thread ends. It reads no emulated
// thread-local, so it is safe after the runtime has let go of the thread.
void gReleaseThreadCStringRing();

// Frees the rings of all threads without an id and their thread-local slot;
// the DLL calls it when it is unloaded.
void gReleaseAllThreadCStringRings();
