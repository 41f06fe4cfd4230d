/*
 * Runs the small always-on-top replay window. Its buttons call the engine's operations, and the
 * engine's ViewChanged callback copies the caption, speed and file texts back and starts or stops
 * the tick timer. A single-shot precise timer is re-armed after every engine tick by StartTick,
 * whose running schedule keeps the ticks at the engine's mean period. Showing the window forgets
 * any chosen archive and prepares the engine's graph; closing it uninitialises the engine and puts
 * the main window back on live data.
 */
#include "replay/replay_form.h"

#include <QFont>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include "display/form_set.h"
#include "display/frame_place.h"
#include "display/main_form.h"
#include "display/map_image.h"
#include "display/tool_tip_gate.h"
#include "replay/activity_graph_form.h"
#include "replay/replay_setup_form.h"

namespace {

// Each button is 16 by 16 at y = 1, on the top row; callers move the second-row ones.
QToolButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint, int x) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QString::fromUtf8(text));
  b->setToolTip(QString::fromLatin1(hint));
  b->setGeometry(x, 1, 16, 16);
  return b;
}

// The window's client area is fixed small; a font of fixed pixel size keeps every text inside it.
constexpr int kFontPixels = 11;

}  // namespace

TfrmRPL::TfrmRPL(TForm1& form1, QWidget* parent)
    : QDialog(parent), form1_(form1), engine_(std::make_unique<ReplayEngine>(form1)) {
  setObjectName("frmRPL");
  setWindowTitle("Archive replay");
  // A tool window kept above the others, with only a close button in its frame.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(194, 31);
  QFont small = font();
  small.setPixelSize(kFontPixels);
  setFont(small);
  // The set-up toggle (sbMore, sbLess) and the exit share the right-hand place: one shows at a time.
  sbLess = MakeButton(this, "sbLess", "<", "Setup", 178);
  sbBack1 = MakeButton(this, "sbBack1", "|<", "Reset to starttime", 0);
  sbPause = MakeButton(this, "sbPause", "||", "Pause", 16);
  sbStop = MakeButton(this, "sbStop", "[]", "Stop playing", 32);
  sbPlay = MakeButton(this, "sbPlay", ">", "Play", 48);
  sbIncSpeed = MakeButton(this, "sbIncSpeed", "+", "Increase replay speed", 64);
  sbDecSpeed = MakeButton(this, "sbDecSpeed", "-", "Decrease replay speed", 80);
  lbRPLSpeed = new QLabel("Speed 1x", this);
  lbRPLSpeed->setObjectName("lbRPLSpeed");
  lbRPLSpeed->setGeometry(99, 1, 77, 16);
  sbMore = MakeButton(this, "sbMore", ">", "Open setup dialog", 178);
  sbClose = MakeButton(this, "sbClose", "x", "Exit replay", 178);
  sbStrikeSnd = MakeButton(this, "sbStrikeSnd", "...", "Open archive", 0);
  sbStrikeSnd->setGeometry(0, 18, 16, 13);
  lbFile = new QLabel("File", this);
  lbFile->setObjectName("lbFile");
  lbFile->setGeometry(19, 18, 156, 13);
  sbGfx = MakeButton(this, "sbGfx", "~", "Archive activity graph", 178);
  sbGfx->setGeometry(178, 18, 16, 13);
  sbLess->hide();
  sbClose->hide();
  // The buttons' hints show only while the main window's "Enable hints" is on.
  GateToolTips(this, [&form1](const QWidget*) { return !form1.HintsShown(); });
  Tmr = new QTimer(this);
  Tmr->setTimerType(Qt::PreciseTimer);
  Tmr->setSingleShot(true);  // each tick sets the next interval

  connect(sbLess, &QToolButton::clicked, this, [this] { Setup1Click(); });
  connect(sbMore, &QToolButton::clicked, this, [this] { Setup1Click(); });
  connect(sbBack1, &QToolButton::clicked, this, [this] { sbBack1Click(); });
  connect(sbStop, &QToolButton::clicked, this, [this] { sbStopClick(); });
  connect(sbPlay, &QToolButton::clicked, this, [this] { sbPlayClick(); });
  connect(sbIncSpeed, &QToolButton::clicked, this, [this] { sbIncSpeedClick(); });
  connect(sbDecSpeed, &QToolButton::clicked, this, [this] { sbDecSpeedClick(); });
  connect(sbClose, &QToolButton::clicked, this, [this] { Exit1Click(); });
  connect(sbStrikeSnd, &QToolButton::clicked, this, [this] { sbStrikeSndClick(); });
  connect(sbGfx, &QToolButton::clicked, this, [this] { sbGfxClick(); });
  // Each timeout runs one engine tick through TmrTimer, which re-arms the timer.
  connect(Tmr, &QTimer::timeout, this, [this] { TmrTimer(); });

  engine_->ViewChanged = [this] { SyncFromEngine(); };
  engine_->CloseActivityGraph = [this] { CloseActivityGraph(); };
  // The loop buttons live on the set-up dialog, which is reached through the main window's form
  // set and may be absent.
  engine_->ReleaseLoopButtons = [this] {
    if (form1_.Forms && form1_.Forms->frmReplaySetup) form1_.Forms->frmReplaySetup->ReleaseLoopButtons();
  };
  // sbStrikeSndClick calls only this hook; by default it is the file dialog.
  ChooseArchiveHook = [this] { return RunFileDialog(); };
}

// The callbacks are cleared only after FormDestroy, whose own engine calls still reach this
// window; from then on the engine calls nothing here.
TfrmRPL::~TfrmRPL() {
  FormDestroy();
  engine_->ViewChanged = nullptr;
  engine_->CloseActivityGraph = nullptr;
  engine_->ReleaseLoopButtons = nullptr;
}

void TfrmRPL::FormDestroy() {
  // destroyed_ makes the teardown run once.
  if (destroyed_) return;
  destroyed_ = true;
  form1_.WriteLog("RPL Destructor");
  ReplayEngine& e = *engine_;
  if (!e.ReplayStopped) e.Stop();
  // The final uninitialise drops the main state's links and any temp copy before the tracker is
  // freed.
  e.RPLUninitialize(true);
  if (e.ReplayTracker) {
    e.ReplayTracker.reset();
    form1_.WriteLog("RPL DESTROY/SC instance memory released");
  } else {
    form1_.WriteLog("RPL DESTROY/SC memory appears de-allocated");
  }
  e.Ring.ResetUsed();
  e.Ring.Free();
  form1_.WriteLog(e.ReplayTracker ? "RPL/Dirty exit" : "RPL/Clean exit");
}

void TfrmRPL::SyncFromEngine() {
  const ReplayEngine& e = *engine_;
  setWindowTitle(QString::fromStdString(e.CaptionText));
  lbRPLSpeed->setText(QString::fromStdString(e.SpeedText));
  lbFile->setText(QString::fromStdString(e.FileText));
  // Only 0x0000FF shows red; every other colour shows black.
  lbFile->setStyleSheet(e.FileColour == 0x0000FF ? "color: red;" : "color: black;");
  // A running timer is left alone; a new speed takes effect when the next tick re-arms it.
  if (e.TimerOn && !Tmr->isActive()) {
    StartTick(true);
  } else if (!e.TimerOn && Tmr->isActive()) {
    Tmr->stop();
  }
}

void TfrmRPL::TmrTimer() {
  DialogOwnerScope own(form1_, this);  // a loop that finds no data says so over this window
  engine_->TmrTimer();
  // The engine may turn its timer off during the tick, and SyncFromEngine may already have started
  // it; it is re-armed only if it is on and idle.
  if (engine_->TimerOn && !Tmr->isActive()) StartTick(false);
}

// Keeps an absolute due time on an elapsed clock, so per-tick delays do not add up. first, or a
// clock never started, begins a new schedule at 0 with nothing carried. Example: at 15625 us the
// due times run 15, 31, 46, 62 ms, each armed for the gap from now, never negative.
void TfrmRPL::StartTick(bool first) {
  if (first || !schedule_.isValid()) {
    carriedUs_ = 0;
    schedule_.start();
    nextDueMs_ = 0;
  }
  const int period = ReplayEngine::NextTimerIntervalMs(engine_->TimerPeriodUs, carriedUs_);
  const int64_t now = schedule_.elapsed();
  nextDueMs_ += period;
  // A tick more than a period late starts a new schedule rather than hurrying to catch up.
  if (nextDueMs_ < now - period) nextDueMs_ = now;
  Tmr->start(static_cast<int>(std::max<int64_t>(nextDueMs_ - now, 0)));
}

void TfrmRPL::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

// A non-spontaneous show forgets the chosen archive's name and path, so a file is opened anew; the
// engine's state is reset only when it is not initialised.
void TfrmRPL::FormShow() {
  closing_ = false;
  // Inside the map's right edge, clear of the side panel beside it; a first show has no frame yet, so
  // the main window's tells what it will be.
  const QPoint map = form1_.imgMap->mapToGlobal(QPoint(0, 0));
  const int mapRight = map.x() + form1_.imgMap->width();
  // The right edge sits 5 px inside the map's right edge and 40 px below its top, with the frame
  // widths taken from ExpectedFrame.
  PlaceByFrame(
      this,
      [this, mapRight, top = map.y() + 40](const QMargins& frame) {
        return QPoint(mapRight - (width() + frame.left() + frame.right()) - 5, top);
      },
      ExpectedFrame(this, {&form1_}));
  sbLess->hide();
  sbMore->show();
  ReplayEngine& e = *engine_;
  e.ReplayArchiveName.clear();
  e.ReplayArchivePath.clear();
  e.FileText = "No archive";
  e.FileColour = 0x000000;
  if (!e.ReplayInitialized) e.ResetState();
  e.CreateGraph();
  SyncFromEngine();
}

// Closing the dialog goes through here, so FormClose runs before the base class hides it.
void TfrmRPL::reject() {
  FormClose();
  QDialog::reject();
}

void TfrmRPL::FormClose() {
  // closing_ stops a second close from repeating the teardown; FormShow clears it.
  if (closing_) return;
  closing_ = true;
  form1_.WriteLog("RPL/Closing...");
  engine_->Stop();
  CloseSetupDialog();
  engine_->RPLUninitialize(true);
  // The main window back on live data, with the day's peak as it stood before the replay.
  form1_.UpdateNightFactor();
  form1_.drawStrikes(false);
  form1_.UpdateRateLabels(true);
  form1_.FeedRateGraph();
  form1_.UpdateClassDistribution();
  form1_.UpdateRates();
  form1_.TRACReportLast = 0;
}

void TfrmRPL::sbPlayClick() {
  // Play needs a loaded archive without error; the set-up dialog closes before the clock starts.
  if (!engine_->ButtonsAllowed()) return;
  CloseSetupDialog();
  engine_->Run();
}

void TfrmRPL::sbStopClick() {
  if (engine_->ButtonsAllowed()) engine_->Stop();
}

void TfrmRPL::sbBack1Click() {
  if (!engine_->ButtonsAllowed()) return;
  DialogOwnerScope own(form1_, this);
  // Only OpenError gets a box here; NoData or a copy failure ends the replay without one.
  if (engine_->Reset() == ReplayInitResult::OpenError) {
    form1_.MessageBoxHook("Invalid file", "Replay", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  }
}

void TfrmRPL::sbIncSpeedClick() { engine_->SetSpeed(+1); }
void TfrmRPL::sbDecSpeedClick() { engine_->SetSpeed(-1); }

void TfrmRPL::Setup1Click() {
  // Opening or closing the set-up stops the replay first; the toggle buttons follow the dialog's
  // visibility.
  if (!engine_->ReplayStopped) engine_->Stop();
  TfrmReplaySetup* setup = form1_.Forms ? form1_.Forms->frmReplaySetup : nullptr;
  if (setup == nullptr) return;
  if (setup->isVisible()) {
    setup->close();
    sbLess->hide();
    sbMore->show();
  } else {
    setup->show();
    sbLess->show();
    sbMore->hide();
  }
}

void TfrmRPL::Exit1Click() {
  engine_->Stop();
  CloseSetupDialog();
  close();
}

void TfrmRPL::sbGfxClick() {
  TfrmGraph* graph = form1_.Forms ? form1_.Forms->frmGraph : nullptr;
  if (graph == nullptr) return;
  // Shows the activity graph for the current path when it is hidden, and otherwise closes it; with
  // no path the button only closes it.
  if (!engine_->ReplayArchivePath.empty() && !graph->isVisible()) {
    graph->show();
    graph->BuildArchiveGraph(engine_->ReplayArchivePath, false);
  } else {
    graph->close();
  }
}

void TfrmRPL::PreviewArchive(const std::string& fileName) {
  const std::string ext = std::filesystem::path(fileName).extension().string();
  // Only names ending in .zrv, in any case, are previewed as the dialog's selection changes.
  if (ext.size() != 4 || QString::fromStdString(ext).compare(".zrv", Qt::CaseInsensitive) != 0) return;
  form1_.WriteLog("Trigger graph");
  if (form1_.Forms && form1_.Forms->frmGraph) form1_.Forms->frmGraph->BuildArchiveGraph(fileName, false);
}

std::string TfrmRPL::RunFileDialog() {
  return FileDialogOver(form1_, this, FileDialogKind::Open, "Load Zarvane archive", form1_.HOME_DIR,
                        "Zarvane archive file  (*.zrv) (*.ZRV *.zrv)",
                        [this](const QString& path) { PreviewArchive(path.toStdString()); });
}

void TfrmRPL::sbStrikeSndClick() {
  // The open dialog and the boxes after it sit over this window.
  DialogOwnerScope own(form1_, this);
  engine_->Stop();
  TfrmGraph* graph = form1_.Forms ? form1_.Forms->frmGraph : nullptr;
  // The graph is shown before the dialog opens, so the preview has a visible window to build into.
  if (graph) {
    graph->show();
    graph->BuildArchiveGraph("0", true);
  }
  const std::string path = ChooseArchiveHook ? ChooseArchiveHook() : std::string();
  // A cancelled dialog gives an empty path and leaves the engine as it was.
  if (!path.empty()) {
    switch (engine_->OpenArchive(path)) {
      case ReplayInitResult::OpenError:
        form1_.MessageBoxHook("Invalid file", "Replay", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
        break;
      case ReplayInitResult::NoData:
        form1_.MessageBoxHook("No data found in archive", "Replay", ZarvaneState::kMbOk | ZarvaneState::kMbIconInformation);
        break;
      case ReplayInitResult::PreviewError:  // the red file label says it
      case ReplayInitResult::CopyError:
      case ReplayInitResult::Ok:
        break;
    }
  }
  // The graph closes after every attempt, whether or not a file was chosen.
  CloseActivityGraph();
}

void TfrmRPL::CloseSetupDialog() {
  TfrmReplaySetup* setup = form1_.Forms ? form1_.Forms->frmReplaySetup : nullptr;
  if (setup && setup->isVisible()) setup->close();
}

void TfrmRPL::CloseActivityGraph() {
  TfrmGraph* graph = form1_.Forms ? form1_.Forms->frmGraph : nullptr;
  if (graph && graph->isVisible()) graph->close();
}
