#include "Plugin/Editor/Source/MorvexGaterSequencerView.h"
#include "Plugin/Editor/Source/MorvexSequencerMatrixView.h"
#include "Plugin/Editor/Test/EditorTestSupport.h"

#include "Plugin/Engine/Source/MorvexAudioEngine.h"
#include "Plugin/Engine/Source/MorvexSequencer.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace EditorTest;

// Step and volume-step edits on the GUI thread while the audio thread
// renders: run under ThreadSanitizer, this reports nothing.
TEST_F(TEditorViewTest, MatrixAndGaterEditsWhileBlocksRender)
{
  TMorvexSequencerMatrixView* pMatrix = new TMorvexSequencerMatrixView(Document());
  pMatrix->SetPosition(0, 0);
  pMatrix->SetSize(16 * 20 + 1, 11 * 10 + 1);
  mpRoot->AddSubview(pMatrix);
  TMorvexGaterSequencerView* pGater = new TMorvexGaterSequencerView(Document(),
    Document()->GaterDevice());
  pGater->SetPosition(0, 200);
  pGater->SetSize(4 + 8 * 20, 6 + 96);
  mpRoot->AddSubview(pGater);

  // Every row and the Gater triggered on every step, so that the engine
  // reads steps and volume steps all the time.
  TMorvexSequencer* pSequencer = mpHarness->Scene()->Sequencer();
  for (int d = 0; d < TMorvexSequencer::kNumberOfSequences; ++d)
  {
    for (int s = 0; s < 16; ++s)
    {
      pSequencer->Sequence(d).SetStep(s, TMorvexSequence::kTrigger);
    }
  }
  mpHarness->mTransport.mGiven = true;
  mpHarness->mTransport.mPlaying = true;
  // A short step: 16 steps a beat at a fast tempo.
  pSequencer->NumStepsPerBeat().SetValue(16);
  mpHarness->mTransport.mTempo = 240.0f;
  mpHarness->ProcessGuiCommands();

  std::atomic<bool> Done(false);
  std::atomic<int> Blocks(0);
  std::thread Audio([&]()
  {
    do
    {
      mpHarness->RenderSilence(256, 256);
      ++Blocks;
    } while (!Done.load());
  });

  // On a loaded machine the audio thread may start late: the edits race
  // with it only once it renders (a minute only against a hang).
  const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (Blocks.load() < 1 && std::chrono::steady_clock::now() < GiveUp)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int i = 0; i < 400; ++i)
  {
    const int Column = i % 16;
    const int Row = 1 + i % 10;
    // Erase and redraw one cell of the matrix, paint one Gater bar.
    Mouse(Column * 20 + 10, Row * 10 + 5, 5, kMouseFlagRightButton);
    Mouse(Column * 20 + 10, Row * 10 + 5, 1, kMouseFlagLeftButton);
    Mouse(Column * 20 + 10, Row * 10 + 5, 4, kMouseFlagLeftButton);
    Mouse(2 + (i % 8) * 20 + 10, 203 + i % 96, 1, kMouseFlagLeftButton);
    Mouse(2 + (i % 8) * 20 + 10, 203 + i % 96, 4, kMouseFlagLeftButton);
  }
  Done.store(true);
  Audio.join();

  EXPECT_GT(mpHarness->SamplePosition(), 0);
  for (int r = 1; r <= 10; ++r)
  {
    EXPECT_EQ(pSequencer->Sequence(mpHarness->Program()->DeviceAtPosition(r)).Step(0),
      TMorvexSequence::kTrigger) << r;
  }
}
