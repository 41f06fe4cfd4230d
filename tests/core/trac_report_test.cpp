/*
 * Checks how the TRAC report turns storm-cell data into rows and text. CellRateLimitsFor scales
 * the rate levels by a cell's shown distance, and CellIntensity maps a rate onto those limits.
 * MakeTracGridRow formats one report as grid texts. BuildTRACReport fills the state's report list
 * from a tracker's confirmed cells, which FindIndexByID then searches. ParseLeadingInt, the
 * text-to-number reader, is checked alongside.
 */
#include <gtest/gtest.h>

#include "core/text_number.h"
#include "core/trac_report.h"
#include "tests/core/state_fixture.h"

namespace {

constexpr int32_t kLevels[4] = {15, 30, 80, 160};

TEST(TracReportRows, RateLimitsFallBeyondAShownDistanceOf150) {
  int32_t l[4];
  // With a shown distance of 300 the expected limits are the levels halved, with the fraction
  // dropped: 15 gives 7 and 160 gives 80. At 100 - 20 = 80 the first limit stays 15.
  CellRateLimitsFor(320, -20, 1.0, kLevels, l);  // D = 300
  EXPECT_EQ((std::vector<int32_t>(l, l + 4)), (std::vector<int32_t>{7, 15, 40, 80}));
  CellRateLimitsFor(100, -20, 1.0, kLevels, l);
  EXPECT_EQ(l[0], 15);
  struct {
    int32_t rate, code;
  } cases[] = {{7, 1}, {8, 2}, {14, 2}, {15, 3}, {16, 3}, {39, 3}, {40, 4}, {400, 4}};
  CellRateLimitsFor(320, -20, 1.0, kLevels, l);
  // The rates sit on both sides of the limits 7, 15 and 40; every rate from 40 upward gives code
  // 4.
  for (auto c : cases) EXPECT_EQ(CellIntensity(c.rate, l), c.code) << c.rate;
}

TEST(TracReportRows, GridTextsSharesAndDistances) {
  TRACReport r;
  r.Ident = "B-3";
  r.ClassCounts[0] = 5;
  r.ClassCounts[1] = 3;
  r.ClassCounts[2] = 2;
  r.CellRate = 16;
  r.TrendCode = 3;
  r.CellBearing = 12.345;
  int32_t l[4];
  CellRateLimitsFor(320, -20, 1.0, kLevels, l);
  // A rate of 16 against the limits 7, 15, 40 and 80 gives intensity 3. The bearing 12.345 is
  // shown as "12.3", and the distance passed in is shown as "300". Classes 0 and 1 hold 8 of the
  // 10 classed strikes, hence "8 (80.0%)".
  TracGridRow g = MakeTracGridRow(r, l, 300);
  EXPECT_EQ(g.intensity, 3);
  EXPECT_EQ(g.text[2], "12.3");
  EXPECT_EQ(g.text[3], "300");
  EXPECT_EQ(g.text[5], "Strong");
  EXPECT_EQ(g.text[6], "Intensifying");
  EXPECT_EQ(g.text[10], "8 (80.0%)");
  EXPECT_EQ(g.text[11], "2 (20.0%)");
  EXPECT_EQ(g.text[12], "5 (50.0%)");
  EXPECT_EQ(g.text[16], "70.0");
  EXPECT_EQ(g.text[17], "30.0");

  TRACReport none;  // strikes without a class belong to no share
  none.TotalStrikes = 9;
  // With no classed strikes, every share reads 0.0% instead of dividing by zero, and trend code 0
  // reads "Undetermined".
  g = MakeTracGridRow(none, l, 0);
  EXPECT_EQ(g.text[10], "0 (0.0%)");
  EXPECT_EQ(g.text[16], "0.0");
  EXPECT_EQ(g.text[6], "Undetermined");

  // A raw 10 with offset -20 gives 0. The last argument changes the result for the same input: 63
  // against 54.
  EXPECT_EQ(ReportDistance(10, -20, 1.0, 0), 0);
  EXPECT_EQ(ReportDistance(120, -20, 1.0, 1), 63);
  EXPECT_EQ(ReportDistance(120, -20, 1.0, 2), 54);
}

TEST(TextNumber, LeadingDigitsWithSaturation) {
  struct {
    const char* text;
    int32_t value;
  } cases[] = {{"15x", 15},       {"  -7", -7},          {"abc", 0},           {"", 0},
               {"+42", 42},       {"2147483647", INT32_MAX}, {"99999999999999999999", INT32_MAX},
               {"-99999999999", INT32_MIN}};
  // Leading blanks are skipped and a sign is accepted. Reading stops at the first non-digit, text
  // without digits gives 0, and overflow saturates at the int32 limits.
  for (auto c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.value) << c.text;
}

// The report rows of a tracker with more than 300 confirmed cells, among tentative and idle slots.
TEST(TracReportRows, EveryConfirmedCellGetsARowInSlotOrder) {
  zvtest::StateFixture f;
  ZarvaneState& s = *f.state;
  s.CreateTracker();
  TStormCell& t = *s.Tracker;
  ASSERT_GE(t.CellCount, 390);
  for (int i = 0; i < 390; ++i) {
    StormCell& c = t.Cells[static_cast<size_t>(i)];
    c.Active = 1;
    // Every 13th slot (0, 13, ..., 377) is tentative, 30 of the 390. That leaves 360 confirmed
    // cells, more than 300.
    c.Tentative = i % 13 == 0 ? 1 : 0;
    c.IdentLetter = 'A' + i % 26;
    c.IdentNumber = i;
    c.Bearing = i % 360;
    c.Distance = 20.9 + i;
    c.CurrentRate = i % 50;
    c.PeakRate = 60;
    c.Trend = 2;
    c.ClassCounts[0] = i;
    c.ClassCounts[4] = 3;
    c.DetectTime = 3600 * 13 + 60 * 5 + 59;
    c.LastStrikeTime = 3600 * 14;
  }
  const int confirmed = t.CountConfirmedCells();
  ASSERT_GT(confirmed, 300);
  s.BuildTRACReport(&t, true);
  // The list holds one entry more than there are rows, and TRACReportLast points at the last row.
  ASSERT_EQ(s.TRACReports.size(), static_cast<size_t>(confirmed) + 1);
  EXPECT_EQ(s.TRACReportLast, confirmed - 1);
  const TRACReport& last = s.TRACReports[static_cast<size_t>(confirmed - 1)];
  EXPECT_EQ(last.Ident, "Z-389");
  // A distance of 20.9 + 389 = 409.9 is reported as 409. The total adds class 0's 389 to class 4's
  // 3.
  EXPECT_EQ(last.CellDistance, 409);
  EXPECT_EQ(last.TotalStrikes, 389 + 3);
  // A detect time of 13:05:59 is shown as "13:05", without seconds.
  EXPECT_EQ(last.Detected, "13:05");
  EXPECT_EQ(last.LastActive, "14:00");
  EXPECT_EQ(s.TRACReports[0].Ident, "B-1") << "slot 0 is tentative";
  // The lookup ignores letter case. "A-0" belongs to tentative slot 0, so it has no row.
  EXPECT_EQ(s.FindIndexByID("z-389"), confirmed - 1);
  EXPECT_EQ(s.FindIndexByID("A-0"), -1);

  s.ReleaseReports();
  EXPECT_EQ(s.FindIndexByID("B-1"), -1);
  // A null tracker builds an empty list.
  s.BuildTRACReport(nullptr, true);
  EXPECT_TRUE(s.TRACReports.empty());
}

}  // namespace
