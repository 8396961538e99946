#include "Framework/Application/Source/Clipboard.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>

#include <unistd.h>

TList<TString> gClipboardNames;

// Process-wide: interned again, with the same values, by every instance.
unsigned long gClipboardAtomAPP_SELECTION = 0;
unsigned long gClipboardAtomCLIPBOARD = 0;
unsigned long gClipboardAtomUTF8_STRING = 0;
unsigned long gClipboardAtomTARGETS = 0;

namespace
{
  bool SCanExchange()
  {
    return gClipboardAtomAPP_SELECTION != 0 && gClipboardAtomCLIPBOARD != 0;
  }

  Window SApplicationWindow()
  {
    return (Window)(std::uintptr_t)TSystem::ApplicationHandle();
  }

  // The atom text travels as: UTF8_STRING, or STRING in ISO 8859-1.
  Atom STextAtom()
  {
    return gClipboardAtomUTF8_STRING ? (Atom)gClipboardAtomUTF8_STRING : XA_STRING;
  }

  TClipboardGlobals* SGlobals()
  {
    return TSingleton<TClipboardGlobals>::SInstance();
  }

  int SCurrentFormat()
  {
    TClipboardGlobals* pGlobals = SGlobals();
    return pGlobals ? pGlobals->mCurrentFormat : 0;
  }

  void SSendContentChanged()
  {
    if (TApplicationEventQueue* pQueue = TApplicationEventQueue::SInstance())
    {
      pQueue->SendEvent(new TClipboardContentChangedEvent());
    }
  }

  // Whether asking PRIMARY's owner for the target was refused as a bad atom.
  bool SConvertPrimaryFails(Display* pDisplay, Atom Target, Window Requestor)
  {
    const TXErrorTrap Trap;
    ::XConvertSelection(pDisplay, XA_PRIMARY, Target, (Atom)gClipboardAtomAPP_SELECTION,
      Requestor, CurrentTime);
    ::XSync(pDisplay, False);
    return Trap.ErrorOccurred(BadAtom);
  }

  void SLogMissingAtom(const char* pMessage)
  {
    if (TLog* pLog = TLog::SLog())
    {
      pLog->AddLineNoVarArgs("GraphPort", pMessage);
    }
  }
}

// -------------------------------------------------------------------------------------------------

TClipboard* TClipboard::SSystemClipboard()
{
  TClipboardGlobals* pGlobals = SGlobals();
  return pGlobals ? pGlobals->mpSystemClipboard.Object() : nullptr;
}

TClipboard::TClipboard(int Kind, const TString& Name)
  : mKind(Kind), mName(Name)
{
}

TClipboard::~TClipboard()
{
  if (mKind == kPrivateClipboard)
  {
    DeleteOwnTemporaryFile();
  }
}

void TClipboard::SetText(const TString& Text)
{
  const int Format = SCurrentFormat();
  Text.CreateCStringArray(mBuffers[Format], TString::kUtf8);
  if (TClipboardGlobals* pGlobals = SGlobals())
  {
    pGlobals->mpOwner = this;
    pGlobals->mOwnerFormat = Format;
  }
  mTimeStamp.Start();
  SSendContentChanged();
}

void TClipboard::GetText(TString& Text) const
{
  Text.SetFromCStringArray(mBuffers[SCurrentFormat()], TString::kUtf8);
}

bool TClipboard::HasContent() const
{
  return !mBuffers[SCurrentFormat()].IsEmpty();
}

TString TClipboard::CreateTemporaryFile()
{
  if (mKind != kPrivateClipboard)
  {
    return TString();
  }
  std::string Path = gTempDir().Path().StdCString(TString::kFileSystemEncoding) +
    "Clipboard-XXXXXX";
  const int Descriptor = ::mkstemp(Path.data());
  if (Descriptor < 0)
  {
    return TString();
  }
  ::close(Descriptor);

  DeleteOwnTemporaryFile();
  mOwnTemporaryFile = TString(Path.c_str(), TString::kFileSystemEncoding);
  SetText(mOwnTemporaryFile);
  return mOwnTemporaryFile;
}

void TClipboard::DeleteOwnTemporaryFile()
{
  // Whatever the content names, only the file made here is ours to delete.
  if (mOwnTemporaryFile.IsEmpty())
  {
    return;
  }
  TFile File(mOwnTemporaryFile, TByteOrder::kSystemByteOrder);
  if (File.Exists())
  {
    File.Unlink();
  }
  mOwnTemporaryFile.Empty();
}

void TClipboard::CopyToPlatformClipboard(int Format)
{
  Display* pDisplay = gXDisplay();
  if (!SCanExchange() || mKind == kPrivateClipboard || pDisplay == nullptr)
  {
    return;
  }

  try
  {
    TString Text;
    Text.SetFromCStringArray(mBuffers[Format], TString::kUtf8);
    TArray<char> Bytes;
    Text.CreateCStringArray(Bytes, gClipboardAtomUTF8_STRING ? "UTF-8" : "iso8859-1");

    // The host may have destroyed the application window meanwhile.
    const TXErrorTrap Trap;
    ::XStoreBytes(pDisplay, Bytes.FirstRead(), Bytes.Size());
    if (const Window ApplicationWindow = SApplicationWindow())
    {
      ::XSetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD, ApplicationWindow,
        CurrentTime);
      ::XGetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD);
      ::XSetSelectionOwner(pDisplay, XA_PRIMARY, ApplicationWindow, CurrentTime);
      ::XGetSelectionOwner(pDisplay, XA_PRIMARY);
    }
    ::XSync(pDisplay, False);
  }
  catch (const TOutOfMemoryException&)
  {
    // The desktop keeps what it had.
  }
}

bool TClipboard::CopyFromPlatformClipboard(int Format)
{
  Display* pDisplay = gXDisplay();
  if (!SCanExchange() || mKind == kPrivateClipboard || pDisplay == nullptr)
  {
    return false;
  }

  const Window Owner = ::XGetSelectionOwner(pDisplay, XA_PRIMARY);
  const Window ApplicationWindow = SApplicationWindow();
  if (Owner != 0 && ApplicationWindow != 0 && Owner != ApplicationWindow)
  {
    // Another program holds PRIMARY: its text arrives with the
    // SelectionNotify, for the system clipboard.
    if (mKind != kSystemClipboard)
    {
      return false;
    }
    if (!SConvertPrimaryFails(pDisplay, STextAtom(), ApplicationWindow))
    {
      return false;
    }
    if (STextAtom() != XA_STRING && !SConvertPrimaryFails(pDisplay, XA_STRING, ApplicationWindow))
    {
      return false;
    }
  }

  int NumberOfBytes = 0;
  char* pBytes = ::XFetchBytes(pDisplay, &NumberOfBytes);
  if (pBytes == nullptr)
  {
    return false;
  }
  bool Stored = false;
  if (NumberOfBytes > 0)
  {
    try
    {
      TArray<char> Bytes(NumberOfBytes);
      std::memcpy(Bytes.FirstWrite(), pBytes, (size_t)NumberOfBytes);
      Stored = SStoreReceivedText(Bytes, STextAtom(), mBuffers[Format], mKind, mName);
    }
    catch (const TOutOfMemoryException&)
    {
      Stored = false;
    }
  }
  ::XFree(pBytes);
  if (Stored)
  {
    mTimeStamp.Start();
  }
  return Stored;
}

bool TClipboard::SIsXmlText(const TString& Text)
{
  static const char kXmlStart[] = "<?xml";
  const int Size = Text.Size();
  int Index = 0;
  while (Index < Size && (std::iswspace((wint_t)Text[Index]) || Text[Index] == u'\r' ||
    Text[Index] == u'\n'))
  {
    ++Index;
  }
  for (int Char = 0; kXmlStart[Char] != 0; ++Char, ++Index)
  {
    if (Index >= Size || Text[Index] != (char16_t)kXmlStart[Char])
    {
      return false;
    }
  }
  return true;
}

bool TClipboard::SStoreReceivedText(const TArray<char>& Bytes, unsigned long EncodingAtom,
  TArray<char>& TargetBuffer, int Kind, const TString& Name)
{
  try
  {
    // SetFromCStringArray stops at the first zero byte.
    TString Text;
    const bool IsUtf8 = gClipboardAtomUTF8_STRING != 0 && EncodingAtom == gClipboardAtomUTF8_STRING;
    Text.SetFromCStringArray(Bytes, IsUtf8 ? "UTF-8" : "iso8859-1");
    TArray<char> Utf8Bytes;
    Text.CreateCStringArray(Utf8Bytes, TString::kUtf8);

    const bool IsXml = SIsXmlText(Text);
    if (Kind == kSystemClipboard && !IsXml)
    {
      TargetBuffer = Utf8Bytes;
      return true;
    }
    if (Kind == kNamedClipboard && IsXml)
    {
      TString RootName, ErrorText;
      int Version = 0;
      if (TDocumentNode::SReadRootNameAndVersion(Utf8Bytes, RootName, Version, ErrorText) &&
        RootName == Name)
      {
        TargetBuffer = Utf8Bytes;
        return true;
      }
    }
    return false;
  }
  catch (const TOutOfMemoryException&)
  {
    return false;
  }
}

void TClipboard::SHandleSelectionNotify(const XEvent& Event)
{
  const XSelectionEvent& rNotify = Event.xselection;
  Display* pDisplay = gXDisplay();
  if (!SCanExchange() || rNotify.property == None || pDisplay == nullptr)
  {
    return;
  }
  const Atom Property = (Atom)gClipboardAtomAPP_SELECTION;

  TArray<char> Bytes;
  Atom Type = None;
  {
    const TXErrorTrap Trap;
    int Format = 0;
    unsigned long Items = 0, BytesLeft = 0;
    unsigned char* pData = nullptr;
    if (::XGetWindowProperty(pDisplay, rNotify.requestor, Property, 0, 0, False,
      AnyPropertyType, &Type, &Format, &Items, &BytesLeft, &pData) != Success)
    {
      return;
    }
    if (pData)
    {
      ::XFree(pData);
      pData = nullptr;
    }
    if (Type == None)
    {
      return;
    }
    unsigned long Ignored = 0;
    if (::XGetWindowProperty(pDisplay, rNotify.requestor, Property, 0,
      (long)((BytesLeft + 3) / 4), False, AnyPropertyType, &Type, &Format, &Items, &Ignored,
      &pData) != Success)
    {
      return;
    }
    // Text comes in 8-bit items; anything else holds no text for us.
    if (Type == None || Format != 8 || Items == 0 || pData == nullptr)
    {
      if (pData)
      {
        ::XFree(pData);
      }
      if (Type != None)
      {
        ::XDeleteProperty(pDisplay, rNotify.requestor, Property);
      }
      ::XSync(pDisplay, False);
      return;
    }

    // The next fetch from the cut buffer finds the same text.
    ::XStoreBytes(pDisplay, (const char*)pData, (int)Items);
    ::XDeleteProperty(pDisplay, rNotify.requestor, Property);
    try
    {
      Bytes.SetSize((int)Items);
      std::memcpy(Bytes.FirstWrite(), pData, Items);
    }
    catch (const TOutOfMemoryException&)
    {
      Bytes.Empty();
    }
    ::XFree(pData);
    ::XSync(pDisplay, False);
  }

  TClipboardGlobals* pGlobals = SGlobals();
  if (pGlobals == nullptr || Bytes.IsEmpty())
  {
    return;
  }
  const int Format = pGlobals->mCurrentFormat;
  TList<TClipboard*> Candidates;
  for (const TPtr<TClipboard>& pNamed : pGlobals->mNamedClipboards)
  {
    Candidates.Append(pNamed.Object());
  }
  Candidates.Append(pGlobals->mpSystemClipboard.Object());
  for (TClipboard* pClipboard : Candidates)
  {
    if (pClipboard && SStoreReceivedText(Bytes, Type, pClipboard->mBuffers[Format],
      pClipboard->mKind, pClipboard->mName))
    {
      pClipboard->mTimeStamp.Start();
      SSendContentChanged();
      return;
    }
  }
}

void TClipboard::SHandleSelectionRequest(const XEvent& Event)
{
  const XSelectionRequestEvent& rRequest = Event.xselectionrequest;
  Display* pDisplay = gXDisplay();
  if (pDisplay == nullptr)
  {
    return;
  }

  XEvent Reply;
  std::memset(&Reply, 0, sizeof(Reply));
  XSelectionEvent& rNotify = Reply.xselection;
  rNotify.type = SelectionNotify;
  rNotify.serial = rRequest.serial;
  rNotify.send_event = True;
  rNotify.display = rRequest.display;
  rNotify.requestor = rRequest.requestor;
  rNotify.selection = rRequest.selection;
  rNotify.target = rRequest.target;
  rNotify.time = CurrentTime;
  rNotify.property = None;

  // The requestor is another program's window and may be gone already.
  const TXErrorTrap Trap;
  if (rRequest.target == XA_STRING ||
    (gClipboardAtomUTF8_STRING != 0 && rRequest.target == gClipboardAtomUTF8_STRING))
  {
    // Sent as stored: a STRING request gets UTF-8 while UTF8_STRING exists.
    int NumberOfBytes = 0;
    char* pBytes = ::XFetchBytes(pDisplay, &NumberOfBytes);
    if (pBytes && NumberOfBytes > 0)
    {
      ::XChangeProperty(pDisplay, rRequest.requestor, rRequest.property, rRequest.target, 8,
        PropModeReplace, (const unsigned char*)pBytes, NumberOfBytes);
      rNotify.property = rRequest.property;
    }
    if (pBytes)
    {
      ::XFree(pBytes);
    }
  }
  else if (gClipboardAtomTARGETS != 0 && rRequest.target == gClipboardAtomTARGETS)
  {
    // Xlib takes 32-bit items as longs.
    long Targets[2];
    int NumberOfTargets = 0;
    if (gClipboardAtomUTF8_STRING != 0)
    {
      Targets[NumberOfTargets++] = (long)gClipboardAtomUTF8_STRING;
    }
    Targets[NumberOfTargets++] = (long)XA_STRING;
    ::XChangeProperty(pDisplay, rRequest.requestor, rRequest.property, XA_ATOM, 32,
      PropModeReplace, (const unsigned char*)Targets, NumberOfTargets);
    rNotify.property = rRequest.property;
  }
  ::XSendEvent(pDisplay, rRequest.requestor, False, 0, &Reply);
  ::XSync(pDisplay, False);
}

int TClipboard::HandledEventTypes() const
{
  return TApplicationEvent::kGenericEvent;
}

bool TClipboard::HandleEvent(TApplicationEvent* pEvent)
{
  if (pEvent == nullptr)
  {
    return true;
  }
  if (dynamic_cast<TAppActivatedEvent*>(pEvent))
  {
    if (CopyFromPlatformClipboard(SCurrentFormat()))
    {
      SSendContentChanged();
    }
  }
  else if (dynamic_cast<TAppDeactivatedEvent*>(pEvent))
  {
    TClipboardGlobals* pGlobals = SGlobals();
    if (pGlobals && pGlobals->mpOwner == this)
    {
      CopyToPlatformClipboard(pGlobals->mOwnerFormat);
      pGlobals->mpOwner = nullptr;
    }
  }
  return true;
}

// -------------------------------------------------------------------------------------------------

TClipboardGlobals::TClipboardGlobals()
  : mCurrentFormat(0), mpOwner(nullptr), mOwnerFormat(0), mUnusedFormatId(-1)
{
  mpSystemClipboard = new TClipboard(TClipboard::kSystemClipboard, TString());
  mpPrivateClipboard = new TClipboard(TClipboard::kPrivateClipboard, TString());
  if (!mpSystemClipboard->CopyFromPlatformClipboard(mCurrentFormat))
  {
    mpPrivateClipboard->CopyFromPlatformClipboard(mCurrentFormat);
  }
  for (const TString& Name : gClipboardNames)
  {
    TPtr<TClipboard> pClipboard(new TClipboard(TClipboard::kNamedClipboard, Name));
    mNamedClipboards.Append(pClipboard);
    pClipboard->CopyFromPlatformClipboard(mCurrentFormat);
  }
}

TClipboardGlobals::~TClipboardGlobals()
{
  mpOwner = nullptr;
}

// -------------------------------------------------------------------------------------------------

void gClipboardInit()
{
  if (Display* pDisplay = gXDisplay())
  {
    gClipboardAtomAPP_SELECTION = ::XInternAtom(pDisplay, "APP_SELECTION", False);
    if (!gClipboardAtomAPP_SELECTION)
    {
      SLogMissingAtom("Clipboard: APP_SELECTION atom not available. "
        "System clipboard support is disabled!");
    }
    gClipboardAtomCLIPBOARD = ::XInternAtom(pDisplay, "CLIPBOARD", False);
    if (!gClipboardAtomCLIPBOARD)
    {
      SLogMissingAtom("Clipboard: CLIPBOARD atom not available. "
        "System clipboard support is disabled!");
    }
    gClipboardAtomUTF8_STRING = ::XInternAtom(pDisplay, "UTF8_STRING", False);
    if (!gClipboardAtomUTF8_STRING)
    {
      SLogMissingAtom("Clipboard: UTF8_STRING atom not available "
        "(will use XA_STRING/iso8859-1 encoding)...");
    }
    gClipboardAtomTARGETS = ::XInternAtom(pDisplay, "TARGETS", False);
    if (!gClipboardAtomTARGETS)
    {
      SLogMissingAtom("Clipboard: TARGETS atom not available");
    }
  }
  TSingleton<TClipboardGlobals>::SCreate();
}

void gClipboardExit()
{
  gClipboardNames.Empty();
  TSingleton<TClipboardGlobals>::SDestroy();
}
