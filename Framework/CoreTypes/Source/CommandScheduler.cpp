#include "Framework/CoreTypes/Source/CommandScheduler.h"

#include "Framework/CoreTypes/Source/Command.h"

#include <algorithm>
#include <climits>

namespace
{
  // Drops the scheduler's reference at the end of the scope, also when the
  // command's OnProcess throws.
  class TReleaseCommand
  {
  public:
    explicit TReleaseCommand(TCommand* pCommand) : mpCommand(pCommand) {}
    ~TReleaseCommand() { mpCommand->DecRef(); }

    TReleaseCommand(const TReleaseCommand&) = delete;
    TReleaseCommand& operator=(const TReleaseCommand&) = delete;

  private:
    TCommand* mpCommand;
  };

  // A time to the next command of 0 or less means "everything scheduled is
  // due": no bound for the sub-block then.
  int64_t gBound(int32_t timeToNextCommand)
  {
    return (timeToNextCommand >= 1) ? timeToNextCommand : INT_MAX;
  }
}

TCommandScheduler::TCommandScheduler()
  : mCurrentTime(0), mTimeToNextCommand(-1), mpFirstCommand(nullptr)
{
}

TCommandScheduler::~TCommandScheduler()
{
  RemoveAllCommands();
}

void TCommandScheduler::UpdateTimeToNextCommand()
{
  mTimeToNextCommand = -1;

  // Differences in 32 bits, so that a wrapped clock still compares right.
  const uint32_t now = (uint32_t)mCurrentTime;
  for (TCommand* pCommand = mpFirstCommand; pCommand; pCommand = pCommand->Next())
  {
    mTimeToNextCommand = (int32_t)((uint32_t)pCommand->ScheduleTime() - now);
    if (mTimeToNextCommand > 0)
    {
      break;
    }
  }
}

void TCommandScheduler::AddCommand(TCommand* pCommand, int delay)
{
  // A command the full pool could not make.
  if (pCommand == nullptr)
  {
    return;
  }

  if (delay < 1)
  {
    pCommand->IncRef();
    const TReleaseCommand release(pCommand);
    pCommand->OnProcess();
    return;
  }

  Insert(pCommand, mCurrentTime + delay);
}

void TCommandScheduler::QueueCommand(TCommand* pCommand, int delay)
{
  if (pCommand == nullptr)
  {
    return;
  }
  Insert(pCommand, mCurrentTime + std::max(delay, 0));
}

void TCommandScheduler::Insert(TCommand* pCommand, int64_t time)
{
  pCommand->IncRef();
  pCommand->SetScheduleTime(time);

  if (mpFirstCommand == nullptr || time < mpFirstCommand->ScheduleTime())
  {
    pCommand->SetNext(mpFirstCommand);
    mpFirstCommand = pCommand;
  }
  else
  {
    // After every command with the same time: equal times run in the order
    // they were added.
    TCommand* pPrevious = mpFirstCommand;
    while (pPrevious->Next() && pPrevious->Next()->ScheduleTime() <= time)
    {
      pPrevious = pPrevious->Next();
    }
    pCommand->SetNext(pPrevious->Next());
    pPrevious->SetNext(pCommand);
  }

  UpdateTimeToNextCommand();
}

void TCommandScheduler::RemoveCommands(const TCommandMatch& match)
{
  bool removedAny = false;

  // Keeps the time to the next command right also when a match throws.
  struct TUpdateOnExit
  {
    TCommandScheduler* mpScheduler;
    bool& mrRemovedAny;
    ~TUpdateOnExit()
    {
      if (mrRemovedAny)
      {
        mpScheduler->UpdateTimeToNextCommand();
      }
    }
  } update{this, removedAny};

  TCommand* pPrevious = nullptr;
  TCommand* pCommand = mpFirstCommand;
  while (pCommand)
  {
    TCommand* pNext = pCommand->Next();

    if (match.Matches(pCommand))
    {
      if (pPrevious)
      {
        pPrevious->SetNext(pNext);
      }
      else
      {
        mpFirstCommand = pNext;
      }
      removedAny = true;
      pCommand->DecRef();
    }
    else
    {
      pPrevious = pCommand;
    }

    pCommand = pNext;
  }
}

void TCommandScheduler::RemoveAllCommands()
{
  if (mpFirstCommand == nullptr)
  {
    return;
  }

  TCommand* pCommand = mpFirstCommand;
  mpFirstCommand = nullptr;
  UpdateTimeToNextCommand();

  while (pCommand)
  {
    TCommand* pNext = pCommand->Next();
    pCommand->DecRef();
    pCommand = pNext;
  }
}

int TCommandScheduler::ProcessCommands(int ticksAvailable)
{
  // The clock never runs backwards.
  const int64_t available = std::max(ticksAvailable, 0);

  if (mpFirstCommand == nullptr)
  {
    mCurrentTime += available;
    return (int)available;
  }

  const int64_t start = mCurrentTime;
  int64_t end = start + std::min(available, gBound(mTimeToNextCommand));

  // The clock never passes a scheduled command, so these are exactly the
  // commands due at the start of this sub-block.
  while (mpFirstCommand && mpFirstCommand->ScheduleTime() < end)
  {
    TCommand* pCommand = mpFirstCommand;
    mpFirstCommand = pCommand->Next();
    pCommand->SetNext(nullptr);

    mCurrentTime = pCommand->ScheduleTime();

    {
      const TReleaseCommand release(pCommand);
      pCommand->OnProcess();
    }

    // OnProcess may have added or removed commands.
    end = mCurrentTime + std::min(available, gBound(mTimeToNextCommand));
  }

  mCurrentTime = end;
  UpdateTimeToNextCommand();

  return (int)(int32_t)(end - start);
}
