#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/config_file.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/test_env.h"

namespace zvtest {

// The main window with its boxes and file and colour dialogs answered by the test.
class ScriptedForm : public TForm1 {
 public:
  std::vector<std::string> boxes;
  int answer = kIdYes;  // for questions; OK/Cancel questions take kIdOk or kIdCancel
  std::deque<std::string> files;
  std::deque<uint32_t> colours;
  std::function<void()> boxOpens;  // what a real box does as it opens (it takes the keyboard)

  int MessageBoxHook(const std::string& text, const std::string&, int flags) override {
    boxes.push_back(text);
    if (boxOpens) boxOpens();
    const int buttons = flags & 0x0F;
    return buttons == kMbYesNo || buttons == kMbOkCancel ? answer : kIdOk;
  }
  std::string OpenFileDialogHook(const std::string&, const std::string&, const std::string&,
                                 const std::string&) override {
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
  }
  explicit ScriptedForm(const Clock& clock, RegistryStore& registry) : TForm1(clock, registry) {
    ColourDialogHook = [this](uint32_t& colour) {
      if (colours.empty()) return false;
      colour = colours.front();
      colours.pop_front();
      return true;
    };
  }
};

// A window with the largest fixed layout: the map picture is 800 x 800, every overlay off.
class MapFormTest : public testing::Test {
 protected:
  std::filesystem::path dir = MakeTempDir("maps");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{dir / "zv.reg"};
  ScriptedForm form{clock, registry};

  void SetUp() override {
    SetConfigDefaults(form.CFG, form.HOME_DIR);
    form.CFG.STATIC_SCREENMODE = 2;
    form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form.LayoutMainWindow(false, false);
    form.CFG.DrawRangeRings = form.CFG.DrawAzimuthLines = form.CFG.DrawRingLabels = 0;
    form.CFG.DrawRingLabelsSouth = form.CFG.DrawCenterCross = 0;
    form.CFG.StrikeLegend = 0;
    form.CFG.CloseAlarmVisible = 0;
    SetRange(1200);
  }

  void SetRange(uint32_t km) {
    form.ApplyRangeState(RangeStateFor(km));
    form.SetMapScale(true);
  }
  uint32_t At(int x, int y) const { return ColourOfRgb(form.imgMap->picture.pixel(x, y)); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
};

// Colours within the loss of a JPEG.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 24) {
  for (int s = 0; s < 24; s += 8) {
    const int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace zvtest
