// "Map graphics": the overlay, the distance unit, the ring geometry and how long strikes stay shown.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"

namespace {

// AutoRange up-down position to kilometres: 1 → 25, 2 → 50, 3 → 100 ... 14 → 1200, 26 → 2400.
int32_t AutoZoomKm(int position) {
  // Linear at 100 km per step from position 3 up. Only positions 1 and 2 are special-cased,
  // because the formula gives -100 and 0 for them.
  int32_t km = position * 100 - 200;
  if (km == 0) return 50;
  if (km == -100) return 25;
  return km;
}

}  // namespace

QWidget* TfrmConfig::BuildMapGraphicsPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // Each MakeGroup call re-points g at its new group's grid.
  QGridLayout* g = nullptr;

  QGroupBox* overlay = MakeGroup("Map overlay settings", g);
  cbDRings = MakeCheck("cbDRings", "Draw distance rings");
  cbDLabels = MakeCheck("cbDLabels", "Draw distance ring labels");
  // Kept for its setting but never shown: it belongs to the group, which frees it.
  cbDLabels2 = MakeCheck("cbDLabels2", "Draw distance labels (south)");
  cbDLabels2->setParent(overlay);
  cbDLabels2->hide();
  cbALines = MakeCheck("cbALines", "Draw azimuth lines");
  cbCenterX = MakeCheck("cbCenterX", "Draw center cross");
  cbDrawPlaces = MakeCheck("cbDrawPlaces", "Draw place markers");
  g->addWidget(cbDRings, 0, 0);
  g->addWidget(cbDLabels, 1, 0);
  g->addWidget(cbALines, 2, 0);
  g->addWidget(cbCenterX, 3, 0);
  g->addWidget(cbDrawPlaces, 4, 0);
  edNumRings = MakeDigitEdit("edNumRings");
  edFirstRing = MakeDigitEdit("edFirstRing");
  edRingSpacing = MakeDigitEdit("edRingSpacing");
  cbUnits = MakeCombo("cbUnits", {"km", "mi", "nm"});
  g->addWidget(new QLabel("Number of rings"), 0, 1);
  g->addWidget(edNumRings, 0, 2);
  g->addWidget(new QLabel("First ring at"), 1, 1);
  g->addWidget(edFirstRing, 1, 2);
  g->addWidget(new QLabel("Ring spacing"), 2, 1);
  g->addWidget(edRingSpacing, 2, 2);
  g->addWidget(new QLabel("Distance units"), 3, 1);
  g->addWidget(cbUnits, 3, 2);
  column->addWidget(overlay);

  QGroupBox* presentation = MakeGroup("On-map strike presentation", g);
  cbNSFlag = MakeCheck("cbNSFlag", "Enabled");
  // 1..100 seconds, default 10; LoadMapGraphicsPage clamps the stored value to 100.
  scNSTime = MakeScroll("scNSTime", 1, 100, 10);
  scNSTime->setValue(10);
  lbNSTime = MakeLabel("lbNSTime", "");
  // 1..300 minutes; the handler stores it in seconds.
  scPTime = MakeScroll("scPTime", 1, 300, 10);
  lbPTime = MakeLabel("lbPTime", "");
  g->addWidget(lbNSTime, 0, 0);
  g->addWidget(cbNSFlag, 0, 1);
  g->addWidget(scNSTime, 1, 0, 1, 2);
  g->addWidget(lbPTime, 2, 0, 1, 2);
  g->addWidget(scPTime, 3, 0, 1, 2);
  column->addWidget(presentation);

  autoRangeGroup = MakeGroup("Map AutoRange settings", g);
  // Positions 1..26 feed AutoZoomKm. The defaults 1 and 14 stand for 25 km and 1200 km.
  udAutoZoomLo = MakeUpDown("udAutoZoomLo", 1, 26, 1);
  udAutoZoomLo->setValue(1);
  edAutoZoomLo = MakeEdit("edAutoZoomLo", true);
  udAutoZoomHi = MakeUpDown("udAutoZoomHi", 1, 26, 1);
  udAutoZoomHi->setValue(14);
  edAutoZoomHi = MakeEdit("edAutoZoomHi", true);
  cbxZoomRef = MakeCombo("cbxZoomRef", {"Close", "Distant"});
  cbAutoZoom = MakeCheck("cbAutoZoom", "Enabled");
  g->addWidget(new QLabel("Inner range"), 0, 0);
  g->addWidget(edAutoZoomLo, 0, 1);
  g->addWidget(udAutoZoomLo, 0, 2);
  g->addWidget(new QLabel("Outer range"), 1, 0);
  g->addWidget(edAutoZoomHi, 1, 1);
  g->addWidget(udAutoZoomHi, 1, 2);
  g->addWidget(new QLabel("Reference target"), 2, 0);
  g->addWidget(cbxZoomRef, 2, 1);
  g->addWidget(cbAutoZoom, 2, 2);
  column->addWidget(autoRangeGroup);
  column->addStretch(1);

  // Pairs each box with a ConfigRecord member pointer, so one loop connects all four. Each lambda
  // captures its own field, and the stored value is 0 or 1.
  const struct {
    QCheckBox* box;
    uint8_t ConfigRecord::*field;
  } overlayBoxes[] = {{cbDRings, &ConfigRecord::DrawRangeRings},
                      {cbDLabels, &ConfigRecord::DrawRingLabels},
                      {cbALines, &ConfigRecord::DrawAzimuthLines},
                      {cbCenterX, &ConfigRecord::DrawCenterCross}};
  for (const auto& b : overlayBoxes) {
    connect(b.box, &QCheckBox::toggled, this, [this, field = b.field](bool on) {
      state_.CFG.*field = on;
      OverlayRedraw();
    });
  }
  // Place markers are kept in DrawPlaceData rather than in CFG, so they cannot use the
  // member-pointer table.
  connect(cbDrawPlaces, &QCheckBox::toggled, this, [this](bool on) {
    state_.DrawPlaceData = on;
    OverlayRedraw();
  });
  connect(edNumRings, &QLineEdit::editingFinished, this, [this] { edNumRingsExit(); });
  // The setting is passed by reference, so edRingDistanceExit writes straight into the state
  // field.
  connect(edFirstRing, &QLineEdit::editingFinished, this,
          [this] { edRingDistanceExit(edFirstRing, state_.FirstRingDistance); });
  connect(edRingSpacing, &QLineEdit::editingFinished, this,
          [this] { edRingDistanceExit(edRingSpacing, state_.RangeRingSpacing); });
  connect(cbUnits, &QComboBox::currentIndexChanged, this, [this](int i) { cbUnitsChange(i); });
  connect(cbNSFlag, &QCheckBox::toggled, this, [this](bool on) { state_.CFG.NewStrikeFlag = on; });
  connect(scNSTime, &QScrollBar::valueChanged, this, [this](int n) {
    state_.CFG.NewStrikePersistence = static_cast<uint32_t>(n);
    lbNSTime->setText(QString("New strike persistance [%1] sec").arg(n));
  });
  connect(scPTime, &QScrollBar::valueChanged, this, [this](int n) {
    // Minutes become seconds; for example, 5 stores 300.
    state_.CFG.StrikePersistence = static_cast<uint32_t>(n) * 60;
    lbPTime->setText(QString("Strike persistance [%1] min").arg(n));
  });
  // Both spins share one handler, which is told which side changed so it knows which bound to
  // keep.
  connect(udAutoZoomLo, &QSpinBox::valueChanged, this, [this] { udAutoZoomClick(true); });
  connect(udAutoZoomHi, &QSpinBox::valueChanged, this, [this] { udAutoZoomClick(false); });
  connect(cbxZoomRef, &QComboBox::currentIndexChanged, this, [this](int i) { state_.AutoZoomType = i; });
  connect(cbAutoZoom, &QCheckBox::toggled, this, [this](bool on) {
    state_.AutoZoomOn = on;
    // The scale tag is looked up by object name, and nothing happens without a main window or a
    // matching label.
    if (mainWindow_)
      if (auto* tag = mainWindow_->findChild<QLabel*>("lbMapScaleTag")) tag->setText(on ? "AutoRange" : "Range");
  });
  return page;
}

void TfrmConfig::LoadMapGraphicsPage() {
  const RegistrySettings& r = state_;
  const ConfigRecord& c = state_.CFG;
  cbNSFlag->setChecked(c.NewStrikeFlag != 0);
  // Clamped to the scroll bar's maximum of 100.
  scNSTime->setValue(static_cast<int>(c.NewStrikePersistence > 100 ? 100 : c.NewStrikePersistence));
  lbNSTime->setText(QString("New strike persistance [%1] seconds").arg(scNSTime->value()));
  // Whole minutes by integer division; for example, 150 s shows as 2.
  uint32_t minutes = c.StrikePersistence / 60;
  scPTime->setValue(static_cast<int>(minutes > 300 ? 300 : minutes));
  lbPTime->setText(QString("Strike persistance [%1] minutes").arg(scPTime->value()));
  cbDRings->setChecked(c.DrawRangeRings != 0);
  cbDLabels->setChecked(c.DrawRingLabels != 0);
  cbALines->setChecked(c.DrawAzimuthLines != 0);
  cbCenterX->setChecked(c.DrawCenterCross != 0);
  {
    // Blocked so loading does not run cbUnitsChange and its redraws. A stored unit above 2 leaves
    // no selection.
    QSignalBlocker quiet(cbUnits);
    cbUnits->setCurrentIndex(c.DistanceUnits <= 2 ? static_cast<int>(c.DistanceUnits) : -1);
  }
  edNumRings->setText(QString::number(r.NumRangeRings));
  // Ring distances are held in kilometres and shown multiplied by UnitFactor.
  edFirstRing->setText(QString::number(RoundToInt(r.FirstRingDistance * UnitFactor)));
  edRingSpacing->setText(QString::number(RoundToInt(r.RangeRingSpacing * UnitFactor)));
}

void TfrmConfig::edNumRingsExit() {
  std::optional<int32_t> n = ParseIntegerText(edNumRings->text().toStdString());
  // Rejects a failed parse and anything outside 0..40, then puts the stored count back.
  if (!n || *n < 0 || *n > 40) {
    ShowError("Invalid value, allowed range is 0 to 40");
    edNumRings->setText(QString::number(state_.NumRangeRings));
    return;
  }
  state_.NumRangeRings = *n;
  OverlayRedraw();
}

void TfrmConfig::edRingDistanceExit(QLineEdit* edit, int32_t& setting) {
  // Accepts any number, not only integers; the result is rounded to kilometres after dividing by
  // UnitFactor. On a parse failure the stored distance is shown again and nothing changes.
  std::optional<double> v = ParseNumberText(edit->text().toStdString());
  if (!v) {
    ShowError("Invalid integer value");
    edit->setText(QString::number(RoundToInt(setting * UnitFactor)));
    return;
  }
  setting = RoundToInt(*v / UnitFactor);  // whole kilometres, saturated
  OverlayRedraw();
}

void TfrmConfig::cbUnitsChange(int index) {
  // -1 comes from a cleared combo and is ignored.
  if (index < 0) return;
  state_.CFG.DistanceUnits = static_cast<uint32_t>(index);
  OverlayRedraw();
  UpdateUnits();
  // Every distance text below is rebuilt after UpdateUnits, so each uses the UnitFactor and
  // UnitName that hold after it.
  udNiteBoundsClick();
  // Both calls re-store both AutoRange bounds and rewrite their texts in the new unit.
  udAutoZoomClick(true);
  udAutoZoomClick(false);
  edFirstRing->setText(QString::number(RoundToInt(state_.FirstRingDistance * UnitFactor)));
  edRingSpacing->setText(QString::number(RoundToInt(state_.RangeRingSpacing * UnitFactor)));
}

void TfrmConfig::udAutoZoomClick(bool inner) {
  // The inner range stays below the outer one.
  if (inner && udAutoZoomLo->value() >= udAutoZoomHi->value()) {
    QSignalBlocker quiet(udAutoZoomLo);
    udAutoZoomLo->setValue(udAutoZoomHi->value() - 1);
  }
  if (!inner && udAutoZoomHi->value() <= udAutoZoomLo->value()) {
    QSignalBlocker quiet(udAutoZoomHi);
    udAutoZoomHi->setValue(udAutoZoomLo->value() + 1);
  }
  QSpinBox* spin = inner ? udAutoZoomLo : udAutoZoomHi;
  // The bound is stored in kilometres, and the edit shows it converted by UnitFactor with UnitName
  // appended.
  int32_t km = AutoZoomKm(spin->value());
  (inner ? state_.AutoZoomMin : state_.AutoZoomMax) = km;
  (inner ? edAutoZoomLo : edAutoZoomHi)
      ->setText(QString::fromStdString(std::to_string(RoundToInt(km * UnitFactor)) + " " + UnitName));
}
