// The window-free half of the main menu's items and of the tray options: each changes the state, logs
// what the item logs and redraws through the map hooks; TForm1 adds menus, check marks and dialogs.
#include <cstdio>
#include <string>

#include "core/map_geometry.h"
#include "core/storm_cell.h"
#include "core/zarvane_state.h"
#include "platform/autostart.h"

namespace {
constexpr int kInformationBox = ZarvaneState::kMbIconInformation | ZarvaneState::kMbOk;
constexpr int kErrorBox = ZarvaneState::kMbIconError | ZarvaneState::kMbOk;
constexpr const char* kAutostartArguments = "-boot";  // the switch is not read; it marks a start at login
}  // namespace

// Draws the background, then, when overlay is set, the overlay at the range MapRangeKm gives.
void ZarvaneState::RefreshMap(bool overlay) {
  try {
    BlitBackground();
    if (overlay) DrawMapOverlay(MapRangeKm());
  } catch (...) {
    // A redraw that fails leaves the last picture; the next pass draws again.
  }
}

void ZarvaneState::UpdatePeakRateText() {
  // Thirty-two bytes hold the longest result: ten digits of a uint32_t, "/min" and the NUL make
  // 15.
  char text[32];
  std::snprintf(text, sizeof text, "%u/min", ActiveStatistics().PeakRate());
  PeakRateText = text;
  SysdataRender(PeakRateText, 1);
}

void ZarvaneState::ClrMapClick() {
  // Emptying the span only moves the tail up to the head. The records stay in their slots, so
  // ReplotClick can find the young ones again.
  StrikeRingTail = StrikeRingHead;
  StrikeRingUsed = 0;
  BlitBackground();
}

int32_t ZarvaneState::FirstSlotWithinAge(uint32_t maxAge) const {
  // Gives -1 when the cursors are invalid or no record is young enough. The slot at the head
  // itself is never examined.
  if (!StrikeRingCursorsValid()) return -1;
  // Oldest first: a ring that has wrapped holds its oldest records just past the head.
  const int32_t start = StrikeRingWrapped ? NextSlot(StrikeRingHead) : 0;
  for (int32_t i = start; i != StrikeRingHead; i = NextSlot(i)) {
    if (IsEmptyStrikeRecord(i)) continue;
    const StrikeRecord& r = StrikeRing[static_cast<size_t>(i)];
    // The age limit is inclusive: a record exactly maxAge seconds old still counts.
    if (StrikeAgeSeconds(r.Tstamp, r.Day, r.Month, r.Year) <= maxAge) return i;
  }
  return -1;
}

void ZarvaneState::ReplotClick() {
  // Without a young enough record, the tail and count stay as they were and only the redraw
  // happens.
  const int32_t slot = FirstSlotWithinAge(CFG.StrikePersistence);
  if (slot >= 0) {
    StrikeRingTail = slot;
    // Counts the slots from the found one up to the head, wrapped: with N slots, head 3 and slot N
    // - 24 give (3 - (N - 24) + N) % N = 27.
    StrikeRingUsed = (StrikeRingHead - slot + StrikeRingSlots) % StrikeRingSlots;
  }
  drawStrikes(true);
  DrawMapOverlay(MapRangeKm());
}

void ZarvaneState::RangeItemClick(uint32_t range) {
  // Ranges that are not a step of the range list are ignored. The log line is the name of the menu
  // item that gets checked, N<range>km1.
  if (RangeStepIndexOf(range) < 0) return;
  WriteLog("N" + std::to_string(range) + "km1");
  CheckMenuItem(("N" + std::to_string(range) + "km1").c_str(), true);
  ApplyRangeState(RangeStateFor(range));
  SetMapScale(false);
}

void ZarvaneState::LegendCornerClick(char corner) {
  CFG.LegendCorner() = corner;
  RefreshMap(true);
}

void ZarvaneState::Uncorrelated1Click() {
  // Toggled as 0/1, and both menu items that show the option are checked alike.
  CFG.IgnoreUncorrelated = CFG.IgnoreUncorrelated ? 0 : 1;
  CheckMenuItem("Uncorrelated1", CFG.IgnoreUncorrelated != 0);
  CheckMenuItem("Ignoreuncorrelatedstrikes1", CFG.IgnoreUncorrelated != 0);
  RefreshMap(true);
}

void ZarvaneState::Loggeron1Click() {
  SetLoggingEnabled(!LoggingEnabled);
  CheckMenuItem("Loggeron1", LoggingEnabled);
  // Only enabling is logged, and only after the switch has been made.
  if (LoggingEnabled) WriteLog("Logging enabled.");
}

void ZarvaneState::Noisebeeps1Click() {
  CFG.SerialNoiseBeep = CFG.SerialNoiseBeep ? 0 : 1;
  CheckMenuItem("Noisebeeps1", CFG.SerialNoiseBeep != 0);
  KX40SendCommand(2, static_cast<int>(CFG.SerialNoiseBeep));
}

void ZarvaneState::DebugPadClick() {
  if (Tracker) Tracker->SaveControlParameters();
}

bool ZarvaneState::Savesettingsnow1Click() {
  const bool ok = SaveConfigFile();
  if (ok) {
    MessageBoxHook("Settings saved", "Information", kInformationBox);
  } else {
    MessageBoxHook("Failed saving settings", "Error", kErrorBox);
  }
  return ok;
}

void ZarvaneState::ScreenModeClick(int32_t mode) {
  // The mode is stored before asking, so answering No keeps the new mode in CFG without closing.
  CFG.STATIC_SCREENMODE = mode;
  ConfirmRestart();
}

void ZarvaneState::ConfirmRestart() {
  if (MessageBoxHook(kRestartQuestion, "Information", kMbIconInformation | kMbYesNo) == kIdYes) CloseMainWindow();
}

// ---------------------------------------------------------------- tray and start options

void ZarvaneState::MinSysTray1Click() {
  MinSysTray = !MinSysTray;
  CheckMenuItem("MinSysTray1", MinSysTray);
  WriteLog(std::string("Hide Minimized=") + (MinSysTray ? "1" : "0") + " sender=TMenuItem");
  // The tray icon follows the option: added when it is on, removed when it is off.
  if (MinSysTray) {
    TrayIcon_Add("Zarvane");
  } else {
    TrayIcon_Delete();
  }
}

void ZarvaneState::TrayIcon_Add(const std::string& tip) { (void)tip; }

void ZarvaneState::TrayIcon_Delete() { WriteLog("TrayIcon_Delete()"); }

void ZarvaneState::Startminimized1Click() {
  StartMinimized = !StartMinimized;
  CheckMenuItem("Startminimized1", StartMinimized);
}

bool ZarvaneState::Startonlogin1Click() {
  AutoStart = !AutoStart;
  // Flipped first so that SetStartOnLogin receives the wanted state; a failure flips it back.
  if (!SetStartOnLogin(AutoStart)) {
    // The desktop keeps what it had, so the option shows what is really in place.
    AutoStart = !AutoStart;
    CheckMenuItem("Startonlogin1", AutoStart);
    MessageBoxHook("Failed changing the start on login entry", "Error", kErrorBox);
    return false;
  }
  CheckMenuItem("Startonlogin1", AutoStart);
  return true;
}

bool ZarvaneState::SetStartOnLogin(bool enable) {
  const std::filesystem::path entry = AutostartEntryPath();
  // Enabling writes an entry that runs this executable with kAutostartArguments; disabling removes
  // the entry at the same path. A failure is logged with that path and returned.
  const bool ok = enable ? WriteAutostartEntry(entry, OwnExecutablePath(), kAutostartArguments)
                         : RemoveAutostartEntry(entry);
  if (!ok) WriteLog(std::string("SetStartOnLogin() failed to ") + (enable ? "write " : "remove ") + entry.string());
  return ok;
}

std::filesystem::path ZarvaneState::AutostartEntryPath() const { return DefaultAutostartEntryPath(); }

std::string ZarvaneState::OwnExecutablePath() const { return RunningExecutablePath(); }
