#pragma once

#include "Framework/Application/Source/ApplicationEvent.h"
#include "Framework/CoreTypes/Source/Array.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/TimeStamp.h"

#include <string>

// One of the toolkit's clipboards. Copy and paste inside the instance work
// on the internal buffer alone; the desktop is met only at the edges of the
// instance's activity: the owning clipboard publishes its text when the
// focus goes to another program, and each clipboard fetches the desktop's
// text when the focus comes back. GUI thread only.
class TClipboard : public TApplicationEventListener
{
public:
  enum TKind
  {
    // Plain text.
    kSystemClipboard = 0,
    // XML documents whose root element has the clipboard's name.
    kNamedClipboard = 1,
    // The name of a temporary file that the clipboard made itself and
    // deletes when it dies.
    kPrivateClipboard = 2
  };

  enum { kNumberOfFormats = 4 };

  // The current context's system clipboard; null without the globals.
  static TClipboard* SSystemClipboard();

  TClipboard(int Kind, const TString& Name);
  ~TClipboard() override;

  int Kind() const { return mKind; }
  const TString& Name() const { return mName; }
  // Restarted whenever the content changes.
  const TTimeStamp& TimeStamp() const { return mTimeStamp; }

  // Makes this clipboard the owner of the instance's content and sends a
  // TClipboardContentChangedEvent at once.
  void SetText(const TString& Text);
  void GetText(TString& Text) const;
  bool HasContent() const;

  // Private clipboard only: makes a new empty file in the process's
  // temporary folder, sets its name as the content and answers it (empty
  // when no file could be made). The file made before goes at once.
  TString CreateTemporaryFile();

  // The platform's exchange (ClipboardX11.cpp): publishes the format's
  // content (on X11 cut buffer 0, and the CLIPBOARD and PRIMARY selections
  // for the application window), and fetches the desktop's text. Fetching
  // answers whether new content is stored now; a request to another
  // program's PRIMARY answers false and the text follows with its
  // SelectionNotify.
  void CopyToPlatformClipboard(int Format);
  bool CopyFromPlatformClipboard(int Format);

  // White space (CR and LF included), then "<?xml".
  static bool SIsXmlText(const TString& Text);
  // Stores received bytes (cut at the first zero byte) into the buffer when
  // they suit the kind: kind 0 takes only non-XML text, kind 1 only XML
  // whose root element is Name. EncodingAtom tells UTF8_STRING from STRING.
  static bool SStoreReceivedText(const TArray<char>& Bytes, unsigned long EncodingAtom,
    TArray<char>& TargetBuffer, int Kind, const TString& Name);

  // Answers 4: general events.
  int HandledEventTypes() const override;
  // Activation fetches, deactivation publishes the owner's content; always
  // passes the event on.
  bool HandleEvent(TApplicationEvent* pEvent) override;

private:
  // The X11 selection handlers store what other programs send.
  friend class TClipboardImpl;

  void DeleteOwnTemporaryFile();

  int mKind;
  TString mName;
  TTimeStamp mTimeStamp;
  TArray<char> mBuffers[kNumberOfFormats];
  // The file CreateTemporaryFile made; the only file the clipboard deletes.
  TString mOwnTemporaryFile;
};

// The clipboards of one instance context.
class TClipboardGlobals : public TSingleton<TClipboardGlobals>
{
public:
  TClipboardGlobals();
  ~TClipboardGlobals() override;

  int mCurrentFormat;
  // The clipboard whose content was set last inside the instance and not
  // yet published.
  TClipboard* mpOwner;
  int mOwnerFormat;
  // Not used by the X11 exchange.
  int mUnusedFormatId;
  TPtr<TClipboard> mpSystemClipboard;
  TPtr<TClipboard> mpPrivateClipboard;
  TList<TPtr<TClipboard> > mNamedClipboards;
};

// The names of the XML clipboards each context makes.
extern TList<TString> gClipboardNames;

// The clipboard's atoms, interned by gClipboardInit; 0 where the server has
// none. Without APP_SELECTION or CLIPBOARD no text is exchanged with X11;
// without UTF8_STRING text goes as STRING in ISO 8859-1.
extern unsigned long gClipboardAtomAPP_SELECTION;
extern unsigned long gClipboardAtomCLIPBOARD;
extern unsigned long gClipboardAtomUTF8_STRING;
extern unsigned long gClipboardAtomTARGETS;

// Graphics start-up and shut-down: the atoms and the context's globals.
void gClipboardInit();
void gClipboardExit();

// The platform's part of the start-up (ClipboardX11.cpp): interns the atoms
// when there is a display, logging those the server does not have.
void gClipboardPlatformInit();

// Makes a new empty file whose path starts with rPath and ends in a part
// that makes the name unique, closes it and sets rPath to it
// (ClipboardLinux.cpp); false when no file could be made.
bool gClipboardCreateUniqueFile(std::string& rPath);
