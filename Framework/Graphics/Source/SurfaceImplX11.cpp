/*
 * Keeps a surface's pixels in an XImage, in ordinary or in shared memory, and connects them to the
 * generic pixel copier and renderer. The constructors take over an image with its data set; Init
 * derives the pixel format, the colour tables and the copier from it. gCreateSharedMemoryXImage
 * makes an image together with its segment, a pair that fits the second constructor, whose surface
 * detaches and destroys them. BlitFrom and StretchFrom add clip tests and pixel locks around the
 * general blits. The lock states are flags without effect on the memory.
 */
#include "Framework/Graphics/Source/SurfaceImplX11.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstring>

TXShmSegment::TXShmSegment()
{
  std::memset(&mInfo, 0, sizeof(mInfo));
}

// Takes ownership of the image. Its data must come from TMemory's aligned allocation, since the
// destructor releases it with AlignedFree when there is no segment.
TSurfaceImpl::TSurfaceImpl(XImage* pImage, const TPointT<int>& Size)
  : TPixelCopySurface(Size),
    mIsLocked(false),
    mArePixelsLocked(false),
    mpImage(pImage),
    mpSharedMemorySegment(nullptr)
{
  Init();
}

TSurfaceImpl::TSurfaceImpl(XImage* pImage, const TPtr<TXShmSegment>& pSegment,
  const TPointT<int>& Size)
  : TSurfaceImpl(pImage, Size)
{
  // Points into the record that mpSegmentOwner keeps alive, so the two are set and cleared
  // together; a non-null value selects the destructor's shared-memory path.
  mpSharedMemorySegment = &pSegment->mInfo;
  mpSegmentOwner = pSegment;
}

void TSurfaceImpl::Init()
{
  int BitsPerPixel = 0;
  // Depth counts the colour bits, not the storage: pixels of depth 24 are taken to occupy 4 bytes
  // each.
  switch (mpImage->depth)
  {
  case 15:
  case 16:
    BitsPerPixel = 16;
    break;
  case 24:
  case 32:
    BitsPerPixel = 32;
    break;
  default:
    throw TReadableException(TStringTranslation::Translate(
      "Unsupported display pixel format or depth! $MProductString can only run on screens "
      "with a pixel depth of 16 bits or higher."));
  }

  mPixelFormat.Set(BitsPerPixel, (int)mpImage->red_mask, (int)mpImage->green_mask,
    (int)mpImage->blue_mask);

  for (int i = 0; i < 256; ++i)
  {
    // Scales 0 to 255 down to the channel's width and moves it into place. With 5 bits at shift
    // 11, 200 gives 6400 >> 8 = 25, stored as 0xc800.
    mRedTable[i] = (((unsigned int)i << mPixelFormat.mRedBits) >> 8) << mPixelFormat.mRedShift;
    mGreenTable[i] =
      (((unsigned int)i << mPixelFormat.mGreenBits) >> 8) << mPixelFormat.mGreenShift;
    mBlueTable[i] =
      (((unsigned int)i << mPixelFormat.mBlueBits) >> 8) << mPixelFormat.mBlueShift;
  }
  mAlphaWord = (unsigned int)mPixelFormat.mAlphaMask;

  mpPixels = mpImage->data;
  mBytesPerLine = mpImage->bytes_per_line;

  if (BitsPerPixel == 16)
  {
    mpPixelCopy = new TPixelCopyT<unsigned short>(mPixelFormat, mpPixels, mBytesPerLine / 2);
  }
  else
  {
    mpPixelCopy = new TPixelCopyT<unsigned int>(mPixelFormat, mpPixels, mBytesPerLine / 4);
  }

  mpRenderer = TPixelCopyAggRenderer::SCreate(mPixelFormat, this);
}

TSurfaceImpl::~TSurfaceImpl()
{
  // The renderer and the copier point into the pixels: they go first.
  mpRenderer = nullptr;
  mpPixelCopy = nullptr;

  if (mpSharedMemorySegment)
  {
    Display* pDisplay = gXDisplay();
    if (pDisplay)
    {
      // The server lets go first; XSync waits until it has handled the request before this process
      // unmaps the memory. gCreateSharedMemoryXImage already marked the segment for removal, so
      // the last detach frees it.
      XShmDetach(pDisplay, mpSharedMemorySegment);
      XSync(pDisplay, False);
    }
    shmdt(mpSharedMemorySegment->shmaddr);
    mpSharedMemorySegment = nullptr;
    mpSegmentOwner = nullptr;
  }
  else
  {
    TMemory::AlignedFree(mpImage->data);
  }

  // The image's memory and segment record are not Xlib's to free.
  mpImage->data = nullptr;
  mpImage->obdata = nullptr;
  XDestroyImage(mpImage);
}

int TSurfaceImpl::PixelFormatInfo() const
{
  return mPixelFormat.mBitsPerPixel;
}

void* TSurfaceImpl::NativeSurface() const
{
  return mpImage;
}

void TSurfaceImpl::CopyToClipboard()
{
  TSystem::ShowMessage(
    TStringTranslation::Translate("Copying a bitmap into the ClipBoard is not supported on Linux."),
    TSystem::kError);
}

bool TSurfaceImpl::IsLocked() const
{
  return mIsLocked;
}

bool TSurfaceImpl::Lock()
{
  mIsLocked = true;
  return true;
}

void TSurfaceImpl::Unlock()
{
  mIsLocked = false;
}

bool TSurfaceImpl::LockPixels()
{
  mArePixelsLocked = true;
  return true;
}

bool TSurfaceImpl::ArePixelsLocked() const
{
  return mArePixelsLocked;
}

void TSurfaceImpl::UnlockPixels()
{
  mArePixelsLocked = false;
}

void TSurfaceImpl::SetPresentCallback(const TPresentCallback& Callback)
{
  mPresentCallback = Callback;
}

namespace
{
  // Locks the pixels of a surface for a copy and leaves them as they were.
  class TPixelLockScope
  {
  public:
    // When the pixels are already locked the scope changes nothing, so a surface copied onto
    // itself is locked and unlocked once, by the outer scope.
    explicit TPixelLockScope(TSurface* pSurface)
      : mpSurface(pSurface), mWasLocked(pSurface->ArePixelsLocked())
    {
      if (!mWasLocked)
      {
        mpSurface->LockPixels();
      }
    }

    ~TPixelLockScope()
    {
      if (!mWasLocked)
      {
        mpSurface->UnlockPixels();
      }
    }

  private:
    TSurface* mpSurface;
    bool mWasLocked;
  };
}

void TSurfaceImpl::BlitFrom(const TPointT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect, bool UseColorKey)
{
  TRectT<int> Area(Destination.X(), Destination.Y(), SourceRect.Width(), SourceRect.Height());
  if (!pSource || Area.Intersect(ClipRect()).IsEmpty())
  {
    return;
  }

  TPixelLockScope LockThis(this);
  TPixelLockScope LockSource(pSource);
  Blit(Destination, pSource, SourceRect, UseColorKey, 1.0f);
}

void TSurfaceImpl::StretchFrom(const TRectT<int>& Destination, TSurface* pSource,
  const TRectT<int>& SourceRect)
{
  TRectT<int> Area = Destination;
  if (!pSource || Area.Intersect(ClipRect()).IsEmpty())
  {
    return;
  }

  TPixelLockScope LockThis(this);
  TPixelLockScope LockSource(pSource);
  StretchBlit(Destination, pSource, SourceRect, 1.0f);
}

unsigned int TSurfaceImpl::ColorToPixel(const TColor& Color) const
{
  // The masks keep the table index within 0 to 255. With 8-bit channels and red at shift 16, pure
  // red becomes 0xffff0000 including the alpha word.
  return mRedTable[Color.Red() & 0xff] | mGreenTable[Color.Green() & 0xff] | mAlphaWord |
    mBlueTable[Color.Blue() & 0xff];
}

TColor TSurfaceImpl::PixelToColor(unsigned int Pixel) const
{
  // Undoes the tables, with the lost low bits as 0: a 5-bit channel turns 255 into 31 and back
  // into 248, while 8-bit channels return unchanged.
  const auto Channel = [Pixel](int Mask, int Shift, int Bits) {
    return (int)((((Pixel & (unsigned int)Mask) >> Shift) << (8 - Bits)) & 0xff);
  };
  return TColor(Channel(mPixelFormat.mRedMask, mPixelFormat.mRedShift, mPixelFormat.mRedBits),
    Channel(mPixelFormat.mGreenMask, mPixelFormat.mGreenShift, mPixelFormat.mGreenBits),
    Channel(mPixelFormat.mBlueMask, mPixelFormat.mBlueShift, mPixelFormat.mBlueBits));
}

const TPixelFormat& TSurfaceImpl::PixelFormat() const
{
  return mPixelFormat;
}

const XShmSegmentInfo* TSurfaceImpl::SharedMemorySegment() const
{
  return mpSharedMemorySegment;
}

// -- Shared-memory images -----------------------------------------------------

std::pair<XImage*, TPtr<TXShmSegment> > gCreateSharedMemoryXImage(const TPointT<int>& Size)
{
  typedef std::pair<XImage*, TPtr<TXShmSegment> > TResult;

  Display* pDisplay = gXDisplay();
  // Each failure gives an empty pair, image and segment both null, so the caller can use ordinary
  // memory instead.
  if (!pDisplay || Size.X() <= 0 || Size.Y() <= 0 || !XShmQueryExtension(pDisplay))
  {
    return TResult();
  }

  const int Screen = DefaultScreen(pDisplay);
  TPtr<TXShmSegment> pSegment = new TXShmSegment();
  XShmSegmentInfo* pInfo = &pSegment->mInfo;

  // The image keeps the address of the segment info, so the record has to live as long as the
  // image; the two are therefore returned together.
  XImage* pImage = XShmCreateImage(pDisplay, DefaultVisual(pDisplay, Screen),
    (unsigned int)DefaultDepth(pDisplay, Screen), ZPixmap, nullptr, pInfo,
    (unsigned int)Size.X(), (unsigned int)Size.Y());
  if (!pImage)
  {
    return TResult();
  }

  const auto DestroyImage = [pImage]() {
    pImage->data = nullptr;
    pImage->obdata = nullptr;
    XDestroyImage(pImage);
  };

  // Readable and writable by this user only: the segment holds the editor's
  // pixels while it is attached.
  const int Id = shmget(IPC_PRIVATE, (size_t)pImage->bytes_per_line * (size_t)Size.Y(),
    IPC_CREAT | 0600);
  if (Id < 0)
  {
    DestroyImage();
    return TResult();
  }

  void* pAddress = shmat(Id, nullptr, 0);
  if (pAddress == (void*)-1)
  {
    DestroyImage();
    // Without the removal the segment would outlast the process.
    shmctl(Id, IPC_RMID, nullptr);
    return TResult();
  }
  pInfo->shmid = Id;
  pInfo->shmaddr = static_cast<char*>(pAddress);
  pInfo->readOnly = False;
  pImage->data = pInfo->shmaddr;

  bool Attached = false;
  bool Refused = false;
  {
    // A refusal, as from a server on another machine, arrives later as an X error; XSync brings it
    // in while the trap still exists. Attached alone just says that the request was sent.
    TXErrorTrap ErrorTrap;
    Attached = XShmAttach(pDisplay, pInfo);
    XSync(pDisplay, False);
    Refused = ErrorTrap.ErrorOccurred();
  }

  // Gone as soon as both sides have detached.
  shmctl(Id, IPC_RMID, nullptr);
  pInfo->shmid = -1;

  if (!Attached || Refused)
  {
    shmdt(pAddress);
    DestroyImage();
    return TResult();
  }
  return TResult(pImage, pSegment);
}
