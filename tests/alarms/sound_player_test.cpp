// The ALSA player on the "null" device (plays to the end without a sound card) and on one that is not there.
#include <gtest/gtest.h>

#include "tests/alarms/sound_fixture.h"

namespace {

SoundImage Image(const std::string& bytes) { return std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end()); }

TEST(SoundPlayer, NullDevicePlaysToTheEnd) {
  AlsaSoundPlayer player("null");
  std::atomic<bool> stop{false};
  std::string error;
  EXPECT_EQ(player.Play(Image(zvtest::MakeWav(24000, 8000, 2)), {}, stop, error), PlayResult::Played) << error;
  EXPECT_EQ(player.LastFramesPlayed(), 24000);
  EXPECT_EQ(player.Play(Image(zvtest::MakeWav(100, 44100, 1, 8)), {}, stop, error), PlayResult::Played) << error;
  EXPECT_EQ(player.LastFramesPlayed(), 100);
  // Big-endian ("RIFX") files play as well.
  EXPECT_EQ(player.Play(Image(zvtest::MakeWav(2000, 8000, 2, 16, true)), {}, stop, error), PlayResult::Played) << error;
  EXPECT_EQ(player.LastFramesPlayed(), 2000);
}

TEST(SoundPlayer, StopFlagCutsALongSoundShort) {
  AlsaSoundPlayer player("null");
  std::atomic<bool> stop{true};
  std::string error;
  EXPECT_EQ(player.Play(Image(zvtest::MakeWav(8000 * 60)), {}, stop, error), PlayResult::Stopped);
  EXPECT_LT(player.LastFramesPlayed(), 8000 * 60);
}

TEST(SoundPlayer, RefusesWhatItCannotPlay) {
  AlsaSoundPlayer player("null");
  std::atomic<bool> stop{false};
  std::string error;
  EXPECT_EQ(player.Play(nullptr, {}, stop, error), PlayResult::NoImage);
  EXPECT_EQ(player.Play(Image("RIFF0000WAVEjunk"), {}, stop, error), PlayResult::BadImage);
  // An empty data chunk, then a chunk list: the list is not sound.
  EXPECT_EQ(player.Play(Image(zvtest::EmptyWavThenOddList()), {}, stop, error), PlayResult::BadImage);
}

TEST(SoundPlayer, MissingDeviceFailsAtOnceAndTheSlotPlayerLogsIt) {
  zvtest::SoundHarness h;
  AlsaSoundPlayer missing("zarvane_no_such_device");
  h.state->Sound().SetPlayer(&missing);
  h.Load(2, h.WriteFile("close.wav", zvtest::MakeWav(8000)));
  EXPECT_EQ(h.state->Sound().PlaySlot(2, {}), PlayResult::NoDevice);
  bool logged = h.HasLinePrefix("Sound playback failed: sound device \"zarvane_no_such_device\": ");
  EXPECT_TRUE(logged);
  // An alarm on that device goes on through its repetitions and ends.
  ASSERT_TRUE(h.state->Sound().TriggerAlarm(AlarmKind::Close));
  ASSERT_TRUE(h.AlarmsDone());
}

TEST(SoundPlayer, SecondSoundOfTheProgramDoesNotInterruptTheFirst) {
  FakeSoundPlayer player;
  player.Hold(true);
  std::atomic<bool> stop{false};
  SoundImage image = Image(zvtest::MakeWav(10));
  std::thread first([&] {
    std::string e;
    player.Play(image, {}, stop, e);
  });
  ASSERT_TRUE(zvtest::WaitUntil([&] { return player.Playing() == 1; }));
  std::string error;
  EXPECT_EQ(player.Play(image, {}, stop, error), PlayResult::Busy);
  player.Hold(false);
  first.join();
  EXPECT_EQ(player.Requests().size(), 1u);
}

}  // namespace
