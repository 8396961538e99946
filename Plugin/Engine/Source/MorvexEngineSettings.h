#pragma once

#include "Framework/CoreTypes/Source/String.h"

// What the document and the bank files read from (and write to) the
// instance's preferences: the bank loaded at start-up, whether a missing one
// is replaced by random programs, and the folder of the last file operation.
// The preferences live above the engine; they hand themselves to the
// instance's storage context while they exist, and the engine finds them
// there.
class TMorvexEngineSettings
{
public:
  // The current context's settings, null when there are none.
  static TMorvexEngineSettings* SCurrent();
  // Makes pSettings the current context's settings (null for none). Not
  // owned: the caller clears it before the settings go away.
  static void SSetCurrent(TMorvexEngineSettings* pSettings);

  virtual ~TMorvexEngineSettings() = default;

  // Empty means "DefaultBank.qvbnk" in the resource folder.
  virtual TString GetDefaultBankFilename() const = 0;
  virtual bool GetRandomizeOnLoad() const = 0;
  // A folder path ending in a separator.
  virtual TString GetLastUsedPath() const = 0;
  virtual void SetLastUsedPath(const TString& Path) = 0;
};
