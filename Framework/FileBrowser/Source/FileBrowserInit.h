#pragma once

// The file browser's start-up, once per process at API start-up just before
// the views' (ViewsInit): registers its document classes (presets and preset
// lists) with the class registry. Registering twice does no harm.
void gFileBrowserInit();

// The reverse of gFileBrowserInit, just after ViewsExit. The classes stay
// registered until the document library stops, so there is nothing to undo.
void gFileBrowserExit();
