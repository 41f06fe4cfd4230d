#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <new>
#include <string>
#include <vector>

#include "display/map_picture.h"
#include "display/maps_form.h"
#include "maputil/map_file.h"
#include "platform/file_ops.h"
#include "tests/support/bmp_bytes.h"
#include "tests/display/map_form_fixture.h"

namespace {

using zvtest::MapFormTest;
using zvtest::Near;

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;

// A square map in three bands around its centre (max-norm): red inside 1/10 of the side, green to 1/4,
// blue beyond. Its central twelfth is all red, its central half reaches into green.
QImage BandedMap(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  const int c = side / 2;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int r = std::max(std::abs(x - c), std::abs(y - c));
      const uint32_t colour = r < side / 10 ? kRed : r < side / 4 ? kGreen : kBlue;
      image.setPixel(x, y, RgbOf(colour));
    }
  }
  return image;
}

QImage Flat(int side, uint32_t colour) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(RgbOf(colour));
  return image;
}

TEST(MapPicture, ExtensionsIgnoreCaseAndShortPathsAreUnknown) {
  struct {
    const char* path;
    MapFileKind kind;
  } cases[] = {{"/m/a.bmp", MapFileKind::Bitmap}, {"/m/A.BMP", MapFileKind::Bitmap}, {"x.JpG", MapFileKind::Jpeg},
               {"x.jpeg", MapFileKind::Jpeg},     {"x.JPEG", MapFileKind::Jpeg},    {"x.gif", MapFileKind::Unknown},
               {"mp", MapFileKind::Unknown},      {"", MapFileKind::Unknown},       {"bmp", MapFileKind::Bitmap}};
  for (auto c : cases) EXPECT_EQ(MapKindOfPath(c.path), c.kind) << c.path;
}

TEST(MapPicture, BaselineAndProgressiveJpegDecode) {
  const QImage source = BandedMap(200);
  for (bool progressive : {false, true}) {
    const std::string bytes = zvtest::EncodeJpeg(source, progressive);
    QImage out;
    std::string error;
    ASSERT_TRUE(DecodeJpegMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error))
        << progressive << " " << error;
    EXPECT_EQ(out.size(), QSize(200, 200));
    EXPECT_TRUE(Near(ColourOfRgb(out.pixel(100, 100)), kRed));
    EXPECT_TRUE(Near(ColourOfRgb(out.pixel(60, 100)), kGreen));
    EXPECT_TRUE(Near(ColourOfRgb(out.pixel(2, 2)), kBlue));
  }
}

TEST(MapPicture, CorruptAndTruncatedJpegFailAndLeaveThePicture) {
  const std::string good = zvtest::EncodeJpeg(BandedMap(200), true);
  std::string corrupt = good;
  for (size_t i = 20; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
  const std::string cases[] = {good.substr(0, good.size() / 2), good.substr(0, 100), corrupt, "not a jpeg at all",
                               std::string(1, '\xFF')};
  for (const std::string& bytes : cases) {
    QImage out = Flat(3, kYellow);
    std::string error;
    EXPECT_FALSE(DecodeJpegMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error))
        << bytes.size();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(out.width(), 3) << "untouched";
  }
  QImage out;
  std::string error;
  const std::string bmp = zvtest::EncodeBmp(BandedMap(50));
  EXPECT_FALSE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(bmp.data()), 20, out, error));
  EXPECT_FALSE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size() - 40, out, error))
      << "rows cut off";
  EXPECT_TRUE(out.isNull());
  EXPECT_TRUE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), out, error));
}

// Warnings about the headers alone leave every scanline decoded: the picture is shown. Warnings about
// the image data refuse it.
TEST(MapPicture, HeaderWarningsShowThePictureAndDataWarningsRefuseIt) {
  const std::string good = zvtest::EncodeJpeg(BandedMap(64), false);
  QImage expected;
  std::string error;
  ASSERT_TRUE(DecodeJpegMap(reinterpret_cast<const uint8_t*>(good.data()), good.size(), expected, error));
  std::string jfif2 = good;
  ASSERT_EQ(jfif2.substr(6, 5), std::string("JFIF\0", 5));
  jfif2[11] = 2;  // a JFIF major version this decoder does not know
  const std::string extraneous = zvtest::WithBytesBeforeAMarker(good, "\x12\x34\x56");
  const struct {
    const char* name;
    std::string bytes;
    bool shown;
  } cases[] = {
      {"bytes before a marker", extraneous, true},
      {"JFIF version 2", jfif2, true},
      {"bytes before a marker, then cut short", extraneous.substr(0, extraneous.size() - 40), false},
      {"cut short", good.substr(0, good.size() - 40), false},
  };
  for (const auto& c : cases) {
    QImage out = Flat(3, kYellow);
    error.clear();
    EXPECT_EQ(DecodeJpegMap(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), out, error), c.shown)
        << c.name << ": " << error;
    if (c.shown) {
      EXPECT_EQ(out, expected) << c.name;
    } else {
      EXPECT_FALSE(error.empty()) << c.name;
      EXPECT_EQ(out.width(), 3) << c.name << ": untouched";
    }
  }
}

// Print-ready pictures hold inks. Each patch shows the colour of its inks, R = (255 - C) x (255 - K) / 255
// and alike for G and B, whichever way the file stores them.
TEST(MapPicture, CmykAndYcckJpegsShowTheColoursOfTheirInks) {
  const std::vector<zvtest::Ink> inks = {{0, 255, 255, 0},   {255, 0, 255, 0}, {255, 255, 0, 0}, {0, 0, 0, 128},
                                         {0, 0, 0, 0},       {64, 128, 192, 64}, {0, 0, 0, 255}};
  std::string unknownTransform = zvtest::EncodeInkJpeg(inks, zvtest::InkForm::AdobeYcck);
  const size_t adobe = unknownTransform.find("Adobe");
  ASSERT_NE(adobe, std::string::npos);
  ASSERT_EQ(unknownTransform[adobe + 11], 2) << "YCCK";
  unknownTransform[adobe + 11] = 7;  // read as YCCK, with a warning
  const std::pair<const char*, std::string> files[] = {
      {"CMYK without an Adobe marker", zvtest::EncodeInkJpeg(inks, zvtest::InkForm::Cmyk)},
      {"inverted CMYK with an Adobe marker", zvtest::EncodeInkJpeg(inks, zvtest::InkForm::AdobeCmyk)},
      {"YCCK", zvtest::EncodeInkJpeg(inks, zvtest::InkForm::AdobeYcck)},
      {"unknown Adobe transform", unknownTransform}};
  for (const auto& [name, bytes] : files) {
    QImage out;
    std::string error;
    ASSERT_TRUE(DecodeJpegMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error))
        << name << ": " << error;
    ASSERT_EQ(out.size(), QSize(16 * static_cast<int>(inks.size()), 16)) << name;
    for (size_t i = 0; i < inks.size(); ++i) {
      const zvtest::Ink& k = inks[i];
      auto channel = [&k](int ink) { return static_cast<uint32_t>((255 - ink) * (255 - k.k) / 255); };
      const uint32_t colour = channel(k.c) | channel(k.m) << 8 | channel(k.y) << 16;
      const uint32_t got = ColourOfRgb(out.pixel(16 * static_cast<int>(i) + 8, 8));
      EXPECT_TRUE(Near(got, colour, 4)) << name << ", patch " << i << ": " << std::hex << got << " for " << colour;
    }
  }
}

// Rows stored top first (a negative height) are as valid as rows stored bottom first.
TEST(MapPicture, TopDownBitmapsDecodeLikeBottomUp) {
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "8-bit" : "24-bit");
    const std::string bottomUp = zvtest::EncodeBmp(zvtest::PatternForBmp(13, 7, indexed));
    ASSERT_EQ(zvtest::BmpField(bottomUp, 28, 2), indexed ? 8u : 24u);
    const std::string topDown = zvtest::TopDownBmp(bottomUp);
    QImage expected, out;
    std::string error;
    ASSERT_TRUE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(bottomUp.data()), bottomUp.size(), expected, error));
    ASSERT_TRUE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(topDown.data()), topDown.size(), out, error)) << error;
    EXPECT_EQ(out, expected);
    // Cut short, it is still refused.
    EXPECT_FALSE(DecodeBitmapMap(reinterpret_cast<const uint8_t*>(topDown.data()), topDown.size() - 8, out, error));
  }
}

// The full base map stretched and cropped at several range steps, as a BMP and as both kinds of JPEG.
TEST_F(MapFormTest, FullBaseMapIsCroppedByRangeStep) {
  const QImage map = BandedMap(240);
  const std::pair<std::string, std::string> files[] = {{"full.bmp", zvtest::EncodeBmp(map)},
                                                       {"topdown.bmp", zvtest::TopDownBmp(zvtest::EncodeBmp(map))},
                                                       {"junk.jpg", zvtest::WithBytesBeforeAMarker(
                                                                        zvtest::EncodeJpeg(map, false), "\x01\x02")},
                                                       {"full.jpg", zvtest::EncodeJpeg(map, false)},
                                                       {"full.JPEG", zvtest::EncodeJpeg(map, true)}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    zvtest::WriteFileBytes(dir / name, bytes);
    SetFieldText(form.CFG.FullBaseMapFile, Path(name));
    form.FullMapLoaded = false;
    form.ClearMapCanvas();  // nothing left from the file before
    SetRange(1200);
    EXPECT_TRUE(Near(At(400, 400), kRed));
    EXPECT_TRUE(Near(At(5, 5), kBlue));
    SetRange(600);  // the central half: the corner is green
    EXPECT_TRUE(Near(At(20, 20), kGreen));
    EXPECT_TRUE(Near(At(400, 400), kRed));
    SetRange(100);  // the central twelfth: all red
    EXPECT_TRUE(Near(At(5, 5), kRed));
    EXPECT_TRUE(Near(At(795, 795), kRed));
  }
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(MapFormTest, MediumBaseMapUpTo600AndTheFullMapBeyond) {
  zvtest::WriteFileBytes(dir / "full.bmp", zvtest::EncodeBmp(BandedMap(240)));
  zvtest::WriteFileBytes(dir / "medium.jpg", zvtest::EncodeJpeg(Flat(120, kYellow), false));
  SetFieldText(form.CFG.FullBaseMapFile, Path("full.bmp"));
  SetFieldText(form.CFG.MediumBaseMapFile, Path("medium.jpg"));
  SetRange(600);
  EXPECT_TRUE(form.MediumMapLoaded);
  EXPECT_TRUE(Near(At(5, 5), kYellow));
  SetRange(700);
  EXPECT_TRUE(form.FullMapLoaded);
  EXPECT_FALSE(form.MediumMapLoaded);
  EXPECT_TRUE(Near(At(400, 400), kRed));
}

// A base map cut off in the middle (a copy that stopped, a full disk) gives no box, as before, but the
// user learns on standard error why the map is black; the log keeps its line.
TEST_F(MapFormTest, CutOffBaseMapIsToldOnStandardErrorWithoutABox) {
  const std::string bmp = zvtest::EncodeBmp(BandedMap(240));
  const std::string jpeg = zvtest::EncodeJpeg(BandedMap(240), false);
  zvtest::WriteFileBytes(dir / "full.bmp", bmp.substr(0, bmp.size() / 2));
  zvtest::WriteFileBytes(dir / "medium.jpg", jpeg.substr(0, jpeg.size() / 2));
  // Standard error into a file of the test while the maps load.
  const std::filesystem::path errFile = dir / "stderr.txt";
  std::fflush(stderr);
  const int saved = dup(2);
  const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  dup2(fd, 2);
  close(fd);
  // As the start-up loads it, and as a range change loads the medium one.
  const bool fullLoaded = form.Safe_LoadMap(Path("full.bmp"));
  SetFieldText(form.CFG.MediumBaseMapFile, Path("medium.jpg"));
  SetRange(600);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  EXPECT_FALSE(fullLoaded);
  const std::string told = zvtest::ReadFileBytes(errFile);
  EXPECT_NE(told.find("the base map " + Path("full.bmp") + " was not loaded (incomplete bitmap)"), std::string::npos)
      << told;
  EXPECT_NE(told.find("the base map " + Path("medium.jpg") + " was not loaded ("), std::string::npos) << told;
  EXPECT_TRUE(form.boxes.empty());
}

TEST_F(MapFormTest, CustomMapOneToOneAtItsStepOnly) {
  QImage custom = Flat(800, kGreen);
  custom.setPixel(0, 0, RgbOf(kRed));
  custom.setPixel(799, 799, RgbOf(kBlue));
  zvtest::WriteFileBytes(dir / "c100.bmp", zvtest::EncodeBmp(custom));
  SetRange(100);
  const size_t step = static_cast<size_t>(form.RangeStepIndex);
  SetFieldText(form.CFG.CustomMapFile[step], Path("c100.bmp"));
  SetRange(100);
  EXPECT_TRUE(form.CustomMapActive);
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(799, 799), kBlue);
  EXPECT_EQ(At(400, 400), kGreen);
  SetRange(150);  // no map at this step: black
  EXPECT_EQ(At(400, 400), 0u);
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[step]), Path("c100.bmp"));
}

TEST_F(MapFormTest, WrongSizeAndBrokenCustomMapsAreRefused) {
  SetRange(100);
  const size_t step = static_cast<size_t>(form.RangeStepIndex);
  zvtest::WriteFileBytes(dir / "big.bmp", zvtest::EncodeBmp(Flat(801, kGreen)));
  SetFieldText(form.CFG.CustomMapFile[step], Path("big.bmp"));
  // A periodic reload rejects it silently and keeps the assignment.
  EXPECT_FALSE(form.InterceptMMap(true));
  EXPECT_TRUE(form.boxes.empty());
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[step]), Path("big.bmp"));
  EXPECT_FALSE(form.InterceptMMap(false));
  EXPECT_EQ(form.boxes, (std::vector<std::string>{"Custom map size invalid! Window=800x800 pixels, map image=801x801 "
                                                  "pixels. Assignment removed."}));
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[step]), "");

  // A truncated JPEG fails cleanly with the not-found message; the program goes on drawing.
  const std::string jpeg = zvtest::EncodeJpeg(Flat(800, kGreen), false);
  zvtest::WriteFileBytes(dir / "cut.jpg", jpeg.substr(0, jpeg.size() / 3));
  form.boxes.clear();
  SetFieldText(form.CFG.CustomMapFile[step], Path("cut.jpg"));
  EXPECT_FALSE(form.InterceptMMap(false));
  EXPECT_EQ(form.boxes, (std::vector<std::string>{"Custom map not found or locked by other process"}));
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[step]), "");
  EXPECT_FALSE(form.CustomMapActive);
  form.drawStrikes(false);
  EXPECT_EQ(At(400, 400), 0u);
}

// Reading the named file runs out of memory, as the load of a huge picture could.
class ThrowingOpen : public FileOps {
 public:
  explicit ThrowingOpen(std::string name) : name_(std::move(name)) {}
  int Open(const char* path, int flags, unsigned mode) override {
    if (std::string(path).find(name_) != std::string::npos) throw std::bad_alloc();
    return FileOps::Open(path, flags, mode);
  }

 private:
  std::string name_;
};

// A custom map refused at the step that shows the earlier one (wrong width, or a load that throws)
// leaves the background to the next kind of map at once, not the earlier map stretched to the range.
TEST_F(MapFormTest, ARefusedCustomMapGivesTheBackgroundToTheNextKindOfMap) {
  zvtest::WriteFileBytes(dir / "medium.bmp", zvtest::EncodeBmp(Flat(120, kYellow)));
  zvtest::WriteFileBytes(dir / "earlier.bmp", zvtest::EncodeBmp(Flat(800, kRed)));
  zvtest::WriteFileBytes(dir / "narrow.bmp", zvtest::EncodeBmp(Flat(691, kBlue)));
  zvtest::WriteFileBytes(dir / "throws.bmp", zvtest::EncodeBmp(Flat(800, kBlue)));
  SetFieldText(form.CFG.MediumBaseMapFile, Path("medium.bmp"));
  const struct {
    const char* file;
    std::vector<std::string> boxes;
  } cases[] = {
      {"narrow.bmp", {"Custom map size invalid! Window=800x800 pixels, map image=691x691 pixels. Assignment removed."}},
      {"throws.bmp", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SetRange(100);
    const int32_t step = form.RangeStepIndex;
    form.files = {Path("earlier.bmp")};
    form.SelectMap(step);
    ASSERT_EQ(At(400, 400), kRed);
    form.boxes.clear();
    ThrowingOpen ops("throws.bmp");
    ScopedFileOps failing(ops);
    form.files = {Path(c.file)};
    form.SelectMap(step);
    EXPECT_EQ(form.boxes, c.boxes);
    EXPECT_EQ(FieldText(form.CFG.CustomMapFile[static_cast<size_t>(step)]), "");
    EXPECT_FALSE(form.CustomMapActive);
    for (const QPoint p : {QPoint(2, 2), QPoint(400, 400), QPoint(797, 797)}) {
      EXPECT_EQ(At(p.x(), p.y()), kYellow) << p.x() << "," << p.y();
    }
  }
}

TEST_F(MapFormTest, ZrvmapCropIsAcceptedByACustomSlot) {
  // The utility saves the framed square at the size of the map window.
  QImage scan = BandedMap(1600);
  QString error;
  const QString saved = QString::fromStdString(Path("crop.bmp"));
  ASSERT_TRUE(zrvmap::SaveBitmapFile(saved, scan.copy(400, 400, 800, 800), error)) << error.toStdString();
  SetRange(200);
  form.files.push_back(saved.toStdString());
  form.SelectMap(form.RangeStepIndex);
  EXPECT_TRUE(form.boxes.empty());
  EXPECT_TRUE(form.CustomMapActive);
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[static_cast<size_t>(form.RangeStepIndex)]), saved.toStdString());
  EXPECT_EQ(At(400, 400), kRed);
  EXPECT_EQ(At(2, 2), kGreen);
}

TEST_F(MapFormTest, OverlongPathIsRefusedNeverCut) {
  SetFieldText(form.CFG.FullBaseMapFile, Path("keep.bmp"));
  const std::string longPath = "/" + std::string(255, 'm');  // 256 bytes: one more than the setting keeps
  form.files = {longPath, longPath};
  form.SelectMap(-1);
  form.SelectMap(3);
  ASSERT_EQ(form.boxes.size(), 2u);
  EXPECT_NE(form.boxes[0].find("too long"), std::string::npos);
  EXPECT_EQ(FieldText(form.CFG.FullBaseMapFile), Path("keep.bmp"));
  EXPECT_EQ(FieldText(form.CFG.CustomMapFile[3]), "");
}

TEST_F(MapFormTest, MapsDialogAssignsUnloadsAndEditsTheReloadInterval) {
  TfrmMaps dialog(form);
  FormSet forms;
  forms.Form1 = &form;
  forms.frmMaps = &dialog;
  form.Forms = &forms;
  zvtest::WriteFileBytes(dir / "full.bmp", zvtest::EncodeBmp(BandedMap(240)));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Map assignments (800x800 pixels)");
  EXPECT_EQ(dialog.lbZoomMap->text(), "Custom map, range 1200 km (non-stretched)");
  // The custom-map line follows the range step while the dialog is shown.
  form.CFG.DistanceUnits = 1;
  SetRange(25);
  EXPECT_EQ(dialog.lbZoomMap->text(), "Custom map, range 16 mi (non-stretched)");
  form.CFG.DistanceUnits = 0;
  SetRange(1200);

  form.files.push_back(Path("full.bmp"));
  form.LastIndicatorBearing = 123;
  form.LastIndicatorDistance = 62;
  QTest::mouseClick(dialog.sbLoad12Map, Qt::LeftButton);
  EXPECT_EQ(dialog.edGen12Map->text().toStdString(), Path("full.bmp"));
  EXPECT_TRUE(Near(At(5, 5), kBlue));
  EXPECT_EQ(form.LastIndicatorBearing, 123) << "a new map keeps the last strike's box";
  EXPECT_EQ(form.LastIndicatorDistance, 62);

  form.answer = ZarvaneState::kIdCancel;
  QTest::mouseClick(dialog.sbUnload12Map, Qt::LeftButton);
  EXPECT_EQ(form.boxes.back(), "Confirm unload full range basemap?");
  EXPECT_EQ(FieldText(form.CFG.FullBaseMapFile), Path("full.bmp"));
  form.answer = ZarvaneState::kIdOk;
  QTest::mouseClick(dialog.sbUnload12Map, Qt::LeftButton);
  EXPECT_EQ(FieldText(form.CFG.FullBaseMapFile), "");
  EXPECT_EQ(dialog.edGen12Map->text(), "");
  EXPECT_EQ(At(5, 5), 0u);

  QTest::mouseClick(dialog.cbReloadCust, Qt::LeftButton);
  EXPECT_TRUE(form.MapReloadEnable);
  struct {
    const char* typed;
    int32_t seconds;  // 0: refused
  } cases[] = {{"15x", 900}, {"abc", 0}, {"0", 0}, {"1000", 0}, {"99999999999", 0}, {" 999", 59940}};
  for (auto c : cases) {
    form.boxes.clear();
    const int32_t before = form.MapReloadInterval;
    dialog.edReloadInterval->setText(c.typed);
    EXPECT_EQ(dialog.ApplyReloadInterval(), c.seconds != 0) << c.typed;
    if (c.seconds != 0) {
      EXPECT_EQ(form.MapReloadInterval, c.seconds);
      EXPECT_TRUE(form.boxes.empty());
    } else {
      EXPECT_EQ(form.MapReloadInterval, before);
      EXPECT_EQ(form.boxes, (std::vector<std::string>{"Map reload invalid range (1-999 minutes)"})) << c.typed;
      EXPECT_EQ(dialog.edReloadInterval->text(), QString::number(before / 60));
    }
  }
  dialog.edReloadInterval->setText("0");
  EXPECT_FALSE(dialog.close()) << "the dialog stays open on a bad interval";
  // Closed while the refused number has the keyboard: the box that opens takes the keyboard from it,
  // which must not refuse the number a second time.
  dialog.show();
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  dialog.edReloadInterval->setFocus();
  ASSERT_TRUE(dialog.edReloadInterval->hasFocus());
  dialog.edReloadInterval->setText("0");
  form.boxes.clear();
  form.boxOpens = [&] { dialog.edReloadInterval->clearFocus(); };
  EXPECT_FALSE(dialog.close());
  EXPECT_EQ(form.boxes, (std::vector<std::string>{"Map reload invalid range (1-999 minutes)"}));
  form.boxOpens = nullptr;
  dialog.edReloadInterval->setText("5");
  EXPECT_TRUE(dialog.close());
  form.Forms = nullptr;
}

}  // namespace
