#include "core/kx40_sentences.h"

#include <gtest/gtest.h>

namespace {

TEST(Kx40Sentences, StrikeSentenceNeedsAllThreeFields) {
  struct Case {
    const char* line;
    bool complete;
    double miles, bearing;
  } cases[] = {
      {"$WIMLI,12,10,123.5\r", true, 10, 123.5},
      {"$WIMLI,12,10.0,45*3A", true, 10, 45},
      {"$WIMLI,12,10", false, 0, 0},          // missing bearing
      {"$WIMLI,12,,45", false, 0, 0},         // empty field
      {"$WIMLI,12,nan,45", false, 0, 0},      // not a finite number
      {"$WIMLI,12,10,4x5", false, 0, 0},      // garbage inside a field
      {"$WIMLI,12,1e999,45", false, 0, 0},
  };
  for (const Case& c : cases) {
    WimliSentence s = ParseWimli(c.line);
    EXPECT_EQ(s.complete, c.complete) << c.line;
    if (c.complete) {
      EXPECT_EQ(s.miles, c.miles);
      EXPECT_EQ(s.bearing, c.bearing);
    }
  }
}

TEST(Kx40Sentences, GpsSentencesStopAtTheFirstEmptyField) {
  GpggaSentence empty = ParseGpgga("$GPGGA,123519,,,,,0,00,,,M,,M,,*66");
  EXPECT_FALSE(empty.hasFix);
  GpggaSentence full = ParseGpgga("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  EXPECT_TRUE(full.hasAltitude);
  EXPECT_EQ(full.fixQuality, 1);
  EXPECT_EQ(full.satellites, 8);
  EXPECT_DOUBLE_EQ(full.altitude, 545.4);

  GprmcSentence v = ParseGprmc("$GPRMC,123519,V,,,,,,,230394,003.1,W*6A");
  EXPECT_TRUE(v.hasStatus);
  EXPECT_EQ(v.status, 'V');
  EXPECT_FALSE(v.hasSpeed);
  GprmcSentence a = ParseGprmc("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A");
  EXPECT_EQ(a.status, 'A');
  ASSERT_TRUE(a.hasSpeed);
  EXPECT_DOUBLE_EQ(a.speed, 22.4);

  WimstSentence st = ParseWimst("$WIMST,0,0,0,0,350.5");
  ASSERT_TRUE(st.hasHeading);
  EXPECT_DOUBLE_EQ(st.heading, 350.5);
  EXPECT_FALSE(ParseWimst("$WIMST,0,0,0").hasHeading);
}

}  // namespace
