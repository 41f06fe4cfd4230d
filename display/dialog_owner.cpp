// Boxes and dialogs: each opens over the form whose action opens it, and above every window of the
// program, stay-on-top forms included.
#include <QMessageBox>
#include <cstdio>

#include "display/main_form.h"

QWidget* TForm1::DialogOwner() {
  for (auto it = actionOwners_.rbegin(); it != actionOwners_.rend(); ++it) {
    if (it->mainWindow) return this;
    QWidget* form = it->form.data();
    if (form != nullptr && form->isVisible()) return form;
  }
  return this;
}

void TForm1::EnterAction(QWidget* form) { actionOwners_.push_back(ActionOwner{form, form == nullptr}); }

void TForm1::LeaveAction() {
  if (!actionOwners_.empty()) actionOwners_.pop_back();
}

int TForm1::MessageBoxHook(const std::string& text, const std::string& caption, int flags) {
  const bool yesNo = (flags & 0x0F) == kMbYesNo;
  const bool okCancel = (flags & 0x0F) == kMbOkCancel;
  if (StoppedBySignal) {
    // A box would hold the end of the run until it is killed, and every exit save with it. Told where a
    // user can read it later, it takes the answer that changes nothing.
    WriteLog("Not asked at a stop by a signal: " + text);
    std::fprintf(stderr, "ZarvaneVesk: %s: %s\n", caption.c_str(), text.c_str());
    return yesNo ? kIdNo : okCancel ? kIdCancel : kIdOk;
  }
  QMessageBox::Icon icon = QMessageBox::Information;
  if ((flags & 0xF0) == kMbIconError) icon = QMessageBox::Critical;
  if ((flags & 0xF0) == kMbIconWarning) icon = QMessageBox::Warning;
  if ((flags & 0xF0) == kMbIconQuestion) icon = QMessageBox::Question;
  QMessageBox::StandardButtons buttons = yesNo      ? QMessageBox::Yes | QMessageBox::No
                                         : okCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                    : QMessageBox::Ok;
  QWidget* owner = DialogOwner();
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), buttons, owner);
  if (Closing(owner)) MarkCloseQuestion(&box);
  int pressed = ExecAboveForms(*this, box);
  if (okCancel) return pressed == QMessageBox::Ok ? kIdOk : kIdCancel;
  if (!yesNo) return kIdOk;
  return pressed == QMessageBox::Yes ? kIdYes : kIdNo;
}
