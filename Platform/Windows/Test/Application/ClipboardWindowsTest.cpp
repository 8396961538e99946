// The exchange of the toolkit's clipboards with the Windows clipboard.

#include "Framework/Application/Source/Clipboard.h"

#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Platform/Windows/Source/Application/ClipboardWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

namespace
{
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
    ASSERT_TRUE(::OpenClipboard(Owner));
    ::EmptyClipboard();
    const HGLOBAL Block = ::GlobalAlloc(GMEM_MOVEABLE, Size);
    std::memcpy(::GlobalLock(Block), pBytes, Size);
    ::GlobalUnlock(Block);
    ::SetClipboardData(Format, Block);
    ::CloseClipboard();
  }

  void SPutText(HWND Owner, const char16_t* pText)
  {
    SPutOnSystemClipboard(Owner, CF_UNICODETEXT, pText,
      (std::char_traits<char16_t>::length(pText) + 1) * sizeof(char16_t));
  }

  std::string SSystemClipboardText(HWND Owner)
  {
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

  std::string SLogContent()
  {
    TFile File(TLog::SLog()->FileName(), TByteOrder::kLittleEndian);
    if (!File.Open(TFile::kRead))
    {
      return std::string();
    }
    std::string Content(File.SizeInBytes(), '\0');
    size_t Size = Content.size();
    File.ReadBytes(Content.data(), &Size);
    Content.resize(Size);
    return Content;
  }

  // A window of our own as the application window, and fresh globals.
  class TClipboardWindowsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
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
      gClipboardExit();
      TSystem::SetApplicationHandle(nullptr);
      ::DestroyWindow(mWindow);
    }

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
  EXPECT_EQ(SSystemClipboardText(mWindow), "<none>");

  TAppDeactivatedEvent Deactivated;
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
  EXPECT_FALSE(pText->CopyFromPlatformClipboard(0));
}

TEST_F(TClipboardWindowsTest, XmlTextIsRefused)
{
  TClipboard* pText = Globals()->mpSystemClipboard;
  SPutText(mWindow, u"  \r\n<?xml version=\"1.0\"?><a/>");
  EXPECT_FALSE(pText->CopyFromPlatformClipboard(0));
  EXPECT_FALSE(pText->HasContent());
}

TEST_F(TClipboardWindowsTest, TextWithoutItsZeroIsReadUpToTheBlock)
{
  // four units and no terminating zero in the block
  SPutOnSystemClipboard(mWindow, CF_UNICODETEXT, u"abcd", 4 * sizeof(char16_t));
  TClipboard* pText = Globals()->mpSystemClipboard;
  TString Text;
  pText->GetText(Text);
  // The system may end the text with a zero of its own inside the block;
  // nothing past the block is ever read.
  const std::string Read = SUtf8(Text);
  EXPECT_LE(Read.size(), 4u) << Read;
  EXPECT_EQ(std::string("abcd").rfind(Read, 0), 0u) << Read;
}

TEST_F(TClipboardWindowsTest, WaveAtStartUpBecomesATemporaryWaveFile)
{
  const char kWave[] = "RIFF\x24\0\0\0WAVEfmt ";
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
  TSystem::SetApplicationHandle(nullptr);

  const size_t Before = SLogContent().size();
  TAppDeactivatedEvent Deactivated;
  pText->HandleEvent(&Deactivated);
  EXPECT_NE(SLogContent().substr(Before).find(
    "Clipboard: FAILED to open the system clipboard (Unknown reason)!"), std::string::npos);
  EXPECT_EQ(SSystemClipboardText(mWindow), "<none>");
}
