#pragma once
// Helpers for tests of code that works on threads of its own (the driver libraries' readers).
#include <chrono>
#include <filesystem>
#include <thread>

namespace zvtest {

// Waits for a condition that another thread brings about; false after a generous bound.
template <typename Pred>
bool WaitUntil(Pred pred, int limitMs = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Threads of this process now.
inline int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

}  // namespace zvtest
