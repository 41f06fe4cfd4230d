// The main window's side of the alarms, beeps and sound slots: the triggers the main tick calls, the
// loader, the beep requests of the strike and noise events, and the start-up and shutdown steps.
#include <cstdio>

#include "alarms/beep_thread.h"
#include "alarms/sound_output.h"
#include "core/zarvane_state.h"

namespace {

// What the sound threads reach of the main window.
class StateSoundHost final : public SoundHost {
 public:
  explicit StateSoundHost(ZarvaneState& state) : state_(state) {}
  void WriteLog(const std::string& text) override { state_.WriteLog(text); }
  SoundSettings ReadSoundSettings() override {
    return SoundSettings{state_.CFG.SoundMode, state_.CFG.AlarmLoops, state_.CFG.BeepDuration, state_.PortIoAllowed};
  }
  void PostToGuiThread(std::function<void()> fn) override { state_.PostToGuiThread(std::move(fn)); }
  void SpeakerOn() override { state_.SpeakerOn(); }
  void SpeakerTone(int32_t hz) override { state_.SpeakerTone(hz); }
  void SpeakerOff() override { state_.SpeakerOff(); }

 private:
  ZarvaneState& state_;
};

std::string FormatValue(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

SoundOutput& ZarvaneState::Sound() {
  if (!sound_) sound_ = std::make_unique<SoundOutput>(std::make_unique<StateSoundHost>(*this), clock);
  return *sound_;
}

void ZarvaneState::PostToGuiThread(std::function<void()> fn) { fn(); }

void ZarvaneState::TriggerCloseAlarm() {
  if (!Sound().TriggerAlarm(AlarmKind::Close)) return;
  CloseAlarmPending = false;
  CloseAlarmTime = TimeOfDay(false);
}

void ZarvaneState::TriggerSevereAlarm() {
  if (!Sound().TriggerAlarm(AlarmKind::Severe)) return;
  SevereAlarmPending = false;
  SevereAlarmTime = TimeOfDay(false);
}

void ZarvaneState::TriggerSevereCellAlarm() {
  if (!Sound().TriggerAlarm(AlarmKind::SevereCell)) return;
  SevereCellAlarmPending = false;
  SevereCellAlarmTime = TimeOfDay(false);
}

bool ZarvaneState::LoadWavToMem(int slot, const std::string& path, uint32_t& lengthMs) {
  return LoadWavFile(Sound().WavSound, slot, path, lengthMs, [this](const std::string& text) { WriteLog(text); });
}

void ZarvaneState::FreeWavSounds() {
  if (sound_) sound_->WavSound.FreeAll();
}

void ZarvaneState::CreateBeepThread() { Sound().CreateBeepThread(); }

void ZarvaneState::StopSoundThreads() {
  if (!sound_ || sound_->Stop(kThreadJoinMs)) return;
  // A thread that did not end in time keeps running on the sound output; it must never be freed under it.
  WriteLog("Sound threads did not end in time");
  (void)sound_.release();
}

void ZarvaneState::StartBeep(uint16_t note, bool noise, bool direct) {
  if (ShuttingDown || !sound_ || !sound_->BeepThread || sound_->Stopping()) return;
  // The note is signed: a setting of 65535 is note -1.
  if (!sound_->RequestBeep(static_cast<int16_t>(note), noise, direct)) WriteLog("-- Beep thread lock");
}

bool ZarvaneState::PlayWavSound(int slot) {
  if (Sound().Stopping()) return false;
  // Played to the end here; a sound of the program already playing is left alone.
  return Sound().PlaySlot(slot, PlayFlags{}) == PlayResult::Played;
}

void ZarvaneState::FreeWavSound(int slot) {
  if (sound_) sound_->WavSound.Clear(slot);
}

void ZarvaneState::StartAlarmThread(int kind) {
  if (kind < 0 || kind > 2 || Sound().Stopping()) return;
  if (!Sound().StartAlarm(static_cast<AlarmKind>(kind))) WriteLog("Alarm test could not start");
}

void ZarvaneState::FillAboutTexts() {
  if (!Tracker) return;
  ProcessingCoreText = FormatValue("%0.1f", Tracker->GetTuningB());
  ControlParametersText = FormatValue("%0.2f", Tracker->GetTuningA());
}
