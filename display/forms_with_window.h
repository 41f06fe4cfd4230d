#pragma once
#include <QPointer>
#include <QTimer>
#include <vector>

#include "platform/map_order_qt.h"
#include "platform/window_manager_state_qt.h"

class QWidget;

// The forms that go away with the main window at a minimise, into the tray or not, and come back with it.
// The program takes them itself: a window manager minimises only the forms it holds for the main window's
// own (not those made without a parent), and forgets even those once the main window has been hidden.
// Only the forms shown normal when the window went are taken: a form the user had minimised on its own
// stays minimised, and one closed meanwhile stays closed. Taking them away ends, answers or changes nothing
// in them: a dialog running when the window goes runs on, and comes back running.
class FormsWithWindow {
 public:
  FormsWithWindow();

  // The main window has just been minimised: the forms that show normal now go with it, and those the window
  // manager minimised with it. A manager may minimise the forms it holds for the main window, and report
  // them, before the main window itself; a form it minimised in the same moment as the window went with it,
  // one minimised earlier went on its own. Taken at once, before the manager reports the rest.
  void Take(const QWidget* window);
  // Minimises those taken that still show. A form the window manager will not minimise (no minimise button,
  // a dialog it keeps with its owner) is taken off the screen instead once the manager has had time to
  // answer, and put back as it was at the restore.
  void Minimise();
  // Shows normal again those taken that are still open, and raises those shown while the main window was
  // away, the modal dialogs last and innermost last, so that each comes back above the main window and the
  // forms it blocks. Returns the window that should take the keyboard: the innermost modal dialog, or null
  // when none runs.
  QWidget* Restore(const QWidget* window);
  // Raises again, in the order they came back, the forms the last restore brought back. A window manager
  // raises the main window when it gives it the keyboard, which comes after the restore: the forms would lie
  // below it.
  void RaiseThoseBack();
  // The window manager brought the form back while the window is away. It is brought back again with the
  // rest (the user's restore through the form), unless the window came back after the forms were taken and
  // went again since, or the form came back before they were taken: the user restored the window and then
  // minimised it again. A program busy elsewhere hears of both as one: the toolkit reads the window as
  // minimised all along, and the form as brought back. The minimise is the last word, and the forms go again.
  bool BackBeforeTheLastMinimise(const QWidget* window, const QWidget* form) const;

 private:
  // With a dialog running, the forms the last restore brought back are raised again once the main window is
  // back on the screen, each given the keyboard in turn in their order, the dialog last.
  void RaiseAgainBelowTheDialog();
  // Those asked to minimise that the window manager left on the screen go off it.
  void TakeOffTheRefused();

  std::vector<QPointer<QWidget>> forms_;
  ManagerMinimises minimises_;
  std::vector<QPointer<QWidget>> asked_;      // asked to minimise where the manager says it would not
  QTimer answerWait_;                         // how long the manager has to answer them
  std::vector<QPointer<QWidget>> cameBack_;   // brought back by the last restore, in their order
  MapOrder maps_;
  uint64_t takenAt_ = 0;  // the maps heard when the forms were last taken
};
