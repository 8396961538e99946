#pragma once

// Raises TReadableException unless the TCpu::TCpuCaps bits name SSE2, which
// every floating-point path of the Windows build is compiled for.
void gCheckCpuRequirements(int Caps);
