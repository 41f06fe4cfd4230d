/*
 * Checks the CVM vector map reader and its header writer. Load parses a header of
 * kVectorMapHeaderSize bytes from a buffer, then the object records, and reports the header fields
 * line by line through a callback. LoadFile does the same from a file. EncodeVectorMapHeader and
 * WriteVectorMapHeaderFile write a header back. Transform maps map coordinates onto a pixel
 * rectangle.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/vector_map.h"
#include "tests/support/foreign_bytes.h"
#include "tests/support/test_env.h"
#include "tests/support/vector_map_bytes.h"

namespace {

// Wraps the string's bytes for Load. Log lines are kept only when a vector is given and dropped
// otherwise.
bool Load(VectorMap& m, const std::string& bytes, std::vector<std::string>* log = nullptr) {
  return m.Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                [log](const std::string& line) {
                  if (log) log->push_back(line);
                });
}

TEST(VectorMapFile, GoodFileLoadsHeaderObjectsAndLayers) {
  VectorMap m;
  std::vector<std::string> log;
  ASSERT_TRUE(Load(m, zvtest::GoodCvm(), &log));
  EXPECT_TRUE(m.Loaded());
  ASSERT_EQ(m.Objects.size(), 3u);
  EXPECT_EQ(m.Objects[1].ObjectKind, 1);
  EXPECT_EQ(m.Objects[2].Points[2].x, 900);
  // Only layers with a non-empty name are listed.
  EXPECT_EQ(m.NamedLayers(), (std::vector<int>{0, 2}));
  EXPECT_EQ(m.LayerName(2), "Roads");
  EXPECT_EQ(m.LayerFirstObject(1), 1);
  EXPECT_DOUBLE_EQ(m.WorkingZoom, 1.0);
  EXPECT_EQ(log, (std::vector<std::string>{"***** CVM data dump *****", "FH numObjects 3", "FH maxx, maxy 1000,1000",
                                           "FH minx, miny 0,0", "FH zoom, aspect 1,1", "FH left, top 0,0"}));
  // The header image round-trips byte for byte.
  uint8_t again[kVectorMapHeaderSize];
  // Encoding the loaded header gives back the file's first kVectorMapHeaderSize bytes.
  EncodeVectorMapHeader(m.Header, again);
  EXPECT_EQ(std::memcmp(again, zvtest::GoodCvm().data(), kVectorMapHeaderSize), 0);
}

// A map put together byte by byte: every header field reads from its own offset (the log shows them),
// and our writer puts the header back byte for byte.
TEST(VectorMapFile, MapOfAnotherWriterReadsFieldByField) {
  // The buffer is built to the layout the assertions read back. Offset 0 holds the magic and
  // offset 8 the object count; minx and miny sit at 28 and 32, maxx and maxy at 36 and 40. Zoom,
  // aspect, left and top are doubles at 48 to 72. Ten layer colours start at 80, and the 16-byte
  // layer names start at 136.
  std::string b(320, '\0');
  zvtest::PutText(b, 0, "MV");
  zvtest::PutBytes(b, 8, 1, 4);
  zvtest::PutBytes(b, 28, static_cast<uint32_t>(-100), 4);
  zvtest::PutBytes(b, 32, static_cast<uint32_t>(-200), 4);
  zvtest::PutBytes(b, 36, 900, 4);
  zvtest::PutBytes(b, 40, 800, 4);
  zvtest::PutDouble(b, 48, 1.5);
  zvtest::PutDouble(b, 56, 0.75);
  zvtest::PutDouble(b, 64, 12.5);
  zvtest::PutDouble(b, 72, -7.25);
  for (uint32_t i = 0; i < 10; ++i) zvtest::PutBytes(b, 80 + 4 * i, 0x00102030u + i, 4);
  zvtest::PutText(b, 136, "Coast");
  zvtest::PutText(b, 136 + 2 * 16, "Roads");
  // Nine first-object indexes start at 280. Layers 0 and 2 get object 0; the rest get 0xFFFFFFFF,
  // which reads back as -1.
  for (uint32_t j = 0; j < 9; ++j) zvtest::PutBytes(b, 280 + 4 * j, j == 0 || j == 2 ? 0 : 0xFFFFFFFFu, 4);
  const std::string header = b;
  // One polyline of colour class 2 through (-100, 800) and (900, -200).
  for (uint32_t v : {1u, 2u, 2u, static_cast<uint32_t>(-100), 800u, 900u, static_cast<uint32_t>(-200)})
    zvtest::PutBytes(b, b.size(), v, 4);
  const auto path = zvtest::MakeTempDir("foreigncvm") / "other.cvm";
  zvtest::WriteFileBytes(path, b);

  VectorMap m;
  std::vector<std::string> log;
  ASSERT_TRUE(m.LoadFile(path.string(), [&log](const std::string& line) { log.push_back(line); }));
  EXPECT_EQ(log, (std::vector<std::string>{"***** CVM data dump *****", "FH numObjects 1", "FH maxx, maxy 900,800",
                                           "FH minx, miny -100,-200", "FH zoom, aspect 1.5,0.75",
                                           "FH left, top 12.5,-7.25"}));
  // Each colour word comes back exactly as written.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.Header.LayerColours[i], 0x00102030u + static_cast<uint32_t>(i)) << i;
  EXPECT_EQ(m.NamedLayers(), (std::vector<int>{0, 2}));
  EXPECT_EQ(m.LayerName(2), "Roads");
  EXPECT_EQ(m.LayerFirstObject(2), 0);
  // Layer 1 stored -1, so it has no first object.
  EXPECT_EQ(m.LayerFirstObject(1), -1);
  ASSERT_EQ(m.Objects.size(), 1u);
  EXPECT_EQ(m.Objects[0].ObjectKind, 1);
  EXPECT_EQ(m.Objects[0].ColourClass, 2);
  ASSERT_EQ(m.Objects[0].Points.size(), 2u);
  EXPECT_EQ(m.Objects[0].Points[1].x, 900);
  EXPECT_EQ(m.Objects[0].Points[1].y, -200);
  uint8_t again[kVectorMapHeaderSize];
  EncodeVectorMapHeader(m.Header, again);
  // The writer reproduces the hand-built header, zero padding included.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(again), kVectorMapHeaderSize), header);
}

TEST(VectorMapFile, RefusedFilesLeaveNoMap) {
  const std::string good = zvtest::GoodCvm();
  // Builds a file from the given header plus one two-point object, so only the header decides
  // whether the file is refused.
  auto with = [](VectorMapHeader h) { return zvtest::CvmBytes(h, {{0, 0, {{1, 1}, {2, 2}}}}); };
  VectorMapHeader flatX = zvtest::CvmHeader(1);
  // Equal maxx and minx leave a zero x extent.
  flatX.maxx = flatX.minx = 500;
  VectorMapHeader flatY = zvtest::CvmHeader(1);
  flatY.maxy = flatY.miny = -3;
  VectorMapHeader negative = zvtest::CvmHeader(-1);
  VectorMapHeader magic = zvtest::CvmHeader(1);
  magic.magic[1] = 'X';
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"empty", ""},
               {"shorter than its header", good.substr(0, kVectorMapHeaderSize - 1)},
               {"empty x extent", with(flatX)},
               {"empty y extent", with(flatY)},
               {"negative count", with(negative)},
               {"wrong magic", with(magic)}};
  // A refused load must leave no partial state: Loaded is false and the object list is empty.
  for (const Case& c : cases) {
    VectorMap m;
    EXPECT_FALSE(Load(m, c.bytes)) << c.name;
    EXPECT_FALSE(m.Loaded()) << c.name;
    EXPECT_TRUE(m.Objects.empty()) << c.name;
  }
}

TEST(VectorMapFile, TruncatedFileKeepsTheWholeRecordsBeforeTheCut) {
  const std::string good = zvtest::GoodCvm();
  // Cut inside the third record's points: two objects survive.
  VectorMap m;
  // Dropping the last 5 bytes cuts the third record short. Only the two whole records before the
  // cut are kept.
  ASSERT_TRUE(Load(m, good.substr(0, good.size() - 5)));
  EXPECT_EQ(m.Objects.size(), 2u);
  EXPECT_EQ(m.LayerFirstObject(2), -1) << "a layer whose first object was not read has none";
  // The header alone: a map with nothing on it.
  ASSERT_TRUE(Load(m, good.substr(0, kVectorMapHeaderSize)));
  EXPECT_TRUE(m.Objects.empty());
}

TEST(VectorMapFile, HostileCountsAndIndexesAreBoundedByTheFile) {
  // The count of two billion far exceeds the records present; the bytes actually in the file bound
  // how many are read.
  VectorMapHeader h = zvtest::CvmHeader(2'000'000'000);
  std::memset(h.LayerNames[0], 'A', 16);  // no terminator: runs into the next name
  std::strcpy(h.LayerNames[1], "B");
  // Index 5000 lies past the objects read, and -7 is negative: both give -1. Index 1 is kept.
  h.LayerFirstObject[0] = 5000;
  h.LayerFirstObject[1] = -7;
  h.LayerFirstObject[2] = 1;
  std::string bytes = zvtest::CvmBytes(
      h, {{0, 0, {{1, 1}, {2, 2}, {3, 1}}}, {1, 3, {{5, 5}, {6, 6}}}, {1, 1, {{7, 7}}, INT32_MAX}});
  VectorMap m;
  ASSERT_TRUE(Load(m, bytes));
  EXPECT_EQ(m.Objects.size(), 2u) << "the count is bounded by the records present; a lying point count ends them";
  // The name is cut at its 16 bytes and does not run into layer 1's "B".
  EXPECT_EQ(m.LayerName(0), std::string(16, 'A'));
  EXPECT_EQ(m.LayerFirstObject(0), -1);
  EXPECT_EQ(m.LayerFirstObject(1), -1);
  EXPECT_EQ(m.LayerFirstObject(2), 1);
  // Layer 9 has no first object here and gives -1.
  EXPECT_EQ(m.LayerFirstObject(9), -1);

  // Records beyond the count are ignored.
  VectorMapHeader one = zvtest::CvmHeader(1);
  // A count of 1 reads one record even though three follow.
  ASSERT_TRUE(Load(m, zvtest::CvmBytes(one, {{0, 0, {{1, 1}}}, {0, 0, {{2, 2}}}, {0, 0, {{3, 3}}}})));
  EXPECT_EQ(m.Objects.size(), 1u);
}

TEST(VectorMapFile, TransformFollowsTheMapCornersAndSaturates) {
  VectorMap m;
  ASSERT_TRUE(Load(m, zvtest::GoodCvm()));
  // The map extent 0..1000 is spread over 800 pixels. Y is flipped, so map y 0 lands on pixel row
  // 800 and map y 1000 on row 0.
  const VectorTransform t = m.Transform(800, 800, 0, 0);
  EXPECT_EQ(t.X(1000), 800);  // (maxx, 0) just outside the right edge, on the bottom edge
  EXPECT_EQ(t.Y(0), 800);
  EXPECT_EQ(t.X(0), 0);
  EXPECT_EQ(t.Y(1000), 0);
  // Zoom 2 enlarges about the centre: x 500 stays at pixel 400, and x 250 moves to the left edge
  // at 0.
  m.WorkingZoom = 2.0;  // 600 km: enlarged about the centre
  const VectorTransform z = m.Transform(800, 800, 0, 0);
  EXPECT_EQ(z.X(500), 400);
  EXPECT_EQ(z.X(250), 0);
  // Hostile values never leave the int range.
  m.WorkingZoom = 1e300;
  const VectorTransform h = m.Transform(800, 800, 0, 0);
  EXPECT_EQ(h.X(INT32_MAX), INT32_MAX);
  EXPECT_EQ(h.Y(INT32_MAX), INT32_MIN);
}

TEST(VectorMapFile, HeaderSaveRewritesOnlyTheHeaderAndReportsFailure) {
  const auto dir = zvtest::MakeTempDir("cvm");
  const auto path = dir / "area.cvm";
  const std::string good = zvtest::GoodCvm();
  zvtest::WriteFileBytes(path, good);
  VectorMap m;
  ASSERT_TRUE(m.LoadFile(path.string(), nullptr));
  m.Header.LayerColours[3] = 0x0A0B0C;
  // Only the header is rewritten, in place. The object bytes after it and the file size stay the
  // same.
  ASSERT_TRUE(WriteVectorMapHeaderFile(path.string(), m.Header));
  const std::string saved = zvtest::ReadFileBytes(path);
  ASSERT_EQ(saved.size(), good.size());
  EXPECT_EQ(saved.substr(kVectorMapHeaderSize), good.substr(kVectorMapHeaderSize));
  // Colour 3 sits at 80 + 3 * 4. Its low byte 0x0C is stored first.
  EXPECT_EQ(static_cast<uint8_t>(saved[80 + 12]), 0x0C);

  m.Header.LayerColours[3] = 0x111111;
  {
    // With a 100-byte file size limit the temporary copy cannot be written, so the save reports
    // failure.
    zvtest::ScopedFileSizeLimit full(100);  // the temporary copy cannot be written
    EXPECT_FALSE(WriteVectorMapHeaderFile(path.string(), m.Header));
  }
  // After the failed save, the file on disk still holds the earlier saved bytes.
  EXPECT_EQ(zvtest::ReadFileBytes(path), saved) << "a failed save leaves the old file";
  // Saving a header to a file that does not exist fails.
  EXPECT_FALSE(WriteVectorMapHeaderFile((dir / "missing.cvm").string(), m.Header));
}

}  // namespace
