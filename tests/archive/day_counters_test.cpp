#include <gtest/gtest.h>

#include "archive/day_counters.h"

namespace {

// A counter behind its records is raised to them, by one as by thousands, and the log text names it;
// one at or above its records stays (noise not archived, parts moved away).
TEST(DayCounters, RaisedToTheirRecordsWheneverTheyLagAndNeverLowered) {
  struct Case {
    uint32_t counter, records, want;
    const char* said;
  } const cases[] = {
      {4, 5, 5, "CumClose 4 -> 5"},
      {0, 2127, 2127, "CumClose 0 -> 2127"},
      {5, 5, 5, ""},
      {7, 5, 7, ""},
  };
  for (const Case& c : cases) {
    ArchiveCounters counters{}, records{};
    counters.CumClose = c.counter;
    records.CumClose = c.records;
    EXPECT_EQ(RaiseCountersTo(counters, records), c.said) << c.counter << " against " << c.records;
    EXPECT_EQ(counters.CumClose, c.want) << c.counter << " against " << c.records;
  }
}

}  // namespace
