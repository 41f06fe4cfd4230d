#pragma once
#include <QString>
#include <cstdint>

// A time of day (seconds since midnight, taken modulo a day) in the locale's short time format, as
// the desktop shows times; the format decides whether seconds show.
QString LocaleShortTime(uint32_t secondsOfDay);

// A time of day (seconds; 86400 and above taken as the last second) in the locale's time format with
// its seconds, as the replay forms show their times.
QString LocaleTimeText(uint32_t secondsOfDay);
