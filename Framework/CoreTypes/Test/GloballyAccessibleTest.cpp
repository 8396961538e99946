/*
 * Checks a mixin that publishes each living object of a class as the current instance and keeps
 * one previous instance behind it. Construction pushes an object in and destruction takes it out,
 * in whichever order the objects die, and each context has its own pair of slots.
 */
#include "Framework/CoreTypes/Source/GloballyAccessible.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
  // The mixin as a second base, so the slots must hold adjusted pointers.
  class TPadding
  {
  public:
    virtual ~TPadding() = default;
    long mPadding[3] = {};
  };

  class TLiveThing : public TPadding, public TGloballyAccessible<TLiveThing>
  {
  public:
    // The throw happens after both bases are built, so the mixin's destructor runs although the
    // object never came to life.
    explicit TLiveThing(bool Throw = false)
    {
      if (Throw)
      {
        throw std::runtime_error("construction failed");
      }
    }
  };
}

TEST(GloballyAccessibleTest, NewestIsCurrentAndDyingCurrentGivesWayToPrevious)
{
  EXPECT_EQ(TLiveThing::SInstance(), nullptr);
  auto pFirst = std::make_unique<TLiveThing>();
  EXPECT_EQ(TLiveThing::SInstance(), pFirst.get());
  EXPECT_EQ(TLiveThing::SPreviousInstance(), nullptr);

  auto pSecond = std::make_unique<TLiveThing>();
  EXPECT_EQ(TLiveThing::SInstance(), pSecond.get());
  EXPECT_EQ(TLiveThing::SPreviousInstance(), pFirst.get());

  pSecond.reset();
  EXPECT_EQ(TLiveThing::SInstance(), pFirst.get());
  // First has moved up to current, so it must not remain listed as previous too.
  EXPECT_EQ(TLiveThing::SPreviousInstance(), nullptr);
  pFirst.reset();
  EXPECT_EQ(TLiveThing::SInstance(), nullptr);
}

TEST(GloballyAccessibleTest, DyingPreviousIsForgottenAndCurrentStays)
{
  auto pFirst = std::make_unique<TLiveThing>();
  auto pSecond = std::make_unique<TLiveThing>();
  pFirst.reset();
  EXPECT_EQ(TLiveThing::SInstance(), pSecond.get());
  EXPECT_EQ(TLiveThing::SPreviousInstance(), nullptr);
  pSecond.reset();
  EXPECT_EQ(TLiveThing::SInstance(), nullptr);
}

TEST(GloballyAccessibleTest, FailedConstructionLeavesTheSlotsAsBefore)
{
  auto pFirst = std::make_unique<TLiveThing>();
  // The failed object has displaced pFirst by the time it throws, and unwinding must put both
  // slots back.
  EXPECT_THROW(TLiveThing(true), std::runtime_error);
  EXPECT_EQ(TLiveThing::SInstance(), pFirst.get());
  EXPECT_EQ(TLiveThing::SPreviousInstance(), nullptr);
}

TEST(GloballyAccessibleTest, EachContextHasItsOwnInstance)
{
  auto pDefault = std::make_unique<TLiveThing>();
  const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
  {
    TGlobalStorage::TContextSwitch Switch(Context);
    EXPECT_EQ(TLiveThing::SInstance(), nullptr);
    // Declared after Switch and so destroyed before it, which means Other leaves the slots of its
    // own context.
    TLiveThing Other;
    EXPECT_EQ(TLiveThing::SInstance(), &Other);
    EXPECT_EQ(TLiveThing::SPreviousInstance(), nullptr);
  }
  EXPECT_EQ(TLiveThing::SInstance(), pDefault.get());
  TGlobalStorage::SDestroyContext(Context);
}
