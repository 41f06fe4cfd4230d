/*
 * Works out a station's local sunrise and sunset hours from a low-precision solar position, then
 * decides whether it is night. Compute takes either today's clock date or a parsed date text and
 * passes it to SunriseSunset. SunriseSunset chains DayNumber, SunLongitude, the declination and
 * HourAngle, then shifts both times by UTC offset, longitude, equation of time and daylight
 * saving. NightFactorFor later reads the SunriseHour, SunsetHour and NowHour that Compute stores.
 */
#include "core/sun_calc.h"

#include <cmath>
#include <cstdio>

#include "platform/clock.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// fmod keeps the sign of its input, so -1.5 becomes 22.5 and 25.0 becomes 1.0.
double WrapHours(double hours) {
  double h = std::fmod(hours, 24.0);
  return h < 0.0 ? h + 24.0 : h;
}
}  // namespace

SunCalc::SunCalc(const Clock& clock, std::function<bool()> isDaylightSaving)
    : DegToRad(kPi / 180.0),
      SunDiameter(0.53),
      Refraction(34.0 / 60.0),
      clock_(clock),
      isDaylightSaving_(std::move(isDaylightSaving)) {}

bool SunCalc::IsDaylightSaving() const {
  return isDaylightSaving_ ? isDaylightSaving_() : LocalDaylightSavingNow();
}

double SunCalc::UtcBiasHours() { return LocalStandardUtcOffsetHours(); }

// Counts days, with the hour as a fraction, and the middle terms divide as ints. For example, y
// 2000, m 1, d 1, h 12 gives 734000 - 3500 + 30 + 1 - 730531.5 + 0.5 = 0.
double SunCalc::DayNumber(int y, int m, int d, double h) {
  return 367.0 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + d - 730531.5 + h / 24.0;
}

// Keeps the fractional turn and lifts a negative one by a full turn: -pi/2 gives t -0.25, then r
// -pi/2, then 3pi/2.
double SunCalc::WrapRadians(double x) {
  double t = x / (2.0 * kPi);
  double r = (t - std::trunc(t)) * 2.0 * kPi;
  if (r < 0) r += 2.0 * kPi;
  return r;
}

double SunCalc::SunLongitude(double d) {
  // Stores the mean longitude and anomaly as members. SunriseSunset reads MeanLongitude straight
  // after this call.
  MeanLongitude = WrapRadians(DegToRad * 0.9856474 * d + DegToRad * 280.461);
  MeanAnomaly = WrapRadians(DegToRad * 0.9856003 * d + DegToRad * 357.528);
  double g = MeanAnomaly;
  return WrapRadians(MeanLongitude + DegToRad * 1.915 * std::sin(g) + DegToRad * 0.02 * std::sin(2 * g));
}

double SunCalc::HourAngle(double latitude, double declination) const {
  // The horizon is lowered by half of the 0.53 degree diameter plus 34 arc-minutes of refraction,
  // about 0.83 degrees in all, and this is negated south of the equator.
  double h0 = (SunDiameter * 0.5 + Refraction) * DegToRad;
  if (latitude < 0) h0 = -h0;
  double x = std::tan(declination + h0) * std::tan(latitude * DegToRad);
  // The sun does not cross the horizon that day. SunriseSunset then chooses between midnight sun
  // and polar night by the season.
  if (x < -1 || x > 1) return kNeverSets;
  return std::asin(x) + kPi / 2.0;
}

void SunCalc::SunriseSunset(double lat, double lon, double utc, double& sunrise, double& sunset, int year, int month,
                            int day, bool dstFromZone) {
  double d = DayNumber(year, month, day, 12.0);
  double lambda = SunLongitude(d);
  double L = MeanLongitude;
  double eps = DegToRad * 23.439 - DegToRad * 0.0000004 * d;
  double alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
  double delta = std::asin(std::sin(eps) * std::sin(lambda));
  double E = L - alpha;
  if (L < kPi) E += 2.0 * kPi;
  double e = (1.0 - E / (2.0 * kPi)) * 1440.0;
  LastEquationOfTime = e;
  double H = HourAngle(lat, delta);
  if (H != kNeverSets) {
    // 12 H / pi turns the half arc into hours, so H of pi/2 puts sunrise 6 hours before solar
    // noon. The offsets that follow shift both times by the same amount.
    sunrise = 12.0 - 12.0 * H / kPi + utc - lon / 15.0 + e / 60.0;
    sunset = 12.0 + 12.0 * H / kPi + utc - lon / 15.0 + e / 60.0;
    // With dstFromZone, the platform's daylight time adds the hour; without it, only an override
    // of 1 does.
    if ((dstFromZone && IsDaylightSaving()) || (!dstFromZone && dstOverride == 1)) {
      sunrise += 1.0;
      sunset += 1.0;
      DstApplied = true;
    }
    // Into the day whatever the offsets add up to: near the September equinox the equation of time
    // comes out a day off, and with a station at UTC+13 the sum then lies more than a day out.
    sunrise = WrapHours(sunrise);
    sunset = WrapHours(sunset);
    return;
  }
  // Summer here runs from the 20th of the third month to the 21st of the ninth. A latitude of
  // exactly 0 counts as southern.
  bool summer = month >= 3 && month <= 9 && !(month == 3 && day < 20) && !(month == 9 && day > 21);
  double value = (summer == (lat > 0)) ? kNeverSets : kNeverRises;
  sunrise = value;
  sunset = value;
}

void SunCalc::ComputeToday(double lat, double lon, double utc, double& sunrise, double& sunset) {
  LocalTime t = clock_.Now();
  SunriseSunset(lat, lon, utc, sunrise, sunset, t.year, t.month, t.day, true);
}

bool SunCalc::ParseDateText(const std::string& text, int& year, int& month, int& day) {
  int a = 0, b = 0, c = 0;
  char s1 = 0, s2 = 0;
  // All five conversions must succeed and the two separators must be the same character.
  if (std::sscanf(text.c_str(), "%d%c%d%c%d", &a, &s1, &b, &s2, &c) != 5 || s1 != s2) return false;
  if (a > 31) {  // year first
    year = a, month = b, day = c;
  } else if (s1 == '/') {  // month/day/year
    month = a, day = b, year = c;
  } else {  // day.month.year
    day = a, month = b, year = c;
  }
  if (year < 100) year += 2000;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

void SunCalc::ComputeForDate(double lat, double lon, double utc, double& sunrise, double& sunset,
                             const std::string& date) {
  int year, month, day;
  if (!ParseDateText(date, year, month, day)) {
    LocalTime t = clock_.Now();
    year = t.year, month = t.month, day = t.day;
  }
  // An override of 0 follows the zone's daylight time, 1 forces the extra hour, and any other
  // value adds none.
  SunriseSunset(lat, lon, utc, sunrise, sunset, year, month, day, dstOverride == 0);
}

bool SunCalc::Compute(uint32_t seconds, double lat, double lon, double utc, const std::string& date) {
  double now = seconds / 3600.0;
  double sunrise = 7.0, sunset = 20.0;
  // A latitude or longitude of exactly 0 keeps the fixed day from 7 to 20.
  if (lat != 0.0 && lon != 0.0) {
    if (date.empty()) {
      ComputeToday(lat, lon, utc, sunrise, sunset);
    } else {
      ComputeForDate(lat, lon, utc, sunrise, sunset, date);
    }
    // Absurd settings can make the formulas non-finite: keep the fixed day then.
    if (!std::isfinite(sunrise) || !std::isfinite(sunset)) {
      sunrise = 7.0;
      sunset = 20.0;
    }
  }
  if (sunrise == kNeverSets) {
    isNight = false;
  } else if (sunrise == kNeverRises) {
    isNight = true;
  } else if (sunset < sunrise) {
    // Sunset after midnight (high summer latitudes): night runs from sunset to sunrise.
    isNight = now >= sunset && now < sunrise;
  } else {
    isNight = now < sunrise || now >= sunset;
  }
  SunriseHour = sunrise;
  SunsetHour = sunset;
  // Both polar codes lie at or below kNeverRises, so either one zeroes the stored hours;
  // NightFactorFor reads rise and set both 0 as polar.
  if (sunrise <= kNeverRises) {
    SunriseHour = 0.0;
    SunsetHour = 0.0;
  }
  NowHour = now;
  return isNight;
}

double NightFactorFor(const SunCalc& sun, double factor) {
  double rise = sun.SunriseHour, set = sun.SunsetHour, now = sun.NowHour;
  double r = rise + 0.5, s = set + 0.5;
  if (now > r && now < set) return 1.0;
  if (r < 0 || s >= 24) return 1.0;
  bool polar = rise == 0.0 && set == 0.0;
  // A sunset that wrapped past midnight belongs to a day that never gets dark enough to count.
  if (!polar && set < rise) return 1.0;
  double f = 1.0;
  if (rise <= now && now <= r) {
    // Over the half hour after sunrise, f falls from 1 to 0; over the half hour after sunset, the
    // next branch raises it from 0 to 1.
    f = 1.0 - (now - rise) * 60.0 / 30.0;
  } else if (set <= now && now <= s) {
    f = (now - set) * 60.0 / 30.0;
  }
  if (polar) f = sun.isNight ? 1.0 : 0.0;
  // 100 x 0.01 cancels, leaving 1 + f x (factor - 1): with factor 1.5 a quarter hour after sunset,
  // f is 0.5 and the result is 1.25.
  return 1.0 + f * 100.0 * (0.01 * (factor - 1.0));
}
