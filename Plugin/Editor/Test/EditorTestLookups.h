#pragma once

// Lookups the editor's tests share: views of a class in a tree, and menu
// entries by name.

#include "Framework/Application/Source/MenuEntry.h"
#include "Framework/CoreTypes/Source/List.h"
#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace EditorTest
{
  // The views of the class in the tree, in tree order; with VisibleOnly
  // hidden subtrees are left out.
  template <class T>
  std::vector<T*> gFindViews(TView* pRoot, bool VisibleOnly = false)
  {
    std::vector<T*> Found;
    std::function<void(TView*)> Walk = [&](TView* pView)
    {
      if (VisibleOnly && !pView->IsVisible())
      {
        return;
      }
      if (T* pMatch = dynamic_cast<T*>(pView))
      {
        Found.push_back(pMatch);
      }
      for (const TPtr<TView>& pChild : pView->Subviews())
      {
        Walk(pChild);
      }
    };
    Walk(pRoot);
    return Found;
  }

  // Null, with a failure, when there is none.
  inline TPtr<TMenuEntry> gFindMenuEntry(const TList<TPtr<TMenuEntry> >& Entries,
    const char* pName)
  {
    for (const TPtr<TMenuEntry>& pEntry : Entries)
    {
      if (pEntry->Name() == TString(pName))
      {
        return pEntry;
      }
    }
    ADD_FAILURE() << "no entry " << pName;
    return TPtr<TMenuEntry>();
  }
}
