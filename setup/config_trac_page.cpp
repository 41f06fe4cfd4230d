// "TRAC settings": which strikes the map shows, the storm target's look, the close-storm coupling, the
// on-map identifiers and how long a track lives.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "display/canvas.h"
#include "display/symbol_renderer.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"

namespace {
// The side of both the preview label and its image. LoadTracPage centres the symbol at half of it,
// 32 by 32.
constexpr int kTracPreviewSize = 64;
}

QWidget* TfrmConfig::BuildTracPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* filter = MakeGroup("Thunderstorm Ranging Acquisition filter", g);
  cbPlotTargets = MakeCheck("cbPlotTargets", "Plot storm targets");
  cbPlotPath = MakeCheck("cbPlotPath", "Plot storm ground-tracks");
  // The hidden check boxes are still placed, connected and loaded like the visible ones.
  cbPlotPath->hide();
  cbPlotTraject = MakeCheck("cbPlotTraject", "Plot trajectory predictions");
  cbPlotTraject->hide();
  cbPlotTraject->setEnabled(false);
  cbNoUncorrelated = MakeCheck("cbNoUncorrelated", "Ignore uncorrelated strikes");
  cbNoStrikes = MakeCheck("cbNoStrikes", "Ignore all strikes");
  g->addWidget(cbPlotTargets, 0, 0);
  g->addWidget(cbNoUncorrelated, 1, 0);
  g->addWidget(cbNoStrikes, 2, 0);
  g->addWidget(cbPlotPath, 0, 1);
  g->addWidget(cbPlotTraject, 1, 1);
  column->addWidget(filter);

  QGroupBox* target = MakeGroup("TRAC Target symbol", g);
  cbShape = MakeCombo("cbShape", {"Diamond", "Box", "Circle"});
  udTSYMWidth = MakeUpDown("udTSYMWidth", 1, 5, 1);
  cbLineStyle = MakeCombo("cbLineStyle", {"DashDot", "Dotted", "Solid"});
  cbInt = MakeCombo("cbInt", {"Low", "Moderate", "Strong/Severe"});
  BitBtn3 = MakeButton("BitBtn3", "Color", "Select color");
  imgTPreview = MakeLabel("imgTPreview", "");
  imgTPreview->setFixedSize(kTracPreviewSize, kTracPreviewSize);
  tracPreviewImage = QImage(kTracPreviewSize, kTracPreviewSize, QImage::Format_RGB32);
  tracPreviewImage.fill(Qt::black);
  g->addWidget(cbShape, 0, 0);
  g->addWidget(new QLabel("Thickness"), 1, 0);
  g->addWidget(udTSYMWidth, 1, 1);
  g->addWidget(new QLabel("Linestyle"), 2, 0);
  g->addWidget(cbLineStyle, 2, 1);
  g->addWidget(new QLabel("Storm intensity"), 3, 0);
  g->addWidget(cbInt, 3, 1);
  g->addWidget(BitBtn3, 4, 0);
  g->addWidget(new QLabel("Preview"), 0, 2);
  g->addWidget(imgTPreview, 1, 2, 4, 1);
  column->addWidget(target);

  QGroupBox* coupling = MakeGroup("Close storm activity coupling", g);
  udCAngle = MakeUpDown("udCAngle", 0, 45, 1);
  udCLimit = MakeUpDown("udCLimit", 1, 400, 1);
  udCLimit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  udCLimit->setMaximumWidth(18);  // the up-down counts kilometres; its edit shows the display unit
  // Read-only. ShowCouplingRange fills it with udCLimit's kilometres converted by UnitFactor.
  edCLimit = MakeEdit("edCLimit", true);
  edCLimit->setMaximumWidth(50);
  lbCLimit = MakeLabel("lbCLimit", "Outer boundary (km)");
  g->addWidget(new QLabel("Angle (dgr) "), 0, 0);
  g->addWidget(udCAngle, 0, 1);
  g->addWidget(lbCLimit, 1, 0);
  auto* limitRow = new QHBoxLayout;
  limitRow->addWidget(edCLimit);
  limitRow->addWidget(udCLimit);
  g->addLayout(limitRow, 1, 1);
  column->addWidget(coupling);

  QGroupBox* persistence = MakeGroup("TRAC target persistance", g);
  cbxIdent = MakeCombo("cbxIdent", {"Off", "Single", "All"});
  btFlipTag = MakeButton("btFlipTag", "Flip");
  udLifetime = MakeUpDown("udLifetime", 5, 20, 1);
  g->addWidget(new QLabel("On-map ident"), 0, 0);
  g->addWidget(cbxIdent, 0, 1);
  g->addWidget(btFlipTag, 0, 2);
  g->addWidget(new QLabel("Track release time"), 1, 0);
  g->addWidget(udLifetime, 1, 1);
  g->addWidget(new QLabel("min"), 1, 2);
  column->addWidget(persistence);

  tracPopGroup = MakeGroup("TRAC info pop-up", g);
  udTracPop = MakeUpDown("udTracPop", 10, 60, 10);
  g->addWidget(new QLabel("Display"), 0, 0);
  g->addWidget(udTracPop, 0, 1);
  g->addWidget(new QLabel("secs"), 0, 2);
  column->addWidget(tracPopGroup);
  column->addStretch(1);

  // c names state_.CFG for the handlers that capture it instead of this.
  ConfigRecord& c = state_.CFG;
  // Filters that change which strikes are drawn call RefreshMap(true) so the map redraws at once.
  // The hidden trajectory option does not.
  connect(cbPlotTargets, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.PlotStormTargets = on;
    state_.RefreshMap(true);
  });
  connect(cbPlotPath, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.PlotGroundTracks = on;
    state_.RefreshMap(true);
  });
  connect(cbPlotTraject, &QCheckBox::toggled, this, [&c](bool on) { c.PlotTrajectories = on; });
  connect(cbNoUncorrelated, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.IgnoreUncorrelated = on;
    // Keeps the main menu's "Uncorrelated1" item in step with the check box.
    SetMainMenuItem("Uncorrelated1", -1, -1, on);
    state_.RefreshMap(true);
  });
  connect(cbNoStrikes, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.IgnoreAllStrikes = on;
    state_.RefreshMap(true);
  });
  connect(cbShape, &QComboBox::currentIndexChanged, this, [this](int i) {
    // A cleared combo reports -1. It is stored as 0 rather than cast to 4294967295.
    state_.CFG.TracShape = static_cast<uint32_t>(i < 0 ? 0 : i);
    DrawTracPreview();
  });
  connect(udTSYMWidth, &QSpinBox::valueChanged, this, [this](int p) {
    state_.CFG.TracLineWidth = static_cast<uint32_t>(p);
    cbLineStyle->setEnabled(p <= 1);  // wider pens draw solid lines only
    DrawTracPreview();
  });
  connect(cbLineStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
    // LineStyleOfSelection maps the combo index to the stored style. LoadTracPage maps it back
    // with LineStyleSelection.
    state_.CFG.TracLineStyle = LineStyleOfSelection(i);
    DrawTracPreview();
  });
  // The intensity is not stored. It only picks the colour slot that the preview and BitBtn3Click
  // use.
  connect(cbInt, &QComboBox::currentIndexChanged, this, [this] { DrawTracPreview(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(udCAngle, &QSpinBox::valueChanged, this, [&c](int p) { c.CouplingAngle = p; });
  // The arrows count kilometres, which are stored as they are; only the edit beside them shows the
  // converted unit.
  connect(udCLimit, &QSpinBox::valueChanged, this, [this](int p) {
    state_.CFG.CouplingRange = p;
    ShowCouplingRange();
  });
  connect(udTracPop, &QSpinBox::valueChanged, this, [this](int p) { state_.TRACInfoPopTime = p; });
  connect(cbxIdent, &QComboBox::currentIndexChanged, this,
          [&c](int i) { c.IdentMode = static_cast<uint32_t>(i < 0 ? 0 : i); });
  connect(btFlipTag, &QPushButton::clicked, this, [this] { btFlipTagClick(); });
  // Stored in seconds: 5–20 minutes becomes 300–1,200 s. LoadTracPage divides by 60 again.
  connect(udLifetime, &QSpinBox::valueChanged, this, [this](int p) { state_.TRACLifetime = p * 60; });
  return page;
}

void TfrmConfig::LoadTracPage() {
  const ConfigRecord& c = state_.CFG;
  // The preview centre must be set before the first DrawTracPreview.
  TracPreviewX = tracPreviewImage.width() / 2;
  TracPreviewY = tracPreviewImage.height() / 2;
  {
    // Blocked so that loading neither writes the values back nor redraws four times; a single
    // DrawTracPreview follows the block.
    QSignalBlocker quietShape(cbShape);
    QSignalBlocker quietWidth(udTSYMWidth);
    QSignalBlocker quietInt(cbInt);
    QSignalBlocker quietStyle(cbLineStyle);
    // A stored shape above 2 shows no selection. Because the handler is blocked, a stored 7 stays
    // 7.
    cbShape->setCurrentIndex(c.TracShape <= 2 ? static_cast<int>(c.TracShape) : -1);
    // Widths above 5 show as 5. A stored 0 is raised to 1 by the box's range, again without being
    // written back.
    udTSYMWidth->setValue(static_cast<int>(c.TracLineWidth > 5 ? 5 : c.TracLineWidth));
    // The enable rule is repeated here because the blocked width handler does not run.
    cbLineStyle->setEnabled(udTSYMWidth->value() <= 1);
    // Sets an intensity only when none is chosen, so the user's last choice survives a reload.
    if (cbInt->currentIndex() < 0) cbInt->setCurrentIndex(0);
    cbLineStyle->setCurrentIndex(LineStyleSelection(c.TracLineStyle));
  }
  DrawTracPreview();
  // toggled fires only on a change, so loading can call RefreshMap up to four times.
  cbPlotTargets->setChecked(c.PlotStormTargets != 0);
  cbPlotPath->setChecked(c.PlotGroundTracks != 0);
  cbPlotTraject->setChecked(c.PlotTrajectories != 0);
  cbNoUncorrelated->setChecked(c.IgnoreUncorrelated != 0);
  cbNoStrikes->setChecked(c.IgnoreAllStrikes != 0);
  tsTRACShow();
  // These blockers last until the function returns and cover the three settings below.
  QSignalBlocker quietPop(udTracPop);
  QSignalBlocker quietLife(udLifetime);
  QSignalBlocker quietIdent(cbxIdent);
  udTracPop->setValue(state_.TRACInfoPopTime);
  // Integer division: 450 s shows as 7 min. The blocker keeps the stored 450 from being rewritten
  // as 420.
  udLifetime->setValue(state_.TRACLifetime / 60);
  cbxIdent->setCurrentIndex(c.IdentMode <= 2 ? static_cast<int>(c.IdentMode) : -1);
}

void TfrmConfig::tsTRACShow() {
  // UpdateUnits runs first so that ShowCouplingRange uses the current UnitFactor and UnitName.
  UpdateUnits();
  QSignalBlocker quietAngle(udCAngle);
  QSignalBlocker quietLimit(udCLimit);
  // Truncated only for display. Because the boxes are blocked, a stored angle of 12.7 stays 12.7.
  udCAngle->setValue(TruncToInt(state_.CFG.CouplingAngle));
  udCLimit->setValue(TruncToInt(state_.CFG.CouplingRange));
  // Called directly because udCLimit's blocked handler, which would call it, does not run.
  ShowCouplingRange();
}

void TfrmConfig::ShowCouplingRange() {
  // For example, 100 km with a UnitFactor of 0.5 shows as 50.
  edCLimit->setText(QString::number(RoundToInt(udCLimit->value() * UnitFactor)));
  lbCLimit->setText(QString::fromStdString("Outer boundary (" + UnitName + ")"));
}

void TfrmConfig::DrawTracPreview() {
  // Cleared to black first, so no part of the previous symbol remains.
  tracPreviewImage.fill(Qt::black);
  {
    // The inner scope ends the canvas's life before the image is handed to ShowImage.
    Canvas canvas(tracPreviewImage);
    canvas.brush.style = BrushStyle::Clear;
    canvas.pen = CanvasPen{0x808080, 3, PenStyle::Solid, PenMode::Copy};
    canvas.Rectangle(1, 1, canvas.Width() - 1, canvas.Height() - 1);
    canvas.pen.style = PenStyle::Clear;
    renderTSymbol(&canvas, state_.CFG, TracPreviewX, TracPreviewY, cbInt->currentIndex());
  }
  ShowImage(imgTPreview, tracPreviewImage);
}

void TfrmConfig::BitBtn3Click() {
  uint32_t chosen = 0;
  int level = cbInt->currentIndex();
  // Intensities 0–2 go to TracColour slots 1–3. A cancelled dialog or a missing intensity leaves
  // every colour as it was.
  if (RunColourDialog(chosen) && level >= 0 && level <= 2) state_.CFG.TracColour[level + 1] = chosen;
  show();
  DrawTracPreview();
}

void TfrmConfig::btFlipTagClick() {
  // Any offset other than 100 becomes 100, and 100 becomes the map width minus 100. With an 800 px
  // map, the offset alternates between 100 and 700.
  state_.IdentTagOffset = state_.IdentTagOffset != 100 ? 100 : TruncToInt(state_.MapWidth - 100.0);
}
