#include "Platform/Windows/Test/Entry/EditorHostWindows.h"

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const wchar_t* const kHostWindowClass = L"MorvexTestHostWindow";

LRESULT CALLBACK gHostWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
{
  return DefWindowProcW(Window, Message, WParam, LParam);
}

void gRegisterHostWindowClass()
{
  static bool sRegistered = false;
  if (sRegistered)
  {
    return;
  }
  WNDCLASSW Class = {};
  Class.lpfnWndProc = gHostWindowProc;
  Class.hInstance = GetModuleHandleW(nullptr);
  Class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  Class.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  Class.lpszClassName = kHostWindowClass;
  sRegistered = RegisterClassW(&Class) != 0;
}

} // namespace

int TWindowsScreenshot::ColourCount(int X, int Y, int Width, int Height, int Limit) const
{
  std::set<uint32_t> Colours;
  for (int Row = Y; Row < Y + Height && Row < mHeight; ++Row)
  {
    for (int Column = X; Column < X + Width && Column < mWidth; ++Column)
    {
      Colours.insert(At(Column, Row));
      if ((int)Colours.size() >= Limit)
      {
        return Limit;
      }
    }
  }
  return (int)Colours.size();
}

THostWindow::THostWindow(int ClientWidth, int ClientHeight) : mHandle(nullptr)
{
  gRegisterHostWindowClass();
  RECT Rect = { 0, 0, ClientWidth, ClientHeight };
  AdjustWindowRectEx(&Rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  mHandle = CreateWindowExW(0, kHostWindowClass, L"Morvex test host",
    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, Rect.right - Rect.left,
    Rect.bottom - Rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (mHandle)
  {
    ShowWindow(mHandle, SW_SHOWNORMAL);
    UpdateWindow(mHandle);
    gPumpHostMessages(50);
  }
}

THostWindow::~THostWindow()
{
  if (mHandle)
  {
    DestroyWindow(mHandle);
    gPumpHostMessages(10);
  }
}

std::vector<HWND> THostWindow::Children() const
{
  std::vector<HWND> Children;
  for (HWND Child = GetWindow(mHandle, GW_CHILD); Child; Child = GetWindow(Child, GW_HWNDNEXT))
  {
    Children.push_back(Child);
  }
  return Children;
}

void gPumpHostMessages(int Milliseconds)
{
  const DWORD Start = GetTickCount();
  do
  {
    MSG Message;
    while (PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
    {
      TranslateMessage(&Message);
      DispatchMessageW(&Message);
    }
    if (Milliseconds > 0)
    {
      Sleep(1);
    }
  } while ((int)(GetTickCount() - Start) < Milliseconds);
}

bool gPumpHostMessagesUntil(const std::function<bool()>& Condition)
{
  const DWORD Start = GetTickCount();
  while (!Condition())
  {
    if (GetTickCount() - Start > 60000)
    {
      return false;
    }
    gPumpHostMessages(10);
  }
  return true;
}

TWindowsScreenshot gScreenshot(HWND Window)
{
  TWindowsScreenshot Shot;
  RECT Client = {};
  if (!GetClientRect(Window, &Client))
  {
    return Shot;
  }
  Shot.mWidth = Client.right;
  Shot.mHeight = Client.bottom;
  if (Shot.mWidth <= 0 || Shot.mHeight <= 0)
  {
    return Shot;
  }
  POINT Origin = { 0, 0 };
  ClientToScreen(Window, &Origin);
  // From the screen, as the user sees it.
  HDC Screen = GetDC(nullptr);
  HDC Memory = CreateCompatibleDC(Screen);
  BITMAPINFO Info = {};
  Info.bmiHeader.biSize = sizeof(Info.bmiHeader);
  Info.bmiHeader.biWidth = Shot.mWidth;
  Info.bmiHeader.biHeight = -Shot.mHeight;
  Info.bmiHeader.biPlanes = 1;
  Info.bmiHeader.biBitCount = 32;
  Info.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  HBITMAP Bitmap = CreateDIBSection(Screen, &Info, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (Bitmap && pBits)
  {
    HGDIOBJ Old = SelectObject(Memory, Bitmap);
    BitBlt(Memory, 0, 0, Shot.mWidth, Shot.mHeight, Screen, Origin.x, Origin.y, SRCCOPY);
    GdiFlush();
    const uint32_t* pPixels = static_cast<const uint32_t*>(pBits);
    Shot.mPixels.assign(pPixels, pPixels + (size_t)Shot.mWidth * Shot.mHeight);
    for (uint32_t& Pixel : Shot.mPixels)
    {
      Pixel &= 0xFFFFFF;
    }
    SelectObject(Memory, Old);
  }
  if (Bitmap)
  {
    DeleteObject(Bitmap);
  }
  DeleteDC(Memory);
  ReleaseDC(nullptr, Screen);
  if (Shot.mPixels.empty())
  {
    Shot.mWidth = Shot.mHeight = 0;
  }
  return Shot;
}

SIZE gClientSize(HWND Window)
{
  RECT Client = {};
  GetClientRect(Window, &Client);
  return SIZE{ Client.right, Client.bottom };
}

std::string gReadWindowsPluginLog()
{
  wchar_t Folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, Folder)))
  {
    return std::string();
  }
  const std::filesystem::path Root = std::filesystem::path(Folder) / L"Morvex2";
  std::error_code Error;
  if (!std::filesystem::exists(Root, Error))
  {
    return std::string();
  }
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root, Error))
  {
    if (Entry.path().filename() == L"Log.txt")
    {
      std::ifstream File(Entry.path(), std::ios::binary);
      std::stringstream Contents;
      Contents << File.rdbuf();
      return Contents.str();
    }
  }
  return std::string();
}

HWND TWindowsEditorHost::EditorWindow() const
{
  const std::vector<HWND> Children = mWindow.Children();
  return Children.size() == 1 ? Children[0] : nullptr;
}

void TWindowsEditorHost::Idle(int Calls)
{
  for (int Call = 0; Call < Calls; ++Call)
  {
    mHost.Dispatch(AVstSdk::effEditIdle);
    gPumpHostMessages(16);
  }
}
