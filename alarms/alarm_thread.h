#pragma once
#include <cstdint>
#include <memory>

#include "alarms/alarm_rules.h"
#include "platform/sound_player.h"

class BoundedThread;
class SoundOutput;

// One alarm: runs as soon as it is constructed, sounds its slot (or its speaker pattern) RepeatCount
// times and ends. The sound output owns it and joins it; it never frees itself.
class TAlarmThread {
 public:
  TAlarmThread(SoundOutput& output, AlarmKind kind);
  virtual ~TAlarmThread();
  TAlarmThread(const TAlarmThread&) = delete;
  TAlarmThread& operator=(const TAlarmThread&) = delete;

  int32_t RepeatCount = 0;

  bool Finished() const;
  bool JoinFor(int timeoutMs);

 private:
  void Execute();
  void GetRepeatCount();
  void SpeakerSweep();
  void SoundWAVAlarm();

  SoundOutput& output_;
  const AlarmProfile& profile_;
  uint32_t soundMode_ = kSoundModeWav;
  std::unique_ptr<BoundedThread> thread_;
};

class TCloseAlarm final : public TAlarmThread {
 public:
  explicit TCloseAlarm(SoundOutput& output) : TAlarmThread(output, AlarmKind::Close) {}
};

class TSevereAlarm final : public TAlarmThread {
 public:
  explicit TSevereAlarm(SoundOutput& output) : TAlarmThread(output, AlarmKind::Severe) {}
};

class TSevereCellAlarm final : public TAlarmThread {
 public:
  explicit TSevereCellAlarm(SoundOutput& output) : TAlarmThread(output, AlarmKind::SevereCell) {}
};
