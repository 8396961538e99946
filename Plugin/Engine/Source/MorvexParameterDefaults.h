#pragma once

#include <atomic>

// What a scene asks the document above it for the default value of a host
// parameter. The document, which owns the parameter table, answers it; a
// scene without such a document above it (a loose clipboard scene) takes 0.
class TMorvexParameterDefaults
{
public:
  virtual ~TMorvexParameterDefaults() = default;

  // The normalised default of the host parameter at HostIndex (0 to 209).
  virtual float DefaultParameterValue(int HostIndex) const = 0;

  // The defaults of the host parameters 0 to Count - 1, in one call: every
  // scene of a bank asks for all of them when a load begins.
  virtual void DefaultParameterValues(float* pValues, int Count) const
  {
    for (int i = 0; i < Count; ++i)
    {
      pValues[i] = DefaultParameterValue(i);
    }
  }

  // Names the table's current contents; a new stamp whenever a default
  // changes, so that a scene that keeps the stamp of the defaults it holds
  // need not write them again. 0: no such promise.
  virtual unsigned DefaultsStamp() const { return 0; }

  // A stamp no table of the process had before (never 0).
  static unsigned SNewDefaultsStamp()
  {
    static std::atomic<unsigned> sLastStamp(0);
    unsigned Stamp = ++sLastStamp;
    while (Stamp == 0)
    {
      Stamp = ++sLastStamp;
    }
    return Stamp;
  }
};
