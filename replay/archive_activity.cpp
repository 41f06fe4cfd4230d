#include "replay/archive_activity.h"

#include "platform/file_ops.h"
#include "replay/replay_archive.h"

namespace {
// Far above any day file the program writes (clipped ones stay near 4 MB).
constexpr int64_t kMaxArchiveBytes = int64_t{512} * 1024 * 1024;
}  // namespace

bool BinArchiveActivity(const uint8_t* data, size_t size, ArchiveActivity& out) {
  out = ArchiveActivity{};
  if (data == nullptr || size < static_cast<size_t>(kArchiveRecordsOffset)) return false;
  out.counters = DecodeArchiveCounters(data + kArchiveHeaderSize);
  const int64_t count = ReplayRecordCount(size);
  StrikeRecord r{};
  bool first = true;
  for (int64_t i = 0; i < count; ++i) {
    if (!ReplayRecordAt(data, size, i, r)) continue;  // checked: a time of day, a real date
    ++out.records;
    if (first) out.firstEvent = r.Tstamp;
    first = false;
    out.lastEvent = r.Tstamp;
    if (IsNoiseRecord(r)) continue;
    const size_t bin = r.Tstamp / 100;
    if (bin < out.bins.size() && ++out.bins[bin] > out.maximum) out.maximum = out.bins[bin];
  }
  return true;
}

int ActivityBinX(int bin, int width) {
  // In whole numbers, so that a mark and the bin it stands for never fall a pixel apart.
  return 6 + (bin + 1) * (width - 24) / 866;
}

bool ReadArchiveBytes(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  out.clear();
  FileHandle file;
  if (!file.OpenRead(path)) return false;
  const int64_t size = file.Size();
  if (size < 0 || size > kMaxArchiveBytes) return false;
  out.resize(static_cast<size_t>(size));
  return size == 0 || file.ReadAt(0, out.data(), out.size()) == size;
}
