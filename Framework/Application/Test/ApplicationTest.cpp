/*
 * Checks what the application class may do when it runs as a guest in another process. A snapshot
 * of the session, process group, signal mask and five signal actions is taken before the signal
 * set-up and compared again after it and after its exit. The other tests ask for the application
 * object and the keyboard with no display behind them.
 */
#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/KeyboardX11.h"
#include "Framework/Application/Test/ApplicationTestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <pthread.h>
#include <unistd.h>

namespace
{
  // What a host's process state consists of for the signal set-up.
  struct TProcessSignalState
  {
    pid_t mSession;
    pid_t mProcessGroup;
    sigset_t mMask;
    struct sigaction mActions[5];

    static TProcessSignalState SNow()
    {
      TProcessSignalState State;
      // The results of the calls below go unchecked, so zeroing first keeps each field defined
      // even if a call does not fill it.
      std::memset(&State, 0, sizeof(State));
      State.mSession = ::getsid(0);
      State.mProcessGroup = ::getpgrp();
      ::pthread_sigmask(SIG_SETMASK, nullptr, &State.mMask);
      const int kSignals[] = {SIGHUP, SIGQUIT, SIGTERM, SIGPIPE, SIGINT};
      for (int i = 0; i < 5; ++i)
      {
        ::sigaction(kSignals[i], nullptr, &State.mActions[i]);
      }
      return State;
    }

    void ExpectEqual(const TProcessSignalState& Other) const
    {
      EXPECT_EQ(mSession, Other.mSession);
      EXPECT_EQ(mProcessGroup, Other.mProcessGroup);
      // The mask is compared signal by signal for 1 to 31, so a failure names the signal;
      // real-time signals are left out.
      for (int Signal = 1; Signal < 32; ++Signal)
      {
        EXPECT_EQ(::sigismember(&mMask, Signal), ::sigismember(&Other.mMask, Signal)) << Signal;
      }
      for (int i = 0; i < 5; ++i)
      {
        EXPECT_EQ((void*)mActions[i].sa_handler, (void*)Other.mActions[i].sa_handler) << i;
        EXPECT_EQ(mActions[i].sa_flags, Other.mActions[i].sa_flags) << i;
      }
    }
  };

  // Serves by its address alone: no test here raises SIGHUP, the snapshot just compares the
  // pointer.
  void SHostHandler(int) { }
}

TEST(TApplicationTest, PluginHasNoApplicationObject)
{
  EXPECT_EQ(TApplication::SInstance(), nullptr);
}

TEST(TApplicationTest, SignalSetUpLeavesTheHostsProcessStateAlone)
{
  // A host with a handler of its own and a blocked signal.
  struct sigaction HostAction;
  std::memset(&HostAction, 0, sizeof(HostAction));
  HostAction.sa_handler = SHostHandler;
  struct sigaction OldAction;
  ASSERT_EQ(::sigaction(SIGHUP, &HostAction, &OldAction), 0);
  sigset_t Blocked, OldMask;
  sigemptyset(&Blocked);
  sigaddset(&Blocked, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &Blocked, &OldMask), 0);

  const TProcessSignalState Before = TProcessSignalState::SNow();
  TApplication::SInitSignals();
  // Compared after the set-up and again after the exit, so a change that the exit would undo still
  // fails here.
  TProcessSignalState::SNow().ExpectEqual(Before);
  TApplication::SExitSignals();
  TProcessSignalState::SNow().ExpectEqual(Before);

  ::pthread_sigmask(SIG_SETMASK, &OldMask, nullptr);
  ::sigaction(SIGHUP, &OldAction, nullptr);
}

TEST(TApplicationTest, LiveKeyboardQueriesWithoutTheServerReportNothingHeld)
{
  gX11InitKeyboardMappings();

  TKeyboardState State;
  State.SetKeyState(TKeyboardKey::kKeyQ, false);
  TApplication::KeyboardState(State);
  EXPECT_TRUE(State.PressedKeys().IsEmpty());
  EXPECT_EQ(TApplication::PressedModifiers(), 0);
  EXPECT_FALSE(TApplication::IsKeyPressed(TKeyboardKey::kKeyLShift));
  EXPECT_FALSE(gX11IsModifierPressed(TKeyboardKey::kShift | TKeyboardKey::kControl));
}
