/*
 * Keeps a view's observers attached to whatever program or scene is active. Each bind function
 * compares the active object with the one last bound and, if they differ, detaches the callback
 * from the old one, stores the new one and attaches the callback there. The result tells the
 * caller whether anything moved, and the caller keeps the bound pointer between calls.
 */
#include "Plugin/Editor/Source/MorvexEditorBindings.h"

#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexScene.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

bool gIsObservedMessage(int Message)
{
  return Message == TObservable::kObserverAttached || Message == TObservable::kChanged;
}

namespace
{
  typedef TObservable& (*TPProgramObservable)(TMorvexProgram* pProgram);

  bool SBindActiveProgram(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
    TPProgramObservable pObservableOf, const TObservable::TObserverCallback& Observer)
  {
    TMorvexProgram* pProgram = pDocument->Program(pDocument->ActiveProgramIndex().Value());
    if (pProgram == rpProgram)
    {
      return false;
    }
    if (rpProgram)
    {
      // Must run before rpProgram is overwritten, as that pointer is the way back to the old
      // program. The callback has to equal the one that was added, or the old one would stay
      // attached.
      pObservableOf(rpProgram).RemoveObserver(Observer);
    }
    rpProgram = pProgram;
    pObservableOf(rpProgram).AddObserver(Observer, TObservable::kDeliverInObserverThread);
    return true;
  }
}

bool gBindActiveProgram(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
  const TObservable::TObserverCallback& SceneObserver)
{
  return SBindActiveProgram(pDocument, rpProgram,
    [](TMorvexProgram* pProgram) -> TObservable& { return pProgram->ActiveSceneIndex(); },
    SceneObserver);
}

// Needs an rpProgram of its own: one shared with gBindActiveProgram would report no change on the
// second call and leave this observer unattached.
bool gBindActiveProgramOrder(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
  const TObservable::TObserverCallback& OrderObserver)
{
  return SBindActiveProgram(pDocument, rpProgram,
    [](TMorvexProgram* pProgram) -> TObservable& { return pProgram->DeviceOrderChangedBang(); },
    OrderObserver);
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
