#pragma once

#include "Framework/CoreTypes/Source/Color.h"

// The colour rules every skin drawing routine shares. They read the current
// context's skin colours (TSkinColors) at each call.

// The skin gamma: 1.65 plus the contrast adjustment, limited to 0.2..3.0.
float gSkinGamma();

// A copy of the skin colour of that index.
TColor gSkinColor(int Index);

// The colour's HSV value changed by the factor under the skin gamma
// (TColor::AdjustBrightness).
TColor gSkinShade(const TColor& Color, float Factor);

// Mixes the other colour into the colour in place: Amount of the colour is
// kept (in steps of 1/256), the rest comes from the other.
TColor& gMixColors(TColor& rColor, const TColor& Other, float Amount);
