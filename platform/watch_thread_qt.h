#pragma once
#include <QThread>
#include <functional>

class QObject;

// A thread whose event loop waits on the descriptors that seldom have anything to say: the termination
// pipe and the restore sockets. The GUI thread's loop wakes 66 times a second for the main tick and asks
// the kernel about every descriptor it watches at each wake-up; watched here, they cost it nothing.
// Objects placed on the thread must be gone before it is: their owners delete them through Run.
class WatchThread {
 public:
  WatchThread();
  ~WatchThread();
  WatchThread(const WatchThread&) = delete;
  WatchThread& operator=(const WatchThread&) = delete;

  // Runs fn on the watch thread and returns once it ran; runs it on the caller's thread when the watch
  // thread is not running (it never started, or it ended).
  void Run(const std::function<void()>& fn);
  // Runs fn on watch when one is given, else here.
  static void RunOn(WatchThread* watch, const std::function<void()>& fn);

 private:
  QThread thread_;
  QObject* anchor_;  // lives on the thread: the receiver of what Run hands over
};
