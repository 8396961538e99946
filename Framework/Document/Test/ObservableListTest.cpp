/*
 * Records what an observable list announces when elements are inserted, removed, swapped or
 * changed, and compares the records with the list's contents. Observers attach to four template
 * observables of the list, but each event reaches them through a carrier object of its own, one
 * before and one after the change. Changes made on the audio thread wait in a queue until the GUI
 * thread processes its commands. Other tests follow the XML nodes that mirror a list and the
 * element paths, and the last two check the text forms of plain value lists and enums.
 */
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/Enum.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"
#include "Framework/Document/Source/XmlNode.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
  // What the document library needs of the core types: thread manager
  // (the test thread is kGui), communicator and command pools, strings and
  // weak references. Started here unless the test run already started
  // them; only what was started here is taken down again.
  class TObservableListTestEnvironment : public TDocumentTestCore
  {
  public:
    TObservableListTestEnvironment()
      : TDocumentTestCore(kThreadsAndStrings)
    {
      // Taken down in the opposite order by the destructor.
      TObserver::SInit();
      TSerializable::SInit();
      TSerializableListBase::SInit();
    }

    ~TObservableListTestEnvironment()
    {
      // Runs the changes still waiting for any thread while the observer and list classes are up;
      // a queued command must not be left to run after their exit.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      // If the core was already running before this environment, these classes stay initialized
      // for whoever started it.
      if (StartedCore())
      {
        TSerializableListBase::SExit();
        TSerializable::SExit();
        TObserver::SExit();
      }
    }
  };

  typedef TObservableBaseType<TString> TStringValue;
  typedef TObservableList<TStringValue> TStringList;

  // One event as a carrier delivered it. The carrier is kept, so that
  // carriers can be told apart by address.
  struct TListEvent
  {
    // 'a' for added, 'r' for removed, 's' for swapped and 'c' for a changed element.
    char mKind;
    int mMessage;
    TPtr<TObservableOneShotBang> mpCarrier;
    // Kept only to compare addresses. After a removal the element may be gone, so it must not be
    // followed; mCopy holds the text for that reason.
    TSerializable* mpElement;
    // The text of the carrier's copy, taken at the moment of delivery, so later changes to the
    // element do not alter the record.
    std::string mCopy;
    TObservableListBase* mpList;
    // Stays -1 for a changed element, as no position is recorded for that event. mIndex2 is -1 for
    // everything but a swap.
    int mIndex;
    int mIndex2;
  };

  class TListEventRecorder : public TObserver
  {
  public:
    // The observer belongs to the GUI role, which is the test's own thread. Changes made there are
    // recorded before the call returns, and those from other threads only after ProcessCommands.
    TListEventRecorder() : TObserver(TThreadManager::kGui) { }

    // Attaches to the list's templates and not to its elements. Elements added later are therefore
    // covered, and whatever happened before the call is not recorded.
    void Watch(TObservableListBase* pList)
    {
      pList->ObservableWasAddedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventRecorder::OnAdded));
      pList->ObservableWasRemovedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventRecorder::OnRemoved));
      pList->ObservablesSwappedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventRecorder::OnSwapped));
      pList->ObservableChangedObservable()->AddObserver(
        TObservable::TObserverCallback(this, &TListEventRecorder::OnChanged));
    }

    // Observers also receive other messages, for example one when they are attached. Without this
    // filter Watch itself would add entries.
    static bool SIsChange(int message)
    {
      return message == TObservable::kWillChange || message == TObservable::kChanged;
    }

    static std::string SCopyText(const TOwnerPtr<TSerializable>& pCopy)
    {
      return pCopy ? SAscii(pCopy->ToString()) : std::string("<none>");
    }

    void OnAdded(TObservable* pSender, int message)
    {
      if (!SIsChange(message)) return;
      // The cast relies on Watch, which connects this method to the added template only, so the
      // sender is a carrier of that type. The three methods below depend on the same pairing.
      TObservableWasAddedObservable* pEvent = static_cast<TObservableWasAddedObservable*>(pSender);
      mEvents.push_back(TListEvent{ 'a', message, pEvent, pEvent->mpElement,
        SCopyText(pEvent->mpElementCopy), pEvent->mpList.Object(), pEvent->mIndex, -1 });
    }

    void OnRemoved(TObservable* pSender, int message)
    {
      if (!SIsChange(message)) return;
      TObservableWasRemovedObservable* pEvent = static_cast<TObservableWasRemovedObservable*>(pSender);
      mEvents.push_back(TListEvent{ 'r', message, pEvent, pEvent->mpElement,
        SCopyText(pEvent->mpElementCopy), pEvent->mpList.Object(), pEvent->mIndex, -1 });
    }

    void OnSwapped(TObservable* pSender, int message)
    {
      if (!SIsChange(message)) return;
      TObservablesSwappedObservable* pEvent = static_cast<TObservablesSwappedObservable*>(pSender);
      // A swap concerns two positions and records neither an element nor a copy, only the indices.
      mEvents.push_back(TListEvent{ 's', message, pEvent, nullptr, std::string(),
        pEvent->mpList.Object(), pEvent->mIndex1, pEvent->mIndex2 });
    }

    void OnChanged(TObservable* pSender, int message)
    {
      if (!SIsChange(message)) return;
      TObservableChangedObservable* pEvent = static_cast<TObservableChangedObservable*>(pSender);
      mEvents.push_back(TListEvent{ 'c', message, pEvent, pEvent->mpElement,
        SCopyText(pEvent->mpElementCopy), pEvent->mpList.Object(), -1, -1 });
    }

    // "kind message index" for each event, e.g. "a2:0".
    std::vector<std::string> Summary() const
    {
      std::vector<std::string> summary;
      for (const TListEvent& event : mEvents)
      {
        // kWillChange prints as 2 and kChanged as 3. An insert at the front thus reads "a2:0" and
        // then "a3:0", and a swap of 0 and 2 reads "s2:0,2" and then "s3:0,2".
        std::string text(1, event.mKind);
        text += std::to_string(event.mMessage) + ":" + std::to_string(event.mIndex);
        if (event.mKind == 's')
        {
          text += "," + std::to_string(event.mIndex2);
        }
        summary.push_back(text);
      }
      return summary;
    }

    std::vector<TListEvent> mEvents;
  };

  std::vector<std::string> SElementTexts(const TStringList& list)
  {
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
    {
      texts.push_back(SAscii(list.ElementAt(i)->Value()));
    }
    return texts;
  }

  void SAppend(TStringList& list, const char* pText)
  {
    list.Append(TStringValue(TString(pText)));
  }

  class TObservableListTest : public ::testing::Test
  {
  protected:
    // Outlives the locals of a test body, so lists and recorders are destroyed before the classes
    // they use are shut down.
    TObservableListTestEnvironment mEnvironment;
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TObservableListTest, InsertIsAnnouncedByTwoCarriersWithTheElement)
{
  // Declared before the list and therefore destroyed after it. Whatever the list does in its
  // destructor, its observer still exists.
  TListEventRecorder recorder;
  TStringList list;
  recorder.Watch(&list);

  SAppend(list, "a");
  list.Insert(TStringValue(TString("b")), 0);

  EXPECT_EQ(SElementTexts(list), (std::vector<std::string>{ "b", "a" }));
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "a2:0", "a3:0", "a2:0", "a3:0" }));

  // The insert of "b": two carriers, same element, index and copy.
  const TListEvent& will = recorder.mEvents[2];
  // Each insert makes two events: 0 and 1 belong to "a", 2 and 3 to "b".
  const TListEvent& did = recorder.mEvents[3];
  EXPECT_NE(will.mpCarrier.Object(), did.mpCarrier.Object());
  EXPECT_NE(will.mpCarrier.Object(), static_cast<TObservable*>(nullptr));
  EXPECT_EQ(will.mpElement, did.mpElement);
  // The announced pointer is the element inside the list, not the temporary value that was passed
  // to Insert.
  EXPECT_EQ(did.mpElement, list.ElementAt(0));
  EXPECT_EQ(will.mCopy, "b");
  EXPECT_EQ(did.mCopy, "b");
  EXPECT_EQ(did.mpList, &list);
  // The template's own data stays empty.
  EXPECT_EQ(static_cast<TObservableWasAddedObservable*>(list.ObservableWasAddedObservable())->mIndex, -1);
}

TEST_F(TObservableListTest, RemovalAndDeleteAllAreAnnouncedFromTheLast)
{
  TListEventRecorder recorder;
  TStringList list;
  SAppend(list, "a");
  SAppend(list, "b");
  SAppend(list, "c");
  SAppend(list, "d");
  // Attached after the four appends, so the first recorded event is the removal.
  recorder.Watch(&list);

  // Noted before the removal and used only as an address afterwards.
  TSerializable* pB = list.ElementAt(1);
  list.Delete(1);
  EXPECT_EQ(SElementTexts(list), (std::vector<std::string>{ "a", "c", "d" }));
  ASSERT_EQ(recorder.mEvents.size(), 2u);
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "r2:1", "r3:1" }));
  EXPECT_EQ(recorder.mEvents[0].mpElement, pB);
  EXPECT_EQ(recorder.mEvents[1].mCopy, "b");

  recorder.mEvents.clear();
  list.DeleteAllElements(5);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_FALSE(list.HasElements());
  // Removing from the end keeps the lower positions valid for those who follow the events: "d"
  // goes at 2, "c" at 1 and "a" at 0. Events 0 and 5 are thus the first message for "d" and the
  // last for "a".
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{
    "r2:2", "r3:2", "r2:1", "r3:1", "r2:0", "r3:0" }));
  EXPECT_EQ(recorder.mEvents[0].mCopy, "d");
  EXPECT_EQ(recorder.mEvents[5].mCopy, "a");

  // The generic forms used by the undo chain and the XML reader.
  recorder.mEvents.clear();
  // The new element has an empty text and lands at 0, since the list is empty. The insert below
  // pushes it to position 1.
  list.AppendNewElement();
  list.InsertElementFromString(list.CreateElement(), TString("x"), 0);
  EXPECT_EQ(SElementTexts(list), (std::vector<std::string>{ "x", "" }));
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "a2:0", "a3:0", "a2:0", "a3:0" }));
  // Event 2 is the announcement before the insert, and its copy already says "x". The text is
  // therefore read into the element before anyone is told about it.
  EXPECT_EQ(recorder.mEvents[2].mCopy, "x");
  list.RemoveElementAt(1);
  EXPECT_EQ(SElementTexts(list), (std::vector<std::string>{ "x" }));
}

TEST_F(TObservableListTest, ExchangeIsAnnouncedWithBothIndices)
{
  TListEventRecorder recorder;
  TStringList list;
  SAppend(list, "a");
  SAppend(list, "b");
  SAppend(list, "c");
  recorder.Watch(&list);

  list.SwapElements(0, 2);
  EXPECT_EQ(SElementTexts(list), (std::vector<std::string>{ "c", "b", "a" }));
  // One pair of messages covers both positions; a swap is not reported as removals and inserts.
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "s2:0,2", "s3:0,2" }));
  EXPECT_NE(recorder.mEvents[0].mpCarrier.Object(), recorder.mEvents[1].mpCarrier.Object());
  EXPECT_EQ(recorder.mEvents[1].mpList, &list);
}

TEST_F(TObservableListTest, ElementChangesAreAnnouncedWithACopyOfTheValue)
{
  TListEventRecorder recorder;
  TStringList list;
  SAppend(list, "a");
  SAppend(list, "b");
  recorder.Watch(&list);

  list.ElementAt(1)->SetValue(TString("z"));
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "c2:-1", "c3:-1" }));
  // The copy is made for each carrier separately: the one before the change holds the old "b", the
  // one after it the new "z".
  EXPECT_EQ(recorder.mEvents[0].mCopy, "b");
  EXPECT_EQ(recorder.mEvents[1].mCopy, "z");
  EXPECT_EQ(recorder.mEvents[1].mpElement, list.ElementAt(1));

  // Setting the same value, and attaching or detaching observers on the
  // element, send nothing through the list.
  recorder.mEvents.clear();
  list.ElementAt(1)->SetValue(TString("z"));
  TListEventRecorder other;
  // OnChanged casts its sender to a carrier, but here it is attached to a plain element. That
  // works only because no value changes until it is removed again, and SIsChange drops the other
  // messages.
  const TObservable::TObserverCallback callback(&other, &TListEventRecorder::OnChanged);
  list.ElementAt(0)->AddObserver(callback);
  list.ElementAt(0)->RemoveObserver(callback);
  EXPECT_TRUE(recorder.mEvents.empty());

  // A list whose templates nobody watches announces nothing, and the
  // element changes anyway.
  TStringList quiet;
  SAppend(quiet, "q");
  quiet.ElementAt(0)->SetValue(TString("r"));
  EXPECT_EQ(SAscii(quiet.ElementAt(0)->Value()), "r");
}

TEST_F(TObservableListTest, ElementChangesFromTheAudioThreadArriveInTheGuiThread)
{
  TListEventRecorder recorder;
  TStringList list;
  SAppend(list, "a");
  SAppend(list, "b");
  recorder.Watch(&list);

  std::thread audio = SStartThread([&] {
    // Both registrations are locals of this function, so the thread keeps its audio role during
    // the two changes below.
    TThreadManager::TRegisterThread noRole(TThreadManager::kUnknownThread);
    TThreadManager::TRegisterThread audioRole(TThreadManager::kAudio);
    list.ElementAt(0)->SetValue(TString("x"));
    list.ElementAt(1)->SetValue(TString("y"));
  });
  audio.join();
  // The thread has finished, yet nothing was recorded: its changes wait for the GUI thread, and no
  // commands have been processed so far.
  EXPECT_TRUE(recorder.mEvents.empty());

  // The second element leaves the list before the GUI thread gets to its
  // change: only the first change is announced, with the value the
  // element holds by then.
  list.Delete(1);
  // The removal and the change to "w" are announced at once, as they are made in the GUI thread.
  // Both clears drop those entries, which leaves only what comes out of the queue.
  recorder.mEvents.clear();
  list.ElementAt(0)->SetValue(TString("w"));
  recorder.mEvents.clear();

  TThreadCommunicator::SThreadCommunicator()->ProcessCommands();
  // One pair remains of the two queued changes. The audio thread had set "x", but the copies are
  // made on delivery, so even the first message carries "w"; the change to "y" is dropped with its
  // element.
  EXPECT_EQ(recorder.Summary(), (std::vector<std::string>{ "c2:-1", "c3:-1" }));
  EXPECT_EQ(recorder.mEvents[0].mCopy, "w");
  EXPECT_EQ(recorder.mEvents[0].mpElement, list.ElementAt(0));
}

TEST_F(TObservableListTest, PathsToElements)
{
  TObservableList<TObservableBaseType<TColor> > list;
  // The item name becomes the last part of an element's path, in front of the index.
  list.SetItemName(TString("Color"));
  EXPECT_TRUE(list.HasItemName());
  EXPECT_EQ(SAscii(list.ItemName()), "Color");
  list.Append(TObservableBaseType<TColor>(TColor(1, 2, 3)));
  list.Append(TObservableBaseType<TColor>(TColor(4, 5, 6)));
  list.Append(TObservableBaseType<TColor>(TColor(7, 8, 9)));

  // The path is both input and output: it comes in as the path of the list and leaves with
  // "/Color[2]" appended.
  TString path("/Colors");
  EXPECT_TRUE(list.FindElementPath(path, list.ElementAt(2)));
  EXPECT_EQ(SAscii(path), "/Colors/Color[2]");

  EXPECT_EQ(list.ElementAtPath(TString("/Color[2]")), list.ElementAt(2));
  EXPECT_EQ(list.ElementAtPath(TString("/Color[0]")), list.ElementAt(0));
  // The name before the index is not compared.
  EXPECT_EQ(list.ElementAtPath(TString("/Other[1]")), list.ElementAt(1));
  // The index counts from 0, so with three elements 3 is one past the end and gives null. So does
  // a path without its leading slash, as in the next line.
  EXPECT_EQ(list.ElementAtPath(TString("/Color[3]")), nullptr);
  EXPECT_EQ(list.ElementAtPath(TString("Color[1]")), nullptr);

  TObservableBaseType<TColor> stranger;
  TString unchanged("/Colors");
  // An element that is not in the list gives false and leaves the path as it was, so a caller can
  // go on using it.
  EXPECT_FALSE(list.FindElementPath(unchanged, &stranger));
  EXPECT_EQ(SAscii(unchanged), "/Colors");

  // Copies made for carriers are values of their own.
  TOwnerPtr<TSerializable> pCopy(list.CopyElement(list.ElementAt(1)));
  EXPECT_EQ(SAscii(pCopy->ToString()), "4,5,6");
  // The element in the list is observed by the list; its copy is not, so changing or destroying
  // the copy announces nothing.
  EXPECT_EQ(pCopy->NumberOfObservers(), 0);
}

TEST_F(TObservableListTest, XmlMirrorFollowsTheElements)
{
  TStringList list;
  list.SetItemName(TString("Item"));
  TPtr<TXmlNode> pListNode(new TXmlNode(TString("Items")));
  // Bound while the list is still empty and after the item name is set, so that each child node is
  // created under the name "Item".
  list.SetXmlNode(pListNode);
  EXPECT_EQ(pListNode->ObservableList(), &list);

  SAppend(list, "a");
  SAppend(list, "c");
  // An insert in the middle, so the mirror has to put the new child at the same index and not
  // simply at the end.
  list.Insert(TStringValue(TString("b")), 1);

  // ASSERT ends the test here, because the loop would otherwise ask for children that do not
  // exist.
  ASSERT_EQ(pListNode->NumberOfChildren(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(SAscii(pListNode->ChildNameAt(i)), "Item");
    // The child refers to the element itself and not to a copy, so addresses are compared. This
    // also shows whether a swap moved the children along.
    EXPECT_EQ(pListNode->ChildAt(i)->Value(), list.ElementAt(i)) << i;
  }

  list.SwapElements(0, 2);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(pListNode->ChildAt(i)->Value(), list.ElementAt(i)) << i;
  }

  list.Delete(1);
  ASSERT_EQ(pListNode->NumberOfChildren(), 2);
  EXPECT_EQ(pListNode->ChildAt(0)->Value(), list.ElementAt(0));
  EXPECT_EQ(pListNode->ChildAt(1)->Value(), list.ElementAt(1));

  // Another mirror takes over; the list text itself is never stored.
  TPtr<TXmlNode> pOtherNode(new TXmlNode(TString("Items")));
  // A list has one mirror at a time: binding the new node also clears the old node's pointer back
  // to the list.
  list.SetXmlNode(pOtherNode);
  EXPECT_EQ(pListNode->ObservableList(), nullptr);
  EXPECT_EQ(pOtherNode->ObservableList(), &list);
  EXPECT_FALSE(list.TextIsXmlSafe());
  EXPECT_TRUE(list.ToString().IsEmpty());
  EXPECT_TRUE(list.IsObservableList());
}

TEST_F(TObservableListTest, DestroyingTheListUnbindsItsMirror)
{
  // The node lives outside the inner scope and outlasts the list. The list's destructor has to
  // clear the node's pointer, or the node would keep the address of a destroyed object.
  TPtr<TXmlNode> pListNode(new TXmlNode(TString("Items")));
  {
    TStringList list;
    list.SetItemName(TString("Item"));
    list.SetXmlNode(pListNode);
    SAppend(list, "a");
  }
  EXPECT_EQ(pListNode->ObservableList(), nullptr);
}

// -------------------------------------------------------------------------------------------------

TEST_F(TObservableListTest, SerializableListTextForms)
{
  TSerializableList<int> ints;
  EXPECT_TRUE(ints.ToString().IsEmpty());
  ints.Append(1);
  ints.Append(2);
  ints.Append(3);
  EXPECT_EQ(SAscii(ints.ToString()), "1 2 3");

  TSerializableList<int> read;
  read.FromString(ints.ToString());
  // The casts select the comparison of the TList base, which compares the elements.
  EXPECT_TRUE(static_cast<const TList<int>&>(read) == static_cast<const TList<int>&>(ints));

  // A piece that cannot be read becomes 0 and keeps its place, so the pieces after it do not move
  // up: 1, 0, 2.
  read.FromString(TString("1 x 2"));
  ASSERT_EQ(read.Size(), 3);
  EXPECT_EQ(read[0], 1);
  EXPECT_EQ(read[1], 0);
  EXPECT_EQ(read[2], 2);

  read.FromString(TString());
  EXPECT_EQ(read.Size(), 0);
  // An empty text also gives up the memory, not just the elements.
  EXPECT_EQ(read.PhysicalSize(), 0);

  TSerializableList<float> floats;
  floats.Append(0.5f);
  floats.Append(-1.25f);
  // 0.1 has no exact binary form, so this one comes back equal only if the text is written with
  // enough digits.
  floats.Append(0.1f);
  TSerializableList<float> readFloats;
  readFloats.FromString(floats.ToString());
  ASSERT_EQ(readFloats.Size(), 3);
  EXPECT_EQ(readFloats[0], 0.5f);
  EXPECT_EQ(readFloats[1], -1.25f);
  EXPECT_EQ(readFloats[2], 0.1f);

  // Every piece reads as the value on its own reads, the odd ones included.
  const char* const kPieces[] = { "", "0.25", "+1.5", "1,5", "1e50", "-1e50", "1e-50", "INF",
    "-INF", "NaN", "abc", "12abc", "0x1p3", "3.40282347e+38", "-0.0", "0.200000003", "" };
  // Seventeen pieces joined by sixteen spaces. The first and the last are empty, so the text
  // begins and ends with a space, and those empty pieces must still count as elements.
  const int pieceCount = (int)(sizeof(kPieces) / sizeof(kPieces[0]));
  std::string joined;
  for (int i = 0; i < pieceCount; ++i)
  {
    joined += (i > 0) ? " " : "";
    joined += kPieces[i];
  }
  readFloats.FromString(TString(joined.c_str()));
  ASSERT_EQ(readFloats.Size(), pieceCount);
  for (int i = 0; i < readFloats.Size(); ++i)
  {
    float expected = 0.0f;
    // When a single value refuses its text, the list is expected to hold 0 at that place, whatever
    // the failed call may have left in the variable.
    if (!TObservableValueTraits<float>::SFromString(expected, TString(kPieces[i])))
    {
      expected = 0.0f;
    }
    // Compares bytes and not values: NaN is not equal to itself, and -0.0 would pass as equal to
    // 0.0.
    EXPECT_EQ(std::memcmp(&readFloats[i], &expected, sizeof(float)), 0) << kPieces[i];
  }
  // and writes the texts of the values on their own
  std::string texts;
  for (int i = 0; i < readFloats.Size(); ++i)
  {
    texts += (i > 0) ? " " : "";
    // The loop runs over a string that owns its characters. The TString returned by SToString is
    // gone once this expression ends, so its character pointer could not be used directly.
    for (const char16_t c : std::u16string(
      TObservableValueTraits<float>::SToString(readFloats[i]).Chars()))
    {
      // The narrowing keeps only plain ASCII, which is enough for the texts of numbers; the
      // comparison below widens them again.
      texts += (char)c;
    }
  }
  const TString written = readFloats.ToString();
  EXPECT_EQ(std::u16string(written.Chars()), std::u16string(texts.begin(), texts.end()));

  // An escaped space does not separate.
  readFloats.FromString(TString("1\\ 2 3"));
  // The text is 1, backslash, space, 2, space, 3. It splits into two pieces only, and the first
  // reads as 1.
  ASSERT_EQ(readFloats.Size(), 2);
  EXPECT_EQ(readFloats[0], 1.0f);
  EXPECT_EQ(readFloats[1], 3.0f);

  // The list operations notify nobody; the owner does.
  int messages = 0;
  struct TCounter : public TObserver
  {
    explicit TCounter(int* pCount) : TObserver(TThreadManager::kGui), mpCount(pCount) { }
    // Counts every message, whatever its kind.
    void OnNotify(TObservable*, int) { ++*mpCount; }
    int* mpCount;
  } counter(&messages);
  ints.AddObserver(TObservable::TObserverCallback(&counter, &TCounter::OnNotify));
  // Attaching an observer sends it one message, so the count starts from 1. It must still be 1
  // after the append and the read below.
  EXPECT_EQ(messages, 1);
  ints.Append(4);
  ints.FromString(TString("5 6"));
  EXPECT_EQ(messages, 1);
  EXPECT_TRUE(ints.TextIsXmlSafe());
}

TEST_F(TObservableListTest, EnumNamesReadAndWrite)
{
  TObservableEnum<TGraphPortEnums::TScaleFactor> scale;
  // A new enum starts at 0, and its text is the name at that position, "Auto".
  EXPECT_EQ(scale.Value(), 0);
  EXPECT_EQ(SAscii(scale.ToString()), "Auto");
  EXPECT_FALSE(scale.TextIsXmlSafe());

  scale.SetValue(TGraphPortEnums::kScaleFactor200);
  EXPECT_EQ(SAscii(scale.ToString()), "200%");

  int messages = 0;
  struct TCounter : public TObserver
  {
    explicit TCounter(int* pCount) : TObserver(TThreadManager::kGui), mpCount(pCount) { }
    void OnNotify(TObservable*, int message)
    {
      // Only finished changes count here, so the message on attaching is left out and the count
      // starts from 0, unlike in the test above.
      if (message == TObservable::kChanged) ++*mpCount;
    }
    int* mpCount;
  } counter(&messages);
  scale.AddObserver(TObservable::TObserverCallback(&counter, &TCounter::OnNotify));

  scale.FromString(TString("100%"));
  EXPECT_EQ(scale.Value(), 1);
  EXPECT_EQ(scale.EnumValue(), TGraphPortEnums::kScaleFactor100);
  EXPECT_EQ(messages, 1);

  // Unknown and empty texts, and the same name again, change nothing.
  scale.FromString(TString("150%"));
  scale.FromString(TString());
  scale.FromString(TString("100%"));
  // Names are compared with their case: had "auto" matched "Auto", the value would have gone back
  // to 0 and a second message would have been sent.
  scale.FromString(TString("auto"));
  EXPECT_EQ(scale.Value(), 1);
  EXPECT_EQ(messages, 1);

  // A value without a name is accepted and writes an empty text. Reading that text back changes
  // nothing, so such a value is not restored from its text.
  scale.SetValue(-1);
  EXPECT_TRUE(scale.ToString().IsEmpty());

  TObservableEnum<TBaseViewsPrefsEnums::TMappingMode> mapping(TBaseViewsPrefsEnums::kMacroMapping);
  EXPECT_EQ(SAscii(mapping.ToString()), "Macro Mapping");
  // Names may contain spaces; the whole text is compared as one name and not split as a value list
  // is.
  mapping.FromString(TString("Midi Mapping"));
  EXPECT_EQ(mapping.EnumValue(), TBaseViewsPrefsEnums::kMidiMapping);
  const TList<TString> names = mapping.EnumNames();
  // ASSERT, because the lines below index the list directly.
  ASSERT_EQ(names.Size(), 3);
  EXPECT_EQ(SAscii(names[0]), "None");
  EXPECT_EQ(SAscii(names[1]), "Midi Mapping");
  EXPECT_EQ(SAscii(names[2]), "Macro Mapping");
}
