#pragma once

// Start-up and shut-down of the document library, inside the storage context
// of the first plug-in instance, after CoreTypesInit and before the first
// document is made (and after the last document is gone, before
// CoreTypesExit). They may run again later; in between no document class
// can be created by name.
void DocumentTypesInit();
void DocumentTypesExit();
