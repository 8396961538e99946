/*
 * Keeps a drag's image views attached to the source's root view while the drag content lives: the
 * constructor adds them and the destructor takes them out. The default image view paints through
 * one function pointer shared by all its instances and draws nothing until that is set.
 */
#include "Framework/Views/Source/DragContent.h"

#include "Framework/Graphics/Source/Font.h"
#include "Framework/Graphics/Source/FontEngine.h"

TDragContent::TDragContent(TGuiEventTarget* pSourceView, const TString& Type,
  const TList<TDragImage>& DragImages)
  : mType(Type), mpSourceView(pSourceView), mDragImages(DragImages)
{
  // Null for a null source or a target that is not a view; the images are then kept in the list
  // but not attached.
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

namespace
{
  TDefaultDragImage::TPDrawFunction spDrawDragImage = nullptr;
}

void TDefaultDragImage::SSetDrawFunction(TPDrawFunction pDraw)
{
  spDrawDragImage = pDraw;
}

TDefaultDragImage::TDefaultDragImage(const TString& Text)
  : mText(Text)
{
  TFontEngine* pEngine = TFontEngine::SInstance();
  // Without an engine or a font the text counts as 0 by 0, which leaves a view of 8 by 4.
  TFont* pFont = pEngine ? pEngine->Font(0) : nullptr;
  const int Width = pFont ? pFont->TextWidth(mText) : 0;
  const int Height = pFont ? pFont->TextHeight(mText) : 0;
  SetSize(Width + 8, Height + 4);
}

TDefaultDragImage::~TDefaultDragImage() = default;

void TDefaultDragImage::Draw(TSurface* pSurface)
{
  if (spDrawDragImage)
  {
    spDrawDragImage(pSurface, AbsoluteRect(), mText, 0.85f);
  }
}
