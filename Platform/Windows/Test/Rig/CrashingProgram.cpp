// Checks the Wine test rig: this program crashes at once. A test that
// crashes must fail within seconds, not wait for someone to close Wine's
// crash dialog.
#include <cstdio>

int main()
{
  std::puts("writing through a null pointer");
  std::fflush(stdout);
  volatile int* Nowhere = nullptr;
  *Nowhere = 1;
  return 0;
}
