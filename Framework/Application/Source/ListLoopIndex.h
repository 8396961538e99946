#pragma once

// The index of a loop over a list whose elements may be removed while the
// loop runs, also by a nested loop over the same list (a handler that runs
// a modal frame). A removal moves back every running loop's index that is
// at or past the removed element, so that no loop skips an element or
// offers one twice; a loop whose current element went away notes that.
class TListLoopIndex
{
public:
  // One loop: starts at 0 and puts the interrupted loop's state back at its
  // end, also when an exception passes.
  class TLoop
  {
  public:
    explicit TLoop(TListLoopIndex& rIndex)
      : mrIndex(rIndex),
        mSavedIndex(rIndex.mIndex),
        mSavedRemoved(rIndex.mRemoved),
        mpOuter(rIndex.mpInnermostLoop)
    {
      mrIndex.mpInnermostLoop = this;
      mrIndex.mIndex = 0;
      mrIndex.mRemoved = false;
    }

    ~TLoop()
    {
      mrIndex.mIndex = mSavedIndex;
      mrIndex.mRemoved = mSavedRemoved;
      mrIndex.mpInnermostLoop = mpOuter;
    }

    TLoop(const TLoop&) = delete;
    TLoop& operator=(const TLoop&) = delete;

  private:
    friend class TListLoopIndex;

    TListLoopIndex& mrIndex;
    int mSavedIndex;
    bool mSavedRemoved;
    TLoop* mpOuter;
  };

  TListLoopIndex() : mIndex(-1), mRemoved(false), mpInnermostLoop(nullptr) { }

  // -1 outside a loop.
  int Index() const { return mIndex; }
  bool IsRunning() const { return mIndex != -1; }
  void Advance() { ++mIndex; }

  // Whether the element at the index left the list since ClearRemoved.
  bool CurrentRemoved() const { return mRemoved; }
  void ClearRemoved() { mRemoved = false; }

  // The element at Index left the list.
  void OnRemoved(int Index)
  {
    SCorrect(mIndex, mRemoved, Index);
    for (TLoop* pLoop = mpInnermostLoop; pLoop; pLoop = pLoop->mpOuter)
    {
      SCorrect(pLoop->mSavedIndex, pLoop->mSavedRemoved, Index);
    }
  }

private:
  static void SCorrect(int& rLoopIndex, bool& rRemoved, int RemovedIndex)
  {
    if (rLoopIndex == -1 || RemovedIndex > rLoopIndex)
    {
      return;
    }
    if (RemovedIndex == rLoopIndex)
    {
      rRemoved = true;
    }
    --rLoopIndex;
  }

  int mIndex;
  bool mRemoved;
  TLoop* mpInnermostLoop;
};
