/*
 * Runs functions on a dedicated Qt thread through an anchor object moved onto it.
 */
#include "platform/watch_thread_qt.h"

#include <QObject>

WatchThread::WatchThread() : anchor_(new QObject) {
  thread_.setObjectName("watch");
  anchor_->moveToThread(&thread_);
  thread_.start();
}

WatchThread::~WatchThread() {
  thread_.quit();
  thread_.wait();
  delete anchor_;
}

void WatchThread::Run(const std::function<void()>& fn) {
  // A blocking queued call from the thread itself, or to a stopped thread, would never return, so
  // fn runs directly.
  if (!thread_.isRunning() || QThread::currentThread() == &thread_) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(anchor_, fn, Qt::BlockingQueuedConnection);
}

void WatchThread::RunOn(WatchThread* watch, const std::function<void()>& fn) {
  if (watch != nullptr) {
    watch->Run(fn);
  } else {
    fn();
  }
}
