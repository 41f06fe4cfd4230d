// Boxes and dialogs open over the form that opens them, and hints follow "Enable hints" on the main
// window and the dialogs that take its setting. A modal box or dialog is placed over its owner, and is
// transient for no one window: the window manager then keeps it above every window of the program it blocks.
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "display/form_set.h"
#include "display/maps_form.h"
#include "display/other_forms.h"
#include "display/trac_report_form.h"
#include "display/vector_config_form.h"
#include "replay/replay_form.h"
#include "setup/config_form.h"
#include "setup/kernel_editor_form.h"
#include "setup/start_delay_form.h"
#include "tests/display/map_form_fixture.h"
#include "tests/display/program_windows.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/hint_probe.h"
#include "tests/support/vector_map_bytes.h"

namespace {

// The real main window; only the files named by the test come without a dialog.
class OwnerForm : public TForm1 {
 public:
  using TForm1::TForm1;
  std::deque<std::string> files;
  std::string OpenFileDialogHook(const std::string& title, const std::string& folder, const std::string& name,
                                 const std::string& filter) override {
    if (files.empty()) return TForm1::OpenFileDialogHook(title, folder, name, filter);
    std::string f = files.front();
    files.pop_front();
    return f;
  }
};

// What a modal box or dialog showed: the window it was parented to and its colour, when it has one.
struct Modal {
  QWidget* parent = nullptr;
  QWindow* transientParent = nullptr;
  QString kind;
  QColor colour;
};

class DialogOwner : public testing::Test {
 protected:
  std::filesystem::path dir = zvtest::MakeTempDir("owner");
  FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
  RegistryStore registry{dir / "zv.reg"};
  OwnerForm form{clock, registry};
  FormSet forms;
  TfrmMaps maps{form, &form};
  TfrmVConfig vconfig{form, &form};
  TfrmStartDelay startDelay{form, &form};
  TfrmConfig config{form, &form};

  void SetUp() override {
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", dir.string());
    form.InitHomeDir();
    SetConfigDefaults(form.CFG, form.HOME_DIR);
    form.CFG.STATIC_SCREENMODE = 2;
    form.getScreenRes(ScreenInfo{1280, 1024, 1280, 984, 60, 0});
    form.LayoutMainWindow(false, false);
    form.InitMapGeometry();
    form.ApplyRangeState(RangeStateFor(1200));
    form.AllocStrikeBuffer(100);
    forms.Form1 = &form;
    forms.frmMaps = &maps;
    forms.frmVConfig = &vconfig;
    forms.frmStartDelay = &startDelay;
    forms.frmConfig = &config;
    form.Forms = &forms;
    // The dialog's swatches share the main window's colour dialog, as the program entry wires them.
    config.colourDialog = [this](uint32_t& c) {
      DialogOwnerScope own(form, &config);
      return form.ExecuteColourDialog(c);
    };
    zvtest::WriteFileBytes(dir / "area.cvm", zvtest::GoodCvm());
    form.files.push_back((dir / "area.cvm").string());
    form.SelectMap(-2);
    ASSERT_TRUE(form.VectorMapLoaded);
    form.show();
    Activate(&form);
  }
  void TearDown() override {
    for (QWidget* w : {static_cast<QWidget*>(&maps), static_cast<QWidget*>(&vconfig),
                       static_cast<QWidget*>(&startDelay), static_cast<QWidget*>(&config)})
      w->hide();
  }

  static void Activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  }

  // Runs action, which opens a modal box or dialog; notes what it showed and closes it, with Enter
  // (accept) or Escape (reject).
  static Modal ModalOpenedBy(const std::function<void()>& action, bool accept = false,
                             const std::function<void(QWidget*)>& whileOpen = nullptr) {
    Modal seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || !modal->isVisible()) return;
      poll.stop();
      seen.parent = modal->parentWidget();
      seen.transientParent = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
      seen.kind = QString::fromLatin1(modal->metaObject()->className());
      if (auto* c = qobject_cast<QColorDialog*>(modal)) seen.colour = c->currentColor();
      if (whileOpen) whileOpen(modal);
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (dialog != nullptr && accept) {
        dialog->accept();
      } else if (dialog != nullptr) {
        dialog->reject();
      } else {
        modal->close();
      }
    });
    poll.start();
    action();
    poll.stop();
    return seen;
  }
};

TEST_F(DialogOwner, EveryBoxAndDialogOpensOverTheFormThatOpensIt) {
  // The two dialogs the main window opens stay above it.
  EXPECT_EQ(startDelay.parentWidget(), &form);
  EXPECT_EQ(config.parentWidget(), &form);
  Activate(&config);
  EXPECT_EQ(config.windowHandle()->transientParent(), form.windowHandle());
  config.hide();

  // Map setup's Load buttons: their file dialogs open over the stay-on-top Map setup window.
  Activate(&maps);
  for (QToolButton* load : {maps.sbLoadCMap, maps.sbLoad12Map, maps.sbLoad6Map, maps.sbLoadVector}) {
    SCOPED_TRACE(load->objectName().toStdString());
    Activate(&maps);  // as the user's click on it does
    Modal m = ModalOpenedBy([&] { QTest::mouseClick(load, Qt::LeftButton); });
    EXPECT_EQ(m.kind, "QFileDialog");
    EXPECT_EQ(m.parent, &maps);
    EXPECT_EQ(m.transientParent, nullptr);  // transient for the whole program
  }
  // A box from Map setup (a refused reload interval) too.
  maps.edReloadInterval->setText("0");
  Activate(&maps);
  Modal box = ModalOpenedBy([&] { maps.ApplyReloadInterval(); });
  EXPECT_EQ(box.kind, "QMessageBox");
  EXPECT_EQ(box.parent, &maps);
  maps.edReloadInterval->setText("10");
  maps.hide();

  // The start-delay dialog's error box sits over it, and the dialog itself stays over the main window.
  Activate(&startDelay);
  startDelay.edDelay->setText("abc");
  Modal error = ModalOpenedBy([&] { QTest::mouseClick(startDelay.btSet, Qt::LeftButton); });
  EXPECT_EQ(error.kind, "QMessageBox");
  EXPECT_EQ(error.parent, &startDelay);
  EXPECT_EQ(startDelay.windowHandle()->transientParent(), form.windowHandle());
  startDelay.hide();

  // The colour dialog over the vector map configuration and over the configuration dialog; it opens
  // with the colour it showed last.
  Activate(&vconfig);
  const QColor chosen(0x12, 0x34, 0x56);
  Modal first = ModalOpenedBy([&] { QTest::mouseClick(vconfig.sBack, Qt::LeftButton); }, true,
                              [&](QWidget* d) { static_cast<QColorDialog*>(d)->setCurrentColor(chosen); });
  EXPECT_EQ(first.kind, "QColorDialog");
  EXPECT_EQ(first.parent, &vconfig);
  EXPECT_EQ(first.transientParent, nullptr);  // transient for the whole program
  vconfig.hide();
  config.ShowPage(TfrmConfig::tsSymbolsPage);
  Activate(&config);
  Modal second = ModalOpenedBy([&] { QTest::mouseClick(config.BitBtn2, Qt::LeftButton); });
  EXPECT_EQ(second.parent, &config);
  EXPECT_EQ(second.transientParent, nullptr);  // transient for the whole program
  EXPECT_EQ(second.colour, chosen);
}

TEST_F(DialogOwner, ABoxOfAFormThatItsOwnActionHasHiddenOpensOverTheFormThatNamedItselfBefore) {
  // The vector map configuration's action runs one of the start-delay dialog's, which closes it, as its
  // Set does, before its box comes.
  Activate(&vconfig);
  Modal box = ModalOpenedBy([&] {
    DialogOwnerScope outer(form, &vconfig);
    DialogOwnerScope inner(form, &startDelay);
    startDelay.show();
    startDelay.close();
    form.MessageBoxHook("Start delay could not be saved", "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  });
  EXPECT_EQ(box.kind, "QMessageBox");
  EXPECT_EQ(box.parent, &vconfig);
  EXPECT_EQ(box.transientParent, nullptr);  // transient for the whole program
  vconfig.hide();
  // With no form named before it, the box is the main window's.
  Modal own = ModalOpenedBy([&] {
    DialogOwnerScope scope(form, &startDelay);
    startDelay.show();
    startDelay.close();
    form.MessageBoxHook("Start delay could not be saved", "Error", ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
  });
  EXPECT_EQ(own.parent, &form);
  EXPECT_EQ(own.transientParent, nullptr);  // transient for the whole program
}

using zvtest::HintShows;

TEST_F(DialogOwner, EnableHintsShowsAndHidesHintsOnTheWindowAndTheDialogsThatFollowIt) {
  QLabel* receiver = form.SideLabel("lbReceiverTag");
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->toolTip(), "Connect/disconnect receiver");
  Activate(&vconfig);
  ASSERT_TRUE(vconfig.isVisible());
  EXPECT_EQ(vconfig.sbUp->toolTip(), "Offset map center to north");
  // Widgets that come into the window later follow it too: one made in it, and one moved into it with a
  // widget of its own inside.
  auto* late = new QLabel("late", &form);
  late->setToolTip("made later");
  auto* box = new QWidget;
  auto* inner = new QLabel("inner", box);
  inner->setToolTip("in a box moved in");
  box->setParent(&form);
  late->show();
  box->show();
  QAction* enable = form.findChild<QAction*>("Enablehints1");
  for (bool on : {false, true, false}) {
    SCOPED_TRACE(on ? "hints on" : "hints off");
    if (on != enable->isChecked()) enable->trigger();
    EXPECT_EQ(HintShows(receiver), on);
    EXPECT_EQ(HintShows(vconfig.sbUp), on);
    EXPECT_EQ(HintShows(vconfig.SpeedButton1), on);
    EXPECT_EQ(HintShows(late), on);
    EXPECT_EQ(HintShows(inner), on);
  }
  QToolTip::hideText();
}

// ----- The forms as the program entry makes them; every box is met through the user's action.
using zvtest::ProgramWindows;

// A box or dialog as it showed.
struct Shown {
  QWidget* parent = nullptr;
  QWindow* transientParent = nullptr;
  QString kind;
  QString text;
  bool onTop = false;
};

using Answer = std::function<void(QWidget*)>;
Answer Press(QMessageBox::StandardButton button) {
  return [button](QWidget* w) { static_cast<QMessageBox*>(w)->button(button)->click(); };
}
const Answer kAccept = [](QWidget* w) { static_cast<QDialog*>(w)->accept(); };
const Answer kReject = [](QWidget* w) { static_cast<QDialog*>(w)->reject(); };

// Runs action and answers each box or dialog it opens in turn. Before the action and whenever one of
// them closes, the main window is the active one, as the window system leaves it after a file dialog,
// a first box or a pop-up menu: where a box opens must not follow it.
std::vector<Shown> ShownBy(TForm1& main, const std::function<void()>& action, std::vector<Answer> answers) {
  std::vector<Shown> shown;
  QPointer<QWidget> last;
  auto activateMain = [&main] { QApplication::setActiveWindow(&main); };
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == last) return;
    last = modal;
    Shown s;
    s.parent = modal->parentWidget();
    s.transientParent = modal->windowHandle() ? modal->windowHandle()->transientParent() : nullptr;
    s.kind = QString::fromLatin1(modal->metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(modal)) s.text = box->text();
    s.onTop = modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    shown.push_back(s);
    if (auto* dialog = qobject_cast<QDialog*>(modal)) QObject::connect(dialog, &QDialog::finished, activateMain);
    const size_t n = std::min(shown.size(), answers.size()) - 1;
    answers[n](modal);
  });
  activateMain();
  poll.start();
  action();
  poll.stop();
  return shown;
}

TEST(DialogOwnerProgram, FormsTheEntryMakesWithAnOwnerStayOverTheMainWindow) {
  ProgramWindows p;
  const std::vector<std::pair<const char*, QWidget*>> owned = {{"report", p.forms.frmTRACRep},
                                                                 {"maps", p.forms.frmMaps},
                                                                 {"vector", p.forms.frmVConfig},
                                                                 {"start delay", p.forms.frmStartDelay},
                                                                 {"configuration", p.forms.frmConfig}};
  for (auto [name, w] : owned) {
    SCOPED_TRACE(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), p.form.get());
    w->show();
    EXPECT_EQ(w->windowHandle()->transientParent(), p.form->windowHandle());
    w->hide();
  }
}

TEST(DialogOwnerProgram, EachBoxOfAChainOpensOverTheFormWhoseActionOpensItAndAboveEveryForm) {
  ProgramWindows p;
  TForm1& main = *p.form;
  auto expectOver = [](const Shown& s, QWidget* owner) {
    EXPECT_EQ(s.parent, owner);
    EXPECT_EQ(s.transientParent, nullptr);  // transient for the whole program
    EXPECT_TRUE(s.onTop) << "above the stay-on-top forms";
  };
  {
    SCOPED_TRACE("Map setup: a custom map of the wrong width after its file dialog");
    ASSERT_NE(main.imgMap->picture.width(), 691);
    p.form->file = p.Write("wrong.bmp", zvtest::EncodeBmp(QImage(691, 691, QImage::Format_RGB32)));
    main.ShowMapsDialog();
    TfrmMaps* maps = p.forms.frmMaps;
    auto shown = ShownBy(main, [&] { QTest::mouseClick(maps->sbLoadCMap, Qt::LeftButton); }, {Press(QMessageBox::Ok)});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Custom map size invalid!")) << shown[0].text.toStdString();
    expectOver(shown[0], maps);
    maps->hide();
  }
  {
    SCOPED_TRACE("Vector map configuration: a colour changed, Close, Yes, then the save's question");
    p.LoadVectorMap();
    main.ShowVectorMapConfig();
    TfrmVConfig* vconfig = p.forms.frmVConfig;
    auto colour = ShownBy(main, [&] { QTest::mouseClick(vconfig->sBack, Qt::LeftButton); }, {kAccept});
    ASSERT_EQ(colour.size(), 1u);
    EXPECT_EQ(colour[0].kind, "QColorDialog");
    expectOver(colour[0], vconfig);
    ASSERT_FALSE(vconfig->ColoursSaved());
    auto questions = ShownBy(main, [&] { QTest::mouseClick(vconfig->bClose, Qt::LeftButton); },
                             {Press(QMessageBox::Yes), Press(QMessageBox::No)});
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].text.startsWith("One or more vector colors have been altered."));
    EXPECT_EQ(questions[1].text.toStdString(), "Save color information to file " + (p.home / "area.cvm").string() + "?");
    for (const Shown& q : questions) expectOver(q, vconfig);
  }
  {
    SCOPED_TRACE("the map's pop-up menu with the storm-cell report open: the main window's colour dialog");
    main.TRACReport2Click();
    ASSERT_TRUE(p.forms.frmTRACRep->isVisible());
    QAction* azimuth = main.findChild<QAction*>("AzCol");
    auto shown = ShownBy(main, [&] {
      main.popMap->popup(main.mapToGlobal(QPoint(100, 100)));
      ASSERT_TRUE(QTest::qWaitForWindowExposed(main.popMap));
      QTest::mouseClick(main.popMap, Qt::LeftButton, {}, main.popMap->actionGeometry(azimuth).center());
    }, {kReject});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "QColorDialog");
    expectOver(shown[0], &main);
    p.forms.frmTRACRep->hide();
  }
  {
    SCOPED_TRACE("the replay window's boxes after its open dialog");
    main.Replay1Click();
    TfrmRPL* rpl = p.forms.frmRPL;
    ASSERT_TRUE(rpl->isVisible());
    for (auto [file, bytes, text] : {std::tuple{"bad.zrv", std::string(3000, 'q'), "Invalid file"},
                                     std::tuple{"empty.zrv", zvtest::ArchiveBytes({}), "No data found in archive"}}) {
      SCOPED_TRACE(file);
      const std::string path = p.Write(file, bytes);
      rpl->ChooseArchiveHook = [path] { return path; };
      auto shown = ShownBy(main, [&] { QTest::mouseClick(rpl->sbStrikeSnd, Qt::LeftButton); }, {Press(QMessageBox::Ok)});
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, text);
      expectOver(shown[0], rpl);
    }
    rpl->close();
  }
  {
    SCOPED_TRACE("the kernel editor's boxes: at its show, and after its open dialog");
    SetFieldText(main.CFG.KernelFileName, (p.home / "gone.krn").string());
    auto missing = ShownBy(main, [&] { main.ShowKernelEditor(); }, {Press(QMessageBox::Ok)});
    TfrmRCM* rcm = p.forms.frmRCM;
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].text, "Kernel not found");
    expectOver(missing[0], rcm);
    const std::string bad = p.Write("bad.krn", std::string(sizeof(RangingKernelFile), '\0'));
    rcm->openDialog = [bad](const std::string&, const std::string&) { return bad; };
    QAction* load = nullptr;
    for (QAction* a : rcm->findChildren<QAction*>())
      if (a->text() == "Load kernel") load = a;
    ASSERT_NE(load, nullptr);
    auto refused = ShownBy(main, [&] { load->trigger(); }, {Press(QMessageBox::Ok)});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "Kernel CRC not valid");
    expectOver(refused[0], rcm);
    rcm->close();
  }
  {
    SCOPED_TRACE("the report open, a box of the tick while the configuration dialog's colour dialog is open");
    main.TRACReport2Click();
    main.ShowConfigPage("tsSymbols");
    TfrmConfig* config = p.forms.frmConfig;
    QPointer<QDialog> colour;
    // The main tick, a timer on this thread, runs inside the open dialog's event loop.
    auto tick = [&main] {
      main.MessageBoxHook("Custom map not found or locked by other process", "Error",
                          ZarvaneState::kMbOk | ZarvaneState::kMbIconError);
    };
    auto shown = ShownBy(main, [&] { QTest::mouseClick(config->BitBtn2, Qt::LeftButton); },
                         {[&](QWidget* d) {
                            colour = static_cast<QDialog*>(d);
                            QTimer::singleShot(0, &main, tick);
                          },
                          [&](QWidget* box) {
                            Press(QMessageBox::Ok)(box);
                            QTimer::singleShot(0, &main, [&colour] {
                              if (colour) colour->reject();
                            });
                          }});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, "QColorDialog");
    expectOver(shown[0], config);
    EXPECT_EQ(shown[1].kind, "QMessageBox");
    expectOver(shown[1], &main);
    config->close();
    p.forms.frmTRACRep->hide();
  }
}

}  // namespace
