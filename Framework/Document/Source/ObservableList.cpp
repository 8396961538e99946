/*
 * Converts lists to and from one space-separated text, and edits observable lists so that
 * elements, observers and the XML mirror stay in step. An edit runs as a pair around the change of
 * mElements: a NotifyWill call before it and a NotifyWas call after it. Both lead to an Announce
 * method, which fills a fresh one-shot carrier and sends it to the observers registered on the
 * list's long-lived template observable. Changes inside an element take the other way in: the
 * forwarding observer calls OnElementChanged, which announces them through the changed template.
 */
#include "Framework/Document/Source/ObservableList.h"

#include "Framework/CoreTypes/Source/ValueToString.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/XmlNode.h"

#include <algorithm>
#include <vector>

namespace
{
  // Null before SInit and after SExit; the accessors then build the same texts on the spot, so
  // joining and splitting do not depend on either call.
  TString* spSeparator = nullptr;
  TString* spEscapedSeparator = nullptr;

  const char16_t kBackslash = u'\\';
  const char16_t kSpace = u' ';
}

// -------------------------------------------------------------------------------------------------

TString TSerializableListBase::SSeparator()
{
  return spSeparator ? *spSeparator : TString(u" ");
}

TString TSerializableListBase::SEscapedSeparator()
{
  return spEscapedSeparator ? *spEscapedSeparator : TString(u"\\ ");
}

// Each pointer is tested on its own, so a repeated call allocates nothing and replaces nothing.
void TSerializableListBase::SInit()
{
  if (spSeparator == nullptr)
  {
    // Placement new into small-object memory: SExit has to run the destructor itself and return
    // the block with FreeSmallObject, as a plain delete would not match.
    spSeparator = ::new (TMemory::AllocSmallObject("TSerializableListBase", sizeof(TString)))
      TString(u" ");
  }
  if (spEscapedSeparator == nullptr)
  {
    spEscapedSeparator = ::new (TMemory::AllocSmallObject("TSerializableListBase",
      sizeof(TString))) TString(u"\\ ");
  }
}

void TSerializableListBase::SExit()
{
  // The statics are cleared before the strings are freed, so an accessor never copies from a
  // destroyed string.
  TString* pStrings[] = { spSeparator, spEscapedSeparator };
  spSeparator = nullptr;
  spEscapedSeparator = nullptr;

  for (TString* pString : pStrings)
  {
    if (pString)
    {
      pString->~TString();
      TMemory::FreeSmallObject(pString);
    }
  }
}

TString TSerializableListBase::SJoin(const TList<TString>& elementTexts)
{
  const TString separator = SSeparator();
  const TString escapedSeparator = SEscapedSeparator();

  TList<TString> escapedTexts;
  escapedTexts.PreallocateSpace(elementTexts.Size());

  std::vector<int> lengths;
  lengths.reserve((size_t)elementTexts.Size());
  size_t length = 0;
  for (int i = 0; i < elementTexts.Size(); ++i)
  {
    TString text = elementTexts[i];
    if (text.Find(kSpace) != -1)
    {
      text.Replace(separator, escapedSeparator);
    }
    lengths.push_back(text.Size());
    length += (size_t)lengths.back() + 1;
    escapedTexts.Append(text);
  }

  // Joined in one buffer: appending to the string would measure it again for
  // every piece, which makes long lists (a bank's parameter values)
  // quadratic.
  std::vector<char16_t> joined;
  joined.reserve(length + 1);
  for (int i = 0; i < escapedTexts.Size(); ++i)
  {
    if (i > 0)
    {
      joined.push_back(kSpace);
    }
    const char16_t* pChars = escapedTexts[i].Chars();
    joined.insert(joined.end(), pChars, pChars + lengths[(size_t)i]);
  }
  // The string constructor gets only a pointer, so the terminator tells it where the text ends.
  joined.push_back(0);
  return TString(joined.data());
}

TList<TString> TSerializableListBase::SSplit(const TString& string)
{
  const TString separator = SSeparator();
  const TString escapedSeparator = SEscapedSeparator();

  TList<TString> pieces;

  const int escapedCount = string.Count(escapedSeparator);
  const bool holdsEscapes = escapedCount > 0;
  // Each unescaped space ends a piece and the end of the string closes the last: two spaces, one
  // of them escaped, make 2 - 1 + 1 = 2 pieces.
  pieces.PreallocateSpace(string.CountChar(kSpace) - escapedCount + 1);

  // Pieces straight from the characters: a substring measures the whole
  // string again, which made reading a list quadratic in its length.
  const char16_t* const pChars = string.Chars();
  int start = 0;
  const int size = string.Size();
  // Runs one step past the last character so that the final piece is closed by the same code;
  // atEnd is tested first, so that position is never read.
  for (int i = 0; i <= size; ++i)
  {
    const bool atEnd = (i == size);
    if (atEnd || (pChars[i] == kSpace && (i == 0 || pChars[i - 1] != kBackslash)))
    {
      TString piece(pChars + start, pChars + i);
      if (holdsEscapes)
      {
        piece.Replace(escapedSeparator, separator);
      }
      pieces.Append(piece);
      start = i + 1;
    }
  }
  return pieces;
}

// Produces the layout of SJoin without building a TString for each number.
template <>
TString TSerializableList<float>::ToString() const
{
  const int count = Size();
  if (count == 0)
  {
    return TString();
  }

  // Number texts hold no spaces, so nothing is escaped.
  std::vector<char16_t> joined;
  // Twelve characters per number is only an estimate; the vector grows when the texts are longer.
  joined.reserve((size_t)count * 12 + 1);
  char text[kFloatCharsSize];
  for (int i = 0; i < count; ++i)
  {
    if (i > 0)
    {
      joined.push_back(kSpace);
    }
    const int length = gFloatToChars(ObjectAt(i), text);
    joined.insert(joined.end(), text, text + length);
  }
  joined.push_back(0);
  return TString(joined.data());
}

// Replaces the contents. A piece that cannot be read becomes 0 instead of being left out, so the
// numbers after it keep their index.
template <>
void TSerializableList<float>::FromString(const TString& string)
{
  // Emptied before the early return, so an empty string gives an empty list and not the single
  // piece SSplit would make of it.
  Empty();
  if (string.IsEmpty())
  {
    return;
  }

  const char16_t* const pChars = string.Chars();
  const int size = string.Size();
  // One backslash anywhere sends the whole string through SSplit, because the quick loop below
  // cuts at every space, escaped or not.
  if (std::find(pChars, pChars + size, kBackslash) != pChars + size)
  {
    // Escaped separators: piece by piece as any list reads them.
    const TList<TString> elementTexts = SSplit(string);
    PreallocateSpace(elementTexts.Size());
    for (int i = 0; i < elementTexts.Size(); ++i)
    {
      float value = 0.0f;
      if (!TObservableValueTraits<float>::SFromString(value, elementTexts[i]))
      {
        // Discards whatever a failed conversion may have left in value.
        value = 0.0f;
      }
      Append(value);
    }
    return;
  }

  PreallocateSpace(string.CountChar(kSpace) + 1);
  int start = 0;
  for (int i = 0; i <= size; ++i)
  {
    // Two spaces in a row enclose an empty piece that still appends a value: "1  2" gives three
    // elements.
    if (i < size && pChars[i] != kSpace)
    {
      continue;
    }
    // Plain numbers straight from the characters, anything else as a text.
    char narrowed[kFloatCharsSize];
    const int length = i - start;
    // Checked before copying, so narrowed cannot overflow. A piece that fills it exactly is fine,
    // as the end is passed along and no terminator is stored.
    bool plain = length <= (int)sizeof(narrowed);
    for (int c = 0; plain && c < length; ++c)
    {
      // Narrowing could turn other characters into digits: U+0131 would become 0x31, the character
      // 1. Such a piece is read as a TString instead.
      plain = pChars[start + c] < 128;
      narrowed[c] = (char)pChars[start + c];
    }
    float value = 0.0f;
    if (!plain || !gCharsToFloat(narrowed, narrowed + length, value))
    {
      if (!TObservableValueTraits<float>::SFromString(value,
        TString(pChars + start, pChars + i)))
      {
        value = 0.0f;
      }
    }
    Append(value);
    start = i + 1;
  }
}

// These have to follow the float specializations above: C++ does not allow a member to be
// specialized after its class was instantiated.
template class TSerializableList<int>;
template class TSerializableList<float>;

// -------------------------------------------------------------------------------------------------

TObservableWasAddedObservable::TObservableWasAddedObservable()
  : mpElement(nullptr), mIndex(-1)
{
}

TObservableWasAddedObservable::~TObservableWasAddedObservable()
{
}

// Null and -1 mean that no event is described. The template held by the list stays like this,
// while AnnounceRemoved fills in the carrier it sends.
TObservableWasRemovedObservable::TObservableWasRemovedObservable()
  : mpElement(nullptr), mIndex(-1)
{
}

TObservableWasRemovedObservable::~TObservableWasRemovedObservable()
{
}

TObservableChangedObservable::TObservableChangedObservable()
  : mpElement(nullptr)
{
}

TObservableChangedObservable::~TObservableChangedObservable()
{
}

TObservablesSwappedObservable::TObservablesSwappedObservable()
  : mIndex1(-1), mIndex2(-1)
{
}

TObservablesSwappedObservable::~TObservablesSwappedObservable()
{
}

// -------------------------------------------------------------------------------------------------

TObservableListBase::TObservableListBase()
  : mpSwappedObservable(new TObservablesSwappedObservable()),
    mpWasAddedObservable(new TObservableWasAddedObservable()),
    mpWasRemovedObservable(new TObservableWasRemovedObservable()),
    mpChangedObservable(new TObservableChangedObservable()),
    mpElementObserver(new TForwardingObserver<TObservableListBase>(
      this, &TObservableListBase::OnElementChanged))
{
}

// The mirror points back to this list, so that link is cut before the list is gone.
TObservableListBase::~TObservableListBase()
{
  if (mpXmlNode)
  {
    mpXmlNode->SetObservableList(nullptr);
  }
}

void TObservableListBase::SetOwnerNode(TDocumentNode* pOwnerNode)
{
  // Held weakly: the list does not keep its owner node alive.
  mpOwnerNode = TWeakPtr<TDocumentNode>(pOwnerNode);
}

void TObservableListBase::SetXmlNode(TXmlNode* pXmlNode)
{
  // The back link is cleared only while it still names this list; another list may have taken over
  // the node since.
  if (mpXmlNode && mpXmlNode.Object() != pXmlNode &&
      mpXmlNode->ObservableList() == this)
  {
    // The old mirror no longer stands for us.
    mpXmlNode->SetObservableList(nullptr);
  }

  mpXmlNode = pXmlNode;
  if (mpXmlNode)
  {
    mpXmlNode->SetObservableList(this);
  }
}

// Observers register on this template, but the sender they get with a swap is a carrier holding
// the two indices.
TObservable* TObservableListBase::ObservablesSwappedObservable() const
{
  return mpSwappedObservable.Object();
}

TObservable* TObservableListBase::ObservableWasAddedObservable() const
{
  return mpWasAddedObservable.Object();
}

TObservable* TObservableListBase::ObservableWasRemovedObservable() const
{
  return mpWasRemovedObservable.Object();
}

TObservable* TObservableListBase::ObservableChangedObservable() const
{
  return mpChangedObservable.Object();
}

// -------------------------------------------------------------------------------------------------

void TObservableListBase::AnnounceAdded(TSerializable* pElement, int index, bool secondHalf)
{
  // Without observers the element is not even copied, which keeps unobserved edits cheap.
  if (mpWasAddedObservable->NumberOfObservers() == 0)
  {
    return;
  }

  // Each half gets its own carrier, so the two messages of one edit arrive with different senders.
  // Posted notifications hold references of their own; if none were posted, the carrier dies with
  // this pointer.
  TPtr<TObservableWasAddedObservable> pCarrier(new TObservableWasAddedObservable());
  // The copy shows the element as it is now. A posted notification may be read after the element
  // itself has changed or been deleted.
  pCarrier->mpElementCopy = CopyElement(pElement);
  pCarrier->mpElement = pElement;
  pCarrier->mpList = TWeakPtr<TObservableListBase>(this);
  pCarrier->mIndex = index;

  if (secondHalf)
  {
    pCarrier->NotifyChangedThrough(mpWasAddedObservable);
  }
  else
  {
    pCarrier->NotifyWillChangeThrough(mpWasAddedObservable);
  }
}

void TObservableListBase::AnnounceRemoved(TSerializable* pElement, int index, bool secondHalf)
{
  if (mpWasRemovedObservable->NumberOfObservers() == 0)
  {
    return;
  }

  TPtr<TObservableWasRemovedObservable> pCarrier(new TObservableWasRemovedObservable());
  pCarrier->mpElementCopy = CopyElement(pElement);
  pCarrier->mpElement = pElement;
  pCarrier->mpList = TWeakPtr<TObservableListBase>(this);
  // In the second half the element has already left the list, so this is the position it had
  // before.
  pCarrier->mIndex = index;

  if (secondHalf)
  {
    pCarrier->NotifyChangedThrough(mpWasRemovedObservable);
  }
  else
  {
    pCarrier->NotifyWillChangeThrough(mpWasRemovedObservable);
  }
}

void TObservableListBase::AnnounceSwapped(int index1, int index2, bool secondHalf)
{
  if (mpSwappedObservable->NumberOfObservers() == 0)
  {
    return;
  }

  // Only indices travel here, so no element is copied.
  TPtr<TObservablesSwappedObservable> pCarrier(new TObservablesSwappedObservable());
  pCarrier->mIndex1 = index1;
  pCarrier->mIndex2 = index2;
  pCarrier->mpList = TWeakPtr<TObservableListBase>(this);

  if (secondHalf)
  {
    pCarrier->NotifyChangedThrough(mpSwappedObservable);
  }
  else
  {
    pCarrier->NotifyWillChangeThrough(mpSwappedObservable);
  }
}

void TObservableListBase::AnnounceChanged(TSerializable* pElement, bool secondHalf)
{
  if (mpChangedObservable->NumberOfObservers() == 0)
  {
    return;
  }

  // Carries no index: an observer that needs the position has to look the element up in the list.
  TPtr<TObservableChangedObservable> pCarrier(new TObservableChangedObservable());
  pCarrier->mpElementCopy = CopyElement(pElement);
  pCarrier->mpElement = pElement;
  pCarrier->mpList = TWeakPtr<TObservableListBase>(this);

  if (secondHalf)
  {
    pCarrier->NotifyChangedThrough(mpChangedObservable);
  }
  else
  {
    pCarrier->NotifyWillChangeThrough(mpChangedObservable);
  }
}

// -------------------------------------------------------------------------------------------------

void TObservableListBase::NotifyWillAdd(TSerializable* pElement, int index)
{
  // Owner and item name are set before the announcement, so observers called directly find the
  // element already attached to its document.
  pElement->SetOwnerNode(OwnerNode());

  if (pElement->IsObservableList())
  {
    TObservableListBase* pNestedList = static_cast<TObservableListBase*>(pElement);
    // A name the nested list already has is kept. Otherwise it needs one now, because it names the
    // XML nodes and paths of its own elements.
    if (!pNestedList->HasItemName())
    {
      pNestedList->SetItemName(NestedListsShareItemName()
        ? mItemName : TDocumentNode::SListNameToItemName(mItemName));
    }
  }

  AnnounceAdded(pElement, index, false);

  if (mpXmlNode)
  {
    // The mirror gets its child here, before mElements gets the element, and at the same index,
    // since later removals and swaps address children by list index.
    TPtr<TXmlNode> pElementXmlNode(new TXmlNode(mItemName));
    pElement->SetXmlNode(pElementXmlNode);
    mpXmlNode->AddChild(pElementXmlNode, pElement, mpXmlNode->Flags(), index);
  }
}

void TObservableListBase::NotifyWasAdded(TSerializable* pElement, int index)
{
  AnnounceAdded(pElement, index, true);
  // Observed only after the announcement, so changes made to the element by observers during it
  // are not reported as element changes.
  ObserveElement(pElement);
}

void TObservableListBase::NotifyWillRemove(TSerializable* pElement, int index)
{
  UnobserveElement(pElement);
  AnnounceRemoved(pElement, index, false);
}

void TObservableListBase::NotifyWasRemoved(TSerializable* pElement, int index)
{
  if (mpXmlNode)
  {
    mpXmlNode->RemoveChildAt(index);
  }

  // What this thread posted to the element's observers must have run
  // before the element can die.
  pElement->WaitForPendingNotifications();

  AnnounceRemoved(pElement, index, true);
  // Cleared last, so observers called directly by the announcement can still reach the owner
  // through the element.
  pElement->SetOwnerNode(nullptr);
}

void TObservableListBase::NotifyWillSwap(int index1, int index2)
{
  AnnounceSwapped(index1, index2, false);
}

void TObservableListBase::NotifyWasSwapped(int index1, int index2)
{
  AnnounceSwapped(index1, index2, true);

  // The mirror follows after the announcement, so an observer called directly by it still finds
  // the XML children in the old order.
  if (mpXmlNode)
  {
    mpXmlNode->SwapChildren(index1, index2);
  }
}

// -------------------------------------------------------------------------------------------------

void TObservableListBase::RemoveElementAt(int index)
{
  // Fetched first, because after the deletion the index no longer refers to this element.
  TSerializable* pElement = ElementAt(index);

  NotifyWillRemove(pElement, index);
  mElements.Delete(index);
  NotifyWasRemoved(pElement, index);

  DeleteElement(pElement);
}

void TObservableListBase::InsertElementFromString(TSerializable* pElement,
  const TString& string, int index)
{
  // The text is read before the list observes the element, so filling it announces no element
  // change and the added carrier already holds the final value.
  pElement->FromString(string);

  NotifyWillAdd(pElement, index);
  mElements.Insert(pElement, index);
  NotifyWasAdded(pElement, index);
}

void TObservableListBase::AppendNewElement()
{
  TSerializable* pElement = CreateElement();
  const int index = Count();

  NotifyWillAdd(pElement, index);
  mElements.Insert(pElement, index);
  NotifyWasAdded(pElement, index);
}

// Every element goes through the full removal with its announcements, last one first: three
// elements leave with indices 2, 1 and 0, and none has to move up. The reserve makes room for the
// elements to come.
void TObservableListBase::DeleteAllElements(int reserve)
{
  while (Count() > 0)
  {
    RemoveElementAt(Count() - 1);
  }

  ReleaseStorage();
  mElements.PreallocateSpace(reserve);
}

void TObservableListBase::SwapElements(int index1, int index2)
{
  NotifyWillSwap(index1, index2);
  // Only the positions change; the elements stay observed and keep their owner.
  mElements.Swap(index1, index2);
  NotifyWasSwapped(index1, index2);
}

// -------------------------------------------------------------------------------------------------

void TObservableListBase::ObserveElement(TSerializable* pElement)
{
  // UnobserveElement must name the same observer and function, since RemoveObserver ignores a
  // callback that equals no registration. In this delivery mode, changes made on other threads
  // arrive posted, hence late.
  pElement->AddObserver(TObservable::TObserverCallback(mpElementObserver.Object(),
    &TForwardingObserver<TObservableListBase>::OnNotification),
    TObservable::kDeliverInObserverThread);
}

void TObservableListBase::UnobserveElement(TSerializable* pElement)
{
  pElement->RemoveObserver(TObservable::TObserverCallback(mpElementObserver.Object(),
    &TForwardingObserver<TObservableListBase>::OnNotification));
}

void TObservableListBase::OnElementChanged(TObservable* pSender, int message)
{
  // Registering and unregistering send attached and detached messages, which are no changes of the
  // element.
  if (message != TObservable::kWillChange && message != TObservable::kChanged)
  {
    return;
  }

  // A change posted from another thread may arrive after the element left
  // the list (and died): only announce elements that are still ours.
  if (mElements.Find(pSender) == -1)
  {
    return;
  }

  // The cast comes after the search, which compares pointers only, so a sender that has left the
  // list is not touched.
  AnnounceChanged(static_cast<TSerializable*>(pSender), message == TObservable::kChanged);
}

// -------------------------------------------------------------------------------------------------

bool TObservableListBase::FindElementPath(TString& path, TObservable* pTarget) const
{
  // Searches depth first and extends path only on success. The second element of a list nested in
  // the first element gives "/A[0]/B[1]", where A and B are the item names of the two lists.
  for (int i = 0; i < mElements.Size(); ++i)
  {
    TString step("/");
    step.Append(mItemName);
    step.Append(SToStringFormat<int>(TString("[%d]"), i));

    TObservable* pElement = mElements[i];
    if (pElement == pTarget)
    {
      path.Append(step);
      return true;
    }

    if (pElement->IsObservableList())
    {
      // Tried on a copy, so a nested list without the target leaves no trace in path.
      TString nestedPath = path;
      nestedPath.Append(step);
      if (static_cast<TObservableListBase*>(pElement)->FindElementPath(nestedPath, pTarget))
      {
        path = nestedPath;
        return true;
      }
    }
  }
  return false;
}

// Follows a path made by FindElementPath, one step per nested list. Only the bracketed indices
// count; the names are not compared.
TObservable* TObservableListBase::ElementAtPath(const TString& path) const
{
  if (!path.StartsWithChar(u'/'))
  {
    return nullptr;
  }

  // Starts behind the leading slash. In "/A[0]/B[1]" the next one is at 5, so the step is "A[0]"
  // and the nested list gets "/B[1]"; -1 marks the last step.
  const int stepEnd = path.Find(u'/', 1);
  const TString step = path.SubString(1, (stepEnd == -1) ? path.Size() : stepEnd);

  const int open = step.Find(u'[');
  const int close = (open == -1) ? -1 : step.Find(u']', open + 1);
  if (open == -1 || close == -1)
  {
    return nullptr;
  }

  int index = -1;
  // Text that is no number and an index outside the list both end the search with null.
  if (!StringToValue(index, step.SubString(open + 1, close), TString("%d")) ||
      index < 0 || index >= mElements.Size())
  {
    return nullptr;
  }

  TObservable* pElement = mElements[index];
  if (stepEnd == -1)
  {
    return pElement;
  }

  // The path goes on, but only a list has elements to descend into.
  if (!pElement->IsObservableList())
  {
    return nullptr;
  }
  return static_cast<TObservableListBase*>(pElement)->ElementAtPath(path.SubString(stepEnd));
}

// -------------------------------------------------------------------------------------------------

template class TObservableList<TObservableBaseType<TString> >;
template class TObservableList<TObservableBaseType<TColor> >;
