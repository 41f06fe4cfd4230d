#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/distance_units.h"
#include "core/kx40_sentences.h"
#include "core/rounding.h"
#include "core/strike_location.h"
#include "core/zarvane_state.h"
#include "platform/named_mutex.h"
#include "platform/serial_port.h"

namespace {
// Sentences beyond this are garbage: no detector reaches that far.
constexpr double kMaxStrikeMiles = 1000.0;
constexpr uint32_t kMaxDword = 0xFFFFFFFFu;
}  // namespace

std::string ZarvaneState::ComDevicePath(uint32_t port) const {
  std::string path;
  RegReadString("COM" + std::to_string(port), path);
  if (!path.empty()) return path;
  return "/dev/ttyS" + std::to_string(port >= 1 ? port - 1 : 0);
}

bool ZarvaneState::OpenRS232() {
  SerialFault = false;
  if (!ComHandle) ComHandle = std::make_unique<SerialPort>();
  std::string name = "COM" + std::to_string(CFG.ComPort);
  if (!ComHandle->Open(ComDevicePath(CFG.ComPort))) {
    SerialFault = true;
    return false;
  }
  WriteLog("KX40 OpenRS232() - BuildCommDCB " + name + ": 9600,n,8,1");
  bool configured = ComHandle->Configure();
  WriteLog(std::string("KX40 OpenRS232() - SetCommState=") + (configured ? "1" : "0"));
  WriteLog("KX40 OpenRS232() - SetCommMask=1");
  if (!configured) {
    // Close it again, so that an exclusive port is not held and a retry leaks nothing.
    ComHandle->Close();
    SerialFault = true;
    return false;
  }
  SerialPort::Timeouts saved;
  if (ComHandle->GetTimeouts(saved)) {
    WriteLog("KX40 OpenRS232() - Current timeouts:");
    WriteLog("......ReadIntervalTimeout: " + std::to_string(saved.ReadIntervalTimeout));
    WriteLog("......ReadTotalTimeoutMultiplier: " + std::to_string(saved.ReadTotalTimeoutMultiplier));
    WriteLog("......ReadTotalTimeoutConstant: " + std::to_string(saved.ReadTotalTimeoutConstant));
    WriteLog("......WriteTotalTimeoutMultiplier: " + std::to_string(saved.WriteTotalTimeoutMultiplier));
    WriteLog("......WriteTotalTimeoutConstant: " + std::to_string(saved.WriteTotalTimeoutConstant));
  } else {
    WriteLog("KX40 OpenRS232() - Failed getting current timeouts");
  }
  SerialPort::Timeouts immediate;
  immediate.ReadIntervalTimeout = kMaxDword;
  WriteLog(std::string("KX40 OpenRS232() - SetCommTimeouts=") + (ComHandle->SetTimeouts(immediate) ? "1" : "0"));
  LastSentenceTime = clock.MonotonicMs();
  WriteLog("KX40 OpenRS232() done");
  return true;
}

void ZarvaneState::CloseRS232() {
  if (!ComPortOpen) {
    WriteLog("KX40 CloseRS232() - not open!");
    // A port opened without being marked open is still released.
    if (ComHandle) ComHandle->Close();
    return;
  }
  if (ComHandle) {
    ComHandle->ClearErrors();
    ComHandle->Close();
  }
  ComPortOpen = false;
  WriteLog("KX40 CloseRS232() - done");
}

namespace {
// A refused line as it may go into the log: control and high bytes as \xNN.
std::string PrintableLine(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 0x20 && c <= 0x7E) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}
}  // namespace

void ZarvaneState::KX40Capture() {
  NamedMutexLock lock("zarvane.COM.rw", 5);
  if (!lock.Locked()) {
    WriteLog("KX40 Skipping data due to mutex lock > 50ms");
    return;
  }
  if (!ComHandle || !ComHandle->IsOpen()) return;  // a closed port is never read
  uint32_t errors = ComHandle->ClearErrors();
  if (errors & SerialPort::kErrorIo) {
    ComErrorPending = true;
    WriteLog("KX40 Comm error " + std::to_string(ComHandle->LastError()));
  }
  if (errors & SerialPort::kErrorOverrun) {
    ComErrorPending = true;
    WriteLog("KX40 Comm error buffer overrun");
  }
  if (errors & SerialPort::kErrorFrame) {
    ComErrorPending = true;
    WriteLog("KX40 Comm error framing");
  }
  uint8_t buffer[1024];
  long n = ComHandle->Read(buffer, sizeof buffer);
  if (n > 0) {
    KX40CollectLine(buffer, static_cast<size_t>(n));
  } else if (n < 0) {
    ComErrorPending = true;
    WriteLog("KX-40 ReadFile (COM) exception");
  }
}

void ZarvaneState::KX40CollectLine(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      if (!serialLineOverflow_) EvalComString(serialLine_);
      serialLine_.clear();
      serialLineOverflow_ = false;
      continue;
    }
    if (serialLine_.size() + 1 >= kSerialLineMax) {
      // A line that never ends is dropped whole, up to its line feed.
      if (!serialLineOverflow_) WriteLog("KX40 line too long, dropped");
      serialLineOverflow_ = true;
      serialLine_.clear();
    }
    if (!serialLineOverflow_) serialLine_.push_back(static_cast<char>(bytes[i]));
  }
}

int ZarvaneState::EvalComString(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) return 0;  // an empty line matches nothing
  if (line[0] != '$') line[0] = '$';
  if (ComErrorPending) {
    WriteLog("KX40 ComError in EvalComString:" + line);
    ComErrorPending = false;
    return -1;
  }
  if (!SentenceWellFormed(line)) {
    // A damaged sentence may still look like a number field by field; none of it is used.
    WriteLog("KX40 sentence refused: " + PrintableLine(line));
    return 0;
  }
  if (StartsWith(line, "$WI") || StartsWith(line, "$GP")) {
    SerialContact = true;
    SerialFault = false;
    ReceiverPresent = true;
    LastSentenceTime = clock.MonotonicMs();
  }
  if (StartsWith(line, "$WIMST,")) {
    WimstSentence s = ParseWimst(line);
    if (s.hasHeading && SaneGpsHeading(s.heading)) GpsHeading = static_cast<float>(s.heading);
    return 1;
  }
  if (StartsWith(line, "$WIMLI,")) return KX40StrikeSentence(line);
  if (StartsWith(line, "$WIMLN")) OnNoiseEvent(false);
  if (!SerialContact) return 0;
  if (IsGpsSentence(line, "GGA")) {
    WriteLog(line);
    GpggaSentence s = ParseGpgga(line);
    // A fix quality that does not read counts as no fix; other sentences leave it alone.
    GpsFixQuality = s.hasFix ? s.fixQuality : 0;
    if (s.hasSatellites) GpsSatellites = s.satellites;
    if (s.hasAltitude && SaneGpsAltitude(s.altitude)) GpsAltitude = static_cast<float>(s.altitude);
    if (GpsFixQuality == 0) {
      GpsSatellites = 0;
      GpsAltitude = 0.0f;
    }
  }
  if (IsGpsSentence(line, "RMC")) {
    WriteLog(line);
    GprmcSentence s = ParseGprmc(line);
    if (s.hasSpeed && SaneGpsSpeed(s.speed)) GpsSpeed = static_cast<float>(s.speed);
    if (!s.hasStatus || s.status == 'V') GpsSpeed = 0.0f;
  }
  return 0;
}

int ZarvaneState::KX40StrikeSentence(const std::string& line) {
  WimliSentence s = ParseWimli(line);
  Analysis.StrikeType = -1;  // serial strikes carry no class
  Analysis.Polarity = -1;
  if (!s.complete || !(s.miles > 0.0) || s.miles > kMaxStrikeMiles || s.bearing < 0.0 || s.bearing > 360.0) {
    return 1;  // ignored
  }
  double bearing = s.bearing == 0.0 ? 360.0 : s.bearing;  // north is 360 here
  float km = static_cast<float>(s.miles * 1.6093439);
  double r = RangeUnit * km;
  double x = std::sqrt(3333.3333333333335 * r) / std::sqrt(200.0);
  double f = (2.0 - x) * x;
  if (x > 1.0) f = 2.0 - f;
  if (f < 0.01) f = 0.01;
  if (f > 2.0) f = 2.0;
  r *= f;
  if (NoiseRangingAssist > 0.0) {
    int16_t year, month, day;
    CurrentDate(year, month, day);
    double nr = NoiseStrikeRangeCheck(r, static_cast<uint16_t>(day));
    if (nr != -1.0) r = nr;
    double rd = ReturnstrokeRecognition(bearing, static_cast<uint16_t>(day));
    if (rd != -1.0) r = rd * RangeUnit;
    Analysis.StrikeType = -1;
    Analysis.Polarity = -1;
  }
  int32_t stored = TruncToInt(r / RangeUnit);
  if (stored < kNearestStrikeKm) {
    stored = kNearestStrikeKm;
    r = stored * RangeUnit;
  }
  if (!StoreStrike(stored, bearing)) return 0;
  double k = r > 0.0 ? RangingKernelLookup(false, r, bearing) / RangeUnit : 0.0;
  StrikeRecord& rec = StrikeRing[LastStrikeIndex()];
  FeedStormTracker(bearing, rec.Polarity, rec.StrikeType, k, false);
  rec.BearingCorrected = bearing;
  rec.DistanceCorrected = RoundToInt(k);
  StrikeToScreen(rec.DistanceCorrected, rec.BearingCorrected, rec.PlotXCorrected, rec.PlotYCorrected);
  OnStrikeEvent();
  return 1;
}

bool ZarvaneState::KX40CheckContact() {
  const uint64_t nowMs = clock.MonotonicMs();
  const uint64_t s = (nowMs - LastSentenceTime) / 1000;  // whole seconds of silence
  if (s <= 15) return true;
  // A port that has gone (an unplugged adapter) is retried once a second, not on every tick.
  if (serialReopenFailures_ > 0 && nowMs - serialLastReopenMs_ < 1000) return false;
  serialLastReopenMs_ = nowMs;
  SerialContact = true;
  ReceiverPresent = true;
  ReceiverEnabled = true;
  GpsSatellites = 0;
  GpsAltitude = 0.0f;
  GpsSpeed = 0.0f;
  TripLastTime = 0;  // the trip meter pauses until contact is back
  if (serialReopenFailures_ == 0) {
    WriteLog("KX40 contact lost for " + std::to_string(s) + " seconds");
    CloseRS232();
  }
  if (OpenRS232()) {
    if (serialReopenFailures_ > 0) {
      WriteLog("KX40 port reopened after " + std::to_string(serialReopenFailures_) + " failed attempts");
    }
    serialReopenFailures_ = 0;
    ComPortOpen = true;
    SerialContact = false;
    SerialFaultCountdown = 5;
    SerialSettingsSent = false;
  } else {
    // The link is dead: no contact until a reopen succeeds and a sentence arrives. One line for the
    // whole outage, however long.
    if (serialReopenFailures_ == 0) WriteLog("KX40 reopen failed, retrying once a second");
    ++serialReopenFailures_;
    SerialContact = false;
  }
  return false;
}

bool ZarvaneState::KX40SendCommand(int index, int value) {
  (void)value;
  if (!ReceiverPresent || !SerialContact || !ComHandle || !ComHandle->IsOpen()) return false;
  char text[32];
  switch (index) {
    case 0:
      std::snprintf(text, sizeof text, "\r\nSQ%u\r\n", CFG.Squelch);
      break;
    case 1:
      std::snprintf(text, sizeof text, "\r\nMS%d\r\n", value);
      break;
    case 2:
      std::snprintf(text, sizeof text, "\r\nNB%d\r\n", CFG.SerialNoiseBeep != 0 ? 1 : 0);
      break;
    case 3: {
      int32_t miles = RoundToInt(CFG.CloseAlarmRange * kMilesPerKm);
      std::snprintf(text, sizeof text, "\r\nCA%d\r\n", miles > 250 ? 250 : miles);
      break;
    }
    case 4:
      std::snprintf(text, sizeof text, "\r\nSA%u\r\n", CFG.SevereAlarmLevel);
      break;
    default:
      return false;
  }
  return ComHandle->Write(text, std::strlen(text));
}

void ZarvaneState::KX40SendAllSettings() {
  for (int index = 0; index <= 4; ++index) KX40SendCommand(index, 0);
}

void ZarvaneState::KX40Poll() {
  if (!SerialSettingsSent && SerialContact && ReceiverPresent) {
    KX40SendAllSettings();
    SerialSettingsSent = true;
  }
  if (!KX40CheckContact()) SerialFault = true;
  KX40Capture();
}

void ZarvaneState::KX40Connect() {
  // A new contact period: the trip restarts its interval rather than counting the time away.
  TripLastTime = 0;
  serialReopenFailures_ = 0;
  if (OpenRS232()) {
    ComPortOpen = true;
    SerialContact = true;
    SerialFaultCountdown = 5;
    SerialSettingsSent = false;
  } else {
    ComPortOpen = false;
    ReceiverPresent = false;
    ReceiverEnabled = false;
    SerialContact = false;
    SerialFaultCountdown = 0;
  }
}

void ZarvaneState::KX40Disconnect() {
  TripLastTime = 0;  // the trip pauses while disconnected
  if (ReceiverPresent && ComPortOpen) {
    CloseRS232();
    if (SerialFault) ReceiverPresent = false;
    SerialFaultCountdown = 5;
  } else if (ComPortOpen) {
    CloseRS232();
    ComPortOpen = false;
    ReceiverPresent = false;
    ReceiverEnabled = false;
    SerialContact = false;
    SerialFaultCountdown = 0;
  }
}

void ZarvaneState::UpdateTripDistance() {
  // Paused while stopped or out of contact: the next moving step only stores the time, so a stop is
  // never multiplied by the next speed.
  if (GpsSpeed == 0.0f || !SerialContact) {
    TripLastTime = 0;
    return;
  }
  // Whole seconds of the monotonic clock: a step inside one second adds nothing, the first step past
  // its end adds that second, and a wall clock set back or forward adds no travel.
  const uint64_t now = clock.MonotonicMs();
  if (TripLastTime == 0) {
    TripLastTime = now;
    return;
  }
  const uint64_t dt = now / 1000 - TripLastTime / 1000;
  TripLastTime = now;
  TripDistance += static_cast<double>(dt) * (GpsSpeed * 0.514444) * 0.001 * 0.53959;
}


void ZarvaneState::ResetGpsTrip() {
  GpsHeading = 0.0f;
  GpsSpeed = 0.0f;
  GpsAltitude = 0.0f;
  GpsSatellites = 0;
  GpsFixQuality = 0;
  TripDistance = 0.0;
  TripLastTime = 0;
  HeadingIndicatorOn = false;
}
