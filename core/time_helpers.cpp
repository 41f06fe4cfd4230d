/*
 * Provides time-of-day readings, elapsed times that wrap at midnight, calendar checks and strike
 * ages. Elapsed times assume the earlier stamp is less than a day back and add a day when it reads
 * later than now. Strike ages compare DaysFromCivil day counts against one clock reading held in a
 * StrikeAgeReckoner.
 */
#include "core/time_helpers.h"

#include "platform/clock.h"

uint32_t TimeOfDay(const Clock& clock, bool inMilliseconds) { return TimeOfDay(clock.Now(), inMilliseconds); }

uint32_t TimeOfDay(const LocalTime& t, bool inMilliseconds) {
  uint32_t s = static_cast<uint32_t>(t.hour * 3600 + t.minute * 60 + t.second);
  return inMilliseconds ? s * 1000u + static_cast<uint32_t>(t.millisecond) : s;
}

void SplitSecondsOfDay(uint32_t seconds, uint16_t& hours, uint16_t& minutes, uint16_t& secs) {
  hours = static_cast<uint16_t>(seconds / 3600);
  uint32_t rest = seconds % 3600;
  minutes = static_cast<uint16_t>(rest / 60);
  secs = static_cast<uint16_t>(rest % 60);
}

uint32_t SecondsBetween(uint32_t later, uint32_t earlier) {
  // An earlier stamp that reads later than now is taken as yesterday's: later 100 with earlier
  // 86300 gives 100 + 86400 - 86300 = 200.
  return earlier > later ? later + 86400u - earlier : later - earlier;
}

uint32_t SecondsSince(const Clock& clock, uint32_t stamp) { return SecondsBetween(TimeOfDay(clock, false), stamp); }

uint32_t MillisecondsSince(const Clock& clock, uint32_t stampMs) {
  uint32_t now = TimeOfDay(clock, true);
  // Works the same way in milliseconds, with a day of 86400000.
  return stampMs > now ? now + 86400000u - stampMs : now - stampMs;
}

void CurrentDate(const Clock& clock, int16_t& year, int16_t& month, int16_t& day) {
  LocalTime t = clock.Now();
  year = static_cast<int16_t>(t.year);
  month = static_cast<int16_t>(t.month);
  day = static_cast<int16_t>(t.day);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

uint32_t StrikeAgeSeconds(const Clock& clock, uint32_t stamp, int day, int month, int year) {
  return StrikeAgeReckoner(clock.Now()).Age(stamp, day, month, year);
}

StrikeAgeReckoner::StrikeAgeReckoner(const LocalTime& now)
    : nowYear_(now.year),
      nowMonth_(now.month),
      nowDay_(now.day),
      nowDays_(DaysFromCivil(now.year, now.month, now.day)),
      nowSeconds_(static_cast<uint32_t>(now.hour * 3600 + now.minute * 60 + now.second)),
      lastYear_(now.year),
      lastMonth_(now.month),
      lastDay_(now.day) {}

void StrikeAgeReckoner::SetDate(int year, int month, int day) {
  lastYear_ = year;
  lastMonth_ = month;
  lastDay_ = day;
  if (year == nowYear_ && month == nowMonth_ && day == nowDay_) {
    lastDaysBack_ = 0;
  } else if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    lastDaysBack_ = -1;
  } else {
    lastDaysBack_ = nowDays_ - DaysFromCivil(year, month, day);
    // A date after today also gives -1.
    if (lastDaysBack_ < 0) lastDaysBack_ = -1;
  }
}

bool StrikeStampImpossible(const Clock& clock, uint32_t stamp, int day, int month, int year) {
  // Fields out of range count as impossible before any day arithmetic.
  if (stamp >= 86400u || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return true;
  LocalTime now = clock.Now();
  // This is the signed distance in seconds from now to the stamp. A stamp at 100 s tomorrow with
  // now at 86300 s is 86400 + 100 - 86300 = 200 s ahead, so it is possible; only more than 86400 s
  // ahead is not.
  int64_t ahead = (DaysFromCivil(year, month, day) - DaysFromCivil(now.year, now.month, now.day)) * 86400 +
                  static_cast<int64_t>(stamp) - TimeOfDay(clock, false);
  return ahead > 86400;
}

// Divides in 64 bits before any narrowing. TickCount57 then truncates, so its value wraps where
// the wide one does not.
uint64_t TickCount57Wide(const Clock& clock) { return clock.MonotonicMs() / 57; }

uint32_t TickCount57(const Clock& clock) { return static_cast<uint32_t>(TickCount57Wide(clock)); }

std::tm TmOf(const LocalTime& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // -1 leaves daylight saving for mktime to decide.
  tm.tm_isdst = -1;
  return tm;
}
