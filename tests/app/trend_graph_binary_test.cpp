// The real program keeps the strike-rate graph of a short run: stopped by a signal long before the
// periodic save, its graph data file holds the rates of that run and the day it had loaded.
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <sstream>

#include "archive/archive_file.h"
#include "core/config_file.h"
#include "core/config_key.h"
#include "platform/registry_store.h"
#include "tests/app/program_runner.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using namespace zvtest::program;

std::vector<std::vector<long long>> GraphLines(const std::filesystem::path& file) {
  std::vector<std::vector<long long>> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<long long> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');) fields.push_back(std::stoll(f));
    lines.push_back(fields);
  }
  return lines;
}

class TrendGraphProgram : public ::testing::TestWithParam<int> {};

TEST_P(TrendGraphProgram, StopBySignalWithinTheFirstMinutesWritesTheRunsRatesAndKeepsTheLoadedDay) {
  UserDirs dirs;
  zvtest::PseudoTerminal detector;  // the serial detector
  std::filesystem::create_directories(dirs.Home() / "graph");
  ConfigRecord cfg = SerialDetectorConfig(dirs.Home());
  ASSERT_TRUE(SaveConfigFile(cfg, dirs.Home() / kConfigFileName));
  {
    RegistryStore reg(dirs.config / "Mirevant" / "ZarvaneVesk.reg");
    ASSERT_TRUE(reg.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM1", detector.Path()));
  }
  // The day the last run left: one bucket ten minutes ago.
  const long long started = std::time(nullptr);
  const long long earlier = (started - 600) / 20 * 20;
  zvtest::WriteFileBytes(dirs.Home() / "graph" / "gdata.gr20", std::to_string(earlier) + ",17,3,2,0,0,0,0\n");

  pid_t pid = Start(dirs, {"-debug"});
  ASSERT_TRUE(WaitForLogLine(dirs, "All subsystems ready to go", kStartBoundMs));
  for (int i = 1; i <= 6; ++i) {
    detector.Send("$WIMLI,1,50," + std::to_string(10 * i) + "\r\n");
    usleep(50000);  // the detector's pace
    detector.Received(0);
  }
  // A loaded machine may take longer than any fixed wait to store them: wait until the day file has them.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const auto day = dirs.Home() / ArchiveDayName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  ASSERT_TRUE(WaitUntil([&] {
    ArchiveReader reader;
    return reader.Open(day) && reader.RecordCount() >= 6;
  }));
  // The graph is fed with the strike rate each time a periodic pass is started, and the passes start only
  // after the first 100 ticks. The strikes' save is tried on the 101st pass after the first strike was
  // stored: the 100 passes before it were each started after the one before had ended, so they fed the
  // graph a rate that counted that strike. That is 1200 ticks of the program's timer, 18 s on a quiet
  // machine and far longer than a start on a loaded one.
  ASSERT_TRUE(WaitForLogLine(dirs, "About to save strike data...", 2 * kStartBoundMs))
      << "no periodic pass ran after the strikes were stored";
  ASSERT_EQ(dirs.Log().find("SRG serialized"), std::string::npos) << "the periodic save came before the stop";
  ASSERT_EQ(kill(pid, GetParam()), 0);
  ASSERT_EQ(WaitExit(pid, kStartBoundMs), 0);

  auto lines = GraphLines(dirs.Home() / "graph" / "gdata.gr20");
  ASSERT_EQ(lines.size(), 4320u);
  // Newest first: the bucket being filled at the stop, then the ones before it.
  const long long stopped = std::time(nullptr);
  EXPECT_GE(lines[0][0], started - 20);
  EXPECT_LE(lines[0][0], stopped);
  long long peak = 0;
  bool sawEarlier = false;
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), 8u);
    if (l[0] >= started - 20) peak = std::max(peak, l[1]);
    if (l[0] == earlier) {
      sawEarlier = true;
      EXPECT_EQ(l[1], 17);
      EXPECT_EQ(l[2], 3);
    }
  }
  EXPECT_GE(peak, 1) << "the strikes of this run are in its buckets";
  EXPECT_TRUE(sawEarlier);
  const std::string log = dirs.Log();
  EXPECT_NE(log.find("Waiting SRG paint loop termination..."), std::string::npos);
  EXPECT_EQ(log.find("SRG data file not written"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, TrendGraphProgram, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

}  // namespace
