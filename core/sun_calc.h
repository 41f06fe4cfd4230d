#pragma once
#include <cstdint>
#include <functional>
#include <string>

class Clock;

// Local sunrise and sunset for a station (low-precision solar position), and day or night.
class SunCalc {
 public:
  // isDaylightSaving tells whether daylight time is in force now; the platform's by default.
  explicit SunCalc(const Clock& clock, std::function<bool()> isDaylightSaving = {});

  double DegToRad;
  double MeanLongitude = 0.0;
  double MeanAnomaly = 0.0;
  double SunDiameter;
  double Refraction;
  int32_t dstOverride = 0;
  bool isNight = false;
  bool DstApplied = false;
  double SunriseHour = 0.0;
  double SunsetHour = 0.0;
  double NowHour = 0.0;

  static constexpr double kNeverSets = -99.0;
  static constexpr double kNeverRises = -88.0;

  void SetDstOverride(int32_t value) { dstOverride = value; }
  bool Compute(uint32_t secondsOfDay, double latitude, double longitude, double utcOffset, const std::string& date);
  void ComputeToday(double latitude, double longitude, double utcOffset, double& sunrise, double& sunset);
  void ComputeForDate(double latitude, double longitude, double utcOffset, double& sunrise, double& sunset,
                      const std::string& date);
  void SunriseSunset(double latitude, double longitude, double utcOffset, double& sunrise, double& sunset, int year,
                     int month, int day, bool dstFromZone);
  bool IsDaylightSaving() const;
  static double UtcBiasHours();
  static double DayNumber(int year, int month, int day, double hour);
  static double WrapRadians(double angle);
  double SunLongitude(double dayNumber);
  double HourAngle(double latitude, double declination) const;
  // The equation of time of the last SunriseSunset, minutes.
  double LastEquationOfTime = 0.0;

  // Reads a replay clock text "YYYY-MM-DD hh:mm:ss" or "DD.MM.YYYY ..." (date part only).
  static bool ParseDateText(const std::string& text, int& year, int& month, int& day);

 private:
  const Clock& clock_;
  std::function<bool()> isDaylightSaving_;
};

// The night ranging factor from a computed day: 1.0 by day, `factor` by night, with a half-hour ramp
// after sunrise and after sunset.
double NightFactorFor(const SunCalc& sun, double factor);
