/*
 * Builds the modal about dialog and the view that fills it. The view's constructor stacks the
 * head, the credits and the buttons in nested layouts, then takes its height from their content;
 * the dialog creates the view first and sizes its window from it. Each preference switch works on
 * the shared preferences through a small link object that the view keeps. The OK handler saves
 * those preferences to their file and then asks the dialog, found through its shared instance, to
 * close.
 */
#include "Plugin/Editor/Source/MorvexAboutBox.h"

#include "Framework/Application/Source/ApplicationPreferences.h"
#include "Framework/Application/Source/OptionalBitmap.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/ProductDescription.h"
#include "Framework/CoreTypes/Source/StringTranslation.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Views/Source/BackgroundView.h"
#include "Framework/Views/Source/BitmapView.h"
#include "Framework/Views/Source/Button.h"
#include "Framework/Views/Source/DynamicLayoutView.h"
#include "Framework/Views/Source/MultilineTextField.h"
#include "Framework/Views/Source/Rack.h"
#include "Framework/Views/Source/TextView.h"
#include "Framework/Views/Source/WindowCaption.h"
#include "Plugin/Editor/Source/MorvexEditorTexts.h"
#include "Plugin/Editor/Source/MorvexPrefs.h"
#include "Plugin/Editor/Source/MorvexSkinColors.h"
#include "Plugin/Editor/Source/SwitchButton.h"
#include "Plugin/Engine/Source/RandomState.h"

namespace
{
  // The outer margin of 3 and the inner one of 20, on both sides, leave 450 - 2 * 23 = 404 for the
  // content, so credits wrapped at 400 fit. Change the widths and margins together.
  enum { kViewWidth = 450, kCreditsWidth = 400 };

  // One of the ten palette colours, drawn from the editor's shared
  // generator.
  TColor gRandomPaletteColor()
  {
    // The number is drawn before the colours are looked up, so the shared generator is used even
    // when the grey below is returned.
    const int Index = 1 + gNextRandomInteger(9);
    // Without a colour table the button falls back to a mid grey.
    const TMorvexSkinColors* pColors = TMorvexSkinColors::SInstance();
    return pColors ? pColors->PaletteColor(Index) : TColor(128, 128, 128);
  }

  // A preference switch: its getter reads the preference, its setter
  // writes it.
  class TPreferenceSwitch
  {
  public:
    // Stores the bare pointer without taking ownership, so the preference must outlive this
    // object.
    explicit TPreferenceSwitch(TObservableBaseType<bool>* pPreference)
      : mpPreference(pPreference) { }

    // Nothing is cached here: each read goes to the preference, so a change made elsewhere is seen
    // at the next call.
    bool Get() const { return mpPreference->Value(); }
    void Set(bool Value) { mpPreference->SetValue(Value); }

  private:
    TObservableBaseType<bool>* mpPreference;
  };
}

// -- TMorvexAboutBoxView --------------------------------------------------------------------------

TString TMorvexAboutBoxView::SVersionLine()
{
  return gMorvexVersionText(TString("Version "),
    TProductDescription::AlphaOrBetaVersionString());
}

// The date is that of compiling this source file. A build that recompiles other files alone keeps
// the old one.
TString TMorvexAboutBoxView::SBuildLine()
{
  // The compiler's date is "Mmm dd yyyy" with the day padded by a blank.
  return TString("Built ") + TString(__DATE__);
}

// Joins the home URL, a fixed path, the version number and a closing slash. The path brings its
// own leading slash, so the home URL is expected to end without one.
TString TMorvexAboutBoxView::SUpdateURL()
{
  return TProductDescription::ProductHomeURL() + TString("/checkforupdates/morvex2/")
    + gMorvexVersionNumber(TProductDescription::AlphaOrBetaVersionString(), TString())
    + TString("/");
}

// The text is returned raw, with $MProductString still in it. The constructor passes it through
// TStringTranslation::Translate before showing it.
TString TMorvexAboutBoxView::SCreditsText()
{
  return TString(
    "$MProductString uses the following libraries:\n"
    "Anti-Grain Geometry (AGG licence) - https://agg.sourceforge.net/antigrain.com/\n"
    "FreeType (FreeType licence) - https://freetype.org/\n"
    "FreeImage (FreeImage Public License) - https://freeimage.sourceforge.io/\n"
    "libpng (libpng licence) - http://www.libpng.org/pub/png/libpng.html\n"
    "libxml2 (MIT licence) - https://gitlab.gnome.org/GNOME/libxml2\n"
    "Xlib and Xext (X11 licence) - https://www.x.org/\n"
    "Fontconfig (MIT licence) - https://www.freedesktop.org/wiki/Software/fontconfig/\n"
    "Boost (Boost Software License) - https://www.boost.org/\n"
    "\n"
    "The font Bitstream Vera (Bitstream Vera Fonts licence) - "
    "https://download.gnome.org/sources/ttf-bitstream-vera/");
}

// Builds from the outside in but measures from the inside out: a ContentSize is read once the
// parts it must cover have been added. A new part therefore has to go in before the size policy of
// the layout that holds it.
TMorvexAboutBoxView::TMorvexAboutBoxView()
{
  mpOuterLayout = new TDynamicColumnLayoutView();
  mpOuterLayout->SetBackgroundType(TBackgroundView::kMainPanel);
  mpOuterLayout->SetMargins(3);
  mpOuterLayout->SetSpacing(0);
  AddSubview(mpOuterLayout.Object());

  mpInnerLayout = new TDynamicColumnLayoutView();
  mpInnerLayout->SetBackgroundType(TBackgroundView::kBodyPanel);
  mpInnerLayout->SetMargins(20);
  mpInnerLayout->SetSpacing(20);

  // Head: logo, version and build on the left, the switches on the right.
  TDynamicRowLayoutView* pHead = new TDynamicRowLayoutView();
  pHead->SetMargins(0);
  pHead->SetSpacing(5);

  TDynamicColumnLayoutView* pLogoColumn = new TDynamicColumnLayoutView();
  pLogoColumn->SetMargins(0);
  pLogoColumn->SetSpacing(5);
  TPtr<TBitmap> pLogo = gLoadOptionalBitmap<TBitmap>("Logos/Logo.png");
  TBitmapView* pLogoView = new TBitmapView(pLogo.Object());
  pLogoView->SetAlignment(2);
  pLogoColumn->AddSubview(pLogoView);
  TColumnRack* pLines = new TColumnRack(0, 0);
  pLines->SetMargins(0);
  pLines->SetSpacing(0, 5);
  pLines->AddSubview(new TTextView(SVersionLine(), 1, 0, 0));
  pLines->AddSubview(new TTextView(SBuildLine(), 1, 0, 0));
  pLogoColumn->AddSubview(pLines);
  // The width may follow the layout, while the height is fixed at what the logo and the two lines
  // need. Anything added to the column after this would not be counted.
  pLogoColumn->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(0, -1)),
    TPtr<TLengthPolicy>(new TFixedLength(pLogoColumn->ContentSize().Y())));
  pHead->AddSubview(pLogoColumn);

  TDynamicColumnLayoutView* pSwitches = new TDynamicColumnLayoutView();
  pSwitches->SetMargins(8);
  pSwitches->SetSpacing(5);
  pSwitches->SetBackgroundType(TBackgroundView::kDarkInnerBody);
  pSwitches->SetHorizontalAlignment(1);
  pSwitches->SetVerticalAlignment(0);
  // Without preferences the panel is still added, just with no switches, so the head keeps its two
  // parts.
  TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs();
  if (pPrefs)
  {
    struct TSwitchEntry
    {
      const char* mpLabel;
      TObservableBaseType<bool>* mpPreference;
      const char* mpToolTip;
    };
    // The accessors return references, so these are the addresses of the preferences themselves,
    // not of copies. Another switch needs just another row here.
    const TSwitchEntry kSwitches[] = {
      { "Tool tips", &pPrefs->ShowToolTips(),
        "Show tool tips when hovering over controls in the interface. "
        "(Hint: You're looking at one right now!)" },
      { "Mouse warping", &pPrefs->WarpCursorOnDrag(),
        "Enable mouse position warping when  adjusting rotary knobs, sliders, and other "
        "controls. Tablet users may need to disable this feature." },
      { "Randomize on load", &pPrefs->RandomizeOnLoad(),
        "Randomize all programs when a new instance of the plugin is loaded." } };
    for (const TSwitchEntry& Entry : kSwitches)
    {
      TPreferenceSwitch* pLink = new TPreferenceSwitch(Entry.mpPreference);
      // The function pointers below hold the bare pLink, so the link has to live as long as the
      // switches can call it. Keeping it in a member gives it the view's lifetime.
      mPreferenceLinks.emplace_back(pLink);
      // The getter and the setter lead to the same preference, so the switch needs no separate
      // step to apply its state; OnOk has only the file left to write.
      TLinkedViewValue<bool>* pValue = new TLinkedViewValue<bool>(this,
        TFunctionPtr<bool>(pLink, &TPreferenceSwitch::Get),
        TFunctionPtr<void, bool>(pLink, &TPreferenceSwitch::Set));
      TSwitchButton<bool>* pSwitch = new TSwitchButton<bool>(pValue,
        TSwitchButton<bool>::kRoundedImage);
      pSwitch->SetSize(20, 20);
      TSwitchButtonViewPair<bool>* pPair =
        new TSwitchButtonViewPair<bool>(TString(Entry.mpLabel), pSwitch);
      pPair->SetToolTipText(TString(Entry.mpToolTip));
      pSwitches->AddSubview(pPair);
    }
  }
  pHead->AddSubview(pSwitches);
  mpInnerLayout->AddSubview(pHead);

  TMultilineTextView* pCredits = new TMultilineTextView(TList<TString>());
  // Translation comes before wrapping, because it can change the length of the lines that are
  // fitted to the width.
  pCredits->SetText(TStringTranslation::Translate(SCreditsText()), kCreditsWidth);
  mpInnerLayout->AddSubview(pCredits);

  TDynamicRowLayoutView* pButtons = new TDynamicRowLayoutView();
  pButtons->SetMargins(0);
  pButtons->SetSpacing(20);
  pButtons->SetHorizontalAlignment(4);
  mpCheckForUpdatesButton = new TButton();
  mpCheckForUpdatesButton->SetText(TString("Check For Updates"));
  mpCheckForUpdatesButton->SetSize(140, 30);
  mpCheckForUpdatesButton->SetClickedFunction(
    TFunctionPtr<void>(this, &TMorvexAboutBoxView::OnCheckForUpdates));
  mpOkButton = new TButton();
  mpOkButton->SetText(TString("OK"));
  mpOkButton->SetSize(60, 30);
  mpOkButton->SetClickedFunction(TFunctionPtr<void>(this, &TMorvexAboutBoxView::OnOk));
  // The order of this list is also the order in which the buttons are added, with OK last.
  for (TButton* pButton : { mpCheckForUpdatesButton.Object(), mpOkButton.Object() })
  {
    pButton->SetShape(TButton::kRounded);
    pButton->SetForegroundColor(TColor(0, 0, 0));
    // Drawn separately for each button and each new view, so the two may differ or happen to
    // match.
    pButton->SetBackgroundColor(gRandomPaletteColor());
    pButtons->AddSubview(pButton);
  }
  mpInnerLayout->AddSubview(pButtons);

  // Read after the head, the credits and the buttons are in place, so the fixed height covers all
  // three.
  mpInnerLayout->SetSizePolicy(TPtr<TLengthPolicy>(new TDynamicLength(0, -1)),
    TPtr<TLengthPolicy>(new TFixedLength(mpInnerLayout->ContentSize().Y())));
  // Added after its height is fixed and before the outer layout is measured below; otherwise the
  // view's height would leave out the whole content.
  mpOuterLayout->AddSubview(mpInnerLayout.Object());

  // The dialog's constructor reads this size to set its window's content size, so it must be final
  // here.
  SetSize(kViewWidth, mpOuterLayout->ContentSize().Y());
}

TMorvexAboutBoxView::~TMorvexAboutBoxView() = default;

// Stretches the outer layout over the whole view. The inner layout has a dynamic width and a fixed
// height, set in the constructor.
void TMorvexAboutBoxView::Resized()
{
  mpOuterLayout->SetPosition(0, 0);
  mpOuterLayout->SetSize(Width(), Height());
}

void TMorvexAboutBoxView::OnCheckForUpdates()
{
  TSystem::OpenURL(SUpdateURL());
}

// Saves before closing. If there is no box, or it is no longer open, nothing is saved either.
void TMorvexAboutBoxView::OnOk()
{
  TMorvexAboutBox* pBox = TMorvexAboutBox::SInstance();
  if (!pBox || !pBox->IsOpen())
  {
    return;
  }
  if (TMorvexPrefs* pPrefs = TMorvexPrefs::SMorvexPrefs())
  {
    // A failed save is logged and does not keep the box open, since control goes on to
    // RequestClose. Exceptions of other types pass through and skip it.
    try
    {
      pPrefs->SaveToFile(TApplicationPreferences::SFilePath(), false);
    }
    catch (const TReadableException& Exception)
    {
      if (TLog* pLog = TLog::SLog())
      {
        // The temporary string lives until the end of this statement, so the pointer from c_str()
        // stays valid during the call.
        pLog->AddLine("Morvex", "FAILED to save preferences: %s",
          Exception.Message().StdCString(TString::kUtf8).c_str());
      }
    }
  }
  pBox->RequestClose();
}

// -- TMorvexAboutBox ------------------------------------------------------------------------------

TMorvexAboutBox::TMorvexAboutBox(TWindow* pOwner)
  : TDialog(pOwner, TWindow::kModalDialog, TWindowCaption::kCaptionClose, true)
{
  SetClosesOnOutsideClick(true);
  mpView = new TMorvexAboutBoxView();
  ContentView()->AddSubview(mpView.Object());
  const TPointT<int> ClientSize = SetTitleAndContentSize(
    TStringTranslation::Translate(TString("About $MProductString")), mpView->Size());
  SetResizable(false);
  ShowCentered(ClientSize, false, true);
}

TMorvexAboutBox::~TMorvexAboutBox() = default;
