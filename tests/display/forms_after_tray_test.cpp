// After a minimise, into the tray or not, the program comes back with the forms that were open, and a
// form shown from the menu comes back normal when it was minimised.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <utility>
#include <vector>

#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "display/tray_icon.h"
#include "display/vector_config_form.h"
#include "setup/about_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"
#include "tests/display/program_windows.h"

namespace {

using zvtest::ProgramWindows;

// Minimised, as a window manager minimises a form together with the window it belongs to.
void Minimise(QWidget* w) {
  w->showMinimized();
  QApplication::processEvents();
  ASSERT_TRUE(w->isMinimized());
}

TEST(FormsAfterTheTray, RestoreBringsBackTheMainWindowWhereItWasWithTheFormsThatWereOpen) {
  ProgramWindows p;
  TForm1& main = *p.form;
  QWidget* report = p.forms.frmTRACRep;
  main.MinSysTray = false;
  main.MinSysTray1Click();  // "Hide when minimized" on: the icon is added
  main.move(40, 30);
  QApplication::processEvents();
  const QPoint place = main.pos();
  struct Way {
    const char* name;
    std::function<void()> restore;
    bool intoTray;
  };
  const std::vector<Way> ways = {
      {"double click on the tray icon", [&] { main.Tray->Activated(QSystemTrayIcon::DoubleClick); }, true},
      {"the tray menu's Restore", [&] { main.findChild<QAction*>("Open1")->trigger(); }, true},
      {"a second start", [&] { EXPECT_TRUE(main.RestoreHook(main.RestoreMessageId)); }, false}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    main.Tray->TrayAvailable = way.intoTray ? +[] { return true; } : +[] { return false; };
    main.findChild<QAction*>("TRACReport2")->trigger();
    ASSERT_TRUE(report->isVisible());
    Minimise(&main);
    QApplication::processEvents();  // the window goes into the tray after its state change
    EXPECT_EQ(main.isVisible(), !way.intoTray);
    Minimise(report);
    way.restore();
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(main.pos(), place);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isMinimized()) << "the report comes back with the window";
  }
}

TEST(FormsAfterTheTray, AMinimisedFormShownFromTheMenuComesBackNormal) {
  ProgramWindows p;
  TForm1& main = *p.form;
  p.LoadVectorMap();
  // Each form by the item that shows it, the tray menu's report item too.
  const std::vector<std::pair<const char*, QWidget*>> items = {
      {"LoadMap", p.forms.frmMaps},
      {"Vectormapconfiguration1", p.forms.frmVConfig},
      {"TRACReport2", p.forms.frmTRACRep},
      {"TRACreport1", p.forms.frmTRACRep},
      {"About1", p.forms.frmAbout},
      {"Mirevantwebsite1", p.forms.frmUpgrade},
      {"Startupdelay1", p.forms.frmStartDelay},
      {"RCM1", p.forms.frmRCM},
      {"Config1", p.forms.frmConfig},
      {"Replay2", p.forms.frmRPL}};
  for (auto [name, form] : items) {
    SCOPED_TRACE(name);
    QAction* item = main.findChild<QAction*>(name);
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(form->isVisible());
    Minimise(form);
    item->trigger();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
  }
}

}  // namespace
