// A form the user opens shows above every window of the program: while a stay-on-top form shows, a form
// that does not stay on top by itself takes the flag; otherwise each form keeps its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <string>
#include <utility>
#include <vector>

#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "setup/config_form.h"
#include "setup/start_delay_form.h"
#include "tests/display/program_windows.h"

namespace {

using zvtest::ProgramWindows;

bool OnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Counts the times a form is hidden.
class HideCount : public QObject {
 public:
  int hides = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    return false;
  }
};

TEST(FormsTheUserOpens, TakeStayOnTopOnlyWhileAStayOnTopFormShows) {
  ProgramWindows p;
  TForm1& main = *p.form;
  QWidget* report = p.forms.frmTRACRep;
  QWidget* config = p.forms.frmConfig;
  QWidget* startDelay = p.forms.frmStartDelay;
  QWidget* maps = p.forms.frmMaps;

  // Opened with nothing on top, each form is as it is made: the configuration and start-delay dialogs
  // do not stay on top, Map setup does.
  auto openedAlone = [&] {
    main.ShowConfigPage("tsOverlay");
    main.ShowStartDelayDialog();
    main.ShowMapsDialog();
    const std::string flags = std::string(OnTop(config) ? "config on top" : "config not on top") +
                              (OnTop(startDelay) ? ", start delay on top" : ", start delay not on top") +
                              (OnTop(maps) ? ", Map setup on top" : ", Map setup not on top");
    for (QWidget* w : {config, startDelay, maps}) w->hide();
    return flags;
  };
  const std::string own = "config not on top, start delay not on top, Map setup on top";
  EXPECT_EQ(openedAlone(), own);

  // The report open: the forms opened after it go above it. The configuration dialog, open already, takes
  // the flag where it is, without being hidden and shown again (which would load its controls anew).
  main.ShowConfigPage("tsOverlay");
  main.TRACReport2Click();
  ASSERT_TRUE(OnTop(report));
  HideCount count;
  config->installEventFilter(&count);
  main.ShowConfigPage("tsLocal");
  config->removeEventFilter(&count);
  EXPECT_TRUE(OnTop(config));
  EXPECT_TRUE(config->isVisible());
  EXPECT_EQ(count.hides, 0);
  main.ShowStartDelayDialog();
  EXPECT_TRUE(OnTop(startDelay));
  for (QWidget* w : {config, startDelay, report}) w->hide();

  // The report closed, they give the flag back when they are opened again.
  EXPECT_EQ(openedAlone(), own);
}

TEST(FormsTheUserOpens, GiveTheFlagBackOnceNoFormThatStaysOnTopByItselfShows) {
  ProgramWindows p;
  // The report and Map setup stay on top by themselves; the configuration and start-delay dialogs, opened
  // after them, take the flag.
  p.form->TRACReport2Click();
  p.form->ShowMapsDialog();
  p.form->ShowConfigPage("tsOverlay");
  p.form->ShowStartDelayDialog();
  QWidget* config = p.forms.frmConfig;
  QWidget* startDelay = p.forms.frmStartDelay;
  ASSERT_TRUE(OnTop(config) && OnTop(startDelay));
  HideCount count;
  for (QWidget* w : {config, startDelay}) w->installEventFilter(&count);
  // Each form that stays on top by itself closed in turn; the forms that took the flag keep it while one
  // of them shows, and give it back where they are, without being hidden, once none does.
  const std::vector<std::pair<QWidget*, bool>> closings = {{p.forms.frmTRACRep, true}, {p.forms.frmMaps, false}};
  for (auto [closed, stillOnTop] : closings) {
    SCOPED_TRACE(closed->objectName().toStdString());
    closed->close();
    QApplication::processEvents();
    EXPECT_EQ(OnTop(config), stillOnTop);
    EXPECT_EQ(OnTop(startDelay), stillOnTop);
    EXPECT_TRUE(config->isVisible() && startDelay->isVisible());
  }
  EXPECT_EQ(count.hides, 0);
  for (QWidget* w : {config, startDelay}) w->removeEventFilter(&count);
}

}  // namespace
