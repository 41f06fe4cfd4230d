#pragma once
#include <QObject>
#include <memory>
#include <vector>

class FocusNoticeFilter;
class ManagerLetGoNotice;
class QWindow;
class StackingNotice;
class QWidget;
class TForm1;

// What the program does when the window manager acts on its windows (the main window's own minimise and
// restore are its changeEvent's):
// - a form closed opens again where it was, however it was closed, even where the window system has to
//   make its window anew;
// - a window closed while it was minimised forgets it was: opened again in any way, it shows normal, with its
//   own stay-on-top flag, where the window system would otherwise bring back the closed window's last state;
// - a form the window manager minimises is told to the main window, which takes the forms that go with it;
// - a window restored while the main window is away (minimised, or in the tray) brings back the whole group,
//   as the main window's restore does: the window, its forms, and a running modal dialog last;
// - a modal dialog is kept above every window of the program that it blocks, not only above its owner;
// - a window that a running modal dialog blocks gives the dialog the keyboard and puts it back above itself
//   when it is activated (a click on it, its task bar entry, Alt+Tab), and a window it blocks that the window
//   manager raises above it without activating it (a click, with some managers) puts it back above;
// - while the main window is away, no window a modal dialog blocks hears of the keyboard, whose answer would
//   bring the dialog back;
// - the main window the program holds as shown is on the screen: one the window manager let go behind the
//   program's back (a show it missed while it was still letting the window go into the tray) is shown again.
class ProgramWindowsWatch : public QObject {
 public:
  explicit ProgramWindowsWatch(TForm1& main);
  ~ProgramWindowsWatch() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void KeepAboveTheGroup(QWidget* dialog);
  static void ForgetMinimised(QWidget* window);
  static void KeepPlace(QWidget* form);
  static void PutBack(QWidget* form);
  void AnswerActivation(QWidget* window);
  void KeepModalOnTop();
  void KeepMainWindowShown();
  bool MainWindowAway() const;

  TForm1& main_;
  std::unique_ptr<StackingNotice> stacking_;
  std::unique_ptr<FocusNoticeFilter> focusNotices_;
  std::unique_ptr<ManagerLetGoNotice> letGo_;
  bool stackingQueued_ = false;
  std::vector<QWindow*> answeredOrder_;  // the stacking the last answer was made for
};
