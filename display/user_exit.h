#pragma once
#include <QObject>

class TForm1;

// The user's Exit (a menu's Exit, the tray menu's, the window's close) answers no dialog for the user. The
// dialogs that ask nothing end as a cancel ends them; a question a form asks at its close (unsaved changes)
// stays for the user to answer, on the screen even where the windows are away, and its answer acts as at any
// close. Once no dialog runs any more, the Exit goes on: each form asks at its close, then the program ends.
class UserExit : public QObject {
 public:
  explicit UserExit(TForm1& main);

  // The Exit may go on now: false while it waits for the answer to a question.
  bool EndDialogs();
  // The program ends: nothing is waited for any more.
  void Ending();

 protected:
  // A window hidden: perhaps the last dialog that ran.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WaitForAnswer(QWidget* question);
  void GoOnOnceAnswered();

  TForm1& main_;
  bool waiting_ = false;
  bool queued_ = false;
};
