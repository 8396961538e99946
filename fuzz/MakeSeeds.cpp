// Writes the seed corpus of the chunk and file fuzz targets from banks and
// programs saved by the plug-in itself, plus a few older versions written
// by hand. Run once by hand when the formats change:
//   build/fuzz/fuzz/MorvexFuzzSeeds fuzz/corpus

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
#include "Plugin/Engine/Source/MorvexEditOperations.h"
#include "Plugin/Engine/Source/MorvexPluginInit.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{
  // Absolute path of the corpus folder; main sets it before the first SWrite.
  std::string sTarget;

  void SWrite(const std::string& Folder, const std::string& Name, const std::string& Bytes)
  {
    fs::create_directories(sTarget + "/" + Folder);
    // An existing seed of the same name is overwritten, so a second run replaces the corpus files
    // it writes and leaves others in place.
    std::ofstream File(sTarget + "/" + Folder + "/" + Name, std::ios::binary | std::ios::trunc);
    File << Bytes;
    std::printf("%s/%s: %zu bytes\n", Folder.c_str(), Name.c_str(), Bytes.size());
  }

  std::string SText(const TArray<char>& Bytes)
  {
    // The length comes from the array, as the chunk need not end with a zero byte.
    return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
  }

  std::string SReadFile(const std::string& Path)
  {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
  }

  TString SPath(const std::string& Name)
  {
    // Scratch files go into the run's temporary tree, not into the corpus.
    return TString((gFuzzRoot() + "/" + Name).c_str(), TString::kUtf8);
  }

  // Something of every kind a program carries, in two scenes.
  void SFillProgram(TMorvexProgram* pProgram, int Variant)
  {
    pProgram->Name().SetValue(TString(Variant ? "Filled Two" : "Filled"));
    pProgram->QuantizeFactor().SetValue(2);
    // Variant 0 gives mode 0, a mix of 0.125 and soft clip on; variant 1 gives mode 1, 0.135 and
    // off. The two filled programs therefore differ in more than their names.
    pProgram->TriggerMode().SetValue(Variant % 3);
    pProgram->MasterMix().SetValue(0.125f + 0.01f * (float)Variant);
    pProgram->SoftClip().SetValue(Variant == 0);
    // Index 10 is the eleventh device, which the older layouts below do not list, so the saved
    // order can only be a current one.
    pProgram->SwapDevices(1, 10);
    pProgram->ActiveSceneIndex().SetValue(5);

    // Scene 5 is also the active one set above, so the active scene is not simply the first.
    for (int SceneIndex : { 0, 5 })
    {
      TMorvexScene* pScene = pProgram->Scene(SceneIndex);
      pScene->SetParameterValue(17, 0.75f);
      pScene->SetGaterVolumeStep(3, 0.3f);
      pScene->Seed().SetValue(4242 + Variant);
      TMorvexSequencer* pSequencer = pScene->Sequencer();
      pSequencer->NumBeats().SetValue(3);
      for (int Sequence = 0; Sequence < 11; ++Sequence)
      {
        // Each sequence gets a trigger and a hold one step further along than the sequence before.
        // The last, 10, uses steps 10 and 11, so a sequence must have at least 12 steps.
        pSequencer->Sequence(Sequence).SetStep(Sequence, TMorvexSequence::kTrigger);
        pSequencer->Sequence(Sequence).SetStep(Sequence + 1, TMorvexSequence::kHold);
      }
    }
  }

  // Writes one state of the document in four forms under the same name, one for each corpus
  // folder. The program forms hold the active program only, so the caller selects it first.
  void SSaveAll(TMorvexDocument* pDocument, const std::string& Name)
  {
    TArray<char> Chunk;
    TMorvexBankFiles::SGetBankChunk(pDocument, Chunk);
    SWrite("bank_chunk", Name, SText(Chunk));
    TMorvexBankFiles::SGetProgramChunk(pDocument, Chunk);
    SWrite("program_chunk", Name, SText(Chunk));

    TMorvexBankFiles::SSaveBank(pDocument, SPath("seed.qvbnk"));
    // Saved to disk and read back, so the seed has exactly the bytes that the file saver writes.
    SWrite("bank_file", Name, SReadFile(gFuzzRoot() + "/seed.qvbnk"));
    TMorvexBankFiles::SSaveProgram(pDocument, SPath("seed.qvprg"));
    SWrite("program_file", Name, SReadFile(gFuzzRoot() + "/seed.qvprg"));
  }

  std::string SValues(int Count)
  {
    std::string Text;
    for (int i = 0; i < Count; ++i)
    {
      // A space goes before each value but the first: a count of 4 gives "0.25 0.5 0.5 0.25", and
      // 0 gives an empty text.
      Text += (i ? " " : "") + std::string((i % 3) ? "0.5" : "0.25");
    }
    return Text;
  }

  // Banks and programs of the versions before the Shuffler (ten devices)
  // and before the current parameter layout.
  void SWriteOlderVersions()
  {
    // The device order has ten entries, 0 to 9, and only Scene0 and Sequence3 appear, so a loader
    // also meets missing scenes and sequences.
    const std::string Program =
      "<Name>Old</Name><DeviceOrder>0 9 8 7 6 5 4 3 2 1</DeviceOrder>"
      "<Scene0><ParameterValues>" + SValues(210) + "</ParameterValues>"
      "<Sequencer><NumBeats>2</NumBeats><NumStepsPerBeat>4</NumStepsPerBeat>"
      "<LoopEnabled>true</LoopEnabled><Sequence3>*+--</Sequence3></Sequencer>"
      "<Seed>77</Seed></Scene0>";
    for (const char* pVersion : { "0", "1", "2" })
    {
      // Version 0 is written as a document without the attribute; version 1 gets doc_version="1".
      const std::string Attribute =
        std::string(pVersion) == "0" ? "" : std::string(" doc_version=\"") + pVersion + "\"";
      // The active index is 1 to match Program1, so the selected program is the one with content.
      const std::string Bank = "<?xml version=\"1.0\"?>\n<MorvexDocument" + Attribute +
        "><ActiveProgramIndex>1</ActiveProgramIndex><Program1>" + Program +
        "</Program1></MorvexDocument>\n";
      const std::string Single = "<?xml version=\"1.0\"?>\n<MorvexProgram" + Attribute + ">" +
        Program + "</MorvexProgram>\n";
      const std::string Name = std::string("version") + pVersion;
      // Chunks and files use the same text here, so one string seeds both folders.
      SWrite("bank_chunk", Name, Bank);
      SWrite("bank_file", Name, Bank);
      SWrite("program_chunk", Name, Single);
      SWrite("program_file", Name, Single);
    }
  }
}

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    // Returned before gFuzzStartEngine registers the exit handler, which would end the process
    // with status 0 instead.
    return 2;
  }
  sTarget = fs::absolute(argv[1]).string();

  gFuzzStartEngine();

  {
    // The enclosing block releases the document before gFuzzStopEngine shuts down the types it
    // depends on.
    TPtr<TMorvexDocument> pDocument = new TMorvexDocument();
    // A new document starts with randomised programs; this clears them so that "init" is an empty
    // bank.
    TMorvexEditOperations::SInitBank(pDocument);
    SSaveAll(pDocument, "init");

    SFillProgram(pDocument->Program(0), 0);
    SFillProgram(pDocument->Program(15), 1);
    // Makes the program seeds of "filled" hold variant 1, while its bank seeds carry both filled
    // programs.
    pDocument->ActiveProgramIndex().SetValue(15);
    SSaveAll(pDocument, "filled");

    pDocument->ActiveProgramIndex().SetValue(0);
    // The random state is not reset here as it is for a fuzz input, so these seeds may differ from
    // run to run.
    TMorvexEditOperations::SRandomizeAllPrograms(pDocument);
    TMorvexEditOperations::SRandomizeScene(pDocument, true);
    TMorvexEditOperations::SRandomizeSequences(pDocument, false);
    SSaveAll(pDocument, "randomized");
  }
  // Needs no document, as the texts are put together by hand.
  SWriteOlderVersions();

  gFuzzStopEngine();
  return 0;
}
