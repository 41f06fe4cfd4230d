#pragma once
#include <QString>
#include <cstdint>

// A time of day (seconds; 86400 and above taken as the last second) in the locale's time format with
// its seconds, as the replay forms show their times.
QString LocaleTimeText(uint32_t secondsOfDay);
