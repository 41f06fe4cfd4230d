// The dialog's frame: what stays hidden, the loading rule, the close, the transparency. And the dialog in
// a running main window: a detector chosen there connects from the window without a restart, and the
// settings changed there come back at the next start.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolTip>
#include <QHelpEvent>

#include "display/form_set.h"
#include "core/map_geometry.h"
#include "display/main_form.h"
#include "tests/setup/config_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using zvtest::ConfigFixture;

// The dialog is hidden, then the density page and the hidden groups are forced visible before a
// second show, so the checks prove that each show hides them again and not only the first one.
TEST(ConfigFrame, WhatThisEditionLacksStaysHiddenAtEveryShow) {
  ConfigFixture f;
  f.Show();
  TfrmConfig& d = *f.dialog;
  EXPECT_EQ(d.windowTitle(), "Zarvane configuration options");
  EXPECT_FALSE(d.isModal());
  EXPECT_EQ(d.pcConfig->currentWidget(), d.tsOverlay);
  d.hide();
  d.pcConfig->setTabVisible(TfrmConfig::tsDensityPage, true);
  for (QWidget* w : {static_cast<QWidget*>(d.scXparency), static_cast<QWidget*>(d.lbXparency),
                     static_cast<QWidget*>(d.cbDrawPlaces), d.precisionGroup, d.autoRangeGroup, d.tracPopGroup,
                     d.cgGroup})
    w->show();
  f.Show();
  EXPECT_FALSE(d.pcConfig->isTabVisible(TfrmConfig::tsDensityPage));
  for (QWidget* w : {static_cast<QWidget*>(d.scXparency), static_cast<QWidget*>(d.lbXparency),
                     static_cast<QWidget*>(d.cbDrawPlaces), d.precisionGroup, d.autoRangeGroup, d.tracPopGroup,
                     d.cgGroup, static_cast<QWidget*>(d.cbDLabels2), static_cast<QWidget*>(d.cbPlotPath),
                     static_cast<QWidget*>(d.cbPlotTraject), static_cast<QWidget*>(d.rbISA)})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  // The hidden density page stays in the tab widget, so the count still equals kPageCount; only
  // its visibility changes.
  EXPECT_EQ(d.pcConfig->count(), TfrmConfig::kPageCount);
  // The keyboard passes the hidden page by.
  d.pcConfig->setCurrentIndex(TfrmConfig::tsSymbolsPage);
  QTest::keyClick(d.pcConfig, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(d.pcConfig->currentIndex(), TfrmConfig::tsTRACPage);
}

// The fixture records each main-window call by name in s.calls, so an empty list after a show
// means no control's handler reached the main window.
TEST(ConfigFrame, ShowingRunsOnlyTheHandlersOfControlsThatDiffer) {
  ConfigFixture f;
  f.Show();
  // Nothing changed since: a second show calls nothing in the main window.
  f.dialog->hide();
  f.dialog->ShowPage(TfrmConfig::tsOverlayPage);
  // gtest evaluates the streamed message only when the assertion fails, so front() is reached only
  // when calls holds at least one entry.
  EXPECT_TRUE(f.s.calls.empty()) << f.s.calls.front();
  // A setting changed elsewhere: its box runs its handler at the next show, redrawing as a click would.
  f.s.CFG.DrawAzimuthLines = !f.s.CFG.DrawAzimuthLines;
  f.s.CFG.StrikeLegend = !f.s.CFG.StrikeLegend;
  // Set non-zero so the handlers run by the show can be seen to clear it, as a click on the box
  // does.
  f.s.SubExecWakeCountdown = 50;
  f.dialog->hide();
  f.dialog->ShowPage(TfrmConfig::tsOverlayPage);
  // Two settings were flipped, so two boxes differ from their settings; each runs its handler
  // once, and both handlers redraw the overlay.
  EXPECT_EQ(f.s.calls, (std::vector<std::string>{"RefreshMap(overlay)", "RefreshMap(overlay)"}));
  EXPECT_EQ(f.s.SubExecWakeCountdown, 0);
}

// Non-default density values are set so the close can be seen to reset them: level 9 goes back to
// 0 in every slot, and alpha 3 goes back to 255.
TEST(ConfigFrame, ClosingSavesTheRegistrySettingsAndTheNightFactor) {
  ConfigFixture f;
  f.s.CFG.DensityLevel[2] = 9;
  f.s.CFG.DensityAlpha = 3;
  f.Show(TfrmConfig::tsLocalPage);
  ConfigFixture::Type(f.dialog->edLat, "47.25");
  f.s.CurrentNightFactor = 7.0;
  // Clicking BitBtn1 hides the dialog and writes its settings to the store.
  ConfigFixture::Click(f.dialog->BitBtn1);
  EXPECT_FALSE(f.dialog->isVisible());
  for (uint32_t level : f.s.CFG.DensityLevel) EXPECT_EQ(level, 0u);
  EXPECT_EQ(f.s.CFG.DensityAlpha, 255);
  EXPECT_EQ(f.s.CurrentNightFactor, 1.0) << "night ranging is off";
  // A fresh state built from the same store shows what the close wrote; the typed latitude 47.25
  // comes back.
  auto next = f.MakeState();
  EXPECT_EQ(next->Latitude, 47.25);
  // The title bar's close does the same.
  f.Show(TfrmConfig::tsLocalPage);
  ConfigFixture::Type(f.dialog->edLon, "-8");
  // close() goes through the window's close event rather than the button, and the longitude is
  // still written.
  f.dialog->close();
  EXPECT_EQ(f.MakeState()->Longitude, -8.0);
}

TEST(ConfigFrame, HintsFollowTheMainWindow) {
  ConfigFixture f;
  // A checkable action named Enablehints1 is parented to the main window before the first show;
  // its check state decides whether the dialog shows hints.
  auto* hints = new QAction("Enable hints", &f.menus.window);
  hints->setObjectName("Enablehints1");
  hints->setCheckable(true);
  f.Show(TfrmConfig::tsHardwarePage);
  // Sends a tooltip help event to the PEC box and reports whether a tooltip appeared; hiding any
  // earlier tip first keeps one check from seeing the previous check's tip.
  auto tipShown = [&] {
    QToolTip::hideText();
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), f.dialog->cbPEC->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(f.dialog->cbPEC, &tip);
    return QToolTip::isVisible();
  };
  EXPECT_FALSE(f.dialog->ShowsHints()) << "hints start off in the main window";
  EXPECT_FALSE(tipShown());
  hints->setChecked(true);
  // The action is ticked while the dialog is open, and only after the reshow does the dialog show
  // hints, so the state is taken at show time.
  f.Reshow(TfrmConfig::tsHardwarePage);
  EXPECT_TRUE(f.dialog->ShowsHints());
  EXPECT_TRUE(tipShown());
  QToolTip::hideText();
}

TEST(ConfigFrame, TransparencyUsesTheWindowOpacity) {
  ConfigFixture f;
  f.Show();
  // At bar position 200 the window opacity is expected to be about 70/255, and at 55 it is fully
  // opaque.
  f.dialog->scXparencyChange(200);
  EXPECT_NEAR(f.dialog->windowOpacity(), 70.0 / 255.0, 0.01);
  f.dialog->scXparencyChange(55);
  EXPECT_NEAR(f.dialog->windowOpacity(), 1.0, 0.01);
}

// The main window with message boxes recorded, never shown.
class QuietForm : public TForm1 {
 public:
  using TForm1::TForm1;
  // Records the text and answers OK at once, so no modal box blocks the test and every message can
  // be checked afterwards.
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    messages.push_back(text);
    return kIdOk;
  }
  std::vector<std::string> messages;
};

// A started main window with its configuration dialog, as the program entry builds them.
struct RunningWindow {
  std::filesystem::path home;
  FakeClock& clock;
  // Declared before form, so it is constructed first; the form is then built from it through
  // Registry, after the install directory has been written.
  RegistryStore registry;
  QuietForm form;
  FormSet forms;
  // Declared after form and built from it, so the form exists when the dialog is constructed.
  TfrmConfig dialog;

  // Fills the form set with the window and the dialog before StartUp runs, as the program entry
  // does.
  RunningWindow(const std::filesystem::path& h, FakeClock& c)
      : home(h), clock(c), registry(h / "zv.reg"), form(c, Registry(registry, h)), dialog(form, &form) {
    forms.Form1 = &form;
    forms.frmConfig = &dialog;
    form.Forms = &forms;
    form.StartUp();
  }
  // FormClose runs before FormDestroy; the restart test relies on this shutdown to write the
  // configuration file.
  ~RunningWindow() {
    form.FormClose();
    form.FormDestroy();
  }
  // Writes the install directory and hands back the same store, so the write happens inside the
  // member initializer list, before the form is constructed from the store.
  static RegistryStore& Registry(RegistryStore& r, const std::filesystem::path& h) {
    r.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", h.string());
    return r;
  }
  // The "Receiver" label of the side panel, clicked as a user clicks it.
  void ClickReceiver() {
    auto* tag = form.findChild<QLabel*>("lbReceiverTag");
    ASSERT_NE(tag, nullptr);
    // The headless screen is smaller than the window: lay it out for a desktop screen first.
    form.CFG.STATIC_SCREENMODE = 2;
    form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form.LayoutMainWindow(false, false);
    // Asserts that the label is the topmost widget at its own centre, so the mouse click below
    // reaches the label and not a widget laid over it.
    ASSERT_EQ(form.childAt(tag->mapTo(&form, tag->rect().center())), tag);
    QTest::mouseClick(tag, Qt::LeftButton);
  }
  // Counts the non-noise records by walking the ring from tail to head, wrapping to 0 after
  // StrikeRingLastIndex; equal tail and head means an empty ring.
  int Strikes() const {
    int n = 0;
    for (int i = form.StrikeRingTail; i != form.StrikeRingHead; i = i >= form.StrikeRingLastIndex ? 0 : i + 1)
      if (!IsNoiseRecord(form.StrikeRing[i])) ++n;
    return n;
  }
};

// The detector and its device are chosen in the dialog alone: no settings file is edited by hand.
TEST(ConfigInMainWindow, SerialDetectorChosenInTheDialogConnectsWithoutARestart) {
  auto home = zvtest::MakeTempDir("cfgwin");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  zvtest::PseudoTerminal detector;
  RunningWindow w(home, clock);
  // The run starts with type 1 and the receiver off, so any connection seen later comes from the
  // dialog and the click.
  ASSERT_EQ(w.form.CFG.DetectorType, 1u);
  ASSERT_FALSE(w.form.ReceiverEnabled);

  w.form.ShowConfigPage("tsHardware");
  ASSERT_TRUE(w.dialog.isVisible());
  ASSERT_EQ(w.dialog.pcConfig->currentWidget(), w.dialog.tsHardware);
  // Index 2 selects the serial detector, which enables the port and device lists.
  w.dialog.cbDetectorType->setCurrentIndex(2);
  ASSERT_TRUE(w.dialog.cbCommPort->isEnabled());
  ASSERT_TRUE(w.dialog.cbCommDevice->isEnabled());
  // Port index 3 is stored one-based as ComPort 4; its device shows /dev/ttyS3 until the
  // pseudo-terminal path is typed in.
  w.dialog.cbCommPort->setCurrentIndex(3);
  EXPECT_EQ(w.dialog.cbCommDevice->currentText(), "/dev/ttyS3");
  ConfigFixture::Type(w.dialog.cbCommDevice->lineEdit(), QString::fromStdString(detector.Path()));
  EXPECT_EQ(w.form.CFG.DetectorType, 2u);
  EXPECT_EQ(w.form.CFG.ComPort, 4u);
  EXPECT_EQ(w.form.ComDevicePath(4), detector.Path());
  EXPECT_FALSE(w.form.ReceiverEnabled) << "nothing reconnects by itself";

  // The click enables the receiver on the port just chosen, without a restart.
  w.ClickReceiver();
  ASSERT_TRUE(w.form.ReceiverEnabled);
  w.form.NoiseRangingAssist = 0.0;
  // One strike sentence with a bearing of 45.5 is sent from the detector side.
  detector.Send("$WIMLI,1,10,45.5\r\n");
  // Up to 400 ticks, each 15 ms of fake time plus 1 ms of real sleep so the pseudo-terminal can
  // deliver, stopping as soon as a strike is in the ring.
  for (int tick = 0; tick < 400 && w.Strikes() == 0; ++tick) {
    clock.AdvanceMs(15);
    w.form.MainTick();
    usleep(1000);
  }
  ASSERT_EQ(w.Strikes(), 1);
  EXPECT_EQ(w.form.StrikeRing[w.form.LastStrikeIndex()].BearingMeasured, 45.5);
  EXPECT_TRUE(w.form.ReceiverPresent);
  EXPECT_TRUE(w.form.messages.empty());
  // The squelch now goes to the connected detector as the user moves it.
  detector.Received();
  w.dialog.scMinsig->setValue(4);
  EXPECT_NE(detector.Received().find("SQ4"), std::string::npos);
}

// The inner block ends the first window, whose destructor saves the configuration; the second
// window starts from the same home directory and store.
TEST(ConfigInMainWindow, SettingsWrittenAtCloseComeBackAtTheNextStart) {
  auto home = zvtest::MakeTempDir("cfgrestart");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  {
    RunningWindow w(home, clock);
    w.form.ShowConfigPage("tsLocal");
    // A comma is accepted as the decimal separator: "60,25" is stored as 60.25 and shown back with
    // a point.
    ConfigFixture::Type(w.dialog.edLat, "60,25");
    // "+2" is stored as 2.0 and shown back as "+2.0".
    ConfigFixture::Type(w.dialog.edUTCOffset, "+2");
    w.dialog.pcConfig->setCurrentIndex(TfrmConfig::tsHardwarePage);
    w.dialog.scMinsig->setValue(9);
    w.dialog.pcConfig->setCurrentIndex(TfrmConfig::tsOverlayPage);
    // Index 2 of the units list is stored as DistanceUnits 2 and shown as "nm".
    w.dialog.cbUnits->setCurrentIndex(2);
    w.dialog.pcConfig->setCurrentIndex(TfrmConfig::tsProcessPage);
    ConfigFixture::Click(w.dialog.cbShowNoise);
    ConfigFixture::Click(w.dialog.BitBtn1);
  }  // the window shuts down and saves the configuration file
  RunningWindow next(home, clock);
  EXPECT_EQ(next.form.Latitude, 60.25);
  EXPECT_EQ(next.form.UTCOffset, 2.0);
  EXPECT_TRUE(next.form.SRGShowNoise);
  EXPECT_EQ(next.form.CFG.Squelch, 9u);
  EXPECT_EQ(next.form.CFG.DistanceUnits, 2u);
  next.form.ShowConfigPage("tsLocal");
  EXPECT_EQ(next.dialog.edLat->text(), "60.25");
  EXPECT_EQ(next.dialog.edUTCOffset->text(), "+2.0");
  EXPECT_EQ(next.dialog.scMinsig->value(), 9);
  EXPECT_EQ(next.dialog.cbUnits->currentText(), "nm");
}

}  // namespace

namespace {

// Each sheet name passed to ShowConfigPage must open the dialog on the matching page.
TEST(ConfigInMainWindow, MenuItemsOpenTheirPagesAndKeepTheBoxesInLine) {
  auto home = zvtest::MakeTempDir("cfgmenu");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RunningWindow w(home, clock);
  const struct {
    const char* sheet;
    QWidget* page;
  } pages[] = {{"tsOverlay", w.dialog.tsOverlay}, {"tsHardware", w.dialog.tsHardware},
               {"tsProcess", w.dialog.tsProcess}, {"tsSymbols", w.dialog.tsSymbols},
               {"tsLocal", w.dialog.tsLocal}};
  for (const auto& p : pages) {
    w.form.ShowConfigPage(p.sheet);
    EXPECT_TRUE(w.dialog.isVisible());
    EXPECT_EQ(w.dialog.pcConfig->currentWidget(), p.page) << p.sheet;
  }
  ASSERT_TRUE(w.form.LiveGraph);
  const bool smooth = w.form.SRGSmooth;
  // Each menu handler flips its setting, and the matching box follows while the dialog is open,
  // without a reshow.
  w.form.Smoothing1Click();
  EXPECT_NE(w.form.SRGSmooth, smooth);
  EXPECT_EQ(w.dialog.cbSmooth->isChecked(), w.form.SRGSmooth);
  w.form.Stack1Click();
  EXPECT_EQ(w.dialog.cbGraphmode->isChecked(), w.form.SRGStacked);
  w.form.Uncorrelated1Click();
  // The ignore-uncorrelated notification is called after the menu handler, and the box must then
  // match CFG.IgnoreUncorrelated.
  w.form.ConfigIgnoreUncorrelatedChanged();
  EXPECT_EQ(w.dialog.cbNoUncorrelated->isChecked(), w.form.CFG.IgnoreUncorrelated != 0);
}

}  // namespace
