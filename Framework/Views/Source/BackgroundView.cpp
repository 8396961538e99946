/*
 * Paints one of the skin's panels, bars, lines or labels behind other views and tells the drawing
 * pass which area it covers. The type number steers it: DrawBackground picks the skin routine by
 * it, TextColor the label's colour and Covers the matching inside test. Draw and IsOpaqueIn hand
 * the view's absolute rectangle to DrawBackground and Covers, which owners can also call with a
 * frame of their own. A change to a type's look therefore has to be matched in Covers, or the view
 * reports an area it does not paint.
 */
#include "Framework/Views/Source/BackgroundView.h"

#include "Framework/Graphics/Source/Surface.h"
#include "Framework/Graphics/Source/TextFitting.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColorRules.h"
#include "Framework/Skin/Source/SkinRoutines.h"

// The value box face starts with font 4, the other types with font 0. This is settled once here: a
// later SetType leaves the font index as it is.
TBackgroundView::TBackgroundView(int Type)
  : mType(Type), mTextAlignment(0), mFontIndex(Type == kValueBoxFace ? 4 : 0)
{
}

void TBackgroundView::SetType(int Type)
{
  // Setting the value it already has causes no redraw; the other setters keep the same rule.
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
  case kMainPanel: case kRoundedMainPanel: case kTopLine: case kBottomLine: case kMainLabel:
    return gSkinColor(kMainFontColor);
  case kControlBar: case kLightControlBar: case kDarkControlBar: case kSeparatorLine:
  case kStrongBodyLabel:
    return gSkinColor(kStrongBodyFontColor);
  case kBodyWithStrongCaption:
    return gMeanColor(gSkinColor(kBodyBackColor), gSkinColor(kBodyFontColor));
  case kValueBoxFace: case kValueBox:
    return gSkinColor(kValueBoxFontColor);
  default:
    // Numbers from 0 to 28 without a case above, such as kFill (23) or kBodyLabel (26), take the
    // body font colour. A number outside that range, such as 29 or -1, takes the main font colour.
    return (mType >= kNoBackground && mType <= kMainLabel) ? gSkinColor(kBodyFontColor) :
      gSkinColor(kMainFontColor);
  }
}

TString TBackgroundView::ShortenedText(int Width) const
{
  // Only -1 stands for the view's width; 0 is passed on as given. The parameter hides the method
  // of the same name, hence this->.
  return gShortenTextAtEnd(mText, Width == -1 ? this->Width() : Width, mFontIndex);
}

void TBackgroundView::Draw(TSurface* pSurface)
{
  DrawBackground(pSurface, AbsoluteRect());
}

void TBackgroundView::DrawBackground(TSurface* pSurface, const TRectT<int>& Rect)
{
  TSkin* pSkin = gCurrentSkin();
  // Types up to 0 or above 28 leave before the label is reached, so a text set on them stays
  // unseen.
  if (!pSkin || mType <= kNoBackground || mType > kMainLabel)
  {
    return;
  }
  // The panel routines get NoLabel, because the view's own text is drawn once, after the switch.
  const TString NoLabel;
  switch (mType)
  {
  case kMainPanel:
    pSkin->DrawMainPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case kRoundedMainPanel:
    pSkin->DrawRoundedMainPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case kBodyPanel: case kLightBodyPanel: case kDarkBodyPanel:
    // The shade is the distance from the first type of the three: kDarkBodyPanel gives 5 - 3 = 2,
    // kBodyPanel gives 0. The other panels of three do the same, so their numbers must stay
    // consecutive.
    pSkin->DrawBodyPanel(pSurface, Rect, mType - kBodyPanel, NoLabel, 2, 0);
    break;
  case kInnerBody: case kLightInnerBody: case kDarkInnerBody:
    pSkin->DrawInnerBodyBackground(pSurface, Rect, mType - kInnerBody, NoLabel, 2, 0);
    break;
  case kSunkenPanel: case kLightSunkenPanel: case kDarkSunkenPanel:
    pSkin->DrawSunkenPanel(pSurface, Rect, mType - kSunkenPanel, NoLabel, 2, 0);
    break;
  case kTexturedPanel: case kLightTexturedPanel: case kDarkTexturedPanel:
    pSkin->DrawTexturedPanel(pSurface, Rect, mType - kTexturedPanel, NoLabel, 2, 0);
    break;
  case kDarkPanel:
    pSkin->DrawDarkPanel(pSurface, Rect, NoLabel, 2, 0);
    break;
  case kControlBar: case kLightControlBar: case kDarkControlBar:
    pSkin->DrawControlBarBackground(pSurface, Rect, mType - kControlBar, NoLabel, 2, 2);
    break;
  case kBodyWithStrongCaption:
    pSkin->DrawBodyPanelWithStrongCaption(pSurface, Rect, 0, NoLabel, 2, 2);
    break;
  case kValueBoxFace:
    // This routine receives the text itself, so the case returns; with a break the label would be
    // drawn a second time below.
    pSkin->DrawValueBoxFace(pSurface, Rect, Rect, ShortenedText(Rect.Width()),
      mTextAlignment, mFontIndex, true);
    return;
  case kValueBox:
    pSkin->DrawValueBox(pSurface, Rect, NoLabel, 2);
    break;
  case kSeparatorLine:
  {
    const TColor Back = gSkinColor(kBodyBackColor);
    // Three quarters of the back colour: a channel of 200 gives 150. The multiplication has to
    // come first, as 3 / 4 alone is 0 in integers.
    const TColor Line(Back.Red() * 3 / 4, Back.Green() * 3 / 4, Back.Blue() * 3 / 4);
    // The longer side sets the direction: 100 by 5 gives a horizontal line in row 2, 5 by 100 a
    // vertical one in column 2. A square gets a vertical line.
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
  case kFill:
    pSurface->FillRect(Rect, pSkin->SeparatorColor(), 1.0f);
    break;
  case kTopLine:
    // One row below the top edge, whereas kBottomLine uses the very last row: at a height of 20
    // these are rows 1 and 19.
    pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top() + 1, Rect.Width(), 1),
      pSkin->BodyFrameColor(), 1.0f);
    break;
  case kBottomLine:
    pSurface->FillRect(TRectT<int>(Rect.Left(), Rect.Top() + Rect.Height() - 1, Rect.Width(), 1),
      pSkin->BodyFrameColor(), 1.0f);
    break;
  // The label types 26 to 28 come through here: they paint no panel and go straight on to the
  // text.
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
  // Stays false without a skin and for types with no case below, such as the lines and labels;
  // IsOpaqueIn then depends on TView alone.
  bool Result = false;
  if (pSkin)
  {
    switch (mType)
    {
    case kMainPanel:
      Result = pSkin->IsInsideMainPanel(Frame, Rect);
      break;
    case kRoundedMainPanel:
      Result = pSkin->IsInsideRoundedMainPanel(Frame, Rect);
      break;
    case kBodyPanel: case kLightBodyPanel: case kDarkBodyPanel:
      Result = pSkin->IsInsideBodyPanel(Frame, Rect);
      break;
    case kInnerBody: case kLightInnerBody: case kDarkInnerBody:
      Result = pSkin->IsInsideInnerBodyPanel(Frame, Rect);
      break;
    case kSunkenPanel: case kLightSunkenPanel: case kDarkSunkenPanel:
      Result = pSkin->IsInsideSunkenPanel(Frame, Rect);
      break;
    case kTexturedPanel: case kLightTexturedPanel: case kDarkTexturedPanel: case kDarkPanel:
      Result = pSkin->IsInsidePanel(Frame, Rect);
      break;
    case kControlBar: case kLightControlBar: case kDarkControlBar: case kBodyWithStrongCaption:
      Result = pSkin->IsInsideCaptionPanel(Frame, Rect);
      break;
    case kValueBoxFace:
      Result = pSkin->IsInsideValueField(Frame, Rect);
      break;
    case kValueBox:
      Result = pSkin->IsInsideValueBox(Frame, Rect);
      break;
    default: break;
    }
  }
  return Result;
}
