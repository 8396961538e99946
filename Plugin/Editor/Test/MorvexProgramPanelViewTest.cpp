/*
 * Runs the program panel against a document and checks both directions: what the panel shows after
 * the document changes, and what the document holds after the panel is used. A fixture builds a
 * fresh panel and an empty scratch folder. File dialogs are replaced by two callbacks that log how
 * they were asked and return a preset answer, so a test sets the answer, calls a panel action and
 * then looks at the log, the folder or the active program. Registering the callbacks is up to the
 * test; without them the panel reports an error instead.
 */
#include "Plugin/Editor/Source/MorvexProgramMenus.h"
#include "Plugin/Editor/Source/MorvexProgramPanelView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Framework/CoreTypes/Source/FileDialogs.h"
#include "Framework/Views/Source/PopUpMenu.h"
#include "Framework/Views/Source/TextField.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace EditorTest;

namespace
{
  // What the test's file dialogs were asked and answer.
  struct TDialogCall
  {
    bool mWrite;
    std::vector<std::string> mFilters;
    std::string mFolder;
    std::string mDefaultName;
    std::string mTitle;
  };
  // The dialog callbacks are plain functions and cannot reach the fixture, so the log and the
  // answer live at namespace scope. Both outlast a test, which is why SetUp clears them.
  std::vector<TDialogCall> sDialogCalls;
  std::string sDialogAnswer;

  // Shared body of both callbacks. The arguments are copied as UTF-8 strings so that a test can
  // compare them with plain literals after the call; the log keeps the order of the calls.
  TString SRecord(bool Write, const TList<TString>& Filters, const TDirectory& Folder,
    const TString& DefaultName, const TString& Title)
  {
    TDialogCall Call{ Write, {}, gUtf8(Folder.Path()), gUtf8(DefaultName), gUtf8(Title) };
    for (const TString& Filter : Filters)
    {
      Call.mFilters.push_back(gUtf8(Filter));
    }
    sDialogCalls.push_back(Call);
    // The answer is not used up: further dialogs return the same path until a test sets another.
    return TString(sDialogAnswer.c_str());
  }

  TString SReadDialog(const TList<TString>& Filters, const TDirectory& Folder,
    const TString& DefaultName, const TString& Title)
  {
    return SRecord(false, Filters, Folder, DefaultName, Title);
  }

  TString SWriteDialog(const TList<TString>& Filters, const TDirectory& Folder,
    const TString& DefaultName, const TString& Title)
  {
    return SRecord(true, Filters, Folder, DefaultName, Title);
  }

  class TProgramPanelTest : public TEditorViewTest
  {
  protected:
    void SetUp() override
    {
      // The base set-up comes first, since the lines below already use Document() and mpRoot.
      TEditorViewTest::SetUp();
      sDialogCalls.clear();
      sDialogAnswer.clear();
      TSkinTestEnvironment::sMessages.clear();
      // Starts without dialogs. A test that needs them calls RegisterDialogs, and one that does
      // not gets the error path.
      gRegisterFileDialogCallbacks(nullptr, nullptr, nullptr, nullptr);
      mpPanel = new TMorvexProgramPanelView(Document());
      mpPanel->SetPosition(176, 3);
      mpPanel->SetSize(610, 80);
      mpRoot->AddSubview(mpPanel);
      mFolder = TSkinTestEnvironment::sRoot + "/ProgramPanel";
      // Files left by an aborted run would break the is_empty checks, so the folder is removed
      // before it is created. Removing a folder that does not exist is no error.
      std::filesystem::remove_all(mFolder);
      std::filesystem::create_directories(mFolder);
    }

    void TearDown() override
    {
      // The registration is global and would otherwise carry over into tests of other fixtures.
      gRegisterFileDialogCallbacks(nullptr, nullptr, nullptr, nullptr);
      std::filesystem::remove_all(mFolder);
      TEditorViewTest::TearDown();
    }

    void RegisterDialogs()
    {
      // The second slot takes the dialog for reading, the fourth the one for writing; the other
      // two stay null.
      gRegisterFileDialogCallbacks(nullptr, &SReadDialog, nullptr, &SWriteDialog);
    }

    TMorvexProgram* ActiveProgram() const { return Document()->ActiveProgram(); }
    TPopUpMenu* ProgramPopUp() const { return mpPanel->ProgramMenu()->PopUpMenu(); }

    // Finds an entry by its exact name. A miss records a failure and returns a null pointer, so
    // the caller has to check the result before it runs the entry.
    TPtr<TMenuEntry> Entry(const TList<TPtr<TMenuEntry> >& Entries, const char* pName)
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

    TMorvexProgramPanelView* mpPanel = nullptr;
    std::string mFolder;
  };
}

TEST_F(TProgramPanelTest, ChooserNumbersTheListAndShowsTheName)
{
  // The first and the last program are named, which covers both ends of the numbering: index 0
  // becomes "001: " and index 15 becomes "016: ", the index plus one padded to three digits.
  Document()->Program(0)->Name().SetValue(TString("Alpha"));
  Document()->Program(15)->Name().SetValue(TString("Omega"));
  mpPanel->ProgramMenu()->UpdateEntries();
  TPopUpMenu* pMenu = ProgramPopUp();
  // Has to stop the test on a mismatch, because index 15 is read below.
  ASSERT_EQ(pMenu->Entries().Size(), 16);
  EXPECT_EQ(pMenu->Entries()[0], TString("001: Alpha"));
  EXPECT_EQ(pMenu->Entries()[15], TString("016: Omega"));
  // The closed menu shows the display text, which is the bare name without the number.
  EXPECT_EQ(pMenu->DisplayTexts()[15], TString("Omega"));
  EXPECT_EQ(pMenu->ShownText(), TString("Alpha"));
  EXPECT_TRUE(pMenu->ToolTipText().IsEmpty());

  // A program change renames the list at once; a long name is the tool tip.
  const TString Long("A program name far too long to fit into the program chooser of the panel");
  ActiveProgram()->Name().SetValue(Long);
  Document()->ProgramChangedBang().NotifyChanged();
  EXPECT_EQ(pMenu->ShownText(), Long);
  // Searches instead of comparing, so the tool tip may hold more than the name.
  EXPECT_NE(gUtf8(pMenu->ToolTipText()).find(gUtf8(Long)), std::string::npos);

  // The opposite direction: choosing an entry in the menu makes that program the active one.
  pMenu->SetValue(15);
  EXPECT_EQ(Document()->ActiveProgramIndex().Value(), 15);
  EXPECT_EQ(pMenu->ShownText(), TString("Omega"));
}

TEST_F(TProgramPanelTest, HostProgramSwitchUpdatesTriggerAndQuantize)
{
  // Program 3 is prepared while program 0 is active, so the menus must still show 0 further down.
  Document()->Program(3)->TriggerMode().SetValue(2);
  Document()->Program(3)->QuantizeFactor().SetValue(3);
  TPopUpMenu* pTrigger = mpPanel->TriggerMenu()->PopUpMenu();
  TPopUpMenu* pQuantize = mpPanel->QuantizeMenu()->PopUpMenu();
  EXPECT_EQ(pTrigger->Entries().Size(), 3);
  EXPECT_EQ(pTrigger->Entries()[2], TString("Latch"));
  EXPECT_EQ(pQuantize->Entries()[2], TString("1/8th"));
  EXPECT_EQ(pTrigger->Value(), 0);

  Document()->SetActiveProgramIndex(3);
  // The menus are linked to values of the active program and are read after this update, when they
  // have to show the 2 and 3 stored in program 3.
  mpRoot->UpdateLinkedValues();
  EXPECT_EQ(pTrigger->Value(), 2);
  EXPECT_EQ(pQuantize->Value(), 3);
  EXPECT_EQ(pTrigger->ShownText(), TString("Latch"));
  EXPECT_EQ(pQuantize->ShownText(), TString("1/16th"));

  // Edits go to the program that is active now. Program 3 takes the 1 and the 0, while the trigger
  // mode of program 0 keeps its value.
  pTrigger->SetValue(1);
  pQuantize->SetValue(0);
  EXPECT_EQ(Document()->Program(3)->TriggerMode().Value(), 1);
  EXPECT_EQ(Document()->Program(3)->QuantizeFactor().Value(), 0);
  EXPECT_EQ(Document()->Program(0)->TriggerMode().Value(), 0);
}

TEST_F(TProgramPanelTest, DefaultSaveNameIsStripped)
{
  // Pairs of program name and proposed file name. Blanks and tabs are cut at both ends but kept
  // inside, as in "Deep Space"; if nothing is left, a fixed name takes over.
  const std::pair<const char*, const char*> Cases[] =
  {
    { "  Deep Space  ", "Deep Space" }, { "", "Morvex 2 Program" },
    { "   ", "Morvex 2 Program" }, { "Plain", "Plain" }, { "\tTabbed\t", "Tabbed" },
  };
  for (const auto& Case : Cases)
  {
    ActiveProgram()->Name().SetValue(TString(Case.first));
    EXPECT_EQ(mpPanel->DefaultProgramFileName(), TString(Case.second)) << Case.first;
    // The stripping works on a copy: the program keeps its name with the blanks.
    EXPECT_EQ(ActiveProgram()->Name().Value(), TString(Case.first));
  }
}

TEST_F(TProgramPanelTest, RenamingSwapsChooserAndField)
{
  ActiveProgram()->Name().SetValue(TString("Old"));
  EXPECT_TRUE(mpPanel->ProgramMenu()->IsVisible());
  EXPECT_FALSE(mpPanel->NameField()->IsVisible());

  mpPanel->Renaming().SetValue(true);
  EXPECT_FALSE(mpPanel->ProgramMenu()->IsVisible());
  EXPECT_TRUE(mpPanel->NameField()->IsVisible());
  EXPECT_TRUE(mpPanel->NameField()->IsEditing());
  // The field starts with the current name, so leaving it unedited would not blank the program.
  EXPECT_EQ(mpPanel->NameField()->Text(), TString("Old"));

  // Switching renaming off applies what was typed so far, blanks kept.
  mpPanel->NameField()->SetText(TString(" New name "));
  mpPanel->Renaming().SetValue(false);
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString(" New name "));
  EXPECT_TRUE(mpPanel->ProgramMenu()->IsVisible());
  EXPECT_FALSE(mpPanel->NameField()->IsVisible());
  EXPECT_EQ(ProgramPopUp()->ShownText(), TString(" New name "));

  // Confirming the field ends renaming by itself.
  mpPanel->Renaming().SetValue(true);
  mpPanel->NameField()->SetText(TString("Confirmed"));
  // Here the field ends the edit and the panel has to reset Renaming itself, the reverse of the
  // case above, where resetting Renaming ended the edit.
  mpPanel->NameField()->EndEditing();
  EXPECT_FALSE(mpPanel->Renaming().Value());
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString("Confirmed"));
  EXPECT_EQ(ProgramPopUp()->Entries()[0], TString("001: Confirmed"));
  EXPECT_TRUE(mpPanel->ProgramMenu()->IsVisible());
}

TEST_F(TProgramPanelTest, FileDialogsReachTheDocument)
{
  RegisterDialogs();
  const std::string ProgramPath = mFolder + "/Saved.qvprg";
  const std::string BankPath = mFolder + "/Saved.qvbnk";

  // Cancelling any of the four changes nothing.
  ActiveProgram()->Name().SetValue(TString(" Keeper "));
  sDialogAnswer.clear();
  // The order of these four calls is the order of the rows in Expected.
  mpPanel->SaveProgramToDisk();
  mpPanel->SaveBankToDisk();
  mpPanel->LoadProgramFromDisk();
  mpPanel->LoadBankFromDisk();
  EXPECT_TRUE(std::filesystem::is_empty(mFolder));
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString(" Keeper "));
  ASSERT_EQ(sDialogCalls.size(), 4u);
  struct TExpected { bool mWrite; const char* mFilter; const char* mName; const char* mTitle; };
  // The save dialog proposes "Keeper" although the program is called " Keeper ", so the proposal
  // went through the same stripping as DefaultProgramFileName.
  const TExpected Expected[] =
  {
    { true, "*.qvprg", "Keeper", "Save a Morvex 2 program" },
    { true, "*.qvbnk", "Morvex 2 Bank", "Save a Morvex 2 bank" },
    { false, "*.qvprg", "", "Load a Morvex 2 program" },
    { false, "*.qvbnk", "", "Load a Morvex 2 bank" },
  };
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(sDialogCalls[i].mWrite, Expected[i].mWrite) << i;
    ASSERT_EQ(sDialogCalls[i].mFilters.size(), 1u) << i;
    EXPECT_EQ(sDialogCalls[i].mFilters[0], Expected[i].mFilter) << i;
    EXPECT_EQ(sDialogCalls[i].mDefaultName, Expected[i].mName) << i;
    EXPECT_EQ(sDialogCalls[i].mTitle, Expected[i].mTitle) << i;
    // The path is read after the four calls. Had a cancelled dialog changed it, the folders logged
    // earlier would no longer match.
    EXPECT_EQ(sDialogCalls[i].mFolder, gUtf8(TDirectory(TMorvexDocument::SLastUsedPath()).Path()))
      << i;
  }

  // Save, change, load back.
  sDialogAnswer = ProgramPath;
  mpPanel->SaveProgramToDisk();
  ASSERT_TRUE(std::filesystem::exists(ProgramPath));
  // The name has to differ from the saved one here, or the check after loading would pass without
  // a load. The blanks must survive the file, unlike in the proposed file name.
  ActiveProgram()->Name().SetValue(TString("Changed"));
  mpPanel->LoadProgramFromDisk();
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString(" Keeper "));

  sDialogAnswer = BankPath;
  // Programs without content are not stored: this one has some.
  Document()->Program(9)->Name().SetValue(TString("Ninth"));
  Document()->Program(9)->TriggerMode().SetValue(2);
  mpPanel->SaveBankToDisk();
  ASSERT_TRUE(std::filesystem::exists(BankPath));
  // Both values are overwritten for the same reason: the 2 and "Ninth" can then come from the bank
  // file alone.
  Document()->Program(9)->Name().SetValue(TString("Other"));
  Document()->Program(9)->TriggerMode().SetValue(0);
  mpPanel->LoadBankFromDisk();
  EXPECT_EQ(Document()->Program(9)->TriggerMode().Value(), 2);
  EXPECT_EQ(gUtf8(Document()->Program(9)->Name().Value()), "Ninth");

  // A chosen file that is gone by now is ignored.
  sDialogAnswer = mFolder + "/Missing.qvprg";
  ActiveProgram()->Name().SetValue(TString("Stays"));
  mpPanel->LoadProgramFromDisk();
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString("Stays"));
  // Covers the whole test: neither the cancelled dialogs nor the missing file may raise a message.
  EXPECT_TRUE(TSkinTestEnvironment::sMessages.empty());
}

TEST_F(TProgramPanelTest, WithoutDialogsAnErrorAppearsAndNothingLoads)
{
  // SetUp has removed the callbacks and this test registers none, so both calls below run into the
  // missing dialog.
  ActiveProgram()->Name().SetValue(TString("Untouched"));
  mpPanel->LoadProgramFromDisk();
  mpPanel->SaveBankToDisk();
  EXPECT_EQ(ActiveProgram()->Name().Value(), TString("Untouched"));
  // One message per call, in call order: reading first, then writing.
  ASSERT_EQ(TSkinTestEnvironment::sMessages.size(), 2u);
  EXPECT_EQ(TSkinTestEnvironment::sMessages[0],
    "Error: 'BrowseForFilenameToRead' Dialog is not available...");
  EXPECT_NE(TSkinTestEnvironment::sMessages[1].find("BrowseForFilenameToWrite"),
    std::string::npos);
  EXPECT_TRUE(std::filesystem::is_empty(mFolder));
}

TEST_F(TProgramPanelTest, MenusHoldTheirEntriesAndRunThem)
{
  struct TFileEntry { const char* mpName; bool mSeparator; bool mWrite; };
  const TFileEntry FileEntries[] =
  {
    { "Load a program from disk.", false, false },
    { "Save the current program to disk.", false, true },
    { "Load a bank of programs from disk.", true, false },
    { "Save the current bank of programs to disk.", false, true },
  };
  RegisterDialogs();
  const TList<TPtr<TMenuEntry> > File = mpPanel->FileMenuEntries();
  ASSERT_EQ(File.Size(), 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(File[i]->Name(), TString(FileEntries[i].mpName));
    EXPECT_EQ(File[i]->HasSeparator(), FileEntries[i].mSeparator) << i;
    File[i]->Execute();
    // The answer is still cleared, so running an entry does no more than log one dialog. After
    // entry 2, for example, the log must hold 3 calls, and the last one tells whether it was a
    // load or a save.
    ASSERT_EQ(sDialogCalls.size(), size_t(i + 1));
    EXPECT_EQ(sDialogCalls.back().mWrite, FileEntries[i].mWrite) << i;
  }

  // Fetched once and captured by the lambdas below. It stays the right program until "Init all
  // programs." is prepared, which switches to program 7 and then looks up programs by index.
  TMorvexProgram* pProgram = ActiveProgram();
  struct TEditEntry
  {
    const char* mpName;
    bool mSeparator;
    std::function<void()> mPrepare;
    std::function<void()> mCheck;
  };
  // The rows run from top to bottom and build on each other. Copying stores "Copied", its check
  // then overwrites the name, pasting must bring "Copied" back, and randomizing the name must
  // replace it. Reordering the rows would break this chain. Randomizing the effect order still has
  // to leave device 0 at position 0.
  const TEditEntry EditEntries[] =
  {
    { "Init program.", false, [&] { pProgram->TriggerMode().SetValue(2); },
      [&] { EXPECT_EQ(pProgram->TriggerMode().Value(), 0); } },
    { "Copy program.", true, [&] { pProgram->Name().SetValue(TString("Copied")); },
      [&] { pProgram->Name().SetValue(TString("Overwritten")); } },
    { "Paste program.", false, nullptr,
      [&] { EXPECT_EQ(pProgram->Name().Value(), TString("Copied")); } },
    { "Randomize program name.", true, nullptr,
      [&] { EXPECT_NE(pProgram->Name().Value(), TString("Copied")); } },
    { "Init effect processing order.", true, [&] { pProgram->SwapDevices(1, 5); },
      [&] { EXPECT_EQ(pProgram->DeviceAtPosition(1), 1); } },
    { "Randomize effect processing order.", false, nullptr,
      [&] { EXPECT_EQ(pProgram->DeviceAtPosition(0), 0); } },
    { "Init all programs.", true,
      [&] { Document()->Program(7)->TriggerMode().SetValue(1); Document()->SetActiveProgramIndex(7); },
      [&] {
        // Program 7 was made active beforehand, so the 0 shows that initialising the programs also
        // returns to the first one.
        EXPECT_EQ(Document()->ActiveProgramIndex().Value(), 0);
        EXPECT_EQ(Document()->Program(7)->TriggerMode().Value(), 0);
      } },
    { "Randomize all programs.", false, [&] { Document()->Program(12)->Name().SetValue(TString("X")); },
      [&] { EXPECT_NE(Document()->Program(12)->Name().Value(), TString("X")); } },
  };
  const TList<TPtr<TMenuEntry> > Edit = mpPanel->EditMenuEntries();
  ASSERT_EQ(Edit.Size(), 8);
  for (const TEditEntry& Case : EditEntries)
  {
    SCOPED_TRACE(Case.mpName);
    const TPtr<TMenuEntry> pEntry = Entry(Edit, Case.mpName);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->HasSeparator(), Case.mSeparator);
    // Three rows have nothing to prepare; calling an empty std::function would throw.
    if (Case.mPrepare)
    {
      Case.mPrepare();
    }
    pEntry->Execute();
    Case.mCheck();
  }
}
