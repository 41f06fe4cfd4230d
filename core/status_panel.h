#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/statistics_source.h"

struct LocalTime;
class ZarvaneState;

// The values the side panel shows, computed without a window: label texts and colours, the class
// distribution, the peak time, the GPS and last-strike texts. Colours are 0x00BBGGRR.
inline constexpr uint32_t kStatusGreen = 0x00FF00;
inline constexpr uint32_t kStatusSilver = 0xC0C0C0;
inline constexpr uint32_t kStatusRed = 0x0000FF;
inline constexpr uint32_t kStatusYellow = 0x00FFFF;
inline constexpr uint32_t kStatusWhite = 0xFFFFFF;

struct StatusLabel {
  std::string text;
  uint32_t colour = kStatusSilver;
  bool operator==(const StatusLabel&) const = default;
};

struct ReceiverFlags {
  uint32_t detectorType = 0;
  bool enabled = false;
  bool present = false;
  bool connectTried = false;
  bool serialFault = false;
  bool serialContact = false;
  bool operator==(const ReceiverFlags&) const = default;
};

// The receiver label: the serial detector has states of its own (standby, fault) the others lack.
StatusLabel ReceiverStatus(const ReceiverFlags& f);
StatusLabel EnabledStatus(bool on);
std::string PersistenceText(uint32_t seconds);
// The map range in the chosen unit, rounded half away from zero; an unknown unit shows the bare number.
std::string MapScaleText(uint32_t rangeKm, uint32_t distanceUnits);

struct ClassShare {
  double count = 0.0;
  double percent = 0.0;
};
struct ClassShareText {
  std::string count = "0";
  std::string percent = "0%";
};
std::string PercentText(double percent);
// Counts in the order +CG, -CG, +IC, -IC; no strikes give 0 % everywhere.
void ComputeClassDistribution(const std::array<uint32_t, 4>& counts, std::array<ClassShare, 4>& shares,
                              std::array<ClassShareText, 4>& texts);

// The clock panel: the locale's date, a blank and its time; "0000-00-00 00:00:00 E" when it cannot be
// formatted.
std::string DateTimeTextOf(const LocalTime& t);
// "hh:mm" of a time of day: the short time where no desktop locale is at hand.
std::string HoursMinutesText(uint32_t secondsOfDay);

// The noise rate shows yellow when noise is more than a quarter of the strikes, or above 20 per minute
// with no strikes.
uint32_t NoiseRateColour(uint32_t strikeRate, uint32_t noiseRate);

// The GPS frame of the serial detector: speed in knots and trip in nautical miles, converted to the
// chosen unit; fewer than three satellites show yellow.
struct GpsTexts {
  std::string heading;
  std::string speed;
  std::string speedUnit;
  std::string trip;
  std::string altitude;
  std::string satellites;
  uint32_t satellitesColour = kStatusWhite;
};
GpsTexts GpsFrameTexts(double heading, double speedKnots, double altitude, int32_t satellites, double tripNm,
                       uint32_t distanceUnits);

// The last-strike box: "Bng <deg>°" and the distance in the chosen unit, truncated.
std::string IndicatorBearingTextOf(int32_t bearing);
std::string IndicatorDistanceTextOf(int32_t distanceKm, uint32_t distanceUnits);

// The live figures: rate counters, the day's counters and the wall clock.
class LiveStatistics final : public StatisticsSource {
 public:
  explicit LiveStatistics(ZarvaneState& state) : state_(state) {}
  uint32_t StrikeRate() const override;
  uint32_t CloseRate() const override;
  uint32_t NoiseRate() const override;
  uint32_t PeakRate() const override;
  void RaisePeakRate(uint32_t rate) override;
  std::array<uint32_t, 4> ClassCounts() const override;
  int32_t LastStrikeClass() const override;
  DayTotals Totals() const override;
  uint32_t SecondsOfDay() const override;

 private:
  ZarvaneState& state_;
};
