// Loading and binding of the driver libraries, the receiver connect toggle for every detector type,
// the PCI board's answer test and re-arm, the USB detector's settings, and the release at shutdown.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/distance_units.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"

namespace {

const char* TrueFalse(bool b) { return b ? "true" : "false"; }

constexpr const char* kPciNotFound = "Helvarix not found, check device driver installation.";
constexpr const char* kUsbNotFound = "KX-60 not detected, check device is turned on.";
// Ten polls 250 ms apart give the old board about 2.5 s to answer the forced trigger.
constexpr int kOldBoardAnswerPolls = 10;
constexpr int kOldBoardAnswerPauseMs = 250;

}  // namespace

// Freeing first means the buffer always has exactly kCaptureRecords x recordBytes zero bytes for
// the library just chosen, because each driver path passes its own record size.
void ZarvaneState::AllocCaptureBuffer(uint64_t recordBytes) {
  FreeCaptureBuffer();
  CaptureBuffer.assign(static_cast<size_t>(kCaptureRecords * recordBytes), 0);
}

void ZarvaneState::FreeCaptureBuffer() {
  CaptureBuffer.clear();
  // clear alone keeps the capacity, and shrink_to_fit requests its release.
  CaptureBuffer.shrink_to_fit();
}

bool ZarvaneState::LoadKX60Lib() {
  try {
    // A module still loaded keeps its earlier bindings, and no new binding is made.
    if (UsbDriverModule) {
      WriteLog("LoadKX60Lib: Library is already allocated");
      // A device still open from before answers as opened: the library refuses a second Open.
      bool ok = UsbDeviceOpen || (UsbDriverEntries.Open != nullptr && UsbDriverEntries.Open() != 0);
      UsbDeviceOpen = ok;
      WriteLog(std::string("LoadKX60Lib OpenKX60=") + TrueFalse(ok));
      return ok;
    }
    // The library stays local until every entry is bound. Only then does it move into
    // UsbDriverModule, so a failed bind leaves no module recorded.
    auto library = std::make_unique<DynamicLibrary>();
    if (!library->LoadLibrary(DriverFolder, "KX60_DLL.dll")) {
      MessageBoxHook(kMissingLibraryText, "Error", kMbOk | kMbIconError);
      return false;
    }
    WriteLog("LoadKX60Lib library loaded...");
    AllocCaptureBuffer(kUsbCaptureBytes);
    int missing = BindUsbDriverEntries(*library, UsbDriverEntries);
    if (missing != 0) {
      MessageBoxHook("KX60 DLL process address not obtained, ERROR=" + std::to_string(missing), "Error",
                     kMbOk | kMbIconError);
      MessageBoxHook(kMissingLibraryText, "Error", kMbOk | kMbIconError);
      UsbDriverEntries = UsbDriverEntryTable{};
      return false;  // the library goes with `library`; the next connect binds afresh
    }
    UsbDriverModule = std::move(library);
    // A nonzero result from Open counts as the device being opened.
    bool ok = UsbDriverEntries.Open() != 0;
    UsbDeviceOpen = ok;
    WriteLog(std::string("LoadKX60Lib OpenKX60=") + TrueFalse(ok));
    return ok;
  } catch (...) {
    WriteLog("LoadKX60Lib exception!");
    return false;
  }
}

// The Linux-only setting "PciSimulatedBoard" (1) has the newer library drive a simulated board; the
// library takes the choice through an export of its own, which the older library does not have.
void ZarvaneState::SelectSimulatedPciBoard(DynamicLibrary& library) {
  int32_t simulated = 0;
  // Any value other than 1, including a missing or unreadable one, selects the real board.
  RegReadInteger("PciSimulatedBoard", simulated);
  auto select = reinterpret_cast<void (*)(int)>(library.GetProcAddress("Brivex_SetSimulatedBoard"));
  // When the older library lacks the export, the lookup yields null and nothing is called.
  if (select) select(simulated == 1 ? 1 : 0);
}

namespace {
// Called by the library, also from its receive thread; the log takes lines from any thread.
void LogPciReport(const char* caption, const char* text, void* context) {
  // A null caption or text is logged as empty, e.g. a null caption with text "x" logs "Brivex_DLL
  // : x".
  static_cast<ZarvaneState*>(context)->WriteLog(std::string("Brivex_DLL ") + (caption ? caption : "") + ": " +
                                                (text ? text : ""));
}
}  // namespace

void ZarvaneState::RoutePciReports(bool on) {
  // Only a loaded newer library has this export.
  if (!PciDriverModule || !PciNewDriver) return;
  using SetReportCallback = void (*)(void (*)(const char*, const char*, void*), void*);
  auto set = reinterpret_cast<SetReportCallback>(PciDriverModule->GetProcAddress("Brivex_SetReportCallback"));
  // Turning reports off passes null for both callback and context. FreePCILib does this before the
  // library is freed.
  if (set) set(on ? LogPciReport : nullptr, on ? this : nullptr);
}

bool ZarvaneState::LoadPCILib() {
  try {
    if (PciDriverModule) {
      WriteLog("LoadPCILib: Library is already allocated");
      // Unlike the USB path, this always calls Open again. An earlier open stays recorded even if
      // this call fails.
      bool ok = PciDriverEntries.Open != nullptr && PciDriverEntries.Open() != 0;
      PciDeviceOpen = PciDeviceOpen || ok;
      WriteLog(std::string("LoadPCILib: OpenPCI=") + TrueFalse(ok));
      return ok;
    }
    auto library = std::make_unique<DynamicLibrary>();
    int missing = 0;
    bool bound = false;
    // The newer library is tried only where its runtime is present. PciNewDriver and the buffer
    // size are set before binding, and the older path overwrites both when it takes over.
    if (PciRuntimePresent() && library->LoadLibrary(DriverFolder, "Brivex_DLL.dll")) {
      WriteLog("LoadPCILib found new driver...");
      PciNewDriver = true;
      AllocCaptureBuffer(kBoardDataBytes);
      missing = BindPciDriverEntries(*library, true, PciDriverEntries);
      bound = missing == 0;
      if (!bound) {
        WriteLog("LoadPCILib new driver incomplete, ERROR=" + std::to_string(missing));
        // Freed so that the same DynamicLibrary object can load the older file next.
        library->FreeLibrary();
      }
    }
    // The older library only where the newer one cannot be loaded or bound.
    if (!bound && library->LoadLibrary(DriverFolder, "brivex.dll")) {
      WriteLog("LoadPCILib found old driver...");
      PciNewDriver = false;
      AllocCaptureBuffer(kCaptureDataBytes);
      missing = BindPciDriverEntries(*library, false, PciDriverEntries);
      bound = missing == 0;
    }
    // With missing still 0, neither file loaded, so only the generic missing-library message
    // appears. A failed bind adds the count of unbound entries first.
    if (!bound) {
      if (missing != 0)
        MessageBoxHook("Process address not obtained, ERROR=" + std::to_string(missing), "Error",
                       kMbOk | kMbIconError);
      MessageBoxHook(kMissingLibraryText, "Error", kMbOk | kMbIconError);
      PciDriverEntries = PciDriverEntryTable{};
      return false;
    }
    // Board choice and report routing are set before Open, so the open runs with the chosen board
    // and a report route in place.
    if (PciNewDriver) SelectSimulatedPciBoard(*library);
    PciDriverModule = std::move(library);
    RoutePciReports(true);
    bool ok = PciDriverEntries.Open() != 0;
    PciDeviceOpen = ok;
    WriteLog(std::string("LoadPCILib OpenPCI=") + TrueFalse(ok));
    return ok;
  } catch (...) {
    WriteLog("LoadPCILib exception!");
    return false;
  }
}

void ZarvaneState::ShowPciNotFound() {
  SetReceiverLabel(kClRed, "Error");
  MessageBoxHook(std::string(kPciNotFound) + (PciNewDriver ? " [V9]" : " [V3]"), "Error", kMbOk | kMbIconError);
}

void ZarvaneState::PCI_ReceiverInstalled() {
  // ReceiverPresent is set true only on the two answer paths. Every other way out, including an
  // exception, reaches the close and the message below.
  ReceiverPresent = false;
  try {
    // For the newer library, a successful Open is the answer test. For the older one, a forced
    // trigger must be seen as a ready strike.
    if (PciDriverModule && PciNewDriver) {
      bool ok = PciDriverEntries.Open() != 0;
      if (ok) PciDeviceOpen = true;
      WriteLog(std::string("PCI_ReceiverInstalled: OpenPCI=") + TrueFalse(ok));
      if (ok) {
        WriteLog("PCI_ReceiverInstalled: Restarting board");
        PciRearm();
        ReceiverPresent = true;
        return;
      }
    } else if (PciReady()) {
      WriteLog("Brivex_Restart_Board (old driver)");
      PciRearm();
      WriteLog("Brivex_Force_Trigger");
      PciDriverEntries.ForceTrigger();
      for (int i = 0; i < kOldBoardAnswerPolls; ++i) {
        if (PciDriverEntries.StrikeReady()) {
          // The board is re-armed again once the forced strike has been seen.
          PciRearm();
          ReceiverPresent = true;
          return;
        }
        SleepMs(kOldBoardAnswerPauseMs);
      }
    }
  } catch (...) {
    ReceiverPresent = false;
  }
  // A board that does not answer is not left open behind a receiver that counts as absent.
  ClosePciDevice();
  ShowPciNotFound();
}

void ZarvaneState::PciRearm() {
  if (!PciReady()) return;
  // Restart writes the squelch the library holds, so a new squelch reaches the board at the next re-arm.
  if (PciNewDriver) {
    PciDriverEntries.Restart();
    PciDriverEntries.SetSquelch(static_cast<signed char>(CFG.Squelch));
  } else {
    PciDriverEntries.RestartWithSquelch(static_cast<unsigned char>(CFG.Squelch));
  }
}

void ZarvaneState::ClosePciDevice() {
  // Close is called only with a loaded module, an open device and a bound entry. The flag is
  // cleared in every case, so a second close makes no call.
  if (PciDriverModule && PciDeviceOpen && PciDriverEntries.Close != nullptr) PciDriverEntries.Close();
  PciDeviceOpen = false;
}

void ZarvaneState::CloseUsbDevice() {
  if (UsbDriverModule && UsbDeviceOpen && UsbDriverEntries.Close != nullptr) UsbDriverEntries.Close();
  UsbDeviceOpen = false;
}

void ZarvaneState::ConnectReceiver() {
  // Each call flips the state. When an enable attempt fails, it sets ReceiverEnabled back to false
  // and falls through into the disconnect half below.
  ReceiverEnabled = !ReceiverEnabled;
  if (ReceiverEnabled) {
    switch (CFG.DetectorType) {
      case 0:
        IsaDetectReceiver();
        if (!ReceiverPresent) ReceiverEnabled = false;
        break;
      case 1:
        if (LoadPCILib()) {
          // PCI_ReceiverInstalled overrides this at once, first with false and then with true only
          // when the board answers.
          ReceiverPresent = true;
          PCI_ReceiverInstalled();
          if (!ReceiverPresent) ReceiverEnabled = false;
        } else {
          ShowPciNotFound();
          ReceiverPresent = false;
          ReceiverEnabled = false;
        }
        // Cleared after either outcome, and set again only when a present PCI receiver is
        // disconnected.
        PciBusy = false;
        break;
      case 2:
        SetReceiverLabel(kClYellow, "Standby");
        KX40Connect();
        break;
      case 3:
        if (LoadKX60Lib()) {
          ReceiverPresent = true;
          // ReceiverPresent must be true before these calls, since TransferDetectorSettings does
          // nothing without it. Raw mode goes first, then squelch, close alarm and severe alarm.
          TransferDetectorSettings(1, 0);
          TransferDetectorSettings(0, CFG.Squelch);
          TransferDetectorSettings(4, CFG.CloseAlarmRange);
          TransferDetectorSettings(5, CFG.SevereAlarmLevel);
        } else {
          SetReceiverLabel(kClRed, "Error");
          MessageBoxHook(kUsbNotFound, "Error", kMbOk | kMbIconError);
          ReceiverPresent = false;
          ReceiverEnabled = false;
        }
        break;
      default:
        ReceiverEnabled = false;
        break;
    }
  }
  // Set on every toggle. ChangeDetectorType clears it so the label reflects the new detector.
  ReceiverConnectTried = true;
  // Beyond this point the receiver is off, either by request or because the connect failed, and
  // both cases clean up alike.
  if (ReceiverEnabled) return;

  SpeakerOff();
  switch (CFG.DetectorType) {
    case 0:
      if (ReceiverPresent) IsaRearm();  // the card is left armed
      break;
    case 1:
      if (ReceiverPresent) {
        // A present PCI board is left re-armed and marked busy before its device is closed.
        PciRearm();
        PciBusy = true;
      }
      ClosePciDevice();
      break;
    case 2:
      KX40Disconnect();
      break;
    case 3:
      CloseUsbDevice();
      break;
    default:
      break;
  }
}

void ZarvaneState::ChangeDetectorType(uint32_t type) {
  // Calling the toggle only while enabled always turns it off, running the old type's cleanup.
  if (ReceiverEnabled) ConnectReceiver();  // the toggle disconnects while the old type still holds
  ReceiverEnabled = false;
  ReceiverPresent = false;
  // The new detector was never tried: its label says "Disabled", not the old detector's "Error".
  ReceiverConnectTried = false;
  CFG.DetectorType = type;
}

void ZarvaneState::TransferDetectorSettings(int code, uint32_t value) {
  // Does nothing unless a present USB detector has a bound library.
  if (!ReceiverPresent || CFG.DetectorType != 3 || !UsbReady()) return;
  auto command = [this](std::string text) { UsbDriverEntries.Command(text.data()); };
  switch (code) {
    case 0: {
      // 4.6 as a 32-bit float: with it the levels run 30, 35, 40, 44 ... 99 for squelch 0..15.
      double raw = 30.0 + std::ceil(static_cast<double>(value) * static_cast<double>(4.6f));
      // Clamped to 0..255 before the cast. Squelch 15 gives ceil(68.9999986) = 69, so 99, while
      // squelch 100 gives 30 + 460 = 490, held to 255.
      auto level = static_cast<unsigned char>(std::clamp(TruncToInt(raw), 0, 255));
      WriteLog("Squelch=" + std::to_string(value) + " KX-60 sens.=" + std::to_string(level));
      UsbDriverEntries.SetTriggerLevel(level);
      break;
    }
    case 1:
      command("RAW 1");
      break;
    case 2:
      command("RAW 0");
      break;
    case 4:
      // The alarm distance goes in miles, from the stored range whatever value says.
      command("CAD " + std::to_string(RoundToInt(static_cast<double>(CFG.CloseAlarmRange) * kMilesPerKm)));
      command("CAT 5");
      break;
    case 5:
      // The severe alarm level is sent as given, unconverted.
      command("SAR " + std::to_string(value));
      command("SAT 5");
      break;
    default:
      break;
  }
}

void ZarvaneState::KX60_KeepAlive() {
  // Without a bound library this does nothing.
  if (UsbReady()) UsbDriverEntries.KeepAlive();
}

void ZarvaneState::FreePCILib() {
  try {
    // The device is closed and reports detached before the library is freed. Module and entries
    // are reset even if a step throws, so the next LoadPCILib binds afresh.
    ClosePciDevice();
    RoutePciReports(false);
    if (PciDriverModule) PciDriverModule->FreeLibrary();
  } catch (...) {
    WriteLog("FreePCILib() failed");
  }
  PciDriverModule.reset();
  PciDriverEntries = PciDriverEntryTable{};
}

void ZarvaneState::FreeKX60Lib() {
  try {
    CloseUsbDevice();
    // Same order as the PCI release, without reports to detach.
    if (UsbDriverModule) UsbDriverModule->FreeLibrary();
  } catch (...) {
    WriteLog("FreeKX60Lib() failed");
  }
  UsbDriverModule.reset();
  UsbDriverEntries = UsbDriverEntryTable{};
}

// These bodies are empty, so label and menu calls have no effect. SleepMs blocks the calling
// thread.
void ZarvaneState::SetReceiverLabel(uint32_t, const std::string&) {}
void ZarvaneState::SetSimulMenuChecked(bool) {}
void ZarvaneState::SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
