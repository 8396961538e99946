/*
 * Draws a line two pixels wide from a dark and a bright pair of one-pixel gradients, the two
 * halves of a pair meeting in the middle of the view. Both colours are derived from the skin's
 * body colour at draw time, so none is stored here.
 */
#include "Plugin/Editor/Source/MorvexSeparatorView.h"

#include "Framework/Skin/Source/SkinColors.h"
#include "Plugin/Editor/Source/MorvexSkin.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"

TMorvexSeparatorView::TMorvexSeparatorView() = default;

TMorvexSeparatorView::~TMorvexSeparatorView() = default;

void TMorvexSeparatorView::Draw(TSurface* pSurface)
{
  TMorvexSkin* pSkin = TMorvexSkin::SInstance();
  TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
  if (!pSkin || !pColors)
  {
    return;
  }
  const TColor Base = pColors->Color(TMorvexSkinColors::SColorIndex("Body_Back")).Value();
  const TColor Bright = Base * 2.0f;
  const TColor Dark = Base * 0.5f;

  const int X = AbsolutePosition().X();
  const int Y = AbsolutePosition().Y();
  const int W = Width();
  const int H = Height();
  const int W2 = W / 2;
  // The second half takes the rest of an odd length: H = 25 splits into 12 and 13, so the halves
  // meet without a gap.
  const int H2 = H / 2;
  // A square view counts as vertical.
  if (H >= W)
  {
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2 - 1, Y, 1, H2), Dark, 0, 0.0f, 1.0f, Dark);
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2 - 1, Y + H2, 1, H - H2), Dark, 0, 1.0f,
      0.0f, Dark);
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2, Y, 1, H2), Bright, 0, 0.0f, 1.0f, Bright);
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2, Y + H2, 1, H - H2), Bright, 0, 1.0f, 0.0f,
      Bright);
  }
  else
  {
    // The skin draws no horizontal gradients; the editor places no such
    // separator.
    pSkin->DrawGradient(pSurface, TRectT<int>(X, Y + H2 - 1, W2, 1), Dark, 1, 0.0f, 1.0f, Dark);
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2, Y + H2 - 1, W - W2, 1), Dark, 1, 1.0f,
      0.0f, Dark);
    pSkin->DrawGradient(pSurface, TRectT<int>(X, Y + H2, W2, 1), Bright, 1, 0.0f, 1.0f, Bright);
    pSkin->DrawGradient(pSurface, TRectT<int>(X + W2, Y + H2, W - W2, 1), Bright, 1, 1.0f, 0.0f,
      Bright);
  }
}

void TMorvexSeparatorView::Resized()
{
  // The halves depend on the size, so a new size needs a full redraw.
  Invalidate();
}
