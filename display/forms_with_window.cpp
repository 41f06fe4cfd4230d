#include "display/forms_with_window.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <QWidget>

#include "display/main_form.h"
#include "display/tray_icon.h"
#include "platform/window_manager_requests_qt.h"
#include "platform/window_manager_state_qt.h"
#include "setup/form_helpers.h"

namespace {
// A window manager minimises the forms it holds for the main window within a few milliseconds of the window
// itself, even on a loaded machine; a user minimises a form and then the window in two moves, well apart.
constexpr int32_t kSameMoveMs = 500;

// How long a window manager that says it would not minimise a form has to do it all the same (xfwm4 and
// fluxbox minimise a form without a minimise button when asked). One slower than this leaves the form
// off the screen instead, which comes back alike.
constexpr int kManagerAnswerMs = 250;
}  // namespace

FormsWithWindow::FormsWithWindow() {
  answerWait_.setSingleShot(true);
  answerWait_.setInterval(kManagerAnswerMs);
  QObject::connect(&answerWait_, &QTimer::timeout, [this] { TakeOffTheRefused(); });
}

void FormsWithWindow::Take(const QWidget* window) {
  // Those taken before and not brought back since stay taken: the program may hear of a minimise only after a
  // restore it never heard of, and those forms are still away.
  std::vector<QPointer<QWidget>> taken;
  for (const QPointer<QWidget>& w : forms_)
    if (w != nullptr && w->isVisible()) taken.push_back(w);
  forms_ = std::move(taken);
  auto add = [this](QWidget* w) {
    if (std::find(forms_.begin(), forms_.end(), w) == forms_.end()) forms_.push_back(w);
  };
  for (QWidget* w : ShownWindows(window)) add(w);
  cameBack_.clear();
  maps_.Forget();
  takenAt_ = maps_.Heard();
  const QWindow* main = window->windowHandle();
  const std::optional<uint32_t> mainWent = main ? minimises_.MinimisedSince(*main) : std::nullopt;
  if (!mainWent) return;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == window || !w->isVisible() || !UsersWindow(w) || !MinimisedByManager(w) || w->windowHandle() == nullptr)
      continue;
    const std::optional<uint32_t> went = minimises_.MinimisedSince(*w->windowHandle());
    // The server's milliseconds wrap: the difference is read signed.
    if (went && std::abs(int64_t{static_cast<int32_t>(*mainWent - *went)}) <= kSameMoveMs) add(w);
  }
}

void FormsWithWindow::Minimise() {
  asked_.clear();
  for (QWidget* w : forms_) {
    if (w == nullptr || !w->isVisible() || MinimisedByManager(w) || OffScreen(w)) continue;
    const QWindow* handle = w->windowHandle();
    if (handle == nullptr || ManagerLetsMinimise(*handle).value_or(true)) {
      w->showMinimized();
      continue;
    }
    // Asked as the manager's own button would ask, so that the toolkit takes the form as minimised only if
    // the manager minimises it.
    AskToMinimise(*handle);
    asked_.push_back(w);
  }
  if (!asked_.empty()) answerWait_.start();
}

void FormsWithWindow::TakeOffTheRefused() {
  for (QWidget* w : asked_) {
    if (w == nullptr || !w->isVisible() || OffScreen(w) || w->windowHandle() == nullptr) continue;
    // Where no manager says, the window is taken as minimised.
    if (!ManagerMinimised(*w->windowHandle()).value_or(true)) TakeOffScreen(w);
  }
  asked_.clear();
}

QWidget* FormsWithWindow::Restore(const QWidget* window) {
  answerWait_.stop();
  asked_.clear();
  std::vector<QWidget*> open;
  for (QWidget* w : forms_)
    if (w != nullptr && w->isVisible()) open.push_back(w);
  forms_.clear();
  const std::vector<QWidget*> taken = open;
  // Those shown while the window was away (opened from the tray menu, or by the program) lie above it as well.
  // They stayed on the screen: where this window takes the keyboard they are raised only once it has it (one
  // raised while the window manager was still taking the window on kept the keyboard from it: fluxbox); where
  // a dialog takes it, now, below the dialog.
  for (QWidget* w : ShownWindows(window))
    if (std::find(open.begin(), open.end(), w) == open.end()) open.push_back(w);
  QWidget* innermost = QApplication::activeModalWidget();
  auto rank = [innermost](const QWidget* w) { return w == innermost ? 2 : w->isModal() ? 1 : 0; };
  std::stable_sort(open.begin(), open.end(), [&](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
  for (QWidget* w : open)
    if (innermost != nullptr || std::find(taken.begin(), taken.end(), w) != taken.end()) ShowRestored(w);
  cameBack_.assign(open.begin(), open.end());
  // The window never takes the keyboard while a dialog runs, so the forms are not raised again when it does.
  // A window manager slowed by load may take the window on only after their raises and stack it above them
  // (fluxbox): they are raised again once its map is heard.
  // Queued out of the event's handling; the timer only ties the call to this object's life.
  if (innermost != nullptr && window->windowHandle() != nullptr)
    maps_.WhenNextMapped(*window->windowHandle(), [this] {
      QTimer::singleShot(0, &answerWait_, [this] { RaiseAgainBelowTheDialog(); });
    });
  return innermost;
}

bool FormsWithWindow::BackBeforeTheLastMinimise(const QWidget* window, const QWidget* form) const {
  const QWindow* main = window->windowHandle();
  const QWindow* shown = form->windowHandle();
  if (main == nullptr || shown == nullptr || !ManagerMinimised(*main).value_or(false)) return false;
  const uint64_t formBack = maps_.LastMapped(*shown);
  return maps_.LastMapped(*main) > takenAt_ || (formBack != 0 && formBack <= takenAt_);
}

void FormsWithWindow::RaiseThoseBack() {
  for (QWidget* w : cameBack_)
    if (w != nullptr && w->isVisible() && !w->isMinimized()) w->raise();
  cameBack_.clear();
}

void FormsWithWindow::RaiseAgainBelowTheDialog() {
  QWidget* innermost = QApplication::activeModalWidget();
  if (innermost == nullptr) return;
  // Each is given the keyboard in turn, the dialog last: a window manager may refuse to raise a window that
  // does not have the keyboard (fluxbox), but raises the one it gives it to.
  for (QWidget* w : cameBack_) {
    if (w == nullptr || w == innermost || !w->isVisible() || w->isMinimized()) continue;
    if (const QWindow* handle = w->windowHandle()) TellOwnerAgain(*handle);
    w->raise();
    w->activateWindow();
  }
  innermost->raise();
  innermost->activateWindow();
}

// ----- the main window's side

void TForm1::RestoreWindows() {
  if (Tray != nullptr) Tray->AppRestore();
  // Held as shown, yet let go by the window manager (a show it missed while it was still letting the window go
  // into the tray): the toolkit would take a show as done. Hidden first, the show maps it anew.
  if (isVisible() && windowHandle() != nullptr && WithdrawnFromScreen(*windowHandle()).value_or(false)) hide();
  ShowRestored(this);
  // A window manager that let this window go (into the tray) may forget that the forms belong to it, and then
  // neither keeps them above it nor raises them when asked while it has the keyboard (fluxbox). Told again
  // once it has this window back.
  for (const QWindow* w : QGuiApplication::topLevelWindows())
    if (w != windowHandle()) TellOwnerAgain(*w);
  RestoreForms();
}

void TForm1::RestoreForms() {
  QWidget* modal = formsAway_.Restore(this);
  // A modal dialog keeps the keyboard from every other window: it takes it, not this window.
  if (modal != nullptr && modal->isVisible()) {
    modal->activateWindow();
  } else if (isActiveWindow()) {
    formsAway_.RaiseThoseBack();
  } else {
    // The forms go back above this window once it has the keyboard (see changeEvent).
    activateWindow();
  }
}

void TForm1::TakeFormsAway() {
  formsAway_.Take(this);
  // The forms go, and the window into the tray, after the state change has been handled, never inside it.
  QMetaObject::invokeMethod(this, [this] {
    if (!isMinimized()) return;
    formsAway_.Minimise();
    if (Tray != nullptr) Tray->AppMinimize();
  }, Qt::QueuedConnection);
}

void TForm1::FormBackWhileAway(const QWidget* form) {
  if (isVisible() && formsAway_.BackBeforeTheLastMinimise(this, form)) {
    TakeFormsAway();
    return;
  }
  RestoreWindows();
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) {
    if (isActiveWindow()) formsAway_.RaiseThoseBack();
    return;
  }
  if (event->type() != QEvent::WindowStateChange) return;
  const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
  if (isMinimized() && !wasMinimised) {
    TakeFormsAway();
  } else if (!isMinimized() && wasMinimised && isVisible()) {
    // Brought back by the window manager (its task bar, a click on the window's entry).
    QMetaObject::invokeMethod(this, [this] {
      if (!isMinimized() && isVisible()) RestoreForms();
    }, Qt::QueuedConnection);
  }
}
