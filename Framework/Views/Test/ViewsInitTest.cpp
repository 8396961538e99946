/*
 * Starts the views toolkit up and shuts it down in one process, and checks what that installs and
 * removes: the singletons of every context, the handler that shows messages, and the factory
 * behind the preferences. Singletons, message functions and PATH belong to the whole process, so
 * each test ends with ViewsExit, and scope objects put the rest back even when an assertion leaves
 * the test early. The helper classes stand in for the external message program and for the dialog,
 * so that no display is needed.
 */
#include "Framework/Views/Source/ViewsInit.h"

#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/GlobalStorage.h"
#include "Framework/CoreTypes/Source/Singleton.h"
#include "Framework/CoreTypes/Source/System.h"
#include "Framework/CoreTypes/Source/WeakPtr.h"
#include "Framework/CoreTypes/Source/SystemGlobals.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Skin/Source/BaseViewsPrefs.h"
#include "Framework/Skin/Source/Skin.h"
#include "Framework/Skin/Source/SkinColors.h"
#include "Framework/Skin/Test/SkinTestEnvironment.h"
#include "Framework/Views/Source/Dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
  TEST(TViewsInitTest, StartUpMakesTheSingletonsOfEveryContextAndExitRemovesThem)
  {
    ViewsInit();
    EXPECT_NE(TDocumentTranslator::SFind(TString("SkinColors")), nullptr);
    // These pointers identify the first context's objects; the checks below compare later
    // instances with them.
    TBaseViewsPrefs* pPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
    TSkinColors* pColors = TSingleton<TSkinColors>::SInstance();
    TSkin* pSkin = TSingleton<TSkin>::SInstance();
    ASSERT_NE(pPrefs, nullptr);
    ASSERT_NE(pColors, nullptr);
    ASSERT_NE(pSkin, nullptr);
    // No texture set in this program's resource folder.
    EXPECT_EQ(pColors->TextureSet().Value(), TString("None"));

    // A later context gets its own, without another start-up, and loses
    // them with the context.
    const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
    // Watches the object without keeping it alive, so it shows when the context lets go of it.
    TWeakPtr<TBaseViewsPrefs> pContextPrefs;
    {
      // Makes the new context the current one until the end of the block. SInstance answers for
      // the current context, so the same calls must now give different objects.
      const TGlobalStorage::TContextSwitch Switch(Context);
      pContextPrefs = TSingleton<TBaseViewsPrefs>::SInstance();
      EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
      EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), pPrefs);
      EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
      EXPECT_NE(TSingleton<TSkinColors>::SInstance(), pColors);
      EXPECT_NE(TSingleton<TSkin>::SInstance(), nullptr);
      EXPECT_NE(TSingleton<TSkin>::SInstance(), pSkin);
    }
    // Leaving a context does not end its objects; only destroying it does.
    EXPECT_TRUE(pContextPrefs);
    TGlobalStorage::SDestroyContext(Context);
    EXPECT_FALSE(pContextPrefs);
    // The first context is current again and still has its own object.
    EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), pPrefs);

    ViewsExit();
    EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    EXPECT_EQ(TSingleton<TSkinColors>::SInstance(), nullptr);
    EXPECT_EQ(TSingleton<TSkin>::SInstance(), nullptr);

    // A second start-up in the same process works the same way.
    ViewsInit();
    EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TSkinColors>::SInstance(), nullptr);
    EXPECT_NE(TSingleton<TSkin>::SInstance(), nullptr);
    ViewsExit();
  }

  // A program named like the external message program, first in PATH:
  // writes its arguments, one a line, into a file beside it.
  class TFakeMessageProgram
  {
  public:
    // PATH may be unset; getenv then returns null, from which no string may be made.
    TFakeMessageProgram()
      : mFolder(std::filesystem::path(TSkinTestEnvironment::sRoot) / "FakeMessageProgram"),
        mOldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
      std::filesystem::create_directories(mFolder);
      const std::filesystem::path Program = mFolder / "xmessage";
      {
        // The inner block closes the file before it is made executable and run. A script still
        // open for writing may be incomplete, and the system can refuse to start it.
        std::ofstream Script(Program);
        // Appends, so several calls add up in one file. The quotes around the argument list keep
        // an argument with spaces on one line.
        Script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
          << (mFolder / "calls").string() << "\"\nexit 1\n";
      }
      // A file written through a stream is not executable by itself, and a search of PATH would
      // pass over it.
      std::filesystem::permissions(Program, std::filesystem::perms::owner_all);
      // Put in front, so that this program is found before an installed one of the same name. The
      // old entries stay, because the script may need them.
      setenv("PATH", (mFolder.string() + ":" + mOldPath).c_str(), 1);
    }
    ~TFakeMessageProgram()
    {
      setenv("PATH", mOldPath.c_str(), 1);
      std::filesystem::remove_all(mFolder);
    }

    // Before the first call the file does not exist; nothing is read then and the result is an
    // empty string.
    std::string Calls() const
    {
      std::ifstream File(mFolder / "calls");
      std::stringstream Text;
      Text << File.rdbuf();
      return Text.str();
    }

  private:
    std::filesystem::path mFolder;
    std::string mOldPath;
  };

  // Runs the system's message function as the plug-in has it, not the test
  // environment's capture.
  class TStandardMessagesScope
  {
  public:
    // Saves function and context together: the pair belongs together, and the destructor has to
    // restore both.
    TStandardMessagesScope()
      : mpFunction(TSystemGlobals::SSystemGlobals()->mShowMessageFunc),
        mpContext(TSystemGlobals::SSystemGlobals()->mShowMessageFuncContext)
    {
      TSystemGlobals::SSystemGlobals()->mShowMessageFunc = TSystem::StandardMessageRedirector;
      TSystemGlobals::SSystemGlobals()->mShowMessageFuncContext = nullptr;
    }
    ~TStandardMessagesScope()
    {
      TSystemGlobals::SSystemGlobals()->mShowMessageFunc = mpFunction;
      TSystemGlobals::SSystemGlobals()->mShowMessageFuncContext = mpContext;
    }

  private:
    TSystem::TPShowMessageFunc mpFunction;
    void* mpContext;
  };

  // A counter outside the function, as the handler is a plain function pointer without a context
  // of its own.
  int sToolkitDialogs = 0;
  TString SCountingDialog(TString& PressedButton, int, const TString&, const TString&,
    const TList<TString>&, const TString&)
  {
    ++sToolkitDialogs;
    // The answer goes back both through the reference and as the result.
    PressedButton = "Ok";
    return PressedButton;
  }

  TEST(TViewsInitTest, MessagesGoToTheExternalProgramAgainAfterShutDown)
  {
    // Declared before the message scope and so destroyed after it: the standard function is gone
    // again before the program and the changed PATH are.
    const TFakeMessageProgram Program;
    const TStandardMessagesScope Messages;

    ViewsInit();
    // What start-up installed answers every message; here a stand-in that
    // needs no display.
    ASSERT_EQ(TSystemGlobals::SSystemGlobals()->mShowModalDialogFunc, &gRunMessageDialog);
    // Replaces the dialog only after the line above has checked which one start-up installed.
    TSystem::SetupDialogMessageHandlers(SCountingDialog);
    sToolkitDialogs = 0;
    TSystem::ShowMessage(TString("Through the toolkit"), TSystem::kWarning);
    EXPECT_EQ(sToolkitDialogs, 1);
    // An empty record shows that the message went to the dialog alone and not to both.
    EXPECT_EQ(Program.Calls(), std::string());
    ViewsExit();

    TSystem::ShowMessage(TString("Through the program"), TSystem::kWarning);
    // Still 1: shut-down also takes away a handler that was set after start-up. A handler left in
    // place would call into a toolkit that has ended.
    EXPECT_EQ(sToolkitDialogs, 1);
    // Searches for the text as a whole line, since the program may get further arguments besides
    // the message.
    EXPECT_NE(Program.Calls().find("Through the program\n"), std::string::npos)
      << Program.Calls();
  }

  int sFactoryCalls = 0;
  TBaseViewsPrefs* SThrowingFactory()
  {
    ++sFactoryCalls;
    throw TReadableException("No preferences today");
  }

  TEST(TViewsInitTest, AThrowingPreferencesFactoryLeavesTheSlotEmptyAndPassesItsMessageOn)
  {
    sFactoryCalls = 0;
    try
    {
      // SCreate calls the factory at once for the current context, so the exception arrives here.
      // The next line is reached only if it was swallowed.
      TSingleton<TBaseViewsPrefs>::SCreate(SThrowingFactory, TBaseViewsPrefs::SReleaseCounted);
      ADD_FAILURE() << "no exception";
    }
    catch (const TReadableException& Exception)
    {
      EXPECT_EQ(Exception.Message(), TString("No preferences today"));
    }
    // One call: the failed creation is not tried again, neither by SCreate nor by the look at the
    // slot below.
    EXPECT_EQ(sFactoryCalls, 1);
    EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);

    // The next start-up installs the real factory again, also for later
    // contexts.
    ViewsInit();
    ASSERT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    const TGlobalStorage::TContextId Context = TGlobalStorage::SCreateNewContext();
    {
      const TGlobalStorage::TContextSwitch Switch(Context);
      EXPECT_NE(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
    }
    TGlobalStorage::SDestroyContext(Context);
    // Still 1 after a start-up and a new context, so the throwing factory is no longer the one in
    // use.
    EXPECT_EQ(sFactoryCalls, 1);
    ViewsExit();
    EXPECT_EQ(TSingleton<TBaseViewsPrefs>::SInstance(), nullptr);
  }
}
