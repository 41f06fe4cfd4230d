#pragma once
#include <QObject>

class QWidget;
class TForm1;

// What the program does when the window manager acts on its windows (the main window's own minimise and
// restore are its changeEvent's):
// - a window closed while it was minimised forgets it was: opened again in any way, it shows normal, with its
//   own stay-on-top flag, where the window system would otherwise bring back the closed window's last state;
// - a window restored while the main window is away (minimised, or in the tray) brings back the whole group,
//   as the main window's restore does: the window, its forms, and a running modal dialog last;
// - a modal dialog is kept above every window of the program that it blocks, not only above its owner;
// - a window that a running modal dialog blocks gives the dialog the keyboard and puts it back above itself
//   when it is activated (a click on it, its task bar entry, Alt+Tab).
class ProgramWindowsWatch : public QObject {
 public:
  explicit ProgramWindowsWatch(TForm1& main);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void KeepAboveTheGroup(QWidget* dialog);
  static void ForgetMinimised(QWidget* window);
  bool MainWindowAway() const;

  TForm1& main_;
};
