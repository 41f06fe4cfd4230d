// After a minimise, into the tray or not, the program comes back with the forms that were open and as
// they were, and a form shown from the menu comes back normal when it was minimised.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <QToolButton>
#include <functional>
#include <utility>
#include <vector>

#include "core/config_record.h"
#include "display/maps_form.h"
#include "display/trac_report_form.h"
#include "display/tray_icon.h"
#include "display/vector_config_form.h"
#include "replay/replay_form.h"
#include "setup/about_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/start_delay_form.h"
#include "setup/upgrade_form.h"
#include "tests/display/program_windows.h"
#include "tests/support/archive_bytes.h"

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
    if (way.intoTray) {
      EXPECT_TRUE(report->isVisible() && report->isMinimized()) << "the report goes into the tray with the window";
    } else {
      Minimise(report);  // as the window manager does with the window's own forms
    }
    way.restore();
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_EQ(main.pos(), place);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isMinimized()) << "the report comes back with the window";
  }
}

TEST(FormsAfterTheTray, AFormClosedWhileMinimisedStaysClosedAtTheRestore) {
  ProgramWindows p;
  TForm1& main = *p.form;
  QWidget* report = p.forms.frmTRACRep;
  main.MinSysTray = false;
  main.MinSysTray1Click();
  for (bool intoTray : {true, false}) {
    SCOPED_TRACE(intoTray ? "into the tray, the tray's Restore" : "without a tray, a second start");
    main.Tray->TrayAvailable = intoTray ? +[] { return true; } : +[] { return false; };
    main.TRACReport2Click();
    Minimise(&main);
    QApplication::processEvents();
    Minimise(report);
    report->close();  // from the task bar, or by the window manager's menu
    ASSERT_FALSE(report->isVisible());
    if (intoTray) {
      main.findChild<QAction*>("Open1")->trigger();
    } else {
      EXPECT_TRUE(main.RestoreHook(main.RestoreMessageId));
    }
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible() && !main.isMinimized());
    EXPECT_FALSE(report->isVisible());
  }
}

TEST(FormsAfterTheTray, FormsRestoredFromTheTrayKeepWhatTheyShowedAndWhereTheyWere) {
  ProgramWindows p;
  TForm1& main = *p.form;
  main.MinSysTray = false;
  main.MinSysTray1Click();
  main.Tray->TrayAvailable = +[] { return true; };
  // The replay window with a day loaded, the kernel editor whose kernel file is not there (its box comes
  // at the show), and the about box where the user moved it.
  std::vector<StrikeRecord> day;
  for (uint32_t t = 36000; t < 36600; t += 5) day.push_back(zvtest::ArchiveRecord(t, 40, 200.0));
  const std::string archive = p.Write("20260704.zrv", zvtest::ArchiveBytes(day));
  main.Replay1Click();
  TfrmRPL* rpl = p.forms.frmRPL;
  rpl->ChooseArchiveHook = [&] {
    rpl->PreviewArchive(archive);
    return archive;
  };
  QTest::mouseClick(rpl->sbStrikeSnd, Qt::LeftButton);
  ASSERT_EQ(rpl->lbFile->text().toStdString(), "20260704.zrv");
  SetFieldText(main.CFG.KernelFileName, (p.home / "gone.krn").string());
  p.form->quiet = true;
  main.ShowKernelEditor();
  ASSERT_EQ(p.form->quietBoxes, std::vector<std::string>{"Kernel not found"});
  main.ShowAboutBox();
  QWidget* about = p.forms.frmAbout;
  about->move(about->pos() + QPoint(37, 23));
  const QPoint aboutPlace = about->pos();

  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    Minimise(&main);
    QApplication::processEvents();
    for (QWidget* form : {static_cast<QWidget*>(rpl), static_cast<QWidget*>(p.forms.frmRCM), about})
      EXPECT_TRUE(form->isMinimized()) << form->windowTitle().toStdString();
    main.findChild<QAction*>("Open1")->trigger();
    QApplication::processEvents();
    for (QWidget* form : {static_cast<QWidget*>(rpl), static_cast<QWidget*>(p.forms.frmRCM), about})
      EXPECT_TRUE(form->isVisible() && !form->isMinimized()) << form->windowTitle().toStdString();
    EXPECT_EQ(rpl->lbFile->text().toStdString(), "20260704.zrv") << "the replay keeps its day";
    EXPECT_EQ(p.form->quietBoxes.size(), 1u) << "the kernel file is not read again";
    EXPECT_EQ(about->pos(), aboutPlace);
  }
}

// A restore with a modal dialog running brings the dialog back last of the whole group and gives it the
// keyboard: the program does so itself, whatever a window manager would do.
TEST(FormsAfterTheTray, ARestoreBringsTheRunningModalDialogBackLastWithTheKeyboard) {
  ProgramWindows p;
  TForm1& main = *p.form;
  p.LoadVectorMap();
  main.MinSysTray = false;
  main.MinSysTray1Click();
  main.Tray->TrayAvailable = +[] { return true; };
  for (const char* item : {"TRACReport2", "Config1", "LoadMap", "Vectormapconfiguration1", "About1", "Startupdelay1"})
    main.findChild<QAction*>(item)->trigger();

  // The windows in the order they come back normal, from minimised or hidden.
  struct Comebacks : QObject {
    std::vector<QWidget*> order;
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* w = qobject_cast<QWidget*>(watched);
      if (w != nullptr && w->isWindow() && event->type() == QEvent::WindowStateChange &&
          static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized) && !w->isMinimized())
        order.push_back(w);
      if (w != nullptr && w->isWindow() && event->type() == QEvent::Show && !event->spontaneous()) order.push_back(w);
      return false;
    }
  } comebacks;
  QWidget* modal = nullptr;
  QWidget* keyboard = nullptr;  // the active window once the restore is through
  QTimer::singleShot(0, [&] {
    modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    Minimise(&main);
    QApplication::processEvents();  // the forms and the dialog go with the window into the tray
    ASSERT_FALSE(main.isVisible());
    ASSERT_TRUE(modal->isMinimized());
    qApp->installEventFilter(&comebacks);
    main.findChild<QAction*>("Open1")->trigger();
    QApplication::processEvents();
    qApp->removeEventFilter(&comebacks);
    keyboard = QApplication::activeWindow();
    static_cast<QDialog*>(modal)->reject();
  });
  EXPECT_FALSE(main.CloseColClick("AzCol").has_value());  // the map's pop-up menu, Azimuth lines
  ASSERT_NE(modal, nullptr);
  ASSERT_GE(comebacks.order.size(), 8u) << "the window, six forms and the dialog";
  EXPECT_EQ(comebacks.order.back(), modal) << "last back: " << comebacks.order.back()->objectName().toStdString();
  EXPECT_EQ(keyboard, modal);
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

TEST(FormsAfterTheTray, AMinimiseOutsideTheTrayTakesEveryOpenFormAndTheWindowsRestoreBringsThemBack) {
  ProgramWindows p;
  TForm1& main = *p.form;
  main.Tray->TrayAvailable = +[] { return false; };
  // The forms made with the main window as their parent and those made without one.
  main.TRACReport2Click();
  main.ShowConfigPage("tsOverlay");
  main.Replay1Click();
  main.ShowAboutBox();
  const std::vector<QWidget*> forms = {p.forms.frmTRACRep, p.forms.frmConfig, p.forms.frmRPL, p.forms.frmAbout};
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    Minimise(&main);
    QApplication::processEvents();  // the forms go after the window's state change
    EXPECT_TRUE(main.isVisible()) << "no tray: a minimise, not a hide";
    for (QWidget* form : forms) EXPECT_TRUE(form->isMinimized()) << form->objectName().toStdString();
    main.showNormal();  // as the window manager restores the window from its task bar entry
    QApplication::processEvents();
    for (QWidget* form : forms)
      EXPECT_TRUE(form->isVisible() && !form->isMinimized()) << form->objectName().toStdString();
  }
}

TEST(FormsAfterTheTray, AFormMinimisedOnItsOwnStaysMinimisedAtTheRestore) {
  ProgramWindows p;
  TForm1& main = *p.form;
  QWidget* report = p.forms.frmTRACRep;
  QWidget* about = p.forms.frmAbout;
  main.MinSysTray = false;
  main.MinSysTray1Click();
  struct Way {
    const char* name;
    bool intoTray;
    std::function<void()> restore;
  };
  const std::vector<Way> ways = {
      {"into the tray, the tray's Restore", true, [&] { main.findChild<QAction*>("Open1")->trigger(); }},
      {"without a tray, a second start", false, [&] { EXPECT_TRUE(main.RestoreHook(main.RestoreMessageId)); }},
      {"without a tray, the window manager's restore", false, [&] { main.showNormal(); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    main.Tray->TrayAvailable = way.intoTray ? +[] { return true; } : +[] { return false; };
    main.TRACReport2Click();
    main.ShowAboutBox();
    Minimise(about);
    Minimise(&main);
    QApplication::processEvents();
    ASSERT_EQ(main.isVisible(), !way.intoTray);
    way.restore();
    QApplication::processEvents();
    EXPECT_TRUE(main.isVisible() && !main.isMinimized());
    EXPECT_TRUE(report->isVisible() && !report->isMinimized()) << "the report went with the window";
    EXPECT_TRUE(about->isVisible() && about->isMinimized()) << "the about box was minimised before";
  }
}

}  // namespace
