// A day file as a crash, a full disk or another program may leave it: header, counters, records and a
// torn tail. It is loaded into the strike ring as at start-up, then opened for appending, which must cut
// it back to whole records without touching any record before the tear.
#include <string>

#include "archive/archive_file.h"
#include "core/zarvane_state.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZarvaneState& state = zvfuzz::State();
  std::filesystem::path path = zvfuzz::WriteInput(data, size, state.ArchiveName);
  int32_t bearing = 0, distance = 0;
  state.LoadStrikeData(bearing, distance);

  ArchiveReader reader;
  if (!reader.Open(path)) zvfuzz::Fail("day file does not open");
  StrikeRecord r;
  int64_t seen = 0;
  while (reader.Next(r)) {
    CheckLoadedRecord(r);
    ++seen;
  }
  if (seen != reader.RecordCount()) zvfuzz::Fail("record count");

  std::string note;
  ArchiveAppender appender;
  if (appender.Open(path, ArchiveCounters{}, note)) {
    appender.Close();
    std::string after = zvfuzz::ReadAll(path);
    if (after.size() < static_cast<size_t>(kArchiveRecordsOffset) ||
        (after.size() - kArchiveRecordsOffset) % kArchiveRecordSize != 0)
      zvfuzz::Fail("appender left a torn file");
    // Whole records already in the file stay byte for byte.
    if (size >= static_cast<size_t>(kArchiveRecordsOffset) &&
        after.compare(kArchiveRecordsOffset, std::string::npos,
                      reinterpret_cast<const char*>(data) + kArchiveRecordsOffset,
                      after.size() - kArchiveRecordsOffset) != 0)
      zvfuzz::Fail("appender changed a stored record");
  }
  return 0;
}
