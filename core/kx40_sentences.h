#pragma once
#include <string>

// The serial detector's and the GPS receiver's sentences, each parsed into fields of its own.
// A field "converts" only when its whole text is a number (or, for a character field, one letter);
// reading stops at the first empty field, so later fields report as missing. A field holding any byte
// outside its grammar (a NUL, a letter in a number, an exponent) makes the sentence malformed.

struct WimliSentence {  // "$WIMLI,<unused>,<distance in statute miles>,<bearing>"
  bool wellFormed = true;
  bool complete = false;  // all three fields converted
  double miles = 0.0;
  double bearing = 0.0;
};

struct WimstSentence {  // "$WIMST,d,d,d,d,<heading>"
  bool wellFormed = true;
  bool hasHeading = false;
  double heading = 0.0;
};

struct GpggaSentence {  // any talker's GGA: fix quality (field 6), satellites (7), altitude (9)
  bool wellFormed = true;
  bool hasFix = false, hasSatellites = false, hasAltitude = false;
  int fixQuality = 0;
  int satellites = 0;
  double altitude = 0.0;
};

struct GprmcSentence {  // any talker's RMC: status character (field 2), speed in knots (field 7)
  bool wellFormed = true;
  bool hasStatus = false, hasSpeed = false;
  char status = 'V';
  double speed = 0.0;
};

bool StartsWith(const std::string& text, const char* prefix);
// A GPS sentence of a type ("RMC", "GGA") from any two-letter talker: "$GPRMC," as well as "$GNRMC,",
// "$GLGGA," or "$BDGGA," of receivers that combine several satellite systems. A line beginning "$P"
// is a maker's own sentence, not a talker's.
bool IsGpsSentence(const std::string& line, const char* type);
// false for a line that must be refused whole: a byte that is not printable ASCII after the first, or
// a field of a known sentence outside its grammar.
bool SentenceWellFormed(const std::string& line);
// Values a GPS receiver can really report; anything else leaves the old value.
bool SaneGpsHeading(double degrees);
bool SaneGpsSpeed(double knots);
bool SaneGpsAltitude(double metres);
WimliSentence ParseWimli(const std::string& line);
WimstSentence ParseWimst(const std::string& line);
GpggaSentence ParseGpgga(const std::string& line);
GprmcSentence ParseGprmc(const std::string& line);
