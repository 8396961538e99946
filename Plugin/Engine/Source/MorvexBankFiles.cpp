#include "Plugin/Engine/Source/MorvexBankFiles.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Document/Source/XmlDocument.h"

#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexEditOperations.h"
#include "Plugin/Engine/Source/MorvexEngineSettings.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <algorithm>

namespace
{
  const char* const kLogCategory = "Morvex";

  // Normalised values; NaN becomes 0.
  float SClamp01(float Value)
  {
    if (!(Value >= 0.0f))
    {
      return 0.0f;
    }
    return (Value > 1.0f) ? 1.0f : Value;
  }

  void SClampValues(float* pValues, int Count)
  {
    for (int i = 0; i < Count; ++i)
    {
      pValues[i] = SClamp01(pValues[i]);
    }
  }

  void SClampScene(TMorvexScene* pScene)
  {
    // As one array: a bank load clamps every scene of the bank. Defaults and
    // initial steps lie within 0 to 1 and are left as they are.
    if (!pScene->HoldsDefaultParameterValues())
    {
      SClampValues(pScene->ParameterValueArray(), TMorvexScene::kNumberOfParameters);
    }
    if (!pScene->HoldsInitialGaterVolumeSteps())
    {
      for (int i = 0; i < TMorvexScene::kNumberOfGaterVolumeSteps; ++i)
      {
        pScene->SetGaterVolumeStep(i, SClamp01(pScene->GaterVolumeStep(i)));
      }
    }

    // Also done by the sequencer's end-load hook; repeated here so that the
    // playing length can never leave the 64 stored steps.
    TMorvexSequencer* pSequencer = pScene->Sequencer();
    const int StepsPerBeat = std::clamp(pSequencer->NumStepsPerBeat().Value(), 1,
      (int)TMorvexSequence::kNumberOfSteps);
    pSequencer->NumStepsPerBeat().SetValue(StepsPerBeat);
    pSequencer->NumBeats().SetValue(std::clamp(pSequencer->NumBeats().Value(), 1,
      (int)TMorvexSequence::kNumberOfSteps / StepsPerBeat));
  }

  void SSetLastUsedPath(const TString& Path)
  {
    if (TMorvexEngineSettings* pSettings = TMorvexEngineSettings::SCurrent())
    {
      pSettings->SetLastUsedPath(gExtractPath(Path).Path());
    }
  }

  void SShowError(const char* pFormat, const TReadableException& Exception)
  {
    TSystem::ShowMessage(TStringTranslation::Translate(TString(pFormat), Exception.Message()),
      TSystem::kError);
  }

  void SLogError(const char* pFormat, const TReadableException& Exception)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLine(kLogCategory, pFormat, Exception.Message().CString(TString::kUtf8));
    }
  }

  void SCheckSize(const TArray<char>& Chunk)
  {
    if (Chunk.Size() > TMorvexBankFiles::kMaximumDataSize)
    {
      throw TReadableException(TStringTranslation::Translate(
        TString("The data is too large to be a $MProductString bank or program.")));
    }
  }

  void SNotifyBangs(TMorvexDocument* pDocument)
  {
    pDocument->ProgramChangedBang().NotifyChanged();
    pDocument->SceneChangedBang().NotifyChanged();
    pDocument->SequencerChangedBang().NotifyChanged();
  }

  // The whole read succeeded: the document's programs take over the image's
  // contents in place, so that every observer stays attached.
  void STakeOverBank(TMorvexDocument* pDocument, TMorvexBankImage* pImage)
  {
    for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
    {
      TMorvexBankFiles::SClampProgram(pImage->Program(i));
      pDocument->Program(i)->CopyFrom(*pImage->Program(i));
    }
    pDocument->ActiveProgramIndex().SetValue(std::clamp(pImage->ActiveProgramIndex().Value(),
      0, (int)TMorvexDocument::kNumberOfPrograms - 1));

    // What the document's own load would end with: an empty undo chain,
    // clean flags and the three bangs.
    pDocument->OnEndLoad(true);
  }

  void STakeOverProgram(TMorvexDocument* pDocument)
  {
    TMorvexProgram* pTempProgram = pDocument->TempProgram();
    TMorvexBankFiles::SClampProgram(pTempProgram);
    pDocument->ActiveProgram()->CopyFrom(*pTempProgram);
  }

  bool SFileExists(const TString& Path)
  {
    return Path.IsNotEmpty() && TFile(Path, TByteOrder::kSystemByteOrder).Exists();
  }
}

// =================================================================================================
// TMorvexBankImage

TMorvexBankImage::TMorvexBankImage(const TMorvexParameterDefaults* pDefaults)
  : mpDefaults(pDefaults),
    mActiveProgramIndex(0)
{
  for (int i = 0; i < kNumberOfPrograms; ++i)
  {
    mpPrograms[i] = new TMorvexProgram();
  }

  PrepareMemberRegistration();
  AddMember(&mActiveProgramIndex, SMemberNameToKey("mActiveProgramIndex"), kSave);
  for (int i = 0; i < kNumberOfPrograms; ++i)
  {
    AddChild(mpPrograms[i], TString("Program") + ::ToString(i), kSave, -1);
  }
  UpdateXmlElementName();
  // The element name follows the class; files name the document.
  XmlDocument()->SetRootElementName(TString("MorvexDocument"));
}

TMorvexBankImage::~TMorvexBankImage()
{
}

void TMorvexBankImage::Reset()
{
  // What a load leaves unread keeps the value of a new image; the programs
  // reset themselves when their load begins.
  mActiveProgramIndex.SetValue(0);
}

TString TMorvexBankImage::ClassName() const
{
  return TString("TMorvexDocument");
}

float TMorvexBankImage::DefaultParameterValue(int HostIndex) const
{
  return mpDefaults ? mpDefaults->DefaultParameterValue(HostIndex) : 0.0f;
}

void TMorvexBankImage::DefaultParameterValues(float* pValues, int Count) const
{
  if (mpDefaults)
  {
    mpDefaults->DefaultParameterValues(pValues, Count);
    return;
  }
  for (int i = 0; i < Count; ++i)
  {
    pValues[i] = 0.0f;
  }
}

unsigned TMorvexBankImage::DefaultsStamp() const
{
  return mpDefaults ? mpDefaults->DefaultsStamp() : 0;
}

// =================================================================================================
// TMorvexBankFiles

void TMorvexBankFiles::SClampProgram(TMorvexProgram* pProgram)
{
  pProgram->QuantizeFactor().SetValue(std::clamp(pProgram->QuantizeFactor().Value(),
    (int)TMorvexProgram::kQuantizeOff, (int)TMorvexProgram::kQuantizeSixteenth));
  pProgram->TriggerMode().SetValue(std::clamp(pProgram->TriggerMode().Value(),
    (int)TMorvexProgram::kTriggerModeHost, (int)TMorvexProgram::kTriggerModeLatch));
  pProgram->ActiveSceneIndex().SetValue(std::clamp(pProgram->ActiveSceneIndex().Value(),
    0, (int)TMorvexProgram::kNumberOfScenes - 1));
  pProgram->MasterMix().SetValue(SClamp01(pProgram->MasterMix().Value()));
  pProgram->MasterPanning().SetValue(SClamp01(pProgram->MasterPanning().Value()));
  pProgram->MasterVolume().SetValue(SClamp01(pProgram->MasterVolume().Value()));

  for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
  {
    SClampScene(pProgram->Scene(n));
  }
}

bool TMorvexBankFiles::SLoadBank(TMorvexDocument* pDocument, const TString& Path)
{
  if (!SFileExists(Path))
  {
    return false;
  }

  TMorvexDocument::TLoadingScope LoadingScope(pDocument);
  try
  {
    TPtr<TMorvexBankImage> pImage(new TMorvexBankImage(pDocument));
    pImage->LoadFromFile(Path);
    STakeOverBank(pDocument, pImage);
  }
  catch (const TReadableException& Exception)
  {
    SShowError("Loading failed with the error:\n'%s'.", Exception);
    return false;
  }

  SNotifyBangs(pDocument);
  SSetLastUsedPath(Path);
  return true;
}

bool TMorvexBankFiles::SLoadProgram(TMorvexDocument* pDocument, const TString& Path)
{
  if (!SFileExists(Path))
  {
    return false;
  }

  TMorvexDocument::TLoadingScope LoadingScope(pDocument);
  try
  {
    pDocument->TempProgram()->LoadFromFile(Path);
    STakeOverProgram(pDocument);
  }
  catch (const TReadableException& Exception)
  {
    SShowError("Loading failed with the error:\n'%s'.", Exception);
    return false;
  }

  SNotifyBangs(pDocument);
  SSetLastUsedPath(Path);
  return true;
}

bool TMorvexBankFiles::SSaveBank(TMorvexDocument* pDocument, const TString& Path)
{
  if (Path.IsEmpty())
  {
    return false;
  }

  try
  {
    pDocument->SaveToFile(Path, false);
  }
  catch (const TReadableException& Exception)
  {
    SShowError("Saving failed with the error:\n'%s'.", Exception);
    return false;
  }

  SSetLastUsedPath(Path);
  return true;
}

bool TMorvexBankFiles::SSaveProgram(TMorvexDocument* pDocument, const TString& Path)
{
  if (Path.IsEmpty())
  {
    return false;
  }

  try
  {
    pDocument->ActiveProgram()->SaveToFile(Path, false);
  }
  catch (const TReadableException& Exception)
  {
    SShowError("Saving failed with the error:\n'%s'.", Exception);
    return false;
  }

  SSetLastUsedPath(Path);
  return true;
}

bool TMorvexBankFiles::SGetBankChunk(TMorvexDocument* pDocument, TArray<char>& Chunk)
{
  try
  {
    pDocument->SaveToMemory(Chunk, true);
  }
  catch (const TReadableException& Exception)
  {
    SLogError("Failed to save a bank chunk: %s", Exception);
    return false;
  }
  return true;
}

bool TMorvexBankFiles::SSetBankChunk(TMorvexDocument* pDocument, const TArray<char>& Chunk)
{
  TMorvexDocument::TLoadingScope LoadingScope(pDocument);
  try
  {
    SCheckSize(Chunk);
    TMorvexBankImage* pImage = pDocument->BankImage();
    pImage->Reset();
    pImage->LoadFromMemory(Chunk);
    STakeOverBank(pDocument, pImage);
  }
  catch (const TReadableException& Exception)
  {
    SLogError("Failed to load a bank chunk: %s", Exception);
    return false;
  }

  SNotifyBangs(pDocument);
  return true;
}

bool TMorvexBankFiles::SGetProgramChunk(TMorvexDocument* pDocument, TArray<char>& Chunk)
{
  try
  {
    pDocument->Program(pDocument->ActiveProgramIndex().Value())->SaveToMemory(Chunk, true);
  }
  catch (const TReadableException& Exception)
  {
    SLogError("Failed to save a program chunk: %s", Exception);
    return false;
  }
  return true;
}

bool TMorvexBankFiles::SSetProgramChunk(TMorvexDocument* pDocument, const TArray<char>& Chunk)
{
  TMorvexDocument::TLoadingScope LoadingScope(pDocument);
  try
  {
    SCheckSize(Chunk);
    pDocument->TempProgram()->LoadFromMemory(Chunk);
    STakeOverProgram(pDocument);
  }
  catch (const TReadableException& Exception)
  {
    SLogError("Failed to load a program chunk: %s", Exception);
    return false;
  }

  SNotifyBangs(pDocument);
  return true;
}

void TMorvexBankFiles::SLoadDefaultBank(TMorvexDocument* pDocument)
{
  const TString Path = TMorvexDocument::SDefaultBankPath();
  if (SFileExists(Path))
  {
    SLoadBank(pDocument, Path);
    return;
  }

  TMorvexEngineSettings* pSettings = TMorvexEngineSettings::SCurrent();
  if (pSettings && pSettings->GetRandomizeOnLoad())
  {
    TMorvexEditOperations::SRandomizeAllPrograms(pDocument);
  }
}
