/*
 * Builds the replay setup dialog in code and keeps it in step with the engine held by the main
 * window's replay form. FormShow places the dialog below the replay window and loads the engine's
 * start and stop into the up-downs while loading_ is set, so their handlers stay quiet. After
 * that, each accepted step stops the engine and writes the new time into it. The loop controls
 * write the loop settings, and closing through reject and FormClose resets and restarts the
 * replay.
 */
#include "replay/replay_setup_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "core/sun_calc.h"
#include "display/form_set.h"
#include "display/frame_place.h"
#include "display/locale_time.h"
#include "display/main_form.h"
#include "display/window_frame_watch.h"
#include "replay/replay_engine.h"
#include "replay/replay_form.h"

namespace {
// One up-down step is half an hour of seconds, so position 3 stands for 5400 and position 48 for
// 86400.
constexpr uint32_t kHalfHour = 1800;

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(x, y, w, 18);
  return l;
}

// An up-down: two arrows that step a position and show no number (the labels beside show the time).
class UpDown final : public QSpinBox {
 public:
  explicit UpDown(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->setReadOnly(true);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  // Typed text never moves the position: the text is empty, reading it back gives the current
  // value, and validation accepts anything.
  QString textFromValue(int) const override { return {}; }
  int valueFromText(const QString&) const override { return value(); }
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
};
}  // namespace

TfrmReplaySetup::TfrmReplaySetup(TForm1& form1, QWidget* parent) : QDialog(parent), form1_(form1) {
  setObjectName("frmReplaySetup");
  setWindowTitle("Replay setup");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(193, 160);
  MakeLabel(this, "Label1", "Replay start ", 4, 7, 77);
  MakeLabel(this, "Label2", "Replay stop", 4, 29, 77);
  lbStart = MakeLabel(this, "lbStart", "--:--", 82, 7, 84);
  lbStop = MakeLabel(this, "lbStop", "--:--", 82, 29, 84);
  udStart = new UpDown(this);
  udStart->setObjectName("udStart");
  // The start tops out at 46, two steps below the stop's top of 48, so a start always leaves room
  // for a later stop.
  udStart->setRange(0, 46);
  udStart->setGeometry(167, 6, 24, 20);
  udStop = new UpDown(this);
  udStop->setObjectName("udStop");
  udStop->setRange(0, 48);
  // Matches lastStop_'s starting value, so the first change of the stop is judged against 48.
  udStop->setValue(48);
  udStop->setGeometry(167, 28, 24, 20);
  cbLoop = new QCheckBox("Loop replay", this);
  cbLoop->setObjectName("cbLoop");
  cbLoop->setGeometry(6, 52, 150, 20);
  auto* group = new QGroupBox("Loop todays archive", this);
  group->setObjectName("gbLoopIdx");
  group->setGeometry(4, 74, 185, 56);
  sbLoop30 = new QToolButton(group);
  sbLoop30->setObjectName("sbLoop30");
  sbLoop30->setText("Last 30 min");
  sbLoop30->setCheckable(true);
  sbLoop30->setGeometry(5, 24, 86, 24);
  sbLoop60 = new QToolButton(group);
  sbLoop60->setObjectName("sbLoop60");
  sbLoop60->setText("Last 60 min");
  sbLoop60->setCheckable(true);
  sbLoop60->setGeometry(94, 24, 86, 24);
  cbUseDST = new QCheckBox("DST override", this);
  cbUseDST->setObjectName("cbUseDST");
  cbUseDST->setGeometry(6, 136, 150, 20);

  connect(udStart, qOverload<int>(&QSpinBox::valueChanged), this, [this](int p) { udStartChanged(p); });
  connect(udStop, qOverload<int>(&QSpinBox::valueChanged), this, [this](int p) { udStopChanged(p); });
  // Span code 2 stands for a plain loop; FormClose reads it to reset the engine.
  connect(cbLoop, &QCheckBox::clicked, this, [this](bool checked) {
    form1_.CFG.ReplayLoop = checked ? 1 : 0;
    form1_.CFG.ReplayLoopSpan = 2;
  });
  // One group: pressing one releases the other, and both may be up.
  connect(sbLoop30, &QToolButton::toggled, this, [this](bool down) {
    if (down) sbLoop60->setChecked(false);
  });
  connect(sbLoop60, &QToolButton::toggled, this, [this](bool down) {
    if (down) sbLoop30->setChecked(false);
  });
  // Span codes 0 and 1 are the ones the engine's timer maps back to 1800 and 3600 seconds when it
  // rebuilds the loop.
  connect(sbLoop30, &QToolButton::clicked, this, [this] { StartLoop(1800, 0); });
  connect(sbLoop60, &QToolButton::clicked, this, [this] { StartLoop(3600, 1); });
  connect(cbUseDST, &QCheckBox::clicked, this, [this] { cbUseDSTClick(); });
  WorkAreaHook = [] { return WindowFrameWatch::WorkArea(); };
}

// Null while the forms or the replay window do not exist; every caller checks for it.
ReplayEngine* TfrmReplaySetup::Engine() const {
  if (form1_.Forms == nullptr || form1_.Forms->frmRPL == nullptr) return nullptr;
  return &form1_.Forms->frmRPL->Engine();
}

QString TfrmReplaySetup::ReplayTimeLabel(uint32_t t) { return LocaleTimeText(t); }

void TfrmReplaySetup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised reloads nothing
  FormShow();
}

void TfrmReplaySetup::FormShow() {
  SetupChanged = false;
  ReplayEngine* e = Engine();
  if (form1_.Forms && form1_.Forms->frmRPL) {
    // Just below the replay window's frame, moved up and in where the work area's edge would cut it; on a
    // first show this dialog's own frame is not there yet, and the replay window, a window of the same
    // kind, tells what it will be.
    const QWidget* rpl = form1_.Forms->frmRPL;
    const QRect above = rpl->geometry().marginsAdded(KnownFrame(rpl));
    const QRect work = WorkAreaHook ? WorkAreaHook() : QRect();
    PlaceByFrame(
        this,
        [this, above, work](const QMargins& frame) {
          return KeptInside(QPoint(above.left(), above.top() + above.height() + 5), size().grownBy(frame), work);
        },
        ExpectedFrame(this, {rpl, &form1_}));
  }
  // Set while the up-downs are loaded, so their valueChanged handlers ignore these programmatic
  // values.
  loading_ = true;
  // Times can only be set for a loaded archive that had no error and is not the live one;
  // otherwise the full day is shown and locked.
  const bool ranged = e && e->ArchiveLoaded() && !e->ReplayArchiveError && !e->ReplayLiveArchive;
  udStart->setEnabled(ranged);
  udStop->setEnabled(ranged);
  cbLoop->setEnabled(ranged);
  if (ranged) {
    // Integer division rounds down to a step: a start of 5000 seconds shows as position 2.
    udStart->setValue(static_cast<int>(e->ReplayStartTime / kHalfHour));
    udStop->setValue(static_cast<int>(e->ReplayStopTime / kHalfHour));
    lbStart->setText(ReplayTimeLabel(e->ReplayStartTime));
    lbStop->setText(ReplayTimeLabel(e->ReplayStopTime));
  } else {
    udStart->setValue(0);
    udStop->setValue(47);
    lbStart->setText(ReplayTimeLabel(0));
    lbStop->setText(ReplayTimeLabel(86340));
  }
  // The handlers compare each new position with these to tell the direction of a step and to undo
  // a refused one.
  lastStart_ = udStart->value();
  lastStop_ = udStop->value();
  if (e) {
    e->SetupStartPos = lastStart_;
    e->SetupStopPos = lastStop_;
  }
  cbLoop->setChecked(form1_.CFG.ReplayLoop != 0);
  // Reset on each show, so closing resets the engine unless a 30 or 60 minute loop button sets
  // another span.
  form1_.CFG.ReplayLoopSpan = 2;
  ReleaseLoopButtons();
  cbUseDST->setChecked(e && e->ReplaySun && e->ReplaySun->DstApplied);
  loading_ = false;
}

void TfrmReplaySetup::udStartChanged(int p) {
  if (loading_) return;
  // The start stays at least one step before the stop.
  if (p > lastStart_ && p > udStop->value() - 1) {
    QSignalBlocker block(udStart);
    udStart->setValue(lastStart_);
    return;
  }
  // Moving the start earlier marks the setup changed, so closing restarts with a catch-up and a
  // fresh tracker.
  if (p < lastStart_) SetupChanged = true;
  lastStart_ = p;
  ReplayEngine* e = Engine();
  if (!e) return;
  e->Stop();
  e->SetupStartPos = p;
  // The clock jumps to the new start, so the replay continues from there.
  e->ReplayStartTime = e->VirtualClock = static_cast<uint32_t>(p) * kHalfHour;
  lbStart->setText(ReplayTimeLabel(e->ReplayStartTime));
}

void TfrmReplaySetup::udStopChanged(int p) {
  if (loading_) return;
  // Mirrors the start rule: a downward step that reaches the start is undone.
  if (p < lastStop_ && p < udStart->value() + 1) {
    QSignalBlocker block(udStop);
    udStop->setValue(lastStop_);
    return;
  }
  lastStop_ = p;
  ReplayEngine* e = Engine();
  if (!e) return;
  e->Stop();
  e->SetupStopPos = p;
  e->ReplayStopTime = static_cast<uint32_t>(p) * kHalfHour;
  lbStop->setText(ReplayTimeLabel(e->ReplayStopTime));
}

void TfrmReplaySetup::StartLoop(uint32_t span, uint32_t spanCode) {
  DialogOwnerScope own(form1_, this);
  cbLoop->setChecked(true);
  form1_.CFG.ReplayLoop = 1;
  form1_.CFG.ReplayLoopSpan = spanCode;
  if (ReplayEngine* e = Engine()) e->SetLoop(span);
  // A loop start always counts as changed, so closing restarts with a catch-up.
  SetupChanged = true;
}

void TfrmReplaySetup::ReleaseLoopButtons() {
  sbLoop30->setChecked(false);
  sbLoop60->setChecked(false);
}

void TfrmReplaySetup::cbUseDSTClick() {
  ReplayEngine* e = Engine();
  if (!e) return;
  // Built on first use from the main window's clock.
  if (!e->ReplaySun) e->ReplaySun = std::make_unique<SunCalc>(form1_.clock);
  // Only the replay's own sun takes the override; it goes when the replay ends.
  e->ReplaySun->SetDstOverride(cbUseDST->isChecked() && !e->ReplaySun->DstApplied ? 1 : 0);
  e->UpdateNightFactor();
}

void TfrmReplaySetup::reject() {
  FormClose();
  QDialog::reject();
}

void TfrmReplaySetup::FormClose() {
  if (form1_.Forms && form1_.Forms->frmRPL) {
    // Gives the replay window back its "more" button in place of "less".
    form1_.Forms->frmRPL->sbLess->hide();
    form1_.Forms->frmRPL->sbMore->show();
  }
  ReplayEngine* e = Engine();
  // Without a loaded archive, closing changes nothing in the engine.
  if (!e || !e->ArchiveLoaded()) return;
  if (form1_.CFG.ReplayLoopSpan == 2) e->Reset();
  // The replay runs again from its start, catching up only when the setup changed.
  if (e->FileOpen()) e->Restart(SetupChanged);
}
