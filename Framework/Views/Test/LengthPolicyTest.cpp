/*
 * Checks how length policies compare, how views share them, and when a new policy reaches a view's
 * hook. Equality looks at kind and bounds, and the later tests build on it: common lengths end up
 * as one shared object, and setting an equal policy leaves the view as it was. Policies are passed
 * in freshly allocated, so a pointer comparison shows which object a view kept.
 */
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Test/ViewTestSupport.h"

typedef TViewTest TLengthPolicyTest;

TEST_F(TLengthPolicyTest, EqualityFollowsKindAndBounds)
{
  struct TCase
  {
    TPtr<TLengthPolicy> mpA;
    TPtr<TLengthPolicy> mpB;
    bool mEqual;
  };
  const TCase Cases[] = {
    { new TFixedLength(15), new TDynamicLength(15, 15), true },
    { new TDynamicLength(15, 15), new TDynamicLength(15, -1), false },
    { new TDynamicLength(0, -1), new TDynamicLength(0, -1), true },
    { new TManualLength, new TManualLength, true },
    { new TManualLength, new TDynamicLength(0, -1), false },
    { new TDynamicLength(3, 9), new TManualLength, false },
  };
  for (const TCase& Case : Cases)
  {
    EXPECT_EQ(TLengthPolicy::IsEqual(Case.mpA, Case.mpB), Case.mEqual);
    EXPECT_EQ(TLengthPolicy::IsNotEqual(Case.mpA, Case.mpB), !Case.mEqual);
  }
  // A fixed length also answers as dynamic, in line with the table, where 15 equals the range 15
  // to 15.
  TPtr<TLengthPolicy> pFixed = new TFixedLength(15);
  EXPECT_TRUE(pFixed->IsFixed());
  EXPECT_TRUE(pFixed->IsDynamic());
  EXPECT_FALSE(pFixed->IsManual());
  EXPECT_FALSE(pFixed->IsRelative());
}

TEST_F(TLengthPolicyTest, CommonLengthsAreSharedByEveryView)
{
  TPtr<TView> pFirst = new TView;
  TPtr<TView> pSecond = new TView;
  pFirst->SetSizePolicy(new TDynamicLength(0, -1), new TManualLength);
  pSecond->SetSizePolicy(new TDynamicLength(0, -1), new TFixedLength(15));
  // Compares addresses, not values: two separate allocations with bounds 0 and -1 must end up as
  // the same object.
  EXPECT_EQ(pFirst->HorizontalLengthPolicy(), pSecond->HorizontalLengthPolicy());
  EXPECT_EQ(pFirst->HorizontalLengthPolicy(), TLengthPolicy::SSharedDynamicLength().Object());
  EXPECT_EQ(pFirst->VerticalLengthPolicy(), TLengthPolicy::SSharedManualLength().Object());
  EXPECT_EQ(static_cast<TDynamicLength*>(pSecond->VerticalLengthPolicy())->Maximum(), 15);
  // A default policy uses the shared manual length on both axes.
  TPtr<TSizePolicy> pDefault = new TSizePolicy;
  EXPECT_EQ(pDefault->Horizontal().Object(), TLengthPolicy::SSharedManualLength().Object());
  EXPECT_EQ(pDefault->Vertical().Object(), TLengthPolicy::SSharedManualLength().Object());
}

TEST_F(TLengthPolicyTest, AnEqualPolicyCallsNoHook)
{
  TPtr<TView> pParent = new TView;
  TRecordingView* pView = new TRecordingView("v", &mLog);
  pParent->AddSubview(pView);
  // Adding the subview may have recorded hooks; start from an empty log.
  mLog.clear();
  TSizePolicy* pBefore = pView->SizePolicy();
  pView->SetSizePolicy(new TManualLength, new TManualLength);
  EXPECT_TRUE(mLog.empty());
  EXPECT_EQ(pView->SizePolicy(), pBefore);
  pView->SetSizePolicy(new TFixedLength(15), new TManualLength);
  EXPECT_EQ(mLog, TCallLog({ "v.SizePolicyChanged" }));
  mLog.clear();
  // The kind differs but the bounds are those of the fixed 15 just set, so this counts as no
  // change.
  pView->SetSizePolicy(new TDynamicLength(15, 15), new TManualLength);
  EXPECT_TRUE(mLog.empty());
}
