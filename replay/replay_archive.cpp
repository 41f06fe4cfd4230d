/*
 * Counts, decodes and screens the fixed-size records that follow a day file's header, working only
 * on bytes already held in memory. ClassifyReplayArchive checks the length and the leading
 * signature, then walks the records through ReplayRecordAt until one passes the load check.
 */
#include "replay/replay_archive.h"

#include <cstring>

#include "archive/archive_file.h"

int64_t ReplayRecordCount(size_t size) {
  if (size < static_cast<size_t>(kArchiveRecordsOffset)) return 0;
  return static_cast<int64_t>((size - static_cast<size_t>(kArchiveRecordsOffset)) / kArchiveRecordSize);
}

bool ReplayRecordAt(const uint8_t* data, size_t size, int64_t index, StrikeRecord& out) {
  if (data == nullptr || index < 0 || index >= ReplayRecordCount(size)) return false;
  out = DecodeStrikeRecord(data + kArchiveRecordsOffset + index * kArchiveRecordSize);
  out.Saved = 1;
  return CheckLoadedRecord(out) != RecordCheck::Rejected;
}

ReplayArchiveKind ClassifyReplayArchive(const uint8_t* data, size_t size) {
  if (data == nullptr || size < static_cast<size_t>(kArchiveRecordsOffset)) return ReplayArchiveKind::NotArchive;
  const size_t n = std::strlen(kReplayArchiveSignature);
  if (std::memcmp(data, kReplayArchiveSignature, n) != 0) return ReplayArchiveKind::NotArchive;
  const int64_t count = ReplayRecordCount(size);
  StrikeRecord r{};
  for (int64_t i = 0; i < count; ++i) {
    // The first record that passes ends the scan; a file whose every record is rejected reports
    // NoRecords.
    if (ReplayRecordAt(data, size, i, r)) return ReplayArchiveKind::Archive;
  }
  return ReplayArchiveKind::NoRecords;
}
