#include "Framework/Graphics/Source/PixelCopyAggRenderer.h"

// The AGG renderer of each pixel layout fills this in; surfaces without one
// draw only their pixel-copy operations.
TPixelCopyAggRenderer* TPixelCopyAggRenderer::SCreate(const TPixelFormat& PixelFormat,
  TPixelCopySurface* pSurface)
{
  return nullptr;
}
