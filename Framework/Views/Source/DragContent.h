#pragma once

#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Point.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/CoreTypes/Source/ReferenceCountable.h"
#include "Framework/CoreTypes/Source/String.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/Views/Source/View.h"

// The payload of a drag and drop inside the toolkit: its type, the view it
// came from, the view under it now and the images that float under the
// pointer while it lasts (subviews of the source's root view).
class TDragContent : public TReferenceCountable, public TWeakReferenceable
{
public:
  class TDragImage
  {
  public:
    TDragImage() : mKeepInsideWindow(true) { }
    TDragImage(const TPtr<TView>& pView, const TPointT<int>& GrabOffset)
      : mpView(pView), mKeepInsideWindow(true), mGrabOffset(GrabOffset) { }

    bool operator==(const TDragImage& Other) const
    {
      return mpView.Object() == Other.mpView.Object() && mGrabOffset == Other.mGrabOffset &&
        mKeepInsideWindow == Other.mKeepInsideWindow;
    }

    TView* View() const { return mpView; }
    TPointT<int> GrabOffset() const { return mGrabOffset; }
    bool KeepInsideWindow() const { return mKeepInsideWindow; }

    TPtr<TView> mpView;
    // A single image with the flag stays inside the main frame view.
    bool mKeepInsideWindow;
    // The pointer relative to the image's top-left corner.
    TPointT<int> mGrabOffset;
  };

  // Images need a source view.
  TDragContent(TGuiEventTarget* pSourceView, const TString& Type,
    const TList<TDragImage>& DragImages);
  ~TDragContent() override;

  bool OnShouldBeDeletedInGui() override { return true; }
  bool OnPrepareDestruction() override { return true; }

  virtual bool AllowsMove() const { return true; }
  virtual bool AllowsCopy() const { return true; }
  virtual bool AllowsAlias() const { return false; }
  virtual bool AllowsClone() const { return false; }
  // Drop targets are searched in the source view's subtree only.
  virtual bool StaysInSourceView() const { return false; }

  const TString& Type() const { return mType; }
  TGuiEventTarget* SourceView() const { return mpSourceView; }
  TGuiEventTarget* CurrentTarget() const { return mpCurrentTarget; }
  void SetCurrentTarget(TGuiEventTarget* pTarget) { mpCurrentTarget = pTarget; }
  const TList<TDragImage>& DragImages() const { return mDragImages; }

private:
  TString mType;
  TWeakPtr<TGuiEventTarget> mpSourceView;
  TWeakPtr<TGuiEventTarget> mpCurrentTarget;
  TList<TDragImage> mDragImages;
};

// Files and folders dragged by their full paths; moved only.
class TFileDragContent : public TDragContent
{
public:
  TFileDragContent(TGuiEventTarget* pSourceView, const TList<TString>& FileNames,
    const TList<TDragImage>& DragImages);
  ~TFileDragContent() override;

  bool AllowsCopy() const override { return false; }

  const TList<TString>& FileNames() const { return mFileNames; }

private:
  TList<TString> mFileNames;
};

// A drag image that shows a text label in a translucent selection panel.
class TDefaultDragImage : public TView
{
public:
  // Draws the panel with the text centred at opacity 0.85; the skin
  // installs it.
  typedef void (*TPDrawFunction)(TSurface* pSurface, const TRectT<int>& Frame,
    const TString& Text, float Opacity);
  static void SSetDrawFunction(TPDrawFunction pDraw);

  // Sized to the text's extent in font 0 plus 8 by 4.
  explicit TDefaultDragImage(const TString& Text);
  ~TDefaultDragImage() override;

  void Draw(TSurface* pSurface) override;

  const TString& Text() const { return mText; }

private:
  TString mText;
};
