// The side panel's values: status labels, rates and peak, the class distribution, the clock text.
#include "core/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/distance_units.h"
#include "core/rounding.h"
#include "core/time_helpers.h"
#include "core/zarvane_state.h"
#include "platform/clock.h"

namespace {

// The detector type whose receiver label has its own standby and fault states, and whose panel
// shows the GPS frame instead of the class distribution.
constexpr uint32_t kSerialDetector = 2;

// Formats one int into a 32-byte buffer; snprintf cuts off anything longer, so callers pass short
// formats such as "%i" or "%d%%".
std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// DayClassCounts keeps +IC, -IC, +CG, -CG; the panel shows +CG, -CG, +IC, -IC.
constexpr int kDayIndexOfClass[4] = {2, 3, 0, 1};

}  // namespace

// ---------------------------------------------------------------- label values

StatusLabel ReceiverStatus(const ReceiverFlags& f) {
  // Non-serial detectors show green only when the receiver is both enabled and present. An absent
  // receiver after a connect attempt is an error. Every other case is a silver Disabled, including
  // an enabled but absent receiver before any attempt.
  if (f.detectorType != kSerialDetector) {
    if (f.enabled && f.present) return {"Enabled", kStatusGreen};
    if (!f.present && f.connectTried) return {"Error", kStatusRed};
    return {"Disabled", kStatusSilver};
  }
  // Serial detector, tested in order so the first match wins: never tried gives Disabled; present
  // but switched off gives Disabled; off and absent gives Error; on, present and in contact gives
  // Enabled; a fault without contact gives Fault. Anything left, such as on and absent with no
  // fault, gives Standby.
  if (!f.connectTried) return {"Disabled", kStatusSilver};
  if (!f.enabled && f.present) return {"Disabled", kStatusSilver};
  if (!f.enabled) return {"Error", kStatusRed};
  if (f.present && f.serialContact) return {"Enabled", kStatusGreen};
  if (f.serialFault && !f.serialContact) return {"Fault", kStatusYellow};
  return {"Standby", kStatusYellow};
}

StatusLabel EnabledStatus(bool on) { return on ? StatusLabel{"Enabled", kStatusGreen} : StatusLabel{"Disabled", kStatusSilver}; }

// Whole minutes, truncated: 150 seconds shows "2 min", and anything under 60 shows "0 min".
std::string PersistenceText(uint32_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%u min", seconds / 60);
  return text;
}

// By the suffixes, unit 0 is kilometres, 1 statute miles and 2 nautical miles. The range is
// converted before rounding, so 100 with unit 1 shows RoundToInt(100 * kMilesPerKm) followed by "
// mi".
std::string MapScaleText(uint32_t rangeKm, uint32_t distanceUnits) {
  switch (distanceUnits) {
    case 0: return Format("%i", RoundToInt(rangeKm)) + " km";
    case 1: return Format("%i", RoundToInt(rangeKm * kMilesPerKm)) + " mi";
    case 2: return Format("%i", RoundToInt(rangeKm * kNauticalMilesPerKm)) + " nm";
    default: return Format("%i", RoundToInt(rangeKm));
  }
}

// "%%" prints a literal percent sign, so 33.4 becomes "33%".
std::string PercentText(double percent) { return Format("%d%%", RoundToInt(percent)); }

// Each share is its count over the sum of all four, so counts {1, 1, 2, 0} give 25, 25, 50 and 0,
// shown as "25%", "25%", "50%" and "0%". With a zero sum the division is skipped. The count text
// is cut from the stored double with TruncToInt.
void ComputeClassDistribution(const std::array<uint32_t, 4>& counts, std::array<ClassShare, 4>& shares,
                              std::array<ClassShareText, 4>& texts) {
  double total = 0.0;
  for (uint32_t c : counts) total += c;
  for (size_t i = 0; i < 4; ++i) {
    shares[i].count = counts[i];
    shares[i].percent = total > 0.0 ? counts[i] / total * 100.0 : 0.0;
    texts[i].count = Format("%d", TruncToInt(shares[i].count));
    texts[i].percent = PercentText(shares[i].percent);
  }
}

// Month and day are range-checked before strftime is trusted with them. strftime returns 0 when
// its result does not fit in 64 bytes, and either failure gives the fallback text.
std::string DateTimeTextOf(const LocalTime& t) {
  std::tm tm = TmOf(t);
  char date[64];
  char time[64];
  // The locale's own short date and time, as the desktop shows them.
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || std::strftime(date, sizeof date, "%x", &tm) == 0 ||
      std::strftime(time, sizeof time, "%X", &tm) == 0) {
    return "0000-00-00 00:00:00 E";
  }
  return std::string(date) + " " + time;
}

// Hours wrap modulo 24, so 45296 s gives "12:34" and 90000 s gives "01:00" rather than "25:00".
std::string HoursMinutesText(uint32_t secondsOfDay) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u", secondsOfDay / 3600 % 24, secondsOfDay % 3600 / 60);
  return text;
}

// With strikes, the test is a ratio: 4 strikes and 2 noise give 0.5 > 0.25, which is yellow. With
// no strikes, the fixed limit of 20 per minute applies.
uint32_t NoiseRateColour(uint32_t strikeRate, uint32_t noiseRate) {
  const bool heavy = strikeRate > 0 ? static_cast<double>(noiseRate) / strikeRate > 0.25 : noiseRate > 20;
  return heavy ? kStatusYellow : kStatusSilver;
}

// Unit 1 scales knots and nautical miles by 1.1508 into mph and miles, and unit 0 scales them by
// 1.852 into km/h and km. Any other unit keeps kt and nm. Altitude prints unchanged in metres for
// unit 0 and is multiplied by 3.28 into feet otherwise. For example, 10 kt with unit 0 is 18.52,
// shown as "19" km/h.
GpsTexts GpsFrameTexts(double heading, double speedKnots, double altitude, int32_t satellites, double tripNm,
                       uint32_t distanceUnits) {
  GpsTexts g;
  double speed = speedKnots;
  double trip = tripNm;
  std::string tripUnit = "nm";
  g.speedUnit = "kt";
  if (distanceUnits == 1) {
    speed *= 1.1508;
    trip *= 1.1508;
    g.speedUnit = "mph";
    tripUnit = "mi";
  } else if (distanceUnits == 0) {
    speed *= 1.852;
    trip *= 1.852;
    g.speedUnit = "km/h";
    tripUnit = "km";
  }
  char text[64];
  // The heading is zero-padded to three digits with a degree sign: 7.4 becomes "007°".
  std::snprintf(text, sizeof text, "%03d\u00B0", RoundToInt(heading));
  g.heading = text;
  g.speed = Format("%d", RoundToInt(speed));
  std::snprintf(text, sizeof text, "%0.1f %s", trip, tripUnit.c_str());
  g.trip = text;
  if (distanceUnits == 0) {
    std::snprintf(text, sizeof text, "%03.1f %s", altitude, "m");
  } else {
    std::snprintf(text, sizeof text, "%03.1f %s", altitude * 3.28, "ft");
  }
  g.altitude = text;
  // Zero satellites read "None". Any count under three, zero included, is coloured yellow.
  g.satellites = satellites == 0 ? "None" : Format("%i", satellites);
  g.satellitesColour = satellites < 3 ? kStatusYellow : kStatusWhite;
  return g;
}

// "%01d" pads to at least one digit, so the number prints as it is: 45 gives "Bng 45°".
std::string IndicatorBearingTextOf(int32_t bearing) { return Format("Bng %01d", bearing) + "\u00B0"; }

// Miles and nautical miles are truncated toward zero after conversion. Kilometres, and any unknown
// unit, print the value unchanged with "km".
std::string IndicatorDistanceTextOf(int32_t distanceKm, uint32_t distanceUnits) {
  if (distanceUnits == 1) return Format("%d", TruncToInt(distanceKm * kMilesPerKm)) + "mi";
  if (distanceUnits == 2) return Format("%d", TruncToInt(distanceKm * kNauticalMilesPerKm)) + "nm";
  return Format("%d", distanceKm) + "km";
}

// ---------------------------------------------------------------- the live source

uint32_t LiveStatistics::StrikeRate() const { return state_.StrikeRateCounter.Rate(); }
// The live rates come straight from the state's three rate counters.
uint32_t LiveStatistics::CloseRate() const { return state_.CloseRateCounter.Rate(); }
uint32_t LiveStatistics::NoiseRate() const { return state_.NoiseRateCounter.Rate(); }
uint32_t LiveStatistics::PeakRate() const { return state_.PeakStrikeRate; }
// The peak only ever rises here; a lower rate leaves the stored peak as it was.
void LiveStatistics::RaisePeakRate(uint32_t rate) {
  if (rate > state_.PeakStrikeRate) state_.PeakStrikeRate = rate;
}
// Maps panel slot c to day slot kDayIndexOfClass[c]: panel slot 0 (+CG) reads DayClassCounts[2].
std::array<uint32_t, 4> LiveStatistics::ClassCounts() const {
  std::array<uint32_t, 4> counts{};
  for (size_t c = 0; c < 4; ++c) counts[c] = state_.DayClassCounts[kDayIndexOfClass[c]];
  return counts;
}
int32_t LiveStatistics::LastStrikeClass() const { return state_.LastStrikeClass; }
DayTotals LiveStatistics::Totals() const { return {state_.DayStrikeCount, state_.DayCloseCount, state_.DayNoiseCount}; }
uint32_t LiveStatistics::SecondsOfDay() const { return state_.TimeOfDay(false); }

// ---------------------------------------------------------------- the state's routines

StatisticsSource& ZarvaneState::ActiveStatistics() {
  // The replay source is used only while Replaying is set and a source exists. Otherwise the live
  // counters answer, even during a replay.
  if (Replaying && ReplayStatisticsSource != nullptr) return *ReplayStatisticsSource;
  return LiveStatisticsSource;
}

// Saves the peak rate and its two texts so that UpdateRateLabels(true) can put them back.
void ZarvaneState::TakePeakCopy() {
  ReplayPeakCopy.rate = PeakStrikeRate;
  ReplayPeakCopy.rateText = PeakRateText;
  ReplayPeakCopy.timeText = PeakTimeText;
}

void ZarvaneState::SetStatusLabel(const char*, const std::string&, uint32_t) {}
void ZarvaneState::SysdataRender(const std::string&, int) {}
void ZarvaneState::IndicatorsRender(const std::string&, const std::string&, bool, bool, bool) {}

void ZarvaneState::UpdateStatusPanel() {
  ReceiverFlags f;
  f.detectorType = CFG.DetectorType;
  f.enabled = ReceiverEnabled;
  f.present = ReceiverPresent;
  f.connectTried = ReceiverConnectTried;
  f.serialFault = SerialFault;
  f.serialContact = SerialContact;
  // Six times a second, for labels that change with a setting or the receiver's state: the texts are
  // made again only when something they are made from differs from last time.
  const StatusPanelInputs inputs{CFG.Squelch, CFG.StrikePersistence, CFG.MapRange, CFG.DistanceUnits,
                                 f, CFG.CaptureEnabled != 0, CFG.UploadEnabled != 0};
  // statusPanelSet_ forces the first call through even when the inputs equal the
  // default-constructed statusPanelInputs_.
  if (statusPanelSet_ && inputs == statusPanelInputs_) return;
  statusPanelInputs_ = inputs;
  statusPanelSet_ = true;
  // Squelch is cast to int so it matches the "%i" format.
  SetStatusLabel("lbSquelch", Format("%i", static_cast<int>(CFG.Squelch)), kStatusWhite);
  SetStatusLabel("lbPersistence", PersistenceText(CFG.StrikePersistence), kStatusWhite);
  SetStatusLabel("lbMapScale", MapScaleText(CFG.MapRange, CFG.DistanceUnits), kStatusWhite);
  const StatusLabel receiver = ReceiverStatus(f);
  SetStatusLabel("lbReceiver", receiver.text, receiver.colour);
  const StatusLabel capture = EnabledStatus(CFG.CaptureEnabled != 0);
  SetStatusLabel("lbCAP", capture.text, capture.colour);
  const StatusLabel upload = EnabledStatus(CFG.UploadEnabled != 0);
  SetStatusLabel("lbFTP", upload.text, upload.colour);
}

// Refreshes the cached text from the clock first. The returned reference points at dateTimeText_,
// which the next change of second overwrites.
const std::string& ZarvaneState::DateTimeText() {
  DateTimeTextAt(clock.Now());
  return dateTimeText_;
}

bool ZarvaneState::DateTimeTextAt(const LocalTime& now) {
  // The tick asks 66 times a second; the text changes once a second.
  const int key[6] = {now.year, now.month, now.day, now.hour, now.minute, now.second};
  // The empty check makes the very first call format even if the key happens to match. The
  // function returns false when the second is unchanged and true after building a new text.
  if (!dateTimeText_.empty() && std::equal(std::begin(key), std::end(key), std::begin(dateTimeKey_))) return false;
  dateTimeText_ = DateTimeTextOf(now);
  std::copy(std::begin(key), std::end(key), std::begin(dateTimeKey_));
  return true;
}

std::string ZarvaneState::ShortTimeText(uint32_t secondsOfDay) const { return HoursMinutesText(secondsOfDay); }

// Rates always come from the active source. The state's own peak is raised to the rate, and during
// a replay the source's peak is raised too, so its PeakRate keeps pace for UpdateRateLabels.
void ZarvaneState::UpdateRates() {
  StatisticsSource& source = ActiveStatistics();
  StrikeRate = source.StrikeRate();
  CloseStrikeRate = source.CloseRate();
  NoiseRate = source.NoiseRate();
  if (StrikeRate > PeakStrikeRate) PeakStrikeRate = StrikeRate;
  if (Replaying) source.RaisePeakRate(StrikeRate);
}

// The passes run on the GUI thread, so the frames need no suspending of the sub-execution thread.
void ZarvaneState::UpdateClassDistribution() {
  // The serial detector shows the GPS frame in this place and skips the class distribution
  // entirely.
  if (CFG.DetectorType == kSerialDetector) {
    GpsFrameRender();
    return;
  }
  StatisticsSource& source = ActiveStatistics();
  // The shares and their texts change only with the counts: worked out again when a count differs from
  // the one they were made from (a reset frame holds zeros), or a text is missing.
  const std::array<uint32_t, 4> counts = source.ClassCounts();
  bool current = true;
  for (size_t i = 0; i < 4; ++i) {
    // The cache counts as current only if every slot's count equals the new count and every count
    // text is non-empty; one mismatch recomputes all four.
    current = current && ClassDistribution[i].count == counts[i] && !ClassDistributionText[i].count.empty();
  }
  if (!current) ComputeClassDistribution(counts, ClassDistribution, ClassDistributionText);
  // Only during a replay is LastStrikeClass copied from the source; the live source reads this
  // same field back.
  if (Replaying) LastStrikeClass = source.LastStrikeClass();
  StatFrameRender();
}

void ZarvaneState::UpdateRateLabels(bool restorePeak) {
  // Sets the severe alarm when the rate reaches the level while armed; an alarm that is already
  // pending is left as it is.
  if (StrikeRate >= CFG.SevereAlarmLevel && CFG.SevereAlarmArmed && !SevereAlarmPending) SevereAlarmPending = true;
  CountersRender();
  TotalsRender();
  // Restoring puts back the saved peak rate and its texts, and skips the peak update for this
  // pass.
  if (restorePeak) {
    PeakTimeText = ReplayPeakCopy.timeText;
    SysdataRender(ReplayPeakCopy.rateText, 1);
    PeakStrikeRate = ReplayPeakCopy.rate;
    return;
  }
  StatisticsSource& source = ActiveStatistics();
  const uint32_t rate = StrikeRate;
  // UpdateRates has already raised the peak to at least the rate, so rate < peak means an earlier
  // peak stands and its texts stay. For example, rate 12 with peak 12 rewrites "12/min" and its
  // time on each pass.
  const uint32_t peak = Replaying ? source.PeakRate() : PeakStrikeRate;
  // rate >= peak: the peak time follows the clock while the rate stays at the peak, 0 included.
  if (rate < peak) return;
  PeakRateText = std::to_string(static_cast<int>(rate)) + "/min";
  const uint32_t seconds = source.SecondsOfDay();
  // A value of 86400 or more is not a time of day. The previous peak time is kept and a log line
  // is written, while the rate text still updates.
  if (seconds < 86400) {
    PeakTimeText = ShortTimeText(seconds);
  } else {
    WriteLog("DateTime conversion exception");
  }
  SysdataRender(PeakRateText, 1);
}

// ---------------------------------------------------------------- lamps and the last-strike box

void ZarvaneState::UpdateActivityIndicator(int32_t kind) {
  // Kind 0 relights the STRIKE lamp and kind 3 the NOISE lamp, each restarting its lit time and
  // leaving the other lamp as it is. Every other kind does nothing.
  const uint32_t now = TimeOfDay(true);
  if (kind == 0) {
    StrikeLampTime = now;
    IndicatorsRender(IndicatorBearingText, IndicatorDistanceText, true, NoiseLampOn, false);
  } else if (kind == 3) {
    NoiseLampTime = now;
    IndicatorsRender(IndicatorBearingText, IndicatorDistanceText, StrikeLampOn, true, false);
  }
}

void ZarvaneState::IndicatorsRenderBearing(int32_t bearing, int32_t distance) {
  // Bearing -2 resets to 0 and -1 keeps the last bearing; any other value is rotated with
  // RotateBearing and truncated. A distance of -1 likewise keeps the last distance.
  if (bearing == -2) {
    LastIndicatorBearing = 0;
  } else if (bearing != -1) {
    LastIndicatorBearing = TruncToInt(RotateBearing(bearing));
  }
  if (distance != -1) LastIndicatorDistance = distance;
  const std::string b = IndicatorBearingTextOf(LastIndicatorBearing);
  const std::string d = IndicatorDistanceTextOf(LastIndicatorDistance, CFG.DistanceUnits);
  // A new strike keeps a lit STRIKE lamp on for another full lit time.
  StrikeLampTime = TimeOfDay(true);
  IndicatorsRender(b, d, StrikeLampOn, NoiseLampOn, false);
}
