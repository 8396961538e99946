#pragma once

// The plug-in's own start-up and shut-down, run by the instance factory for
// the first instance of the process and after the last one: the static key
// lists that documents, programs and sequencers register their children
// under, and the programs' start names.
void PluginInit();
void PluginExit();
