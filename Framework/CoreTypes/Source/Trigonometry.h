#pragma once

// Sine and cosine tables for fast angle lookups: the most significant 10 bits
// of a 20-bit angle index one table, the least significant 10 bits the other.
class TFastTrigonometry
{
public:
  enum
  {
    kMSBits = 10,
    kLSBits = 10,
    kBits = kMSBits + kLSBits,
    kMsTableSize = 1 << kMSBits,
    kLsTableSize = 1 << kLSBits
  };

  struct TSinCos
  {
    float mSin;
    float mCos;
  };

  // Filled by TMath::Init at start-up.
  // entry i: sine and cosine of i * 2 pi / 1024
  static TSinCos sMsBitsTable[kMsTableSize + 1];
  // entry i: sine and cosine of i * 2 pi / 2^20
  static TSinCos sLsBitsTable[kLsTableSize + 1];
};
