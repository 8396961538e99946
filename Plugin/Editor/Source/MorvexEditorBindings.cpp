#include "Plugin/Editor/Source/MorvexEditorBindings.h"

#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

bool gIsObservedMessage(int Message)
{
  return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
}

bool gBindActiveProgram(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
  const TObservable::TObserverCallback& SceneObserver)
{
  TMorvexProgram* pProgram = pDocument->Program(pDocument->ActiveProgramIndex().Value());
  if (pProgram == rpProgram)
  {
    return false;
  }
  if (rpProgram)
  {
    rpProgram->ActiveSceneIndex().RemoveObserver(SceneObserver);
  }
  rpProgram = pProgram;
  rpProgram->ActiveSceneIndex().AddObserver(SceneObserver, TObservable::kDeliverInObserverThread);
  return true;
}

bool gBindActiveScene(TMorvexProgram* pProgram, TPtr<TMorvexScene>& rpScene,
  const TObservable::TObserverCallback& LengthObserver)
{
  TMorvexScene* pScene = pProgram->Scene(pProgram->ActiveSceneIndex().Value());
  if (pScene == rpScene)
  {
    return false;
  }
  if (rpScene)
  {
    rpScene->Sequencer()->NumBeats().RemoveObserver(LengthObserver);
    rpScene->Sequencer()->NumStepsPerBeat().RemoveObserver(LengthObserver);
  }
  rpScene = pScene;
  rpScene->Sequencer()->NumBeats().AddObserver(LengthObserver,
    TObservable::kDeliverInObserverThread);
  rpScene->Sequencer()->NumStepsPerBeat().AddObserver(LengthObserver,
    TObservable::kDeliverInObserverThread);
  return true;
}
