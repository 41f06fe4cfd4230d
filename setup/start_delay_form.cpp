/*
 * A small tool dialog edits the startup delay held in state_.DelayStart. Each show that is not
 * spontaneous refills the edit from the state. Set parses the edit and rejects text that is not a
 * number or falls outside 0..kMaxDelaySeconds, showing an error box through state_.MessageBoxHook.
 * A valid value is stored, written at once to the config key, and the dialog closes.
 */
#include "setup/start_delay_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "core/zarvane_state.h"
#include "setup/form_helpers.h"

TfrmStartDelay::TfrmStartDelay(ZarvaneState& state, QWidget* owner)
    : QDialog(owner), owner_(owner), state_(state) {
  setObjectName("frmStartDelay");
  setWindowTitle("Startup delay");
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // The fixed size matches the three widgets laid out at hand-set pixel positions.
  setFixedSize(155, 21);
  edDelay = new QLineEdit("0", this);
  edDelay->setObjectName("edDelay");
  edDelay->setGeometry(0, 0, 48, 21);
  Label1 = new QLabel("seconds", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(52, 2, 50, 17);
  btSet = new QPushButton("Set", this);
  btSet->setObjectName("btSet");
  btSet->setGeometry(104, 0, 51, 21);
  // As the default button, Set is triggered by Enter in the edit.
  btSet->setDefault(true);
  connect(btSet, &QPushButton::clicked, this, [this] { btSetClick(); });
}

void TfrmStartDelay::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) {  // a restore from minimised reloads nothing and keeps the place
    CentreOnOwner(this, owner_);
    FormShow();
  }
  QDialog::showEvent(event);
}

void TfrmStartDelay::FormShow() { edDelay->setText(QString::number(state_.DelayStart)); }

void TfrmStartDelay::btSetClick() {
  DialogOwnerScope own(state_, this);
  bool number = false;
  // Trimmed so surrounding spaces pass; toInt fails on empty text or text such as "12s".
  const int value = edDelay->text().trimmed().toInt(&number);
  constexpr int kErrorBox = ZarvaneState::kMbIconError | ZarvaneState::kMbOk;
  if (!number) {
    state_.MessageBoxHook("Invalid number", "Error", kErrorBox);
    // Unparsable text is replaced by the stored value, but text that is out of range is left in
    // the edit to be corrected.
    edDelay->setText(QString::number(state_.DelayStart));
    return;
  }
  if (value < 0 || value > kMaxDelaySeconds) {
    state_.MessageBoxHook("Value out of range (0-300 seconds)", "Error", kErrorBox);
    return;
  }
  state_.DelayStart = value;
  // Written at once as well as with the settings at exit: the next start reads it before anything else.
  if (!state_.configKey.RegWriteInteger("DelayStart", value)) state_.WriteLog("Start delay could not be saved");
  // A failed write is only logged; the value is kept in state and the dialog still closes.
  close();
}
