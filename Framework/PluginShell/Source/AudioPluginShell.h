#pragma once

#include "Framework/Audio/Source/AudioPlayer.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/PluginShell/Source/TransportInfo.h"
#include "Framework/Views/Source/MainFrameView.h"

#include <cstdint>
#include <utility>

// A plug-in as three roles that know nothing of any host protocol: the
// document (persistent state: programs, parameters, chunks), the engine
// (the audio processor) and the GUI (the editor's root view). The shell owns
// one object of each role and is the base of a host binding, which forwards
// the host's calls to the roles and overrides the virtual operations below
// to talk back to the host.
//
// The roles reach their shell only through a plain back pointer that the
// shell's constructor sets; the shell reaches the roles through counted
// pointers. Build the roles first: the document, then the engine with the
// document, then the GUI with the same document (and engine), then the
// shell with all three.
//
// Window sizes are passed as points: x is the width, y the height.
class TAudioPluginShell : public TObserver, public TGlobalStorageAware
{
public:
  // ---------------------------------------------------------------------------------------------

  // The plug-in's persistent state as the host binding sees it. The binding
  // calls these from whichever host thread delivers the call (parameter get
  // and set also arrive on the audio thread) and takes no lock around them:
  // implementations must tolerate that.
  class TDocument : public TDocumentRoot
  {
  public:
    // No shell attached yet.
    TDocument();
    ~TDocument() override;

    // Null until the shell is built.
    TAudioPluginShell* Shell() const { return mpShell; }

    // Bracket every undoable edit for the host binding: forwarded to the
    // shell's operations of the same names once the shell is set.
    void OnBeginManeuver() override;
    void OnEndManeuver() override;

    // major * 65536 + minor * 256 + revision.
    virtual int Version() const = 0;
    virtual int32_t UniqueId() const = 0;
    // Decides the engine's channel and MIDI defaults.
    virtual bool IsInstrument() const = 0;

    // Fixed for the plug-in's life.
    virtual int NumberOfPrograms() const = 0;
    // 0 <= index < NumberOfPrograms().
    virtual int GetActiveProgramIndex() const = 0;
    virtual void SetActiveProgramIndex(int Index) = 0;
    // Notifies will-change before and changed after the active program
    // changes. May be null.
    virtual TObservable* ActiveProgramObservable() = 0;
    virtual TString ProgramName(int Index) const = 0;
    virtual void SetProgramName(int Index, const TString& Name) = 0;
    // Notified "changed" when any program's name changed. May be null.
    virtual TObservable* ProgramNamesChangedBang() = 0;

    // Number of host parameters, fixed.
    virtual int NumberOfParameters() const = 0;
    // Normalised to [0, 1].
    virtual float ParameterValue(int Index) const = 0;
    // The binding passes values already clamped to [0, 1].
    virtual void SetParameterValue(int Index, float Value) = 0;
    // One distinct object per parameter, notified "changed" whenever the
    // parameter's value is edited: the binding identifies parameters by it.
    virtual TObservable* ParameterEditBang(int Index) = 0;
    // Notified when every parameter may have changed at once. May be null.
    virtual TObservable* AllParametersChangedBang() = 0;
    // Notified when the host should redraw what it shows of the plug-in.
    // May be null.
    virtual TObservable* HostDisplayChangedBang() = 0;
    // Display text of any normalised value; may end with the unit label.
    virtual TString ParameterValueToText(int Index, float Value) const = 0;
    // False when the text cannot be parsed; Value is then undefined.
    virtual bool ParameterTextToValue(int Index, const TString& Text, float& Value) const = 0;
    // The parameter's name and unit label; either may be empty.
    virtual std::pair<TString, TString> ParameterNameAndLabel(int Index) const = 0;

    // The whole bank as bytes, and back.
    virtual void GetBankChunk(TArray<char>& Chunk) = 0;
    virtual void SetBankChunk(const TArray<char>& Chunk) = 0;
    // The active program as bytes, and back.
    virtual void GetProgramChunk(TArray<char>& Chunk) = 0;
    virtual void SetProgramChunk(const TArray<char>& Chunk) = 0;

  private:
    friend class TAudioPluginShell;

    TAudioPluginShell* mpShell;
  };

  // ---------------------------------------------------------------------------------------------

  // The audio processor. Starts at 44100 Hz and 256 frames, initialised;
  // the binding sets its channel pairs at construction and rate and block
  // size at resume. The change hooks and Process are the implementation's.
  class TEngine : public TAudioPlayer
  {
  public:
    // One MIDI message of the coming block.
    class TMidiEvent
    {
    public:
      uint8_t mStatus;
      uint8_t mData1;
      uint8_t mData2;
      // Sample offset into the coming block (the host's delta frames).
      int32_t mSampleOffset;
    };

    typedef TList<TMidiEvent> TMidiEventList;

    // No shell attached yet.
    explicit TEngine(TDocument* pDocument);
    ~TEngine() override;

    // Null until the shell is built.
    TAudioPluginShell* Shell() const { return mpShell; }
    TDocument* Document() const { return mpDocument.Object(); }

    bool IsPluginEngine() const override;

    // Stereo pairs: 1, or 0 for an instrument.
    virtual int MaxNumberOfInputs() const;
    // "Output " followed by Channel / 2 + 1, like the output pins.
    virtual TString InputPinName(int Channel) const;
    // Stereo pairs: 1.
    virtual int MaxNumberOfOutputs() const;
    // "Output " followed by Channel / 2 + 1.
    virtual TString OutputPinName(int Channel) const;
    // Samples: 0.
    virtual int Latency() const;
    // When true the binding writes silence and skips all processing and MIDI.
    virtual bool IsSilent() const;
    // The host switches processing off / on (on: after rate and block size
    // were set). Nothing by default.
    virtual void OnSuspend();
    virtual void OnResume();
    // True for an instrument.
    virtual bool AcceptsMidiInput() const;
    // Once per host event call, on the audio thread, before the block the
    // events belong to. Nothing by default.
    virtual void ScheduleMidiEvents(const TMidiEventList& Events);
    virtual bool SendsMidiOutput() const;

  private:
    friend class TAudioPluginShell;

    TAudioPluginShell* mpShell;
    TPtr<TDocument> mpDocument;
  };

  // ---------------------------------------------------------------------------------------------

  // The editor's root view: a main frame view that the editor window shows
  // and that holds what the binding asks of an editor. The plug-in editor's
  // main frame view derives from it and builds the panels.
  class TGui : public TMainFrameView
  {
  public:
    // No shell attached yet.
    explicit TGui(TDocument* pDocument);
    ~TGui() override;

    // Null until the shell is built.
    TAudioPluginShell* Shell() const { return mpShell; }
    TDocument* Document() const { return mpDocument.Object(); }

    // Forwards to the shell's ResizeWindow; false while there is no shell.
    bool RequestWindowResize(const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize);

    // False by default.
    virtual bool WantsKeyboardFocus() const;
    // Notified "changed" when the answer of WantsKeyboardFocus changes;
    // null by default.
    virtual TObservable* KeyboardFocusObservable();

  private:
    friend class TAudioPluginShell;

    TAudioPluginShell* mpShell;
    TPtr<TDocument> mpDocument;
  };

  // ---------------------------------------------------------------------------------------------

  // Takes a reference to each role and sets their shell pointers to this
  // shell. pGui may be null: the plug-in then has no editor.
  TAudioPluginShell(TDocument* pDocument, TEngine* pEngine, TGui* pGui);
  // Releases the GUI, then the engine, then the document.
  ~TAudioPluginShell() override;

  TDocument* Document() const { return mpDocument.Object(); }
  TEngine* Engine() const { return mpEngine.Object(); }
  // Null without an editor.
  TGui* Gui() const { return mpGui.Object(); }

  // Constant answers that nothing in the plug-in relies on: false here,
  // true in a host binding.
  virtual bool IsHostBinding() const;

  // Asks the host to resize the editor window; false when it did not.
  // Nothing is done here.
  virtual bool ResizeWindow(const TPointT<int>& CurrentSize, const TPointT<int>& RequestedSize);

  // An undoable edit of the document begins / ends. Nothing here.
  virtual void OnBeginManeuver();
  virtual void OnEndManeuver();

  // See IsHostBinding.
  virtual bool HasHostConnection() const;

  // Sends MIDI events to the host. Nothing here.
  virtual void SendMidiEvents(const TEngine::TMidiEventList& Events);

private:
  TPtr<TDocument> mpDocument;
  TPtr<TEngine> mpEngine;
  TPtr<TGui> mpGui;
};
