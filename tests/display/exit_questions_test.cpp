// The end of the run with forms open that ask or refuse before they close: unsaved kernel changes,
// altered vector map colours and a reload interval Map setup refuses. A close by the user asks as ever, a
// stop by a signal (a logout, a service stop) asks nothing; either way every form closes and the run ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "display/colour_swatch.h"
#include "display/maps_form.h"
#include "display/vector_config_form.h"
#include "setup/form_helpers.h"
#include "setup/kernel_editor_form.h"
#include "tests/display/program_windows.h"

namespace {

using zvtest::ProgramWindows;

enum class Stop { ByTheUser, BySignal };

class ExitQuestions : public ::testing::TestWithParam<Stop> {};

TEST_P(ExitQuestions, AStopBySignalAsksNothingAndEitherStopEndsTheRun) {
  ProgramWindows p;
  TForm1& main = *p.form;
  p.LoadVectorMap();
  const std::string mapBytes = zvtest::ReadFileBytes(p.home / "area.cvm");
  const int32_t interval = main.MapReloadInterval;

  main.ShowKernelEditor();
  QSpinBox* cell = p.forms.frmRCM->UpDown(0, 0);
  cell->setValue(cell->value() + 1);
  const double raised = main.CFG.RangingKernel[0][0];
  main.ShowVectorMapConfig();
  main.ColourDialogHook = [](uint32_t& colour) {
    colour = 0x202020;
    return true;
  };
  QTest::mouseClick(p.forms.frmVConfig->sBack, Qt::LeftButton);
  ASSERT_FALSE(p.forms.frmVConfig->ColoursSaved());
  main.ShowMapsDialog();
  p.forms.frmMaps->edReloadInterval->setText("0");

  // Every box that shows is noted and answered No, or OK where it has no No.
  std::vector<std::string> shown;
  QTimer answer;
  answer.setInterval(10);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    shown.push_back(box->text().toStdString());
    QAbstractButton* button = box->button(QMessageBox::No);
    (button != nullptr ? button : box->button(QMessageBox::Ok))->click();
  });
  answer.start();
  QTimer::singleShot(0, [&] {
    if (GetParam() == Stop::BySignal) main.StoppedBySignal = true;  // as the entry does on a signal
    main.close();
    // A form still open holds the run, with the main window gone: nothing would end it.
    if (!ShownWindows().empty()) QCoreApplication::exit(1);
  });
  EXPECT_EQ(QApplication::exec(), 0) << "a form kept the run from ending";
  answer.stop();

  if (GetParam() == Stop::BySignal) {
    EXPECT_THAT(shown, ::testing::IsEmpty());
  } else {
    EXPECT_THAT(shown, ::testing::UnorderedElementsAre(
                           "Latest kernel changes have not been saved, save changes now?",
                           ::testing::StartsWith("One or more vector colors have been altered."),
                           "Map reload invalid range (1-999 minutes)"));
  }
  EXPECT_THAT(ShownWindows(), ::testing::IsEmpty());
  // What was not saved stays so: the kernel in use goes with the settings, the files are untouched.
  EXPECT_EQ(main.CFG.RangingKernel[0][0], raised);
  EXPECT_EQ(FieldText(main.CFG.KernelFileName), "");
  EXPECT_EQ(zvtest::ReadFileBytes(p.home / "area.cvm"), mapBytes);
  EXPECT_EQ(main.MapReloadInterval, interval);
}

INSTANTIATE_TEST_SUITE_P(Stops, ExitQuestions, ::testing::Values(Stop::ByTheUser, Stop::BySignal),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                           return std::string(info.param == Stop::BySignal ? "BySignal" : "ByTheUser");
                         });

}  // namespace
