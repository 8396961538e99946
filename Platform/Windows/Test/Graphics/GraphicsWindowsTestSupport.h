#pragma once

// What the Windows graphics tests share: the graph port of the run, real
// DirectDraw surfaces of a chosen format, a Win32 window for presentation,
// the log, and a counting wrapper of a DirectDraw surface.

#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortWindow.h"
#include "Platform/Windows/Source/Graphics/GraphPortImplWindows.h"
#include "Platform/Windows/Source/Graphics/SurfaceImplWindows.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <ddraw.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// Texts in failure messages.
inline void PrintTo(const TString& Text, std::ostream* pStream)
{
  *pStream << '"' << Text.StdCString(TString::kUtf8) << '"';
}

namespace WindowsGraphicsTest
{
  inline TGraphPortImpl* SGraphPort()
  {
    return static_cast<TGraphPortImpl*>(TSingleton<TGraphPort>::SInstance());
  }

  inline IDirectDraw7* SDirectDraw()
  {
    return static_cast<IDirectDraw7*>(SGraphPort()->PlatformDisplay());
  }

  enum TFormat
  {
    kRgb555,
    kRgb565,
    kRgb24,
    kRgb32
  };

  inline const char* SFormatName(TFormat Format)
  {
    switch (Format)
    {
    case kRgb555: return "RGB555";
    case kRgb565: return "RGB565";
    case kRgb24: return "24-bit";
    default: return "32-bit";
    }
  }

  // A system-memory off-screen surface of the format; null when DirectDraw
  // refuses it.
  inline IDirectDrawSurface7* SCreateNativeSurface(TFormat Format, int Width, int Height)
  {
    DDSURFACEDESC2 Description;
    std::memset(&Description, 0, sizeof(Description));
    Description.dwSize = sizeof(Description);
    Description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    Description.dwWidth = (DWORD)Width;
    Description.dwHeight = (DWORD)Height;
    Description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    DDPIXELFORMAT& rFormat = Description.ddpfPixelFormat;
    rFormat.dwSize = sizeof(DDPIXELFORMAT);
    rFormat.dwFlags = DDPF_RGB;
    switch (Format)
    {
    case kRgb555:
      rFormat.dwRGBBitCount = 16;
      rFormat.dwRBitMask = 0x7C00;
      rFormat.dwGBitMask = 0x3E0;
      rFormat.dwBBitMask = 0x1F;
      break;
    case kRgb565:
      rFormat.dwRGBBitCount = 16;
      rFormat.dwRBitMask = 0xF800;
      rFormat.dwGBitMask = 0x7E0;
      rFormat.dwBBitMask = 0x1F;
      break;
    case kRgb24:
    case kRgb32:
      rFormat.dwRGBBitCount = (Format == kRgb24) ? 24 : 32;
      rFormat.dwRBitMask = 0xFF0000;
      rFormat.dwGBitMask = 0xFF00;
      rFormat.dwBBitMask = 0xFF;
      break;
    }
    IDirectDrawSurface7* pSurface = nullptr;
    if (FAILED(SDirectDraw()->CreateSurface(&Description, &pSurface, nullptr)))
    {
      return nullptr;
    }
    return pSurface;
  }

  // A surface of the format with its pixels locked, or null.
  inline TPtr<TSurfaceImpl> SCreateSurface(TFormat Format, int Width, int Height)
  {
    IDirectDrawSurface7* pNative = SCreateNativeSurface(Format, Width, Height);
    if (!pNative)
    {
      return TPtr<TSurfaceImpl>();
    }
    TPtr<TSurfaceImpl> pSurface(new TSurfaceImpl(pNative, TPointT<int>(Width, Height)));
    pSurface->Lock();
    if (!pSurface->LockPixels())
    {
      return TPtr<TSurfaceImpl>();
    }
    return pSurface;
  }

  inline const unsigned char* SPixelBytes(const TSurfaceImpl* pSurface, int X, int Y)
  {
    return static_cast<const unsigned char*>(pSurface->Pixels()) +
      (ptrdiff_t)Y * pSurface->BytesPerLine() + (ptrdiff_t)X * (pSurface->PixelFormatInfo() / 8);
  }

  // The log file so far.
  inline std::string SLogText()
  {
    TLog* pLog = TLog::SLog();
    if (!pLog)
    {
      return std::string();
    }
    const std::wstring Path(reinterpret_cast<const wchar_t*>(pLog->FileName().Chars()));
    std::ifstream Stream(Path.c_str(), std::ios::binary);
    std::stringstream Text;
    Text << Stream.rdbuf();
    return Text.str();
  }

  inline int SLogCount(const std::string& Text)
  {
    const std::string Log = SLogText();
    int Count = 0;
    for (size_t Pos = Log.find(Text); Pos != std::string::npos; Pos = Log.find(Text, Pos + 1))
    {
      ++Count;
    }
    return Count;
  }

  // Pumps the thread's messages for a while, so that Wine's window manager
  // part has shown and placed windows.
  inline void SPumpMessages(int Milliseconds)
  {
    const DWORD Start = ::GetTickCount();
    do
    {
      MSG Message;
      while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
      {
        ::TranslateMessage(&Message);
        ::DispatchMessageW(&Message);
      }
      ::Sleep(10);
    } while (::GetTickCount() - Start < (DWORD)Milliseconds);
  }

  // A top-level Win32 window without a frame at a screen position, with
  // the graph port's view of a window.
  class TTestWindow : public TGraphPortWindow
  {
  public:
    TTestWindow(int X, int Y, int Width, int Height, const TFraction& Scale = TFraction(4, 4))
      : mHandle(nullptr), mScale(Scale), mResizable(true), mFullscreen(false),
        mMinimumSize(100, 80), mClientSize(Width, Height), mClientPosition(X, Y),
        mCentered(false)
    {
      static bool sRegistered = false;
      if (!sRegistered)
      {
        WNDCLASSW Class;
        std::memset(&Class, 0, sizeof(Class));
        Class.lpfnWndProc = ::DefWindowProcW;
        Class.hInstance = ::GetModuleHandleW(nullptr);
        Class.lpszClassName = L"MorvexGraphicsTestWindow";
        Class.hbrBackground = (HBRUSH)::GetStockObject(BLACK_BRUSH);
        ::RegisterClassW(&Class);
        sRegistered = true;
      }
      mHandle = ::CreateWindowExW(WS_EX_TOPMOST, L"MorvexGraphicsTestWindow", L"Test",
        WS_POPUP | WS_VISIBLE, X, Y, Width, Height, nullptr, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
      ::UpdateWindow(mHandle);
      SPumpMessages(300);
    }

    ~TTestWindow() override
    {
      if (mHandle)
      {
        ::DestroyWindow(mHandle);
      }
    }

    HWND Handle() const { return mHandle; }
    void SetSurface(TSurface* pSurface) { mpSurface = pSurface; }

    // The colour the window shows at a client pixel.
    unsigned int WindowPixel(int X, int Y) const
    {
      HDC Dc = ::GetDC(mHandle);
      const COLORREF Color = ::GetPixel(Dc, X, Y);
      ::ReleaseDC(mHandle, Dc);
      return (unsigned int)Color;
    }

    TFraction ScaleFactor() const override { return mScale; }
    TSurface* Surface() const override { return mpSurface.Object(); }
    bool IsVisible() const override { return ::IsWindowVisible(mHandle) != FALSE; }
    TPointT<int> RequiredBackBufferSize() const override { return mClientSize; }
    unsigned long PlatformWindowHandle() const override { return (unsigned long)mHandle; }
    void* PlatformGraphicsContext() const override { return nullptr; }

    bool IsResizable() const override { return mResizable; }
    void SetResizable(bool Resizable) override { mResizable = Resizable; }
    void SetUsesSystemDecorations(bool) override { }
    TPointT<int> MinimumSize() const override { return mMinimumSize; }
    bool IsMaximized() const override { return false; }
    bool IsMinimized() const override { return false; }
    bool IsFullscreen() const override { return mFullscreen; }
    void EnterFullscreen(const TRectT<int>&) override { mFullscreen = true; }
    void LeaveFullscreen(const TPointT<int>& ClientSize) override
    {
      mFullscreen = false;
      mClientSize = ClientSize;
    }
    TPointT<int> ClientPosition() const override
    {
      POINT Origin = { 0, 0 };
      ::ClientToScreen(mHandle, &Origin);
      return TPointT<int>(Origin.x, Origin.y);
    }
    TPointT<int> ClientSize() const override { return mClientSize; }
    TPointT<int> Position() const override { return mClientPosition; }
    TPointT<int> Size() const override { return mClientSize; }
    void SetClientSize(const TPointT<int>& Size) override { mClientSize = Size; }
    void SetClientPosition(const TPointT<int>& Position) override
    {
      mClientPosition = Position;
    }
    void CenterOnScreen() override { mCentered = true; }
    void Show(bool, bool) override { }
    void Maximize() override { }
    void Restore() override { }

    HWND mHandle;
    TFraction mScale;
    bool mResizable;
    bool mFullscreen;
    TPointT<int> mMinimumSize;
    TPointT<int> mClientSize;
    TPointT<int> mClientPosition;
    bool mCentered;
    TPtr<TSurface> mpSurface;
  };

  // Forwards every call to a real surface and counts them by name; Lock can
  // be made to answer DDERR_SURFACELOST a number of times first.
  class TCountingSurface : public IDirectDrawSurface7
  {
  public:
    explicit TCountingSurface(IDirectDrawSurface7* pInner)
      : mpInner(pInner), mReferences(1), mLostLocks(0) { }

    int Count(const std::string& Name) const
    {
      const auto Found = mCalls.find(Name);
      return Found == mCalls.end() ? 0 : Found->second;
    }
    int TotalCalls() const
    {
      int Total = 0;
      for (const auto& rEntry : mCalls)
      {
        Total += rEntry.second;
      }
      return Total;
    }
    void ResetCounts() { mCalls.clear(); }

    std::map<std::string, int> mCalls;
    // The order of the calls, for "unlocked before released".
    std::string mSequence;
    IDirectDrawSurface7* mpInner;
    ULONG mReferences;
    int mLostLocks;

  private:
    void Note(const char* pName)
    {
      ++mCalls[pName];
      mSequence += pName;
      mSequence += ";";
    }

  public:
    STDMETHOD(QueryInterface)(REFIID Iid, void** ppObject) override
    {
      Note("QueryInterface");
      return mpInner->QueryInterface(Iid, ppObject);
    }
    STDMETHOD_(ULONG, AddRef)() override
    {
      Note("AddRef");
      return ++mReferences;
    }
    STDMETHOD_(ULONG, Release)() override
    {
      Note("Release");
      // The test object itself lives on the stack or in the test.
      if (--mReferences == 0 && mpInner)
      {
        mpInner->Release();
        mpInner = nullptr;
      }
      return mReferences;
    }
    STDMETHOD(AddAttachedSurface)(LPDIRECTDRAWSURFACE7 p) override
    {
      Note("AddAttachedSurface");
      return mpInner->AddAttachedSurface(p);
    }
    STDMETHOD(AddOverlayDirtyRect)(LPRECT p) override
    {
      Note("AddOverlayDirtyRect");
      return mpInner->AddOverlayDirtyRect(p);
    }
    STDMETHOD(Blt)(LPRECT a, LPDIRECTDRAWSURFACE7 b, LPRECT c, DWORD d, LPDDBLTFX e) override
    {
      Note("Blt");
      return mpInner->Blt(a, b, c, d, e);
    }
    STDMETHOD(BltBatch)(LPDDBLTBATCH a, DWORD b, DWORD c) override
    {
      Note("BltBatch");
      return mpInner->BltBatch(a, b, c);
    }
    STDMETHOD(BltFast)(DWORD a, DWORD b, LPDIRECTDRAWSURFACE7 c, LPRECT d, DWORD e) override
    {
      Note("BltFast");
      return mpInner->BltFast(a, b, c, d, e);
    }
    STDMETHOD(DeleteAttachedSurface)(DWORD a, LPDIRECTDRAWSURFACE7 b) override
    {
      Note("DeleteAttachedSurface");
      return mpInner->DeleteAttachedSurface(a, b);
    }
    STDMETHOD(EnumAttachedSurfaces)(LPVOID a, LPDDENUMSURFACESCALLBACK7 b) override
    {
      Note("EnumAttachedSurfaces");
      return mpInner->EnumAttachedSurfaces(a, b);
    }
    STDMETHOD(EnumOverlayZOrders)(DWORD a, LPVOID b, LPDDENUMSURFACESCALLBACK7 c) override
    {
      Note("EnumOverlayZOrders");
      return mpInner->EnumOverlayZOrders(a, b, c);
    }
    STDMETHOD(Flip)(LPDIRECTDRAWSURFACE7 a, DWORD b) override
    {
      Note("Flip");
      return mpInner->Flip(a, b);
    }
    STDMETHOD(GetAttachedSurface)(LPDDSCAPS2 a, LPDIRECTDRAWSURFACE7* b) override
    {
      Note("GetAttachedSurface");
      return mpInner->GetAttachedSurface(a, b);
    }
    STDMETHOD(GetBltStatus)(DWORD a) override
    {
      Note("GetBltStatus");
      return mpInner->GetBltStatus(a);
    }
    STDMETHOD(GetCaps)(LPDDSCAPS2 a) override
    {
      Note("GetCaps");
      return mpInner->GetCaps(a);
    }
    STDMETHOD(GetClipper)(LPDIRECTDRAWCLIPPER* a) override
    {
      Note("GetClipper");
      return mpInner->GetClipper(a);
    }
    STDMETHOD(GetColorKey)(DWORD a, LPDDCOLORKEY b) override
    {
      Note("GetColorKey");
      return mpInner->GetColorKey(a, b);
    }
    STDMETHOD(GetDC)(HDC* a) override
    {
      Note("GetDC");
      return mpInner->GetDC(a);
    }
    STDMETHOD(GetFlipStatus)(DWORD a) override
    {
      Note("GetFlipStatus");
      return mpInner->GetFlipStatus(a);
    }
    STDMETHOD(GetOverlayPosition)(LPLONG a, LPLONG b) override
    {
      Note("GetOverlayPosition");
      return mpInner->GetOverlayPosition(a, b);
    }
    STDMETHOD(GetPalette)(LPDIRECTDRAWPALETTE* a) override
    {
      Note("GetPalette");
      return mpInner->GetPalette(a);
    }
    STDMETHOD(GetPixelFormat)(LPDDPIXELFORMAT a) override
    {
      Note("GetPixelFormat");
      return mpInner->GetPixelFormat(a);
    }
    STDMETHOD(GetSurfaceDesc)(LPDDSURFACEDESC2 a) override
    {
      Note("GetSurfaceDesc");
      return mpInner->GetSurfaceDesc(a);
    }
    STDMETHOD(Initialize)(LPDIRECTDRAW a, LPDDSURFACEDESC2 b) override
    {
      Note("Initialize");
      return mpInner->Initialize(a, b);
    }
    STDMETHOD(IsLost)() override
    {
      Note("IsLost");
      return mpInner->IsLost();
    }
    STDMETHOD(Lock)(LPRECT a, LPDDSURFACEDESC2 b, DWORD c, HANDLE d) override
    {
      Note("Lock");
      if (mLostLocks > 0)
      {
        --mLostLocks;
        return DDERR_SURFACELOST;
      }
      return mpInner->Lock(a, b, c, d);
    }
    STDMETHOD(ReleaseDC)(HDC a) override
    {
      Note("ReleaseDC");
      return mpInner->ReleaseDC(a);
    }
    STDMETHOD(Restore)() override
    {
      Note("Restore");
      return mpInner->Restore();
    }
    STDMETHOD(SetClipper)(LPDIRECTDRAWCLIPPER a) override
    {
      Note("SetClipper");
      return mpInner->SetClipper(a);
    }
    STDMETHOD(SetColorKey)(DWORD a, LPDDCOLORKEY b) override
    {
      Note("SetColorKey");
      return mpInner->SetColorKey(a, b);
    }
    STDMETHOD(SetOverlayPosition)(LONG a, LONG b) override
    {
      Note("SetOverlayPosition");
      return mpInner->SetOverlayPosition(a, b);
    }
    STDMETHOD(SetPalette)(LPDIRECTDRAWPALETTE a) override
    {
      Note("SetPalette");
      return mpInner->SetPalette(a);
    }
    STDMETHOD(Unlock)(LPRECT a) override
    {
      Note("Unlock");
      return mpInner->Unlock(a);
    }
    STDMETHOD(UpdateOverlay)(LPRECT a, LPDIRECTDRAWSURFACE7 b, LPRECT c, DWORD d,
      LPDDOVERLAYFX e) override
    {
      Note("UpdateOverlay");
      return mpInner->UpdateOverlay(a, b, c, d, e);
    }
    STDMETHOD(UpdateOverlayDisplay)(DWORD a) override
    {
      Note("UpdateOverlayDisplay");
      return mpInner->UpdateOverlayDisplay(a);
    }
    STDMETHOD(UpdateOverlayZOrder)(DWORD a, LPDIRECTDRAWSURFACE7 b) override
    {
      Note("UpdateOverlayZOrder");
      return mpInner->UpdateOverlayZOrder(a, b);
    }
    STDMETHOD(GetDDInterface)(LPVOID* a) override
    {
      Note("GetDDInterface");
      return mpInner->GetDDInterface(a);
    }
    STDMETHOD(PageLock)(DWORD a) override
    {
      Note("PageLock");
      return mpInner->PageLock(a);
    }
    STDMETHOD(PageUnlock)(DWORD a) override
    {
      Note("PageUnlock");
      return mpInner->PageUnlock(a);
    }
    STDMETHOD(SetSurfaceDesc)(LPDDSURFACEDESC2 a, DWORD b) override
    {
      Note("SetSurfaceDesc");
      return mpInner->SetSurfaceDesc(a, b);
    }
    STDMETHOD(SetPrivateData)(REFGUID a, LPVOID b, DWORD c, DWORD d) override
    {
      Note("SetPrivateData");
      return mpInner->SetPrivateData(a, b, c, d);
    }
    STDMETHOD(GetPrivateData)(REFGUID a, LPVOID b, LPDWORD c) override
    {
      Note("GetPrivateData");
      return mpInner->GetPrivateData(a, b, c);
    }
    STDMETHOD(FreePrivateData)(REFGUID a) override
    {
      Note("FreePrivateData");
      return mpInner->FreePrivateData(a);
    }
    STDMETHOD(GetUniquenessValue)(LPDWORD a) override
    {
      Note("GetUniquenessValue");
      return mpInner->GetUniquenessValue(a);
    }
    STDMETHOD(ChangeUniquenessValue)() override
    {
      Note("ChangeUniquenessValue");
      return mpInner->ChangeUniquenessValue();
    }
    STDMETHOD(SetPriority)(DWORD a) override
    {
      Note("SetPriority");
      return mpInner->SetPriority(a);
    }
    STDMETHOD(GetPriority)(LPDWORD a) override
    {
      Note("GetPriority");
      return mpInner->GetPriority(a);
    }
    STDMETHOD(SetLOD)(DWORD a) override
    {
      Note("SetLOD");
      return mpInner->SetLOD(a);
    }
    STDMETHOD(GetLOD)(LPDWORD a) override
    {
      Note("GetLOD");
      return mpInner->GetLOD(a);
    }
  };
}
