#include "display/locale_time_text.h"

#include <QLocale>
#include <QTime>

QString LocaleTimeText(uint32_t t) {
  if (t >= 86400) t = 86399;
  const QLocale locale;
  // The long format is the one that carries seconds; the time zone it may add means nothing for an
  // archive's time of day.
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  format = format.trimmed();
  const QTime time(static_cast<int>(t / 3600), static_cast<int>(t % 3600 / 60), static_cast<int>(t % 60));
  return locale.toString(time, format);
}
