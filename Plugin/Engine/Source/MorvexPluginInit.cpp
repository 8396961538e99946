/*
 * Registers documents, programs and sequencers in that order at start-up and unregisters them in
 * the reverse order at shut-down.
 */
#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include "Plugin/Engine/Source/MorvexDocument.h"
#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

void PluginInit()
{
  TMorvexDocument::RegisterClasses();
  TMorvexProgram::RegisterSceneKeys();
  TMorvexSequencer::RegisterSequenceKeys();
}

void PluginExit()
{
  TMorvexSequencer::UnregisterSequenceKeys();
  TMorvexProgram::UnregisterSceneKeys();
  TMorvexDocument::UnregisterClasses();
}
