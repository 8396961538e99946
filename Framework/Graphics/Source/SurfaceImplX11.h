#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Graphics/Source/PixelCopySurface.h"
#include "Framework/Graphics/Source/PixelFormat.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <utility>

// The segment record of a shared-memory image, kept alive by every surface
// over it.
class TXShmSegment : public TReferenceCountable
{
public:
  TXShmSegment();

  XShmSegmentInfo mInfo;
};

// A surface in the X server's own pixel format over an XImage, in client
// memory or in a System V shared-memory segment that the server reads
// directly: 16 bits per pixel for depths 15 and 16, 32 for 24 and 32.
class TSurfaceImpl : public TPixelCopySurface
{
public:
  // Takes over an image from gCreateXImage. An image of an unsupported depth
  // throws TReadableException and stays the caller's.
  TSurfaceImpl(XImage* pImage, const TPointT<int>& Size);
  // Takes over an image from gCreateSharedMemoryXImage with its segment.
  TSurfaceImpl(XImage* pImage, const TPtr<TXShmSegment>& pSegment, const TPointT<int>& Size);
  ~TSurfaceImpl() override;

  int PixelFormatInfo() const override;
  void* NativeSurface() const override;
  void CopyToClipboard() override;

  bool IsLocked() const override;
  bool Lock() override;
  void Unlock() override;
  bool LockPixels() override;
  bool ArePixelsLocked() const override;
  void UnlockPixels() override;

  // X11 surfaces never lose their pixels and never call it.
  void SetPresentCallback(const TPresentCallback& Callback) override;

  void BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect, bool UseColorKey) override;
  void StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
    const TRectT<int>& SourceRect) override;

  // Three table look-ups and the alpha bits: each channel keeps its top bits.
  unsigned int ColorToPixel(const TColor& Color) const override;
  // Each channel's bits moved to the top of 8; the low bits come back 0.
  TColor PixelToColor(unsigned int Pixel) const override;

  const TPixelFormat& PixelFormat() const;
  // The segment record; null for a surface in client memory.
  const XShmSegmentInfo* SharedMemorySegment() const;

private:
  void Init();

  TPixelFormat mPixelFormat;
  bool mIsLocked;
  bool mArePixelsLocked;
  XImage* mpImage;
  XShmSegmentInfo* mpSharedMemorySegment;
  TPtr<TXShmSegment> mpSegmentOwner;
  TPresentCallback mPresentCallback;
};

// An image of the default visual in a fresh shared-memory segment attached
// by this process and the X server. The segment (mode 0600) is removed right
// after the attach, so it disappears when both sides detach. Both null when
// the server has no MIT-SHM, refuses the attach or memory is short.
std::pair<XImage*, TPtr<TXShmSegment> > gCreateSharedMemoryXImage(const TPointT<int>& Size);
