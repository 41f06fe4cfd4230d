/*
 * Keeps the day's counters in step with the stored records. CountRecord adds one record to a
 * counter set, and AddCounters and SubtractCounters combine two whole sets. RaiseCountersTo lifts
 * header counters to what the records show and reports each change. The three set operations walk
 * kFields, so they touch only the seven counters listed there. All arithmetic saturates:
 * increments and sums stop at UINT32_MAX, and differences stop at 0.
 */
#include "archive/day_counters.h"

#include "core/rounding.h"

namespace {
// The counters in file order with their names; CountersReserved is not a count.
struct Field {
  const char* name;
  uint32_t ArchiveCounters::*member;
};
// This order sets the order of names in RaiseCountersTo's log string. A counter missing here is
// skipped by every set operation.
constexpr Field kFields[] = {
    {"CumStrikes", &ArchiveCounters::CumStrikes}, {"CumNoises", &ArchiveCounters::CumNoises},
    {"CumClose", &ArchiveCounters::CumClose},     {"CumICP", &ArchiveCounters::CumICP},
    {"CumCGP", &ArchiveCounters::CumCGP},         {"CumICN", &ArchiveCounters::CumICN},
    {"CumCGN", &ArchiveCounters::CumCGN},
};

// A counter already at UINT32_MAX stays there instead of wrapping to 0.
void Bump(uint32_t& v) {
  if (v != UINT32_MAX) ++v;
}
}  // namespace

void CountRecord(const StrikeRecord& r, const DayCounterRule& rule, ArchiveCounters& c) {
  if (IsNoiseRecord(r)) {
    if (rule.countNoise) Bump(c.CumNoises);
    return;
  }
  // Every non-noise record counts as a strike, with or without a class. For example, a corrected
  // distance of 25 with plotScale 0.5 gives 12.5, truncated to 12, so it is close when closeRange
  // is 12.
  Bump(c.CumStrikes);
  // The same test as the strike event's: the corrected distance as shown, truncated.
  if (static_cast<int64_t>(TruncToInt(r.DistanceCorrected * rule.plotScale)) <= rule.closeRange) Bump(c.CumClose);
  // Classes 0 to 3 map to CGP, CGN, ICP and ICN, in that order.
  switch (StrikeClassOf(r)) {
    case 0: Bump(c.CumCGP); break;
    case 1: Bump(c.CumCGN); break;
    case 2: Bump(c.CumICP); break;
    case 3: Bump(c.CumICN); break;
    default: break;  // a serial strike carries no class and counts in none
  }
}

void SubtractCounters(ArchiveCounters& from, const ArchiveCounters& what) {
  for (const Field& f : kFields) {
    uint32_t& v = from.*f.member;
    uint32_t w = what.*f.member;
    // Each counter clamps at 0: 5 minus 8 gives 0, not a wrapped value.
    v = v > w ? v - w : 0;
  }
}

void AddCounters(ArchiveCounters& to, const ArchiveCounters& what) {
  for (const Field& f : kFields) {
    uint32_t& v = to.*f.member;
    uint32_t w = what.*f.member;
    // The test is written against UINT32_MAX - v so it cannot wrap itself: v = UINT32_MAX - 1 plus
    // w = 5 gives UINT32_MAX.
    v = w > UINT32_MAX - v ? UINT32_MAX : v + w;
  }
}

std::string RaiseCountersTo(ArchiveCounters& c, const ArchiveCounters& records) {
  std::string raised;
  for (const Field& f : kFields) {
    uint32_t& v = c.*f.member;
    uint32_t want = records.*f.member;
    // With CumStrikes 100 in c and 2127 in records, it becomes 2127 and "CumStrikes 100 -> 2127"
    // is logged; equal or higher counters are left alone.
    if (v >= want) continue;
    if (!raised.empty()) raised += ", ";
    raised += std::string(f.name) + " " + std::to_string(v) + " -> " + std::to_string(want);
    v = want;
  }
  return raised;
}
