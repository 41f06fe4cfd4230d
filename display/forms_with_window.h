#pragma once
#include <QPointer>
#include <vector>

class QWidget;

// The forms that go away with the main window at a minimise, into the tray or not, and come back with it.
// The program takes them itself: a window manager minimises only the forms it holds for the main window's
// own (not those made without a parent), and forgets even those once the main window has been hidden.
// Only the forms shown normal when the window went are taken: a form the user had minimised on its own
// stays minimised, and one closed meanwhile stays closed.
class FormsWithWindow {
 public:
  // The main window has just been minimised: the forms that show normal now go with it. Taken at once,
  // before the window manager reports the forms it minimises with the window.
  void Take(const QWidget* window);
  // Minimises those taken that still show normal.
  void Minimise() const;
  // Shows normal again those taken that are still open, the modal dialogs last and innermost last, so that
  // each comes back above the forms it blocks. Returns the window that should take the keyboard: the
  // innermost modal dialog, or null when none runs.
  QWidget* Restore();

 private:
  std::vector<QPointer<QWidget>> forms_;
};
