/*
 * Exercises the clipboards with no display, where copy and paste work through internal buffers
 * alone. The fixture brings up the event queue, the clipboards and a listener that counts content
 * changes. Tests then set and read text, send activation events, and check time stamps and the
 * life of temporary files. The tests of text recognition and of received text call static
 * functions directly and need no fixture.
 */
#include <gtest/gtest.h>

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/Clipboard.h"
#include "Framework/Application/Test/ClipboardTestSupport.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"
#include "Framework/Application/Test/GraphicsStartUpCheck.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
  // The clipboards without a display: the internal exchange alone.
  class TClipboardTest : public ::testing::Test
  {
  protected:
    // The queue comes first because the clipboards and the listener work with its events; TearDown
    // goes in reverse order.
    void SetUp() override
    {
      ASSERT_EQ(gXDisplay(), nullptr);
      gCreateApplicationEventQueue();
      gClipboardInit();
      mpListener = new TClipboardContentListener();
    }

    void TearDown() override
    {
      mpListener = nullptr;
      gClipboardExit();
      gDestroyApplicationEventQueue();
    }

    static TClipboardGlobals* SGlobals() { return TSingleton<TClipboardGlobals>::SInstance(); }

    TPtr<TClipboardContentListener> mpListener;
  };

  // The tests' clock, in milliseconds.
  long sNowMs = 1000;
  // Splits milliseconds into the two fields: 1250 becomes 1 second and 250000000 nanoseconds. Time
  // stands still until a test changes sNowMs, which makes exact differences possible.
  void STestClock(timespec* pNow)
  {
    pNow->tv_sec = sNowMs / 1000;
    pNow->tv_nsec = (sNowMs % 1000) * 1000000;
  }

  std::string SText(const TClipboard* pClipboard)
  {
    TString Text;
    pClipboard->GetText(Text);
    return gUtf8(Text);
  }

  // Takes the length from the string, not from a terminator, so a zero byte in the middle and the
  // bytes after it are passed on.
  TArray<char> SBytes(const std::string& Bytes)
  {
    TArray<char> Array((int)Bytes.size());
    for (size_t Index = 0; Index < Bytes.size(); ++Index)
    {
      Array[(int)Index] = Bytes[Index];
    }
    return Array;
  }
}

TEST_F(TClipboardTest, CopyAndPasteInsideStayInTheBuffer)
{
  TClipboard* pClipboard = TClipboard::SSystemClipboard();
  ASSERT_NE(pClipboard, nullptr);
  EXPECT_EQ(pClipboard->Kind(), TClipboard::kSystemClipboard);
  EXPECT_FALSE(pClipboard->HasContent());
  EXPECT_EQ(SGlobals()->mpOwner, nullptr);
  EXPECT_EQ(SGlobals()->mpPrivateClipboard->Kind(), TClipboard::kPrivateClipboard);
  EXPECT_TRUE(SGlobals()->mNamedClipboards.IsEmpty());

  pClipboard->SetText(TString(u"Grüße aus Wien"));
  EXPECT_EQ(mpListener->mChanges, 1);
  EXPECT_TRUE(pClipboard->HasContent());
  EXPECT_EQ(SText(pClipboard), "Grüße aus Wien");
  EXPECT_EQ(SGlobals()->mpOwner, pClipboard);
  EXPECT_EQ(SGlobals()->mOwnerFormat, 0);

  // Deactivation hands the content on (nothing to publish to here) and
  // clears the owner; activation finds nothing new.
  TApplicationEventQueue::SInstance()->SendEvent(new TAppDeactivatedEvent());
  EXPECT_EQ(SGlobals()->mpOwner, nullptr);
  TApplicationEventQueue::SInstance()->SendEvent(new TAppActivatedEvent());
  // Still the one change from SetText: neither losing the owner nor coming back to the front
  // counts as new content.
  EXPECT_EQ(mpListener->mChanges, 1);
  EXPECT_EQ(SText(pClipboard), "Grüße aus Wien");
}

TEST_F(TClipboardTest, TimeStampRestartsWithEveryChange)
{
  TTimeStamp::SSetClock(STestClock);
  TPtr<TClipboard> pClipboard(new TClipboard(TClipboard::kSystemClipboard, TString()));
  sNowMs += 250;
  EXPECT_FLOAT_EQ(pClipboard->TimeStamp().DiffInMs(), 250.0f);
  pClipboard->SetText(TString("new"));
  EXPECT_FLOAT_EQ(pClipboard->TimeStamp().DiffInMs(), 0.0f);
  sNowMs += 40;
  TString Text;
  pClipboard->GetText(Text);
  // Reading the text in between does not restart the time stamp; setting it does.
  EXPECT_FLOAT_EQ(pClipboard->TimeStamp().DiffInMs(), 40.0f);
  pClipboard = nullptr;
  // Without this the stopped test clock would stay in place for the tests that follow.
  TTimeStamp::SSetClock(nullptr);
}

// The mark must be complete and in lower case, and nothing but white space may come before it.
TEST(TClipboardTextTest, XmlIsRecognisedAfterWhiteSpace)
{
  const struct { const char16_t* mpText; bool mIsXml; } kCases[] = {
    { u"<?xml", true },
    { u"  <?xml", true },
    { u" \t\r\n<?xml version=\"1.0\"?>", true },
    { u"<?xm", false },
    { u"  <?xm", false },
    { u"x<?xml", false },
    { u"<?XML", false },
    { u"", false },
    { u"   ", false }
  };
  for (const auto& Case : kCases)
  {
    EXPECT_EQ(TClipboard::SIsXmlText(TString(Case.mpText)), Case.mIsXml)
      << gUtf8(TString(Case.mpText));
  }
}

TEST(TClipboardTextTest, ReceivedTextIsStoredByKind)
{
  const unsigned long SavedUtf8 = gClipboardAtomUTF8_STRING;
  const unsigned long kUtf8Atom = 4711;
  const unsigned long kStringAtom = 31;
  // No server has assigned this atom here, so the test sets its own value to tell UTF-8 from
  // STRING, and puts the old one back at the end.
  gClipboardAtomUTF8_STRING = kUtf8Atom;

  const std::string kProgram = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TProgram Version=\"3\"></TProgram>\n";
  const struct
  {
    std::string mBytes;
    unsigned long mEncoding;
    // The rows use 0 for the system clipboard, which turns XML away, 1 for a named one, which
    // wants XML of its own type, and 2 for the private one.
    int mKind;
    const char* mpName;
    bool mStored;
    std::string mUtf8;
  } kCases[] = {
    { "plain text", kUtf8Atom, 0, "", true, "plain text" },
    { "  <?xml", kUtf8Atom, 0, "", false, "" },
    { "  <?xm", kUtf8Atom, 0, "", true, "  <?xm" },
    // A zero byte ends the text.
    { std::string("abc\0def", 7), kUtf8Atom, 0, "", true, "abc" },
    // STRING is ISO 8859-1; the buffer holds UTF-8.
    { "caf\xE9", kStringAtom, 0, "", true, "caf\xC3\xA9" },
    { "caf\xC3\xA9", kUtf8Atom, 0, "", true, "caf\xC3\xA9" },
    // Named clipboards take only their own documents.
    { kProgram, kUtf8Atom, 1, "TProgram", true, kProgram },
    { kProgram, kUtf8Atom, 1, "TScene", false, "" },
    { "plain text", kUtf8Atom, 1, "TProgram", false, "" },
    // The private clipboard takes nothing from outside.
    { "plain text", kUtf8Atom, 2, "", false, "" }
  };
  for (const auto& Case : kCases)
  {
    // Filled beforehand to show that refused text leaves the target untouched instead of emptying
    // it.
    TArray<char> Target = SBytes("previous");
    const bool Stored = TClipboard::SStoreReceivedText(SBytes(Case.mBytes), Case.mEncoding,
      Target, Case.mKind, TString(Case.mpName));
    EXPECT_EQ(Stored, Case.mStored) << Case.mBytes;
    const std::string Expected = Case.mStored ? Case.mUtf8 : std::string("previous");
    // Compares the full size of the target, so the stored text may not carry a terminating zero:
    // "abc" must be three bytes.
    EXPECT_EQ(std::string(Target.FirstRead(), (size_t)Target.Size()), Expected) << Case.mBytes;
  }
  gClipboardAtomUTF8_STRING = SavedUtf8;
}

TEST_F(TClipboardTest, PrivateClipboardDeletesOnlyItsOwnTemporaryFile)
{
  TClipboard* pPrivate = SGlobals()->mpPrivateClipboard;
  EXPECT_EQ(TClipboard(TClipboard::kSystemClipboard, TString()).CreateTemporaryFile(),
    TString());

  // A file the clipboard did not make survives it, wherever it is.
  const std::string Victim = TApplicationTestEnvironment::sRoot + "/home/Victim.txt";
  const std::string TempVictim = gUtf8(gTempDir().Path()) + "Other.tmp";
  // The unnamed stream is destroyed at the end of the statement, so the file is closed before the
  // clipboard sees its name.
  std::ofstream(Victim) << "keep";
  std::ofstream(TempVictim) << "keep";
  pPrivate->SetText(TString(Victim.c_str(), TString::kUtf8));
  {
    // This clipboard ends with the block. Its content names a file in the temporary folder, but
    // naming a file does not make it the clipboard's own.
    TPtr<TClipboard> pOther(new TClipboard(TClipboard::kPrivateClipboard, TString()));
    pOther->SetText(TString(TempVictim.c_str(), TString::kUtf8));
  }
  EXPECT_TRUE(fs::exists(TempVictim));

  // Its own files go: the earlier one when it makes the next, the last one
  // with the clipboard, although the content names another file by then.
  const std::string First = gUtf8(pPrivate->CreateTemporaryFile());
  ASSERT_FALSE(First.empty());
  // The parent path comes without a trailing separator while the folder's path has one, so it is
  // added for the comparison.
  EXPECT_EQ(fs::path(First).parent_path().string() + "/", gUtf8(gTempDir().Path()));
  EXPECT_TRUE(fs::exists(First));
  EXPECT_EQ(SText(pPrivate), First);
  const std::string Second = gUtf8(pPrivate->CreateTemporaryFile());
  EXPECT_NE(Second, First);
  EXPECT_FALSE(fs::exists(First));
  EXPECT_TRUE(fs::exists(Second));
  // From here the content names the other file, so the deletion must go by what the clipboard
  // created and not by its text.
  pPrivate->SetText(TString(Victim.c_str(), TString::kUtf8));

  // Destroys the private clipboard, so pPrivate must not be used after this line.
  gClipboardExit();
  EXPECT_FALSE(fs::exists(Second));
  EXPECT_TRUE(fs::exists(Victim));
  EXPECT_TRUE(fs::exists(TempVictim));
  // TearDown calls gClipboardExit again and needs clipboards to shut down.
  gClipboardInit();
}

TEST(TGraphicsStartUpTest, StepsRunInOrderWithoutADisplay)
{
  // The test uses no fixture, so no event queue or clipboards from TClipboardTest are up when the
  // steps are checked.
  ASSERT_EQ(gXDisplay(), nullptr);
  GraphicsStartUpCheck::SCheckStepOrder(false);
}
