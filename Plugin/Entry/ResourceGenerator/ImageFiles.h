#pragma once

// Turns pictures into the bytes of the skin's image files. Every encoder is
// deterministic: the same picture gives the same bytes.

#include "Plugin/Entry/ResourceGenerator/Canvas.h"

#include <string>
#include <vector>

using TBytes = std::vector<unsigned char>;

// 32-bit PNG with straight alpha.
TBytes gEncodePng(const TCanvas& Picture);
// 24-bit BMP of the picture laid over black: for masks brightness is
// coverage, opaque pictures keep their colours.
TBytes gEncodeBmp(const TCanvas& Picture);
// 8-bit GIF with index 0 transparent; pixels of at least half alpha become
// opaque and take the nearest colour of the cursor palette.
TBytes gEncodeCursorGif(const TCanvas& Picture);
// Windows cursor: one 32-bit image with its AND mask, hot spot in the
// directory entry. Uses the same opaque pixels as the GIF.
TBytes gEncodeCur(const TCanvas& Picture, int HotSpotX, int HotSpotY);

// The picture the cursor files hold: alpha made binary, colours quantised.
TCanvas gCursorPicture(const TCanvas& Picture);

// Writes the bytes unless the file already holds them, so that unchanged
// files keep their times. Creates missing folders. False on failure.
bool gWriteFileIfChanged(const std::string& Path, const TBytes& Bytes);
