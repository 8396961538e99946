#include "Framework/Graphics/Source/PixelCopyAggRenderer.h"

TPixelCopyAggRenderer* TPixelCopyAggRenderer::SCreate(const TPixelFormat& PixelFormat,
  TPixelCopySurface* pSurface)
{
  return nullptr;
}
