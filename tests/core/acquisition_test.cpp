// The ISA receiver card through a fake port map, the PC speaker, the capture copy rules and the
// simulator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/capture_copy.h"
#include "tests/core/waveform_captures.h"
#include "platform/port_io.h"
#include "tests/support/recording_state.h"

namespace {

using Access = std::pair<uint16_t, uint8_t>;
using Messages = std::vector<std::string>;

// The card at its base port: status bit 7 clear once `readyAfter` status reads have passed; a
// capture read hands out the samples of `capture` (B, A, then the status with the E-field bit).
struct FakeIsaCard {
  explicit FakeIsaCard(FakePortIo& ports, uint16_t base = 0x360) : base(base) {
    ports.SetReader(base, [this] {
      bool reading = sample > 0 || readB;
      uint8_t status = (statusReads++ >= readyAfter) ? 0x00 : 0x80;
      if (reading && sample < kWaveformSamples) status |= capture.EField[sample++] ? 0x40 : 0;
      readB = false;
      return status;
    });
    ports.SetReader(base + 2, [this] {
      readB = true;
      return static_cast<uint8_t>(capture.ChannelB[sample]);
    });
    ports.SetReader(base + 3, [this] { return static_cast<uint8_t>(capture.ChannelA[sample]); });
  }
  uint16_t base;
  int readyAfter = 0;
  int statusReads = 0;
  int sample = 0;
  bool readB = false;
  WaveformBuffers capture;
};

// A PCI-style 8-bit capture of a narrow intracloud pulse (a strike after smoothing).
WaveformBuffers EightBitStrike() {
  auto shape = wavetest::SingleNarrowPulse();
  WaveformBuffers b;
  for (int i = 0; i < kWaveformSamples; ++i) {
    b.ChannelA[i] = 125 + shape[i] / 4;
    b.ChannelB[i] = 125;
  }
  wavetest::EFieldStep(b, 120, 1);
  return b;
}

class Acquisition : public testing::Test {
 protected:
  void SetUp() override {
    s.SetPortIo(&ports);
    s.PortIoAllowed = true;
  }
  zvtest::StateHarness h;
  zvtest::RecordingState& s = *h.state;
  FakePortIo ports;
};

TEST_F(Acquisition, IsaDetectionArmsTheCardAndFindsItsReadyBit) {
  FakeIsaCard card(ports);
  card.readyAfter = 3;
  s.CFG.DetectorType = 0;
  s.CFG.Squelch = 0x1B;  // only the low four bits reach the card
  s.ConnectReceiver();
  EXPECT_TRUE(s.ReceiverEnabled);
  EXPECT_TRUE(s.ReceiverPresent);
  std::vector<Access> arm = {{0x360, 0x0B}, {0x361, 0}, {0x360, 0x2B}};
  std::vector<Access> twice = arm;
  twice.insert(twice.end(), arm.begin(), arm.end());
  EXPECT_EQ(ports.Writes(), twice);
  EXPECT_EQ(ports.Reads(0x361), 1);
  EXPECT_EQ(ports.Reads(0x360), 4);
  // A disconnect leaves the card armed.
  ports.ClearLog();
  s.ConnectReceiver();
  EXPECT_FALSE(s.ReceiverEnabled);
  EXPECT_TRUE(s.ReceiverPresent);
  std::vector<Access> writes = ports.Writes();
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(std::vector<Access>(writes.end() - 3, writes.end()), arm);
}

TEST_F(Acquisition, IsaCardAbsentOrPortsNotAllowed) {
  FakeIsaCard card(ports);
  card.readyAfter = 1000000;
  s.CFG.DetectorType = 0;
  s.ConnectReceiver();
  EXPECT_EQ(ports.Reads(0x360), 1000);
  EXPECT_EQ(s.messages, (Messages{"Receiver not found at port-address 0x0360"}));
  EXPECT_EQ(s.labels, (Messages{"Error/red"}));
  EXPECT_FALSE(s.ReceiverEnabled);

  s.messages.clear();
  ports.ClearLog();
  s.PortIoAllowed = false;
  s.ConnectReceiver();
  EXPECT_EQ(s.messages, (Messages{"I/O drivers not detected"}));
  EXPECT_TRUE(ports.Writes().empty());
  EXPECT_EQ(ports.Reads(0x360), 0);
  EXPECT_FALSE(s.ReceiverPresent);
}

// An address outside the ISA card's range (from an edited or damaged settings file) reaches no port.
TEST_F(Acquisition, IsaAddressOutsideTheCardRangeIsNeverAccessed) {
  for (uint32_t address : {0x0u, 0x60u, 0xFFu, 0x3FDu, 0xFFFFu, 0x10360u}) {
    s.messages.clear();
    ports.ClearLog();
    s.CFG.DetectorType = 0;
    s.CFG.IsaPortAddress = address;
    s.ConnectReceiver();
    EXPECT_FALSE(s.ReceiverEnabled) << address;
    EXPECT_FALSE(s.ReceiverPresent) << address;
    ASSERT_EQ(s.messages.size(), 1u) << address;
    EXPECT_EQ(s.messages[0].rfind("Invalid port-address 0x", 0), 0u) << s.messages[0];
    s.IsaRearm();
    s.ReceiverPresent = true;  // as if a card had answered before the address changed
    s.PollDetector();
    for (const Access& w : ports.Writes())  // the disconnect silences the speaker, nothing else
      EXPECT_TRUE(w.first == 0x42 || w.first == 0x43 || w.first == 0x61) << address << " wrote " << w.first;
    for (uint16_t port : {0, 0x60, 0x63, 0xFF, 0x100, 0x3FD, 0x400, 0xFFFF, 0x360}) EXPECT_EQ(ports.Reads(port), 0);
    s.ReceiverPresent = false;
  }
}

TEST_F(Acquisition, IsaCaptureIsReadReArmedAndLocated) {
  FakeIsaCard card(ports);
  card.capture = EightBitStrike();
  s.CFG.DetectorType = 0;
  s.CFG.Squelch = 4;
  s.ConnectReceiver();
  ASSERT_TRUE(s.ReceiverPresent);
  ports.ClearLog();
  card.statusReads = 0;
  card.readyAfter = 0;
  s.PollDetector();
  EXPECT_EQ(ports.Reads(0x362), 512);
  EXPECT_EQ(ports.Reads(0x363), 512);
  std::vector<Access> writes = {{0x360, 4}, {0x360, 4}, {0x361, 0}, {0x360, 0x24}};
  EXPECT_EQ(ports.Writes(), writes);
  EXPECT_EQ(s.DayStrikeCount, 1u);
  EXPECT_EQ(s.DayNoiseCount, 0u);
  EXPECT_EQ(s.HardwareErrorCount, 0);
  // The raw samples before smoothing went into the analysis buffers with the E-field bits.
  EXPECT_EQ(s.Waveform.EField[119], 1);
  EXPECT_EQ(s.Waveform.EField[120], 0);

  // A refused port counts as a hardware error and ends the poll without analysis or re-arm.
  card.sample = 0;
  ports.SetReader(0x363, [&ports = ports] {
    ports.Refuse(true);
    return uint8_t{0};
  });
  s.PollDetector();
  s.PollDetector();  // the status test now fails: not ready
  EXPECT_EQ(s.HardwareErrorCount, 1);
  EXPECT_EQ(s.DayStrikeCount, 1u);
}

TEST_F(Acquisition, SpeakerToneDivisorAndGate) {
  s.SpeakerTone(1000);
  s.SpeakerTone(50);
  EXPECT_EQ(ports.Writes(), (std::vector<Access>{{0x43, 0xB6}, {0x42, 0xA9}, {0x42, 0x04},
                                                 {0x43, 0xB6}, {0x42, 0x37}, {0x42, 0x5D}}));
  ports.ClearLog();
  s.SpeakerTone(0);
  s.SpeakerTone(-5);
  EXPECT_TRUE(ports.Writes().empty());
  ports.Preset(0x61, 0xA7);
  s.SpeakerOff();
  EXPECT_EQ(ports.Writes(), (std::vector<Access>{{0x61, 0xA4}}));
  s.SpeakerOn();
  EXPECT_EQ(ports.Value(0x61), 0xA7);
  ports.ClearLog();
  s.PortIoAllowed = false;
  s.SpeakerTone(1000);
  s.SpeakerOff();
  EXPECT_TRUE(ports.Writes().empty());
  EXPECT_EQ(ports.Reads(0x61), 0);
}

// Numbers in the order the simulator draws them, then the generator's own.
struct ScriptedRandom : RandomSource {
  std::vector<int> script;
  size_t next = 0;
  Lcg15Random rest{7};
  int Next() override { return next < script.size() ? script[next++] : rest.Next(); }
};

TEST_F(Acquisition, SimulatedWaveformShape) {
  ScriptedRandom random;
  s.SetRandomSource(&random);
  s.Simul1Click();
  ASSERT_EQ(s.CaptureBuffer.size(), 512u * 8192u);
  for (int k : {0, 5}) {
    SCOPED_TRACE(k);
    random.script = {k, 32767, 32767, 1};
    random.next = 0;
    s.GenerateSimulatedWaveform();
    s.CopyBoardDataCapture();
    int low = 255, high = 0, crossings = 0, side = 0;
    for (int i = 0; i < kWaveformSamples; ++i) {
      low = std::min({low, s.Waveform.ChannelA[i], s.Waveform.ChannelB[i]});
      high = std::max({high, s.Waveform.ChannelA[i], s.Waveform.ChannelB[i]});
      // Opposite signs on the two channels around 127 (each truncated on its own).
      EXPECT_LE((s.Waveform.ChannelA[i] - 127) * (s.Waveform.ChannelB[i] - 127), 0) << i;
      EXPECT_LE(std::abs(s.Waveform.ChannelA[i] + s.Waveform.ChannelB[i] - 254), 1) << i;
      EXPECT_EQ(s.Waveform.EField[i], s.Waveform.ChannelA[i] > 127 ? 1 : 0) << i;
      // Sign changes of the sine, past the truncation's flicker at 127.
      int now = s.Waveform.ChannelB[i] >= 129 ? 1 : s.Waveform.ChannelB[i] <= 125 ? -1 : side;
      crossings += side != 0 && now != side;
      side = now;
    }
    EXPECT_GE(low, 115);
    EXPECT_LE(high, 139);
    EXPECT_EQ(s.Waveform.ChannelB[0], 127);
    // A quarter period has no crossing; one and a half periods cross two times.
    EXPECT_EQ(crossings, k == 0 ? 0 : 2);
  }
}

TEST_F(Acquisition, SimulatorTicksProduceStrikesAndNoiseWhileNoDetectorIsEnabled) {
  ScriptedRandom random;
  s.SetRandomSource(&random);
  s.Simul1Click();
  EXPECT_TRUE(s.SimulationOn);
  // Only draws above 250 pass; the first capture comes on the 32nd passing tick.
  random.script = std::vector<int>(31, 299);
  random.script.insert(random.script.begin() + 10, 250);
  for (int i = 0; i < 32; ++i) s.SimulationStep();
  EXPECT_EQ(s.SimulationCountdown, -1);
  EXPECT_EQ(s.DayStrikeCount + s.DayNoiseCount, 0u);
  random.script = {299, 0, 30000, 30000, 1};
  random.next = 0;
  s.SimulationStep();
  EXPECT_EQ(s.SimulationCountdown, 2);
  EXPECT_EQ(s.DayStrikeCount + s.DayNoiseCount, 1u);

  random.script.clear();
  for (int i = 0; i < 6000; ++i) s.SimulationStep();
  EXPECT_GT(s.DayStrikeCount, 0u);
  EXPECT_GT(s.DayNoiseCount, 0u);
  // Paused while a receiver is enabled.
  uint32_t events = s.DayStrikeCount + s.DayNoiseCount;
  s.ReceiverEnabled = true;
  for (int i = 0; i < 2000; ++i) s.SimulationStep();
  EXPECT_EQ(s.DayStrikeCount + s.DayNoiseCount, events);

  s.Simul1Click();
  EXPECT_FALSE(s.SimulationOn);
  EXPECT_TRUE(s.CaptureBuffer.empty());
}

}  // namespace
