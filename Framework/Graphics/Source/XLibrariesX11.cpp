/*
 * Binds a few optional X libraries at run time with dlopen and dlsym, so the plug-in loads on
 * systems that lack them. One TXLibraries object holds the handles, the function pointers and a
 * flag per library. The g functions at the end reach it through SLibraries, test the library's
 * flag and then either forward the call or answer zero. Clearing a flag therefore switches a
 * library off for later calls.
 */
#include "Framework/Graphics/Source/XLibrariesX11.h"

#include <dlfcn.h>

#include <initializer_list>

namespace
{
  // The handles and entry points, bound once per process. The libraries
  // stay loaded: X connections call their hooks until they close, which may
  // be after this plug-in was unloaded. Nothing to destroy, so nothing runs
  // at exit.
  class TXLibraries
  {
  public:
    // Each && chain stops at the first symbol that is missing, so a flag becomes true only when
    // its library's pointers are all bound. If XcursorImageDestroy were missing,
    // mpXcursorImageCreate would be set, mpXcursorImageLoadCursor would stay null and
    // mXcursorAvailable would be false.
    TXLibraries()
    {
      // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
      // RTLD_LOCAL keeps its symbols out of the lookup of libraries loaded afterwards.
      mpXinerama = ::dlopen("libXinerama.so.1", RTLD_NOW | RTLD_LOCAL);
      mXineramaAvailable = mpXinerama &&
        SBind(mpXinerama, "XineramaIsActive", mpXineramaIsActive) &&
        SBind(mpXinerama, "XineramaQueryScreens", mpXineramaQueryScreens);

      mpXcursor = ::dlopen("libXcursor.so.1", RTLD_NOW | RTLD_LOCAL);
      mXcursorAvailable = mpXcursor &&
        SBind(mpXcursor, "XcursorImageCreate", mpXcursorImageCreate) &&
        SBind(mpXcursor, "XcursorImageDestroy", mpXcursorImageDestroy) &&
        SBind(mpXcursor, "XcursorImageLoadCursor", mpXcursorImageLoadCursor);

      mpXtst = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
      mXtstAvailable = mpXtst &&
        SBind(mpXtst, "XTestFakeKeyEvent", mpXTestFakeKeyEvent);
    }

    TXLibraries(const TXLibraries&) = delete;
    TXLibraries& operator=(const TXLibraries&) = delete;

    // Returns a reference so that one switch serves both the query and the disabling. A value
    // other than the first two selects Xtst.
    bool& Available(TOptionalXLibrary Library)
    {
      switch (Library)
      {
        case kXineramaLibrary:
          return mXineramaAvailable;
        case kXcursorLibrary:
          return mXcursorAvailable;
        default:
          return mXtstAvailable;
      }
    }

    void* mpXinerama = nullptr;
    void* mpXcursor = nullptr;
    void* mpXtst = nullptr;
    bool mXineramaAvailable = false;
    bool mXcursorAvailable = false;
    bool mXtstAvailable = false;

    // These types must match the libraries' real signatures: SBind casts to whatever is declared
    // here, and the compiler cannot check it.
    Bool (*mpXineramaIsActive)(Display*) = nullptr;
    XineramaScreenInfo* (*mpXineramaQueryScreens)(Display*, int*) = nullptr;
    XcursorImage* (*mpXcursorImageCreate)(int, int) = nullptr;
    void (*mpXcursorImageDestroy)(XcursorImage*) = nullptr;
    Cursor (*mpXcursorImageLoadCursor)(Display*, const XcursorImage*) = nullptr;
    int (*mpXTestFakeKeyEvent)(Display*, unsigned int, Bool, unsigned long) = nullptr;

  private:
    template <class TFunction>
    static bool SBind(void* pHandle, const char* pName, TFunction& pFunction)
    {
      pFunction = reinterpret_cast<TFunction>(::dlsym(pHandle, pName));
      return pFunction != nullptr;
    }
  };

  TXLibraries& SLibraries()
  {
    // Built by the first call, so a caller that runs during static initialisation also finds the
    // libraries bound.
    static TXLibraries sLibraries;
    return sLibraries;
  }

  // Opens the libraries while the plug-in is being loaded, not at their
  // first use.
  const bool sLibrariesOpenedAtLoad = (SLibraries(), true);
}

bool gXLibraryIsAvailable(TOptionalXLibrary Library)
{
  return SLibraries().Available(Library);
}

void gDisableXLibrary(TOptionalXLibrary Library)
{
  SLibraries().Available(Library) = false;
}

Bool gXineramaIsActive(Display* pDisplay)
{
  TXLibraries& Libraries = SLibraries();
  return Libraries.mXineramaAvailable ? Libraries.mpXineramaIsActive(pDisplay) : False;
}

XineramaScreenInfo* gXineramaQueryScreens(Display* pDisplay, int* pNumberOfScreens)
{
  TXLibraries& Libraries = SLibraries();
  if (!Libraries.mXineramaAvailable)
  {
    // A caller that loops over the count without testing the result then makes no pass.
    if (pNumberOfScreens)
    {
      *pNumberOfScreens = 0;
    }
    return nullptr;
  }
  return Libraries.mpXineramaQueryScreens(pDisplay, pNumberOfScreens);
}

XcursorImage* gXcursorImageCreate(int Width, int Height)
{
  TXLibraries& Libraries = SLibraries();
  return Libraries.mXcursorAvailable ? Libraries.mpXcursorImageCreate(Width, Height) : nullptr;
}

void gXcursorImageDestroy(XcursorImage* pImage)
{
  TXLibraries& Libraries = SLibraries();
  // The null test lets a caller hand back the result of a failed gXcursorImageCreate.
  if (Libraries.mXcursorAvailable && pImage)
  {
    Libraries.mpXcursorImageDestroy(pImage);
  }
}

Cursor gXcursorImageLoadCursor(Display* pDisplay, const XcursorImage* pImage)
{
  TXLibraries& Libraries = SLibraries();
  return Libraries.mXcursorAvailable ? Libraries.mpXcursorImageLoadCursor(pDisplay, pImage) : 0;
}

int gXTestFakeKeyEvent(Display* pDisplay, unsigned int KeyCode, Bool IsPress,
  unsigned long Delay)
{
  TXLibraries& Libraries = SLibraries();
  return Libraries.mXtstAvailable ?
    Libraries.mpXTestFakeKeyEvent(pDisplay, KeyCode, IsPress, Delay) : 0;
}
