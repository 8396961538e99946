#pragma once

#include "Framework/CoreTypes/Source/ReferenceCountable.h"

#include <cstddef>
#include <cstdint>

// A small counted piece of work that runs later on a chosen thread (through
// the thread communicator) or at a chosen tick (through the command
// scheduler). Commands are created on the audio thread too, so their memory
// comes from the command pools and never from the heap in steady state.
//
// A new command has a count of 0. Whoever queues or schedules it hands it
// over without keeping a reference: the queue or scheduler takes the only
// one, so the command dies right after it ran (or when it is dropped).
class TCommand : public TReferenceCountable
{
public:
  TCommand();
  virtual ~TCommand();

  // Memory from the pool of the calling thread: the audio thread and its
  // child threads allocate without a lock, everybody else from the shared
  // pool under its lock. Null when the pool is at its bound (logged once,
  // from a thread other than the audio thread): the new expression then
  // yields null, and whoever posts the command drops it or does its work
  // at once.
  static void* operator new(size_t size) noexcept;
  // Back to the pool the memory came from, without a lock.
  static void operator delete(void* pMemory);

  // Creates / destroys the command pools of the current storage context.
  // Commands may only be created between the two.
  static void SInit();
  static void SExit();

  // Commands die on whichever thread drops their last reference; they are
  // never handed to the GUI thread.
  bool OnShouldBeDeletedInGui() override;

  // The command's work.
  virtual void OnProcess() = 0;

  // Link used by the one queue or schedule that holds the command.
  TCommand* Next() const { return mpNext; }
  void SetNext(TCommand* pNext) { mpNext = pNext; }

  // Due time in scheduler ticks.
  int64_t ScheduleTime() const { return mScheduleTime; }
  void SetScheduleTime(int64_t time) { mScheduleTime = time; }

private:
  TCommand* mpNext;
  int64_t mScheduleTime;
};

// Drops one reference of an object on the thread that processes the
// command. The poster takes the extra reference itself before posting;
// the command takes none of its own.
class TDecRefCommand : public TCommand
{
public:
  explicit TDecRefCommand(TReferenceCountable* pObjectToDelete);

  void OnProcess() override;

private:
  TReferenceCountable* mpObjectToDelete;
};

// Predicate that picks commands, e.g. the scheduled commands to remove.
// Subclasses decide by the command's dynamic type and fields.
class TCommandMatch
{
public:
  virtual ~TCommandMatch() {}

  virtual bool Matches(TCommand* pCommand) const = 0;
};
