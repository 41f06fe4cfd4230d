#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "alarms/alarm_rules.h"
#include "alarms/sound_slots.h"
#include "platform/sound_player.h"

class Clock;
class NamedMutex;
class TAlarmThread;
class TBeep;

// The settings a sound reads, taken on the GUI thread.
struct SoundSettings {
  uint32_t soundMode = kSoundModeWav;
  uint32_t alarmLoops = 3;
  uint32_t beepDuration = 30;
  bool portIoAllowed = false;
};

// What the alarm and beep threads need from the program.
class SoundHost {
 public:
  virtual ~SoundHost() = default;
  virtual void WriteLog(const std::string& text) = 0;  // any thread
  virtual SoundSettings ReadSoundSettings() = 0;       // GUI thread
  // Runs fn on the GUI thread later (at once where there is none).
  virtual void PostToGuiThread(std::function<void()> fn) = 0;
  virtual void SpeakerOn() = 0;
  virtual void SpeakerTone(int32_t hz) = 0;
  virtual void SpeakerOff() = 0;
};

// Everything audible: the sound slots, the player, the beep thread and the alarm threads. It owns every
// thread it starts and stops and joins them at shutdown; every wait of a thread (the GUI thread, the
// sound mutex, a pause, a playing sound) is cut short once Stop begins.
class SoundOutput {
 public:
  SoundOutput(std::unique_ptr<SoundHost> host, const Clock& clock);
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  SoundSlots WavSound;
  std::unique_ptr<TBeep> BeepThread;  // created suspended at start-up

  // Null goes back to the default ALSA device.
  void SetPlayer(SoundPlayer* player);
  // Tests replace the pauses of speaker patterns and beeps (ms) to record them instead of waiting.
  void SetSleeper(std::function<void(int)> sleeper) { sleeper_ = std::move(sleeper); }

  void CreateBeepThread();
  // GUI thread: starts the alarm unless a sound holds the sound mutex; false changes nothing.
  bool TriggerAlarm(AlarmKind kind);
  // Starts an alarm thread whatever plays (the configuration dialog's alarm test); false when it cannot.
  bool StartAlarm(AlarmKind kind);
  // A strike or noise beep: false (nothing changed) while the previous beep still sounds.
  bool RequestBeep(int16_t note, bool noise, bool direct);
  // Plays a slot now on the calling thread, as the sound test does.
  PlayResult PlaySlot(int slot, PlayFlags flags);

  // Shutdown: ends every thread within joinMs; false when one was left behind.
  bool Stop(int joinMs);
  bool Stopping() const { return stopping_.load(); }
  size_t AlarmThreadsAlive();

  // ----- for the threads
  SoundHost& Host() { return *host_; }
  // Runs fn on the GUI thread and waits for it; false when shutdown came first (fn then never runs).
  bool Synchronize(const std::function<void()>& fn);
  // A pause that shutdown cuts short.
  void Sleep(int ms);
  // Waits for the sound mutex until timeoutMs of the clock have passed since startMs (a ClockMs
  // reading); false on time-out or shutdown.
  bool WaitSoundMutex(NamedMutex& mutex, int timeoutMs, uint64_t startMs);
  uint64_t ClockMs() const;
  // One speaker tone: gate on, the note's frequency, the pause, gate off; nothing for a note without
  // a frequency.
  void SpeakerNote(int16_t note, int32_t ms);

 private:
  void ReapFinishedAlarms();

  std::unique_ptr<SoundHost> host_;
  const Clock& clock_;
  AlsaSoundPlayer defaultPlayer_;
  std::atomic<SoundPlayer*> player_;
  std::function<void(int)> sleeper_;
  std::atomic<bool> stopping_{false};
  std::mutex stopMutex_;
  std::condition_variable stopWake_;
  std::vector<std::unique_ptr<TAlarmThread>> alarms_;  // GUI thread only
};
