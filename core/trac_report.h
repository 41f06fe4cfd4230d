#pragma once
#include <array>
#include <cstdint>
#include <string>

// One row of the storm-cell report: a confirmed cell as the report and the map tags show it.
struct TRACReport {
  std::string Ident;       // "%c-%d" of the cell's letter and number
  std::string Detected;    // time of day the cell was opened
  std::string LastActive;  // time of day of its newest strike
  int32_t TotalStrikes = 0;
  int32_t ClassCounts[4] = {0, 0, 0, 0};  // +CG, -CG, +IC, -IC
  double CellBearing = 0.0;  // rotated for the display
  int32_t CellDistance = 0;  // km, truncated, 0 when negative
  int32_t CellRate = 0;      // strikes in the last minute
  int32_t PeakRate = 0;
  int32_t TrendCode = 0;  // 1 weakening, 2 no change, 3 intensifying, others undetermined
};

// Rates needed for each intensity level, for a cell at a distance (km): beyond a shown distance of
// 150 they fall in proportion.
void CellRateLimitsFor(double distanceKm, double cellDistanceOffset, double plotScale, const int32_t rateLevels[4],
                       int32_t out[4]);

// Intensity code of a rate against the first three limits: 1 weak, 2 moderate, 3 strong, 4 severe.
int32_t CellIntensity(int32_t rate, const int32_t limits[4]);
const char* IntensityWord(int32_t code);
const char* TrendWord(int32_t trendCode);

// Shown distance of a row in the chosen units (0 km, 1 miles, 2 nautical miles), as the grid shows it.
int32_t ReportDistance(int32_t cellDistance, double cellDistanceOffset, double plotScale, uint32_t distanceUnits);

// The grid's view of one row: its intensity code and its 18 texts (ident, detected, bearing, distance,
// last active, intensity, trend, rate, peak, total, CG and IC with their shares, the four classes with
// theirs, positive and negative shares).
struct TracGridRow {
  int32_t intensity = 0;
  std::array<std::string, 18> text;
};
TracGridRow MakeTracGridRow(const TRACReport& row, const int32_t limits[4], int32_t shownDistance);
