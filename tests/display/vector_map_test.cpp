#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "display/colour_swatch.h"
#include "display/vector_config_form.h"
#include "tests/display/map_form_fixture.h"
#include "tests/support/vector_map_bytes.h"

namespace {

constexpr uint32_t kBackground = 0x400000, kWhite = 0xFFFFFF;

class VectorMapTest : public zvtest::MapFormTest {
 protected:
  void SetUp() override {
    MapFormTest::SetUp();
    zvtest::WriteFileBytes(dir / "area.cvm", zvtest::GoodCvm());
    form.files.push_back(Path("area.cvm"));
    form.SelectMap(-2);
    ASSERT_TRUE(form.VectorMapLoaded);
  }
  void TearDown() override { form.Forms = nullptr; }

  // The window's colour handler edits what the program's own dialog is editing.
  FormSet forms;
  void Attach(TfrmVConfig& dialog) {
    forms.Form1 = &form;
    forms.frmVConfig = &dialog;
    form.Forms = &forms;
  }
};

TEST_F(VectorMapTest, LayersAreDrawnInTheirColoursAndWidths) {
  EXPECT_EQ(FieldText(form.CFG.VectorMapFile), Path("area.cvm"));
  EXPECT_EQ(At(200, 600), 0x00FF00u);  // class 0: filled in colour 1
  EXPECT_EQ(At(80, 600), 0x0000FFu);   // outlined in colour 0
  EXPECT_EQ(At(600, 400), kWhite);      // the polyline, class 1: colour 2
  EXPECT_EQ(At(600, 200), 0xFF00FFu);  // class 2: filled in colour 5
  EXPECT_EQ(At(790, 790), kBackground);
  // A stored width of 99 is drawn 6 wide, never 99.
  form.VectorLnThickness[1] = 99;
  form.SetMapScale(false);
  EXPECT_EQ(At(600, 401), kWhite);
  EXPECT_EQ(At(600, 420), kBackground);
  // At 600 km the map is twice as large about the centre.
  SetRange(600);
  EXPECT_EQ(At(400, 400), kWhite);
  EXPECT_EQ(At(5, 790), 0x00FF00u);
}

TEST_F(VectorMapTest, DialogEditsTheLayerOfTheListPosition) {
  TfrmVConfig dialog(form);
  Attach(dialog);
  dialog.show();
  ASSERT_EQ(dialog.cbLayers->count(), 2);  // the unnamed layer is not listed
  EXPECT_EQ(dialog.cbLayers->itemText(1), "Roads");
  dialog.cbLayers->setCurrentIndex(1);
  EXPECT_EQ(dialog.SelectedLayer(), 2);
  EXPECT_EQ(dialog.lbType->text(), "Polygon");
  QTest::mouseClick(dialog.cbDraw1, Qt::LeftButton);
  EXPECT_EQ(form.CFG.VectorLayerVisible[2], 0);
  EXPECT_EQ(form.CFG.VectorLayerVisible[1], 1);
  EXPECT_EQ(At(600, 200), kBackground) << "Roads hidden";
  EXPECT_EQ(At(600, 400), kWhite) << "the layer before it still drawn";
  dialog.udVThickness->setValue(4);
  EXPECT_EQ(form.VectorLnThickness[2], 4);
  EXPECT_EQ(form.VectorLnThickness[1], 1);

  for (int i = 0; i < 10; ++i) QTest::mouseClick(dialog.sbUp, Qt::LeftButton);
  EXPECT_EQ(dialog.lbYo->text(), "12.00");
  QTest::mouseClick(dialog.sbLeft, Qt::LeftButton);
  QTest::mouseClick(dialog.sbRight, Qt::LeftButton);
  QTest::mouseClick(dialog.sbRight, Qt::LeftButton);
  EXPECT_EQ(dialog.lbXo->text(), "-1.20");
  form.CFG.VectorOffsetY = 95.6;
  QTest::mouseClick(dialog.sbUp, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(form.CFG.VectorOffsetY, 95.6);
  QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(dialog.lbYo->text(), "0.00");

  // Colours: the background box edits colour 3, the outline box the object's class.
  form.colours = {0x202020, 0x00AA00};
  QTest::mouseClick(dialog.sBack, Qt::LeftButton);
  EXPECT_EQ(At(790, 790), 0x202020u);
  dialog.cbLayers->setCurrentIndex(0);
  QTest::mouseClick(dialog.sColLyr1, Qt::LeftButton);
  EXPECT_EQ(form.VecMap.Header.LayerColours[0], 0x00AA00u);
  EXPECT_FALSE(dialog.ColoursSaved());

  // A save that cannot be written is reported and leaves the colours unsaved.
  const std::string before = zvtest::ReadFileBytes(dir / "area.cvm");
  {
    zvtest::ScopedFileSizeLimit full(100);
    dialog.bSaveClick();
  }
  EXPECT_EQ(form.boxes.back(), "The vector map colours could not be saved to " + Path("area.cvm") + ".");
  EXPECT_FALSE(dialog.ColoursSaved());
  EXPECT_EQ(zvtest::ReadFileBytes(dir / "area.cvm"), before);
  dialog.bSaveClick();
  EXPECT_TRUE(dialog.ColoursSaved());
  const std::string after = zvtest::ReadFileBytes(dir / "area.cvm");
  EXPECT_EQ(after.substr(kVectorMapHeaderSize), before.substr(kVectorMapHeaderSize));
  EXPECT_EQ(static_cast<uint8_t>(after[80 + 3 * 4]), 0x20);
  dialog.close();
  form.Forms = nullptr;
}

TEST_F(VectorMapTest, EscapeAsksAboutAlteredColoursAsCloseDoes) {
  TfrmVConfig dialog(form);
  Attach(dialog);
  dialog.show();
  form.colours = {0x202020};
  QTest::mouseClick(dialog.sBack, Qt::LeftButton);
  ASSERT_FALSE(dialog.ColoursSaved());
  form.answer = ZarvaneState::kIdNo;
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(form.boxes.size(), 1u);
  EXPECT_TRUE(form.boxes[0].starts_with("One or more vector colors have been altered.")) << form.boxes[0];
  form.Forms = nullptr;
}

// "Line width" is one read-only box with an up-down beside it that shows only its arrows: the number
// shows once, and the arrows change it.
TEST_F(VectorMapTest, LineWidthIsOneBoxWithArrows) {
  TfrmVConfig dialog(form);
  Attach(dialog);
  dialog.show();
  QLineEdit* box = dialog.edVThickness;
  QSpinBox* arrows = dialog.udVThickness;
  ASSERT_TRUE(box->isVisible() && arrows->isVisible());
  EXPECT_TRUE(box->isReadOnly());
  // The up-down has no room for a number of its own, and sits against the box's right edge.
  const QFontMetrics fm(arrows->font());
  const QLineEdit* inner = arrows->findChild<QLineEdit*>();
  ASSERT_NE(inner, nullptr);
  EXPECT_LT(inner->isVisible() ? inner->width() : 0, fm.horizontalAdvance("6")) << "the up-down shows its own number";
  EXPECT_EQ(arrows->width(), 18);
  const QRect b = box->geometry(), a = QRect(arrows->mapTo(box->parentWidget(), QPoint(0, 0)), arrows->size());
  EXPECT_EQ(a.left(), b.right() + 1);
  EXPECT_LE(std::abs(a.center().y() - b.center().y()), 1);
  EXPECT_GE(box->contentsRect().width() - 4, box->fontMetrics().horizontalAdvance("6")) << "the box shows 6 whole";

  // The arrows, clicked where the style draws them, step the width of the selected layer and its box.
  dialog.cbLayers->setCurrentIndex(1);
  QStyleOptionSpinBox option;
  option.initFrom(arrows);
  option.rect = arrows->rect();
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  const QRect up = arrows->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, arrows);
  const QRect down = arrows->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, arrows);
  for (int i = 0; i < 3; ++i) QTest::mouseClick(arrows, Qt::LeftButton, {}, up.center());
  EXPECT_EQ(box->text(), "4");
  EXPECT_EQ(form.VectorLnThickness[2], 4);
  for (int i = 0; i < 9; ++i) QTest::mouseClick(arrows, Qt::LeftButton, {}, down.center());
  EXPECT_EQ(box->text(), "1") << "held at 1";
  EXPECT_EQ(form.VectorLnThickness[2], 1);
  dialog.cbLayers->setCurrentIndex(0);
  EXPECT_EQ(box->text(), "1");
  form.Forms = nullptr;
}

// The colour of the grabbed dialog at the middle of a box, and whether the box shows both black and white.
uint32_t Shown(const QImage& grabbed, QWidget* dialog, QWidget* box) {
  return ColourOfRgb(grabbed.pixel(box->mapTo(dialog, box->rect().center())));
}
bool ShowsHatch(const QImage& grabbed, QWidget* dialog, QWidget* box) {
  bool black = false, white = false;
  const QPoint origin = box->mapTo(dialog, QPoint(0, 0));
  for (int y = 2; y < box->height() - 2; ++y)
    for (int x = 2; x < box->width() - 2; ++x) {
      const uint32_t c = ColourOfRgb(grabbed.pixel(origin + QPoint(x, y)));
      black = black || c == 0;
      white = white || c == 0xFFFFFF;
    }
  return black && white;
}

TEST_F(VectorMapTest, ColourBoxesShowTheLayerColoursAndAPolylineHatch) {
  // A polygon layer of class 2 and a polyline layer of class 1, both listed.
  VectorMapHeader h = zvtest::CvmHeader(2);
  std::strcpy(h.LayerNames[0], "Lakes");
  std::strcpy(h.LayerNames[1], "Rivers");
  h.LayerFirstObject[0] = 0;
  h.LayerFirstObject[1] = 1;
  zvtest::WriteFileBytes(dir / "water.cvm",
                         zvtest::CvmBytes(h, {{0, 2, {{100, 100}, {900, 100}, {900, 900}}}, {1, 1, {{0, 0}, {1000, 1000}}}}));
  form.files.push_back(Path("water.cvm"));
  form.SelectMap(-2);
  ASSERT_TRUE(form.VectorMapLoaded);
  TfrmVConfig dialog(form);
  Attach(dialog);
  dialog.show();
  QImage grabbed = dialog.grab().toImage();
  EXPECT_EQ(Shown(grabbed, &dialog, dialog.sColLyr1), 0x00FFFFu) << "class 2 outline: colour 4";
  EXPECT_EQ(Shown(grabbed, &dialog, dialog.sOutLyr1), 0xFF00FFu) << "class 2 fill: colour 5";
  EXPECT_EQ(Shown(grabbed, &dialog, dialog.sBack), 0x400000u) << "background: colour 3";

  dialog.cbLayers->setCurrentIndex(1);
  grabbed = dialog.grab().toImage();
  EXPECT_EQ(dialog.lbType->text(), "Polyline");
  EXPECT_EQ(Shown(grabbed, &dialog, dialog.sColLyr1), 0xFFFFFFu) << "class 1 line: colour 2";
  EXPECT_TRUE(ShowsHatch(grabbed, &dialog, dialog.sOutLyr1)) << "a polyline has no fill";

  // A new background shows at once.
  form.colours = {0x0080FF};
  QTest::mouseClick(dialog.sBack, Qt::LeftButton);
  EXPECT_EQ(Shown(dialog.grab().toImage(), &dialog, dialog.sBack), 0x0080FFu);
  dialog.close();
}

TEST_F(VectorMapTest, UnloadLowersTheAutoZoomLimitsAndClearsTheMap) {
  form.AutoZoomMax = 1500;
  form.AutoZoomMin = 1300;
  form.UnloadMap(-2);
  EXPECT_FALSE(form.VectorMapLoaded);
  EXPECT_EQ(form.AutoZoomMax, 1200);
  EXPECT_EQ(form.AutoZoomMin, 100);
  EXPECT_EQ(FieldText(form.CFG.VectorMapFile), "");
  EXPECT_EQ(At(600, 400), 0u);
}

TEST_F(VectorMapTest, BrokenFileChosenInTheDialogIsReported) {
  zvtest::WriteFileBytes(dir / "cut.cvm", zvtest::GoodCvm().substr(0, 100));
  form.files.push_back(Path("cut.cvm"));
  form.SelectMap(-2);
  EXPECT_FALSE(form.VectorMapLoaded);
  EXPECT_EQ(form.boxes, (std::vector<std::string>{"Invalid vector map!"}));
  EXPECT_EQ(FieldText(form.CFG.VectorMapFile), "");
}

// Through the whole start-up and shutdown of the window: a good vector map stays assigned at 50 km and
// is drawn; a broken one is removed with its message and the range raised.
TEST(VectorMapLifeCycle, GoodMapSurvivesAStartAndAStopBrokenMapIsRemoved) {
  for (bool good : {true, false}) {
    SCOPED_TRACE(good);
    auto home = zvtest::MakeTempDir("vecrun");
    zvtest::WriteFileBytes(home / "area.cvm", good ? zvtest::GoodCvm() : zvtest::GoodCvm().substr(0, 319));
    FakeClock clock{LocalTime{2026, 7, 14, 15, 0, 0, 0}};
    RegistryStore registry{home / "zv.reg"};
    registry.WriteString(RegistryStore::kMachine, ConfigKey::kKeyPath, "InstDir", home.string());
    ConfigRecord cfg{};
    SetConfigDefaults(cfg, home.string());
    cfg.ConfigStamp = kConfigStamp;
    cfg.STATIC_SCREENMODE = 2;
    cfg.MapRange = 50;
    cfg.DrawRangeRings = cfg.DrawAzimuthLines = cfg.DrawRingLabels = cfg.DrawRingLabelsSouth = 0;
    cfg.DrawCenterCross = cfg.StrikeLegend = cfg.CloseAlarmVisible = 0;
    SetFieldText(cfg.VectorMapFile, (home / "area.cvm").string());
    ASSERT_TRUE(SaveConfigFile(cfg, home / kConfigFileName));
    {
      zvtest::ScriptedForm form{clock, registry};
      form.StartUp();
      EXPECT_EQ(form.VectorMapLoaded, good);
      if (good) {
        EXPECT_TRUE(form.boxes.empty());
        form.drawStrikes(false);
        // At 50 km the polyline from the map's centre runs right along the middle row (give or take the
        // half pixel of an odd map side).
        const int c = form.imgMap->picture.width() / 2;
        bool line = false;
        for (int y = c - 1; y <= c + 1; ++y) line = line || ColourOfRgb(form.imgMap->picture.pixel(c + 100, y)) == kWhite;
        EXPECT_TRUE(line);
        EXPECT_EQ(ColourOfRgb(form.imgMap->picture.pixel(c, c - 100)), kBackground);
      } else {
        EXPECT_EQ(form.boxes, (std::vector<std::string>{
                                  "The assigned vector map file could not be loaded and the assignment has been removed."}));
      }
      form.FormDestroy();
    }
    ConfigRecord saved{};
    ASSERT_TRUE(LoadConfigFile(saved, home / kConfigFileName, [](const std::string&) {}));
    EXPECT_EQ(saved.MapRange, good ? 50u : 100u);
    EXPECT_EQ(FieldText(saved.VectorMapFile), good ? (home / "area.cvm").string() : "");
  }
}

}  // namespace
