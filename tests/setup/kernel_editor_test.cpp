#include "setup/kernel_editor_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/zarvane_state.h"
#include "platform/clock.h"
#include "platform/registry_store.h"
#include "tests/support/test_env.h"

namespace {

// Records message boxes and answers them as told.
class BoxState : public ZarvaneState {
 public:
  using ZarvaneState::ZarvaneState;
  int MessageBoxHook(const std::string& text, const std::string&, int) override {
    boxes.push_back(text);
    return answer;
  }
  std::vector<std::string> boxes;
  int answer = kIdYes;
};

struct EditorFixture {
  std::filesystem::path home = zvtest::MakeTempDir("kernel");
  FakeClock clock;
  RegistryStore registry{home / "settings.reg"};
  BoxState state{clock, registry};
  TfrmRCM editor{state};
  std::string nextPath;

  EditorFixture() {
    state.HOME_DIR = home.string();
    editor.openDialog = [this](const std::string&, const std::string&) { return nextPath; };
    editor.saveDialog = [this](const std::string&, const std::string&) { return nextPath; };
    editor.FormShow();
  }
};

TEST(KernelEditor, UpDownWritesTheKernelAndMarksItModified) {
  EditorFixture f;
  EXPECT_FALSE(f.editor.KernelModified);
  EXPECT_TRUE(f.editor.KernelEditorOpen);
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
  f.editor.Savekernelas1Click();
  EXPECT_FALSE(f.editor.KernelModified);
  EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), f.nextPath);
  EXPECT_EQ(zvtest::ReadFileBytes(f.nextPath).size(), 712u);

  f.editor.UpDown(4, 1)->setValue(0);
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][4], 12.0);
  EXPECT_EQ(f.editor.UpDown(4, 1)->value(), 12);

  // A refused file keeps the kernel in use and says why.
  std::string bytes = zvtest::ReadFileBytes(f.nextPath);
  bytes[709] = 0x55;
  zvtest::WriteFileBytes(f.home / "bad.krn", bytes);
  f.nextPath = (f.home / "bad.krn").string();
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[1][4], 12.0);
  ASSERT_FALSE(f.state.boxes.empty());
  EXPECT_EQ(f.state.boxes.back(), "Kernel CRC not valid");
}

TEST(KernelEditor, CancelledSaveWithNoFileWritesNothingAndSucceeds) {
  EditorFixture f;
  f.editor.UpDown(0, 0)->setValue(1);
  f.nextPath.clear();
  f.editor.Savekernelas1Click();
  EXPECT_FALSE(f.editor.KernelModified);
  EXPECT_TRUE(f.state.boxes.empty());
}

TEST(KernelEditor, ResetAsksAndClearsEveryCell) {
  EditorFixture f;
  f.editor.UpDown(1, 1)->setValue(9);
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
  f.editor.Loadkernel1Click();
  EXPECT_EQ(f.state.CFG.RangingKernel[2][3], 5.0);
  EXPECT_EQ(f.editor.UpDown(3, 2)->value(), 5);
  EXPECT_TRUE(f.state.boxes.empty());
}

TEST(KernelEditor, SuffixIsDecidedByTheFileNameAlone) {
  EditorFixture f;
  std::filesystem::path folder = f.home / ".local" / "share" / "rkernel";
  std::filesystem::create_directories(folder);
  f.nextPath = (folder / "valley").string();
  f.editor.Savekernelas1Click();
  EXPECT_TRUE(std::filesystem::exists(folder / "valley.krn"));
  EXPECT_EQ(FieldText(f.state.CFG.KernelFileName), (folder / "valley.krn").string());
  EXPECT_EQ(WithKernelSuffix("/a.b/site.KRN"), "/a.b/site.KRN");
  EXPECT_EQ(WithKernelSuffix(""), "");
}

TEST(KernelEditor, TypingIntoALinkedUpDownMovesTheLinkedCellsByTheChange) {
  EditorFixture f;
  f.editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.editor));
  f.editor.SectorLink(3)->setChecked(true);
  QSpinBox* box = f.editor.UpDown(0, 3);
  box->setFocus();
  box->selectAll();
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

TEST(KernelInfo, ApplyWritesRevisionAndComment) {
  EditorFixture f;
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
