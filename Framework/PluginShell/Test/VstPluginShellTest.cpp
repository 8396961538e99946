// The VST binding with small stand-in roles, driven through its effect
// record by the test host.

#include "Framework/PluginShell/Source/VstPluginShell.h"
#include "Framework/PluginShell/Source/VstPluginShellEditor.h"

#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Document/Test/DocumentTestSupport.h"
#include "Framework/PluginShell/Test/VstTestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

using namespace AVstSdk;

namespace {

// Four parameters, each its own observable value; can be told to throw.
class TStandInDocument : public TAudioPluginShell::TDocument
{
public:
  // Sizes both mValues and the text table in ParameterValueToText, so a new parameter needs a text
  // there too.
  enum { kParameters = 4 };

  TStandInDocument()
  {
    PrepareMemberRegistration();
    for (int i = 0; i < kParameters; ++i)
    {
      // The keys are numbered from the index, "mValue0" to "mValue3", so that no two members share
      // one.
      AddMember(&mValues[i], SMemberNameToKey(TString("mValue") + TString(std::to_string(i).c_str())),
        kSave);
    }
    UpdateXmlElementName();
  }

  // Packs version 2.1.3 with one byte each for the lower parts: 131072 + 256 + 3 = 131331.
  int Version() const override { return 2 * 65536 + 1 * 256 + 3; }
  int32_t UniqueId() const override { return 0x5A76346B; }
  bool IsInstrument() const override { return false; }
  int NumberOfPrograms() const override { return 2; }
  int GetActiveProgramIndex() const override { return mProgram; }
  void SetActiveProgramIndex(int Index) override
  {
    // Throws before the first notification, so a failed change leaves mProgram as it was and
    // observers hear nothing.
    Throw();
    mProgramObservable.NotifyWillChange();
    mProgram = Index;
    mProgramObservable.NotifyChanged();
  }
  TObservable* ActiveProgramObservable() override { return &mProgramObservable; }
  TString ProgramName(int Index) const override { return TString("P"); }
  void SetProgramName(int Index, const TString& Name) override { }
  TObservable* ProgramNamesChangedBang() override { return nullptr; }
  int NumberOfParameters() const override { return kParameters; }
  float ParameterValue(int Index) const override
  {
    Throw();
    return mValues[Index].Value();
  }
  void SetParameterValue(int Index, float Value) override
  {
    Throw();
    mValues[Index].SetValue(Value);
  }
  // The value is its own edit bang, so a test that calls SetValue on mValues acts like an edit
  // made in the editor.
  TObservable* ParameterEditBang(int Index) override { return &mValues[Index]; }
  TObservable* AllParametersChangedBang() override { return nullptr; }
  TObservable* HostDisplayChangedBang() override { return nullptr; }
  TString ParameterValueToText(int Index, float Value) const override
  {
    // One text per case of unit removal: a plain unit, a label at the front, leading spaces, and
    // an ending that merely resembles the label.
    static const char* const kTexts[kParameters] = { "1 dB", "dB down", "  -6 dB", "4 dBs" };
    return TString(kTexts[Index]);
  }
  bool ParameterTextToValue(int Index, const TString& Text, float& Value) const override
  {
    return false;
  }
  std::pair<TString, TString> ParameterNameAndLabel(int Index) const override
  {
    return std::make_pair(TString("Gain"), TString("dB"));
  }
  void GetBankChunk(TArray<char>& Chunk) override
  {
    Throw();
    Chunk.SetSize(3);
  }
  void SetBankChunk(const TArray<char>& Chunk) override
  {
    // Set before the throw, so a test can tell a call that arrived and failed from one that never
    // came.
    mChunkFlagSeen = true;
    Throw();
  }
  void GetProgramChunk(TArray<char>& Chunk) override { Chunk.SetSize(0); }
  void SetProgramChunk(const TArray<char>& Chunk) override { }

  // Called first by the methods whose failure the tests provoke; mThrow is off by default and
  // switches all of them together.
  void Throw() const
  {
    if (mThrow)
    {
      throw std::runtime_error("stand-in failure");
    }
  }

  TObservableBaseType<float> mValues[kParameters];
  TObservable mProgramObservable;
  int mProgram = 0;
  bool mThrow = false;
  bool mChunkFlagSeen = false;
};

// Passes audio through; remembers block sizes, MIDI and transport.
class TStandInEngine : public TAudioPluginShell::TEngine
{
public:
  explicit TStandInEngine(TAudioPluginShell::TDocument* pDocument)
    : TAudioPluginShell::TEngine(pDocument)
  {
  }

  void OnNumberOfInputsChanged(int Pairs) override { }
  void OnNumberOfOutputsChanged(int Pairs) override { }
  void OnSampleRateChanged(int SampleRate) override { }
  void OnBlockSizeChanged(int Frames) override { }

  bool AcceptsMidiInput() const override { return true; }
  int Latency() const override { return mLatency; }

  void Process(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
    const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
    const TTransportInfo* pTransport) override
  {
    // Throws before any output is written, so whatever the buffers hold afterwards did not come
    // from this engine.
    if (mThrow)
    {
      throw std::runtime_error("stand-in engine failure");
    }
    // One entry per call, so the list shows how the shell divided a host block.
    mFrames.push_back(Frames);
    mHadTransport = pTransport != nullptr;
    if (pTransport)
    {
      // Without a transport the previous copy stays, so mHadTransport has to be checked before
      // mTransport is trusted.
      mTransport = *pTransport;
    }
    for (int i = 0; i < Frames; ++i)
    {
      // Uses the first stereo pair alone, so there must be at least one pair on either side.
      LeftOutputs[0][i] = LeftInputs[0][i];
      RightOutputs[0][i] = RightInputs[0][i];
    }
  }

  void ScheduleMidiEvents(const TMidiEventList& Events) override
  {
    // Holds the events of the latest call and does not add up over several.
    mScheduled.clear();
    for (int i = 0; i < Events.Size(); ++i)
    {
      mScheduled.push_back(Events[i]);
    }
  }

  std::vector<int> mFrames;
  std::vector<TMidiEvent> mScheduled;
  bool mHadTransport = false;
  TTransportInfo mTransport;
  bool mThrow = false;
  int mLatency = 0;
};

// The entry point is a plain function that can return just the effect record, so it leaves its
// objects here for SetUp to pick up. Each new instance overwrites them.
TVstPluginShell* spNewShell = nullptr;
TStandInDocument* spDocument = nullptr;
TStandInEngine* spEngine = nullptr;

AEffect* VSTCALLBACK gStandInEntry(audioMasterCallback HostCallback)
{
  // Created in order of dependence: the engine takes the document, and the shell takes both. The
  // last argument is null, so there is no fourth role.
  spDocument = new TStandInDocument();
  spEngine = new TStandInEngine(spDocument);
  spNewShell = new TVstPluginShell(HostCallback, spDocument, spEngine, nullptr);
  // The caller receives an AEffect and not the counted shell, so the reference is taken here on
  // its behalf.
  spNewShell->IncRef();
  return spNewShell->getAeffect();
}

class TVstPluginShellTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The core and the document types must be ready before Instantiate, because the entry point
    // builds a document that registers its members at once.
    mCore.emplace(TDocumentTestCore::kAllCoreTypes);
    DocumentTypesInit();
    ASSERT_TRUE(mHost.Instantiate(gStandInEntry)) << mHost.LastError();
    mpShell = spNewShell;
    mpDocument = spDocument;
    mpEngine = spEngine;
  }

  void TearDown() override
  {
    // Undoes SetUp in reverse. The effect is closed first, while the types and the core it was
    // built on still exist.
    EXPECT_EQ(mHost.Close(), 1);
    // Runs commands still queued after the close, which must happen before the core goes away.
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    DocumentTypesExit();
    mCore.reset();
  }

  std::optional<TDocumentTestCore> mCore;
  TVstTestHost mHost;
  TVstPluginShell* mpShell = nullptr;
  TStandInDocument* mpDocument = nullptr;
  TStandInEngine* mpEngine = nullptr;
};

} // namespace

// -------------------------------------------------------------------------------------------------

TEST_F(TVstPluginShellTest, EditorEditsBecomeOneGesturePerParameter)
{
  // Records are cleared after the start, so the counts below cover the edits alone.
  mHost.Start();
  mHost.ClearRecords();

  // Outside a maneuver: nothing goes to the host.
  mpDocument->mValues[1].SetValue(0.3f);
  EXPECT_EQ(mHost.CallbackCount(audioMasterAutomate), 0);

  mpDocument->OnBeginManeuver();
  mpDocument->mValues[1].SetValue(0.4f);
  mpDocument->mValues[1].SetValue(0.5f);
  mpDocument->mValues[2].SetValue(0.6f);
  mpDocument->OnEndManeuver();

  // Two parameters were touched, hence two begin and end pairs, but each of the three SetValue
  // calls is automated: 0.4 and 0.5 for parameter 1, then 0.6 for parameter 2.
  EXPECT_EQ(mHost.CallbackCount(audioMasterBeginEdit), 2);
  EXPECT_EQ(mHost.CallbackCount(audioMasterAutomate), 3);
  EXPECT_EQ(mHost.CallbackCount(audioMasterEndEdit), 2);
  const auto Automations = mHost.Callbacks({ audioMasterAutomate });
  ASSERT_EQ(Automations.size(), 3u);
  // Entry 1 is the second edit of parameter 1.
  EXPECT_EQ(Automations[1].mIndex, 1);
  EXPECT_FLOAT_EQ(Automations[1].mOpt, 0.5f);

  // Host changes are never sent back, not even inside a maneuver.
  mHost.ClearRecords();
  mpDocument->OnBeginManeuver();
  // Beyond the range on purpose: the document is expected to receive 1.7 limited to 1.0.
  mHost.SetParameter(0, 1.7f);
  mpDocument->OnEndManeuver();
  EXPECT_FLOAT_EQ(mpDocument->mValues[0].Value(), 1.0f);
  EXPECT_EQ(mHost.CallbackCount(audioMasterAutomate), 0);
  EXPECT_EQ(mHost.CallbackCount(audioMasterBeginEdit), 0);
}

TEST_F(TVstPluginShellTest, ProgramChangesFromTheHostAreNotReportedBack)
{
  mHost.ClearRecords();
  mHost.Dispatch(effSetProgram, 0, 1);
  EXPECT_EQ(mHost.Dispatch(effGetProgram), 1);
  EXPECT_EQ(mHost.CallbackCount(audioMasterUpdateDisplay), 0);
  // This change starts in the document and not in a host call, so the host has to be told, exactly
  // once.
  mpDocument->SetActiveProgramIndex(0);
  EXPECT_EQ(mHost.CallbackCount(audioMasterUpdateDisplay), 1);
}

TEST_F(TVstPluginShellTest, DisplayTextLosesItsUnit)
{
  EXPECT_EQ(mHost.ParameterDisplay(0), "1");
  EXPECT_EQ(mHost.ParameterLabel(0), "dB");
  // The document's text is "  -6 dB"; the leading spaces go together with the unit.
  EXPECT_EQ(mHost.ParameterDisplay(2), "-6");

  // A text that does not end with the label is handed over whole.
  EXPECT_EQ(mHost.ParameterDisplay(1), "dB down");
  EXPECT_EQ(mHost.ParameterDisplay(3), "4 dBs");
}

TEST_F(TVstPluginShellTest, MidiEventsReachTheEngineWithTheirOffsets)
{
  mHost.Start();
  VstMidiEvent Note = TVstTestHost::SMidiEvent(100, 0x90, 60, 100);
  VstMidiSysexEvent SysEx {};
  SysEx.type = kVstSysExType;
  SysEx.byteSize = sizeof(SysEx);
  // A SysEx event alone is accepted with 1 but leaves nothing for the engine.
  EXPECT_EQ(mHost.ProcessEvents({ (VstEvent*)&SysEx }), 1);
  EXPECT_TRUE(mpEngine->mScheduled.empty());

  // The SysEx event in front must not hide the note behind it or shift its place in the list.
  EXPECT_EQ(mHost.ProcessEvents({ (VstEvent*)&SysEx, (VstEvent*)&Note }), 1);
  ASSERT_EQ(mpEngine->mScheduled.size(), 1u);
  EXPECT_EQ(mpEngine->mScheduled[0].mStatus, 0x90);
  EXPECT_EQ(mpEngine->mScheduled[0].mData1, 60);
  EXPECT_EQ(mpEngine->mScheduled[0].mData2, 100);
  EXPECT_EQ(mpEngine->mScheduled[0].mSampleOffset, 100);

  // More than the reserved 512 in one call.
  std::vector<VstMidiEvent> Many(700, Note);
  // All 700 events must arrive in a single ScheduleMidiEvents call, since the engine forgets the
  // earlier list on each call.
  EXPECT_EQ(mHost.SendMidi(Many), 1);
  EXPECT_EQ(mpEngine->mScheduled.size(), 700u);
}

TEST_F(TVstPluginShellTest, OutgoingMidiGoesInBatchesOf512)
{
  TAudioPluginShell::TEngine::TMidiEventList Events;
  for (int i = 0; i < 1300; ++i)
  {
    Events.Append(TAudioPluginShell::TEngine::TMidiEvent { 0x90, (uint8_t)(i % 128), 1, i });
  }
  mpShell->SendMidiEvents(Events);
  // 1300 = 512 + 512 + 276.
  EXPECT_EQ(mHost.SentEventBatches(), (std::vector<int> { 512, 512, 276 }));
  ASSERT_EQ(mHost.SentMidiEvents().size(), 1300u);
  // The offset runs on through all batches and does not restart at 0 in the third.
  EXPECT_EQ(mHost.SentMidiEvents()[1299].deltaFrames, 1299);

  // An empty list must not send an empty batch, so the count stays at the 3 from before.
  mpShell->SendMidiEvents(TAudioPluginShell::TEngine::TMidiEventList());
  EXPECT_EQ(mHost.SentEventBatches().size(), 3u);
}

TEST_F(TVstPluginShellTest, TimeInformationFillsTheTransport)
{
  mHost.Start(48000.0f, 256);
  TVstAudioBuffers Buffers(2, 2, 64);

  // Holds the position still, so that the block processed below sees exactly the 8.0 set here.
  mHost.SetAdvanceTransport(false);
  mHost.SetTransport(120.0, 8.0, false, 3, 4);
  // With the recording flag set, the engine is expected to see mPlaying as true.
  mHost.TimeInfo().flags |= kVstTransportRecording;
  mHost.ProcessReplacing(Buffers);
  ASSERT_TRUE(mpEngine->mHadTransport);
  const TTransportInfo& rInfo = mpEngine->mTransport;
  EXPECT_TRUE(rInfo.IsValid(0x23 | 0x80 | TTransportInfo::kTempoValid |
    TTransportInfo::kTimeSignatureValid | TTransportInfo::kMusicalPositionValid |
    TTransportInfo::kSamplePositionValid));
  EXPECT_TRUE(rInfo.mPlaying);
  EXPECT_EQ(rInfo.mSampleRate, 48000);
  // This is the block size given to Start, not the 64 frames of the buffers.
  EXPECT_EQ(rInfo.mBlockSize, 256);
  EXPECT_FLOAT_EQ(rInfo.mTempo, 120.0f);
  EXPECT_EQ(rInfo.mTimeSignatureNumerator, 3);
  EXPECT_DOUBLE_EQ(rInfo.mMusicalPosition, 8.0);

  // Values that cannot be used must lose their valid flag: a tempo of 10000 and a denominator of 0
  // are withheld from the engine.
  mHost.TimeInfo().tempo = 10000.0;
  mHost.TimeInfo().timeSigDenominator = 0;
  mHost.ProcessReplacing(Buffers);
  EXPECT_FALSE(mpEngine->mTransport.mFlags & TTransportInfo::kTempoValid);
  EXPECT_FALSE(mpEngine->mTransport.mFlags & TTransportInfo::kTimeSignatureValid);

  // When the host has no time record, the engine gets a null transport and not an empty one.
  mHost.SetTimeInfoAvailable(false);
  mHost.ProcessReplacing(Buffers);
  EXPECT_FALSE(mpEngine->mHadTransport);
}

TEST_F(TVstPluginShellTest, LongHostBlocksAreProcessedInEngineSizedChunks)
{
  mHost.Start(44100.0f, 64);
  // 1000 frames do not divide by 64: fifteen full chunks make 960 and leave 40. The test fixes the
  // upper limit and the sum, not the exact division.
  TVstAudioBuffers Buffers(2, 2, 1000);
  for (int i = 0; i < 1000; ++i)
  {
    Buffers.Input(0)[i] = (float)i / 1000.0f;
    Buffers.Input(1)[i] = -(float)i / 1000.0f;
  }
  // The inputs lie between -1 and 1, so a sample left at 7 shows a gap in the processing.
  Buffers.FillOutputs(7.0f);
  mpEngine->mFrames.clear();
  mHost.ProcessReplacing(Buffers);
  int Total = 0;
  for (int Frames : mpEngine->mFrames)
  {
    EXPECT_LE(Frames, 64);
    Total += Frames;
  }
  EXPECT_EQ(Total, 1000);
  for (int i = 0; i < 1000; ++i)
  {
    ASSERT_FLOAT_EQ(Buffers.Output(0)[i], Buffers.Input(0)[i]) << i;
    ASSERT_FLOAT_EQ(Buffers.Output(1)[i], Buffers.Input(1)[i]) << i;
  }
}

// The engine's channel lists are kept from call to call: after new scale
// buffers they must name the new ones (stale ones would be freed memory).
TEST_F(TVstPluginShellTest, ChannelListsFollowNewScaleBuffers)
{
  mHost.Start(44100.0f, 64);
  // Starts at the current size, then grows, then shrinks, so the lists are checked after changes
  // in both directions.
  for (const int BlockSize : { 64, 256, 32 })
  {
    SCOPED_TRACE(BlockSize);
    mpEngine->SetBlockSize(BlockSize);
    // 300 frames exceed the largest block size, so the first chunk is a full one in every round
    // and front() can be compared with BlockSize.
    TVstAudioBuffers Buffers(2, 2, 300);
    for (int i = 0; i < 300; ++i)
    {
      // BlockSize shifts the left signal, so results of an earlier round would not match this one.
      Buffers.Input(0)[i] = (float)(i + BlockSize) / 1000.0f;
      Buffers.Input(1)[i] = -(float)i / 1000.0f;
    }
    Buffers.FillOutputs(7.0f);
    mpEngine->mFrames.clear();
    mHost.ProcessReplacing(Buffers);
    ASSERT_FALSE(mpEngine->mFrames.empty());
    EXPECT_EQ(mpEngine->mFrames.front(), BlockSize);
    for (int i = 0; i < 300; ++i)
    {
      ASSERT_FLOAT_EQ(Buffers.Output(0)[i], Buffers.Input(0)[i]) << i;
      ASSERT_FLOAT_EQ(Buffers.Output(1)[i], Buffers.Input(1)[i]) << i;
    }
  }
}

TEST_F(TVstPluginShellTest, BothProcessCallsReportANewLatency)
{
  mHost.Start();
  TVstAudioBuffers Buffers(2, 2, 64);
  const struct
  {
    const char* mName;
    bool mAccumulate;
    // The latency starts at 0 and the two cases differ, so each of them is a real change; with
    // equal values the second would have nothing to report.
    int mLatency;
  } Cases[] = { { "replacing", false, 32 }, { "accumulating", true, 96 } };

  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mName);
    mHost.ClearRecords();
    mpEngine->mLatency = Case.mLatency;
    if (Case.mAccumulate)
    {
      mHost.ProcessAccumulating(Buffers);
    }
    else
    {
      mHost.ProcessReplacing(Buffers);
    }
    // The effect record already holds the new delay when the process call returns; the notice to
    // the host waits for the command queue.
    EXPECT_EQ(mHost.Effect()->initialDelay, Case.mLatency);

    // The host hears of it on the GUI thread.
    EXPECT_EQ(mHost.CallbackCount(audioMasterIOChanged), 0);
    // Runs the queued commands on this thread, which plays the GUI thread here.
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    EXPECT_EQ(mHost.CallbackCount(audioMasterIOChanged), 1);
  }
}

TEST_F(TVstPluginShellTest, ExceptionsNeverReachTheHost)
{
  mHost.Start();
  mpDocument->mThrow = true;
  EXPECT_EQ(mHost.GetParameter(0), 0.0f);
  mHost.SetParameter(0, 0.5f);
  EXPECT_EQ(mHost.Dispatch(effSetProgram, 0, 1), 0);
  EXPECT_EQ(mpDocument->mProgram, 0);
  // Starts at -1, so the 0 expected below must have been written by the call.
  VstIntPtr Size = -1;
  mHost.GetChunk(false, &Size);
  EXPECT_EQ(Size, 0);
  EXPECT_EQ(mHost.SetChunk(std::vector<char>(10, 'x'), false), 0);
  // The 0 above comes from the document's exception and not from a chunk refused before it got
  // there.
  EXPECT_TRUE(mpDocument->mChunkFlagSeen);
  mpDocument->mThrow = false;

  // The flags raised around the failing calls are down again: editor edits
  // are reported as before.
  mHost.ClearRecords();
  mpDocument->OnBeginManeuver();
  mpDocument->mValues[0].SetValue(0.25f);
  mpDocument->OnEndManeuver();
  EXPECT_EQ(mHost.CallbackCount(audioMasterAutomate), 1);

  mpEngine->mThrow = true;
  TVstAudioBuffers Buffers(2, 2, 128);
  // Input and output are both filled with nonzero values, so silence can be neither a passed
  // signal nor an untouched buffer; the shell must have cleared the output after the failure.
  Buffers.Input(0).assign(128, 0.5f);
  Buffers.FillOutputs(3.0f);
  mHost.ProcessReplacing(Buffers);
  EXPECT_TRUE(std::all_of(Buffers.Output(0).begin(), Buffers.Output(0).end(),
    [](float Sample) { return Sample == 0.0f; }));
  // Switched off again so that closing in TearDown runs without the provoked failure.
  mpEngine->mThrow = false;
}

TEST(TVstEditorTest, HostForcedFocusBecomesTheGluesInputFocusFlag)
{
  // The shell's word has "ForceSettingFocus" as bit 1; the glue asks for
  // the X input focus with its bit 0 and ignores its other bits.
  const struct
  {
    int mHostFlags;
    unsigned int mGlueFlags;
  } Cases[] = { { 0, 0 }, { 2, 1 }, { 1, 0 }, { 3, 1 }, { ~2, 0 } };
  // The host's 2 gives 1 and its 3 gives 1 as well, as bit 0 does not count. ~2 sets every bit but
  // the one that matters and gives 0.
  for (const auto& Case : Cases)
  {
    EXPECT_EQ(TVstPluginShell::TVstEditor::SWindowGlueFlags(Case.mHostFlags), Case.mGlueFlags)
      << Case.mHostFlags;
  }
}
