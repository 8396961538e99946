#pragma once

// Bank ("MorvexDocument") and program ("MorvexProgram") documents are at
// version 3; files of versions 0 to 2 are brought up to date after their
// values were read, one step at a time (TMorvexDocument::RegisterTranslators
// and TMorvexDocument::UpgradeLoadedNode).
enum { kMorvexDocumentVersion = 3 };
