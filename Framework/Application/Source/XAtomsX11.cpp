#include "Framework/Application/Source/XAtomsX11.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Memory.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <FreeImage.h>

#include <vector>

// The atoms in the order they are interned.
#define MORVEX_X_ATOMS(X) \
  X(UTF8_STRING) \
  X(WM_PROTOCOLS) \
  X(WM_DELETE_WINDOW) \
  X(WM_TAKE_FOCUS) \
  X(WM_STATE) \
  X(WM_CHANGE_STATE) \
  X(_MOTIF_WM_HINTS) \
  X(_NET_WM_PID) \
  X(_NET_WM_PING) \
  X(_NET_WM_ICON) \
  X(_NET_WM_NAME) \
  X(_NET_WM_STATE) \
  X(_NET_WM_STATE_MODAL) \
  X(_NET_WM_STATE_FULLSCREEN) \
  X(_NET_WM_STATE_MAXIMIZED_HORZ) \
  X(_NET_WM_STATE_MAXIMIZED_VERT) \
  X(_NET_WM_STATE_SKIP_TASKBAR) \
  X(_NET_WM_STATE_SKIP_PAGER) \
  X(_NET_WM_STATE_ABOVE) \
  X(_NET_WM_WINDOW_TYPE) \
  X(_NET_WM_WINDOW_TYPE_NORMAL) \
  X(_NET_WM_WINDOW_TYPE_TOOLTIP) \
  X(_NET_WM_WINDOW_TYPE_POPUP_MENU) \
  X(_NET_WM_WINDOW_TYPE_DROPDOWN_MENU) \
  X(_NET_WM_WINDOW_TYPE_MENU) \
  X(_NET_WM_WINDOW_TYPE_UTILITY) \
  X(_NET_WM_WINDOW_TYPE_DIALOG) \
  X(_NET_WM_WINDOW_OPACITY) \
  X(XdndAware) \
  X(XdndEnter) \
  X(XdndPosition) \
  X(XdndStatus) \
  X(XdndDrop) \
  X(XdndFinished) \
  X(XdndLeave) \
  X(XdndActionPrivate) \
  X(XdndTypeList) \
  X(XdndSelection) \
  X(_XEMBED) \
  X(_XEMBED_INFO)

#define MORVEX_DEFINE_X_ATOM(Name) Atom gXAtom##Name = 0;
MORVEX_X_ATOMS(MORVEX_DEFINE_X_ATOM)
#undef MORVEX_DEFINE_X_ATOM

#define MORVEX_X_ATOM_ENTRY(Name) { #Name, &gXAtom##Name },
const TXAtomEntry gXAtomEntries[kNumberOfXAtoms] =
{
  MORVEX_X_ATOMS(MORVEX_X_ATOM_ENTRY)
};
#undef MORVEX_X_ATOM_ENTRY

uint64_t* gWindowIconData = nullptr;
size_t gWindowIconDataSize = 0;

// -------------------------------------------------------------------------------------------------

namespace
{
  const char* const kWindowIconFiles[] =
  {
    "Icons/WindowIcon16.png", "Icons/WindowIcon32.png",
    "Icons/WindowIcon16@4x.png", "Icons/WindowIcon32@4x.png",
  };

  // A property larger than this would not fit into one request to the server.
  long SIconRequestLimit()
  {
    Display* pDisplay = gXDisplay();
    if (!pDisplay)
    {
      return 0x40000;
    }
    long MaxRequest = ::XExtendedMaxRequestSize(pDisplay);
    if (MaxRequest == 0)
    {
      MaxRequest = ::XMaxRequestSize(pDisplay);
    }
    return std::min(MaxRequest - 100, 0x40000L);
  }

  // A 32-bit image of the file; null when it does not exist.
  FIBITMAP* SLoadIcon(const TString& Path)
  {
    if (!gFileExists(Path))
    {
      return nullptr;
    }
    FIBITMAP* pBitmap = ::FreeImage_Load(FIF_PNG, Path.CString(TString::kFileSystemEncoding));
    if (!pBitmap)
    {
      throw TReadableException(TStringTranslation::Translate(
        "Failed to load icon bitmap '%s'.", Path));
    }
    if (::FreeImage_GetBPP(pBitmap) != 32)
    {
      FIBITMAP* pConverted = ::FreeImage_ConvertTo32Bits(pBitmap);
      ::FreeImage_Unload(pBitmap);
      if (!pConverted)
      {
        throw TReadableException(TStringTranslation::Translate(
          "Failed to convert a icon bitmap to 32 bit."));
      }
      pBitmap = pConverted;
    }
    return pBitmap;
  }

  // Values an image takes in the block: width, height and its pixels.
  size_t SIconValues(FIBITMAP* pBitmap)
  {
    return (size_t)::FreeImage_GetWidth(pBitmap) * ::FreeImage_GetHeight(pBitmap) + 2;
  }

  void SUnload(std::vector<FIBITMAP*>& rBitmaps)
  {
    for (FIBITMAP* pBitmap : rBitmaps)
    {
      ::FreeImage_Unload(pBitmap);
    }
    rBitmaps.clear();
  }
}

// -------------------------------------------------------------------------------------------------

void gInitXAtoms()
{
  TLog::SLog()->AddLine("Graphport", "Initializing XAtoms...");

  Display* pDisplay = gXDisplay();
  for (const TXAtomEntry& Entry : gXAtomEntries)
  {
    *Entry.mpAtom = pDisplay ? ::XInternAtom(pDisplay, Entry.mpName, False) : 0;
    if (*Entry.mpAtom == 0)
    {
      TLog::SLog()->AddLine("Graphport", "Atom '%s' is not supported...", Entry.mpName);
    }
  }

  gInitWindowIcons();
}

void gInitWindowIcons()
{
  TDirectory SkinFolder = gApplicationResourceDir();
  SkinFolder.Descend("Skin");
  gInitWindowIcons(SkinFolder);
}

void gInitWindowIcons(const TDirectory& SkinFolder)
{
  TLog::SLog()->AddLine("Application", "Initializing Icon Bitmaps...");

  gExitWindowIcons();

  std::vector<FIBITMAP*> Bitmaps;
  try
  {
    for (const char* pFile : kWindowIconFiles)
    {
      if (FIBITMAP* pBitmap = SLoadIcon(SkinFolder.Path() + pFile))
      {
        Bitmaps.push_back(pBitmap);
      }
    }
  }
  catch (...)
  {
    SUnload(Bitmaps);
    throw;
  }
  if (Bitmaps.empty())
  {
    return;
  }

  // Keep the images that fit into one request, in order.
  const long Limit = SIconRequestLimit();
  long Total = 0;
  size_t Kept = 0;
  for (; Kept < Bitmaps.size(); ++Kept)
  {
    const long Needed = (long)(SIconValues(Bitmaps[Kept]) * sizeof(uint64_t));
    if (Total + Needed > Limit)
    {
      TLog::SLog()->AddLine("Application", "Skipped high resolution icon image(s) "
        "(too less space for selection - cur: %ld, new: %ld, max: %ld)", Total, Needed, Limit);
      break;
    }
    Total += Needed;
  }
  std::vector<FIBITMAP*> Dropped(Bitmaps.begin() + (ptrdiff_t)Kept, Bitmaps.end());
  SUnload(Dropped);
  Bitmaps.resize(Kept);
  if (Bitmaps.empty())
  {
    return;
  }

  uint64_t* pData = nullptr;
  try
  {
    pData = static_cast<uint64_t*>(TMemory::Alloc("#SurfaceMemory", (size_t)Total));
  }
  catch (...)
  {
    SUnload(Bitmaps);
    throw;
  }

  uint64_t* pValue = pData;
  for (FIBITMAP* pBitmap : Bitmaps)
  {
    const unsigned Width = ::FreeImage_GetWidth(pBitmap);
    const unsigned Height = ::FreeImage_GetHeight(pBitmap);
    *pValue++ = Width;
    *pValue++ = Height;
    // FreeImage keeps the picture bottom-up; its B, G, R, A bytes read as
    // one little-endian ARGB word.
    for (unsigned Row = 0; Row < Height; ++Row)
    {
      const uint32_t* pPixels =
        reinterpret_cast<const uint32_t*>(::FreeImage_GetScanLine(pBitmap, (int)(Height - 1 - Row)));
      for (unsigned X = 0; X < Width; ++X)
      {
        *pValue++ = pPixels[X];
      }
    }
  }
  SUnload(Bitmaps);

  gWindowIconData = pData;
  gWindowIconDataSize = (size_t)Total;
}

void gExitWindowIcons()
{
  TMemory::Free(gWindowIconData);
  gWindowIconData = nullptr;
  gWindowIconDataSize = 0;
}
