#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// A thread that can be joined with a time limit. Shutdown must never hang on a stuck worker: when the
// wait runs out the thread is left to end with the process.
class BoundedThread {
 public:
  explicit BoundedThread(std::function<void()> body);
  ~BoundedThread();
  BoundedThread(const BoundedThread&) = delete;
  BoundedThread& operator=(const BoundedThread&) = delete;

  bool Finished() const;
  // Waits up to timeoutMs for the body to return and joins it. true when joined.
  bool JoinFor(int timeoutMs);
  std::thread::id Id() const { return id_; }

  static constexpr int kDefaultJoinMs = 2000;

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
  };
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  std::thread::id id_;
};
