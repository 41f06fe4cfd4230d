#pragma once
// The one bound of every wait for what a started program or an X server does: a sanitizer build on a
// loaded machine of two cores starts, frames and stops slowly, so every wait uses this bound, and a
// slower machine changes it here.
#include <unistd.h>

#include <chrono>
#include <functional>

namespace zvtest {

inline constexpr int kStartBoundMs = 60000;

// Polls until done() holds or boundMs of wall-clock time have passed; true when it holds. The bound is the
// clock's, not a count of polls: on a loaded machine each poll (a command, a screen grab) takes long itself.
inline bool WaitUntil(const std::function<bool()>& done, int boundMs = kStartBoundMs, int pollMs = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    usleep(static_cast<useconds_t>(pollMs) * 1000);
  }
}

}  // namespace zvtest
