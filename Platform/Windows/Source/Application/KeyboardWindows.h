#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/Application/Source/KeyboardKey.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include <cstdint>

class TKeyboardEvent;
class TWindow;

// The Windows keyboard: the system keyboard read as a buffered DirectInput
// device, polled once per GUI frame. Each change of a key becomes one
// TKeyboardEvent for the keyboard client that has the focus, unless that
// client wants text input (its key messages are then turned into events by
// the window procedure). Also answers the shared code's key-state and
// character questions and holds the tables between DirectInput keys,
// virtual keys and the toolkit's scan codes.
// One per storage context; GUI thread only. Logs as "KeyEventHandler".
class TWinKeyboardHandler : public TSingleton<TWinKeyboardHandler>,
  public TApplicationEventListener
{
public:
  enum
  {
    kBufferSize = 48,
    // Polls in a row with a buffered modifier the system does not see.
    kModifierMismatchPolls = 120,
    // A left Control press this close before a right Alt press is the one
    // Windows adds to AltGr.
    kAltGrControlMilliseconds = 20,
    kNoDirectInputKey = 255
  };

  // A window that takes keyboard input, and the native window that gets its
  // focus. Enabled: its keys come from window messages.
  class TClient
  {
  public:
    TClient();
    TClient(const TWeakPtr<TWindow>& pWindow, HWND Handle, bool IsEnabled = false);

    // Window and handle; the enabled flag is not compared.
    bool operator==(const TClient& Other) const;
    bool operator!=(const TClient& Other) const { return !(*this == Other); }

    TWeakPtr<TWindow> mClientWindow;
    HWND mClientHandle;
    bool mIsEnabled;
  };

  // Throws TReadableException when DirectInput or the keyboard device cannot
  // be made.
  TWinKeyboardHandler();
  ~TWinKeyboardHandler() override;

  void RegisterClient(const TClient& Client);
  // Every equal client.
  void UnregisterClient(const TClient& Client);
  bool ClientIsEnabled(const TClient& Client) const;
  // Clearing the flag takes the keys pressed meanwhile into the state
  // without events.
  void SetClientEnabled(const TClient& Client, bool IsEnabled);
  // The newest enabled, visible client with the focus, else the newest on
  // the foreground window; an empty client when none.
  TClient FocusedClient() const;

  // Sets the device up for the client: background mode when asked, for
  // child windows and for the product's plug-in server windows. True when
  // the device is acquired.
  bool AcquireForClient(const TClient& Client, bool Background);

  // One frame's key data into events.
  void PollKeyboard();
  // Treats the buffered elements as one poll would for this client.
  void ProcessKeyData(const TClient& Client, const DIDEVICEOBJECTDATA* pData, int Count);

  // Releases modifiers the buffered state holds but the system does not
  // after kModifierMismatchPolls polls, without events.
  void CheckModifierState();
  // The device's whole state, with the modifier keys from the system.
  void ReadKeyState(uint8_t (&rState)[256]);

  bool KeyIsDown(int ScanCode);
  void PressedKeys(TKeyboardState& rState);
  // Shift, Control and Alt as the system sees them; never Meta.
  static int ModifierKeys();
  // The character the key types in the thread's layout; 0 when none. Of two
  // DirectInput keys with one scan code, the one of the event being sent.
  static TUnicodeChar KeyCharacter(const TKeyboardKey& Key);

  // Sends an event the window procedure made from a key message.
  void SendKeyboardEvent(TKeyboardEvent* pEvent);

  // Where buffered elements start to give events (timeGetTime), and the
  // state as buffered and as last reported.
  uint32_t IgnoreKeyDataBefore() const { return mIgnoreKeyDataBefore; }
  void SetIgnoreKeyDataBefore(uint32_t Time) { mIgnoreKeyDataBefore = Time; }
  const uint8_t* KeyState() const { return mKeyState; }
  const uint8_t* ReportedKeyState() const { return mReportedKeyState; }

  // One modifier flag, from the system's asynchronous key state.
  static bool SModifierKeyIsDown(int Modifier);
  // The modifier flags of a DirectInput key state (no Meta).
  static int SModifiersFromKeyState(const uint8_t* pState);

  // The tables; built by the constructor (and by the first query without
  // a handler), any number of times.
  static void SBuildKeyCodeTables();
  // -1 for none.
  static int SKeyCodeOfDirectInputKey(int DirectInputKey);
  // kNoDirectInputKey for none.
  static int SDirectInputKeyOfKeyCode(int ScanCode);
  static TUnicodeChar SDirectInputKeyCharacter(int DirectInputKey, int Modifiers);
  // Key messages' virtual keys; -1 for none.
  static int SVirtualKeyToKeyCode(int VirtualKey);

  // Whether the system is Windows Vista or later (the AltGr correction);
  // null restores the system's answer.
  typedef bool (*TPVersionQuery)();
  static void SSetVistaOrLaterQuery(TPVersionQuery pQuery);
  // ToUnicodeEx as the characters ask it; null restores the system's.
  typedef int (WINAPI *TPToUnicodeEx)(UINT, UINT, const BYTE*, LPWSTR, int, UINT, HKL);
  static void SSetToUnicodeExFunc(TPToUnicodeEx pFunc);

  int HandledEventTypes() const override;
  bool HandleEvent(TApplicationEvent* pEvent) override;

private:
  void SyncKeyState();
  void Unacquire();
  void SendKeyEvent(const TClient& Client, int ScanCode, int Modifiers, int Type);

  IDirectInput8W* mpDirectInput;
  IDirectInputDevice8W* mpDevice;
  uint8_t mKeyState[256];
  uint8_t mReportedKeyState[256];
  DIDEVICEOBJECTDATA mLastKeyData;
  TList<TClient> mClients;
  bool mCooperativeLevelSet;
  bool mAcquired;
  TClient mCurrentClient;
  int mBackgroundMode;
  bool mCurrentFullscreen;
  uint32_t mIgnoreKeyDataBefore;
  bool mModifierMismatch;
  int mModifierMismatchCount;
};

// TWindow::IsModifierPressed on Windows: any of the flags held.
bool gWinIsModifierPressed(int Modifiers);

// The application start-up's keyboard step and its counterpart.
void gCreateWinKeyboardHandler();
void gDestroyWinKeyboardHandler();
