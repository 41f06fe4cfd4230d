#pragma once
#include <cstdint>
#include <ctime>

class Clock;
struct LocalTime;

// Local time of the day, and elapsed times with a wrap at midnight. All read the injected clock.
uint32_t TimeOfDay(const Clock& clock, bool inMilliseconds);
uint32_t TimeOfDay(const LocalTime& t, bool inMilliseconds);
void SplitSecondsOfDay(uint32_t seconds, uint16_t& hours, uint16_t& minutes, uint16_t& secs);
uint32_t SecondsSince(const Clock& clock, uint32_t stamp);
uint32_t SecondsBetween(uint32_t later, uint32_t earlier);
uint32_t MillisecondsSince(const Clock& clock, uint32_t stampMs);
void CurrentDate(const Clock& clock, int16_t& year, int16_t& month, int16_t& day);
// Age of a record stamped with a time of day and a date, by the Gregorian calendar.
// A date or a stamp after now (a clock set back) gives 0; an impossible date gives 0 as well.
uint32_t StrikeAgeSeconds(const Clock& clock, uint32_t stamp, int day, int month, int year);
// The same ages against one reading of the clock, for a loop over many records: the day count of the
// last date asked for is kept, since records come in date order.
class StrikeAgeReckoner {
 public:
  explicit StrikeAgeReckoner(const LocalTime& now);
  uint32_t Age(uint32_t stamp, int day, int month, int year) {
    if (year != lastYear_ || month != lastMonth_ || day != lastDay_) SetDate(year, month, day);
    if (lastDaysBack_ < 0) return 0;
    // A stamp later than now on today's date means the clock was set back: the record is new, not a
    // day old, so it is neither purged nor drawn as old.
    const int64_t age = lastDaysBack_ * 86400 + nowSeconds_ - static_cast<int64_t>(stamp);
    if (age < 0) return 0;
    if (age > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(age);
  }

 private:
  void SetDate(int year, int month, int day);
  int nowYear_, nowMonth_, nowDay_;
  int64_t nowDays_;
  uint32_t nowSeconds_;
  int lastYear_ = 0, lastMonth_ = 0, lastDay_ = 0;
  int64_t lastDaysBack_ = 0;  // days from that date to now; -1 for a date after now or no date at all
};
// True for a stamp that no clock could have written: an impossible date or time of day, or one more
// than a day after now (a clock set back an hour is still less than a day ahead).
bool StrikeStampImpossible(const Clock& clock, uint32_t stamp, int day, int month, int year);
// Base tick of the rate counters: 57 ms units of a monotonic clock.
uint32_t TickCount57(const Clock& clock);
// The same tick in 64 bits, which never wraps.
uint64_t TickCount57Wide(const Clock& clock);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// The C library's broken-down form of a local time (daylight saving left to the library).
std::tm TmOf(const LocalTime& t);
