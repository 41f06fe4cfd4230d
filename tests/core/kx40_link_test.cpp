#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial_port.h"
#include "tests/core/state_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using FakeDetector = zvtest::PseudoTerminal;

struct SerialFixture : zvtest::StateFixture {
  FakeDetector detector;
  ZarvaneState& s = *state;

  SerialFixture() {
    s.SetConfigDefaults();
    s.LoadRegistrySettings();
    s.CFG.DetectorType = 2;
    s.CFG.ComPort = 3;
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", detector.Path());
    s.AllocStrikeBuffer(500);
    s.ReceiverEnabled = true;
    s.KX40Connect();
  }
  int Strikes() const {
    int n = 0;
    for (int i = s.StrikeRingTail; i != s.StrikeRingHead; i = i >= s.StrikeRingLastIndex ? 0 : i + 1)
      if (!IsNoiseRecord(s.StrikeRing[i])) ++n;
    return n;
  }
};

// Polls a few times so that bytes in flight through the pseudo-terminal arrive.
void PollSome(ZarvaneState& s, int times = 20) {
  for (int i = 0; i < times; ++i) {
    s.KX40Poll();
    usleep(500);
  }
}

TEST(Kx40Link, SettingsGoOutOncePerOpenPeriodAfterTheFirstSentence) {
  SerialFixture f;
  ASSERT_TRUE(f.s.ComPortOpen);
  PollSome(f.s);
  EXPECT_EQ(f.detector.Received(), "") << "nothing before the first sentence";
  f.s.CFG.CloseAlarmRange = 500;  // sent in miles, capped at 250
  f.detector.Send("$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.detector.Received(), "\r\nSQ0\r\n\r\nMS0\r\n\r\nNB0\r\n\r\nCA250\r\n\r\nSA120\r\n");
  EXPECT_FLOAT_EQ(f.s.GpsHeading, 90.0f);
  f.detector.Send("$WIMST,0,0,0,0,91\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.detector.Received(), "");
}

TEST(Kx40Link, StrikeSentenceIsStoredInKilometres) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  f.detector.Send("$WIMLI,1,10,45.5\r\n");
  PollSome(f.s);
  ASSERT_EQ(f.Strikes(), 1);
  const StrikeRecord& r = f.s.StrikeRing[f.s.LastStrikeIndex()];
  float km = static_cast<float>(10 * 1.6093439);
  double range = f.s.RangeUnit * km;
  double x = std::sqrt(3333.3333333333335 * range) / std::sqrt(200.0);
  double corrected = range * ((2 - x) * x);
  EXPECT_EQ(r.DistanceMeasured, static_cast<int>(corrected / f.s.RangeUnit));
  EXPECT_EQ(r.BearingMeasured, 45.5);
  EXPECT_EQ(r.StrikeType, -1);
  EXPECT_EQ(r.Polarity, -1);
  EXPECT_EQ(f.s.DayStrikeCount, 1u);
  EXPECT_TRUE(f.s.ReceiverPresent);
  EXPECT_TRUE(f.s.SerialContact);
}

TEST(Kx40Link, ReportsOfAMileOrTwoAreHeldAtOneKilometre) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  f.detector.Send("$WIMLI,1,1,90\r\n$WIMLI,1,2.5,91\r\n");
  PollSome(f.s);
  ASSERT_EQ(f.Strikes(), 2);
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_EQ(f.s.StrikeRing[slot].DistanceMeasured, 1) << slot;
    EXPECT_EQ(f.s.StrikeRing[slot].DistanceCorrected, 1) << slot;
  }
  EXPECT_EQ(f.s.DayStrikeCount, 2u);
}

TEST(Kx40Link, PartialLinesAndSeveralLinesInOneWrite) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  f.detector.Send("$WIMLI,1,1");
  PollSome(f.s, 5);
  EXPECT_EQ(f.Strikes(), 0);
  f.detector.Send("2,90\r\n$WIMLN\r\n$WIMLI,1,20,180\r\n$WIML");
  PollSome(f.s);
  EXPECT_EQ(f.Strikes(), 2);
  EXPECT_EQ(f.s.DayNoiseCount, 1u);
  f.detector.Send("I,1,30,0\r\n");  // north arrives as 0 and is kept as 360
  PollSome(f.s);
  ASSERT_EQ(f.Strikes(), 3);
  EXPECT_EQ(f.s.StrikeRing[f.s.LastStrikeIndex()].BearingMeasured, 360.0);
}

TEST(Kx40Link, GarbageNeverStoresAStrike) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  f.detector.Send("$WIMLI,1,10,45\r\n");  // one good strike first, so stale fields could leak
  PollSome(f.s);
  ASSERT_EQ(f.Strikes(), 1);
  f.detector.Send(
      "\xff\xfe garbage\r\n"
      "$WIMLI,1,nan,45\r\n"
      "\r\n"
      "\n"
      "$WIMLI,1,10\r\n"
      "$WIMLI,1,0,45\r\n"
      "$WIMLI,1,-3,45\r\n"
      "$WIMLI,1,10,400\r\n"
      "$WIMLI,1,1e9,45\r\n"
      "XWIMLI,1,,\r\n" +
      std::string(3000, 'z') + "\r\n");
  PollSome(f.s, 40);
  EXPECT_EQ(f.Strikes(), 1);
  // The link keeps working after the noise on the line.
  f.detector.Send("XWIMLI,1,10,46\r\n");  // a first character that is not '$' counts as '$'
  PollSome(f.s);
  EXPECT_EQ(f.Strikes(), 2);
}

TEST(Kx40Link, GpsSentencesSetAndClearTheirFields) {
  SerialFixture f;
  f.detector.Send(
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.s.GpsFixQuality, 1);
  EXPECT_EQ(f.s.GpsSatellites, 8);
  EXPECT_FLOAT_EQ(f.s.GpsAltitude, 545.4f);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 22.4f);
  f.detector.Send("$GPGGA,123520,,,,,0,00,,,M,,M,,*66\r\n$GPRMC,123520,V,,,,,,,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.s.GpsFixQuality, 0);
  EXPECT_EQ(f.s.GpsSatellites, 0);
  EXPECT_FLOAT_EQ(f.s.GpsAltitude, 0.0f);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 0.0f);
}

// Receivers that combine satellite systems name themselves by other talkers; their fix sentences give the
// same values. A maker's own sentence ("$P...") and a talker of another length give nothing.
TEST(Kx40Link, GpsSentencesOfEveryTalkerGiveSpeedAltitudeAndSatellites) {
  SerialFixture f;
  f.detector.Send("$WIMST,0,0,0,0,84\r\n");  // the detector holds the contact and gives the heading
  PollSome(f.s);
  const struct {
    const char* talker;
    bool read;
  } cases[] = {{"GN", true}, {"GL", true}, {"GA", true}, {"GB", true}, {"BD", true}, {"GP", true},
               {"PG", false}, {"G", false}, {"GNX", false}, {"gn", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.talker);
    ++n;
    f.s.GpsSpeed = 1.0f;
    f.s.GpsAltitude = 1.0f;
    f.s.GpsSatellites = 1;
    f.s.GpsFixQuality = 9;
    const std::string t = c.talker;
    f.detector.Send("$" + t + "GGA,123519,4807.038,N,01131.000,E,2," + std::to_string(n + 3) + ",0.9," +
                    std::to_string(100 + n) + ".5,M,46.9,M,,*47\r\n$" + t +
                    "RMC,123519,A,4807.038,N,01131.000,E,0" + std::to_string(10 + n) + ".5,084.4,230394,003.1,W*6A\r\n");
    PollSome(f.s);
    EXPECT_FLOAT_EQ(f.s.GpsHeading, 84.0f);
    if (c.read) {
      EXPECT_EQ(f.s.GpsFixQuality, 2);
      EXPECT_EQ(f.s.GpsSatellites, n + 3);
      EXPECT_FLOAT_EQ(f.s.GpsAltitude, 100.5f + static_cast<float>(n));
      EXPECT_FLOAT_EQ(f.s.GpsSpeed, 10.5f + static_cast<float>(n));
    } else {
      EXPECT_EQ(f.s.GpsSatellites, 1);
      EXPECT_FLOAT_EQ(f.s.GpsAltitude, 1.0f);
      EXPECT_FLOAT_EQ(f.s.GpsSpeed, 1.0f);
    }
  }
  // The same rules: no fix clears satellites and altitude, a void status clears the speed, and an absurd
  // value is refused.
  f.detector.Send("$GNGGA,123520,,,,,0,00,,,M,,M,,*66\r\n$GNRMC,123520,V,,,,,,,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.s.GpsSatellites, 0);
  EXPECT_FLOAT_EQ(f.s.GpsAltitude, 0.0f);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 0.0f);
  f.detector.Send("$BDRMC,1,A,1,N,1,E,12\r\n$GARMC,1,A,1,N,1,E,5000\r\n$GLRMC,1,A,1,N,1,E,7x\r\n");
  PollSome(f.s);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 12.0f);
  auto lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 sentence refused: $GLRMC,1,A,1,N,1,E,7x"), lines.end());
}

// Only the detector's own and "$GP" lines count as contact: a receiver of another talker alone keeps no
// link alive.
TEST(Kx40Link, OtherTalkersAloneGiveNoContact) {
  SerialFixture f;
  f.s.SerialContact = false;
  f.detector.Send("$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  EXPECT_FALSE(f.s.SerialContact);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 0.0f);
  f.detector.Send("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  EXPECT_TRUE(f.s.SerialContact);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 22.4f);
}

TEST(Kx40Link, WatchdogReopensAfterSilenceAndShowsAFaultWhenThePortIsGone) {
  SerialFixture f;
  f.detector.Send("$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  f.detector.Received();
  ASSERT_TRUE(f.s.SerialContact);
  f.clock.AdvanceSeconds(16);
  f.s.KX40Poll();
  auto lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 contact lost for 16 seconds"), lines.end());
  EXPECT_TRUE(f.s.SerialFault);
  EXPECT_TRUE(f.s.ComPortOpen);
  EXPECT_FALSE(f.s.SerialContact);
  EXPECT_FALSE(f.s.SerialSettingsSent);
  // A sentence after the reopen clears the fault and starts a new open period with its settings.
  f.detector.Send("$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  EXPECT_FALSE(f.s.SerialFault);
  EXPECT_NE(f.detector.Received().find("SQ0"), std::string::npos);

  // The adapter is unplugged: the reopen fails and the link stays in fault.
  f.registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", "/nonexistent/tty");
  f.clock.AdvanceSeconds(16);
  f.s.KX40Poll();
  EXPECT_TRUE(f.s.SerialFault);
  EXPECT_FALSE(f.s.SerialContact);
  EXPECT_TRUE(f.s.ReceiverEnabled);
  lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 reopen failed, retrying once a second"), lines.end());
  size_t logged = lines.size();
  // Retried once a second, never on every tick, and without a log line each time.
  for (int tick = 0; tick < 200; ++tick) {  // three seconds of 15 ms ticks: two more attempts
    f.s.KX40Poll();
    f.clock.AdvanceMs(15);
  }
  EXPECT_EQ(f.LogLines().size(), logged);
  EXPECT_TRUE(f.s.SerialFault);
  // The adapter is back: the next retry opens it and says how many attempts failed.
  f.registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", f.detector.Path());
  f.clock.AdvanceMs(1000);
  f.s.KX40Poll();
  EXPECT_TRUE(f.s.ComPortOpen);
  lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 port reopened after 3 failed attempts"), lines.end());
  f.detector.Send("$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  EXPECT_FALSE(f.s.SerialFault);
}

// The user or the time service sets the wall clock back or forward an hour while sentences keep coming:
// that is no silence. No contact is lost, the port is not reopened, and the trip adds only the seconds
// that passed.
TEST(Kx40Link, WallClockSetBackOrForwardAnHourIsNoSilenceAndNoTravel) {
  for (int64_t stepMs : {-3600000LL, 3600000LL}) {
    SCOPED_TRACE(stepMs < 0 ? "set back" : "set forward");
    SerialFixture f;
    constexpr int kSeconds = 40;
    for (int second = 0; second <= kSeconds; ++second) {
      if (second == 10) f.clock.StepWallClockMs(stepMs);
      if (second == 25) f.clock.StepWallClockMs(-stepMs);
      f.detector.Send("$WIMST,0,0,0,0,90\r\n$GPRMC,123519,A,4807.038,N,01131.000,E,020.0,084.4,230394,003.1,W*6A\r\n");
      PollSome(f.s);
      f.s.SubExecTick();
      f.clock.AdvanceSeconds(1);
    }
    const auto lines = f.LogLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("KX40 contact lost", 0) == 0; }), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "KX40 OpenRS232() done"), 1) << "reopened";
    EXPECT_FALSE(f.s.SerialFault);
    EXPECT_TRUE(f.s.SerialContact);
    EXPECT_NEAR(f.s.TripDistance, kSeconds * 20 * 0.514444 * 0.001 * 0.53959, 1e-6);
  }
  // Real silence is still found, by the same rule: 16 whole seconds.
  SerialFixture f;
  f.detector.Send("$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  f.clock.StepWallClockMs(-3600000);
  f.clock.AdvanceMs(15999);
  f.s.KX40Poll();
  EXPECT_FALSE(f.s.SerialFault);
  f.clock.AdvanceMs(1);
  f.s.KX40Poll();
  EXPECT_TRUE(f.s.SerialFault);
  const auto lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 contact lost for 16 seconds"), lines.end());
}

TEST(Kx40Link, CloseGivesThePortBackWithItsOwnSettings) {
  FakeDetector detector;
  int slave = open(detector.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios before{};
  tcgetattr(slave, &before);
  before.c_lflag |= ICANON | ECHO;
  cfsetispeed(&before, B4800);
  cfsetospeed(&before, B4800);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &before), 0);
  tcgetattr(slave, &before);

  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.SetConfigDefaults();
  s.CFG.ComPort = 3;
  f.registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", detector.Path());
  s.ReceiverEnabled = true;
  s.KX40Connect();
  ASSERT_TRUE(s.ComPortOpen);
  termios open{};
  tcgetattr(slave, &open);
  EXPECT_EQ(open.c_lflag & ICANON, 0u);  // raw while the link has it
  s.CloseRS232();
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(cfgetispeed(&after), B4800);
  close(slave);
}

TEST(Kx40Link, DriverOverrunDiscardsTheDamagedLine) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  SerialPort::ErrorCounters counts;
  f.s.ComHandle->SetCounterSource([&counts](int, SerialPort::ErrorCounters& out) {
    out = counts;
    return true;
  });
  ++counts.overrun;
  f.detector.Send("$WIMLI,1,10,45\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.Strikes(), 0);
  ++counts.frame;
  f.detector.Send("$WIMLI,1,10,46\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.Strikes(), 0);
  f.detector.Send("$WIMLI,1,10,47\r\n");
  PollSome(f.s);
  EXPECT_EQ(f.Strikes(), 1);
  auto lines = f.LogLines();
  for (const char* line : {"KX40 Comm error buffer overrun", "KX40 ComError in EvalComString:$WIMLI,1,10,45",
                           "KX40 Comm error framing", "KX40 ComError in EvalComString:$WIMLI,1,10,46"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
}

TEST(Kx40Link, MalformedSentencesAndAbsurdGpsValuesChangeNothing) {
  SerialFixture f;
  f.s.NoiseRangingAssist = 0.0;
  f.detector.Send(
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
      "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
      "$WIMST,0,0,0,0,90\r\n");
  PollSome(f.s);
  ASSERT_FLOAT_EQ(f.s.GpsSpeed, 22.4f);
  f.detector.Send(std::string("$WIMLI,1,5\0,245\r\n", 17) +
                  "$WIMLI,1,5,245x\r\n"
                  "$GPRMC,1,A,1,N,1,E,1e300\r\n"
                  "$GPRMC,1,A,1,N,1,E,5000\r\n"
                  "$GPRMC,1,A,1,N,1,E,-3\r\n"
                  "$WIMST,0,0,0,0,400\r\n"
                  "$WIMST,0,0,0,0,nan\r\n"
                  "$GPGGA,1,1,N,1,E,1,08,0.9,99999999,M\r\n"
                  "$GPGGA,1,1,N,1,E,1,08,0.9," + std::string(400, '9') + ",M\r\n");
  PollSome(f.s, 40);
  EXPECT_EQ(f.Strikes(), 0);
  EXPECT_FLOAT_EQ(f.s.GpsSpeed, 22.4f);
  EXPECT_FLOAT_EQ(f.s.GpsHeading, 90.0f);
  EXPECT_FLOAT_EQ(f.s.GpsAltitude, 545.4f);
  auto lines = f.LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "KX40 sentence refused: $WIMLI,1,5\\x00,245"), lines.end());
  // Two steps of the trip with the speed it kept stay finite.
  f.s.SubExecTick();
  f.clock.AdvanceSeconds(1);
  f.s.SubExecTick();
  EXPECT_TRUE(std::isfinite(f.s.TripDistance));
  EXPECT_GT(f.s.TripDistance, 0.0);
}

TEST(GpsTrip, TripFromSentencesPausesAcrossADisconnect) {
  SerialFixture f;
  f.detector.Send("$GPRMC,123519,A,4807.038,N,01131.000,E,020.0,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  ASSERT_FLOAT_EQ(f.s.GpsSpeed, 20.0f);
  f.s.SubExecTick();  // the first step only stores the time
  f.clock.AdvanceSeconds(1);
  f.s.SubExecTick();
  const double oneSecond = 20 * 0.514444 * 0.001 * 0.53959;
  EXPECT_NEAR(f.s.TripDistance, oneSecond, 1e-6);
  f.s.ConnectReceiver();  // disconnect from the menu
  ASSERT_FALSE(f.s.ReceiverEnabled);
  f.clock.AdvanceSeconds(3600);
  f.s.ConnectReceiver();
  ASSERT_TRUE(f.s.ReceiverEnabled);
  f.detector.Send("$GPRMC,123519,A,4807.038,N,01131.000,E,020.0,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  f.s.SubExecTick();
  EXPECT_NEAR(f.s.TripDistance, oneSecond, 1e-6) << "the hour away is not travelled";
  f.clock.AdvanceSeconds(1);
  f.s.SubExecTick();
  EXPECT_NEAR(f.s.TripDistance, 2 * oneSecond, 1e-6);
  // Contact lost and back through the watchdog pauses it the same way.
  f.clock.AdvanceSeconds(16);
  f.s.KX40Poll();
  f.detector.Send("$GPRMC,123519,A,4807.038,N,01131.000,E,020.0,084.4,230394,003.1,W*6A\r\n");
  PollSome(f.s);
  f.s.SubExecTick();
  EXPECT_NEAR(f.s.TripDistance, 2 * oneSecond, 1e-6);
}

TEST(Kx40Link, APortThatCannotBeOpenedIsNotHeld) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.SetConfigDefaults();
  s.CFG.ComPort = 2;
  f.registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM2", "/dev/null");
  s.ReceiverEnabled = true;
  s.KX40Connect();  // /dev/null opens but is no terminal: configuring it fails
  EXPECT_FALSE(s.ComPortOpen);
  EXPECT_FALSE(s.ReceiverEnabled);
  ASSERT_TRUE(s.ComHandle);
  EXPECT_FALSE(s.ComHandle->IsOpen());
  EXPECT_EQ(s.ComDevicePath(5), "/dev/ttyS4");
}

TEST(GpsTrip, HeadingAndTripOverASequenceWithAStop) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.SerialContact = true;
  s.GpsSpeed = 10.0f;
  s.UpdateTripDistance();  // first step only stores the time
  EXPECT_EQ(s.TripDistance, 0.0);
  f.clock.AdvanceSeconds(3600);
  s.UpdateTripDistance();
  EXPECT_NEAR(s.TripDistance, 9.9932, 5e-5);
  s.GpsSpeed = 0.0f;  // stopped for an hour
  f.clock.AdvanceSeconds(3600);
  s.UpdateTripDistance();
  s.GpsSpeed = 20.0f;
  f.clock.AdvanceSeconds(10);
  s.UpdateTripDistance();  // moving again: only the time is stored
  EXPECT_NEAR(s.TripDistance, 9.9932, 5e-5);
  f.clock.AdvanceSeconds(1);
  s.UpdateTripDistance();
  EXPECT_NEAR(s.TripDistance, 9.9932 + 20 * 0.514444 * 0.001 * 0.53959, 5e-5);
  s.TripResetClick();
  EXPECT_EQ(s.TripDistance, 0.0);
  // A wall clock set back or forward an hour between two steps is no travel.
  const double oneSecond = 20 * 0.514444 * 0.001 * 0.53959;
  s.UpdateTripDistance();
  for (int64_t stepMs : {-3600000LL, 3600000LL}) {
    f.clock.StepWallClockMs(stepMs);
    f.clock.AdvanceSeconds(1);
    s.UpdateTripDistance();
  }
  EXPECT_NEAR(s.TripDistance, 2 * oneSecond, 1e-9);
  s.TripResetClick();
  EXPECT_FALSE(s.HeadingIndicatorOn);
  s.HindStateClick();
  EXPECT_TRUE(s.HeadingIndicatorOn);
}

}  // namespace
