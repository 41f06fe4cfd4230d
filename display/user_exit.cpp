#include "display/user_exit.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include "display/main_form.h"
#include "setup/form_helpers.h"

UserExit::UserExit(TForm1& main) : QObject(&main), main_(main) { setObjectName("userExit"); }

bool UserExit::EndDialogs() {
  QWidget* question = EndRunningDialogs([](const QWidget* modal) { return CloseQuestion(modal); });
  if (question == nullptr) return true;
  WaitForAnswer(question);
  return false;
}

void UserExit::Ending() {
  if (!waiting_) return;
  waiting_ = false;
  qApp->removeEventFilter(this);
}

void UserExit::WaitForAnswer(QWidget* question) {
  if (!waiting_) {
    waiting_ = true;
    qApp->installEventFilter(this);
  }
  // Asked where the user sees it: a question that went away with the window comes back on the screen, alone.
  ShowRestored(question);
  question->activateWindow();
}

bool UserExit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
      !queued_) {
    queued_ = true;
    // Once the hide is done: a dialog hidden is then no longer the running one.
    QMetaObject::invokeMethod(this, [this] { GoOnOnceAnswered(); }, Qt::QueuedConnection);
  }
  return false;
}

void UserExit::GoOnOnceAnswered() {
  queued_ = false;
  // The answer may open a dialog of its own (Yes: where to save): the Exit waits for that too.
  if (!waiting_ || QApplication::activeModalWidget() != nullptr) return;
  Ending();
  main_.close();
}
