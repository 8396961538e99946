#pragma once

// Opens libfontconfig and returns dlopen's handle, null when it cannot.
// Replaceable so that the font list can be exercised without the library;
// returns the previous function.
typedef void* (*TFontconfigOpenFunc)();
TFontconfigOpenFunc gSetFontconfigOpenFunc(TFontconfigOpenFunc pOpenFunc);
