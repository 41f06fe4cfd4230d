#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <algorithm>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/largest_map.h"
#include "tests/support/test_env.h"

namespace zvtest {

// The real main window laid out in its largest fixed size, so that the side column and its frames exist.
class SidePanelWindow : public testing::Test {
 protected:
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{MakeTempDir("sidepanel") / "zv.reg"};
  TForm1 form{clock, registry};

  void SetUp() override { LayOutLargestWindow(form); }

  static uint32_t PixelOf(const QImage& image, int x, int y) { return ColourOfRgb(image.pixel(x, y)); }
  // Pixels of one colour inside a rectangle of an image.
  static int Count(const QImage& image, int l, int t, int r, int b, uint32_t colour) {
    int n = 0;
    for (int y = std::max(t, 0); y < std::min(b, image.height()); ++y)
      for (int x = std::max(l, 0); x < std::min(r, image.width()); ++x) n += PixelOf(image, x, y) == (colour & 0xFFFFFF);
    return n;
  }
  // The size of a text in a font, as the frames measure it.
  static QSize Extent(const CanvasFont& font, const QString& text) {
    QImage scratch(4, 4, QImage::Format_RGB32);
    Canvas c(scratch);
    c.font = font;
    return c.TextExtent(text);
  }
  QLabel* Label(const char* name) const { return form.findChild<QLabel*>(name); }
  uint32_t LabelColour(const char* name) const {
    return ColourOfRgb(Label(name)->palette().color(QPalette::WindowText).rgb());
  }
  const QImage& Window() const { return form.FormImage->picture; }
};

}  // namespace zvtest
