#pragma once
#include <QObject>
#include <QSocketNotifier>

// Emits terminationRequested on the GUI thread when SIGTERM or SIGINT arrives.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  bool Active() const { return notifier_ != nullptr; }

 signals:
  void terminationRequested(int signalNumber);

 private:
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};
