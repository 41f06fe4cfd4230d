// The life cycle's hooks as a window-free state runs them: nothing to show, no timer, no quit.
#include "core/zarvane_state.h"
#include "platform/port_io.h"
#include "platform/system_probes.h"

void ZarvaneState::DoWindowStep(WindowStep) {}
void ZarvaneState::EnableToolkitTimer(bool, int) {}
uint32_t ZarvaneState::CreatePrecisionTimer(int) { return 0; }
bool ZarvaneState::KillPrecisionTimer(uint32_t) { return false; }
void ZarvaneState::PostSubExecPass() {}
void ZarvaneState::RequestQuit() {}
bool ZarvaneState::UpdateClockLabel(const std::string&) { return false; }
bool ZarvaneState::ConfigFormExists() const { return false; }
void ZarvaneState::MapPictureSize(int& width, int& height) const {
  width = 0;
  height = 0;
}
bool ZarvaneState::ProbeIoPortDriver() const { return ::IoDriverPresent(); }
bool ZarvaneState::PinToFirstProcessor() { return PinProcessToFirstCpu(); }
