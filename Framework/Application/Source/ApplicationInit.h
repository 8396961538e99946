#pragma once

// The start-up and shut-down of the application layer, once for the first
// instance of the process: ApplicationInit installs the application's steps
// into the graphics start-up (the event queue and timers, the clipboard,
// the keyboard, the window-system atoms, the bitmap file cache, the signal
// set-up and the key-binding classes), its cursor and what the graph port
// asks of windows and of an application object, then runs the graphics
// start-up, which calls each step in its place. ApplicationExit runs the
// graphics shut-down with the steps' counterparts.
void ApplicationInit();
void ApplicationExit();

// The installation alone, as ApplicationInit does it first. A step or
// cursor factory that is already installed (a test's) is kept.
void gInstallApplicationStartUp();

// The platform's part of the installation and of the window-system steps.
void gPlatformInstallApplicationStartUp();
void gPlatformInitWindowSystem();
void gPlatformExitWindowSystem();
