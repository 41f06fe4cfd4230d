#include "platform/termination_signals_qt.h"

#include "platform/termination_signals.h"

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), fd_(InstallTerminationPipe()) {
  if (fd_ < 0) return;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    int sig = DrainTerminationPipe(fd_);
    if (sig != 0) emit terminationRequested(sig);
  });
}
