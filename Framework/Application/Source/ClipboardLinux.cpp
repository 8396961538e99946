#include "Framework/Application/Source/Clipboard.h"

#include <cstdlib>

#include <unistd.h>

bool gClipboardCreateUniqueFile(std::string& rPath)
{
  // mkstemp replaces the six trailing X with a unique name.
  std::string Path = rPath + std::string(6, 'X');
  const int Descriptor = ::mkstemp(Path.data());
  if (Descriptor < 0)
  {
    return false;
  }
  ::close(Descriptor);
  rPath = Path;
  return true;
}
