// "Ranging": range correction and plot scale, the station's position and time zone, the night-time
// upshift with the sun times, Noise Ranging Assist and the (hidden) ground-stroke ranging.
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/rounding.h"
#include "core/sun_calc.h"
#include "core/zarvane_state.h"
#include "display/locale_time.h"
#include "setup/config_form.h"
#include "setup/config_rules.h"
#include "setup/config_widgets.h"
#include "setup/form_helpers.h"
#include "setup/slider_captions.h"

// Builds the page's five groups from top to bottom. Each MakeGroup call hands back its new grid
// through g, so the addWidget calls after it fill that group. Initial positions are set before any
// connect below, so building writes nothing into state_.
QWidget* TfrmConfig::BuildRangingPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  QGridLayout* g = nullptr;

  QGroupBox* general = MakeGroup("General strike ranging", g);
  scRanging = MakeScroll("scRanging", 0, 10000, 10, "Adjusts ranging of raw strike data");
  // 5000 is the middle of 0..10000 and means no correction. scRangingChange stores (position -
  // 5000) * 0.00001, so the bar spans -0.05 to +0.05.
  scRanging->setValue(5000);
  lbRanging = MakeLabel("lbRanging", "");
  Button2 = MakeButton("Button2", "Reset", "Reset General strike ranging to 0 (default)");
  cbGenBoost = MakeCheck("cbGenBoost", "2x effect boost");
  g->addWidget(lbRanging, 0, 0);
  g->addWidget(cbGenBoost, 0, 1);
  g->addWidget(scRanging, 1, 0);
  g->addWidget(Button2, 1, 1);
  column->addWidget(general);

  QGroupBox* scale = MakeGroup("Plot scale adjustment", g);
  scPlotScale = MakeScroll("scPlotScale", 1, 1500, 10, "Adjusts coordinate mapping, use for quick ranging calibrations");
  // Position 1000 stands for a plot scale of 1.0. The handler stores position * 0.001, so 1..1500
  // covers 0.001 to 1.5.
  scPlotScale->setValue(1000);
  lbScale = MakeLabel("lbScale", "");
  btPlotScaleRst = MakeButton("btPlotScaleRst", "Reset", "Reset Plot scale adjustment to 0 (default)");
  g->addWidget(lbScale, 0, 0);
  g->addWidget(scPlotScale, 1, 0);
  g->addWidget(btPlotScaleRst, 1, 1);
  column->addWidget(scale);

  QGroupBox* night = MakeGroup("Nighttime ranging upshift", g);
  edLat = MakeEdit("edLat", false, "Latitude in in Decimal Degrees for your location");
  edLon = MakeEdit("edLon", false, "Longitude in Decimal Degrees for your location");
  edUTCOffset = MakeEdit("edUTCOffset", false, "Timezone offset from Universal Time (UTC/GMT)");
  for (QLineEdit* e : {edLat, edLon, edUTCOffset}) e->setMaximumWidth(90);
  g->addWidget(new QLabel("Latitude"), 0, 0);
  g->addWidget(edLat, 0, 1);
  g->addWidget(new QLabel("Longitude"), 1, 0);
  g->addWidget(edLon, 1, 1);
  g->addWidget(new QLabel("UTC offset"), 2, 0);
  g->addWidget(edUTCOffset, 2, 1);
  g->addWidget(new QLabel("Hrs"), 2, 2);
  cbNiteRngEnabled = MakeCheck("cbNiteRngEnabled", "Enabled", "Enable Nighttime ranging upshift");
  // Whole percent from 110 to 500; the handler stores it divided by 100, so 150 becomes a factor
  // of 1.5.
  udNiteRng = MakeUpDown("udNiteRng", 110, 500, 5, "Ranging multiplier factor (extends ranges to strikes by this factor)");
  udNiteRng->setSuffix(" %");
  udNiteBounds = MakeUpDown("udNiteBounds", 0, 1200, 50, "Distance from which the upshift will have any effect");
  // The up-down counts kilometres; its box shows the display unit.
  edNiteBounds = MakeEdit("edNiteBounds", true, "Starting distance at which the upshift will have any effect");
  edNiteBounds->setMaximumWidth(70);
  g->addWidget(cbNiteRngEnabled, 0, 3);
  g->addWidget(new QLabel("Range shift"), 1, 3);
  g->addWidget(udNiteRng, 1, 4);
  g->addWidget(new QLabel("Boundary"), 2, 3);
  g->addWidget(BoxWithArrows(edNiteBounds, udNiteBounds), 2, 4);
  auto* sun = new QWidget;
  sun->setToolTip("Computed sunrise and sunset times for the specified location");
  auto* sunRow = new QHBoxLayout(sun);
  sunRow->setContentsMargins(0, 0, 0, 0);
  lbSunrise = MakeLabel("lbSunrise", "--:--");
  lbSunset = MakeLabel("lbSunset", "--:--");
  sunRow->addWidget(new QLabel("Sunrise"));
  sunRow->addWidget(lbSunrise);
  sunRow->addWidget(new QLabel("Sunset"));
  sunRow->addWidget(lbSunset);
  // The sunrise and sunset row spans all five grid columns under the three position rows.
  g->addWidget(sun, 3, 0, 1, 5);
  column->addWidget(night);

  QGroupBox* nra = MakeGroup("Noise Ranging Assist", g);
  trkNRAEffect = new QSlider(Qt::Horizontal);
  trkNRAEffect->setObjectName("trkNRAEffect");
  // Four positions, 0..3, one per caption below; NraOfPosition turns them into the strengths 0,
  // 0.25, 0.75 and 1.0.
  trkNRAEffect->setRange(0, 3);
  trkNRAEffect->setPageStep(1);
  trkNRAEffect->setTickPosition(QSlider::TicksBelow);
  trkNRAEffect->setToolTip(
      "NRA can substantially improve close storm ranging. Adjust the power of NRA influence with the slider");
  g->addWidget(new CaptionedSlider(trkNRAEffect, {"Off", "Weak", "Moderate", "Full"}), 0, 0);
  column->addWidget(nra);

  cgGroup = MakeGroup("CG ranging", g);
  cbCGRng = MakeCheck("cbCGRng", "Active");
  cbNegCGRng = MakeCheck("cbNegCGRng", "-CG only");
  cbCGPlot = MakeCheck("cbCGPlot", "Plot only");
  g->addWidget(cbCGRng, 0, 0);
  g->addWidget(cbNegCGRng, 0, 1);
  g->addWidget(cbCGPlot, 0, 2);
  column->addWidget(cgGroup);
  column->addStretch(1);

  connect(scRanging, &QScrollBar::valueChanged, this, [this](int p) { scRangingChange(p); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(scPlotScale, &QScrollBar::valueChanged, this, [this](int p) {
    state_.PlotScale = p * 0.001;
    UpdatePlotScaleLabel();
  });
  // setValue emits valueChanged only when the position moves, so the reset stores 1.0 and
  // refreshes the label itself for the case where the bar already sits at 1000.
  connect(btPlotScaleRst, &QPushButton::clicked, this, [this] {
    state_.PlotScale = 1.0;
    scPlotScale->setValue(1000);
    UpdatePlotScaleLabel();
  });
  // Validation runs on editingFinished (Return or loss of focus), not on each keystroke. The flag
  // tells latitude from longitude, which picks the 90 or 180 limit.
  connect(edLat, &QLineEdit::editingFinished, this, [this] { CoordinateExit(edLat, true); });
  connect(edLon, &QLineEdit::editingFinished, this, [this] { CoordinateExit(edLon, false); });
  connect(edUTCOffset, &QLineEdit::editingFinished, this, [this] { edUTCOffsetExit(); });
  // Switching the upshift off blanks the sun labels to --:--; switching it on computes them for
  // the current position.
  connect(cbNiteRngEnabled, &QCheckBox::toggled, this, [this](bool on) {
    state_.NightRangingEnabled = on;
    UpdateSunTimes();
  });
  // Stored at every change, by mouse or keyboard alike.
  connect(udNiteRng, &QSpinBox::valueChanged, this, [this](int p) { state_.NightRangingFactor = p * 0.01; });
  connect(udNiteBounds, &QSpinBox::valueChanged, this, [this] { udNiteBoundsClick(); });
  connect(trkNRAEffect, &QSlider::valueChanged, this, [this](int p) { state_.NoiseRangingAssist = NraOfPosition(p); });
  connect(cbGenBoost, &QCheckBox::toggled, this, [this](bool on) { state_.GRng2XBoost = on; });
  connect(cbCGRng, &QCheckBox::toggled, this, [this](bool on) { cbCGRngClick(on); });
  connect(cbNegCGRng, &QCheckBox::toggled, this, [this](bool on) {
    state_.NegativeCGRanging = on;
    state_.UpdatePeakRateText();
  });
  connect(cbCGPlot, &QCheckBox::toggled, this, [this](bool on) {
    state_.PlotCGonly = on;
    state_.UpdatePeakRateText();
  });
  return page;
}

void TfrmConfig::LoadRangingPage() {
  const RegistrySettings& r = state_;
  // Inverse of scRangingChange: a stored correction of 0.01 gives 0.01 * 100000 + 5000 = 6000. The
  // bar is not blocked, so when the position moves scRangingChange runs and stores the correction
  // back at the bar's 0.00001 step, clamped to its ±0.05 range.
  scRanging->setValue(RoundToInt(static_cast<double>(state_.CFG.RangingCorrection) * 100000.0) + 5000);
  // Set here because no valueChanged fires when the bar already holds this position.
  lbRanging->setText(QString::fromStdString(CorrectionLabel(scRanging->value())));
  edLat->setText(QString::fromStdString(GeneralNumberText(r.Latitude)));
  edLon->setText(QString::fromStdString(GeneralNumberText(r.Longitude)));
  edUTCOffset->setText(QString::fromStdString(UtcOffsetText(r.UTCOffset)));
  {
    // Blocked so that loading does not write the widgets' values back. Otherwise the factor would
    // be cut to whole percent and the bounds to whole kilometres: a stored 150.7 shows as 150 but
    // stays 150.7.
    QSignalBlocker quietFactor(udNiteRng);
    QSignalBlocker quietBounds(udNiteBounds);
    udNiteRng->setValue(RoundToInt(r.NightRangingFactor * 100.0));
    udNiteBounds->setValue(TruncToInt(r.NightRangingBounds));
  }
  // Written here because the blocked up-down did not run udNiteBoundsClick. The text is kilometres
  // times UnitFactor, rounded, plus the unit name.
  edNiteBounds->setText(
      QString::fromStdString(std::to_string(RoundToInt(r.NightRangingBounds * UnitFactor)) + " " + UnitName));
  cbNiteRngEnabled->setChecked(r.NightRangingEnabled);
  // Called directly because setChecked fires toggled only when the check state changes.
  UpdateSunTimes();
  // Not blocked: when the position moves, the handler stores it back as position * 0.001, so a
  // stored scale is kept to three decimals.
  scPlotScale->setValue(RoundToInt(r.PlotScale * 1000.0));
  UpdatePlotScaleLabel();
  // Only a strength that NraPosition recognises moves the slider. Any other stored value leaves
  // both the slider and the stored strength as they are.
  if (std::optional<int> p = NraPosition(r.NoiseRangingAssist)) trkNRAEffect->setValue(*p);
  cbGenBoost->setChecked(r.GRng2XBoost);
  cbCGRng->setChecked(r.CGRanging);
  cbNegCGRng->setChecked(r.NegativeCGRanging);
  cbCGPlot->setChecked(r.PlotCGonly);
  EnableForDetectorType();
}

// Example: position 4500 stores -0.005, and the label reads "Correction [-5.00] (near)". The label
// number is the stored correction times 1000.
void TfrmConfig::scRangingChange(int position) {
  state_.CFG.RangingCorrection = static_cast<float>((position - 5000) * 0.00001);
  lbRanging->setText(QString::fromStdString(CorrectionLabel(position)));
}

void TfrmConfig::Button2Click() {
  state_.CFG.RangingCorrection = 0.0f;
  // The store and label around this call cover the case where the bar already sits at 5000, when
  // setValue emits nothing.
  scRanging->setValue(5000);
  lbRanging->setText(QString::fromStdString(CorrectionLabel(5000)));
}

void TfrmConfig::UpdatePlotScaleLabel() { lbScale->setText(QString::fromStdString(PlotScaleLabel(state_.PlotScale))); }

// A first comma is read as the decimal point, and the limit itself (90 or 180) is accepted. On
// rejected text the setting becomes 0, while the edit keeps the typed text and takes back the
// focus. Either way the sun times are recomputed.
void TfrmConfig::CoordinateExit(QLineEdit* edit, bool latitude) {
  if (inEditExit_) return;  // the error box takes the focus, which would end the edit a second time
  inEditExit_ = true;
  std::optional<double> v = ParseCoordinate(edit->text().toStdString(), latitude ? 90.0 : 180.0);
  double& setting = latitude ? state_.Latitude : state_.Longitude;
  if (!v) {
    ShowError(latitude ? "Invalid latitude (+90 to -90 Degrees Decimal)"
                       : "Invalid longitude (+180 to -180 Degrees Decimal)");
    setting = 0.0;
    edit->setFocus();
  } else {
    setting = *v;
  }
  UpdateSunTimes();
  inEditExit_ = false;
}

// Shares inEditExit_ with CoordinateExit for the same re-entry reason. Only the leading number
// counts, and the edit is rewritten from the stored value. "5.5 hrs" becomes +5.5, a text with no
// number becomes 0.0 without an error, and "30" shows the error and stores 0.
void TfrmConfig::edUTCOffsetExit() {
  if (inEditExit_) return;
  inEditExit_ = true;
  std::optional<double> v = ParseUtcOffset(edUTCOffset->text().toStdString());
  if (!v) ShowError("Invalid UTC offset value (-24 to +24)");
  state_.UTCOffset = v.value_or(0.0);
  edUTCOffset->setText(QString::fromStdString(UtcOffsetText(state_.UTCOffset)));
  UpdateSunTimes();
  inEditExit_ = false;
}

void TfrmConfig::UpdateSunTimes() {
  if (!state_.NightRangingEnabled) {
    lbSunrise->setText("--:--");
    lbSunset->setText("--:--");
    return;
  }
  // The sun calculator is created on first use, bound to state_.clock, and kept in state_ for
  // later calls.
  if (!state_.SunCalculator) state_.SunCalculator = std::make_unique<SunCalc>(state_.clock);
  SunCalc& sun = *state_.SunCalculator;
  sun.Compute(state_.TimeOfDay(false), state_.Latitude, state_.Longitude, state_.UTCOffset, std::string());
  // Both hours at 0 are taken as a day without sunrise or sunset. The two labels then read "NO"
  // and either "SUNRISE" or "SUNSET", chosen by isNight.
  if (sun.SunriseHour == 0.0 && sun.SunsetHour == 0.0) {
    lbSunrise->setText("NO");
    lbSunset->setText(sun.isNight ? "SUNRISE" : "SUNSET");
    return;
  }
  // HourSeconds turns the fractional hour into seconds of the day (6.5 into 23400) for the
  // locale's short time format.
  lbSunrise->setText(LocaleShortTime(HourSeconds(sun.SunriseHour)));
  lbSunset->setText(LocaleShortTime(HourSeconds(sun.SunsetHour)));
}

void TfrmConfig::udNiteBoundsClick() {
  // Stores the whole kilometres held by the up-down, then refreshes the converted text the same
  // way LoadRangingPage does.
  state_.NightRangingBounds = udNiteBounds->value();
  edNiteBounds->setText(
      QString::fromStdString(std::to_string(RoundToInt(udNiteBounds->value() * UnitFactor)) + " " + UnitName));
}

// The -CG only and Plot only options can be changed only while CG ranging is on. Each of the three
// CG boxes refreshes the peak-rate text after storing its flag.
void TfrmConfig::cbCGRngClick(bool checked) {
  state_.CGRanging = checked;
  cbNegCGRng->setEnabled(checked);
  cbCGPlot->setEnabled(checked);
  state_.UpdatePeakRateText();
}
