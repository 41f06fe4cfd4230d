// The TRAC settings and Sound setup pages.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

#include "tests/setup/config_fixture.h"

namespace {

using zvtest::ConfigFixture;

// Each filter box toggles its byte in the config and asks for exactly one overlay redraw, with no
// other call. The pointer-to-member table lets one loop check all three fields.
TEST(ConfigTrac, FilterBoxesStoreAndRedrawTheMap) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsTRACPage);
  TfrmConfig& d = *f.dialog;
  const struct {
    QCheckBox* box;
    uint8_t ConfigRecord::*field;
  } cases[] = {{d.cbPlotTargets, &ConfigRecord::PlotStormTargets},
               {d.cbNoUncorrelated, &ConfigRecord::IgnoreUncorrelated},
               {d.cbNoStrikes, &ConfigRecord::IgnoreAllStrikes}};
  // The calls are cleared per box, so a stray extra redraw or call from any box fails its own
  // check.
  for (const auto& c : cases) {
    f.s.calls.clear();
    uint8_t before = f.s.CFG.*c.field;
    ConfigFixture::Click(c.box);
    EXPECT_NE(f.s.CFG.*c.field, before) << c.box->objectName().toStdString();
    EXPECT_EQ(f.s.calls, std::vector<std::string>{"RefreshMap(overlay)"});
  }
  // The main menu's Uncorrelated item mirrors the stored flag after the clicks.
  EXPECT_EQ(f.menus.Item("Uncorrelated1")->isChecked(), f.s.CFG.IgnoreUncorrelated != 0);
}

TEST(ConfigTrac, TargetSymbolControls) {
  ConfigFixture f;
  f.s.CFG.TracLineStyle = 3;
  f.s.CFG.TracLineWidth = 1;
  f.Show(TfrmConfig::tsTRACPage);
  TfrmConfig& d = *f.dialog;
  // Style 3 has no entry of its own in the list, and the combo shows Dotted for it.
  EXPECT_EQ(d.cbLineStyle->currentText(), "Dotted") << "a style the list does not name";
  const struct {
    const char* item;
    uint8_t stored;
  } styles[] = {{"DashDot", 4}, {"Solid", 0}, {"Dotted", 2}};
  for (const auto& c : styles) {
    d.cbLineStyle->setCurrentText(c.item);
    EXPECT_EQ(f.s.CFG.TracLineStyle, c.stored) << c.item;
  }
  // The line style only applies at width 1; a wider line disables the style list, and width 1
  // enables it again.
  d.udTSYMWidth->setValue(2);
  EXPECT_EQ(f.s.CFG.TracLineWidth, 2u);
  EXPECT_FALSE(d.cbLineStyle->isEnabled());
  d.udTSYMWidth->setValue(1);
  EXPECT_TRUE(d.cbLineStyle->isEnabled());
  d.cbShape->setCurrentIndex(2);
  EXPECT_EQ(f.s.CFG.TracShape, 2u);
  d.cbInt->setCurrentIndex(1);
  f.pickedColour = 0x0000FF;
  // With the intensity list on index 1, the picked colour is expected in TracColour[2].
  ConfigFixture::Click(d.BitBtn3);
  EXPECT_EQ(f.s.CFG.TracColour[2], 0x0000FFu);
  // The preview: a grey frame round the target on black.
  EXPECT_EQ(d.tracPreviewImage.pixel(1, 1), qRgb(0x80, 0x80, 0x80));
  EXPECT_EQ(d.tracPreviewImage.pixel(8, 8), qRgb(0, 0, 0));
  bool red = false;
  for (int y = 0; y < d.tracPreviewImage.height(); ++y)
    for (int x = 0; x < d.tracPreviewImage.width(); ++x) red |= d.tracPreviewImage.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_TRUE(red);
}

// With miles chosen, the coupling display fits 100 × 0.625 = 62.5 rounded to 63, and 200 giving
// 125. The lifetime spin box shows whole minutes: 500 seconds shows 8.
TEST(ConfigTrac, CouplingLifetimeIdentAndFlip) {
  ConfigFixture f;
  f.s.CFG.DistanceUnits = 1;
  f.s.CFG.CouplingRange = 100.0;
  f.s.TRACLifetime = 500;
  f.s.MapWidth = 800;
  f.Show(TfrmConfig::tsTRACPage);
  TfrmConfig& d = *f.dialog;
  EXPECT_EQ(d.edCLimit->text(), "63");
  EXPECT_EQ(d.lbCLimit->text(), "Outer boundary (mi)");
  EXPECT_EQ(d.udLifetime->value(), 8);
  d.udCLimit->setValue(200);
  EXPECT_EQ(f.s.CFG.CouplingRange, 200.0);
  EXPECT_EQ(d.edCLimit->text(), "125");
  d.udCAngle->setValue(30);
  EXPECT_EQ(f.s.CFG.CouplingAngle, 30.0);
  // The lifetime is moved to 9 and back to 8, because setting 8 while it already shows 8 would
  // emit no change; 8 then stores 480 seconds.
  d.udLifetime->setValue(9);
  d.udLifetime->setValue(8);
  EXPECT_EQ(f.s.TRACLifetime, 480);
  d.cbxIdent->setCurrentIndex(2);
  EXPECT_EQ(f.s.CFG.IdentMode, 2u);
  // Flipping the ident tag moves it between the two offsets, 700 and 100, on an 800-wide map.
  ConfigFixture::Click(d.btFlipTag);
  EXPECT_EQ(f.s.IdentTagOffset, 700);
  ConfigFixture::Click(d.btFlipTag);
  EXPECT_EQ(f.s.IdentTagOffset, 100);
}

// In speaker mode each test item starts a beep or an alarm thread with the stored pitches, and the
// test button stays enabled afterwards. In WAV mode the first two items play their WAV slot.
TEST(ConfigSound, SpeakerControlsAndTheTests) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsSoundPage);
  TfrmConfig& d = *f.dialog;
  d.scBeepFreq->setValue(40);
  d.scNBeepFreq->setValue(20);
  d.scBeepDur->setValue(250);
  EXPECT_EQ(f.s.CFG.StrikeBeepPitch, 40);
  EXPECT_EQ(f.s.CFG.NoiseBeepPitch, 20);
  EXPECT_EQ(f.s.CFG.BeepDuration, 250u);
  EXPECT_EQ(d.lbBeepDur->text(), "Duration [250] ms");
  ConfigFixture::Click(d.cbUseBeeps);
  ConfigFixture::Click(d.cbUseNBeeps);
  EXPECT_EQ(f.s.CFG.StrikeBeeps != 0, d.cbUseBeeps->isChecked());
  EXPECT_EQ(f.s.CFG.NoiseBeeps != 0, d.cbUseNBeeps->isChecked());

  d.rbSpeaker->click();
  EXPECT_EQ(f.s.CFG.SoundMode, 1);
  const struct {
    int item;
    const char* call;
  } speaker[] = {{0, "StartBeep(40,strike,direct)"},
                 {1, "StartBeep(20,noise,direct)"},
                 {2, "StartAlarmThread(0)"},
                 {3, "StartAlarmThread(1)"},
                 {4, "StartAlarmThread(2)"}};
  // The calls are cleared before each test, so each item must make exactly one call.
  for (const auto& c : speaker) {
    f.s.calls.clear();
    d.cbTestAlarm->setCurrentIndex(c.item);
    ConfigFixture::Click(d.btTestAlarm);
    EXPECT_EQ(f.s.calls, std::vector<std::string>{c.call}) << c.item;
    EXPECT_TRUE(d.btTestAlarm->isEnabled());
  }
  d.rbWav->click();
  EXPECT_EQ(f.s.CFG.SoundMode, 0);
  for (int item : {0, 1}) {
    f.s.calls.clear();
    d.cbTestAlarm->setCurrentIndex(item);
    ConfigFixture::Click(d.btTestAlarm);
    EXPECT_EQ(f.s.calls, std::vector<std::string>{"PlayWavSound(" + std::to_string(item) + ")"});
  }
}

// Choosing a sound stores its path in the slot and loads it. A path of 260 or more characters is
// refused whole with "Invalid file", and the earlier sound is loaded again, so the call list still
// names the good path.
TEST(ConfigSound, ChoosingAndRemovingSounds) {
  ConfigFixture f;
  f.Show(TfrmConfig::tsSoundPage);
  TfrmConfig& d = *f.dialog;
  const std::string good = (f.home / "sound" / "close.wav").string();
  f.nextFile = good;
  ConfigFixture::Click(d.sbSnd[2]);
  EXPECT_EQ(FieldText(f.s.CFG.WavFile[2]), good);
  EXPECT_EQ(d.edSnd[2]->text().toStdString(), good);
  EXPECT_EQ(f.s.calls, std::vector<std::string>{"LoadWavToMem(2," + good + ")"});
  // A path the 260-byte field cannot hold is refused whole; the slot keeps its sound.
  for (size_t length : {size_t{260}, size_t{4000}}) {
    f.s.calls.clear();
    f.nextFile = "/" + std::string(length - 1, 'w');
    ConfigFixture::Click(d.sbSnd[2]);
    EXPECT_EQ(FieldText(f.s.CFG.WavFile[2]), good) << length;
    EXPECT_EQ(f.s.messages.back(), "Invalid file");
    EXPECT_EQ(f.s.calls, std::vector<std::string>{"LoadWavToMem(2," + good + ")"});
  }
  // A slash plus 258 characters is 259, the longest path the 260-byte field holds with its
  // terminator.
  f.nextFile = "/" + std::string(258, 'w');  // 259 characters fit
  ConfigFixture::Click(d.sbSnd[2]);
  EXPECT_EQ(FieldText(f.s.CFG.WavFile[2]), f.nextFile);
  // Removal asks first; Cancel keeps the sound.
  f.s.calls.clear();
  // A double-click on the path edit asks to delete the slot's sound; Cancel leaves the path in
  // place.
  f.s.answer = ZarvaneState::kIdCancel;
  QTest::mouseDClick(d.edSnd[2], Qt::LeftButton);
  EXPECT_EQ(f.s.messages.back(), "Confirm delete Close storm alarm sound?");
  EXPECT_EQ(FieldText(f.s.CFG.WavFile[2]), f.nextFile);
  // OK clears the field and the edit, and frees that slot's sound.
  f.s.answer = ZarvaneState::kIdOk;
  QTest::mouseDClick(d.edSnd[2], Qt::LeftButton);
  EXPECT_EQ(FieldText(f.s.CFG.WavFile[2]), "");
  EXPECT_TRUE(d.edSnd[2]->text().isEmpty());
  EXPECT_EQ(f.s.calls, std::vector<std::string>{"FreeWavSound(2)"});
}

}  // namespace
