#pragma once

#include "Framework/CoreTypes/Source/Fraction.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/PluginShell/Source/AudioPluginShell.h"

class TDynamicColumnLayoutView;
class TMorvexAudioEngine;
class TMorvexDocument;

// The plug-in editor's root view and the instance's GUI role: the logo,
// program and master panels in the top row, the sequencer panel and the
// effect pages below, 962 x 595 units. Built once per instance and kept
// while the host closes and reopens the editor; it follows the scale factor
// of the window that shows it by asking the host for a new window size.
class TMorvexMainFrameView : public TAudioPluginShell::TGui
{
public:
  enum
  {
    kWidth = 962,
    kHeight = 595
  };

  // Both are required.
  TMorvexMainFrameView(TMorvexDocument* pDocument, TMorvexAudioEngine* pEngine);
  ~TMorvexMainFrameView() override;

  // The factor of the window the frame was last attached to; 1/1 before.
  TFraction ScaleFactor() const { return mScaleFactor; }
  TMorvexDocument* MorvexDocument() const { return mpDocument.Object(); }
  TMorvexAudioEngine* AudioEngine() const { return mpAudioEngine.Object(); }
  TDynamicColumnLayoutView* ColumnLayout() const { return mpColumnLayout.Object(); }

  void Resized() override;
  // Keeps the keyboard focus where it is when the frame or an ancestor is
  // hidden.
  void OnVisibilityChanged() override;
  void OnScaleFactorChanged() override;
  void OnAttachedToWindow() override;
  void OnDetachingFromWindow(TMainFrameView* pReplacement) override;

private:
  // The scale factor of the window showing the frame; false without one.
  bool WindowScaleFactor(TFraction& rFactor) const;

  TFraction mScaleFactor;
  TPtr<TMorvexDocument> mpDocument;
  TPtr<TMorvexAudioEngine> mpAudioEngine;
  TPtr<TDynamicColumnLayoutView> mpColumnLayout;
};
