#include "Framework/Application/Source/Clipboard.h"

#include <cstdlib>

#include <unistd.h>

bool gClipboardCreateUniqueFile(std::string& rPath)
{
  const int Descriptor = ::mkstemp(rPath.data());
  if (Descriptor < 0)
  {
    return false;
  }
  ::close(Descriptor);
  return true;
}
