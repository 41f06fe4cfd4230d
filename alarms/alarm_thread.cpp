#include "alarms/alarm_thread.h"

#include <cstdio>

#include "alarms/sound_output.h"
#include "platform/bounded_thread.h"
#include "platform/named_mutex.h"

TAlarmThread::TAlarmThread(SoundOutput& output, AlarmKind kind)
    : output_(output), profile_(ProfileOf(kind)), thread_(std::make_unique<BoundedThread>([this] { Execute(); })) {}

TAlarmThread::~TAlarmThread() = default;

bool TAlarmThread::Finished() const { return thread_->Finished(); }
bool TAlarmThread::JoinFor(int timeoutMs) { return thread_->JoinFor(timeoutMs); }

void TAlarmThread::Execute() {
  // The settings are read on the GUI thread, which also means the trigger has returned by now.
  if (!output_.Synchronize([this] { GetRepeatCount(); })) return;
  if (soundMode_ == kSoundModeSpeaker) {
    for (int32_t i = 0; i < RepeatCount && !output_.Stopping(); ++i) {
      if (!output_.Synchronize([this] { SpeakerSweep(); })) return;
      if (i + 1 < RepeatCount) output_.Sleep(kAlarmRepeatPauseMs);
    }
    return;
  }
  SoundImage image = output_.WavSound[profile_.slot];
  char text[96];
  std::snprintf(text, sizeof text, profile_.addressLog,
                static_cast<unsigned long long>(image ? reinterpret_cast<uintptr_t>(image->data()) : 0));
  // The wait is counted from the moment the alarm names its sound: whoever reads that line knows the
  // six seconds have begun.
  const uint64_t waitFrom = output_.ClockMs();
  output_.Host().WriteLog(text);
  NamedMutex sound(kAlarmMutexName);
  bool free = output_.WaitSoundMutex(sound, kAlarmMutexWaitMs, waitFrom);
  output_.Host().WriteLog(std::string(profile_.statePrefix) + (free ? "Free" : "Blocked"));
  if (!free) return;
  // The mutex is held for every repetition: no beep or other WAV alarm starts in between.
  for (int32_t i = 0; i < RepeatCount && !output_.Stopping(); ++i) SoundWAVAlarm();
  sound.Release();
}

void TAlarmThread::GetRepeatCount() {
  SoundSettings s = output_.Host().ReadSoundSettings();
  soundMode_ = s.soundMode;
  RepeatCount = static_cast<int32_t>(AlarmRepeatCount(s.alarmLoops, s.soundMode, s.portIoAllowed));
}

void TAlarmThread::SpeakerSweep() {
  for (const SpeakerStep& step : profile_.sweep) {
    output_.SpeakerNote(step.note, step.toneMs);
    output_.Sleep(step.silenceMs);
  }
}

void TAlarmThread::SoundWAVAlarm() {
  // Each playback takes the slot's image as it is now and keeps it until the sound ends; an empty
  // slot is a silent repetition.
  try {
    output_.PlaySlot(profile_.slot, PlayFlags{.noStop = true, .noWait = false});
  } catch (...) {
    if (profile_.slot == ProfileOf(AlarmKind::Close).slot) output_.Host().WriteLog("ALARM:SoundWAVAlarm() exception!");
  }
}
