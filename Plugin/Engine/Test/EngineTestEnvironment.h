#pragma once

#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/String.h"

#include "Plugin/Engine/Source/MorvexEngineSettings.h"

#include <string>
#include <vector>

// What the engine tests share: one core and document start-up for the whole
// run, inside a temporary HOME and XDG tree with a resource folder of the
// process's own, with the system's messages captured instead of shown.
class TEngineTestEnvironment
{
public:
  // The temporary tree that HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point into.
  static std::string sRoot;
  // Every text handed to TSystem::ShowMessage, in order.
  static std::vector<std::string> sMessages;
};

std::string gUtf8(const TString& Text);

// Settings in place of the instance's preferences: the current context's
// from construction to destruction, with a first start's values (no default
// bank file, randomise on load, no folder yet).
class TTestEngineSettings : public TMorvexEngineSettings
{
public:
  TTestEngineSettings() { SSetCurrent(this); }
  ~TTestEngineSettings() override
  {
    if (SCurrent() == this)
    {
      SSetCurrent(nullptr);
    }
  }

  TTestEngineSettings(const TTestEngineSettings&) = delete;
  TTestEngineSettings& operator=(const TTestEngineSettings&) = delete;

  TString GetDefaultBankFilename() const override { return mDefaultBankFilename; }
  bool GetRandomizeOnLoad() const override { return mRandomizeOnLoad; }
  TString GetLastUsedPath() const override { return mLastUsedPath; }
  void SetLastUsedPath(const TString& Path) override { mLastUsedPath = Path; }

  TString mDefaultBankFilename;
  bool mRandomizeOnLoad = true;
  TString mLastUsedPath;
};

// Bytes of a document and back.
TArray<char> gBytes(const std::string& Text);
std::string gText(const TArray<char>& Bytes);
