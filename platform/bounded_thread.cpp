/*
 * Runs a body on a std::thread that signals its end through a shared mutex, condition variable and
 * flag. JoinFor can then wait with a time limit and join only after the body has returned. The
 * destructor waits kDefaultJoinMs and detaches a thread that is still running.
 */
#include "platform/bounded_thread.h"

#include <chrono>

BoundedThread::BoundedThread(std::function<void()> body) : shared_(std::make_shared<Shared>()) {
  // The shared block outlives this object, so a detached body can still report its end safely.
  thread_ = std::thread([shared = shared_, body = std::move(body)] {
    body();
    std::lock_guard<std::mutex> lock(shared->mutex);
    shared->finished = true;
    shared->done.notify_all();
  });
  id_ = thread_.get_id();
}

BoundedThread::~BoundedThread() {
  if (thread_.joinable() && !JoinFor(kDefaultJoinMs)) thread_.detach();
}

bool BoundedThread::Finished() const {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  return shared_->finished;
}

bool BoundedThread::JoinFor(int timeoutMs) {
  if (!thread_.joinable()) return true;
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    // A negative timeout counts as zero, which only checks the flag once.
    if (!shared_->done.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                                [this] { return shared_->finished; }))
      return false;
  }
  // The flag was seen set, so the body has returned and this join finishes quickly.
  thread_.join();
  return true;
}
