#pragma once

#include "Framework/CoreTypes/Source/String.h"

class TFont;

// Texts cut to a width in the font's logical units; a text fits when its
// width is strictly less than the width. A null font measures every text as
// 0 wide. Empty texts come back empty.

// The longest part of the text from StartIndex on that fits (the visible
// part of a scrolled one-line field).
TString gFitTextFromIndex(const TString& Text, int StartIndex, int Width, TFont* pFont);

// The first character, "..." and as many of the last characters as fit.
TString gShortenTextInMiddle(const TString& Text, int Width, TFont* pFont);

// The beginning that fits, its end replaced by full stops: DotCount -1 puts
// two (one for kept parts of 3 or 4 characters), else DotCount, never over
// the first two characters. Texts of several lines are cut line by line and
// joined with "\n".
TString gShortenTextAtEnd(const TString& Text, int Width, TFont* pFont, int DotCount = -1);

// The same with the graph port's standard font of an index (0 to 4); a missing
// font or another index measures every text as 0 wide.
TString gFitTextFromIndex(const TString& Text, int StartIndex, int Width, int FontIndex);
TString gShortenTextInMiddle(const TString& Text, int Width, int FontIndex);
TString gShortenTextAtEnd(const TString& Text, int Width, int FontIndex, int DotCount = -1);
