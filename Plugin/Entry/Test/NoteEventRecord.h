#pragma once

// A note-on and its note-off as one effProcessEvents record, built on the
// stack: tests that count the audio thread's heap calls hand it to the
// effect record themselves, without the test host's vectors.

#include "Framework/PluginShell/Test/VstTestHost.h"

#include <cstdint>

struct TNoteEventRecord
{
  TNoteEventRecord(uint8_t Note, AVstSdk::VstInt32 OffFrame)
    : mMidi{ TVstTestHost::SMidiEvent(0, 0x90, Note, 100),
        TVstTestHost::SMidiEvent(OffFrame, 0x80, Note, 0) },
      mRecord{ 2, 0, { (AVstSdk::VstEvent*)&mMidi[0], (AVstSdk::VstEvent*)&mMidi[1] } }
  {
  }

  TNoteEventRecord(const TNoteEventRecord&) = delete;
  TNoteEventRecord& operator=(const TNoteEventRecord&) = delete;

  // What effProcessEvents takes.
  void* Events() { return &mRecord; }

  AVstSdk::VstMidiEvent mMidi[2];
  AVstSdk::VstEvents mRecord;
};
