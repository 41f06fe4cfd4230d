/*
 * Runs one worker that waits on wake_ while suspended_ is true. On each wake it copies params_
 * under mutex_, sounds one beep and sets suspended_ again. TryBeep is the one-step request, and
 * SetParams followed by Resume is the two-step one. Terminate, or the output's stop flag, ends the
 * loop; the destructor terminates before destroying the thread object.
 */
#include "alarms/beep_thread.h"

#include "platform/bounded_thread.h"
#include "platform/named_mutex.h"

TBeep::TBeep(SoundOutput& output) : output_(output), thread_(std::make_unique<BoundedThread>([this] { Execute(); })) {}

TBeep::~TBeep() {
  Terminate();
  thread_.reset();
}

void TBeep::SetParams(int32_t note, int32_t noise, bool direct) {
  // The settings are read before mutex_ is taken, so the host call never runs with the lock held.
  SoundSettings settings = output_.Host().ReadSoundSettings();
  std::lock_guard<std::mutex> lock(mutex_);
  params_ = Params{note, noise, direct, settings};
}

void TBeep::Resume() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!suspended_) return;
    suspended_ = false;
  }
  wake_.notify_all();
}

bool TBeep::Suspended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return suspended_;
}

bool TBeep::TryBeep(int32_t note, int32_t noise, bool direct) {
  SoundSettings settings = output_.Host().ReadSoundSettings();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!suspended_ || terminated_) return false;
    params_ = Params{note, noise, direct, settings};
    suspended_ = false;
  }
  wake_.notify_all();
  return true;
}

void TBeep::Terminate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    terminated_ = true;
  }
  wake_.notify_all();
}

bool TBeep::JoinFor(int timeoutMs) { return thread_->JoinFor(timeoutMs); }

void TBeep::Execute() {
  for (;;) {
    Params p;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !suspended_ || terminated_; });
      // A terminate or a stop wins over a pending request, so the last beep asked for may never
      // sound.
      if (terminated_ || output_.Stopping()) break;
      p = params_;  // one request, whole
    }
    if (p.settings.soundMode == kSoundModeWav) {
      // A beep asked for while an alarm holds the sound is skipped.
      NamedMutex sound(kAlarmMutexName);
      // Wait(0) only tries the mutex, so while an alarm holds it the beep is dropped rather than
      // delayed.
      if (sound.Wait(0)) {
        output_.PlaySlot(p.BeepNoise ? 1 : 0, PlayFlags{.noStop = true, .noWait = true});
        sound.Release();
      }
    } else if (p.BeepDirect) {
      SpeakerTone(p);
    } else {
      output_.Synchronize([this, &p] { SpeakerTone(p); });
    }
    // The thread marks itself suspended again only after the sound, which is what makes TryBeep
    // return false while a beep plays.
    std::lock_guard<std::mutex> lock(mutex_);
    suspended_ = true;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  terminated_ = true;
}

void TBeep::SpeakerTone(const Params& p) {
  if (!p.settings.portIoAllowed) return;
  output_.SpeakerNote(static_cast<int16_t>(p.BeepNote), BeepLengthMs(p.settings.beepDuration));
}
