/*
 * Drives the real main window through its menu bar, pop-up menus, shortcuts, mouse and wheel
 * input, and checks what each item changes in the configuration, the strike ring, the check marks
 * and the windows it opens. The fixture builds the window on a fake clock and a registry file in a
 * fresh temporary home folder, sets the configuration defaults, lays out the window, allocates the
 * strike buffer and wires the dialogs into a FormSet before it shows and activates the window.
 * MenuForm replaces the message boxes, the receiver connection and the autostart path so that the
 * tests can read what happened. Click walks menus by object name with simulated mouse clicks, and
 * TearDown closes every open pop-up menu, which is why tests call it between rows.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <cstring>
#include <functional>
#include <set>

#include "core/config_file.h"
#include "display/canvas.h"
#include "display/form_set.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/maps_form.h"
#include "display/tray_icon.h"
#include "display/vector_config_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/test_env.h"

namespace {

// The real main window; only the message boxes, the receiver toggle and the autostart folder are the
// test's own.
class MenuForm : public TForm1 {
 public:
  using TForm1::TForm1;
  // Each message box text in the order shown; the tests read the last one with back().
  std::vector<std::string> boxes;
  // Every box returns this without showing. No is the default, so the restart question keeps the
  // window open unless a test sets kIdYes.
  int answer = kIdNo;
  // Counts receiver connections instead of opening a device; the side-label test expects exactly
  // one.
  int connects = 0;
  // Set in SetUp to a path under the temporary home, so the start-on-login item creates and
  // removes its file there.
  std::filesystem::path autostart;

  // Records the text and answers at once, so no dialog blocks the test.
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return answer;
  }
  // Only counted here; the noise-beep test calls TForm1::ConnectReceiver directly when it needs a
  // real connection.
  void ConnectReceiver() override { ++connects; }
  std::filesystem::path AutostartEntryPath() const override { return autostart; }
  std::string OwnExecutablePath() const override { return "/opt/zarvane/bin/ZarvaneVesk"; }
};

class MainMenu : public testing::Test {
 protected:
  // A new temporary folder per test; the registry file, the saved configuration and error.log all
  // live in it.
  std::filesystem::path home = zvtest::MakeTempDir("menu");
  // The fake clock sets the time each stored strike carries; tests advance or set it to age
  // strikes.
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  // Members initialise in declaration order, so the home folder, clock and registry exist before
  // the form that takes them, and the dialogs below come after the form they are given.
  MenuForm form{clock, registry};
  FormSet forms;
  TfrmConfig config{form, &form};
  TfrmVConfig vconfig{form};
  TfrmMaps maps{form};
  // Made in SetUp rather than here, once the form has its configuration and layout.
  std::unique_ptr<TfrmRCM> rcm;

  void SetUp() override {
    // Written before InitHomeDir so that the home folder becomes the temporary folder; LogText and
    // the saved configuration file are read from there.
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    form.InitHomeDir();
    // Logging on, so that tests can find entries such as the clicked range item's name in
    // error.log.
    form.SetLoggingEnabled(true);
    SetConfigDefaults(form.CFG, form.HOME_DIR);
    form.CFG.STATIC_SCREENMODE = 2;
    // The fourth value becomes GuiHeight, as the auto-window test checks with 728.
    form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form.LayoutMainWindow(false, false);
    form.InitMapGeometry();
    // 1200 km matches the range item checked at start; one Ins press from here gives 1100 in the
    // shortcut test.
    form.CFG.MapRange = 1200;
    // The persistence the clear-and-replot test ages its first strike past.
    form.CFG.StrikePersistence = 3600;
    form.AllocStrikeBuffer(100);
    form.autostart = home / "autostart" / "zarvanevesk.desktop";
    rcm = std::make_unique<TfrmRCM>(form);
    forms.Form1 = &form;
    forms.frmConfig = &config;
    forms.frmVConfig = &vconfig;
    forms.frmMaps = &maps;
    forms.frmRCM = rcm.get();
    // Items that open dialogs reach them through this set.
    form.Forms = &forms;
    form.AttachKernelEditor(rcm.get());
    form.show();
    // Shortcuts and menu-bar clicks need the form to be the active window; the wait makes sure it
    // is before any test runs.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // Closes every open QMenu so that a menu left open by one row cannot take the next row's click
  // or key.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMenu*>(w)) m->close();
  }

  // Looked up by object name; nullptr when absent, which the callers assert against.
  QAction* Item(const char* name) { return form.findChild<QAction*>(name); }
  QMenu* Menu(const char* name) { return form.findChild<QMenu*>(name); }

  // Clicks a visible item through its menus: the first name is a menu of the bar or an open pop-up menu,
  // the ones between are sub-menus, the last is the item.
  void Click(std::vector<const char*> path) {
    QMenu* menu = Menu(path.front());
    // A failing ASSERT in this void helper returns from Click only, and the test goes on to its
    // next check.
    ASSERT_NE(menu, nullptr) << path.front();
    // A pop-up menu opened beforehand by a right click is already visible and used as it is; only
    // a bar menu needs its title clicked.
    if (!menu->isVisible()) {
      QMenuBar* bar = form.menuBar();
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << path.front();
    for (size_t i = 1; i < path.size(); ++i) {
      QAction* a = Item(path[i]);
      ASSERT_NE(a, nullptr) << path[i];
      ASSERT_TRUE(a->isVisible()) << path[i];
      const QPoint at = menu->actionGeometry(a).center();
      QTest::mouseMove(menu, at);
      QTest::mouseClick(menu, Qt::LeftButton, {}, at);
      // An item with a sub-menu opens it on the click, and the following names are clicked in that
      // sub-menu.
      if (a->menu() != nullptr) {
        menu = a->menu();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << path[i];
      }
    }
    // Lets the slots of the clicked item run before the caller checks their effect.
    QApplication::processEvents();
  }
  // A click as the window system delivers it: to the window, which hands it to the widget under it.
  void ClickAt(QWidget* w, Qt::MouseButton button, QPoint at) {
    // Sent to the window handle at the point mapped into form coordinates, so Qt's own hit-testing
    // chooses the widget under it, as with real input.
    QTest::mouseClick(form.windowHandle(), button, {}, w->mapTo(&form, at));
    QApplication::processEvents();
  }
  void ClickOn(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    ClickAt(w, button, w->rect().center());
  }
  // The right button over the map, at a point of the map picture.
  void RightClickMap(QPoint at) { ClickAt(form.imgMap, Qt::RightButton, at); }
  // A wheel turn over the map. The map takes no wheel input, so the window gets it (a synthetic event is
  // not passed on by Qt, hence straight to the window).
  void Wheel(int delta) {
    const QPointF at = form.imgMap->mapTo(&form, QPointF(100, 100));
    // Arguments in order: position, global position, no pixel delta, angle delta (0, delta), no
    // buttons, no modifiers, no phase, not inverted.
    QWheelEvent e(at, form.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&form, &e);
  }
  // A side-panel label by name; made here when the panel does not have it.
  QLabel* Label(const char* name, int y) {
    // The first call creates the label in the central widget at x 900 and the given y, 120 by 16
    // pixels; later calls find it by name.
    if (auto* l = form.findChild<QLabel*>(name)) return l;
    auto* l = new QLabel(name, form.centralWidget());
    l->setObjectName(name);
    l->setGeometry(900, y, 120, 16);
    l->show();
    return l;
  }
  // The test stops if the strike is not stored.
  void Store(int32_t distance) { ASSERT_TRUE(form.StoreStrike(distance, 90.0, 0, 1)); }
  std::string LogText() { return zvtest::ReadFileBytes(home / "error.log"); }
};

TEST_F(MainMenu, ItemsHaveTheirCaptionsShortcutsAndStateAtStart) {
  // An empty key means no shortcut, since QKeySequence of an empty string is empty; hidden items
  // may still carry a key, which the shortcut test uses.
  struct Expect {
    const char* name;
    const char* caption;
    const char* key;
    bool visible;
  } expect[] = {
      {"LoadMap", "Map setup", "Ctrl+M", true},       {"Connect", "Connect", "", false},
      {"Simul1", "Simulate", "", false},              {"Mapsnapshot1", "Map snapshot", "", false},
      {"ClrMap", "&Clear strikes", "", true},         {"Replay2", "Replay", "Ctrl+R", true},
      {"Savesettingsnow1", "Save settings", "Ctrl+S", true}, {"Exit1", "E&xit", "", true},
      {"Redraw1", "Redraw", "Ctrl+F12", false},       {"Config1", "Configuration", "Ctrl+C", true},
      {"RCM1", "Segmented ranging", "", true},        {"PlotScale1", "Ranging adjustments", "Ctrl+Z", true},
      {"Zoomin1", "In", "Ins", true},                 {"Zoomout1", "Out", "Del", true},
      {"Loggeron1", "Logger on", "Shift+Ctrl+F12", false}, {"ScreenShot1", "ScreenShot", "Shift+Ins", false},
      {"seqlog1", "DST State", "Ctrl+Alt+T", false},  {"Uncorrelated1", "Ignore uncorrelated strikes", "Ctrl+I", true},
      {"N25km1", "25 km - 16 mi - 14 nm", "", true},  {"N1200km1", "1200 km - 750 mi - 650 nm", "", true},
  };
  for (const Expect& e : expect) {
    SCOPED_TRACE(e.name);
    QAction* a = Item(e.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text().toStdString(), e.caption);
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(e.key)));
    EXPECT_EQ(a->isVisible(), e.visible);
  }
  // Map snapshot is both hidden and disabled at start.
  EXPECT_FALSE(Item("Mapsnapshot1")->isEnabled());
  EXPECT_FALSE(Item("VecConfig")->isEnabled()) << "no vector map loaded";
  EXPECT_FALSE(Item("KX40sets")->isVisible()) << "not the serial detector";
  EXPECT_TRUE(Item("HindState")->isChecked());
  EXPECT_TRUE(Item("Bottomleft1")->isChecked());
  EXPECT_TRUE(Item("N1200km1")->isChecked());
  // Range items carry their distance in km as their data, so N700km1 holds 700.
  EXPECT_EQ(Item("N700km1")->data().toInt(), 700);
}

// A table of menu clicks: what each changes in the state and which check marks follow.
TEST_F(MainMenu, ClickingItemsChangesStateAndCheckMarks) {
  // before runs before the menu is opened, after checks once the click has been handled; a null
  // before is skipped.
  struct Case {
    std::vector<const char*> path;
    std::function<void()> before;
    std::function<void()> after;
  };
  // Rows run in order on one form, so each starts from the state the last left: Zoomin1 takes 700
  // km to 600 and Zoomout1 back to 700, and a second click on MinSysTray1, Startonlogin1 or
  // Enablehints1 undoes the first.
  const Case cases[] = {
      {{"popRange", "N50km1"}, nullptr, [&] {
         EXPECT_EQ(form.CFG.MapRange, 50u);
         // Steps traced by these rows: 50 km is step 1 with ring 0, 100 km step 2 with ring 0, 700
         // km step 8 with ring 6.
         EXPECT_EQ(form.RangeStepIndex, 1);
         EXPECT_EQ(form.RangeRingIndex, 0);
         EXPECT_TRUE(Item("N50km1")->isChecked());
         EXPECT_FALSE(Item("N1200km1")->isChecked());
       }},
      {{"popRange", "N100km1"}, nullptr, [&] {
         EXPECT_EQ(form.RangeStepIndex, 2);
         EXPECT_EQ(form.RangeRingIndex, 0);
       }},
      {{"popRange", "N700km1"}, nullptr, [&] {
         EXPECT_EQ(form.CFG.MapRange, 700u);
         EXPECT_EQ(form.RangeStepIndex, 8);
         EXPECT_EQ(form.RangeRingIndex, 6);
         EXPECT_NE(LogText().find("N700km1"), std::string::npos);
       }},
      {{"Settings1", "Zoom1", "Zoomin1"}, nullptr, [&] {
         EXPECT_EQ(form.CFG.MapRange, 600u);
         EXPECT_TRUE(Item("N600km1")->isChecked()) << "a zoom checks the range item";
       }},
      {{"Settings1", "Zoom1", "Zoomout1"}, nullptr, [&] { EXPECT_EQ(form.CFG.MapRange, 700u); }},
      {{"popMap", "Legendposition1", "Topright1"}, nullptr, [&] {
         EXPECT_EQ(form.CFG.LegendCorner(), '1');
         EXPECT_TRUE(Item("Topright1")->isChecked());
         EXPECT_FALSE(Item("Bottomleft1")->isChecked()) << "radio items";
       }},
      {{"popMap", "Uncorrelated1"}, [&] { form.CFG.IgnoreUncorrelated = 0; }, [&] {
         EXPECT_EQ(form.CFG.IgnoreUncorrelated, 1);
         EXPECT_TRUE(Item("Uncorrelated1")->isChecked());
         EXPECT_TRUE(Item("Ignoreuncorrelatedstrikes1")->isChecked());
       }},
      {{"popMap", "RingCol"}, [&] {
         // Stands in for the colour dialog: writing the colour and returning true is a choice,
         // returning false a cancel that leaves the colour as it was.
         form.ColourDialogHook = [](uint32_t& c) {
           c = 0x123456;
           return true;
         };
       }, [&] { EXPECT_EQ(form.CFG.RingColour, 0x123456u); }},
      {{"popMap", "CrossCol"}, [&] {
         form.CFG.CrossColour = 0x0000FF;
         form.ColourDialogHook = [](uint32_t&) { return false; };
       }, [&] { EXPECT_EQ(form.CFG.CrossColour, 0x0000FFu) << "cancelled"; }},
      {{"popMap", "Mapgraphics1"}, nullptr, [&] { EXPECT_TRUE(config.isVisible()); }},
      {{"Settings1", "Screenmode1", "N800x6001"}, [&] { form.answer = MenuForm::kIdNo; }, [&] {
         EXPECT_EQ(form.CFG.STATIC_SCREENMODE, 0);
         EXPECT_TRUE(Item("N800x6001")->isChecked());
         EXPECT_FALSE(Item("N1152x864")->isChecked());
         ASSERT_FALSE(form.boxes.empty());
         EXPECT_EQ(form.boxes.back(), ZarvaneState::kRestartQuestion);
         EXPECT_TRUE(form.isVisible()) << "No keeps the program running";
       }},
      {{"Zarvex1", "MinSysTray1"}, [&] { form.MinSysTray = false; }, [&] {
         EXPECT_TRUE(form.MinSysTray);
         EXPECT_TRUE(Item("MinSysTray1")->isChecked());
         EXPECT_EQ(form.Tray->ToolTip(), "Zarvane");
         EXPECT_NE(LogText().find("Hide Minimized=1 sender=TMenuItem"), std::string::npos);
       }},
      {{"Zarvex1", "MinSysTray1"}, nullptr, [&] {
         EXPECT_FALSE(form.MinSysTray);
         EXPECT_NE(LogText().find("TrayIcon_Delete()"), std::string::npos);
       }},
      {{"Zarvex1", "Startminimized1"}, [&] { form.StartMinimized = false; }, [&] {
         EXPECT_TRUE(form.StartMinimized);
         EXPECT_TRUE(Item("Startminimized1")->isChecked());
       }},
      {{"Zarvex1", "Startonlogin1"}, [&] { form.AutoStart = false; }, [&] {
         EXPECT_TRUE(form.AutoStart);
         EXPECT_TRUE(Item("Startonlogin1")->isChecked());
         EXPECT_TRUE(std::filesystem::exists(form.autostart));
       }},
      {{"Zarvex1", "Startonlogin1"}, nullptr, [&] {
         EXPECT_FALSE(form.AutoStart);
         EXPECT_FALSE(Item("Startonlogin1")->isChecked());
         EXPECT_FALSE(std::filesystem::exists(form.autostart));
       }},
      {{"Zarvex1", "Savesettingsnow1"}, nullptr, [&] {
         ASSERT_FALSE(form.boxes.empty());
         EXPECT_EQ(form.boxes.back(), "Settings saved");
         EXPECT_TRUE(std::filesystem::exists(home / kConfigFileName));
       }},
      {{"Help1", "Enablehints1"}, nullptr, [&] {
         EXPECT_TRUE(Item("Enablehints1")->isChecked());
         EXPECT_EQ(Item("Enablehints1")->text(), "Disable hints");
       }},
      {{"Help1", "Enablehints1"}, nullptr, [&] { EXPECT_EQ(Item("Enablehints1")->text(), "Enable hints"); }},
      {{"Settings1", "KX40sets", "HindState"}, [&] {
         // Detector type 2 and the SerialMenus step make the serial sub-menu visible; it is hidden
         // at start.
         form.CFG.DetectorType = 2;
         form.DoWindowStep(ZarvaneState::WindowStep::SerialMenus);
       }, [&] {
         EXPECT_TRUE(form.HeadingIndicatorOn);
         EXPECT_FALSE(Item("HindState")->isChecked());
       }},
      {{"Settings1", "KX40sets", "Noisebeeps1"}, [&] { form.CFG.SerialNoiseBeep = 0; }, [&] {
         EXPECT_EQ(form.CFG.SerialNoiseBeep, 1u);
         EXPECT_TRUE(Item("Noisebeeps1")->isChecked());
       }},
      {{"Settings1", "KX40sets", "TripReset"}, [&] { form.TripDistance = 12.5; },
       [&] { EXPECT_EQ(form.TripDistance, 0.0); }},
  };
  // Each row builds its trace from the item path, opens its menu, clicks, checks, then closes all
  // menus.
  for (const Case& c : cases) {
    std::string trace;
    for (const char* p : c.path) trace += std::string(p) + " ";
    SCOPED_TRACE(trace);
    if (c.before) c.before();
    // The map menu opens on a right click inside the map, the range menu on a right click on the
    // scale tag label, made if the panel lacks it.
    if (std::string(c.path.front()) == "popMap") RightClickMap(QPoint(100, 100));
    if (std::string(c.path.front()) == "popRange") {
      ClickOn(Label("lbMapScaleTag", 40), Qt::RightButton);
    }
    Click(c.path);
    c.after();
    TearDown();
  }
}

// The noise-beep item reaches a connected serial detector: the command is on the line, not only in the
// setting.
TEST_F(MainMenu, NoiseBeepsItemSendsItsCommandToTheSerialDetector) {
  // The pseudo terminal plays the serial detector; its path is registered as COM2 and the port set
  // to 2 so the connection opens it.
  zvtest::PseudoTerminal detector;
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM2", detector.Path());
  form.CFG.DetectorType = 2;
  form.CFG.ComPort = 2;
  form.DoWindowStep(ZarvaneState::WindowStep::SerialMenus);
  // The base class method, because MenuForm's override only counts.
  form.TForm1::ConnectReceiver();
  detector.Send("$WIMST,0,0,0,0,90\r\n");
  // Polls up to 200 times, 1 ms apart, until the status line has made the receiver present.
  for (int i = 0; i < 200 && !form.ReceiverPresent; ++i) form.KX40Poll(), usleep(1000);
  ASSERT_TRUE(form.ReceiverPresent);
  // Drains the bytes sent at contact, so the next read holds only the item's command.
  detector.Received();  // the settings sent at contact
  for (uint32_t before : {0u, 1u}) {
    SCOPED_TRACE(before);
    form.CFG.SerialNoiseBeep = before;
    Click({"Settings1", "KX40sets", "Noisebeeps1"});
    // The command turns the setting over: a setting of 0 sends NB1, a setting of 1 sends NB0.
    EXPECT_EQ(detector.Received(), before ? "\r\nNB0\r\n" : "\r\nNB1\r\n");
    TearDown();
  }
}

TEST_F(MainMenu, ClearThenReplotBringsBackOnlyStrikesWithinPersistence) {
  // Three records: the first becomes 4000 s old, past the 3600 s persistence, the other two are
  // fresh.
  Store(300);
  clock.AdvanceSeconds(4000);  // the first strike is now older than the persistence of 3600 s
  Store(400);
  Store(500);
  const int32_t head = form.StrikeRingHead;
  Click({"Zarvex1", "ClrMap"});
  // Clearing moves the tail up to the head, leaving the ring empty without discarding the records.
  EXPECT_EQ(form.StrikeRingTail, head);
  EXPECT_TRUE(form.IsStrikeRingEmpty());
  Click({"Zarvex1", "Replot"});
  // Replot walks back over records within the persistence and stops before record 0, the stale
  // one, so the tail lands on 1.
  EXPECT_EQ(form.StrikeRingTail, 1) << "the strikes within the persistence come back";
  EXPECT_EQ(form.StrikeRingHead, head);
}

TEST_F(MainMenu, ReplotAcrossMidnightUsesTheDateOfEachRecord) {
  clock.Set(LocalTime{2026, 7, 14, 22, 0, 0, 0});
  // At the end the second record is 1 h 10 min old, within the 2 h persistence, so only it comes
  // back and the tail is 1.
  Store(300);  // yesterday 22:00: 25 h 40 min old at the end, though only 1 h 40 min by the time of day
  clock.Set(LocalTime{2026, 7, 15, 22, 30, 0, 0});
  Store(400);
  clock.Set(LocalTime{2026, 7, 15, 23, 40, 0, 0});
  form.CFG.StrikePersistence = 2 * 3600;
  form.ClrMapClick();
  Click({"Zarvex1", "Replot"});
  EXPECT_EQ(form.StrikeRingTail, 1);
}

// The redraw the dialogs call: the background, and the overlay only when asked.
TEST_F(MainMenu, RefreshMapRedrawsTheBackgroundWithOrWithoutTheOverlay) {
  // Rings, labels, cross and legend off, so the overlay has only azimuth lines; the colour scan
  // samples every second pixel in both directions.
  form.CFG.DrawRangeRings = 0;
  form.CFG.DrawRingLabels = form.CFG.DrawRingLabelsSouth = form.CFG.DrawCenterCross = form.CFG.StrikeLegend = 0;
  form.CFG.DrawAzimuthLines = 1;
  form.CFG.AzimuthColour = 0x00C0C0;
  Store(300);
  form.drawStrikes(true);
  auto colours = [&] {
    std::set<uint32_t> seen;
    const QImage& p = form.imgMap->picture;
    for (int y = 0; y < p.height(); y += 2)
      for (int x = 0; x < p.width(); x += 2) seen.insert(ColourOfRgb(p.pixel(x, y)));
    return seen;
  };
  ASSERT_GT(colours().size(), 2u) << "strike and azimuth lines on black";
  // Without the overlay only black remains; with it the azimuth colour returns, but the strike
  // does not.
  form.RefreshMap(false);
  EXPECT_EQ(colours(), std::set<uint32_t>{0x000000u});
  form.RefreshMap(true);
  EXPECT_EQ(colours(), (std::set<uint32_t>{0x000000u, 0x00C0C0u}));
}

// 1024 x 768 with a 40-pixel panel: the auto window and its whole map stay inside the work area.
TEST_F(MainMenu, AutoWindowAndItsMapFitTheWorkArea) {
  // Hidden before the new layout; mode -1 is the automatic size that the Autosize1 item also sets.
  form.hide();
  form.CFG.STATIC_SCREENMODE = -1;
  form.getScreenRes(ScreenInfo{1024, 768, 1024, 728, 60, 0});
  EXPECT_EQ(form.GuiHeight, 728);
  form.LayoutMainWindow(false, false);
  EXPECT_LE(form.frameGeometry().height(), 728);
  // The map's bottom edge in form coordinates must not pass the form's height.
  const int mapBottom = form.imgMap->mapTo(&form, QPoint(0, form.imgMap->height())).y();
  EXPECT_LE(mapBottom, form.height());
}

TEST_F(MainMenu, RestartQuestionYesClosesTheWindow) {
  form.answer = MenuForm::kIdYes;
  Click({"Settings1", "Screenmode1", "Autosize1"});
  EXPECT_EQ(form.CFG.STATIC_SCREENMODE, -1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(MainMenu, SaveSettingsFailureIsReported) {
  // A nested folder that does not exist, so the save fails and the box reports it.
  form.HOME_DIR = (home / "missing" / "folder").string();
  Click({"Zarvex1", "Savesettingsnow1"});
  ASSERT_FALSE(form.boxes.empty());
  EXPECT_EQ(form.boxes.back(), "Failed saving settings");
}

// Keys reach hidden items, and a key two menus share acts once.
TEST_F(MainMenu, ShortcutsFireOnceEvenForHiddenItems) {
  // Logging off first, so that Shift+Ctrl+F12 turning it on shows in both the flag and the log.
  form.SetLoggingEnabled(false);
  QTest::keyClick(&form, Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(form.LoggingEnabled);
  EXPECT_NE(LogText().find("Logging enabled."), std::string::npos);

  form.CFG.IgnoreUncorrelated = 0;
  QTest::keyClick(&form, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(form.CFG.IgnoreUncorrelated, 1);
  EXPECT_TRUE(Item("Uncorrelated1")->isChecked());

  // Ctrl+E does nothing until a vector map is loaded, then opens the vector dialog.
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  EXPECT_FALSE(vconfig.isVisible()) << "no vector map";
  form.VectorMapLoaded = true;
  QTest::keyClick(&form, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(vconfig.isVisible());

  QTest::keyClick(&form, Qt::Key_Insert);
  EXPECT_EQ(form.CFG.MapRange, 1100u);
  QTest::keyClick(&form, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(maps.isVisible());
  QTest::keyClick(&form, Qt::Key_S, Qt::ControlModifier);
  // Exactly one box: only the save in this test shows one.
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_EQ(form.boxes.back(), "Settings saved");
}

// Qt's warnings while a test runs, so that an ambiguous key shows as a failure.
struct CapturedWarnings {
  // Static because the handler Qt calls is a plain function with no object; one list serves every
  // instance.
  static inline std::vector<std::string> lines;
  QtMessageHandler previous;
  // Installs the capturing handler, keeps the one it replaces and empties the list; the destructor
  // puts the previous handler back.
  CapturedWarnings() : previous(qInstallMessageHandler(&Store)) { lines.clear(); }
  ~CapturedWarnings() { qInstallMessageHandler(previous); }
  // Records every message type, not only warnings.
  static void Store(QtMsgType, const QMessageLogContext&, const QString& text) { lines.push_back(text.toStdString()); }
};

// Every keyed item fires once per key press wherever the focus is in the window: after a menu closed with
// Escape (the bar keeps the keyboard then), with the map or a side label focused. An open menu keeps the key.
TEST_F(MainMenu, EveryKeyFiresItsItemOnceAfterEscapeAndWhateverHasTheFocus) {
  // Made first so that messages from the whole test are captured, and restored when the test ends.
  CapturedWarnings warnings;
  form.VectorMapLoaded = true;
  const struct {
    const char* key;
    std::vector<const char*> items;  // a key two menus share counts for either
  } keys[] = {
      {"Ctrl+M", {"LoadMap"}},     {"Ctrl+C", {"Config1"}},        {"Ctrl+R", {"Replay2"}},
      {"Ctrl+T", {"TRACReport2"}}, {"Ctrl+S", {"Savesettingsnow1"}}, {"Ins", {"Zoomin1"}},
      {"Del", {"Zoomout1"}},       {"Ctrl+Z", {"PlotScale1"}},
      {"Ctrl+I", {"Ignoreuncorrelatedstrikes1", "Uncorrelated1"}},
      {"Ctrl+E", {"Vectormapconfiguration1", "VecConfig"}},   {"Ctrl+F12", {"Redraw1"}},
      {"Shift+Ctrl+F12", {"Loggeron1"}},
  };
  int fired = 0;
  for (const auto& k : keys)
    for (const char* name : k.items) QObject::connect(Item(name), &QAction::triggered, &form, [&fired] { ++fired; });
  QLabel* label = Label("lbSquelchTag", 80);
  label->setFocusPolicy(Qt::ClickFocus);
  const struct {
    const char* where;
    std::function<void()> prepare;
  } situations[] = {
      {"after Escape", [&] {
         Click({"Settings1"});
         QTest::keyClick(Menu("Settings1"), Qt::Key_Escape);
         QApplication::processEvents();
       }},
      {"map focused", [&] { form.imgMap->setFocus(); }},
      {"side label focused", [&] { label->setFocus(); }},
  };
  for (const auto& situation : situations) {
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(situation.where) + " " + k.key);
      // Closes menus, then hides any dialog an earlier key opened, so that the form is the active
      // window again before the next key.
      TearDown();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &form && w->isVisible() && qobject_cast<QMenu*>(w) == nullptr) w->hide();
      QApplication::setActiveWindow(&form);
      situation.prepare();
      fired = 0;
      const QKeySequence seq(QString::fromLatin1(k.key));
      // The key goes to the focused widget when there is one, otherwise to the form.
      QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &form;
      // The first combination of the sequence, split into its key and modifiers.
      QTest::keyClick(target, static_cast<Qt::Key>(seq[0].key()), seq[0].keyboardModifiers());
      EXPECT_EQ(fired, 1);
    }
  }
  // While a menu is open the key belongs to it.
  Click({"Settings1"});
  fired = 0;
  // With the Settings menu open, Ctrl+M must fire nothing.
  QTest::keyClick(Menu("Settings1"), Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(fired, 0);
  // Qt reports two actions sharing a key as an ambiguous shortcut; any such message fails the
  // test.
  for (const std::string& line : warnings.lines) EXPECT_EQ(line.find("Ambiguous"), std::string::npos) << line;
}

TEST_F(MainMenu, RedrawKeyLoadsTheLampPictureFromTheHomeFolder) {
  // A 40 by 20 blue picture saved as indicators.bmp in the home folder, for Ctrl+F12 to load.
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(QColor(0, 0, 255));
  ASSERT_TRUE(picture.save(QString::fromStdString((home / "indicators.bmp").string()), "BMP"));
  QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier);
  ASSERT_EQ(form.Frames.indicators.bitmap.size(), QSize(40, 20));
  // ColourOfRgb gives the program's colour value, in which pure blue reads 0xFF0000.
  EXPECT_EQ(ColourOfRgb(form.Frames.indicators.bitmap.pixel(5, 5)), 0xFF0000u);
  std::filesystem::remove(home / "indicators.bmp");
  QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier);
  EXPECT_EQ(form.Frames.indicators.bitmap.size(), QSize(40, 20)) << "a missing file keeps the picture";
}

TEST_F(MainMenu, WheelZoomsInOnlyForPositiveDeltas) {
  // Positive deltas zoom in one 100 km step; zero and negative deltas each zoom out one: 500 to
  // 400, then 500, then 600.
  form.ApplyRangeState(RangeStateFor(500));
  Wheel(120);
  EXPECT_EQ(form.CFG.MapRange, 400u);
  Wheel(0);
  EXPECT_EQ(form.CFG.MapRange, 500u);
  Wheel(-120);
  EXPECT_EQ(form.CFG.MapRange, 600u);
}

TEST_F(MainMenu, MapMenuOpensOnlyStrictlyInsideTheMap) {
  // x 0 is the map's left edge and opens no menu; x 1 is inside and does.
  RightClickMap(QPoint(0, 100));
  EXPECT_FALSE(form.popMap->isVisible()) << "the left edge";
  RightClickMap(QPoint(1, 100));
  EXPECT_TRUE(form.popMap->isVisible());
  form.popMap->close();
  // A left click inside the map does not open the menu.
  ClickAt(form.imgMap, Qt::LeftButton, QPoint(100, 100));
  EXPECT_FALSE(form.popMap->isVisible());
}

TEST_F(MainMenu, SideLabelClicks) {
  // The receiver tag connects, the squelch tag and the system time label open the configuration
  // dialog, the uptime tag does nothing; the count stays at one connection.
  ClickOn(Label("lbReceiverTag", 60));
  EXPECT_EQ(form.connects, 1);
  ClickOn(Label("lbSquelchTag", 80));
  EXPECT_TRUE(config.isVisible());
  config.hide();
  ClickOn(Label("lbUptimeTag", 100));
  EXPECT_FALSE(config.isVisible()) << "no effect";
  ClickOn(Label("lbSystime", 120));
  EXPECT_TRUE(config.isVisible());
  EXPECT_EQ(form.connects, 1);
}

TEST_F(MainMenu, HelpLinksGoToTheUrlHandler) {
  std::vector<QUrl> opened;
  // Records the link instead of opening a browser and reports success.
  form.OpenUrlHook = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  Click({"Help1", "MirevantSystemswebsite1"});
  Click({"Help1", "Supportforum1"});
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], QUrl(TForm1::kWebsiteUrl));
  EXPECT_EQ(opened[1], QUrl(TForm1::kSupportForumUrl));
}

TEST_F(MainMenu, SegmentedRangingOpensTheKernelEditorAndItsMarksShow) {
  // All overlay drawing off, so the green pixels counted come from the kernel marks alone.
  form.CFG.DrawRangeRings = form.CFG.DrawAzimuthLines = form.CFG.DrawRingLabels = 0;
  form.CFG.DrawCenterCross = form.CFG.StrikeLegend = 0;
  Click({"Settings1", "RCM1"});
  ASSERT_TRUE(rcm->isVisible());
  EXPECT_TRUE(rcm->KernelEditorOpen);
  EXPECT_EQ(form.frmRCM, rcm.get());
  int green = 0;
  const QImage& picture = form.imgMap->picture;
  for (int y = 0; y < picture.height(); y += 1)
    for (int x = 0; x < picture.width(); x += 1) green += ColourOfRgb(picture.pixel(x, y)) == 0x00FF00u;
  EXPECT_GT(green, 50) << "the kernel marks";
  rcm->close();
  EXPECT_FALSE(rcm->KernelEditorOpen);
}

TEST_F(MainMenu, ARefusedKernelFileLeavesTheStrikesAndTheSavedKernelFile) {
  // A strike from 53 degrees at 94 km (sector 1, band 0), its distance as located and corrected.
  form.NoiseRangingAssist = 0.0;
  // Sets the same analysis values each time, locates the strike and returns the corrected distance
  // of the newest ring record.
  auto locate = [this] {
    form.Analysis.PeakToPeakA = 300;
    form.Analysis.PeakToPeakB = 400;
    form.Analysis.SignA = -1;
    form.Analysis.SignB = 1;
    form.Analysis.StrikeType = 0;
    form.Analysis.Polarity = 1;
    form.LocateStrike();
    return form.StrikeRing[static_cast<size_t>(form.LastStrikeIndex())].DistanceCorrected;
  };
  // The distance with no kernel loaded, the base for the 20 km check.
  const int32_t plain = locate();
  RangingKernelFile site{};
  site.kernel[1][0] = 10;  // 20 km farther
  const std::filesystem::path good = home / "site.krn";
  ASSERT_EQ(WriteKernelFile(good, site), KernelFileResult::Ok);
  // Named in the configuration, so opening the editor loads this kernel.
  SetFieldText(form.CFG.KernelFileName, good.string());
  Click({"Settings1", "RCM1"});
  ASSERT_TRUE(rcm->isVisible());
  ASSERT_EQ(locate(), plain + 20);

  // A record-sized block of varied bytes written as a kernel file; the loader rejects it with the
  // CRC message below.
  std::string noise(sizeof(RangingKernelFile), '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 151 % 251);  // doubles up to about 1e269
  RangingKernelFile stamped{};
  std::memcpy(&stamped, noise.data(), sizeof stamped);
  ASSERT_EQ(WriteKernelFile(home / "noise.krn", stamped), KernelFileResult::Ok);
  // Replaces the file dialog, returning the rejected file's path.
  rcm->openDialog = [this](const std::string&, const std::string&) { return (home / "noise.krn").string(); };
  rcm->Loadkernel1Click();
  ASSERT_FALSE(form.boxes.empty());
  EXPECT_EQ(form.boxes.back(), "Kernel CRC not valid");
  // The rejected file leaves the kernel loaded before in use.
  EXPECT_EQ(locate(), plain + 20) << "the kernel in use is the one loaded before";
  rcm->close();

  // The configuration saved here must still name the good file and hold its kernel value of 10.
  form.FormDestroy();  // saves the configuration as the program does at exit
  ConfigRecord saved{};
  ASSERT_TRUE(LoadConfigFile(saved, home / kConfigFileName, [](const std::string&) {}));
  EXPECT_EQ(FieldText(saved.KernelFileName), good.string());
  EXPECT_EQ(saved.RangingKernel[1][0], 10.0);
}

TEST_F(MainMenu, MinimiseHidesIntoTheTrayOnlyWhenATrayShowsTheIcon) {
  // Off before the click turns it on; with no tray offscreen, minimising stays a normal minimise.
  form.MinSysTray = false;
  form.MinSysTray1Click();
  form.showMinimized();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(form.isVisible()) << "offscreen there is no tray: a normal minimise";

  // With a tray reported, minimising hides into it; a single click is ignored and a double click
  // shows the window again.
  form.Tray->TrayAvailable = [] { return true; };
  form.showNormal();
  form.showMinimized();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_FALSE(form.isVisible()) << "into the tray";
  form.Tray->Activated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(form.isVisible()) << "a single click does nothing";
  form.Tray->Activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(form.isVisible());
  // The icon's right-button menu.
  QMenu* tray = form.Tray->trayPop;
  // The icon menu has 8 items; its Configuration1 item opens the configuration dialog.
  EXPECT_EQ(tray->actions().size(), 8);
  tray->popup(QPoint(50, 50));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(tray));
  QAction* configuration = form.findChild<QAction*>("Configuration1");
  QTest::mouseClick(tray, Qt::LeftButton, {}, tray->actionGeometry(configuration).center());
  EXPECT_TRUE(config.isVisible());
}

TEST_F(MainMenu, TrayTipIsCutTo127Characters) {
  // A 200-character tip is cut to 127.
  form.TrayIcon_Add(std::string(200, 'x'));
  EXPECT_EQ(form.Tray->ToolTip().size(), 127);
}

}  // namespace
