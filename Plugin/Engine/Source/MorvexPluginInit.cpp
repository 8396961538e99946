#include "Plugin/Engine/Source/MorvexPluginInit.h"

#include "Plugin/Engine/Source/MorvexProgram.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

void PluginInit()
{
  TMorvexProgram::RegisterSceneKeys();
  TMorvexSequencer::RegisterSequenceKeys();
}

void PluginExit()
{
  TMorvexSequencer::UnregisterSequenceKeys();
  TMorvexProgram::UnregisterSceneKeys();
}
