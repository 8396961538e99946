#pragma once

// Registers the file browser's document classes (presets and preset lists)
// with the class registry. Called by the views' initialisation.
void gRegisterFileBrowserClasses();
