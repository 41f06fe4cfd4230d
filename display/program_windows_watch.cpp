#include "display/program_windows_watch.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "display/main_form.h"
#include "setup/form_helpers.h"

namespace {
// The window is one that the running modal dialog keeps from input: any but the dialog and what it opened.
bool BlockedBy(const QWidget* modal, const QWidget* window) {
  return modal != nullptr && window != modal && !modal->isAncestorOf(window);
}
}  // namespace

ProgramWindowsWatch::ProgramWindowsWatch(TForm1& main) : QObject(&main), main_(main) {
  setObjectName("programWindowsWatch");
  qApp->installEventFilter(this);
}

bool ProgramWindowsWatch::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowStateChange &&
      type != QEvent::WindowActivate)
    return false;
  if (!watched->isWidgetType()) return false;
  auto* window = static_cast<QWidget*>(watched);
  if (!window->isWindow()) return false;
  switch (type) {
    case QEvent::Show:
      // Sent before the window is mapped, when the window manager learns what the window belongs to.
      if (!event->spontaneous() && window->isModal()) KeepAboveTheGroup(window);
      break;
    case QEvent::Hide:
      if (window == &main_) break;
      // Closed (not minimised: that hide is the window system's own) while minimised.
      if (!event->spontaneous() && window->isMinimized()) ForgetMinimised(window);
      break;
    case QEvent::WindowStateChange: {
      if (window == &main_) break;
      const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
      // Restored by the window manager, not by the program, which restores the group itself.
      if (event->spontaneous() && wasMinimised && !window->isMinimized() && MainWindowAway()) {
        QMetaObject::invokeMethod(&main_, [this] {
          if (MainWindowAway()) main_.RestoreWindows();
        }, Qt::QueuedConnection);
      }
      break;
    }
    case QEvent::WindowActivate:
      if (BlockedBy(QApplication::activeModalWidget(), window)) {
        // After the window manager is done with the activation it is answering.
        QMetaObject::invokeMethod(this, [this, blocked = QPointer<QWidget>(window)] {
          QWidget* modal = QApplication::activeModalWidget();
          if (blocked == nullptr || !BlockedBy(modal, blocked) || !modal->isVisible() || MainWindowAway()) return;
          ShowRestored(modal);
          modal->activateWindow();
        }, Qt::QueuedConnection);
      }
      break;
    default:
      break;
  }
  return false;
}

void ProgramWindowsWatch::KeepAboveTheGroup(QWidget* dialog) {
  // Transient for its owner alone, a modal dialog lies above that window only: a click on another window it
  // blocks would bring that window above it. Transient for the program's whole group, the window manager
  // keeps it above every window of the program and gives it the keyboard in their place. A dialog opened from
  // another modal dialog stays transient for that one, above it.
  QWindow* handle = dialog->windowHandle();
  const QWidget* owner = dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr;
  if (handle != nullptr && (owner == nullptr || !owner->isModal())) handle->setTransientParent(nullptr);
}

void ProgramWindowsWatch::ForgetMinimised(QWidget* window) {
  // The window system keeps what it knew of the window: shown again, it would come back minimised, or be
  // mapped before its stay-on-top state is set. A new native window, made at the next show, starts from the
  // form's own flags.
  QWindow* handle = window->windowHandle();
  if (handle == nullptr) return;
  handle->destroy();
  const Qt::WindowStates normal = window->windowState() & ~Qt::WindowMinimized;
  handle->setWindowStates(normal);
  window->overrideWindowState(normal);
}

bool ProgramWindowsWatch::MainWindowAway() const { return main_.isMinimized() || !main_.isVisible(); }
