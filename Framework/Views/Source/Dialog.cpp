#include "Framework/Views/Source/Dialog.h"

#include "Framework/Application/Source/Application.h"
#include "Framework/Application/Source/Window.h"

TWindow* TDialog::SDefaultOwnerWindow()
{
  TApplication* pApplication = TSingleton<TApplication>::SInstance();
  if (!pApplication || !pApplication->MainWindow())
  {
    return nullptr;
  }
  TWindow* pMainWindow = pApplication->MainWindow();
  if (TWindow* pModal = pMainWindow->ModalChildWindow())
  {
    return pModal;
  }
  return pMainWindow;
}
