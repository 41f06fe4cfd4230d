#include "setup/kernel_editor_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/config_record.h"
#include "core/distance_units.h"
#include "core/rounding.h"
#include "core/zarvane_state.h"
#include "platform/home_dir.h"
#include "setup/form_helpers.h"

namespace {

const char* const kSectorCaptions[kKernelSectors] = {"001-045", "046-090", "091-135", "136-180",
                                                     "181-225", "226-270", "271-315", "316-360"};

QColor FromBgr(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The toolkit's own dialog matches the pattern whatever the case: a kernel named SITE.KRN is listed too.
const QString kKernelFilter = "Ranging kernel (*.krn)";
// Added by the save dialog to a file name without an extension; only the file name decides, not the
// folders above it (~/.local/share).
const QString kKernelSuffix = "krn";

// A path the file name field can hold: at most 255 bytes, the rest of the field being its NUL.
constexpr size_t kMaxKernelPath = 255;

}  // namespace

TfrmRCM::TfrmRCM(ZarvaneState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("frmRCM");
  setWindowTitle("Segmented ranging correction kernel");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);

  auto* menuBar = new QMenuBar(this);
  QMenu* operation = menuBar->addMenu("Operation");
  operation->addAction("Load kernel", this, [this] { Loadkernel1Click(); });
  operation->addAction("Save kernel as...", this, [this] { Savekernelas1Click(); });
  operation->addSeparator();
  operation->addAction("Kernel info", this, [this] { Kernelinfo1Click(); });
  operation->addAction("Reset kernel", this, [this] { Resetkernel1Click(); });
  operation->addSeparator();
  operation->addAction("Exit", this, [this] { close(); });

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Sector"), 0, 1, 1, kKernelSectors, Qt::AlignHCenter);
  lbRangeTag = new QLabel("Range (km)");
  lbRangeTag->setObjectName("lbRangeTag");
  grid->addWidget(lbRangeTag, 1, 0);
  grid->addWidget(new QLabel("Link"), 1, kKernelSectors + 1);
  for (int s = 0; s < kKernelSectors; ++s) grid->addWidget(new QLabel(kSectorCaptions[s]), 1, s + 1);
  for (int b = 0; b < kKernelBands; ++b) {
    lbD_[b] = new QLabel;
    lbD_[b]->setObjectName(QString("lbD%1").arg(b));
    grid->addWidget(lbD_[b], b + 2, 0);
    for (int s = 0; s < kKernelSectors; ++s) {
      ecm_[b][s] = new QLineEdit("0");
      ecm_[b][s]->setObjectName(QString("ecm%1%2").arg(b).arg(s));
      ecm_[b][s]->setFixedWidth(36);
      ucm_[b][s] = new QSpinBox;
      ucm_[b][s]->setObjectName(QString("ucm%1%2").arg(b).arg(s));
      ucm_[b][s]->setRange(kKernelMin, kKernelMax);
      ucm_[b][s]->setWrapping(false);
      grid->addWidget(BoxWithArrows(ecm_[b][s], ucm_[b][s]), b + 2, s + 1);
      connect(ucm_[b][s], &QSpinBox::valueChanged, this, [this, b, s](int v) {
        if (!syncing_) ucmClick(b, s, v);
      });
    }
    cbLnkV_[b] = new QCheckBox;
    cbLnkV_[b]->setObjectName(QString("cbLnkV%1").arg(b));
    grid->addWidget(cbLnkV_[b], b + 2, kKernelSectors + 1);
  }
  grid->addWidget(new QLabel("Link"), kKernelBands + 2, 0);
  for (int s = 0; s < kKernelSectors; ++s) {
    cbLnkH_[s] = new QCheckBox;
    cbLnkH_[s]->setObjectName(QString("cbLnkH%1").arg(s));
    grid->addWidget(cbLnkH_[s], kKernelBands + 2, s + 1, Qt::AlignHCenter);
  }
  cbSegBoost = new QCheckBox("2x effect boost");
  cbSegBoost->setObjectName("cbSegBoost");
  connect(cbSegBoost, &QCheckBox::clicked, this, [this](bool on) { cbSegBoostClick(on); });

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar);
  layout->addLayout(grid);
  layout->addWidget(new QLabel("Negative values will move strikes closer"));
  layout->addWidget(cbSegBoost);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  openDialog = [this](const std::string& title, const std::string& start) {
    return FileDialogOver(state_, this, FileDialogKind::Open, title, start, kKernelFilter);
  };
  saveDialog = [this](const std::string& title, const std::string& start) {
    return FileDialogOver(state_, this, FileDialogKind::Save, title, start, kKernelFilter, {}, kKernelSuffix);
  };
}

std::string TfrmRCM::KernelDialogStart() const {
  // The kernels' own folder, made when missing; the home folder when it cannot be. No file name is
  // offered: a pattern there would be taken as the name of the file to write.
  std::filesystem::path folder;
  if (!state_.HOME_DIR.empty()) folder = EnsureSubFolder(state_.HOME_DIR, "rkernel");
  if (folder.empty()) folder = state_.HOME_DIR;
  return folder.string();
}

void TfrmRCM::SetUpDown(int band, int sector, int value) {
  syncing_ = true;
  ucm_[band][sector]->setValue(value);
  syncing_ = false;
  ecm_[band][sector]->setText(QString::number(ucm_[band][sector]->value()));
}

void TfrmRCM::ColourCell(int sector, int band) {
  double v = state_.CFG.RangingKernel[sector][band];
  uint32_t colour = v < 0 ? 0xFF0000 : (v > 0 ? 0x0000FF : 0);
  QPalette p = ecm_[band][sector]->palette();
  p.setColor(QPalette::Text, FromBgr(colour));
  ecm_[band][sector]->setPalette(p);
}

void TfrmRCM::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmRCM::FormShow() {
  // The kernel file's boxes sit over the editor, here and in the actions of its menu.
  DialogOwnerScope own(state_, this);
  KernelStepDirection = 0;
  KernelModified = false;
  KernelEditorOpen = true;
  ShowLiveKernel();
  if (!FieldText(state_.CFG.KernelFileName).empty() && LoadKernelFile()) ApplyKernelToForm();
  CaptionRangeBands();
  emit mapClearRequested();
  cbSegBoost->setChecked(state_.SRng2XBoost);
}

void TfrmRCM::ucmClick(int band, int sector, int position) {
  if (band < 0 || band >= kKernelBands || sector < 0 || sector >= kKernelSectors) return;
  double& cell = state_.CFG.RangingKernel[sector][band];
  KernelStepDirection = position < cell ? 2 : 1;
  // Linked cells follow by the change of value: one per arrow click, the whole difference when a
  // number is typed (the box reports every keystroke, "12" as 1 and then 12).
  int step = position - TruncToInt(cell);
  cell = position;
  ecm_[band][sector]->setText(QString::number(position));
  ColourCell(sector, band);
  PropagateSectorLink(sector, band, step);
  PropagateBandLink(sector, band, step);
  KernelModified = true;
}

void TfrmRCM::PropagateSectorLink(int sector, int band, int step) {
  if (!cbLnkH_[sector]->isChecked()) return;
  for (int b = 0; b < kKernelBands; ++b) {
    if (b == band) continue;
    SetUpDown(b, sector, ucm_[b][sector]->value() + step);
    state_.CFG.RangingKernel[sector][b] = ucm_[b][sector]->value();
    ColourCell(sector, b);
  }
}

void TfrmRCM::PropagateBandLink(int sector, int band, int step) {
  if (!cbLnkV_[band]->isChecked()) return;
  for (int s = 0; s < kKernelSectors; ++s) {
    if (s == sector) continue;
    SetUpDown(band, s, ucm_[band][s]->value() + step);
    state_.CFG.RangingKernel[s][band] = ucm_[band][s]->value();
    ColourCell(s, band);
  }
}

void TfrmRCM::cbSegBoostClick(bool checked) { state_.SRng2XBoost = checked; }

bool TfrmRCM::LoadKernelFile() {
  std::string name = FieldText(state_.CFG.KernelFileName);
  if (name.empty()) return true;
  switch (ReadKernelFile(name, KernelFileImage)) {
    case KernelFileResult::Ok:
      return true;
    case KernelFileResult::NotFound:
      state_.MessageBoxHook("Kernel not found", "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
      return false;
    default:
      // A refused file leaves the image, and so the kernel in use, as it was.
      state_.MessageBoxHook("Kernel CRC not valid", "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
      return false;
  }
}

bool TfrmRCM::SaveKernelFile() {
  std::string name = FieldText(state_.CFG.KernelFileName);
  return name.empty() || SaveKernelTo(name);
}

bool TfrmRCM::SaveKernelTo(const std::string& path) {
  std::memcpy(KernelFileImage.kernel, state_.CFG.RangingKernel, sizeof KernelFileImage.kernel);
  std::string why;
  if (WriteKernelFile(path, KernelFileImage, &why) != KernelFileResult::Ok) {
    state_.MessageBoxHook("Couldn't open kernelfile for saving: " + path + " (" + why + ")", "Error",
                          ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
    return false;
  }
  return true;
}

void TfrmRCM::ApplyKernelToForm() {
  std::memcpy(state_.CFG.RangingKernel, KernelFileImage.kernel, sizeof KernelFileImage.kernel);
  ShowLiveKernel();
}

void TfrmRCM::ShowLiveKernel() {
  for (int b = 0; b < kKernelBands; ++b)
    for (int s = 0; s < kKernelSectors; ++s) {
      SetUpDown(b, s, TruncToInt(state_.CFG.RangingKernel[s][b]));
      ColourCell(s, b);
    }
}

void TfrmRCM::CaptionRangeBands() {
  const double f = UnitFactorOf(state_.CFG.DistanceUnits);
  lbRangeTag->setText(QString("Range (%1)").arg(QString::fromStdString(UnitNameOf(state_.CFG.DistanceUnits))));
  char text[32];
  for (int i = 0; i <= 5; ++i) {
    std::snprintf(text, sizeof text, "%03d-%03d", RoundToInt(100.0 * i * f), RoundToInt(100.0 * i * f + 99.0 * f));
    lbD_[i]->setText(text);
  }
  std::snprintf(text, sizeof text, "%d+", RoundToInt(600.0 * f));
  lbD_[6]->setText(text);
}

bool TfrmRCM::KernelPathUsable(const std::string& chosen) {
  std::string refusal;
  if (chosen.size() > kMaxKernelPath) {
    // Cut short, it would name another file.
    refusal = "The kernel file path is too long (at most 255 bytes): ";
  } else if (std::filesystem::path(chosen).filename().string().find_first_of("*?") != std::string::npos) {
    // A pattern typed as a name lists files elsewhere; here it would become a file of that name.
    refusal = "A kernel file name cannot hold * or ?: ";
  }
  if (refusal.empty()) return true;
  state_.MessageBoxHook(refusal + chosen, "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  return false;
}

void TfrmRCM::Loadkernel1Click() {
  DialogOwnerScope own(state_, this);
  const std::string chosen = openDialog("Load ranging kernel", KernelDialogStart());
  // Cancelled: the kernel and the cells stay as the user left them, unsaved changes included.
  if (chosen.empty() || !KernelPathUsable(chosen)) return;
  const std::string previous = FieldText(state_.CFG.KernelFileName);
  SetFieldText(state_.CFG.KernelFileName, chosen);
  if (LoadKernelFile()) {
    ApplyKernelToForm();
  } else {
    // A refused file is not the kernel in use: naming it would refuse it again at every opening.
    SetFieldText(state_.CFG.KernelFileName, previous);
  }
}

void TfrmRCM::Savekernelas1Click() {
  DialogOwnerScope own(state_, this);
  const std::string chosen = saveDialog("Save ranging kernel", KernelDialogStart());
  // Cancelled: nothing is written, least of all over the file the kernel came from.
  if (chosen.empty() || !KernelPathUsable(chosen)) return;
  // The name becomes the kernel file only once the file holds the kernel: naming a file that could not
  // be written would refuse it at every opening, after a restart too.
  if (!SaveKernelTo(chosen)) return;
  SetFieldText(state_.CFG.KernelFileName, chosen);
  KernelModified = false;
}

void TfrmRCM::Kernelinfo1Click() {
  TfrmKernelInfo info(*this, state_, this);
  info.exec();
}

void TfrmRCM::Resetkernel1Click() {
  DialogOwnerScope own(state_, this);
  int answer = state_.MessageBoxHook("Confirm reset all kernel settings to zero?", "Confirm",
                                     ZarvaneState::kMbYesNo | ZarvaneState::kMbIconWarning);
  if (answer == ZarvaneState::kIdNo) return;
  for (auto& sector : state_.CFG.RangingKernel)
    for (double& v : sector) v = 0.0;
  ShowLiveKernel();
  std::memcpy(KernelFileImage.kernel, state_.CFG.RangingKernel, sizeof KernelFileImage.kernel);
  KernelModified = true;
  KernelStepDirection = 0;
}

void TfrmRCM::keyPressEvent(QKeyEvent* event) {
  // Esc closes like the window's close button, through the close handler (a plain dialog would
  // only hide, with no offer to save and the editor still marked open).
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmRCM::closeEvent(QCloseEvent* event) {
  FormClose();
  QDialog::closeEvent(event);
}

void TfrmRCM::FormClose() {
  DialogOwnerScope own(state_, this, OwnerAction::Closing);
  if (KernelModified &&
      state_.MessageBoxHook("Latest kernel changes have not been saved, save changes now?", "Warning",
                            ZarvaneState::kMbYesNo | ZarvaneState::kMbIconWarning) == ZarvaneState::kIdYes)
    Savekernelas1Click();
  KernelEditorOpen = false;
  emit mapClearRequested();
  emit replotRequested();
}

void TfrmRCM::DrawKernelTag(QPainter& painter) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(FromBgr(0x0000FF), 1));
  painter.setBrush(FromBgr(0x606060));
  // The rectangle stops one pixel short of (80, 20), as the map's drawing does everywhere.
  painter.drawRoundedRect(QRect(5, 5, 74, 14), 2.5, 2.5);
  QFont font("Verdana");
  font.setPointSize(7);
  painter.setFont(font);
  painter.setBrush(Qt::NoBrush);
  QFontMetrics metrics(font);
  painter.setPen(FromBgr(0));
  painter.drawText(QPoint(7, 7 + metrics.ascent()), "RNG KERNEL");
  painter.setPen(FromBgr(0x00FFFF));
  painter.drawText(QPoint(8, 6 + metrics.ascent()), "RNG KERNEL");
  painter.restore();
}

TfrmKernelInfo::TfrmKernelInfo(TfrmRCM& editor, ZarvaneState& state, QWidget* parent)
    : QDialog(parent), editor_(editor), state_(state) {
  setObjectName("frmKernelInfo");
  setWindowTitle("Ranging kernel info");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  lbInfo = new QLabel;
  lbInfo->setObjectName("lbInfo");
  Memo1 = new QPlainTextEdit;
  Memo1->setObjectName("Memo1");
  Memo1->setPlaceholderText("Write your comments here...");
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    // The comment field holds at most 255 characters.
    QString text = Memo1->toPlainText();
    if (text.size() > 255) Memo1->setPlainText(text.left(255));
  });
  udMajor = new QSpinBox;
  udMajor->setObjectName("udMajor");
  udMajor->setRange(0, 99);
  udMinor = new QSpinBox;
  udMinor->setObjectName("udMinor");
  udMinor->setRange(0, 99);
  auto* revision = new QGridLayout;
  revision->addWidget(new QLabel("Kernel revision"), 0, 0, 1, 2);
  revision->addWidget(new QLabel("Major"), 1, 0);
  revision->addWidget(udMajor, 1, 1);
  revision->addWidget(new QLabel("Minor"), 2, 0);
  revision->addWidget(udMinor, 2, 1);
  auto* buttons = new QDialogButtonBox;
  QPushButton* apply = buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
  apply->setObjectName("BitBtn1");
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName("BitBtn2");
  connect(apply, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(cancel, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbInfo);
  layout->addWidget(new QLabel("Comments"));
  layout->addWidget(Memo1);
  layout->addLayout(revision);
  layout->addWidget(buttons);
}

void TfrmKernelInfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmKernelInfo::FormShow() {
  const RangingKernelFile& image = editor_.KernelFileImage;
  std::string file = std::filesystem::path(FieldText(state_.CFG.KernelFileName)).filename().string();
  char text[400];
  std::snprintf(text, sizeof text, "%s rev %d.%02d", file.c_str(), image.KernelRevMajor, image.KernelRevMinor);
  lbInfo->setText(text);
  udMajor->setValue(image.KernelRevMajor);
  udMinor->setValue(image.KernelRevMinor);
  Memo1->setPlainText(QString::fromLatin1(FieldText(image.KernelComment).c_str()));
}

void TfrmKernelInfo::BitBtn1Click() {
  RangingKernelFile& image = editor_.KernelFileImage;
  image.KernelRevMajor = static_cast<int16_t>(udMajor->value());
  image.KernelRevMinor = static_cast<int16_t>(udMinor->value());
  SetFieldText(image.KernelComment, Memo1->toPlainText().toLatin1().toStdString());
  accept();
}

void TfrmKernelInfo::BitBtn2Click() { reject(); }
