// The vector map as the window-free state holds it; pictures are the window's.
#include "core/zarvane_state.h"

bool ZarvaneState::InterceptMMap(bool) { return false; }

bool ZarvaneState::Safe_LoadMap(const std::string&) { return false; }

bool ZarvaneState::LoadVectorMap(const std::string& file) {
  return VecMap.LoadFile(file, [this](const std::string& line) { WriteLog(line); });
}

void ZarvaneState::FreeVectorMap() { VecMap.Free(); }
