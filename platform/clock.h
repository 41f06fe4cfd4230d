#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

// Local wall-clock reading, the form every time decision of the program starts from.
struct LocalTime {
  int year = 2000;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The program's one source of time. Injected everywhere so that tests drive time instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  // Milliseconds from an arbitrary start, never stepping back; 64-bit so it never wraps.
  virtual uint64_t MonotonicMs() const = 0;
};

class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
  uint64_t MonotonicMs() const override;
  static const SystemClock& Instance();
};

// A settable clock for tests. Advancing moves both the wall clock and the monotonic count.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(const LocalTime& t) : now_(t) {}
  LocalTime Now() const override;
  uint64_t MonotonicMs() const override;
  void Set(const LocalTime& t);
  void SetTime(int hour, int minute, int second, int millisecond = 0);
  void SetDate(int year, int month, int day);
  // Moves the wall clock alone, as when the user or NTP steps it (the monotonic count stays).
  void StepWallClockMs(int64_t deltaMs);
  void AdvanceMs(int64_t deltaMs);
  void AdvanceSeconds(int64_t s) { AdvanceMs(s * 1000); }

 private:
  mutable std::mutex mutex_;
  LocalTime now_;
  uint64_t monotonic_ = 1000000;
};

// Days since 1970-01-01 of a Gregorian date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

// The local time zone's offset from UTC in hours without daylight saving (east positive).
double LocalStandardUtcOffsetHours();

// Whether the local time zone is on daylight saving time now, or at a moment: its clock runs ahead of
// its standard offset.
bool LocalDaylightSavingNow();
bool LocalDaylightSavingAt(int64_t unixSeconds);
