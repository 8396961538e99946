#pragma once

#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/FunctionPtr.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentRoot.h"

#include <typeinfo>

// The view type of a category that serves no class of views.
class TNullClass
{
};

// A key tied to a named command and to the function that runs it.
class TKeyBinding : public TDocumentNode
{
public:
  // Called with the key event's type (0 down, 1 up) and its auto-repeat flag.
  typedef TFunctionPtr<void, int, bool> TAction;

  static TDocumentNode* SCreate();

  // No key, an action that does nothing, runs on auto-repeat.
  TKeyBinding();
  TKeyBinding(const TString& Topic, const TString& Binding, const TKeyboardKey& Key,
    const TAction& Action, bool RunsOnAutoRepeat = true);
  ~TKeyBinding() override;

  TObservableBaseType<TString>& Topic() { return mTopic; }
  const TObservableBaseType<TString>& Topic() const { return mTopic; }
  TObservableBaseType<TString>& Binding() { return mBinding; }
  const TObservableBaseType<TString>& Binding() const { return mBinding; }
  TKeyboardKey& Key() { return mKey; }
  const TKeyboardKey& Key() const { return mKey; }

  // False ignores auto-repeated key events.
  bool RunsOnAutoRepeat() const { return mRunsOnAutoRepeat; }
  void SetRunsOnAutoRepeat(bool RunsOnAutoRepeat) { mRunsOnAutoRepeat = RunsOnAutoRepeat; }

  TAction Action() const { return mAction; }
  void SetAction(const TAction& Action) { mAction = Action; }

private:
  void RegisterMembers();

  TObservableBaseType<TString> mTopic;
  TObservableBaseType<TString> mBinding;
  TKeyboardKey mKey;
  bool mRunsOnAutoRepeat;
  TAction mAction;
};

// The bindings of one class of views, under an identifier that is also the
// scope name the user sees ("Global").
class TKeyboardCategory : public TDocumentNode
{
public:
  static TDocumentNode* SCreate();

  // An empty identifier for no class of views (TNullClass).
  TKeyboardCategory();
  TKeyboardCategory(const TString& Identifier, const std::type_info& ViewType);
  ~TKeyboardCategory() override;

  TObservableBaseType<TString>& Identifier() { return mIdentifier; }
  const TObservableBaseType<TString>& Identifier() const { return mIdentifier; }
  const std::type_info& ViewType() const { return *mpViewType; }
  TDocumentList<TKeyBinding>* KeyBindings() const { return mpKeyBindings; }

private:
  TObservableBaseType<TString> mIdentifier;
  const std::type_info* mpViewType;
  TPtr<TDocumentList<TKeyBinding> > mpKeyBindings;
};

// A window's key bindings: categories of bindings, saved as an ordinary
// document that refers to the stylesheet "KeyBindings.xslt" when one could
// be placed in the user's configuration folder.
class TKeyboardBindings : public TDocumentRoot
{
public:
  TKeyboardBindings();
  ~TKeyboardBindings() override;

  TDocumentList<TKeyboardCategory>* Categories() const { return mpCategories; }
  int CategoryCount() const { return mpCategories->Count(); }

  // Read by the X11 window layer: while false the toolkit never changes
  // the Caps Lock state.
  bool ResetsCapsLock() const { return mResetsCapsLock; }

  // The last category of exactly that view type; null when none.
  TKeyboardCategory* FindCategory(const std::type_info& ViewType) const;
  // The first category with the identifier, ignoring case; null when none.
  TKeyboardCategory* FindCategoryByIdentifier(const TString& Identifier) const;

  // The key of the first binding with that topic and binding name (both
  // ignoring case) in the first category with the identifier; scan code
  // -1 when there is none.
  TKeyboardKey KeyFor(const TString& Identifier, const TString& Topic,
    const TString& Binding) const;
  // The key of the first binding, over all categories, that runs the
  // function; scan code -1 when none.
  TKeyboardKey KeyForFunction(const TKeyBinding::TAction& Function) const;
  // The identifier of the category of that binding; empty when none.
  TString CategoryIdentifierForFunction(const TKeyBinding::TAction& Function) const;

  // Runs every binding of the view type's category for the key; true when
  // one ran. Modifier keys run nothing; Shift (and Shift+Alt) with an arrow,
  // Prior, Next, Home or End also run the bindings of the plain key.
  bool ProcessKey(const std::type_info& ViewType, const TKeyboardKey& Key, int EventType,
    bool IsAutoRepeat);

  // The next bindings document decides again whether the stylesheet is
  // available (the decision is otherwise made once per process).
  static void SResetStyleSheetDecision();

private:
  // Whether "KeyBindings.xslt" is in the user's configuration folder,
  // copied there from the resource folder's "Stylesheets" when missing.
  static bool SStyleSheetIsAvailable();

  TPtr<TDocumentList<TKeyboardCategory> > mpCategories;
  bool mResetsCapsLock;
};

// Registers "TKeyBinding", "TDocumentList<TKeyBinding>", "TKeyboardCategory"
// and "TDocumentList<TKeyboardCategory>" with the document class registry
// (graphics start-up).
void gRegisterKeyBindingClasses();
