#pragma once
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <optional>

#include "platform/tray_host_qt.h"

class QMenu;
class TForm1;

// The tray icon of "Hide when minimized": while it is shown, minimising hides the main window (and its
// task bar entry) and the icon brings it back. Without a tray to show it the window minimises normally.
class TrayIcon : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxTipLength = 127;

  explicit TrayIcon(TForm1& form);

  QMenu* trayPop = nullptr;

  // The icon's picture, which is also the icon of every window of the program.
  void LoadIconImage();
  void Add(const QString& tip);
  void Delete();
  // The icon is there and a tray host shows it; only then may the window hide.
  bool Visible() const;
  QString ToolTip() const;
  // The icon's callback: a double click restores, the right button has the menu; the rest is ignored.
  void Activated(QSystemTrayIcon::ActivationReason reason);
  // "Restore": brings the window back whatever MinSysTray says.
  void Open1Click();
  // The window was minimised: true when it went into the tray.
  bool AppMinimize();
  // Before the window comes back: out of the tray it goes where it was, not where a window manager
  // would place a new window.
  void AppRestore();

  // Whether the desktop has a tray: the toolkit says so, and a tray host holds it now. Tests replace it.
  static bool TrayHeld();
  bool (*TrayAvailable)() = &TrayHeld;

 protected:
  // Hears every window of the program shown or hidden: a modal dialog come or gone, the icon's own window
  // made anew or let go by its tray host.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A modal dialog blocks the input of every window of the program but its own and those transient for it,
  // the icon's window too. Whenever a modal dialog runs, whenever it opened, the icon answers: its window
  // is made transient for the innermost one (null: for nothing).
  void KeepIconReachable(const QWidget* modal);
  // After the windows shown or hidden: the icon reachable, and the window back on the screen when the tray
  // host went away while the window was in it (nothing else would bring it back).
  void WindowsChanged();

  bool windowsChangedQueued_ = false;
  // The host of the tray the window went into; gone, the window comes back.
  TrayHostGoneNotice hostGone_;

  TForm1& form_;
  QSystemTrayIcon* icon_ = nullptr;
  std::optional<QPoint> hiddenAt_;  // where the window was when it went into the tray
};
