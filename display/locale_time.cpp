#include "display/locale_time.h"

#include <QLocale>
#include <QTime>

QString LocaleShortTime(uint32_t secondsOfDay) {
  const uint32_t s = secondsOfDay % 86400;
  const QTime time(static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
  return QLocale().toString(time, QLocale::ShortFormat);
}
