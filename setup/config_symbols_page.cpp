// "Strike symbols": shape, size and colour of the eight strike symbols and the strike-age colours.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config_file.h"
#include "core/zarvane_state.h"
#include "display/canvas.h"
#include "display/symbol_renderer.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"

namespace {

// Defaults for history colours 1..6, used by btResetColClick. Entry 0 is never copied, because
// HistoryColours[0] follows a symbol colour instead.
constexpr uint32_t kDefaultHistoryColours[7] = {0, 0x00CCFF, 0x00AAEE, 0x0099EE, 0x0077DD, 0x0055DD, 0x0033DD};
// Side of the square preview image; the symbol is drawn at its centre, (32, 32).
constexpr int kPreviewSize = 64;

}  // namespace

// Builds the symbol group and the history group, then connects the controls. The symbol controls
// always act on the entry in SymbolEntry, which is the selected class plus 4 for the old strike.
QWidget* TfrmConfig::BuildSymbolsPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* symbols = MakeGroup("Strike symbol configuration", g);
  cbLType = new QGroupBox("Strike classification");
  cbLType->setObjectName("cbLType");
  cbLType->setToolTip("Strike types");
  cbLTypeGroup = new QButtonGroup(cbLType);
  auto* classRow = new QHBoxLayout(cbLType);
  int id = 0;
  // Button ids 0..3 give the class. With 4 added for old strikes, they index SymbolColour,
  // SymbolShape and SymbolSize entries 0..7.
  for (const char* caption : {"-CG", "-IC", "+CG", "+IC"}) {
    auto* rb = new QRadioButton(caption);
    rb->setObjectName(QString("cbLType%1").arg(id));
    cbLTypeGroup->addButton(rb, id++);
    classRow->addWidget(rb);
  }
  cbLTypeGroup->button(0)->setChecked(true);
  g->addWidget(cbLType, 0, 0, 1, 4);
  auto* pnlStrike = new QWidget;
  pnlStrike->setObjectName("pnlStrike");
  auto* newOld = new QHBoxLayout(pnlStrike);
  newOld->setContentsMargins(0, 0, 0, 0);
  sbNewStk = new QToolButton;
  sbOldStk = new QToolButton;
  sbNewStk->setObjectName("sbNewStk");
  sbOldStk->setObjectName("sbOldStk");
  sbNewStk->setText("New strike");
  sbOldStk->setText("Old strike");
  sbNewStk->setToolTip("Setup new strike symbol");
  sbOldStk->setToolTip("Setup old strike symbol");
  // Checkable and auto-exclusive, so the two tool buttons act as one new/old switch.
  for (QToolButton* b : {sbNewStk, sbOldStk}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    newOld->addWidget(b);
  }
  sbNewStk->setChecked(true);
  g->addWidget(pnlStrike, 1, 0, 1, 2);
  // Shape numbers 1..27 and sizes 1..8 are stored as they stand.
  udSymIter = MakeUpDown("udSymIter", 1, 27, 1, "Select symbol");
  udSize = MakeUpDown("udSize", 1, 8, 1, "Adjust symbol size");
  g->addWidget(new QLabel("Shape/size"), 2, 0);
  g->addWidget(udSymIter, 2, 1);
  g->addWidget(udSize, 2, 2);
  BitBtn2 = MakeButton("BitBtn2", "Color", "Assign color");
  btSyncSym = MakeButton("btSyncSym", "Equalize", "Make all symbols as currently selected symbol");
  g->addWidget(BitBtn2, 3, 0);
  g->addWidget(btSyncSym, 3, 1);
  imgPreview = MakeLabel("imgPreview", "");
  imgPreview->setFixedSize(kPreviewSize, kPreviewSize);
  previewImage = QImage(kPreviewSize, kPreviewSize, QImage::Format_RGB32);
  previewImage.fill(Qt::black);
  g->addWidget(imgPreview, 1, 3, 3, 1);
  cbSTKLegend = MakeCheck("cbSTKLegend", "On-map legend");
  g->addWidget(cbSTKLegend, 4, 0, 1, 2);
  column->addWidget(symbols);

  QGroupBox* history = MakeGroup("Strike history color codes", g);
  cbCHistory = MakeCheck("cbCHistory", "Color-coding enabled", "Enable or disable history colors");
  g->addWidget(cbCHistory, 0, 0, 1, 2);
  g->addWidget(new QLabel("Color"), 1, 0);
  g->addWidget(new QLabel("Age"), 1, 1);
  // Swatches and age labels use indices 1..7. Swatch 1 shows the class's old-strike colour and has
  // no press action. Swatches 2..7 edit HistoryColours 1..6, so hCode3 opens PickHistoryColor(2).
  for (int i = 1; i <= 7; ++i) {
    hCode[static_cast<size_t>(i)] = MakeSwatch(QString("hCode%1").arg(i).toLatin1().constData(),
                                               i == 1 ? "" : "Assign history color");
    lbAge[static_cast<size_t>(i)] = MakeLabel(QString("lbAge%1").arg(i).toLatin1().constData(), "");
    g->addWidget(hCode[static_cast<size_t>(i)], i + 1, 0);
    g->addWidget(lbAge[static_cast<size_t>(i)], i + 1, 1);
    if (i >= 2) hCode[static_cast<size_t>(i)]->onPress = [this, i] { PickHistoryColor(i - 1); };
  }
  scHInterval = MakeScroll("scHInterval", 2, 40, 10, "History color-coding intervals in minutes");
  lbHInterval = MakeLabel("lbHInterval", "");
  btResetCol = MakeButton("btResetCol", "Reset history colors", "Default history colors");
  g->addWidget(lbHInterval, 0, 2);
  g->addWidget(scHInterval, 1, 2);
  g->addWidget(btResetCol, 8, 2);
  column->addWidget(history);
  column->addStretch(1);

  // idToggled fires both for the button losing the check and for the one gaining it. Only the one
  // turned on acts, so each switch runs cbLTypeXChange once.
  connect(cbLTypeGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) cbLTypeXChange();
  });
  connect(sbNewStk, &QToolButton::clicked, this, [this] { SelectNewOld(false); });
  connect(sbOldStk, &QToolButton::clicked, this, [this] { SelectNewOld(true); });
  // Shape and size changes are stored into the current entry, and both the preview and the on-map
  // age legend are redrawn.
  connect(udSymIter, &QSpinBox::valueChanged, this, [this](int p) {
    state_.CFG.SymbolShape[SymbolEntry] = static_cast<uint16_t>(p);
    DrawSymbolPreview();
    state_.DrawStrikeAgeLegend();
  });
  connect(udSize, &QSpinBox::valueChanged, this, [this](int p) {
    state_.CFG.SymbolSize[SymbolEntry] = static_cast<uint16_t>(p);
    DrawSymbolPreview();
    state_.DrawStrikeAgeLegend();
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(btSyncSym, &QPushButton::clicked, this, [this] { btSyncSymClick(); });
  connect(cbSTKLegend, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.StrikeLegend = on;
    state_.RefreshMap(true);
  });
  connect(cbCHistory, &QCheckBox::toggled, this, [this](bool on) {
    state_.CFG.HistoryColoursEnabled = on;
    state_.DrawStrikeAgeLegend();
  });
  connect(scHInterval, &QScrollBar::valueChanged, this, [this](int n) { scHIntervalChange(n); });
  connect(btResetCol, &QPushButton::clicked, this, [this] { btResetColClick(); });
  return page;
}

int TfrmConfig::SelectedClass() const {
  int id = cbLTypeGroup->checkedId();
  // checkedId gives -1 when no button is checked; that, and any other id outside 0..3, reads as
  // class 0.
  return id >= 0 && id <= 3 ? id : 0;
}

void TfrmConfig::LoadSymbolsPage() {
  ConfigRecord& c = state_.CFG;
  // Every load returns the page to the -CG new-strike entry, with the preview centred.
  SymbolPreviewX = previewImage.width() / 2;
  SymbolPreviewY = previewImage.height() / 2;
  SymbolEntry = 0;
  // setChecked emits no clicked signal, so SelectNewOld does not run; SymbolEntry is set directly
  // above.
  sbNewStk->setChecked(true);
  {
    // Blocked so that cbLTypeXChange does not run during the load. The spin boxes are blocked for
    // the same reason, and the preview is drawn once afterwards.
    QSignalBlocker quiet(cbLTypeGroup);
    cbLTypeGroup->button(0)->setChecked(true);
  }
  // HistoryColours[0] is kept equal to a symbol colour; here it is the -CG old-strike colour,
  // entry 4.
  c.HistoryColours[0] = c.SymbolColour[4];
  {
    QSignalBlocker quietShape(udSymIter);
    QSignalBlocker quietSize(udSize);
    udSymIter->setValue(c.SymbolShape[0]);
    udSize->setValue(c.SymbolSize[0]);
  }
  DrawSymbolPreview();
  cbSTKLegend->setChecked(c.StrikeLegend != 0);
  cbCHistory->setChecked(c.HistoryColoursEnabled != 0);
  hCode[1]->SetColour(c.SymbolColour[4]);
  for (size_t i = 2; i <= 7; ++i) hCode[i]->SetColour(c.HistoryColours[i - 1]);
  // Clamped to the bar's 40-minute maximum. The bar is not blocked, so a change of position runs
  // scHIntervalChange, which rebuilds the band limits that the labels below read.
  scHInterval->setValue(static_cast<int>(c.HistoryInterval > 40 ? 40 : c.HistoryInterval));
  lbHInterval->setText(QString("Interval breakpoint [%1]").arg(scHInterval->value()));
  std::array<std::string, 7> ages = AgeLabels(c.HistoryBandLimits);
  for (size_t i = 1; i <= 7; ++i) lbAge[i]->setText(QString::fromStdString(ages[i - 1]));
}

void TfrmConfig::ClearSymbolPreview() { previewImage.fill(Qt::black); }

void TfrmConfig::DrawSymbolPreview() {
  ClearSymbolPreview();
  {
    // The canvas lives only in this block, so it is gone before the image is shown.
    Canvas canvas(previewImage);
    renderSymbol(&canvas, state_.CFG, SymbolPreviewX, SymbolPreviewY, SymbolEntry, -1, false);
  }
  ShowImage(imgPreview, previewImage);
}

void TfrmConfig::cbLTypeXChange() {
  ConfigRecord& c = state_.CFG;
  const int cls = SelectedClass();
  // Example: +CG (id 2) with Old strike checked selects entry 6.
  SymbolEntry = static_cast<int16_t>(cls + (sbOldStk->isChecked() ? 4 : 0));
  c.HistoryColours[0] = c.SymbolColour[SymbolEntry];
  // Swatch 1 always shows the selected class's old-strike colour, whether the new or the old entry
  // is being edited.
  hCode[1]->SetColour(c.SymbolColour[cls + 4]);
  // Blocked so that loading the entry's shape and size neither stores them back nor redraws the
  // legend; the preview is redrawn once below.
  QSignalBlocker quietShape(udSymIter);
  QSignalBlocker quietSize(udSize);
  udSymIter->setValue(c.SymbolShape[SymbolEntry]);
  udSize->setValue(c.SymbolSize[SymbolEntry]);
  DrawSymbolPreview();
}

void TfrmConfig::SelectNewOld(bool old) {
  // Unlike cbLTypeXChange, this leaves HistoryColours[0] and swatch 1 as they are.
  SymbolEntry = static_cast<int16_t>(SelectedClass() + (old ? 4 : 0));
  QSignalBlocker quietShape(udSymIter);
  QSignalBlocker quietSize(udSize);
  udSymIter->setValue(state_.CFG.SymbolShape[SymbolEntry]);
  udSize->setValue(state_.CFG.SymbolSize[SymbolEntry]);
  DrawSymbolPreview();
}

void TfrmConfig::BitBtn2Click() {
  ConfigRecord& c = state_.CFG;
  uint32_t chosen = 0;
  // A cancelled dialog keeps the current colour; the copy to HistoryColours[0] and the redraws run
  // either way.
  if (RunColourDialog(chosen)) c.SymbolColour[SymbolEntry] = chosen;
  show();
  c.HistoryColours[0] = c.SymbolColour[SymbolEntry];
  // Swatch 1 shows old-strike colours, so it changes only while an old entry is being edited.
  if (sbOldStk->isChecked()) hCode[1]->SetColour(c.SymbolColour[SymbolEntry]);
  DrawSymbolPreview();
  state_.DrawStrikeAgeLegend();
}

void TfrmConfig::btSyncSymClick() {
  ConfigRecord& c = state_.CFG;
  // Copies the colour, shape and size of both the new and the old entry of the selected class onto
  // the other three classes. For +CG (2), entries 2 and 6 go to 0/4, 1/5 and 3/7.
  const int k = SelectedClass();
  for (int i = 0; i < 4; ++i) {
    if (i == k) continue;
    for (int age : {0, 4}) {
      c.SymbolColour[i + age] = c.SymbolColour[k + age];
      c.SymbolShape[i + age] = c.SymbolShape[k + age];
      c.SymbolSize[i + age] = c.SymbolSize[k + age];
    }
  }
  state_.DrawStrikeAgeLegend();
}

void TfrmConfig::PickHistoryColor(int index) {
  // Repaints the main window, when there is one, before the modal colour dialog opens.
  if (mainWindow_) mainWindow_->update();
  uint32_t chosen = 0;
  // index runs from 1 to 6, and the swatch that shows it is index + 1. On cancel nothing is
  // stored.
  if (RunColourDialog(chosen)) {
    state_.CFG.HistoryColours[index] = chosen;  // black is a colour here
    hCode[static_cast<size_t>(index + 1)]->SetColour(chosen);
  }
  show();
  state_.DrawStrikeAgeLegend();
}

void TfrmConfig::scHIntervalChange(int minutes) {
  ConfigRecord& c = state_.CFG;
  // SetHistoryBands rebuilds CFG.HistoryBandLimits from the interval; the age labels are then read
  // back from those limits.
  SetHistoryBands(c, static_cast<uint32_t>(minutes));
  std::array<std::string, 7> ages = AgeLabels(c.HistoryBandLimits);
  for (size_t i = 1; i <= 7; ++i) lbAge[i]->setText(QString::fromStdString(ages[i - 1]));
  lbHInterval->setText(QString("Interval breakpoint [%1]").arg(minutes));
  state_.DrawStrikeAgeLegend();
}

void TfrmConfig::btResetColClick() {
  // Resets HistoryColours 1..6 and swatches 2..7. Entry 0 and swatch 1 follow the symbol colour
  // and stay as they are.
  for (size_t i = 1; i <= 6; ++i) {
    state_.CFG.HistoryColours[i] = kDefaultHistoryColours[i];
    hCode[i + 1]->SetColour(kDefaultHistoryColours[i]);
  }
  state_.DrawStrikeAgeLegend();
}
