#pragma once

#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"

#include "Plugin/Engine/Source/MorvexParameterDefaults.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"

#include <vector>

// Stands in for the plug-in document above scenes and programs: answers
// host parameter i with the default 0.001 * (i + 1), a table that never
// changes.
class TDefaultsRoot : public TDocumentRoot, public TMorvexParameterDefaults
{
public:
  TDefaultsRoot() : mStamp(SNewDefaultsStamp()) { }

  static float SDefault(int HostIndex) { return 0.001f * (float)(HostIndex + 1); }

  float DefaultParameterValue(int HostIndex) const override { return SDefault(HostIndex); }
  unsigned DefaultsStamp() const override { return mStamp; }

private:
  unsigned mStamp;
};

// A root with one scene child "Scene".
class TSceneTestDocument : public TDefaultsRoot
{
public:
  TSceneTestDocument() : mpScene(new TMorvexScene())
  {
    PrepareMemberRegistration();
    AddChild(mpScene, TString("Scene"), kSave, -1);
    UpdateXmlElementName();
  }

  TPtr<TMorvexScene> mpScene;
};

// A root with two programs "Program0" and "Program1", like a small bank.
class TBankTestDocument : public TDefaultsRoot
{
public:
  TBankTestDocument()
  {
    PrepareMemberRegistration();
    for (int i = 0; i < 2; ++i)
    {
      mpPrograms[i] = new TMorvexProgram();
      AddChild(mpPrograms[i], TString(i == 0 ? "Program0" : "Program1"), kSave, -1);
    }
    UpdateXmlElementName();
  }

  TPtr<TMorvexProgram> mpPrograms[2];
};

// Records the messages an observable sends, in the GUI thread.
class TMessageRecorder : public TObserver
{
public:
  TMessageRecorder() : TObserver(TThreadManager::kGui) { }

  void Observe(TObservable* pObservable)
  {
    pObservable->AddObserver(TObservable::TObserverCallback(this, &TMessageRecorder::OnMessage),
      TObservable::kDeliverDirect);
    mMessages.clear();
  }

  void Forget(TObservable* pObservable)
  {
    pObservable->RemoveObserver(static_cast<const TObserver*>(this));
  }

  void OnMessage(TObservable* pSender, int Message) { mMessages.push_back(Message); }

  std::vector<int> mMessages;
};
