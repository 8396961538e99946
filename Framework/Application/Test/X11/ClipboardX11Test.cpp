// The clipboard against a second X client, xclip (tools/install-deps): the
// test's own plain window stands for the application window, and the test
// pumps the X events itself, handing the selection events to the clipboard
// as the window dispatch does.

#include "Framework/Application/Test/X11/ApplicationX11TestSupport.h"

#include "Framework/Application/Source/ApplicationEventQueue.h"
#include "Framework/Application/Source/ClipboardX11.h"
#include "Framework/Application/Test/ClipboardTestSupport.h"
#include "Framework/CoreTypes/Source/System.h"

#include <X11/Xatom.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
  // One xclip run with its standard input and output as pipes.
  class TXclip
  {
  public:
    // Starts the child on the test's own display. A failed spawn throws nothing: mPid stays 0, so
    // callers have to ask Started() before they use the object.
    explicit TXclip(std::vector<std::string> Arguments)
    {
      // Goes in front because the first argument is the program's own name: { "-o" } becomes xclip
      // -display <display> -o.
      Arguments.insert(Arguments.begin(), { "xclip", "-display", ::XDisplayString(gXDisplay()) });
      std::vector<char*> Argv;
      for (std::string& rArgument : Arguments)
      {
        // These pointers lead into the strings of Arguments, so that vector must not change again
        // before the spawn.
        Argv.push_back(rArgument.data());
      }
      Argv.push_back(nullptr);

      int Input[2], Output[2];
      if (::pipe(Input) != 0 || ::pipe(Output) != 0)
      {
        return;
      }
      // The child gets the read end of Input as 0 and the write end of Output as 1. It must also
      // drop its copy of Input[1]; while it held that write end itself, it would never see the end
      // of its input.
      posix_spawn_file_actions_t Actions;
      ::posix_spawn_file_actions_init(&Actions);
      ::posix_spawn_file_actions_adddup2(&Actions, Input[0], 0);
      ::posix_spawn_file_actions_adddup2(&Actions, Output[1], 1);
      ::posix_spawn_file_actions_addclose(&Actions, Input[1]);
      ::posix_spawn_file_actions_addclose(&Actions, Output[0]);
      // posix_spawnp returns an error number and may leave the pid unspecified, hence the reset to
      // 0.
      if (::posix_spawnp(&mPid, "xclip", &Actions, nullptr, Argv.data(), environ) != 0)
      {
        mPid = 0;
      }
      ::posix_spawn_file_actions_destroy(&Actions);
      ::close(Input[0]);
      ::close(Output[1]);
      mInput = Input[1];
      // Made non-blocking below, because the thread that reads here also answers xclip's selection
      // requests: a blocking read would leave both sides waiting for each other.
      mOutput = Output[0];
      ::fcntl(mOutput, F_SETFL, O_NONBLOCK);
    }

    ~TXclip()
    {
      CloseInput();
      // Once Poll has reaped the child its number may belong to another process, so it is neither
      // signalled nor waited for again.
      if (mPid > 0 && !mExited)
      {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
      }
      if (mOutput >= 0)
      {
        ::close(mOutput);
      }
    }

    bool Started() const { return mPid > 0; }

    // Hands over the whole input and closes the pipe, since xclip reads up to the end of file
    // before it takes the selection. Good for one call only, with text short enough for a single
    // write.
    void Write(const std::string& Bytes)
    {
      ASSERT_EQ(::write(mInput, Bytes.data(), Bytes.size()), (ssize_t)Bytes.size());
      CloseInput();
    }

    void CloseInput()
    {
      if (mInput >= 0)
      {
        ::close(mInput);
        // Makes a second call harmless: Write, Paste and the destructor may each close the input.
        mInput = -1;
      }
    }

    // Collects the output; true once xclip has ended.
    bool Poll()
    {
      char Buffer[4096];
      ssize_t Count;
      // Ends at 0 (end of file) as well as at -1, which a non-blocking pipe gives when nothing is
      // there yet.
      while ((Count = ::read(mOutput, Buffer, sizeof(Buffer))) > 0)
      {
        mText.append(Buffer, (size_t)Count);
      }
      // With WNOHANG waitpid gives 0 while the child still runs. The mExited test keeps a later
      // Poll from waiting for a child already reaped.
      if (!mExited && ::waitpid(mPid, &mStatus, WNOHANG) == mPid)
      {
        mExited = true;
        // xclip may have written between the last read above and its end; without this second
        // round that output would be lost.
        while ((Count = ::read(mOutput, Buffer, sizeof(Buffer))) > 0)
        {
          mText.append(Buffer, (size_t)Count);
        }
      }
      return mExited;
    }

    const std::string& Text() const { return mText; }
    // mStatus starts at 0, which by itself reads as a normal exit with code 0, so mExited has to
    // be asked first.
    bool Succeeded() const { return mExited && WIFEXITED(mStatus) && WEXITSTATUS(mStatus) == 0; }

  private:
    pid_t mPid = 0;
    int mInput = -1;
    int mOutput = -1;
    int mStatus = 0;
    bool mExited = false;
    std::string mText;
  };

  // Cut buffer 0 as the server holds it. The length comes from Count, so zero bytes inside
  // survive; an empty buffer gives an empty string.
  std::string SCutBuffer()
  {
    int Count = 0;
    char* pBytes = ::XFetchBytes(gXDisplay(), &Count);
    std::string Bytes = pBytes ? std::string(pBytes, (size_t)Count) : std::string();
    if (pBytes)
    {
      ::XFree(pBytes);
    }
    return Bytes;
  }

  void SSetCutBuffer(const std::string& Bytes)
  {
    ::XStoreBytes(gXDisplay(), Bytes.data(), (int)Bytes.size());
    ::XSync(gXDisplay(), False);
  }

  // Each case gets fresh windows, event queue and clipboard. X events are handled only inside
  // Pump, so a case decides when an answer from another program arrives.
  class TClipboardX11Test : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      Display* pDisplay = gXDisplay();
      ASSERT_NE(pDisplay, nullptr);
      mWindow = ::XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 10, 10, 0,
        0, 0);
      // Asks for selections by hand; its answers are recorded in mRequestorNotifies instead of
      // going to the clipboard.
      mRequestor = ::XCreateSimpleWindow(pDisplay, DefaultRootWindow(pDisplay), 0, 0, 10, 10,
        0, 0, 0);
      ::XSync(pDisplay, False);
      // The cases expect this window as owner of the published selections, so it is set before the
      // clipboard starts.
      TSystem::SetApplicationHandle((void*)(std::uintptr_t)mWindow);
      gCreateApplicationEventQueue();
      gClipboardInit();
      mpListener = new TClipboardContentListener();
      ASSERT_NE(gClipboardAtomAPP_SELECTION, 0u);
      ASSERT_NE(gClipboardAtomCLIPBOARD, 0u);
      ASSERT_NE(gClipboardAtomUTF8_STRING, 0u);
      ASSERT_NE(gClipboardAtomTARGETS, 0u);
    }

    void TearDown() override
    {
      // Taken down in the reverse order of SetUp: the listener goes while the clipboard and the
      // queue still exist.
      mpListener = nullptr;
      gClipboardExit();
      gDestroyApplicationEventQueue();
      TSystem::SetApplicationHandle(nullptr);
      Display* pDisplay = gXDisplay();
      ::XDestroyWindow(pDisplay, mWindow);
      ::XDestroyWindow(pDisplay, mRequestor);
      ::XSync(pDisplay, False);
      // Empties the connection's queue, so that events about these windows do not turn up in the
      // next case.
      Pump();
    }

    // What the window dispatch does with the selection events; the test's
    // own requestor window keeps its answers.
    void Pump()
    {
      Display* pDisplay = gXDisplay();
      // XPending also flushes our own requests and does not block; XNextEvent is called only when
      // an event is there. Events of other types are read and dropped.
      while (::XPending(pDisplay))
      {
        XEvent Event;
        ::XNextEvent(pDisplay, &Event);
        if (Event.type == SelectionRequest)
        {
          TClipboardImpl::SHandleSelectionRequest(Event);
        }
        else if (Event.type == SelectionNotify && Event.xselection.requestor == mWindow)
        {
          TClipboardImpl::SHandleSelectionNotify(Event);
          // Counted after the handler, so whoever waits for this number finds the answer already
          // processed.
          ++mNotifies;
        }
        else if (Event.type == SelectionNotify && Event.xselection.requestor == mRequestor)
        {
          mRequestorNotifies.push_back(Event.xselection);
        }
      }
    }

    // Pumps until the condition holds, at most a minute (against a hang).
    template <class TCondition>
    bool PumpUntil(TCondition Condition)
    {
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      // The condition is asked before the first Pump, so one that already holds handles no events.
      while (!Condition())
      {
        if (std::chrono::steady_clock::now() > Deadline)
        {
          return false;
        }
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return true;
    }

    // What xclip prints of a selection, while we answer it.
    std::string Paste(const char* pSelection, const char* pTarget = nullptr)
    {
      std::vector<std::string> Arguments = { "-o", "-selection", pSelection };
      if (pTarget)
      {
        Arguments.insert(Arguments.end(), { "-target", pTarget });
      }
      TXclip Xclip(Arguments);
      EXPECT_TRUE(Xclip.Started()) << "xclip (tools/install-deps) could not be started";
      if (!Xclip.Started())
      {
        return std::string();
      }
      Xclip.CloseInput();
      // xclip's request reaches our window through the server, so it gets its answer only while
      // this loop pumps. Poll is the condition and collects the output on the way.
      EXPECT_TRUE(PumpUntil([&]() { return Xclip.Poll(); })) << "xclip did not answer";
      EXPECT_TRUE(Xclip.Succeeded()) << pSelection;
      return Xclip.Text();
    }

    // The cases check the result right after this call, without pumping, so they rely on the event
    // being handled before SendEvent returns.
    void Deactivate()
    {
      TApplicationEventQueue::SInstance()->SendEvent(new TAppDeactivatedEvent());
    }

    static std::string SText(const TClipboard* pClipboard)
    {
      TString Text;
      pClipboard->GetText(Text);
      return gUtf8(Text);
    }

    Window mWindow = 0;
    Window mRequestor = 0;
    int mNotifies = 0;
    std::vector<XSelectionEvent> mRequestorNotifies;
    TPtr<TClipboardContentListener> mpListener;
  };
}

TEST_F(TClipboardX11Test, CopiedTextIsPastedByAnotherProgramAfterDeactivation)
{
  Display* pDisplay = gXDisplay();
  TClipboard* pClipboard = TClipboard::SSystemClipboard();
  SSetCutBuffer("before");

  const std::string kText = "Grüße, é und ß";
  pClipboard->SetText(TString(kText.c_str(), TString::kUtf8));
  // Pasting inside the instance right after copying makes no X request.
  const unsigned long RequestBefore = NextRequest(pDisplay);
  EXPECT_TRUE(pClipboard->HasContent());
  EXPECT_EQ(SText(pClipboard), kText);
  // NextRequest is the serial number the next request will get; unchanged, it shows that nothing
  // was sent. This has to come before SCutBuffer, which makes a request itself.
  EXPECT_EQ(NextRequest(pDisplay), RequestBefore);
  EXPECT_EQ(SCutBuffer(), "before");
  EXPECT_NE(::XGetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD), mWindow);

  Deactivate();
  EXPECT_EQ(TSingleton<TClipboardGlobals>::SInstance()->mpOwner, nullptr);
  EXPECT_EQ(::XGetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD), mWindow);
  EXPECT_EQ(::XGetSelectionOwner(pDisplay, XA_PRIMARY), mWindow);
  EXPECT_EQ(SCutBuffer(), kText);
  EXPECT_EQ(Paste("clipboard"), kText);
  EXPECT_EQ(Paste("primary"), kText);
  EXPECT_EQ(Paste("buffer-cut"), kText);
  // The list of targets; STRING gets the bytes as stored (UTF-8).
  EXPECT_EQ(Paste("clipboard", "TARGETS"), "UTF8_STRING\nSTRING\n");
  EXPECT_EQ(Paste("primary", "STRING"), kText);

  // The owner was cleared: a second deactivation publishes nothing.
  SSetCutBuffer("other");
  ::XSetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD, None, CurrentTime);
  ::XSetSelectionOwner(pDisplay, XA_PRIMARY, None, CurrentTime);
  Deactivate();
  EXPECT_EQ(SCutBuffer(), "other");
  EXPECT_EQ(::XGetSelectionOwner(pDisplay, (Atom)gClipboardAtomCLIPBOARD), 0u);
  EXPECT_EQ(::XGetSelectionOwner(pDisplay, XA_PRIMARY), 0u);
  // The one change is the SetText; neither deactivation announces anything.
  EXPECT_EQ(mpListener->mChanges, 1);
}

TEST_F(TClipboardX11Test, TargetsAreAnsweredAsAListOf32BitAtoms)
{
  Display* pDisplay = gXDisplay();
  TClipboard::SSystemClipboard()->SetText(TString("targets"));
  Deactivate();

  const Atom Property = ::XInternAtom(pDisplay, "MORVEX_TEST_TARGETS", False);
  ::XConvertSelection(pDisplay, (Atom)gClipboardAtomCLIPBOARD, (Atom)gClipboardAtomTARGETS,
    Property, mRequestor, CurrentTime);
  ASSERT_TRUE(PumpUntil([&]() { return !mRequestorNotifies.empty(); }));
  EXPECT_EQ(mRequestorNotifies[0].property, Property);
  EXPECT_EQ(mRequestorNotifies[0].target, (Atom)gClipboardAtomTARGETS);

  Atom Type = None;
  int Format = 0;
  unsigned long Items = 0, Left = 0;
  unsigned char* pData = nullptr;
  // Reads up to 16 units of 32 bits. The True deletes the property, so the second conversion below
  // starts without it.
  ASSERT_EQ(::XGetWindowProperty(pDisplay, mRequestor, Property, 0, 16, True, AnyPropertyType,
    &Type, &Format, &Items, &Left, &pData), Success);
  EXPECT_EQ(Type, XA_ATOM);
  EXPECT_EQ(Format, 32);
  ASSERT_EQ(Items, 2u);
  // Xlib delivers format 32 data as an array of long, even where long has 64 bits; reading it as
  // 32-bit integers would give wrong atoms there.
  const long* pAtoms = (const long*)pData;
  EXPECT_EQ((unsigned long)pAtoms[0], gClipboardAtomUTF8_STRING);
  EXPECT_EQ((unsigned long)pAtoms[1], (unsigned long)XA_STRING);
  ::XFree(pData);

  // A target we do not offer is answered with no property.
  ::XConvertSelection(pDisplay, (Atom)gClipboardAtomCLIPBOARD, XA_PIXMAP, Property, mRequestor,
    CurrentTime);
  ASSERT_TRUE(PumpUntil([&]() { return mRequestorNotifies.size() == 2; }));
  EXPECT_EQ(mRequestorNotifies[1].property, (Atom)None);
}

TEST_F(TClipboardX11Test, ActivationAsksTheOwnerOfPrimaryAndStoresItsAnswerLater)
{
  Display* pDisplay = gXDisplay();
  TClipboard* pClipboard = TClipboard::SSystemClipboard();
  pClipboard->SetText(TString("ours"));
  const int ChangesBefore = mpListener->mChanges;

  // Text offered by another program: stored and announced, refused
  // without an announcement, or cut at a zero byte.
  const struct { std::string mOffered; bool mStored; std::string mStoredText; } kCases[] = {
    { "from xclip", true, "from xclip" },
    { "  <?xml", false, "" },
    { "  <?xm", true, "  <?xm" },
    { std::string("abc\0def", 7), true, "abc" },
    { "\t\n<?xml version=\"1.0\"?><TProgram/>", false, "" }
  };
  // What the clipboard should hold, carried from case to case. A refused text leaves the previous
  // one: "from xclip" outlasts the second case, "abc" the last. Changes grows by three in all.
  std::string Expected = "ours";
  int Changes = ChangesBefore;
  for (const auto& Case : kCases)
  {
    // With -quiet xclip stays in the foreground. Otherwise it would go on in a forked process, and
    // the destructor could not end the one that holds PRIMARY.
    TXclip Xclip({ "-quiet", "-i", "-selection", "primary" });
    ASSERT_TRUE(Xclip.Started()) << "xclip (tools/install-deps) could not be started";
    Xclip.Write(Case.mOffered);
    ASSERT_TRUE(PumpUntil([&]()
    {
      const Window Owner = ::XGetSelectionOwner(pDisplay, XA_PRIMARY);
      return Owner != None && Owner != mWindow;
    })) << "xclip did not take PRIMARY";

    // The request goes out now, the content event only with the answer.
    const int Notifies = mNotifies;
    TApplicationEventQueue::SInstance()->SendEvent(new TAppActivatedEvent());
    // The answer may be on its way, but nothing has been pumped since the activation, so count and
    // text must still be the old ones.
    EXPECT_EQ(mpListener->mChanges, Changes);
    EXPECT_EQ(SText(pClipboard), Expected);
    ASSERT_TRUE(PumpUntil([&]() { return mNotifies > Notifies; })) << "no answer from xclip";

    if (Case.mStored)
    {
      Expected = Case.mStoredText;
      ++Changes;
    }
    EXPECT_EQ(mpListener->mChanges, Changes) << Case.mOffered;
    EXPECT_EQ(SText(pClipboard), Expected) << Case.mOffered;
    // The answer also went into cut buffer 0, as received.
    EXPECT_EQ(SCutBuffer(), Case.mOffered);
    // The property was taken off the application window.
    Atom Type = None;
    int Format = 0;
    unsigned long Items = 0, Left = 0;
    unsigned char* pData = nullptr;
    ::XGetWindowProperty(pDisplay, mWindow, (Atom)gClipboardAtomAPP_SELECTION, 0, 1, False,
      AnyPropertyType, &Type, &Format, &Items, &Left, &pData);
    // Type None is how XGetWindowProperty reports a property that does not exist.
    EXPECT_EQ(Type, (Atom)None);
    if (pData)
    {
      ::XFree(pData);
    }
  }
}

TEST_F(TClipboardX11Test, WithoutUtf8StringTextGoesOutAsLatin1)
{
  const unsigned long SavedUtf8 = gClipboardAtomUTF8_STRING;
  // The atom is a global that outlives this assignment, so it is put back at the end; a failed
  // EXPECT does not leave the case before that.
  gClipboardAtomUTF8_STRING = 0;
  TClipboard::SSystemClipboard()->SetText(TString(u"\u00e9"));
  Deactivate();
  // U+00E9 is the single byte E9 in Latin-1 but C3 A9 in UTF-8, so this tells the two encodings
  // apart.
  EXPECT_EQ(SCutBuffer(), "\xE9");
  // Only STRING is offered then.
  EXPECT_EQ(Paste("clipboard", "TARGETS"), "STRING\n");
  gClipboardAtomUTF8_STRING = SavedUtf8;
}

TEST_F(TClipboardX11Test, RequestorThatVanishedLeavesTheProcessAlive)
{
  Display* pDisplay = gXDisplay();
  TClipboard::SSystemClipboard()->SetText(TString("for the gone"));
  Deactivate();

  // A window of another client that is gone by the time we answer.
  Display* pOther = ::XOpenDisplay(::XDisplayString(pDisplay));
  ASSERT_NE(pOther, nullptr);
  // Closing the connection destroys its windows, so from then on a request that names this id
  // draws a BadWindow error.
  const Window Gone = ::XCreateSimpleWindow(pOther, DefaultRootWindow(pOther), 0, 0, 10, 10, 0,
    0, 0);
  ::XSync(pOther, False);
  ::XCloseDisplay(pOther);
  ::XSync(pDisplay, False);

  for (const Atom Target : { (Atom)gClipboardAtomUTF8_STRING, XA_STRING,
    (Atom)gClipboardAtomTARGETS })
  {
    // Filled in by hand and passed straight to the handler, which fixes the order: the requestor
    // is gone before the answer starts.
    XEvent Request = {};
    XSelectionRequestEvent& rRequest = Request.xselectionrequest;
    rRequest.type = SelectionRequest;
    rRequest.display = pDisplay;
    rRequest.owner = mWindow;
    rRequest.requestor = Gone;
    rRequest.selection = (Atom)gClipboardAtomCLIPBOARD;
    rRequest.target = Target;
    rRequest.property = XA_PRIMARY;
    rRequest.time = CurrentTime;
    TClipboardImpl::SHandleSelectionRequest(Request);
  }

  // The other direction: the handler is told of an answer waiting on a window that no longer
  // exists.
  XEvent Notify = {};
  XSelectionEvent& rNotify = Notify.xselection;
  rNotify.type = SelectionNotify;
  rNotify.display = pDisplay;
  rNotify.requestor = Gone;
  rNotify.selection = XA_PRIMARY;
  rNotify.target = (Atom)gClipboardAtomUTF8_STRING;
  rNotify.property = (Atom)gClipboardAtomAPP_SELECTION;
  TClipboardImpl::SHandleSelectionNotify(Notify);

  // Still here, and the connection still answers.
  ::XSync(pDisplay, False);
  // Xlib's default error handler ends the process, and errors arrive only when the connection is
  // read, hence the XSync before this. The paste then shows that the text is still served.
  EXPECT_EQ(Paste("clipboard"), "for the gone");
}
