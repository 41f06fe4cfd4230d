// The replay's reading of a day file and the activity graph's binning, over any bytes: every record
// used is a checked one, every bin index stays inside the day, and a file called an archive has a
// record the replay can take.
#include "fuzz/fuzz_support.h"
#include "replay/archive_activity.h"
#include "replay/replay_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ReplayArchiveKind kind = ClassifyReplayArchive(data, size);
  const int64_t count = ReplayRecordCount(size);
  if (size < 532 && count != 0) zvfuzz::Fail("records in a file shorter than its header");
  int64_t usable = 0;
  StrikeRecord r{};
  for (int64_t i = 0; i < count; ++i) {
    if (!ReplayRecordAt(data, size, i, r)) continue;
    ++usable;
    if (r.Tstamp >= 86400u) zvfuzz::Fail("record past midnight taken");
    if (r.Month < 1 || r.Month > 12 || r.Day < 1 || r.Day > 31) zvfuzz::Fail("impossible date taken");
    if (StrikeClassOf(r) < -1 || StrikeClassOf(r) > 3) zvfuzz::Fail("class out of range");
  }
  if (ReplayRecordAt(data, size, count, r)) zvfuzz::Fail("record read past the last whole one");
  if (kind == ReplayArchiveKind::Archive && usable == 0) zvfuzz::Fail("archive without a usable record");
  if (kind == ReplayArchiveKind::NoRecords && usable != 0) zvfuzz::Fail("usable record missed");

  ArchiveActivity activity;
  const bool binned = BinArchiveActivity(data, size, activity);
  if (binned != (size >= 532)) zvfuzz::Fail("binning refused a whole header");
  if (activity.records != usable) zvfuzz::Fail("binning and replay disagree");
  int64_t total = 0;
  for (int32_t b : activity.bins) {
    if (b < 0 || b > activity.maximum) zvfuzz::Fail("bin above the maximum");
    total += b;
  }
  if (total > usable) zvfuzz::Fail("more binned strikes than records");
  return 0;
}
