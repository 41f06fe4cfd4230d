/*
 * Checks the status panel's text and colour helpers and the ZarvaneState methods that fill the
 * panel. PanelState overrides the label setter and the frame render hooks: labels land in a map
 * and each paint is recorded as a string, so tests see both the texts and which frames redraw, in
 * order. The Panel fixture builds it on StateFixture's clock and registry, with default settings
 * and logging on. ReplayFigures is a StatisticsSource whose figures the state reads while
 * Replaying is set.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/config_file.h"
#include "core/status_panel.h"
#include "core/zarvane_state.h"
#include "tests/core/state_fixture.h"

namespace {

// A state that keeps the labels it is given and counts the frames it is asked to paint.
class PanelState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  // Keyed by label name; a later update of the same label replaces the earlier one.
  std::map<std::string, StatusLabel> labels;
  std::vector<std::string> paints;
  bool configForm = false;
  int legendDraws = 0;
  void SetStatusLabel(const char* name, const std::string& text, uint32_t colour) override {
    labels[name] = StatusLabel{text, colour};
  }
  void StatFrameRender() override { paints.push_back("stat"); }
  void GpsFrameRender() override { paints.push_back("gps"); }
  void CountersRender() override { paints.push_back("counters"); }
  void TotalsRender() override { paints.push_back("totals"); }
  // Records the text and the row, so the peak text shown can be checked.
  void SysdataRender(const std::string& text, int row) override {
    paints.push_back("sysdata(" + text + "," + std::to_string(row) + ")");
  }
  bool ConfigFormExists() const override { return configForm; }
  void DrawStrikeAgeLegend() override { ++legendDraws; }
};

struct Panel : testing::Test {
  // s is built on f's clock and registry, so f must be declared first.
  zvtest::StateFixture f;
  PanelState s{f.clock, f.registry};
  void SetUp() override {
    // The home folder is set before the defaults, which are given it as their base path.
    s.InitHomeDir();
    SetConfigDefaults(s.CFG, s.HOME_DIR);
    s.SetLoggingEnabled(true);
  }
};

// A replay's figures, as the replay will hand them over.
struct ReplayFigures : StatisticsSource {
  uint32_t strike = 0, close = 0, noise = 0, peak = 0, seconds = 0;
  std::array<uint32_t, 4> classes{};
  int32_t last = -1;
  DayTotals totals;
  uint32_t StrikeRate() const override { return strike; }
  uint32_t CloseRate() const override { return close; }
  uint32_t NoiseRate() const override { return noise; }
  uint32_t PeakRate() const override { return peak; }
  // Raises on an equal rate as well as a higher one, so a replay's peak follows its rate upward.
  void RaisePeakRate(uint32_t rate) override {
    if (peak <= rate) peak = rate;
  }
  std::array<uint32_t, 4> ClassCounts() const override { return classes; }
  int32_t LastStrikeClass() const override { return last; }
  DayTotals Totals() const override { return totals; }
  uint32_t SecondsOfDay() const override { return seconds; }
};

// For detectors other than 2: enabled and present gives Enabled, absent after a try gives Error,
// and anything else gives Disabled. For detector 2, the one untried case gives Disabled even
// though it is enabled and present. After a try, a disabled detector follows the same
// present-or-absent rule. An enabled one gives Fault on a fault, Enabled when present and Standby
// when absent.
TEST(ReceiverLabel, EveryStateOfEveryDetector) {
  struct Case {
    uint32_t type;
    bool enabled, present, tried, fault, contact;
    StatusLabel want;
  };
  const Case cases[] = {
      // Detectors other than the serial one.
      {0, true, true, true, false, false, {"Enabled", kStatusGreen}},
      {3, true, true, false, false, false, {"Enabled", kStatusGreen}},
      {1, false, false, true, false, false, {"Error", kStatusRed}},
      {1, true, false, true, false, false, {"Error", kStatusRed}},
      {0, false, true, true, false, false, {"Disabled", kStatusSilver}},
      {3, false, false, false, false, false, {"Disabled", kStatusSilver}},
      // The serial detector.
      {2, true, true, false, false, true, {"Disabled", kStatusSilver}},
      {2, false, true, true, false, false, {"Disabled", kStatusSilver}},
      {2, false, false, true, false, false, {"Error", kStatusRed}},
      {2, true, true, true, false, true, {"Enabled", kStatusGreen}},
      {2, true, true, true, true, false, {"Fault", kStatusYellow}},  // port open but silent
      {2, true, false, true, true, false, {"Fault", kStatusYellow}},
      {2, true, false, true, false, false, {"Standby", kStatusYellow}},
      {2, true, false, true, false, true, {"Standby", kStatusYellow}},
  };
  for (const Case& c : cases) {
    ReceiverFlags flags{c.type, c.enabled, c.present, c.tried, c.fault, c.contact};
    EXPECT_EQ(ReceiverStatus(flags), c.want) << "type " << c.type << " enabled " << c.enabled << " present "
                                             << c.present << " tried " << c.tried << " fault " << c.fault
                                             << " contact " << c.contact;
  }
}

TEST_F(Panel, StatusLabelsTakeSettingsAndReceiverState) {
  s.CFG.Squelch = 12;
  s.CFG.StrikePersistence = 1800;
  s.CFG.MapRange = 100;
  s.CFG.DistanceUnits = 1;
  s.CFG.DetectorType = 2;
  // SerialFault on an enabled, tried serial detector gives the yellow Fault label.
  s.ReceiverConnectTried = s.ReceiverEnabled = s.SerialFault = true;
  s.CFG.CaptureEnabled = 1;
  s.CFG.UploadEnabled = 0;
  s.UpdateStatusPanel();
  EXPECT_EQ(s.labels["lbSquelch"].text, "12");
  EXPECT_EQ(s.labels["lbPersistence"].text, "30 min");
  // 100 km in miles is 62.5, shown rounded as 63.
  EXPECT_EQ(s.labels["lbMapScale"].text, "63 mi");
  EXPECT_EQ(s.labels["lbReceiver"], (StatusLabel{"Fault", kStatusYellow}));
  EXPECT_EQ(s.labels["lbCAP"], (StatusLabel{"Enabled", kStatusGreen}));
  EXPECT_EQ(s.labels["lbFTP"], (StatusLabel{"Disabled", kStatusSilver}));
}

TEST(StatusTexts, PersistenceRangeAndUnits) {
  EXPECT_EQ(PersistenceText(1800), "30 min");
  // Seconds are cut to whole minutes: 90 gives 1 and 59 gives 0.
  EXPECT_EQ(PersistenceText(90), "1 min");
  EXPECT_EQ(PersistenceText(59), "0 min");
  EXPECT_EQ(MapScaleText(1200, 0), "1200 km");
  EXPECT_EQ(MapScaleText(100, 1), "63 mi");  // 62.5 rounds away from zero
  EXPECT_EQ(MapScaleText(100, 2), "54 nm");
  EXPECT_EQ(MapScaleText(25, 2), "14 nm");
  // An unknown unit code gives the bare number with no suffix.
  EXPECT_EQ(MapScaleText(300, 7), "300");
}

TEST(StatusTexts, ClassDistributionAndPercentSigns) {
  std::array<ClassShare, 4> shares;
  std::array<ClassShareText, 4> texts;
  // All-zero counts must give 0% rather than dividing by zero.
  ComputeClassDistribution({0, 0, 0, 0}, shares, texts);
  for (const auto& t : texts) {
    EXPECT_EQ(t.count, "0");
    EXPECT_EQ(t.percent, "0%");
  }
  ComputeClassDistribution({1, 1, 1, 0}, shares, texts);
  EXPECT_NEAR(shares[0].percent, 33.333, 0.001);
  EXPECT_EQ(texts[0].percent, "33%");
  EXPECT_EQ(texts[2].count, "1");
  EXPECT_EQ(texts[3].percent, "0%");
  ComputeClassDistribution({1, 0, 0, 1}, shares, texts);
  EXPECT_EQ(texts[0].percent, "50%");
  ComputeClassDistribution({2, 1, 0, 0}, shares, texts);
  // 2 of 3 is 66.67%, rounded to 67%.
  EXPECT_EQ(texts[0].percent, "67%");
  EXPECT_EQ(texts[1].percent, "33%");
}

TEST(StatusTexts, NoiseColourGpsAndLastStrikeBox) {
  // The yellow threshold depends on the first argument: above 25 with 100, above 20 with 0.
  EXPECT_EQ(NoiseRateColour(100, 25), kStatusSilver);
  EXPECT_EQ(NoiseRateColour(100, 26), kStatusYellow);
  EXPECT_EQ(NoiseRateColour(0, 21), kStatusYellow);
  EXPECT_EQ(NoiseRateColour(0, 20), kStatusSilver);

  // The results show the order heading, speed, altitude, satellites, trip, unit code, with unit 0
  // metric.
  GpsTexts g = GpsFrameTexts(7.4, 10.0, 120.0, 0, 2.0, 0);
  // The heading is rounded and zero-padded to three digits; 359.6 below rounds to 360 rather than
  // wrapping.
  EXPECT_EQ(g.heading, "007\u00B0");
  EXPECT_EQ(g.speed, "19");  // 18.52 km/h
  EXPECT_EQ(g.speedUnit, "km/h");
  EXPECT_EQ(g.trip, "3.7 km");
  EXPECT_EQ(g.altitude, "120.0 m");
  EXPECT_EQ(g.satellites, "None");
  EXPECT_EQ(g.satellitesColour, kStatusYellow);
  g = GpsFrameTexts(359.6, 10.0, 100.0, 7, 1.0, 1);
  EXPECT_EQ(g.heading, "360\u00B0");
  EXPECT_EQ(g.speedUnit, "mph");
  EXPECT_EQ(g.trip, "1.2 mi");
  EXPECT_EQ(g.altitude, "328.0 ft");
  EXPECT_EQ(g.satellites, "7");
  EXPECT_EQ(g.satellitesColour, kStatusWhite);
  // Unit code 2 gives knots.
  EXPECT_EQ(GpsFrameTexts(0, 10.0, 0, 3, 1.0, 2).speedUnit, "kt");

  // 62 km x 0.625 = 38.75, cut to 38; this text truncates, while the map scale text rounds.
  EXPECT_EQ(IndicatorDistanceTextOf(62, 1), "38mi");  // 38.75 truncated
  EXPECT_EQ(IndicatorDistanceTextOf(62, 2), "33nm");
  EXPECT_EQ(IndicatorDistanceTextOf(62, 0), "62km");
  EXPECT_EQ(IndicatorBearingTextOf(0), "Bng 0\u00B0");
}

TEST_F(Panel, BearingBoxKeepsWhatMinusOneKeeps) {
  s.CFG.DistanceUnits = 1;
  s.CFG.AntennaAlignment = 0;
  s.CFG.XYSwap = 0;
  // A real bearing and distance are stored as the last shown.
  s.IndicatorsRenderBearing(123, 62);
  EXPECT_EQ(s.LastIndicatorBearing, 123);
  EXPECT_EQ(s.LastIndicatorDistance, 62);
  // -1 keeps both stored values, while -2 below sets the bearing to 0.
  s.IndicatorsRenderBearing(-1, -1);
  EXPECT_EQ(s.LastIndicatorBearing, 123);
  EXPECT_EQ(s.LastIndicatorDistance, 62);
  s.IndicatorsRenderBearing(-2, 0);
  EXPECT_EQ(s.LastIndicatorBearing, 0);
  f.clock.SetTime(13, 0, 0, 250);
  s.IndicatorsRenderBearing(-1, -1);
  // The lamp time is in milliseconds of the day: 13 x 3600000 + 250 = 46800250.
  EXPECT_EQ(s.StrikeLampTime, 13u * 3600000u + 250u);
}

TEST_F(Panel, DistributionReadsTheDayCountsInClassOrder) {
  // DayClassCounts holds +IC, -IC, +CG, -CG.
  s.DayClassCounts[0] = 1;  // +IC
  s.DayClassCounts[2] = 3;  // +CG
  s.UpdateClassDistribution();
  // Slot 0 of the distribution shows DayClassCounts[2] and slot 2 shows DayClassCounts[0]: 3 of 4
  // is 75% and 1 of 4 is 25%.
  EXPECT_EQ(s.ClassDistributionText[0].count, "3");
  EXPECT_EQ(s.ClassDistributionText[0].percent, "75%");
  EXPECT_EQ(s.ClassDistributionText[2].count, "1");
  EXPECT_EQ(s.ClassDistributionText[2].percent, "25%");
  EXPECT_EQ(s.paints, (std::vector<std::string>{"stat"}));

  // With the serial detector the GPS frame is repainted in place of the statistics frame.
  s.CFG.DetectorType = 2;
  s.paints.clear();
  s.UpdateClassDistribution();
  EXPECT_EQ(s.paints, (std::vector<std::string>{"gps"}));
}

TEST_F(Panel, PeakTimeFollowsTheClockWhileTheRateStaysAtThePeak) {
  f.clock.SetTime(9, 15, 30);
  // Rate 0 equals peak 0, so the peak time takes the clock's 09:15.
  s.UpdateRates();
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.PeakRateText, "0/min");
  EXPECT_EQ(s.PeakTimeText, "09:15");
  // Counters and totals are painted, then the peak text in row 1 of the system data.
  EXPECT_EQ(s.paints, (std::vector<std::string>{"counters", "totals", "sysdata(0/min,1)"}));

  // Three strikes within the minute: the rate rises above the peak.
  for (int i = 0; i < 3; ++i) s.StrikeRateCounter.Count();
  f.clock.SetTime(9, 20, 0);
  s.UpdateRates();
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.StrikeRate, 3u);
  EXPECT_EQ(s.PeakStrikeRate, 3u);
  EXPECT_EQ(s.PeakRateText, "3/min");
  EXPECT_EQ(s.PeakTimeText, "09:20");

  // Equal to the peak: the time moves on; below it: nothing changes.
  f.clock.SetTime(9, 20, 40);
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.PeakTimeText, "09:20");
  f.clock.SetTime(9, 21, 10);
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.PeakTimeText, "09:21");
  s.StrikeRate = 2;
  f.clock.SetTime(9, 30, 0);
  s.paints.clear();
  // Below the peak the system data row is not redrawn; only counters and totals are.
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.PeakTimeText, "09:21");
  EXPECT_EQ(s.PeakRateText, "3/min");
  EXPECT_EQ(s.paints, (std::vector<std::string>{"counters", "totals"}));
}

TEST_F(Panel, SevereRateArmsTheAlarmOnlyWhenArmedInTheSettings) {
  s.CFG.SevereAlarmLevel = 10;
  s.StrikeRate = 10;
  s.CFG.SevereAlarmArmed = 0;
  s.UpdateRateLabels(false);
  EXPECT_FALSE(s.SevereAlarmPending);
  s.CFG.SevereAlarmArmed = 1;
  s.StrikeRate = 9;
  s.UpdateRateLabels(false);
  EXPECT_FALSE(s.SevereAlarmPending);
  s.StrikeRate = 10;
  s.UpdateRateLabels(false);
  // The alarm becomes pending once armed and the rate reaches the level: 10 sets it, 9 does not.
  EXPECT_TRUE(s.SevereAlarmPending);
}

TEST_F(Panel, ReplayFiguresWhileReplayingAndTheDaysPeakBackAfterwards) {
  f.clock.SetTime(14, 0, 0);
  s.PeakStrikeRate = 12;
  s.PeakRateText = "12/min";
  s.PeakTimeText = "11:11";
  // TakePeakCopy keeps the day's peak rate, its text and its time so they can return after the
  // replay.
  s.TakePeakCopy();

  ReplayFigures replay;
  replay.strike = 20;
  replay.close = 4;
  replay.noise = 1;
  replay.peak = 15;
  // 3 x 3600 + 4 x 60 = 11040 s of the replay's day, shown as 03:04 below.
  replay.seconds = 3 * 3600 + 4 * 60;
  replay.classes = {1, 0, 0, 3};
  replay.last = 3;
  s.ReplayStatisticsSource = &replay;
  s.Replaying = true;
  s.UpdateClassDistribution();
  s.UpdateRates();
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.StrikeRate, 20u);
  EXPECT_EQ(s.CloseStrikeRate, 4u);
  EXPECT_EQ(s.NoiseRate, 1u);
  EXPECT_EQ(replay.peak, 20u);  // the replay's own peak follows its rate
  EXPECT_EQ(s.PeakStrikeRate, 20u);
  EXPECT_EQ(s.LastStrikeClass, 3);
  EXPECT_EQ(s.ClassDistributionText[3].percent, "75%");
  EXPECT_EQ(s.PeakRateText, "20/min");
  EXPECT_EQ(s.PeakTimeText, "03:04");  // the replay's clock, not the wall clock

  s.Replaying = false;
  s.paints.clear();
  // Passing true after the replay restores the copied peak and its time.
  s.UpdateRateLabels(true);
  EXPECT_EQ(s.PeakStrikeRate, 12u);
  EXPECT_EQ(s.PeakTimeText, "11:11");
  EXPECT_EQ(s.PeakRateText, "20/min");  // the field keeps its value; the frame shows the copy
  EXPECT_EQ(s.paints, (std::vector<std::string>{"counters", "totals", "sysdata(12/min,1)"}));
}

TEST_F(Panel, ClockTextAndItsFailure) {
  f.clock.Set(LocalTime{2026, 12, 14, 20, 5, 9, 0});
  const std::string text = s.DateTimeText();
  EXPECT_NE(text.find("20:05:09"), std::string::npos) << text;  // C locale in the tests
  EXPECT_NE(text.find("12/14/26"), std::string::npos) << text;
  // Month 13 gives the zero-filled error form instead of a formatted date.
  EXPECT_EQ(DateTimeTextOf(LocalTime{2026, 13, 1, 0, 0, 0, 0}), "0000-00-00 00:00:00 E");
}

TEST_F(Panel, BadPeakClockIsLoggedAndTheFrameStillRedrawn) {
  ReplayFigures replay;
  replay.seconds = 90000;  // no time of day
  s.ReplayStatisticsSource = &replay;
  s.Replaying = true;
  s.PeakTimeText = "10:00";
  // The peak time keeps its value when the conversion fails, yet the system data row is still
  // painted.
  s.UpdateRateLabels(false);
  EXPECT_EQ(s.PeakTimeText, "10:00");
  EXPECT_EQ(s.paints.back(), "sysdata(0/min,1)");
  bool logged = false;
  for (const auto& line : f.LogLines()) logged |= line == "DateTime conversion exception";
  EXPECT_TRUE(logged);
}

TEST_F(Panel, StrikeAgeLegendIsDrawnOnceWhenTheFormsExist) {
  s.SubExecTick();
  EXPECT_EQ(s.legendDraws, 0);
  s.configForm = true;
  // After the forms exist, five passes draw the legend only once.
  for (int pass = 0; pass < 5; ++pass) s.SubExecTick();
  EXPECT_EQ(s.legendDraws, 1);
}

}  // namespace
