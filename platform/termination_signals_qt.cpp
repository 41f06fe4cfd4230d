#include "platform/termination_signals_qt.h"

#include "platform/termination_signals.h"
#include "platform/watch_thread_qt.h"

TerminationSignals::TerminationSignals(QObject* parent, WatchThread* watch)
    : QObject(parent), fd_(InstallTerminationPipe()), watch_(watch) {
  if (fd_ < 0) return;
  auto watchPipe = [this] {
    // No parent: on the watch thread the notifier cannot be this object's child. It drains the pipe
    // where it fires, or it would fire again until the GUI thread got round to it.
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
      int sig = DrainTerminationPipe(fd_);
      if (sig != 0) emit terminationRequested(sig);
    });
  };
  WatchThread::RunOn(watch_, watchPipe);
}

TerminationSignals::~TerminationSignals() {
  QSocketNotifier* notifier = notifier_;
  notifier_ = nullptr;
  if (notifier == nullptr) return;
  WatchThread::RunOn(watch_, [notifier] { delete notifier; });
}
