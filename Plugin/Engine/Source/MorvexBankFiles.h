#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Value.h"

#include "Plugin/Engine/Source/MorvexParameterDefaults.h"

class TMorvexDocument;
class TMorvexProgram;

// A bank as it is read from a file or chunk: the saved part of a document
// ("MorvexDocument" with "ActiveProgramIndex" and "Program0" to
// "Program15"), without devices or engine. A bank is read into one of these
// and taken over by the document only when the whole read succeeded, so a
// damaged file or chunk never leaves the user's bank reset or half loaded.
class TMorvexBankImage : public TDocumentRoot, public TMorvexParameterDefaults
{
public:
  enum { kNumberOfPrograms = 16 };

  // pDefaults gives the parameter defaults the programs reset to before a
  // read (the document's table); it must outlive the image.
  explicit TMorvexBankImage(const TMorvexParameterDefaults* pDefaults);
  ~TMorvexBankImage() override;

  // Back to the state of a new image before the next read.
  void Reset();

  // Saved under the document's name, so that files stay interchangeable.
  TString ClassName() const override;

  TObservableBaseType<int>& ActiveProgramIndex() { return mActiveProgramIndex; }
  TMorvexProgram* Program(int Index) const { return mpPrograms[Index]; }

  float DefaultParameterValue(int HostIndex) const override;
  void DefaultParameterValues(float* pValues, int Count) const override;
  unsigned DefaultsStamp() const override;

private:
  const TMorvexParameterDefaults* mpDefaults;
  TObservableBaseType<int> mActiveProgramIndex;
  TPtr<TMorvexProgram> mpPrograms[kNumberOfPrograms];
};

// Bank files ("qvbnk"), program files ("qvprg") and the host's bank and
// program chunks of a document. File operations run on the GUI thread and
// show failures to the user; chunk operations run on the host's thread and
// log failures under "Morvex". Loads raise the document's loading flag.
//
// Whatever a file or chunk holds is clamped to the model's ranges before it
// reaches the bank; a failed load leaves the bank (or the active program)
// exactly as it was.
class TMorvexBankFiles
{
public:
  // Larger data is refused without parsing: a full bank is below 10 MB.
  enum { kMaximumDataSize = 32 * 1024 * 1024 };

  // True when the file was loaded. A missing file (or an empty path) is no
  // error: nothing happens and the result is false.
  static bool SLoadBank(TMorvexDocument* pDocument, const TString& Path);
  // Into the active program only; the other programs, the active program
  // index and the clipboards are untouched.
  static bool SLoadProgram(TMorvexDocument* pDocument, const TString& Path);

  // Nothing happens for an empty path.
  static bool SSaveBank(TMorvexDocument* pDocument, const TString& Path);
  static bool SSaveProgram(TMorvexDocument* pDocument, const TString& Path);

  // Chunks keep elements that carry nothing, so that they read back into
  // exactly the same model.
  static bool SGetBankChunk(TMorvexDocument* pDocument, TArray<char>& Chunk);
  static bool SSetBankChunk(TMorvexDocument* pDocument, const TArray<char>& Chunk);
  // The program at the active program index (not the cache).
  static bool SGetProgramChunk(TMorvexDocument* pDocument, TArray<char>& Chunk);
  static bool SSetProgramChunk(TMorvexDocument* pDocument, const TArray<char>& Chunk);

  // The end of a document's construction: loads the default bank
  // (TMorvexDocument::SDefaultBankPath) when it exists, else randomises all
  // programs when the preferences ask for it.
  static void SLoadDefaultBank(TMorvexDocument* pDocument);

  // Limits every value of a read program to its valid range.
  static void SClampProgram(TMorvexProgram* pProgram);
};
