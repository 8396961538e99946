#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"

#include <functional>
#include <map>

// The names of keys: scan code to name and name to scan code from the
// current keyboard layout, and the modifier texts. Gives keys their saved
// text form, parses it back and makes the short names of menus and tool
// tips. Rebuilds its tables when the keyboard language changes.
class TKeyboardTranslator : public TApplicationEventListener,
  public TSingleton<TKeyboardTranslator>
{
public:
  // Create and delete functions for SCreate: the singleton holds one
  // reference to the counted listener.
  static TKeyboardTranslator* SCreateCounted();
  static void SReleaseCounted(TKeyboardTranslator* pTranslator);

  TKeyboardTranslator();
  ~TKeyboardTranslator() override;

  // Empty for scan codes without a name (0 and -1 included).
  TString ScanCodeName(int ScanCode) const;
  // The scan code of a name after the modifier texts were taken out, the
  // name matched ignoring case; -1 when unknown or empty.
  int ScanCodeForName(const TString& Text) const;

  // The texts of the set flags in the order Shift, Alt, Control, Meta.
  TString ModifierText(int Modifiers) const;
  // The flags whose texts occur in the text (case-sensitive).
  int ModifierFlagsForText(const TString& Text) const;

  // The key that types the character, for text fields; -1 when none.
  int ScanCodeForCharacter(TUnicodeChar Character) const;

  // Number of names in the name table (parse-only aliases included).
  int NumberOfNames() const { return (int)mNameScanCodes.size(); }

  int HandledEventTypes() const override;
  // Rebuilds the tables on a language change; always passes the event on.
  bool HandleEvent(TApplicationEvent* pEvent) override;

private:
  struct TIgnoreCaseLess
  {
    bool operator()(const TString& First, const TString& Second) const;
  };

  typedef std::map<int, TString, std::less<int>,
    TStlAllocator<std::pair<const int, TString> > > TScanCodeNames;
  typedef std::map<TString, int, TIgnoreCaseLess,
    TStlAllocator<std::pair<const TString, int> > > TNameScanCodes;

  void BuildTables();
  void AddName(int ScanCode, const TString& Name);

  TScanCodeNames mScanCodeNames;
  TNameScanCodes mNameScanCodes;
  TString mShiftText;
  TString mAltText;
  TString mControlText;
  TString mMetaText;
};

// Creation and destruction of the graphics start-up and shut-down, after
// the keyboard mappings and the event queue.
void gCreateKeyboardTranslator();
void gDestroyKeyboardTranslator();
