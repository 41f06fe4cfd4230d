/*
 * Encodes and decodes the day file's 532-byte prefix (a 500-byte header, then eight 32-bit
 * counters) and its 64-byte records, and does the file work built on them. CreateArchiveFile
 * writes a new file's prefix and WriteArchiveCounters rewrites only the counters. ArchiveReader
 * streams whole records in chunks, and ArchiveAppender first repairs a short or ragged file end in
 * Open, then appends batches at end_. CheckLoadedRecord screens each record read back before it is
 * used. Every 32-bit value goes through PutU32/GetU32, so the byte order in the file does not
 * depend on the host.
 */
#include "archive/archive_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutU32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
         static_cast<uint32_t>(in[3]) << 24;
}

// out is filled at 0..499 with the header and at 500..531 with the counters.
void EncodePrefix(const ArchiveHeader& header, const ArchiveCounters& counters, uint8_t out[532]) {
  EncodeArchiveHeader(header, out);
  EncodeArchiveCounters(counters, out + kArchiveHeaderSize);
}

// At 64 bytes a record, one chunk read asks for at most 262144 bytes.
constexpr size_t kChunkRecords = 4096;
}  // namespace

ArchiveHeader NewArchiveHeader() {
  ArchiveHeader h{};
  // The terminator is copied too; the rest of the 480 bytes stays zero from h{}, and the text must
  // stay under 480 characters.
  std::memcpy(h.VersionText, kArchiveVersionText, std::strlen(kArchiveVersionText) + 1);
  h.HeaderCode = kArchiveHeaderCode;
  return h;
}

void EncodeArchiveHeader(const ArchiveHeader& h, uint8_t out[500]) {
  // All 480 bytes go out, so anything after the terminator in a loaded header is written back
  // unchanged.
  std::memcpy(out, h.VersionText, sizeof(h.VersionText));
  PutU32(out + 480, h.HeaderCode);
  std::memcpy(out + 484, h.reserved484, sizeof(h.reserved484));
}

ArchiveHeader DecodeArchiveHeader(const uint8_t in[500]) {
  ArchiveHeader h{};
  std::memcpy(h.VersionText, in, sizeof(h.VersionText));
  h.HeaderCode = GetU32(in + 480);
  std::memcpy(h.reserved484, in + 484, sizeof(h.reserved484));
  return h;
}

void EncodeArchiveCounters(const ArchiveCounters& c, uint8_t out[32]) {
  // File order is CumICP then CumCGP then CumICN, matching the struct offsets, not the order the
  // counts are kept in elsewhere.
  const uint32_t words[8] = {c.CumStrikes, c.CumNoises, c.CumClose, c.CumICP,
                             c.CumCGP,     c.CumICN,    c.CumCGN,   c.CountersReserved};
  for (int i = 0; i < 8; ++i) PutU32(out + 4 * i, words[i]);
}

ArchiveCounters DecodeArchiveCounters(const uint8_t in[32]) {
  ArchiveCounters c{};
  c.CumStrikes = GetU32(in);
  c.CumNoises = GetU32(in + 4);
  c.CumClose = GetU32(in + 8);
  c.CumICP = GetU32(in + 12);
  c.CumCGP = GetU32(in + 16);
  c.CumICN = GetU32(in + 20);
  c.CumCGN = GetU32(in + 24);
  c.CountersReserved = GetU32(in + 28);
  return c;
}

std::string ArchiveDayName(int year, int month, int day) {
  char buf[32];
  // Fields are zero-padded, so a month of 3 becomes "03" and the name is always 12 characters for
  // four-digit years.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d.zrv", year, month, day);
  return buf;
}

std::string ArchivePartName(const std::string& dayName, int part) {
  // The last four characters are taken to be ".zrv": "X.zrv" with part 2 gives "X_2.zrv"; a name
  // under four characters is kept whole.
  std::string base = dayName.size() >= 4 ? dayName.substr(0, dayName.size() - 4) : dayName;
  return base + "_" + std::to_string(part) + ".zrv";
}

void EncodeArchiveRecord(const StrikeRecord& r, uint8_t out[64]) {
  StrikeRecord copy = r;
  // Only the copy is changed, so the ring's Saved flag stays as it was and the file bytes never
  // depend on save state.
  copy.Saved = 0;
  EncodeStrikeRecord(copy, out);
}

RecordCheck CheckLoadedRecord(StrikeRecord& r) {
  // Tstamp is seconds of the day, so 86400 or more cannot be a time of day.
  if (r.Tstamp >= 86400u) return RecordCheck::Rejected;
  if (!std::isfinite(r.BearingMeasured) || !std::isfinite(r.BearingCorrected)) return RecordCheck::Rejected;
  if (r.Month < 1 || r.Month > 12 || r.Day < 1 || r.Day > 31) return RecordCheck::Rejected;
  RecordCheck result = RecordCheck::Good;
  // A bad millisecond stamp is rebuilt from the seconds: Tstamp 3600 gives 3600000.
  if (r.TstampMs >= 86400000u) {
    r.TstampMs = r.Tstamp * 1000u;
    result = RecordCheck::Repaired;
  }
  bool noise = IsNoiseRecord(r);
  // Noise counts as known only with -1/-1; a strike counts as known when StrikeClassOf returns a
  // class of 0 or more.
  bool known = noise ? (r.StrikeType == -1 && r.Polarity == -1) : StrikeClassOf(r) >= 0;
  // A serial strike carries no class: -1/-1 on a strike is valid and stays.
  if (!known && !(r.StrikeType == -1 && r.Polarity == -1)) {
    r.StrikeType = -1;
    r.Polarity = -1;
    result = RecordCheck::Repaired;
  }
  return result;
}

ArchiveCreate CreateArchiveFile(const std::filesystem::path& path, const ArchiveHeader& header,
                                const ArchiveCounters& counters) {
  FileHandle file;
  // CreateExclusive never overwrites, so Exists lets the caller load the file that is there.
  switch (file.CreateExclusive(path)) {
    case FileHandle::Create::Exists:
      return ArchiveCreate::Exists;
    case FileHandle::Create::Failed:
      return ArchiveCreate::Failed;
    case FileHandle::Create::Created:
      break;
  }
  uint8_t prefix[kArchiveRecordsOffset];
  EncodePrefix(header, counters, prefix);
  bool ok = file.WriteAt(0, prefix, sizeof prefix) && file.Sync();
  // Close runs even after a failed write, and a failing close alone also fails the creation.
  ok = file.Close() && ok;
  if (!ok) {
    // A half-written prefix is not left behind to be read later as a day file.
    RemoveFile(path);
    return ArchiveCreate::Failed;
  }
  return ArchiveCreate::Created;
}

bool WriteArchiveCounters(const std::filesystem::path& path, const ArchiveCounters& counters,
                          ArchiveHeader* header) {
  FileHandle file;
  if (!file.OpenReadWrite(path)) return false;
  uint8_t head[kArchiveHeaderSize];
  // A file shorter than the header is left unchanged and false is returned.
  if (file.ReadAt(0, head, sizeof head) != kArchiveHeaderSize) return false;
  if (header) *header = DecodeArchiveHeader(head);
  uint8_t words[kArchiveCountersSize];
  EncodeArchiveCounters(counters, words);
  bool ok = file.WriteAt(kArchiveHeaderSize, words, sizeof words) && file.Sync();
  return file.Close() && ok;
}

bool ArchiveReader::Open(const std::filesystem::path& path) {
  // All state is reset first, so a reader whose Open failed yields no records.
  header_ = ArchiveHeader{};
  counters_ = ArchiveCounters{};
  records_ = trailing_ = next_ = 0;
  chunkPos_ = chunkLen_ = 0;
  readFailed_ = false;
  shortHeader_ = false;
  if (!file_.OpenRead(path)) return false;
  int64_t size = file_.Size();
  // Zero-filled, so bytes past the end of a short file decode as zeros.
  uint8_t prefix[kArchiveRecordsOffset] = {};
  int64_t got = file_.ReadAt(0, prefix, sizeof prefix);
  if (size < 0 || got < 0) {
    readFailed_ = true;
    return false;
  }
  shortHeader_ = size < kArchiveHeaderSize;
  header_ = DecodeArchiveHeader(prefix);
  counters_ = DecodeArchiveCounters(prefix + kArchiveHeaderSize);
  // Size 662 gives 130 bytes after the prefix: records_ 2, trailing_ 2.
  if (size > kArchiveRecordsOffset) {
    records_ = (size - kArchiveRecordsOffset) / kArchiveRecordSize;
    trailing_ = (size - kArchiveRecordsOffset) % kArchiveRecordSize;
  }
  chunk_.resize(kChunkRecords * kArchiveRecordSize);
  return true;
}

bool ArchiveReader::Next(StrikeRecord& r) {
  // A refill happens once no whole record is left in the current chunk.
  if (chunkPos_ + kArchiveRecordSize > chunkLen_) {
    int64_t left = records_ - next_;
    if (left <= 0 || !file_.IsOpen()) return false;
    size_t want = static_cast<size_t>(std::min<int64_t>(left, kChunkRecords)) * kArchiveRecordSize;
    int64_t got = file_.ReadAt(kArchiveRecordsOffset + next_ * kArchiveRecordSize, chunk_.data(), want);
    if (got < 0) readFailed_ = true;
    // The file may have shrunk since it was opened: only whole records count.
    chunkLen_ = got > 0 ? static_cast<size_t>(got) / kArchiveRecordSize * kArchiveRecordSize : 0;
    chunkPos_ = 0;
    if (chunkLen_ == 0) {
      // records_ drops to what was read, so every later call returns false at once.
      records_ = next_;
      return false;
    }
  }
  r = DecodeStrikeRecord(chunk_.data() + chunkPos_);
  chunkPos_ += kArchiveRecordSize;
  ++next_;
  return true;
}

bool ArchiveAppender::Open(const std::filesystem::path& path, const ArchiveCounters& counters,
                           std::string& repairNote) {
  repairNote.clear();
  end_ = 0;
  if (!file_.OpenReadWrite(path)) return false;
  int64_t size = file_.Size();
  if (size < 0) {
    file_.Close();
    return false;
  }
  if (size < kArchiveRecordsOffset) {
    // The header image in memory came from this short file: it gets a fresh one.
    uint8_t prefix[kArchiveRecordsOffset];
    EncodePrefix(NewArchiveHeader(), counters, prefix);
    if (!file_.WriteAt(0, prefix, sizeof prefix) || !file_.Truncate(kArchiveRecordsOffset) || !file_.Sync()) {
      file_.Close();
      return false;
    }
    repairNote = "header was cut short at " + std::to_string(size) + " bytes and has been rewritten";
    size = kArchiveRecordsOffset;
  }
  // Size 734 leaves 202 bytes after the prefix: partial is 10 and the file is cut to 724.
  int64_t partial = (size - kArchiveRecordsOffset) % kArchiveRecordSize;
  if (partial != 0) {
    if (!file_.Truncate(size - partial) || !file_.Sync()) {
      file_.Close();
      return false;
    }
    repairNote = "cut off a partial record of " + std::to_string(partial) + " bytes at offset " +
                 std::to_string(size - partial);
    size -= partial;
  }
  end_ = size;
  return true;
}

bool ArchiveAppender::Append(const uint8_t* data, size_t size, bool sync, size_t& landedRecords) {
  landedRecords = 0;
  if (!file_.IsOpen() || broken_) return false;
  // An empty batch only makes earlier unsynced appends durable.
  if (size == 0) return !sync || file_.Sync();
  if (file_.WriteAt(end_, data, size) && (!sync || file_.Sync())) {
    end_ += static_cast<int64_t>(size);
    // The batch is expected to hold whole 64-byte records.
    landedRecords = size / kArchiveRecordSize;
    return true;
  }
  // Leave no part of a failed batch behind; the records stay unsaved in the ring.
  if (file_.Truncate(end_)) return false;
  // The cut back failed too: whatever reached the file stays. Whole records that are there, byte for
  // byte, count as written; this handle appends no more (the next open cuts off a partial record).
  broken_ = true;
  std::vector<uint8_t> back(size);
  int64_t got = file_.ReadAt(end_, back.data(), size);
  // Nothing readable back: no record counts as landed and broken_ stays set.
  if (got <= 0) return false;
  size_t same = 0;
  // Records are compared from the batch start until the first mismatch: 150 bytes read with two
  // matching records gives landedRecords 2 and end_ moved by 128.
  while (same + kArchiveRecordSize <= static_cast<size_t>(got) &&
         std::memcmp(back.data() + same, data + same, kArchiveRecordSize) == 0)
    same += kArchiveRecordSize;
  landedRecords = same / kArchiveRecordSize;
  end_ += static_cast<int64_t>(same);
  return false;
}

bool ArchiveAppender::Close() { return file_.Close(); }
