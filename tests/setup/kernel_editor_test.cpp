/*
 * Drives the ranging-kernel editor TfrmRCM and its info form through their handlers, controls and
 * menu, and checks the kernel grid in state.CFG.RangingKernel, the kernel files on disk and the
 * message boxes raised. The grid is indexed [sector][band], while UpDown, Cell and the links take
 * (band, sector): UpDown(2, 5) writes RangingKernel[5][2]. EditorFixture swaps both file dialogs
 * for lambdas that return nextPath, where an empty path stands for a dialog closed without a
 * choice. BoxState records each box and answers it with its answer field. Tests that put the real
 * dialogs back run them through RunFileDialog and SaveAsTyping, whose timers act inside the
 * dialog's modal loop and close it with Escape.
 */
#include "setup/kernel_editor_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/registry_store.h"
#include "tests/support/fault_file_ops.h"
#include "tests/support/test_env.h"

namespace {

// Records message boxes and answers them as told.
class BoxState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  // Each box text is recorded and answered with answer, which is kIdYes unless a test sets it. By
  // default, then, save offers are accepted and resets confirmed.
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return answer;
  }
  std::vector<std::string> boxes;
  int answer = kIdYes;
};

// Members initialize in declaration order. realOpenDialog and realSaveDialog copy the editor's own
// dialogs before the constructor body replaces them, so a test can put the real ones back.
struct EditorFixture {
  std::filesystem::path home = zvtest::MakeTempDir("kernel");
  FakeClock clock;
  RegistryStore registry{home / "settings.reg"};
  BoxState state{clock, registry};
  TfrmRCM editor{state};
  std::string nextPath;
  decltype(editor.openDialog) realOpenDialog = editor.openDialog;
  decltype(editor.saveDialog) realSaveDialog = editor.saveDialog;

  EditorFixture() {
    // HOME_DIR is the temp folder, so the rkernel folder the real dialogs use lies inside the
    // test's own space.
    state.HOME_DIR = home.string();
    // Both stubs ignore title and filter and return nextPath; clearing it stands for a dialog
    // closed without a choice.
    editor.openDialog = [this](const std::string&, const std::string&) { return nextPath; };
    editor.saveDialog = [this](const std::string&, const std::string&) { return nextPath; };
    // FormShow sets the editor up as opened, which the first test sees as KernelEditorOpen true
    // and KernelModified false.
    editor.FormShow();
  }
};

// Picks an item of the shown editor's "Operation" menu with the mouse.
void ChooseFromMenu(TfrmRCM& editor, const QString& item) {
  // Clicks the title of the menu bar's first menu and waits for its popup to be exposed. It then
  // moves onto the matching item before clicking it, so the item is under the pointer. A missing
  // item fails the test with its text.
  auto* bar = editor.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QMenu* menu = bar->actions().front()->menu();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  for (QAction* a : menu->actions()) {
    if (a->text() != item) continue;
    const QPoint at = menu->actionGeometry(a).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
    return;
  }
  FAIL() << item.toStdString();
}

// The names a file dialog lists in its folder, sorted.
std::vector<std::string> ListedNames(const QFileDialog& dialog) {
  std::vector<std::string> names;
  // "listView" is the object name of the list inside the toolkit's own file dialog. If it is not
  // there, or has no model yet, an empty list comes back.
  auto* view = dialog.findChild<QListView*>("listView");
  if (view == nullptr || view->model() == nullptr) return names;
  // The view's root index is the folder shown, so only its direct entries are counted. Sorting
  // makes the result independent of the order in which the model filled in.
  const QModelIndex folder = view->rootIndex();
  for (int row = 0; row < view->model()->rowCount(folder); ++row)
    names.push_back(view->model()->index(row, 0, folder).data().toString().toStdString());
  std::sort(names.begin(), names.end());
  return names;
}

// What a file dialog showed when it opened.
struct SeenDialog {
  bool opened = false;
  std::string title, folder, fileName, filter;
  std::vector<std::string> filters;  // every filter it offers
  std::vector<std::string> listed;   // the names it lists in its folder
};

// Runs action, which opens the real file dialog; notes what the dialog shows once it lists at least
// `listed` names, then lets `inDialog` act in it, and closes what is left of it with Escape.
SeenDialog RunFileDialog(const std::function<void()>& action, size_t listed = 0,
                         const std::function<void(QFileDialog&)>& inDialog = {}) {
  // action blocks in the dialog's modal loop, so a 10 ms timer firing inside that loop does the
  // work. The first tick that finds a visible QFileDialog as the active modal widget records it,
  // waits for the listing, lets inDialog act and restarts the timer. Each later tick presses
  // Escape until the dialog closes and action returns. If no dialog opens, seen.opened stays
  // false.
  SeenDialog seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (!seen.opened) {
      poll.stop();  // the wait below serves events, this timer's too
      seen.opened = true;
      seen.title = dialog->windowTitle().toStdString();
      seen.folder = dialog->directory().absolutePath().toStdString();
      if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
        seen.fileName = name->text().toStdString();
      seen.filter = dialog->selectedNameFilter().toStdString();
      for (const QString& filter : dialog->nameFilters()) seen.filters.push_back(filter.toStdString());
      // The folder is read on a thread of the dialog's; what it lists by then is the test's to judge.
      static_cast<void>(QTest::qWaitFor([&] { return ListedNames(*dialog).size() >= listed; }));
      seen.listed = ListedNames(*dialog);
      if (inDialog) inDialog(*dialog);
      poll.start();
      return;
    }
    // Escape goes to the focused widget when it lies inside the dialog, otherwise to the dialog
    // itself. Ticks after the dialog has gone find no modal dialog and do nothing.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr && dialog->isAncestorOf(focus) ? focus : dialog, Qt::Key_Escape);
  });
  poll.start();
  action();
  return seen;
}

// "Save kernel as..." through the real dialog: the name typed into it and Enter. A question before
// replacing a file is answered as given (its text noted), and a dialog still open after it is closed with
// Escape. The question, empty when none came.
std::string SaveAsTyping(TfrmRCM& editor, const std::string& name,
                         QMessageBox::StandardButton answer = QMessageBox::No) {
  // The answering timer runs only around the Enter key, so only a box that this Enter raises is
  // answered, with Y or N. Its text is returned, empty when none came.
  std::string question;
  QTimer answering;
  answering.setInterval(10);
  QObject::connect(&answering, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    answering.stop();
    question = box->text().toStdString();
    QTest::keyClick(box, answer == QMessageBox::Yes ? Qt::Key_Y : Qt::Key_N);
  });
  SeenDialog seen = RunFileDialog([&] { ChooseFromMenu(editor, "Save kernel as..."); }, 0, [&](QFileDialog& dialog) {
    // Only the toolkit's own dialog asks about the suffixed name: a native one would ask about the typed
    // name (on a desktop that has one; this screen has none).
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(name));
    answering.start();
    QTest::keyClick(edit, Qt::Key_Return);
    answering.stop();
  });
  EXPECT_TRUE(seen.opened);
  return question;
}

TEST(KernelEditor, UpDownWritesTheKernelAndMarksItModified) {
  EditorFixture f;
  EXPECT_FALSE(f.editor.KernelModified);
  EXPECT_TRUE(f.editor.KernelEditorOpen);
  // Raising the spin box to 7 writes 7.0 at [5][2], marks the kernel modified and leaves
  // KernelStepDirection at 1. Lowering it to -3 sets 2.
  f.editor.UpDown(2, 5)->setValue(7);  // band 2, sector 5
  EXPECT_EQ(f.state.CFG.RangingKernel[5][2], 7.0);
  EXPECT_TRUE(f.editor.KernelModified);
  EXPECT_EQ(f.editor.KernelStepDirection, 1);
  EXPECT_EQ(f.editor.Cell(2, 5)->text(), "7");
  EXPECT_EQ(f.editor.Cell(2, 5)->palette().color(QPalette::Text), QColor(255, 0, 0));  // red above 0
  f.editor.UpDown(2, 5)->setValue(-3);
  EXPECT_EQ(f.editor.KernelStepDirection, 2);
  EXPECT_EQ(f.editor.Cell(2, 5)->palette().color(QPalette::Text), QColor(0, 0, 255));  // blue below 0
}

TEST(KernelEditor, LinksMoveTheWholeSectorOrBand) {
  EditorFixture f;
  // With sector 3 linked, raising band 0 of sector 3 to 1 moves all seven bands of that sector.
  // With only band 6 linked, lowering sector 0 from 0 to -1 moves every sector of band 6 by that
  // change of -1: sector 3, already at 1, ends at 0, and the rest end at -1.
  f.editor.SectorLink(3)->setChecked(true);
  f.editor.UpDown(0, 3)->setValue(1);
  for (int b = 0; b < 7; ++b) EXPECT_EQ(f.state.CFG.RangingKernel[3][b], 1.0) << b;
  EXPECT_EQ(f.state.CFG.RangingKernel[2][0], 0.0);
  f.editor.SectorLink(3)->setChecked(false);
  f.editor.BandLink(6)->setChecked(true);
  f.editor.UpDown(6, 0)->setValue(-1);
  for (int s = 0; s < 8; ++s) EXPECT_EQ(f.state.CFG.RangingKernel[s][6], s == 3 ? 0.0 : -1.0) << s;
}

TEST(KernelEditor, BandCaptionsFollowTheDistanceUnit) {
  EditorFixture f;
  // After DistanceUnits becomes 1, CaptionRangeBands gives the seven captions below and a range
  // tag in miles.
  f.state.CFG.DistanceUnits = 1;
  f.editor.CaptionRangeBands();
  const char* expected[7] = {"000-062", "063-124", "125-187", "188-249", "250-312", "313-374", "375+"};
  for (int b = 0; b < 7; ++b) EXPECT_EQ(f.editor.BandCaption(b)->text().toStdString(), expected[b]);
  EXPECT_EQ(f.editor.lbRangeTag->text(), "Range (mi)");
}

TEST(KernelEditor, SaveAndLoadThroughTheMenu) {
  EditorFixture f;
  f.editor.UpDown(4, 1)->setValue(12);
  f.nextPath = (f.home / "site.krn").string();
  // Save as writes to nextPath, records it as KernelFileName and clears KernelModified. The file
  // written is 712 bytes.
  f.editor.Savekernelas1Click();
  EXPECT_FALSE(f.editor.KernelModified);
  EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), f.nextPath);
  EXPECT_EQ(zvtest::ReadFileBytes(f.nextPath).size(), 712u);

  // Zeroing the cell and loading the same file brings 12 back in both the kernel and its spin box.
  f.editor.UpDown(4, 1)->setValue(0);
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][4], 12.0);
  EXPECT_EQ(f.editor.UpDown(4, 1)->value(), 12);

  // A refused file keeps the kernel in use and says why.
  std::string bytes = zvtest::ReadFileBytes(f.nextPath);
  // One changed byte in the saved file is enough for it to be refused with the CRC box, while the
  // kernel keeps 12.
  bytes[709] = 0x55;
  zvtest::WriteFileBytes(f.home / "bad.krn", bytes);
  f.nextPath = (f.home / "bad.krn").string();
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][4], 12.0);
  ASSERT_FALSE(f.state.boxes.empty());
  EXPECT_EQ(f.state.boxes.back(), "Kernel CRC not valid");
}

TEST(KernelEditor, CancelledSaveWithNoFileWritesNothing) {
  EditorFixture f;
  // Counts .krn files anywhere under the temp folder; each comparison adds 0 or 1.
  auto krnFiles = [&f] {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(f.home)) n += e.path().extension() == ".krn";
    return n;
  };
  f.editor.UpDown(0, 0)->setValue(1);
  // An empty nextPath is a cancelled Save as: no file is written, no box appears, and the change
  // stays unsaved.
  f.nextPath.clear();
  f.editor.Savekernelas1Click();
  EXPECT_TRUE(f.editor.KernelModified) << "the changes are still not saved";
  EXPECT_TRUE(f.state.boxes.empty());
  // Saving with no kernel file named writes nothing and succeeds.
  EXPECT_TRUE(f.editor.SaveKernelFile());
  EXPECT_EQ(krnFiles(), 0);
  EXPECT_TRUE(f.state.boxes.empty());
}

TEST(KernelEditor, ResetAsksAndClearsEveryCell) {
  EditorFixture f;
  f.editor.UpDown(1, 1)->setValue(9);
  // No leaves the cell at 9. Yes then zeroes both the kernel cell and its spin box, after the
  // confirmation box is shown.
  f.state.answer = ZarvaneState::kIdNo;
  f.editor.Resetkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][1], 9.0);
  f.state.answer = ZarvaneState::kIdYes;
  f.editor.Resetkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][1], 0.0);
  EXPECT_EQ(f.editor.UpDown(1, 1)->value(), 0);
  EXPECT_EQ(f.state.boxes.back(), "Confirm reset all kernel settings to zero?");
}

TEST(KernelEditor, CloseOffersToSaveChanges) {
  EditorFixture f;
  // FormClose with unsaved changes asks first. Yes saves through the save-dialog stub to nextPath,
  // and the editor then counts as closed.
  f.editor.UpDown(0, 0)->setValue(2);
  f.nextPath = (f.home / "close.krn").string();
  f.state.answer = ZarvaneState::kIdYes;
  f.editor.FormClose();
  EXPECT_EQ(f.state.boxes.back(), "Latest kernel changes have not been saved, save changes now?");
  EXPECT_TRUE(std::filesystem::exists(f.nextPath));
  EXPECT_FALSE(f.editor.KernelEditorOpen);
}

TEST(KernelEditor, ResetZeroesAfterALoadOrASave) {
  EditorFixture f;
  f.editor.UpDown(4, 1)->setValue(12);
  f.nextPath = (f.home / "site.krn").string();
  // Reset clears the grid whether the kernel came from editing, a save or a load. It leaves the
  // kernel modified, since the zeros are in no file.
  f.editor.Savekernelas1Click();
  f.editor.Resetkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][4], 0.0);
  EXPECT_EQ(f.editor.UpDown(4, 1)->value(), 0);
  f.editor.Loadkernel1Click();
  ASSERT_EQ(f.state.CFG.RangingKernel[1][4], 12.0);
  f.editor.Resetkernel1Click();
  for (const auto& sector : f.state.CFG.RangingKernel)
    for (double v : sector) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(f.editor.UpDown(4, 1)->value(), 0);
  EXPECT_TRUE(f.editor.KernelModified);
}

TEST(KernelEditor, EscClosesThroughTheCloseHandler) {
  EditorFixture f;
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  f.editor.UpDown(0, 0)->setValue(2);
  f.state.answer = ZarvaneState::kIdNo;
  // Escape goes through the same close handler as FormClose. The unsaved-changes question comes,
  // No skips the save, and the editor hides and counts as closed.
  QTest::keyClick(&f.editor, Qt::Key_Escape);
  EXPECT_FALSE(f.editor.isVisible());
  EXPECT_FALSE(f.editor.KernelEditorOpen);
  ASSERT_FALSE(f.state.boxes.empty());
  EXPECT_EQ(f.state.boxes.back(), "Latest kernel changes have not been saved, save changes now?");
}

TEST(KernelEditor, CancelledLoadWithoutAKernelFileKeepsTheEdits) {
  EditorFixture f;
  f.editor.UpDown(3, 2)->setValue(5);
  f.nextPath.clear();
  // An empty nextPath is a cancelled Load: the edited 5 stays in the kernel and the spin box, and
  // no box is raised.
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[2][3], 5.0);
  EXPECT_EQ(f.editor.UpDown(3, 2)->value(), 5);
  EXPECT_TRUE(f.state.boxes.empty());
}

// The save dialog adds ".krn" to a typed name without an extension; the folders above, with dots of their
// own, do not count.
TEST(KernelEditor, SuffixIsDecidedByTheFileNameAlone) {
  EditorFixture f;
  // Only the save dialog is real here. HOME_DIR holds a dotted folder (.local), so a suffix rule
  // that looked at the whole path would find an extension there. The kernel folder is rkernel
  // under HOME_DIR.
  f.editor.saveDialog = f.realSaveDialog;
  const std::filesystem::path home = f.home / ".local" / "share" / "zarvanevesk";
  f.state.HOME_DIR = home.string();
  const std::filesystem::path folder = home / "rkernel";
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  struct {
    const char* typed;
    const char* written;
  } cases[] = {{"valley", "valley.krn"}, {"site.KRN", "site.KRN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case raises cell (0, 0) by one, so there is an unsaved change for Save as to clear.
    f.editor.UpDown(0, 0)->setValue(f.editor.UpDown(0, 0)->value() + 1);
    EXPECT_EQ(SaveAsTyping(f.editor, c.typed), "");
    // "valley" gets ".krn" added, while "site.KRN" already has an extension in capitals and is
    // written as typed.
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), (folder / c.written).string());
    EXPECT_FALSE(f.editor.KernelModified);
  }
  EXPECT_EQ(zvtest::NamesIn(folder), (std::vector<std::string>{"site.KRN", "valley.krn"}));
  EXPECT_TRUE(f.state.boxes.empty());
}

TEST(KernelEditor, TypingIntoALinkedUpDownMovesTheLinkedCellsByTheChange) {
  EditorFixture f;
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  f.editor.SectorLink(3)->setChecked(true);
  QSpinBox* box = f.editor.UpDown(0, 3);
  box->setFocus();
  box->selectAll();
  // Typing "1" then "2" passes through 1 and 12. Because each change moves the linked cells by its
  // own difference (+1, then +11), all seven end at 12.
  QTest::keyClicks(box, "12");
  ASSERT_EQ(box->value(), 12);
  for (int b = 0; b < 7; ++b) EXPECT_EQ(f.state.CFG.RangingKernel[3][b], 12.0) << b;
  QTest::keyClick(box, Qt::Key_Down);  // an arrow still moves them by one
  for (int b = 0; b < 7; ++b) EXPECT_EQ(f.state.CFG.RangingKernel[3][b], 11.0) << b;
}

TEST(KernelEditor, APathTooLongForTheFieldIsRefused) {
  EditorFixture f;
  f.nextPath = (f.home / "site.krn").string();
  f.editor.Savekernelas1Click();
  std::string saved = FieldText(f.state.CFG.KernelFileName);
  f.editor.UpDown(0, 0)->setValue(3);
  f.nextPath = (f.home / (std::string(300, 'k') + ".krn")).string();
  f.editor.Savekernelas1Click();
  ASSERT_FALSE(f.state.boxes.empty());
  EXPECT_NE(f.state.boxes.back().find("too long"), std::string::npos);
  EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), saved);
  EXPECT_TRUE(f.editor.KernelModified) << "nothing was saved";
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[0][0], 3.0) << "nor loaded";
}

// The bytes of a kernel file with the given record, as the editor writes it.
std::string KernelBytes(RangingKernelFile image) {
  // The stamp is set here, so every record built by a test carries the stamp the editor writes.
  // The raw bytes are the record as it sits in memory, which the tests compare with files the
  // editor wrote. Because the record is passed by value, the caller's copy is left unchanged.
  image.KernelStamp = kKernelStamp;
  std::string bytes(sizeof image, '\0');
  std::memcpy(bytes.data(), &image, sizeof image);
  return bytes;
}

TEST(KernelEditor, ARefusedFileLeavesTheKernelAndTheFileNameInUse) {
  EditorFixture f;
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  // The kernel in use comes from site.krn: +10 (20 km farther) in sector 1, band 0.
  RangingKernelFile site{};
  site.kernel[1][0] = 10;
  const std::filesystem::path good = f.home / "site.krn";
  zvtest::WriteFileBytes(good, KernelBytes(site));
  f.nextPath = good.string();
  ChooseFromMenu(f.editor, "Load kernel");
  ASSERT_EQ(f.state.CFG.RangingKernel[1][0], 10.0);
  // Lookups are divided by RangeUnit, so the expected 120 holds whatever unit the state uses.
  const double unit = f.state.RangeUnit;
  ASSERT_NEAR(f.state.RangingKernelLookup(false, 100 * unit, 60.0) / unit, 120.0, 1e-9);

  // 712 random bytes with the right stamp: doubles anywhere up to about 1e300.
  std::mt19937 random(712);
  // The fixed seed makes the random record the same on every run. Each byte takes the low byte of
  // one draw.
  RangingKernelFile noise{};
  auto* raw = reinterpret_cast<unsigned char*>(&noise);
  for (size_t i = 0; i < sizeof noise; ++i) raw[i] = static_cast<unsigned char>(random());
  // above keeps the site kernel except for one cell at 100.5, and it is refused with the same CRC
  // box as the corrupt bytes.
  RangingKernelFile above = site;
  above.kernel[3][3] = 100.5;
  // Byte 708 of an otherwise valid file is changed; the case calls this a wrong stamp.
  std::string badStamp = KernelBytes(site);
  badStamp[708] = 0x55;
  struct {
    const char* name;
    std::string bytes;
    const char* box;
  } cases[] = {
      {"random", KernelBytes(noise), "Kernel CRC not valid"},
      {"one value above 100", KernelBytes(above), "Kernel CRC not valid"},
      {"wrong stamp", badStamp, "Kernel CRC not valid"},
      {"gone", "", "Kernel not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path refused = f.home / "refused.krn";
    // The file is removed first, so the "gone" case, whose bytes are empty, finds no file at all.
    // std::filesystem::remove does not throw when the file is missing.
    std::filesystem::remove(refused);
    if (!c.bytes.empty()) zvtest::WriteFileBytes(refused, c.bytes);
    f.state.boxes.clear();
    f.nextPath = refused.string();
    ChooseFromMenu(f.editor, "Load kernel");
    // Each refusal raises exactly one box. It leaves the kernel bytes, the spin boxes, the lookup
    // and KernelFileName as site.krn set them.
    EXPECT_EQ(f.state.boxes, std::vector<std::string>{c.box});
    EXPECT_EQ(std::memcmp(f.state.CFG.RangingKernel, site.kernel, sizeof site.kernel), 0);
    EXPECT_EQ(f.editor.UpDown(3, 3)->value(), 0);
    EXPECT_EQ(f.editor.UpDown(0, 1)->value(), 10);
    EXPECT_NEAR(f.state.RangingKernelLookup(false, 100 * unit, 60.0) / unit, 120.0, 1e-9);
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), good.string());
  }
  // A cancelled Load dialog says nothing, and the file in use loads again without a word at the next opening.
  f.state.boxes.clear();
  f.nextPath.clear();
  ChooseFromMenu(f.editor, "Load kernel");
  // Hiding and showing again reloads the file named in KernelFileName, still site.krn, so 10 comes
  // back with no box.
  f.editor.hide();
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  EXPECT_TRUE(f.state.boxes.empty());
  EXPECT_EQ(f.state.CFG.RangingKernel[1][0], 10.0);
}

// A file dialog closed without a choice leaves the kernel as the user made it, unsaved changes included,
// and its file as it was.
TEST(KernelEditor, EscapeInAFileDialogKeepsTheChangesAndTheFile) {
  EditorFixture f;
  // Both real dialogs are used. KernelFileName is set before the first show, so opening the editor
  // loads site.krn, and the Up arrow then makes cell (4, 2) an unsaved 8.
  f.editor.openDialog = f.realOpenDialog;
  f.editor.saveDialog = f.realSaveDialog;
  RangingKernelFile site{};
  site.kernel[2][4] = 7;
  const std::filesystem::path file = f.home / "site.krn";
  zvtest::WriteFileBytes(file, KernelBytes(site));
  const std::string before = zvtest::ReadFileBytes(file);
  SetFieldText(f.state.CFG.KernelFileName, file.string());
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  ASSERT_EQ(f.editor.UpDown(4, 2)->value(), 7) << "loaded at the opening";
  QSpinBox* box = f.editor.UpDown(4, 2);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Up);
  ASSERT_EQ(f.state.CFG.RangingKernel[2][4], 8.0);

  for (const char* item : {"Save kernel as...", "Load kernel"}) {
    SCOPED_TRACE(item);
    SeenDialog seen = RunFileDialog([&] { ChooseFromMenu(f.editor, item); });
    ASSERT_TRUE(seen.opened);
    // Escape in either dialog leaves the file the same byte for byte and the kernel at 8 in grid,
    // spin box and cell text. The change stays unsaved and no box appears.
    EXPECT_TRUE(zvtest::ReadFileBytes(file) == before) << "the loaded file was rewritten";
    EXPECT_EQ(f.state.CFG.RangingKernel[2][4], 8.0);
    EXPECT_EQ(f.editor.UpDown(4, 2)->value(), 8);
    EXPECT_EQ(f.editor.Cell(4, 2)->text().toStdString(), "8");
    EXPECT_TRUE(f.editor.KernelModified);
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), file.string());
    EXPECT_TRUE(f.state.boxes.empty());
  }

  // Nor when the save offered on closing is cancelled.
  f.state.answer = ZarvaneState::kIdYes;
  // With answer Yes, Escape on the editor accepts the save offer and opens the real save dialog,
  // which RunFileDialog cancels. The editor still hides, and the file stays untouched.
  SeenDialog seen = RunFileDialog([&] { QTest::keyClick(&f.editor, Qt::Key_Escape); });
  ASSERT_TRUE(seen.opened);
  EXPECT_FALSE(f.editor.isVisible());
  EXPECT_TRUE(zvtest::ReadFileBytes(file) == before) << "the loaded file was rewritten";
}

TEST(KernelEditor, FileDialogsStartOnKernelFilesInTheKernelFolder) {
  EditorFixture f;
  f.editor.openDialog = f.realOpenDialog;
  f.editor.saveDialog = f.realSaveDialog;
  // rkernel is removed first, so the check below shows that the dialogs create it when it is
  // missing.
  std::filesystem::remove_all(f.home / "rkernel");
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  struct {
    const char* item;
    const char* title;
  } cases[] = {{"Load kernel", "Load ranging kernel"}, {"Save kernel as...", "Save ranging kernel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    SeenDialog seen = RunFileDialog([&] { ChooseFromMenu(f.editor, c.item); });
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.title, c.title);
    ASSERT_TRUE(std::filesystem::is_directory(f.home / "rkernel")) << "made when missing";
    std::error_code ec;
    // The error_code form keeps equivalent from throwing if the recorded folder does not exist,
    // and turns that case into a failed check.
    EXPECT_TRUE(std::filesystem::equivalent(seen.folder, f.home / "rkernel", ec)) << seen.folder;
    // A pattern offered as the name would be the name of the file written.
    EXPECT_EQ(seen.fileName, "");
    EXPECT_EQ(seen.filter, "Ranging kernel (*.krn)");
    EXPECT_EQ(seen.filters, std::vector<std::string>{"Ranging kernel (*.krn)"});
  }
  EXPECT_TRUE(f.state.boxes.empty());
}

// Kernel files of another installation may be named in capitals; Enter on what the save dialog offers
// writes nothing.
TEST(KernelEditor, FileDialogsListKernelFilesOfEitherCaseAndTheOfferedNameWritesNothing) {
  EditorFixture f;
  f.editor.openDialog = f.realOpenDialog;
  f.editor.saveDialog = f.realSaveDialog;
  const std::filesystem::path folder = f.home / "rkernel";
  // Two kernels, one named in capitals, and a text file lie in rkernel. The change to cell (0, 0)
  // keeps an unsaved kernel in the editor throughout.
  std::filesystem::create_directories(folder);
  for (const char* name : {"site.krn", "VALLEY.KRN"}) zvtest::WriteFileBytes(folder / name, KernelBytes({}));
  zvtest::WriteFileBytes(folder / "notes.txt", "not a kernel");
  const std::vector<std::string> before = zvtest::NamesIn(folder);
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  f.editor.UpDown(0, 0)->setValue(4);
  // Sorting puts capitals first, so VALLEY.KRN precedes site.krn; notes.txt is not among the
  // listed names.
  const std::vector<std::string> kernels{"VALLEY.KRN", "site.krn"};
  for (const char* item : {"Load kernel", "Save kernel as..."}) {
    SCOPED_TRACE(item);
    // RunFileDialog waits until two names are listed. In the save dialog, Enter is pressed on the
    // name field as offered, which writes nothing and leaves KernelFileName empty.
    SeenDialog seen = RunFileDialog([&] { ChooseFromMenu(f.editor, item); }, kernels.size(),
                                    [](QFileDialog& dialog) {
                                      if (dialog.acceptMode() != QFileDialog::AcceptSave) return;
                                      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                                      ASSERT_NE(name, nullptr);
                                      QTest::keyClick(name, Qt::Key_Return);
                                    });
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.listed, kernels);
    EXPECT_EQ(zvtest::NamesIn(folder), before);
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), "");
    EXPECT_TRUE(f.editor.KernelModified);
  }
  EXPECT_TRUE(f.state.boxes.empty());
  // The listed capitals load.
  f.editor.openDialog = [&](const std::string&, const std::string&) {
    return (folder / "VALLEY.KRN").string();
  };
  ChooseFromMenu(f.editor, "Load kernel");
  EXPECT_EQ(f.state.CFG.RangingKernel[0][0], 0.0);
  EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), (folder / "VALLEY.KRN").string());
  EXPECT_TRUE(f.state.boxes.empty());
}

// The save dialog's question before replacing a file names the file that is then written, ".krn" typed or
// not: No keeps the file byte for byte and the kernel file in use, Yes replaces it. A file without the
// suffix is not the one written, and asks nothing.
TEST(KernelEditor, SaveAsAsksAboutTheFileItWritesWithTheSuffix) {
  // base.krn holds a kernel with revision 2 and comment "valley" and is loaded at the opening. A
  // written file must equal edited, so a save keeps the loaded revision and comment and changes
  // only the edited cell.
  EditorFixture f;
  f.editor.saveDialog = f.realSaveDialog;
  const std::filesystem::path folder = f.home / "rkernel";
  std::filesystem::create_directories(folder);
  RangingKernelFile site{};
  site.kernel[2][4] = 7;
  site.KernelRevMajor = 2;
  SetFieldText(site.KernelComment, "valley");
  const std::filesystem::path base = folder / "base.krn";
  zvtest::WriteFileBytes(base, KernelBytes(site));
  zvtest::WriteFileBytes(folder / "other", "not a kernel");
  SetFieldText(f.state.CFG.KernelFileName, base.string());
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  ASSERT_EQ(f.editor.UpDown(4, 2)->value(), 7) << "loaded at the opening";
  f.editor.UpDown(4, 2)->setValue(8);
  RangingKernelFile edited = site;
  edited.kernel[2][4] = 8;

  // The cases run in order on the same editor. "base" and "base.krn" with No both ask about
  // base.krn and write nothing. "other" asks nothing, because other.krn does not exist yet, and
  // writes it while leaving the plain file other alone. "base" with Yes replaces base.krn.
  const std::string asked = "base.krn already exists.\nDo you want to replace it?";
  struct {
    const char* typed;
    QMessageBox::StandardButton answer;
    std::string question;
    const char* written;  // the file the kernel went to, none when it was not saved
  } cases[] = {
      {"base", QMessageBox::No, asked, nullptr},
      {"base.krn", QMessageBox::No, asked, nullptr},
      {"other", QMessageBox::No, "", "other.krn"},
      {"base", QMessageBox::Yes, asked, "base.krn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answer == QMessageBox::Yes ? ", Yes" : ", No"));
    // inUse is read for each case, because a successful save changes KernelFileName, as the
    // "other" case does.
    const std::string inUse = FieldText(f.state.CFG.KernelFileName);
    EXPECT_EQ(SaveAsTyping(f.editor, c.typed, c.answer), c.question);
    if (c.written == nullptr) {
      EXPECT_TRUE(zvtest::ReadFileBytes(base) == KernelBytes(site)) << "base.krn was replaced";
      EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), inUse);
      EXPECT_TRUE(f.editor.KernelModified);
    } else {
      EXPECT_TRUE(zvtest::ReadFileBytes(folder / c.written) == KernelBytes(edited));
      EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), (folder / c.written).string());
      EXPECT_FALSE(f.editor.KernelModified);
    }
    EXPECT_EQ(zvtest::ReadFileBytes(folder / "other"), "not a kernel");
  }
  EXPECT_EQ(zvtest::NamesIn(folder), (std::vector<std::string>{"base.krn", "other", "other.krn"}));
  EXPECT_TRUE(f.state.boxes.empty());
}

// Typed by the user, a pattern is no name either: neither a file of that name is written nor one read.
TEST(KernelEditor, AFileNameWithAWildcardIsRefused) {
  EditorFixture f;
  const std::filesystem::path folder = f.home / "rkernel";
  std::filesystem::create_directories(folder);
  RangingKernelFile site{};
  site.kernel[0][0] = 9;
  zvtest::WriteFileBytes(folder / "site.krn", KernelBytes(site));
  zvtest::WriteFileBytes(folder / "*.krn", KernelBytes({}));  // what the faulty save left
  // site.krn is loaded first so that it is the kernel file in use, and cell (0, 0) then goes to an
  // unsaved 10.
  f.nextPath = (folder / "site.krn").string();
  f.editor.Loadkernel1Click();
  ASSERT_EQ(f.state.CFG.RangingKernel[0][0], 9.0);
  f.editor.UpDown(0, 0)->setValue(10);
  struct {
    const char* item;
    std::string chosen;
  } cases[] = {
      {"Save kernel as...", (folder / "*.krn").string()},
      {"Save kernel as...", (folder / "site?.krn").string()},
      {"Load kernel", (folder / "*.krn").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item + (" " + c.chosen));
    f.state.boxes.clear();
    f.nextPath = c.chosen;
    if (std::string(c.item) == "Load kernel") {
      f.editor.Loadkernel1Click();
    } else {
      f.editor.Savekernelas1Click();
    }
    // Each refused name gives one box naming the full path. Nothing is loaded or saved, site?.krn
    // is not created, and *.krn keeps its zero-record bytes.
    EXPECT_EQ(f.state.boxes, std::vector<std::string>{"A kernel file name cannot hold * or ?: " + c.chosen});
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), (folder / "site.krn").string());
    EXPECT_EQ(f.state.CFG.RangingKernel[0][0], 10.0);
    EXPECT_TRUE(f.editor.KernelModified);
    EXPECT_FALSE(std::filesystem::exists(folder / "site?.krn"));
    EXPECT_EQ(zvtest::ReadFileBytes(folder / "*.krn"), KernelBytes({}));
  }
}

// Only the file name may not hold a wildcard: a kernel in a folder whose name holds one loads and saves.
TEST(KernelEditor, AKernelInAFolderNamedWithAWildcardLoadsAndSaves) {
  for (const char* name : {"what?", "all*", "*", "a?b*c"}) {
    SCOPED_TRACE(name);
    // Each folder name gets a fresh fixture. The wildcard lies only in the folder, so loading
    // site.krn and saving new.krn there both succeed without a box.
    EditorFixture f;
    const std::filesystem::path folder = f.home / name;
    std::filesystem::create_directories(folder);
    RangingKernelFile site{};
    site.kernel[5][1] = -12;
    zvtest::WriteFileBytes(folder / "site.krn", KernelBytes(site));
    f.nextPath = (folder / "site.krn").string();
    f.editor.Loadkernel1Click();
    EXPECT_EQ(f.state.CFG.RangingKernel[5][1], -12.0);
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), f.nextPath);

    // UpDown(1, 5) is cell [5][1]. Raising -12 to -11 and saving gives a file equal to site with
    // only that cell changed.
    f.editor.UpDown(1, 5)->setValue(-11);
    f.nextPath = (folder / "new.krn").string();
    f.editor.Savekernelas1Click();
    site.kernel[5][1] = -11;
    EXPECT_TRUE(zvtest::ReadFileBytes(folder / "new.krn") == KernelBytes(site));
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), f.nextPath);
    EXPECT_FALSE(f.editor.KernelModified);
    EXPECT_TRUE(f.state.boxes.empty());
  }
}

// A save that fails keeps the kernel file in use, and says where and why it failed.
TEST(KernelEditor, AFailedSaveKeepsTheKernelFileAndTellsThePathAndTheReason) {
  EditorFixture f;
  RangingKernelFile site{};
  site.kernel[3][1] = 6;
  // site.krn, with 6 in cell [3][1], is the kernel file in use. plain is a regular file that the
  // first case treats as a folder.
  const std::filesystem::path good = f.home / "rkernel" / "site.krn";
  std::filesystem::create_directories(good.parent_path());
  zvtest::WriteFileBytes(good, KernelBytes(site));
  SetFieldText(f.state.CFG.KernelFileName, good.string());
  zvtest::WriteFileBytes(f.home / "plain", "a file, not a folder");
  struct {
    const char* name;
    std::filesystem::path chosen;
    zvtest::Fault fault;
    int error;
  } cases[] = {
      {"a path under a plain file", f.home / "plain" / "new.krn", zvtest::Fault::None, ENOTDIR},
      {"a full disk", f.home / "rkernel" / "new.krn", zvtest::Fault::NoSpace, ENOSPC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
    ASSERT_EQ(f.editor.UpDown(1, 3)->value(), 6);
    f.editor.UpDown(1, 3)->setValue(7);
    f.state.boxes.clear();
    f.nextPath = c.chosen.string();
    {
      // FaultFileOps is installed for the save alone, since the block ends its scope before the
      // checks. With Fault::None, the path below a plain file fails with ENOTDIR from the file
      // system itself, while NoSpace makes the write report ENOSPC.
      zvtest::FaultFileOps ops(c.fault);
      ScopedFileOps scope(ops);
      ChooseFromMenu(f.editor, "Save kernel as...");
    }
    // The box holds the chosen path, followed by strerror of the error in parentheses.
    EXPECT_EQ(f.state.boxes,
              std::vector<std::string>{"Couldn't open kernelfile for saving: " + c.chosen.string() + " (" +
                                       std::strerror(c.error) + ")"});
    EXPECT_FALSE(std::filesystem::exists(c.chosen));
    EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), good.string());
    EXPECT_TRUE(f.editor.KernelModified) << "nothing was saved";
    EXPECT_EQ(zvtest::ReadFileBytes(good), KernelBytes(site));
    // Closed without saving and opened again, the editor finds its kernel file.
    f.state.answer = ZarvaneState::kIdNo;
    f.state.boxes.clear();
    f.editor.close();
    EXPECT_EQ(f.state.boxes,
              std::vector<std::string>{"Latest kernel changes have not been saved, save changes now?"});
    f.state.boxes.clear();
  }
  // After both failures, the editor opens on the untouched site.krn with no box.
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  EXPECT_TRUE(f.state.boxes.empty());
  EXPECT_EQ(f.editor.UpDown(1, 3)->value(), 6);
}

TEST(KernelInfo, ApplyWritesRevisionAndComment) {
  EditorFixture f;
  // Revision and comment applied with BitBtn1Click go into the editor's KernelFileImage. A second
  // FormShow shows the revision with its minor part in two digits, so 5 appears as 05.
  TfrmKernelInfo info(f.editor, f.state);
  info.FormShow();
  info.udMajor->setValue(2);
  info.udMinor->setValue(5);
  info.Memo1->setPlainText("valley site");
  info.BitBtn1Click();
  EXPECT_EQ(f.editor.KernelFileImage.KernelRevMajor, 2);
  EXPECT_EQ(f.editor.KernelFileImage.KernelRevMinor, 5);
  EXPECT_STREQ(f.editor.KernelFileImage.KernelComment, "valley site");
  info.FormShow();
  EXPECT_EQ(info.lbInfo->text(), " rev 2.05");
}

}  // namespace
