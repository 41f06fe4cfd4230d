// "Sound setup": the speaker beeps, the five WAV sounds, the sound mode and the test of each alert.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config_record.h"
#include "core/zarvane_state.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/form_helpers.h"
#include "setup/config_widgets.h"

namespace {

// Holds one wave-sound slot's object names, row caption, open-dialog title and deletion prompt.
struct SoundSlot {
  const char* edit;
  const char* button;
  const char* caption;
  const char* title;
  const char* removal;
};

// The array index is the slot number used for CFG.WavFile, LoadWavToMem, FreeWavSound and
// PlayWavSound: 0 is the strike click, 1 the noise click and 2..4 the three alarms.
const SoundSlot kSlots[5] = {
    {"edStrikeSnd", "sbStrikeSnd", "Strike click", "Load strike click sound", "Confirm delete Strike click?"},
    {"edNoiseSnd", "sbNoiseSound", "Noise click", "Load noise click sound", "Confirm delete Noise click?"},
    {"edCSnd", "sbCSnd", "Close storm alarm", "Load close alarm sound", "Confirm delete Close storm alarm sound?"},
    {"edGSnd", "sbGSnd", "General severe storm alarm", "Load general severe storm alarm sound",
     "Confirm delete General severe storm alarm sound?"},
    {"edSSnd", "sbSSnd", "Severe storm cell alarm", "Load severe stormcell alarm sound",
     "Confirm delete Severe stormcell alarm sound?"},
};

// Runs an action on a double click of the watched widget.
class DoubleClickFilter : public QObject {
 public:
  // Parented to the watched object (the sound edit below), so Qt deletes the filter together with
  // it.
  DoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick) {
      action_();
      // The double click is consumed and never reaches the watched widget. Every other event goes
      // to the base filter, which passes it on.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> action_;
};

}  // namespace

// Builds the speaker group, the five wave rows and the test row, then connects handlers that write
// straight into state_.CFG. Values are loaded later by LoadSoundPage.
QWidget* TfrmConfig::BuildSoundPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* speaker = MakeGroup("Internal PC-speaker settings", g);
  scBeepFreq = MakeScroll("scBeepFreq", 1, 90, 10);
  scNBeepFreq = MakeScroll("scNBeepFreq", 1, 90, 10);
  scBeepDur = MakeScroll("scBeepDur", 10, 1000, 10);
  // Arrow clicks move the duration by 10 ms.
  scBeepDur->setSingleStep(10);
  lbBeepDur = MakeLabel("lbBeepDur", "");
  g->addWidget(new QLabel("Strike beep pitch"), 0, 0);
  g->addWidget(scBeepFreq, 0, 1);
  g->addWidget(new QLabel("Noise beep pitch"), 1, 0);
  g->addWidget(scNBeepFreq, 1, 1);
  g->addWidget(lbBeepDur, 2, 0);
  g->addWidget(scBeepDur, 2, 1);
  auto* alerts = new QGroupBox("Enabled alerts");
  auto* alertRow = new QHBoxLayout(alerts);
  cbUseBeeps = MakeCheck("cbUseBeeps", "Strike");
  cbUseNBeeps = MakeCheck("cbUseNBeeps", "Noise");
  alertRow->addWidget(cbUseBeeps);
  alertRow->addWidget(cbUseNBeeps);
  g->addWidget(alerts, 0, 2, 2, 1);
  rgUseSnd = new QGroupBox("Select sound mode");
  rgUseSnd->setObjectName("rgUseSnd");
  auto* modeRow = new QHBoxLayout(rgUseSnd);
  // The two radio buttons share one parent group box and are auto-exclusive, so checking one
  // unchecks the other.
  rbSpeaker = new QRadioButton("Speaker");
  rbWav = new QRadioButton("WAV");
  rbSpeaker->setObjectName("rgUseSnd0");
  rbWav->setObjectName("rgUseSnd1");
  modeRow->addWidget(rbSpeaker);
  modeRow->addWidget(rbWav);
  g->addWidget(rgUseSnd, 2, 2);
  column->addWidget(speaker);

  QGroupBox* wave = MakeGroup("Wave sound assignments", g);
  // n is captured by value, so each row's button and double click act on their own slot.
  for (int n = 0; n < 5; ++n) {
    const auto slot = static_cast<size_t>(n);
    edSnd[slot] = MakeEdit(kSlots[n].edit, true);
    edSnd[slot]->setMinimumWidth(260);
    edSnd[slot]->installEventFilter(new DoubleClickFilter(edSnd[slot], [this, n] { SoundRemoval(n); }));
    sbSnd[slot] = new QToolButton;
    sbSnd[slot]->setObjectName(kSlots[n].button);
    sbSnd[slot]->setText("...");
    sbSnd[slot]->setToolTip("Select save directory");
    g->addWidget(new QLabel(kSlots[n].caption), n, 0);
    g->addWidget(edSnd[slot], n, 1);
    g->addWidget(sbSnd[slot], n, 2);
    connect(sbSnd[slot], &QToolButton::clicked, this, [this, n] { SoundChoice(n); });
  }
  // The order of this list is the index that btTestAlarmClick switches on.
  cbTestAlarm = MakeCombo("cbTestAlarm", {"Strike alert", "Noise alert", "Close storm alarm", "Severe storm alarm",
                                          "Severe cell alarm"});
  btTestAlarm = MakeButton("btTestAlarm", "Test");
  g->addWidget(cbTestAlarm, 5, 1);
  g->addWidget(btTestAlarm, 5, 2);
  column->addWidget(wave);
  column->addStretch(1);

  ConfigRecord& c = state_.CFG;
  // c refers to state_.CFG, so these handlers store the control's value at every change.
  connect(scBeepFreq, &QScrollBar::valueChanged, this, [&c](int p) { c.StrikeBeepPitch = static_cast<uint16_t>(p); });
  connect(scNBeepFreq, &QScrollBar::valueChanged, this, [&c](int p) { c.NoiseBeepPitch = static_cast<uint16_t>(p); });
  connect(scBeepDur, &QScrollBar::valueChanged, this, [this](int p) {
    state_.CFG.BeepDuration = static_cast<uint32_t>(p);
    lbBeepDur->setText(QString("Duration [%1] ms").arg(p));
  });
  connect(cbUseBeeps, &QCheckBox::toggled, this, [&c](bool on) { c.StrikeBeeps = on; });
  connect(cbUseNBeeps, &QCheckBox::toggled, this, [&c](bool on) { c.NoiseBeeps = on; });
  // Only the Speaker button is connected; because the pair is exclusive, it toggles on every mode
  // change. Speaker stores 1 and WAV stores 0.
  connect(rbSpeaker, &QRadioButton::toggled, this, [&c](bool on) { c.SoundMode = on ? 1 : 0; });
  connect(btTestAlarm, &QPushButton::clicked, this, [this] { btTestAlarmClick(); });
  return page;
}

void TfrmConfig::LoadSoundPage() {
  const ConfigRecord& c = state_.CFG;
  scBeepFreq->setValue(c.StrikeBeepPitch);
  scNBeepFreq->setValue(c.NoiseBeepPitch);
  cbUseBeeps->setChecked(c.StrikeBeeps != 0);
  cbUseNBeeps->setChecked(c.NoiseBeeps != 0);
  // Durations above the bar's 1000 ms maximum are shown as 1000. The handler is not blocked, so a
  // change of position stores the shown value.
  scBeepDur->setValue(static_cast<int>(c.BeepDuration > 1000 ? 1000 : c.BeepDuration));
  lbBeepDur->setText(QString("Duration [%1] ms").arg(scBeepDur->value()));
  // FieldText reads each fixed-size WavFile field as text.
  for (size_t n = 0; n < 5; ++n) edSnd[n]->setText(QString::fromStdString(FieldText(c.WavFile[n])));
  (c.SoundMode == 0 ? rbWav : rbSpeaker)->setChecked(true);
  cbTestAlarm->setCurrentIndex(0);
}

void TfrmConfig::SoundChoice(int slot) {
  const auto n = static_cast<size_t>(slot);
  std::string folder = state_.HomeFile("sound").string();
  // Without an openDialog hook, or when the dialog is cancelled, chosen is empty and the stored
  // path stays as it is.
  std::string chosen = openDialog ? openDialog(kSlots[n].title, "WAV Sound sample (*.wav *.WAV)", folder) : "";
  if (!chosen.empty()) {
    // A path the 260-byte field cannot hold whole is refused, never cut to another file's name.
    if (FitsField(chosen, sizeof state_.CFG.WavFile[n]))
      SetFieldText(state_.CFG.WavFile[n], chosen);
    else
      ShowError("Invalid file");
  }
  // Runs after every choice, including cancelled or refused ones: the edit and the slot's loaded
  // sound are refreshed from the stored path. lengthMs receives the sound's length and is not used
  // here.
  const std::string path = FieldText(state_.CFG.WavFile[n]);
  edSnd[n]->setText(QString::fromStdString(path));
  uint32_t lengthMs = 0;
  state_.LoadWavToMem(slot, path, lengthMs);
}

void TfrmConfig::SoundRemoval(int slot) {
  DialogOwnerScope own(state_, this);
  const auto n = static_cast<size_t>(slot);
  // Only an OK answer clears the stored path, frees the loaded sound and empties the edit; Cancel
  // leaves all three.
  int answer = state_.MessageBoxHook(kSlots[n].removal, "Confirm",
                                     ZarvaneState::kMbOkCancel | ZarvaneState::kMbIconQuestion);
  if (answer != ZarvaneState::kIdOk) return;
  SetFieldText(state_.CFG.WavFile[n], "");
  state_.FreeWavSound(slot);
  edSnd[n]->clear();
}

// The button is disabled only while the chosen test call runs, and is enabled again before
// returning.
void TfrmConfig::btTestAlarmClick() {
  btTestAlarm->setEnabled(false);
  const ConfigRecord& c = state_.CFG;
  switch (cbTestAlarm->currentIndex()) {
    case 0:
    case 1: {
      const bool noise = cbTestAlarm->currentIndex() == 1;
      // Strike and noise tests follow the sound mode: mode 0 plays WAV slot 0 or 1, and any other
      // mode beeps at that alert's pitch.
      if (c.SoundMode == 0)
        state_.PlayWavSound(noise ? 1 : 0);
      else
        state_.StartBeep(noise ? c.NoiseBeepPitch : c.StrikeBeepPitch, noise, true);
      break;
    }
    case 2:
    case 3:
    case 4:
      // List entries 2..4 start alarms 0..2.
      state_.StartAlarmThread(cbTestAlarm->currentIndex() - 2);
      break;
    default:
      break;
  }
  btTestAlarm->setEnabled(true);
}
