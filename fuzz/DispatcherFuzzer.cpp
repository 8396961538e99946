// Random calls of the effect record's entries, as a careless but not
// malicious host makes them: any opcode, index, value and float, with the
// pointer always to a record or buffer of the kind the opcode expects;
// parameters set to NaN, infinities and values far outside 0 to 1, indexes
// out of range, and audio of 1 to 4096 frames in between, whose output must
// stay finite.

#include "fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace
{
  // Bounds the time one input can take; the loop at the end stops sooner when the bytes run out.
  constexpr int kMaxCallsPerInput = 64;
  constexpr size_t kTextBufferSize = 512;
  // Upper end of the channel count that SArrangement draws, and the room it allocates, so a record
  // never claims more speakers than it holds.
  constexpr int kMaxSpeakers = 32;

  // Reads four characters without looking for a terminator, so the text must have at least four.
  VstInt32 SCharCode(const char* pText)
  {
    return gVstFourCharConstant(pText[0], pText[1], pText[2], pText[3]);
  }

  // Indexes and values around every edge the plug-in has.
  VstInt32 SInteger(FuzzedDataProvider& rData, TFuzzHost& rHost)
  {
    // Cases 0 to 12 take thirteen of the sixteen draws; 13, 14 and 15 fall to the default and give
    // any 32-bit number. Once the data has run out the provider returns the low end of a range, so
    // the draw is 0 and the result -1.
    switch (rData.ConsumeIntegralInRange(0, 15))
    {
      case 0: return -1;
      case 1: return 0;
      case 2: return 1;
      case 3: return rHost.NumParams() - 1;
      // One past the last parameter, the first index that must be refused; case 6 does the same
      // for programs.
      case 4: return rHost.NumParams();
      case 5: return rHost.NumPrograms() - 1;
      case 6: return rHost.NumPrograms();
      case 7: return std::numeric_limits<VstInt32>::min();
      case 8: return std::numeric_limits<VstInt32>::max();
      case 9: return -10;
      case 10: return 10;
      case 11: return rData.ConsumeIntegralInRange(0, 127);
      case 12: return rData.ConsumeIntegralInRange(-1, rHost.NumParams());
      default: return rData.ConsumeIntegral<VstInt32>();
    }
  }

  // One draw in eight takes the full width of a pointer, which on 64-bit builds reaches values
  // that are lost when cut to VstInt32. The rest reuse the edge values of SInteger.
  VstIntPtr SValue(FuzzedDataProvider& rData, TFuzzHost& rHost)
  {
    if (rData.ConsumeIntegralInRange(0, 7) == 0)
    {
      return rData.ConsumeIntegral<VstIntPtr>();
    }
    return SInteger(rData, rHost);
  }

  // Twelve draws in sixteen give a fixed special value, one gives a raw bit pattern and three an
  // ordinary value of 0 to 1, so that normal settings still occur between the extremes.
  float SFloat(FuzzedDataProvider& rData)
  {
    switch (rData.ConsumeIntegralInRange(0, 15))
    {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return std::numeric_limits<float>::infinity();
      case 2: return -std::numeric_limits<float>::infinity();
      case 3: return -10.0f;
      case 4: return 10.0f;
      case 5: return 0.0f;
      case 6: return 1.0f;
      case 7: return -0.0f;
      // Compares equal to 0.0f but carries the sign bit, so it passes a "less than zero" test.
      case 8: return std::numeric_limits<float>::denorm_min();
      case 9: return std::numeric_limits<float>::max();
      case 10: return -std::numeric_limits<float>::max();
      case 11: return 44100.0f;
      case 12:
      {
        // Any 32 bits taken as a float, which also reaches NaNs with other payloads and denormals
        // of either sign. The memcpy reinterprets the bits without breaking the aliasing rules.
        const uint32_t Bits = rData.ConsumeIntegral<uint32_t>();
        float Value;
        std::memcpy(&Value, &Bits, sizeof(Value));
        return Value;
      }
      default: return rData.ConsumeProbability<float>();
    }
  }

  // Zero-terminated text of up to Limit - 1 characters, in a buffer of Size.
  std::unique_ptr<char[]> SText(FuzzedDataProvider& rData, size_t Size, size_t Limit)
  {
    // The parentheses zero the buffer, and that is where the terminator comes from: with Size and
    // Limit both 256, at most 255 characters are copied and the last byte stays 0. Limit must be
    // at least 1 and no larger than Size. The random text may hold zeros itself and then reads as
    // a shorter string.
    std::unique_ptr<char[]> pText(new char[Size]());
    const std::string Text = rData.ConsumeRandomLengthString(Limit - 1);
    std::memcpy(pText.get(), Text.data(), Text.size());
    return pText;
  }

  std::unique_ptr<char[]> SCanDoText(FuzzedDataProvider& rData)
  {
    static const char* const kTexts[] = { "receiveVstEvents", "receiveVstMidiEvent",
      "receiveVstMidiEvents", "sendVstEvents", "sendVstMidiEvent", "sendVstMidiEvents",
      "receiveVstTimeInfo", "canSerializeParameters", "openCloseAnyThread", "midiProgramNames",
      "conformsToWindowRules", "supportsViewDpiScaling", "bypass", "offline", "" };
    const size_t Count = sizeof(kTexts) / sizeof(kTexts[0]);
    // The range includes Count, one past the last text, and that extra pick stands for random
    // text.
    const size_t Pick = rData.ConsumeIntegralInRange<size_t>(0, Count);
    if (Pick == Count)
    {
      return SText(rData, kTextBufferSize, kTextBufferSize);
    }
    // Exactly as long as the text and its terminator, so a read beyond the end leaves the
    // allocation, where a memory checker can see it.
    std::unique_ptr<char[]> pText(new char[std::strlen(kTexts[Pick]) + 1]);
    std::strcpy(pText.get(), kTexts[Pick]);
    return pText;
  }

  // A speaker arrangement record with room for kMaxSpeakers speakers.
  std::unique_ptr<char[]> SArrangement(FuzzedDataProvider& rData)
  {
    // The record type already has eight speakers, so 24 more make room for 32.
    const size_t Size = sizeof(VstSpeakerArrangement) +
      (kMaxSpeakers - 8) * sizeof(VstSpeakerProperties);
    std::unique_ptr<char[]> pRecord(new char[Size]());
    VstSpeakerArrangement* pArrangement = (VstSpeakerArrangement*)pRecord.get();
    pArrangement->type = rData.ConsumeIntegralInRange(-2, 30);
    // The count may be negative or above eight, yet a plug-in that reads as many speakers as it is
    // told stays inside the record.
    pArrangement->numChannels = rData.ConsumeIntegralInRange(-1, kMaxSpeakers);
    return pRecord;
  }

  // Reads the whole record, so that a pointer to freed or foreign memory shows.
  void STouchArrangement(const VstSpeakerArrangement* pArrangement)
  {
    if (!pArrangement)
    {
      return;
    }
    // Volatile, so that the compiler has to keep the reads although the sum is not used.
    volatile int Sum = pArrangement->type;
    const int Channels = pArrangement->numChannels;
    // Must come before the loop: the speakers array has eight entries, and a larger count would
    // send the loop past them.
    MORVEX_FUZZ_CHECK(Channels >= 0 && Channels <= 8);
    for (int i = 0; i < Channels; ++i)
    {
      Sum = Sum + pArrangement->speakers[i].type;
    }
    (void)Sum;
  }

  // MIDI and other events for the next block of Frames, then the block.
  void SProcessWithEvents(FuzzedDataProvider& rData, TFuzzHost& rHost, int Frames)
  {
    rHost.MakeReadyToProcess();
    // Cut before the events are drawn, because their offsets are taken from 0 to Frames - 1 and
    // have to lie inside the block that is then processed. The range needs at least one frame.
    if (Frames > rHost.BlockSize())
    {
      Frames = rHost.BlockSize();
    }

    const int Count = rData.ConsumeIntegralInRange(0, 8);
    // All three vectors get their full size here and never grow, since the slots and sysexDump
    // keep pointers into them. Event i uses either Midi[i] or Sysex[i]; the other entry stays
    // unused.
    std::vector<VstMidiEvent> Midi((size_t)Count);
    std::vector<VstMidiSysexEvent> Sysex((size_t)Count);
    std::vector<std::vector<char>> Dumps((size_t)Count);
    // Room for eight pointers on top of the record itself, enough for the highest Count.
    std::unique_ptr<char[]> pRecord(new char[sizeof(VstEvents) + 8 * sizeof(VstEvent*)]());
    VstEvents* pEvents = (VstEvents*)pRecord.get();
    VstEvent** ppSlots = pEvents->events;
    pEvents->numEvents = Count;
    for (int i = 0; i < Count; ++i)
    {
      const int Delta = rData.ConsumeIntegralInRange(0, Frames - 1);
      const int Kind = rData.ConsumeIntegralInRange(0, 5);
      if (Kind == 0)
      {
        VstMidiSysexEvent& rEvent = Sysex[(size_t)i];
        std::memset(&rEvent, 0, sizeof(rEvent));
        Dumps[(size_t)i] = rData.ConsumeBytes<char>(rData.ConsumeIntegralInRange(1, 32));
        // ConsumeBytes returns fewer bytes than asked for when the data ends, possibly none; one
        // byte is kept so that sysexDump points at real memory.
        Dumps[(size_t)i].resize(std::max<size_t>(Dumps[(size_t)i].size(), 1));
        rEvent.type = kVstSysExType;
        rEvent.byteSize = sizeof(VstMidiSysexEvent);
        rEvent.deltaFrames = Delta;
        rEvent.dumpBytes = (VstInt32)Dumps[(size_t)i].size();
        rEvent.sysexDump = Dumps[(size_t)i].data();
        ppSlots[i] = (VstEvent*)&rEvent;
      }
      else
      {
        VstMidiEvent& rEvent = Midi[(size_t)i];
        std::memset(&rEvent, 0, sizeof(rEvent));
        // Mostly notes, scene switches and controllers, sometimes other kinds.
        rEvent.type = (Kind == 1) ? rData.ConsumeIntegralInRange(2, 5) : kVstMidiType;
        rEvent.byteSize = sizeof(VstMidiEvent);
        rEvent.deltaFrames = Delta;
        static const uint8_t kStatus[] = { 0x90, 0x80, 0xB0, 0xE0, 0xC0, 0xF8, 0xFA, 0xFC };
        // Half of the statuses combine a listed kind with a random low nibble: 0x90 with 3 gives
        // 0x93, a note on the fourth channel, while the 0xF8 entry lands somewhere in 0xF8 to
        // 0xFF. The other half are any byte, including ones below 0x80 that are no status at all.
        const uint8_t Status = rData.ConsumeBool()
          ? (uint8_t)(kStatus[rData.ConsumeIntegralInRange(0, 7)] |
              rData.ConsumeIntegralInRange(0, 15))
          : rData.ConsumeIntegral<uint8_t>();
        rEvent.midiData[0] = (char)Status;
        rEvent.midiData[1] = (char)rData.ConsumeIntegralInRange(0, 127);
        rEvent.midiData[2] = (char)rData.ConsumeIntegralInRange(0, 127);
        ppSlots[i] = (VstEvent*)&rEvent;
      }
    }
    // The events go in ahead of the audio they belong to. Records, dumps and slots are locals that
    // live until this function returns, so a plug-in that keeps the pointers until the block is
    // processed still reads valid memory.
    rHost.Dispatch(effProcessEvents, 0, 0, pEvents, 0.0f);
    rHost.Process(Frames, rData.ConsumeIntegral<uint32_t>());
  }

  // Changes the host's time record in place for the calls that follow. The flags are assigned
  // afresh, so playing or cycling from an earlier call does not linger.
  void SSetTransport(FuzzedDataProvider& rData, TFuzzHost& rHost)
  {
    VstTimeInfo& rInfo = rHost.TimeInfo();
    rInfo.flags = kVstTransportChanged | kVstTempoValid | kVstTimeSigValid | kVstBarsValid;
    if (rData.ConsumeBool())
    {
      rInfo.flags |= kVstTransportPlaying;
    }
    // Left out in one draw of eight; ppqPos is filled in below all the same, so a position without
    // its valid flag occurs too.
    if (rData.ConsumeIntegralInRange(0, 7) != 0)
    {
      rInfo.flags |= kVstPpqPosValid;
    }
    if (rData.ConsumeBool())
    {
      rInfo.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    rInfo.tempo = rData.ConsumeFloatingPointInRange(1.0, 999.0);
    // Either any position, also before zero as in a pre-roll, or one exactly on a sixteenth-note
    // step from 0 to 16 quarter notes, where step boundaries are hit precisely.
    rInfo.ppqPos = rData.ConsumeBool() ? rData.ConsumeFloatingPointInRange(-4.0, 1.0e6)
                                       : (double)rData.ConsumeIntegralInRange(0, 64) * 0.25;
    // Rounds down to a multiple of four quarter notes: 9.25 gives 8. With floor, positions before
    // zero work as well: -1.5 gives -4, where truncation would give 0, a bar start after the
    // position.
    rInfo.barStartPos = std::floor(rInfo.ppqPos / 4.0) * 4.0;
    rInfo.cycleStartPos = (double)rData.ConsumeIntegralInRange(0, 16);
    // The length may be 0, which makes a cycle that ends where it starts.
    rInfo.cycleEndPos = rInfo.cycleStartPos + (double)rData.ConsumeIntegralInRange(0, 16);
    rInfo.samplePos = rData.ConsumeFloatingPointInRange(0.0, 1.0e9);
    static const int kDenominators[] = { 1, 2, 4, 8, 16, 32 };
    rInfo.timeSigNumerator = rData.ConsumeIntegralInRange(1, 32);
    rInfo.timeSigDenominator = kDenominators[rData.ConsumeIntegralInRange(0, 5)];
  }

  // Draws opcode, index, value and float first, whatever the opcode, then builds the pointer
  // argument that the opcode calls for. A new opcode needs its own case if it expects anything
  // other than a plain buffer of up to kTextBufferSize bytes.
  void SDispatch(FuzzedDataProvider& rData, TFuzzHost& rHost)
  {
    VstInt32 Opcode = rData.ConsumeIntegralInRange(0, 90);
    // One call in 32 swaps the opcode for any 32-bit number, negative ones included; nearly all of
    // those end in the default case.
    if (rData.ConsumeIntegralInRange(0, 31) == 0)
    {
      Opcode = rData.ConsumeIntegral<VstInt32>();
    }
    VstInt32 Index = SInteger(rData, rHost);
    VstIntPtr Value = SValue(rData, rHost);
    const float Opt = SFloat(rData);

    switch (Opcode)
    {
      // The host's own business: the instance stays open for the whole run,
      // and an editor needs a real parent window.
      case effOpen:
      case effClose:
      case effEditOpen:
      case effEditClose:
        return;

      case effMainsChanged:
        // Any value other than 0 resumes, negative ones too.
        if (Value)
        {
          rHost.Resume();
        }
        else
        {
          rHost.Suspend();
        }
        return;

      // Hosts change these only while the plug-in is suspended.
      case effSetSampleRate:
        rHost.Suspend();
        // Opt comes from SFloat, so the rate can be NaN, infinite, zero or negative. The host
        // notes the same number that the plug-in is given.
        rHost.NoteSampleRate(Opt);
        rHost.Dispatch(Opcode, Index, Value, nullptr, Opt);
        return;
      case effSetBlockSize:
        rHost.Suspend();
        rHost.NoteBlockSize(Value);
        rHost.Dispatch(Opcode, Index, Value, nullptr, Opt);
        return;
      case effSetBlockSizeAndSampleRate:
        rHost.Suspend();
        rHost.NoteBlockSize(Value);
        rHost.NoteSampleRate(Opt);
        rHost.Dispatch(Opcode, Index, Value, nullptr, Opt);
        return;
      case effSetSpeakerArrangement:
      {
        rHost.Suspend();
        std::unique_ptr<char[]> pInput = SArrangement(rData);
        std::unique_ptr<char[]> pOutput = SArrangement(rData);
        // The input record travels in the value argument and the output record in the pointer.
        // Whether the plug-in accepts them or not, its channel counts must afterwards lie within 0
        // to 8.
        rHost.Dispatch(Opcode, Index, (VstIntPtr)pInput.get(), pOutput.get(), Opt);
        MORVEX_FUZZ_CHECK(rHost.Effect()->numInputs >= 0 && rHost.Effect()->numInputs <= 8);
        MORVEX_FUZZ_CHECK(rHost.Effect()->numOutputs >= 0 && rHost.Effect()->numOutputs <= 8);
        return;
      }
      case effSetProcessPrecision:
        rHost.Suspend();
        rHost.Dispatch(Opcode, Index, Value, nullptr, Opt);
        return;

      case effGetSpeakerArrangement:
      {
        // Here the plug-in hands out pointers to its own records, through the value and the
        // pointer argument. Both start as null, so a call that is not answered leaves nothing to
        // read.
        VstSpeakerArrangement* pInput = nullptr;
        VstSpeakerArrangement* pOutput = nullptr;
        rHost.Dispatch(Opcode, Index, (VstIntPtr)&pInput, &pOutput, Opt);
        STouchArrangement(pInput);
        STouchArrangement(pOutput);
        return;
      }

      case effEditGetRect:
      {
        ERect* pRect = nullptr;
        // Read only if the call reports success and has set the pointer; the sum touches all four
        // fields of the plug-in's rectangle.
        if (rHost.Dispatch(Opcode, Index, Value, &pRect, Opt) && pRect)
        {
          volatile short Sum = (short)(pRect->top + pRect->left + pRect->bottom + pRect->right);
          (void)Sum;
        }
        return;
      }

      case effGetChunk:
      {
        void* pChunk = nullptr;
        const VstIntPtr Size = rHost.Dispatch(Opcode, Index, Value, &pChunk, Opt);
        MORVEX_FUZZ_CHECK(Size >= 0);
        if (Size > 0)
        {
          MORVEX_FUZZ_CHECK(pChunk != nullptr);
          // Reading the last byte shows a reported size that goes beyond the memory behind pChunk.
          volatile char Last = ((const char*)pChunk)[Size - 1];
          (void)Last;
        }
        return;
      }
      case effSetChunk:
      {
        const std::vector<char> Bytes =
          rData.ConsumeBytes<char>(rData.ConsumeIntegralInRange(0, 2048));
        // Empty either because 0 was drawn or because the data has run out. A null pointer with
        // size 0 is then tried in some cases, an empty vector through SetChunk in the others.
        if (Bytes.empty() && rData.ConsumeBool())
        {
          rHost.Dispatch(Opcode, Index, 0, nullptr, Opt);
        }
        else
        {
          rHost.SetChunk(Bytes, Index != 0);
        }
        return;
      }

      case effProcessEvents:
        SProcessWithEvents(rData, rHost, rData.ConsumeIntegralInRange(1, 4096));
        return;

      // Text from the host.
      case effSetProgramName:
      case effShellGetNextPlugin:
      {
        // At most 63 characters in a buffer of 512 bytes, which leaves space for a call that
        // writes a name back.
        std::unique_ptr<char[]> pText = SText(rData, kTextBufferSize, 64);
        rHost.Dispatch(Opcode, Index, Value, pText.get(), Opt);
        return;
      }
      case effString2Parameter:
      {
        // With a null text a host only asks whether the parameter can be set from text, so this
        // form has to be answered too.
        if (rData.ConsumeIntegralInRange(0, 7) == 0)
        {
          rHost.Dispatch(Opcode, Index, Value, nullptr, Opt);
          return;
        }
        std::unique_ptr<char[]> pText = SText(rData, kTextBufferSize, 64);
        rHost.Dispatch(Opcode, Index, Value, pText.get(), Opt);
        return;
      }
      case effCanDo:
      {
        std::unique_ptr<char[]> pText = SCanDoText(rData);
        rHost.Dispatch(Opcode, Index, Value, pText.get(), Opt);
        return;
      }
      case effVendorSpecific:
      {
        // Random numbers would hardly ever hit these codes, so three draws in four put a known
        // Index in place; the last keeps the random Index and Value.
        switch (rData.ConsumeIntegralInRange(0, 3))
        {
          case 0:
            Index = SCharCode("SerP");
            Value = rData.ConsumeBool() ? SCharCode("sCeA") : Value;
            break;
          case 1:
            Index = effGetParamDisplay;
            break;
          case 2:
            Index = effString2Parameter;
            break;
          default:
            break;
        }
        // Text of the parameter serialisation, in the 256-byte buffer those
        // calls use.
        std::unique_ptr<char[]> pText = SText(rData, 256, 256);
        rHost.Dispatch(Opcode, Index, Value, pText.get(), Opt);
        // The buffer went in with at least one zero, so this fails only if the plug-in has
        // overwritten every terminator in the 256 bytes.
        MORVEX_FUZZ_CHECK(std::memchr(pText.get(), 0, 256) != nullptr);
        return;
      }

      // Records the plug-in fills or reads.
      case effGetParameterProperties:
      {
        VstParameterProperties Properties;
        std::memset(&Properties, 0, sizeof(Properties));
        rHost.Dispatch(Opcode, Index, Value, &Properties, Opt);
        return;
      }
      case effGetInputProperties:
      case effGetOutputProperties:
      {
        VstPinProperties Properties;
        std::memset(&Properties, 0, sizeof(Properties));
        rHost.Dispatch(Opcode, Index, Value, &Properties, Opt);
        return;
      }
      case effBeginLoadBank:
      case effBeginLoadProgram:
      {
        VstPatchChunkInfo Info;
        std::memset(&Info, 0, sizeof(Info));
        Info.version = rData.ConsumeIntegralInRange(0, 2);
        // The plug-in's own ID and version are each used about half the time, so matching and
        // foreign chunks both occur, in all four combinations.
        Info.pluginUniqueID = rData.ConsumeBool() ? rHost.Effect()->uniqueID
                                                  : rData.ConsumeIntegral<VstInt32>();
        Info.pluginVersion = rData.ConsumeBool() ? rHost.Effect()->version
                                                 : rData.ConsumeIntegral<VstInt32>();
        Info.numElements = SInteger(rData, rHost);
        rHost.Dispatch(Opcode, Index, Value, &Info, Opt);
        return;
      }

      default:
      {
        // Text queries and everything else: a zeroed buffer larger than any
        // record a call of the interface passes.
        std::unique_ptr<char[]> pBuffer(new char[kTextBufferSize]());
        rHost.Dispatch(Opcode, Index, Value, pBuffer.get(), Opt);
        MORVEX_FUZZ_CHECK(std::memchr(pBuffer.get(), 0, kTextBufferSize) != nullptr);
        return;
      }
    }
  }
}

// Asks for the host before the first input, so that set-up done on the first SInstance call is not
// part of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  TFuzzHost::SInstance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
  const TFuzzInputScope Scope;
  TFuzzHost& rHost = TFuzzHost::SInstance();
  // One plug-in instance serves all inputs. Without this an input's result would depend on those
  // run before it, and a failure could not be repeated from its input alone.
  rHost.RestoreBaseline();

  FuzzedDataProvider Data(pData, Size);
  // A call during which the bytes run out still finishes, with the provider's fallback values for
  // whatever it has yet to draw.
  for (int Call = 0; Call < kMaxCallsPerInput && Data.remaining_bytes() > 0; ++Call)
  {
    // Dispatcher calls take two of the eight numbers, and so do program changes, since 6 is the
    // transport's and 7 is left... to the default together with none other.
    switch (Data.ConsumeIntegralInRange(0, 7))
    {
      case 0:
      case 1:
        SDispatch(Data, rHost);
        break;
      case 2:
        rHost.SetParameter(SInteger(Data, rHost), SFloat(Data));
        break;
      case 3:
      {
        const VstInt32 Index = SInteger(Data, rHost);
        const float Value = rHost.GetParameter(Index);
        // Any index may be asked for, but only a valid one promises a finite value of 0 to 1.
        if (Index >= 0 && Index < rHost.NumParams())
        {
          MORVEX_FUZZ_CHECK(std::isfinite(Value) && Value >= 0.0f && Value <= 1.0f);
        }
        break;
      }
      case 4:
        // Audio without events, and without the cut to BlockSize that SProcessWithEvents makes, so
        // the frame count handed to Process can exceed the announced block.
        rHost.Process(Data.ConsumeIntegralInRange(1, 4096), Data.ConsumeIntegral<uint32_t>());
        break;
      case 5:
        SProcessWithEvents(Data, rHost, Data.ConsumeIntegralInRange(1, 4096));
        break;
      case 6:
        SSetTransport(Data, rHost);
        break;
      default:
        // A program change as the host makes it, in range or not.
        rHost.Dispatch(effSetProgram, 0, SValue(Data, rHost));
        break;
    }
  }
  return 0;
}
