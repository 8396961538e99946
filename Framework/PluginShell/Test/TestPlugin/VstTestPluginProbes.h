#pragma once

// The effVendorSpecific requests of the test plug-in (index argument). The
// tests use them to look inside the plug-in and to make it call its host.
enum TVstTestPluginProbe
{
  // What the last processReplacing saw (-1 for every field when the host gave
  // no time information).
  kProbeLastTempoMilli = 1,       // tempo × 1000
  kProbeLastSamplePos = 2,
  kProbeLastTimeFlags = 3,
  kProbeLastProcessLevel = 4,
  kProbeLastPpqMicro = 5,         // ppqPos × 1000000
  kProbeLastTimeRequest = 6,      // the flags asked of audioMasterGetTime
  kProbeReceivedMidiEvents = 7,   // MIDI events taken by effProcessEvents, in total
  kProbeDispatcherProcessLevel = 8, // the process level asked during this call

  // Calls of the host
  kProbeAutomate = 20,            // value = parameter, opt = value: beginEdit, automate, endEdit
  kProbeSizeWindow = 21,          // value = width, opt = height; the host's answer
  kProbeSetDelayAndIoChanged = 22,// value = initial delay; the host's answer to ioChanged
  kProbeUpdateDisplay = 23,
  kProbeSendMidiEvents = 24,      // value = count, sent in batches of 512; answers the batches
  kProbeHostVendorString = 25,    // into ptr
  kProbeHostProductString = 26,   // into ptr
  kProbeHostVendorVersion = 27,
  kProbeMasterVersion = 28,
  kProbeCanHostDo = 29,           // ptr = text
  kProbeNeedIdle = 30,
  kProbeUpdateSampleRate = 31,
  kProbeUpdateBlockSize = 32,

  kProbeLiveInstances = 40        // instances of the plug-in in this library
};

// Parameter 0 is a gain of 2 × value (0.5 passes the input unchanged);
// parameter 1 does nothing.
constexpr int kTestPluginUniqueId = ('M' << 24) | ('x' << 16) | ('T' << 8) | 'p';
constexpr int kTestPluginVersion = 7;
constexpr int kTestPluginPrograms = 2;
constexpr int kTestPluginParameters = 2;
