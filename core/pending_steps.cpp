// Steps of the life cycle whose owners have not built them yet: each does nothing. An owner deletes
// its body here and moves the declaration into its own section of ZarvaneState.
#include "core/zarvane_state.h"

void ZarvaneState::ResetAnalysisCounters() {}
