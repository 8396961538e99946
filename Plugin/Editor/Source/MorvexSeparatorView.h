#pragma once

#include "Framework/Views/Source/View.h"

// A thin engraved vertical line, a dark pixel column with a bright one to
// its right, opaque in the middle and fading out towards both ends. Its
// user sets the size.
class TMorvexSeparatorView : public TView
{
public:
  TMorvexSeparatorView();
  ~TMorvexSeparatorView() override;

  void Draw(TSurface* pSurface) override;
  void Resized() override;
};
