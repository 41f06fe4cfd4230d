/*
 * Converts between stored configuration values and the texts, list positions and gauge states the
 * configuration dialog shows, and validates typed numbers. No function here touches a widget or
 * any state; parsers return an empty optional for rejected text and leave the fallback value to
 * the calling page handler. Several come in inverse pairs, such as NoiseSensitivityOfSelection and
 * SelectionOfNoiseSensitivity, LineStyleSelection and LineStyleOfSelection, and NraOfPosition and
 * NraPosition. The number parsers share the file-local Trimmed and LooksDecimal screens, and
 * ParseCoordinate builds on ParseNumberText.
 */
#include "setup/config_rules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/rounding.h"

std::string AlignLabelText(int32_t alignment, uint32_t xySwap) {
  // Widened to 64 bits before subtracting so that the unsigned xySwap does not make the sum
  // unsigned. The bearing is wrapped once each way and 0 is shown as 360. Alignment 15 with no
  // swap gives 375, then 15, shown as "[015°]". Alignment -30 with swap 180 gives 150, shown as
  // "SOUTH -30 degrees [150°]".
  int64_t b = static_cast<int64_t>(alignment) + 360 - static_cast<int64_t>(xySwap);
  if (b < 0) b += 360;
  if (b > 360) b -= 360;
  if (b == 0) b = 360;
  std::string text = xySwap != 0 ? "SOUTH " : "NORTH ";
  if (alignment > 0) text += "+";
  // A negative alignment brings its own minus sign from to_string. Alignment 0 adds no degree
  // text, so only the direction and the bearing show.
  if (alignment != 0) text += std::to_string(alignment) + " degrees";
  char bearing[16];
  std::snprintf(bearing, sizeof bearing, "%03d", static_cast<int>(b));
  return text + " [" + bearing + "\u00B0]";
}

std::optional<uint32_t> ParseHexNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  // "0x" is skipped only when a hex digit follows it, so a bare "0x" reads as the single digit 0.
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && i + 2 < text.size() &&
      std::isxdigit(static_cast<unsigned char>(text[i + 2])))
    i += 2;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    // Checked after every digit, so value never exceeds 0xFFFFFFFF before the next multiply and
    // the 64-bit sum cannot overflow. Leading zeros keep value at 0 and do not count against the
    // limit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  // Text after the digits is ignored, so "360 h" gives 0x360. Only a text with no digit at all is
  // refused.
  if (digits == 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string HexPortText(uint32_t address) {
  char text[16];
  // Padded to four digits; larger addresses print more digits, so 0x12345 prints as "12345".
  std::snprintf(text, sizeof text, "%04X", address);
  return text;
}

uint32_t NoiseSensitivityOfSelection(int selection) {
  if (selection < 0 || selection > 4) return 45;
  return static_cast<uint32_t>(15 * (selection + 1));
}

int SelectionOfNoiseSensitivity(uint32_t sensitivity) {
  // Unsigned, as the list takes it: below 15 wraps to a huge number and selects nothing.
  uint32_t selection = (sensitivity - 15u) / 15u;
  // Values between steps round down: 50 gives (50 - 15) / 15 = 2, the 45 entry, and 90 gives 5,
  // which selects nothing.
  return selection <= 4 ? static_cast<int>(selection) : -1;
}

std::array<std::string, 7> AgeLabels(const uint32_t (&bandLimits)[6]) {
  uint32_t a[6];
  // Limits are whole seconds cut to whole minutes, so 900 and 1800 give 15 and 30, and label 1
  // reads "15-29". Each middle label ends one minute before the next band starts.
  for (int i = 0; i < 6; ++i) a[i] = bandLimits[i] / 60;
  std::array<std::string, 7> labels;
  labels[0] = "< " + std::to_string(a[0]) + " [old strike color]";
  for (int i = 1; i <= 5; ++i) labels[i] = std::to_string(a[i - 1]) + "-" + std::to_string(a[i] - 1);
  labels[6] = "> " + std::to_string(a[5]);
  return labels;
}

int LineStyleSelection(uint8_t style) {
  if (style == 0) return 2;  // "Solid"
  if (style == 4) return 0;  // "DashDot"
  return 1;                  // "Dotted", also for any value the list does not name
}

uint8_t LineStyleOfSelection(int selection) {
  if (selection == 0) return 4;
  if (selection == 2) return 0;
  // Selection 1, and any selection the list does not have, stores 2. So
  // LineStyleSelection(LineStyleOfSelection(s)) returns s for 0..2.
  return 2;
}

double NraOfPosition(int position) {
  static const double kStrength[4] = {0.0, 0.25, 0.75, 1.0};
  // A position outside 0..3 reads as full strength.
  return position >= 0 && position <= 3 ? kStrength[position] : 1.0;
}

std::optional<int> NraPosition(double strength) {
  // The strength is truncated, not rounded, before matching: 0.259 still finds position 1, while
  // 0.249 truncates to 24 and finds none.
  switch (TruncToInt(strength * 100.0)) {
    case 0: return 0;
    case 25: return 1;
    case 75: return 2;
    case 100: return 3;
    default: return std::nullopt;
  }
}

namespace {

std::string Trimmed(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // A text of blanks only trims to an empty string.
  return text.substr(b, e - b);
}

// Digits, an optional sign, point and exponent only: strtod alone would also take "nan", "inf" and hex.
bool LooksDecimal(const std::string& t) {
  // Only the characters are screened, not their order. "1-2" passes here and is then refused by
  // ParseNumberText when strtod stops before the end.
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E')
      return false;
  return true;
}

}  // namespace

std::optional<double> ParseNumberText(const std::string& text) {
  std::string t = Trimmed(text);
  if (!LooksDecimal(t)) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  // strtod must use up the whole trimmed text. An overflowing text such as "1e999" reads as
  // infinity and is refused by the finite check.
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int32_t> ParseIntegerText(const std::string& text) {
  std::string t = Trimmed(text);
  size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
  // A text that is empty or a lone sign has no digit and is refused.
  if (i == t.size()) return std::nullopt;
  for (size_t k = i; k < t.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(t[k]))) return std::nullopt;
  errno = 0;
  long long v = std::strtoll(t.c_str(), nullptr, 10);  // saturates at the long long limits itself
  // Clamped to int32, so "99999999999" gives INT32_MAX.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

std::optional<double> ParseCoordinate(const std::string& text, double limit) {
  std::string t = text;
  // Only the first comma is replaced, so "1,2,3" still fails, while "-33,9" reads as -33.9.
  if (size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
  std::optional<double> v = ParseNumberText(t);
  if (!v || std::fabs(*v) > limit) return std::nullopt;
  return v;
}

std::optional<double> ParseUtcOffset(const std::string& text) {
  std::string t = text;
  if (size_t comma = t.find(','); comma != std::string::npos) t[comma] = '.';
  // The longest leading decimal number: sign, digits, one point, digits.
  size_t i = 0;
  while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
  size_t start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  double v = 0.0;
  // Text after the number is ignored, so "5.5 hrs" gives 5.5. With no digit at all ("abc", ".",
  // "+"), v stays at 0, which passes the range check.
  if (digits > 0) v = std::strtod(t.substr(start, i - start).c_str(), nullptr);
  if (!std::isfinite(v) || std::fabs(v) > 24.0) return std::nullopt;
  return v;
}

std::string UtcOffsetText(double offset) {
  char text[32];
  // A sign is forced for non-zero offsets: 5 prints "+5.0" and -3.5 prints "-3.5".
  std::snprintf(text, sizeof text, offset == 0.0 ? "%0.1f" : "%+0.1f", offset);
  return text;
}

std::string GeneralNumberText(double value) {
  char text[40];
  // %g drops trailing zeros, so 51.5 prints "51.5" and 51.0 prints "51".
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string CorrectionLabel(int position) {
  const char* suffix = position > 5000 ? "(far)" : position < 5000 ? "(near)" : "";
  char text[64];
  // The label shows (position - 5000) * 0.01, which is 1000 times the correction that
  // scRangingChange stores. Position 10000 reads "Correction [+50.00] (far)", and position 5000
  // has no suffix.
  std::snprintf(text, sizeof text, "Correction [%+0.2f] %s", (position - 5000) * 0.01, suffix);
  return text;
}

std::string PlotScaleLabel(double plotScale) {
  char text[64];
  // Three decimals, so 1.0 prints "default range * 1.000".
  std::snprintf(text, sizeof text, "Plot range = default range * %0.3f", plotScale);
  return text;
}

GaugeState GaugeOf(int64_t position, int64_t maximum) {
  GaugeState g;
  if (maximum <= 0) return g;  // nothing to measure against: an empty gauge, never a division by zero
  // When the maximum is too large for int32, both values are divided by the same maximum /
  // INT32_MAX + 1, keeping their ratio. A maximum of 5000000000 uses 3 and becomes 1666666666.
  if (maximum > INT32_MAX) {
    position = position / (maximum / INT32_MAX + 1);
    maximum = maximum / (maximum / INT32_MAX + 1);
  }
  if (position < 0) position = 0;
  if (position > maximum) position = maximum;
  g.maximum = static_cast<int32_t>(maximum);
  g.position = static_cast<int32_t>(position);
  // Colours follow the header's 0x00BBGGRR order. The full check runs last, so it wins over the 80
  // % one: 85 of 100 gives 0x00FFFF, 100 of 100 gives 0x0000FF, and anything under 80 % keeps the
  // default.
  if (static_cast<double>(position) / static_cast<double>(maximum) >= 0.8) g.colour = 0x00FFFF;
  if (position == maximum) g.colour = 0x0000FF;
  return g;
}

uint32_t HourSeconds(double hour) {
  double whole = std::trunc(hour);
  // The hour's whole and fractional parts are converted separately and truncated to whole seconds,
  // then wrapped into 0..86399. 6.25 gives 22500, 24.0 gives 0, and -0.5 gives -1800 plus 86400 =
  // 84600.
  int64_t seconds = static_cast<int64_t>(TruncToInt(whole * 3600.0 + (hour - whole) * 3600.0));
  seconds %= 86400;
  if (seconds < 0) seconds += 86400;
  return static_cast<uint32_t>(seconds);
}
