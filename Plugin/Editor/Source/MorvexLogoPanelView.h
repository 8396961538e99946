#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Views/Source/View.h"

class TBackgroundView;
class TBitmapView;
class TMorvexDocument;
class TTextView;

// The product logo and version at the left end of the editor's top row. A
// left click that starts and ends on the panel, without leaving it in
// between, opens the about box unless one is open already.
class TMorvexLogoPanelView : public TView
{
public:
  explicit TMorvexLogoPanelView(TMorvexDocument* pDocument);
  ~TMorvexLogoPanelView() override;

  bool OnLeftMouseDown(int X, int Y, int Flags) override;
  bool OnLeftMouseUp(int X, int Y, int Flags) override;
  void OnMouseEnter(int X, int Y, int Flags) override;
  void OnMouseLeave(int X, int Y, int Flags) override;
  void Resized() override;

  // "V2.1.3 (64-bit)", with the alpha or beta text before the word size
  // when there is one.
  static TString SVersionText();

  bool IsPressed() const { return mPressed; }
  TTextView* VersionLabel() const { return mpVersionLabel.Object(); }
  TBitmapView* LogoView() const { return mpLogoView.Object(); }

private:
  TPtr<TMorvexDocument> mpDocument;
  TPtr<TBackgroundView> mpBackground;
  TPtr<TBitmapView> mpLogoView;
  TPtr<TTextView> mpVersionLabel;
  bool mPressed;
};
