// The Hardware and Alarms pages: each control's setting, the detector commands and the type change.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "core/status_panel.h"
#include "display/canvas.h"
#include "display/main_form.h"
#include "tests/setup/config_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace {

using zvtest::ConfigFixture;

TEST(ConfigHardware, ControlsWriteTheirSettings) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  struct Case {
    QCheckBox* box;
    std::function<bool()> setting;
  } boxes[] = {
      {d.cbAutoConnect, [&] { return f.s.CFG.AutoConnect != 0; }},
      {d.cbPEC, [&] { return f.s.PhaseErrorCheck; }},
      {d.cbDiscANoise, [&] { return f.s.DiscardArtificialNoise; }},
  };
  // Each box is clicked twice, so its setting must flip and then return to what it was.
  for (auto& c : boxes) {
    bool before = c.setting();
    ConfigFixture::Click(c.box);
    EXPECT_NE(c.setting(), before) << c.box->objectName().toStdString();
    ConfigFixture::Click(c.box);
    EXPECT_EQ(c.setting(), before) << c.box->objectName().toStdString();
  }
  const struct {
    int selection;
    uint32_t sensitivity;
  } sensitivities[] = {{0, 15}, {1, 30}, {2, 45}, {3, 60}, {4, 75}, {-1, 45}};
  for (const auto& c : sensitivities) {
    // The list first moves to another item so that the next setCurrentIndex is a real change and
    // emits its signal: for −1 it moves to 4 first, otherwise to the next index.
    d.cbFCheck->setCurrentIndex(c.selection == -1 ? 4 : (c.selection + 1) % 5);
    d.cbFCheck->setCurrentIndex(c.selection);
    EXPECT_EQ(f.s.CFG.NoiseSensitivity, c.sensitivity) << c.selection;
  }
  // Loading goes the other way: 75 selects "Very high".
  f.s.CFG.NoiseSensitivity = 75;
  f.Reshow(TfrmConfig::tsHardwarePage);
  EXPECT_EQ(d.cbFCheck->currentText(), "Very high");
}

// The alignment is the bar position minus 90. The label gives it signed, with a compass bearing in
// brackets that wraps into 1–360: −90 shows 270, −15 shows 345 and 0 shows 360. With the swap,
// XYSwap is 180 and the label reads SOUTH at 180.
TEST(ConfigHardware, AlignmentAndSwapWriteTheOffsetsAndTheLabel) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  const struct {
    int position;
    bool swap;
    int32_t alignment;
    const char* label;
  } cases[] = {
      {0, false, -90, "NORTH -90 degrees [270\u00B0]"},  {180, false, 90, "NORTH +90 degrees [090\u00B0]"},
      {105, false, 15, "NORTH +15 degrees [015\u00B0]"}, {75, false, -15, "NORTH -15 degrees [345\u00B0]"},
      {90, false, 0, "NORTH  [360\u00B0]"},              {90, true, 0, "SOUTH  [180\u00B0]"},
  };
  for (const auto& c : cases) {
    d.sbAlign->setValue(c.position);
    // The box is clicked only when its state differs, so the swap is turned on only for the last
    // case.
    if (d.cbXYSwap->isChecked() != c.swap) ConfigFixture::Click(d.cbXYSwap);
    EXPECT_EQ(f.s.CFG.AntennaAlignment, c.alignment);
    EXPECT_EQ(f.s.CFG.XYSwap, c.swap ? 180u : 0u);
    EXPECT_EQ(d.lbAlign->text().toStdString(), c.label);
  }
  // The plotted bearing turns with the swap.
  EXPECT_DOUBLE_EQ(f.s.RotateBearing(10.0), 190.0);
}

// "COM1".."COM8" keep their meaning; the device list beside them shows and sets the device of the
// selected port, from the devices present or typed in.
TEST(ConfigHardware, ComPortListAndTheDeviceOfTheSelectedPort) {
  ConfigFixture f;
  // COM3 is mapped to /dev/ttyUSB0 in the store; COM1 shows /dev/ttyS0, as nothing maps it.
  f.registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", "/dev/ttyUSB0");
  f.s.CFG.DetectorType = 2;
  f.s.CFG.ComPort = 1;
  int listed = 0;
  // The counter shows when the device lister is called: not at the show, and once when the popup
  // opens.
  f.dialog->serialDevices = [&listed] {
    ++listed;
    return std::vector<std::string>{"/dev/ttyS1", "/dev/ttyUSB0", "/dev/serial/by-id/usb-Adapter-if00"};
  };
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  ASSERT_EQ(d.cbCommPort->count(), 8);
  EXPECT_EQ(d.cbCommPort->itemText(0), "COM1");
  EXPECT_EQ(d.cbCommPort->itemText(7), "COM8");
  EXPECT_TRUE(d.cbCommPort->isEnabled());
  EXPECT_TRUE(d.cbCommDevice->isEnabled());
  EXPECT_TRUE(d.cbCommDevice->isEditable());
  EXPECT_EQ(d.cbCommDevice->currentText(), "/dev/ttyS0");
  EXPECT_EQ(listed, 0) << "nothing is probed until the list opens";
  // Index 2 is COM3, stored one-based as 3, and the device list shows the device mapped to it.
  d.cbCommPort->setCurrentIndex(2);
  EXPECT_EQ(f.s.CFG.ComPort, 3u);
  EXPECT_EQ(d.cbCommDevice->currentText(), "/dev/ttyUSB0");

  d.cbCommDevice->showPopup();
  EXPECT_EQ(listed, 1);
  ASSERT_EQ(d.cbCommDevice->count(), 3);
  EXPECT_EQ(d.cbCommDevice->currentText(), "/dev/ttyUSB0") << "opening the list keeps the port's device";
  d.cbCommDevice->hidePopup();
  // Choosing a listed device changes only the path of the selected port.
  emit d.cbCommDevice->textActivated("/dev/serial/by-id/usb-Adapter-if00");
  EXPECT_EQ(f.s.ComDevicePath(3), "/dev/serial/by-id/usb-Adapter-if00");
  EXPECT_EQ(f.s.CFG.ComPort, 3u) << "the record keeps its port number";
  ConfigFixture::Type(d.cbCommDevice->lineEdit(), "/tmp/my-detector");
  EXPECT_EQ(f.s.ComDevicePath(3), "/tmp/my-detector");
  EXPECT_EQ(f.s.ComDevicePath(1), "/dev/ttyS0") << "other ports keep theirs";
  d.cbCommPort->setCurrentIndex(0);
  EXPECT_EQ(d.cbCommDevice->currentText(), "/dev/ttyS0");
}

// With the ISA type, Button1 applies the edit, read as hex and limited to 0100–03FC. A rejected
// text keeps the stored address, writes it back as four hex digits and turns the edit red; an
// accepted one turns it black. Lower-case "3fc" is accepted, while nine F digits are refused as
// not a number.
TEST(ConfigHardware, PortAddressIsReadAsHexAndRangeChecked) {
  ConfigFixture f;
  f.s.CFG.DetectorType = 0;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  const struct {
    const char* text;
    uint32_t stored;
    const char* message;
  } cases[] = {
      {"0300", 0x300, nullptr},
      {"", 0x300, "Invalid hexadecimal number"},
      {"FFFF", 0x300, "Invalid port address, allowed range is 0100 to 03FC"},
      {"00FF", 0x300, "Invalid port address, allowed range is 0100 to 03FC"},
      {"3FD", 0x300, "Invalid port address, allowed range is 0100 to 03FC"},
      {"0100", 0x100, nullptr},
      {"3fc", 0x3FC, nullptr},
      {"FFFFFFFFF", 0x3FC, "Invalid hexadecimal number"},
  };
  for (const auto& c : cases) {
    f.s.messages.clear();
    d.edHexPortAdr->setText(c.text);
    ConfigFixture::Click(d.Button1);
    EXPECT_EQ(f.s.CFG.IsaPortAddress, c.stored) << c.text;
    if (c.message) {
      ASSERT_EQ(f.s.messages.size(), 1u) << c.text;
      EXPECT_EQ(f.s.messages[0], c.message);
      EXPECT_EQ(d.edHexPortAdr->text().toStdString(), f.s.CFG.IsaPortAddress == 0x300 ? "0300" : "03FC");
      EXPECT_TRUE(d.edHexPortAdr->styleSheet().contains("rgb(255,0,0)"));
    } else {
      EXPECT_TRUE(f.s.messages.empty()) << c.text;
      EXPECT_TRUE(d.edHexPortAdr->styleSheet().contains("black"));
    }
  }
}

// A serial detector on a pseudo-terminal, connected through the state.
struct ConnectedSerial : ConfigFixture {
  zvtest::PseudoTerminal detector;
  // Maps COM3 to the pseudo-terminal, connects, and has the detector answer with a status
  // sentence, polling up to 20 times until ReceiverPresent. The last poll and Received() then
  // drain what was sent at contact, so each test sees only its own commands.
  ConnectedSerial() {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", detector.Path());
    s.CFG.DetectorType = 2;
    s.CFG.ComPort = 3;
    s.ConnectReceiver();
    detector.Send("$WIMST,0,0,0,0,90\r\n");
    for (int i = 0; i < 20 && !s.ReceiverPresent; ++i) s.KX40Poll(), usleep(500);
    EXPECT_TRUE(s.ReceiverPresent);
    s.KX40Poll();
    detector.Received();  // the settings sent at contact
  }
};

// Each command reaches the detector as one line between CR LF pairs. In miles the close alarm runs
// from 6 to 375: 32 mi is stored as 51 km and 31 mi as 50 km, while the detector is sent the miles
// as shown.
TEST(ConfigHardware, SquelchAndAlarmLevelsReachTheSerialDetector) {
  ConnectedSerial f;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  d.scMinsig->setValue(7);
  EXPECT_EQ(f.s.CFG.Squelch, 7u);
  EXPECT_EQ(d.lbSquelch->text(), " [7]");
  EXPECT_EQ(f.detector.Received(), "\r\nSQ7\r\n");
  f.s.CFG.DistanceUnits = 1;
  f.dialog->ShowPage(TfrmConfig::tsAlarmsPage);
  EXPECT_EQ(d.udCAlarm->minimum(), 6);
  EXPECT_EQ(d.udCAlarm->maximum(), 375);
  EXPECT_EQ(d.lbRange->text(), "Range (mi)");
  d.udCAlarm->setValue(32);
  EXPECT_EQ(f.s.CFG.CloseAlarmRange, 51u);
  d.udCAlarm->setValue(31);
  EXPECT_EQ(f.s.CFG.CloseAlarmRange, 50u);
  EXPECT_EQ(f.detector.Received(), "\r\nCA32\r\n\r\nCA31\r\n");
  EXPECT_TRUE(f.s.Called("RefreshMap(overlay)"));
  d.udSAlarm->setValue(1000);
  EXPECT_EQ(f.s.CFG.SevereAlarmLevel, 1000u);
  EXPECT_EQ(f.detector.Received(), "\r\nSA1000\r\n");
  EXPECT_TRUE(f.s.Called("SRGTransferAllSettings"));
}

// Type 3 has no connection here, so the squelch is stored and nothing in the main window is
// called.
TEST(ConfigHardware, SquelchWithoutADetectorChangesOnlyTheSetting) {
  ConfigFixture f;
  f.s.CFG.DetectorType = 3;
  f.Show(TfrmConfig::tsHardwarePage);
  f.dialog->scMinsig->setValue(12);
  EXPECT_EQ(f.s.CFG.Squelch, 12u);
  EXPECT_TRUE(f.s.calls.empty());
}

// Two shows of the hardware page must leave the receiver enabled and present, with no connect
// toggle recorded.
TEST(ConfigHardware, ShowingTheDialogNeverDisconnects) {
  ConnectedSerial f;
  f.Show(TfrmConfig::tsHardwarePage);
  f.Reshow(TfrmConfig::tsHardwarePage);
  EXPECT_TRUE(f.s.ReceiverEnabled);
  EXPECT_TRUE(f.s.ReceiverPresent);
  EXPECT_FALSE(f.s.Called("ConnectReceiver(type 2)"));
}

TEST(ConfigHardware, TypeChangeDisconnectsFirstAndNothingReconnects) {
  ConnectedSerial f;
  f.s.CGRanging = true;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  // The type change runs the receiver toggle once with the old type 2, then updates the status
  // title and the distribution frame, in that order.
  d.cbDetectorType->setCurrentIndex(1);  // PCI board
  // The toggle ran once, with the old type, and left no receiver that counts as present.
  ASSERT_EQ(f.s.calls.size(), 3u);
  EXPECT_EQ(f.s.calls[0], "ConnectReceiver(type 2)");
  EXPECT_EQ(f.s.calls[1], "UpdateStatFrameTitle");
  EXPECT_EQ(f.s.calls[2], "DistributionFrameRender");
  EXPECT_FALSE(f.s.ReceiverEnabled);
  EXPECT_FALSE(f.s.ReceiverPresent);
  EXPECT_FALSE(f.s.ComPortOpen);
  EXPECT_EQ(f.s.CFG.DetectorType, 1u);
  // Nothing reaches a library that was never loaded: the poll finds no receiver, commands are dropped.
  f.s.PciBusy = false;
  f.s.PollDetector();
  f.s.TransferDetectorSettings(0, 5);
  EXPECT_FALSE(f.s.PciDriverModule);
  EXPECT_FALSE(d.cbCommPort->isEnabled());
  EXPECT_FALSE(d.edHexPortAdr->isEnabled());
  // For type 1, ground-stroke ranging stays on, the KX-40 menu is hidden and stacked mode is
  // available again.
  EXPECT_TRUE(f.s.CGRanging);
  EXPECT_FALSE(f.menus.Item("KX40sets")->isVisible());
  EXPECT_TRUE(f.menus.Item("Stack1")->isEnabled());
}

// The real main window's receiver label once the dialog has changed a connected KX-40 for another
// detector that nobody has tried to connect yet.
TEST(ConfigHardware, ADetectorNeverTriedShowsDisabledAfterATypeChange) {
  // A local window that records message boxes instead of showing them, so the final check can
  // prove that none came up.
  struct Window : TForm1 {
    using TForm1::TForm1;
    int MessageBoxHook(const std::string& text, const std::string&, int) override {
      boxes.push_back(text);
      return kIdOk;
    }
    std::vector<std::string> boxes;
  };
  const auto home = zvtest::MakeTempDir("cfgtype");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{home / "zv.reg"};
  zvtest::PseudoTerminal detector;
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
  registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "COM3", detector.Path());
  Window form(clock, registry);
  // Only the home directory and the defaults are set up here, not StartUp, and the dialog is built
  // on this form.
  form.InitHomeDir();
  form.SetConfigDefaults();
  TfrmConfig dialog(form, &form);
  dialog.ShowPage(TfrmConfig::tsHardwarePage);
  QLabel* label = form.SideLabel("lbReceiver");
  ASSERT_NE(label, nullptr);
  auto shown = [&] {
    // The label is refreshed before each read, so its text and colour follow the current state.
    form.UpdateStatusPanel();  // the status pass of the main tick
    return StatusLabel{label->text().toStdString(), ColourOfRgb(label->palette().color(QPalette::WindowText).rgb())};
  };

  const struct {
    int type;
    const char* name;
  } cases[] = {{3, "KX-60"}, {1, "PCI board"}, {0, "ISA card"}};
  // Each round reconnects the serial detector on COM3 until it is present and the label shows
  // green "Enabled". It then switches to the case's type, which must show silver "Disabled".
  // Received() empties the pseudo-terminal before the next round.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.cbDetectorType->setCurrentIndex(2);
    dialog.cbCommPort->setCurrentIndex(2);  // COM3
    ASSERT_EQ(form.CFG.ComPort, 3u);
    form.ConnectReceiver();  // a click on "Receiver"
    detector.Send("$WIMST,0,0,0,0,90\r\n");
    for (int i = 0; i < 200 && !form.ReceiverPresent; ++i) form.KX40Poll(), usleep(500);
    ASSERT_EQ(shown(), (StatusLabel{"Enabled", kStatusGreen}));

    dialog.cbDetectorType->setCurrentIndex(c.type);
    EXPECT_EQ(form.CFG.DetectorType, static_cast<uint32_t>(c.type));
    EXPECT_EQ(shown(), (StatusLabel{"Disabled", kStatusSilver}));
    detector.Received();
  }
  EXPECT_TRUE(form.boxes.empty());
}

// With no receiver enabled, choosing the serial type disconnects nothing. Ground-stroke ranging,
// its negative variant and CG-only plotting are cleared, and their boxes are unchecked and
// disabled; the other listed options are disabled and stacked mode is disabled in the menu.
TEST(ConfigHardware, ChoosingTheSerialDetectorClearsGroundStrokeRanging) {
  ConfigFixture f;
  f.s.CGRanging = f.s.NegativeCGRanging = f.s.PlotCGonly = true;
  f.Show(TfrmConfig::tsHardwarePage);
  TfrmConfig& d = *f.dialog;
  d.cbDetectorType->setCurrentIndex(2);
  EXPECT_FALSE(f.s.Called("ConnectReceiver(type 1)")) << "no receiver was enabled";
  EXPECT_FALSE(f.s.CGRanging || f.s.NegativeCGRanging || f.s.PlotCGonly);
  for (QCheckBox* box : {d.cbCGRng, d.cbNegCGRng, d.cbCGPlot}) {
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(box->isEnabled());
  }
  for (QWidget* w : std::initializer_list<QWidget*>{d.cbUseDiff, d.cbGraphmode, d.cbFCheck, d.cbPEC, d.cbDiscANoise})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(d.cbCommPort->isEnabled());
  EXPECT_TRUE(f.s.Called("GpsFrameRender"));
  EXPECT_TRUE(f.s.Called("UpdatePeakRateText"));
  EXPECT_FALSE(f.menus.Item("Stack1")->isEnabled());
}

TEST(ConfigAlarms, ControlsWriteTheirSettings) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsAlarmsPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    QCheckBox* box;
    std::function<bool()> setting;
    const char* call;
  } boxes[] = {
      {d.cbCActive, [&] { return f.s.CFG.CloseAlarmArmed != 0; }, nullptr},
      {d.cbCDraw, [&] { return f.s.CFG.CloseAlarmVisible != 0; }, "RefreshMap(overlay)"},
      {d.cbSingleStrike, [&] { return f.s.CASingleStrikeEnabled; }, nullptr},
      {d.cbSActive, [&] { return f.s.CFG.SevereAlarmArmed != 0; }, nullptr},
      {d.cbSDraw, [&] { return f.s.CFG.SevereAlarmVisible != 0; }, "SRGTransferAllSettings"},
      {d.cbDActive, [&] { return f.s.CFG.CellAlarmArmed != 0; }, nullptr},
      {d.cbBeepRange, [&] { return f.s.StrikeBeepRangeEnabled; }, nullptr},
  };
  // A box with a call must trigger it; a box without one must record no call at all.
  for (const auto& c : boxes) {
    f.s.calls.clear();
    bool before = c.setting();
    ConfigFixture::Click(c.box);
    EXPECT_NE(c.setting(), before) << c.box->objectName().toStdString();
    if (c.call) { EXPECT_TRUE(f.s.Called(c.call)) << c.box->objectName().toStdString(); }
    if (!c.call) { EXPECT_TRUE(f.s.calls.empty()) << c.box->objectName().toStdString(); }
  }
  const struct {
    QSpinBox* spin;
    int value;
    std::function<int64_t()> setting;
    int64_t stored;
  } spins[] = {
      {d.udDAlarm, 500, [&] { return f.s.CFG.CellAlarmLevel; }, 500},
      {d.udLoop, 7, [&] { return f.s.CFG.AlarmLoops; }, 7},
      {d.udLoop, 9, [&] { return f.s.CFG.AlarmLoops; }, 7},  // held to the limit
      {d.udPause, 480, [&] { return f.s.CFG.AlarmPause; }, 480},
      {d.udBeepRange, 300, [&] { return f.s.StrikeBeepRange; }, 300},
  };
  // The spins are set in order; udLoop tops out at 7, so 9 keeps 7.
  for (const auto& c : spins) {
    c.spin->setValue(c.value);
    EXPECT_EQ(c.setting(), c.stored) << c.spin->objectName().toStdString();
  }
}

// Each box shows its own setting: with one of them set at a time, a show ticks that box alone.
TEST(ConfigAlarms, EachBoxShowsItsOwnSetting) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsAlarmsPage);
  TfrmConfig& d = *f.dialog;
  zvtest::ConfigState& s = f.s;
  const struct {
    QCheckBox* box;
    std::function<void(bool)> set;
  } boxes[] = {
      {d.cbCActive, [&](bool on) { s.CFG.CloseAlarmArmed = on; }},
      {d.cbCDraw, [&](bool on) { s.CFG.CloseAlarmVisible = on; }},
      {d.cbSingleStrike, [&](bool on) { s.CASingleStrikeEnabled = on; }},
      {d.cbSActive, [&](bool on) { s.CFG.SevereAlarmArmed = on; }},
      {d.cbSDraw, [&](bool on) { s.CFG.SevereAlarmVisible = on; }},
      {d.cbDActive, [&](bool on) { s.CFG.CellAlarmArmed = on; }},
      {d.cbBeepRange, [&](bool on) { s.StrikeBeepRangeEnabled = on; }},
  };
  for (const auto& lit : boxes) {
    // Entries are compared by address, so in each round exactly one setting is true and only its
    // box may be checked after the reshow.
    for (const auto& b : boxes) b.set(&b == &lit);
    f.Reshow(TfrmConfig::tsAlarmsPage);
    for (const auto& b : boxes)
      EXPECT_EQ(b.box->isChecked(), &b == &lit)
          << b.box->objectName().toStdString() << " with " << lit.box->objectName().toStdString() << " set";
  }
}

// With a close alarm of 50 km and a 1200 km beep limit: in miles the page shows 31 and 750, in
// nautical miles 27 and 650; unit 5 falls back to km.
TEST(ConfigAlarms, RangesShowInTheDisplayUnit) {
  ConfigFixture f;
  f.s.CFG.CloseAlarmRange = 50;
  f.s.StrikeBeepRange = 400;
  const struct {
    uint32_t units;
    int closeShown;
    int beepMax;
    const char* beepLabel;
  } cases[] = {{1, 31, 750, "mi range"}, {2, 27, 650, "nm range"}, {0, 50, 1200, "km range"}, {5, 50, 1200, "km range"}};
  for (const auto& c : cases) {
    f.s.CFG.DistanceUnits = c.units;
    f.Reshow(TfrmConfig::tsAlarmsPage);
    EXPECT_EQ(f.dialog->udCAlarm->value(), c.closeShown) << c.units;
    EXPECT_EQ(f.dialog->udBeepRange->maximum(), c.beepMax) << c.units;
    EXPECT_EQ(f.dialog->lbBeepRangeUnits->text().toStdString(), c.beepLabel);
  }
  f.s.CFG.DistanceUnits = 1;
  f.Reshow(TfrmConfig::tsAlarmsPage);
  f.dialog->udBeepRange->setValue(100);
  // 100 typed in miles is stored as 160 km.
  EXPECT_EQ(f.s.StrikeBeepRange, 160);
  EXPECT_TRUE(f.s.calls.empty()) << "loading ran no handler";
}

}  // namespace
