#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/strike_record.h"

// The replay's reading of a day file held in memory: pure functions over the bytes, so a test or a
// fuzzer can hand it anything.
enum class ReplayArchiveKind {
  Archive,     // header, counters and at least one usable record
  NoRecords,   // header and counters, but no whole usable record
  NotArchive,  // too short for the header, or a header that is not ours
};

// The version text every build writes starts with this; the number after it may differ.
constexpr const char* kReplayArchiveSignature = "Zarvane Archive File";

ReplayArchiveKind ClassifyReplayArchive(const uint8_t* data, size_t size);
// Whole records after the header; a torn last record does not count.
int64_t ReplayRecordCount(size_t size);
// Record i decoded, Saved set, and checked (time of day, dates, class); false when outside the file
// or rejected. A repaired record (unknown class) comes back unclassified.
bool ReplayRecordAt(const uint8_t* data, size_t size, int64_t index, StrikeRecord& out);
