/*
 * Holds the instance's clipboards as UTF-8 byte buffers, one per format, and decides when they
 * meet the desktop. SetText fills the current format's buffer and records the clipboard as owner
 * in TClipboardGlobals; a later deactivation event publishes that owner's buffer and clears the
 * record, while an activation event fetches. SStoreReceivedText filters what comes in, by kind and
 * by whether the text is XML. The atoms have to be interned before the globals are created,
 * because the globals' constructor already fetches.
 */
#include "Framework/Application/Source/Clipboard.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Framework/CoreTypes/Source/Log.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Document/Source/DocumentNode.h"

#include <cwctype>
#include <string>

// Read once by each TClipboardGlobals constructor, so a name added later gets no clipboard in
// globals that already exist.
TList<TString> gClipboardNames;

// Process-wide: interned again, with the same values, by every instance.
unsigned long gClipboardAtomAPP_SELECTION = 0;
unsigned long gClipboardAtomCLIPBOARD = 0;
unsigned long gClipboardAtomUTF8_STRING = 0;
unsigned long gClipboardAtomTARGETS = 0;

namespace
{
  TClipboardGlobals* SGlobals()
  {
    return TSingleton<TClipboardGlobals>::SInstance();
  }

  // Without the globals this falls back to format 0, so text can still be set and read although no
  // owner is recorded.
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
  // Read once, so that the buffer written and mOwnerFormat agree: deactivation publishes this
  // buffer even if the current format has changed by then.
  const int Format = SCurrentFormat();
  Text.CreateCStringArray(mBuffers[Format], TString::kUtf8);
  if (TClipboardGlobals* pGlobals = SGlobals())
  {
    pGlobals->mpOwner = this;
    pGlobals->mOwnerFormat = Format;
  }
  mTimeStamp.Start();
  // Sent last, so that listeners already find the new text, owner and time stamp.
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
    "Clipboard-";
  if (!gClipboardCreateUniqueFile(Path))
  {
    return TString();
  }

  // The old file goes only once the new one exists; a failure above leaves the previous file and
  // content in place.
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

bool TClipboard::SIsXmlText(const TString& Text)
{
  static const char kXmlStart[] = "<?xml";
  const int Size = Text.Size();
  int Index = 0;
  // For "\r\n <?xml" the loop stops at index 3 and the five characters from there match; "<?xm"
  // runs out of text at index 4 and is no XML.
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
    // The test against 0 keeps an encoding of 0 from passing as UTF-8 when the atom was never
    // interned.
    const bool IsUtf8 = gClipboardAtomUTF8_STRING != 0 && EncodingAtom == gClipboardAtomUTF8_STRING;
    Text.SetFromCStringArray(Bytes, IsUtf8 ? "UTF-8" : "iso8859-1");
    TArray<char> Utf8Bytes;
    Text.CreateCStringArray(Utf8Bytes, TString::kUtf8);

    const bool IsXml = SIsXmlText(Text);
    if (Kind == kSystemClipboard && !IsXml)
    {
      // Stored as UTF-8 whatever encoding came in, since GetText decodes the buffer as UTF-8.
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
    // Reached by a private clipboard, by XML for the system clipboard and by a foreign root name;
    // the target buffer keeps its old content.
    return false;
  }
  catch (const TOutOfMemoryException&)
  {
    return false;
  }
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
    // False also covers text that is still on its way; SHandleSelectionNotify then sends the event
    // when it arrives.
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
      // Cleared so that the next deactivation does not publish the same text again over what other
      // programs have copied since.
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
  // Must come first: while the atoms are 0 the fetches in the globals' constructor return without
  // text.
  gClipboardPlatformInit();
  TSingleton<TClipboardGlobals>::SCreate();
}

void gClipboardExit()
{
  gClipboardNames.Empty();
  TSingleton<TClipboardGlobals>::SDestroy();
}
