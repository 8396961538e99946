#pragma once

// The records, opcodes and constants of the VST 2.4 plug-in interface, as
// hosts lay them out in memory. Written for this project from the published
// interface; every size and offset a host relies on is checked below for
// x86-64 (Linux) and for 32-bit Windows.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
  #define VSTCALLBACK __cdecl
#else
  #define VSTCALLBACK
#endif

// Hosts build their records with 8-byte packing on every platform.
#pragma pack(push, 8)

namespace AVstSdk {

// -------------------------------------------------------------------------------------------------
// Basic types

typedef int16_t VstInt16;
typedef int32_t VstInt32;
typedef int64_t VstInt64;
typedef intptr_t VstIntPtr;

// A four-character constant as the interface builds it: first character in the
// highest byte ('VstP' == 0x56737450).
constexpr VstInt32 gVstFourCharConstant(char a, char b, char c, char d)
{
  return (VstInt32)(((uint32_t)(unsigned char)a << 24) | ((uint32_t)(unsigned char)b << 16) |
    ((uint32_t)(unsigned char)c << 8) | (uint32_t)(unsigned char)d);
}

constexpr VstInt32 kEffectMagic = gVstFourCharConstant('V', 's', 't', 'P');
constexpr VstInt32 kVstVersion = 2400;

// What effIdentify answers.
constexpr VstInt32 kVstIdentifyAnswer = gVstFourCharConstant('N', 'v', 'E', 'f');
// The unique ID a fresh effect record carries until the plug-in sets its own.
constexpr VstInt32 kVstDefaultUniqueId = gVstFourCharConstant('N', 'o', 'E', 'f');

// -------------------------------------------------------------------------------------------------
// String limits (buffer sizes the interface documents, terminating zero included
// where the host passes a buffer of that size)

enum VstStringConstants
{
  kVstMaxProgNameLen = 24,
  kVstMaxParamStrLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxEffectNameLen = 32,
  kVstMaxNameLen = 64,
  kVstMaxLabelLen = 64,
  kVstMaxShortLabelLen = 8,
  kVstMaxCategLabelLen = 24,
  kVstMaxFileNameLen = 100
};

// -------------------------------------------------------------------------------------------------
// Function types of the effect record and of the host

struct AEffect;

typedef VstIntPtr (VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode,
  VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode,
  VstInt32 index, VstIntPtr value, void* ptr, float opt);
typedef void (VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs,
  float** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs,
  double** outputs, VstInt32 sampleFrames);
typedef void (VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index,
  float parameter);
typedef float (VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// The library entry point ("VSTPluginMain", or "main" in older plug-ins).
typedef AEffect* (VSTCALLBACK* PluginEntryProc)(audioMasterCallback audioMaster);

// -------------------------------------------------------------------------------------------------
// The effect record

enum VstAEffectFlags
{
  effFlagsHasEditor = 1 << 0,
  effFlagsHasClip = 1 << 1,       // deprecated
  effFlagsHasVu = 1 << 2,         // deprecated
  effFlagsCanMono = 1 << 3,       // deprecated
  effFlagsCanReplacing = 1 << 4,
  effFlagsProgramChunks = 1 << 5,
  effFlagsIsSynth = 1 << 8,
  effFlagsNoSoundInStop = 1 << 9,
  effFlagsExtIsAsync = 1 << 10,   // deprecated
  effFlagsExtHasBuffer = 1 << 11, // deprecated
  effFlagsCanDoubleReplacing = 1 << 12
};

struct AEffect
{
  VstInt32 magic;                      // kEffectMagic
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;          // accumulating, deprecated
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;                      // VstAEffectFlags
  VstIntPtr resvd1;                    // reserved for the host, 0
  VstIntPtr resvd2;                    // reserved for the host, 0
  VstInt32 initialDelay;               // latency in samples
  VstInt32 realQualities;              // deprecated
  VstInt32 offQualities;               // deprecated
  float ioRatio;                       // deprecated
  void* object;                        // the AudioEffect behind the record
  void* user;                          // free for the host
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];
};

// -------------------------------------------------------------------------------------------------
// Dispatcher opcodes (host to plug-in)

enum AEffectOpcodes
{
  effOpen = 0,
  effClose,                   // 1
  effSetProgram,              // 2: value = program
  effGetProgram,              // 3
  effSetProgramName,          // 4: ptr = text
  effGetProgramName,          // 5: ptr = buffer (kVstMaxProgNameLen)
  effGetParamLabel,           // 6: index, ptr = buffer
  effGetParamDisplay,         // 7: index, ptr = buffer
  effGetParamName,            // 8: index, ptr = buffer
  effGetVu,                   // 9, deprecated
  effSetSampleRate,           // 10: opt = rate
  effSetBlockSize,            // 11: value = size
  effMainsChanged,            // 12: value = 0 off, else on
  effEditGetRect,             // 13: ptr = ERect**
  effEditOpen,                // 14: ptr = parent window
  effEditClose,               // 15
  effEditDraw,                // 16, deprecated
  effEditMouse,               // 17, deprecated
  effEditKey,                 // 18, deprecated
  effEditIdle,                // 19
  effEditTop,                 // 20, deprecated
  effEditSleep,               // 21, deprecated
  effIdentify,                // 22, deprecated
  effGetChunk,                // 23: index = is preset, ptr = void**
  effSetChunk,                // 24: index = is preset, value = size, ptr = data
  effNumOpcodes
};

enum AEffectXOpcodes
{
  effProcessEvents = effNumOpcodes, // 25: ptr = VstEvents*
  effCanBeAutomated,                // 26: index
  effString2Parameter,              // 27: index, ptr = text
  effGetNumProgramCategories,       // 28, deprecated
  effGetProgramNameIndexed,         // 29: index = program, value = category, ptr = buffer
  effCopyProgram,                   // 30, deprecated
  effConnectInput,                  // 31, deprecated
  effConnectOutput,                 // 32, deprecated
  effGetInputProperties,            // 33: index, ptr = VstPinProperties*
  effGetOutputProperties,           // 34: index, ptr = VstPinProperties*
  effGetPlugCategory,               // 35
  effGetCurrentPosition,            // 36, deprecated
  effGetDestinationBuffer,          // 37, deprecated
  effOfflineNotify,                 // 38
  effOfflinePrepare,                // 39
  effOfflineRun,                    // 40
  effProcessVarIo,                  // 41
  effSetSpeakerArrangement,         // 42: value = input VstSpeakerArrangement*, ptr = output
  effSetBlockSizeAndSampleRate,     // 43, deprecated: value = size, opt = rate
  effSetBypass,                     // 44: value = on/off
  effGetEffectName,                 // 45: ptr = buffer
  effGetErrorText,                  // 46, deprecated
  effGetVendorString,               // 47: ptr = buffer (kVstMaxVendorStrLen)
  effGetProductString,              // 48: ptr = buffer (kVstMaxProductStrLen)
  effGetVendorVersion,              // 49
  effVendorSpecific,                // 50: index, value, ptr, opt as the vendor defines
  effCanDo,                         // 51: ptr = text
  effGetTailSize,                   // 52
  effIdle,                          // 53, deprecated
  effGetIcon,                       // 54, deprecated
  effSetViewPosition,               // 55, deprecated
  effGetParameterProperties,        // 56: index, ptr = VstParameterProperties*
  effKeysRequired,                  // 57, deprecated
  effGetVstVersion,                 // 58
  effEditKeyDown,                   // 59: index = character, value = virtual key, opt = modifiers
  effEditKeyUp,                     // 60: as effEditKeyDown
  effSetEditKnobMode,               // 61: value = mode
  effGetMidiProgramName,            // 62
  effGetCurrentMidiProgram,         // 63
  effGetMidiProgramCategory,        // 64
  effHasMidiProgramsChanged,        // 65
  effGetMidiKeyName,                // 66
  effBeginSetProgram,               // 67
  effEndSetProgram,                 // 68
  effGetSpeakerArrangement,         // 69: value = VstSpeakerArrangement** input, ptr = ** output
  effShellGetNextPlugin,            // 70: ptr = name buffer
  effStartProcess,                  // 71
  effStopProcess,                   // 72
  effSetTotalSampleToProcess,       // 73: value = number of samples
  effSetPanLaw,                     // 74: value = VstPanLawType, opt = gain
  effBeginLoadBank,                 // 75: ptr = VstPatchChunkInfo*
  effBeginLoadProgram,              // 76: ptr = VstPatchChunkInfo*
  effSetProcessPrecision,           // 77: value = VstProcessPrecision
  effGetNumMidiInputChannels,       // 78
  effGetNumMidiOutputChannels       // 79
};

// -------------------------------------------------------------------------------------------------
// Host callback opcodes (plug-in to host)

enum AudioMasterOpcodes
{
  audioMasterAutomate = 0,          // index, opt = value
  audioMasterVersion,               // 1
  audioMasterCurrentId,             // 2
  audioMasterIdle,                  // 3
  audioMasterPinConnected,          // 4, deprecated
  // 5 is unused
  audioMasterWantMidi = 6,          // 6, deprecated: value = filter
  audioMasterGetTime,               // 7: value = VstTimeInfoFlags of the fields wanted
  audioMasterProcessEvents,         // 8: ptr = VstEvents*
  audioMasterSetTime,               // 9, deprecated
  audioMasterTempoAt,               // 10, deprecated
  audioMasterGetNumAutomatableParameters, // 11, deprecated
  audioMasterGetParameterQuantization,    // 12, deprecated
  audioMasterIOChanged,             // 13
  audioMasterNeedIdle,              // 14, deprecated
  audioMasterSizeWindow,            // 15: index = width, value = height
  audioMasterGetSampleRate,         // 16
  audioMasterGetBlockSize,          // 17
  audioMasterGetInputLatency,       // 18
  audioMasterGetOutputLatency,      // 19
  audioMasterGetPreviousPlug,       // 20, deprecated
  audioMasterGetNextPlug,           // 21, deprecated
  audioMasterWillReplaceOrAccumulate, // 22, deprecated
  audioMasterGetCurrentProcessLevel,  // 23
  audioMasterGetAutomationState,    // 24
  audioMasterOfflineStart,          // 25
  audioMasterOfflineRead,           // 26
  audioMasterOfflineWrite,          // 27
  audioMasterOfflineGetCurrentPass, // 28
  audioMasterOfflineGetCurrentMetaPass, // 29
  audioMasterSetOutputSampleRate,   // 30, deprecated
  audioMasterGetOutputSpeakerArrangement, // 31, deprecated
  audioMasterGetVendorString,       // 32: ptr = buffer (kVstMaxVendorStrLen)
  audioMasterGetProductString,      // 33: ptr = buffer (kVstMaxProductStrLen)
  audioMasterGetVendorVersion,      // 34
  audioMasterVendorSpecific,        // 35
  audioMasterSetIcon,               // 36, deprecated
  audioMasterCanDo,                 // 37: ptr = text
  audioMasterGetLanguage,           // 38
  audioMasterOpenWindow,            // 39, deprecated
  audioMasterCloseWindow,           // 40, deprecated
  audioMasterGetDirectory,          // 41
  audioMasterUpdateDisplay,         // 42
  audioMasterBeginEdit,             // 43: index
  audioMasterEndEdit,               // 44: index
  audioMasterOpenFileSelector,      // 45
  audioMasterCloseFileSelector,     // 46
  audioMasterEditFile,              // 47, deprecated
  audioMasterGetChunkFile,          // 48, deprecated
  audioMasterGetInputSpeakerArrangement // 49, deprecated
};

// -------------------------------------------------------------------------------------------------
// Events

enum VstEventTypes
{
  kVstMidiType = 1,
  kVstAudioType,     // deprecated
  kVstVideoType,     // deprecated
  kVstParameterType, // deprecated
  kVstTriggerType,   // deprecated
  kVstSysExType
};

struct VstEvent
{
  VstInt32 type;        // VstEventTypes
  VstInt32 byteSize;    // size of the event without the first two fields
  VstInt32 deltaFrames; // sample offset into the current block
  VstInt32 flags;
  char data[16];
};

enum VstMidiEventFlags
{
  kVstMidiEventIsRealtime = 1 << 0
};

struct VstMidiEvent
{
  VstInt32 type;        // kVstMidiType
  VstInt32 byteSize;    // sizeof (VstMidiEvent)
  VstInt32 deltaFrames;
  VstInt32 flags;       // VstMidiEventFlags
  VstInt32 noteLength;  // in samples, 0 when not known
  VstInt32 noteOffset;  // in samples into the note, 0 when not known
  char midiData[4];     // status and two data bytes, the fourth byte is 0
  char detune;          // -64 to +63 cents
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

struct VstMidiSysexEvent
{
  VstInt32 type;        // kVstSysExType
  VstInt32 byteSize;    // sizeof (VstMidiSysexEvent)
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 dumpBytes;
  VstIntPtr resvd1;
  char* sysexDump;
  VstIntPtr resvd2;
};

// A host or plug-in allocates room for numEvents pointers; the two declared
// slots are only the start of the array (index through a VstEvent** taken
// from `events`, so that bounds checkers see no overrun).
struct VstEvents
{
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];
};

// -------------------------------------------------------------------------------------------------
// Time information

enum VstTimeInfoFlags
{
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstAutomationWriting = 1 << 6,
  kVstAutomationReading = 1 << 7,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15
};

enum VstSmpteFrameRate
{
  kVstSmpte24fps = 0,
  kVstSmpte25fps = 1,
  kVstSmpte2997fps = 2,
  kVstSmpte30fps = 3,
  kVstSmpte2997dfps = 4,
  kVstSmpte30dfps = 5,
  kVstSmpteFilm16mm = 6,
  kVstSmpteFilm35mm = 7,
  kVstSmpte239fps = 10,
  kVstSmpte249fps = 11,
  kVstSmpte599fps = 12,
  kVstSmpte60fps = 13
};

struct VstTimeInfo
{
  double samplePos;           // always valid
  double sampleRate;          // always valid
  double nanoSeconds;         // kVstNanosValid
  double ppqPos;              // quarter notes, kVstPpqPosValid
  double tempo;               // beats per minute, kVstTempoValid
  double barStartPos;         // quarter notes, kVstBarsValid
  double cycleStartPos;       // quarter notes, kVstCyclePosValid
  double cycleEndPos;         // quarter notes, kVstCyclePosValid
  VstInt32 timeSigNumerator;  // kVstTimeSigValid
  VstInt32 timeSigDenominator;// kVstTimeSigValid
  VstInt32 smpteOffset;       // kVstSmpteValid
  VstInt32 smpteFrameRate;    // VstSmpteFrameRate, kVstSmpteValid
  VstInt32 samplesToNextClock;// kVstClockValid
  VstInt32 flags;             // VstTimeInfoFlags
};

enum VstProcessLevels
{
  kVstProcessLevelUnknown = 0,
  kVstProcessLevelUser,     // not in the audio thread
  kVstProcessLevelRealtime, // in the audio thread
  kVstProcessLevelPrefetch,
  kVstProcessLevelOffline   // offline rendering
};

enum VstAutomationStates
{
  kVstAutomationUnsupported = 0,
  kVstAutomationOff,
  kVstAutomationRead,
  kVstAutomationWrite,
  kVstAutomationReadWrite
};

enum VstHostLanguage
{
  kVstLangEnglish = 1,
  kVstLangGerman,
  kVstLangFrench,
  kVstLangItalian,
  kVstLangSpanish,
  kVstLangJapanese
};

enum VstProcessPrecision
{
  kVstProcessPrecision32 = 0,
  kVstProcessPrecision64
};

enum VstPanLawType
{
  kLinearPanLaw = 0,
  kEqualPowerPanLaw
};

// -------------------------------------------------------------------------------------------------
// Editor

struct ERect
{
  VstInt16 top;
  VstInt16 left;
  VstInt16 bottom;
  VstInt16 right;
};

struct VstKeyCode
{
  VstInt32 character;     // ASCII character
  unsigned char virt;     // VstVirtualKey
  unsigned char modifier; // VstModifierKey flags
};

enum VstVirtualKey
{
  VKEY_BACK = 1,
  VKEY_TAB,
  VKEY_CLEAR,
  VKEY_RETURN,
  VKEY_PAUSE,
  VKEY_ESCAPE,
  VKEY_SPACE,
  VKEY_NEXT,
  VKEY_END,
  VKEY_HOME,
  VKEY_LEFT,
  VKEY_UP,
  VKEY_RIGHT,
  VKEY_DOWN,
  VKEY_PAGEUP,
  VKEY_PAGEDOWN,
  VKEY_SELECT,
  VKEY_PRINT,
  VKEY_ENTER,
  VKEY_SNAPSHOT,
  VKEY_INSERT,
  VKEY_DELETE,
  VKEY_HELP,
  VKEY_NUMPAD0,
  VKEY_NUMPAD1,
  VKEY_NUMPAD2,
  VKEY_NUMPAD3,
  VKEY_NUMPAD4,
  VKEY_NUMPAD5,
  VKEY_NUMPAD6,
  VKEY_NUMPAD7,
  VKEY_NUMPAD8,
  VKEY_NUMPAD9,
  VKEY_MULTIPLY,
  VKEY_ADD,
  VKEY_SEPARATOR,
  VKEY_SUBTRACT,
  VKEY_DECIMAL,
  VKEY_DIVIDE,
  VKEY_F1,
  VKEY_F2,
  VKEY_F3,
  VKEY_F4,
  VKEY_F5,
  VKEY_F6,
  VKEY_F7,
  VKEY_F8,
  VKEY_F9,
  VKEY_F10,
  VKEY_F11,
  VKEY_F12,
  VKEY_NUMLOCK,
  VKEY_SCROLL,
  VKEY_SHIFT,
  VKEY_CONTROL,
  VKEY_ALT,
  VKEY_EQUALS
};

enum VstModifierKey
{
  MODIFIER_SHIFT = 1 << 0,
  MODIFIER_ALTERNATE = 1 << 1,
  MODIFIER_COMMAND = 1 << 2,
  MODIFIER_CONTROL = 1 << 3
};

// -------------------------------------------------------------------------------------------------
// Pins, parameters, categories

enum VstPinPropertiesFlags
{
  kVstPinIsActive = 1 << 0,
  kVstPinIsStereo = 1 << 1,
  kVstPinUseSpeaker = 1 << 2
};

struct VstPinProperties
{
  char label[kVstMaxLabelLen];
  VstInt32 flags;            // VstPinPropertiesFlags
  VstInt32 arrangementType;  // VstSpeakerArrangementType
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

enum VstParameterFlags
{
  kVstParameterIsSwitch = 1 << 0,
  kVstParameterUsesIntegerMinMax = 1 << 1,
  kVstParameterUsesFloatStep = 1 << 2,
  kVstParameterUsesIntStep = 1 << 3,
  kVstParameterSupportsDisplayIndex = 1 << 4,
  kVstParameterSupportsDisplayCategory = 1 << 5,
  kVstParameterCanRamp = 1 << 6
};

struct VstParameterProperties
{
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[kVstMaxLabelLen];
  VstInt32 flags;            // VstParameterFlags
  VstInt32 minInteger;
  VstInt32 maxInteger;
  VstInt32 stepInteger;
  VstInt32 largeStepInteger;
  char shortLabel[kVstMaxShortLabelLen];
  VstInt16 displayIndex;
  VstInt16 category;
  VstInt16 numParametersInCategory;
  VstInt16 reserved;
  char categoryLabel[kVstMaxCategLabelLen];
  char future[16];
};

enum VstPlugCategory
{
  kPlugCategUnknown = 0,
  kPlugCategEffect,
  kPlugCategSynth,
  kPlugCategAnalysis,
  kPlugCategMastering,
  kPlugCategSpacializer,
  kPlugCategRoomFx,
  kPlugSurroundFx,
  kPlugCategRestoration,
  kPlugCategOfflineProcess,
  kPlugCategShell,
  kPlugCategGenerator,
  kPlugCategMaxCount
};

struct VstPatchChunkInfo
{
  VstInt32 version;
  VstInt32 pluginUniqueID;
  VstInt32 pluginVersion;
  VstInt32 numElements;      // programs of a bank, parameters of a program
  char future[48];
};

// -------------------------------------------------------------------------------------------------
// Speakers

enum VstSpeakerType
{
  kSpeakerUndefined = 0x7fffffff,
  kSpeakerM = 0,
  kSpeakerL,
  kSpeakerR,
  kSpeakerC,
  kSpeakerLfe,
  kSpeakerLs,
  kSpeakerRs,
  kSpeakerLc,
  kSpeakerRc,
  kSpeakerS,
  kSpeakerCs = kSpeakerS,
  kSpeakerSl,
  kSpeakerSr,
  kSpeakerTm,
  kSpeakerTfl,
  kSpeakerTfc,
  kSpeakerTfr,
  kSpeakerTrl,
  kSpeakerTrc,
  kSpeakerTrr,
  kSpeakerLfe2
};

enum VstSpeakerArrangementType
{
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo,          // L R
  kSpeakerArrStereoSurround,  // Ls Rs
  kSpeakerArrStereoCenter,    // Lc Rc
  kSpeakerArrStereoSide,      // Sl Sr
  kSpeakerArrStereoCLfe,      // C Lfe
  kSpeakerArr30Cine,
  kSpeakerArr30Music,
  kSpeakerArr31Cine,
  kSpeakerArr31Music,
  kSpeakerArr40Cine,
  kSpeakerArr40Music,
  kSpeakerArr41Cine,
  kSpeakerArr41Music,
  kSpeakerArr50,
  kSpeakerArr51,
  kSpeakerArr60Cine,
  kSpeakerArr60Music,
  kSpeakerArr61Cine,
  kSpeakerArr61Music,
  kSpeakerArr70Cine,
  kSpeakerArr70Music,
  kSpeakerArr71Cine,
  kSpeakerArr71Music,
  kSpeakerArr80Cine,
  kSpeakerArr80Music,
  kSpeakerArr81Cine,
  kSpeakerArr81Music,
  kSpeakerArr102,
  kNumSpeakerArr
};

struct VstSpeakerProperties
{
  float azimuth;    // radians, -pi to pi
  float elevation;  // radians, -pi/2 to pi/2
  float radius;     // metres
  float reserved;
  char name[kVstMaxNameLen];
  VstInt32 type;    // VstSpeakerType
  char future[28];
};

// Hosts may pass records with more speakers than the eight declared here.
struct VstSpeakerArrangement
{
  VstInt32 type;        // VstSpeakerArrangementType
  VstInt32 numChannels;
  VstSpeakerProperties speakers[8];
};

// -------------------------------------------------------------------------------------------------
// Layout checks: x86-64 and 32-bit Windows are the two builds; both must see
// the records exactly as their hosts do.

namespace Layout {
  constexpr bool k64 = sizeof(void*) == 8;
  constexpr size_t gPick(size_t bits64, size_t bits32) { return k64 ? bits64 : bits32; }
}

static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "VST records need 32 or 64-bit pointers");
static_assert(sizeof(VstIntPtr) == sizeof(void*), "VstIntPtr must be pointer-sized");
static_assert(sizeof(float) == 4 && sizeof(double) == 8, "VST uses IEEE single and double");

static_assert(sizeof(AEffect) == Layout::gPick(192, 144), "AEffect size");
static_assert(offsetof(AEffect, magic) == 0, "AEffect::magic");
static_assert(offsetof(AEffect, dispatcher) == Layout::gPick(8, 4), "AEffect::dispatcher");
static_assert(offsetof(AEffect, process) == Layout::gPick(16, 8), "AEffect::process");
static_assert(offsetof(AEffect, setParameter) == Layout::gPick(24, 12), "AEffect::setParameter");
static_assert(offsetof(AEffect, getParameter) == Layout::gPick(32, 16), "AEffect::getParameter");
static_assert(offsetof(AEffect, numPrograms) == Layout::gPick(40, 20), "AEffect::numPrograms");
static_assert(offsetof(AEffect, numParams) == Layout::gPick(44, 24), "AEffect::numParams");
static_assert(offsetof(AEffect, numInputs) == Layout::gPick(48, 28), "AEffect::numInputs");
static_assert(offsetof(AEffect, numOutputs) == Layout::gPick(52, 32), "AEffect::numOutputs");
static_assert(offsetof(AEffect, flags) == Layout::gPick(56, 36), "AEffect::flags");
static_assert(offsetof(AEffect, resvd1) == Layout::gPick(64, 40), "AEffect::resvd1");
static_assert(offsetof(AEffect, resvd2) == Layout::gPick(72, 44), "AEffect::resvd2");
static_assert(offsetof(AEffect, initialDelay) == Layout::gPick(80, 48), "AEffect::initialDelay");
static_assert(offsetof(AEffect, realQualities) == Layout::gPick(84, 52), "AEffect::realQualities");
static_assert(offsetof(AEffect, offQualities) == Layout::gPick(88, 56), "AEffect::offQualities");
static_assert(offsetof(AEffect, ioRatio) == Layout::gPick(92, 60), "AEffect::ioRatio");
static_assert(offsetof(AEffect, object) == Layout::gPick(96, 64), "AEffect::object");
static_assert(offsetof(AEffect, user) == Layout::gPick(104, 68), "AEffect::user");
static_assert(offsetof(AEffect, uniqueID) == Layout::gPick(112, 72), "AEffect::uniqueID");
static_assert(offsetof(AEffect, version) == Layout::gPick(116, 76), "AEffect::version");
static_assert(offsetof(AEffect, processReplacing) == Layout::gPick(120, 80),
  "AEffect::processReplacing");
static_assert(offsetof(AEffect, processDoubleReplacing) == Layout::gPick(128, 84),
  "AEffect::processDoubleReplacing");
static_assert(offsetof(AEffect, future) == Layout::gPick(136, 88), "AEffect::future");

static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvent, deltaFrames) == 8 && offsetof(VstEvent, data) == 16,
  "VstEvent fields");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, noteLength) == 16 && offsetof(VstMidiEvent, noteOffset) == 20 &&
  offsetof(VstMidiEvent, midiData) == 24 && offsetof(VstMidiEvent, detune) == 28 &&
  offsetof(VstMidiEvent, noteOffVelocity) == 29, "VstMidiEvent fields");
static_assert(sizeof(VstMidiSysexEvent) == Layout::gPick(48, 32), "VstMidiSysexEvent size");
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16 &&
  offsetof(VstMidiSysexEvent, sysexDump) == Layout::gPick(32, 24), "VstMidiSysexEvent fields");
static_assert(sizeof(VstEvents) == Layout::gPick(32, 16), "VstEvents size");
static_assert(offsetof(VstEvents, reserved) == Layout::gPick(8, 4) &&
  offsetof(VstEvents, events) == Layout::gPick(16, 8), "VstEvents fields");

static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, ppqPos) == 24 && offsetof(VstTimeInfo, tempo) == 32 &&
  offsetof(VstTimeInfo, barStartPos) == 40 && offsetof(VstTimeInfo, cycleStartPos) == 48 &&
  offsetof(VstTimeInfo, cycleEndPos) == 56 && offsetof(VstTimeInfo, timeSigNumerator) == 64 &&
  offsetof(VstTimeInfo, timeSigDenominator) == 68 && offsetof(VstTimeInfo, smpteOffset) == 72 &&
  offsetof(VstTimeInfo, samplesToNextClock) == 80 && offsetof(VstTimeInfo, flags) == 84,
  "VstTimeInfo fields");

static_assert(sizeof(ERect) == 8 && offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 &&
  offsetof(ERect, right) == 6, "ERect layout");
static_assert(sizeof(VstKeyCode) == 8 && offsetof(VstKeyCode, virt) == 4 &&
  offsetof(VstKeyCode, modifier) == 5, "VstKeyCode layout");
static_assert(sizeof(VstPinProperties) == 128 && offsetof(VstPinProperties, flags) == 64 &&
  offsetof(VstPinProperties, arrangementType) == 68 && offsetof(VstPinProperties, shortLabel) == 72,
  "VstPinProperties layout");
static_assert(sizeof(VstParameterProperties) == 152 &&
  offsetof(VstParameterProperties, label) == 12 && offsetof(VstParameterProperties, flags) == 76 &&
  offsetof(VstParameterProperties, shortLabel) == 96 &&
  offsetof(VstParameterProperties, displayIndex) == 104 &&
  offsetof(VstParameterProperties, categoryLabel) == 112, "VstParameterProperties layout");
static_assert(sizeof(VstPatchChunkInfo) == 64, "VstPatchChunkInfo size");
static_assert(sizeof(VstSpeakerProperties) == 112 && offsetof(VstSpeakerProperties, name) == 16 &&
  offsetof(VstSpeakerProperties, type) == 80, "VstSpeakerProperties layout");
static_assert(sizeof(VstSpeakerArrangement) == 904 &&
  offsetof(VstSpeakerArrangement, numChannels) == 4 &&
  offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement layout");

static_assert(effProcessEvents == 25 && effGetProgramNameIndexed == 29 &&
  effGetInputProperties == 33 && effSetSpeakerArrangement == 42 && effGetEffectName == 45 &&
  effVendorSpecific == 50 && effCanDo == 51 && effIdle == 53 && effKeysRequired == 57 &&
  effGetVstVersion == 58 && effBeginSetProgram == 67 && effGetSpeakerArrangement == 69 &&
  effSetProcessPrecision == 77 && effGetNumMidiOutputChannels == 79, "dispatcher opcodes");
static_assert(audioMasterGetTime == 7 && audioMasterIOChanged == 13 && audioMasterNeedIdle == 14 &&
  audioMasterSizeWindow == 15 && audioMasterGetCurrentProcessLevel == 23 &&
  audioMasterGetVendorString == 32 && audioMasterCanDo == 37 && audioMasterUpdateDisplay == 42 &&
  audioMasterBeginEdit == 43 && audioMasterEndEdit == 44 &&
  audioMasterGetInputSpeakerArrangement == 49, "host opcodes");

} // namespace AVstSdk

#pragma pack(pop)
