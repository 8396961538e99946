#pragma once

#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <cstdint>

class TCommand;
class TCommandMatch;

// Runs commands at exact positions on a time line counted in ticks (the
// audio engine counts samples). A block is rendered in sub-blocks that end
// where the next command falls due:
//
//   while (remaining > 0) {
//     const int n = scheduler.ProcessCommands(remaining);
//     Render(n);
//     remaining -= n;
//   }
//
// No lock and no thread of its own: one thread at a time calls it.
class TCommandScheduler : public TReferenceCountable
{
public:
  TCommandScheduler();
  ~TCommandScheduler() override;

  // Takes the only reference on the command. A delay below 1 runs it at
  // once; else it runs when the clock reaches now + delay, after the
  // commands already scheduled for that time.
  void AddCommand(TCommand* pCommand, int delay);
  // The same, but a delay below 1 runs the command in the next
  // ProcessCommands, after the commands already due now: input that
  // arrives at the start of a block then keeps its order against them, as
  // it does anywhere else in a block.
  void QueueCommand(TCommand* pCommand, int delay);

  // Removes and releases (without running) every scheduled command the
  // match accepts.
  void RemoveCommands(const TCommandMatch& match);
  void RemoveAllCommands();

  // Runs the commands due now, then advances the clock to the next due
  // command or by the ticks available, whichever comes first. Returns the
  // ticks advanced: at least 1 and at most ticksAvailable when that is 1
  // or more.
  int ProcessCommands(int ticksAvailable);

  void UpdateTimeToNextCommand();

  int64_t CurrentTime() const { return mCurrentTime; }
  // Ticks to the first command not yet due, -1 when nothing is scheduled.
  int32_t TimeToNextCommand() const { return mTimeToNextCommand; }
  bool IsEmpty() const { return mpFirstCommand == nullptr; }

private:
  // Takes the only reference; runs after the commands of the same time.
  void Insert(TCommand* pCommand, int64_t time);

  int64_t mCurrentTime;
  int32_t mTimeToNextCommand;
  TCommand* mpFirstCommand;
};
