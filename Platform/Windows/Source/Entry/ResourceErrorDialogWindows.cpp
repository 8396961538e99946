#include "Plugin/Entry/Source/ResourceErrorDialog.h"

#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"

namespace
{
  // Takes the toolkit's dialog function out for one call and puts it back.
  class TWithoutDialogFunction
  {
  public:
    TWithoutDialogFunction()
    {
      TSystemGlobals* pGlobals = TSystemGlobals::SSystemGlobals();
      mpSaved = pGlobals ? pGlobals->mShowModalDialogFunc : nullptr;
      TSystem::SetupDialogMessageHandlers(nullptr);
    }
    ~TWithoutDialogFunction() { TSystem::SetupDialogMessageHandlers(mpSaved); }
    TWithoutDialogFunction(const TWithoutDialogFunction&) = delete;
    TWithoutDialogFunction& operator=(const TWithoutDialogFunction&) = delete;

  private:
    TSystem::TPShowModalDialogFunc mpSaved;
  };
}

// Without its skin the toolkit's dialog has no text and a blank button:
// the system's message box shows it, and the host's call goes on once the
// box is closed.
void gShowResourceErrorDialog(const TString& Message, const TString& Title)
{
  const TWithoutDialogFunction SystemMessageBox;
  TSystem::ShowErrorDialog(Message, Title, false);
}
