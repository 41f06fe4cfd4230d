#pragma once
#include <QObject>
#include <QSocketNotifier>

class WatchThread;

// Emits terminationRequested on the GUI thread when SIGTERM, SIGINT or SIGHUP arrives. Given a watch thread,
// the pipe is watched there and the signal reaches the GUI thread's receivers queued.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr, WatchThread* watch = nullptr);
  ~TerminationSignals() override;
  bool Active() const { return notifier_ != nullptr; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  int fd_ = -1;
  WatchThread* watch_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
};
