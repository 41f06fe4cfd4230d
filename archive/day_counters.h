#pragma once
#include <cstdint>
#include <string>

#include "archive/archive_file.h"
#include "core/strike_record.h"

// The day's counters as the records of a day file tell them. The strike and noise events count each
// stored record once; a record read back (or still waiting in the ring) counts the same way, so the
// header can be checked against the records and kept from claiming records that never landed.
struct DayCounterRule {
  double plotScale = 1.0;     // a close strike is one whose corrected distance x plotScale ...
  int64_t closeRange = 0;     // ... truncated, is at most this many km
  bool countNoise = true;     // false when noise records are not archived by choice
};

// Adds what one record counts: a noise record one noise; a strike one strike, its class when it has one
// and a close strike when it lies within the close range.
void CountRecord(const StrikeRecord& r, const DayCounterRule& rule, ArchiveCounters& c);

// from minus what, each counter held at 0; CountersReserved stays.
void SubtractCounters(ArchiveCounters& from, const ArchiveCounters& what);
// to plus what, each counter held at its largest value; CountersReserved stays.
void AddCounters(ArchiveCounters& to, const ArchiveCounters& what);

// Raises every counter of c that is below the same counter of records; never lowers one. Returns the
// raised counters as "CumStrikes 100 -> 2127, ..." for the log, empty when none lagged.
std::string RaiseCountersTo(ArchiveCounters& c, const ArchiveCounters& records);
