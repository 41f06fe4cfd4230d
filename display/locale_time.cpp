#include "display/locale_time.h"

#include <QLocale>
#include <QTime>

namespace {
QTime TimeOfDay(uint32_t s) {
  return QTime(static_cast<int>(s / 3600), static_cast<int>(s % 3600 / 60), static_cast<int>(s % 60));
}
}  // namespace

QString LocaleShortTime(uint32_t secondsOfDay) {
  return QLocale().toString(TimeOfDay(secondsOfDay % 86400), QLocale::ShortFormat);
}

QString LocaleTimeText(uint32_t t) {
  if (t >= 86400) t = 86399;
  const QLocale locale;
  // The long format is the one that carries seconds; the time zone it may add means nothing for an
  // archive's time of day.
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  format = format.trimmed();
  return locale.toString(TimeOfDay(t), format);
}
