// Stand-in until the daily archive exists: the archive replaces this body with its append of the ring's
// unsaved records (and then sets Saved on each record and clears UnsavedStrikes). Keep it virtual: the
// strike tests stand in an archive that fails.
#include "core/zarvane_state.h"

bool ZarvaneState::SaveStrikes() { return true; }
