#pragma once
// Waits for what the program's own event loop brings about, in process: the loop runs while the test waits.
#include <QCoreApplication>
#include <functional>

#include "tests/support/wait_bound.h"

namespace zvtest {

// Runs the pending events until done() holds or boundMs have passed; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done, int boundMs = kStartBoundMs) {
  return WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return done();
      },
      boundMs);
}

}  // namespace zvtest
