/*
 * Checks the pure alarm rules: note-to-hertz conversion against fixed pairs, the close alarm's
 * sweep, the repeat count per sound mode, and the due test.
 */
#include <gtest/gtest.h>

#include "alarms/alarm_rules.h"

TEST(AlarmRules, NoteFrequenciesAreTruncatedHertz) {
  // Each 12 notes double the hertz from 50 at note 0: note 12 gives 100, note -12 gives 25, note
  // 60 gives 1600, and note -200 truncates to 0.
  struct Case {
    int16_t note;
    int32_t hz;
  } cases[] = {{0, 50}, {1, 52}, {12, 100}, {50, 897}, {60, 1600}, {45, 672}, {41, 533},
               {37, 423}, {70, 2850}, {65, 2135}, {-12, 25}, {-200, 0}};
  for (const Case& c : cases) EXPECT_EQ(NoteFrequencyHz(c.note), c.hz) << "note " << c.note;
  // The extreme of a signed 16-bit note saturates instead of overflowing.
  EXPECT_GT(NoteFrequencyHz(32767), 0);
}

TEST(AlarmRules, CloseSweepRisesThroughTenNotes) {
  std::vector<int32_t> hz;
  for (const SpeakerStep& s : ProfileOf(AlarmKind::Close).sweep) hz.push_back(NoteFrequencyHz(s.note));
  // Ten notes two apart, from 50 (897 Hz) to 68 (2539 Hz).
  EXPECT_EQ(hz, (std::vector<int32_t>{897, 1007, 1131, 1269, 1425, 1600, 1795, 2015, 2262, 2539}));
}

TEST(AlarmRules, RepeatCountAndDueRule) {
  EXPECT_EQ(AlarmRepeatCount(3, kSoundModeWav, false), 3u);
  EXPECT_EQ(AlarmRepeatCount(3, kSoundModeSpeaker, true), 3u);
  EXPECT_EQ(AlarmRepeatCount(3, kSoundModeSpeaker, false), 0u);  // speaker without port access
  // A huge stored count is cut to 7.
  EXPECT_EQ(AlarmRepeatCount(4000000000u, kSoundModeWav, false), 7u);  // a damaged setting never loops on
  EXPECT_FALSE(AlarmDue(false, 100, 30));
  EXPECT_FALSE(AlarmDue(true, 29, 30));
  // Due needs the flag set and at least the pause elapsed: 29 of 30 s is not enough, 30 is.
  EXPECT_TRUE(AlarmDue(true, 30, 30));
}
