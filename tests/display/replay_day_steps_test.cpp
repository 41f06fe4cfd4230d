// A short day replayed through the window at the top speed: after every timer step the replay ring, its
// counters, its storm cells, the lamps and the map stand as they stood when every record redrew the map
// on its own. The reference rows were taken from that per-record road.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/form_set.h"
#include "display/frame_place.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_form.h"
#include "replay/replay_setup_form.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/test_env.h"

namespace {

using zvtest::ArchiveRecord;

class QuietForm : public TForm1 {
 public:
  using TForm1::TForm1;
  int MessageBoxHook(const std::string&, const std::string&, int) override { return kIdOk; }
};

struct Fnv {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(T v) {
    Bytes(&v, sizeof v);
  }
  void Add(const std::string& s) { Bytes(s.data(), s.size()); }
};

// Two storms with noise, a burst of 1,300 records stamped in one second (more than the ring holds,
// all in one step) spread over the map, and a tail.
std::vector<StrikeRecord> ShortDay() {
  std::vector<StrikeRecord> r;
  uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (uint32_t t = 36000; t < 36400; t += 2) {
    const bool west = (t / 2) % 3 != 0;
    const double bearing = west ? 250.0 + (next() % 60) / 10.0 : 75.0 + (next() % 80) / 10.0;
    const int32_t km = (west ? 120 : 60) + static_cast<int32_t>(next() % 25);
    r.push_back(ArchiveRecord(t, km, bearing, static_cast<int16_t>(next() % 2), static_cast<int16_t>(next() % 2)));
    if (t % 37 == 0) r.push_back(ArchiveRecord(t, 0, 0, -1));
  }
  for (int i = 0; i < 1300; ++i) {
    if (i % 97 == 0) {
      r.push_back(ArchiveRecord(36404, 0, 0, -1));
      continue;
    }
    const double bearing = 1.0 + (next() % 3580) / 10.0;
    const int32_t km = 20 + static_cast<int32_t>(next() % 260);
    r.push_back(ArchiveRecord(36404, km, bearing, static_cast<int16_t>(i % 2), static_cast<int16_t>((i / 2) % 2)));
  }
  for (uint32_t t = 36420; t < 36600; t += 3) {
    r.push_back(ArchiveRecord(t, 130 + static_cast<int32_t>(next() % 20), 255.0 + (next() % 40) / 10.0, 0, 1));
  }
  return r;
}

struct StepResult {
  uint32_t clock;
  uint64_t ring, counters, cells, lamps, map;
};

uint64_t RingHash(ReplayEngine& e) {
  Fnv f;
  f.Add(e.Ring.Head());
  f.Add(e.Ring.Tail());
  for (int32_t slot = 0; slot < ReplayStrikeRing::kSlots; ++slot) {
    const StrikeRecord* r = e.Ring.At(slot);
    if (r == nullptr) continue;
    f.Add(r->Tstamp);
    f.Add(r->DistanceMeasured);
    f.Add(r->DistanceCorrected);
    f.Add(r->BearingMeasured);
    f.Add(r->BearingCorrected);
    f.Add(r->PlotXMeasured);
    f.Add(r->PlotYMeasured);
    f.Add(r->PlotXCorrected);
    f.Add(r->PlotYCorrected);
    f.Add(r->StrikeType);
    f.Add(r->Polarity);
    f.Add(e.Ring.CorrelatedAt(slot));
  }
  return f.h;
}

uint64_t CounterHash(const ReplayEngine& e) {
  Fnv f;
  for (uint32_t v : e.ReplayStatistics) f.Add(v);
  for (uint32_t v : e.ReplayClassCounts) f.Add(v);
  for (uint32_t v : e.ReplayGraphCounts) f.Add(v);
  f.Add(e.ReplayLastClass);
  f.Add(e.ReplayLastTstamp);
  f.Add(e.ReplayFilePos);
  return f.h;
}

uint64_t CellHash(const ReplayEngine& e) {
  Fnv f;
  f.Add(e.ReplayTracker->CellCount);
  for (const StormCell& c : e.ReplayTracker->Cells) {
    if (c.Free) continue;
    f.Add(c.DetectTime);
    f.Add(c.IdentLetter);
    f.Add(c.IdentNumber);
    f.Add(c.LastStrikeTime);
    f.Add(c.Bearing);
    f.Add(c.Distance);
    f.Add(c.CurrentRate);
    f.Add(c.PeakRate);
    for (int32_t n : c.ClassCounts) f.Add(n);
    f.Add(c.Active);
    f.Add(c.Tentative);
  }
  return f.h;
}

uint64_t LampHash(const TForm1& form) {
  Fnv f;
  f.Add(form.IndicatorBearingText);
  f.Add(form.IndicatorDistanceText);
  f.Add(form.StrikeLampOn);
  f.Add(form.NoiseLampOn);
  f.Add(form.StrikeLampTime);
  f.Add(form.NoiseLampTime);
  f.Add(form.LastIndicatorBearing);
  f.Add(form.LastIndicatorDistance);
  return f.h;
}

// The pixels that differ from the map before the first step, with their places: strike symbols only, so
// the row does not depend on the fonts of the range labels below them.
uint64_t MapHash(const QImage& now, const QImage& before) {
  Fnv f;
  for (int y = 0; y < now.height(); ++y) {
    const auto* a = reinterpret_cast<const uint32_t*>(now.constScanLine(y));
    const auto* b = reinterpret_cast<const uint32_t*>(before.constScanLine(y));
    for (int x = 0; x < now.width(); ++x) {
      if (a[x] == b[x]) continue;
      f.Add(x);
      f.Add(y);
      f.Add(a[x] & 0xFFFFFFu);
    }
  }
  return f.h;
}

// Rows from the per-record redraw: clock, ring, counters, cells, lamps, map.
const StepResult kReference[] = {
#include "tests/display/replay_day_steps_reference.inc"
};

TEST(ReplayDaySteps, EveryStepAtTheTopSpeedLeavesWhatTheRecordByRecordRedrawLeft) {
  const std::filesystem::path home = zvtest::MakeTempDir("rplday");
  FakeClock clock{LocalTime{2026, 7, 4, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  QuietForm form(clock, registry);
  FormSet forms;
  forms.Form1 = &form;
  form.Forms = &forms;
  form.StartUp();
  // The reference rows were drawn on the map of a 1024 x 768 client, laid out here as on such a desktop.
  const QMargins frame = KnownFrame(&form);
  form.getScreenRes(ScreenInfo{1024, 768, 1024 + frame.left() + frame.right(), 768 + frame.top() + frame.bottom(), 60, 0});
  form.LayoutMainWindow(false, false);
  form.InitMapGeometry();
  form.CFG.MapRange = 300;
  form.CFG.StrikeBeeps = 1;
  form.CFG.NoiseBeeps = 1;
  form.CFG.ReplaySpeed = 2048;
  {
    // The replay window's end closes the other two, so they outlive it.
    TfrmReplaySetup setup(form);
    TfrmGraph graph(form);
    TfrmRPL rpl(form);
    forms.frmRPL = &rpl;
    forms.frmReplaySetup = &setup;
    forms.frmGraph = &graph;
    rpl.show();
    const std::string path = (home / "20260704.zrv").string();
    zvtest::WriteFileBytes(path, zvtest::ArchiveBytes(ShortDay()));
    rpl.ChooseArchiveHook = [&] { return path; };
    QTest::mouseClick(rpl.sbStrikeSnd, Qt::LeftButton);
    ASSERT_TRUE(form.Replaying);
    EXPECT_EQ(rpl.lbRPLSpeed->text().toStdString(), "Speed 1024x");
    ReplayEngine& e = rpl.Engine();
    ReplayView& view = e;
    view.RedrawDone();
    form.drawStrikes(false);
    const QImage before = form.imgMap->picture.copy();
    QTest::mouseClick(rpl.sbPlay, Qt::LeftButton);
    ASSERT_TRUE(rpl.Tmr->isActive());

    std::vector<StepResult> got;
    while (e.VirtualClock < 36640 && got.size() < 200) {
      rpl.TmrTimer();
      got.push_back(StepResult{e.VirtualClock, RingHash(e), CounterHash(e), CellHash(e), LampHash(form),
                               MapHash(form.imgMap->picture, before)});
    }
    std::string rows;
    for (const StepResult& s : got) {
      char line[200];
      std::snprintf(line, sizeof line, "    {%u, 0x%016llxull, 0x%016llxull, 0x%016llxull, 0x%016llxull, 0x%016llxull},\n",
                    s.clock, static_cast<unsigned long long>(s.ring), static_cast<unsigned long long>(s.counters),
                    static_cast<unsigned long long>(s.cells), static_cast<unsigned long long>(s.lamps),
                    static_cast<unsigned long long>(s.map));
      rows += line;
    }
    ASSERT_EQ(got.size(), std::size(kReference)) << rows;
    for (size_t i = 0; i < got.size(); ++i) {
      const StepResult& g = got[i];
      const StepResult& r = kReference[i];
      EXPECT_EQ(g.clock, r.clock) << "step " << i;
      EXPECT_EQ(g.ring, r.ring) << "ring, step " << i << " at " << g.clock;
      EXPECT_EQ(g.counters, r.counters) << "counters, step " << i << " at " << g.clock;
      EXPECT_EQ(g.cells, r.cells) << "cells, step " << i << " at " << g.clock;
      EXPECT_EQ(g.lamps, r.lamps) << "lamps, step " << i << " at " << g.clock;
      EXPECT_EQ(g.map, r.map) << "map, step " << i << " at " << g.clock;
    }
    // The burst left more strikes on the map than the ring holds.
    EXPECT_GT(e.ReplayStatistics[0], 1000u + 200u);
    rpl.close();
  }
  form.FormDestroy();
}

}  // namespace
