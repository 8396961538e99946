/*
 * Storage for both tables; all zero until TMath::Init fills them.
 */
#include "Framework/CoreTypes/Source/Trigonometry.h"

TFastTrigonometry::TSinCos TFastTrigonometry::sMsBitsTable[kMsTableSize + 1];
TFastTrigonometry::TSinCos TFastTrigonometry::sLsBitsTable[kLsTableSize + 1];
