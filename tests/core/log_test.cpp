/*
 * Tests of LogSink: the exact line layout at a fixed clock, no file while disabled, whole lines
 * when four threads write at once, and a missing folder that stays missing with the line dropped.
 */
#include "core/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/support/test_env.h"

namespace {

TEST(LogSink, WritesTheExactLineAtAFixedClock) {
  // The milliseconds are 999, yet the stamp shows :03, so the seconds are truncated, not rounded.
  FakeClock clock(LocalTime{2026, 7, 4, 9, 5, 3, 999});
  auto file = zvtest::MakeTempDir() / "error.log";
  LogSink log(clock);
  log.SetFile(file);
  log.SetEnabled(true);
  log.Write("All subsystems ready to go");
  clock.SetTime(23, 59, 59);
  log.Write("Purged 3 records");
  EXPECT_EQ(zvtest::ReadFileBytes(file),
            "[07/04/26 09:05:03] -MAIN All subsystems ready to go\n"
            "[07/04/26 23:59:59] -MAIN Purged 3 records\n");
}

TEST(LogSink, DisabledCreatesNoFile) {
  FakeClock clock;
  auto file = zvtest::MakeTempDir() / "error.log";
  LogSink log(clock);
  log.SetFile(file);
  // SetEnabled is never called, so the sink starts disabled and must not even create the file.
  log.Write("nothing");
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LogSink, LinesFromManyThreadsStayWhole) {
  FakeClock clock;
  auto file = zvtest::MakeTempDir() / "error.log";
  LogSink log(clock);
  log.SetFile(file);
  log.SetEnabled(true);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.Write(std::string(50, static_cast<char>('a' + t)));
    });
  for (auto& th : threads) th.join();
  std::string text = zvtest::ReadFileBytes(file);
  // The stamp has a fixed width whatever the time, so any stamp gives the prefix length; 51 is the
  // 50-character payload plus the newline.
  const size_t lineLength = std::string("[01/01/00 00:00:00] -MAIN ").size() + 51;
  // Four threads times 200 writes gives 800 lines, none lost or merged.
  ASSERT_EQ(text.size(), 800 * lineLength);
  for (size_t i = 0; i < text.size(); i += lineLength) {
    std::string payload = text.substr(i + lineLength - 51, 50);
    // A payload made of one letter proves no other thread's bytes were spliced into the line.
    EXPECT_EQ(payload, std::string(50, payload[0]));
    EXPECT_EQ(text[i + lineLength - 1], '\n');
  }
}

TEST(LogSink, MissingFolderLosesTheLineQuietly) {
  FakeClock clock;
  LogSink log(clock);
  auto dir = zvtest::MakeTempDir();
  log.SetFile(dir / "missing" / "error.log");
  log.SetEnabled(true);
  log.Write("lost");
  // The write must neither throw nor create the folder.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
