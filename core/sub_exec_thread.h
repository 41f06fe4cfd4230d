#pragma once
#include <cstdint>

// The sequencing of the sub-execution passes. Each pass runs on the GUI thread; the "thread" only decides
// when a pass is due. A wake posts one pass; a wake that finds a pass still queued or running is skipped,
// which is what suspending a busy thread amounted to. Terminate stops every later pass.
class TSubExecThread {
 public:
  explicit TSubExecThread(bool createSuspended) : queued_(!createSuspended) {}

  // From construction 5 the first redraw comes on the 6th pass; the reload is set before every pass.
  int32_t RedrawCountdown = 5;
  int32_t RedrawReload = 20;

  // No pass queued or running.
  bool Suspended() const { return !queued_ && !running_; }
  bool Terminated() const { return terminated_; }
  // true when the caller must post a pass now.
  bool Resume();
  void Terminate() { terminated_ = true; }
  // false when terminated, or when a pass is already running (a nested event loop served the queue).
  bool BeginPass();
  void EndPass();
  bool Running() const { return running_; }

 private:
  bool queued_;
  bool running_ = false;
  bool terminated_ = false;
};
