#pragma once

#include <cstdint>

// The host's transport state for one audio block, as the host binding reads
// it before each block and hands it to TAudioPlayer::Process (null when the
// host gave no time information).
//
// The binding keeps one record and refills it in place, so a field whose
// validity bit is clear still holds whatever it held before: readers must
// test the bit, never the field.
class TTransportInfo
{
public:
  // Validity bits of mFlags. 0x04, 0x40 and 0x200 are never set.
  enum
  {
    kSampleRateValid = 0x01,
    kBlockSizeValid = 0x02,
    kMusicalPositionValid = 0x08,
    kSamplePositionValid = 0x10,
    kPlayingValid = 0x20,
    kOfflineValid = 0x80,
    kTempoValid = 0x100,
    kTimeSignatureValid = 0x400,
    kCycleValid = 0x800
  };

  // Everything zero, no bit set.
  TTransportInfo()
    : mFlags(0),
      mSampleRate(0),
      mBlockSize(0),
      mMusicalPosition(0.0),
      mSamplePosition(0.0),
      mPlaying(false),
      mOffline(0),
      mTempo(0.0f),
      mTimeSignatureNumerator(0),
      mTimeSignatureDenominator(0),
      mCycleActive(false),
      mCycleStart(0.0),
      mCycleEnd(0.0)
  {
  }

  // Whether every bit of Bits is set.
  bool IsValid(int32_t Bits) const { return (mFlags & Bits) == Bits; }

  int32_t mFlags;
  // Hz.
  int32_t mSampleRate;
  // Frames.
  int32_t mBlockSize;
  // Quarter notes.
  double mMusicalPosition;
  // Samples since the host's start.
  double mSamplePosition;
  bool mPlaying;
  // 1 while the host renders offline, else 0.
  int32_t mOffline;
  // Beats per minute.
  float mTempo;
  int32_t mTimeSignatureNumerator;
  int32_t mTimeSignatureDenominator;
  bool mCycleActive;
  // Quarter notes.
  double mCycleStart;
  double mCycleEnd;
};
