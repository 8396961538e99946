#pragma once

#include "Framework/CoreTypes/Source/Pointer.h"
#include "Framework/Views/Source/View.h"

class TMorvexDocument;
class TMorvexProgram;
class TPopUpMenu;

// A chooser of the program panel: one pop-up menu over the whole view,
// bound to a value of the document that the subclass reads and writes.
class TMorvexDocumentMenu : public TView
{
public:
  ~TMorvexDocumentMenu() override;

  TPopUpMenu* PopUpMenu() const { return mpPopUpMenu.Object(); }

  void Resized() override;

protected:
  explicit TMorvexDocumentMenu(TMorvexDocument* pDocument);

  // The pop-up, Width x 18, on a linked value of the getter and setter;
  // the view takes its size.
  void CreatePopUpMenu(int Width, bool ShowIncDecButtons, const TFunctionPtr<int>& Getter,
    const TFunctionPtr<void, int>& Setter);

  // Looked up anew at every read and write.
  TMorvexProgram* ActiveProgram() const;

  TPtr<TMorvexDocument> mpDocument;
  TPtr<TPopUpMenu> mpPopUpMenu;
};

// The active program: "001: " and the name in the list, the name alone in
// the closed chooser.
class TMorvexProgramMenu : public TMorvexDocumentMenu
{
public:
  explicit TMorvexProgramMenu(TMorvexDocument* pDocument);

  void UpdateEntries();

private:
  int ActiveProgramIndex() const;
  void SetActiveProgramIndex(int Index);
  void OnProgramsChanged(TObservable* pSender, int Message);
};

// The active program's trigger mode: "Host", "Gate", "Latch".
class TMorvexTriggerMenu : public TMorvexDocumentMenu
{
public:
  // Room for "Latch" in the standard font beside the arrow button.
  static constexpr int kWidth = 60;

  explicit TMorvexTriggerMenu(TMorvexDocument* pDocument);

private:
  int TriggerMode() const;
  void SetTriggerMode(int Mode);
};

// The active program's quantisation of scene changes: "Off", "Beat",
// "1/8th", "1/16th".
class TMorvexQuantizeMenu : public TMorvexDocumentMenu
{
public:
  // Room for "1/16th" in the standard font beside the arrow button.
  static constexpr int kWidth = 65;

  explicit TMorvexQuantizeMenu(TMorvexDocument* pDocument);

private:
  int QuantizeFactor() const;
  void SetQuantizeFactor(int Factor);
};
