// The main window on the work areas of the usual screens, in every screen mode: shown first and then
// laid out, as the start-up does, its map and its side column lie whole inside the client area, nothing
// is drawn outside it, and the window fits the work area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace {

QRect Rect(const FrameRect& r) { return QRect(r.left, r.top, r.width, r.height); }

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + " x " +
         std::to_string(r.height());
}

// Every part of the layout that is not inside the client area, and every pixel drawn outside it.
std::vector<std::string> OutsideTheClientArea(TForm1& form) {
  std::vector<std::string> faults;
  const QRect client = form.centralWidget()->rect();
  auto inside = [&](const std::string& what, const QRect& r) {
    if (!client.contains(r)) faults.push_back(what + " " + Text(r) + " outside the client area " + Text(client));
  };
  inside("map", form.imgMap->geometry());
  inside("activity frame", Rect(form.ActivityFrameRect));
  inside("system frame", Rect(form.SystemFrameRect));
  inside("statistics frame", Rect(form.StatsFrameRect));
  inside("trend graph", Rect(form.GraphRect));
  const StatusFrameSet& f = form.Frames;
  inside("class table", QRect(QPoint(f.distribution.x, f.distribution.y), f.distribution.bitmap.size()));
  inside("rates", QRect(QPoint(f.counters.x, f.counters.y), f.counters.bitmap.size()));
  inside("totals", QRect(QPoint(f.totals.x, f.totals.y), f.totals.bitmap.size()));
  inside("system data", QRect(QPoint(f.sysdata.x, f.sysdata.y), f.sysdata.bitmap.size()));
  inside("lamps", QRect(QPoint(f.indicators.x, f.indicators.y), f.indicators.bitmap.size()));
  for (QLabel* label : form.FormImage->findChildren<QLabel*>()) {
    if (label->isVisible()) inside(label->objectName().toStdString(), label->geometry());
  }
  // The client area's picture may be larger than the client: nothing may be drawn where it is not shown.
  const QImage& picture = form.FormImage->picture;
  for (int y = 0; y < picture.height() && faults.size() < 20; ++y) {
    for (int x = client.width(); x < picture.width(); ++x) {
      if ((picture.pixel(x, y) & 0xFFFFFFu) != 0) {
        faults.push_back("drawn at (" + std::to_string(x) + ", " + std::to_string(y) + ") right of the client");
        break;
      }
    }
    if (y >= client.height() && faults.size() < 20) {
      for (int x = 0; x < picture.width(); ++x) {
        if ((picture.pixel(x, y) & 0xFFFFFFu) != 0) {
          faults.push_back("drawn at (" + std::to_string(x) + ", " + std::to_string(y) + ") below the client");
          break;
        }
      }
    }
  }
  return faults;
}

struct Desk {
  int32_t width, height;
  int32_t panel;  // px a panel takes off the foot of the screen
};

TEST(MainWindowGeometry, MapAndSideColumnLieInsideTheClientAreaOnEveryWorkArea) {
  FakeClock clock{LocalTime{2026, 7, 4, 15, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("geometry") / "zv.reg"};
  TForm1 form{clock, registry};
  SetConfigDefaults(form.CFG, form.HOME_DIR);
  // Shown before it is laid out, as the start-up does; a window of another size is shown first.
  form.show();
  for (const Desk desk : {Desk{800, 600, 0}, Desk{800, 600, 30}, Desk{1024, 768, 0}, Desk{1024, 768, 30},
                          Desk{1280, 800, 0}, Desk{1280, 800, 30}, Desk{1920, 1080, 0}, Desk{1920, 1080, 30}}) {
    for (int32_t mode : {-1, 0, 1, 2}) {
      form.CFG.STATIC_SCREENMODE = mode;
      const ScreenInfo screen{desk.width, desk.height, desk.width, desk.height - desk.panel, 60, 0, 2};
      form.CountersFontSize = 20;  // the frames' base size, which every adaptation starts from
      form.FontsizeAdapter(screen);
      form.LayoutMainWindow(false, false);
      QApplication::processEvents();
      SCOPED_TRACE(testing::Message() << desk.width << " x " << desk.height << ", panel " << desk.panel << ", mode "
                                      << mode << ": window " << form.width() << " x " << form.height());
      std::string list;
      for (const std::string& fault : OutsideTheClientArea(form)) list += "\n  " + fault;
      EXPECT_TRUE(list.empty()) << list;
      // The window with the frame the platform gives it inside the work area; the auto window fills it.
      const QSize outer = form.frameGeometry().size();
      EXPECT_LE(outer.width(), screen.workWidth);
      EXPECT_LE(outer.height(), screen.workHeight);
      if (form.EffectiveScreenMode == -1) {
        EXPECT_EQ(outer, QSize(screen.workWidth, screen.workHeight));
      }
      // The client area is the window less its menu bar.
      EXPECT_EQ(form.centralWidget()->height(), form.height() - form.menuBar()->height());
    }
  }
}

}  // namespace
