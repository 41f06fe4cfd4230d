// While a modal dialog runs, a window it blocks that is activated anyway (by the window system, not the
// program: a task bar entry, Alt+Tab) gives the keyboard back to the dialog and brings the dialog back, shown
// normal and raised, above itself. In process, on a platform that activates a blocked window as asked and
// raises nothing by itself: what happens is the program's own answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

#include "display/main_form.h"
#include "display/trac_report_form.h"
#include "tests/display/program_windows.h"
#include "tests/support/wait_bound.h"

namespace {

using zvtest::ProgramWindows;

// The windows that become active and those raised, in their order.
struct Activations : QObject {
  std::vector<std::pair<QEvent::Type, QWidget*>> order;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = qobject_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if (w != nullptr && w->isWindow() && (type == QEvent::WindowActivate || type == QEvent::ZOrderChange))
      order.emplace_back(type, w);
    return false;
  }
  // After the blocked window became active, the dialog was raised, then became active.
  bool AnsweredBy(QWidget* blocked, QWidget* modal) const {
    auto at = std::find(order.begin(), order.end(), std::make_pair(QEvent::WindowActivate, blocked));
    if (at == order.end()) return false;
    at = std::find(at, order.end(), std::make_pair(QEvent::ZOrderChange, modal));
    return at != order.end() && std::find(at, order.end(), std::make_pair(QEvent::WindowActivate, modal)) != order.end();
  }
};

TEST(BlockedWindows, AnActivatedBlockedWindowGivesTheRunningDialogTheKeyboardAndBringsItBack) {
  ProgramWindows p;
  TForm1& main = *p.form;
  main.TRACReport2Click();
  QWidget* report = p.forms.frmTRACRep;
  struct Case {
    const char* name;
    QWidget* blocked;
    bool dialogMinimised;  // as a window manager may minimise it
  };
  const std::vector<Case> cases = {{"the report, the dialog shown", report, false},
                                   {"the main window, the dialog minimised", &main, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Activations activations;
    QWidget* modal = nullptr;
    bool answered = false;
    QTimer::singleShot(0, [&] {
      modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      if (c.dialogMinimised) {
        modal->showMinimized();
        QApplication::processEvents();
      }
      qApp->installEventFilter(&activations);
      c.blocked->activateWindow();
      answered = zvtest::WaitUntil([&] {
        QApplication::processEvents();
        return activations.AnsweredBy(c.blocked, modal) && QApplication::activeWindow() == modal &&
               !modal->isMinimized();
      });
      qApp->removeEventFilter(&activations);
      static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(main.CloseColClick("AzCol").has_value());  // the map's pop-up menu, Azimuth lines
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(answered) << "the dialog minimised: " << modal->isMinimized()
                          << ", windows activated or raised: " << activations.order.size();
  }
}

}  // namespace
