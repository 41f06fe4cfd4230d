// The configuration dialog's frame: the pages, loading at show, saving at close, the distance unit, the
// shared colour pick and the transparency.
#include "setup/config_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>

#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "display/tool_tip_gate.h"
#include "setup/config_rules.h"
#include "setup/form_helpers.h"
#include "setup/config_widgets.h"

namespace {

// Measures capacity and free space in whole megabytes (bytes / 1048576, truncated):
// 500,000,000,000 bytes gives 476837. An empty folder measures the current directory. Any
// filesystem error returns false and leaves both outputs untouched.
bool MeasureDisk(const std::string& folder, int64_t& totalMB, int64_t& freeMB) {
  std::error_code ec;
  std::filesystem::space_info info = std::filesystem::space(folder.empty() ? "." : folder, ec);
  if (ec) return false;
  totalMB = static_cast<int64_t>(info.capacity / 1048576);
  freeMB = static_cast<int64_t>(info.free / 1048576);
  return true;
}

}  // namespace

TfrmConfig::TfrmConfig(ZarvaneState& state, QWidget* mainWindow, QWidget* parent)
    : QDialog(parent != nullptr ? parent : mainWindow), state_(state), mainWindow_(mainWindow) {
  setObjectName("frmConfig");
  setWindowTitle("Zarvane configuration options");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(false);
  QFont tahoma("Tahoma");
  tahoma.setPixelSize(11);
  setFont(tahoma);

  pcConfig = new QTabWidget;
  pcConfig->setObjectName("pcConfig");
  pcConfig->setUsesScrollButtons(false);
  struct PageDef {
    QWidget*& page;
    const char* name;
    const char* caption;
    QWidget* (TfrmConfig::*build)();
  };
  // The array order must match the Page enum, because currentChanged compares tab indexes with it
  // and PageOf's name table uses the same order.
  PageDef pages[kPageCount] = {
      {tsOverlay, "tsOverlay", "Map graphics", &TfrmConfig::BuildMapGraphicsPage},
      {tsProcess, "tsProcess", "Data graphics", &TfrmConfig::BuildDataGraphicsPage},
      {tsSymbols, "tsSymbols", "Strike symbols", &TfrmConfig::BuildSymbolsPage},
      {tsDensity, "tsDensity", "Density plot", &TfrmConfig::BuildDensityPage},
      {tsTRAC, "tsTRAC", "TRAC settings", &TfrmConfig::BuildTracPage},
      {tsSound, "tsSound", "Sound setup", &TfrmConfig::BuildSoundPage},
      {tsAlarms, "tsAlarms", "Alarms", &TfrmConfig::BuildAlarmsPage},
      {tsHardware, "tsHardware", "Hardware", &TfrmConfig::BuildHardwarePage},
      {tsSystem, "tsSystem", "System", &TfrmConfig::BuildSystemPage},
      {tsLocal, "tsLocal", "Ranging", &TfrmConfig::BuildRangingPage},
  };
  for (PageDef& def : pages) {
    // Each Build method is called through its member pointer and stores its page in the referenced
    // member, so tsOverlay and the others are set before any Load runs.
    def.page = (this->*def.build)();
    def.page->setObjectName(def.name);
    pcConfig->addTab(def.page, def.caption);
  }
  pcConfig->setCurrentWidget(tsOverlay);
  // The alarms page is refreshed whenever it is entered so that it rescales to the distance unit,
  // which can change while the dialog stays open. The system page re-reads its live figures.
  connect(pcConfig, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == tsAlarmsPage) tsAlarmsShow();
    if (index == tsTRACPage) tsTRACShow();
    if (index == tsSystemPage) RefreshSystemStatus();
  });

  BitBtn1 = MakeButton("BitBtn1", "Close");
  connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
  scXparency = MakeScroll("scXparency", 55, 200, 10,
                          "Makes configuration dialog semi-transparent so that the main window and map can be viewed");
  // 55 is the scroll bar's minimum, and it gives full opacity.
  scXparency->setValue(55);
  connect(scXparency, &QScrollBar::valueChanged, this, [this](int p) { scXparencyChange(p); });
  lbXparency = MakeLabel("lbXparency", "Dialog transparency");

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(lbXparency);
  bottom->addWidget(scXparency);
  bottom->addStretch(1);
  bottom->addWidget(BitBtn1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(pcConfig);
  layout->addLayout(bottom);
  // SetFixedSize makes the dialog take the layout's size hint, so hiding groups in FormShow
  // shrinks the dialog.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  colourDialog = [this](uint32_t& colour) {
    // The colour is packed with red in the low byte: 0x0000FF is red and 0xFF0000 is blue.
    QColor start(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QColor chosen = QColorDialog::getColor(start, this);
    // An invalid colour is the dialog's answer to cancel, and the passed colour is then left as it
    // was.
    if (!chosen.isValid()) return false;
    colour = static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8) |
             (static_cast<uint32_t>(chosen.blue()) << 16);
    return true;
  };
  openDialog = [this](const std::string& title, const std::string& filter, const std::string& folder) {
    return FileDialogOver(state_, this, FileDialogKind::Open, title, folder, QString::fromStdString(filter));
  };
  folderDialog = [this](const std::string& start) {
    return FileDialogOver(state_, this, FileDialogKind::Folder, "Select folder", start, QString());
  };
  diskSpace = MeasureDisk;
  // The dialog's tool tips are held back while the main window shows no hints.
  GateToolTips(this, [this](const QWidget* top) { return !ShowsHints() && top == this; });
}

TfrmConfig::~TfrmConfig() = default;

void TfrmConfig::ShowPage(int page) {
  // The hidden density page is never selected, and any other out-of-range page keeps the current
  // tab. The dialog is shown either way.
  if (page >= 0 && page < kPageCount && page != tsDensityPage) pcConfig->setCurrentIndex(page);
  show();
  raise();
  activateWindow();
}

int TfrmConfig::PageOf(const char* tabSheet) {
  static const char* const kNames[kPageCount] = {"tsOverlay", "tsProcess", "tsSymbols", "tsDensity", "tsTRAC",
                                                 "tsSound",   "tsAlarms",  "tsHardware", "tsSystem", "tsLocal"};
  for (int page = 0; page < kPageCount; ++page)
    if (tabSheet && std::strcmp(tabSheet, kNames[page]) == 0) return page;
  return tsOverlayPage;
}

void TfrmConfig::showEvent(QShowEvent* event) {
  // The base handler runs first, so the dialog is already visible when FormShow loads the pages.
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from the task bar reloads nothing
  FormShow();
  // Centred at the size it shows at: what FormShow hides shrinks the dialog at the layout's next pass.
  if (layout() != nullptr) layout()->activate();
  CentreOnOwner(this, mainWindow_);
}

void TfrmConfig::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();  // hidden, not destroyed
}

void TfrmConfig::UpdateUnits() {
  UnitFactor = UnitFactorOf(state_.CFG.DistanceUnits);
  UnitName = UnitNameOf(state_.CFG.DistanceUnits);
}

void TfrmConfig::FormShow() {
  // What this edition lacks stays hidden whatever happened before.
  pcConfig->setTabVisible(tsDensityPage, false);
  pcConfig->setTabEnabled(tsDensityPage, false);  // nor reached with Ctrl+Tab
  scXparency->hide();
  lbXparency->hide();
  cbDrawPlaces->hide();
  precisionGroup->hide();
  autoRangeGroup->hide();
  tracPopGroup->hide();
  cgGroup->hide();
  // Hints exactly when the main window shows them (its "Enable hints" item; on without a window).
  const QAction* hints = mainWindow_ ? mainWindow_->findChild<QAction*>("Enablehints1") : nullptr;
  showHints_ = hints == nullptr || hints->isChecked();
  UpdateUnits();
  // Check boxes and scroll bars whose state differs run their handlers (they store and redraw);
  // up-downs, lists and edits load quietly.
  LoadHardwarePage();
  LoadAlarmsPage();
  LoadMapGraphicsPage();
  LoadDataGraphicsPage();
  LoadTracPage();
  LoadSymbolsPage();
  LoadSoundPage();
  LoadSystemPage();
  LoadRangingPage();
  if (pcConfig->currentIndex() == tsSystemPage) RefreshSystemStatus();
}

void TfrmConfig::FormClose() {
  for (int i = 0; i < 4; ++i) state_.CFG.DensityLevel[i] = static_cast<uint32_t>(udDen[static_cast<size_t>(i)]->value());
  // DensityAlpha turns the blend percentage into an opacity byte: a blend of 20 gives round(0.8 *
  // 255) = 204, and a blend of 0 gives 255.
  state_.CFG.DensityAlpha = static_cast<uint16_t>(RoundToInt((1.0 - udABlend->value() * 0.01) * 255.0));
  state_.EmptyHook();
  // A failed save is logged and the close goes on. The night factor is recomputed either way.
  if (!state_.SaveRegistrySettings()) state_.WriteLog("Configuration dialog: registry settings not saved");
  state_.UpdateNightFactor();
}

void TfrmConfig::scXparencyChange(int position) {
  // Guards the division, though the scroll bar's minimum is 55 in any case. A position of 100
  // gives an alpha of 140 and an opacity of about 0.55.
  if (position <= 0) return;
  int alpha = 14025 / position;  // 55 gives 255 (opaque), 200 gives 70
  setWindowOpacity(alpha / 255.0);
}

uint32_t TfrmConfig::PickColor(uint32_t colour) {
  // The main window is repainted before the modal colour dialog opens.
  if (mainWindow_) mainWindow_->update();
  uint32_t chosen = 0;
  // The dialog opens at the last colour picked, not at the one given. On cancel the given colour
  // is returned unchanged. Afterwards the dialog is shown and raised again.
  uint32_t result = RunColourDialog(chosen) ? chosen : colour;
  show();
  raise();
  return result;
}

bool TfrmConfig::RunColourDialog(uint32_t& chosen) {
  // lastColour_ starts at 0 and changes only on a pick that is not cancelled. An unset
  // colourDialog counts as a cancel.
  chosen = lastColour_;
  if (!colourDialog || !colourDialog(chosen)) return false;
  lastColour_ = chosen;
  return true;
}

void TfrmConfig::OverlayRedraw() {
  state_.SubExecWakeCountdown = 0;
  state_.RefreshMap(true);
}

// A value of -1 leaves a property as it is; any other value sets it, with 0 meaning false. Setting
// the check also makes the item checkable. A null window or an unknown item name does nothing.
void TfrmConfig::SetMainMenuItem(const char* name, int visible, int enabled, int checked) {
  if (!mainWindow_) return;
  QAction* item = mainWindow_->findChild<QAction*>(name);
  if (!item) return;
  if (visible >= 0) item->setVisible(visible != 0);
  if (enabled >= 0) item->setEnabled(enabled != 0);
  if (checked >= 0) {
    item->setCheckable(true);
    item->setChecked(checked != 0);
  }
}

void TfrmConfig::ShowError(const std::string& text) {
  DialogOwnerScope own(state_, this);
  state_.MessageBoxHook(text, "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
}

void TfrmConfig::ShowImage(QLabel* label, const QImage& image) { label->setPixmap(QPixmap::fromImage(image)); }
