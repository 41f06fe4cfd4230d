#pragma once
#include <QLocale>

namespace zvtest {

// The program's default locale for the life of the object, as if the desktop were set to it.
class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(old_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale old_;
};

}  // namespace zvtest
