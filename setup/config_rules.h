#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/distance_units.h"

// The configuration dialog's conversions and texts, free of widgets so that tests reach them directly.


// "NORTH +15 degrees [015°]" from the antenna alignment (degrees) and the X-Y swap offset (0 or 180).
std::string AlignLabelText(int32_t alignment, uint32_t xySwap);

// One hexadecimal number as "%x" reads it (leading blanks and "0x" allowed, stops at the first non-digit);
// none when no digit can be read or it does not fit 32 bits.
std::optional<uint32_t> ParseHexNumber(const std::string& text);
// "0360": at least four upper-case hexadecimal digits.
std::string HexPortText(uint32_t address);

// Noise sensitivity list: selection 0..4 stands for 15, 30, 45, 60, 75; any other selection for 45.
uint32_t NoiseSensitivityOfSelection(int selection);
int SelectionOfNoiseSensitivity(uint32_t sensitivity);

// Strike-age labels from the six band limits (seconds): "< 15 [old strike color]", "15-29" ... "> 90".
std::array<std::string, 7> AgeLabels(const uint32_t (&bandLimits)[6]);

// Storm-target line style list ("DashDot", "Dotted", "Solid") and the pen style it stores (4, 2, 0).
int LineStyleSelection(uint8_t style);
uint8_t LineStyleOfSelection(int selection);

// Noise Ranging Assist track bar: positions 0..3 and the strengths they stand for.
double NraOfPosition(int position);
std::optional<int> NraPosition(double strength);  // none for a strength that is not one of the four

// A whole decimal number typed into a numeric edit: the whole text must be the number (blanks around it
// allowed); values past the int32 limits saturate.
std::optional<int32_t> ParseIntegerText(const std::string& text);
// A decimal number in the display unit, the whole text: none for anything else, NaN and infinities.
std::optional<double> ParseNumberText(const std::string& text);

// Latitude (limit 90) and longitude (limit 180): the whole text, a first comma read as the point; none
// when it is not a number or out of range (the limit itself is accepted).
std::optional<double> ParseCoordinate(const std::string& text, double limit);
// UTC offset: the longest leading number counts and a text without one reads 0; none beyond +-24.
std::optional<double> ParseUtcOffset(const std::string& text);
// "+5.0", "-3.5", and "0.0" for exactly 0.
std::string UtcOffsetText(double offset);
// Up to 15 significant digits, as the position edits show them.
std::string GeneralNumberText(double value);

// The ranging correction scroll bar (0..10000, 5000 none): "Correction [+10.00] (far)".
std::string CorrectionLabel(int position);
std::string PlotScaleLabel(double plotScale);

// The System page's gauges: maximum, position and colour (0x00BBGGRR). A maximum of 0 shows an empty
// gauge; a position above the maximum is held to it.
struct GaugeState {
  int32_t maximum = 0;
  int32_t position = 0;
  uint32_t colour = 0xFF0000;
};
GaugeState GaugeOf(int64_t position, int64_t maximum);

// Seconds of the day of an hour of the day (0..24, fractional), for the sun-time labels.
uint32_t HourSeconds(double hour);

// True when text fits a fixed field of fieldSize bytes with its terminator.
inline bool FitsField(const std::string& text, size_t fieldSize) { return text.size() < fieldSize; }
