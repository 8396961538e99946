/*
 * Checks the observable value types: when they notify, how they convert to and from text, and how
 * linked values follow a model. The fixture brings up the core for each test and supplies a
 * recorder that stores the change messages it receives, so a test changes a value and then
 * compares the recorded messages with an expected sequence. Linked values add a second fixture
 * that replaces the process-wide hook through which a link registers with its view. The last test
 * covers class names derived from type information and the cache behind them, which lives between
 * the init and exit of the serializable layer.
 */
#include "Framework/CoreTypes/Source/Color.h"
#include "Framework/CoreTypes/Source/Command.h"
#include "Framework/CoreTypes/Source/Cpu.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadCommunicator.h"
#include "Framework/CoreTypes/Source/ThreadManager.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Document/Source/LinkedViewValue.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/Value.h"

#include "Framework/Document/Test/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <thread>
#include <vector>

namespace
{
  // What the document library needs of the core types: thread manager
  // (the test thread is kGui), communicator and command pools, strings and
  // weak references. Started here unless the test run already started
  // them; only what was started here is taken down again.
  class TValueTestEnvironment : public TDocumentTestCore
  {
  public:
    TValueTestEnvironment()
      : TDocumentTestCore(kThreadsAndStrings)
    {
      // The base class has already started threads and strings by now; the destructor body runs
      // before the base is taken down again.
      TObserver::SInit();
      TSerializable::SInit();
    }

    ~TValueTestEnvironment()
    {
      // Pending commands run while the observer and serializable state they may use still exists.
      TThreadCommunicator::SThreadCommunicator()->ProcessCommandsForAllThreads();

      if (StartedCore())
      {
        // Reverse of the order in the constructor.
        TSerializable::SExit();
        TObserver::SExit();
      }
    }
  };

  // Records the change messages of everything it watches; each message
  // also records the value's text at that moment.
  class TChangeRecorder : public TObserver
  {
  public:
    TChangeRecorder() : TObserver(TThreadManager::kGui) { }

    // Nothing here unregisters again. A value local to a test body dies before the fixture's
    // recorder does; the linked values, which live longer, are unregistered by hand in their
    // tests.
    void Watch(TSerializable* pValue)
    {
      pValue->AddObserver(TObservable::TObserverCallback(this, &TChangeRecorder::OnNotify));
    }

    // Other messages are dropped, so the expected sequences hold change messages only. The cast
    // relies on Watch accepting nothing but a TSerializable.
    void OnNotify(TObservable* pSender, int message)
    {
      if (message == TObservable::kWillChange || message == TObservable::kChanged)
      {
        mMessages.push_back(message);
        mTexts.push_back(SAscii(static_cast<TSerializable*>(pSender)->ToString()));
      }
    }

    // Filled in step with mTexts, but several tests clear only this list, after which the indices
    // of the two no longer match.
    std::vector<int> mMessages;
    std::vector<std::string> mTexts;
  };

  const std::vector<int> kNothing;
  // The order counts: the announcement comes before the change, the confirmation after it.
  const std::vector<int> kOneChange = { TObservable::kWillChange, TObservable::kChanged };

  class TValueTest : public ::testing::Test
  {
  protected:
    // Declared before the recorder, so it is built first and destroyed last; the recorder is an
    // observer and needs the running environment at both ends.
    TValueTestEnvironment mEnvironment;
    TChangeRecorder mRecorder;
  };
}

// -------------------------------------------------------------------------------------------------

TEST_F(TValueTest, SetValueNotifiesOnlyOnARealChange)
{
  TObservableBaseType<int> value(5);
  mRecorder.Watch(&value);

  value.SetValue(5);
  EXPECT_EQ(mRecorder.mMessages, kNothing);

  value.SetValue(6);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
  // Observers see the old value before and the new one after.
  EXPECT_EQ(mRecorder.mTexts, (std::vector<std::string>{ "5", "6" }));

  // Unconditional.
  mRecorder.mMessages.clear();
  value.SetValueAndNotify(6);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);

  mRecorder.mMessages.clear();
  // Assigning a plain value behaves like SetValue, not like SetValueAndNotify: equal is silent,
  // different sends one pair.
  value = 6;
  EXPECT_EQ(mRecorder.mMessages, kNothing);
  value = 7;
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
  EXPECT_EQ(value.Value(), 7);
}

// With operator== both halves would turn out the other way: 0.0f equals -0.0f, so that write would
// be lost, and NaN differs from itself, so each repeated write of it would notify.
TEST_F(TValueTest, FloatsCompareByBitPattern)
{
  TObservableBaseType<float> value(0.0f);
  mRecorder.Watch(&value);

  value.SetValue(-0.0f);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
  // The sign bit is tested because comparing with -0.0f would also accept 0.0f.
  EXPECT_TRUE(std::signbit(value.Value()));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  value.SetValue(nan);
  // The first NaN did replace -0.0f and was announced; only the repeated write is of interest.
  mRecorder.mMessages.clear();
  value.SetValue(nan);
  EXPECT_EQ(mRecorder.mMessages, kNothing);
  EXPECT_EQ(SAscii(value.ToString()), "NaN");
}

TEST_F(TValueTest, InitialValueAndCopiesSendNothing)
{
  TObservableBaseType<TString> original(TString("abc"));
  mRecorder.Watch(&original);

  TObservableBaseType<TString> copy(original);
  EXPECT_EQ(SAscii(copy.Value()), "abc");
  // A copy is a fresh observable.
  EXPECT_EQ(copy.NumberOfObservers(), 0);
  // Copying neither takes over the recorder nor adds a second registration to the source.
  EXPECT_EQ(original.NumberOfObservers(), 1);

  // Assigning sets the value through SetValue and keeps the observers.
  copy.SetValue(TString("xyz"));
  original = copy;
  EXPECT_EQ(SAscii(original.Value()), "xyz");
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
  EXPECT_EQ(original.NumberOfObservers(), 1);

  // Default values.
  EXPECT_EQ(TObservableBaseType<int>().Value(), 0);
  // The built-in types start at zero or false too, not at an indeterminate value.
  EXPECT_EQ(TObservableBaseType<float>().Value(), 0.0f);
  EXPECT_FALSE(TObservableBaseType<bool>().Value());
  EXPECT_TRUE(TObservableBaseType<TString>().Value().IsEmpty());
}

namespace
{
  // Sets a value from the text, then reads it back as text.
  template <class T>
  std::string SRoundTrip(const T& initial, const char* pText, bool* pChanged = nullptr)
  {
    // A failed parse leaves the initial value in place, so callers choose one that differs from
    // the expected result; otherwise a failure would look like success.
    TObservableBaseType<T> value(initial);
    // The comparison for pChanged is made on texts, so it needs no equality operator for T but
    // sees only differences that show in the text.
    const TString before = value.ToString();
    value.FromString(TString(pText));
    if (pChanged)
    {
      *pChanged = !(value.ToString() == before);
    }
    return SAscii(value.ToString());
  }
}

TEST_F(TValueTest, TextFormsRoundTrip)
{
  struct TCase
  {
    std::string mType;
    std::string mText;
    std::string mExpected;
  };

  // Several inputs come back in another form: bool accepts yes, NO and 1 but writes true or false,
  // and 0.1 becomes 0.100000001, the nine significant digits that identify a float uniquely. The
  // string comes back with its markup characters as they were, so escaping is not part of the text
  // form.
  const std::vector<TCase> cases = {
    { "int", "42", "42" },
    { "int", "-7", "-7" },
    { "bool", "true", "true" },
    { "bool", "yes", "true" },
    { "bool", "NO", "false" },
    { "bool", "1", "true" },
    { "float", "0.5", "0.5" },
    { "float", "0.1", "0.100000001" },
    { "float", "-2.25", "-2.25" },
    { "float", "INF", "INF" },
    { "string", "a <b> & c", "a <b> & c" },
    { "color", "255,128,0", "255,128,0" },
    { "point", "3,4", "3,4" },
    { "point", "-10,20", "-10,20" },
  };

  for (const TCase& c : cases)
  {
    std::string text;
    if (c.mType == "int") text = SRoundTrip<int>(0, c.mText.c_str());
    // Starts from the opposite of the expected result, so that the text has to flip it.
    if (c.mType == "bool") text = SRoundTrip<bool>(!(c.mExpected == "true"), c.mText.c_str());
    if (c.mType == "float") text = SRoundTrip<float>(0.0f, c.mText.c_str());
    if (c.mType == "string") text = SRoundTrip<TString>(TString(), c.mText.c_str());
    if (c.mType == "color") text = SRoundTrip<TColor>(TColor(), c.mText.c_str());
    if (c.mType == "point") text = SRoundTrip<TPointT<int> >(TPointT<int>(), c.mText.c_str());
    EXPECT_EQ(text, c.mExpected) << c.mType << " from '" << c.mText << "'";
  }

  // What was written reads back to the same value.
  TObservableBaseType<float> written(0.1f);
  TObservableBaseType<float> read;
  read.FromString(written.ToString());
  // Exact comparison is intended: the written digits must lead back to the same float, not to a
  // neighbour.
  EXPECT_EQ(read.Value(), 0.1f);

  TObservableBaseType<TDirectory> directory(TDirectory(TString("/tmp/some/folder/")));
  TObservableBaseType<TDirectory> readDirectory;
  readDirectory.FromString(directory.ToString());
  EXPECT_TRUE(readDirectory.Value() == directory.Value());
}

TEST_F(TValueTest, TextThatDoesNotParseChangesNothing)
{
  struct TCase
  {
    std::string mType;
    std::string mText;
  };

  // The point cases cover too few parts, too many parts and a bad first part. Starting from 1,2, a
  // parser that stored the 3 of "3" before noticing the missing part would be caught.
  const std::vector<TCase> cases = {
    { "int", "abc" },
    { "int", "" },
    { "bool", "maybe" },
    { "float", "x1" },
    { "color", "1,2" },
    { "point", "3" },
    { "point", "3,4,5" },
    { "point", "a,4" },
  };

  for (const TCase& c : cases)
  {
    // Starts as true, so a case whose type matches none of the lines below fails instead of
    // passing unnoticed.
    bool changed = true;
    // The start values differ from zero so that a reset to the default on failure would show as a
    // change.
    if (c.mType == "int") SRoundTrip<int>(9, c.mText.c_str(), &changed);
    if (c.mType == "bool") SRoundTrip<bool>(true, c.mText.c_str(), &changed);
    if (c.mType == "float") SRoundTrip<float>(1.5f, c.mText.c_str(), &changed);
    if (c.mType == "color") SRoundTrip<TColor>(TColor(1, 2, 3), c.mText.c_str(), &changed);
    if (c.mType == "point") SRoundTrip<TPointT<int> >(TPointT<int>(1, 2), c.mText.c_str(), &changed);
    EXPECT_FALSE(changed) << c.mType << " from '" << c.mText << "'";
  }

  // And sends nothing; loading an unchanged value sends nothing either.
  TObservableBaseType<int> value(9);
  // Two silent paths are checked together: "abc" is refused, "9" parses but equals the stored
  // value.
  mRecorder.Watch(&value);
  value.FromString(TString("abc"));
  value.FromString(TString("9"));
  EXPECT_EQ(mRecorder.mMessages, kNothing);
  EXPECT_TRUE(value.SetFromString(TString("10")));
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
}

// The unsafe types are those whose text can hold characters such as < or &, which must be escaped
// in XML. Numbers, flags, colors and points are written without them.
TEST_F(TValueTest, XmlSafetyOfTheTextForms)
{
  EXPECT_TRUE(TObservableBaseType<int>().TextIsXmlSafe());
  EXPECT_TRUE(TObservableBaseType<bool>().TextIsXmlSafe());
  EXPECT_TRUE(TObservableBaseType<float>().TextIsXmlSafe());
  EXPECT_TRUE(TObservableBaseType<TColor>().TextIsXmlSafe());
  EXPECT_TRUE((TObservableBaseType<TPointT<int> >().TextIsXmlSafe()));
  EXPECT_FALSE(TObservableBaseType<TString>().TextIsXmlSafe());
  EXPECT_FALSE(TObservableBaseType<TDirectory>().TextIsXmlSafe());
  // Plain values hold no XML of their own; a type whose text is a document overrides this.
  EXPECT_FALSE(TObservableBaseType<int>().HoldsNestedXml());
}

// The read-only type has the same writing methods as the normal one, so generic code can call
// them; they return without changing, notifying or failing.
TEST_F(TValueTest, ReadOnlyValuesIgnoreWrites)
{
  TObservableConstBaseType<int> value(3);
  mRecorder.Watch(&value);

  value.SetValue(4);
  value.SetValueAndNotify(5);
  value.FromString(TString("6"));
  EXPECT_EQ(value.Value(), 3);
  EXPECT_EQ(SAscii(value.ToString()), "3");
  EXPECT_EQ(mRecorder.mMessages, kNothing);
}

// The value is deleted through a pointer to its base, so this also depends on the virtual
// destructor.
TEST_F(TValueTest, HeapValuesComeFromTheSmallObjectHeap)
{
  // Allocated and freed through TSerializable's operators; ASan checks
  // that the pair matches.
  std::unique_ptr<TSerializable> pValue(new TObservableBaseType<TString>(TString("heap")));
  EXPECT_EQ(SAscii(pValue->ToString()), "heap");
}

// -------------------------------------------------------------------------------------------------

namespace
{
  // A model value that clamps what it is given to 0..10.
  class TModel
  {
  public:
    int Get() const { ++mGets; return mValue; }
    // What is read back can differ from what was written: 42 is stored as 10, -3 as 0. The write
    // test depends on that.
    void Set(int value) { mValue = value < 0 ? 0 : (value > 10 ? 10 : value); }

    int mValue = 5;
    mutable int mGets = 0;
  };

  // Stands in for a view's list of linked values.
  std::vector<std::unique_ptr<TLinkedViewValueBase> >* spViewLinks = nullptr;
  // An arbitrary address that serves as an identity. It is compared but never dereferenced here,
  // so no view is needed.
  TView* const kView = reinterpret_cast<TView*>(0x1000);

  void SAddToView(TView* pView, TLinkedViewValueBase* pLinkedValue)
  {
    EXPECT_EQ(pView, kView);
    // Takes over ownership of the raw pointer. The list must have been set by SetUp, or this
    // dereferences null.
    spViewLinks->emplace_back(pLinkedValue);
  }

  class TLinkedViewValueTest : public TValueTest
  {
  protected:
    void SetUp() override
    {
      spViewLinks = &mViewLinks;
      // The hook is shared by the whole process, so the old one is kept and put back in TearDown.
      mPreviousFunc = TLinkedViewValueBase::SAddToViewFunc();
      TLinkedViewValueBase::SSetAddToViewFunc(&SAddToView);
    }

    void TearDown() override
    {
      TLinkedViewValueBase::SSetAddToViewFunc(mPreviousFunc);
      // Deletes the remaining links while recorder and environment are still alive. Models local
      // to a test body are gone by then, so a link must not call its model while it is destroyed.
      mViewLinks.clear();
      spViewLinks = nullptr;
    }

    std::vector<std::unique_ptr<TLinkedViewValueBase> > mViewLinks;
    TLinkedViewValueBase::TPAddToViewFunc mPreviousFunc = nullptr;
  };
}

TEST_F(TLinkedViewValueTest, RegistersWithItsViewAndFollowsTheModel)
{
  TModel model;
  // Created with new and never deleted here: the constructor hands the object to the hook, whose
  // list then owns it.
  TConstLinkedViewValue<int>* pValue = new TConstLinkedViewValue<int>(kView,
    TFunctionPtr<int>(&model, &TModel::Get));

  // The view owns it.
  ASSERT_EQ(mViewLinks.size(), 1u);
  // The cast to the base makes both sides the same pointer type, and adjusts the address if the
  // base is not at the start of the object.
  EXPECT_EQ(mViewLinks[0].get(), static_cast<TLinkedViewValueBase*>(pValue));
  EXPECT_EQ(pValue->View(), kView);
  EXPECT_EQ(pValue->Value(), 5);

  mRecorder.Watch(pValue);

  // Writes are ignored by the read-only form; it has no text.
  pValue->SetValue(7);
  pValue->FromString(TString("7"));
  EXPECT_EQ(pValue->Value(), 5);
  EXPECT_TRUE(pValue->ToString().IsEmpty());
  EXPECT_TRUE(pValue->TextIsXmlSafe());

  // Unchanged model: nothing.
  pValue->UpdateFromModel();
  EXPECT_EQ(mRecorder.mMessages, kNothing);

  model.mValue = 8;
  // The link answers from its cache, so a change made directly in the model stays unseen until
  // UpdateFromModel.
  EXPECT_EQ(pValue->Value(), 5);
  mViewLinks[0]->UpdateFromModel();
  EXPECT_EQ(pValue->Value(), 8);
  // The recorder was not cleared in this test, so exactly one pair also proves that the ignored
  // writes above sent nothing.
  EXPECT_EQ(mRecorder.mMessages, kOneChange);

  // Deleted with the view's list (through the base, with its own memory).
  pValue->RemoveObserver(TObservable::TObserverCallback(&mRecorder, &TChangeRecorder::OnNotify));
  // This deletes pValue, which must not be used afterwards. TearDown then finds an empty list.
  mViewLinks.clear();
}

TEST_F(TLinkedViewValueTest, WriteCachesWhatTheModelReadsBack)
{
  TModel model;
  TLinkedViewValue<int>* pValue = new TLinkedViewValue<int>(kView,
    TFunctionPtr<int>(&model, &TModel::Get), TFunctionPtr<void, int>(&model, &TModel::Set));
  mRecorder.Watch(pValue);

  // Equal to the cached 5, so nothing is announced.
  pValue->SetValue(5);
  EXPECT_EQ(mRecorder.mMessages, kNothing);

  pValue->SetValue(42);
  EXPECT_EQ(model.mValue, 10);
  // Set clamps 42 to 10 and the link stores what Get returns then, not the 42 it was given.
  EXPECT_EQ(pValue->Value(), 10);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);

  // SetValueAndNotify always writes and notifies.
  mRecorder.mMessages.clear();
  pValue->SetValueAndNotify(10);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);

  // Float links compare by bit pattern, like stored values.
  float modelFloat = 0.0f;
  struct TFloatModel
  {
    float* mpValue;
    float Get() const { return *mpValue; }
    void Set(float value) { *mpValue = value; }
  } floatModel{ &modelFloat };
  TLinkedViewValue<float>* pFloat = new TLinkedViewValue<float>(kView,
    TFunctionPtr<float>(&floatModel, &TFloatModel::Get),
    TFunctionPtr<void, float>(&floatModel, &TFloatModel::Set));
  mRecorder.Watch(pFloat);
  mRecorder.mMessages.clear();
  pFloat->SetValue(-0.0f);
  EXPECT_EQ(mRecorder.mMessages, kOneChange);
  // The write reached the model although 0.0f == -0.0f; again only the sign bit can tell.
  EXPECT_TRUE(std::signbit(modelFloat));

  // The callback is built anew but names the same object and method as the one in Watch, and that
  // is enough to find the registration.
  pValue->RemoveObserver(TObservable::TObserverCallback(&mRecorder, &TChangeRecorder::OnNotify));
  pFloat->RemoveObserver(TObservable::TObserverCallback(&mRecorder, &TChangeRecorder::OnNotify));
}

// -------------------------------------------------------------------------------------------------

namespace
{
  template <class T>
  struct TSomeTemplate
  {
  };

  struct TSomeClass
  {
  };
}

// The inputs are names in the Itanium C++ ABI form, where a length precedes each identifier: 16
// stands before the sixteen letters of TObservableState. Text that is no such name gives a fixed
// fallback.
TEST_F(TValueTest, ClassNamesFromTypeInformation)
{
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName("16TObservableState")), "TObservableState");
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName(typeid(TObservableBaseType<int>).name())),
    "TObservableBaseType<int>");
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName(typeid(TSomeTemplate<TSomeClass>).name())),
    "(anonymous namespace)::TSomeTemplate<(anonymous namespace)::TSomeClass>");
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName("not a mangled name")), "unknown Type");

  // Cached by address: the same pointer gives the same text again, also
  // when the bytes behind it were changed meanwhile.
  char name[] = "7TValueX";
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName(name)), "TValueX");
  // Index 0 holds the digit 7, so index 7 is the last letter, and X becomes Y without changing the
  // length.
  name[7] = 'Y';
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName(name)), "TValueX");

  // Without a cache every call demangles.
  TSerializable::SExit();
  EXPECT_EQ(SAscii(gClassNameFromTypeInfoName(name)), "TValueY");
  // Brings the cache back, since the fixture's environment counts on the serializable layer
  // running until its destructor.
  TSerializable::SInit();
}
