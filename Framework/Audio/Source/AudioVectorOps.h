#pragma once

// What our vector layer (Framework/CoreTypes/Source/IppLayer.h) adds for the
// audio side: the processor type query. The float and double copy, add,
// multiply-by-constant and zero primitives that the sample-buffer operations
// use are already part of that layer.

// Processor type codes, ordered by the newest instruction set found. The
// code is only written into the log at audio start-up.
enum IppCpuType
{
  ippCpuUnknown = 0x00,
  ippCpuSSE = 0x40,
  ippCpuSSE2 = 0x41,
  ippCpuSSE3 = 0x42,
  ippCpuSSSE3 = 0x43,
  ippCpuSSE41 = 0x44,
  ippCpuSSE42 = 0x45,
  ippCpuAVX = 0x46,
  ippCpuAVX2 = 0x47,
  ippCpuAVX512 = 0x48
};

IppCpuType ippGetCpuType();
