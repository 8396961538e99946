#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Document/Source/Observable.h"

class TMorvexDocument;
class TMorvexProgram;
class TMorvexScene;

// What the editor's views that follow the active program and scene share.

// The two messages the views react to: attached and changed.
bool gIsObservedMessage(int Message);

// Moves the scene observer from the bound program to the document's active
// program; false when that is the bound one already.
bool gBindActiveProgram(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
  const TObservable::TObserverCallback& SceneObserver);

// The same for the observer of the program's device order.
bool gBindActiveProgramOrder(TMorvexDocument* pDocument, TPtr<TMorvexProgram>& rpProgram,
  const TObservable::TObserverCallback& OrderObserver);

// Moves the length observer (beats and steps per beat) from the bound
// scene's sequencer to that of the program's active scene; false when that
// is the bound one already.
bool gBindActiveScene(TMorvexProgram* pProgram, TPtr<TMorvexScene>& rpScene,
  const TObservable::TObserverCallback& LengthObserver);
