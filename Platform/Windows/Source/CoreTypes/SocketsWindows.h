#pragma once

#include "Framework/CoreTypes/Source/Exception.h"

// A failed socket library call; the message may carry the error's text.
class TSocketException : public TReadableException
{
public:
  TSocketException(const TString& Message, bool AppendErrorText);
  // The text of ErrorCode instead of WSAGetLastError's.
  TSocketException(const TString& Message, int ErrorCode);
  TSocketException(const TSocketException& Other);
};

// "NAME: 'description'" of the last socket error, else "Unknown Error: <code>".
TString gSocketErrorText();
TString gSocketErrorText(int ErrorCode);

// The start-up with a stand-in for WSAStartup (tests).
typedef int (*TPStartUpFunc)(unsigned short Version, void* pData);
void gSetSocketStartUpFunc(TPStartUpFunc pStartUp, int (*pCleanUp)());
