// The exchange of the toolkit's clipboards with the Windows clipboard.

#include "Framework/Application/Source/Clipboard.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Platform/Windows/Test/CoreTypes/LogContentWindows.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/Application/ClipboardWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace
{
  // Brackets the whole test run: the core types come up before the first test and go down after
  // the last one, outside any fixture's SetUp and TearDown. googletest owns the instance
  // registered below and deletes it itself.
  class TClipboardEnvironment : public ::testing::Environment
  {
  public:
    void SetUp() override { CoreTypesInit(); }
    void TearDown() override { CoreTypesExit(); }
  };

  ::testing::Environment* const gpClipboardEnvironment =
    ::testing::AddGlobalTestEnvironment(new TClipboardEnvironment());

  std::string SUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  // Puts one block of Format on the system clipboard, as another program would.
  void SPutOnSystemClipboard(HWND Owner, UINT Format, const void* pBytes, size_t Size)
  {
    // A fatal assertion in a helper leaves only the helper. The calling test goes on, with the
    // clipboard as it was before.
    ASSERT_TRUE(::OpenClipboard(Owner));
    ::EmptyClipboard();
    // SetClipboardData wants a movable global block. Once it has accepted the block the system
    // owns it, which is why nothing here frees it.
    const HGLOBAL Block = ::GlobalAlloc(GMEM_MOVEABLE, Size);
    std::memcpy(::GlobalLock(Block), pBytes, Size);
    ::GlobalUnlock(Block);
    ::SetClipboardData(Format, Block);
    ::CloseClipboard();
  }

  // The length does not count the terminating zero, so one unit is added: "before" has 6 units and
  // goes out as 7 * 2 = 14 bytes.
  void SPutText(HWND Owner, const char16_t* pText)
  {
    SPutOnSystemClipboard(Owner, CF_UNICODETEXT, pText,
      (std::char_traits<char16_t>::length(pText) + 1) * sizeof(char16_t));
  }

  std::string SSystemClipboardText(HWND Owner)
  {
    // Stays as the answer both when the clipboard cannot be opened and when it holds no Unicode
    // text.
    std::string Text = "<none>";
    if (::OpenClipboard(Owner))
    {
      if (const HANDLE Data = ::GetClipboardData(CF_UNICODETEXT))
      {
        Text = SUtf8(TString(static_cast<const char16_t*>(::GlobalLock(Data))));
        ::GlobalUnlock(Data);
      }
      ::CloseClipboard();
    }
    return Text;
  }

  // A window of our own as the application window, and fresh globals.
  class TClipboardWindowsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      // The window is never shown. It is there to own the clipboard: after EmptyClipboard with a
      // null owner, SetClipboardData would fail.
      mWindow = ::CreateWindowExW(0, L"STATIC", L"Clipboard", WS_POPUP, 0, 0, 10, 10, nullptr,
        nullptr, nullptr, nullptr);
      ASSERT_NE(mWindow, nullptr);
      TSystem::SetApplicationHandle(mWindow);
      ASSERT_TRUE(::OpenClipboard(mWindow));
      ::EmptyClipboard();
      ::CloseClipboard();
    }

    void TearDown() override
    {
      // Runs while the application window still exists. One test has already called it by this
      // point, so a second call in a row must do no harm.
      gClipboardExit();
      TSystem::SetApplicationHandle(nullptr);
      ::DestroyWindow(mWindow);
    }

    // The moment of the first call matters: tests of content present at start-up fill the system
    // clipboard first and create the globals afterwards.
    TClipboardGlobals* Globals()
    {
      return TSingleton<TClipboardGlobals>::SCreate();
    }

    HWND mWindow = nullptr;
  };
}

TEST(ClipboardFormatTest, AudioIsWaveAndEverythingElseUnicodeText)
{
  EXPECT_EQ(gClipboardFormat(TClipboard::kPrivateClipboard), (UINT)CF_WAVE);
  EXPECT_EQ(gClipboardFormat(TClipboard::kSystemClipboard), (UINT)CF_UNICODETEXT);
  EXPECT_EQ(gClipboardFormat(TClipboard::kNamedClipboard), (UINT)CF_UNICODETEXT);
}

TEST_F(TClipboardWindowsTest, TextIsExportedOnDeactivationOnlyAndNotTakenBack)
{
  TClipboard* pText = Globals()->mpSystemClipboard;
  pText->SetText(TString(u"caf\u00E9"));
  // SetText alone changes the toolkit's clipboard only; the system's is still empty.
  EXPECT_EQ(SSystemClipboardText(mWindow), "<none>");

  TAppDeactivatedEvent Deactivated;
  // The event is handed over directly, so the test needs neither a message loop nor a real change
  // of the active application.
  pText->HandleEvent(&Deactivated);
  EXPECT_EQ(SSystemClipboardText(mWindow), "caf\xC3\xA9");

  // our own export does not come back in
  EXPECT_FALSE(pText->CopyFromPlatformClipboard(0));

  // another program's text does
  SPutText(mWindow, u"from outside");
  EXPECT_TRUE(pText->CopyFromPlatformClipboard(0));
  TString Text;
  pText->GetText(Text);
  EXPECT_EQ(SUtf8(Text), "from outside");
  // Nothing was copied since the last import, so the same text is not reported as new a second
  // time.
  EXPECT_FALSE(pText->CopyFromPlatformClipboard(0));
}

TEST_F(TClipboardWindowsTest, XmlTextIsRefused)
{
  TClipboard* pText = Globals()->mpSystemClipboard;
  // The spaces and the line break in front show that the check for XML looks past leading white
  // space.
  SPutText(mWindow, u"  \r\n<?xml version=\"1.0\"?><a/>");
  EXPECT_FALSE(pText->CopyFromPlatformClipboard(0));
  EXPECT_FALSE(pText->HasContent());
}

TEST_F(TClipboardWindowsTest, TextWithoutItsZeroIsReadUpToTheBlock)
{
  // four units and no terminating zero in the block
  SPutOnSystemClipboard(mWindow, CF_UNICODETEXT, u"abcd", 4 * sizeof(char16_t));
  // No explicit import follows: the text has to arrive through creating the globals or reading the
  // clipboard.
  TClipboard* pText = Globals()->mpSystemClipboard;
  TString Text;
  pText->GetText(Text);
  // The system may end the text with a zero of its own inside the block;
  // nothing past the block is ever read.
  const std::string Read = SUtf8(Text);
  EXPECT_LE(Read.size(), 4u) << Read;
  // Searching backwards from position 0 matches at the start only, so any prefix passes: "abc" and
  // "abcd" do, "abd" does not.
  EXPECT_EQ(std::string("abcd").rfind(Read, 0), 0u) << Read;
}

TEST_F(TClipboardWindowsTest, WaveAtStartUpBecomesATemporaryWaveFile)
{
  const char kWave[] = "RIFF\x24\0\0\0WAVEfmt ";
  // The size includes the literal's own zero: 16 bytes of header and 1 more make 17, which the
  // file's size is compared with below.
  SPutOnSystemClipboard(mWindow, CF_WAVE, kWave, sizeof(kWave));

  TClipboardGlobals* pGlobals = Globals();
  EXPECT_FALSE(pGlobals->mpSystemClipboard->HasContent());

  // the audio clipboard holds the file's path
  TString FilePath;
  pGlobals->mpPrivateClipboard->GetText(FilePath);
  EXPECT_TRUE(FilePath.EndsWith(".wav")) << SUtf8(FilePath);

  TFile File(FilePath, TByteOrder::kLittleEndian);
  ASSERT_TRUE(File.Open(TFile::kRead));
  EXPECT_EQ(File.SizeInBytes(), sizeof(kWave));
  File.Close();

  gClipboardExit();
  EXPECT_FALSE(TFile(FilePath, TByteOrder::kLittleEndian).Exists()) << "ours to delete";
}

TEST_F(TClipboardWindowsTest, WithoutAWindowNothingIsExported)
{
  TClipboard* pText = Globals()->mpSystemClipboard;
  pText->SetText(TString("lost"));
  // Cleared only after the text is set, so that there is something to export when the deactivation
  // comes.
  TSystem::SetApplicationHandle(nullptr);

  // The log grows through the whole run. Only what is added after this length is searched, so an
  // earlier test's line cannot satisfy the check.
  const size_t Before = gLogFileContent().size();
  TAppDeactivatedEvent Deactivated;
  pText->HandleEvent(&Deactivated);
  EXPECT_NE(gLogFileContent().substr(Before).find(
    "Clipboard: FAILED to open the system clipboard (Unknown reason)!"), std::string::npos);
  EXPECT_EQ(SSystemClipboardText(mWindow), "<none>");
}

namespace
{
  uint64_t SHugeWaveSize(const TString&)
  {
    return 0x80000000ull; // 2 GiB: more than a 32-bit process can hold
  }

  // The disk fills after half of the wave.
  size_t SHalfWrite(TFile& File, const void* pBytes, size_t Size)
  {
    // WriteBytes takes the count by pointer, and the value left there is returned. Of a 4096 byte
    // wave at most 2048 bytes are reported as written.
    size_t Half = Size / 2;
    File.WriteBytes(static_cast<const char*>(pBytes), &Half);
    return Half;
  }

  // Replaces the wave file calls for one block. The destructor puts null members back, so that the
  // real calls run again even when an assertion leaves the block early.
  class TWaveFileCallsScope
  {
  public:
    explicit TWaveFileCallsScope(const TClipboardWaveFileCalls& Calls)
    {
      gSetClipboardWaveFileCalls(Calls);
    }
    ~TWaveFileCallsScope() { gSetClipboardWaveFileCalls(TClipboardWaveFileCalls{ nullptr, nullptr }); }
  };

  std::string STempWavePath()
  {
    wchar_t Folder[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, Folder);
    // GetTempPathW ends its result with a backslash, so the name follows directly. The process id
    // keeps test programs running side by side apart.
    return SUtf8(TString(reinterpret_cast<const char16_t*>(Folder))) + "MorvexClipboard-" +
      std::to_string(::GetCurrentProcessId()) + ".wav";
  }
}

TEST_F(TClipboardWindowsTest, AWaveTooLargeToHoldIsRefusedWithALogLine)
{
  const std::string Path = STempWavePath();
  const char kWave[] = "RIFF\x24\0\0\0WAVEfmt ";
  {
    TFile File(TString(Path.c_str(), TString::kUtf8), TByteOrder::kLittleEndian);
    ASSERT_TRUE(File.Open(TFile::kWrite));
    size_t Size = sizeof(kWave);
    ASSERT_TRUE(File.WriteBytes(kWave, &Size));
    File.Close();
  }
  SPutText(mWindow, u"before");

  TClipboard* pAudio = Globals()->mpPrivateClipboard;
  // The audio clipboard's text is the path of a wave file; the export reads the sound from there.
  pAudio->SetText(TString(Path.c_str(), TString::kUtf8));
  const size_t Before = gLogFileContent().size();
  {
    const TWaveFileCallsScope Huge(TClipboardWaveFileCalls{ &SHugeWaveSize, nullptr });
    pAudio->CopyToPlatformClipboard(0);
  }
  EXPECT_NE(gLogFileContent().substr(Before).find(
    "Clipboard: FAILED to allocate memory for the the system clipboard (Format: Audio)!"),
    std::string::npos);
  // the system clipboard is left as it was
  EXPECT_EQ(SSystemClipboardText(mWindow), "before");
  // The refusal has to come before the system clipboard is emptied, or the text checked above
  // would be gone.
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_WAVE));

  // the same file at its real size goes out
  pAudio->CopyToPlatformClipboard(0);
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_WAVE));
  ::DeleteFileW((const wchar_t*)TString(Path.c_str(), TString::kUtf8).Chars());
}

TEST_F(TClipboardWindowsTest, AWaveCutShortByAFullDiskIsNoChange)
{
  char Wave[4096];
  // The size field is little-endian: F8 0F 00 00 is 4088, the 4096 bytes of the wave less the 8 of
  // "RIFF" and the field itself.
  std::memcpy(Wave, "RIFF\xF8\x0F\0\0WAVEfmt ", 16);
  for (size_t i = 16; i < sizeof(Wave); ++i)
  {
    Wave[i] = (char)(i * 7);
  }
  TClipboard* pAudio = Globals()->mpPrivateClipboard;
  // Remembered so that the failed import can be shown to leave the old text in place, not the path
  // of a half-written file.
  TString Kept;
  pAudio->GetText(Kept);

  SPutOnSystemClipboard(mWindow, CF_WAVE, Wave, sizeof(Wave));
  const size_t Before = gLogFileContent().size();
  {
    const TWaveFileCallsScope Full(TClipboardWaveFileCalls{ nullptr, &SHalfWrite });
    // The failure must not mark the wave as already taken: the same clipboard content is imported
    // successfully further down, without being copied again.
    EXPECT_FALSE(pAudio->CopyFromPlatformClipboard(0));
  }
  EXPECT_NE(gLogFileContent().substr(Before).find(
    "Clipboard: FAILED to copy from the system clipboard (Format: Audio)!"), std::string::npos);
  TString After;
  pAudio->GetText(After);
  EXPECT_EQ(SUtf8(After), SUtf8(Kept));

  // with room on the disk the whole wave comes in
  EXPECT_TRUE(pAudio->CopyFromPlatformClipboard(0));
  TString FilePath;
  pAudio->GetText(FilePath);
  TFile File(FilePath, TByteOrder::kLittleEndian);
  ASSERT_TRUE(File.Open(TFile::kRead));
  EXPECT_EQ(File.SizeInBytes(), sizeof(Wave));
  File.Close();
}
