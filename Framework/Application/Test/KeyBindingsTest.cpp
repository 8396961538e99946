/*
 * Checks how key bindings are matched and run, looked up, written to XML and read back, and how a
 * saved document comes to refer to a stylesheet. Tests build a document from categories, which
 * belong to a view type, and bindings, which tie a key to a function; the bound functions append
 * to the shared log sRuns, which is compared with the expected runs. SetUp creates the event
 * queue, key mappings and translator before a test builds a document. It also resets the
 * stylesheet decision, which belongs to the process and not to a document.
 */
#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyBindings.h"
#include "Framework/Application/Source/KeyboardTranslator.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include "Framework/CoreTypes/Source/FolderLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
  typedef TKeyboardKey K;

  // View classes the categories serve.
  class TTextView { };
  class TListView { };

  // Every run of a bound command, as "name:event type:auto-repeat".
  std::vector<std::string> sRuns;

  // The flag is written as 0 or 1, so function a run by an auto-repeated event of type 0 is logged
  // as a:0:1.
  void SRecord(const char* pName, int Type, bool AutoRepeat)
  {
    sRuns.push_back(std::string(pName) + ":" + std::to_string(Type) + ":" +
      std::to_string(AutoRepeat));
  }

  void SRunA(int Type, bool AutoRepeat) { SRecord("a", Type, AutoRepeat); }
  void SRunB(int Type, bool AutoRepeat) { SRecord("b", Type, AutoRepeat); }
  void SRunC(int Type, bool AutoRepeat) { SRecord("c", Type, AutoRepeat); }
  // Stands for a function that no test binds, for the lookups that must find nothing.
  void SNotBound(int, bool) { }

  // A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
  // comparison and not as an exception.
  std::string SReadFile(const fs::path& Path)
  {
    std::ifstream File(Path, std::ios::binary);
    std::stringstream Contents;
    Contents << File.rdbuf();
    return Contents.str();
  }

  void SWriteFile(const fs::path& Path, const std::string& Contents)
  {
    // RemoveStyleSheets() may have removed the folder, and opening a file for writing does not
    // create it.
    fs::create_directories(Path.parent_path());
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File << Contents;
  }

  class TKeyBindingsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      gCreateApplicationEventQueue();
      gX11InitKeyboardMappings();
      gCreateKeyboardTranslator();
      gRegisterKeyBindingClasses();
      sRuns.clear();

      mUserCopy = fs::path(gUtf8(gUserConfigsDir().Path())) / "KeyBindings.xslt";
      mShippedCopy = fs::path(gUtf8(gApplicationResourceDir().Path())) / "Stylesheets" /
        "KeyBindings.xslt";
      // A resource folder that ships a stylesheet of its own is left alone.
      mTouchesShippedCopy = !fs::exists(mShippedCopy);
      // Has to follow the existence check above, whose result tells it whether the shipped copy
      // may be deleted.
      RemoveStyleSheets();
      // The decision outlives the documents, so one made by an earlier test would otherwise hold
      // for this one.
      TKeyboardBindings::SResetStyleSheetDecision();
    }

    void TearDown() override
    {
      RemoveStyleSheets();
      TKeyboardBindings::SResetStyleSheetDecision();
      gDestroyKeyboardTranslator();
      gDestroyApplicationEventQueue();
    }

    void RemoveStyleSheets()
    {
      std::error_code Ignored;
      fs::remove(mUserCopy, Ignored);
      if (mTouchesShippedCopy)
      {
        fs::remove(mShippedCopy, Ignored);
        // Takes the folder away only when it is empty. With other files in it the removal fails,
        // and the error is ignored.
        fs::remove(mShippedCopy.parent_path(), Ignored);
      }
    }

    // Nothing here deletes the new category: it passes to the document's list, and the returned
    // pointer is for use while that document lives. The view type serves only as an identity, so
    // empty classes are enough.
    static TKeyboardCategory* SAddCategory(TKeyboardBindings* pBindings, const char* pIdentifier,
      const std::type_info& ViewType)
    {
      TKeyboardCategory* pCategory = new TKeyboardCategory(TString(pIdentifier), ViewType);
      pBindings->Categories()->AppendElement(pCategory);
      return pCategory;
    }

    // With OnAutoRepeat false the binding is passed over for auto-repeated events, while other
    // bindings of the same key still run.
    static TKeyBinding* SBind(TKeyboardCategory* pCategory, const char* pTopic,
      const char* pBinding, const K& Key, void (*pFunction)(int, bool), bool OnAutoRepeat = true)
    {
      TKeyBinding* pKeyBinding = new TKeyBinding(TString(pTopic), TString(pBinding), Key,
        TKeyBinding::TAction(pFunction), OnAutoRepeat);
      pCategory->KeyBindings()->AppendElement(pKeyBinding);
      return pKeyBinding;
    }

    fs::path mUserCopy;
    fs::path mShippedCopy;
    bool mTouchesShippedCopy = false;
  };
}

TEST_F(TKeyBindingsTest, ProcessKeyRunsTheMatchingBindingsOfTheViewsCategory)
{
  const TPtr<TKeyboardBindings> pBindings(new TKeyboardBindings());
  TKeyboardCategory* pText = SAddCategory(pBindings, "Text", typeid(TTextView));
  SBind(pText, "Edit", "Up", K(K::kKeyUp), SRunA);
  // A modifier key can be bound, but ProcessKey() does not run the binding: the first case expects
  // no run and false.
  SBind(pText, "Edit", "Shift", K(K::kKeyLShift), SRunB);
  SBind(pText, "Edit", "Save", K(K::kKeyS, K::kControl), SRunB);
  SBind(pText, "Edit", "Save too", K(K::kKeyS, K::kControl), SRunC, false);
  TKeyboardCategory* pList = SAddCategory(pBindings, "List", typeid(TListView));
  SBind(pList, "List", "Up", K(K::kKeyUp), SRunC);

  struct TCase
  {
    const char* mpWhat;
    const std::type_info* mpViewType;
    K mKey;
    bool mAutoRepeat;
    bool mRan;
    std::vector<std::string> mRuns;
  };
  // Shift or Shift+Alt with an arrow falls back to the binding of the plain arrow, so Shift+Up
  // logs a:0:0, whereas Control+Up finds nothing. Control+S runs both of its bindings in the order
  // they were added. When it auto-repeats only b runs, since "Save too" was bound with false, and
  // the result is still true because one binding ran.
  const TCase kCases[] =
  {
    {"modifier key", &typeid(TTextView), K(K::kKeyLShift), false, false, {}},
    {"plain arrow", &typeid(TTextView), K(K::kKeyUp), false, true, {"a:0:0"}},
    {"Shift+Up", &typeid(TTextView), K(K::kKeyUp, K::kShift), false, true, {"a:0:0"}},
    {"Shift+Alt+Up", &typeid(TTextView), K(K::kKeyUp, K::kShift | K::kAlt), false, true,
      {"a:0:0"}},
    {"Control+Up", &typeid(TTextView), K(K::kKeyUp, K::kControl), false, false, {}},
    {"two bindings", &typeid(TTextView), K(K::kKeyS, K::kControl), false, true,
      {"b:0:0", "c:0:0"}},
    {"auto-repeat", &typeid(TTextView), K(K::kKeyS, K::kControl), true, true, {"b:0:1"}},
    {"other category", &typeid(TListView), K(K::kKeyUp), false, true, {"c:0:0"}},
    {"no category", &typeid(int), K(K::kKeyUp), false, false, {}},
  };
  for (const TCase& Case : kCases)
  {
    SCOPED_TRACE(Case.mpWhat);
    sRuns.clear();
    EXPECT_EQ(pBindings->ProcessKey(*Case.mpViewType, Case.mKey, 0, Case.mAutoRepeat), Case.mRan);
    EXPECT_EQ(sRuns, Case.mRuns);
  }

  // Type 1 is a key-up event. The Up binding runs for it just as for type 0, and the function
  // receives the type, as the 1 in a:1:0 shows.
  sRuns.clear();
  EXPECT_TRUE(pBindings->ProcessKey(typeid(TTextView), K(K::kKeyUp), 1, false));
  EXPECT_EQ(sRuns, (std::vector<std::string>{"a:1:0"}));
}

TEST_F(TKeyBindingsTest, LookupsByIdentifierTypeAndFunction)
{
  const TPtr<TKeyboardBindings> pBindings(new TKeyboardBindings());
  // A document without categories answers with null and with a key that has no scan code, so
  // callers have to expect both.
  EXPECT_EQ(pBindings->FindCategory(typeid(TTextView)), nullptr);
  EXPECT_EQ(pBindings->KeyFor(TString("Global"), TString("Application"), TString("Quit"))
    .ScanCode(), K::kNoKey);

  TKeyboardCategory* pGlobal = SAddCategory(pBindings, "Global", typeid(TNullClass));
  SBind(pGlobal, "Application", "Switch to other Application", K(K::kKeyTab, K::kAlt), SRunA);
  TKeyboardCategory* pFirstText = SAddCategory(pBindings, "Text", typeid(TTextView));
  // Differs from the category before it only in case and serves the same view type, so the lookups
  // by type and by identifier have two candidates.
  TKeyboardCategory* pSecondText = SAddCategory(pBindings, "text", typeid(TTextView));
  SBind(pSecondText, "Edit", "Copy", K(K::kKeyC, K::kControl), SRunB);

  EXPECT_EQ(pBindings->CategoryCount(), 3);
  // By view type the category added last wins, while the search by identifier below ignores case
  // and gives the first one.
  EXPECT_EQ(pBindings->FindCategory(typeid(TTextView)), pSecondText);
  EXPECT_EQ(pBindings->FindCategory(typeid(TNullClass)), pGlobal);
  EXPECT_EQ(pBindings->FindCategoryByIdentifier(TString("TEXT")), pFirstText);
  EXPECT_EQ(pBindings->FindCategoryByIdentifier(TString("none")), nullptr);

  const K Found = pBindings->KeyFor(TString("global"), TString("application"),
    TString("switch to other application"));
  EXPECT_EQ(Found.ScanCode(), K::kKeyTab);
  EXPECT_EQ(Found.Modifiers(), K::kAlt);
  // The first category with the identifier holds no such binding.
  EXPECT_EQ(pBindings->KeyFor(TString("Text"), TString("Edit"), TString("Copy")).ScanCode(),
    K::kNoKey);

  // The search by function finds Copy in the second text category, which the search by identifier
  // above does not reach.
  EXPECT_TRUE(pBindings->KeyForFunction(TKeyBinding::TAction(SRunB)) ==
    K(K::kKeyC, K::kControl));
  EXPECT_EQ(pBindings->KeyForFunction(TKeyBinding::TAction(SNotBound)).ScanCode(), K::kNoKey);
  EXPECT_EQ(gUtf8(pBindings->CategoryIdentifierForFunction(TKeyBinding::TAction(SRunA))),
    "Global");
  EXPECT_EQ(gUtf8(pBindings->CategoryIdentifierForFunction(TKeyBinding::TAction(SNotBound))),
    "");
  EXPECT_FALSE(pBindings->ResetsCapsLock());
}

TEST_F(TKeyBindingsTest, DocumentSavesAndLoadsItsKeysAsText)
{
  const fs::path Path = fs::path(TApplicationTestEnvironment::sRoot) / "Bindings.xml";
  {
    const TPtr<TKeyboardBindings> pBindings(new TKeyboardBindings());
    TKeyboardCategory* pGlobal = SAddCategory(pBindings, "Global", typeid(TNullClass));
    // The angle brackets have to be escaped in the file and come back as typed. The next binding
    // has an empty key, which must load as kNoKey.
    SBind(pGlobal, "Application", "Save <all>", K(K::kKeyS, K::kControl | K::kShift), SRunA);
    SBind(pGlobal, "Application", "Nothing", K(), SRunB);
    pBindings->SaveToFile(TString(Path.c_str(), TString::kFileSystemEncoding), false);
  }

  const std::string Xml = SReadFile(Path);
  // The modifiers are bit flags and keep no order of their own; the text puts Shift before Control
  // although the binding was made with Control first.
  for (const char* pPart : {"<KeyboardBindings", "<Categories>", "<Identifier>Global</Identifier>",
    "<KeyBindings>", "<Topic>Application</Topic>", "<Binding>Save &lt;all&gt;</Binding>",
    "<Key>Shift + Control + S</Key>"})
  {
    EXPECT_NE(Xml.find(pPart), std::string::npos) << pPart << "\n" << Xml;
  }

  // A second document, so that nothing checked below can come from the one that was saved.
  const TPtr<TKeyboardBindings> pLoaded(new TKeyboardBindings());
  pLoaded->LoadFromFile(TString(Path.c_str(), TString::kFileSystemEncoding));
  ASSERT_EQ(pLoaded->CategoryCount(), 1);
  const TKeyboardCategory* pCategory = pLoaded->Categories()->Element(0);
  EXPECT_EQ(gUtf8(pCategory->Identifier().Value()), "Global");
  EXPECT_TRUE(pCategory->ViewType() == typeid(TNullClass));
  ASSERT_EQ(pCategory->KeyBindings()->Count(), 2);
  const TKeyBinding* pFirst = pCategory->KeyBindings()->Element(0);
  EXPECT_EQ(gUtf8(pFirst->Binding().Value()), "Save <all>");
  EXPECT_TRUE(pFirst->Key() == K(K::kKeyS, K::kControl | K::kShift));
  EXPECT_TRUE(pFirst->RunsOnAutoRepeat());
  // The function does not come back from the file: a loaded binding has its key but nothing to run
  // until it gets an action.
  EXPECT_FALSE(pFirst->Action().IsSet());
  EXPECT_EQ(pCategory->KeyBindings()->Element(1)->Key().ScanCode(), K::kNoKey);
}

// One test for every case: the resource folder is shared by the test
// processes that run side by side.
TEST_F(TKeyBindingsTest, StyleSheetIsProvidedOncePerProcess)
{
  if (!mTouchesShippedCopy)
  {
    // Leaves before anything is written, because the cases below overwrite and delete the shipped
    // copy.
    GTEST_SKIP() << "the resource folder ships " << mShippedCopy;
  }
  const fs::path Path = fs::path(TApplicationTestEnvironment::sRoot) / "Styled.xml";
  // Makes a new document for each save, so a decision that carries over between calls must be held
  // outside the documents.
  const auto SaveAndRead = [&Path]
  {
    const TPtr<TKeyboardBindings> pBindings(new TKeyboardBindings());
    pBindings->SaveToFile(TString(Path.c_str(), TString::kFileSystemEncoding), false);
    return SReadFile(Path);
  };

  {
    SCOPED_TRACE("the shipped copy is copied once and referred to");
    SWriteFile(mShippedCopy, "shipped");
    const std::string Xml = SaveAndRead();
    // The save itself made this copy; the test wrote only the shipped file.
    EXPECT_EQ(SReadFile(mUserCopy), "shipped");
    EXPECT_NE(Xml.find("<?xml-stylesheet"), std::string::npos) << Xml;
    EXPECT_NE(Xml.find("href=\"KeyBindings.xslt\""), std::string::npos) << Xml;

    // Decided once: a changed shipped copy is not copied again, and a lost
    // user copy does not take the reference away.
    SWriteFile(mShippedCopy, "changed");
    fs::remove(mUserCopy);
    EXPECT_NE(SaveAndRead().find("KeyBindings.xslt"), std::string::npos);
    EXPECT_FALSE(fs::exists(mUserCopy));
  }

  {
    SCOPED_TRACE("a user copy is kept");
    // The block above leaves a changed shipped copy and a decision behind. Both must go before
    // this case can decide afresh.
    RemoveStyleSheets();
    TKeyboardBindings::SResetStyleSheetDecision();
    SWriteFile(mUserCopy, "user");
    SWriteFile(mShippedCopy, "shipped");
    EXPECT_NE(SaveAndRead().find("KeyBindings.xslt"), std::string::npos);
    EXPECT_EQ(SReadFile(mUserCopy), "user");
  }

  {
    SCOPED_TRACE("without any stylesheet none is referred to, and later windows do not check again");
    RemoveStyleSheets();
    TKeyboardBindings::SResetStyleSheetDecision();
    EXPECT_EQ(SaveAndRead().find("KeyBindings.xslt"), std::string::npos);

    // A stylesheet that turns up after the decision for none is neither copied nor referred to
    // until the decision is reset.
    SWriteFile(mShippedCopy, "shipped");
    EXPECT_EQ(SaveAndRead().find("KeyBindings.xslt"), std::string::npos);
    EXPECT_FALSE(fs::exists(mUserCopy));
  }
}

TEST_F(TKeyBindingsTest, ClassRegistryMakesTheFourClasses)
{
  for (const char* pName : {"TKeyBinding", "TDocumentList<TKeyBinding>", "TKeyboardCategory",
    "TDocumentList<TKeyboardCategory>"})
  {
    const TPtr<TDocumentNode> pNode(TDocumentNode::SCreateInstanceByName(TString(pName)));
    ASSERT_NE(pNode.Object(), nullptr) << pName;
    // The registered name must match ClassName() to the letter, template brackets included.
    EXPECT_EQ(gUtf8(pNode->ClassName()), pName);
  }
}
