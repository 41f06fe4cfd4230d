/*
 * Runs the map setup dialog over the main form: its boxes show paths and the reload interval held
 * by the main form, and each button hands the load or unload to the main form. Maps are named by
 * an id: the current range step for the custom map, -1 for the full range base map, -3 for the
 * medium one and -2 for the vector map. The boxes are filled each time the program shows the
 * dialog. The reload interval is checked whenever its box loses focus and again on close; an
 * invalid number keeps the dialog open.
 */
#include "display/maps_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>
#include <QHBoxLayout>
#include <algorithm>
#include <utility>

#include "core/distance_units.h"
#include "core/rounding.h"
#include "core/text_number.h"
#include "display/main_form.h"

namespace {

// Read-only, so a path changes only through the Load and Unload buttons.
QLineEdit* PathBox(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setMinimumWidth(320);
  return e;
}

QToolButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  return b;
}

}  // namespace

TfrmMaps::TfrmMaps(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("frmMaps");
  setWindowTitle("Map setup");
  setProperty(TForm1::kFollowsHints, true);
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  auto* g = new QGridLayout(this);
  lbZoomMap = new QLabel(this);
  lbZoomMap->setObjectName("lbZoomMap");
  edCustomMap = PathBox(this, "edCustomMap");
  edGen12Map = PathBox(this, "edGen12Map");
  edGen6Map = PathBox(this, "edGen6Map");
  edVectorMap = PathBox(this, "edVectorMap");
  sbLoadCMap = Button(this, "sbLoadCMap", "Load");
  sbUnloadCMap = Button(this, "sbUnloadCMap", "Unload");
  sbLoad12Map = Button(this, "sbLoad12Map", "Load");
  sbUnload12Map = Button(this, "sbUnload12Map", "Unload");
  sbLoad6Map = Button(this, "sbLoad6Map", "Load");
  sbUnload6Map = Button(this, "sbUnload6Map", "Unload");
  sbLoadVector = Button(this, "sbLoadVector", "Load");
  sbUnloadVector = Button(this, "sbUnloadVector", "Unload");
  cbReloadCust = new QCheckBox("Reload Custom map every", this);
  cbReloadCust->setObjectName("cbReloadCust");
  edReloadInterval = new QLineEdit(this);
  edReloadInterval->setObjectName("edReloadInterval");
  edReloadInterval->setMaximumWidth(60);

  int row = 0;
  // Each map takes two grid rows: its caption across all three columns, then path, Load and
  // Unload. After the four maps `row` is 8, where the reload line goes.
  auto addRow = [&](QWidget* caption, QLineEdit* box, QToolButton* load, QToolButton* unload) {
    g->addWidget(caption, row++, 0, 1, 3);
    g->addWidget(box, row, 0);
    g->addWidget(load, row, 1);
    g->addWidget(unload, row++, 2);
  };
  addRow(lbZoomMap, edCustomMap, sbLoadCMap, sbUnloadCMap);
  addRow(new QLabel("Base map full range  (stretched)", this), edGen12Map, sbLoad12Map, sbUnload12Map);
  addRow(new QLabel("Base map medium range (stretched)", this), edGen6Map, sbLoad6Map, sbUnload6Map);
  addRow(new QLabel("Vector map", this), edVectorMap, sbLoadVector, sbUnloadVector);
  auto* reload = new QHBoxLayout;
  reload->addWidget(cbReloadCust);
  reload->addWidget(edReloadInterval);
  reload->addWidget(new QLabel("minutes", this));
  reload->addStretch();
  g->addLayout(reload, row, 0, 1, 3);

  // The file dialog and every box that loading or removing a map opens sit over this dialog.
  connect(sbLoadCMap, &QToolButton::clicked, this, [this] {
    DialogOwnerScope own(form_, this);
    // The custom map goes to the slot of the current range step; the label and path shown depend
    // on that step, so they are refreshed after the load.
    form_.SelectMap(form_.RangeStepIndex);
    ShowMapAssignments();
  });
  connect(sbUnloadCMap, &QToolButton::clicked, this, [this] {
    DialogOwnerScope own(form_, this);
    form_.UnloadMap(form_.RangeStepIndex);
  });
  // The ids here match the ones ConfirmUnload passes for the same maps.
  for (auto [button, id] : {std::pair{sbLoad12Map, -1}, std::pair{sbLoad6Map, -3}, std::pair{sbLoadVector, -2}}) {
    connect(button, &QToolButton::clicked, this, [this, id] {
      DialogOwnerScope own(form_, this);
      form_.SelectMap(id);
    });
  }
  connect(sbUnload12Map, &QToolButton::clicked, this,
          [this] { ConfirmUnload("Confirm unload full range basemap?", -1); });
  connect(sbUnload6Map, &QToolButton::clicked, this,
          [this] { ConfirmUnload("Confirm unload medium range basemap?", -3); });
  connect(sbUnloadVector, &QToolButton::clicked, this, [this] { ConfirmUnload("Confirm unload vector map?", -2); });
  connect(cbReloadCust, &QCheckBox::clicked, this, [this] { cbReloadCustClick(); });
  edReloadInterval->installEventFilter(this);
}

bool TfrmMaps::eventFilter(QObject* watched, QEvent* event) {
  // Returns the base result, so the focus change still reaches the box.
  if (watched == edReloadInterval && event->type() == QEvent::FocusOut) ApplyReloadInterval();
  return QDialog::eventFilter(watched, event);
}

void TfrmMaps::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmMaps::FormShow() {
  // MapRect is right and bottom exclusive, so the differences are the map's pixel size.
  const int32_t w = form_.MapRect.right - form_.MapRect.left, h = form_.MapRect.bottom - form_.MapRect.top;
  setWindowTitle(QString("Map assignments (%1x%2 pixels)").arg(w).arg(h));
  ShowPaths();
  ShowMapAssignments();
  cbReloadCust->setChecked(form_.MapReloadEnable);
  // The interval is held in seconds and shown in minutes, e.g. 3600 shows as 60.
  edReloadInterval->setText(QString::number(form_.MapReloadInterval / 60));
}

void TfrmMaps::ShowPaths() {
  edGen12Map->setText(QString::fromStdString(FieldText(form_.CFG.FullBaseMapFile)));
  edGen6Map->setText(QString::fromStdString(FieldText(form_.CFG.MediumBaseMapFile)));
  edVectorMap->setText(QString::fromStdString(FieldText(form_.CFG.VectorMapFile)));
}

void TfrmMaps::ShowMapAssignments() {
  const double factor = UnitFactorOf(form_.CFG.DistanceUnits);
  const std::string suffix = " " + UnitNameOf(form_.CFG.DistanceUnits);
  // Clamped to 0..13 because the step also indexes CustomMapFile. Steps 0 and 1 give 25 and 50;
  // from step 2 on the range ring gives it, e.g. ring index 2 gives 300, all in kilometres before
  // the unit factor and rounding.
  const int32_t step = std::clamp(form_.RangeStepIndex, 0, 13);
  const int32_t value = step <= 1 ? RoundToInt((step + 1) * 25 * factor)
                                  : RoundToInt((form_.RangeRingIndex + 1) * 100 * factor);
  lbZoomMap->setText(QString("Custom map, range %1%2 (non-stretched)").arg(value).arg(QString::fromStdString(suffix)));
  edCustomMap->setText(QString::fromStdString(FieldText(form_.CFG.CustomMapFile[static_cast<size_t>(step)])));
}

void TfrmMaps::ConfirmUnload(const char* question, int32_t id) {
  DialogOwnerScope own(form_, this);
  if (form_.MessageBoxHook(question, "Confirm", ZarvaneState::kMbOkCancel | ZarvaneState::kMbIconWarning) !=
      ZarvaneState::kIdOk)
    return;
  form_.UnloadMap(id);
  // The vector map is redrawn through InterceptMMap; a base map needs SetMapScale, since the scale
  // depends on whether the medium base map is set.
  if (id == -2) {
    form_.InterceptMMap(false);
  } else {
    form_.SetMapScale(false);
  }
}

void TfrmMaps::cbReloadCustClick() { form_.MapReloadEnable = cbReloadCust->isChecked(); }

bool TfrmMaps::ApplyReloadInterval() {
  // The refusal's box takes the keyboard from the number it refuses: that is no second refusal.
  if (refusing_) return false;
  DialogOwnerScope own(form_, this);
  // Only a number between 1 and 999 minutes is accepted; anything else brings up an error box and
  // puts back the stored value.
  const int32_t minutes = ParseLeadingInt(edReloadInterval->text().toStdString());
  if (minutes < 1 || minutes > 999) {
    // Set while the error box is open, so the focus-out that the box itself causes returns at the
    // check above instead of opening a second box.
    refusing_ = true;
    form_.MessageBoxHook("Map reload invalid range (1-999 minutes)", "Error",
                         ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
    refusing_ = false;
    edReloadInterval->setText(QString::number(form_.MapReloadInterval / 60));
    return false;
  }
  // Stored in seconds, e.g. 15 minutes becomes 900. The countdown starts again from the current
  // time of day.
  form_.MapReloadInterval = minutes * 60;
  form_.MapReloadCountdown = form_.TimeOfDay(false);
  return true;
}

void TfrmMaps::closeEvent(QCloseEvent* event) {
  // At the end of the run the refused number is told and dropped: a form that stays open would stop the
  // program from ending, with its window already gone.
  if (ApplyReloadInterval() || form_.ShuttingDown) {
    event->accept();
  } else {
    event->ignore();
  }
}
