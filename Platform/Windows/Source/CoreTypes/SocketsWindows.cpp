/*
 * Starts and ends Winsock for the process and turns its error codes into readable text.
 * gInitSockets and gExitSockets work through two exchangeable function pointers and share one
 * flag, which makes repeated calls harmless. A failed start is thrown as a TSocketException, whose
 * message is completed from the error table while it is built. The flag and pointers have no lock,
 * so calls that start, end or exchange them must not overlap.
 */
#include "Framework/CoreTypes/Source/Sockets.h"

#include "Platform/Windows/Source/CoreTypes/SocketsWindows.h"

#include <cstdio>

#include <winsock2.h>

// -------------------------------------------------------------------------------------------------

namespace
{
  // The texts are string literals, so the pointers stay valid for the whole run and nothing has to
  // be freed.
  struct TSocketError
  {
    int mCode;
    const char* mpName;
    const char* mpDescription;
  };

  // Searched from the top: the first row of a code wins.
  const TSocketError kSocketErrors[] =
  {
    { 10000, "WSABASEERR", "No Error" },
    { 10004, "WSAEINTR", "Interrupted system call" },
    { 10009, "WSAEBADF", "Bad file number" },
    { 10013, "WSAEACCES", "Permission denied" },
    { 10014, "WSAEFAULT", "Bad address" },
    { 10022, "WSAEINVAL", "Invalid argument" },
    { 10024, "WSAEMFILE", "Too many open files" },
    { 10035, "WSAEWOULDBLOCK", "Operation would block" },
    { 10036, "WSAEINPROGRESS", "Operation now in progress" },
    { 10037, "WSAEALREADY", "Operation already in progress" },
    { 10038, "WSAENOTSOCK", "Socket operation on non-socket" },
    { 10039, "WSAEDESTADDRREQ", "Destination address required" },
    { 10040, "WSAEMSGSIZE", "Message too long" },
    { 10041, "WSAEPROTOTYPE", "Protocol wrong type for socket" },
    { 10042, "WSAENOPROTOOPT", "Bad protocol option" },
    { 10043, "WSAEPROTONOSUPPORT", "Protocol not supported" },
    { 10044, "WSAESOCKTNOSUPPORT", "Socket type not supported" },
    { 10045, "WSAEOPNOTSUPP", "Operation not supported on socket" },
    { 10046, "WSAEPFNOSUPPORT", "Protocol family not supported" },
    { 10047, "WSAEAFNOSUPPORT", "Address family not supported by protocol family" },
    { 10048, "WSAEADDRINUSE", "Address already in use" },
    { 10049, "WSAEADDRNOTAVAIL", "Can't assign requested address" },
    { 10050, "WSAENETDOWN", "Network is down" },
    { 10051, "WSAENETUNREACH", "Network is unreachable" },
    { 10052, "WSAENETRESET", "Net dropped connection or reset" },
    { 10053, "WSAECONNABORTED", "Software caused connection abort" },
    { 10054, "WSAECONNRESET", "Connection reset by peer" },
    { 10055, "WSAENOBUFS", "No buffer space available" },
    { 10056, "WSAEISCONN", "Socket is already connected" },
    { 10057, "WSAENOTCONN", "Socket is not connected" },
    { 10058, "WSAESHUTDOWN", "Can't send after socket shutdown" },
    { 10059, "WSAETOOMANYREFS", "Too many references, can't splice" },
    { 10060, "WSAETIMEDOUT", "Connection timed out" },
    { 10061, "WSAECONNREFUSED", "Connection refused" },
    { 10062, "WSAELOOP", "Too many levels of symbolic links" },
    { 10063, "WSAENAMETOOLONG", "File name too long" },
    { 10064, "WSAEHOSTDOWN", "Host is down" },
    { 10065, "WSAEHOSTUNREACH", "No Route to Host" },
    { 10066, "WSAENOTEMPTY", "Directory not empty" },
    { 10067, "WSAEPROCLIM", "Too many processes" },
    { 10068, "WSAEUSERS", "Too many users" },
    { 10069, "WSAEDQUOT", "Disc Quota Exceeded" },
    { 10070, "WSAESTALE", "Stale NFS file handle" },
    { 10071, "WSAEREMOTE", "Too many levels of remote in path" },
    { 10091, "WSASYSNOTREADY", "Network subsystem is unavailable" },
    { 10092, "WSAVERNOTSUPPORTED", "WINSOCKDLL version out of range" },
    { 10093, "WSANOTINITIALISED", "Successful WSAStartup() not yet performed" },
    { 11001, "WSAHOST_NOT_FOUND", "Host not found" },
    { 11002, "WSATRY_AGAIN", "Non-Authoritative Host not found" },
    { 11003, "WSANO_RECOVERY", "Non-Recoverable errors: FORMERR, REFUSED, NOTIMP" },
    { 11004, "WSANO_DATA", "Valid name, no data record of requested type" },
  };

  // WSAStartup has the WINAPI calling convention and a WSADATA parameter, so a pointer of the
  // plain type cannot hold it directly; this wrapper and the next adapt the two calls.
  int SStartUp(unsigned short Version, void* pData)
  {
    return ::WSAStartup(Version, static_cast<WSADATA*>(pData));
  }

  int SCleanUp()
  {
    return ::WSACleanup();
  }

  // Neither pointer is ever null: gSetSocketStartUpFunc puts the defaults back in place of null.
  TPStartUpFunc spStartUp = SStartUp;
  int (*spCleanUp)() = SCleanUp;

  bool sStarted = false;

  // WSAStartup returns its error instead of setting the last one.
  void SStartUpWinsock()
  {
    WSADATA Data;
    // Asks for Winsock 2.0.
    const int Result = spStartUp(MAKEWORD(2, 0), &Data);
    if (Result != 0)
    {
      // Result is an int and therefore selects the constructor with the error code. 10091 ends the
      // message with "(WSASYSNOTREADY: 'Network subsystem is unavailable')".
      throw TSocketException("Windows Socket initialization failed", Result);
    }
    // Set only after success: a failed start can be tried again, and gExitSockets makes no
    // clean-up call without a start to match.
    sStarted = true;
  }
}

// -------------------------------------------------------------------------------------------------

TSocketException::TSocketException(const TString& Message, bool AppendErrorText)
  : TReadableException(AppendErrorText ? Message + " (" + gSocketErrorText() + ")" : Message)
{
}

// For codes that a call returned directly. The type of the second argument picks the constructor:
// an int is a code, a bool only says whether to append the last error.
TSocketException::TSocketException(const TString& Message, int ErrorCode)
  : TReadableException(Message + " (" + gSocketErrorText(ErrorCode) + ")")
{
}

// The message is copied as built; the error is not looked up again, as the last error may have
// changed by then.
TSocketException::TSocketException(const TSocketException& Other)
  : TReadableException(Other)
{
}

TString gSocketErrorText()
{
  // Winsock keeps the last error per thread and later calls may replace it, so ask right after the
  // call that failed.
  return gSocketErrorText(::WSAGetLastError());
}

TString gSocketErrorText(int ErrorCode)
{
  for (const TSocketError& Error : kSocketErrors)
  {
    if (Error.mCode == ErrorCode)
    {
      // 10054 gives "WSAECONNRESET: 'Connection reset by peer'".
      return TString(Error.mpName) + ": '" + TString(Error.mpDescription) + "'";
    }
  }

  // Ample room: 15 characters of text, at most 11 for the number and the closing zero.
  char Text[64];
  std::snprintf(Text, sizeof(Text), "Unknown Error: %d", ErrorCode);
  return TString(Text);
}

// Exchange the pair while Winsock is not started; otherwise gExitSockets would answer the old
// start with the new clean-up. Null restores the default of either one.
void gSetSocketStartUpFunc(TPStartUpFunc pStartUp, int (*pCleanUp)())
{
  spStartUp = pStartUp ? pStartUp : SStartUp;
  spCleanUp = pCleanUp ? pCleanUp : SCleanUp;
}

// -------------------------------------------------------------------------------------------------

void gInitSockets()
{
  // Starts are not counted: after two calls here a single gExitSockets already ends Winsock for
  // everyone.
  if (!sStarted)
  {
    SStartUpWinsock();
  }
}

void gExitSockets()
{
  if (sStarted)
  {
    // Cleared before the call, so a clean-up that calls gExitSockets again finds nothing left to
    // do. The result of the clean-up is ignored, and a later gInitSockets starts afresh.
    sStarted = false;
    spCleanUp();
  }
}
