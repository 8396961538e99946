#pragma once

#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/Value.h"

// The view toolkit's preferences, one per instance context. Not stored in a
// file of its own: the application's preferences register the values they
// keep for the toolkit as their own members.
class TBaseViewsPrefs : public TSingleton<TBaseViewsPrefs>, public TDocumentNode
{
public:
  // Create and delete functions for TSingleton::SCreate: the singleton holds
  // one reference to the counted node, its users hold others.
  static TBaseViewsPrefs* SCreateCounted();
  static void SReleaseCounted(TBaseViewsPrefs* pPrefs);

  TBaseViewsPrefs();
  ~TBaseViewsPrefs() override;

  // Tool tips are shown.
  TObservableBaseType<bool> mShowTooltips;
  // The mouse cursor is warped back while a control is dragged.
  TObservableBaseType<bool> mWarpCursorOnDrag;
};
