/*
 * Keeps keyboard bindings as document nodes and runs the actions bound to a key. TKeyboardBindings
 * holds a list of categories, each with a view type and its own list of bindings. ProcessKey goes
 * from view type to category to matching bindings and calls their actions, while the lookup
 * methods go the other way, from a name or a function to its key. Only names and keys are
 * registered as saved members, so actions and view types have to come from the running program.
 * The stylesheet decision is shared by all bindings documents of the process.
 */
#include "Framework/Application/Source/KeyBindings.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/StringMatching.h"

namespace
{
  const char* const kStyleSheetName = "KeyBindings.xslt";

  enum TStyleSheetState
  {
    kUndecided,
    kUnavailable,
    kAvailable
  };

  // Process-wide; decided by the first bindings document on the GUI thread.
  TStyleSheetState sStyleSheetState = kUndecided;
}

// -------------------------------------------------------------------------------------------------

TDocumentNode* TKeyBinding::SCreate()
{
  return new TKeyBinding();
}

// The Topic, binding name and key keep their own defaults; the flag is set here because a plain
// bool would otherwise start undefined.
TKeyBinding::TKeyBinding()
  : mRunsOnAutoRepeat(true)
{
  RegisterMembers();
}

TKeyBinding::TKeyBinding(const TString& Topic, const TString& Binding, const TKeyboardKey& Key,
  const TAction& Action, bool RunsOnAutoRepeat)
  : mTopic(Topic),
    mBinding(Binding),
    mKey(Key),
    mRunsOnAutoRepeat(RunsOnAutoRepeat),
    mAction(Action)
{
  RegisterMembers();
}

TKeyBinding::~TKeyBinding()
{
}

// Shared by both constructors, so a binding made by SCreate and one made with values save the same
// members. mAction and mRunsOnAutoRepeat are left out: neither is written with the document, and a
// node from SCreate has its default action and runs on auto-repeat until the setters are called.
void TKeyBinding::RegisterMembers()
{
  PrepareMemberRegistration();
  AddMember(&mTopic, SMemberNameToKey("mTopic"), kSave);
  AddMember(&mBinding, SMemberNameToKey("mBinding"), kSave);
  AddMember(&mKey, SMemberNameToKey("mKey"), kSave);
  UpdateXmlElementName();
}

// -------------------------------------------------------------------------------------------------

TDocumentNode* TKeyboardCategory::SCreate()
{
  return new TKeyboardCategory();
}

// Delegates, so that the binding list exists here too and KeyBindings() is not null on a node made
// by SCreate.
TKeyboardCategory::TKeyboardCategory()
  : TKeyboardCategory(TString(), typeid(TNullClass))
{
}

// Keeping the address of ViewType is enough, since a type_info obtained from typeid lives until
// the program ends. The view type is not registered for saving; a category from SCreate stays at
// TNullClass, as the class has no setter for it.
TKeyboardCategory::TKeyboardCategory(const TString& Identifier, const std::type_info& ViewType)
  : mIdentifier(Identifier),
    mpViewType(&ViewType),
    mpKeyBindings(new TDocumentList<TKeyBinding>())
{
  PrepareMemberRegistration();
  AddMember(&mIdentifier, SMemberNameToKey("mIdentifier"), kSave);
  AddChild(mpKeyBindings, SMemberNameToKey("mpKeyBindings"), kSave, -1);
  UpdateXmlElementName();
}

TKeyboardCategory::~TKeyboardCategory()
{
}

// -------------------------------------------------------------------------------------------------

TKeyboardBindings::TKeyboardBindings()
  : mpCategories(new TDocumentList<TKeyboardCategory>()),
    mResetsCapsLock(false)
{
  PrepareMemberRegistration();
  AddChild(mpCategories, SMemberNameToKey("mpCategories"), kSave, -1);
  UpdateXmlElementName();

  if (SStyleSheetIsAvailable())
  {
    SetXmlStyleSheet(TString(kStyleSheetName));
  }
}

TKeyboardBindings::~TKeyboardBindings()
{
}

// Searches from the end, so a category appended later takes precedence over an earlier one of the
// same view type: with matches at 0 and 3, the one at 3 is returned. The comparison is exact, and
// a category for a base class is not found for a derived view.
TKeyboardCategory* TKeyboardBindings::FindCategory(const std::type_info& ViewType) const
{
  for (int i = mpCategories->Count() - 1; i >= 0; --i)
  {
    TKeyboardCategory* pCategory = mpCategories->Element(i);
    if (pCategory->ViewType() == ViewType)
    {
      return pCategory;
    }
  }
  return nullptr;
}

// Searches from the front, unlike FindCategory, so with duplicate identifiers the earliest
// category wins.
TKeyboardCategory* TKeyboardBindings::FindCategoryByIdentifier(const TString& Identifier) const
{
  for (int i = 0; i < mpCategories->Count(); ++i)
  {
    TKeyboardCategory* pCategory = mpCategories->Element(i);
    if (gStringsEqualIgnoreCase(pCategory->Identifier().Value(), Identifier))
    {
      return pCategory;
    }
  }
  return nullptr;
}

// Looks into one category only: when the first category with the identifier lacks the binding, a
// later one of the same identifier is not tried. The key is returned by value, so changing the
// result leaves the binding as it is.
TKeyboardKey TKeyboardBindings::KeyFor(const TString& Identifier, const TString& Topic,
  const TString& Binding) const
{
  if (const TKeyboardCategory* pCategory = FindCategoryByIdentifier(Identifier))
  {
    const TDocumentList<TKeyBinding>* pBindings = pCategory->KeyBindings();
    for (int i = 0; i < pBindings->Count(); ++i)
    {
      const TKeyBinding* pBinding = pBindings->Element(i);
      if (gStringsEqualIgnoreCase(pBinding->Binding().Value(), Binding) &&
        gStringsEqualIgnoreCase(pBinding->Topic().Value(), Topic))
      {
        return pBinding->Key();
      }
    }
  }
  return TKeyboardKey();
}

// Functions are matched by comparing their FunctorData. Categories and their bindings are both
// walked from the front, and a function bound to two keys reports the first one.
TKeyboardKey TKeyboardBindings::KeyForFunction(const TKeyBinding::TAction& Function) const
{
  for (int c = 0; c < mpCategories->Count(); ++c)
  {
    const TDocumentList<TKeyBinding>* pBindings = mpCategories->Element(c)->KeyBindings();
    for (int i = 0; i < pBindings->Count(); ++i)
    {
      if (pBindings->Element(i)->Action().FunctorData() == Function.FunctorData())
      {
        return pBindings->Element(i)->Key();
      }
    }
  }
  return TKeyboardKey();
}

// Walks in the same order as KeyForFunction, so for the same function both answer from the same
// binding. Keep the two loops alike.
TString TKeyboardBindings::CategoryIdentifierForFunction(
  const TKeyBinding::TAction& Function) const
{
  for (int c = 0; c < mpCategories->Count(); ++c)
  {
    const TKeyboardCategory* pCategory = mpCategories->Element(c);
    const TDocumentList<TKeyBinding>* pBindings = pCategory->KeyBindings();
    for (int i = 0; i < pBindings->Count(); ++i)
    {
      if (pBindings->Element(i)->Action().FunctorData() == Function.FunctorData())
      {
        return pCategory->Identifier().Value();
      }
    }
  }
  return TString();
}

bool TKeyboardBindings::ProcessKey(const std::type_info& ViewType, const TKeyboardKey& Key,
  int EventType, bool IsAutoRepeat)
{
  // A modifier key going down or up is not a command in itself; it counts through the modifier
  // flags of the other keys.
  if (Key.IsModifierKey())
  {
    return false;
  }

  // Shift+Left (modifiers 1) and Shift+Alt+Left (modifiers 5) are both looked up as Left with
  // modifiers 0. Control+Shift+Left (modifiers 3) is not a shifted navigation key and is looked up
  // unchanged.
  const TKeyboardKey KeyToMatch = Key.IsShiftedNavigationKey() ?
    TKeyboardKey(Key.ScanCode()) : TKeyboardKey(Key);

  // Held while its bindings run: an action may change the bindings.
  const TPtr<TKeyboardCategory> pCategory(FindCategory(ViewType));
  if (!pCategory)
  {
    return false;
  }

  bool Ran = false;
  const TPtr<TDocumentList<TKeyBinding> > pBindings(pCategory->KeyBindings());
  // Does not stop at the first match, so several bindings on one key all run, in list order. The
  // count is read again on each pass because an action may shorten the list.
  for (int i = 0; i < pBindings->Count(); ++i)
  {
    // Keeps the binding alive during its own action, even if that action removes it from the list.
    const TPtr<TKeyBinding> pBinding(pBindings->Element(i));
    if (pBinding->Key() == KeyToMatch && (!IsAutoRepeat || pBinding->RunsOnAutoRepeat()))
    {
      // Key down and key up are not told apart here; an action meant for one of them has to look
      // at EventType.
      pBinding->Action()(EventType, IsAutoRepeat);
      Ran = true;
    }
  }
  return Ran;
}

void TKeyboardBindings::SResetStyleSheetDecision()
{
  sStyleSheetState = kUndecided;
}

bool TKeyboardBindings::SStyleSheetIsAvailable()
{
  // The file system is touched only while undecided. A negative result is remembered too, so a
  // stylesheet that turns up later is not noticed until SResetStyleSheetDecision is called.
  if (sStyleSheetState == kUndecided)
  {
    const TString UserCopy = gUserConfigsDir().Path() + TString(kStyleSheetName);

    TDirectory StyleSheets = gApplicationResourceDir();
    StyleSheets.Descend(TString("Stylesheets"));
    const TString ShippedCopy = StyleSheets.Path() + TString(kStyleSheetName);

    // The user's own copy comes first and is left as it is, which keeps any changes made to it.
    // The shipped file is copied only when there is none, and a failed copy counts as unavailable,
    // so documents do not refer to a stylesheet that could not be put in place.
    if (gFileExists(UserCopy))
    {
      sStyleSheetState = kAvailable;
    }
    else if (gFileExists(ShippedCopy) && gCopyFile(ShippedCopy, UserCopy, false))
    {
      sStyleSheetState = kAvailable;
    }
    else
    {
      sStyleSheetState = kUnavailable;
    }
  }
  return sStyleSheetState == kAvailable;
}

// -------------------------------------------------------------------------------------------------

void gRegisterKeyBindingClasses()
{
  // Each name is paired with the factory that makes an empty node of that class. The list types
  // need entries of their own, because they are nodes in the document as well.
  TDocumentNode::SRegisterClass(TString("TKeyBinding"), TKeyBinding::SCreate);
  TDocumentNode::SRegisterClass(TString("TDocumentList<TKeyBinding>"),
    TDocumentList<TKeyBinding>::SCreate);
  TDocumentNode::SRegisterClass(TString("TKeyboardCategory"), TKeyboardCategory::SCreate);
  TDocumentNode::SRegisterClass(TString("TDocumentList<TKeyboardCategory>"),
    TDocumentList<TKeyboardCategory>::SCreate);
}
