#pragma once

#include "Framework/CoreTypes/Source/CriticalSection.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/ThreadLocalValueSlot.h"

#include <csetjmp>
#include <cstdint>
#include <exception>
#include <string>

// An error whose message can be shown to the user. Creating one writes the
// message into the log under "Exception", also when it is never thrown.
class TReadableException : public std::exception
{
public:
  explicit TReadableException(const TString& Message);
  TReadableException(const TReadableException& Other);
  ~TReadableException() override;

  TReadableException& operator=(const TReadableException& Other);

  const TString& Message() const;

  // The message as a temporary C string in the platform encoding.
  const char* what() const noexcept override;

  // Never raises: failures while logging are dropped.
  void WriteIntoLog() const;

private:
  TString mMessage;
};

// Raised when neither the heap nor the emergency reserve can serve a request.
class TOutOfMemoryException : public TReadableException
{
public:
  // Set at core start-up (translated) and emptied again at shut-down.
  static void SInit();
  static void SExit();

  static TString sErrorMessage;

  TOutOfMemoryException();
};

// Holds one object per thread, created on the thread's first request and kept
// until the holder is destroyed (objects are not deleted when a thread ends).
template <class T>
class TThreadLocalValue
{
public:
  typedef T* (*TCreateObjFunc)();
  typedef void (*TDeleteObjFunc)(T* pObject);

  TThreadLocalValue(TCreateObjFunc pCreateObjFunc, TDeleteObjFunc pDeleteObjFunc)
    : mpCreateObjFunc(pCreateObjFunc), mpDeleteObjFunc(pDeleteObjFunc) { }

  // Deletes every object it created, in creation order.
  ~TThreadLocalValue()
  {
    for (int i = 0; i < mCreatedObjects.Size(); ++i)
    {
      mpDeleteObjFunc(mCreatedObjects[i]);
    }
  }

  TThreadLocalValue(const TThreadLocalValue&) = delete;
  TThreadLocalValue& operator=(const TThreadLocalValue&) = delete;

  // The calling thread's object; created and registered on its first call.
  T* Object()
  {
    T* pObject = static_cast<T*>(mThreadSlot.Value());

    if (pObject == nullptr)
    {
      pObject = mpCreateObjFunc();

      {
        const TCriticalSection::TLock Lock(&mCreatedObjectsLock);
        try
        {
          mCreatedObjects.Append(pObject);
        }
        catch (...)
        {
          mpDeleteObjFunc(pObject);
          throw;
        }
      }

      mThreadSlot.SetValue(pObject);
    }

    return pObject;
  }

private:
  TCriticalSection mCreatedObjectsLock;
  TList<T*> mCreatedObjects;
  TThreadLocalValueSlot mThreadSlot;
  TCreateObjFunc mpCreateObjFunc;
  TDeleteObjFunc mpDeleteObjFunc;
};

// The crash guard: every thread owns a stack of jump buffers. A guarded region
// pushes one and saves its context into it at once:
//
//   TStructuredExceptionHandler::TSigJmpBuffer& rBuffer =
//     TStructuredExceptionHandler::SPushJumpBuffer();
//   if (MORVEX_SAVE_JUMP_CONTEXT(rBuffer.mBuffer) == 0) { ...guarded work... }
//   else { TStructuredExceptionHandler::SHandleException(); ...recover... }
//   TStructuredExceptionHandler::SPopJumpBuffer();
//
// A fatal-error handler on the failing thread comes back through the top
// buffer with SInvokeExceptionHander.
//
// The save call must run in the guarded region's own frame, so it is a
// macro: sigsetjmp with the signal mask where there is one, setjmp on
// Windows, which has neither signal masks nor sigsetjmp.
#if defined(_WIN32)
  #define MORVEX_SAVE_JUMP_CONTEXT(Context) setjmp(Context)
#else
  #define MORVEX_SAVE_JUMP_CONTEXT(Context) sigsetjmp(Context, 1)
#endif
class TStructuredExceptionHandler
{
public:
  // Room for the platform's jump context. The guarded region hands the
  // buffer straight to the platform's save call, which takes it as the
  // pointer type it expects; the platform file checks that the context fits.
  class TJumpContext
  {
  public:
    enum { kSize = 320, kAlignment = 8 };

    template <class T>
    operator T*() { return reinterpret_cast<T*>(mMemory); }

  private:
    alignas(kAlignment) unsigned char mMemory[kSize];
  };

  struct TSigJmpBuffer
  {
    TJumpContext mBuffer;
  };

  static void SInit();
  static void SExit();

  // The new top buffer of the calling thread's stack, zero-filled. The
  // reference is valid until the next push on this thread.
  static TSigJmpBuffer& SPushJumpBuffer();
  static void SPopJumpBuffer();

  // Logs the calling thread's call stack under "CrashLog"; always true.
  // When the fatal-error handler already wrote the report of this fault
  // (SNoteCrashReportWritten), nothing is logged a second time.
  static bool SHandleException();
  // Called by a fatal-error handler that wrote the fault's report itself
  // before it jumps back.
  static void SNoteCrashReportWritten();

  static bool SRunningInExceptionHandler();

  // Jumps to the calling thread's top buffer, so that its save call
  // (MORVEX_SAVE_JUMP_CONTEXT) returns 1.
  [[noreturn]] static void SInvokeExceptionHander();

private:
  TStructuredExceptionHandler();
  ~TStructuredExceptionHandler();

  static TStructuredExceptionHandler* SCreateNewObject();
  static void SDeleteObject(TStructuredExceptionHandler* pHandler);

  static TStructuredExceptionHandler* SCurrentHandler();

  static TThreadLocalValue<TStructuredExceptionHandler>* spJumpHandler;

  TList<TSigJmpBuffer> mJumpBuffers;
  bool mCrashReportWritten = false;
};

// Captures and renders the calling thread's call stack.
namespace TStackWalk
{
  void Init();
  void Exit();

  // Appends the return addresses of the calling thread, leaving out the
  // SkipFrames innermost ones; MaxFrames -1 takes all captured frames.
  void GetStack(TList<uint64_t>& Addresses, int MaxFrames, int SkipFrames);

  // Appends one rendered line per address; nothing when rendering fails.
  void DumpStack(const TList<uint64_t>& Addresses, TList<std::string>& Lines);
}
