/*
 * Resume queues a pass only when the thread is idle. BeginPass turns that queued pass into a
 * running one, and EndPass clears it.
 */
#include "core/sub_exec_thread.h"

bool TSubExecThread::Resume() {
  if (terminated_ || !Suspended()) return false;
  queued_ = true;
  return true;
}

bool TSubExecThread::BeginPass() {
  if (terminated_ || running_) return false;
  queued_ = false;
  running_ = true;
  return true;
}

void TSubExecThread::EndPass() { running_ = false; }
