/*
 * Owns the sound slots, the player, the beep thread and the alarm threads, and gives those threads
 * their waits. Synchronize hands work to the GUI thread. Sleep waits on stopMutex_ and stopWake_,
 * and WaitSoundMutex waits on the named sound mutex. Stop sets stopping_ and notifies, so each of
 * these waits ends early. It then joins the beep thread and every alarm thread against one shared
 * deadline.
 */
#include "alarms/sound_output.h"

#include <algorithm>
#include <chrono>

#include "alarms/alarm_thread.h"
#include "alarms/beep_thread.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"

namespace {
constexpr int kMutexSliceMs = 50;  // a waiting alarm looks at the stop flag this often
constexpr int kSyncPollMs = 20;
}  // namespace

SoundOutput::SoundOutput(std::unique_ptr<SoundHost> host, const Clock& clock)
    : host_(std::move(host)), clock_(clock), player_(&defaultPlayer_) {}

SoundOutput::~SoundOutput() { Stop(2000); }

void SoundOutput::SetPlayer(SoundPlayer* player) { player_ = player ? player : &defaultPlayer_; }

void SoundOutput::CreateBeepThread() {
  if (!BeepThread && !Stopping()) BeepThread = std::make_unique<TBeep>(*this);
}

bool SoundOutput::TriggerAlarm(AlarmKind kind) {
  if (Stopping()) return false;
  {
    // Busy while an alarm or a beep sounds: the request stays pending for a later tick.
    NamedMutex sound(kAlarmMutexName);
    // The probe is released at once and the alarm thread takes the mutex again itself. A sound
    // that starts in between makes the alarm wait, for up to its six-second budget.
    if (!sound.Wait(0)) return false;
    sound.Release();
  }
  host_->WriteLog(ProfileOf(kind).triggerLog);
  return StartAlarm(kind);
}

bool SoundOutput::StartAlarm(AlarmKind kind) {
  if (Stopping()) return false;
  ReapFinishedAlarms();
  try {
    switch (kind) {
      case AlarmKind::Close: alarms_.push_back(std::make_unique<TCloseAlarm>(*this)); break;
      case AlarmKind::Severe: alarms_.push_back(std::make_unique<TSevereAlarm>(*this)); break;
      case AlarmKind::SevereCell: alarms_.push_back(std::make_unique<TSevereCellAlarm>(*this)); break;
    }
  } catch (...) {
    return false;  // no thread: the alarm stays pending and the next tick tries again
  }
  return true;
}

bool SoundOutput::RequestBeep(int16_t note, bool noise, bool direct) {
  if (!BeepThread || Stopping()) return false;
  return BeepThread->TryBeep(note, noise ? 1 : 0, direct);
}

PlayResult SoundOutput::PlaySlot(int slot, PlayFlags flags) {
  SoundImage image = WavSound[slot];
  if (!image) return PlayResult::NoImage;
  std::string error;
  PlayResult r = player_.load()->Play(image, flags, stopping_, error);
  if (r == PlayResult::NoDevice || r == PlayResult::BadImage) host_->WriteLog("Sound playback failed: " + error);
  return r;
}

bool SoundOutput::Stop(int joinMs) {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    // stopping_ is set under stopMutex_, so a Sleep that has just tested its predicate cannot miss
    // the notify.
    stopping_ = true;
  }
  stopWake_.notify_all();
  // All joins share one deadline. With joinMs 2000 and a beep thread that takes 1500 ms to end,
  // the alarm threads share the remaining 500 ms; once that is spent, each JoinFor gets 0.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(joinMs);
  auto left = [&] {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(ms.count(), 0));
  };
  bool all = true;
  if (BeepThread) {
    BeepThread->Terminate();
    if (BeepThread->JoinFor(left())) BeepThread.reset();
    else all = false;
  }
  for (auto it = alarms_.begin(); it != alarms_.end();) {
    if ((*it)->JoinFor(left())) {
      it = alarms_.erase(it);
    } else {
      all = false;
      ++it;
    }
  }
  return all;
}

size_t SoundOutput::AlarmThreadsAlive() {
  ReapFinishedAlarms();
  return alarms_.size();
}

void SoundOutput::ReapFinishedAlarms() {
  // Finished is tested first, so JoinFor(0) only joins threads that have already left Execute.
  std::erase_if(alarms_, [](const std::unique_ptr<TAlarmThread>& a) { return a->Finished() && a->JoinFor(0); });
}

namespace {
// One call handed to the GUI thread. A caller that gives up marks it cancelled, so it never runs late.
struct SyncCall {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool cancelled = false;
  std::function<void()> fn;
};
}  // namespace

bool SoundOutput::Synchronize(const std::function<void()>& fn) {
  if (Stopping()) return false;
  // The call is shared with the posted lambda, so a caller that returns early leaves it alive for
  // the GUI thread, which then sees cancelled and does nothing.
  auto call = std::make_shared<SyncCall>();
  call->fn = fn;
  host_->PostToGuiThread([call] {
    std::lock_guard<std::mutex> lock(call->mutex);
    if (call->cancelled) return;
    call->fn();
    call->finished = true;
    call->done.notify_all();
  });
  std::unique_lock<std::mutex> lock(call->mutex);
  while (!call->finished) {
    if (Stopping()) {
      // cancelled is set under call->mutex, which the GUI side holds for all of fn, so fn has
      // either finished or will never start.
      call->cancelled = true;
      return false;
    }
    call->done.wait_for(lock, std::chrono::milliseconds(kSyncPollMs));
  }
  return true;
}

void SoundOutput::Sleep(int ms) {
  if (ms <= 0) return;
  // With a sleeper set, the pause is whatever the sleeper does, and stop does not shorten it.
  if (sleeper_) {
    sleeper_(ms);
    return;
  }
  std::unique_lock<std::mutex> lock(stopMutex_);
  stopWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

uint64_t SoundOutput::ClockMs() const { return clock_.MonotonicMs(); }

bool SoundOutput::WaitSoundMutex(NamedMutex& mutex, int timeoutMs, uint64_t startMs) {
  for (;;) {
    if (Stopping()) return false;
    if (mutex.Wait(kMutexSliceMs)) {
      // A mutex won just as Stop began is handed back, so no alarm sound starts during shutdown.
      if (!Stopping()) return true;
      mutex.Release();
      return false;
    }
    // Example: startMs 1000 and a clock reading of 7000 give 6000 ms, which is at least the 6000
    // ms budget, so the wait times out.
    if (clock_.MonotonicMs() - startMs >= static_cast<uint64_t>(timeoutMs)) return false;
  }
}

void SoundOutput::SpeakerNote(int16_t note, int32_t ms) {
  int32_t hz = NoteFrequencyHz(note);
  if (hz <= 0) return;  // no divisor, no tone: the gate stays shut
  host_->SpeakerOn();
  host_->SpeakerTone(hz);
  Sleep(ms);
  host_->SpeakerOff();
}
