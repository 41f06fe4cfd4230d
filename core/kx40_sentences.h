#pragma once
#include <string>

// The serial detector's and the GPS receiver's sentences, each parsed into fields of its own.
// A field "converts" only when its whole text is a number (or, for a character field, is not empty);
// reading stops at the first field that does not convert, so later fields report as missing.

struct WimliSentence {  // "$WIMLI,<unused>,<distance in statute miles>,<bearing>"
  bool complete = false;  // all three fields converted
  double miles = 0.0;
  double bearing = 0.0;
};

struct WimstSentence {  // "$WIMST,d,d,d,d,<heading>"
  bool hasHeading = false;
  double heading = 0.0;
};

struct GpggaSentence {  // fix quality (field 6), satellites (7), altitude (9)
  bool hasFix = false, hasSatellites = false, hasAltitude = false;
  int fixQuality = 0;
  int satellites = 0;
  double altitude = 0.0;
};

struct GprmcSentence {  // status character (field 2), speed in knots (field 7)
  bool hasStatus = false, hasSpeed = false;
  char status = 'V';
  double speed = 0.0;
};

bool StartsWith(const std::string& text, const char* prefix);
WimliSentence ParseWimli(const std::string& line);
WimstSentence ParseWimst(const std::string& line);
GpggaSentence ParseGpgga(const std::string& line);
GprmcSentence ParseGprmc(const std::string& line);
