#pragma once
#include <QPointer>
#include <vector>

#include "platform/window_manager_state_qt.h"

class QWidget;

// The forms that go away with the main window at a minimise, into the tray or not, and come back with it.
// The program takes them itself: a window manager minimises only the forms it holds for the main window's
// own (not those made without a parent), and forgets even those once the main window has been hidden.
// Only the forms shown normal when the window went are taken: a form the user had minimised on its own
// stays minimised, and one closed meanwhile stays closed.
class FormsWithWindow {
 public:
  // The main window has just been minimised: the forms that show normal now go with it, and those the window
  // manager minimised with it. A manager may minimise the forms it holds for the main window, and report
  // them, before the main window itself; a form it minimised in the same moment as the window went with it,
  // one minimised earlier went on its own. Taken at once, before the manager reports the rest.
  void Take(const QWidget* window);
  // Minimises those taken that still show normal. A form the window manager will not minimise (it has no
  // minimise button) is hidden instead, and shown again as it was at the restore.
  void Minimise() const;
  // Shows normal again those taken that are still open, the modal dialogs last and innermost last, so that
  // each comes back above the forms it blocks. Returns the window that should take the keyboard: the
  // innermost modal dialog, or null when none runs.
  QWidget* Restore();
  // Raises again, in the order they came back, the forms the last restore brought back. A window manager
  // raises the main window when it gives it the keyboard, which comes after the restore: the forms would lie
  // below it.
  void RaiseThoseBack();

  // A form hidden with the window comes back: true for the show that brings it back, which is no opening
  // (its show handler would load it anew). The mark goes with that show, or with a close meanwhile.
  static bool ComesBack(QWidget* form);
  static void Closed(QWidget* form);

 private:
  std::vector<QPointer<QWidget>> forms_;
  ManagerMinimises minimises_;
  std::vector<QPointer<QWidget>> cameBack_;   // brought back by the last restore, in their order
};
