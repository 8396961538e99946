#pragma once

class TDocumentNode;

// Bank ("MorvexDocument") and program ("MorvexProgram") documents are at
// version 3; files of versions 0 to 2 are brought up to date after their
// values were read, one step at a time.
enum { kMorvexDocumentVersion = 3 };

// Registers both translators with three steps each. Part of the plug-in's
// start-up; a second call changes nothing.
void gRegisterMorvexDocumentTranslators();

// One upgrade step (1 to 3) on a loaded node: a bank upgrades all 16
// programs, a program itself; any other node is left alone.
void gMorvexUpgradeLoadedNode(TDocumentNode* pNode, int Step);
