#include "display/program_windows_watch.h"

#include <QApplication>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>

#include "display/main_form.h"
#include "platform/focus_notice_filter_qt.h"
#include "platform/stacking_notice_qt.h"
#include "platform/window_manager_state_qt.h"
#include "setup/form_helpers.h"

namespace {
// Where a form's client area was when it closed.
constexpr const char* kClosedAt = "closedAt";

// The window is one that the running modal dialog keeps from input: any but the dialog and what it opened.
bool BlockedBy(const QWidget* modal, const QWidget* window) {
  return modal != nullptr && window != modal && !modal->isAncestorOf(window);
}

// A form the user opens and closes, as against a modal box or dialog (placed over whichever window opens
// it), the splash, or no window of the user's at all.
bool Form(const QWidget* w) { return UsersWindow(w) && !w->isModal() && w->windowType() != Qt::SplashScreen; }
}  // namespace

ProgramWindowsWatch::ProgramWindowsWatch(TForm1& main) : QObject(&main), main_(main) {
  setObjectName("programWindowsWatch");
  qApp->installEventFilter(this);
  stacking_ = std::make_unique<StackingNotice>([this] {
    if (stackingQueued_ || QApplication::activeModalWidget() == nullptr) return;
    stackingQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { KeepModalOnTop(); }, Qt::QueuedConnection);
  });
  // While the windows are away, a window of the user's that the running dialog blocks hears nothing of the
  // keyboard (given it or taken from it as the window manager minimises the windows): the toolkit would answer
  // by activating the dialog, which brings it back on the screen, and the whole group with it. The tray icon
  // and its menu hear as ever.
  focusNotices_ = std::make_unique<FocusNoticeFilter>([this](QWindow& window) {
    if (!MainWindowAway()) return false;
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == &window) return UsersWindow(w) && BlockedBy(QApplication::activeModalWidget(), w);
    return false;
  });
  letGo_ = std::make_unique<ManagerLetGoNotice>([this](QWindow& window) {
    if (&window == main_.windowHandle())
      QMetaObject::invokeMethod(this, [this] { KeepMainWindowShown(); }, Qt::QueuedConnection);
  });
}

ProgramWindowsWatch::~ProgramWindowsWatch() = default;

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
      // Sent before the window is mapped, when the window manager learns what the window belongs to and where
      // it goes.
      if (event->spontaneous()) break;
      if (window != &main_ && Form(window)) PutBack(window);
      if (window->isModal()) KeepAboveTheGroup(window);
      break;
    case QEvent::Hide:
      if (window == &main_ || event->spontaneous()) break;  // a minimise's hide is the window system's own
      ForgetOffScreen(window);
      if (Form(window)) KeepPlace(window);
      if (window->isMinimized()) ForgetMinimised(window);
      break;
    case QEvent::WindowStateChange: {
      if (window == &main_) break;
      const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
      if (!event->spontaneous()) break;  // the program's own change
      // Restored by the window manager, not by the program, which restores the group itself: the user's
      // restore through the form, or one of the main window that a minimise has undone since.
      if (wasMinimised && !window->isMinimized() && MainWindowAway()) {
        QMetaObject::invokeMethod(&main_, [this, form = QPointer<QWidget>(window)] {
          if (MainWindowAway() && form != nullptr) main_.FormBackWhileAway(form);
        }, Qt::QueuedConnection);
      }
      break;
    }
    case QEvent::WindowActivate:
      AnswerActivation(window);
      break;
    default:
      break;
  }
  return false;
}

void ProgramWindowsWatch::AnswerActivation(QWidget* window) {
  if (!BlockedBy(QApplication::activeModalWidget(), window)) return;
  // After the window manager is done with the activation it is answering.
  QMetaObject::invokeMethod(this, [this, blocked = QPointer<QWidget>(window)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (blocked == nullptr || !BlockedBy(modal, blocked) || !modal->isVisible() || MainWindowAway()) return;
    ShowRestored(modal);
    modal->activateWindow();
  }, Qt::QueuedConnection);
}

void ProgramWindowsWatch::KeepModalOnTop() {
  stackingQueued_ = false;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !modal->isVisible() || MainWindowAway()) {
    answeredOrder_.clear();
    return;
  }
  const std::vector<QWindow*> order = StackedProgramWindows();
  const auto at = std::find(order.begin(), order.end(), modal->windowHandle());
  if (at == order.end()) return;
  const QWidgetList windows = QApplication::topLevelWidgets();
  const bool covered = std::any_of(windows.begin(), windows.end(), [&](const QWidget* w) {
    return BlockedBy(modal, w) && std::find(at + 1, order.end(), w->windowHandle()) != order.end();
  });
  if (!covered) {
    answeredOrder_.clear();
    return;
  }
  // Answered once for a stacking: where the dialog cannot go above (a window in a higher layer), its raise
  // changes nothing, and the manager's next notice of the same order gets no answer.
  if (order == answeredOrder_) return;
  answeredOrder_ = order;
  ShowRestored(modal);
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

void ProgramWindowsWatch::KeepPlace(QWidget* form) { form->setProperty(kClosedAt, form->geometry().topLeft()); }

void ProgramWindowsWatch::PutBack(QWidget* form) {
  // Shown again, the toolkit would take a place it was given before the window had a frame for the frame's
  // place, and one it learnt from the window manager for the client's: the form would come back off its
  // place by the frame. Placed by its client area where that was, the window manager builds the frame around
  // it where it was. A form that places itself as it opens does so after this.
  const QVariant closedAt = form->property(kClosedAt);
  if (!closedAt.isValid()) return;
  form->setProperty(kClosedAt, QVariant());
  // A place the toolkit holds already needs no sending: the native window is there, or is made anew there.
  form->setGeometry(QRect(closedAt.toPoint(), form->size()));
}

void ProgramWindowsWatch::KeepMainWindowShown() {
  const QWindow* handle = main_.windowHandle();
  if (!main_.isVisible() || main_.isMinimized() || handle == nullptr || !WithdrawnFromScreen(*handle).value_or(false))
    return;
  main_.RestoreWindows();
}

bool ProgramWindowsWatch::MainWindowAway() const { return main_.isMinimized() || !main_.isVisible(); }
