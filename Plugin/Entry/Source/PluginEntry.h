#pragma once

#include "Framework/PluginShell/Source/VstSdkTypes.h"

class TVstPluginShell;

// The library's front door: one call per plug-in instance the host wants.
// Every instance gets a storage context of its own; the core types start
// with the first instance that enters and stop after the last one closed,
// the rest of the API starts with the first instance the factory builds and
// stops after the last one was released. Creation and release of instances
// are serialised, so hosts may scan on several threads at once.

// The exported entry points (VSTPluginMain and main) forward to this. Never
// throws; null when no instance could be made.
AVstSdk::AEffect* gVstPluginMain(AVstSdk::audioMasterCallback HostCallback);

// The guarded part of the entry: crash guard, the host's version and name,
// the instance itself.
AVstSdk::AEffect* gCreateVstPluginGuarded(AVstSdk::audioMasterCallback HostCallback);

// The instance factory: a binding with one reference held for the host, or
// null.
TVstPluginShell* gCreatePluginShell(AVstSdk::audioMasterCallback HostCallback);
// Counterpart of a successful gCreatePluginShell.
void gReleasePluginShell(TVstPluginShell* pShell);

void gInitializePluginApi();
void gFinalizePluginApi();

// For tests: a function the factory calls while it makes an instance, after
// the API started (null: none).
void gSetPluginShellCreationHook(void (*pHook)());
// For tests: runs while the API starts, before the audio and plug-in layers.
void gSetPluginApiStartHook(void (*pHook)());

// For tests: the two instance counters.
int gPluginEntryInstanceCount();
int gPluginFactoryInstanceCount();
