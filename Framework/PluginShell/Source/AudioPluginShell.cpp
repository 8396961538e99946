#include "Framework/PluginShell/Source/AudioPluginShell.h"

#include "Framework/CoreTypes/Source/ValueToString.h"

namespace
{
  // "Output 1" for channels 0 and 1, "Output 2" for 2 and 3, ...
  TString SStereoPinName(int Channel)
  {
    return TString("Output ") + ToString(Channel / 2 + 1);
  }
}

// =================================================================================================

TAudioPluginShell::TDocument::TDocument()
  : mpShell(nullptr)
{
  UpdateXmlElementName();
}

TAudioPluginShell::TDocument::~TDocument()
{
}

void TAudioPluginShell::TDocument::OnBeginManeuver()
{
  TDocumentRoot::OnBeginManeuver();
  if (mpShell)
  {
    mpShell->OnBeginManeuver();
  }
}

void TAudioPluginShell::TDocument::OnEndManeuver()
{
  TDocumentRoot::OnEndManeuver();
  if (mpShell)
  {
    mpShell->OnEndManeuver();
  }
}

// =================================================================================================

TAudioPluginShell::TEngine::TEngine(TDocument* pDocument)
  : TAudioPlayer(44100, 256),
    mpShell(nullptr),
    mpDocument(pDocument)
{
  MarkInitialized();
}

TAudioPluginShell::TEngine::~TEngine()
{
}

bool TAudioPluginShell::TEngine::IsPluginEngine() const
{
  return true;
}

int TAudioPluginShell::TEngine::MaxNumberOfInputs() const
{
  return (mpDocument && mpDocument->IsInstrument()) ? 0 : 1;
}

TString TAudioPluginShell::TEngine::InputPinName(int Channel) const
{
  // Input pins carry no label of their own: the host shows the same text
  // as for the outputs.
  return SStereoPinName(Channel);
}

int TAudioPluginShell::TEngine::MaxNumberOfOutputs() const
{
  return 1;
}

TString TAudioPluginShell::TEngine::OutputPinName(int Channel) const
{
  return SStereoPinName(Channel);
}

int TAudioPluginShell::TEngine::Latency() const
{
  return 0;
}

bool TAudioPluginShell::TEngine::IsSilent() const
{
  return false;
}

void TAudioPluginShell::TEngine::OnSuspend()
{
}

void TAudioPluginShell::TEngine::OnResume()
{
}

bool TAudioPluginShell::TEngine::AcceptsMidiInput() const
{
  return mpDocument && mpDocument->IsInstrument();
}

void TAudioPluginShell::TEngine::ScheduleMidiEvents(const TMidiEventList& Events)
{
}

bool TAudioPluginShell::TEngine::SendsMidiOutput() const
{
  return false;
}

// =================================================================================================

TAudioPluginShell::TGui::TGui(TDocument* pDocument)
  : mpShell(nullptr),
    mpDocument(pDocument)
{
}

TAudioPluginShell::TGui::~TGui()
{
}

bool TAudioPluginShell::TGui::RequestWindowResize(const TPointT<int>& CurrentSize,
  const TPointT<int>& RequestedSize)
{
  return mpShell ? mpShell->ResizeWindow(CurrentSize, RequestedSize) : false;
}

bool TAudioPluginShell::TGui::WantsKeyboardFocus() const
{
  return false;
}

TObservable* TAudioPluginShell::TGui::KeyboardFocusObservable()
{
  return nullptr;
}

// =================================================================================================

TAudioPluginShell::TAudioPluginShell(TDocument* pDocument, TEngine* pEngine, TGui* pGui)
  : TObserver(TThreadManager::kGui),
    TGlobalStorageAware(),
    mpDocument(pDocument),
    mpEngine(pEngine),
    mpGui(pGui)
{
  if (mpDocument)
  {
    mpDocument->mpShell = this;
  }
  if (mpEngine)
  {
    mpEngine->mpShell = this;
  }
  if (mpGui)
  {
    mpGui->mpShell = this;
  }
}

TAudioPluginShell::~TAudioPluginShell()
{
  // A role that somebody else still holds must not reach a dead shell: an
  // undoable edit of a surviving document would otherwise call into freed
  // memory. With the pointer cleared the roles behave as before the shell
  // was built.
  if (mpGui && mpGui->mpShell == this)
  {
    mpGui->mpShell = nullptr;
  }
  if (mpEngine && mpEngine->mpShell == this)
  {
    mpEngine->mpShell = nullptr;
  }
  if (mpDocument && mpDocument->mpShell == this)
  {
    mpDocument->mpShell = nullptr;
  }

  mpGui = nullptr;
  mpEngine = nullptr;
  mpDocument = nullptr;
}

bool TAudioPluginShell::IsHostBinding() const
{
  return false;
}

bool TAudioPluginShell::ResizeWindow(const TPointT<int>& CurrentSize,
  const TPointT<int>& RequestedSize)
{
  return false;
}

void TAudioPluginShell::OnBeginManeuver()
{
}

void TAudioPluginShell::OnEndManeuver()
{
}

bool TAudioPluginShell::HasHostConnection() const
{
  return false;
}

void TAudioPluginShell::SendMidiEvents(const TEngine::TMidiEventList& Events)
{
}
