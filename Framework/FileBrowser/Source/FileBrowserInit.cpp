#include "Framework/FileBrowser/Source/FileBrowserInit.h"

void gRegisterFileBrowserClasses()
{
}
