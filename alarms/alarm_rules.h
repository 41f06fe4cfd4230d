#pragma once
#include <cstdint>
#include <span>

// The plain rules behind the alarms and beeps: when an alarm is due, how often it sounds, which notes
// its speaker pattern plays. No threads, no clock of their own.

enum class AlarmKind { Close = 0, Severe = 1, SevereCell = 2 };

// One tone of a speaker pattern: the note, how long it sounds, the silence after it (ms).
struct SpeakerStep {
  int16_t note;
  int32_t toneMs;
  int32_t silenceMs;
};

// What tells the three alarms apart: the sound slot, the log texts and the speaker pattern.
struct AlarmProfile {
  int slot;
  const char* triggerLog;    // written when the trigger starts the alarm
  const char* addressLog;    // printf format of the slot's address
  const char* statePrefix;   // followed by "Free" or "Blocked"
  std::span<const SpeakerStep> sweep;
};

const AlarmProfile& ProfileOf(AlarmKind kind);

// Speaker frequency of note n: 50 x 2^(n/12) Hz, truncated to whole hertz (0 for notes too low to sound).
int32_t NoteFrequencyHz(int16_t note);

// A pending alarm starts once the pause since its last start has passed (unsigned, wrap-aware seconds).
inline bool AlarmDue(bool pending, uint32_t secondsSinceLast, uint32_t pause) {
  return pending && secondsSinceLast >= pause;
}

inline constexpr int kSoundModeWav = 0;
inline constexpr int kSoundModeSpeaker = 1;
inline constexpr uint32_t kMaxAlarmLoops = 7;
inline constexpr int kAlarmRepeatPauseMs = 500;  // between two speaker patterns, not after the last
inline constexpr int kAlarmMutexWaitMs = 6000;
inline constexpr int32_t kMaxBeepMs = 2000;
inline constexpr const char* kAlarmMutexName = "zarvane.alarm";

// Repetitions of one alarm: the configured loops (at most 7), none in speaker mode without port access.
uint32_t AlarmRepeatCount(uint32_t alarmLoops, uint32_t soundMode, bool portIoAllowed);
// The speaker beep's length from the setting, held to a sane bound.
int32_t BeepLengthMs(uint32_t beepDuration);
