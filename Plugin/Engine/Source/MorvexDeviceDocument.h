#pragma once

#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Value.h"

class TMorvexDevice;
class TMorvexDeviceParameter;
class TMorvexProgram;

// What the device models and their parameters need of the plug-in document.
// The document implements it beside its shell interface; it must be a
// TDocumentNode as well, which the devices and parameters watch through a
// weak pointer and name their undoable edits on.
class TMorvexDeviceDocument
{
public:
  virtual ~TMorvexDeviceDocument() = default;

  // Enters a device into the device table at its index (0 to 10).
  virtual void SetDevice(int DeviceIndex, TMorvexDevice* pDevice) = 0;
  virtual TMorvexDevice* Device(int DeviceIndex) const = 0;

  // Tells the parameter its host index, then enters it into the host table,
  // which keeps a counted reference to it.
  virtual void SetHostParameter(int HostIndex, TMorvexDeviceParameter* pParameter) = 0;
  virtual TMorvexDeviceParameter* HostParameter(int HostIndex) const = 0;

  virtual TObservableBaseType<int>& ActiveProgramIndex() = 0;
  virtual TMorvexProgram* Program(int Index) const = 0;
  // The program at the active program index, as the document caches it.
  virtual TMorvexProgram* ActiveProgram() const = 0;

  // Notified after edits that replace the active scene's values.
  virtual TObservableBang& SceneChangedBang() = 0;
};
