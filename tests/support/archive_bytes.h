#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_file.h"

namespace zvtest {

// A day file's bytes: the header, the counters and the records, as the archive writes them.
inline std::string ArchiveBytes(const std::vector<StrikeRecord>& records, const ArchiveCounters& counters = {}) {
  std::string bytes(static_cast<size_t>(kArchiveRecordsOffset + kArchiveRecordSize * records.size()), '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeArchiveHeader(NewArchiveHeader(), out);
  EncodeArchiveCounters(counters, out + kArchiveHeaderSize);
  for (size_t i = 0; i < records.size(); ++i) EncodeArchiveRecord(records[i], out + kArchiveRecordsOffset + 64 * i);
  return bytes;
}

// A strike (type, polarity) or, with type -1, a noise record, stamped on 4 July 2026.
inline StrikeRecord ArchiveRecord(uint32_t tstamp, int32_t km, double bearing, int16_t type = 0, int16_t pol = 1) {
  StrikeRecord r{};
  const bool noise = type < 0;
  r.BearingMeasured = r.BearingCorrected = noise ? -1.0 : bearing;
  r.Tstamp = tstamp;
  r.TstampMs = tstamp * 1000u;
  r.DistanceMeasured = r.DistanceCorrected = noise ? -1 : km;
  r.StrikeType = type;
  r.Polarity = noise ? int16_t{-1} : pol;
  r.Year = 2026;
  r.Month = 7;
  r.Day = 4;
  return r;
}

}  // namespace zvtest
