#pragma once

// The view toolkit's start-up, once per process at API start-up (after the
// graphics start-up, before the file dialogs are installed): registers the
// theme translator, creates the base-views preferences, the skin colours and
// the skin (through their installed create hooks) in the current instance
// context, the shared length policies and the toolkit's greys, and makes the
// toolkit's message dialog the system's. Every instance context created
// afterwards makes its own preferences, skin colours and skin, and loses
// them when it is destroyed. When a step throws, the steps before it are
// undone and the exception passes on.
void ViewsInit();

// The reverse of ViewsInit, in the current instance context: messages go to
// the external message program again.
void ViewsExit();
