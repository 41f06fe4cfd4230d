#include "core/kx40_sentences.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The fields after the sentence name, with any checksum and line end cut off.
std::vector<std::string> Fields(const std::string& line) {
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

bool ToDouble(const std::string& text, double& out) {
  if (text.empty() || std::strchr(" \t", text[0])) return false;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ToInt(const std::string& text, int& out) {
  double v;
  if (!ToDouble(text, v) || v != std::trunc(v) || std::fabs(v) > 1e9) return false;
  out = static_cast<int>(v);
  return true;
}

// Walks the fields in order; once one fails, every later one fails too.
class FieldReader {
 public:
  explicit FieldReader(const std::string& line) : fields_(Fields(line)) {}
  bool Number(size_t i, double& out) { return Step(i < fields_.size() && ToDouble(fields_[i], out)); }
  bool Integer(size_t i, int& out) { return Step(i < fields_.size() && ToInt(fields_[i], out)); }
  bool Char(size_t i, char& out) {
    bool ok = i < fields_.size() && fields_[i].size() == 1;
    if (ok) out = fields_[i][0];
    return Step(ok);
  }

 private:
  bool Step(bool ok) {
    ok_ = ok_ && ok;
    return ok_;
  }
  std::vector<std::string> fields_;
  bool ok_ = true;
};

}  // namespace

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

WimliSentence ParseWimli(const std::string& line) {
  WimliSentence s;
  FieldReader r(line);
  double unused;
  s.complete = r.Number(0, unused) && r.Number(1, s.miles) && r.Number(2, s.bearing);
  return s;
}

WimstSentence ParseWimst(const std::string& line) {
  WimstSentence s;
  FieldReader r(line);
  int unused;
  s.hasHeading = r.Integer(0, unused) && r.Integer(1, unused) && r.Integer(2, unused) && r.Integer(3, unused) &&
                 r.Number(4, s.heading);
  return s;
}

GpggaSentence ParseGpgga(const std::string& line) {
  GpggaSentence s;
  FieldReader r(line);
  double d;
  char c;
  bool ok = r.Number(0, d) && r.Number(1, d) && r.Char(2, c) && r.Number(3, d) && r.Char(4, c);
  s.hasFix = ok && r.Integer(5, s.fixQuality);
  s.hasSatellites = s.hasFix && r.Integer(6, s.satellites);
  s.hasAltitude = s.hasSatellites && r.Number(7, d) && r.Number(8, s.altitude);
  return s;
}

GprmcSentence ParseGprmc(const std::string& line) {
  GprmcSentence s;
  FieldReader r(line);
  double d;
  char c;
  s.hasStatus = r.Number(0, d) && r.Char(1, s.status);
  s.hasSpeed = s.hasStatus && r.Number(2, d) && r.Char(3, c) && r.Number(4, d) && r.Char(5, c) && r.Number(6, s.speed);
  return s;
}
