/*
 * Checks how a plug-in shell binds a document, an engine and an optional GUI, using small doubles
 * that write to one shared event log. The roles are built first, document before the engine and
 * GUI that hold it, and building the shell then connects all of them. Calls are followed both
 * ways: document edits and GUI resize requests travel up to the shell, while audio blocks and MIDI
 * lists go down to the engine. The log order proves when hooks run and when objects die. The
 * remaining tests pin the engine's default answers and the field types, order and flag bits of the
 * transport and MIDI records.
 */
#include "Framework/PluginShell/Source/AudioPluginShell.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace
{
  // What the doubles saw, in order.
  typedef std::vector<std::string> TEventLog;

  // ---------------------------------------------------------------------------------------------

  // A document with one undoable value; everything else answers constants.
  class TTestDocument : public TAudioPluginShell::TDocument
  {
  public:
    // The log pointer is not owned and is written to in the destructor, so the log must outlive
    // the document and everything that still holds a reference to it.
    TTestDocument(TEventLog* pLog, bool IsInstrument)
      : mpLog(pLog), mIsInstrument(IsInstrument)
    {
      PrepareMemberRegistration();
      // The tests that call CanUndo and Undo depend on kUndo here: mGain is the only member
      // registered, so it is the only value whose edits can be recorded.
      AddMember(&mGain, SMemberNameToKey("mGain"), kSave | kUndo);
      UpdateXmlElementName();
    }

    // Logged when the last reference goes, not when a test drops its own pointer.
    ~TTestDocument() override { mpLog->push_back("document released"); }

    // One byte per part below the major number: 2 * 65536 + 1 * 256 + 3 = 131331, which is
    // 0x020103, or 2.1.3.
    int Version() const override { return 2 * 65536 + 1 * 256 + 3; }
    int32_t UniqueId() const override { return 0x5A76346B; }
    // Fixed at construction; the default engine derives its input count and MIDI acceptance from
    // this answer.
    bool IsInstrument() const override { return mIsInstrument; }
    int NumberOfPrograms() const override { return 16; }
    int GetActiveProgramIndex() const override { return 0; }
    void SetActiveProgramIndex(int Index) override { }
    TObservable* ActiveProgramObservable() override { return nullptr; }
    TString ProgramName(int Index) const override { return TString(); }
    void SetProgramName(int Index, const TString& Name) override { }
    TObservable* ProgramNamesChangedBang() override { return nullptr; }
    int NumberOfParameters() const override { return 1; }
    // The index is ignored here and in SetParameterValue, so whatever index is passed reaches the
    // one gain.
    float ParameterValue(int Index) const override { return mGain.Value(); }
    void SetParameterValue(int Index, float Value) override { mGain.SetValue(Value); }
    // The value is its own observable, so whoever watches the parameter is told by the same object
    // that stores it.
    TObservable* ParameterEditBang(int Index) override { return &mGain; }
    TObservable* AllParametersChangedBang() override { return nullptr; }
    TObservable* HostDisplayChangedBang() override { return nullptr; }
    TString ParameterValueToText(int Index, float Value) const override { return TString(); }
    bool ParameterTextToValue(int Index, const TString& Text, float& Value) const override
    {
      return false;
    }
    std::pair<TString, TString> ParameterNameAndLabel(int Index) const override
    {
      return std::make_pair(TString("Gain"), TString());
    }
    void GetBankChunk(TArray<char>& Chunk) override { }
    void SetBankChunk(const TArray<char>& Chunk) override { }
    void GetProgramChunk(TArray<char>& Chunk) override { }
    void SetProgramChunk(const TArray<char>& Chunk) override { }

    TObservableBaseType<float> mGain;

  private:
    TEventLog* mpLog;
    bool mIsInstrument;
  };

  // ---------------------------------------------------------------------------------------------

  // Applies the document's gain, and keeps what the host binding handed over.
  class TTestEngine : public TAudioPluginShell::TEngine
  {
  public:
    // The base class takes the document and keeps a counted reference to it, which is why the
    // document cannot die before its engine.
    TTestEngine(TEventLog* pLog, TAudioPluginShell::TDocument* pDocument)
      : TAudioPluginShell::TEngine(pDocument), mpLog(pLog)
    {
    }

    ~TTestEngine() override { mpLog->push_back("engine released"); }

    void OnNumberOfInputsChanged(int Pairs) override { }
    void OnNumberOfOutputsChanged(int Pairs) override { }
    void OnSampleRateChanged(int SampleRate) override { }
    void OnBlockSizeChanged(int Frames) override { }

    void Process(const TList<float*>& LeftInputs, const TList<float*>& RightInputs,
      const TList<float*>& LeftOutputs, const TList<float*>& RightOutputs, int Frames,
      const TTransportInfo* pTransport) override
    {
      // The pointer is kept only to compare addresses after the call; the record belongs to the
      // caller, so its contents are copied below for later reading.
      mpTransportSeen = pTransport;
      mHadTransport = (pTransport != nullptr);
      if (pTransport)
      {
        // Skipped without a transport, so mTransportSeen then still shows the previous block's
        // record. Check mHadTransport before relying on it.
        mTransportSeen = *pTransport;
      }
      // Read once per block, so all frames of both channels get the same gain even if the
      // parameter is changed meanwhile.
      const float Gain = Document()->ParameterValue(0);
      for (int i = 0; i < Frames; ++i)
      {
        // Only the first stereo pair is handled. Each of the four lists needs at least one entry,
        // pointing to at least Frames samples. With a gain of 0.5 an input of 1000 comes out as
        // 500.
        LeftOutputs[0][i] = LeftInputs[0][i] * Gain;
        RightOutputs[0][i] = RightInputs[0][i] * Gain;
      }
    }

    // Replaces the kept list instead of adding to it, so a test sees the events of the last call
    // only.
    void ScheduleMidiEvents(const TMidiEventList& Events) override { mScheduled = Events; }

    TMidiEventList mScheduled;
    const TTransportInfo* mpTransportSeen = nullptr;
    bool mHadTransport = false;
    TTransportInfo mTransportSeen;

  private:
    TEventLog* mpLog;
  };

  // An engine that keeps every default of the role.
  class TDefaultEngine : public TAudioPluginShell::TEngine
  {
  public:
    // Takes no log, so the release of this engine leaves no trace in a test's event list.
    explicit TDefaultEngine(TAudioPluginShell::TDocument* pDocument)
      : TAudioPluginShell::TEngine(pDocument)
    {
    }

    void OnNumberOfInputsChanged(int Pairs) override { }
    void OnNumberOfOutputsChanged(int Pairs) override { }
    void OnSampleRateChanged(int SampleRate) override { }
    void OnBlockSizeChanged(int Frames) override { }
    // Leaves the output buffers untouched; tests that look at samples need TTestEngine instead.
    void Process(const TList<float*>&, const TList<float*>&, const TList<float*>&,
      const TList<float*>&, int, const TTransportInfo*) override
    {
    }
  };

  // ---------------------------------------------------------------------------------------------

  class TTestGui : public TAudioPluginShell::TGui
  {
  public:
    TTestGui(TEventLog* pLog, TAudioPluginShell::TDocument* pDocument)
      : TAudioPluginShell::TGui(pDocument), mpLog(pLog)
    {
    }

    // Runs before the base class gives up its document reference, so this entry comes ahead of the
    // document's even if the GUI was the last to hold it.
    ~TTestGui() override { mpLog->push_back("gui released"); }

  private:
    TEventLog* mpLog;
  };

  // ---------------------------------------------------------------------------------------------

  // A host binding that writes down what the roles ask of it.
  class TTestShell : public TAudioPluginShell
  {
  public:
    // The GUI may be null. The base constructor does the connecting, so the roles can reach this
    // shell as soon as it is built.
    TTestShell(TEventLog* pLog, TDocument* pDocument, TEngine* pEngine, TGui* pGui)
      : TAudioPluginShell(pDocument, pEngine, pGui), mpLog(pLog)
    {
    }

    // A derived destructor body runs before the base destructor. This entry therefore precedes
    // those of roles that die because the base shell lets go of them.
    ~TTestShell() override { mpLog->push_back("shell destructor"); }

    bool ResizeWindow(const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize) override
    {
      // Written before the answer is given, so refused requests show up too. A request from
      // 640x480 to 320x240 reads "resize 640x480 -> 320x240".
      mpLog->push_back("resize " + std::to_string(CurrentSize.X()) + "x" +
        std::to_string(CurrentSize.Y()) + " -> " + std::to_string(RequestedSize.X()) + "x" +
        std::to_string(RequestedSize.Y()));
      return mAcceptResize;
    }

    void OnBeginManeuver() override { mpLog->push_back("begin maneuver"); }
    void OnEndManeuver() override { mpLog->push_back("end maneuver"); }

    // Like the engine's ScheduleMidiEvents, keeps just the latest list.
    void SendMidiEvents(const TEngine::TMidiEventList& Events) override { mSent = Events; }

    // The answer ResizeWindow gives; a test clears it to play a host that refuses.
    bool mAcceptResize = true;
    TEngine::TMidiEventList mSent;

  private:
    TEventLog* mpLog;
  };

  // ---------------------------------------------------------------------------------------------

  // The core and document services in the test's thread (kGui). The undo
  // chain and the log write files: TDocumentTestFolders keeps them out of
  // the user's folders.
  class TAudioPluginShellTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The core must stand before the document types are set up on it. The optional ties its
      // lifetime to SetUp and TearDown instead of to the fixture object.
      mCore.emplace(TDocumentTestCore::kAllCoreTypes);
      DocumentTypesInit();
    }

    void TearDown() override
    {
      // Commands still queued between threads are run while the document types and the core exist.
      // After that the teardown mirrors SetUp in reverse. Objects local to a test body are already
      // gone by now.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
      DocumentTypesExit();
      mCore.reset();
    }

    // A fixture member, so it outlives the smart pointers in a test body whose objects still write
    // to it as they are destroyed.
    TEventLog mLog;

  private:
    std::optional<TDocumentTestCore> mCore;
  };

  // Lets tests write events as plain ints. The three bytes keep only their low eight bits, so 0xFF
  // is stored as 255; the offset is passed on in full.
  TAudioPluginShell::TEngine::TMidiEvent SMidi(int Status, int Data1, int Data2, int Offset)
  {
    TAudioPluginShell::TEngine::TMidiEvent Event;
    Event.mStatus = (uint8_t)Status;
    Event.mData1 = (uint8_t)Data1;
    Event.mData2 = (uint8_t)Data2;
    Event.mSampleOffset = Offset;
    return Event;
  }
}

// =================================================================================================

TEST_F(TAudioPluginShellTest, RolesAreBuiltWithoutShellAndGetItWhenTheShellIsBuilt)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
  const TPtr<TTestGui> pGui(new TTestGui(&mLog, pDocument));

  // Until a shell is built the back pointer is null, and role code has to cope with that.
  EXPECT_EQ(pDocument->Shell(), nullptr);
  EXPECT_EQ(pEngine->Shell(), nullptr);
  EXPECT_EQ(pGui->Shell(), nullptr);
  EXPECT_EQ(pEngine->Document(), pDocument.Object());
  EXPECT_EQ(pGui->Document(), pDocument.Object());

  // Test, engine and GUI hold the document so far.
  EXPECT_EQ(pDocument->RefCount(), 3);
  // Nobody but the test holds the engine or the GUI: the document keeps no counted reference to
  // either, so no cycle keeps the three alive.
  EXPECT_EQ(pEngine->RefCount(), 1);
  EXPECT_EQ(pGui->RefCount(), 1);

  {
    // The inner block ends the shell's life while the test still holds the roles, so their counts
    // can be compared before, during and after.
    const TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, pGui));

    // The back pointers are not counted. If they were, shell and roles would hold each other and
    // the shell would not be destroyed at the end of this block.
    EXPECT_EQ(pDocument->Shell(), pShell.Object());
    EXPECT_EQ(pEngine->Shell(), pShell.Object());
    EXPECT_EQ(pGui->Shell(), pShell.Object());
    EXPECT_EQ(pShell->Document(), pDocument.Object());
    EXPECT_EQ(pShell->Engine(), pEngine.Object());
    EXPECT_EQ(pShell->Gui(), pGui.Object());

    // One counted reference per role.
    EXPECT_EQ(pDocument->RefCount(), 4);
    EXPECT_EQ(pEngine->RefCount(), 2);
    EXPECT_EQ(pGui->RefCount(), 2);

    // Bound to the GUI thread, and to the storage context it was built in.
    EXPECT_EQ(pShell->ThreadId(), TThreadManager::kGui);
    EXPECT_EQ(pShell->GlobalContextId(), TGlobalStorage::SCurrentContext());
  }

  // The roles survived the shell: it let go of its references.
  EXPECT_EQ(pDocument->RefCount(), 3);
  EXPECT_EQ(pEngine->RefCount(), 1);
  EXPECT_EQ(pGui->RefCount(), 1);
  // No role has logged a release, since the test's own pointers still hold all three.
  EXPECT_EQ(mLog, TEventLog({ "shell destructor" }));
}

TEST_F(TAudioPluginShellTest, ShellWithoutGuiStillConnectsDocumentAndEngine)
{
  TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
  TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, nullptr));

  EXPECT_EQ(pShell->Gui(), nullptr);
  EXPECT_EQ(pDocument->Shell(), pShell.Object());
  EXPECT_EQ(pEngine->Shell(), pShell.Object());

  // Dropping the test's references in this order destroys nothing yet: the shell holds both roles,
  // and the engine holds the document as well. Only the last assignment sets off the chain.
  pDocument = nullptr;
  pEngine = nullptr;
  pShell = nullptr;
  EXPECT_EQ(mLog, TEventLog({ "shell destructor", "engine released", "document released" }));
}

TEST_F(TAudioPluginShellTest, ReleasingTheShellReleasesGuiThenEngineThenDocument)
{
  // Declared outside the block and counted by hand, so that the shell survives while the smart
  // pointers to the roles go out of scope.
  TTestShell* pRawShell = nullptr;
  {
    const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
    const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
    const TPtr<TTestGui> pGui(new TTestGui(&mLog, pDocument));
    pRawShell = new TTestShell(&mLog, pDocument, pEngine, pGui);
    // The one counted reference to the shell; the DecRef below gives it back and thereby destroys
    // the shell.
    pRawShell->IncRef();
  }
  // Only the shell holds the roles now.
  EXPECT_TRUE(mLog.empty());

  pRawShell->DecRef();
  // The document comes last in any case, because GUI and engine each hold it. That the GUI goes
  // before the engine is the shell's own doing, as neither of them holds the other.
  EXPECT_EQ(mLog, TEventLog({ "shell destructor", "gui released", "engine released",
    "document released" }));
}

TEST_F(TAudioPluginShellTest, DocumentEditsAreBracketedForTheShellOnceItIsSet)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));

  // Before the shell exists the hooks have nowhere to go, and the edit is
  // still recorded as usual.
  {
    // The scope object opens the maneuver here and closes it in its destructor, so the edit has to
    // happen inside the block and the checks after it.
    TDocumentRoot::TManeuverScope Scope(pDocument);
    pDocument->mGain.SetValue(0.25f);
  }
  EXPECT_TRUE(mLog.empty());
  EXPECT_TRUE(pDocument->CanUndo());

  {
    const TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, nullptr));
    {
      TDocumentRoot::TManeuverScope Scope(pDocument);
      // A marker between the hooks: without it the log would not show that the begin hook ran
      // before the edit and the end hook after it.
      mLog.push_back("edit");
      pDocument->mGain.SetValue(0.5f);
    }
    // Checked after the inner block, because the end hook is called only when Scope is destroyed.
    EXPECT_EQ(mLog, TEventLog({ "begin maneuver", "edit", "end maneuver" }));
    mLog.clear();

    // What was recorded through the shell undoes like any edit.
    pDocument->Undo();
    // Undo takes back just the second maneuver, 0.25 to 0.5. The one recorded before the shell
    // existed stays in place.
    EXPECT_FLOAT_EQ(pDocument->mGain.Value(), 0.25f);
  }
  // Removes the "shell destructor" entry, along with whatever the undo may have logged, so the
  // check below sees only what the next edit causes.
  mLog.clear();

  // A document that outlives its shell no longer reaches it.
  {
    TDocumentRoot::TManeuverScope Scope(pDocument);
    pDocument->mGain.SetValue(0.75f);
  }
  // The shell has to clear the back pointers when it dies. The roles are still alive here, and a
  // stale pointer would send the edit above into a destroyed object.
  EXPECT_EQ(pDocument->Shell(), nullptr);
  EXPECT_EQ(pEngine->Shell(), nullptr);
  EXPECT_TRUE(mLog.empty());
}

TEST_F(TAudioPluginShellTest, BaseShellAnswersNothingDone)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TDefaultEngine> pEngine(new TDefaultEngine(pDocument));
  const TPtr<TAudioPluginShell::TGui> pGui(new TAudioPluginShell::TGui(pDocument));
  // The base shell and base GUI are used directly, without doubles, so the answers below are their
  // own defaults.
  const TPtr<TAudioPluginShell> pShell(new TAudioPluginShell(pDocument, pEngine, pGui));

  EXPECT_FALSE(pShell->IsHostBinding());
  EXPECT_FALSE(pShell->HasHostConnection());
  EXPECT_FALSE(pShell->ResizeWindow(TPointT<int>(400, 300), TPointT<int>(800, 600)));
  // A shell is connected here, so this refusal is the base shell's answer passed back through the
  // GUI.
  EXPECT_FALSE(pGui->RequestWindowResize(TPointT<int>(400, 300), TPointT<int>(800, 600)));

  TAudioPluginShell::TEngine::TMidiEventList Events;
  Events.Append(SMidi(0x90, 60, 100, 0));
  // These two calls have no result to check; the test only requires that the defaults accept a
  // filled list and return.
  pShell->SendMidiEvents(Events);
  pEngine->ScheduleMidiEvents(Events);

  // The document's hooks reach the base shell's empty ones.
  {
    TDocumentRoot::TManeuverScope Scope(pDocument);
    pDocument->mGain.SetValue(0.5f);
  }
  // Empty hooks must not keep the edit from being recorded.
  EXPECT_TRUE(pDocument->CanUndo());
}

TEST_F(TAudioPluginShellTest, GuiForwardsResizeRequestsToTheShell)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
  const TPtr<TTestGui> pGui(new TTestGui(&mLog, pDocument));

  // Neither answer needs a shell: these are the base GUI's defaults, which TTestGui leaves alone.
  EXPECT_FALSE(pGui->WantsKeyboardFocus());
  EXPECT_EQ(pGui->KeyboardFocusObservable(), nullptr);

  // No shell yet: nobody to ask.
  EXPECT_FALSE(pGui->RequestWindowResize(TPointT<int>(1, 2), TPointT<int>(3, 4)));
  // Shows that the refusal came from the GUI itself, since no shell was there to write an entry.
  EXPECT_TRUE(mLog.empty());

  const TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, pGui));
  EXPECT_TRUE(pGui->RequestWindowResize(TPointT<int>(640, 480), TPointT<int>(1280, 960)));
  // From here on a false result can only be the shell's answer handed back, as the log confirms
  // that the request still arrived.
  pShell->mAcceptResize = false;
  EXPECT_FALSE(pGui->RequestWindowResize(TPointT<int>(640, 480), TPointT<int>(320, 240)));
  // Current and requested sizes differ in both entries, so swapped arguments would be noticed.
  EXPECT_EQ(mLog, TEventLog({ "resize 640x480 -> 1280x960", "resize 640x480 -> 320x240" }));
}

TEST_F(TAudioPluginShellTest, EngineDefaultsFollowTheDocumentsKind)
{
  struct TCase
  {
    bool mIsInstrument;
    int mInputs;
    bool mAcceptsMidi;
  };
  // Inputs count stereo pairs, not channels: an effect takes one pair and no MIDI, an instrument
  // no audio input but MIDI. The single output pair is common to both and checked outside the
  // table.
  const TCase Cases[] = { { false, 1, false }, { true, 0, true } };

  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mIsInstrument ? "instrument" : "effect");
    // Built anew for each case, because the document's kind cannot be changed after construction.
    const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, Case.mIsInstrument));
    const TPtr<TDefaultEngine> pEngine(new TDefaultEngine(pDocument));

    EXPECT_EQ(pEngine->MaxNumberOfInputs(), Case.mInputs);
    EXPECT_EQ(pEngine->MaxNumberOfOutputs(), 1);
    EXPECT_EQ(pEngine->AcceptsMidiInput(), Case.mAcceptsMidi);
    EXPECT_FALSE(pEngine->SendsMidiOutput());
    EXPECT_EQ(pEngine->Latency(), 0);
    EXPECT_FALSE(pEngine->IsSilent());
    pEngine->OnSuspend();
    pEngine->OnResume();

    // The player as the binding finds it: initialised, 44100 Hz, 256
    // frames, no channels until the binding sets them.
    EXPECT_TRUE(pEngine->IsPluginEngine());
    EXPECT_TRUE(pEngine->IsInitialized());
    EXPECT_EQ(pEngine->SampleRate(), 44100);
    EXPECT_EQ(pEngine->BlockSize(), 256);
    // These are the channels currently set, as opposed to the maximum counts checked above, which
    // already answer 1 for outputs.
    EXPECT_EQ(pEngine->NumberOfInputs(), 0);
    EXPECT_EQ(pEngine->NumberOfOutputs(), 0);
  }
}

TEST_F(TAudioPluginShellTest, PinNamesCountStereoPairsFromOne)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TDefaultEngine> pEngine(new TDefaultEngine(pDocument));

  const struct
  {
    int mChannel;
    // Expected name is channel / 2 + 1 with integer division: channels 0 and 1 give 1, channel 9
    // gives 4 + 1 = 5, and channel 20 gives 10 + 1 = 11. Input and output pins share the rule,
    // differing channels of one pair share the name.
    const char* mName;
  } Cases[] = { { 0, "Output 1" }, { 1, "Output 1" }, { 2, "Output 2" }, { 3, "Output 2" },
    { 9, "Output 5" }, { 20, "Output 11" } };

  for (const auto& Case : Cases)
  {
    SCOPED_TRACE(Case.mChannel);
    EXPECT_EQ(SUtf8(pEngine->OutputPinName(Case.mChannel)), Case.mName);
    EXPECT_EQ(SUtf8(pEngine->InputPinName(Case.mChannel)), Case.mName);
  }
}

TEST_F(TAudioPluginShellTest, EngineProcessesBlocksWithOrWithoutTransport)
{
  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, false));
  const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
  const TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, nullptr));
  // Set ahead of the block because Process picks up the gain at its start.
  pDocument->SetParameterValue(0, 0.5f);

  // A 1 kHz sine at the engine's sample scale.
  const int kFrames = 64;
  std::vector<float> LeftIn(kFrames), RightIn(kFrames), LeftOut(kFrames), RightOut(kFrames);
  for (int i = 0; i < kFrames; ++i)
  {
    // One period is 44.1 frames, so 64 frames cover nearly one and a half periods and surely
    // include a crest.
    LeftIn[i] = 32768.0f * (float)std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
    // The right channel is the inverted left one, so mixing up the two sides would flip signs and
    // fail the comparison.
    RightIn[i] = -LeftIn[i];
  }
  TList<float*> LeftInputs, RightInputs, LeftOutputs, RightOutputs;
  // The lists hold bare pointers into the vectors, which must be neither resized nor destroyed
  // until the last block has been processed.
  LeftInputs.Append(LeftIn.data());
  RightInputs.Append(RightIn.data());
  LeftOutputs.Append(LeftOut.data());
  RightOutputs.Append(RightOut.data());

  TTransportInfo Transport;
  Transport.mFlags = TTransportInfo::kSampleRateValid | TTransportInfo::kBlockSizeValid |
    TTransportInfo::kPlayingValid | TTransportInfo::kTempoValid |
    TTransportInfo::kMusicalPositionValid;
  Transport.mSampleRate = 44100;
  Transport.mBlockSize = kFrames;
  Transport.mPlaying = true;
  Transport.mTempo = 128.0f;
  Transport.mMusicalPosition = 4.5;

  pShell->Engine()->ProcessGuarded(LeftInputs, RightInputs, LeftOutputs, RightOutputs, kFrames,
    &Transport);
  // The same address arrives, so the record is handed through to Process without an intermediate
  // copy.
  EXPECT_EQ(pEngine->mpTransportSeen, &Transport);
  // The five flags set above, each its own bit: 0x100 + 0x20 + 0x8 + 0x2 + 0x1 = 0x12B.
  EXPECT_EQ(pEngine->mTransportSeen.mFlags, 0x12B);
  EXPECT_FLOAT_EQ(pEngine->mTransportSeen.mTempo, 128.0f);
  EXPECT_DOUBLE_EQ(pEngine->mTransportSeen.mMusicalPosition, 4.5);
  double PeakLeft = 0.0;
  for (int i = 0; i < kFrames; ++i)
  {
    EXPECT_FLOAT_EQ(LeftOut[i], 0.5f * LeftIn[i]) << i;
    EXPECT_FLOAT_EQ(RightOut[i], -LeftOut[i]) << i;
    PeakLeft = std::max(PeakLeft, (double)std::fabs(LeftOut[i]));
  }
  // The comparisons above would also pass on pure silence; this rules it out. The crest near frame
  // 11 gives about 0.5 * 32768 = 16384, above the limit of 16220.16.
  EXPECT_GT(PeakLeft, 0.5 * 32768.0 * 0.99);

  // A host that gave no time information: no record reaches the engine.
  pShell->Engine()->ProcessGuarded(LeftInputs, RightInputs, LeftOutputs, RightOutputs, kFrames,
    nullptr);
  EXPECT_FALSE(pEngine->mHadTransport);
  EXPECT_EQ(pEngine->mpTransportSeen, nullptr);
}

TEST(TTransportInfoTest, StartsZeroedAndTellsValidityByItsBits)
{
  // A const object without an initialiser compiles only if the type sets its members up by itself,
  // so callers need not clear a record before use.
  const TTransportInfo Empty;
  EXPECT_EQ(Empty.mFlags, 0);
  EXPECT_EQ(Empty.mSampleRate, 0);
  EXPECT_EQ(Empty.mBlockSize, 0);
  EXPECT_EQ(Empty.mMusicalPosition, 0.0);
  EXPECT_EQ(Empty.mSamplePosition, 0.0);
  EXPECT_FALSE(Empty.mPlaying);
  EXPECT_EQ(Empty.mOffline, 0);
  EXPECT_EQ(Empty.mTempo, 0.0f);
  EXPECT_EQ(Empty.mTimeSignatureNumerator, 0);
  EXPECT_EQ(Empty.mTimeSignatureDenominator, 0);
  EXPECT_FALSE(Empty.mCycleActive);
  EXPECT_EQ(Empty.mCycleStart, 0.0);
  EXPECT_EQ(Empty.mCycleEnd, 0.0);

  // The bits the host binding fills, as the engine tests them.
  EXPECT_EQ(TTransportInfo::kSampleRateValid | TTransportInfo::kBlockSizeValid |
    TTransportInfo::kMusicalPositionValid | TTransportInfo::kSamplePositionValid |
    TTransportInfo::kPlayingValid | TTransportInfo::kOfflineValid |
    TTransportInfo::kTempoValid | TTransportInfo::kTimeSignatureValid |
    TTransportInfo::kCycleValid, 0xDBB);

  TTransportInfo Info;
  // Sample rate, block size and playing are marked valid; the tempo bit stays clear although the
  // field is about to be filled.
  Info.mFlags = 0x23;
  // A field keeps its last value while its bit is clear.
  Info.mTempo = 140.0f;
  EXPECT_TRUE(Info.IsValid(TTransportInfo::kPlayingValid));
  EXPECT_TRUE(Info.IsValid(TTransportInfo::kSampleRateValid | TTransportInfo::kBlockSizeValid));
  EXPECT_FALSE(Info.IsValid(TTransportInfo::kTempoValid));
  // For a combination IsValid demands all the bits: playing alone is valid, but together with the
  // missing tempo the answer is no.
  EXPECT_FALSE(Info.IsValid(TTransportInfo::kPlayingValid | TTransportInfo::kTempoValid));
}

TEST(TTransportInfoTest, FieldsHaveTheirTypesInTheirOrder)
{
  // These checks run at compile time, so a changed field type breaks the build instead of failing
  // a test.
  static_assert(std::is_same_v<decltype(TTransportInfo::mFlags), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mSampleRate), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mBlockSize), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mMusicalPosition), double>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mSamplePosition), double>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mPlaying), bool>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mOffline), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mTempo), float>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mTimeSignatureNumerator), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mTimeSignatureDenominator), int32_t>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mCycleActive), bool>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mCycleStart), double>);
  static_assert(std::is_same_v<decltype(TTransportInfo::mCycleEnd), double>);

  // Listed in the order the fields must have in memory. A field added to the record needs its
  // entry at the matching place here, or its position goes unchecked.
  const size_t Offsets[] = { offsetof(TTransportInfo, mFlags),
    offsetof(TTransportInfo, mSampleRate), offsetof(TTransportInfo, mBlockSize),
    offsetof(TTransportInfo, mMusicalPosition), offsetof(TTransportInfo, mSamplePosition),
    offsetof(TTransportInfo, mPlaying), offsetof(TTransportInfo, mOffline),
    offsetof(TTransportInfo, mTempo), offsetof(TTransportInfo, mTimeSignatureNumerator),
    offsetof(TTransportInfo, mTimeSignatureDenominator), offsetof(TTransportInfo, mCycleActive),
    offsetof(TTransportInfo, mCycleStart), offsetof(TTransportInfo, mCycleEnd) };
  // Starts at 1 to compare each offset with its predecessor. Only the order is pinned, not exact
  // offsets, so padding after the bool fields is allowed.
  for (size_t i = 1; i < sizeof(Offsets) / sizeof(Offsets[0]); ++i)
  {
    EXPECT_LT(Offsets[i - 1], Offsets[i]) << i;
  }
}

TEST_F(TAudioPluginShellTest, MidiEventListsPassThroughUnchanged)
{
  typedef TAudioPluginShell::TEngine::TMidiEvent TMidiEvent;
  static_assert(std::is_same_v<decltype(TMidiEvent::mStatus), uint8_t>);
  static_assert(std::is_same_v<decltype(TMidiEvent::mData1), uint8_t>);
  static_assert(std::is_same_v<decltype(TMidiEvent::mData2), uint8_t>);
  static_assert(std::is_same_v<decltype(TMidiEvent::mSampleOffset), int32_t>);
  static_assert(offsetof(TMidiEvent, mStatus) < offsetof(TMidiEvent, mData1));
  static_assert(offsetof(TMidiEvent, mData1) < offsetof(TMidiEvent, mData2));
  static_assert(offsetof(TMidiEvent, mData2) < offsetof(TMidiEvent, mSampleOffset));

  const TPtr<TTestDocument> pDocument(new TTestDocument(&mLog, true));
  const TPtr<TTestEngine> pEngine(new TTestEngine(&mLog, pDocument));
  const TPtr<TTestShell> pShell(new TTestShell(&mLog, pDocument, pEngine, nullptr));

  // Full byte range and offsets at both ends of a block.
  TAudioPluginShell::TEngine::TMidiEventList Events;
  Events.Append(SMidi(0x90, 60, 127, 0));
  // Offset 255 is the last frame of a 256-frame block.
  Events.Append(SMidi(0x80, 60, 0, 255));
  Events.Append(SMidi(0xC0, 0x1F, 0, 17));
  // The largest values the fields can hold: 255 in all three bytes and the highest 32-bit signed
  // offset, so any narrowing or sign change on the way would show.
  Events.Append(SMidi(0xFF, 0xFF, 0xFF, 2147483647));

  // The list takes the whole route: through the shell's engine pointer into mScheduled, then from
  // there through the shell into mSent.
  pShell->Engine()->ScheduleMidiEvents(Events);
  pShell->SendMidiEvents(pEngine->mScheduled);

  // An assertion, not an expectation: with a shorter mSent the loop below would index past its
  // end.
  ASSERT_EQ(pShell->mSent.Size(), Events.Size());
  for (int i = 0; i < Events.Size(); ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(pShell->mSent[i].mStatus, Events[i].mStatus);
    EXPECT_EQ(pShell->mSent[i].mData1, Events[i].mData1);
    EXPECT_EQ(pShell->mSent[i].mData2, Events[i].mData2);
    EXPECT_EQ(pShell->mSent[i].mSampleOffset, Events[i].mSampleOffset);
  }
  // Compared with literals as well, since the loop only measures against Events and would miss a
  // value already altered when the list was filled.
  EXPECT_EQ(pShell->mSent[3].mStatus, 255);
  EXPECT_EQ(pShell->mSent[3].mSampleOffset, 2147483647);
}
