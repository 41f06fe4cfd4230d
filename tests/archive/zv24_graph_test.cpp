/*
 * Checks the data side of ZV24Graph: how seconds of the day map to 20-second and 120-second
 * buckets with wraparound, how channel codes are routed into series, the span table and its
 * cycling, and the day file under home/graph/gdata.gr20. Values enter through SetChannelValue at
 * the buckets chosen by SetClock or by the clock. Save writes 4320 comma-separated lines, newest
 * first, and LoadData reads them back into the 20-second series while dropping anything older than
 * a day. Span changes and saves both use the paint lock named after the graph, and both give up
 * while another thread holds it.
 */
#include "core/zv24_graph.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/named_mutex.h"
#include "tests/support/test_env.h"

namespace {

// Builds a time of day on one fixed date; only hour, minute and second vary.
LocalTime At(int h, int m, int s) {
  LocalTime t;
  t.year = 2026;
  t.month = 6;
  t.day = 15;
  t.hour = h;
  t.minute = m;
  t.second = s;
  return t;
}

// A missing file yields no lines, because the stream fails before the first read.
std::vector<std::string> ReadLines(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Splits on commas only; a field that is not a number makes std::stoll throw, which fails the
// test.
std::vector<long long> Fields(const std::string& line) {
  std::vector<long long> out;
  std::stringstream ss(line);
  for (std::string f; std::getline(ss, f, ',');) out.push_back(std::stoll(f));
  return out;
}

TEST(ZV24GraphBuckets, IndexWrapsWithTrueModulo) {
  // Each row gives a time in seconds and its 20-second and 120-second buckets. Time is taken
  // modulo a day with a non-negative result: -1 becomes 86399, giving buckets 4319 and 719, and
  // 2147483647 leaves 11647, giving 582 and 97.
  struct Case {
    int t, b20, b120;
  } cases[] = {{0, 0, 0}, {19, 0, 0}, {20, 1, 0}, {86399, 4319, 719}, {86400, 0, 0}, {-1, 4319, 719},
               {-86401, 4319, 719}, {172819, 0, 0}, {2147483647, 582, 97}};
  FakeClock clock(At(12, 0, 0));
  ZV24Graph g(clock, "T1", nullptr, 3600, true);
  for (const Case& c : cases) {
    g.SetClock(c.t);
    EXPECT_EQ(g.Bucket20.load(), c.b20) << c.t;
    EXPECT_EQ(g.Bucket120.load(), c.b120) << c.t;
    // Code 50 goes to the total series at the bucket just chosen, even for negative or huge times.
    g.SetChannelValue(50, 7, 0);  // must never write out of bounds
    EXPECT_EQ(g.Value20(ZV24Graph::kAll, c.b20), 7);
  }
}

TEST(ZV24GraphBuckets, ChannelCodesFillTheirSeriesAndOthersStoreNothing) {
  FakeClock clock(At(0, 1, 5));  // 65 s: bucket 3 of 20 s, 0 of 120 s
  ZV24Graph g(clock, "T2", nullptr, 3600, false);
  EXPECT_EQ(g.Bucket20.load(), 3);
  // Codes map to series as follows: 50 to the total, 0 to 3 to the four classes, 60 to close and
  // 90 to noise.
  const std::pair<int, int> codes[] = {{50, ZV24Graph::kAll}, {0, ZV24Graph::kCGP},    {1, ZV24Graph::kCGN},
                                       {2, ZV24Graph::kICP},  {3, ZV24Graph::kICN},    {60, ZV24Graph::kClose},
                                       {90, ZV24Graph::kNoise}};
  // Each series gets 100 plus its own index, so any mixed-up routing shows. Time -1 takes the
  // buckets from the clock.
  for (auto [code, channel] : codes) g.SetChannelValue(code, 100 + channel, -1);
  for (auto [code, channel] : codes) {
    EXPECT_EQ(g.Value20(channel, 3), 100 + channel) << code;
    // One write fills both resolutions, bucket 3 of 20 s and bucket 0 of 120 s.
    EXPECT_EQ(g.Value120(channel, 0), 100 + channel) << code;
  }
  // Codes next to valid ones, and -1, store nothing in any series.
  for (int code : {4, 49, 51, 61, 89, 91, -1}) g.SetChannelValue(code, 999, -1);
  for (int ch = 0; ch < ZV24Graph::kChannels; ++ch) EXPECT_NE(g.Value20(ch, 3), 999);

  // A time other than -1 is ignored: the buckets chosen by the last SetClock stay.
  g.SetClock(40000);
  clock.Set(At(23, 0, 0));
  // 40000 s selected buckets 2000 and 333; both the 82800 passed here and the clock's 23:00 are
  // passed over.
  g.SetChannelValue(50, 42, 82800);
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 2000), 42);
  EXPECT_EQ(g.Value120(ZV24Graph::kAll, 333), 42);
  g.SetChannelValue(50, 43, -1);
  // With -1 the clock decides, and 23:00 is 82800 / 20 = bucket 4140.
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 4140), 43);
  g.Reset();
  // Reset clears the stored values.
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 4140), 0);
}

TEST(ZV24GraphSpan, TableAndCycles) {
  FakeClock clock(At(12, 0, 0));
  ZV24Graph g(clock, "T3", nullptr, 900, true);
  struct Row {
    int set, span, ticks, step;
  } rows[] = {{900, 900, 30, 5}, {1800, 1800, 30, 10}, {3600, 3600, 60, 10}, {7200, 7200, 120, 10}, {1234, 3600, 60, 10}};
  for (const Row& r : rows) {
    g.SetTimeRange(r.set);
    EXPECT_EQ(g.TimeSpan.load(), r.span);
    EXPECT_EQ(g.TimeTicks.load(), r.ticks);
    EXPECT_EQ(g.TimeLabelStep.load(), r.step);
  }
  g.SetTimeRange(900);
  // Increasing walks the menu and wraps from 7200 to 900; decreasing wraps the other way.
  EXPECT_EQ(g.IncTimeSpan(), 1800);
  EXPECT_EQ(g.IncTimeSpan(), 3600);
  EXPECT_EQ(g.IncTimeSpan(), 7200);
  EXPECT_EQ(g.IncTimeSpan(), 900);
  EXPECT_EQ(g.DecTimeSpan(), 7200);
  EXPECT_EQ(g.DecTimeSpan(), 3600);

  // While another thread holds the paint lock, a span change is skipped and the old span reported.
  std::atomic<bool> held{false}, release{false};
  std::thread painter([&] {
    NamedMutexLock lock(g.LockName, 0);
    // held records whether the lock was taken, and the main thread waits for it before trying a
    // span change.
    held = lock.Locked();
    while (!release) std::this_thread::yield();
  });
  while (!held) std::this_thread::yield();
  // While the lock is held, the span stays at 3600 and a save gives up.
  EXPECT_EQ(g.IncTimeSpan(), 3600);
  EXPECT_FALSE(g.Save());
  release = true;
  painter.join();
  // The lock name is a fixed prefix plus the graph's name.
  EXPECT_EQ(g.LockName, "zarvane.zv24graph.paintlock.T3");
}

class ZV24GraphFile : public ::testing::Test {
 protected:
  std::filesystem::path home_ = zvtest::MakeTempDir("graph");
  FakeClock clock_{At(10, 0, 10)};  // 36010 s: bucket 1800
};

TEST_F(ZV24GraphFile, SavedFileHas4320LinesNewestFirstAcrossMidnight) {
  ZV24Graph g(clock_, "Real-time", home_.c_str(), 3600, false);
  g.SetChannelValue(50, 11, -1);
  g.SetChannelValue(60, 12, -1);
  g.SetChannelValue(90, 13, -1);
  for (int c = 0; c < 4; ++c) g.SetChannelValue(c, 20 + c, -1);
  ASSERT_TRUE(g.Save());
  auto lines = ReadLines(home_ / "graph" / "gdata.gr20");
  ASSERT_EQ(lines.size(), 4320u);
  // MidnightTime(false) lies 36010 s past midnight, which is the clock's time of day.
  const long long midnight = g.MidnightTime(true);
  EXPECT_EQ(g.MidnightTime(false) - midnight, 36010);
  // The first line is the current bucket stamped at its start, 36000, followed by total, close,
  // noise and the four classes.
  EXPECT_EQ(Fields(lines[0]), (std::vector<long long>{midnight + 36000, 11, 12, 13, 20, 21, 22, 23}));
  // Each following line is one bucket, 20 s, older.
  EXPECT_EQ(Fields(lines[1])[0], midnight + 35980);
  EXPECT_EQ(Fields(lines[1800])[0], midnight);  // bucket 0
  // After bucket 0 the lines wrap to bucket 4319, stamped on the day before.
  EXPECT_EQ(Fields(lines[1801])[0], midnight - 86400 + 4319 * 20);
  // The last line is bucket 1801 of yesterday, right after the current bucket.
  EXPECT_EQ(Fields(lines[4319])[0], midnight - 86400 + 1801 * 20);
  for (const auto& l : lines) ASSERT_EQ(Fields(l).size(), 8u);
}

TEST_F(ZV24GraphFile, LoadRestoresTheLastDayOnly) {
  {
    ZV24Graph g(clock_, "Real-time", home_.c_str(), 3600, false);
    // The clock setting picks where each value goes; the time argument 0 is ignored.
    g.SetClock(36000);
    g.SetChannelValue(50, 5, 0);  // today 10:00:00
    g.SetClock(80000);
    g.SetChannelValue(3, 6, 0);   // bucket 4000: yesterday 22:13:20 when saved at 10:00
    g.SetClock(36010);
    ASSERT_TRUE(g.Save());
  }
  clock_.AdvanceSeconds(3600);  // an hour later
  ZV24Graph later(clock_, "Real-time", home_.c_str(), 3600, false);
  // An hour later both entries are within a day: 10:00 today and 22:13:20 yesterday.
  ASSERT_TRUE(later.LoadData());
  EXPECT_EQ(later.Value20(ZV24Graph::kAll, 1800), 5);
  EXPECT_EQ(later.Value20(ZV24Graph::kICN, 4000), 6);
  // The file fills only the 20-second series, so bucket 300 of 120 s, which covers 10:00:00, stays
  // empty.
  for (int ch = 0; ch < ZV24Graph::kChannels; ++ch) EXPECT_EQ(later.Value120(ch, 300), 0);

  clock_.Set(At(10, 0, 10));
  clock_.SetDate(2026, 6, 17);  // two days on: nothing is newer than a day
  ZV24Graph stale(clock_, "Real-time", home_.c_str(), 3600, false);
  ASSERT_TRUE(stale.LoadData());
  // Two days on, both stamps are more than a day old and are dropped.
  EXPECT_EQ(stale.Value20(ZV24Graph::kAll, 1800), 0);
  EXPECT_EQ(stale.Value20(ZV24Graph::kICN, 4000), 0);
}

TEST_F(ZV24GraphFile, MalformedLineEndsTheReading) {
  ZV24Graph g(clock_, "Real-time", home_.c_str(), 3600, false);
  const long long m = g.MidnightTime(true);
  std::filesystem::create_directories(home_ / "graph");
  std::string text = std::to_string(m + 20 * 10) + ",1,2,3,4,5,6,7\r\n" +   // Windows line end is fine
                     std::to_string(m + 20 * 11) + ";8;9;10;11;12;13;14\n" +  // any separator
                     std::to_string(m + 20 * 12) + ",15,16,x,1,1,1,1\n" +    // stops here
                     std::to_string(m + 20 * 13) + ",99,99,99,99,99,99,99\n";
  zvtest::WriteFileBytes(home_ / "graph" / "gdata.gr20", text);
  ASSERT_TRUE(g.LoadData());
  // Bucket 10 gets the first line's fields in file order, from total through ICN.
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 10), 1);
  EXPECT_EQ(g.Value20(ZV24Graph::kICN, 10), 7);
  // The semicolon line lands in bucket 11, with close taken from its second field.
  EXPECT_EQ(g.Value20(ZV24Graph::kClose, 11), 9);
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 12), 0);
  // The line after the bad one is not read either.
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 13), 0);

  // These cover an empty file, a blank line, one field, seven fields, nine fields, and a number
  // too large for 64 bits.
  for (const char* bad : {"", "\n", "123", "1,2,3,4,5,6,7", "1,2,3,4,5,6,7,8,9", "99999999999999999999,1,1,1,1,1,1,1"}) {
    zvtest::WriteFileBytes(home_ / "graph" / "gdata.gr20", bad);
    EXPECT_TRUE(g.LoadData()) << bad;  // returns, never loops
  }
}

// The reading still stops at a bad line, but the save that would write back only what was read keeps
// the old file first, once, under the numbered name the other damaged files get.
TEST_F(ZV24GraphFile, ReadingThatStoppedEarlyKeepsTheOldFileBeforeTheFirstSave) {
  const std::filesystem::path file = home_ / "graph" / "gdata.gr20";
  std::vector<std::string> log;
  ZV24Graph g(clock_, "Real-time", home_.c_str(), 3600, false);
  g.SetLogger([&](const std::string& line) { log.push_back(line); });
  const long long m = g.MidnightTime(true);
  std::filesystem::create_directories(file.parent_path());
  const std::string text = std::to_string(m + 20 * 10) + ",1,2,3,4,5,6,7\n" + std::to_string(m + 20 * 11) +
                           ",8,9,x,11,12,13,14\n" + std::to_string(m + 20 * 12) + ",15,16,17,1,1,1,1\n";
  zvtest::WriteFileBytes(file, text);
  // An earlier backup already takes number 1, so the next one gets 2.
  zvtest::WriteFileBytes(home_ / "graph" / "gdata.gr20.1.bad", "an earlier one");
  ASSERT_TRUE(g.LoadData());
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 10), 1);
  EXPECT_EQ(g.Value20(ZV24Graph::kAll, 12), 0);
  EXPECT_EQ(zvtest::ReadFileBytes(file), text) << "reading changes nothing";

  // The first save after a reading that stopped early copies the old file aside before writing.
  ASSERT_TRUE(g.Save());
  EXPECT_EQ(zvtest::ReadFileBytes(home_ / "graph" / "gdata.gr20.2.bad"), text);
  EXPECT_EQ(zvtest::ReadFileBytes(home_ / "graph" / "gdata.gr20.1.bad"), "an earlier one");
  EXPECT_EQ(ReadLines(file).size(), 4320u);
  // A single log line names the backup.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "SRG data file stopped at a bad line; the old file is kept as " +
                        (home_ / "graph" / "gdata.gr20.2.bad").string());
  // Only the first save keeps it: the file written since is ours.
  ASSERT_TRUE(g.Save());
  EXPECT_FALSE(std::filesystem::exists(home_ / "graph" / "gdata.gr20.3.bad"));

  // A whole reading keeps nothing.
  ZV24Graph clean(clock_, "Real-time", home_.c_str(), 3600, false);
  ASSERT_TRUE(clean.LoadData());
  ASSERT_TRUE(clean.Save());
  EXPECT_FALSE(std::filesystem::exists(home_ / "graph" / "gdata.gr20.3.bad"));
}

TEST_F(ZV24GraphFile, FailedSaveKeepsTheOldFileAndReplayTouchesNothing) {
  ZV24Graph g(clock_, "Real-time", home_.c_str(), 3600, false);
  g.SetChannelValue(50, 3, -1);
  ASSERT_TRUE(g.Save());
  std::string before = zvtest::ReadFileBytes(home_ / "graph" / "gdata.gr20");
  g.SetChannelValue(50, 4, -1);
  {
    // Caps the file size so the 4320-line write fails partway.
    zvtest::ScopedFileSizeLimit full(4096);
    EXPECT_FALSE(g.Save());
  }
  // The failed save left the earlier file as it was, with no leftover file beside it.
  EXPECT_EQ(zvtest::ReadFileBytes(home_ / "graph" / "gdata.gr20"), before);
  std::vector<std::string> left;
  for (auto& e : std::filesystem::directory_iterator(home_ / "graph")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"gdata.gr20"});

  auto replayHome = zvtest::MakeTempDir("replay");
  ZV24Graph replay(clock_, "Replay", replayHome.c_str(), 3600, true);
  // Built with true, this graph sits at bucket 0 although the clock stands at bucket 1800.
  EXPECT_EQ(replay.Bucket20.load(), 0);
  EXPECT_TRUE(replay.Save());
  EXPECT_TRUE(replay.LoadData());
  // Saving and loading report success, yet no graph directory is created.
  EXPECT_FALSE(std::filesystem::exists(replayHome / "graph"));
  ZV24Graph missing(clock_, "Real-time", zvtest::MakeTempDir("none").c_str(), 3600, false);
  // With no file present, loading reports false.
  EXPECT_FALSE(missing.LoadData());
}

}  // namespace
