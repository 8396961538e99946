#pragma once

// Start-up and shut-down of the audio side, once per process: AudioInit for
// the first plug-in instance (inside its storage context), AudioExit after
// the last one.
//
// AudioInit logs the processor type under "IPP" and creates the comb-filter
// delay-line allocator, which from then on also comes with every new storage
// context. An allocation failure raises TOutOfMemoryException.
void AudioInit();
void AudioExit();
