#pragma once

// What a scene asks the document above it for the default value of a host
// parameter. The document, which owns the parameter table, answers it; a
// scene without such a document above it (a loose clipboard scene) takes 0.
class TMorvexParameterDefaults
{
public:
  virtual ~TMorvexParameterDefaults() = default;

  // The normalised default of the host parameter at HostIndex (0 to 209).
  virtual float DefaultParameterValue(int HostIndex) const = 0;
};
