// Linux needs no socket library start-up.

#include "Framework/CoreTypes/Source/Sockets.h"

void gInitSockets()
{
}

void gExitSockets()
{
}
