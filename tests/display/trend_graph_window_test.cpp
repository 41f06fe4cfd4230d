// The strike-rate graph in the started main window: painted on its thread, copied onto the window, its
// menu, the replay's graph during a replay, the stop at shutdown, and paint errors.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <thread>

#include "display/canvas.h"
#include "display/form_canvas.h"
#include "display/main_form.h"
#include "display/zv24_graph_painter.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"
#include "tests/support/thread_wait.h"

namespace {

// Records each message box as "text|caption" and answers kIdOk without showing a dialog.
// ReplayGraph returns the test's own graph when one is set.
class GraphForm : public TForm1 {
 public:
  using TForm1::TForm1;
  int MessageBoxHook(const std::string& text, const std::string& caption, int) override {
    boxes.push_back(text + "|" + caption);
    return kIdOk;
  }
  ZV24Graph* ReplayGraph() const override { return replay ? replay : TForm1::ReplayGraph(); }
  std::vector<std::string> boxes;
  ZV24Graph* replay = nullptr;
};

// InstDir points the form at the temporary home, where error.log and the graph data are written.
// With start false the form only gets its home and logging, and has no live graph.
struct GraphWindow {
  std::filesystem::path home = zvtest::MakeTempDir("graphwin");
  FakeClock clock{LocalTime{2026, 7, 4, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  GraphForm form{clock, registry};
  GraphWindow(bool start = true) {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    if (!start) {
      form.InitHomeDir();
      form.SetLoggingEnabled(true);
      return;
    }
    form.CommandLine = "\"ZarvaneVesk\" -debug";
    form.StartUp();
  }
  ~GraphWindow() { form.FormDestroy(); }
  QAction* Item(const char* name) { return form.findChild<QAction*>(name); }
  // Reads the form's backing image, not the screen.
  uint32_t WindowPixel(int x, int y) { return ColourOfRgb(form.FormImage->picture.pixel(x, y)); }
  std::string Log() const { return zvtest::ReadFileBytes(home / "error.log"); }
};

TEST(TrendGraphWindow, LiveGraphPaintedOnItsThreadIsCopiedAtItsPlaceAndSavedAtShutdown) {
  GraphWindow w;
  ZV24Graph* g = w.form.LiveGraph.get();
  ASSERT_NE(g, nullptr);
  const FrameRect r = w.form.GraphRect;
  ASSERT_GT(r.width, 0);
  // The bitmap's origin lies 2 pixels left of and 7 above GraphRect; width and height are the
  // same.
  EXPECT_EQ(w.form.GraphGeometry[0], r.left - 2);
  EXPECT_EQ(w.form.GraphGeometry[1], r.top - 7);
  EXPECT_EQ(w.form.GraphGeometry[4], r.width);
  EXPECT_EQ(w.form.GraphGeometry[5], r.height);
  // The graph thread sizes the bitmap, hands it the settings and paints once.
  const int baseY = r.top - 7 + static_cast<int>(0.92 * r.height);
  const int baseX = r.left - 2 + static_cast<int>(0.5 * r.width);
  const uint32_t base = static_cast<uint32_t>(w.form.SRG2BaseLineCol) & 0xFFFFFF;
  // Painting runs on the graph thread, so the test polls. Each pass feeds the graph and copies its
  // latest bitmap onto the window.
  ASSERT_TRUE(zvtest::WaitUntil([&] {
    w.form.FeedRateGraph();
    return w.WindowPixel(baseX, baseY) == base;
  }));
  EXPECT_EQ(g->LocX.load(), r.left - 2);
  EXPECT_NE(g->LoopStopped.load(), true);
  EXPECT_NE(w.Log().find("SRG loc/dim x=" + std::to_string(r.left) + " y=" + std::to_string(r.top)), std::string::npos);

  // The menu: span and options, the live graph follows and the settings keep the choice.
  QAction* inc = w.Item("mnIncTime");
  ASSERT_NE(inc, nullptr);
  EXPECT_EQ(inc->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(w.Item("mnGraphConfig")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
  // The span starts at 3600 s: one increase doubles it to 7200, and two decreases halve it to
  // 1800.
  inc->trigger();
  EXPECT_EQ(w.form.SRGTimeRange, 7200);
  EXPECT_EQ(g->TimeSpan.load(), 7200);
  w.Item("mnDecTime")->trigger();
  w.Item("mnDecTime")->trigger();
  EXPECT_EQ(w.form.SRGTimeRange, 1800);
  w.Item("Smoothing1")->trigger();
  EXPECT_TRUE(w.form.SRGSmooth);
  EXPECT_TRUE(w.Item("Smoothing1")->isChecked());
  EXPECT_EQ(g->SpanCaption(), "30 min smoothed");
  w.Item("Stack1")->trigger();
  EXPECT_TRUE(w.form.SRGStacked);
  EXPECT_TRUE(g->Settings().SRGStacked);
  // A colour change from the settings reaches the graph through the transfer.
  w.form.SRG2BaseLineCol = 0x00FF00;
  // The new colour reaches the painting thread only through the transfer, which is why the test
  // waits for a repaint.
  w.form.SRGTransferAllSettings();
  EXPECT_TRUE(zvtest::WaitUntil([&] {
    w.form.FeedRateGraph();
    return w.WindowPixel(baseX, baseY) == 0x00FF00u;
  }));

  // A value of 23 stored before shutdown must show up in the file written at FormDestroy.
  g->SetChannelValue(ZV24Graph::kCodeAll, 23, -1);
  w.form.FormDestroy();
  EXPECT_TRUE(g->LoopStopped);
  EXPECT_EQ(w.form.SrgThreadHandle, nullptr);
  const std::string data = zvtest::ReadFileBytes(w.home / "graph" / "gdata.gr20");
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 4320);
  EXPECT_EQ(data.substr(data.find(',') + 1, 3), "23,");
  const std::string log = w.Log();
  // At shutdown the paint loop is awaited first, then the thread handle is closed, then the memory
  // is released.
  EXPECT_LT(log.find("Waiting SRG paint loop termination..."), log.find("SRG closing thread handle"));
  EXPECT_LT(log.find("SRG closing thread handle"), log.find("SRG-memory released"));
}

// Sends real key presses, so the window must be active first.
TEST(TrendGraphWindowShown, KeysOfTheMenuWorkFromTheWindow) {
  GraphWindow w;
  w.form.show();
  w.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.form));
  QTest::keyClick(&w.form, Qt::Key_F1);
  EXPECT_EQ(w.form.SRGTimeRange, 7200);
  QTest::keyClick(&w.form, Qt::Key_F2);
  QTest::keyClick(&w.form, Qt::Key_F2);
  EXPECT_EQ(w.form.LiveGraph->TimeSpan.load(), 1800);
  QTest::keyClick(&w.form, Qt::Key_F3);
  EXPECT_TRUE(w.form.SRGSmooth);
  QTest::keyClick(&w.form, Qt::Key_F4);
  EXPECT_TRUE(w.form.SRGStacked);
}

// Without StartUp there is no live graph: the menu items leave the settings at their defaults and
// rendering only logs.
TEST(TrendGraphWindow, WithoutALiveGraphItemsChangeNothingAndAReplayShowsItsOwnGraph) {
  GraphWindow w(false);
  w.form.FormImage->EnsureSize(400, 400);
  w.Item("Smoothing1")->trigger();
  w.Item("Stack1")->trigger();
  w.Item("mnIncTime")->trigger();
  EXPECT_FALSE(w.form.SRGSmooth);
  EXPECT_FALSE(w.form.SRGStacked);
  EXPECT_EQ(w.form.SRGTimeRange, 3600);
  w.form.SRGRender();
  EXPECT_NE(w.Log().find("SRGRender() graph is null"), std::string::npos);

  w.form.Replaying = true;
  w.form.SRGRender();
  EXPECT_NE(w.Log().find("RPL SRGRender() graph is null"), std::string::npos);
  ZV24Graph replay(w.clock, "Replay", "", 3600, true, MakeGraphBitmap());
  w.form.replay = &replay;
  // Origin (52 - 2, 57 - 7) = (50, 50), which is where the pixel checks below look.
  replay.ResizeBitmap(8, ZV24Graph::GeometryAt(52, 57, 200, 100));
  w.form.SRGRender();
  EXPECT_NE(w.Log().find("RPL SRGRender() graph is not initialized"), std::string::npos);
  w.form.SRG2BaseLineCol = 0x0000FF;
  w.form.SRG2TransferSettings(&replay);
  replay.SetClock(36000);  // the replay's clock repaints it
  w.form.SRGRender();
  EXPECT_EQ(w.WindowPixel(50 + static_cast<int>(0.5 * 200), 50 + static_cast<int>(0.92 * 100)), 0x0000FFu);
  // The pixel just left of the bitmap stays black.
  EXPECT_EQ(w.WindowPixel(49, 50), 0x000000u);
  // During a replay the span items change the replay's graph only.
  w.Item("mnIncTime")->trigger();
  EXPECT_EQ(replay.TimeSpan.load(), 7200);
  EXPECT_EQ(w.form.SRGTimeRange, 3600);
  // A null graph is only logged.
  w.form.SRG2TransferSettings(nullptr);
  EXPECT_NE(w.Log().find("SRG2TransferSettings() graph is null"), std::string::npos);
  w.form.Replaying = false;
  w.form.replay = nullptr;
}

// Errors are reported from a non-GUI thread: the box appears only once events are processed, and
// two reports give one box but two log entries.
TEST(TrendGraphWindow, PaintErrorsAreLoggedAndShownOnceOnTheGuiThread) {
  GraphWindow w(false);
  std::thread painter([&] {
    w.form.ReportGraphError("ZV24Graph::PaintGraph() out of memory");
    w.form.ReportGraphError("ZV24Graph::PaintGraph() out of memory");
  });
  painter.join();  // the painting thread never waited for the box
  EXPECT_TRUE(w.form.boxes.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(w.form.boxes, std::vector<std::string>{"Error!|DBG"});
  const std::string log = w.Log();
  // The first and last "out of memory" differ, so both reports reached the log.
  EXPECT_NE(log.find("out of memory"), log.rfind("out of memory"));
}


// SRGRender copies a graph only if it was painted since the last copy or is not the graph copied
// last time.
TEST(TrendGraphWindow, AGraphPaintedAfterTheLastCopyOrAnotherGraphShownReachesTheWindow) {
  GraphWindow w(false);
  w.form.FormImage->EnsureSize(400, 400);
  w.form.Replaying = true;
  ZV24Graph first(w.clock, "Replay", "", 3600, true, MakeGraphBitmap());
  ZV24Graph second(w.clock, "Live", "", 3600, true, MakeGraphBitmap());
  const int x = 50 + static_cast<int>(0.5 * 200), y = 50 + static_cast<int>(0.92 * 100);
  auto paint = [&](ZV24Graph& g, uint32_t baseLine) {
    // The bitmap is sized on the first paint only; later paints reuse it.
    if (!g.Initialised) g.ResizeBitmap(8, ZV24Graph::GeometryAt(52, 57, 200, 100));
    w.form.SRG2BaseLineCol = baseLine;
    w.form.SRG2TransferSettings(&g);
    g.SetClock(36000);
  };
  auto shown = [&](ZV24Graph& g) {
    w.form.replay = &g;
    w.form.SRGRender();
    return w.WindowPixel(x, y);
  };
  paint(first, 0x0000FF);
  paint(second, 0x00FF00);
  EXPECT_EQ(shown(first), 0x0000FFu);
  // Unpainted since, the graph is not copied again: what lies over it stays until the next paint.
  w.form.FormImage->picture.setPixel(x, y, 0xFF808080u);
  // The grey written over the graph stays, because nothing was painted since the last copy.
  EXPECT_EQ(shown(first), 0x808080u);
  paint(first, 0xFF0000);
  EXPECT_EQ(shown(first), 0xFF0000u);
  // Another graph shown (a replay's start or end) is copied though neither was painted since.
  EXPECT_EQ(shown(second), 0x00FF00u);
  EXPECT_EQ(shown(first), 0xFF0000u);
  w.form.Replaying = false;
  w.form.replay = nullptr;
}

}  // namespace
