/*
 * Checks zrvmap::LoadBitmapFile and the map form TfrmMain. Bitmaps written to temporary folders in
 * many layouts must load as the same pixels. Bad files must be refused with a message while the
 * caller's image is kept. The form loads, pans, zooms and saves crops, with MapDialogs callbacks
 * that return fixed answers in place of the real dialogs. The last test opens the toolkit's own
 * save dialog and answers it from a polling timer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QString>

#include <cstdlib>
#include <filesystem>

#include "maputil/map_file.h"
#include "maputil/map_forms.h"
#include "tests/maputil/map_test_images.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/test_env.h"

namespace {

using namespace zrvmaptest;

// Writes the image with Qt's BMP writer. The path is returned even when saving fails, so the load
// that follows reports its own error as well.
QString WriteBmp(const std::filesystem::path& dir, const char* name, const QImage& img) {
  const QString path = QString::fromStdString((dir / name).string());
  EXPECT_TRUE(img.save(path, "BMP"));
  return path;
}

// For byte sequences Qt would not write itself. `f` is closed when it goes out of scope, which
// flushes the bytes before the caller reads the file.
QString WriteBytes(const std::filesystem::path& dir, const char* name, const QByteArray& bytes) {
  const QString path = QString::fromStdString((dir / name).string());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// A 24-bit BMP header claiming `w` x `h` pixels, followed by `pixelBytes` bytes of data.
QByteArray BmpHeader(int32_t w, int32_t h, int pixelBytes) {
  // 54 bytes cover the 14-byte file header and the 40-byte information header. Only the signature,
  // the file size (2), the pixel offset (10), the header size (14), width (18), height (22),
  // planes (26) and bit depth (28) are set. Compression and everything else stay zero.
  QByteArray b(54 + pixelBytes, '\0');
  auto put32 = [&b](int at, uint32_t v) {
    // Little-endian: a width of 20000 = 0x4E20 is stored as 20 4E 00 00.
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, uint32_t(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  return b;
}

// The corner checks rely on Quadrants painting red, green, blue and white quarters.
TEST(MapFile, LoadsABitmapFromDisk) {
  const auto dir = zvtest::MakeTempDir("maploads");
  const QImage src = Quadrants(64, 48);
  QImage loaded;
  QString error;
  ASSERT_TRUE(zrvmap::LoadBitmapFile(WriteBmp(dir, "a.bmp", src), loaded, error)) << error.toStdString();
  ASSERT_EQ(loaded.size(), QSize(64, 48));
  EXPECT_EQ(At(loaded, 0, 0), kRed);
  EXPECT_EQ(At(loaded, 63, 0), kGreen);
  EXPECT_EQ(At(loaded, 0, 47), kBlue);
  EXPECT_EQ(At(loaded, 63, 47), kWhite);
}

// Other software stores rows top first, with a negative height: the same picture.
TEST(MapFile, TopDownBitmapsLoadLikeBottomUp) {
  const auto dir = zvtest::MakeTempDir("maptopdown");
  // Both depths are run through the same steps. The cut file drops the last 8 bytes of the
  // top-down pixel data.
  for (bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "8-bit" : "24-bit");
    const std::string bottomUp = zvtest::EncodeBmp(zvtest::PatternForBmp(13, 7, indexed));
    const std::string topDown = zvtest::TopDownBmp(bottomUp);
    QImage expected, loaded;
    QString error;
    ASSERT_TRUE(zrvmap::LoadBitmapFile(WriteBytes(dir, "up.bmp", QByteArray::fromStdString(bottomUp)), expected, error));
    ASSERT_TRUE(zrvmap::LoadBitmapFile(WriteBytes(dir, "down.bmp", QByteArray::fromStdString(topDown)), loaded, error))
        << error.toStdString();
    EXPECT_EQ(loaded, expected);
    const QString cut = WriteBytes(dir, "cut.bmp", QByteArray::fromStdString(topDown.substr(0, topDown.size() - 8)));
    EXPECT_FALSE(zrvmap::LoadBitmapFile(cut, loaded, error));
    EXPECT_TRUE(error.contains("truncated")) << error.toStdString();
  }
}

// Other programs write the 52- and 56-byte information headers (colour masks, alpha mask) at every depth:
// the same pictures as with the 40-byte header, and still refused when cut short.
TEST(MapFile, InfoHeadersOf52And56BytesLoadLikeThe40ByteFile) {
  const auto dir = zvtest::MakeTempDir("maplayouts");
  for (const zvtest::BmpLayout& layout : zvtest::kBmpLayouts) {
    SCOPED_TRACE(layout.name);
    // The 40-byte-header file of each layout is the reference picture.
    const std::string forty = zvtest::EncodeBmpLayout(layout, 13, 7, nullptr);
    QImage plain;
    QString error;
    ASSERT_TRUE(
        zrvmap::LoadBitmapFile(WriteBytes(dir, "40.bmp", QByteArray::fromStdString(forty)), plain, error))
        << error.toStdString();
    for (uint32_t headerSize : {52u, 56u}) {
      SCOPED_TRACE(headerSize);
      const std::string file = zvtest::WithInfoHeaderSize(forty, headerSize);
      QImage loaded;
      ASSERT_TRUE(
          zrvmap::LoadBitmapFile(WriteBytes(dir, "v.bmp", QByteArray::fromStdString(file)), loaded, error))
          << error.toStdString();
      EXPECT_EQ(loaded, plain);
      // Layouts with compression 1 and 2 are run-length encoded in BMP, so they skip the check
      // that cutting off the end is refused.
      if (layout.compression == 1 || layout.compression == 2) continue;
      const QByteArray cut = QByteArray::fromStdString(file.substr(0, file.size() - 4));
      EXPECT_FALSE(zrvmap::LoadBitmapFile(WriteBytes(dir, "cut.bmp", cut), loaded, error));
      EXPECT_TRUE(error.contains("truncated")) << error.toStdString();
    }
  }
}

// Colour masks wider than eight bits, in every information header that carries masks: each channel scaled
// to eight bits, round(v * 255 / (2^n - 1)), as other viewers show them; narrower masks as before.
TEST(MapFile, BitFieldsOfEveryWidthLoadWithTheirColours) {
  const auto dir = zvtest::MakeTempDir("mapwidemasks");
  for (const char* name : {"32-bit bit-fields 10-10-10", "32-bit bit-fields 12-12-8 top-down",
                           "16-bit bit-fields 10-3-3 top-down", "16-bit bit-fields 565", "32-bit bit-fields BGRA"}) {
    const zvtest::BmpLayout& layout = zvtest::BmpLayoutNamed(name);
    SCOPED_TRACE(layout.name);
    QImage expected;
    const std::string forty = zvtest::EncodeBmpLayout(layout, 13, 7, &expected);
    // The image reader widens the five and six bits of 5-6-5 by shifting them up.
    const int tolerance = layout.masks[0] == 0xF800 ? 8 : 0;
    // The same pixels are checked with the 40-byte header, the 56-byte header and the 124-byte
    // header.
    for (uint32_t headerSize : {40u, 56u, 124u}) {
      SCOPED_TRACE(headerSize);
      const std::string file = headerSize == 40 ? forty : zvtest::WithInfoHeaderSize(forty, headerSize);
      QImage loaded;
      QString error;
      ASSERT_TRUE(zrvmap::LoadBitmapFile(WriteBytes(dir, "masks.bmp", QByteArray::fromStdString(file)), loaded, error))
          << error.toStdString();
      ASSERT_EQ(loaded.size(), expected.size());
      for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
          for (int shift : {0, 8, 16}) {
            // Compares the blue, green and red bytes and leaves out alpha.
            const int got = static_cast<int>(loaded.pixel(x, y) >> shift & 0xFF);
            const int want = static_cast<int>(expected.pixel(x, y) >> shift & 0xFF);
            ASSERT_LE(std::abs(got - want), tolerance) << x << "," << y << std::hex << ": " << loaded.pixel(x, y)
                                                       << " for " << expected.pixel(x, y);
          }
      const QByteArray cut = QByteArray::fromStdString(file.substr(0, file.size() - 4));
      EXPECT_FALSE(zrvmap::LoadBitmapFile(WriteBytes(dir, "cut.bmp", cut), loaded, error));
      EXPECT_TRUE(error.contains("truncated")) << error.toStdString();
    }
  }
}

// Each bad file must fail with a message containing its phrase, and the 4x4 image passed in must
// keep its size. The 30-byte file ends inside the headers. huge and wide claim sizes far beyond
// their 16 bytes of data, with wide being large in width alone.
TEST(MapFile, RejectsBadFilesWithAMessageAndKeepsTheImage) {
  const auto dir = zvtest::MakeTempDir("mapbad");
  QByteArray good;
  {
    const QString path = WriteBmp(dir, "good.bmp", Quadrants(40, 40));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    good = f.readAll();
  }
  struct Case { const char* name; QByteArray bytes; const char* says; };
  const Case cases[] = {
      {"text.bmp", QByteArray("this is not a picture at all\n"), "not a bitmap"},
      {"empty.bmp", QByteArray(), "not a bitmap"},
      {"png.bmp", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not a bitmap"},
      {"cut.bmp", good.left(good.size() / 2), "truncated"},
      {"header.bmp", good.left(30), "not a readable"},
      {"huge.bmp", BmpHeader(100000, 100000, 16), "too large"},
      {"wide.bmp", BmpHeader(20000, 2, 16), "too large"},
  };
  for (const Case& c : cases) {
    QImage image = Quadrants(4, 4);
    QString error;
    EXPECT_FALSE(zrvmap::LoadBitmapFile(WriteBytes(dir, c.name, c.bytes), image, error)) << c.name;
    EXPECT_TRUE(error.contains(c.says)) << c.name << ": " << error.toStdString();
    EXPECT_EQ(image.size(), QSize(4, 4)) << c.name;
  }
  QImage image;
  QString error;
  EXPECT_FALSE(zrvmap::LoadBitmapFile(QString::fromStdString((dir / "missing.bmp").string()), image, error));
  EXPECT_TRUE(error.contains("Cannot open"));
  // A FIFO (no writer) or a folder chosen by mistake is refused at once, not waited on.
  const auto fifo = dir / "fifo.bmp";
  // A FIFO with no writer would block a plain open for reading. This case and the folder must both
  // be refused as non-regular files.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& special : {fifo, dir}) {
    error.clear();
    EXPECT_FALSE(zrvmap::LoadBitmapFile(QString::fromStdString(special.string()), image, error));
    EXPECT_TRUE(error.contains("not a regular file")) << error.toStdString();
  }
}

// The forms with dialogs that answer at once.
struct FormFixture {
  // What the open and save callbacks return, and every error text the form reports.
  QString openAnswer;
  QString saveAnswer;
  QStringList errors;
  // The callbacks are open, save and error, in that order. They capture `this`, so a FormFixture
  // must stay where it was built: a copy's form would still write to the original.
  TfrmMain form{MapDialogs{
      [this](QWidget*) { return openAnswer; },
      [this](QWidget*) { return saveAnswer; },
      [this](QWidget*, const QString& text) { errors << text; }}};
};

TEST(MapForms, LoadShowsTheMapAndABadFileKeepsIt) {
  const auto dir = zvtest::MakeTempDir("mapform");
  FormFixture f;
  EXPECT_FALSE(f.form.saveAction->isEnabled());
  // Before any map is loaded, recentring, zooming and saving do nothing.
  f.form.RecenterClick();  // nothing loaded: nothing happens
  f.form.btPlusClick();
  EXPECT_FALSE(f.form.model().loaded());
  EXPECT_FALSE(f.form.ImgArea->isVisible());

  f.openAnswer = WriteBmp(dir, "big.bmp", Quadrants(1600, 1200));
  f.form.LoadBMPmap1Click();
  ASSERT_TRUE(f.form.model().loaded());
  EXPECT_TRUE(f.errors.isEmpty());
  EXPECT_TRUE(f.form.saveAction->isEnabled());
  EXPECT_TRUE(f.form.ImgArea->isVisible());
  // The title carries the loaded size, 1600 by 1200.
  EXPECT_EQ(f.form.ImgArea->windowTitle(), "ZrvMap [1600,1200]");
  EXPECT_EQ(f.form.lbZoomFactor->text(), "Factor: 0%");
  EXPECT_EQ(f.form.versionText(), "1.10");

  f.form.btRClick();
  f.form.btPlusClick();
  // The file starts with the bitmap signature but is far too short, so the error goes through the
  // error callback.
  f.openAnswer = WriteBytes(dir, "bad.bmp", QByteArray("BMgarbage"));
  f.form.LoadBMPmap1Click();
  ASSERT_EQ(f.errors.size(), 1);
  // The map loaded before is still there, with its pan and zoom.
  EXPECT_EQ(f.form.model().W(), 1600);
  // The pan and zoom left by btRClick and btPlusClick survive the failed load.
  EXPECT_EQ(f.form.model().committed(), QPoint(1, 0));
  EXPECT_EQ(f.form.model().z(), 4.0);
  EXPECT_EQ(At(f.form.model().working(), 10, 10), kRed);
}

// "Load map" with a bitmap of the 56-byte header (32-bit bit-fields with an alpha mask, rows top first),
// as some image libraries write it: the map is shown with its own colours.
TEST(MapForms, LoadMapTakesABitmapWithA56ByteHeader) {
  const auto dir = zvtest::MakeTempDir("maplayoutform");
  FormFixture f;
  QImage expected;
  const std::string file = zvtest::WithInfoHeaderSize(
      zvtest::EncodeBmpLayout(zvtest::BmpLayoutNamed("32-bit bit-fields RGBA"), 64, 48, &expected), 56);
  f.openAnswer = WriteBytes(dir, "rgba.bmp", QByteArray::fromStdString(file));
  f.form.LoadBMPmap1Click();
  ASSERT_TRUE(f.form.model().loaded());
  EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString();
  EXPECT_EQ(f.form.ImgArea->windowTitle(), "ZrvMap [64,48]");
  // Only red, green and blue are compared, because the alpha mask may give `shown` a different
  // alpha byte.
  const QImage& shown = f.form.model().working();
  ASSERT_EQ(shown.size(), QSize(64, 48));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFF, expected.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST(MapForms, SavesTheCropAsABitmapOfTheChosenSize) {
  const auto dir = zvtest::MakeTempDir("mapsave");
  FormFixture f;
  // LoadMap takes the path directly, without the open dialog.
  ASSERT_TRUE(f.form.LoadMap(WriteBmp(dir, "src.bmp", Quadrants(800, 600))));
  f.saveAnswer = QString::fromStdString((dir / "out.bmp").string());
  f.form.SaveBMPmap1Click();
  ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join("\n").toStdString();
  QImage out(f.saveAnswer, "BMP");
  // An 800 by 600 source has its quarters meeting at x 400, y 300, so (450, 100) lies in green.
  ASSERT_EQ(out.size(), QSize(600, 600));  // the default size
  EXPECT_EQ(At(out, 0, 0), kRed);
  EXPECT_EQ(At(out, 300, 2), kRed);
  EXPECT_EQ(At(out, 450, 100), kGreen);
  EXPECT_EQ(At(out, 100, 450), kBlue);
  EXPECT_EQ(At(out, 599, 599), kWhite);

  // Panned 200 to the right and a smaller size: the frame now starts in the red quarter's right part.
  f.form.model().ApplyPan(198, 0);
  f.form.btRClick();
  f.form.sbRight->click();
  // Setting the size slider also updates the size label.
  f.form.scSize->setValue(300);
  EXPECT_EQ(f.form.lbSize->text(), "300");
  f.form.SaveBMPmap1Click();
  out = QImage(f.saveAnswer, "BMP");
  ASSERT_EQ(out.size(), QSize(300, 300));
  EXPECT_EQ(At(out, 50, 50), kRed);      // source x 200 + 100
  EXPECT_EQ(At(out, 150, 50), kGreen);   // source x 200 + 300
  EXPECT_EQ(At(out, 290, 250), kWhite);
  EXPECT_EQ(f.form.model().committed(), QPoint(200, 0));
}

TEST(MapForms, FailedSaveIsReportedAndLeavesNoFile) {
  const auto dir = zvtest::MakeTempDir("mapfail");
  FormFixture f;
  ASSERT_TRUE(f.form.LoadMap(WriteBmp(dir, "src.bmp", Quadrants(200, 100))));
  // The parent folder does not exist, so the save must fail, report "Cannot write" and create
  // nothing.
  const auto target = dir / "no_such_folder" / "out.bmp";
  EXPECT_FALSE(f.form.SaveMapTo(QString::fromStdString(target.string())));
  ASSERT_EQ(f.errors.size(), 1);
  EXPECT_TRUE(f.errors[0].contains("Cannot write"));
  EXPECT_FALSE(std::filesystem::exists(target));

  // A folder in the way is not replaced.
  std::filesystem::create_directory(dir / "taken.bmp");
  EXPECT_FALSE(f.form.SaveMapTo(QString::fromStdString((dir / "taken.bmp").string())));
  EXPECT_EQ(f.errors.size(), 2);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.bmp"));

  f.saveAnswer.clear();  // the user cancels: nothing written, nothing reported
  f.form.SaveBMPmap1Click();
  EXPECT_EQ(f.errors.size(), 2);
}

// The save dialog adds ".bmp" itself, so its question before replacing a file names the file written:
// "base" typed where base.bmp exists asks, and No writes nothing.
TEST(MapForms, SaveDialogAsksBeforeReplacingABitmapNamedWithoutItsSuffix) {
  const auto dir = zvtest::MakeTempDir("mapsaveask");
  // The existing file's contents, checked at the end, show that answering No wrote nothing.
  zvtest::WriteFileBytes(dir / "base.bmp", "kept");
  QString question;
  bool ownDialog = false;
  QTimer poll;
  poll.setInterval(10);
  // Runs every 10 ms, also inside the dialog's own event loop. On the first visit to the file
  // dialog it types "base" and accepts. When the replace question appears it records the text and
  // clicks No. After that, the dialog is rejected so that saveFile returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      question = box->text();
      if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
    } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && dialog->isVisible()) {
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      // Rejecting once the question has been answered, or when there is no name field, lets
      // saveFile return so the test cannot hang.
      if (!question.isEmpty() || edit == nullptr) {
        dialog->reject();
        return;
      }
      // Records whether the widget dialog was used, since only that one is shown asking about the
      // suffixed name.
      ownDialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
      dialog->setDirectory(QString::fromStdString(dir.string()));
      edit->setText("base");
      // What Enter in the name field does; after this look, so that the next one meets its question.
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }
  });
  poll.start();
  // Blocks in the dialog's event loop until the timer's answers close it. A rejected dialog
  // returns an empty string.
  const QString chosen = MapDialogs::Standard().saveFile(nullptr);
  poll.stop();
  EXPECT_TRUE(chosen.isEmpty());
  EXPECT_TRUE(ownDialog) << "only the toolkit's own dialog asks about the name with its suffix";
  EXPECT_TRUE(question.startsWith("base.bmp already exists")) << question.toStdString();
  EXPECT_EQ(zvtest::ReadFileBytes(dir / "base.bmp"), "kept");
}

}  // namespace
