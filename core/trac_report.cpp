/*
 * Builds one cell row of the TRAC report. It scales the rate limits by distance, derives an
 * intensity code from them, and picks words for intensity and trend. It also converts a distance
 * into the chosen unit and formats class counts with their shares of the classified strikes.
 * CellIntensity reads the limits that CellRateLimitsFor writes.
 */
#include "core/trac_report.h"

#include <cstdio>

#include "core/distance_units.h"
#include "core/rounding.h"

void CellRateLimitsFor(double distanceKm, double cellDistanceOffset, double plotScale, const int32_t rateLevels[4],
                       int32_t out[4]) {
  // Beyond 150 scaled km the limits shrink in proportion: d of 300 gives factor 0.5, so a level of
  // 40 becomes 20; at 150 or less they stay as set.
  const double d = (distanceKm + cellDistanceOffset) * plotScale;
  const double factor = d > 150.0 ? 150.0 / d : 1.0;
  for (int j = 0; j < 4; ++j) out[j] = TruncToInt(rateLevels[j] * factor);
}

int32_t CellIntensity(int32_t rate, const int32_t limits[4]) {
  // A rate of at least limits[2] gives 4, at least limits[1] gives 3, above limits[0] gives 2, and
  // anything else 1. For example, rate 10 with limits 10, 20, 30 gives 1.
  if (rate >= limits[2]) return 4;
  if (rate >= limits[1] && rate < limits[2]) return 3;
  if (rate > limits[0] && rate < limits[1]) return 2;
  return 1;
}

const char* IntensityWord(int32_t code) {
  switch (code) {
    case 2: return "Moderate";
    case 3: return "Strong";
    case 4: return "Severe";
    default: return "Weak";
  }
}

const char* TrendWord(int32_t trendCode) {
  switch (trendCode) {
    case 1: return "Weakening";
    case 2: return "No change";
    case 3: return "Intensifying";
    default: return "Undetermined";
  }
}

int32_t ReportDistance(int32_t cellDistance, double cellDistanceOffset, double plotScale, uint32_t distanceUnits) {
  // A negative sum is held to 0 before conversion. Units 1 means miles, 2 means nautical miles,
  // and any other value means km.
  int32_t x = RoundToInt((cellDistance + cellDistanceOffset) * plotScale);
  if (x < 0) x = 0;
  if (distanceUnits == 1) return RoundToInt(static_cast<float>(x) * static_cast<float>(kMilesPerKm));
  if (distanceUnits == 2) return RoundToInt(x * kNauticalMilesPerKm);
  return x;
}

namespace {

std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::string CountWithShare(int64_t count, double percent) {
  return std::to_string(count) + Format(" (%0.1f%%)", percent);
}

}  // namespace

TracGridRow MakeTracGridRow(const TRACReport& r, const int32_t limits[4], int32_t shownDistance) {
  const int32_t* c = r.ClassCounts;
  // Summing in 64 bits keeps four large int32 counts from overflowing.
  const int64_t cg = int64_t{c[0]} + c[1], ic = int64_t{c[2]} + c[3];
  const double classified = static_cast<double>(cg + ic);
  // Strikes without a class belong to no share.
  auto share = [&](int64_t n) { return classified > 0 ? n / classified : 0.0; };

  TracGridRow g;
  g.intensity = CellIntensity(r.CellRate, limits);
  g.text[0] = r.Ident;
  g.text[1] = r.Detected;
  g.text[2] = Format("%0.1f", r.CellBearing);
  g.text[3] = std::to_string(shownDistance);
  g.text[4] = r.LastActive;
  g.text[5] = IntensityWord(g.intensity);
  g.text[6] = TrendWord(r.TrendCode);
  g.text[7] = std::to_string(r.CellRate);
  g.text[8] = std::to_string(r.PeakRate);
  g.text[9] = std::to_string(r.TotalStrikes);
  g.text[10] = CountWithShare(cg, share(cg) * 100);
  g.text[11] = CountWithShare(ic, share(ic) * 100);
  for (int k = 0; k < 4; ++k) g.text[12 + k] = CountWithShare(c[k], share(c[k]) * 100);
  // Columns 16 and 17 give the positive (classes 0 and 2) and negative (classes 1 and 3) shares,
  // following the type x 2 + polarity class code.
  g.text[16] = Format("%0.1f", share(int64_t{c[0]} + c[2]) * 100);
  g.text[17] = Format("%0.1f", share(int64_t{c[1]} + c[3]) * 100);
  return g;
}
