#pragma once

// The processor check of the DLL's entry point. Everything else of the
// build is compiled for SSE2 arithmetic; this file is not, so that it runs
// on any x86 processor and can refuse one without SSE2 before the first
// SSE2 instruction of an instance.

// cpuid's answers the check reads: the highest standard leaf (leaf 0 EAX)
// and leaf 1's EDX feature word.
bool gProcessorRunsThisBuild(unsigned MaxStandardLeaf, unsigned Leaf1Edx);

// gProcessorRunsThisBuild with this machine's answers.
bool gThisProcessorRunsThisBuild();
