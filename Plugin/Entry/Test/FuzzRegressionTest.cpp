// Faults the fuzz targets (fuzz/) found in the built plug-in, each kept as a
// test of the behaviour that went wrong. The inputs that found them are in
// fuzz/regressions.

#include "Framework/PluginShell/Test/VstTestHost.h"
#include "Plugin/Entry/Test/ProgramChunkEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace AVstSdk;

namespace {

const int kModulatorSequence = 1;
const int kModulatorVolume = 13;
const float kLevel = 0.5f;

class TVstPluginShellEventsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mHost.Load(MORVEX_PLUGIN_PATH)) << mHost.LastError();
  }

  TVstTestHost mHost;
};

} // namespace

// effProcessEvents read the events through the record's two declared slots,
// out of bounds from the third event on: every event of a long list counts.
TEST_F(TVstPluginShellEventsTest, EventsBeyondTheTwoDeclaredSlotsArrive)
{
  // Gate mode: a note switches to its scene and starts the Modulator there,
  // which silences the signal.
  mHost.Start(44100.0f, 512);
  mHost.SetTimeInfoAvailable(false);
  TProgramChunkEditor Editor(mHost.GetChunk(true));
  Editor.SetProgramValue("TriggerMode", "1");
  Editor.SetProgramValue("QuantizeFactor", "0");
  Editor.ClearAllSequences();
  Editor.SetSequencerValue(5, "NumBeats", "4");
  Editor.SetSequencerValue(5, "NumStepsPerBeat", "4");
  Editor.SetSequence(5, kModulatorSequence, "*" + std::string(63, '+'));
  Editor.SetParameter(5, kModulatorVolume, 0.0f);
  ASSERT_EQ(mHost.SetChunk(Editor.Chunk(), true), 0);

  // Two controllers first; the note that matters is the fifth event.
  mHost.SendMidi({ TVstTestHost::SMidiEvent(0, 0xB0, 7, 100),
    TVstTestHost::SMidiEvent(1, 0xB0, 10, 64), TVstTestHost::SMidiEvent(2, 0xB0, 11, 127),
    TVstTestHost::SMidiEvent(3, 0xB0, 1, 0), TVstTestHost::SMidiEvent(100, 0x90, 5, 100) });

  std::vector<float> Output;
  for (int Block = 0; Block < 4; ++Block)
  {
    TVstAudioBuffers Buffers(2, 2, 512);
    std::fill(Buffers.Input(0).begin(), Buffers.Input(0).end(), kLevel);
    std::fill(Buffers.Input(1).begin(), Buffers.Input(1).end(), kLevel);
    mHost.ProcessReplacing(Buffers);
    Output.insert(Output.end(), Buffers.Output(0).begin(), Buffers.Output(0).end());
  }

  for (int i = 0; i <= 100; ++i)
  {
    ASSERT_EQ(Output[(size_t)i], kLevel) << "sample " << i;
  }
  for (size_t i = 200; i < Output.size(); ++i)
  {
    ASSERT_EQ(Output[i], 0.0f) << "sample " << i;
  }
}
