// "Hardware": the detector, its port, the antenna alignment, the squelch and the analysis options.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/zarvane_state.h"
#include "platform/serial_devices.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"

namespace {
// Index of "KX-40" in the cbDetectorType list, the third entry; the enable rules, the squelch
// handler and the type change all compare the stored type or the combo index against it.
constexpr int kSerialDetector = 2;

// An editable device list that looks for the devices present each time it opens, so that an adapter
// plugged in while the dialog is shown is offered, and nothing is probed until the user asks.
class DeviceList : public QComboBox {
 public:
  // The listing callback is stored as given and called again on every popup; constructing the list
  // probes nothing.
  explicit DeviceList(std::function<std::vector<std::string>()> list) : list_(std::move(list)) {}
  void showPopup() override {
    // The typed path is saved first because clear() also empties the edit text, and it is put back
    // after the list is refilled.
    const QString typed = currentText();
    {
      // Blocks the index and text signals that clear() and addItem() raise, so refreshing the list
      // is not taken as a user choice.
      QSignalBlocker quiet(this);
      clear();
      for (const std::string& path : list_()) addItem(QString::fromStdString(path));
      setEditText(typed);
    }
    // The popup opens only after the refill, so it shows the devices present at that moment.
    QComboBox::showPopup();
  }

 private:
  std::function<std::vector<std::string>()> list_;
};
}  // namespace

// Builds the widgets group by group and connects every handler only after all widgets exist, so
// the defaults set during construction run no handler. FillCommPorts runs last to fill the COM
// list.
QWidget* TfrmConfig::BuildHardwarePage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // MakeGroup points g at the grid of the group it has just made, so each block below fills that
  // group.
  QGridLayout* g = nullptr;

  QGroupBox* model = MakeGroup("Receiver model", g);
  cbDetectorType = MakeCombo("cbDetectorType", {"Helvarix ISA", "Helvarix PCI", "KX-40", "KX-60"});
  g->addWidget(cbDetectorType, 0, 0, 1, 2);
  rbISA = new QRadioButton("ISA card");
  rbPCI = new QRadioButton("PCI card");
  rbKX40 = new QRadioButton("KX-40");
  rbISA->setObjectName("rbISA");
  rbPCI->setObjectName("rbPCI");
  rbKX40->setObjectName("rbKX40");
  // The ISA button is checked before the toggled handlers are connected, so this default does not
  // reach cbDetectorType.
  rbISA->setChecked(true);
  int type = 0;
  // The hidden radio buttons forward to the combo: each lambda captures its own copy of type, so
  // ISA selects index 0, PCI 1 and KX-40 2.
  for (QRadioButton* rb : {rbISA, rbPCI, rbKX40}) {
    rb->hide();
    g->addWidget(rb, 1, type);
    connect(rb, &QRadioButton::toggled, this, [this, type](bool on) {
      if (on) cbDetectorType->setCurrentIndex(type);
    });
    ++type;
  }
  g->addWidget(new QLabel("ISA card port address"), 2, 0);
  edHexPortAdr = MakeEdit("edHexPortAdr", false);
  // Accepts hex digits of any length, including an empty text; Button1Click checks the value and
  // its range.
  edHexPortAdr->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), edHexPortAdr));
  // Placeholder only: LoadHardwarePage replaces it with the stored address.
  edHexPortAdr->setText("0360");
  edHexPortAdr->setMaximumWidth(60);
  Button1 = MakeButton("Button1", "Enter");
  auto* portRow = new QHBoxLayout;
  portRow->addWidget(new QLabel("Hex address"));
  portRow->addWidget(edHexPortAdr);
  portRow->addWidget(Button1);
  g->addLayout(portRow, 2, 1);
  g->addWidget(new QLabel("KX-40 connection"), 3, 0);
  cbCommPort = MakeCombo("cbCommPort", {});
  cbCommPort->setEnabled(false);
  // Uses the serialDevices callback when one is set, otherwise ListSerialDevices. Either one is
  // called only when the popup opens.
  cbCommDevice = new DeviceList([this] { return serialDevices ? serialDevices() : ListSerialDevices(); });
  cbCommDevice->setObjectName("cbCommDevice");
  cbCommDevice->setEditable(true);
  // Typed paths are not added to the list; CommDeviceChosen saves them instead.
  cbCommDevice->setInsertPolicy(QComboBox::NoInsert);
  cbCommDevice->setMinimumContentsLength(16);
  // Both COM widgets start disabled; only the enable rules for kSerialDetector turn them on.
  cbCommDevice->setEnabled(false);
  auto* comRow = new QHBoxLayout;
  comRow->addWidget(new QLabel("COM port"));
  comRow->addWidget(cbCommPort);
  comRow->addWidget(cbCommDevice, 1);
  g->addLayout(comRow, 3, 1);
  g->addWidget(new QLabel("Receiver activation"), 4, 0);
  cbAutoConnect = MakeCheck("cbAutoConnect", "Enable on startup");
  g->addWidget(cbAutoConnect, 4, 1);
  column->addWidget(model);

  QGroupBox* antenna = MakeGroup("Antenna alignment", g);
  sbAlign = MakeScroll("sbAlign", 0, 180, 10, "Adjust angular offset for your antenna mounting");
  sbAlign->setValue(90);
  cbXYSwap = MakeCheck("cbXYSwap", "Reverse (X-Y swap)");
  lbAlign = MakeLabel("lbAlign", "");
  g->addWidget(sbAlign, 0, 0);
  g->addWidget(cbXYSwap, 0, 1);
  g->addWidget(lbAlign, 1, 0, 1, 2);
  column->addWidget(antenna);

  QGroupBox* settings = MakeGroup("Receiver settings", g);
  g->addWidget(new QLabel("Receiver squelch"), 0, 0);
  // 0..15 matches the clamp applied in LoadHardwarePage.
  scMinsig = MakeScroll("scMinsig", 0, 15, 3, "Adjusts receiver squelch");
  lbSquelch = MakeLabel("lbSquelch", " [0]");
  g->addWidget(scMinsig, 0, 1);
  g->addWidget(lbSquelch, 0, 2);
  g->addWidget(new QLabel("Noise sensitivity "), 1, 0);
  cbFCheck = MakeCombo("cbFCheck", {"Very low", "Low", "Default", "High", "Very high"},
                       "Increases or decreases Zarvane noise sensitivity");
  g->addWidget(cbFCheck, 1, 1);
  cbPEC = MakeCheck("cbPEC", "Reflection inverter",
                    "Reverses bearing of reflected/mirrored lightning strikes [Experimental] ");
  cbDiscANoise = MakeCheck("cbDiscANoise", "Discard artificial noise",
                           "Discard noises which are determined to be artifical. Works for Noise sensitivity High or "
                           "Very high");
  g->addWidget(cbPEC, 2, 0);
  g->addWidget(cbDiscANoise, 2, 1);
  column->addWidget(settings);

  precisionGroup = MakeGroup("Advanced performance ", g);
  cbLowTimer = MakeCheck("cbLowTimer", "Enable precision timing",
                         "Uses a timer more accurate than the Windows system timer. Avoid using on high performance "
                         "systems");
  g->addWidget(cbLowTimer, 0, 0);
  column->addWidget(precisionGroup);
  column->addStretch(1);

  connect(cbDetectorType, &QComboBox::currentIndexChanged, this, [this](int i) { cbDetectorTypeChange(i); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(cbCommPort, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Combo index 0 is COM1, so the index is stored plus one. A cleared combo (-1) stores 0.
    state_.CFG.ComPort = static_cast<uint32_t>(i + 1);
    ShowCommDevice();
  });
  connect(cbCommDevice, &QComboBox::textActivated, this, [this](const QString& path) { CommDeviceChosen(path); });
  // Catches a path that is typed without being picked from the list. CommDeviceChosen ignores it
  // when it equals the stored path, so firing together with textActivated is harmless.
  connect(cbCommDevice->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { CommDeviceChosen(cbCommDevice->currentText()); });
  connect(cbAutoConnect, &QCheckBox::toggled, this, [this](bool on) { state_.CFG.AutoConnect = on; });
  connect(sbAlign, &QScrollBar::valueChanged, this, [this](int p) {
    state_.CFG.AntennaAlignment = p - 90;
    UpdateAlignLabel();
  });
  connect(cbXYSwap, &QCheckBox::toggled, this, [this](bool on) {
    // The swap is stored as 180 or 0. LoadHardwarePage treats any non-zero value as checked.
    state_.CFG.XYSwap = on ? 180 : 0;
    UpdateAlignLabel();
  });
  connect(scMinsig, &QScrollBar::valueChanged, this, [this](int p) { scMinsigChange(p); });
  connect(cbFCheck, &QComboBox::currentIndexChanged, this,
          [this](int i) { state_.CFG.NoiseSensitivity = NoiseSensitivityOfSelection(i); });
  connect(cbLowTimer, &QCheckBox::toggled, this, [this](bool on) {
    state_.ReleaseMainTimer();
    state_.CFG.MainTimerMode() = on ? '0' : '1';
    state_.SetMainTimer();
  });
  connect(cbPEC, &QCheckBox::toggled, this, [this](bool on) { state_.PhaseErrorCheck = on; });
  connect(cbDiscANoise, &QCheckBox::toggled, this, [this](bool on) { state_.DiscardArtificialNoise = on; });
  FillCommPorts();
  return page;
}

// The rebuild keeps the current selection. On the first call that is -1, so no port is chosen and
// ShowCommDevice shows an empty path.
void TfrmConfig::FillCommPorts() {
  // Blocked so the rebuild does not write ComPort through the currentIndexChanged handler.
  QSignalBlocker quiet(cbCommPort);
  int selected = cbCommPort->currentIndex();
  cbCommPort->clear();
  // A fixed COM1..COM8 list, so index n-1 always stands for COMn; LoadHardwarePage relies on this
  // mapping.
  for (uint32_t n = 1; n <= 8; ++n) cbCommPort->addItem(QString("COM%1").arg(n));
  cbCommPort->setCurrentIndex(selected);
  ShowCommDevice();
}

void TfrmConfig::ShowCommDevice() {
  const int port = cbCommPort->currentIndex() + 1;
  QSignalBlocker quiet(cbCommDevice);
  // With no port selected the index is -1, so port is 0 and the device text is cleared.
  cbCommDevice->setEditText(port >= 1 ? QString::fromStdString(state_.ComDevicePath(static_cast<uint32_t>(port))) : "");
}

void TfrmConfig::CommDeviceChosen(const QString& path) {
  const int port = cbCommPort->currentIndex() + 1;
  const std::string device = path.trimmed().toStdString();
  // Writes only when a port is selected, the trimmed path is not empty, and it differs from the
  // stored one. For example, index 2 with "/dev/ttyUSB0" writes key "COM3".
  if (port < 1 || device.empty() || device == state_.ComDevicePath(static_cast<uint32_t>(port))) return;
  state_.RegWriteString("COM" + std::to_string(port), device);
}

void TfrmConfig::LoadHardwarePage() {
  // The order matters: fill the list, select the stored port, then show its device path.
  FillCommPorts();
  {
    QSignalBlocker quiet(cbCommPort);
    uint32_t port = state_.CFG.ComPort;
    // A stored port outside 1..8 leaves the combo with no selection (-1).
    cbCommPort->setCurrentIndex(port >= 1 && port <= 8 ? static_cast<int>(port) - 1 : -1);
  }
  ShowCommDevice();
  {
    // Showing the stored type must not disconnect the receiver.
    QSignalBlocker quiet(cbDetectorType);
    uint32_t type = state_.CFG.DetectorType;
    cbDetectorType->setCurrentIndex(type <= 3 ? static_cast<int>(type) : -1);
  }
  // Applies the enabled states for the stored type without the state changes and redraws that
  // cbDetectorTypeChange performs.
  EnableForDetectorType();
  edHexPortAdr->setText(QString::fromStdString(HexPortText(state_.CFG.IsaPortAddress)));
  sbAlign->setValue(state_.CFG.AntennaAlignment + 90);
  cbXYSwap->setChecked(state_.CFG.XYSwap != 0);
  UpdateAlignLabel();
  cbAutoConnect->setChecked(state_.CFG.AutoConnect != 0);
  cbLowTimer->setChecked(state_.CFG.MainTimerMode() == '0');
  cbPEC->setChecked(state_.PhaseErrorCheck);
  cbDiscANoise->setChecked(state_.DiscardArtificialNoise);
  // Clamped to the scroll bar's maximum of 15. If this changes the value, scMinsigChange runs and
  // may send the squelch to the detector.
  scMinsig->setValue(static_cast<int>(state_.CFG.Squelch > 15 ? 15 : state_.CFG.Squelch));
  // Set here as well, because valueChanged does not fire when the value is already the same.
  lbSquelch->setText(QString(" [%1]").arg(scMinsig->value()));
  // Blocked so loading does not rewrite NoiseSensitivity through NoiseSensitivityOfSelection.
  QSignalBlocker quiet(cbFCheck);
  cbFCheck->setCurrentIndex(SelectionOfNoiseSensitivity(state_.CFG.NoiseSensitivity));
}

// Enables widgets from the stored type alone and changes no state. The negative-CG and CG-plot
// boxes also depend on CGRanging.
void TfrmConfig::EnableForDetectorType() {
  const bool serial = state_.CFG.DetectorType == kSerialDetector;
  edHexPortAdr->setEnabled(state_.CFG.DetectorType == 0);
  Button1->setEnabled(state_.CFG.DetectorType == 0);
  cbCommPort->setEnabled(serial);
  cbCommDevice->setEnabled(serial);
  for (QWidget* w : std::initializer_list<QWidget*>{cbUseDiff, cbGraphmode, cbFCheck, cbPEC, cbDiscANoise})
    w->setEnabled(!serial);
  cbCGRng->setEnabled(!serial);
  cbNegCGRng->setEnabled(!serial && state_.CGRanging);
  cbCGPlot->setEnabled(!serial && state_.CGRanging);
}

void TfrmConfig::cbDetectorTypeChange(int index) {
  // -1 comes from a cleared combo and is ignored, so no detector change happens.
  if (index < 0) return;
  // The detector is switched first; the widgets, frame title, frames and menu items below follow
  // the new index.
  state_.ChangeDetectorType(static_cast<uint32_t>(index));
  const bool serial = index == kSerialDetector;
  edHexPortAdr->setEnabled(index == 0);
  Button1->setEnabled(index == 0);
  cbCommPort->setEnabled(serial);
  cbCommDevice->setEnabled(serial);
  state_.UpdateStatFrameTitle();
  if (serial)
    state_.GpsFrameRender();
  else
    state_.DistributionFrameRender();
  SetMainMenuItem("KX40sets", serial, -1, -1);
  SetMainMenuItem("Stack1", -1, !serial, -1);
  for (QWidget* w : std::initializer_list<QWidget*>{cbUseDiff, cbGraphmode, cbFCheck, cbPEC, cbDiscANoise})
    w->setEnabled(!serial);
  if (serial) {
    // The serial detector delivers located strikes: no waveform to range by ground-stroke class.
    state_.CGRanging = state_.NegativeCGRanging = state_.PlotCGonly = false;
    for (QCheckBox* box : {cbCGRng, cbNegCGRng, cbCGPlot}) {
      QSignalBlocker quiet(box);
      box->setChecked(false);
      box->setEnabled(false);
    }
    state_.UpdatePeakRateText();
  } else {
    // Any other type re-enables all three boxes but leaves their checked state as it is.
    for (QCheckBox* box : {cbCGRng, cbNegCGRng, cbCGPlot}) box->setEnabled(true);
  }
}

// Parses the hex text, for example "0360" as 0x360. An unparsable or out-of-range value shows an
// error, puts the stored address back into the edit and recolours it. Only a valid address is
// stored.
void TfrmConfig::Button1Click() {
  std::optional<uint32_t> address = ParseHexNumber(edHexPortAdr->text().toStdString());
  if (!address) {
    ShowError("Invalid hexadecimal number");
  } else if (!ZarvaneState::IsaPortAddressValid(*address)) {
    ShowError("Invalid port address, allowed range is " + HexPortText(ZarvaneState::kIsaPortMin) + " to " +
              HexPortText(ZarvaneState::kIsaPortMax));
    // Clearing the optional sends an out-of-range value down the same restore path as a parse
    // failure.
    address.reset();
  }
  if (address) {
    state_.CFG.IsaPortAddress = *address;
    edHexPortAdr->setStyleSheet("color: black;");
  } else {
    edHexPortAdr->setText(QString::fromStdString(HexPortText(state_.CFG.IsaPortAddress)));
    edHexPortAdr->setStyleSheet("color: " + CssColour(0x0000FF) + ";");
  }
}

void TfrmConfig::UpdateAlignLabel() {
  lbAlign->setText(QString::fromStdString(AlignLabelText(state_.CFG.AntennaAlignment, state_.CFG.XYSwap)));
}

// Updates the label and the stored squelch. Then, depending on the stored detector type, it sends
// a KX-40 command (kSerialDetector) or transfers the squelch (type 3); any other type only stores
// it.
void TfrmConfig::scMinsigChange(int position) {
  lbSquelch->setText(QString(" [%1]").arg(position));
  state_.CFG.Squelch = static_cast<uint32_t>(position);
  if (state_.CFG.DetectorType == kSerialDetector) state_.KX40SendCommand(0, 0);
  if (state_.CFG.DetectorType == 3) state_.TransferDetectorSettings(0, state_.CFG.Squelch);
}
