/*
 * Benchmarks the day-file archive. One benchmark loads a prepared day file into the strike ring,
 * and the other appends one pass's strikes to the day file. Each builds a ZarvaneState in a fresh
 * temp home with a fake clock and its own registry file, sizes the strike buffer and calls
 * PrepareArchive before timing. Each removes the home afterwards. WriteDayFile lays the file out
 * as an encoded header in a block of kArchiveRecordsOffset bytes, followed by 64-byte encoded
 * records.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_file.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

namespace {

// A day file of n strike and noise records, the way a stormy day leaves it.
void WriteDayFile(const std::filesystem::path& path, int n) {
  // The header is encoded into the start of this zero-filled block, so the records begin at
  // kArchiveRecordsOffset.
  std::string bytes(static_cast<size_t>(kArchiveRecordsOffset), '\0');
  EncodeArchiveHeader(NewArchiveHeader(), reinterpret_cast<uint8_t*>(bytes.data()));
  // The fixed seed makes every run write the same bearings, distances and classes.
  std::mt19937 rng(7);
  for (int i = 0; i < n; ++i) {
    StrikeRecord r{};
    // Every tenth record (i = 9, 19, …) is noise, with -1 in bearing, distance, type and polarity.
    bool noise = i % 10 == 9;
    r.BearingMeasured = r.BearingCorrected = noise ? -1.0 : 1.0 + rng() % 359;
    // Timestamps spread evenly over 86400 seconds. The 64-bit product keeps large n from
    // overflowing: i = 199999 gives 17279913600 before the division.
    r.Tstamp = static_cast<uint32_t>(i * 86400LL / n);
    r.TstampMs = r.Tstamp * 1000;
    r.DistanceMeasured = r.DistanceCorrected = noise ? -1 : 1 + static_cast<int32_t>(rng() % 300);
    r.StrikeType = noise ? -1 : static_cast<int16_t>(rng() % 2);
    r.Polarity = noise ? -1 : static_cast<int16_t>(rng() % 2);
    r.Year = 2026, r.Month = 7, r.Day = 4;
    // The buffer size matches the 64 bytes appended for each record.
    uint8_t b[64];
    EncodeArchiveRecord(r, b);
    bytes.append(reinterpret_cast<char*>(b), 64);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_ArchiveLoadDayFileIntoRing(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  std::filesystem::path home = std::filesystem::temp_directory_path() /
                               ("zv-archive-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(home);
  // The clock's day matches the day file's name and the records' date fields.
  FakeClock clock(LocalTime{2026, 7, 4, 23, 59, 0, 0});
  RegistryStore registry(home / "zv.reg");
  ZarvaneState s(clock, registry);
  s.HOME_DIR = home.string();
  // The ring capacity exceeds the 200000 records written, so none are dropped.
  s.AllocStrikeBuffer(262143);
  WriteDayFile(home / "20260704.zrv", records);
  // The load must succeed and leave exactly one ring entry per record; otherwise the run is
  // skipped. The loop then times LoadStrikeData alone.
  if (!s.PrepareArchive(false) || s.StrikeRingHead != records) state.SkipWithError("day file did not load");
  for (auto _ : state) {
    // These are reset on every iteration so each call starts from the same inputs.
    int32_t bearing = -2, distance = 0;
    benchmark::DoNotOptimize(s.LoadStrikeData(bearing, distance));
    benchmark::DoNotOptimize(bearing);
  }
  state.SetItemsProcessed(state.iterations() * records);
  std::error_code ec;
  // The error_code overload keeps a failed cleanup from throwing.
  std::filesystem::remove_all(home, ec);
}
BENCHMARK(BM_ArchiveLoadDayFileIntoRing)->Arg(200000)->Unit(benchmark::kMillisecond);

// The quiet append at the end of a sub-execution pass: open the day file, append the pass's strikes
// without a sync, close. Argument: strikes stored during the pass.
void BM_ArchivePassAppend(benchmark::State& state) {
  const int perPass = static_cast<int>(state.range(0));
  std::filesystem::path home = std::filesystem::temp_directory_path() /
                               ("zv-pass-bench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(home);
  FakeClock clock(LocalTime{2026, 7, 4, 12, 0, 0, 0});
  RegistryStore registry(home / "zv.reg");
  ZarvaneState s(clock, registry);
  s.HOME_DIR = home.string();
  // Noise archiving is switched on for this run.
  s.CFG.ArchiveNoises() = '1';
  s.AllocStrikeBuffer(262143);
  if (!s.PrepareArchive(true)) state.SkipWithError("no day file");
  for (auto _ : state) {
    // Storing is untimed, so only AppendPassStrikes is measured.
    state.PauseTiming();
    // Distances cycle through 20 to 219 and bearings through 1 to 359.
    for (int i = 0; i < perPass; ++i) s.StoreStrike(20 + i % 200, 1.0 + i % 359, 0, 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.AppendPassStrikes());
  }
  state.SetItemsProcessed(state.iterations() * perPass);
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}
// The arguments are 1, 10 and 100 strikes per pass.
BENCHMARK(BM_ArchivePassAppend)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
