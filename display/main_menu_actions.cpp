// What each menu item opens: one routine per dialog, so that a dialog's owner wires it here in one line.
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QImage>
#include <QUrl>

#include "display/main_form.h"
#include "display/map_picture.h"
#include "display/tool_tip_gate.h"
#include "platform/file_ops.h"
#include "replay/replay_form.h"
#include "setup/about_form.h"
#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "display/vector_config_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"

namespace {
// The user has just asked for the form: it shows above the stay-on-top forms too.
void ShowForm(QWidget* form) {
  if (form != nullptr) ShowAboveForms(form);
}

}  // namespace

void TForm1::ShowMapsDialog() { ShowForm(Forms ? Forms->frmMaps : nullptr); }

void TForm1::ShowVectorMapConfig() { ShowForm(Forms ? Forms->frmVConfig : nullptr); }

void TForm1::ShowConfigPage(const char* tabSheet) {
  TfrmConfig* config = Forms ? Forms->frmConfig : nullptr;
  if (config == nullptr) return;
  ShowForm(config);
  config->ShowPage(TfrmConfig::PageOf(tabSheet));
}

// The configuration dialog's graph boxes follow the trend graph menu while it is shown.
void TForm1::SyncConfigGraphOptions() {
  TfrmConfig* config = Forms ? Forms->frmConfig : nullptr;
  if (config && config->isVisible()) config->SyncGraphOptions();
}

// The configuration dialog's "Ignore uncorrelated strikes" box follows the menu while it is shown.
void TForm1::ConfigIgnoreUncorrelatedChanged() {
  TfrmConfig* config = Forms ? Forms->frmConfig : nullptr;
  if (config && config->isVisible()) config->cbNoUncorrelated->setChecked(CFG.IgnoreUncorrelated != 0);
}

void TForm1::Replay1Click() {
  // The live passes run on this thread, so none runs while the replay window opens; the report's last
  // cell is cleared by the replay when it starts.
  ShowForm(Forms ? Forms->frmRPL : nullptr);
}

void TForm1::TRACReport2Click() {
  ShowForm(Forms ? Forms->frmTRACRep : nullptr);
  BuildTRACReport(ActiveTracker(), false);
}

void TForm1::ShowAboutBox() { ShowForm(Forms ? Forms->frmAbout : nullptr); }

void TForm1::ShowUpgradeForm() { ShowForm(Forms ? Forms->frmUpgrade : nullptr); }

void TForm1::ShowStartDelayDialog() { ShowForm(Forms ? Forms->frmStartDelay : nullptr); }

void TForm1::ShowKernelEditor() {
  if (frmRCM == nullptr && Forms != nullptr) AttachKernelEditor(Forms->frmRCM);
  ShowForm(frmRCM);
  // The kernel marks and tag show at once, not only at the next redraw.
  if (frmRCM != nullptr && frmRCM->KernelEditorOpen) DrawMapOverlay(MapRangeKm());
}

void TForm1::AttachKernelEditor(TfrmRCM* editor) {
  if (editor == nullptr || editor == frmRCM) return;
  frmRCM = editor;
  connect(editor, &TfrmRCM::mapClearRequested, this, [this] { ClrMapClick(); });
  connect(editor, &TfrmRCM::replotRequested, this, [this] { ReplotClick(); });
  connect(editor, &QObject::destroyed, this, [this, editor] {
    if (frmRCM == editor) frmRCM = nullptr;
  });
}

// The lamp strip's picture from "indicators.bmp" in the home folder; a missing or bad file keeps the old one.
void TForm1::Redraw1Click() {
  QImage image;
  std::string bytes;
  // Read through our own opening, which neither waits on a FIFO nor reads a device without end.
  if (ReadWholeFile(HomeFile("indicators.bmp"), bytes, kMaxMapFileBytes) != ReadResult::Ok) return;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return;
  Frames.indicators.bitmap = image.convertToFormat(QImage::Format_RGB32);
  CopyToWindow(Frames.indicators.bitmap, Frames.indicators.x, Frames.indicators.y);
}

void TForm1::OpenLink(const char* url) {
  const QUrl link(QString::fromLatin1(url));
  if (OpenUrlHook) {
    OpenUrlHook(link);
  } else {
    QDesktopServices::openUrl(link);
  }
}

bool TForm1::HintsShown() const {
  const QAction* a = MenuItem("Enablehints1");
  return a != nullptr && a->isChecked();
}

// Tool tips are the hints: while hints are off none is shown on the main window, nor on a dialog that
// follows its setting.
void TForm1::InstallHintBlocker() {
  if (hintBlockerInstalled_) return;
  hintBlockerInstalled_ = true;
  GateToolTips(this, [this](const QWidget* top) {
    return !HintsShown() && (top == this || top->property(kFollowsHints).toBool());
  });
}

void TForm1::Enablehints1Click() {
  if (QAction* a = MenuItem("Enablehints1")) a->setText(a->isChecked() ? "Disable hints" : "Enable hints");
}
