#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "alarms/sound_output.h"

class BoundedThread;

// The one beep thread: sleeps suspended and gives exactly one strike or noise beep per resume. The
// beep's note, noise and direct fields and the settings it sounds with are handed over under one lock,
// so a beep never mixes the fields of two requests.
class TBeep {
 public:
  explicit TBeep(SoundOutput& output);  // created suspended
  ~TBeep();
  TBeep(const TBeep&) = delete;
  TBeep& operator=(const TBeep&) = delete;

  // Stores the fields for the next beep; the caller then resumes the thread when it is suspended.
  void SetParams(int32_t note, int32_t noise, bool direct);
  void Resume();
  bool Suspended() const;
  // SetParams and Resume in one step, only while suspended: false (nothing changed) while busy.
  bool TryBeep(int32_t note, int32_t noise, bool direct);

  void Terminate();
  bool JoinFor(int timeoutMs);

 private:
  struct Params {
    int32_t BeepNote = 0;   // sounded as a signed 16-bit note
    int32_t BeepNoise = 0;  // noise beep (slot 1) rather than strike beep (slot 0)
    bool BeepDirect = false;
    SoundSettings settings;
  };
  void Execute();
  void SpeakerTone(const Params& p);

  SoundOutput& output_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Params params_;
  bool suspended_ = true;
  bool terminated_ = false;
  std::unique_ptr<BoundedThread> thread_;
};
