/*
 * Checks saving and loading of documents as XML, from the written bytes down to the file callbacks
 * given to libxml2. Each test gets an environment that starts the document layers in a fixed
 * order, and small document classes defined here register their members so that these become XML
 * elements. The usual path fills a document, saves it through its XML mirror to memory or a file,
 * loads the result into a fresh document and compares the values. Further tests cover refused
 * input, escaping, nested XML, foreign doctypes, libxml2's global settings and saves that fail
 * halfway. Helpers turn thrown errors into strings and give each test its own folder.
 */
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Document/Source/XmlDocument.h"
#include "Framework/Document/Source/XmlNode.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// -------------------------------------------------------------------------------------------------
// Every test brings up what documents need in the test's thread (kGui),
// unless it already runs, and takes down only what it started. Messages for
// the user are kept for the tests instead of opening dialogs. Files go to the
// folder of the test run (TDocumentTestFolders), and so does the log.

namespace
{
  class TXmlTestEnvironment : public TDocumentTestCore, public TDocumentTestMessages
  {
  public:
    TXmlTestEnvironment()
      : TDocumentTestCore(kThreadsStringsAndSystemGlobals)
    {
      // Lets the free helper functions below reach the messages kept by the running test's
      // environment without a parameter.
      spCurrent = this;

      TObservable::SInit();
      TSerializable::SInit();
      TSerializableListBase::SInit();
      TObserver::SInit();
      TDocumentNode::SInit();
      gInitXmlLibrary();
      // The two registries are created last, once all layers are up.
      TDocumentNode::SCreateClassRegistry();
      TDocumentTranslator::SCreateRegistry();
    }

    ~TXmlTestEnvironment()
    {
      // Runs what is still queued while the layers below exist; commands may refer to observers or
      // nodes.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      // Takes down in roughly the opposite order of the start: registries first, TObservable last.
      TDocumentTranslator::SDestroyRegistry();
      TDocumentNode::SDestroyClassRegistry();
      TDocumentNode::SExit();
      gExitXmlLibrary();
      TObserver::SExit();
      TSerializableListBase::SExit();
      TSerializable::SExit();
      TObservable::SExit();

      spCurrent = nullptr;
    }

    // The environment of the running test, if any.
    static inline TXmlTestEnvironment* spCurrent = nullptr;
  };

  // Same content as the fixture below. The separate class gives its tests another suite name,
  // which also shows up in their folder names.
  class TXmlDocumentTest : public ::testing::Test
  {
  protected:
    TXmlTestEnvironment mEnvironment;
  };

  class TXmlNodeTest : public ::testing::Test
  {
  protected:
    TXmlTestEnvironment mEnvironment;
  };

  // A folder of the running test; the test root is new for every run.
  std::string SXmlTestFolder()
  {
    // Null outside a running test, so this helper may be called only from test bodies, SetUp or
    // TearDown.
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string Folder = TDocumentTestFolders::SRoot() + "/work/" + pInfo->test_suite_name() + "." +
      pInfo->name();
    // Does nothing if the folder exists, so a test can call this as often as it likes and gets the
    // same path.
    fs::create_directories(Folder);
    return Folder;
  }

  std::string SReadTextFile(const std::string& Path)
  {
    // Binary mode, so line ends arrive as they were written. A file that cannot be opened gives an
    // empty string, not an error.
    std::ifstream Stream(Path, std::ios::binary);
    std::ostringstream Content;
    Content << Stream.rdbuf();
    return Content.str();
  }

  void SWriteTextFile(const std::string& Path, const std::string& Content)
  {
    // Replaces earlier content. The stream is closed on return, so the file is complete when the
    // next line of a test reads it.
    std::ofstream Stream(Path, std::ios::binary | std::ios::trunc);
    Stream << Content;
  }

  // The message of the TReadableException the call throws, empty when none.
  std::string SLoadError(const std::function<void()>& Call)
  {
    // Other exception types pass through and fail the test. A message that is itself empty cannot
    // be told from success.
    try
    {
      Call();
    }
    catch (const TReadableException& Exception)
    {
      return Exception.Message().StdCString(TString::kUtf8);
    }
    return std::string();
  }

  const std::vector<std::string>& SXmlTestMessages()
  {
    // Static, because the function returns a reference that has to outlive the call.
    static const std::vector<std::string> sNone;
    return TXmlTestEnvironment::spCurrent ? TXmlTestEnvironment::spCurrent->mMessages : sNone;
  }

  void SClearXmlTestMessages()
  {
    // Empties the error list too, so messages from an earlier step cannot be counted in the next
    // one.
    if (TXmlTestEnvironment::spCurrent)
    {
      TXmlTestEnvironment::spCurrent->mMessages.clear();
      TXmlTestEnvironment::spCurrent->mErrorMessages.clear();
    }
  }
}

// -------------------------------------------------------------------------------------------------
// Test documents live outside the anonymous namespace: their class names
// become element names.

// A document with one member of every kind the XML layer distinguishes.
class TXmlTestDocument : public TDocumentNode
{
public:
  TXmlTestDocument()
  {
    // Registration is bracketed: this call comes before the first AddMember, and
    // UpdateXmlElementName follows after the last one.
    PrepareMemberRegistration();
    // The element name comes from the member name without its prefix, so mCount is written as
    // Count. In the same way TXmlTestDocument becomes the root element XmlTestDocument. Renaming
    // either one changes the file format the tests expect.
    AddMember(&mCount, SMemberNameToKey(TString("mCount")), kSave);
    AddMember(&mRatio, SMemberNameToKey(TString("mRatio")), kSave);
    AddMember(&mEnabled, SMemberNameToKey(TString("mEnabled")), kSave);
    AddMember(&mName, SMemberNameToKey(TString("mName")), kSave);
    AddMember(&mColor, SMemberNameToKey(TString("mColor")), kSave);
    AddMember(&mPosition, SMemberNameToKey(TString("mPosition")), kSave);
    AddMember(&mIndices, SMemberNameToKey(TString("mIndices")), kSave);
    UpdateXmlElementName();
  }

  TObservableBaseType<int> mCount;
  TObservableBaseType<float> mRatio;
  TObservableBaseType<bool> mEnabled;
  TObservableBaseType<TString> mName;
  TObservableBaseType<TColor> mColor;
  TObservableBaseType<TPointT<int> > mPosition;
  // A list of plain values shares one element, as in "3 1 2", unlike the observable list further
  // down, which writes an element per item.
  TSerializableList<int> mIndices;
};

// A text value whose text is an XML document of its own.
class TNestedXmlValue : public TObservableBaseType<TString>
{
public:
  // This answer makes a save parse the text and write its elements instead of an escaped string.
  bool HoldsNestedXml() const override { return true; }
};

class TNestedXmlDocument : public TDocumentNode
{
public:
  TNestedXmlDocument()
  {
    PrepareMemberRegistration();
    AddMember(&mSettings, SMemberNameToKey(TString("mSettings")), kSave);
    UpdateXmlElementName();
  }

  TNestedXmlValue mSettings;
};

// A document with a string list, a child document and raw byte data.
class TXmlChildDocument : public TDocumentNode
{
public:
  TXmlChildDocument()
  {
    PrepareMemberRegistration();
    AddMember(&mLabel, SMemberNameToKey(TString("mLabel")), kSave);
    UpdateXmlElementName();
  }

  TObservableBaseType<TString> mLabel;
};

class TXmlParentDocument : public TDocumentNode
{
public:
  TXmlParentDocument()
    : mpChild(new TXmlChildDocument())
  {
    PrepareMemberRegistration();
    AddMember(&mNames, SMemberNameToKey(TString("mNames")), kSave);
    // The child is created in the initializer list, so it exists when it is registered here.
    AddChild(mpChild, SMemberNameToKey(TString("mpChild")), kSave, -1);
    UpdateXmlElementName();

    // byte data as a document byte bag keeps it: a "<CData>" node as the
    // only child of an element
    mpBytesNode = new TXmlNode(TString("Bytes"));
    // These nodes are added to the XML mirror directly and have no document member behind them.
    // The two raw pointers are for access only; this class never deletes them.
    XmlDocument()->AddChild(mpBytesNode, nullptr, kSave);
    mpDataNode = new TXmlNode(TXmlNode::SCDataNodeName());
    mpBytesNode->AddChild(mpDataNode, nullptr, kSave);
  }

  ~TXmlParentDocument() override
  {
    // Done in the destructor body, while mpChild still holds the child; members are released only
    // after the body.
    RemoveChild(mpChild);
  }

  TObservableList<TObservableBaseType<TString> > mNames;
  TPtr<TXmlChildDocument> mpChild;
  TXmlNode* mpBytesNode;
  TXmlNode* mpDataNode;
};

// -------------------------------------------------------------------------------------------------

namespace
{
  std::string SBytesToString(const TArray<char>& Bytes)
  {
    // An empty array may return a null pointer, which std::string must not be given. The explicit
    // size keeps zero bytes inside the data.
    return std::string(Bytes.FirstRead() ? Bytes.FirstRead() : "", (size_t)Bytes.Size());
  }

  TArray<char> SStringToBytes(const std::string& String)
  {
    TArray<char> Bytes((int)String.size());
    // Skips the copy for an empty string, where FirstWrite need not return a usable address.
    if (!String.empty())
    {
      std::memcpy(Bytes.FirstWrite(), String.data(), String.size());
    }
    return Bytes;
  }

  std::string SSaveToMemory(TDocumentNode* pNode, bool IncludeEmpty = false)
  {
    TArray<char> Bytes;
    pNode->XmlDocument()->SaveToMemory(Bytes, IncludeEmpty);
    return SBytesToString(Bytes);
  }

  void SFill(TXmlTestDocument& Document)
  {
    Document.mCount = 42;
    Document.mRatio = 0.5f;
    Document.mEnabled = true;
    // Four code units, of which the last ends the string. Code unit 1 is a character that XML 1.0
    // forbids even as a reference, so each round trip using this document also tests the escaping.
    const char16_t Name[] = { u'a', 1, u'b', 0 };
    Document.mName = TString(Name);
    Document.mColor = TColor(10, 20, 30);
    Document.mPosition = TPointT<int>(-3, 7);
    // Deliberately not in sorted order, so that a change of order on the way would show.
    Document.mIndices.Append(3);
    Document.mIndices.Append(1);
    Document.mIndices.Append(2);
  }

  void SExpectEqualValues(const TXmlTestDocument& A, const TXmlTestDocument& B)
  {
    EXPECT_EQ(A.mCount.Value(), B.mCount.Value());
    // Exact comparison works since 0.5 has an exact binary form and text form.
    EXPECT_EQ(A.mRatio.Value(), B.mRatio.Value());
    EXPECT_EQ(A.mEnabled.Value(), B.mEnabled.Value());
    EXPECT_TRUE(A.mName.Value() == B.mName.Value());
    EXPECT_TRUE(A.mColor.Value() == B.mColor.Value());
    EXPECT_EQ(A.mPosition.Value().X(), B.mPosition.Value().X());
    EXPECT_EQ(A.mPosition.Value().Y(), B.mPosition.Value().Y());
    // The casts choose the comparison of the plain lists, element by element and in order.
    EXPECT_TRUE(static_cast<const TList<int>&>(A.mIndices) ==
      static_cast<const TList<int>&>(B.mIndices));
  }

#if !defined(_WIN32)
  // True when something opened or read the file while the watch existed.
  class TFileAccessWatch
  {
  public:
    // Non-blocking, so that reading without events returns at once instead of hanging the test.
    // The file must already exist, or adding the watch fails.
    explicit TFileAccessWatch(const std::string& Path)
      : mHandle(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
      EXPECT_GE(mHandle, 0);
      EXPECT_GE(::inotify_add_watch(mHandle, Path.c_str(), IN_OPEN | IN_ACCESS), 0);
    }

    ~TFileAccessWatch() { ::close(mHandle); }

    bool WasAccessed()
    {
      char Buffer[4096];
      // Reading consumes the events: a second call reports only what happened since the first.
      // With no event the result is -1, which counts as not accessed.
      return ::read(mHandle, Buffer, sizeof(Buffer)) > 0;
    }

  private:
    int mHandle;
  };

#endif

  // Counts files, links and folders directly inside the folder, without descending. Tests use it
  // to find temporary files left behind by a save.
  int SNumberOfEntries(const std::string& Folder)
  {
    int Count = 0;
    for (const auto& Entry : fs::directory_iterator(Folder))
    {
      (void)Entry;
      ++Count;
    }
    return Count;
  }
}

// =================================================================================================

TEST_F(TXmlDocumentTest, SavedFileStartsWithDeclarationAndVersionAndLoadsBackEqual)
{
  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  SFill(*pDocument);

  const std::string Path = SXmlTestFolder() + "/Saved.xml";
  pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);

  const std::string Content = SReadTextFile(Path);
  const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // A search limited to position 0 is a test for the beginning. The rest of the test makes no
  // sense without it, hence ASSERT.
  ASSERT_EQ(0u, Content.rfind(Declaration, 0)) << Content;
  EXPECT_EQ(Declaration + "<XmlTestDocument doc_version=\"0\">\n", Content.substr(0,
    Declaration.size() + std::string("<XmlTestDocument doc_version=\"0\">\n").size()));

  // indentation of two spaces, values as their text, code unit 1 as an
  // escaped reference
  EXPECT_NE(std::string::npos, Content.find("\n  <Count>42</Count>\n"));
  EXPECT_NE(std::string::npos, Content.find("<Ratio>0.5</Ratio>"));
  EXPECT_NE(std::string::npos, Content.find("<Enabled>true</Enabled>"));
  // Two steps lead here: code unit 1 becomes the text &#1;, then its ampersand is escaped like any
  // other. Written as a real reference, it would make the file ill-formed.
  EXPECT_NE(std::string::npos, Content.find("<Name>a&amp;#1;b</Name>"));
  EXPECT_NE(std::string::npos, Content.find("<Color>10,20,30</Color>"));
  EXPECT_NE(std::string::npos, Content.find("<Position>-3,7</Position>"));
  EXPECT_NE(std::string::npos, Content.find("<Indices>3 1 2</Indices>"));
  // The closing tag and its line end are 19 characters: 2 for the opening bracket and slash, 15
  // for the name, 1 for the bracket and 1 for the line feed.
  EXPECT_EQ("</XmlTestDocument>\n", Content.substr(Content.size() - 19));

  TPtr<TXmlTestDocument> pLoaded(new TXmlTestDocument());
  pLoaded->XmlDocument()->LoadFromFile(TString(Path.c_str()));
  SExpectEqualValues(*pDocument, *pLoaded);
  EXPECT_EQ(3, (int)pLoaded->mName.Value().Size());
  // The middle character must be the code unit 1 itself, not the five characters of its reference.
  EXPECT_EQ(1, (int)pLoaded->mName.Value()[1]);

  // the texts of the mirror exist only during a save or load
  for (int i = 0; i < pLoaded->XmlDocument()->NumberOfChildren(); ++i)
  {
    EXPECT_TRUE(pLoaded->XmlDocument()->ChildAt(i)->Text().IsEmpty());
  }
}

TEST_F(TXmlDocumentTest, MemoryAndFileGiveTheSameBytesAndTree)
{
  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  SFill(*pDocument);
  pDocument->SetXmlStyleSheet(TString("Style.xslt"));

  const std::string Memory = SSaveToMemory(pDocument);
  const std::string Path = SXmlTestFolder() + "/Same.xml";
  pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);
  const std::string File = SReadTextFile(Path);

  // the file alone carries the stylesheet, as its second line
  const std::string StyleSheetLine =
    "<?xml-stylesheet type=\"text/xsl\" href=\"Style.xslt\"?>\n";
  // Index of the first character after the declaration's line feed, which is where the stylesheet
  // line has to start.
  const size_t FirstLineEnd = File.find('\n') + 1;
  EXPECT_EQ(StyleSheetLine, File.substr(FirstLineEnd, StyleSheetLine.size()));
  EXPECT_EQ(std::string::npos, Memory.find("xml-stylesheet"));
  // Cuts that one line out of the file's text; the rest must equal the memory form byte for byte.
  EXPECT_EQ(File.substr(0, FirstLineEnd) + File.substr(FirstLineEnd + StyleSheetLine.size()),
    Memory);

  TPtr<TXmlTestDocument> pFromMemory(new TXmlTestDocument());
  pFromMemory->XmlDocument()->LoadFromMemory(SStringToBytes(Memory));
  TPtr<TXmlTestDocument> pFromFile(new TXmlTestDocument());
  pFromFile->XmlDocument()->LoadFromFile(TString(Path.c_str()));

  SExpectEqualValues(*pFromMemory, *pFromFile);
  SExpectEqualValues(*pDocument, *pFromFile);
  EXPECT_EQ(SSaveToMemory(pFromMemory), SSaveToMemory(pFromFile));

  // blank lines before the declaration are skipped
  TPtr<TXmlTestDocument> pIndented(new TXmlTestDocument());
  // XML allows nothing before the declaration, so without the skipping in the loader the parser
  // would refuse these bytes.
  pIndented->XmlDocument()->LoadFromMemory(SStringToBytes("\n\r\n \t" + Memory));
  SExpectEqualValues(*pDocument, *pIndented);
}

TEST_F(TXmlDocumentTest, NodeApiSavesAndLoadsThroughTheMirror)
{
  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  SFill(*pDocument);

  TArray<char> Bytes;
  // Called on the document itself here, where the other tests go through XmlDocument(); both
  // routes must carry the same values.
  pDocument->SaveToMemory(Bytes, false);

  TPtr<TXmlTestDocument> pLoaded(new TXmlTestDocument());
  pLoaded->LoadFromMemory(Bytes);
  SExpectEqualValues(*pDocument, *pLoaded);

  TString RootName;
  // Starts at -1, so the 0 checked below must have been stored by the call.
  int Version = -1;
  TString ErrorText;
  EXPECT_TRUE(TDocumentNode::SReadRootNameAndVersion(Bytes, RootName, Version, ErrorText));
  EXPECT_EQ("XmlTestDocument", RootName.StdCString(TString::kUtf8));
  EXPECT_EQ(0, Version);
  EXPECT_TRUE(ErrorText.IsEmpty());

  // without a translator for the root there is no version check
  pLoaded->LoadFromMemory(SStringToBytes(
    "<XmlTestDocument doc_version=\"99\"><Count>3</Count></XmlTestDocument>"));
  // The 99 does not match the 0 this class writes, yet the value is loaded.
  EXPECT_EQ(3, pLoaded->mCount.Value());
}

TEST_F(TXmlDocumentTest, LoadFailuresHaveTheirTexts)
{
  const std::string Missing = SXmlTestFolder() + "/Missing.xml";
  const std::string DeclarationOnly = SXmlTestFolder() + "/DeclarationOnly.xml";
  // A declaration without a root element is not a document, so this exercises the parse failure
  // for files, as opposed to the missing file above.
  SWriteTextFile(DeclarationOnly, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

  struct TCase
  {
    std::function<void(TXmlDocument*)> mLoad;
    // Only the beginning of the message. For parse failures the rest is the parser's own wording,
    // which can differ between libxml2 versions.
    std::string mExpected;
  };

  const std::vector<TCase> Cases = {
    { [&](TXmlDocument* p) { p->LoadFromFile(TString(Missing.c_str())); },
      "The XML file '" + Missing + "' does not exist!" },
    { [&](TXmlDocument* p) { p->LoadFromFile(TString(DeclarationOnly.c_str())); },
      "Failed to parse the XML file '" + DeclarationOnly + "'!" },
    { [](TXmlDocument* p) { p->LoadFromMemory(TArray<char>()); },
      "Failed to parse a memory XML file (The document is empty)!" },
    { [](TXmlDocument* p) { p->LoadFromMemory(SStringToBytes(" \n\r\t ")); },
      "Failed to parse a memory XML file (The document is empty)!" },
    { [](TXmlDocument* p) { p->LoadFromMemory(SStringToBytes("<XmlTestDocument>")); },
      "Failed to parse a memory XML file (" },
    { [](TXmlDocument* p) { p->LoadFromMemory(SStringToBytes(
        "<Other doc_version=\"0\"><Count>1</Count></Other>")); },
      "'[BinStream]' is not a Morvex2 XmlTestDocument file. Expected a 'XmlTestDocument' "
      "root node, but found a 'Other' root node." },
  };

  for (const TCase& Case : Cases)
  {
    TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
    // A value to watch: the case with the wrong root holds a Count of 1, so a 5 afterwards shows
    // that the root name is checked before members are read.
    pDocument->mCount = 5;
    EXPECT_EQ(Case.mExpected, SLoadError([&] { Case.mLoad(pDocument->XmlDocument()); })
      .substr(0, Case.mExpected.size()));
    // nothing was read from a refused document
    EXPECT_EQ(5, pDocument->mCount.Value());
  }

  // a parse failure carries libxml2's own message
  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  const std::string Error = SLoadError([&] {
    pDocument->XmlDocument()->LoadFromMemory(SStringToBytes("<XmlTestDocument>")); });
  // Longer than the same message with empty brackets, so there must be text between them, whatever
  // it says.
  EXPECT_GT(Error.size(), std::string("Failed to parse a memory XML file ()!").size()) << Error;
  EXPECT_EQ(")!", Error.substr(Error.size() - 2));
}

TEST_F(TXmlDocumentTest, ProbeAnswersNameAndVersionWithoutThrowing)
{
  struct TCase
  {
    std::string mBytes;
    bool mResult;
    std::string mName;
    int mVersion;
    std::string mErrorText;
  };

  // A version that is missing or no number counts as 0 and is no failure. Failed probes end with
  // an empty name, version -1 and one of two texts, depending on whether there was anything but
  // whitespace.
  const std::vector<TCase> Cases = {
    { "\n  <Bank doc_version=\"7\"/>", true, "Bank", 7, "" },
    { "<Bank/>", true, "Bank", 0, "" },
    { "<Bank doc_version=\"x\"/>", true, "Bank", 0, "" },
    { "  \n", false, "", -1, "XML document is empty!" },
    { "<Bank>", false, "", -1, "Not a valid XML document!" },
    { "no xml at all", false, "", -1, "Not a valid XML document!" },
  };

  for (const TCase& Case : Cases)
  {
    TString Name;
    int Version = -1;
    // Old text must not survive: the successful cases expect it to be empty afterwards.
    TString ErrorText("stale");
    EXPECT_EQ(Case.mResult,
      TXmlDocument::SReadRootNameAndVersion(SStringToBytes(Case.mBytes), Name, Version, ErrorText))
      << Case.mBytes;
    EXPECT_EQ(Case.mName, Name.StdCString(TString::kUtf8));
    EXPECT_EQ(Case.mVersion, Version);
    EXPECT_EQ(Case.mErrorText, ErrorText.StdCString(TString::kUtf8));
  }
}

TEST_F(TXmlDocumentTest, TextsThatXmlCannotCarryAreEscaped)
{
  struct TCase
  {
    std::u16string mText;
    std::string mWritten;
    std::u16string mLoaded;
  };

  // U+1F600 shows the split into halves: less 0x10000 it is 0xF600, whose upper ten bits give
  // 0xD83D, or 55357, and whose lower ten give 0xDE00, or 56832. The unit 0xFFFE is escaped as
  // 65534, while tab and line feed are allowed in XML and stay as they are. A reference the user
  // typed, such as &#65;, is not decoded on loading.
  const std::vector<TCase> Cases = {
    { std::u16string(u"\x01"), "<Name>&amp;#1;</Name>", std::u16string(u"\x01") },
    // references of ordinary characters stay text
    { u"&#65;", "<Name>&amp;#65;</Name>", u"&#65;" },
    { u"a<b>&c", "<Name>a&lt;b&gt;&amp;c</Name>", u"a<b>&c" },
    // surrogate halves are written one by one and come back as the pair
    { u"\U0001F600", "<Name>&amp;#55357;&amp;#56832;</Name>", u"\U0001F600" },
    { u"\uFFFE\t\n", "<Name>&amp;#65534;\t\n</Name>", u"\uFFFE\t\n" },
  };

  for (const TCase& Case : Cases)
  {
    TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
    const std::u16string Text = Case.mText;
    // Built from a begin and an end pointer, so the length comes from the case and not from a
    // search for a terminator.
    pDocument->mName = TString(Text.data(), Text.data() + Text.size());

    const std::string Saved = SSaveToMemory(pDocument);
    // Checks the written form by itself; an error made alike in saving and loading would cancel
    // out in the round trip.
    EXPECT_NE(std::string::npos, Saved.find(Case.mWritten)) << Saved;

    TPtr<TXmlTestDocument> pLoaded(new TXmlTestDocument());
    pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(Saved));
    const std::u16string Loaded(pLoaded->mName.Value().Chars(),
      (size_t)pLoaded->mName.Value().Size());
    EXPECT_TRUE(Case.mLoaded == Loaded) << Case.mWritten;
  }

  // the reference of 0 stays text
  TPtr<TXmlTestDocument> pLoaded(new TXmlTestDocument());
  pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(
    "<XmlTestDocument><Name>a&amp;#0;b&amp;#2;</Name></XmlTestDocument>"));
  const std::u16string Loaded(pLoaded->mName.Value().Chars(),
    (size_t)pLoaded->mName.Value().Size());
  // The parser turns &amp; back into an ampersand, then the references are decoded: 2 becomes a
  // character, 0 is left as four visible characters.
  EXPECT_TRUE(Loaded == std::u16string(u"a&#0;b\x02"));
}

TEST_F(TXmlDocumentTest, EmptyValuesAreLeftOutUnlessIncludedAndLoadingKeepsThem)
{
  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  pDocument->mCount = 1;

  const std::string Compact = SSaveToMemory(pDocument, false);
  // Searched without the closing bracket, so that both <Name> and <Name/> would be found.
  EXPECT_EQ(std::string::npos, Compact.find("<Name"));
  EXPECT_EQ(std::string::npos, Compact.find("<Indices"));

  const std::string Full = SSaveToMemory(pDocument, true);
  EXPECT_NE(std::string::npos, Full.find("<Name/>"));
  EXPECT_NE(std::string::npos, Full.find("<Indices/>"));

  // a value missing from the file keeps its value; an empty element hands
  // an empty text to the value
  TPtr<TXmlTestDocument> pLoaded(new TXmlTestDocument());
  // The compact file has no Name element, so this text must still be there after loading it.
  pLoaded->mName = TString("kept");
  pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(Compact));
  EXPECT_EQ("kept", pLoaded->mName.Value().StdCString(TString::kUtf8));
  EXPECT_EQ(1, pLoaded->mCount.Value());

  pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(Full));
  // The same object that kept its text a moment ago loses it now: an element that is present but
  // empty is a value, an absent one is not.
  EXPECT_TRUE(pLoaded->mName.Value().IsEmpty());
}

TEST_F(TXmlDocumentTest, ListsChildDocumentsAndByteDataRoundTrip)
{
  TPtr<TXmlParentDocument> pDocument(new TXmlParentDocument());
  pDocument->mNames.Append(TObservableBaseType<TString>(TString("one")));
  pDocument->mNames.Append(TObservableBaseType<TString>(TString("two")));
  pDocument->mpChild->mLabel = TString("child");
  // The zero comes first so that code treating the data as a C string would lose everything, and
  // 0xFF is not valid in UTF-8. In base64 the 16 bits give the groups 0, 15 and 60, that is A, P
  // and 8, plus one padding sign.
  const char Bytes[] = { 0x00, (char)0xFF };
  pDocument->mpDataNode->SetData(Bytes, 2);

  const std::string Saved = SSaveToMemory(pDocument);
  EXPECT_NE(std::string::npos, Saved.find("<Bytes><![CDATA[AP8=]]></Bytes>")) << Saved;
  EXPECT_NE(std::string::npos, Saved.find("<Child>\n    <Label>child</Label>\n  </Child>"))
    << Saved;
  // Asked from the list instead of written out, so the test does not depend on how items are
  // named.
  const std::string ItemName = pDocument->mNames.ItemName().StdCString(TString::kUtf8);
  EXPECT_NE(std::string::npos, Saved.find("<" + ItemName + ">two</" + ItemName + ">")) << Saved;

  TPtr<TXmlParentDocument> pLoaded(new TXmlParentDocument());
  // Loading must replace the content of a list: with appending, the count below would be 3.
  pLoaded->mNames.Append(TObservableBaseType<TString>(TString("stale")));
  pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(Saved));

  ASSERT_EQ(2, pLoaded->mNames.Count());
  EXPECT_EQ("one", pLoaded->mNames.ElementAt(0)->ToString().StdCString(TString::kUtf8));
  EXPECT_EQ("two", pLoaded->mNames.ElementAt(1)->ToString().StdCString(TString::kUtf8));
  EXPECT_EQ("child", pLoaded->mpChild->mLabel.Value().StdCString(TString::kUtf8));
  ASSERT_EQ(2, pLoaded->mpDataNode->Data().Size());
  // The casts matter where char is signed, since 0xFF would otherwise compare as -1.
  EXPECT_EQ(0x00, (unsigned char)pLoaded->mpDataNode->Data()[0]);
  EXPECT_EQ(0xFF, (unsigned char)pLoaded->mpDataNode->Data()[1]);

  // a list without elements produces no element
  TPtr<TXmlParentDocument> pEmpty(new TXmlParentDocument());
  EXPECT_EQ(std::string::npos, SSaveToMemory(pEmpty).find("<Names"));
}

TEST_F(TXmlDocumentTest, NestedXmlIsWrittenAsElementAndReadBackAsDocument)
{
  TPtr<TNestedXmlDocument> pDocument(new TNestedXmlDocument());
  // The text has its own declaration, its own root and its own version, none of which can appear
  // inside another document's element.
  pDocument->mSettings.SetValue(TString(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Prefs doc_version=\"2\"><Size>3</Size><Mode>a</Mode></Prefs>\n"));

  const std::string Saved = SSaveToMemory(pDocument);
  // The root Prefs is replaced by the member's element Settings; only its children are carried
  // over, indented to their new depth.
  EXPECT_NE(std::string::npos,
    Saved.find("<Settings>\n    <Size>3</Size>\n    <Mode>a</Mode>\n  </Settings>")) << Saved;
  EXPECT_EQ(std::string::npos, Saved.find("doc_version=\"2\""));

  TPtr<TNestedXmlDocument> pLoaded(new TNestedXmlDocument());
  pLoaded->XmlDocument()->LoadFromMemory(SStringToBytes(Saved));
  // The text read back is a new document with Settings as its root, not the original text. Code
  // that reads such a value must not depend on the old root name or version attribute.
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Settings>\n  <Size>3</Size>\n  <Mode>a</Mode>\n</Settings>",
    pLoaded->mSettings.Value().StdCString(TString::kUtf8));

  // a nested text that is no XML fails the save
  pDocument->mSettings.SetValue(TString("<unclosed>"));
  // The nested text is parsed during the save, so the error appears there and not when the value
  // is set.
  EXPECT_EQ("Failed to parse a nested XML structure!",
    SLoadError([&] { SSaveToMemory(pDocument); }));
}

#if !defined(_WIN32) // POSIX only: inotify, file size limits, modes and links
TEST_F(TXmlDocumentTest, ForeignDoctypesLoadNoFileAndExpandNothing)
{
  const std::string Folder = SXmlTestFolder();
  const std::string Marker = Folder + "/marker.ent";
  // Usable in both roles: as a declaration when read as part of a DTD, and as plain text when
  // inserted as an entity.
  SWriteTextFile(Marker, "<!ENTITY injected \"INJECTED\">INJECTED");
  const std::string MarkerDtd = Folder + "/marker.dtd";
  SWriteTextFile(MarkerDtd,
    "<!ENTITY injected \"INJECTED\">\n<!ATTLIST XmlTestDocument doc_version CDATA \"9\">\n");

  // Refers to the entity in Name, so any expansion would end up in a value the test can read.
  const std::string Tail = "<XmlTestDocument doc_version=\"0\">"
    "<Count>7</Count><Name>&injected;</Name></XmlTestDocument>\n";

  // Each entry names the marker files by a different route. The relative name would be found too,
  // because Foreign.xml is written to the same folder.
  const std::vector<std::string> Documents = {
    // an external general entity
    "<!DOCTYPE XmlTestDocument [<!ENTITY injected SYSTEM \"file://" + Marker + "\">]>" + Tail,
    // an external subset by system id, absolute and relative
    "<!DOCTYPE XmlTestDocument SYSTEM \"" + MarkerDtd + "\">" + Tail,
    "<!DOCTYPE XmlTestDocument SYSTEM \"marker.dtd\">" + Tail,
    "<!DOCTYPE XmlTestDocument PUBLIC \"-//X//Y//EN\" \"file://" + MarkerDtd + "\">" + Tail,
    // an external parameter entity referenced in the internal subset (an
    // entity it would declare stays undeclared, which fails the parse)
    "<!DOCTYPE XmlTestDocument [<!ENTITY % pe SYSTEM \"" + Marker + "\"> %pe;]>"
      "<XmlTestDocument doc_version=\"0\"><Count>7</Count></XmlTestDocument>",
    // internal entities are not substituted either
    "<!DOCTYPE XmlTestDocument [<!ENTITY injected \"INJECTED\">]>" + Tail,
  };

  // hostile process-wide defaults must not change that
  const int OldSubstitute = ::xmlSubstituteEntitiesDefault(1);
  const int OldLoadExtDtd = xmlLoadExtDtdDefaultValue;
  // Together with the substitution switched on above, these defaults would make a parser that
  // follows them load external DTDs and fill in attributes from them. They apply to the whole
  // process, so the old values are put back after the loop.
  xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;

  for (const std::string& Document : Documents)
  {
    const std::string Path = Folder + "/Foreign.xml";
    SWriteTextFile(Path, Document);

    // Round 0 loads from memory, round 1 from the file; the file has a base path for relative
    // names, the memory form has not.
    for (int FromFile = 0; FromFile < 2; ++FromFile)
    {
      // Created after the marker files were written and anew for each load, so an event can only
      // come from the load below.
      TFileAccessWatch MarkerWatch(Marker);
      TFileAccessWatch DtdWatch(MarkerDtd);

      TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
      pDocument->mName = TString("before");
      const std::string Error = SLoadError([&] {
        if (FromFile)
        {
          pDocument->XmlDocument()->LoadFromFile(TString(Path.c_str()));
        }
        else
        {
          pDocument->XmlDocument()->LoadFromMemory(SStringToBytes(Document));
        }
      });

      EXPECT_FALSE(MarkerWatch.WasAccessed()) << Document;
      EXPECT_FALSE(DtdWatch.WasAccessed()) << Document;
      // Such doctypes are tolerated, not refused: the document loads without an error and its
      // other values arrive.
      EXPECT_EQ("", Error) << Document;
      EXPECT_EQ(7, pDocument->mCount.Value()) << Document;
      // Checks only that the replacement text is absent; what an unresolved reference leaves in
      // the value is left open.
      EXPECT_EQ(std::string::npos,
        pDocument->mName.Value().StdCString(TString::kUtf8).find("INJECTED")) << Document;
    }
  }

  ::xmlSubstituteEntitiesDefault(OldSubstitute);
  xmlLoadExtDtdDefaultValue = OldLoadExtDtd;

  // the watch itself sees a read
  TFileAccessWatch MarkerWatch(Marker);
  // A counter-check: without it, a watch that never reports anything would let all the checks
  // above pass.
  EXPECT_FALSE(SReadTextFile(Marker).empty());
  EXPECT_TRUE(MarkerWatch.WasAccessed());
}
#endif

TEST_F(TXmlDocumentTest, LibXmlGlobalSettingsStayAsTheHostSetThem)
{
  // the "host" has its own error handler
  static int sHostErrorCalls = 0;
  // Set again on entry because a static keeps its count when the test is repeated in one process.
  sHostErrorCalls = 0;
  struct THost
  {
    static void SError(void*, const char*, ...) { ++sHostErrorCalls; }
  };
  // Its address is what counts: it must still be registered as the context at the end.
  int HostContext = 0;
  ::xmlSetGenericErrorFunc(&HostContext, THost::SError);

  xmlFreeFunc Free = nullptr;
  xmlMallocFunc Malloc = nullptr;
  xmlReallocFunc Realloc = nullptr;
  xmlStrdupFunc Strdup = nullptr;
  ::xmlMemGet(&Free, &Malloc, &Realloc, &Strdup);

  // A snapshot of the process-wide defaults after the environment has set up the library, compared
  // again once documents were saved, loaded and refused.
  const int KeepBlanks = xmlKeepBlanksDefaultValue;
  const int Substitute = xmlSubstituteEntitiesDefaultValue;
  const int LoadExtDtd = xmlLoadExtDtdDefaultValue;
  const int Validate = xmlDoValidityCheckingDefaultValue;
  const int IndentTree = xmlIndentTreeOutput;
  const xmlStructuredErrorFunc StructuredError = xmlStructuredError;

  {
    // The inner block ends the document's life before the comparison, so its destructor is covered
    // as well.
    TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
    SFill(*pDocument);
    const std::string Path = SXmlTestFolder() + "/Globals.xml";
    pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);
    pDocument->XmlDocument()->LoadFromFile(TString(Path.c_str()));
    pDocument->XmlDocument()->LoadFromMemory(SStringToBytes(SSaveToMemory(pDocument)));

    // failures report to the caller, not to the host's handler
    SWriteTextFile(Path, "<XmlTestDocument><Count>");
    EXPECT_NE("", SLoadError([&] { pDocument->XmlDocument()->LoadFromFile(TString(Path.c_str())); }));
    EXPECT_NE("", SLoadError([&] {
      // The tags overlap, so this is a syntax error that libxml2 would normally report through the
      // generic handler.
      pDocument->XmlDocument()->LoadFromMemory(SStringToBytes("<a><b></a>")); }));
    TString Name;
    int Version = 0;
    TString ErrorText;
    EXPECT_FALSE(TXmlDocument::SReadRootNameAndVersion(SStringToBytes("<a"), Name, Version,
      ErrorText));
  }

  // Three failures happened above and none of them may have reached the host's handler.
  EXPECT_EQ(0, sHostErrorCalls);
  EXPECT_EQ(&HostContext, xmlGenericErrorContext);
  EXPECT_TRUE(xmlGenericError == static_cast<xmlGenericErrorFunc>(THost::SError));
  EXPECT_TRUE(StructuredError == xmlStructuredError);

  xmlFreeFunc FreeAfter = nullptr;
  xmlMallocFunc MallocAfter = nullptr;
  xmlReallocFunc ReallocAfter = nullptr;
  xmlStrdupFunc StrdupAfter = nullptr;
  ::xmlMemGet(&FreeAfter, &MallocAfter, &ReallocAfter, &StrdupAfter);
  // The allocator functions matter most: memory obtained from one set and released with another
  // would corrupt the heap of the host.
  EXPECT_TRUE(Free == FreeAfter && Malloc == MallocAfter && Realloc == ReallocAfter &&
    Strdup == StrdupAfter);

  EXPECT_EQ(KeepBlanks, xmlKeepBlanksDefaultValue);
  EXPECT_EQ(Substitute, xmlSubstituteEntitiesDefaultValue);
  EXPECT_EQ(LoadExtDtd, xmlLoadExtDtdDefaultValue);
  EXPECT_EQ(Validate, xmlDoValidityCheckingDefaultValue);
  EXPECT_EQ(IndentTree, xmlIndentTreeOutput);

  // the host's own parsing still keeps blanks and reports to its handler
  xmlDocPtr pHostDocument = ::xmlReadMemory("<a> <b/> </a>", 13, nullptr, nullptr, 0);
  ASSERT_NE(nullptr, pHostDocument);
  // The 13 characters include a blank before <b/>. If the default for blanks had been switched
  // off, the first child would be the element instead of a text node.
  EXPECT_EQ(XML_TEXT_NODE, ::xmlDocGetRootElement(pHostDocument)->children->type);
  ::xmlFreeDoc(pHostDocument);
  EXPECT_EQ(nullptr, ::xmlReadMemory("<a>", 3, nullptr, nullptr, 0));
  // Also shows that the handler does count, which gives the earlier zero its meaning.
  EXPECT_GT(sHostErrorCalls, 0);

  ::xmlSetGenericErrorFunc(nullptr, nullptr);
}

// -------------------------------------------------------------------------------------------------

#if !defined(_WIN32) // POSIX only: inotify, file size limits, modes and links
TEST_F(TXmlDocumentTest, FailedSaveKeepsThePreviousFileAndReportsTheFailure)
{
  const std::string Folder = SXmlTestFolder() + "/SafeSave";
  fs::create_directories(Folder);
  const std::string Path = Folder + "/Bank.xml";

  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  pDocument->mCount = 1;
  pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);
  // The reference for every failure below: whatever goes wrong, these bytes must still be in the
  // file.
  const std::string GoodContent = SReadTextFile(Path);
  ASSERT_NE(std::string::npos, GoodContent.find("<Count>1</Count>"));

  // a full disk: writes beyond the size limit fail
  pDocument->mCount = 2;
  // 256 KiB of text against a limit of 64 KiB, so the write is sure to break off in the middle.
  pDocument->mName = TString(std::string(256 * 1024, 'x').c_str());
  {
    // By default this signal ends the process when a write exceeds the limit. Ignored, the write
    // returns an error that the save can report.
    void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit OldLimit;
    ::getrlimit(RLIMIT_FSIZE, &OldLimit);
    // Only the soft limit is lowered. The hard limit stays, so a normal user may raise the soft
    // one again afterwards.
    struct rlimit Limit = OldLimit;
    Limit.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &Limit));

    // The exception is caught inside the helper, so the lines that restore limit and signal are
    // reached even though the save fails.
    const std::string Error = SLoadError([&] {
      pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false); });

    ::setrlimit(RLIMIT_FSIZE, &OldLimit);
    std::signal(SIGXFSZ, pOldHandler);

    const std::string Expected = "Failed to write the XML file '" + Path + "' (";
    // The reason in brackets comes from the system and is not compared.
    EXPECT_EQ(Expected, Error.substr(0, Expected.size())) << Error;
  }
  EXPECT_EQ(GoodContent, SReadTextFile(Path));
  // Only Bank.xml: the partly written data must not stay behind under another name.
  EXPECT_EQ(1, SNumberOfEntries(Folder));

  // a folder that does not exist
  SClearXmlTestMessages();
  const std::string Unreachable = Folder + "/Missing/Bank.xml";
  EXPECT_EQ("Failed to write the XML file '" + Unreachable + "' (No such file or directory)!",
    SLoadError([&] { pDocument->XmlDocument()->SaveToFile(TString(Unreachable.c_str()), false); }));
  // The failure is reported twice, as a message for the user and as an exception for the caller,
  // but the message must come just once.
  ASSERT_EQ(1u, SXmlTestMessages().size());
  EXPECT_EQ("Failed to open the file '" + Unreachable + "' for writing!", SXmlTestMessages()[0]);

  // a folder that takes no new files (the superuser may write anywhere)
  if (::geteuid() != 0)
  {
    ::chmod(Folder.c_str(), 0555);
    // Bank.xml itself is still writable; only the folder refuses. The failure therefore shows that
    // a save creates a new file beside the target instead of writing into it.
    EXPECT_EQ("Failed to write the XML file '" + Path + "' (Permission denied)!",
      SLoadError([&] { pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false); }));
    ::chmod(Folder.c_str(), 0755);
    EXPECT_EQ(GoodContent, SReadTextFile(Path));
  }

  // a target that is a folder: the written copy is removed again
  const std::string FolderTarget = Folder + "/Sub";
  fs::create_directories(FolderTarget);
  EXPECT_NE("", SLoadError([&] {
    pDocument->XmlDocument()->SaveToFile(TString(FolderTarget.c_str()), false); }));
  // Bank.xml and Sub. Here the data could be written in full and only the last step, putting it in
  // place of a folder, fails.
  EXPECT_EQ(2, SNumberOfEntries(Folder));
}
#endif

#if !defined(_WIN32) // POSIX only: inotify, file size limits, modes and links
TEST_F(TXmlDocumentTest, SaveReplacesTheFileKeepingModeAndLinks)
{
  const std::string Folder = SXmlTestFolder() + "/Replace";
  fs::create_directories(Folder);
  const std::string Path = Folder + "/Prefs.xml";

  TPtr<TXmlTestDocument> pDocument(new TXmlTestDocument());
  pDocument->mCount = 1;

  // Fixes the mask so that the expected mode does not depend on the user's settings: 0666 without
  // the bits of 022 is 0644.
  const mode_t OldMask = ::umask(022);
  pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);
  struct stat Status;
  ASSERT_EQ(0, ::stat(Path.c_str(), &Status));
  EXPECT_EQ(0644u, Status.st_mode & 07777);

  ::chmod(Path.c_str(), 0640);
  pDocument->mCount = 2;
  pDocument->XmlDocument()->SaveToFile(TString(Path.c_str()), false);
  ASSERT_EQ(0, ::stat(Path.c_str(), &Status));
  // A replacement file would get 0644 from the mask; 0640 means that the mode of the old file was
  // carried over.
  EXPECT_EQ(0640u, Status.st_mode & 07777);
  EXPECT_NE(std::string::npos, SReadTextFile(Path).find("<Count>2</Count>"));
  ::umask(OldMask);

  // a link is written through, not replaced
  const std::string Link = Folder + "/Link.xml";
  fs::create_symlink(Path, Link);
  pDocument->mCount = 3;
  pDocument->XmlDocument()->SaveToFile(TString(Link.c_str()), false);
  EXPECT_TRUE(fs::is_symlink(Link));
  // Read through the real path: the new content is in the target, while the link is still a link.
  EXPECT_NE(std::string::npos, SReadTextFile(Path).find("<Count>3</Count>"));
  // The file and its link, with no temporary file left over.
  EXPECT_EQ(2, SNumberOfEntries(Folder));
}
#endif

// -------------------------------------------------------------------------------------------------

TEST_F(TXmlNodeTest, FindChildSearchesOutwardOrByOccurrence)
{
  TPtr<TXmlNode> pParent(new TXmlNode(TString("Parent")));
  const char* const Names[] = { "A", "B", "C", "B", "D" };
  for (const char* pName : Names)
  {
    pParent->AddChild(new TXmlNode(TString(pName)), nullptr, TDocumentNode::kSave);
  }
  // True although B occurs twice: the answer depends on the first children, here A and B. It
  // selects the search used by FindChild below.
  ASSERT_TRUE(pParent->ChildrenHaveUniqueNames());

  EXPECT_EQ(pParent->ChildAt(0), pParent->FindChild(TString("A"), 0, -1));
  // later index first at each distance
  EXPECT_EQ(pParent->ChildAt(3), pParent->FindChild(TString("B"), 2, -1));
  // From index 0 the nearest B is at 1. From index 2 above, 1 and 3 are equally near and the later
  // one wins.
  EXPECT_EQ(pParent->ChildAt(1), pParent->FindChild(TString("B"), 0, -1));
  EXPECT_EQ(pParent->ChildAt(4), pParent->FindChild(TString("D"), 0, -1));
  // A start index beyond the end is allowed; the search still gets back to the first child.
  EXPECT_EQ(pParent->ChildAt(0), pParent->FindChild(TString("A"), 9, -1));
  EXPECT_EQ(nullptr, pParent->FindChild(TString("E"), 2, -1));

  // equally named first children fall back to positions
  TPtr<TXmlNode> pList(new TXmlNode(TString("List")));
  pList->AddChild(new TXmlNode(TString("Item")), nullptr, TDocumentNode::kSave);
  pList->AddChild(new TXmlNode(TString("Item")), nullptr, TDocumentNode::kSave);
  pList->AddChild(new TXmlNode(TString("Other")), nullptr, TDocumentNode::kSave);
  EXPECT_FALSE(pList->ChildrenHaveUniqueNames());
  EXPECT_EQ(pList->ChildAt(1), pList->FindChild(TString("Item"), 1, -1));
  // There are two items, numbered 0 and 1. In this mode a number without a match gives null and
  // does not fall back to a nearer item.
  EXPECT_EQ(nullptr, pList->FindChild(TString("Item"), 2, -1));

  // removing and swapping keep names and nodes together
  TXmlNode* pOther = pList->ChildAt(2);
  pList->SwapChildren(0, 2);
  EXPECT_EQ(pOther, pList->ChildAt(0));
  // The name is asked for separately from the node, so a swap that moved only one of the two would
  // be noticed here.
  EXPECT_EQ("Other", pList->ChildNameAt(0).StdCString(TString::kUtf8));
  pList->RemoveChild(pOther);
  EXPECT_EQ(2, pList->NumberOfChildren());
  pList->RemoveChildAt(0);
  EXPECT_EQ(1, pList->NumberOfChildren());
}

TEST_F(TXmlNodeTest, SetDataAnnouncesEveryRealChange)
{
  class TCounter : public TObserver
  {
  public:
    TCounter() : TObserver(TThreadManager::kGui), mWillChange(0), mChanged(0) { }
    void OnNotification(TObservable*, int Message)
    {
      // The comparison adds 1 or 0, so each message counts for at most one of the two and others
      // for none.
      mWillChange += (Message == TObservable::kWillChange);
      mChanged += (Message == TObservable::kChanged);
    }
    int mWillChange;
    int mChanged;
  };

  TPtr<TXmlNode> pNode(new TXmlNode(TXmlNode::SCDataNodeName()));
  TPtr<TCounter> pCounter(new TCounter());
  const TObservable::TObserverCallback Callback(pCounter.Object(), &TCounter::OnNotification);
  // Changes of the data are announced by this separate object, so the observer is attached to it
  // and not to the node.
  pNode->DataChangedBang()->AddObserver(Callback);

  // Empty before and after, so this is no change and stays silent.
  pNode->SetData(nullptr, 0);
  EXPECT_EQ(0, pCounter->mChanged);

  pNode->SetData("abc", 3);
  // Same length as before but other bytes; comparing only the sizes would miss it.
  pNode->SetData("xyz", 3);
  ASSERT_EQ(3, pNode->Data().Size());
  EXPECT_EQ('x', pNode->Data()[0]);
  pNode->SetData(nullptr, 0);
  EXPECT_TRUE(pNode->Data().IsEmpty());
  // Three changes, each with both messages: to abc, to xyz and back to empty.
  EXPECT_EQ(3, pCounter->mWillChange);
  EXPECT_EQ(3, pCounter->mChanged);

  // The observer is taken off while both it and the node still exist.
  pNode->DataChangedBang()->RemoveObserver(Callback);
}

TEST_F(TXmlNodeTest, FileNamesFromLibXmlBecomePaths)
{
  // Percent signs are decoded only in file URIs; in a plain path %20 may be part of the name and
  // stays. Scheme and localhost are recognized in any letter case, and backslashes become slashes.
  const std::vector<std::pair<std::string, std::string> > Cases = {
    { "/tmp/a b.xml", "/tmp/a b.xml" },
    { "file:///tmp/a%20b.xml", "/tmp/a b.xml" },
    { "file://localhost/tmp/a%20b.xml", "/tmp/a b.xml" },
    { "FILE://LOCALHOST/tmp/x.xml", "/tmp/x.xml" },
    { "C:\\folder\\x.xml", "C:/folder/x.xml" },
    { "a%20b.xml", "a%20b.xml" },
  };

  for (const auto& Case : Cases)
  {
    EXPECT_EQ(Case.second, TXmlNode::SXmlUriToPath(Case.first.c_str(), TString::kUtf8)
      .StdCString(TString::kUtf8)) << Case.first;
  }
}

TEST_F(TXmlNodeTest, FileCallbacksTransferThroughTFile)
{
  const std::string Path = SXmlTestFolder() + "/Callbacks.bin";

  // Opened with a URI for writing and with a plain path for reading, so both forms must lead to
  // the same file.
  TFile* pOutput = TXmlNode::SXmlOutputOpen(("file://" + Path).c_str());
  ASSERT_NE(nullptr, pOutput);
  // The return values follow libxml2's rules for I/O callbacks: number of bytes transferred, 0 for
  // a successful close, -1 for an error.
  EXPECT_EQ(5, TXmlNode::SXmlOutputWrite(pOutput, "hello", 5));
  EXPECT_EQ(0, TXmlNode::SXmlIoClose(pOutput));

  TFile* pInput = TXmlNode::SXmlInputOpen(Path.c_str());
  ASSERT_NE(nullptr, pInput);
  // Filled with zeros, so the five bytes read are already terminated when the buffer is used as a
  // C string below.
  char Buffer[16] = {};
  EXPECT_EQ(5, TXmlNode::SXmlInputRead(pInput, Buffer, sizeof(Buffer)));
  // 0 means end of file, which the parser must be able to tell from the -1 of a failure.
  EXPECT_EQ(0, TXmlNode::SXmlInputRead(pInput, Buffer, sizeof(Buffer)));
  EXPECT_EQ("hello", std::string(Buffer));
  EXPECT_EQ(-1, TXmlNode::SXmlInputRead(pInput, nullptr, 4));
  EXPECT_EQ(0, TXmlNode::SXmlIoClose(pInput));

  // A null handle is answered with an error and not dereferenced, for closing as well as for
  // writing.
  EXPECT_EQ(-1, TXmlNode::SXmlIoClose(nullptr));
  EXPECT_EQ(-1, TXmlNode::SXmlOutputWrite(nullptr, "x", 1));

  SClearXmlTestMessages();
  const std::string Missing = SXmlTestFolder() + "/NoSuchFile.bin";
  // A failed open is reported to the caller as null and to the user as a message, without an
  // exception, since it is called from C code.
  EXPECT_EQ(nullptr, TXmlNode::SXmlInputOpen(Missing.c_str()));
  ASSERT_EQ(1u, SXmlTestMessages().size());
  EXPECT_EQ("Failed to open the file '" + Missing + "' for reading!", SXmlTestMessages()[0]);
}
