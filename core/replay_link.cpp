// What the main state reads of a running replay, through its view.
#include "core/replay_view.h"
#include "core/zarvane_state.h"

std::string ZarvaneState::ReplayClockText() const {
  return Replaying && ActiveReplay != nullptr ? ActiveReplay->ClockText(true) : std::string();
}

const StrikeRecord* ZarvaneState::ReplayRecordAt(int32_t slot) const {
  return Replaying && ActiveReplay != nullptr ? ActiveReplay->RecordAt(slot) : nullptr;
}

const StrikeRecord* ZarvaneState::NewestReplayRecord() const {
  return Replaying && ActiveReplay != nullptr ? ActiveReplay->NewestRecord() : nullptr;
}
