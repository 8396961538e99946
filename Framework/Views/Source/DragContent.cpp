#include "Framework/Views/Source/DragContent.h"

TDragContent::TDragContent(TGuiEventTarget* pSourceView, const TString& Type,
  const TList<TDragImage>& DragImages)
  : mType(Type), mpSourceView(pSourceView), mDragImages(DragImages)
{
  TView* pSource = dynamic_cast<TView*>(pSourceView);
  if (!pSource)
  {
    return;
  }
  TView* pRoot = pSource->RootView();
  for (int i = 0; i < mDragImages.Size(); ++i)
  {
    if (mDragImages[i].mpView)
    {
      pRoot->AddSubview(mDragImages[i].mpView);
    }
  }
}

TDragContent::~TDragContent()
{
  for (int i = 0; i < mDragImages.Size(); ++i)
  {
    TView* pImage = mDragImages[i].mpView;
    if (pImage && pImage->Parent())
    {
      pImage->Parent()->RemoveSubview(pImage);
    }
  }
}

TFileDragContent::TFileDragContent(TGuiEventTarget* pSourceView,
  const TList<TString>& FileNames, const TList<TDragImage>& DragImages)
  : TDragContent(pSourceView, TString("File"), DragImages), mFileNames(FileNames)
{
}

TFileDragContent::~TFileDragContent() = default;
