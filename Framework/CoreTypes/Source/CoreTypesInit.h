#pragma once

class TDirectory;

// Bring the core services up and down as a whole, in a fixed order.
//
// Called for the first plug-in instance of the process, inside that
// instance's storage context, and after the last instance was released.
// The singletons made here register themselves for automatic creation, so
// every later storage context gets its own thread manager, thread
// communicator, system globals and command pools.
//
// An exception raised by a step passes on to the caller; the steps done
// before are not undone.
void CoreTypesInit();

// Runs every command still queued, deletes the per-process temporary folder,
// closes the log and releases the core's singletons and registries.
void CoreTypesExit();

// The platform's steps of the core start-up.

// The shared base folder the per-process temporary folder lives in.
TDirectory gCoreTypesTempBaseDir();

// The last step: raises TReadableException when this computer cannot run the
// product.
void gCoreTypesCheckRequirements();
