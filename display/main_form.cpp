#include "display/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

#include "display/form_canvas.h"
#include "display/locale_time.h"
#include "display/map_image.h"
#include "display/program_windows_watch.h"
#include "display/tray_icon.h"
#include "display/trac_report_form.h"
#include "display/user_exit.h"

TForm1::TForm1(const Clock& clock, RegistryStore& registry, QWidget* parent)
    : QMainWindow(parent), ZarvaneState(clock, registry) {
  setObjectName("Form1");
  setWindowTitle("Zarvane Vesk");
  resize(1024, 768);
  CreateMapView();
  CreateMainMenu();
  Tray = new TrayIcon(*this);
  new ProgramWindowsWatch(*this);
  exit_ = new UserExit(*this);
  CreateTrendGraphMenu();
  tmTimer = new QTimer(this);
  tmTimer->setObjectName("tmTimer");
  tmTimer->setTimerType(Qt::CoarseTimer);
  connect(tmTimer, &QTimer::timeout, this, [this] { tmTimerTimer(); });
}

TForm1::~TForm1() {
  // The window is going: nothing may tick or run a pass into a half-destroyed object.
  tmTimer->stop();
  if (precisionTimer_) precisionTimer_->stop();
  if (!FormDestroyed() && SubExecThread) SubExecThread->Terminate();
  // The sound threads call into the window (their GUI calls): they end before it goes.
  if (!FormDestroyed()) StopSoundThreads();
  // The graph thread may post to this window: it ends while the window is whole.
  if (!FormDestroyed()) StopSRGPaintLoop();
}

void TForm1::ShowSaveNotice(const std::string& text) {
  ZarvaneState::ShowSaveNotice(text);
  setWindowTitle(text.empty() ? QString("Zarvane Vesk") : QString("Zarvane Vesk - NOT SAVING: ") + QString::fromStdString(text));
}

void TForm1::CreateMapView() {
  FormImage = new FormCanvas(this);
  FormImage->setObjectName("FormImage");
  setCentralWidget(FormImage);
  imgMap = new MapImage(FormImage);
  // Start-up reads the map's size by this name for the tracker's geometry.
  imgMap->setObjectName("imgMap");
  imgMap->move(6, 6);
  CreateSidePanel();
}

// ---------------------------------------------------------------- life cycle

bool TForm1::RestoreHook(uint32_t message) {
  if (message != RestoreMessageId) return false;
  RestoreWindows();
  return true;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A stop by a signal asks nothing; the user's Exit waits for the answer to a question a form's close asks.
  if (!StoppedBySignal && !exit_->EndDialogs()) {
    event->ignore();
    return;
  }
  exit_->Ending();
  FormClose();
  event->accept();
  // The main window closing ends the program, whatever other forms are still shown.
  QCoreApplication::quit();
}

QAction* TForm1::MenuItem(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

// -1 leaves a property as it is. Items of menus not built yet are simply not there.
void TForm1::SetMenuItem(const char* name, int visible, int enabled, int checked) const {
  QAction* a = MenuItem(name);
  if (!a) return;
  if (visible >= 0) a->setVisible(visible != 0);
  if (enabled >= 0) a->setEnabled(enabled != 0);
  if (checked >= 0) {
    a->setCheckable(true);
    a->setChecked(checked != 0);
  }
}

void TForm1::DoWindowStep(WindowStep step) {
  switch (step) {
    case WindowStep::LoadTrayIconImage:
      Tray->LoadIconImage();
      break;
    case WindowStep::InstallRestoreHook:
      restoreHookInstalled_ = true;
      break;
    case WindowStep::UnhookRestoreHook:
      restoreHookInstalled_ = false;
      break;
    case WindowStep::FrameBaseTextSize:
    case WindowStep::ClearGraphRect:
    case WindowStep::ClearCanvasLock:
      break;  // the images and frames these touch belong to the display subjects
    case WindowStep::ClearLegendBitmaps:
      StrikeLegendBitmap = QImage();
      break;
    case WindowStep::FreeImages:
      Frames = StatusFrameSet{};
      StrikeLegendBitmap = QImage();
      break;
    case WindowStep::OpaqueBackground:
      setAttribute(Qt::WA_OpaquePaintEvent);
      break;
    case WindowStep::CheckLegendCorner: {
      const char* item = "Bottomleft1";
      switch (CFG.LegendCorner()) {
        case '0': item = "Topleft1"; break;
        case '1': item = "Topright1"; break;
        case '3': item = "Bottomright1"; break;
        default: break;
      }
      SetMenuItem(item, -1, -1, 1);
      break;
    }
    case WindowStep::HookAppMinimize:
      break;  // minimising reaches the tray through changeEvent (display/forms_with_window.cpp)
    case WindowStep::SetCaption:
      if (!windowTitle().contains("NOT SAVING")) setWindowTitle("Zarvane Vesk");
      break;
    case WindowStep::HideSnapshotMenus:
      SetMenuItem("Mapsnapshot1", 0, 0, -1);
      SetMenuItem("Loadplacesdatafile1", 0, -1, -1);
      break;
    case WindowStep::CheckStartMenus:
      SetMenuItem("Startonlogin1", -1, -1, AutoStart);
      SetMenuItem("Startminimized1", -1, -1, StartMinimized);
      SetMenuItem("Smoothing1", -1, -1, SRGSmooth);
      SetMenuItem("Stack1", -1, CFG.DetectorType != 2, SRGStacked);
      break;
    case WindowStep::EnableVecConfig:
      SetMenuItem("VecConfig", -1, VectorMapLoaded, -1);
      break;
    case WindowStep::SetMenuVisibility:
      for (const char* name : {"Redraw1", "Loggeron1", "Connect", "Simul1", "seqlog1", "Dumpbuffer1", "DebugPad",
                               "TRAC1", "ExArcdump1", "ScreenShot1", "Datatransfer1", "Orbilink1", "Densityplot1"})
        SetMenuItem(name, 0, -1, -1);
      SetMenuItem("Help1", 1, -1, -1);
      if (QAction* a = MenuItem("Mirevantwebsite1")) a->setText("Upgrade to Zarvane Orrin Edition");
      break;
    case WindowStep::HideWindow:
      hide();
      break;
    case WindowStep::ShowWindow:
      show();
      break;
    case WindowStep::CentreWindow:
      CentreOnWorkArea();
      break;
    case WindowStep::CheckScreenModeMenu: {
      const char* item = "Autosize1";
      switch (CFG.STATIC_SCREENMODE) {
        case 0: item = "N800x6001"; break;
        case 1: item = "N1024x7681"; break;
        case 2: item = "N1152x864"; break;
        default: break;
      }
      SetMenuItem(item, -1, -1, 1);
      SetMenuItem("Uncorrelated1", -1, -1, CFG.IgnoreUncorrelated != 0);
      SetMenuItem("Ignoreuncorrelatedstrikes1", -1, -1, CFG.IgnoreUncorrelated != 0);
      break;
    }
    case WindowStep::SetIpcMenus:
      SetMenuItem("IPCStatus", -1, -1, CFG.IPCStrikeEnabled != 0);
      if (QAction* a = MenuItem("IPCStatus"))
        a->setText(CFG.IPCStrikeEnabled ? "IPC - Strike enabled" : "IPC - Strike disabled");
      SetMenuItem("IPCStatus2", -1, -1, CFG.IPCTracEnabled != 0);
      if (QAction* a = MenuItem("IPCStatus2"))
        a->setText(CFG.IPCTracEnabled ? "IPC - TRAC enabled" : "IPC - TRAC disabled");
      break;
    case WindowStep::ResetHints:
      SetMenuItem("Enablehints1", -1, -1, 0);
      Enablehints1Click();
      break;
    case WindowStep::ClockLabelColour:
      if (auto* label = findChild<QLabel*>("lbSystime")) {
        const uint32_t c = static_cast<uint32_t>(SYSClk);  // 0x00BBGGRR
        label->setStyleSheet(QString("color: rgb(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
      }
      break;
    case WindowStep::SerialMenus:
      SetMenuItem("KX40sets", CFG.DetectorType == 2, -1, -1);
      SetMenuItem("Noisebeeps1", -1, -1, CFG.SerialNoiseBeep != 0);
      break;
    case WindowStep::HideMainWindow:
      hide();
      break;
  }
}

void TForm1::EnableToolkitTimer(bool on, int intervalMs) {
  if (on) {
    tmTimer->start(intervalMs);
  } else {
    tmTimer->stop();
  }
}

// The precision mode still ticks on the GUI thread: a precise timer of this thread's event loop, so
// the tick never runs beside other GUI work.
uint32_t TForm1::CreatePrecisionTimer(int intervalMs) {
  if (!precisionTimer_) {
    precisionTimer_ = new QTimer(this);
    precisionTimer_->setTimerType(Qt::PreciseTimer);
    connect(precisionTimer_, &QTimer::timeout, this, [this] { MainTick(); });
  }
  precisionTimer_->start(intervalMs);
  return precisionTimer_->isActive() ? static_cast<uint32_t>(precisionTimer_->timerId()) : 0;
}

bool TForm1::KillPrecisionTimer(uint32_t id) {
  if (!precisionTimer_ || static_cast<uint32_t>(precisionTimer_->timerId()) != id) return false;
  precisionTimer_->stop();
  return true;
}

void TForm1::PostSubExecPass() {
  QMetaObject::invokeMethod(this, [this] { RunSubExecPass(); }, Qt::QueuedConnection);
}

// The sound threads' calls to the GUI thread; a call queued when the window goes is dropped with it.
void TForm1::PostToGuiThread(std::function<void()> fn) {
  QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TForm1::CloseMainWindow() { close(); }

void TForm1::RequestQuit() {
  QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

std::string TForm1::ShortTimeText(uint32_t secondsOfDay) const {
  if (secondsOfDay != shortTimeSeconds_) {
    shortTimeText_ = LocaleShortTime(secondsOfDay).toStdString();
    shortTimeSeconds_ = secondsOfDay;
  }
  return shortTimeText_;
}

bool TForm1::UpdateClockLabel(const std::string& text) {
  // Looked up once: the tick sets the clock 66 times a second.
  if (ClockLabel == nullptr) {
    ClockLabel = findChild<QLabel*>("lbSystime");
    clockLabelText_.clear();
  }
  if (ClockLabel == nullptr) return false;
  // Set only when the text changes: the label repaints at every set.
  if (text == clockLabelText_ && !clockLabelText_.empty()) return true;
  clockLabelText_ = text;
  ClockLabel->setText(QString::fromStdString(text));
  return true;
}

bool TForm1::ConfigFormExists() const { return Forms && Forms->frmConfig; }

void TForm1::MapPictureSize(int& width, int& height) const {
  const QWidget* map = findChild<QWidget*>("imgMap");
  width = map ? map->width() : 0;
  height = map ? map->height() : 0;
}

// ---------------------------------------------------------------- storm-cell report

void TForm1::UpdateReport(int32_t cellCount, bool noGrid) {
  if (!ReportFormDestroyed && Forms && Forms->frmTRACRep) Forms->frmTRACRep->UpdateReport(cellCount, noGrid);
}
