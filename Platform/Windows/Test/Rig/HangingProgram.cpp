// Checks the Wine test rig: this program never ends. A hanging test must
// fail at its time-out, and stop for good.
#include <windows.h>

#include <cstdio>

int main()
{
  std::puts("waiting for ever");
  std::fflush(stdout);
  for (;;)
  {
    ::Sleep(1000);
  }
}
