#pragma once

// Our VST 2.4 plug-in interface: records and constants, AudioEffect,
// AudioEffectX and AEffEditor, all in the namespace AVstSdk.

#include "Framework/PluginShell/Source/VstSdkTypes.h"
#include "Framework/PluginShell/Source/VstSdkAudioEffect.h"
#include "Framework/PluginShell/Source/VstSdkAudioEffectX.h"
#include "Framework/PluginShell/Source/VstSdkEditor.h"
