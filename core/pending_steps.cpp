// Steps of the life cycle whose owners have not built them yet: each does nothing. An owner deletes
// its body here and moves the declaration into its own section of ZarvaneState.
#include "core/zarvane_state.h"

bool ZarvaneState::InterceptMMap(bool) { return false; }
void ZarvaneState::FreeVectorMap() {}
void ZarvaneState::StopSRGPaintLoop() {}
bool ZarvaneState::Safe_LoadMap(const std::string&) { return false; }
bool ZarvaneState::LoadVectorMap(const std::string&) { return false; }
uint32_t ZarvaneState::GraphThread() { return 0; }
void ZarvaneState::ResetAnalysisCounters() {}
void ZarvaneState::ResetIdentDisplay() {}
void ZarvaneState::ReleaseReports() {}
