// The idle window skips drawing and repainting what has not changed. What it shows is read back from the
// offscreen screen (the window's backing store), so a skip that leaves a stale picture on screen fails.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

class ShownWindow : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 15, 1, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("shownwindow") / "zv.reg"};
  TForm1 form{clock, registry};

  void SetUp() override {
    form.StartTime = form.TimeOfDay(false);  // as the start-up sets it, for the uptime
    form.CurrentDate(form.StartYear, form.StartMonth, form.StartDay);
    zvtest::LayOutLargestMap(form);
    form.AllocStrikeBuffer(16);
    form.show();
    Settle();
  }
  void TearDown() override { form.hide(); }

  static void Settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }
  // What the screen shows of an area of a widget, and what its picture holds there.
  QImage OnScreen(const QWidget* widget, const QRect& area) const {
    const QImage window = form.screen()->grabWindow(form.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    return window.copy(area.translated(widget->mapTo(&form, QPoint(0, 0))));
  }
  static QImage InPicture(const QImage& picture, const QRect& area) {
    return picture.copy(area).convertToFormat(QImage::Format_RGB32);
  }
  QImage MapOnScreen() const { return OnScreen(form.imgMap, form.imgMap->picture.rect()); }
  QImage MapPicture() const { return InPicture(form.imgMap->picture, form.imgMap->picture.rect()); }
  QImage WindowOnScreen(const QRect& area) const { return OnScreen(form.FormImage, area); }
  QImage WindowPicture(const QRect& area) const { return InPicture(form.FormImage->picture, area); }
  // One pass of the rate labels and the uptime row, as the sub-execution step runs them.
  void Pass() {
    form.UpdateRateLabels(false);
    form.SubExecTick();
    Settle();
  }
};

TEST_F(ShownWindow, TheEmptyMapComesBackOnScreenAfterAStrikeWasShown) {
  form.drawStrikes(true);
  Settle();
  const QImage empty = MapPicture();
  ASSERT_EQ(MapOnScreen(), empty);
  form.drawStrikes(true);  // the kept empty map, found unchanged
  Settle();
  EXPECT_EQ(MapOnScreen(), empty);

  ASSERT_TRUE(form.StoreStrike(300, 45.0, 0, 0));
  form.drawStrikes(true);
  Settle();
  ASSERT_NE(MapPicture(), empty);
  EXPECT_EQ(MapOnScreen(), MapPicture()) << "the strike on screen";

  form.ClrMapClick();
  form.drawStrikes(true);
  Settle();
  EXPECT_EQ(MapPicture(), empty);
  EXPECT_EQ(MapOnScreen(), empty) << "the kept empty map put back on screen";
}

TEST_F(ShownWindow, FramesShowEachChangeAndAreRedrawnAfterADrawOverThem) {
  const FigureRowFrame& counters = form.Frames.counters;
  const FigureRowFrame& totals = form.Frames.totals;
  const SysdataFrame& sysdata = form.Frames.sysdata;
  const QRect countersArea(counters.x, counters.y, counters.w, counters.h);
  const QRect totalsArea(totals.x, totals.y, totals.w, totals.h);
  const QRect sysdataArea(sysdata.x, sysdata.y, sysdata.width, sysdata.height);
  auto shown = [&](const QRect& area, const QImage& bitmap) {
    return WindowOnScreen(area) == WindowPicture(area) && WindowPicture(area) == bitmap.convertToFormat(QImage::Format_RGB32);
  };
  Pass();
  const QImage quietCounters = counters.bitmap.copy();
  const QImage quietTotals = totals.bitmap.copy();
  const QImage quietSysdata = sysdata.bitmap.copy();
  ASSERT_TRUE(shown(countersArea, quietCounters));

  form.StrikeRate = 7;
  form.NoiseRate = 3;
  form.DayStrikeCount = 41;
  Pass();
  EXPECT_NE(counters.bitmap, quietCounters) << "new rates drawn";
  EXPECT_TRUE(shown(countersArea, counters.bitmap));
  EXPECT_NE(totals.bitmap, quietTotals) << "new totals drawn";
  EXPECT_TRUE(shown(totalsArea, totals.bitmap));
  EXPECT_NE(sysdata.bitmap, quietSysdata) << "the new peak rate drawn";
  EXPECT_TRUE(shown(sysdataArea, sysdata.bitmap));

  // An hour on: the uptime row changes, the peak row stays as drawn.
  const QImage beforeHour = sysdata.bitmap.copy();
  clock.AdvanceMs(3600 * 1000);
  form.StrikeRate = 0;
  Pass();
  EXPECT_EQ(form.UptimeText, "01:00");
  EXPECT_NE(sysdata.bitmap.copy(0, 0, sysdata.width, sysdata.height / 2),
            beforeHour.copy(0, 0, sysdata.width, sysdata.height / 2));
  EXPECT_TRUE(shown(sysdataArea, sysdata.bitmap));

  // Drawn over, on a frame's bitmap or on the window: the next pass puts the frames back.
  const QImage drawnCounters = counters.bitmap.copy();
  form.Frames.counters.bitmap.fill(Qt::red);
  {
    Canvas c(form.FormImage->picture);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    const FrameRect& a = form.ActivityFrameRect;
    c.FillRect(a.left, a.top, a.left + a.width, a.top + 3);
  }
  Pass();
  EXPECT_EQ(counters.bitmap, drawnCounters);
  EXPECT_TRUE(shown(countersArea, counters.bitmap));
  const FrameRect& a = form.ActivityFrameRect;
  EXPECT_EQ(ColourOfRgb(form.FormImage->picture.pixel(a.left + a.width / 2, a.top)), kFrameSilver)
      << "the activity frame's outline drawn again";
  EXPECT_EQ(ColourOfRgb(WindowOnScreen(QRect(a.left + a.width / 2, a.top, 1, 1)).pixel(0, 0)), kFrameSilver);

  // The severe alarm is asked for on every pass at its level, whether the frame is drawn or not.
  form.CFG.SevereAlarmLevel = 5;
  form.CFG.SevereAlarmArmed = 1;
  form.StrikeRate = 9;
  form.CountersRender();
  form.SevereAlarmPending = false;  // sounded
  form.CountersRender();
  EXPECT_TRUE(form.SevereAlarmPending);
}

// A window picture larger than the widget: the part nobody sees is never painted, and must not make every
// later show of the same area repaint.
TEST_F(ShownWindow, AnAreaPartlyOutsideTheWidgetIsRepaintedOnceOnly) {
  FormCanvas& canvas = *form.FormImage;
  canvas.EnsureSize(canvas.width() + 64, canvas.height() + 64);
  const QRect area(canvas.width() - 20, 10, 60, 20);
  PaintCounter counter;
  canvas.installEventFilter(&counter);
  {
    Canvas c(canvas.picture);
    c.brush = CanvasBrush{0x00FF00, BrushStyle::Solid};
    c.FillRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1);
  }
  canvas.ShowArea(area);
  Settle();
  EXPECT_EQ(counter.paints, 1);
  const QRect seen = area.intersected(canvas.rect());
  EXPECT_EQ(WindowOnScreen(seen), WindowPicture(seen));
  for (int pass = 0; pass < 3; ++pass) {
    canvas.ShowArea(area);
    Settle();
  }
  EXPECT_EQ(counter.paints, 1);
  canvas.removeEventFilter(&counter);
}

}  // namespace
