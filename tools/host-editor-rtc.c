/* A stand-in for /dev/rtc on machines without one (containers, virtual
 * machines), preloaded into MusE by tools/host-editor: MusE drives its MIDI
 * sequencer from the clock's periodic interrupt and will not start without it.
 *
 * Only an open of exactly "/dev/rtc" is answered, with a timerfd; every other
 * call passes through to the C library. On that descriptor:
 *   RTC_IRQP_SET / RTC_IRQP_READ  set / read the periodic rate (Hz)
 *   RTC_PIE_ON / RTC_PIE_OFF      arm / disarm the timer at that rate
 *   read()                        blocks for the next period, then gives the
 *                                 driver's word: interrupts since the last
 *                                 read in the bits above 8, RTC_PF | RTC_IRQF
 *                                 below
 * poll() and select() need nothing: a timerfd is readable when a period ends.
 *
 *   cc -shared -fPIC -O2 -o host-editor-rtc.so host-editor-rtc.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/rtc.h>
#include <stdarg.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#define kMaxClocks 8
#define kDefaultRate 64UL
#define kMaxRate 8192UL

struct TClock
{
  int mFd;
  unsigned long mRate;
  int mPeriodicOn;
};

static struct TClock gClocks[kMaxClocks] = {
  {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};

static void* gNext(const char* pName)
{
  return dlsym(RTLD_NEXT, pName);
}

static struct TClock* gClockOf(int Fd)
{
  if (Fd < 0)
  {
    return NULL;
  }
  for (int i = 0; i < kMaxClocks; ++i)
  {
    if (__atomic_load_n(&gClocks[i].mFd, __ATOMIC_ACQUIRE) == Fd)
    {
      return &gClocks[i];
    }
  }
  return NULL;
}

static int gIsClockPath(int DirFd, const char* pPath)
{
  (void)DirFd;
  return pPath && strcmp(pPath, "/dev/rtc") == 0;
}

static int gOpenClock(int Flags)
{
  if ((Flags & O_ACCMODE) != O_RDONLY)
  {
    errno = EACCES;
    return -1;
  }
  const int Fd = timerfd_create(CLOCK_MONOTONIC, (Flags & O_CLOEXEC ? TFD_CLOEXEC : 0) |
    (Flags & O_NONBLOCK ? TFD_NONBLOCK : 0));
  if (Fd < 0)
  {
    return -1;
  }
  for (int i = 0; i < kMaxClocks; ++i)
  {
    int Free = -1;
    if (__atomic_compare_exchange_n(&gClocks[i].mFd, &Free, Fd, 0, __ATOMIC_ACQ_REL,
          __ATOMIC_ACQUIRE))
    {
      gClocks[i].mRate = kDefaultRate;
      gClocks[i].mPeriodicOn = 0;
      return Fd;
    }
  }
  close(Fd);
  errno = EBUSY;
  return -1;
}

static int gArm(struct TClock* pClock)
{
  struct itimerspec Spec;
  memset(&Spec, 0, sizeof Spec);
  if (pClock->mPeriodicOn)
  {
    const long Nanoseconds = (long)(1000000000UL / pClock->mRate);
    Spec.it_interval.tv_nsec = Nanoseconds;
    Spec.it_value.tv_nsec = Nanoseconds;
  }
  return timerfd_settime(pClock->mFd, 0, &Spec, NULL);
}

static int gClockIoctl(struct TClock* pClock, unsigned long Request, void* pArgument)
{
  switch (Request)
  {
  case RTC_IRQP_SET:
  {
    const unsigned long Rate = (unsigned long)pArgument;
    /* The driver takes powers of two from 2 to its limit. */
    if (Rate < 2 || Rate > kMaxRate || (Rate & (Rate - 1)) != 0)
    {
      errno = EINVAL;
      return -1;
    }
    pClock->mRate = Rate;
    return pClock->mPeriodicOn ? gArm(pClock) : 0;
  }
  case RTC_IRQP_READ:
    if (!pArgument)
    {
      errno = EFAULT;
      return -1;
    }
    *(unsigned long*)pArgument = pClock->mRate;
    return 0;
  case RTC_PIE_ON:
    pClock->mPeriodicOn = 1;
    return gArm(pClock);
  case RTC_PIE_OFF:
    pClock->mPeriodicOn = 0;
    return gArm(pClock);
  case RTC_UIE_OFF:
  case RTC_AIE_OFF:
    return 0;
  default:
    errno = ENOTTY;
    return -1;
  }
}

static ssize_t gClockRead(struct TClock* pClock, void* pBuffer, size_t Count)
{
  if (Count < sizeof(unsigned long))
  {
    errno = EINVAL;
    return -1;
  }
  uint64_t Expirations = 0;
  ssize_t (*pRead)(int, void*, size_t) = (ssize_t(*)(int, void*, size_t))gNext("read");
  const ssize_t Got = pRead(pClock->mFd, &Expirations, sizeof Expirations);
  if (Got != (ssize_t)sizeof Expirations)
  {
    return Got < 0 ? -1 : 0;
  }
  const unsigned long Word = ((unsigned long)Expirations << 8) | RTC_PF | RTC_IRQF;
  memcpy(pBuffer, &Word, sizeof Word);
  return (ssize_t)sizeof Word;
}

/* ---------------------------------------------------------------------------------------------- */

static mode_t gModeOf(int Flags, va_list Arguments)
{
  /* As the C library reads it: only these two take a mode. */
  const int NeedsMode = (Flags & O_CREAT) != 0 || (Flags & O_TMPFILE) == O_TMPFILE;
  return NeedsMode ? (mode_t)va_arg(Arguments, int) : 0;
}

int open(const char* pPath, int Flags, ...)
{
  va_list Arguments;
  va_start(Arguments, Flags);
  const mode_t Mode = gModeOf(Flags, Arguments);
  va_end(Arguments);
  if (gIsClockPath(AT_FDCWD, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))gNext("open");
  return pOpen(pPath, Flags, Mode);
}

int open64(const char* pPath, int Flags, ...)
{
  va_list Arguments;
  va_start(Arguments, Flags);
  const mode_t Mode = gModeOf(Flags, Arguments);
  va_end(Arguments);
  if (gIsClockPath(AT_FDCWD, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(const char*, int, ...) = (int (*)(const char*, int, ...))gNext("open64");
  return pOpen(pPath, Flags, Mode);
}

int openat(int DirFd, const char* pPath, int Flags, ...)
{
  va_list Arguments;
  va_start(Arguments, Flags);
  const mode_t Mode = gModeOf(Flags, Arguments);
  va_end(Arguments);
  if (gIsClockPath(DirFd, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))gNext("openat");
  return pOpen(DirFd, pPath, Flags, Mode);
}

int openat64(int DirFd, const char* pPath, int Flags, ...)
{
  va_list Arguments;
  va_start(Arguments, Flags);
  const mode_t Mode = gModeOf(Flags, Arguments);
  va_end(Arguments);
  if (gIsClockPath(DirFd, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))gNext("openat64");
  return pOpen(DirFd, pPath, Flags, Mode);
}

/* The fortified forms that _FORTIFY_SOURCE builds call. */
int __open_2(const char* pPath, int Flags)
{
  if (gIsClockPath(AT_FDCWD, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(const char*, int) = (int (*)(const char*, int))gNext("__open_2");
  return pOpen(pPath, Flags);
}

int __open64_2(const char* pPath, int Flags)
{
  if (gIsClockPath(AT_FDCWD, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(const char*, int) = (int (*)(const char*, int))gNext("__open64_2");
  return pOpen(pPath, Flags);
}

int __openat_2(int DirFd, const char* pPath, int Flags)
{
  if (gIsClockPath(DirFd, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(int, const char*, int) = (int (*)(int, const char*, int))gNext("__openat_2");
  return pOpen(DirFd, pPath, Flags);
}

int __openat64_2(int DirFd, const char* pPath, int Flags)
{
  if (gIsClockPath(DirFd, pPath))
  {
    return gOpenClock(Flags);
  }
  int (*pOpen)(int, const char*, int) = (int (*)(int, const char*, int))gNext("__openat64_2");
  return pOpen(DirFd, pPath, Flags);
}

int ioctl(int Fd, unsigned long Request, ...)
{
  va_list Arguments;
  va_start(Arguments, Request);
  void* pArgument = va_arg(Arguments, void*);
  va_end(Arguments);
  struct TClock* pClock = gClockOf(Fd);
  if (pClock)
  {
    return gClockIoctl(pClock, Request, pArgument);
  }
  int (*pIoctl)(int, unsigned long, ...) = (int (*)(int, unsigned long, ...))gNext("ioctl");
  return pIoctl(Fd, Request, pArgument);
}

ssize_t read(int Fd, void* pBuffer, size_t Count)
{
  struct TClock* pClock = gClockOf(Fd);
  if (pClock)
  {
    return gClockRead(pClock, pBuffer, Count);
  }
  ssize_t (*pRead)(int, void*, size_t) = (ssize_t(*)(int, void*, size_t))gNext("read");
  return pRead(Fd, pBuffer, Count);
}

ssize_t __read_chk(int Fd, void* pBuffer, size_t Count, size_t BufferSize)
{
  struct TClock* pClock = gClockOf(Fd);
  if (pClock)
  {
    return gClockRead(pClock, pBuffer, Count < BufferSize ? Count : BufferSize);
  }
  ssize_t (*pRead)(int, void*, size_t, size_t) =
    (ssize_t(*)(int, void*, size_t, size_t))gNext("__read_chk");
  return pRead(Fd, pBuffer, Count, BufferSize);
}

int close(int Fd)
{
  /* Forgotten before the number is free for the next open. */
  struct TClock* pClock = gClockOf(Fd);
  if (pClock)
  {
    pClock->mPeriodicOn = 0;
    __atomic_store_n(&pClock->mFd, -1, __ATOMIC_RELEASE);
  }
  int (*pClose)(int) = (int (*)(int))gNext("close");
  return pClose(Fd);
}
