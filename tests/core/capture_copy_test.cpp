// The copy rules from the three capture record layouts into the analysis buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/capture_copy.h"

namespace {

TEST(CaptureCopy, RulesOfTheThreeLayouts) {
  std::vector<uint8_t> record(8192, 0);
  WaveformBuffers w;
  // USB: offset 1536 floored at 0, channel 2 into A; E-field above 127.
  StoreCaptureWord(&record[0], 1536);        // channel 1 sample 0
  StoreCaptureWord(&record[4], 4095);        // channel 1 sample 1
  StoreCaptureWord(&record[2048], 1000);     // channel 2 sample 0
  StoreCaptureWord(&record[2052], 2048);     // channel 2 sample 1
  StoreCaptureWord(&record[4096], 127);
  StoreCaptureWord(&record[4100], 128);
  ASSERT_TRUE(CopyUsbCaptureRecord(record.data(), 6312, w));
  EXPECT_EQ(w.ChannelB[0], 0);
  EXPECT_EQ(w.ChannelB[1], 2559);
  EXPECT_EQ(w.ChannelA[0], 0);
  EXPECT_EQ(w.ChannelA[1], 512);
  EXPECT_EQ(w.EField[0], 0);
  EXPECT_EQ(w.EField[1], 1);
  EXPECT_FALSE(CopyUsbCaptureRecord(record.data(), 6311, w));
  // Older PCI: any non-zero E-field word, negative too; B at 2048, A at 4096.
  StoreCaptureWord(&record[0], -7);
  StoreCaptureWord(&record[4], 0);
  StoreCaptureWord(&record[4096 + 8], 201);
  StoreCaptureWord(&record[2048 + 8], 99);
  ASSERT_TRUE(CopyCaptureDataRecord(record.data(), record.size(), w));
  EXPECT_EQ(w.EField[0], 1);
  EXPECT_EQ(w.EField[1], 0);
  EXPECT_EQ(w.ChannelA[2], 201);
  EXPECT_EQ(w.ChannelB[2], 99);
  // Newer PCI: E-field bytes at 0, channel 1 at 512 into A, channel 2 at 2560 into B.
  std::memset(record.data(), 0, record.size());
  record[3] = 1;
  StoreCaptureWord(&record[512 + 12], 140);
  StoreCaptureWord(&record[2560 + 12], 115);
  ASSERT_TRUE(CopyBoardDataRecord(record.data(), 4608, w));
  EXPECT_EQ(w.EField[3], 1);
  EXPECT_EQ(w.ChannelA[3], 140);
  EXPECT_EQ(w.ChannelB[3], 115);
}

}  // namespace
