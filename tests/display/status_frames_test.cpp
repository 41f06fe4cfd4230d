#include <gtest/gtest.h>

#include <QLabel>
#include <QPalette>
#include <functional>
#include <utility>

#include "core/config_file.h"
#include "core/status_panel.h"
#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "setup/config_form.h"
#include "tests/display/side_panel_window.h"
#include "tests/support/test_env.h"

namespace {

class SidePanel : public zvtest::SidePanelWindow {};

TEST_F(SidePanel, LabelsOfEveryReceiverStateThroughTheTick) {
  struct Case {
    uint32_t type;
    bool enabled, present, tried, fault, contact;
    const char* text;
    uint32_t colour;
  };
  const Case cases[] = {
      {0, true, true, true, false, false, "Enabled", kStatusGreen},
      {3, true, false, true, false, false, "Error", kStatusRed},
      {1, false, false, false, false, false, "Disabled", kStatusSilver},
      {2, true, true, true, false, true, "Enabled", kStatusGreen},
      {2, true, true, true, true, false, "Fault", kStatusYellow},
      {2, true, false, true, false, false, "Standby", kStatusYellow},
      {2, false, false, true, false, false, "Error", kStatusRed},
  };
  form.CFG.StrikePersistence = 90;
  form.CFG.MapRange = 100;
  form.CFG.DistanceUnits = 2;
  for (const Case& c : cases) {
    form.CFG.DetectorType = c.type;
    form.ReceiverConnectTried = c.tried;
    form.SerialFault = c.fault;
    form.SerialContact = c.contact;
    form.ReceiverPresent = c.present;
    form.ReceiverEnabled = false;  // the tick would poll a detector that is not there
    form.StatusPanelCountdown = 0;
    // The status panel runs on the first tick of every eleven.
    form.ReceiverEnabled = c.enabled;
    form.UpdateStatusPanel();
    EXPECT_EQ(Label("lbReceiver")->text().toStdString(), c.text) << c.type << c.enabled << c.present;
    EXPECT_EQ(LabelColour("lbReceiver"), c.colour) << c.text;
  }
  form.ReceiverEnabled = false;
  form.ReceiverPresent = false;
  form.ReceiverConnectTried = false;
  form.CFG.DetectorType = 0;
  form.StatusPanelCountdown = 0;
  form.MainTick();
  EXPECT_EQ(Label("lbReceiver")->text().toStdString(), "Disabled");
  EXPECT_EQ(Label("lbPersistence")->text().toStdString(), "1 min");
  EXPECT_EQ(Label("lbMapScale")->text().toStdString(), "54 nm");
  EXPECT_FALSE(Label("lbSystime")->text().isEmpty());
  EXPECT_TRUE(Label("lbReceiverTag")->isVisibleTo(&form));
  EXPECT_FALSE(Label("lbFTP")->isVisibleTo(&form));
  // A setting changed between two passes shows at the next.
  form.CFG.MapRange = 250;
  form.UpdateStatusPanel();
  EXPECT_EQ(Label("lbMapScale")->text().toStdString(), MapScaleText(250, 2));
  EXPECT_NE(MapScaleText(250, 2), "54 nm");
  // The detector's own "Error" between two status passes is put right by the next one.
  form.SetReceiverLabel(kStatusRed, "Error");
  EXPECT_EQ(Label("lbReceiver")->text().toStdString(), "Error");
  form.UpdateStatusPanel();
  EXPECT_EQ(Label("lbReceiver")->text().toStdString(), "Disabled");
  EXPECT_EQ(LabelColour("lbReceiver"), kStatusSilver);
}

// The status pass sets the six labels only when what they are made from changed: each input, changed
// alone between two passes, shows at the next one in the label's text or colour.
TEST_F(SidePanel, StatusLabelsFollowEachOfTheirInputsAlone) {
  struct Input {
    const char* what;
    const char* label;
    std::function<void(TForm1&)> change;
  };
  form.CFG.Squelch = 3;
  form.CFG.StrikePersistence = 1800;
  form.CFG.MapRange = 300;
  form.CFG.DistanceUnits = 0;
  form.CFG.CaptureEnabled = form.CFG.UploadEnabled = 0;
  form.CFG.DetectorType = 0;
  form.ReceiverEnabled = form.ReceiverConnectTried = true;
  form.ReceiverPresent = form.SerialFault = form.SerialContact = false;
  // One after another, each input alone; the receiver's flags in an order where each one moves the label.
  const Input inputs[] = {
      {"squelch", "lbSquelch", [](TForm1& f) { f.CFG.Squelch = 7; }},
      {"persistence", "lbPersistence", [](TForm1& f) { f.CFG.StrikePersistence = 3600; }},
      {"range", "lbMapScale", [](TForm1& f) { f.CFG.MapRange = 600; }},
      {"distance unit", "lbMapScale", [](TForm1& f) { f.CFG.DistanceUnits = 1; }},
      {"detector type", "lbReceiver", [](TForm1& f) { f.CFG.DetectorType = 2; }},     // Error -> Standby
      {"serial fault", "lbReceiver", [](TForm1& f) { f.SerialFault = true; }},        // -> Fault
      {"serial contact", "lbReceiver", [](TForm1& f) { f.SerialContact = true; }},    // -> Standby
      {"receiver present", "lbReceiver", [](TForm1& f) { f.ReceiverPresent = true; }},  // -> Enabled
      {"receiver enabled", "lbReceiver", [](TForm1& f) { f.ReceiverEnabled = false; }},  // -> Disabled
      {"receiver gone", "lbReceiver", [](TForm1& f) { f.ReceiverPresent = false; }},    // -> Error
      {"connect tried", "lbReceiver", [](TForm1& f) { f.ReceiverConnectTried = false; }},  // -> Disabled
      {"capture", "lbCAP", [](TForm1& f) { f.CFG.CaptureEnabled = 1; }},
      {"upload", "lbFTP", [](TForm1& f) { f.CFG.UploadEnabled = 1; }},
  };
  auto shown = [&](const char* name) { return std::make_pair(Label(name)->text().toStdString(), LabelColour(name)); };
  form.UpdateStatusPanel();
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    form.UpdateStatusPanel();
    const auto before = shown(input.label);
    input.change(form);
    form.UpdateStatusPanel();
    EXPECT_NE(shown(input.label), before);
  }
  EXPECT_EQ(Label("lbSquelch")->text().toStdString(), "7");
  EXPECT_EQ(Label("lbPersistence")->text().toStdString(), "60 min");
  EXPECT_EQ(Label("lbMapScale")->text().toStdString(), MapScaleText(600, 1));
  EXPECT_EQ(shown("lbReceiver"), std::make_pair(std::string("Disabled"), kStatusSilver));
  EXPECT_EQ(shown("lbCAP"), std::make_pair(std::string("Enabled"), kStatusGreen));
  EXPECT_EQ(shown("lbFTP"), std::make_pair(std::string("Enabled"), kStatusGreen));
}

// A label is set when its text or its colour differs from what it shows, either alone.
TEST_F(SidePanel, StatusLabelTakesANewTextOrANewColourAlone) {
  const struct {
    const char* text;
    uint32_t colour;
  } steps[] = {{"Standby", kStatusYellow}, {"Standby", kStatusRed}, {"Error", kStatusRed}, {"Error", kStatusGreen},
               {"Enabled", kStatusGreen}};
  for (const auto& step : steps) {
    form.SetStatusLabel("lbReceiver", step.text, step.colour);
    EXPECT_EQ(Label("lbReceiver")->text().toStdString(), step.text);
    EXPECT_EQ(LabelColour("lbReceiver"), step.colour) << step.text;
  }
}

TEST_F(SidePanel, DistributionTableBarsAndTextsAtTheirPoints) {
  form.DayClassCounts[2] = 4;  // +CG only: 100 %
  form.UpdateClassDistribution();
  const DistributionBlock& d = form.Frames.distribution;
  ASSERT_FALSE(d.bitmap.isNull());
  const int32_t size = form.Frames.distribFontSize;
  CanvasFont bold{size < 8 ? "Arial" : "Tahoma", size, 0, true};
  const int32_t t = Extent(bold, "Cloud-ground").width();
  const int32_t u = Extent(bold, "+").width();
  const int32_t x1 = 6 + t;
  const int32_t yo = d.h > 9 ? 2 : 0;
  const uint32_t cgp = static_cast<uint32_t>(form.SRG2CGP) & 0xFFFFFF;
  const QImage& b = d.bitmap;
  // 100 % fills hc - 2 pixels from x1 + u + 4; -CG at 0 % leaves its outline empty.
  const int32_t left = x1 + u + 4;
  EXPECT_EQ(PixelOf(b, left, yo + 4), cgp);
  EXPECT_EQ(PixelOf(b, left + d.hc - 3, yo + d.fs + 1), cgp);
  EXPECT_NE(PixelOf(b, left + d.hc - 2, yo + 4), cgp);
  EXPECT_NE(PixelOf(b, left - 1, yo + 4), cgp);
  EXPECT_NE(PixelOf(b, left, yo + d.fs + 2), cgp);
  EXPECT_EQ(Count(b, left + d.cw, yo + 4, left + d.cw + d.hc - 2, yo + d.fs + 2, form.SRG2CGN), 0);
  EXPECT_EQ(PixelOf(b, x1 + u + 3 + d.cw, yo + 3 + d.fs / 2), 0x808080u) << "the empty outline";

  // "100%" beside the bar and "4" under it, in white.
  CanvasFont plain = bold;
  const QSize percent = Extent(plain, "100%");
  const int32_t px = 12 + t + u + d.hc;
  EXPECT_GT(Count(b, px, 3, px + percent.width(), 3 + percent.height(), 0xFFFFFF), 5);
  EXPECT_EQ(Count(b, px - 6, 3, px, 3 + percent.height(), 0xFFFFFF), 0);
  const int32_t cy = 3 + d.rh - 3;
  EXPECT_GT(Count(b, x1 + u + 3, cy, x1 + u + 3 + Extent(plain, "4").width(), cy + percent.height(), 0xFFFFFF), 2);

  // The window shows the same bitmap at the block's origin.
  EXPECT_EQ(PixelOf(Window(), d.x + left, d.y + yo + 4), cgp);
}

// The frame is drawn again only when something changed; each kind of change reaches the window.
TEST_F(SidePanel, DistributionFrameFollowsItsValuesAndWhatWasDrawnOverIt) {
  const DistributionBlock& d = form.Frames.distribution;
  const int32_t size = form.Frames.distribFontSize;
  CanvasFont bold{size < 8 ? "Arial" : "Tahoma", size, 0, true};
  const int32_t left = 6 + Extent(bold, "Cloud-ground").width() + Extent(bold, "+").width() + 4;
  const int32_t yo = d.h > 9 ? 2 : 0;
  const uint32_t cgp = static_cast<uint32_t>(form.SRG2CGP) & 0xFFFFFF;
  auto barEnd = [&] { return PixelOf(Window(), d.x + left + d.hc - 3, d.y + yo + 4); };
  form.DayClassCounts[2] = 4;  // +CG only: 100 %
  form.UpdateClassDistribution();
  form.UpdateClassDistribution();
  ASSERT_EQ(barEnd(), cgp);
  form.DayClassCounts[2] = 0;
  form.UpdateClassDistribution();
  EXPECT_NE(barEnd(), cgp) << "new values";
  form.DayClassCounts[2] = 4;
  form.UpdateClassDistribution();
  EXPECT_EQ(barEnd(), cgp);
  // The serial detector's frame takes the same bitmap and place; the table comes back with the type.
  form.CFG.DetectorType = 2;
  form.UpdateClassDistribution();
  ASSERT_NE(barEnd(), cgp);
  form.CFG.DetectorType = 0;
  form.UpdateClassDistribution();
  EXPECT_EQ(barEnd(), cgp) << "after the other frame";
  // A new layout clears the column and starts the table at zero; the next pass fills it again.
  form.LayoutSidePanel();
  EXPECT_EQ(barEnd(), PixelOf(d.bitmap, left + d.hc - 3, yo + 4));
  form.UpdateClassDistribution();
  EXPECT_EQ(barEnd(), cgp) << "after a new layout";
}

TEST_F(SidePanel, GpsFrameForTheSerialDetector) {
  form.CFG.DetectorType = 2;
  form.UpdateStatFrameTitle();
  EXPECT_EQ(Label("lbDistrib")->text().toStdString(), "KX-40 GPS data");
  form.GpsSatellites = 0;
  form.UpdateClassDistribution();
  const DistributionBlock& d = form.Frames.distribution;
  const int32_t c = d.w * 2 / 7;
  const int32_t rs = static_cast<int32_t>(d.rh * 0.9);
  const int32_t x = static_cast<int32_t>(c * 2.6);
  CanvasFont font{"Verdana", form.Frames.distribFontSize, 0};
  const QSize none = Extent(font, "None");
  EXPECT_GT(Count(d.bitmap, x, 2 * rs, x + none.width(), 2 * rs + none.height(), 0x00FFFF), 3) << "no satellites, yellow";
  // Fewer than three satellites is a warning in yellow; three and more are white.
  const struct {
    int32_t satellites;
    uint32_t colour;
  } cases[] = {{1, 0x00FFFF}, {2, 0x00FFFF}, {3, 0xFFFFFF}, {8, 0xFFFFFF}};
  for (const auto& k : cases) {
    form.GpsSatellites = k.satellites;
    form.UpdateClassDistribution();
    const uint32_t other = k.colour == 0xFFFFFF ? 0x00FFFF : 0xFFFFFF;
    EXPECT_GT(Count(d.bitmap, x, 2 * rs, x + none.width(), 2 * rs + none.height(), k.colour), 3) << k.satellites;
    EXPECT_EQ(Count(d.bitmap, x, 2 * rs, x + none.width(), 2 * rs + none.height(), other), 0) << k.satellites;
  }
}

// The column-tag layout shows until the next pass repaints the table; its third and fourth columns lie
// past the bitmap's right edge, as the layout has them.
TEST_F(SidePanel, ColumnTagLayoutHighlightsTheLastClass) {
  const DistributionBlock& d = form.Frames.distribution;
  CanvasFont font{"Verdana", form.Frames.distribFontSize, 0, true};
  const QSize tag = Extent(font, "Type");
  auto countAt = [&](int col, uint32_t colour) {
    const int x = d.cw * (col + 1);
    return Count(d.bitmap, x - 3, 1, x + tag.width() + 4, 3 + tag.height(), colour);
  };
  form.LastStrikeClass = 1;  // -CG: red
  form.DistributionFrameRender();
  EXPECT_GT(countAt(1, 0x0000FF), 10);
  EXPECT_GT(countAt(1, 0x00FFFF), 5) << "yellow outline and tag";
  EXPECT_EQ(countAt(0, 0x0000FF), 0);
  EXPECT_GT(countAt(0, 0xFFFFFF), 5) << "the others in white";
  form.LastStrikeClass = 0;
  form.DistributionFrameRender();
  EXPECT_GT(countAt(0, 0x0000FF), 10);
  EXPECT_EQ(countAt(1, 0x0000FF), 0);
}

TEST_F(SidePanel, TitleIsRepaintedOnlyWhenItChanges) {
  QLabel* title = Label("lbDistrib");
  const QRect r = title->geometry();
  form.FormImage->picture.setPixel(r.left() + 1, r.top() + 1, qRgb(1, 2, 3));
  form.UpdateStatFrameTitle();
  EXPECT_EQ(PixelOf(Window(), r.left() + 1, r.top() + 1), 0x030201u);
  form.CFG.DetectorType = 2;
  form.UpdateStatFrameTitle();
  EXPECT_EQ(PixelOf(Window(), r.left() + 1, r.top() + 1), 0u);
}

TEST_F(SidePanel, CountersColoursAndTheSevereAlarm) {
  form.CFG.SevereAlarmLevel = 10;
  form.CFG.SevereAlarmArmed = 1;
  form.StrikeRate = 10;
  form.CloseStrikeRate = 3;
  form.NoiseRate = 3;
  form.CountersRender();
  const FigureRowFrame& f = form.Frames.counters;
  CanvasFont font{"Verdana", form.CountersFontSize, 0, true};
  const QSize ten = Extent(font, "10");
  EXPECT_GT(Count(f.bitmap, f.edges[0] - ten.width(), 0, f.edges[0], f.h, 0x0000FF), 10) << "red at the level";
  EXPECT_EQ(Count(f.bitmap, f.edges[0], 0, f.edges[0] + 4, f.h, 0x0000FF), 0) << "right-aligned to the edge";
  EXPECT_TRUE(form.SevereAlarmPending);
  EXPECT_GT(Count(f.bitmap, f.edges[2] - ten.width(), 0, f.edges[2], f.h, 0x00FFFF), 5) << "3 of 10 is noisy";

  form.StrikeRate = 100;
  form.NoiseRate = 25;
  form.CountersRender();
  EXPECT_EQ(Count(f.bitmap, 0, 0, f.w, f.h, 0x00FFFF), 0);
  EXPECT_GT(Count(f.bitmap, f.edges[2] - ten.width(), 0, f.edges[2], f.h, 0xC0C0C0), 5);

  form.DayStrikeCount = 1234;
  form.TotalsRender();
  const FigureRowFrame& tf = form.Frames.totals;
  EXPECT_GT(Count(tf.bitmap, 0, 0, tf.edges[0], tf.h, 0xFFFFFF), 5);
  EXPECT_EQ(PixelOf(Window(), tf.x + tf.edges[0] - 1, tf.y), PixelOf(tf.bitmap, tf.edges[0] - 1, 0));
}

TEST_F(SidePanel, SystemDataRowsAndThePeakTimeTag) {
  form.PeakTimeText = "14:59";
  form.SysdataRender("30:05", 0);
  form.SysdataRender("7/min", 1);
  const SysdataFrame& f = form.Frames.sysdata;
  CanvasFont font{"Verdana", form.LabelFontSize, 0};
  const QSize uptime = Extent(font, "30:05");
  EXPECT_GT(Count(f.bitmap, 0, 0, uptime.width(), uptime.height(), 0xFFFFFF), 5);
  EXPECT_GT(Count(f.bitmap, f.column2, 0, f.column2 + Extent(font, "Peak time").width(), uptime.height(), 0xC0C0C0), 5);
  EXPECT_GT(Count(f.bitmap, f.column2, f.secondRowY, f.column2 + uptime.width(), f.secondRowY + uptime.height(),
                  0xFFFFFF), 5);
  // Row 0 again leaves row 1 as it was.
  const uint32_t before = Count(f.bitmap, 0, f.height / 2, f.width, f.height, 0xFFFFFF);
  form.SysdataRender("30:06", 0);
  EXPECT_EQ(Count(f.bitmap, 0, f.height / 2, f.width, f.height, 0xFFFFFF), static_cast<int>(before));
  // The activity frame's outline on the window.
  const FrameRect& a = form.ActivityFrameRect;
  EXPECT_EQ(PixelOf(Window(), a.left + a.width / 2, a.top), 0xC0C0C0u);
  // The outline is not drawn again after copies beside it; a copy over it has it drawn again by the next
  // render. Here the lamp strip is made to reach past the frame's right edge.
  const int midY = a.top + a.height / 2;
  int rightEdge = a.left + a.width + 2;
  while (rightEdge > a.left && PixelOf(Window(), rightEdge, midY) != 0xC0C0C0u) --rightEdge;
  ASSERT_GT(rightEdge, a.left + a.width / 2);
  IndicatorStrip& strip = form.Frames.indicators;
  const QImage saved = strip.bitmap;
  strip.bitmap = QImage(rightEdge + 8 - strip.x, midY + 8 - strip.y, QImage::Format_RGB32);
  strip.bitmap.fill(Qt::black);
  form.IndicatorsRender(form.IndicatorBearingText, form.IndicatorDistanceText, form.StrikeLampOn, form.NoiseLampOn, true);
  EXPECT_EQ(PixelOf(Window(), rightEdge, midY), 0u) << "covered by the copy";
  form.SysdataRender("30:07", 0);
  EXPECT_EQ(PixelOf(Window(), rightEdge, midY), 0xC0C0C0u);
  EXPECT_EQ(PixelOf(Window(), a.left + a.width / 2, a.top), 0xC0C0C0u);
  strip.bitmap = saved;
}

TEST_F(SidePanel, ClockLabelTakesEachNewSecondAndTheLiveClockBackAfterAReplay) {
  auto shown = [&] { return Label("lbSystime")->text().toStdString(); };
  form.MainTick();
  const std::string first = shown();
  EXPECT_EQ(first, DateTimeTextOf(clock.Now()));
  clock.AdvanceMs(999);
  form.MainTick();
  EXPECT_EQ(shown(), first) << "the same second";
  clock.AdvanceMs(1);
  form.MainTick();
  EXPECT_EQ(shown(), DateTimeTextOf(clock.Now()));
  EXPECT_NE(shown(), first);
  // A replay's clock takes the label (without a replay window its text is empty); in the same second the
  // live clock comes back as soon as the replay ends.
  form.Replaying = true;
  form.MainTick();
  EXPECT_EQ(shown(), "");
  form.Replaying = false;
  form.MainTick();
  EXPECT_EQ(shown(), DateTimeTextOf(clock.Now()));
}

// The clock label is made again when any field of the time it shows changes, each one alone.
TEST_F(SidePanel, ClockLabelTakesAChangeOfEachFieldAlone) {
  struct Step {
    const char* what;
    LocalTime to;
  };
  // From 2026-07-14 15:00:00 (the fixture's clock), each step moving one field only.
  const Step steps[] = {
      {"second", {2026, 7, 14, 15, 0, 1, 0}}, {"minute", {2026, 7, 14, 15, 1, 1, 0}},
      {"hour", {2026, 7, 14, 16, 1, 1, 0}},   {"day", {2026, 7, 15, 16, 1, 1, 0}},
      {"month", {2026, 8, 15, 16, 1, 1, 0}},  {"year", {2027, 8, 15, 16, 1, 1, 0}},
  };
  auto shown = [&] { return Label("lbSystime")->text().toStdString(); };
  form.MainTick();
  for (const Step& step : steps) {
    const std::string before = shown();
    clock.Set(step.to);
    form.MainTick();
    EXPECT_EQ(shown(), DateTimeTextOf(step.to)) << step.what;
    EXPECT_NE(shown(), before) << step.what;
  }
}

TEST_F(SidePanel, LampsGoOnAndOffWithTheClock) {
  form.CFG.IndicatorLitTime[0] = 50;
  form.CFG.IndicatorLitTime[1] = 50;
  const IndicatorStrip& s = form.Frames.indicators;
  ASSERT_FALSE(s.bitmap.isNull());
  const int lampX = 2, lampY = 5;  // inside the STRIKE lamp, left of its text
  EXPECT_EQ(PixelOf(s.bitmap, lampX, lampY), 0u) << "black until the first strike";
  EXPECT_EQ(PixelOf(s.bitmap, 1 + s.L + 8 + 2, 6), 0x333333u) << "the NOISE lamp's ground";

  auto tick = [&](int ms) {
    clock.AdvanceMs(ms);
    form.MainTick();
  };
  form.UpdateActivityIndicator(3);
  const int noiseX = 1 + s.L + 8 + 6;
  CanvasFont font{"Verdana", form.IndicatorsFontSize, 0, true};
  const QSize noise = Extent(font, "NOISE");
  auto noiseLit = [&] { return Count(s.bitmap, noiseX, 4, noiseX + noise.width(), 4 + noise.height(), 0x31A4FF); };
  EXPECT_GT(noiseLit(), 5);
  tick(20);
  form.UpdateActivityIndicator(0);
  EXPECT_EQ(PixelOf(s.bitmap, lampX, lampY), 0x1111FFu) << "lit";
  EXPECT_GT(noiseLit(), 5) << "a strike leaves the NOISE lamp lit";
  EXPECT_TRUE(form.StrikeLampOn);
  tick(35);  // noise lit 55 ms ago, strike 35 ms ago
  EXPECT_FALSE(form.NoiseLampOn);
  EXPECT_EQ(noiseLit(), 0);
  EXPECT_TRUE(form.StrikeLampOn);
  tick(20);
  EXPECT_FALSE(form.StrikeLampOn);
  EXPECT_EQ(PixelOf(s.bitmap, lampX, lampY), 0x000055u) << "dark red once it has been lit";
  // The window shows the strip at its origin.
  EXPECT_EQ(PixelOf(Window(), s.x + lampX, s.y + lampY), 0x000055u);
}

TEST_F(SidePanel, LastStrikeBoxShowsBearingAndDistanceAndRedrawsOnForce) {
  form.CFG.DistanceUnits = 1;
  form.CFG.AntennaAlignment = 0;
  form.CFG.XYSwap = 0;
  form.IndicatorsRenderBearing(123, 62);
  EXPECT_EQ(form.IndicatorBearingText, "Bng 123\u00B0");
  EXPECT_EQ(form.IndicatorDistanceText, "38mi");
  const IndicatorStrip& s = form.Frames.indicators;
  CanvasFont font{"Verdana", form.IndicatorsFontSize, 0, true};
  const QSize d = Extent(font, "38mi");
  const uint32_t dist = static_cast<uint32_t>(form.LSIDISTCOL) & 0xFFFFFF;
  EXPECT_GT(Count(s.bitmap, s.W - d.width() - 3, 4, s.W - 3, 4 + d.height(), dist), 3);
  EXPECT_EQ(PixelOf(s.bitmap, s.W - s.B + 2, 5), static_cast<uint32_t>(form.LSIBGND) & 0xFFFFFF);
  // A new layout keeps the last strike in the box.
  form.LayoutMainWindow(false, false);
  EXPECT_GT(Count(s.bitmap, s.W - d.width() - 3, 4, s.W - 3, 4 + d.height(), dist), 3);
  // A new distance on the same bearing shows too.
  form.IndicatorsRenderBearing(123, 100);
  EXPECT_EQ(form.IndicatorDistanceText, "62mi");
  form.IndicatorsRenderBearing(-1, -1);
  EXPECT_EQ(form.IndicatorDistanceText, "62mi");

  // A new background colour shows at once only with force.
  form.LSIBGND = 0x00400000;
  form.IndicatorsRender(form.IndicatorBearingText, form.IndicatorDistanceText, form.StrikeLampOn, form.NoiseLampOn, false);
  EXPECT_NE(PixelOf(s.bitmap, s.W - s.B + 2, 5), 0x400000u);
  form.IndicatorsRender(form.IndicatorBearingText, form.IndicatorDistanceText, form.StrikeLampOn, form.NoiseLampOn, true);
  EXPECT_EQ(PixelOf(s.bitmap, s.W - s.B + 2, 5), 0x400000u);
}

TEST_F(SidePanel, HeadingArrowLiesOverTheOverlay) {
  form.CFG.DetectorType = 2;
  form.HeadingIndicatorOn = true;
  form.GpsHeading = 0.0f;
  form.CFG.DrawAzimuthLines = 1;
  form.CFG.DrawRangeRings = form.CFG.DrawRingLabels = form.CFG.DrawRingLabelsSouth = form.CFG.DrawCenterCross = 0;
  form.CFG.AzimuthColour = 0x0000FF;
  form.drawStrikes(true);
  const QImage& map = form.imgMap->picture;
  const int w = map.width();
  // Along the north azimuth line, inside the arrow: the arrow's fill, not the line.
  const int x = w / 2;
  const int y = w / 2 - w / 40;
  EXPECT_EQ(PixelOf(map, x, y), 0x808080u);
  EXPECT_EQ(PixelOf(map, x, w / 4), 0x0000FFu) << "the line beyond the arrow";
}

TEST_F(SidePanel, StrikeAgeLegendIsDrawnOnceOnTheFirstPassAfterTheForms) {
  form.SubExecTick();
  EXPECT_FALSE(form.LegendBitmapsExist()) << "no configuration form yet";
  TfrmConfig config{form, &form};
  FormSet forms;
  forms.frmConfig = &config;
  form.Forms = &forms;
  form.SubExecTick();
  ASSERT_TRUE(form.LegendBitmapsExist());
  const qint64 drawn = form.StrikeLegendBitmap.cacheKey();
  for (int pass = 0; pass < 3; ++pass) form.SubExecTick();
  EXPECT_EQ(form.StrikeLegendBitmap.cacheKey(), drawn);
  form.Forms = nullptr;
}

TEST(SidePanelUnlaid, FramesWithoutRectanglesPaintNothing) {
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{zvtest::MakeTempDir("unlaid") / "zv.reg"};
  TForm1 form{clock, registry};
  const QImage before = form.FormImage->picture.copy();
  form.StatFrameRender();
  form.GpsFrameRender();
  form.CountersRender();
  form.TotalsRender();
  form.SysdataRender("00:00", 0);
  form.IndicatorsRender("Bng 0\u00B0", "0km", true, true, true);
  form.InitCountersFrame(0, 0, 0, 0);
  form.CountersRender();
  EXPECT_TRUE(form.Frames.counters.bitmap.isNull());
  EXPECT_EQ(form.FormImage->picture.size(), before.size());
  EXPECT_FALSE(form.StrikeLampOn);
}

// The started program: the tracker gets the map's real size and the panel its first values.
TEST(SidePanelStarted, StartUpGivesTheTrackerTheMapAndThePanelItsValues) {
  auto home = zvtest::MakeTempDir("panelstart");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  TForm1 form{clock, registry};
  form.StartUp();
  ASSERT_TRUE(form.Tracker);
  EXPECT_GT(form.Tracker->MapGeometry[0], 0);
  EXPECT_EQ(form.Tracker->MapGeometry[0], form.imgMap->picture.width() / 2);
  EXPECT_EQ(form.Tracker->MapGeometry[1], form.imgMap->picture.height() / 2);
  form.MainTick();
  EXPECT_EQ(form.findChild<QLabel*>("lbReceiver")->text().toStdString(), "Disabled");
  EXPECT_FALSE(form.Frames.indicators.bitmap.isNull());
  EXPECT_EQ(form.IndicatorBearingText, "Bng 0\u00B0");
  form.FormDestroy();
}

}  // namespace
