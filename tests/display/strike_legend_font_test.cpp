// The strike legend where its font family resolves to a wide face, as on a system without the family: the
// age colours' heading shrinks to fit inside the frame, and the age entries keep the legend's size.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/config_file.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"
#include "tests/support/text_shows_whole.h"

namespace {

using zvtest::ShowsWhole;

const QString kFamily = QStringLiteral("Tahoma");  // the legend's
const QString kHeading = QStringLiteral("Strike age color codes");

// The legend's family drawn in the system's monospaced face while it lives, so that no other test meets it.
struct MonospacedFamily {
  MonospacedFamily() { QFont::insertSubstitution(kFamily, FixedFamily()); }
  ~MonospacedFamily() { QFont::removeSubstitutions(kFamily); }
  static QString FixedFamily() { return QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family(); }
};

class StrikeLegendInAWideFont : public testing::Test {
 protected:
  MonospacedFamily monospaced;  // before the form is built
  std::filesystem::path dir = zvtest::MakeTempDir("legend");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{dir / "zv.reg"};
  TForm1 form{clock, registry};

  // On a thread of its own: the canvas keeps the texts it laid out, per thread. The test thread's stay in
  // the face other tests meet, and the wide ones end with this thread.
  static void OnOwnThread(const std::function<void()>& run) { std::thread(run).join(); }
};

TEST_F(StrikeLegendInAWideFont, HeadingShrinksInsideTheFrameAndTheAgeEntriesKeepTheirSize) {
  SetConfigDefaults(form.CFG, dir.string());
  form.CFG.HistoryColoursEnabled = 1;
  const uint32_t kEntryColours[7] = {0, 0x00C000, 0xC00000, 0xC0C000, 0x00C0C0, 0xC000C0, 0x808000};
  for (int k = 1; k <= 6; ++k) form.CFG.HistoryColours[k] = kEntryColours[k];
  OnOwnThread([&] {
    // The face is wide enough that the heading at the legend's size runs past the frame from x 145.
    QImage tiny(1, 1, QImage::Format_RGB32);
    Canvas measure(tiny);
    measure.font = CanvasFont{kFamily, 7, 0xC0C0C0};
    ASSERT_GT(145 + measure.TextExtent(kHeading).width(), 245 - 3)
        << MonospacedFamily::FixedFamily().toStdString() << " is not wider than the legend's room";

    form.DrawStrikeAgeLegend();
    const QImage& legend = form.StrikeLegendBitmap;
    ASSERT_EQ(legend.size(), QSize(245, 46));
    const int w = legend.width(), h = legend.height();
    const QImage inside = legend.copy(2, 2, w - 4, h - 4);
    bool heading = false;
    for (int size = 7; size >= 5 && !heading; --size)
      heading = ShowsWhole(inside, CanvasFont{kFamily, size, 0xC0C0C0}, kHeading);
    EXPECT_TRUE(heading) << "the heading is not whole inside the frame at any size from 7 down to 5";
    for (int y = 1; y <= h - 2; ++y) {
      EXPECT_EQ(ColourOfRgb(legend.pixel(w - 2, y)), 0x808080u) << "the right frame at y " << y;
      if (y > 1 && y < h - 2) {
        EXPECT_EQ(ColourOfRgb(legend.pixel(w - 3, y)), 0u) << "the clear pixel before the right frame at y " << y;
      }
    }
    for (int k = 1; k <= 6; ++k) {
      const QString text = QString("+%1").arg(15 * k);
      EXPECT_TRUE(ShowsWhole(inside, CanvasFont{kFamily, 7, kEntryColours[k]}, text))
          << "the entry " << text.toStdString() << " at the legend's size";
    }
  });
}

}  // namespace
