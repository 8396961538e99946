#pragma once

#include "Framework/CoreTypes/Source/GloballyAccessible.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/Dialog.h"
#include "Framework/Views/Source/View.h"

#include <memory>
#include <vector>

class TButton;
class TDynamicColumnLayoutView;
class TWindow;

// The content of the about box: logo, version and build lines, the three
// preference switches, the credits and the "Check For Updates" and "OK"
// buttons in random palette colours.
class TMorvexAboutBoxView : public TView
{
public:
  TMorvexAboutBoxView();
  ~TMorvexAboutBoxView() override;

  void Resized() override;

  // Opens the update page of this version in the web browser.
  void OnCheckForUpdates();
  // Saves the plug-in preferences and closes the box.
  void OnOk();

  // "Version 2.1.3 (64-bit)".
  static TString SVersionLine();
  // "Built " and the build date as "Nov  1 2022".
  static TString SBuildLine();
  // The update page of this version, ending in "/".
  static TString SUpdateURL();
  static TString SCreditsText();

  TButton* CheckForUpdatesButton() const { return mpCheckForUpdatesButton.Object(); }
  TButton* OkButton() const { return mpOkButton.Object(); }

private:
  TPtr<TDynamicColumnLayoutView> mpOuterLayout;
  TPtr<TDynamicColumnLayoutView> mpInnerLayout;
  TPtr<TButton> mpCheckForUpdatesButton;
  TPtr<TButton> mpOkButton;
  // What the preference switches' linked values read and write through.
  std::vector<std::shared_ptr<void> > mPreferenceLinks;
};

// The about box: a dialog that shows itself centred when made and closes on
// a click outside it. The instance's live box is SInstance.
class TMorvexAboutBox : public TGloballyAccessible<TMorvexAboutBox>, public TDialog
{
public:
  explicit TMorvexAboutBox(TWindow* pOwner);
  ~TMorvexAboutBox() override;

  using TGloballyAccessible<TMorvexAboutBox>::SInstance;

  TMorvexAboutBoxView* AboutBoxView() const { return mpView.Object(); }

private:
  TPtr<TMorvexAboutBoxView> mpView;
};
