/*
 * Holds the fixed data of the three alarms and the small arithmetic their threads and the beep
 * thread call. The profile table is indexed by AlarmKind and gives each kind's sound slot, log
 * texts and speaker pattern; the functions turn a note into a frequency and clamp the repeat count
 * and the beep length.
 */
#include "alarms/alarm_rules.h"

#include <algorithm>
#include <cmath>

#include "core/rounding.h"

namespace {

constexpr SpeakerStep kCloseSweep[] = {{50, 8, 0}, {52, 8, 0}, {54, 8, 0}, {56, 8, 0}, {58, 8, 0},
                                       {60, 8, 0}, {62, 8, 0}, {64, 8, 0}, {66, 8, 0}, {68, 8, 0}};
constexpr SpeakerStep kSevereSweep[] = {{45, 10, 0}, {41, 10, 0}, {37, 10, 0}};
constexpr SpeakerStep kSevereCellSweep[] = {{70, 100, 20}, {65, 100, 20}};

const AlarmProfile kProfiles[] = {
    {2, "CALARM!!!", "Close alarm memory address=0x%llX", "CALARM:CreateMutex state==", kCloseSweep},
    {3, "SALARM!!!", "Severe alarm memory address=0x%llX", "SALARM:CreateMutex state==", kSevereSweep},
    {4, "CSALARM!!!", "Severe Cell alarm memory address=0x%llX", "TALARM:CreateMutex state==", kSevereCellSweep},
};

}  // namespace

// kProfiles is listed in enum order (Close 0, Severe 1, SevereCell 2), so the cast indexes it
// directly.
const AlarmProfile& ProfileOf(AlarmKind kind) { return kProfiles[static_cast<int>(kind)]; }

int32_t NoteFrequencyHz(int16_t note) {
  // Truncation, not rounding: note 50 is 897.9 Hz and sounds at 897.
  return TruncToInt(50.0 * std::pow(2.0, note / 12.0));
}

// Example: 10 configured loops give 7 and 0 loops give 0, so the alarm thread's loop runs no
// times. Speaker mode without port access gives 0 whatever the loops.
uint32_t AlarmRepeatCount(uint32_t alarmLoops, uint32_t soundMode, bool portIoAllowed) {
  if (soundMode == kSoundModeSpeaker && !portIoAllowed) return 0;
  return std::min(alarmLoops, kMaxAlarmLoops);
}

int32_t BeepLengthMs(uint32_t beepDuration) {
  return static_cast<int32_t>(std::min<uint32_t>(beepDuration, kMaxBeepMs));
}
