#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TButton;
class TMorvexDevice;
class TMorvexDisplayValueLink;
class TPopUpMenu;

// The right-hand block of every device page: the effect's filter and mixer
// knobs and the Copy, Paste, Init, Rand and Mutate buttons. The master
// device gets the buttons only. Sized once to what it holds.
class TMorvexCommonDeviceControls : public TView
{
public:
  enum TAction
  {
    kCopy = 0,
    kPaste,
    kInit,
    kRandomize,
    kMutate,
    kNumberOfActions
  };

  explicit TMorvexCommonDeviceControls(TMorvexDevice* pDevice);
  ~TMorvexCommonDeviceControls() override;

  TMorvexDevice* Device() const { return mpDevice.Object(); }
  // Null on the master device.
  TPopUpMenu* FilterTypeMenu() const { return mpFilterTypeMenu.Object(); }
  TButton* ActionButton(int Action) const { return mpButtons[Action].Object(); }

private:
  TView* NewFilterColumn();
  TView* NewMixerColumn();
  TView* NewButtonColumn();

  void Copy();
  void Paste();
  void Init();
  void Randomize();
  void Mutate();

  TPtr<TMorvexDevice> mpDevice;
  TPtr<TMorvexDisplayValueLink> mpFilterTypeLink;
  TPtr<TPopUpMenu> mpFilterTypeMenu;
  TPtr<TButton> mpButtons[kNumberOfActions];
};
