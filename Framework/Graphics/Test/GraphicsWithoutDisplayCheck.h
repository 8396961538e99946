#pragma once

// What a host without a display gets from the graphics start-up, and what
// the shut-down leaves: shared by the graphics' own start-up test and the
// application's, which runs the graphics start-up inside its own.

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Graphics/Source/FontEngine.h"
#include "Framework/Graphics/Source/GraphPort.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"
#include "Framework/Graphics/Source/GraphicsInit.h"

#include <gtest/gtest.h>

// Everything starts, the screen is the default monitor, and only surfaces
// refuse.
inline void gExpectGraphicsStartedWithoutADisplay()
{
  TGraphPort* pGraphPort = TSingleton<TGraphPort>::SInstance();
  ASSERT_NE(pGraphPort, nullptr);
  ASSERT_NE(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_TRUE(gFreeImageInitialized());
  EXPECT_EQ(pGraphPort->PlatformDisplay(), nullptr);
  EXPECT_FALSE(pGraphPort->IsInitialized());
  EXPECT_NE(pGraphPort->Font(TFontEngine::kStandard), nullptr);

  EXPECT_EQ(TGraphPort::SMonitorRectAt(TPointT<int>(0, 0)), TRectT<int>(0, 0,
    TGraphPort::kDefaultMonitorWidth, TGraphPort::kDefaultMonitorHeight));
  EXPECT_EQ(TGraphPort::SDpiAt(TPointT<int>(0, 0)), 96);

  EXPECT_THROW(pGraphPort->CreateWindowSurface(nullptr, TPointT<int>(10, 10)),
    TReadableException);
  EXPECT_THROW(pGraphPort->CreateOffscreenSurface(TPointT<int>(10, 10), 0,
    TSurface::TPresentCallback()), TReadableException);
  EXPECT_THROW(pGraphPort->SetWindowedMode(0), TReadableException);
  // Image files need a surface to go into.
  EXPECT_THROW(pGraphPort->CreateSurfaceFromFile(TString("Missing.png"), 0,
    TSurface::TPresentCallback(), false), TReadableException);
}

inline void gExpectGraphicsStopped()
{
  EXPECT_EQ(TSingleton<TGraphPort>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TGraphPortPrefs>::SInstance(), nullptr);
  EXPECT_EQ(TSingleton<TFontEngine>::SInstance(), nullptr);
  EXPECT_FALSE(gFreeImageInitialized());
}
