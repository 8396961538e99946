#include "Plugin/Entry/X11Test/EditorHost.h"

#include "Plugin/Entry/Test/PluginTestHome.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace AVstSdk;

namespace {

int sHostErrors = 0;

int SHostErrorHandler(::Display*, XErrorEvent* pEvent)
{
  ++sHostErrors;
  std::fprintf(stderr, "host X error: code %d, request %d.%d, resource 0x%lx\n",
    (int)pEvent->error_code, (int)pEvent->request_code, (int)pEvent->minor_code,
    pEvent->resourceid);
  return 0;
}

// Removes the private home when the program ends.
class THomeRemover
{
public:
  ~THomeRemover()
  {
    if (!mPath.empty() && !std::getenv("MORVEX_TEST_KEEP_HOME"))
    {
      std::error_code Ignored;
      std::filesystem::remove_all(mPath, Ignored);
    }
  }
  std::string mPath;
};

} // namespace

// =================================================================================================

int TScreenshot::DifferingPixels(const TScreenshot& Other, int X, int Y, int Width,
  int Height) const
{
  if (Other.mWidth != mWidth || Other.mHeight != mHeight)
  {
    return Width * Height;
  }
  int Count = 0;
  for (int Row = std::max(0, Y); Row < std::min(mHeight, Y + Height); ++Row)
  {
    for (int Column = std::max(0, X); Column < std::min(mWidth, X + Width); ++Column)
    {
      Count += At(Column, Row) != Other.At(Column, Row) ? 1 : 0;
    }
  }
  return Count;
}

// =================================================================================================

THostDisplay::THostDisplay(int Width, int Height, int X, int Y)
  : mpDisplay(XOpenDisplay(std::getenv("DISPLAY"))),
    mParent(0)
{
  if (!mpDisplay)
  {
    return;
  }
  XSetErrorHandler(SHostErrorHandler);
  MakeParent(Width, Height, X, Y);
}

THostDisplay::~THostDisplay()
{
  if (mpDisplay)
  {
    DestroyParent();
    XCloseDisplay(mpDisplay);
  }
}

Window THostDisplay::MakeParent(int Width, int Height, int X, int Y)
{
  MakeUnflushedParent(Width, Height, X, Y);
  XSync(mpDisplay, False);
  return mParent;
}

Window THostDisplay::MakeUnflushedParent(int Width, int Height, int X, int Y)
{
  XSetWindowAttributes Attributes;
  Attributes.background_pixel = BlackPixel(mpDisplay, DefaultScreen(mpDisplay));
  Attributes.override_redirect = True;
  mParent = XCreateWindow(mpDisplay, DefaultRootWindow(mpDisplay), X, Y, Width, Height, 0,
    CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &Attributes);
  XMapWindow(mpDisplay, mParent);
  return mParent;
}

void THostDisplay::DestroyParent()
{
  if (mParent)
  {
    XDestroyWindow(mpDisplay, mParent);
    XSync(mpDisplay, False);
    mParent = 0;
  }
}

std::vector<Window> THostDisplay::Children() const
{
  std::vector<Window> Result;
  if (!mParent)
  {
    return Result;
  }
  Window Root = 0;
  Window Parent = 0;
  Window* pChildren = nullptr;
  unsigned int Count = 0;
  if (XQueryTree(mpDisplay, mParent, &Root, &Parent, &pChildren, &Count))
  {
    Result.assign(pChildren, pChildren + Count);
    if (pChildren)
    {
      XFree(pChildren);
    }
  }
  return Result;
}

Window THostDisplay::EditorWindow() const
{
  const std::vector<Window> Windows = Children();
  return Windows.size() == 1 ? Windows[0] : 0;
}

bool THostDisplay::Geometry(Window XWindow, int* pX, int* pY, int* pWidth, int* pHeight) const
{
  XWindowAttributes Attributes;
  if (!XGetWindowAttributes(mpDisplay, XWindow, &Attributes))
  {
    return false;
  }
  Window Child = 0;
  XTranslateCoordinates(mpDisplay, XWindow, DefaultRootWindow(mpDisplay), 0, 0, pX, pY, &Child);
  *pWidth = Attributes.width;
  *pHeight = Attributes.height;
  return true;
}

TScreenshot THostDisplay::Screenshot(Window XWindow) const
{
  TScreenshot Shot;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  if (!XWindow || !Geometry(XWindow, &X, &Y, &Width, &Height))
  {
    return Shot;
  }
  XImage* pImage = XGetImage(mpDisplay, XWindow, 0, 0, Width, Height, AllPlanes, ZPixmap);
  if (!pImage)
  {
    return Shot;
  }
  Shot.mWidth = Width;
  Shot.mHeight = Height;
  Shot.mPixels.resize((size_t)Width * Height);
  for (int Row = 0; Row < Height; ++Row)
  {
    for (int Column = 0; Column < Width; ++Column)
    {
      Shot.mPixels[(size_t)Row * Width + Column] =
        (uint32_t)(XGetPixel(pImage, Column, Row) & 0xffffff);
    }
  }
  XDestroyImage(pImage);
  return Shot;
}

void THostDisplay::MoveTo(Window XWindow, int X, int Y)
{
  int OriginX = 0;
  int OriginY = 0;
  int Width = 0;
  int Height = 0;
  Geometry(XWindow, &OriginX, &OriginY, &Width, &Height);
  XTestFakeMotionEvent(mpDisplay, DefaultScreen(mpDisplay), OriginX + X, OriginY + Y, 0);
  XSync(mpDisplay, False);
}

void THostDisplay::Button(int Number, bool Press)
{
  XTestFakeButtonEvent(mpDisplay, Number, Press ? True : False, 0);
  XSync(mpDisplay, False);
  if (Press)
  {
    mLastPress = std::chrono::steady_clock::now();
  }
}

void THostDisplay::FirstPress(int Number)
{
  // The toolkit's double-click time is 300 ms of server time.
  std::this_thread::sleep_until(mLastPress + std::chrono::milliseconds(400));
  Button(Number, true);
}

void THostDisplay::DoubleClick(int Number)
{
  // One batch: the server stamps both presses within its double-click
  // time, however long this process is kept from running in between.
  std::this_thread::sleep_until(mLastPress + std::chrono::milliseconds(400));
  for (int Click = 0; Click < 2; ++Click)
  {
    XTestFakeButtonEvent(mpDisplay, Number, True, 0);
    XTestFakeButtonEvent(mpDisplay, Number, False, 0);
  }
  XSync(mpDisplay, False);
  mLastPress = std::chrono::steady_clock::now();
}

void THostDisplay::Click(Window XWindow, int X, int Y)
{
  MoveTo(XWindow, X, Y);
  FirstPress(1);
  Button(1, false);
}

int THostDisplay::SErrorCount()
{
  return sHostErrors;
}

void THostDisplay::SResetErrorCount()
{
  sHostErrors = 0;
}

// =================================================================================================

bool TEditorHost::EditorSize(int* pWidth, int* pHeight)
{
  ERect* pRect = nullptr;
  if (mHost.Dispatch(effEditGetRect, 0, 0, &pRect) != 1 || !pRect)
  {
    *pWidth = *pHeight = 0;
    return false;
  }
  *pWidth = pRect->right - pRect->left;
  *pHeight = pRect->bottom - pRect->top;
  return true;
}

void TEditorHost::Idle(int Calls)
{
  for (int i = 0; i < Calls; ++i)
  {
    mHost.Dispatch(effEditIdle);
    mpDisplay->Sync();
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
}

void TEditorHost::IdleUntilStill(int Calls)
{
  TScreenshot Last = Screenshot();
  for (int i = 0; i < Calls; ++i)
  {
    Idle(3);
    TScreenshot Next = Screenshot();
    if (!Next.IsEmpty() && Next.mPixels == Last.mPixels)
    {
      return;
    }
    Last = std::move(Next);
  }
}

void TEditorHost::Click(int X, int Y)
{
  mpDisplay->MoveTo(mpDisplay->EditorWindow(), X, Y);
  Idle(2);
  mpDisplay->FirstPress(1);
  Idle(2);
  mpDisplay->Button(1, false);
  Idle(3);
}

void TEditorHost::DoubleClick(int X, int Y)
{
  mpDisplay->MoveTo(mpDisplay->EditorWindow(), X, Y);
  Idle(2);
  mpDisplay->DoubleClick(1);
  Idle(4);
}

void TEditorHost::Key(KeySym Symbol)
{
  ::Display* pDisplay = mpDisplay->XDisplay();
  const KeyCode Code = XKeysymToKeycode(pDisplay, Symbol);
  XTestFakeKeyEvent(pDisplay, Code, True, 0);
  mpDisplay->Sync();
  Idle(1);
  XTestFakeKeyEvent(pDisplay, Code, False, 0);
  mpDisplay->Sync();
  Idle(1);
}

void TEditorHost::Type(const std::string& Text)
{
  for (const char Character : Text)
  {
    const char Name[2] = { Character, 0 };
    Key(XStringToKeysym(Name));
  }
}

void TEditorHost::Drag(int FromX, int FromY, int ToX, int ToY, int Steps)
{
  const Window Editor = mpDisplay->EditorWindow();
  mpDisplay->MoveTo(Editor, FromX, FromY);
  Idle(2);
  mpDisplay->FirstPress(1);
  Idle(2);
  for (int Step = 1; Step <= Steps; ++Step)
  {
    mpDisplay->MoveTo(Editor, FromX + (ToX - FromX) * Step / Steps,
      FromY + (ToY - FromY) * Step / Steps);
    Idle(1);
  }
  mpDisplay->Button(1, false);
  Idle(3);
}

void TEditorHost::DragVertically(int X, int Y, int DeltaY, int Steps)
{
  mpDisplay->MoveTo(mpDisplay->EditorWindow(), X, Y);
  Idle(2);
  mpDisplay->FirstPress(1);
  Idle(2);
  for (int Step = 0; Step < Steps; ++Step)
  {
    XTestFakeRelativeMotionEvent(mpDisplay->XDisplay(), 0, DeltaY / Steps, 0);
    mpDisplay->Sync();
    Idle(1);
  }
  mpDisplay->Button(1, false);
  Idle(3);
}

// =================================================================================================

const std::string& gEditorTestHome()
{
  static THomeRemover sHome;
  if (sHome.mPath.empty())
  {
    const char* pDisplay = std::getenv("DISPLAY");
    const std::string DisplayName = pDisplay ? pDisplay : "";
    sHome.mPath = gMakePrivatePluginHome("/tmp/morvex-editor-host-test-");
    // The private home hides the display; this host has one.
    if (!DisplayName.empty())
    {
      setenv("DISPLAY", DisplayName.c_str(), 1);
    }
    if (const char* pScale = std::getenv("MORVEX_TEST_EDITOR_UI_SCALE"))
    {
      // Read once per process, before the first instance.
      const std::string Folder = sHome.mPath + "/XDG_CONFIG_HOME/Morvex2/V2.1.3";
      std::filesystem::create_directories(Folder);
      std::ofstream File(Folder + "/Config.xml", std::ios::binary);
      File << "<?xml version=\"1.0\"?>\n<MorvexPrefs doc_version=\"1\"><GraphPortPrefs>"
        "<UIScaleFactor>" << pScale << "</UIScaleFactor></GraphPortPrefs></MorvexPrefs>\n";
    }
  }
  return sHome.mPath;
}

int gEditorTestScale()
{
  const char* pScale = std::getenv("MORVEX_TEST_EDITOR_SCALE");
  return pScale ? std::atoi(pScale) : 1;
}
