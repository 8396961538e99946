#pragma once

class TString;

// The error shown when the plug-in's resource folder is missing. The
// toolkit's own dialog needs the skin from that folder: the platform shows
// what it can draw without it.
void gShowResourceErrorDialog(const TString& Message, const TString& Title);
