#pragma once

// The socket library's start-up and shut-down, once per process (the plug-in
// API's first start-up and last shut-down). The plug-in does no socket I/O.
void gInitSockets();
// Releases only what a successful gInitSockets started.
void gExitSockets();
