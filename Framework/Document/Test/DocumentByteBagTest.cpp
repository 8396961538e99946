/*
 * Exercises the document node that holds raw bytes: how it saves to XML and loads back, what its
 * change events show, how undo states restore it and how it is created by name. Small node classes
 * embed a bag in a real tree, so that saving, paths and undo run through the same calls a document
 * uses. A recorder observer copies what each event shows at the moment of delivery, because the
 * bag may have changed or died by the time a test looks. The fixture's environment starts the core
 * types, then the document library, and stops the library after the test body's own nodes are
 * gone. Byte strings are built and compared with explicit lengths, since zeros are ordinary
 * content here.
 */
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/CoreTypesInit.h"
#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentRoot.h"
#include "Framework/Document/Source/DocumentTypesInit.h"
#include "Framework/Document/Source/ObservableState.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Documents for the tests (global: their class names name their XML).

// A node with a text and a byte bag that is recorded for undo.
class TByteBagTestNode : public TDocumentNode
{
public:
  // The bag is created in the initializer because AddChild in the body registers the object that
  // mpBlob already points to.
  TByteBagTestNode() : mpBlob(new TDocumentByteBag())
  {
    PrepareMemberRegistration();
    // Without kUndo, unlike the bag below: the label is there to be saved and loaded beside the
    // bytes.
    AddMember(&mLabel, SMemberNameToKey(TString("mLabel")), kSave);
    // The key surfaces in several expected texts: as the element Blob in the XML, as the path part
    // "/Blob" in states and as "Change Blob" in the undo chain. Renaming the member breaks them
    // together.
    AddChild(mpBlob, SMemberNameToKey(TString("mpBlob")), kSave | kUndo);
    UpdateXmlElementName();
  }

  TObservableBaseType<TString> mLabel;
  // The tests change the bytes inside this bag and do not assign the pointer, so the registered
  // child stays the same object.
  TPtr<TDocumentByteBag> mpBlob;
};

// A node with a list of byte bags.
class TByteBagListTestNode : public TDocumentNode
{
public:
  // A new node starts with no elements, so a load into it has to create the bags itself.
  TByteBagListTestNode() : mpBlobs(new TDocumentList<TDocumentByteBag>())
  {
    PrepareMemberRegistration();
    AddChild(mpBlobs, SMemberNameToKey(TString("mpBlobs")), kSave | kUndo);
    UpdateXmlElementName();
  }

  TPtr<TDocumentList<TDocumentByteBag> > mpBlobs;
};

// A root supplies the undo chain and is the point from which paths are followed: mpItem, then
// mpBlob, gives "/Item/Blob".
class TByteBagTestRoot : public TDocumentRoot
{
public:
  TByteBagTestRoot() : mpItem(new TByteBagTestNode())
  {
    PrepareMemberRegistration();
    AddChild(mpItem, SMemberNameToKey(TString("mpItem")), kSave | kUndo);
    UpdateXmlElementName();
  }

  TPtr<TByteBagTestNode> mpItem;
};

// ---------------------------------------------------------------------------

namespace
{
  // Takes the length from the array, so the text needs no terminating zero.
  std::string SText(const TArray<char>& Bytes)
  {
    return std::string(Bytes.FirstRead(), (size_t)Bytes.Size());
  }

  // An empty bag has a null Data(), so the size is asked first and the pointer left alone. Passing
  // the length keeps zero bytes in the middle.
  std::string SBytes(TDocumentByteBag* pBag)
  {
    return pBag->Size() ? std::string(pBag->Data(), (size_t)pBag->Size()) : std::string();
  }

  // For an empty string this hands SetData a valid pointer with size 0, which is a different call
  // from the SetData(nullptr, 0) that some tests make directly.
  void SSetBytes(TDocumentByteBag* pBag, const std::string& Bytes)
  {
    pBag->SetData(Bytes.data(), (int)Bytes.size());
  }

  // Plain RFC 4648 Base64, written here so that the saved text is checked
  // against something that does not come from the code under test.
  std::string SBase64(const std::string& Bytes)
  {
    // A character's position is the six-bit value it stands for, so the order must not change.
    // Masking with 63 keeps the index within the 64 characters.
    static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string Text;
    size_t i = 0;
    // Written as an addition because Bytes.size() - 2 would wrap around for sizes below 2. The
    // loop takes whole groups of three and leaves zero, one or two bytes for the branches below.
    for (; i + 2 < Bytes.size(); i += 3)
    {
      // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the
      // other bytes of the group. For "abc" the group is 0x616263, which splits into 24, 22, 9 and
      // 35 and gives "YWJj".
      const uint32_t Group = ((uint32_t)(unsigned char)Bytes[i] << 16) |
        ((uint32_t)(unsigned char)Bytes[i + 1] << 8) | (uint32_t)(unsigned char)Bytes[i + 2];
      Text += kAlphabet[(Group >> 18) & 63];
      Text += kAlphabet[(Group >> 12) & 63];
      Text += kAlphabet[(Group >> 6) & 63];
      Text += kAlphabet[Group & 63];
    }
    // One byte left: its eight bits need two characters, the second padded with four zero bits,
    // and "==" fills the group. A single zero byte becomes "AA==".
    if (i + 1 == Bytes.size())
    {
      const uint32_t Group = (uint32_t)(unsigned char)Bytes[i] << 16;
      Text += kAlphabet[(Group >> 18) & 63];
      Text += kAlphabet[(Group >> 12) & 63];
      Text += "==";
    }
    else if (i + 2 == Bytes.size())
    {
      // Two bytes left: sixteen bits need three characters and one "=". The bytes 0x80 0x01 give
      // the group 0x800100, the values 32, 0 and 4, and the text "gAE=".
      const uint32_t Group = ((uint32_t)(unsigned char)Bytes[i] << 16) |
        ((uint32_t)(unsigned char)Bytes[i + 1] << 8);
      Text += kAlphabet[(Group >> 18) & 63];
      Text += kAlphabet[(Group >> 12) & 63];
      Text += kAlphabet[(Group >> 6) & 63];
      Text += '=';
    }
    // Sizes divisible by three come here without padding, and an empty input gives an empty text.
    return Text;
  }

  // Equal size and seed give equal bytes on every run, so a failure can be repeated. Size 0 gives
  // an empty string.
  std::string SPseudoRandomBytes(size_t Size, uint32_t Seed)
  {
    std::string Bytes(Size, '\0');
    uint32_t State = Seed;
    for (char& Byte : Bytes)
    {
      // Unsigned arithmetic wraps modulo 2^32, which is well defined and is the modulus of this
      // generator.
      State = State * 1664525u + 1013904223u;
      // The top byte is used because the low bits of such a generator repeat quickly. With an odd
      // factor and an odd increment the lowest bit merely alternates.
      Byte = (char)(State >> 24);
    }
    return Bytes;
  }

  // One delivered event, copied out at once, since neither the sender nor the bag's bytes need
  // stay as they were.
  struct TEvent
  {
    int mMessage;
    // Weak, so that a recorded event does not keep the bag alive. PostedEventOutlivesItsBag
    // depends on this.
    TWeakPtr<TDocumentByteBag> mpByteBag;
    // Stays empty when the event carried no bag, which looks the same as an empty bag. mpByteBag
    // tells the two apart.
    std::string mBytesAtDelivery;
    bool mSenderIsCarrier;
  };

  // Records the change events of byte bags.
  class TByteBagEventRecorder : public TObserver
  {
  public:
    // The recorder belongs to the thread the tests run on. With the default registration its
    // events arrive before SetData returns, so the tests can count them straight away.
    TByteBagEventRecorder() : TObserver(TThreadManager::kGui) { }

    void OnEvent(TObservable* pSender, int Message)
    {
      // Other messages are dropped, so that one change counts as exactly two entries.
      if (Message != TObservable::kWillChange && Message != TObservable::kChanged)
      {
        return;
      }

      // A sender of another class gives null here and is recorded as no carrier, so the test can
      // report it.
      TDocumentByteBagDataChangedObservable* pEvent =
        dynamic_cast<TDocumentByteBagDataChangedObservable*>(pSender);

      TEvent Event;
      Event.mMessage = Message;
      Event.mSenderIsCarrier = (pEvent != nullptr);
      if (pEvent)
      {
        // The bag may be gone when a posted event arrives. If it is there, its bytes are read now,
        // because at kWillChange it still holds the old ones.
        Event.mpByteBag = pEvent->mpByteBag.Object();
        if (pEvent->mpByteBag.Object())
        {
          Event.mBytesAtDelivery = SBytes(pEvent->mpByteBag.Object());
        }
      }
      mEvents.push_back(Event);
    }

    TObservable::TObserverCallback Callback()
    {
      // Builds a new callback on each call. A test removes the recorder with a second one, so
      // registration and removal have to match by receiver and method and not by callback object.
      return TObservable::TObserverCallback(this, &TByteBagEventRecorder::OnEvent);
    }

    std::vector<TEvent> mEvents;
  };

  // The core types the document library needs (the test thread is kGui),
  // then the document library; messages to the user are captured.
  class TByteBagTestEnvironment : public TDocumentTestCore, public TDocumentTestMessages
  {
  public:
    TByteBagTestEnvironment()
      : TDocumentTestCore(kAllCoreTypes)
    {
      DocumentTypesInit();
    }

    // This body runs before the base class destructors, so the core types are still there while
    // the document library stops.
    ~TByteBagTestEnvironment()
    {
      // A test may leave posted notifications behind. They are delivered while the document types
      // are still registered, hence before DocumentTypesExit.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      DocumentTypesExit();
    }

    // Messages of the kind "Undoing..." that the root shows are left out.
    std::vector<std::string> ErrorMessages() const { return mErrorMessages; }
  };

  // The environment is a member, so it exists before the test body starts and outlives the nodes
  // the body holds in local variables.
  class TDocumentByteBagTest : public ::testing::Test
  {
  protected:
    TByteBagTestEnvironment mEnvironment;
  };

  // Aliases give these tests suite names of their own while sharing one fixture class.
  typedef TDocumentByteBagTest TDocumentByteBagStateTest;
  typedef TDocumentByteBagTest TDocumentTypesInitTest;
}

// ---------------------------------------------------------------------------
// Bytes and XML

TEST_F(TDocumentByteBagTest, HoldsACopyOfTheBytes)
{
  const TPtr<TDocumentByteBag> pBag(new TDocumentByteBag());
  EXPECT_TRUE(pBag->IsByteBag());
  EXPECT_EQ(pBag->Data(), nullptr);
  EXPECT_EQ(pBag->Size(), 0);

  std::string Bytes("a\0b\xff", 4);
  SSetBytes(pBag, Bytes);
  // Changing the source buffer afterwards would show in the bag if it had kept the pointer instead
  // of the bytes.
  Bytes[0] = 'z';
  EXPECT_EQ(pBag->Size(), 4);
  EXPECT_EQ(SBytes(pBag), std::string("a\0b\xff", 4));

  // Clearing leads back to the state of a new bag: a null pointer, not a pointer to zero bytes.
  pBag->SetData(nullptr, 0);
  EXPECT_EQ(pBag->Data(), nullptr);
  EXPECT_EQ(pBag->Size(), 0);
}

TEST_F(TDocumentByteBagTest, SavesAsBase64InCDataAndLoadsBackEqual)
{
  std::string AllByteValues;
  for (int i = 0; i < 256; ++i)
  {
    AllByteValues += (char)i;
  }

  // The sizes 0, 1, 7, 256, 2 and 1048577 leave 0, 1, 1, 1, 2 and 2 bytes after the last whole
  // group of three, so both kinds of padding and the case without any occur.
  const struct
  {
    const char* mpName;
    std::string mBytes;
  } kCases[] = {
    { "empty", std::string() },
    { "one zero byte", std::string(1, '\0') },
    { "zeros inside", std::string("\0\0ab\0\xff\0", 7) },
    { "all byte values", AllByteValues },
    { "two bytes", std::string("\x80\x01", 2) },
    { "large", SPseudoRandomBytes(1024 * 1024 + 1, 7) },
  };

  for (const auto& Case : kCases)
  {
    SCOPED_TRACE(Case.mpName);

    const TPtr<TByteBagTestNode> pNode(new TByteBagTestNode());
    pNode->mLabel.SetValue(TString("label"));
    SSetBytes(pNode->mpBlob, Case.mBytes);

    TArray<char> Xml;
    pNode->SaveToMemory(Xml, false);
    const std::string Text = SText(Xml);

    // Matching the element as a whole also rules out line breaks inside the Base64, even in the
    // large case. That one has more than a million characters, hence the cut in the failure
    // message.
    EXPECT_NE(Text.find("<Blob><![CDATA[" + SBase64(Case.mBytes) + "]]></Blob>"),
      std::string::npos) << Text.substr(0, 400);

    // Into a fresh node, and into one whose bag held other bytes before.
    const TPtr<TByteBagTestNode> pFresh(new TByteBagTestNode());
    pFresh->LoadFromMemory(Xml);
    EXPECT_EQ(SBytes(pFresh->mpBlob), Case.mBytes);
    EXPECT_EQ(SUtf8(pFresh->mLabel.Value()), "label");

    const TPtr<TByteBagTestNode> pUsed(new TByteBagTestNode());
    // The empty case is the telling one here: a load that passed over an empty element would leave
    // "stale" in place.
    SSetBytes(pUsed->mpBlob, "stale");
    pUsed->LoadFromMemory(Xml);
    EXPECT_EQ(SBytes(pUsed->mpBlob), Case.mBytes);
  }
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

TEST_F(TDocumentByteBagTest, ListOfByteBagsSavesAndLoadsItsElements)
{
  const TPtr<TByteBagListTestNode> pNode(new TByteBagListTestNode());
  // The empty bag in the middle has to come back as an element of its own. If it were dropped, the
  // third one would move to index 1 and the count would be 2.
  const std::vector<std::string> Contents = {
    std::string("first"), std::string(), std::string("\0third\0", 7) };
  for (const std::string& Bytes : Contents)
  {
    TDocumentByteBag* pBag = new TDocumentByteBag();
    SSetBytes(pBag, Bytes);
    pNode->mpBlobs->AppendElement(pBag);
  }

  TArray<char> Xml;
  pNode->SaveToMemory(Xml, false);
  // Plain byte bags carry no "type".
  EXPECT_EQ(SText(Xml).find("type="), std::string::npos) << SText(Xml);

  const TPtr<TByteBagListTestNode> pCopy(new TByteBagListTestNode());
  pCopy->LoadFromMemory(Xml);
  // Asserted, because the loop below reads three elements.
  ASSERT_EQ(pCopy->mpBlobs->Count(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(SBytes(pCopy->mpBlobs->Element(i)), Contents[i]) << i;
  }
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

// ---------------------------------------------------------------------------
// Change events

TEST_F(TDocumentByteBagTest, EverySetDataIsAnnouncedBeforeAndAfter)
{
  const TPtr<TDocumentByteBag> pBag(new TDocumentByteBag());
  // Set before the recorder is attached, so that this change is not among the counted events.
  SSetBytes(pBag, "old");

  const TPtr<TByteBagEventRecorder> pRecorder(new TByteBagEventRecorder());
  pBag->DataChangedObservable()->AddObserver(pRecorder->Callback());

  SSetBytes(pBag, "new");
  ASSERT_EQ(pRecorder->mEvents.size(), 2u);
  EXPECT_EQ(pRecorder->mEvents[0].mMessage, TObservable::kWillChange);
  EXPECT_EQ(pRecorder->mEvents[1].mMessage, TObservable::kChanged);
  for (const TEvent& Event : pRecorder->mEvents)
  {
    // The carrier, not the template, with the bag in it.
    EXPECT_TRUE(Event.mSenderIsCarrier);
    EXPECT_EQ(Event.mpByteBag.Object(), pBag.Object());
  }
  // The first event finds the bag still holding the old bytes and the second finds the new ones,
  // so an observer can see both by reading the bag.
  EXPECT_EQ(pRecorder->mEvents[0].mBytesAtDelivery, "old");
  EXPECT_EQ(pRecorder->mEvents[1].mBytesAtDelivery, "new");
  // The template itself carries no bag.
  EXPECT_EQ(pBag->DataChangedObservable()->mpByteBag.Object(), nullptr);

  // The same bytes again are a change all the same; clearing an empty bag
  // is none.
  SSetBytes(pBag, "new");
  // The counts run on from the 2 above: the repeated "new" makes 4, clearing the filled bag makes
  // 6, and clearing it again leaves 6.
  EXPECT_EQ(pRecorder->mEvents.size(), 4u);
  pBag->SetData(nullptr, 0);
  EXPECT_EQ(pRecorder->mEvents.size(), 6u);
  pBag->SetData(nullptr, 0);
  EXPECT_EQ(pRecorder->mEvents.size(), 6u);

  // Once nobody listens, nothing is sent.
  pBag->DataChangedObservable()->RemoveObserver(pRecorder->Callback());
  SSetBytes(pBag, "unheard");
  EXPECT_EQ(pRecorder->mEvents.size(), 6u);
}

TEST_F(TDocumentByteBagTest, PostedEventOutlivesItsBag)
{
  TByteBagEventRecorder* pRecorder = new TByteBagEventRecorder();
  // Held outside the block, so the recorder outlives the bag and is still there when the queue is
  // processed.
  const TPtr<TByteBagEventRecorder> pRecorderRef(pRecorder);
  {
    const TPtr<TDocumentByteBag> pBag(new TDocumentByteBag());
    // Posts the events to the observer's thread instead of calling it inside SetData, which is why
    // nothing is recorded until the queue is processed.
    pBag->DataChangedObservable()->AddObserver(pRecorder->Callback(),
      TObservable::kDeliverAsync);
    SSetBytes(pBag, "gone soon");
    EXPECT_TRUE(pRecorder->mEvents.empty());
  }

  // The carriers were kept alive by the posted notifications; the bag died.
  TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();
  ASSERT_EQ(pRecorder->mEvents.size(), 2u);
  EXPECT_TRUE(pRecorder->mEvents[0].mSenderIsCarrier);
  EXPECT_EQ(pRecorder->mEvents[0].mpByteBag.Object(), nullptr);
  EXPECT_EQ(pRecorder->mEvents[1].mpByteBag.Object(), nullptr);
}

TEST_F(TDocumentByteBagTest, LoadingAnnouncesTheNewBytes)
{
  const TPtr<TByteBagTestNode> pSource(new TByteBagTestNode());
  SSetBytes(pSource->mpBlob, "loaded");
  TArray<char> Xml;
  pSource->SaveToMemory(Xml, false);

  const TPtr<TByteBagTestNode> pTarget(new TByteBagTestNode());
  const TPtr<TByteBagEventRecorder> pRecorder(new TByteBagEventRecorder());
  // The observer sits on the bag inside the target. It hears the load because loading fills this
  // bag and does not put another in its place.
  pTarget->mpBlob->DataChangedObservable()->AddObserver(pRecorder->Callback());

  pTarget->LoadFromMemory(Xml);
  ASSERT_EQ(pRecorder->mEvents.size(), 2u);
  EXPECT_EQ(pRecorder->mEvents[1].mMessage, TObservable::kChanged);
  EXPECT_EQ(pRecorder->mEvents[1].mBytesAtDelivery, "loaded");
}

// ---------------------------------------------------------------------------
// States

TEST_F(TDocumentByteBagStateTest, CapturesAndRestoresTheBytesByPath)
{
  const TPtr<TByteBagTestRoot> pRoot(new TByteBagTestRoot());
  TDocumentByteBag* pBag = pRoot->mpItem->mpBlob;
  SSetBytes(pBag, std::string("old\0bytes", 9));

  const TPtr<TDocumentByteBagState> pState(
    new TDocumentByteBagState(pRoot->UndoChain(), pBag));
  // The path is made of the element names below the root. The root's own name is not part of it.
  EXPECT_EQ(SUtf8(pState->ByteBagPath()), "/Item/Blob");
  EXPECT_EQ(pState->ByteBagParent(), pRoot->mpItem.Object());
  EXPECT_EQ(pState->UndoChain(), pRoot->UndoChain());
  EXPECT_EQ(SBytes(pState->Data()), std::string("old\0bytes", 9));

  // A copy, not a view.
  SSetBytes(pBag, "new");
  EXPECT_EQ(SBytes(pState->Data()), std::string("old\0bytes", 9));

  // Attached after "new" was set, so the two events counted below come from Restore.
  const TPtr<TByteBagEventRecorder> pRecorder(new TByteBagEventRecorder());
  pBag->DataChangedObservable()->AddObserver(pRecorder->Callback());

  // The bag is looked up from the given root by its path, which is what lets a state work after a
  // trip through XML.
  pState->Restore(pRoot);
  EXPECT_EQ(SBytes(pBag), std::string("old\0bytes", 9));
  // Restoring is a change like any other for the bag's observers.
  EXPECT_EQ(pRecorder->mEvents.size(), 2u);

  // The state as XML: the path and the bytes as Base64.
  TArray<char> Xml;
  pState->SaveToMemory(Xml, false);
  const std::string Text = SText(Xml);
  EXPECT_NE(Text.find("<ByteBagPath>/Item/Blob</ByteBagPath>"), std::string::npos) << Text;
  EXPECT_NE(Text.find("<Data><![CDATA[" + SBase64(std::string("old\0bytes", 9)) + "]]></Data>"),
    std::string::npos) << Text;
}

TEST_F(TDocumentByteBagStateTest, SurvivesTheUndoFileAndRestores)
{
  const TPtr<TByteBagTestRoot> pRoot(new TByteBagTestRoot());
  TDocumentByteBag* pBag = pRoot->mpItem->mpBlob;
  // Different sizes and seeds, so undo and redo cannot be mistaken for each other and the bag has
  // to shrink as well as grow.
  const std::string Before = SPseudoRandomBytes(3000, 11);
  const std::string After = SPseudoRandomBytes(17, 12);

  const TPtr<TActionRecord> pRecord(new TActionRecord());
  SSetBytes(pBag, Before);
  // A state copies the bytes when it is constructed, so setting and capturing must alternate in
  // this order.
  pRecord->SetStateBefore(new TDocumentByteBagState(pRoot->UndoChain(), pBag));
  SSetBytes(pBag, After);
  pRecord->SetStateAfter(new TDocumentByteBagState(pRoot->UndoChain(), pBag));

  const TPtr<TManeuver> pManeuver(new TManeuver());
  pManeuver->AddActionRecord(pRecord);

  // A chain separate from the root's own, so that index 0 is the maneuver appended here.
  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
  ASSERT_TRUE(pChain->AppendManeuver(pManeuver));
  // The maneuver is built anew from what the chain stored, so its states know what was written and
  // not the live objects they were captured from.
  const TPtr<TManeuver> pRead = pChain->ReadManeuver(0);
  ASSERT_NE(pRead.Object(), nullptr);
  ASSERT_EQ(pRead->ActionRecords().Size(), 1);

  TActionRecord* pReadRecord = pRead->ActionRecords()[0];
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pReadRecord->StateBefore())),
    "TDocumentByteBagState");
  // Only the captured object knows the parent.
  EXPECT_EQ(static_cast<TDocumentByteBagState*>(pReadRecord->StateBefore())->ByteBagParent(),
    nullptr);

  // The bag holds After at this point, so undo has something to change back and redo something to
  // repeat.
  pRead->Undo(pRoot);
  EXPECT_EQ(SBytes(pBag), Before);
  pRead->Redo(pRoot);
  EXPECT_EQ(SBytes(pBag), After);
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

TEST_F(TDocumentByteBagStateTest, PathThatLeadsNowhereIsSkipped)
{
  const TPtr<TByteBagTestRoot> pRoot(new TByteBagTestRoot());
  SSetBytes(pRoot->mpItem->mpBlob, "kept");

  // A bag below another tree, restored into this root: "/Blob" is nothing here.
  const TPtr<TByteBagTestNode> pOther(new TByteBagTestNode());
  SSetBytes(pOther->mpBlob, "foreign");
  // A state can be built without an undo chain. pOther is the topmost node of its tree, so the
  // path is "/Blob" and not "/Item/Blob".
  const TPtr<TDocumentByteBagState> pNowhere(new TDocumentByteBagState(nullptr, pOther->mpBlob));
  EXPECT_EQ(SUtf8(pNowhere->ByteBagPath()), "/Blob");
  pNowhere->Restore(pRoot);
  pNowhere->Restore(nullptr);

  // A path to a node that is not a byte bag.
  const TPtr<TDocumentByteBagState> pWrongKind(new TDocumentByteBagState());
  pWrongKind->LoadFromMemory([&] {
    TArray<char> Xml;
    pNowhere->SaveToMemory(Xml, false);
    std::string Text = SText(Xml);
    // Both names have five characters. The new path resolves in pRoot but ends at the node that
    // holds the bag.
    Text.replace(Text.find("/Blob"), 5, "/Item");
    TArray<char> Bytes((int)Text.size());
    std::copy(Text.begin(), Text.end(), Bytes.FirstWrite());
    return Bytes;
  }());
  EXPECT_EQ(SUtf8(pWrongKind->ByteBagPath()), "/Item");
  pWrongKind->Restore(pRoot);

  EXPECT_EQ(SBytes(pRoot->mpItem->mpBlob), "kept");
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

TEST_F(TDocumentByteBagStateTest, RecordedChangeUndoesAndRedoes)
{
  const TPtr<TByteBagTestRoot> pRoot(new TByteBagTestRoot());
  TDocumentByteBag* pBag = pRoot->mpItem->mpBlob;
  // Set outside a maneuver, so it becomes the starting point and not an undo step.
  SSetBytes(pBag, "first");

  {
    // The maneuver ends when Scope is destroyed, so the block has to close before CanUndo is
    // asked.
    const TDocumentRoot::TManeuverScope Scope(pRoot);
    SSetBytes(pBag, "second");
  }

  ASSERT_TRUE(pRoot->CanUndo());
  EXPECT_EQ(SUtf8(pRoot->UndoChain()->UndoManeuverName()), "Change Blob");
  ASSERT_EQ(pRoot->UndoChain()->FileBasedChain()->NumberOfManeuvers(), 1);
  const TPtr<TManeuver> pStored = pRoot->UndoChain()->FileBasedChain()->ReadManeuver(0);
  ASSERT_NE(pStored.Object(), nullptr);
  ASSERT_EQ(pStored->ActionRecords().Size(), 1);
  EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pStored->ActionRecords()[0]->StateBefore())),
    "TDocumentByteBagState");

  pRoot->Undo();
  EXPECT_EQ(SBytes(pBag), "first");
  ASSERT_TRUE(pRoot->CanRedo());
  pRoot->Redo();
  EXPECT_EQ(SBytes(pBag), "second");

  // Changes outside a maneuver are not recorded.
  SSetBytes(pBag, "third");
  // Still the one maneuver from the scope: neither undoing, redoing nor the loose change added
  // another.
  EXPECT_EQ(pRoot->UndoChain()->FileBasedChain()->NumberOfManeuvers(), 1);
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

// ---------------------------------------------------------------------------
// Start-up and shut-down of the document library

TEST_F(TDocumentTypesInitTest, RegistersTheStateClassesUnderTheirWrittenNames)
{
  // The order matters: the records are read back by index and compared with this array. A name
  // added here also needs the two sixes below raised.
  const char* const kNames[] = {
    "TObservableState", "TObservableListState", "TObservableListElementsSwappedState",
    "TDocumentListState", "TDocumentListElementsSwappedState", "TDocumentByteBagState" };

  // Each class, written as a record by the chain, reads back as itself.
  const TPtr<TManeuver> pManeuver(new TManeuver());
  for (const char* pName : kNames)
  {
    SCOPED_TRACE(pName);
    // Two objects, because the record receives one for each side.
    TRestorableState* pBefore = TRestorableState::SCreateInstance(TString(pName));
    TRestorableState* pAfter = TRestorableState::SCreateInstance(TString(pName));
    ASSERT_NE(pBefore, nullptr);
    ASSERT_NE(pAfter, nullptr);
    EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pBefore)), pName);

    TActionRecord* pRecord = new TActionRecord();
    pRecord->SetStateBefore(pBefore);
    pRecord->SetStateAfter(pAfter);
    pManeuver->AddActionRecord(pRecord);
  }

  const TPtr<TFileBasedChain> pChain(new TFileBasedChain());
  ASSERT_TRUE(pChain->AppendManeuver(pManeuver));
  const TPtr<TManeuver> pRead = pChain->ReadManeuver(0);
  ASSERT_NE(pRead.Object(), nullptr);
  ASSERT_EQ(pRead->ActionRecords().Size(), 6);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pRead->ActionRecords()[i]->StateBefore())),
      kNames[i]);
    EXPECT_EQ(SUtf8(gTypeName<TRestorableState>(pRead->ActionRecords()[i]->StateAfter())),
      kNames[i]);
  }
  EXPECT_TRUE(mEnvironment.ErrorMessages().empty());
}

TEST_F(TDocumentTypesInitTest, RegistersByteBagsAndTheirListsByName)
{
  // The name is accepted with and without its leading T, but the object reports the full class
  // name either way.
  for (const char* pName : { "TDocumentByteBag", "DocumentByteBag" })
  {
    const TPtr<TDocumentNode> pNode(TDocumentNode::SCreateInstanceByName(TString(pName)));
    ASSERT_NE(pNode.Object(), nullptr) << pName;
    EXPECT_TRUE(pNode->IsByteBag());
    EXPECT_EQ(SUtf8(gTypeName<TDocumentNode>(pNode)), "TDocumentByteBag");
  }

  const TPtr<TDocumentNode> pListNode(
    TDocumentNode::SCreateInstanceByName(TString("TDocumentList<TDocumentByteBag>")));
  ASSERT_NE(pListNode.Object(), nullptr);
  ASSERT_TRUE(pListNode->IsDocumentList());
  // The cast rests on the IsDocumentList assertion above.
  TDocumentListBase* pList = static_cast<TDocumentListBase*>(pListNode.Object());

  const TPtr<TDocumentByteBag> pBag(new TDocumentByteBag());
  const TPtr<TByteBagTestNode> pOther(new TByteBagTestNode());
  // The declared element class needs no type attribute, while an object of another class does.
  // This is why saved lists of plain bags contain none.
  EXPECT_FALSE(pList->ElementNeedsType(pBag));
  EXPECT_TRUE(pList->ElementNeedsType(pOther));
  EXPECT_FALSE(pList->NestedListsShareItemName());
  ASSERT_EQ(pList->ElementClassNames().Size(), 1);
  EXPECT_EQ(SUtf8(pList->ElementClassNames()[0]), "TDocumentByteBag");
}

TEST_F(TDocumentTypesInitTest, CanStopAndStartAgain)
{
  // The fixture has already started the library and will stop it once more in its destructor, so
  // the test must leave it running.
  DocumentTypesExit();
  // While the library is stopped, an unknown name gives null from both factories.
  EXPECT_EQ(TDocumentNode::SCreateInstanceByName(TString("TDocumentByteBag")), nullptr);
  EXPECT_EQ(TRestorableState::SCreateInstance(TString("TDocumentByteBagState")), nullptr);

  DocumentTypesInit();
  const TPtr<TDocumentNode> pNode(TDocumentNode::SCreateInstanceByName(TString("TDocumentByteBag")));
  EXPECT_NE(pNode.Object(), nullptr);
  const TPtr<TRestorableState> pState(
    TRestorableState::SCreateInstance(TString("TDocumentByteBagState")));
  EXPECT_NE(pState.Object(), nullptr);
}
