#include "bench/BenchPluginHost.h"

// Last: Xlib's macros clash with other names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The editor of Morvex2.so in a host's window on an Xvfb of its own, driven
// as a host drives it (dlopen, effEditOpen into the host's window on the
// host's own X connection, effEditIdle at 60 Hz), at 100 % and 200 %:
//
//   idle        frames with nothing dirty
//   transport   frames while an audio thread plays the transport
//   repaint     the frame after the host uncovers the editor it had covered
//               with a window of its own: the main frame turns invisible and
//               visible again and repaints as a whole (an Expose alone only
//               copies the back buffer)
//   hideshow    the frames after the host maps its window again, and after
//               it maps the editor's own window again (hosts hide a plug-in
//               either way; only the second reaches the editor as a map)
//   program     effSetProgram between two programs that differ, and the
//               frames after it
//
// Wall and CPU time (of the calling thread) per frame and the X round trips
// of the plug-in's connection: medians over many frames after settling. The
// cases that do one thing count the call into the plug-in (if any) and the
// four frames after it, less what as many idle frames cost; the host's own X
// requests are not counted.
//
//   MorvexEditorBench [--scale 100|200] [--case idle,transport,repaint,hideshow,program]
//
// Without --scale it runs itself once per scale: the plug-in reads its scale
// preference once per process.

using namespace AVstSdk;

namespace
{
  const double kGoalIdleMs = 0.1;
  const double kGoalRepaintMs100 = 4.0;
  const double kGoalRepaintMs200 = 12.0;

  const int kFrameMicroseconds = 16667;
  const int kIdleFrames = 120;
  const int kSettleFrames = 60;
  const int kEventIterations = 20;
  // Frames counted after each action: the work of one action may land in the
  // frame after the one that reads its events.
  const int kFramesAfterAction = 4;

  const char* const kCaseNames[] = { "idle", "transport", "repaint", "hideshow", "program" };

  // ---------------------------------------------------------------------------------------------

  // Round trips of every connection but the host's, counted where Xlib waits
  // for a reply (the plug-in's XSync, XQueryPointer, XGetWindowProperty...).
  std::atomic<long> sPluginRoundTrips(0);
  Display* spHostDisplay = nullptr;

  double SNowMs()
  {
    return std::chrono::duration<double, std::milli>(
      std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  double SThreadCpuMs()
  {
    timespec Time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Time);
    return Time.tv_sec * 1e3 + Time.tv_nsec / 1e6;
  }

  double SMedian(std::vector<double> Values)
  {
    if (Values.empty())
    {
      return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    const size_t Middle = Values.size() / 2;
    return (Values.size() % 2) ? Values[Middle] : 0.5 * (Values[Middle - 1] + Values[Middle]);
  }

  // ---------------------------------------------------------------------------------------------

  // An Xvfb on a display it chooses itself (-displayfd). It ends when this
  // process ends, not before: the plug-in keeps its connection to the last
  // and loses it with an error should the server go first.
  class TBenchXServer
  {
  public:
    TBenchXServer() : mPid(-1) { }

    bool Start(const char* pScreen)
    {
      int Pipe[2];
      if (::pipe(Pipe) != 0)
      {
        return false;
      }
      const pid_t Parent = ::getpid();
      mPid = ::fork();
      if (mPid < 0)
      {
        ::close(Pipe[0]);
        ::close(Pipe[1]);
        return false;
      }
      if (mPid == 0)
      {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != Parent)
        {
          ::_exit(127);
        }
        ::close(Pipe[0]);
        const int Null = ::open("/dev/null", O_RDWR);
        if (Null >= 0)
        {
          ::dup2(Null, 0);
          ::dup2(Null, 1);
          ::dup2(Null, 2);
        }
        const std::string Fd = std::to_string(Pipe[1]);
        const char* Arguments[] = { "Xvfb", "-displayfd", Fd.c_str(), "-screen", "0", pScreen,
          "-dpi", "96", "-noreset", "-nolisten", "tcp", nullptr };
        ::execvp("Xvfb", const_cast<char* const*>(Arguments));
        ::_exit(127);
      }
      ::close(Pipe[1]);
      std::string Number;
      pollfd Poll = { Pipe[0], POLLIN, 0 };
      const double Deadline = SNowMs() + 30000.0;
      while (SNowMs() < Deadline)
      {
        if (::poll(&Poll, 1, 1000) <= 0)
        {
          continue;
        }
        char Character = 0;
        if (::read(Pipe[0], &Character, 1) != 1 || Character == '\n')
        {
          break;
        }
        Number += Character;
      }
      ::close(Pipe[0]);
      if (Number.empty())
      {
        Stop();
        return false;
      }
      mDisplay = ":" + Number;
      return true;
    }

    void Stop()
    {
      if (mPid > 0)
      {
        ::kill(mPid, SIGTERM);
        ::waitpid(mPid, nullptr, 0);
        mPid = -1;
      }
    }

    const std::string& DisplayName() const { return mDisplay; }

  private:
    pid_t mPid;
    std::string mDisplay;
  };

  // A fresh folder for the plug-in's preferences, log and caches, removed
  // with the object.
  class TBenchHome
  {
  public:
    ~TBenchHome()
    {
      if (!mPath.empty())
      {
        std::error_code Ignored;
        std::filesystem::remove_all(mPath, Ignored);
      }
    }

    bool Make(int ScalePercent)
    {
      // mkdtemp replaces the six trailing X with a unique name.
      std::string Path = "/tmp/morvex-editor-bench-" + std::string(6, 'X');
      if (::mkdtemp(Path.data()) == nullptr)
      {
        return false;
      }
      mPath = Path;
      ::setenv("HOME", Path.c_str(), 1);
      for (const char* pName : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
      {
        const std::string Folder = Path + "/" + pName;
        std::filesystem::create_directories(Folder);
        ::setenv(pName, Folder.c_str(), 1);
      }
      // The scale preference, as the editor's menu stores it.
      const std::string Folder = Path + "/XDG_CONFIG_HOME/Morvex2/V2.1.3";
      std::filesystem::create_directories(Folder);
      std::ofstream File(Folder + "/Config.xml", std::ios::binary);
      File << "<?xml version=\"1.0\"?>\n<MorvexPrefs doc_version=\"1\"><GraphPortPrefs>"
        "<UIScaleFactor>" << ScalePercent << "%</UIScaleFactor></GraphPortPrefs></MorvexPrefs>\n";
      return (bool)File;
    }

  private:
    std::string mPath;
  };

  // ---------------------------------------------------------------------------------------------

  struct TFrame
  {
    double mWallMs;
    double mCpuMs;
    long mRoundTrips;
  };

  struct TRow
  {
    std::string mName;
    double mWallMs;
    double mCpuMs;
    double mRoundTrips;
    double mGoalMs;
    std::string mGoalText;
    std::string mNote;
  };

  // The host: its window, a cover of the same size, the plug-in and an audio
  // thread for the transport.
  class TEditorBench
  {
  public:
    TEditorBench() : mpDisplay(nullptr), mParent(0), mEditor(0), mCover(0), mWidth(0),
      mHeight(0), mProgramA(0), mProgramB(0), mAudioRunning(false), mNextFrameMs(0.0) { }

    ~TEditorBench()
    {
      StopAudio();
      if (mHost.Effect())
      {
        mHost.Dispatch(effEditClose);
      }
      mHost.Unload();
      if (mpDisplay)
      {
        XCloseDisplay(mpDisplay);
        spHostDisplay = nullptr;
      }
    }

    bool Open(std::string* pError)
    {
      if (!mHost.Load(MORVEX_PLUGIN_PATH))
      {
        *pError = mHost.LastError();
        return false;
      }
      mHost.Start(44100.0, kBlockSize);
      ERect* pRect = nullptr;
      if (mHost.Dispatch(effEditGetRect, 0, 0, &pRect) != 1 || !pRect)
      {
        *pError = "effEditGetRect gave no size";
        return false;
      }
      mWidth = pRect->right - pRect->left;
      mHeight = pRect->bottom - pRect->top;

      mpDisplay = XOpenDisplay(nullptr);
      if (!mpDisplay)
      {
        *pError = "the host cannot open the display";
        return false;
      }
      spHostDisplay = mpDisplay;
      XSetWindowAttributes Attributes;
      Attributes.background_pixel = BlackPixel(mpDisplay, DefaultScreen(mpDisplay));
      Attributes.override_redirect = True;
      mParent = XCreateWindow(mpDisplay, DefaultRootWindow(mpDisplay), 0, 0, mWidth, mHeight, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect,
        &Attributes);
      mCover = XCreateWindow(mpDisplay, DefaultRootWindow(mpDisplay), 0, 0, mWidth, mHeight, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect,
        &Attributes);
      XMapWindow(mpDisplay, mParent);
      XSync(mpDisplay, False);

      if (mHost.Dispatch(effEditOpen, 0, 0, (void*)(uintptr_t)mParent) != 1)
      {
        *pError = "effEditOpen failed";
        return false;
      }
      XSync(mpDisplay, False);
      Window Root = 0;
      Window Parent = 0;
      Window* pChildren = nullptr;
      unsigned int Count = 0;
      if (XQueryTree(mpDisplay, mParent, &Root, &Parent, &pChildren, &Count) && Count == 1)
      {
        mEditor = pChildren[0];
      }
      if (pChildren)
      {
        XFree(pChildren);
      }
      if (!mEditor)
      {
        *pError = "the editor made no single window in the host's";
        return false;
      }
      FindPrograms();
      Frames(kSettleFrames);
      return true;
    }

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int ProgramA() const { return mProgramA; }
    int ProgramB() const { return mProgramB; }

    // One effEditIdle, timed, then a wait for the next 60 Hz tick.
    TFrame Frame()
    {
      const long Trips = sPluginRoundTrips.load();
      const double Cpu = SThreadCpuMs();
      const double Wall = SNowMs();
      mHost.Dispatch(effEditIdle);
      TFrame Result = { SNowMs() - Wall, SThreadCpuMs() - Cpu, sPluginRoundTrips.load() - Trips };
      WaitForTick();
      return Result;
    }

    std::vector<TFrame> Frames(int Count)
    {
      std::vector<TFrame> Result;
      for (int i = 0; i < Count; ++i)
      {
        Result.push_back(Frame());
      }
      return Result;
    }

    // Per-frame medians.
    static TFrame SMedians(const std::vector<TFrame>& Frames)
    {
      std::vector<double> Wall, Cpu, Trips;
      for (const TFrame& Each : Frames)
      {
        Wall.push_back(Each.mWallMs);
        Cpu.push_back(Each.mCpuMs);
        Trips.push_back((double)Each.mRoundTrips);
      }
      return TFrame { SMedian(Wall), SMedian(Cpu), (long)std::lround(SMedian(Trips)) };
    }

    // A host's action and the frames after it, less what as many idle frames
    // cost: medians over the iterations. Before (the host's own X requests,
    // the frames that settle them) is not counted; Call (a call into the
    // plug-in, or nothing) is.
    template <class TBefore, class TCall>
    TFrame Event(const TFrame& Idle, TBefore Before, TCall Call)
    {
      std::vector<double> Wall, Cpu, Trips;
      for (int i = 0; i < kEventIterations; ++i)
      {
        Before(i);
        const long StartTrips = sPluginRoundTrips.load();
        const double StartCpu = SThreadCpuMs();
        const double StartWall = SNowMs();
        Call(i);
        const double CallWall = SNowMs() - StartWall;
        const double CallCpu = SThreadCpuMs() - StartCpu;
        const long CallTrips = sPluginRoundTrips.load() - StartTrips;
        double FramesWall = 0.0;
        double FramesCpu = 0.0;
        long FramesTrips = 0;
        for (const TFrame& Each : Frames(kFramesAfterAction))
        {
          FramesWall += Each.mWallMs;
          FramesCpu += Each.mCpuMs;
          FramesTrips += Each.mRoundTrips;
        }
        Wall.push_back(CallWall + FramesWall - kFramesAfterAction * Idle.mWallMs);
        Cpu.push_back(CallCpu + FramesCpu - kFramesAfterAction * Idle.mCpuMs);
        Trips.push_back((double)(CallTrips + FramesTrips -
          kFramesAfterAction * Idle.mRoundTrips));
      }
      return TFrame { SMedian(Wall), SMedian(Cpu), (long)std::lround(SMedian(Trips)) };
    }

    // The host's requests reach the server before the plug-in's next frame,
    // and the server's events the plug-in's connection.
    void HostSync()
    {
      XSync(mpDisplay, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }

    void MapCover(bool Map)
    {
      if (Map)
      {
        XMapRaised(mpDisplay, mCover);
      }
      else
      {
        XUnmapWindow(mpDisplay, mCover);
      }
      HostSync();
    }

    // The host's window, or the editor's own window inside it (hosts do
    // either to hide a plug-in).
    void MapWindow(bool EditorWindow, bool Map)
    {
      const Window Target = EditorWindow ? mEditor : mParent;
      if (Map)
      {
        XMapWindow(mpDisplay, Target);
      }
      else
      {
        XUnmapWindow(mpDisplay, Target);
      }
      HostSync();
    }

    // The editor window's pixels as the server holds them.
    std::vector<unsigned long> Pixels()
    {
      std::vector<unsigned long> Result;
      XImage* pImage = XGetImage(mpDisplay, mEditor, 0, 0, mWidth, mHeight, AllPlanes, ZPixmap);
      if (!pImage)
      {
        return Result;
      }
      Result.reserve((size_t)mWidth * mHeight);
      for (int Y = 0; Y < mHeight; ++Y)
      {
        for (int X = 0; X < mWidth; ++X)
        {
          Result.push_back(XGetPixel(pImage, X, Y));
        }
      }
      XDestroyImage(pImage);
      return Result;
    }

    static std::string SChangedPixels(const std::vector<unsigned long>& Before,
      const std::vector<unsigned long>& After)
    {
      if (Before.empty() || Before.size() != After.size())
      {
        return "(no screenshot)";
      }
      size_t Count = 0;
      for (size_t i = 0; i < Before.size(); ++i)
      {
        Count += Before[i] != After[i] ? 1 : 0;
      }
      return std::to_string(Count) + " pixels changed";
    }

    void SetProgram(int Program) { mHost.Dispatch(effSetProgram, 0, Program); }

    // Blocks of a quiet sine in real time on a thread of their own, with the
    // transport playing, as a host's audio thread does.
    void StartAudio()
    {
      StopAudio();
      mHost.SetTransport(120.0, true);
      mAudioRunning = true;
      mAudioThread = std::thread([this]() { RunAudio(); });
    }

    void StopAudio()
    {
      if (mAudioThread.joinable())
      {
        mAudioRunning = false;
        mAudioThread.join();
        mHost.SetTransport(120.0, false);
      }
    }

  private:
    static const int kBlockSize = 512;

    void WaitForTick()
    {
      const double Now = SNowMs();
      if (mNextFrameMs < Now - kFrameMicroseconds / 1000.0 || mNextFrameMs == 0.0)
      {
        mNextFrameMs = Now;
      }
      mNextFrameMs += kFrameMicroseconds / 1000.0;
      const double Wait = mNextFrameMs - SNowMs();
      if (Wait > 0.0)
      {
        std::this_thread::sleep_for(std::chrono::microseconds((long)(Wait * 1000.0)));
      }
    }

    // Two programs whose parameters differ (the first differing from 0).
    void FindPrograms()
    {
      mProgramA = 0;
      mProgramB = mHost.Effect()->numPrograms > 1 ? 1 : 0;
      std::vector<float> First;
      SetProgram(0);
      for (int p = 0; p < mHost.NumParameters(); ++p)
      {
        First.push_back(mHost.Parameter(p));
      }
      for (int Program = 1; Program < mHost.Effect()->numPrograms; ++Program)
      {
        SetProgram(Program);
        int Differing = 0;
        for (int p = 0; p < mHost.NumParameters(); ++p)
        {
          Differing += mHost.Parameter(p) != First[p] ? 1 : 0;
        }
        if (Differing > 0)
        {
          mProgramB = Program;
          break;
        }
      }
      SetProgram(mProgramA);
    }

    void RunAudio()
    {
      std::vector<float> Left(kBlockSize), Right(kBlockSize), OutLeft(kBlockSize),
        OutRight(kBlockSize);
      float* Inputs[2] = { Left.data(), Right.data() };
      float* Outputs[2] = { OutLeft.data(), OutRight.data() };
      const double BlockMs = 1000.0 * kBlockSize / 44100.0;
      double Phase = 0.0;
      double Next = SNowMs();
      while (mAudioRunning)
      {
        for (int i = 0; i < kBlockSize; ++i)
        {
          Left[i] = Right[i] = (float)(0.25 * std::sin(Phase));
          Phase += 2.0 * M_PI * 440.0 / 44100.0;
        }
        Phase = std::fmod(Phase, 2.0 * M_PI);
        mHost.ProcessReplacing(Inputs, Outputs, kBlockSize);
        mHost.AdvanceTransport(kBlockSize);
        Next += BlockMs;
        const double Wait = Next - SNowMs();
        if (Wait > 0.0)
        {
          std::this_thread::sleep_for(std::chrono::microseconds((long)(Wait * 1000.0)));
        }
        else
        {
          Next = SNowMs();
        }
      }
    }

    TBenchPluginHost mHost;
    Display* mpDisplay;
    Window mParent;
    Window mEditor;
    Window mCover;
    int mWidth;
    int mHeight;
    int mProgramA;
    int mProgramB;
    std::atomic<bool> mAudioRunning;
    std::thread mAudioThread;
    double mNextFrameMs;
  };

  // ---------------------------------------------------------------------------------------------

  bool SWants(const std::vector<std::string>& Cases, const char* pName)
  {
    return Cases.empty() || std::find(Cases.begin(), Cases.end(), pName) != Cases.end();
  }

  void SPrintRows(int ScalePercent, int Width, int Height, const std::vector<TRow>& Rows)
  {
    std::printf("\nEditor at %d %% (%d x %d pixels), medians, wall and CPU ms of the GUI thread\n",
      ScalePercent, Width, Height);
    std::printf("%-34s %9s %9s %12s  %-26s %s\n", "case", "wall ms", "CPU ms", "round trips",
      "goal", "");
    for (const TRow& Row : Rows)
    {
      const char* pVerdict = Row.mGoalMs <= 0.0 ? "" :
        (Row.mWallMs <= Row.mGoalMs ? "met" : "missed");
      std::printf("%-34s %9.3f %9.3f %12.0f  %-26s %s%s%s\n", Row.mName.c_str(), Row.mWallMs,
        Row.mCpuMs, Row.mRoundTrips, Row.mGoalText.c_str(), pVerdict,
        Row.mNote.empty() ? "" : "  ", Row.mNote.c_str());
    }
    std::fflush(stdout);
  }

  int SRunScale(int ScalePercent, const std::vector<std::string>& Cases)
  {
    TBenchHome Home;
    if (!Home.Make(ScalePercent))
    {
      std::fprintf(stderr, "MorvexEditorBench: cannot make a private home\n");
      return 1;
    }
    TBenchXServer Server;
    if (!Server.Start("2560x1600x24"))
    {
      std::fprintf(stderr, "MorvexEditorBench: Xvfb did not start (Debian package xvfb)\n");
      return 125;
    }
    ::setenv("DISPLAY", Server.DisplayName().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");

    std::vector<TRow> Rows;
    int Width = 0;
    int Height = 0;
    {
      TEditorBench Bench;
      std::string Error;
      if (!Bench.Open(&Error))
      {
        std::fprintf(stderr, "MorvexEditorBench: %s\n", Error.c_str());
        return 1;
      }
      Width = Bench.Width();
      Height = Bench.Height();
      const double RepaintGoal = ScalePercent >= 200 ? kGoalRepaintMs200 : kGoalRepaintMs100;
      char RepaintGoalText[64];
      std::snprintf(RepaintGoalText, sizeof(RepaintGoalText), "<= %.0f ms", RepaintGoal);
      char ReferenceText[64];
      std::snprintf(ReferenceText, sizeof(ReferenceText), "(full repaint <= %.0f ms)",
        RepaintGoal);

      // The screenshots show that the idle frames draw nothing and that the
      // playing ones do.
      const std::vector<unsigned long> BeforeIdle = Bench.Pixels();
      const TFrame Idle = TEditorBench::SMedians(Bench.Frames(kIdleFrames));
      const std::string IdleNote = TEditorBench::SChangedPixels(BeforeIdle, Bench.Pixels());
      if (SWants(Cases, "idle"))
      {
        Rows.push_back({ "idle frame, nothing dirty", Idle.mWallMs, Idle.mCpuMs,
          (double)Idle.mRoundTrips, kGoalIdleMs, "<= 0.1 ms", IdleNote });
      }
      if (SWants(Cases, "transport"))
      {
        Bench.StartAudio();
        Bench.Frames(30);
        const std::vector<unsigned long> BeforePlaying = Bench.Pixels();
        const TFrame Playing = TEditorBench::SMedians(Bench.Frames(kIdleFrames));
        const std::string PlayingNote =
          TEditorBench::SChangedPixels(BeforePlaying, Bench.Pixels());
        Bench.StopAudio();
        Bench.Frames(10);
        Rows.push_back({ "idle frame, transport playing", Playing.mWallMs, Playing.mCpuMs,
          (double)Playing.mRoundTrips, 0.0, ReferenceText, PlayingNote });
      }
      // Hidden or covered, then two frames, then shown or uncovered.
      const auto SHiddenThen = [&Bench](std::function<void(bool)> Show)
      {
        return [&Bench, Show](int)
        {
          Show(false);
          Bench.Frames(2);
          Show(true);
        };
      };
      const auto SNoCall = [](int) { };
      double RepaintMs = 0.0;
      if (SWants(Cases, "repaint"))
      {
        const TFrame Repaint = Bench.Event(Idle,
          SHiddenThen([&Bench](bool Show) { Bench.MapCover(!Show); }), SNoCall);
        RepaintMs = Repaint.mWallMs;
        Rows.push_back({ "full repaint (uncovered)", Repaint.mWallMs, Repaint.mCpuMs,
          (double)Repaint.mRoundTrips, RepaintGoal, RepaintGoalText, "" });
      }
      if (SWants(Cases, "hideshow"))
      {
        // Against the full repaint of this run when there is one.
        const double Goal = RepaintMs > 0.0 ? RepaintMs : RepaintGoal;
        char GoalText[64];
        std::snprintf(GoalText, sizeof(GoalText), "<= full repaint (%.1f ms)", Goal);
        for (const bool EditorWindow : { false, true })
        {
          const TFrame Show = Bench.Event(Idle, SHiddenThen([&Bench, EditorWindow](bool Map)
            { Bench.MapWindow(EditorWindow, Map); }), SNoCall);
          Rows.push_back({ EditorWindow ? "show after hide, editor window" :
            "show after hide, host window", Show.mWallMs, Show.mCpuMs,
            (double)Show.mRoundTrips, Goal, GoalText, "" });
        }
      }
      if (SWants(Cases, "program"))
      {
        const int A = Bench.ProgramA();
        const int B = Bench.ProgramB();
        const TFrame Change = Bench.Event(Idle,
          [&Bench](int) { Bench.Frames(2); },
          [&Bench, A, B](int i) { Bench.SetProgram(i % 2 ? A : B); });
        char Note[64];
        std::snprintf(Note, sizeof(Note), "programs %d and %d%s", A, B,
          A == B ? " (no two differ)" : "");
        Rows.push_back({ "program change", Change.mWallMs, Change.mCpuMs,
          (double)Change.mRoundTrips, 0.0, ReferenceText, Note });
      }
    }
    SPrintRows(ScalePercent, Width, Height, Rows);
    return 0;
  }

  std::vector<std::string> SSplit(const std::string& Text)
  {
    std::vector<std::string> Result;
    size_t Start = 0;
    while (Start <= Text.size())
    {
      const size_t End = std::min(Text.find(',', Start), Text.size());
      if (End > Start)
      {
        Result.push_back(Text.substr(Start, End - Start));
      }
      Start = End + 1;
    }
    return Result;
  }

  int SUsage()
  {
    std::fprintf(stderr, "usage: MorvexEditorBench [--scale 100|200] "
      "[--case idle,transport,repaint,hideshow,program]\n");
    return 2;
  }
}

// Xlib's wait for a reply, counted for every connection but the host's.
extern "C" int _XReply(Display* pDisplay, void* pReply, int Extra, int Discard)
{
  typedef int (*TReply)(Display*, void*, int, int);
  static const TReply sNext = (TReply)::dlsym(RTLD_NEXT, "_XReply");
  if (pDisplay != spHostDisplay)
  {
    ++sPluginRoundTrips;
  }
  return sNext(pDisplay, pReply, Extra, Discard);
}

int main(int Argc, char** ppArgv)
{
  try
  {
    int ScalePercent = 0;
    std::string CaseList;
    for (int i = 1; i < Argc; ++i)
    {
      const std::string Argument = ppArgv[i];
      if (Argument == "--scale" && i + 1 < Argc)
      {
        ScalePercent = std::atoi(ppArgv[++i]);
        if (ScalePercent != 100 && ScalePercent != 200)
        {
          return SUsage();
        }
      }
      else if (Argument == "--case" && i + 1 < Argc)
      {
        CaseList = ppArgv[++i];
      }
      else
      {
        return SUsage();
      }
    }
    const std::vector<std::string> Cases = SSplit(CaseList);
    for (const std::string& Case : Cases)
    {
      if (std::find(std::begin(kCaseNames), std::end(kCaseNames), Case) == std::end(kCaseNames))
      {
        return SUsage();
      }
    }
    if (ScalePercent != 0)
    {
      return SRunScale(ScalePercent, Cases);
    }

    // One process per scale.
    int Failed = 0;
    for (const char* pScale : { "100", "200" })
    {
      std::fflush(stdout);
      const pid_t Child = ::fork();
      if (Child == 0)
      {
        std::vector<const char*> Arguments = { ppArgv[0], "--scale", pScale };
        if (!CaseList.empty())
        {
          Arguments.push_back("--case");
          Arguments.push_back(CaseList.c_str());
        }
        Arguments.push_back(nullptr);
        ::execv("/proc/self/exe", const_cast<char* const*>(Arguments.data()));
        ::_exit(127);
      }
      int ChildStatus = 1;
      if (Child < 0 || ::waitpid(Child, &ChildStatus, 0) != Child || !WIFEXITED(ChildStatus) ||
        WEXITSTATUS(ChildStatus) != 0)
      {
        Failed = 1;
      }
    }
    return Failed;
  }
  catch (...)
  {
    std::fprintf(stderr, "MorvexEditorBench: failed\n");
    return 1;
  }
}
