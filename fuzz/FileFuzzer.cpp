// Bank files (MORVEX_FUZZ_PROGRAM 0) or program files (1), loaded as the
// user's file dialogs load them. The input is written to a fixed file of
// the run's temporary tree first.

#include "fuzz/FuzzSupport.h"

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/Document/Source/DocumentTypesInit.h"

#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexDocumentTranslators.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef MORVEX_FUZZ_PROGRAM
  #error "MORVEX_FUZZ_PROGRAM must be 0 (bank files) or 1 (program files)"
#endif

namespace
{
  constexpr bool kIsProgram = MORVEX_FUZZ_PROGRAM != 0;

  TMorvexDocument* spDocument = nullptr;
  // Made after the core types started; the process ends without destroying them.
  TArray<char>* spBaseline = nullptr;
  std::string sInputPath;
  std::string sSavedPath;

  TString SPath(const std::string& Path)
  {
    return TString(Path.c_str(), TString::kUtf8);
  }


  void SWriteFile(const std::string& Path, const uint8_t* pData, size_t Size)
  {
    std::FILE* pFile = std::fopen(Path.c_str(), "wb");
    MORVEX_FUZZ_CHECK(pFile != nullptr);
    MORVEX_FUZZ_CHECK(Size == 0 || std::fwrite(pData, 1, Size, pFile) == Size);
    MORVEX_FUZZ_CHECK(std::fclose(pFile) == 0);
  }

  TArray<char> SChunk()
  {
    TArray<char> Chunk;
    const bool Saved = kIsProgram ? TMorvexBankFiles::SGetProgramChunk(spDocument, Chunk)
                                  : TMorvexBankFiles::SGetBankChunk(spDocument, Chunk);
    MORVEX_FUZZ_CHECK(Saved);
    return Chunk;
  }

  bool SSame(const TArray<char>& A, const TArray<char>& B)
  {
    if (A.Size() != B.Size())
    {
      return false;
    }
    for (int i = 0; i < A.Size(); ++i)
    {
      if (A[i] != B[i])
      {
        return false;
      }
    }
    return true;
  }

  // Every value the loaded programs hold lies in its range.
  void SCheckProgram(TMorvexProgram* pProgram)
  {
    for (int n = 0; n < TMorvexProgram::kNumberOfScenes; ++n)
    {
      TMorvexScene* pScene = pProgram->Scene(n);
      for (int i = 0; i < TMorvexScene::kNumberOfParameters; ++i)
      {
        const float Value = pScene->ParameterValue(i);
        MORVEX_FUZZ_CHECK(std::isfinite(Value) && Value >= 0.0f && Value <= 1.0f);
      }
    }
    const int Scene = pProgram->ActiveSceneIndex().Value();
    MORVEX_FUZZ_CHECK(Scene >= 0 && Scene < TMorvexProgram::kNumberOfScenes);
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gFuzzStartEngine();

  spDocument = new TMorvexDocument();
  spDocument->IncRef();
  spBaseline = new TArray<char>();
  // An empty bank to start from, instead of the randomised programs of a
  // new document.
  static const char kInitBank[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<MorvexDocument doc_version=\"3\">\n"
    "  <ActiveProgramIndex>0</ActiveProgramIndex>\n"
    "</MorvexDocument>\n";
  spBaseline->SetSize((int)sizeof(kInitBank) - 1);
  for (int i = 0; i < spBaseline->Size(); ++i)
  {
    (*spBaseline)[i] = kInitBank[i];
  }
  MORVEX_FUZZ_CHECK(TMorvexBankFiles::SSetBankChunk(spDocument, *spBaseline));

  const char* pExtension = kIsProgram ? ".qvprg" : ".qvbnk";
  sInputPath = gFuzzRoot() + "/input" + pExtension;
  sSavedPath = gFuzzRoot() + "/saved" + pExtension;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t Size)
{
  const TFuzzInputScope Scope;
  // No baseline first: a bank file replaces the whole bank and a program
  // file the whole active program, and one that fails changes nothing.
  SWriteFile(sInputPath, pData, Size);
  const TArray<char> Before = SChunk();

  const bool Loaded = kIsProgram ? TMorvexBankFiles::SLoadProgram(spDocument, SPath(sInputPath))
                                 : TMorvexBankFiles::SLoadBank(spDocument, SPath(sInputPath));
  for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
  {
    SCheckProgram(spDocument->Program(i));
  }
  if (!Loaded)
  {
    // A failed load leaves everything as it was.
    MORVEX_FUZZ_CHECK(SSame(SChunk(), Before));
    TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
    return 0;
  }

  // What was loaded saves and loads back into the very same model.
  const TArray<char> Loaded1 = SChunk();
  const bool Saved = kIsProgram ? TMorvexBankFiles::SSaveProgram(spDocument, SPath(sSavedPath))
                                : TMorvexBankFiles::SSaveBank(spDocument, SPath(sSavedPath));
  MORVEX_FUZZ_CHECK(Saved);
  const bool Reloaded = kIsProgram ? TMorvexBankFiles::SLoadProgram(spDocument, SPath(sSavedPath))
                                   : TMorvexBankFiles::SLoadBank(spDocument, SPath(sSavedPath));
  MORVEX_FUZZ_CHECK(Reloaded);
  MORVEX_FUZZ_CHECK(SSame(SChunk(), Loaded1));

  TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
  return 0;
}
