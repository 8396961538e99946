#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"

#include <string>

// The common dialogs' filter list: "text\0text\0" per entry and a final zero.
// The open dialog's starts with all patterns joined by "; " when there are
// several; both end with "*.*".
std::u16string gFileDialogFilter(const TList<TString>& Patterns);
std::u16string gFileDialogAllFilesFilter(const TList<TString>& Patterns);

// The save dialog's answer with the extension the chosen filter asks for
// (FilterIndex counts from 1; the last one is "*.*").
TString gSaveDialogPathWithExtension(const TString& Path, const TList<TString>& Patterns,
  int FilterIndex);
