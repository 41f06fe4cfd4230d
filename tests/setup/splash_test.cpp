// The splash: its picture, the bar that grows for ten ticks, the texts, and its end on the 27th tick,
// all while the event loop (and a main tick beside it) keeps running.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "display/canvas.h"
#include "setup/splash_form.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

uint32_t At(const TfrmSplash& s, int x, int y) { return ColourOfRgb(s.Picture().pixel(x, y)) & 0xFFFFFF; }

// Whether any pixel of the row between x0 and x1 is white (text drawn there).
bool WhiteIn(const TfrmSplash& s, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (At(s, x, y) == 0xFFFFFF) return true;
  return false;
}

TEST(Splash, WithoutItsPictureABlackBoxWithASilverBorderAndTheProgressBox) {
  auto* splash = new TfrmSplash(zvtest::MakeTempDir("nopicture"), nullptr);
  QPointer<TfrmSplash> alive(splash);
  EXPECT_EQ(splash->Picture().size(), QSize(450, 291));
  EXPECT_EQ(At(*splash, 100, 2), 0xC0C0C0u);   // top edge of the rounded border
  EXPECT_EQ(At(*splash, 100, 100), 0x000000u);
  EXPECT_EQ(At(*splash, 240, 130), 0xFFFFFFu);  // the progress box
  EXPECT_TRUE(WhiteIn(*splash, 115, 160, 127, 140));  // "Loading"
  EXPECT_EQ(splash->SplashVersionText, QString::fromLatin1(ZV_VERSION));
  delete splash;
}

TEST(Splash, PictureFromTheProgramFolderIsUsed) {
  auto folder = zvtest::MakeTempDir("picture");
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 128));
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "zvvesksplash.bmp").string()), "BMP"));
  TfrmSplash splash(folder, nullptr);
  splash.setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(splash.Picture().size(), QSize(300, 200));
  EXPECT_EQ(At(splash, 10, 10), 0x800000u);
}

TEST(Splash, BarGrowsForTenTicksToAtMost145AndTextsFollowEachTick) {
  TfrmSplash splash(zvtest::MakeTempDir("bar"), nullptr);
  splash.setAttribute(Qt::WA_DeleteOnClose, false);
  std::vector<int32_t> lengths;
  for (int tick = 1; tick <= 12; ++tick) {
    // Each tick returns at once; its texts come on their own timer, or first thing in the next tick.
    splash.Timer1Timer();
    EXPECT_EQ(splash.SplashTicks, tick - 1);
    lengths.push_back(splash.SplashBarLength);
  }
  EXPECT_EQ(lengths, (std::vector<int32_t>{15, 30, 45, 60, 75, 90, 105, 120, 135, 145, 145, 145}));
  ASSERT_TRUE(zvtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    return splash.SplashTicks == 12;
  }));
  EXPECT_EQ(At(splash, 165 + 140, 134), 0x00CCFFu);
  EXPECT_NE(At(splash, 165 + 150 + 3, 134), 0x00CCFFu);  // the bar stays inside the progress box
  EXPECT_TRUE(WhiteIn(splash, 140, 250, 154, 166));  // "Software version "
  EXPECT_TRUE(WhiteIn(splash, 140, 250, 168, 180));  // "Processing core "
  EXPECT_TRUE(WhiteIn(splash, 140, 250, 182, 194));  // "Control parameters "
}

TEST(Splash, ShownAndGoneOnTheTwentySeventhTickWhileTheMainTickRuns) {
  auto* splash = new TfrmSplash(zvtest::MakeTempDir("run"), nullptr);
  QPointer<TfrmSplash> alive(splash);
  splash->SetStepTimes(20, 10);
  int mainTicks = 0;
  int ticksWhileShown = 0;
  QTimer mainTimer;
  QObject::connect(&mainTimer, &QTimer::timeout, [&] {
    ++mainTicks;
    if (alive) ++ticksWhileShown;
  });
  mainTimer.start(15);
  splash->show();
  EXPECT_TRUE(splash->Timer1->isActive());
  bool gone = zvtest::WaitUntil([&] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return alive.isNull();
  });
  ASSERT_TRUE(gone);
  // The tick went on while the splash animated: it never waited for the splash.
  EXPECT_GT(ticksWhileShown, 10);
}

}  // namespace
