#pragma once

// The view toolkit's start-up, once per process at API start-up (after the
// graphics start-up): registers the theme translator, then creates the
// base-views preferences and the skin colours in the current instance
// context. Every instance context created afterwards makes its own copies,
// and loses them when it is destroyed.
void ViewsInit();

// The reverse of ViewsInit, in the current instance context.
void ViewsExit();
