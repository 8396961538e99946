#include "Plugin/Entry/Source/ResourceErrorDialog.h"

#include "Framework/CoreTypes/Source/System.h"

// The toolkit's dialog draws its text without the skin.
void gShowResourceErrorDialog(const TString& Message, const TString& Title)
{
  TSystem::ShowErrorDialog(Message, Title, false);
}
