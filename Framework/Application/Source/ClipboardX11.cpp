/*
 * Exchanges clipboard text with other X11 programs through cut buffer 0 and the PRIMARY and
 * CLIPBOARD selections. Publishing writes the cut buffer and claims both selections; requests from
 * other programs are later answered from that cut buffer, not from the clipboards' own buffers.
 * Fetching reads the cut buffer directly unless another program owns PRIMARY. In that case the
 * owner is asked to put its text into the APP_SELECTION property of the application window, and
 * SHandleSelectionNotify collects it when the answer arrives.
 */
#include "Framework/Application/Source/ClipboardX11.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Graphics/Source/XDisplayX11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>

namespace
{
  bool SCanExchange()
  {
    // APP_SELECTION names the property that answers are written to and CLIPBOARD is one of the
    // selections claimed, so both are needed.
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
    // Xlib reports errors asynchronously. The trap has to stay alive across the XSync, which waits
    // until the server has processed the request and any error has come back.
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

void TClipboard::CopyToPlatformClipboard(int Format)
{
  Display* pDisplay = gXDisplay();
  if (!SCanExchange() || mKind == kPrivateClipboard || pDisplay == nullptr)
  {
    return;
  }

  try
  {
    // Both conversions come before the first X call, so running out of memory leaves the cut
    // buffer and the selections as they were.
    TString Text;
    Text.SetFromCStringArray(mBuffers[Format], TString::kUtf8);
    TArray<char> Bytes;
    Text.CreateCStringArray(Bytes, gClipboardAtomUTF8_STRING ? "UTF-8" : "iso8859-1");

    // The host may have destroyed the application window meanwhile.
    const TXErrorTrap Trap;
    ::XStoreBytes(pDisplay, Bytes.FirstRead(), Bytes.Size());
    // Without an application window only the cut buffer is written, as a selection needs a window
    // to own it.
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
  // With no owner, no window of our own, or our own window as the owner, the cut buffer below is
  // read at once.
  if (Owner != 0 && ApplicationWindow != 0 && Owner != ApplicationWindow)
  {
    // Another program holds PRIMARY: its text arrives with the
    // SelectionNotify, for the system clipboard.
    if (mKind != kSystemClipboard)
    {
      // The single answer is offered to the named clipboards as well when it arrives, so they need
      // no request of their own.
      return false;
    }
    // No refusal means the request is under way; nothing is stored yet, hence the false.
    if (!SConvertPrimaryFails(pDisplay, STextAtom(), ApplicationWindow))
    {
      return false;
    }
    // Skipped when the first attempt was already for STRING. If both targets are refused, the cut
    // buffer serves as the last source.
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
    // Caught here rather than further out, so that the buffer from Xlib is still freed below.
    try
    {
      TArray<char> Bytes(NumberOfBytes);
      std::memcpy(Bytes.FirstWrite(), pBytes, (size_t)NumberOfBytes);
      // A cut buffer carries no type, so its bytes are taken to be in the encoding that
      // CopyToPlatformClipboard writes.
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
    // No event is sent from here; HandleEvent does that when the answer is true.
    mTimeStamp.Start();
  }
  return Stored;
}

// -------------------------------------------------------------------------------------------------

void TClipboardImpl::SHandleSelectionNotify(const XEvent& Event)
{
  const XSelectionEvent& rNotify = Event.xselection;
  Display* pDisplay = gXDisplay();
  // A property of None is the owner's way of saying that it could not convert the selection.
  if (!SCanExchange() || rNotify.property == None || pDisplay == nullptr)
  {
    return;
  }
  const Atom Property = (Atom)gClipboardAtomAPP_SELECTION;

  TArray<char> Bytes;
  Atom Type = None;
  {
    // The trap covers this block only and is gone before clipboards are changed and listeners run.
    const TXErrorTrap Trap;
    int Format = 0;
    unsigned long Items = 0, BytesLeft = 0;
    unsigned char* pData = nullptr;
    // A read of length 0 returns no content but tells the type and, in BytesLeft, the full size.
    if (::XGetWindowProperty(pDisplay, rNotify.requestor, Property, 0, 0, False,
      AnyPropertyType, &Type, &Format, &Items, &BytesLeft, &pData) != Success)
    {
      return;
    }
    // Xlib can hand out a buffer even for an empty read; it has to go before the pointer is
    // reused.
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
    // The length counts 32-bit units and is rounded up: 10 bytes give (10 + 3) / 4 = 3 units,
    // enough for 12 bytes.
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
      // The requestor has to delete the property after reading it, even when the content is of no
      // use.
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
      // Empty bytes end the handling after the block, once the Xlib buffer has been freed.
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
  // The answer names no format, so the text goes into the one that is current on arrival.
  const int Format = pGlobals->mCurrentFormat;
  // Named clipboards take only XML with their own root name and the system clipboard takes only
  // other text. A document with root "A" thus goes to the clipboard named "A", or nowhere if there
  // is none.
  TList<TClipboard*> Candidates;
  for (const TPtr<TClipboard>& pNamed : pGlobals->mNamedClipboards)
  {
    Candidates.Append(pNamed.Object());
  }
  Candidates.Append(pGlobals->mpSystemClipboard.Object());
  for (TClipboard* pClipboard : Candidates)
  {
    // Type is what the owner really delivered, so an answer in STRING is decoded as ISO 8859-1
    // even if UTF8_STRING was requested.
    if (pClipboard && TClipboard::SStoreReceivedText(Bytes, Type, pClipboard->mBuffers[Format],
      pClipboard->mKind, pClipboard->mName))
    {
      pClipboard->mTimeStamp.Start();
      SSendContentChanged();
      return;
    }
  }
}

void TClipboardImpl::SHandleSelectionRequest(const XEvent& Event)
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
  // None means refusal. It stays for an unsupported target or an empty cut buffer, so the
  // requestor gets an answer in either case and does not wait in vain.
  rNotify.property = None;

  // The requestor is another program's window and may be gone already.
  const TXErrorTrap Trap;
  // The selection asked for is not examined: PRIMARY and CLIPBOARD give the same text.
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
      // Set only once the data is in the property, since the requestor reads it as soon as the
      // notification arrives.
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
    // The list has two entries with UTF-8 first, or STRING alone when there is no UTF8_STRING
    // atom.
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

// -------------------------------------------------------------------------------------------------

void gClipboardPlatformInit()
{
  // Without a display the atoms stay 0, which turns off the whole exchange through SCanExchange.
  if (Display* pDisplay = gXDisplay())
  {
    // False lets the server create an atom it does not know yet, so a result of 0 means that
    // interning failed.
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
}
