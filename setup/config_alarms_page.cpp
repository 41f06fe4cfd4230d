// "Alarms": close-storm, severe-storm and severe-cell alarms, their repeats, and the strike beep's range.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "setup/config_form.h"
#include "setup/config_widgets.h"

// Builds five group boxes of one grid row each, then wires every control to write its setting at
// once. The Load and Update methods fill the controls with signals blocked wherever a write-back
// would resend settings to the detector.
QWidget* TfrmConfig::BuildAlarmsPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* close = MakeGroup("Close storm", g);
  // The close range is shown in the current distance unit. UpdateCloseAlarmControls replaces the
  // 10..600 given here with the same range scaled by UnitFactor.
  udCAlarm = MakeUpDown("udCAlarm", 10, 600, 10);
  lbRange = MakeLabel("lbRange", "Range (km)");
  cbCActive = MakeCheck("cbCActive", "Armed");
  cbCDraw = MakeCheck("cbCDraw", "Visible", "Show the alarm range on map using special distance ring");
  cbSingleStrike = MakeCheck("cbSingleStrike", "Strike ");
  g->addWidget(lbRange, 0, 0);
  g->addWidget(udCAlarm, 0, 1);
  g->addWidget(cbCActive, 0, 2);
  g->addWidget(cbCDraw, 0, 3);
  g->addWidget(cbSingleStrike, 0, 4);
  column->addWidget(close);

  QGroupBox* severe = MakeGroup("Severe storm", g);
  udSAlarm = MakeUpDown("udSAlarm", 10, 4000, 10);
  cbSActive = MakeCheck("cbSActive", "Armed");
  cbSDraw = MakeCheck("cbSDraw", "Visible", "Show limit in strike rate graph");
  g->addWidget(new QLabel("Strikes/min"), 0, 0);
  g->addWidget(udSAlarm, 0, 1);
  g->addWidget(cbSActive, 0, 2);
  g->addWidget(cbSDraw, 0, 3);
  column->addWidget(severe);

  QGroupBox* cell = MakeGroup("Severe cell", g);
  udDAlarm = MakeUpDown("udDAlarm", 10, 990, 10);
  cbDActive = MakeCheck("cbDActive", "Armed");
  g->addWidget(new QLabel("Strikes/min"), 0, 0);
  g->addWidget(udDAlarm, 0, 1);
  g->addWidget(cbDActive, 0, 2);
  column->addWidget(cell);

  QGroupBox* looping = MakeGroup("Alarm looping configuration", g);
  udLoop = MakeUpDown("udLoop", 1, 7, 1);
  udPause = MakeUpDown("udPause", 10, 480, 5);
  g->addWidget(new QLabel("Sound alarm"), 0, 0);
  g->addWidget(udLoop, 0, 1);
  g->addWidget(new QLabel("times then pause for "), 0, 2);
  g->addWidget(udPause, 0, 3);
  g->addWidget(new QLabel("seconds"), 0, 4);
  column->addWidget(looping);

  QGroupBox* beep = MakeGroup("Strike alert sound", g);
  udBeepRange = MakeUpDown("udBeepRange", 10, 1200, 10);
  lbBeepRangeUnits = MakeLabel("lbBeepRangeUnits", "km range");
  cbBeepRange = MakeCheck("cbBeepRange", "Enabled");
  g->addWidget(new QLabel("Inactive for storms outside "), 0, 0);
  g->addWidget(udBeepRange, 0, 1);
  g->addWidget(lbBeepRangeUnits, 0, 2);
  g->addWidget(cbBeepRange, 0, 3);
  column->addWidget(beep);
  column->addStretch(1);

  // The lambdas that only store a field write through c, the configuration record inside state_.
  // Those that also redraw or notify the detector go through state_.
  ConfigRecord& c = state_.CFG;
  connect(udCAlarm, &QSpinBox::valueChanged, this, [this](int p) {
    // The spin box shows display units while the record keeps the unscaled distance: with
    // UnitFactor 2, a value of 100 stores 50. Detector types 2 and 3 are then sent the change, and
    // the map is redrawn so that a visible alarm ring follows it.
    state_.CFG.CloseAlarmRange = static_cast<uint32_t>(RoundToInt(p / UnitFactor));
    if (state_.CFG.DetectorType == 2) state_.KX40SendCommand(3, 0);
    if (state_.CFG.DetectorType == 3) state_.TransferDetectorSettings(4, state_.CFG.CloseAlarmRange);
    state_.RefreshMap(true);
  });
  connect(cbCActive, &QCheckBox::toggled, this, [&c](bool on) { c.CloseAlarmArmed = on; });
  connect(cbCDraw, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.CloseAlarmVisible = on;
    state_.RefreshMap(true);
  });
  connect(cbSingleStrike, &QCheckBox::toggled, this, [this](bool on) { state_.CASingleStrikeEnabled = on; });
  connect(udSAlarm, &QSpinBox::valueChanged, this, [this](int p) {
    state_.CFG.SevereAlarmLevel = static_cast<uint32_t>(p);
    // SRGTransferAllSettings hands the new level to the strike-rate graph before detector types 2
    // and 3 are sent it.
    state_.SRGTransferAllSettings();
    if (state_.CFG.DetectorType == 2) state_.KX40SendCommand(4, 0);
    if (state_.CFG.DetectorType == 3) state_.TransferDetectorSettings(5, state_.CFG.SevereAlarmLevel);
  });
  connect(cbSActive, &QCheckBox::toggled, this, [&c](bool on) { c.SevereAlarmArmed = on; });
  connect(cbSDraw, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.SevereAlarmVisible = on;
    state_.SRGTransferAllSettings();
  });
  connect(udDAlarm, &QSpinBox::valueChanged, this, [&c](int p) { c.CellAlarmLevel = static_cast<uint32_t>(p); });
  connect(cbDActive, &QCheckBox::toggled, this, [&c](bool on) { c.CellAlarmArmed = on; });
  connect(udLoop, &QSpinBox::valueChanged, this, [&c](int p) { c.AlarmLoops = static_cast<uint32_t>(p); });
  connect(udPause, &QSpinBox::valueChanged, this, [&c](int p) { c.AlarmPause = static_cast<uint32_t>(p); });
  connect(udBeepRange, &QSpinBox::valueChanged, this,
          [this](int p) { state_.StrikeBeepRange = RoundToInt(p / UnitFactor); });
  connect(cbBeepRange, &QCheckBox::toggled, this, [this](bool on) { state_.StrikeBeepRangeEnabled = on; });
  return page;
}

// Reloads the unit and both distance controls each time the page is opened, because the unit can
// be changed on another page while the dialog stays open.
void TfrmConfig::tsAlarmsShow() {
  UpdateUnits();
  UpdateCloseAlarmControls();
  UpdateBeepRangeControls();
}

void TfrmConfig::UpdateCloseAlarmControls() {
  // Blocked so that rescaling does not run the valueChanged handler, which would round the value
  // again, send it to the detector and redraw the map.
  QSignalBlocker quiet(udCAlarm);
  // The range and the value scale together: with UnitFactor 2 the limits become 20..1200 and a
  // stored 100 shows as 200.
  udCAlarm->setRange(RoundToInt(10 * UnitFactor), RoundToInt(600 * UnitFactor));
  udCAlarm->setValue(RoundToInt(state_.CFG.CloseAlarmRange * UnitFactor));
  lbRange->setText(QString::fromStdString("Range (" + UnitName + ")"));
}

void TfrmConfig::UpdateBeepRangeControls() {
  {
    QSignalBlocker quiet(udBeepRange);
    udBeepRange->setRange(10, RoundToInt(1200 * UnitFactor));
    udBeepRange->setValue(RoundToInt(state_.StrikeBeepRange * UnitFactor));
  }
  lbBeepRangeUnits->setText(QString::fromStdString(UnitName + " range"));
  cbBeepRange->setChecked(state_.StrikeBeepRangeEnabled);
}

void TfrmConfig::LoadAlarmsPage() {
  UpdateCloseAlarmControls();
  UpdateBeepRangeControls();
  // Check boxes are set without blocking, so a change of state runs their handlers, which store
  // the value they were just loaded from.
  cbCActive->setChecked(state_.CFG.CloseAlarmArmed != 0);
  cbCDraw->setChecked(state_.CFG.CloseAlarmVisible != 0);
  cbSingleStrike->setChecked(state_.CASingleStrikeEnabled);
  cbSActive->setChecked(state_.CFG.SevereAlarmArmed != 0);
  cbSDraw->setChecked(state_.CFG.SevereAlarmVisible != 0);
  cbDActive->setChecked(state_.CFG.CellAlarmArmed != 0);
  const struct {
    QSpinBox* spin;
    uint32_t value;
  } quietLoads[] = {{udSAlarm, state_.CFG.SevereAlarmLevel},
                    {udDAlarm, state_.CFG.CellAlarmLevel},
                    {udLoop, state_.CFG.AlarmLoops},
                    {udPause, state_.CFG.AlarmPause}};
  for (const auto& load : quietLoads) {
    QSignalBlocker quiet(load.spin);
    // Values above one million are cut before the cast to int so that a large unsigned value
    // cannot turn negative. The spin box then clamps the value to its own range.
    load.spin->setValue(load.value > 1000000 ? 1000000 : static_cast<int>(load.value));
  }
}
