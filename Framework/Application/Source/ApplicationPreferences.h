#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentRoot.h"

// The application's preferences document, "Config.xml" in the per-user
// configuration folder: loaded when the singleton is created, saved when it
// is destroyed. Applications derive their own preferences from it and
// create the derived class into this singleton's slot.
class TApplicationPreferences : public TSingleton<TApplicationPreferences>, public TDocumentRoot
{
public:
  // The path of "Config.xml" in the per-user configuration folder.
  static TString SFilePath();

  // Create and delete functions for TSingleton::SCreate: the singleton
  // holds one reference to the counted document.
  template <class T>
  static TApplicationPreferences* SCreateCounted()
  {
    T* pPreferences = new T();
    pPreferences->IncRef();
    return pPreferences;
  }
  static void SReleaseCounted(TApplicationPreferences* pPreferences);

  TApplicationPreferences();
  ~TApplicationPreferences() override;

  // Loads the file.
  void OnFinalizeSingletonConstruction() override;
  // Saves the file.
  void OnPrepareSingletonDestruction() override;

protected:
  // Reads the file when it exists. False when it exists but could not be
  // read; the failure has been shown and logged and the values hold what
  // the load reached.
  bool Load();
  // Writes the file; a failure is shown as a warning.
  void Save();

  // The context's graphics preferences, saved as the child
  // "GraphPortPrefs"; null when graphics have not been started.
  TPtr<TDocumentNode> mpGraphPortPrefs;
};
