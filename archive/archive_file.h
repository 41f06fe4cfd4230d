#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "core/strike_record.h"
#include "platform/file_ops.h"

// The day file: a 500-byte header, eight 32-bit counters, then 64-byte strike records up to the end.
// Every build must read files written by every other build, so the layout is spelled out byte by byte.
constexpr const char* kArchiveVersionText = "Zarvane Archive File Version 1.2";
constexpr uint32_t kArchiveHeaderCode = 12;
constexpr int64_t kArchiveHeaderSize = 500;
constexpr int64_t kArchiveCountersSize = 32;
constexpr int64_t kArchiveRecordsOffset = kArchiveHeaderSize + kArchiveCountersSize;  // 532
constexpr int64_t kArchiveRecordSize = 64;

#pragma pack(push, 1)
struct ArchiveHeader {
  char VersionText[480];
  uint32_t HeaderCode;  // always written as 12; nobody checks it
  uint8_t reserved484[16];
};

struct ArchiveCounters {
  uint32_t CumStrikes;
  uint32_t CumNoises;
  uint32_t CumClose;
  uint32_t CumICP;
  uint32_t CumCGP;
  uint32_t CumICN;
  uint32_t CumCGN;
  uint32_t CountersReserved;
};
#pragma pack(pop)

static_assert(sizeof(ArchiveHeader) == 500);
static_assert(offsetof(ArchiveHeader, VersionText) == 0);
static_assert(offsetof(ArchiveHeader, HeaderCode) == 480);
static_assert(offsetof(ArchiveHeader, reserved484) == 484);
static_assert(sizeof(ArchiveCounters) == 32);
static_assert(offsetof(ArchiveCounters, CumStrikes) == 0);
static_assert(offsetof(ArchiveCounters, CumNoises) == 4);
static_assert(offsetof(ArchiveCounters, CumClose) == 8);
static_assert(offsetof(ArchiveCounters, CumICP) == 12);
static_assert(offsetof(ArchiveCounters, CumCGP) == 16);
static_assert(offsetof(ArchiveCounters, CumICN) == 20);
static_assert(offsetof(ArchiveCounters, CumCGN) == 24);
static_assert(offsetof(ArchiveCounters, CountersReserved) == 28);
static_assert(std::is_trivially_copyable_v<ArchiveHeader> && std::is_trivially_copyable_v<ArchiveCounters>);
static_assert(kArchiveRecordSize == sizeof(StrikeRecord));

// The header every new file gets: the version text, its terminator and zeros, and the code 12.
ArchiveHeader NewArchiveHeader();
void EncodeArchiveHeader(const ArchiveHeader& h, uint8_t out[500]);
ArchiveHeader DecodeArchiveHeader(const uint8_t in[500]);
void EncodeArchiveCounters(const ArchiveCounters& c, uint8_t out[32]);
ArchiveCounters DecodeArchiveCounters(const uint8_t in[32]);

// "%04d%02d%02d.zrv", and the clipped part "%04d%02d%02d_%i.zrv" of a day file name.
std::string ArchiveDayName(int year, int month, int day);
std::string ArchivePartName(const std::string& dayName, int part);

// A record as it goes into the file: the ring's contents with the Saved byte cleared.
void EncodeArchiveRecord(const StrikeRecord& r, uint8_t out[64]);

// A record read back from a file is only used once it is sane: a time of day past midnight, a bearing
// that is not a number or an impossible date reject it; an unknown type or polarity makes a strike
// unclassified (-1, -1). Nothing in a loaded record is ever used as an index unchecked.
enum class RecordCheck { Good, Repaired, Rejected };
RecordCheck CheckLoadedRecord(StrikeRecord& r);

enum class ArchiveCreate { Created, Exists, Failed };
// Creates a new day file (never over an existing one) holding the header and the counters, synced.
// A file that could not be written whole is removed again.
ArchiveCreate CreateArchiveFile(const std::filesystem::path& path, const ArchiveHeader& header,
                                const ArchiveCounters& counters);

// Overwrites bytes 500..531 of an existing file and syncs them; the header and records stay untouched.
// On success header receives the file's header as it stands (false when the file is shorter).
bool WriteArchiveCounters(const std::filesystem::path& path, const ArchiveCounters& counters,
                          ArchiveHeader* header);

// Reads a day file front to back in large chunks.
class ArchiveReader {
 public:
  // False when the file cannot be opened. A file shorter than the header and counters reads as zeros
  // there and holds no records.
  bool Open(const std::filesystem::path& path);
  const ArchiveHeader& Header() const { return header_; }
  const ArchiveCounters& Counters() const { return counters_; }
  // Whole records in the file; a trailing part of fewer than 64 bytes does not count.
  int64_t RecordCount() const { return records_; }
  int64_t TrailingBytes() const { return trailing_; }
  bool ShorterThanHeader() const { return shortHeader_; }
  // The next whole record, decoded; false at the end or on a read error.
  bool Next(StrikeRecord& r);
  bool ReadFailed() const { return readFailed_; }

 private:
  FileHandle file_;
  ArchiveHeader header_{};
  ArchiveCounters counters_{};
  int64_t records_ = 0;
  int64_t trailing_ = 0;
  int64_t next_ = 0;
  std::vector<uint8_t> chunk_;
  size_t chunkPos_ = 0;
  size_t chunkLen_ = 0;
  bool readFailed_ = false;
  bool shortHeader_ = false;
};

// Appends batches of records at the end of an existing day file.
class ArchiveAppender {
 public:
  // Opens the file. A file cut short inside its header gets a fresh header and the counters; a file
  // that ends in part of a record (a crash during a write) is cut back to its last whole record so
  // that new records stay at 532 + 64 x k. repairNote then says what was done, for the log.
  bool Open(const std::filesystem::path& path, const ArchiveCounters& counters, std::string& repairNote);
  int64_t End() const { return end_; }
  // Writes the batch at the end and, when sync is set, pushes it to the disk (also an empty batch, so
  // that records appended unsynced before become durable). On failure the file is cut back to where
  // the batch started and false is returned. landedRecords tells how many whole records of the batch
  // are in the file all the same (read back and compared): a cut back that fails leaves them there,
  // and they must count as saved or a retry would write them twice.
  bool Append(const uint8_t* data, size_t size, bool sync, size_t& landedRecords);
  bool Close();

 private:
  FileHandle file_;
  int64_t end_ = 0;
  bool broken_ = false;  // a failed cut back left bytes behind end_: no more appends through this handle
};
