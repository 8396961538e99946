#pragma once

class TWindow;

// The toolkit's dialog window.
class TDialog
{
public:
  // The owner of dialogs and menus that have none: the application's main
  // window (its modal child while it has one); null without an application
  // object, as in the plug-in.
  static TWindow* SDefaultOwnerWindow();
};
