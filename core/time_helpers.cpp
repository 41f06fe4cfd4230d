#include "core/time_helpers.h"

#include "platform/clock.h"

uint32_t TimeOfDay(const Clock& clock, bool inMilliseconds) {
  LocalTime t = clock.Now();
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
  return earlier > later ? later + 86400u - earlier : later - earlier;
}

uint32_t SecondsSince(const Clock& clock, uint32_t stamp) { return SecondsBetween(TimeOfDay(clock, false), stamp); }

uint32_t MillisecondsSince(const Clock& clock, uint32_t stampMs) {
  uint32_t now = TimeOfDay(clock, true);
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
  LocalTime now = clock.Now();
  if (year == now.year && month == now.month && day == now.day) {
    // A stamp later than now on today's date means the clock was set back: the record is new, not a
    // day old, so it is neither purged nor drawn as old.
    uint32_t t = TimeOfDay(clock, false);
    return stamp > t ? 0 : t - stamp;
  }
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
  int64_t days = DaysFromCivil(now.year, now.month, now.day) - DaysFromCivil(year, month, day);
  if (days < 0) return 0;
  int64_t age = days * 86400 + TimeOfDay(clock, false) - static_cast<int64_t>(stamp);
  if (age < 0) return 0;
  if (age > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(age);
}

bool StrikeStampImpossible(const Clock& clock, uint32_t stamp, int day, int month, int year) {
  if (stamp >= 86400u || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return true;
  LocalTime now = clock.Now();
  int64_t ahead = (DaysFromCivil(year, month, day) - DaysFromCivil(now.year, now.month, now.day)) * 86400 +
                  static_cast<int64_t>(stamp) - TimeOfDay(clock, false);
  return ahead > 86400;
}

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
  tm.tm_isdst = -1;
  return tm;
}
