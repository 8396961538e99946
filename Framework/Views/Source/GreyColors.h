#pragma once

#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/Document/Source/Value.h"

// The toolkit's 16 shared greys from black to white, as observable colours
// that views can bind to. Made by the views start-up, released by its
// shut-down; GUI thread only.
class TGreyColors
{
public:
  enum { kNumberOfGreys = 16 };

  // Entry i holds red = green = blue = 17 * i.
  static void SInit();
  static void SExit();
  static bool SExists();

  // Null outside SInit and SExit or for an index outside 0 to 15.
  static TObservableBaseType<TColor>* SGrey(int Index);
};
