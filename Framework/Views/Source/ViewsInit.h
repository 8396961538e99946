#pragma once

// The view toolkit's start-up, once per process at API start-up (after the
// graphics start-up): registers the theme translator, then creates the
// base-views preferences, the skin colours, the skin (whose focus marks the
// focus root views draw) and the shared length policies in the current
// instance context, and lets linked values join their views. Every instance
// context created afterwards makes its own preferences, skin colours and
// skin, and loses them when it is destroyed.
void ViewsInit();

// The reverse of ViewsInit, in the current instance context.
void ViewsExit();
