#include "display/forms_with_window.h"

#include <algorithm>

#include <QApplication>
#include <QWindowStateChangeEvent>
#include <QWidget>

#include "display/main_form.h"
#include "display/tray_icon.h"

void FormsWithWindow::Take(const QWidget* window) {
  const std::vector<QWidget*> shown = ShownWindows(window);
  forms_.assign(shown.begin(), shown.end());
}

void FormsWithWindow::Minimise() const {
  for (QWidget* w : forms_)
    if (w != nullptr && w->isVisible() && !w->isMinimized()) w->showMinimized();
}

QWidget* FormsWithWindow::Restore() {
  std::vector<QWidget*> open;
  for (QWidget* w : forms_)
    if (w != nullptr && w->isVisible()) open.push_back(w);
  forms_.clear();
  QWidget* innermost = QApplication::activeModalWidget();
  auto rank = [innermost](const QWidget* w) { return w == innermost ? 2 : w->isModal() ? 1 : 0; };
  std::stable_sort(open.begin(), open.end(), [&](const QWidget* a, const QWidget* b) { return rank(a) < rank(b); });
  for (QWidget* w : open) ShowRestored(w);
  return innermost;
}

// ----- the main window's side

void TForm1::RestoreWindows() {
  if (Tray != nullptr) Tray->AppRestore();
  ShowRestored(this);
  RestoreForms();
}

void TForm1::RestoreForms() {
  QWidget* modal = formsAway_.Restore();
  // A modal dialog keeps the keyboard from every other window: it takes it, not this window.
  if (modal != nullptr && modal->isVisible()) {
    modal->activateWindow();
  } else {
    activateWindow();
  }
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const bool wasMinimised = static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
  if (isMinimized() && !wasMinimised) {
    formsAway_.Take(this);
    // The forms go, and the window into the tray, after the state change has been handled, never inside it.
    QMetaObject::invokeMethod(this, [this] {
      if (!isMinimized()) return;
      formsAway_.Minimise();
      if (Tray != nullptr) Tray->AppMinimize();
    }, Qt::QueuedConnection);
  } else if (!isMinimized() && wasMinimised && isVisible()) {
    // Brought back by the window manager (its task bar, a click on the window's entry).
    QMetaObject::invokeMethod(this, [this] {
      if (!isMinimized() && isVisible()) RestoreForms();
    }, Qt::QueuedConnection);
  }
}
