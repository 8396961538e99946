#include "Framework/Views/Source/BackgroundView.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

TBackgroundView::TBackgroundView(int Type)
  : mType(Type), mTextAlignment(0), mFontIndex(Type == 20 ? 4 : 0)
{
}

void TBackgroundView::SetType(int Type)
{
  if (Type != mType)
  {
    mType = Type;
    Invalidate();
  }
}

void TBackgroundView::SetText(const TString& Text)
{
  if (Text != mText)
  {
    mText = Text;
    Invalidate();
  }
}

void TBackgroundView::SetTextAlignment(int Alignment)
{
  if (Alignment != mTextAlignment)
  {
    mTextAlignment = Alignment;
    Invalidate();
  }
}

void TBackgroundView::SetFontIndex(int FontIndex)
{
  if (FontIndex != mFontIndex)
  {
    mFontIndex = FontIndex;
    Invalidate();
  }
}

TColor TBackgroundView::TextColor() const
{
  switch (mType)
  {
  case 1: case 2: case 24: case 25: case 28:
    return gSkinColor(kMainFontColor);
  case 16: case 17: case 18: case 22: case 27:
    return gSkinColor(kStrongBodyFontColor);
  case 19:
    return gMeanColor(gSkinColor(kBodyBackColor), gSkinColor(kBodyFontColor));
  case 20: case 21:
    return gSkinColor(kValueBoxFontColor);
  default:
    return (mType >= 0 && mType <= 28) ? gSkinColor(kBodyFontColor) :
      gSkinColor(kMainFontColor);
  }
}

TString TBackgroundView::ShortenedText(int Width) const
{
  return gShortenTextAtEnd(mText, Width == -1 ? this->Width() : Width, mFontIndex);
}

void TBackgroundView::Draw(TSurface* pSurface)
{
  DrawBackground(pSurface, AbsoluteRect());
}

void TBackgroundView::DrawBackground(TSurface* pSurface, const TRectT<int>& Rect)
{
  TSkin* pSkin = gCurrentSkin();
  if (!pSkin || mType <= 0 || mType > 28)
  {
    return;
  }
  const TString NoLabel;
  switch (mType)
  {
  case 1:
    pSkin->DrawMainPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case 2:
    pSkin->DrawRoundedMainPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case 3: case 4: case 5:
    pSkin->DrawBodyPanel(pSurface, Rect, mType - 3, NoLabel, 2, 0);
    break;
  case 6: case 7: case 8:
    pSkin->DrawInnerBodyBackground(pSurface, Rect, mType - 6, NoLabel, 2, 0);
    break;
  case 9: case 10: case 11:
    pSkin->DrawSunkenPanel(pSurface, Rect, mType - 9, NoLabel, 2, 0);
    break;
  case 12: case 13: case 14:
    pSkin->DrawTexturedPanel(pSurface, Rect, mType - 12, NoLabel, 2, 0);
    break;
  case 15:
    pSkin->DrawDarkPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case 16: case 17: case 18:
    pSkin->DrawControlBarBackground(pSurface, Rect, mType - 16, NoLabel, 2, 2);
    break;
  case 19:
    pSkin->DrawBodyPanelWithStrongCaption(pSurface, Rect, 0, NoLabel, 2, 2);
    break;
  case 20:
    pSkin->DrawValueBoxFace(pSurface, Rect, Rect, ShortenedText(Rect.Width()),
      mTextAlignment, mFontIndex, true);
    return;
  case 21:
    pSkin->DrawValueBox(pSurface, Rect, NoLabel, 2);
    break;
  case 22:
  {
    const TColor Back = gSkinColor(kBodyBackColor);
    const TColor Line(Back.Red() * 3 / 4, Back.Green() * 3 / 4, Back.Blue() * 3 / 4);
    if (Rect.Width() > Rect.Height())
    {
      pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top() + Rect.Height() / 2, Rect.Width(), 1),
        Line, 1.0f);
    }
    else
    {
      pSurface->FillRect(TRectT<int>(Rect.Left() + Rect.Width() / 2, Rect.Top(), 1, Rect.Height()),
        Line, 1.0f);
    }
    return;
  }
  case 23:
    pSurface->FillRect(Rect, pSkin->SeparatorColor(), 1.0f);
    break;
  case 24:
    pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top() + 1, Rect.Width(), 1),
      pSkin->BodyFrameColor(), 1.0f);
    break;
  case 25:
    pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top() + Rect.Height() - 1, Rect.Width(), 1),
      pSkin->BodyFrameColor(), 1.0f);
    break;
  default:
    break;
  }
  if (!mText.IsEmpty())
  {
    pSkin->DrawText(pSurface, Rect, ShortenedText(Rect.Width()), mTextAlignment, TextColor(),
      mFontIndex);
  }
}

bool TBackgroundView::IsOpaqueIn(const TRectT<int>& Rect) const
{
  return Covers(AbsoluteRect(), Rect) || TView::IsOpaqueIn(Rect);
}

bool TBackgroundView::Covers(const TRectT<int>& Frame, const TRectT<int>& Rect) const
{
  TSkin* pSkin = gCurrentSkin();
  bool Result = false;
  if (pSkin)
  {
    switch (mType)
    {
    case 1: Result = pSkin->IsInsideMainPanel(Frame, Rect); break;
    case 2: Result = pSkin->IsInsideRoundedMainPanel(Frame, Rect); break;
    case 3: case 4: case 5: Result = pSkin->IsInsideBodyPanel(Frame, Rect); break;
    case 6: case 7: case 8: Result = pSkin->IsInsideInnerBodyPanel(Frame, Rect); break;
    case 9: case 10: case 11: Result = pSkin->IsInsideSunkenPanel(Frame, Rect); break;
    case 12: case 13: case 14: case 15: Result = pSkin->IsInsidePanel(Frame, Rect); break;
    case 16: case 17: case 18: case 19:
      Result = pSkin->IsInsideCaptionPanel(Frame, Rect);
      break;
    case 20: Result = pSkin->IsInsideValueField(Frame, Rect); break;
    case 21: Result = pSkin->IsInsideValueBox(Frame, Rect); break;
    default: break;
    }
  }
  return Result;
}
