/*
 * Table-driven tests of the receiver sentence readers. ParseWimli must report a strike as complete
 * only when all three fields parse as finite numbers. SentenceWellFormed refuses a line when any
 * byte breaks its field's grammar, even after an empty field. The GPS and status readers stop at
 * the first empty field and leave every later has-flag unset.
 */
#include "core/kx40_sentences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Kx40Sentences, StrikeSentenceNeedsAllThreeFields) {
  // One row per input line; miles and bearing are only meaningful when complete is true.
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
    // Numbers of an incomplete sentence are not checked, because the reader may leave them at any
    // value.
    if (c.complete) {
      EXPECT_EQ(s.miles, c.miles);
      EXPECT_EQ(s.bearing, c.bearing);
    }
  }
}

TEST(Kx40Sentences, AByteOutsideAFieldsGrammarRefusesTheSentence) {
  struct Case {
    // A std::string rather than a C string, so a row can carry an embedded NUL byte.
    std::string line;
    bool wellFormed;
  } cases[] = {
      {"$WIMLI,12,10,123.5\r", true},
      {"$WIMLI,12,,45", true},  // an empty field only stops the reading
      {"$WIMLI,-1,+10.,.5", true},
      {std::string("$WIMLI,1,5\0,245", 16), false},
      {"$WIMLI,1,1e3,245", false},
      {"$WIMLI,1,0x10,245", false},
      {"$WIMLI,1, 5,245", false},
      {"$WIMLI,1,5,inf", false},
      {"$WIMLI,1,5.5.5,245", false},
      {"$WIMLI,1,-,245", false},
      {"$WIMST,0,0,1.5,0,90", false},  // a fraction in an integer field
      {"$GPRMC,1,AV,1,N,1,E,5", false},
      {"$GPRMC,1,7,1,N,1,E,5", false},
      {"$GPRMC,1,A,1,N,1,E,1e300", false},
      {"$GPGGA,1,,N,1,E,1,08,0.9,1x0,M", false},  // after the stop, still held to its grammar
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", true},
      {"$WIMLN\x01", false},
      {"\xffWIMLN", true},  // the first character is taken as '$' whatever it is
  };
  // The line is streamed after the failure message, so a failing row names its input.
  for (const Case& c : cases) EXPECT_EQ(SentenceWellFormed(c.line), c.wellFormed) << c.line;
}

TEST(Kx40Sentences, GpsSentencesStopAtTheFirstEmptyField) {
  // Position fields are empty right after the time, so reading stops before the fix and hasFix
  // stays false.
  GpggaSentence empty = ParseGpgga("$GPGGA,123519,,,,,0,00,,,M,,M,,*66");
  EXPECT_FALSE(empty.hasFix);
  GpggaSentence full = ParseGpgga("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
  EXPECT_TRUE(full.hasAltitude);
  EXPECT_EQ(full.fixQuality, 1);
  EXPECT_EQ(full.satellites, 8);
  EXPECT_DOUBLE_EQ(full.altitude, 545.4);

  // Status 'V' is read, but the empty latitude stops the reading before the speed field.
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
  // Only three fields follow the tag, so the heading is never reached.
  EXPECT_FALSE(ParseWimst("$WIMST,0,0,0").hasHeading);
}

}  // namespace
