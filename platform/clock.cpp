#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <sys/time.h>

LocalTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The tick reads the clock several times every 15 ms; the calendar time is worked out once a second
  // (per thread: the graph and sound threads read it too).
  thread_local time_t convertedSecond = -1;
  thread_local tm local{};
  if (ts.tv_sec != convertedSecond) {
    localtime_r(&ts.tv_sec, &local);
    convertedSecond = ts.tv_sec;
  }
  LocalTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second still belongs to the same minute
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

uint64_t SystemClock::MonotonicMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const SystemClock& SystemClock::Instance() {
  static const SystemClock clock;
  return clock;
}

int64_t DaysFromCivil(int year, int month, int day) {
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

LocalTime FakeClock::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

uint64_t FakeClock::MonotonicMs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return monotonic_;
}

void FakeClock::Set(const LocalTime& t) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_ = t;
}

void FakeClock::SetTime(int hour, int minute, int second, int millisecond) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_.hour = hour;
  now_.minute = minute;
  now_.second = second;
  now_.millisecond = millisecond;
}

void FakeClock::SetDate(int year, int month, int day) {
  std::lock_guard<std::mutex> lock(mutex_);
  now_.year = year;
  now_.month = month;
  now_.day = day;
}

void FakeClock::StepWallClockMs(int64_t deltaMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  int64_t days = DaysFromCivil(now_.year, now_.month, now_.day);
  int64_t ms = ((now_.hour * 60 + now_.minute) * 60 + now_.second) * 1000LL + now_.millisecond + deltaMs;
  int64_t dayShift = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  ms -= dayShift * 86400000;
  CivilFromDays(days + dayShift, now_.year, now_.month, now_.day);
  now_.hour = static_cast<int>(ms / 3600000);
  now_.minute = static_cast<int>(ms / 60000 % 60);
  now_.second = static_cast<int>(ms / 1000 % 60);
  now_.millisecond = static_cast<int>(ms % 1000);
}

void FakeClock::AdvanceMs(int64_t deltaMs) {
  StepWallClockMs(deltaMs);
  std::lock_guard<std::mutex> lock(mutex_);
  if (deltaMs > 0) monotonic_ += static_cast<uint64_t>(deltaMs);
}

namespace {
// The zone's standard offset in seconds in the year of t: the smaller of January's and July's, as
// daylight saving only ever moves the clock forward from it.
long StandardOffsetSeconds(time_t t) {
  tm local{};
  localtime_r(&t, &local);
  long offsets[2];
  int months[2] = {0, 6};
  for (int i = 0; i < 2; ++i) {
    tm probe{};
    probe.tm_year = local.tm_year;
    probe.tm_mon = months[i];
    probe.tm_mday = 1;
    probe.tm_hour = 12;
    probe.tm_isdst = -1;
    time_t when = mktime(&probe);
    tm back{};
    localtime_r(&when, &back);
    offsets[i] = back.tm_gmtoff;
  }
  return offsets[0] < offsets[1] ? offsets[0] : offsets[1];
}
}  // namespace

double LocalStandardUtcOffsetHours() { return static_cast<double>(StandardOffsetSeconds(time(nullptr))) / 3600.0; }

bool LocalDaylightSavingAt(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  tm local{};
  if (!localtime_r(&t, &local)) return false;
  // Not tm_isdst: zones whose summer time is their standard time (Irish time) flag the winter as the
  // "daylight" part of the year. Summer time is simply a clock ahead of the zone's standard offset.
  return local.tm_gmtoff > StandardOffsetSeconds(t);
}

bool LocalDaylightSavingNow() { return LocalDaylightSavingAt(static_cast<int64_t>(time(nullptr))); }
