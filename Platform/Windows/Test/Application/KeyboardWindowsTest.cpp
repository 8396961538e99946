/*
 * Tests the DirectInput keyboard handler at three levels: its static code tables and character
 * lookup, hand-made elements passed straight to ProcessKeyData, and key strokes sent through the
 * system's input queue and then polled. Key events end up in a recorder, whose list is compared
 * with the expected sequence. The fixture builds queue, preferences, recorder, handler and windows
 * in that order for each test, and puts shared preferences and replaced functions back afterwards.
 * Tests that poll start the device first; tests with hand-made elements set an ignore time,
 * against which the time stamps of the elements are judged.
 */
#include "Platform/Windows/Source/Application/KeyboardWindows.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/KeyboardEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Graphics/Source/GraphPortPrefs.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
  typedef TKeyboardKey K;

  struct TRecordedKey
  {
    int mScanCode;
    int mModifiers;
    int mType;

    bool operator==(const TRecordedKey& Other) const
    {
      return mScanCode == Other.mScanCode && mModifiers == Other.mModifiers &&
        mType == Other.mType;
    }
  };

  // gtest finds this operator through the argument's namespace and prints failed comparisons with
  // it, so a mismatch reads as code, modifiers and direction instead of raw bytes.
  std::ostream& operator<<(std::ostream& rStream, const TRecordedKey& Key)
  {
    return rStream << "{" << Key.mScanCode << ", mods " << Key.mModifiers << ", " <<
      (Key.mType == TKeyboardEvent::kKeyDown ? "down" : "up") << "}";
  }

  constexpr int kDown = TKeyboardEvent::kKeyDown;
  constexpr int kUp = TKeyboardEvent::kKeyUp;

  class TKeyRecorder : public TApplicationEventListener
  {
  public:
    int HandledEventTypes() const override { return TApplicationEvent::kGenericEvent; }

    bool HandleEvent(TApplicationEvent* pEvent) override
    {
      // The listener asks for generic events, so the cast does the selecting; events that are not
      // key events leave no record.
      if (auto* pKeyEvent = dynamic_cast<TKeyboardEvent*>(pEvent))
      {
        mKeys.push_back({pKeyEvent->Key().ScanCode(), pKeyEvent->Key().Modifiers(),
          pKeyEvent->Type()});
        mCharacters.push_back(pKeyEvent->Key().Character(false));
      }
      return true;
    }

    // Parallel lists: entry i of both belongs to the same event. Clearing mKeys alone, as some
    // tests do, ends that pairing, so mCharacters is read only where neither list was cleared.
    std::vector<TRecordedKey> mKeys;
    std::vector<TUnicodeChar> mCharacters;
  };

  LRESULT CALLBACK STestWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam)
  {
    return ::DefWindowProcW(Window, Message, WParam, LParam);
  }

  // The null window takes messages for all windows of this thread. PeekMessageW returns false on
  // an empty queue, so the loop ends instead of blocking as GetMessageW would.
  void SPumpMessages()
  {
    MSG Message;
    while (::PeekMessageW(&Message, nullptr, 0, 0, PM_REMOVE))
    {
      ::TranslateMessage(&Message);
      ::DispatchMessageW(&Message);
    }
  }

  // A key through the system's input queue with scan code and virtual key,
  // as a keyboard sends it (Wine keeps no key state for scan codes alone).
  void SSendScanCode(int DirectInputKey, bool Down)
  {
    INPUT Input = {};
    Input.type = INPUT_KEYBOARD;
    // A DirectInput code is the scan code in the low seven bits plus 0x80 for an extended key.
    // DIK_LWIN, 0xDB, becomes scan code 0x5B with KEYEVENTF_EXTENDEDKEY; DIK_A, 0x1E, stays 0x1E
    // without the flag.
    Input.ki.wScan = (WORD)(DirectInputKey & 0x7F);
    // The left Windows key gets its virtual key by name. The other keys these tests send lie below
    // 0x80, where DirectInput code and scan code are the same number, so the mapping can take them
    // directly.
    Input.ki.wVk = (DirectInputKey == DIK_LWIN) ? VK_LWIN :
      (WORD)::MapVirtualKeyW((UINT)DirectInputKey, MAPVK_VSC_TO_VK_EX);
    Input.ki.dwFlags = (Down ? 0 : KEYEVENTF_KEYUP) |
      ((DirectInputKey & 0x80) ? KEYEVENTF_EXTENDEDKEY : 0);
    ::SendInput(1, &Input, sizeof(INPUT));
  }

  // One buffered element as the device delivers it: the key in dwOfs and bit 0x80 of dwData set
  // for a press. Making it by hand lets a test choose the time stamp, which real input does not
  // allow.
  DIDEVICEOBJECTDATA SElement(int DirectInputKey, bool Down, DWORD TimeStamp)
  {
    DIDEVICEOBJECTDATA Element = {};
    Element.dwOfs = (DWORD)DirectInputKey;
    Element.dwData = Down ? 0x80 : 0;
    Element.dwTimeStamp = TimeStamp;
    return Element;
  }

  // Fixed answers for SSetVistaOrLaterQuery, so that both system branches run on one machine.
  bool SSystemSeesVistaOrLater() { return true; }
  bool SSystemSeesXp() { return false; }

  // The handler of one storage context with a client window that has the
  // focus: a visible child window, so that the device reads in background
  // mode whatever window the test machine shows in front.
  class KeyboardWindowsTest : public ::testing::Test
  {
  protected:
    // Runs once for the suite, because registering the same class name again in a module fails.
    // The windows created under this name in the tests depend on it.
    static void SetUpTestSuite()
    {
      WNDCLASSW Class = {};
      Class.lpfnWndProc = STestWindowProc;
      Class.hInstance = ::GetModuleHandleW(nullptr);
      Class.lpszClassName = L"MorvexKeyboardTest";
      ::RegisterClassW(&Class);
    }

    void SetUp() override
    {
      // The two own flags record what this fixture created. A queue or preferences object that
      // existed before is used as it is and left alive by TearDown.
      mOwnQueue = !TSingleton<TApplicationEventQueue>::SInstance();
      if (mOwnQueue)
      {
        gCreateApplicationEventQueue();
      }
      mOwnPrefs = !TSingleton<TGraphPortPrefs>::SInstance();
      if (mOwnPrefs)
      {
        TSingleton<TGraphPortPrefs>::SCreate(TGraphPortPrefs::SCreateCounted,
          TGraphPortPrefs::SReleaseCounted);
      }
      mpPrefs = TSingleton<TGraphPortPrefs>::SInstance();
      // The preferences may be shared with other tests, so both switches get a known value before
      // the handler exists; TearDown clears them again.
      mpPrefs->mUseRightSideModifiersAsMappableKeys = false;
      mpPrefs->mCapsLockKeyWorkaround = false;

      mpRecorder = new TKeyRecorder();
      mpHandler = TSingleton<TWinKeyboardHandler>::SCreate();

      mFrame = ::CreateWindowExW(0, L"MorvexKeyboardTest", L"Frame",
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 200, nullptr, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
      mChild = ::CreateWindowExW(0, L"MorvexKeyboardTest", L"Client", WS_CHILD | WS_VISIBLE,
        0, 0, 100, 100, mFrame, nullptr, ::GetModuleHandleW(nullptr), nullptr);
      ::SetForegroundWindow(mFrame);
      ::SetFocus(mChild);
      // Works off the messages that creating, showing and focusing the windows left behind, before
      // the client is registered.
      SPumpMessages();
      // This client has a native handle but no toolkit window, hence the empty weak pointer.
      mClient = TWinKeyboardHandler::TClient(TWeakPtr<TWindow>(), mChild);
      mpHandler->RegisterClient(mClient);
    }

    void TearDown() override
    {
      // The replaced functions are set through static methods and so are not tied to this handler;
      // without the reset the next test would run with them.
      TWinKeyboardHandler::SSetVistaOrLaterQuery(nullptr);
      TWinKeyboardHandler::SSetToUnicodeExFunc(nullptr);
      // The handler goes before the recorder and the windows it was working with, the reverse of
      // SetUp.
      TSingleton<TWinKeyboardHandler>::SDestroy();
      delete mpRecorder;
      ::DestroyWindow(mChild);
      ::DestroyWindow(mFrame);
      SPumpMessages();
      mpPrefs->mUseRightSideModifiersAsMappableKeys = false;
      mpPrefs->mCapsLockKeyWorkaround = false;
      if (mOwnPrefs)
      {
        TSingleton<TGraphPortPrefs>::SDestroy();
      }
      if (mOwnQueue)
      {
        gDestroyApplicationEventQueue();
      }
    }

    // Sends the key and waits (without a time limit that a slow machine
    // could hit) until the device's state shows it, then polls.
    void PressAndPoll(int DirectInputKey, bool Down)
    {
      SSendScanCode(DirectInputKey, Down);
      WaitForDeviceState(DirectInputKey, Down);
      mpHandler->PollKeyboard();
    }

    // Tries up to 2000 times with a 10 ms sleep, so it gives up after some 20 seconds or more. It
    // then records a failure but does not end the test. It does not call PollKeyboard, so tests
    // can use it to leave data unpolled.
    void WaitForDeviceState(int DirectInputKey, bool Down)
    {
      const int KeyCode = TWinKeyboardHandler::SKeyCodeOfDirectInputKey(DirectInputKey);
      for (int Try = 0; Try < 2000; ++Try)
      {
        SPumpMessages();
        uint8_t State[256];
        mpHandler->ReadKeyState(State);
        // Device state and KeyIsDown must both show the wanted state. A key without a code, such
        // as DIK_LWIN with -1, cannot be asked by code and is judged by the device state alone.
        if (((State[DirectInputKey] & 0x80) != 0) == Down &&
          (KeyCode == -1 || mpHandler->KeyIsDown(KeyCode) == Down))
        {
          return;
        }
        ::Sleep(10);
      }
      ADD_FAILURE() << "the device never saw key " << DirectInputKey << (Down ? " down" : " up");
    }

    // Starts the device for the client in background mode.
    void StartDevice()
    {
      mpHandler->PollKeyboard();
      // A failed ASSERT_TRUE leaves this helper only; the calling test runs on.
      ASSERT_TRUE(mpHandler->AcquireForClient(mClient, false));
    }

    // Hands the elements over as one batch in the given order, past the device. The handler can so
    // come to hold a key that the real keyboard does not show as down.
    void Process(std::initializer_list<DIDEVICEOBJECTDATA> Elements)
    {
      const std::vector<DIDEVICEOBJECTDATA> List(Elements);
      mpHandler->ProcessKeyData(mClient, List.data(), (int)List.size());
    }

    bool mOwnQueue = false;
    bool mOwnPrefs = false;
    TGraphPortPrefs* mpPrefs = nullptr;
    TKeyRecorder* mpRecorder = nullptr;
    TWinKeyboardHandler* mpHandler = nullptr;
    HWND mFrame = nullptr;
    HWND mChild = nullptr;
    TWinKeyboardHandler::TClient mClient;
  };

  // Reads the file from the start on each call, so that counts taken before and after an action
  // can be compared.
  std::string SLogText()
  {
    std::ifstream File(TLog::SLog()->FileName().StdCString(TString::kUtf8), std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf();
    return Text.str();
  }

  int SCount(const std::string& Text, const std::string& Part)
  {
    int Count = 0;
    // Goes on one character after each hit, so overlapping hits count too: "aa" is found twice in
    // "aaa".
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
    {
      ++Count;
    }
    return Count;
  }
}

// -------------------------------------------------------------------------------------------------

TEST(KeyboardWindowsTables, KeysAndTheirCodes)
{
  typedef TWinKeyboardHandler H;
  // There is no handler instance in these tests, so they build the tables themselves before the
  // first lookup.
  H::SBuildKeyCodeTables();

  // Two DirectInput keys, one code; the reverse table names the first.
  EXPECT_EQ(H::SKeyCodeOfDirectInputKey(DIK_APOSTROPHE), 38);
  EXPECT_EQ(H::SKeyCodeOfDirectInputKey(DIK_COLON), 38);
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(38), DIK_APOSTROPHE);

  struct TCase
  {
    const char* mpName;
    int mDirectInputKey;
    // The codes expected for one physical key by its two routes. They agree for F15, 86 and 86,
    // but not for the main minus: 51 by DirectInput and 64 by virtual key, while 64 by DirectInput
    // is the keypad minus.
    int mDirectInputCode;
    int mVirtualKey;
    int mMessageCode;
  };
  // The main and the keypad minus and plus keys differ between DirectInput
  // and window messages.
  const TCase Cases[] =
  {
    {"main minus", DIK_MINUS, 51, VK_OEM_MINUS, 64},
    {"main equals", DIK_EQUALS, 53, VK_OEM_PLUS, 65},
    {"keypad minus", DIK_SUBTRACT, 64, VK_SUBTRACT, 50},
    {"keypad plus", DIK_ADD, 65, VK_ADD, 52},
    {"keypad 7", DIK_NUMPAD7, 61, VK_NUMPAD7, 61},
    {"F15", DIK_F15, 86, VK_F15, 86},
    {"right Alt", DIK_RMENU, 111, VK_RMENU, 111},
    {"escape", DIK_ESCAPE, 91, VK_ESCAPE, 91},
    {"back", DIK_BACK, 103, VK_BACK, 103},
    {"web back", DIK_WEBBACK, 136, VK_BROWSER_BACK, 136},
  };
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    EXPECT_EQ(H::SKeyCodeOfDirectInputKey(Case.mDirectInputKey), Case.mDirectInputCode);
    EXPECT_EQ(H::SVirtualKeyToKeyCode(Case.mVirtualKey), Case.mMessageCode);
  }

  // Reverse entries of codes no DirectInput key has.
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(48), DIK_DIVIDE);
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(49), DIK_MULTIPLY);
  // A one-way entry: DIK_SUBTRACT leads to 64, yet code 50, which the virtual key of the same key
  // gives, leads back to DIK_SUBTRACT. The same holds for DIK_ADD with 65 and 52.
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(50), DIK_SUBTRACT);
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(52), DIK_ADD);
  EXPECT_EQ(H::SDirectInputKeyOfKeyCode(70), DIK_NUMLOCK);
  for (const int Code : {0, 68, 87, 88, 89, 90, 108, 112})
  {
    EXPECT_EQ(H::SDirectInputKeyOfKeyCode(Code), (int)H::kNoDirectInputKey) << Code;
  }
  // The Windows keys have no code; WaitForDeviceState allows for this -1.
  EXPECT_EQ(H::SKeyCodeOfDirectInputKey(DIK_LWIN), -1);
  EXPECT_EQ(H::SKeyCodeOfDirectInputKey(DIK_RWIN), -1);

  // The generic modifiers, and letters by their physical key.
  EXPECT_EQ(H::SVirtualKeyToKeyCode(VK_SHIFT), 105);
  EXPECT_EQ(H::SVirtualKeyToKeyCode(VK_CONTROL), 106);
  EXPECT_EQ(H::SVirtualKeyToKeyCode(VK_MENU), 107);
  EXPECT_EQ(H::SVirtualKeyToKeyCode('A'), K::kKeyA);
  EXPECT_EQ(H::SVirtualKeyToKeyCode('0'), K::kKey0);
  EXPECT_EQ(H::SVirtualKeyToKeyCode(VK_PAUSE), -1);
}

TEST(KeyboardWindowsTables, CharactersOfKeys)
{
  typedef TWinKeyboardHandler H;
  H::SBuildKeyCodeTables();

  // The keypad's decimal key types a comma under every layout.
  EXPECT_EQ(H::SDirectInputKeyCharacter(DIK_DECIMAL, 0), u',');
  const HKL German = ::LoadKeyboardLayoutW(L"00000407", 0);
  if (German)
  {
    // The layout is switched for a single check and put back at once, since the characters further
    // down are those of the US layout. If the German layout cannot be loaded, this part is left
    // out.
    const HKL Previous = ::ActivateKeyboardLayout(German, 0);
    EXPECT_EQ(H::SDirectInputKeyCharacter(DIK_DECIMAL, 0), u',');
    ::ActivateKeyboardLayout(Previous, 0);
  }
  EXPECT_EQ(H::SDirectInputKeyCharacter(DIK_MULTIPLY, K::kShift), u'*');

  // The US layout of the test machine.
  EXPECT_EQ(TWinKeyboardHandler::KeyCharacter(TKeyboardKey(K::kKeyA)), u'a');
  EXPECT_EQ(TWinKeyboardHandler::KeyCharacter(TKeyboardKey(K::kKeyA, K::kShift)), u'A');
  // With true the shift does not count: 'a' here, while KeyCharacter gives 'A' for the same key.
  EXPECT_EQ(TKeyboardKey(K::kKeyA, K::kShift).Character(true), u'a');
  // Escape must give 0 and not its control character, 27.
  EXPECT_EQ(TWinKeyboardHandler::KeyCharacter(TKeyboardKey(K::kKeyEscape)), 0);
  EXPECT_EQ(TWinKeyboardHandler::KeyCharacter(TKeyboardKey(K::kKeyNumpadEqual)), 0);

  // Typed text comes from window messages as character-only keys.
  EXPECT_EQ(TKeyboardKey(K::kKeyA).TypedCharacter(), 0);
  EXPECT_EQ(TKeyboardKey(K::kKeyF1).TypedCharacter(), 0);
  EXPECT_EQ(TKeyboardKey(K::kCharacterOnly, 0, u'x').TypedCharacter(), u'x');
}

namespace
{
  // A layout whose grave key is a dead circumflex: it waits for the next
  // key, which then types its accented form.
  int sToUnicodeCalls = 0;
  bool sDeadKeyPending = false;

  // Follows the return values of ToUnicodeEx: -1 for a dead key, 1 for one character written. The
  // first grave returns -1 and leaves the accent pending, a second one types '^' and clears it.
  // Any other key types U+00E2 while the accent is pending and a plain 'a' otherwise, whichever
  // key it is.
  int WINAPI SDeadKeyLayout(UINT, UINT ScanCode, const BYTE*, LPWSTR pBuffer, int, UINT, HKL)
  {
    ++sToUnicodeCalls;
    if (ScanCode == DIK_GRAVE)
    {
      if (!sDeadKeyPending)
      {
        sDeadKeyPending = true;
        pBuffer[0] = u'^';
        return -1;
      }
      sDeadKeyPending = false;
      pBuffer[0] = u'^';
      return 1;
    }
    pBuffer[0] = sDeadKeyPending ? u'\u00E2' : u'a';
    sDeadKeyPending = false;
    return 1;
  }
}

TEST(KeyboardWindowsTables, DeadKeyIsAskedTwiceAndLeavesTheNextKeyAlone)
{
  TWinKeyboardHandler::SBuildKeyCodeTables();
  TWinKeyboardHandler::SSetToUnicodeExFunc(SDeadKeyLayout);
  sToUnicodeCalls = 0;
  sDeadKeyPending = false;

  // The first call answers -1 and leaves the circumflex pending, the second takes it out again,
  // hence two calls. With one call fewer the DIK_A lookup below would give U+00E2 instead of 'a'.
  EXPECT_EQ(TWinKeyboardHandler::SDirectInputKeyCharacter(DIK_GRAVE, 0), u'^');
  EXPECT_EQ(sToUnicodeCalls, 2);
  EXPECT_EQ(TWinKeyboardHandler::SDirectInputKeyCharacter(DIK_A, 0), u'a');
  EXPECT_EQ(sToUnicodeCalls, 3);

  // This test has no fixture to put the function back. The checks above are EXPECTs, which do not
  // return early, so the line is reached even when one fails.
  TWinKeyboardHandler::SSetToUnicodeExFunc(nullptr);
}

// -------------------------------------------------------------------------------------------------

TEST_F(KeyboardWindowsTest, HeldKeyGivesOneDownAndOneUpEvent)
{
  StartDevice();
  PressAndPoll(DIK_A, true);
  // The keyboard's auto-repeat.
  PressAndPoll(DIK_A, true);
  // The state already shows A as down, so the wait can end on its first try; what matters is the
  // further poll, which must add no second down event.
  PressAndPoll(DIK_A, true);
  PressAndPoll(DIK_A, false);

  const std::vector<TRecordedKey> Expected = {{K::kKeyA, 0, kDown}, {K::kKeyA, 0, kUp}};
  EXPECT_EQ(mpRecorder->mKeys, Expected);
  // An ASSERT, because the index below would run past the end of a shorter list.
  ASSERT_EQ(mpRecorder->mCharacters.size(), 2u);
  EXPECT_EQ(mpRecorder->mCharacters[0], u'a');
}

TEST_F(KeyboardWindowsTest, KeysWhileAWindowsKeyIsHeldGiveNoEvents)
{
  StartDevice();
  PressAndPoll(DIK_LWIN, true);
  // D goes down and up again while the Windows key is held. The poll for the release of the
  // Windows key must not bring the stroke up late either.
  PressAndPoll(DIK_D, true);
  PressAndPoll(DIK_D, false);
  PressAndPoll(DIK_LWIN, false);

  EXPECT_TRUE(mpRecorder->mKeys.empty());
  // D is missing from the reported state as well, so no lone key up can follow from it.
  EXPECT_EQ(mpHandler->ReportedKeyState()[DIK_D], 0);
}

TEST_F(KeyboardWindowsTest, CapsLockWorkaroundGivesDownAndUpForEachChange)
{
  // One press and one release are seen with the workaround on. Each of them gives a down and an
  // up, which makes the four expected records.
  mpPrefs->mCapsLockKeyWorkaround = true;
  StartDevice();
  PressAndPoll(DIK_CAPITAL, true);
  PressAndPoll(DIK_CAPITAL, false);
  // Back to the lock state before, unseen.
  mpPrefs->mCapsLockKeyWorkaround = false;
  // An enabled client gets no events from polling, so the second stroke turns the lock back
  // without adding records.
  mpHandler->SetClientEnabled(mClient, true);
  PressAndPoll(DIK_CAPITAL, true);
  PressAndPoll(DIK_CAPITAL, false);

  const std::vector<TRecordedKey> Expected =
  {
    {K::kKeyCapital, 0, kDown}, {K::kKeyCapital, 0, kUp},
    {K::kKeyCapital, 0, kDown}, {K::kKeyCapital, 0, kUp}
  };
  EXPECT_EQ(mpRecorder->mKeys, Expected);
}

TEST_F(KeyboardWindowsTest, DataBufferedBeforeAnActivationOnlySetsTheState)
{
  StartDevice();
  // Sent without a poll, so the press stays in the device's buffer. The sleep after the wait makes
  // the activation clearly later than the key's time stamp.
  SSendScanCode(DIK_B, true);
  WaitForDeviceState(DIK_B, true);
  ::Sleep(30);

  // The event is given straight to the handler, not through the queue, while the TPtr keeps it
  // alive for the call.
  const TPtr<TApplicationEvent> pActivated(new TAppActivatedEvent());
  mpHandler->HandleEvent(pActivated.Object());
  mpHandler->PollKeyboard();
  EXPECT_TRUE(mpRecorder->mKeys.empty());
  EXPECT_EQ(mpHandler->KeyState()[DIK_B], 0x80);
  // B counts as reported although no down event was sent. That is why its release below gives an
  // up event without a down before it.
  EXPECT_EQ(mpHandler->ReportedKeyState()[DIK_B], 0x80);

  PressAndPoll(DIK_B, false);
  const std::vector<TRecordedKey> Expected = {{K::kKeyB, 0, kUp}};
  EXPECT_EQ(mpRecorder->mKeys, Expected);
}

TEST_F(KeyboardWindowsTest, IgnoreTimeHoldsAcrossTheClockWrap)
{
  mpHandler->SetIgnoreKeyDataBefore(0xFFFFFFF0u);
  // 0xFFFFFFE0 is 16 ms older than the ignore time 0xFFFFFFF0: the press enters the key state but
  // gives no event.
  Process({SElement(DIK_C, true, 0xFFFFFFE0u)});
  EXPECT_TRUE(mpRecorder->mKeys.empty());
  EXPECT_EQ(mpHandler->KeyState()[DIK_C], 0x80);

  // Stamped just after timeGetTime wrapped: newer than the ignore time.
  Process({SElement(DIK_C, false, 0x00000010u)});
  // In 32 bits 0x10 minus 0xFFFFFFF0 is 0x20, so the release is 32 ms newer. A plain less-than
  // would take 0x10 for older and lose the up event.
  const std::vector<TRecordedKey> Expected = {{K::kKeyC, 0, kUp}};
  EXPECT_EQ(mpRecorder->mKeys, Expected);
}

TEST_F(KeyboardWindowsTest, EnabledClientGetsNoDirectInputEvents)
{
  StartDevice();
  mpHandler->SetClientEnabled(mClient, true);
  EXPECT_TRUE(mpHandler->ClientIsEnabled(mClient));
  PressAndPoll(DIK_E, true);
  PressAndPoll(DIK_E, false);
  EXPECT_TRUE(mpRecorder->mKeys.empty());

  // Disabling the client must bring the events back without acquiring the device again.
  mpHandler->SetClientEnabled(mClient, false);
  EXPECT_FALSE(mpHandler->ClientIsEnabled(mClient));
  PressAndPoll(DIK_E, true);
  PressAndPoll(DIK_E, false);
  const std::vector<TRecordedKey> Expected = {{K::kKeyE, 0, kDown}, {K::kKeyE, 0, kUp}};
  EXPECT_EQ(mpRecorder->mKeys, Expected);
}

// Under layouts with AltGr, Windows puts a left Control press in front of the right Alt press. The
// cases vary the system version, the preference and the time between the two presses.
TEST_F(KeyboardWindowsTest, AltGrDropsTheControlPressWindowsAdds)
{
  struct TCase
  {
    const char* mpName;
    bool mVista;
    bool mRightSideMappable;
    DWORD mGap;
    std::vector<TRecordedKey> mExpected;
  };
  const int kControl = K::kControl;
  const int kAlt = K::kAlt;
  // Only the first case drops the Control. Its down event is already out when the Alt arrives, so
  // an up event takes it back and the right Alt comes with no modifiers. With 25 ms between the
  // presses, on XP, or without mappable right-side keys the Control stays; in the last of these
  // the right Alt also counts as a modifier, giving kControl | kAlt.
  const TCase Cases[] =
  {
    {"Vista, mappable", true, true, 5,
      {{K::kKeyLControl, kControl, kDown}, {K::kKeyLControl, kControl, kUp},
        {K::kKeyRAlt, 0, kDown}}},
    {"Vista, mappable, 25 ms apart", true, true, 25,
      {{K::kKeyLControl, kControl, kDown}, {K::kKeyRAlt, kControl, kDown}}},
    {"Vista, not mappable", true, false, 5,
      {{K::kKeyLControl, kControl, kDown}, {K::kKeyRAlt, kControl | kAlt, kDown}}},
    {"XP, mappable", false, true, 5,
      {{K::kKeyLControl, kControl, kDown}, {K::kKeyRAlt, kControl, kDown}}},
  };

  // Each batch is stamped 100 ms after the one before, starting at Start + 100. All elements are
  // so newer than the ignore time, and even the 25 ms gap ends before the next batch.
  const DWORD Start = ::timeGetTime();
  mpHandler->SetIgnoreKeyDataBefore(Start);
  DWORD Time = Start;
  for (const TCase& Case : Cases)
  {
    SCOPED_TRACE(Case.mpName);
    TWinKeyboardHandler::SSetVistaOrLaterQuery(Case.mVista ? SSystemSeesVistaOrLater :
      SSystemSeesXp);
    mpPrefs->mUseRightSideModifiersAsMappableKeys = Case.mRightSideMappable;
    // Also removes the events from the previous case's releases, which are not compared.
    mpRecorder->mKeys.clear();

    Time += 100;
    Process({SElement(DIK_LCONTROL, true, Time), SElement(DIK_RMENU, true, Time + Case.mGap)});
    EXPECT_EQ(mpRecorder->mKeys, Case.mExpected);

    Time += 100;
    // Lets both keys go, so that the next case starts with no modifier held.
    Process({SElement(DIK_RMENU, false, Time), SElement(DIK_LCONTROL, false, Time)});
  }
}

TEST_F(KeyboardWindowsTest, StuckModifierIsReleasedAfter120Polls)
{
  StartDevice();
  mpHandler->SetIgnoreKeyDataBefore(::timeGetTime());
  // The press exists only in the handler; the device shows the shift as up. That is the mismatch
  // the following polls count. The stamp is made newer than the ignore time.
  Process({SElement(DIK_LSHIFT, true, ::timeGetTime() + 1)});
  ASSERT_EQ(mpHandler->KeyState()[DIK_LSHIFT], 0x80);
  mpRecorder->mKeys.clear();

  // Starts at 1 and so polls once less than the limit: with 120, the shift is still down after 119
  // polls and goes up with the next.
  for (int Poll = 1; Poll < TWinKeyboardHandler::kModifierMismatchPolls; ++Poll)
  {
    mpHandler->PollKeyboard();
  }
  EXPECT_EQ(mpHandler->KeyState()[DIK_LSHIFT], 0x80);
  mpHandler->PollKeyboard();
  EXPECT_EQ(mpHandler->KeyState()[DIK_LSHIFT], 0);
  EXPECT_EQ(mpHandler->ReportedKeyState()[DIK_LSHIFT], 0);
  // The release is silent: both states are cleared, but no key up event is sent.
  EXPECT_TRUE(mpRecorder->mKeys.empty());
}

TEST_F(KeyboardWindowsTest, UnknownKeyIsLoggedOnPressOnly)
{
  const std::string Line = "Unknown DirectInput key pressed. ScanCode:'0x67'";
  // The log may already hold this line, so the test compares counts instead of looking for the
  // text.
  const int Before = SCount(SLogText(), Line);
  const DWORD Now = ::timeGetTime();
  mpHandler->SetIgnoreKeyDataBefore(Now);
  // F16's scan code: no code of the toolkit.
  const int kF16 = 0x67;
  Process({SElement(kF16, true, Now + 1), SElement(kF16, false, Now + 2)});
  // Two elements but one new line: the release adds none.
  EXPECT_EQ(SCount(SLogText(), Line), Before + 1);
  EXPECT_TRUE(mpRecorder->mKeys.empty());
}

TEST_F(KeyboardWindowsTest, KeyQueriesAskTheFirstDirectInputKeyOfACode)
{
  StartDevice();
  // No PollKeyboard follows the presses in this test, so the queries have to answer without one.
  SSendScanCode(DIK_APOSTROPHE, true);
  WaitForDeviceState(DIK_APOSTROPHE, true);
  EXPECT_TRUE(mpHandler->KeyIsDown(K::kKeyApostrophe));
  SSendScanCode(DIK_LSHIFT, true);
  WaitForDeviceState(DIK_LSHIFT, true);

  TKeyboardState State;
  mpHandler->PressedKeys(State);
  const TList<TKeyboardKey::TScanCode> Pressed = State.PressedKeys();
  // The apostrophe and the left shift and nothing else: DIK_COLON, which shares the apostrophe's
  // code, must not add an entry.
  ASSERT_EQ(Pressed.Size(), 2);
  EXPECT_TRUE(State.IsKeyDown(K::kKeyApostrophe));
  EXPECT_TRUE(State.IsKeyDown(K::kKeyLShift));
  EXPECT_EQ(TWinKeyboardHandler::ModifierKeys(), K::kShift);

  // The keys were pressed in the system's input, so they are let go here; otherwise later tests
  // would start with them held.
  SSendScanCode(DIK_LSHIFT, false);
  WaitForDeviceState(DIK_LSHIFT, false);
  SSendScanCode(DIK_APOSTROPHE, false);
  WaitForDeviceState(DIK_APOSTROPHE, false);
  EXPECT_FALSE(mpHandler->KeyIsDown(K::kKeyApostrophe));
}

TEST_F(KeyboardWindowsTest, FocusedClientIsTheNewestUsableOne)
{
  const HWND Other = ::CreateWindowExW(0, L"MorvexKeyboardTest", L"Other",
    WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, mFrame, nullptr, ::GetModuleHandleW(nullptr),
    nullptr);
  const TWinKeyboardHandler::TClient OtherClient(TWeakPtr<TWindow>(), Other);
  const TWinKeyboardHandler::TClient FrameClient(TWeakPtr<TWindow>(), mFrame);
  // The order of registration is now mChild, from SetUp, then the frame, then Other.
  mpHandler->RegisterClient(FrameClient);
  mpHandler->RegisterClient(OtherClient);

  ::SetFocus(mChild);
  // The focus decides here, not the order: mChild is the oldest of the three clients.
  EXPECT_EQ(mpHandler->FocusedClient().mClientHandle, mChild);
  ::SetFocus(Other);
  EXPECT_EQ(mpHandler->FocusedClient().mClientHandle, Other);

  // Disabled or hidden: the foreground window's client instead.
  ::EnableWindow(Other, FALSE);
  EXPECT_EQ(mpHandler->FocusedClient().mClientHandle, mFrame);
  ::EnableWindow(Other, TRUE);
  ::ShowWindow(Other, SW_HIDE);
  EXPECT_EQ(mpHandler->FocusedClient().mClientHandle, mFrame);

  mpHandler->UnregisterClient(FrameClient);
  // mChild is still registered and visible, but it has neither the focus nor the foreground. Other
  // is hidden, so no client is left to name.
  EXPECT_EQ(mpHandler->FocusedClient().mClientHandle, nullptr);
  mpHandler->UnregisterClient(OtherClient);
  ::DestroyWindow(Other);
}

TEST_F(KeyboardWindowsTest, PluginServerWindowsReadInTheBackground)
{
  WNDCLASSW Class = {};
  Class.lpfnWndProc = STestWindowProc;
  Class.hInstance = ::GetModuleHandleW(nullptr);
  // Apart from its title, the class name is what sets this window apart from the ordinary one
  // below; both are unshown popups without a parent.
  Class.lpszClassName = L"Morvex2 Plugin Server PlugWindow";
  ::RegisterClassW(&Class);
  const HWND Server = ::CreateWindowExW(0, Class.lpszClassName, L"Server", WS_POPUP, 0, 0,
    10, 10, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  const HWND Ordinary = ::CreateWindowExW(0, L"MorvexKeyboardTest", L"Ordinary", WS_POPUP,
    0, 0, 10, 10, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Both checks are preconditions: with one of the windows in front, the results below would say
  // nothing about background reading.
  ASSERT_NE(::GetForegroundWindow(), Server);
  ASSERT_NE(::GetForegroundWindow(), Ordinary);

  // Foreground reading needs the window in front; the server window is
  // never asked for it.
  EXPECT_TRUE(mpHandler->AcquireForClient(
    TWinKeyboardHandler::TClient(TWeakPtr<TWindow>(), Server), false));
  // The ordinary window fails with false and succeeds with true below, so it needs the explicit
  // request for background reading that the server window does without.
  EXPECT_FALSE(mpHandler->AcquireForClient(
    TWinKeyboardHandler::TClient(TWeakPtr<TWindow>(), Ordinary), false));
  EXPECT_TRUE(mpHandler->AcquireForClient(
    TWinKeyboardHandler::TClient(TWeakPtr<TWindow>(), Ordinary), true));

  ::DestroyWindow(Ordinary);
  ::DestroyWindow(Server);
  ::UnregisterClassW(Class.lpszClassName, ::GetModuleHandleW(nullptr));
}
