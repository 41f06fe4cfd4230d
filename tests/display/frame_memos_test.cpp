// The side column's frames, lamps and outline are drawn and copied onto the window only when what they
// show changed. Each table changes one input alone, runs the program's own pass or tick, and reads the
// window's pixels: the frame must show the change, as a freshly laid-out column draws it.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <functional>
#include <vector>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "tests/display/side_panel_window.h"

namespace {

class FrameMemos : public zvtest::SidePanelWindow {
 protected:
  struct Input {
    const char* what;
    QRect area;  // the part of the window the input shows in
    std::function<void()> change;
  };

  void SetUp() override {
    SidePanelWindow::SetUp();
    form.StartTime = form.TimeOfDay(false);  // as the start-up sets it, for the uptime
    form.CurrentDate(form.StartYear, form.StartMonth, form.StartDay);
  }

  // The sub-execution step's frame work: distribution, rates, rate labels and the uptime.
  void Pass() {
    form.UpdateClassDistribution();
    form.UpdateRates();
    form.UpdateRateLabels(false);
    form.SubExecTick();
  }
  QImage Shown(const QRect& area) const { return Window().copy(area); }

  // Each input alone, after a pass that drew and one that left the frames standing. A new layout, which
  // forgets what the frames drew, must then draw the same, unless it starts the frame afresh.
  void EachAlone(const std::vector<Input>& inputs, const std::function<void()>& run, bool sameAfterLayout = true) {
    for (const Input& input : inputs) {
      SCOPED_TRACE(input.what);
      run();
      run();
      const QImage before = Shown(input.area);
      input.change();
      run();
      const QImage shown = Shown(input.area);
      EXPECT_NE(shown, before);
      if (!sameAfterLayout) continue;
      form.LayoutSidePanel();
      run();
      EXPECT_EQ(Shown(input.area), shown) << "the same as a fresh column";
    }
  }
};

TEST_F(FrameMemos, DistributionFrameShowsEachClassCountAndColour) {
  const DistributionBlock& d = form.Frames.distribution;
  const QRect area(d.x, d.y, d.bitmap.width(), d.bitmap.height());
  // DayClassCounts holds +IC, -IC, +CG, -CG; the colours are the graph's class colours.
  EachAlone(
      {
          {"+CG count", area, [&] { form.DayClassCounts[2] = 3; }},
          {"-CG count", area, [&] { form.DayClassCounts[3] = 1; }},
          {"+IC count", area, [&] { form.DayClassCounts[0] = 2; }},
          {"-IC count", area, [&] { form.DayClassCounts[1] = 2; }},
          {"a count with the same shares", area, [&] { for (uint32_t& c : form.DayClassCounts) c *= 2; }},
          {"+CG colour", area, [&] { form.SRG2CGP = 0x123456; }},
          {"-CG colour", area, [&] { form.SRG2CGN = 0x654321; }},
          {"+IC colour", area, [&] { form.SRG2ICP = 0x13579B; }},
          {"-IC colour", area, [&] { form.SRG2ICN = 0xB97531; }},
      },
      [&] { Pass(); });
}

TEST_F(FrameMemos, CountersFrameShowsEachRateAndTheSevereColour) {
  const FigureRowFrame& f = form.Frames.counters;
  const QRect area(f.x, f.y, f.w, f.h);
  form.CFG.SevereAlarmArmed = 0;
  EachAlone(
      {
          {"strike rate", area, [&] { for (int i = 0; i < 8; ++i) form.StrikeRateCounter.Count(); }},
          {"close rate", area, [&] { form.CloseRateCounter.Count(); }},
          {"noise rate, its colour the same", area, [&] { form.NoiseRateCounter.Count(); }},  // 1 of 8: silver
          {"severe level reached", area, [&] { form.CFG.SevereAlarmLevel = 8; }},
      },
      [&] { Pass(); });
  EXPECT_EQ(form.StrikeRate, 8u);
  EXPECT_EQ(form.CloseStrikeRate, 1u);
  EXPECT_EQ(form.NoiseRate, 1u);
}

TEST_F(FrameMemos, TotalsFrameShowsEachDayCount) {
  const FigureRowFrame& f = form.Frames.totals;
  const QRect area(f.x, f.y, f.w, f.h);
  EachAlone(
      {
          {"strikes", area, [&] { form.DayStrikeCount = 12; }},
          {"close", area, [&] { form.DayCloseCount = 4; }},
          {"noise", area, [&] { form.DayNoiseCount = 9; }},
      },
      [&] { Pass(); });
}

// The uptime row and the peak row are kept apart: the uptime, the peak rate and the peak time each show in
// their own place.
TEST_F(FrameMemos, SystemDataShowsTheUptimeEachMinuteAndThePeakRateAndTime) {
  const SysdataFrame& f = form.Frames.sysdata;
  const int half = f.height / 2;
  const QRect uptime(f.x, f.y, f.column2, half);
  const QRect peakRate(f.x, f.y + half, f.column2, f.height - half);
  const QRect peakTime(f.x + f.column2, f.y + half, f.width - f.column2, f.height - half);
  EachAlone(
      {
          // No strike yet: the peak (0/min) follows the clock.
          {"peak time", peakTime, [&] { clock.AdvanceMs(60 * 1000); }},
          {"uptime, a minute on", uptime, [&] { clock.AdvanceMs(60 * 1000); }},
          {"peak rate", peakRate, [&] { form.StrikeRateCounter.Count(); }},
      },
      [&] { Pass(); });
  EXPECT_EQ(form.UptimeText, "00:02");
  EXPECT_EQ(form.PeakRateText, "1/min");
}

// The lamps and the last-strike box, through the routines that light them, the tick that puts them out, and
// the configuration dialog's forced redraw. A new layout starts the lamps dark, so no layout comes between.
TEST_F(FrameMemos, LampStripShowsEachLampTextAndColour) {
  form.CFG.IndicatorLitTime[0] = 50;
  form.CFG.IndicatorLitTime[1] = 50;
  form.CFG.AntennaAlignment = 0;
  form.CFG.XYSwap = 0;
  const IndicatorStrip& s = form.Frames.indicators;
  const QRect area(s.x, s.y, s.bitmap.width(), s.bitmap.height());
  form.IndicatorsRenderBearing(-2, 0);  // as the start-up shows the box
  auto tick = [&] {
    clock.AdvanceMs(10);
    form.MainTick();
  };
  EachAlone(
      {
          {"STRIKE lit", area, [&] { form.UpdateActivityIndicator(0); }},
          {"STRIKE dark", area, [&] { clock.AdvanceMs(100); }},
          {"NOISE lit", area, [&] { form.UpdateActivityIndicator(3); }},
          {"NOISE dark", area, [&] { clock.AdvanceMs(100); }},
          {"bearing", area, [&] { form.IndicatorsRenderBearing(123, -1); }},
          {"distance", area, [&] { form.IndicatorsRenderBearing(-1, 250); }},
          {"box colour", area,
           [&] {
             form.LSIBGND = 0x00400000;
             form.IndicatorsRender(form.IndicatorBearingText, form.IndicatorDistanceText, form.StrikeLampOn,
                                   form.NoiseLampOn, true);
           }},
      },
      tick, false);
}

// The activity frame's outline is drawn again after anything drew over it on the window, and where a new
// layout moved it.
TEST_F(FrameMemos, ActivityOutlineComesBackAfterADrawOverItAndAtItsNewPlace) {
  auto outlineShown = [&] {
    const FrameRect& a = form.ActivityFrameRect;
    return PixelOf(Window(), a.left + a.width / 2, a.top) == kFrameSilver &&
           PixelOf(Window(), a.left, a.top + a.height / 2) == kFrameSilver;
  };
  Pass();
  ASSERT_TRUE(outlineShown());
  {
    // Over the outline's top and left edges only: the frames inside it are the frames' own business.
    const FrameRect& a = form.ActivityFrameRect;
    Canvas c(form.FormImage->picture);
    c.brush = CanvasBrush{kFrameBlack, BrushStyle::Solid};
    c.FillRect(a.left - 1, a.top - 1, a.left + a.width + 1, a.top + 2);
    c.FillRect(a.left - 1, a.top - 1, a.left + 2, a.top + a.height + 1);
  }
  ASSERT_FALSE(outlineShown());
  Pass();
  EXPECT_TRUE(outlineShown()) << "after a draw over it";

  const FrameRect before = form.ActivityFrameRect;
  form.getScreenRes(ScreenInfo{1024, 768, 1024, 728, 60, 0});
  form.LayoutMainWindow(false, false);
  ASSERT_NE(QRect(before.left, before.top, before.width, before.height),
            QRect(form.ActivityFrameRect.left, form.ActivityFrameRect.top, form.ActivityFrameRect.width,
                  form.ActivityFrameRect.height));
  Pass();
  EXPECT_TRUE(outlineShown()) << "at its new place";
}

}  // namespace
