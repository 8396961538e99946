/*
 * Builds the chains of upgrade steps for loaded bank and program documents and carries the steps
 * out. RegisterTranslators enters one chain under each document name. Each function in a chain
 * calls UpgradeLoadedNode with its own step number, and that method hands the number on to the
 * programs the node holds.
 */
#include "Plugin/Engine/Source/MorvexDocumentTranslators.h"

#include "Framework/Document/Source/DocumentTranslator.h"

#include "Plugin/Engine/Source/MorvexBankFiles.h"
#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"

namespace
{
  // The translator hands only the node to its functions: one per step.
  void SUpgradeToVersion1(TDocumentNode* pNode) { TMorvexDocument::UpgradeLoadedNode(pNode, 1); }
  void SUpgradeToVersion2(TDocumentNode* pNode) { TMorvexDocument::UpgradeLoadedNode(pNode, 2); }
  void SUpgradeToVersion3(TDocumentNode* pNode) { TMorvexDocument::UpgradeLoadedNode(pNode, 3); }

  TDocumentTranslator* SCreateTranslator()
  {
    // Entry i is the step to version i + 1. The array takes its size from kMorvexDocumentVersion,
    // so raising the version without adding a function leaves a null entry at the end, which the
    // loop below would still add.
    TDocumentTranslator::TUpgradeFunction const Steps[kMorvexDocumentVersion] =
    {
      SUpgradeToVersion1, SUpgradeToVersion2, SUpgradeToVersion3
    };

    TDocumentTranslator* pTranslator = new TDocumentTranslator();
    for (int i = 0; i < kMorvexDocumentVersion; ++i)
    {
      pTranslator->BeginVersion();
      pTranslator->AddUpgradeFunction(Steps[i]);
      pTranslator->EndVersion();
    }
    return pTranslator;
  }
}

void TMorvexDocument::RegisterTranslators()
{
  // The registry keeps the first registration of a name.
  if (TDocumentTranslator::SFind(TString("MorvexProgram")) == nullptr)
  {
    // The argument is built before SRegister is entered, so without the test above a repeated call
    // would create a translator that the registry does not keep.
    TDocumentTranslator::SRegister(TString("MorvexProgram"), SCreateTranslator());
  }
  if (TDocumentTranslator::SFind(TString("MorvexDocument")) == nullptr)
  {
    TDocumentTranslator::SRegister(TString("MorvexDocument"), SCreateTranslator());
  }
}

void TMorvexDocument::UpgradeLoadedNode(TDocumentNode* pNode, int Step)
{
  // The casts find out what was loaded; a null node or one of another type matches none of them
  // and stays as it is.
  if (TMorvexDocument* pDocument = dynamic_cast<TMorvexDocument*>(pNode))
  {
    for (int i = 0; i < TMorvexDocument::kNumberOfPrograms; ++i)
    {
      pDocument->Program(i)->UpgradeToVersion(Step);
    }
  }
  else if (TMorvexBankImage* pBank = dynamic_cast<TMorvexBankImage*>(pNode))
  {
    for (int i = 0; i < TMorvexBankImage::kNumberOfPrograms; ++i)
    {
      pBank->Program(i)->UpgradeToVersion(Step);
    }
  }
  else if (TMorvexProgram* pProgram = dynamic_cast<TMorvexProgram*>(pNode))
  {
    pProgram->UpgradeToVersion(Step);
  }
}
