#include "Framework/Views/Source/ViewsInit.h"

#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Views/Source/Dialog.h"
#include "Framework/Views/Source/DragContent.h"
#include "Framework/Views/Source/FocusRootView.h"
#include "Framework/Views/Source/GreyColors.h"
#include "Framework/Views/Source/LengthPolicy.h"
#include "Framework/Views/Source/View.h"

namespace
{
  // The focus frame of every focus root view is the calling context's
  // skin's.
  void SDrawFocusFrame(TSurface* pSurface, const TRectT<int>& Frame, float Opacity)
  {
    if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
    {
      pSkin->DrawFocusFrame(pSurface, Frame, Opacity);
    }
  }

  // A default drag image is a translucent selection with its text centred.
  void SDrawDragImage(TSurface* pSurface, const TRectT<int>& Frame, const TString& Text,
    float Opacity)
  {
    if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
    {
      pSkin->DrawSelection(pSurface, Frame, Text, 2, Opacity);
    }
  }

  TList<TRectT<int> > SFocusFrameRects(const TRectT<int>& Frame)
  {
    if (TSkin* pSkin = TSingleton<TSkin>::SInstance())
    {
      return pSkin->FocusFrameRects(Frame);
    }
    TList<TRectT<int> > Rects;
    Rects.Append(Frame);
    return Rects;
  }
}

void ViewsInit()
{
  TSkinColors::SRegisterDocumentTranslator();

  // Its creation hook runs inside SCreate. A factory that throws leaves
  // the slot empty.
  TSingleton<TBaseViewsPrefs>::SCreate(
    TBaseViewsPrefs::SCreateCounted, TBaseViewsPrefs::SReleaseCounted);

  try
  {
    TSkinColors::SCreateSingleton();
    try
    {
      TSkin::SCreateSingleton();
    }
    catch (...)
    {
      TSingleton<TSkinColors>::SDestroy();
      throw;
    }
  }
  catch (...)
  {
    TSingleton<TBaseViewsPrefs>::SDestroy();
    throw;
  }
  TFocusRootView::SSetFocusFrameFunctions(SDrawFocusFrame, SFocusFrameRects);
  TDefaultDragImage::SSetDrawFunction(SDrawDragImage);

  TLengthPolicy::SInit();
  TGreyColors::SInit();
  TView::SInstallLinkedValueHook();
  // Every message box of the system is a skinned dialog from now on.
  TSystem::SetupDialogMessageHandlers(gRunMessageDialog);
}

void ViewsExit()
{
  // Messages go to the helper programs again before the skin goes.
  TSystem::SetupDialogMessageHandlers(nullptr);
  TLengthPolicy::SExit();
  TGreyColors::SExit();
  TFocusRootView::SSetFocusFrameFunctions(nullptr, nullptr);
  TDefaultDragImage::SSetDrawFunction(nullptr);
  TSkin::SDestroySingleton();
  TSingleton<TSkinColors>::SDestroy();
  TSingleton<TBaseViewsPrefs>::SDestroy();
}
