// winsock2.h must come before windows.h.
#include <winsock2.h>

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Framework/CoreTypes/Source/Sockets.h"
#include "Platform/Windows/Source/CoreTypes/SocketsWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  int sStartUps = 0;
  int sCleanUps = 0;
  int sStartUpResult = 0;

  int SCountingStartUp(unsigned short Version, void*)
  {
    EXPECT_EQ(Version, 0x0002);
    ++sStartUps;
    return sStartUpResult;
  }

  int SCountingCleanUp()
  {
    ++sCleanUps;
    return 0;
  }

  std::string SUtf8(const TString& Text)
  {
    return Text.StdCString(TString::kUtf8);
  }

  class TSocketStartUpTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      sStartUps = sCleanUps = sStartUpResult = 0;
      gSetSocketStartUpFunc(SCountingStartUp, SCountingCleanUp);
    }
    void TearDown() override
    {
      gExitSockets();
      gSetSocketStartUpFunc(nullptr, nullptr);
    }
  };
}

TEST(SocketErrorTextTest, TableAndUnknownCodes)
{
  EXPECT_EQ(SUtf8(gSocketErrorText(10091)),
    "WSASYSNOTREADY: 'Network subsystem is unavailable'");
  EXPECT_EQ(SUtf8(gSocketErrorText(10048)), "WSAEADDRINUSE: 'Address already in use'");
  EXPECT_EQ(SUtf8(gSocketErrorText(11004)),
    "WSANO_DATA: 'Valid name, no data record of requested type'");
  EXPECT_EQ(SUtf8(gSocketErrorText(10101)), "Unknown Error: 10101");
}

TEST_F(TSocketStartUpTest, FailedStartUpReportsItsReturnedCode)
{
  sStartUpResult = 10091;
  // the last error says something else: the returned code counts
  ::WSASetLastError(10101);
  try
  {
    gInitSockets();
    FAIL() << "no exception";
  }
  catch (const TSocketException& Exception)
  {
    EXPECT_EQ(SUtf8(Exception.Message()), "Windows Socket initialization failed "
      "(WSASYSNOTREADY: 'Network subsystem is unavailable')");
  }

  gExitSockets();
  EXPECT_EQ(sCleanUps, 0);
}

TEST_F(TSocketStartUpTest, TwoStartsCleanUpOnce)
{
  gInitSockets();
  gInitSockets();
  EXPECT_EQ(sStartUps, 1);
  gExitSockets();
  gExitSockets();
  EXPECT_EQ(sCleanUps, 1);
}

TEST(SocketStartUpTest, RealWinsockStartsAndStops)
{
  gInitSockets();
  const SOCKET Socket = ::socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(Socket, INVALID_SOCKET);
  if (Socket != INVALID_SOCKET)
  {
    ::closesocket(Socket);
  }
  gExitSockets();
}
