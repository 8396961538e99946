#pragma once

#include "Framework/CoreTypes/Source/String.h"

// Text measured in a standard font of the graph port (TFontEngine), in
// logical units at the font's default scale; a missing font measures 0.

int gTextWidth(const TString& Text, int FontIndex);
int gTextHeight(const TString& Text, int FontIndex);

// Where an aligned text starts in a width (or height): alignment 1 (right)
// width - text - 2, 2 (centred) (width - text) / 2, any other 2. Negative
// when the text is larger than the room.
int gAlignedTextOffsetX(const TString& Text, int Alignment, int Width, int FontIndex);
int gAlignedTextOffsetY(const TString& Text, int Alignment, int Height, int FontIndex);
