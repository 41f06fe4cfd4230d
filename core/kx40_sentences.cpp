/*
 * Splits comma-separated detector and GPS sentences into fields and reads the wanted fields by
 * position into small result records. Each record has flags for which values were read and whether
 * the text kept to its grammar. Each Parse function walks a FieldReader in field order. Reading is
 * sequential: an empty or absent field stops every later value, but any malformed field still
 * marks the whole sentence malformed. SentenceWellFormed first rejects control and high bytes,
 * then reuses these parsers only for their well-formed flag.
 */
#include "core/kx40_sentences.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The fields after the sentence name, with any checksum and line end cut off.
std::vector<std::string> Fields(const std::string& line) {
  // Everything up to the first comma (the sentence name) is dropped. "$WIMLI,1.5,,90*3C" gives
  // {"1.5", "", "90"}, a trailing comma gives a final empty field, and a line with no comma gives
  // no fields.
  std::string body = line;
  size_t star = body.find('*');
  if (star != std::string::npos) body.resize(star);
  while (!body.empty() && (body.back() == '\r' || body.back() == '\n' || body.back() == ' ')) body.pop_back();
  std::vector<std::string> fields;
  size_t pos = body.find(',');
  while (pos != std::string::npos) {
    size_t next = body.find(',', pos + 1);
    fields.push_back(body.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    pos = next;
  }
  return fields;
}

enum class Grammar { kNumber, kInteger, kLetter };

// [+-]digits[.digits], at least one digit; [+-]digits for an integer; one letter for a character.
bool Matches(const std::string& text, Grammar g) {
  if (g == Grammar::kLetter) return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0]));
  // Field rejects empty text before calling this. A sign alone ("-") has no digit and fails. "12."
  // and ".5" pass as numbers, "1.2.3" fails at its second point, and "3.0" fails as an integer.
  size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
  bool digit = false, point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && g == Grammar::kNumber && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool ToDouble(const std::string& text, double& out) {
  errno = 0;
  double v = std::strtod(text.c_str(), nullptr);
  // An all-digit field too long for a double sets ERANGE and is refused, as is any non-finite
  // result.
  if (errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Walks the fields in order; once one is empty (or too large to hold), every later one reads as
// missing. Every field asked for is still held to its grammar.
class FieldReader {
 public:
  explicit FieldReader(const std::string& line) : fields_(Fields(line)) {}
  bool Number(size_t i, double& out) {
    double v = 0.0;
    bool ok = Field(i, Grammar::kNumber) && ToDouble(fields_[i], v);
    // The value is written only while every field read so far succeeded; otherwise the caller's
    // variable keeps its old value. The return is the running state, not this field's own result.
    if (Step(ok)) out = v;
    return ok_;
  }
  bool Integer(size_t i, int& out) {
    double v = 0.0;
    // The 1e9 limit keeps the cast to int within range.
    bool ok = Field(i, Grammar::kInteger) && ToDouble(fields_[i], v) && std::fabs(v) <= 1e9;
    if (Step(ok)) out = static_cast<int>(v);
    return ok_;
  }
  bool Char(size_t i, char& out) {
    bool ok = Field(i, Grammar::kLetter);
    if (Step(ok)) out = fields_[i][0];
    return ok_;
  }
  bool WellFormed() const { return wellFormed_; }

 private:
  bool Field(size_t i, Grammar g) {
    // An absent or empty field is missing but not malformed. Only non-empty text that breaks its
    // grammar clears the well-formed flag.
    if (i >= fields_.size() || fields_[i].empty()) return false;
    if (Matches(fields_[i], g)) return true;
    wellFormed_ = false;
    return false;
  }
  bool Step(bool ok) {
    ok_ = ok_ && ok;
    return ok_;
  }
  std::vector<std::string> fields_;
  bool ok_ = true;
  bool wellFormed_ = true;
};

}  // namespace

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsGpsSentence(const std::string& line, const char* type) {
  const size_t n = std::strlen(type);
  // Needs two capital letters after '$', with a first letter other than 'P', then the type and a
  // comma. "$GNGGA," matches "GGA", while "$PXGGA," and "$GPGGA" (no comma) do not.
  auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
  return line.size() > 3 + n && line[0] == '$' && letter(line[1]) && letter(line[2]) && line[1] != 'P' &&
         line.compare(3, n, type) == 0 && line[3 + n] == ',';
}

WimliSentence ParseWimli(const std::string& line) {
  WimliSentence s;
  FieldReader r(line);
  double unused;
  // Field 0 is read only to gate the rest. If it is empty, miles and bearing read as missing, and
  // complete is true only when all three fields read.
  r.Number(0, unused);
  r.Number(1, s.miles);
  s.complete = r.Number(2, s.bearing);
  s.wellFormed = r.WellFormed();
  return s;
}

WimstSentence ParseWimst(const std::string& line) {
  WimstSentence s;
  FieldReader r(line);
  int unused;
  // Four integer fields come before the heading, so any of them missing leaves hasHeading false.
  for (size_t i = 0; i < 4; ++i) r.Integer(i, unused);
  s.hasHeading = r.Number(4, s.heading);
  s.wellFormed = r.WellFormed();
  return s;
}

GpggaSentence ParseGpgga(const std::string& line) {
  GpggaSentence s;
  FieldReader r(line);
  double d;
  char c;
  r.Number(0, d);
  r.Number(1, d);
  r.Char(2, c);
  r.Number(3, d);
  r.Char(4, c);
  // hasFix also needs fields 0 to 4. An empty latitude leaves it false even when field 5 holds a
  // digit, and EvalComString then takes the fix quality as 0.
  s.hasFix = r.Integer(5, s.fixQuality);
  s.hasSatellites = r.Integer(6, s.satellites);
  r.Number(7, d);
  s.hasAltitude = r.Number(8, s.altitude);
  s.wellFormed = r.WellFormed();
  return s;
}

GprmcSentence ParseGprmc(const std::string& line) {
  GprmcSentence s;
  FieldReader r(line);
  double d;
  char c;
  r.Number(0, d);
  // The status is read only if field 0 is present. EvalComString clears the speed when the status
  // is missing or 'V'.
  s.hasStatus = r.Char(1, s.status);
  r.Number(2, d);
  r.Char(3, c);
  r.Number(4, d);
  r.Char(5, c);
  s.hasSpeed = r.Number(6, s.speed);
  s.wellFormed = r.WellFormed();
  return s;
}

bool SentenceWellFormed(const std::string& line) {
  size_t end = line.size();
  while (end > 1 && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
  for (size_t i = 1; i < end; ++i) {
    unsigned char b = static_cast<unsigned char>(line[i]);
    if (b < 0x20 || b > 0x7E) return false;
  }
  if (StartsWith(line, "$WIMLI,")) return ParseWimli(line).wellFormed;
  if (StartsWith(line, "$WIMST,")) return ParseWimst(line).wellFormed;
  if (IsGpsSentence(line, "GGA")) return ParseGpgga(line).wellFormed;
  if (IsGpsSentence(line, "RMC")) return ParseGprmc(line).wellFormed;
  // Sentence types without a parser pass on their printable bytes alone.
  return true;
}

// Both ends are included, so 0 and 360 are both accepted.
bool SaneGpsHeading(double degrees) { return std::isfinite(degrees) && degrees >= 0.0 && degrees <= 360.0; }

// Faster than any vehicle that carries a detector; above it the value is garbage.
bool SaneGpsSpeed(double knots) { return std::isfinite(knots) && knots >= 0.0 && knots <= 1000.0; }

// From below the Dead Sea to above airliners' cruising height.
bool SaneGpsAltitude(double metres) { return std::isfinite(metres) && metres >= -1000.0 && metres <= 20000.0; }
