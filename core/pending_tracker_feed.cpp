// Stand-in until the storm-cell tracker exists: the tracker replaces this body with its feed
// (AssignStrikeToCell, or AssignStrikeToExistingCell when existingCellsOnly is set), which may change
// the distance and never the bearing.
#include "core/zarvane_state.h"

void ZarvaneState::FeedStormTracker(double, int32_t, int32_t, double&, bool) {}
