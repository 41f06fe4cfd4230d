#include "display/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QWindow>

#include "display/main_form.h"

namespace {
// A bolt on a dark square: the program's icon.
QIcon BoltIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(QColor(16, 24, 64));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 0));
  p.drawPolygon(QPolygon({QPoint(18, 2), QPoint(7, 18), QPoint(15, 18), QPoint(11, 30), QPoint(25, 12),
                          QPoint(17, 12), QPoint(21, 2)}));
  return QIcon(pixmap);
}
}  // namespace

TrayIcon::TrayIcon(TForm1& form)
    : QObject(&form),
      hostGone_([this] { QMetaObject::invokeMethod(this, [this] { WindowsChanged(); }, Qt::QueuedConnection); }),
      form_(form) {
  setObjectName("TrayIcon");
  qApp->installEventFilter(this);
  trayPop = new QMenu(&form);
  trayPop->setObjectName("trayPop");
  auto add = [this](const char* name, const char* caption, auto handler) {
    QAction* a = trayPop->addAction(QString::fromLatin1(caption));
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
  };
  add("Open1", "Restore", [this] { Open1Click(); });
  trayPop->addSeparator()->setObjectName("N15");
  add("Configuration1", "Configuration", [this] { form_.ShowConfigPage("tsOverlay"); });
  add("Dataexport1", "Data export", [] {});
  trayPop->addSeparator()->setObjectName("N16");
  add("TRACreport1", "TRAC Report", [this] { form_.TRACReport2Click(); });
  trayPop->addSeparator()->setObjectName("N14");
  add("Exit2", "Exit", [this] { form_.close(); });
}

void TrayIcon::LoadIconImage() {
  // The application's icon, not the window's: the forms made without a parent (the replay window, the
  // kernel editor, the upgrade window) show it in their title bars too.
  if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(BoltIcon());
}

void TrayIcon::Add(const QString& tip) {
  LoadIconImage();
  if (icon_ == nullptr) {
    icon_ = new QSystemTrayIcon(form_.windowIcon(), this);
    icon_->setObjectName("trayIcon");
    icon_->setContextMenu(trayPop);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) { Activated(r); });
  }
  icon_->setToolTip(tip.left(kMaxTipLength));
  icon_->show();
}

void TrayIcon::Delete() {
  if (icon_ != nullptr) icon_->hide();
}

bool TrayIcon::TrayHeld() { return QSystemTrayIcon::isSystemTrayAvailable() && TrayHeldNow().value_or(true); }

bool TrayIcon::Visible() const { return icon_ != nullptr && icon_->isVisible() && TrayAvailable(); }

QString TrayIcon::ToolTip() const { return icon_ != nullptr ? icon_->toolTip() : QString(); }

void TrayIcon::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (!form_.MinSysTray) return;
  if (reason == QSystemTrayIcon::DoubleClick) Open1Click();
  // The right button's menu is the icon's context menu; a single click does nothing.
}

void TrayIcon::Open1Click() { form_.RestoreWindows(); }

bool TrayIcon::AppMinimize() {
  // The host watched from now: one that goes while the window is in its tray, before the toolkit has heard
  // of it, would leave the window with no way back.
  if (!form_.MinSysTray || !Visible() || !hostGone_.WatchHost()) return false;
  hiddenAt_ = form_.geometry().topLeft();
  form_.hide();
  return true;
}

void TrayIcon::AppRestore() {
  if (!hiddenAt_) return;
  // Placed by the program, the window manager keeps the place; left alone, it places the window anew.
  // The toolkit passes on only a place that differs from the one it knows, which is this one.
  if (QWindow* window = form_.windowHandle()) {
    window->setPosition(*hiddenAt_ + QPoint(0, 1));
    window->setPosition(*hiddenAt_);
  }
  hiddenAt_.reset();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->isWindow() && !windowsChangedQueued_) {
    windowsChangedQueued_ = true;
    // Once the show or hide is done: a dialog hidden is then no longer the running one.
    QMetaObject::invokeMethod(this, [this] { WindowsChanged(); }, Qt::QueuedConnection);
  }
  return false;
}

void TrayIcon::WindowsChanged() {
  windowsChangedQueued_ = false;
  KeepIconReachable(QApplication::activeModalWidget());
  if (hiddenAt_ && !form_.isVisible() && !TrayAvailable()) form_.RestoreWindows();
}

void TrayIcon::KeepIconReachable(const QWidget* modal) {
  // The icon's own window, which the tray host holds (so it is no top-level window to the toolkit): the one
  // window of the program that no window manager manages.
  QWindow* owner = modal != nullptr ? modal->windowHandle() : nullptr;
  for (QWindow* w : QGuiApplication::allWindows())
    if (w->parent() == nullptr && w->type() == Qt::Window && w->flags().testFlag(Qt::BypassWindowManagerHint) &&
        w->transientParent() != owner)
      w->setTransientParent(owner);
}

// ----- the main window's side of the tray

void TForm1::TrayIcon_Add(const std::string& tip) {
  if (Tray != nullptr) Tray->Add(QString::fromStdString(tip));
}

void TForm1::TrayIcon_Delete() {
  ZarvaneState::TrayIcon_Delete();
  if (Tray != nullptr) Tray->Delete();
}
